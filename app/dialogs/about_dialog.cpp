/*
 * Builds the fixed-size, frameless, always-on-top about window: a full-size picture with the
 * title, version text and two clickable links laid over it at fixed positions. The same window
 * serves as the start-up splash through one timer and a small state machine. ShowAsSplash starts
 * the kSplashMs timer. The first timeout, or an earlier Dismiss, closes the window and restarts
 * the timer for kFollowUpMs. The next timeout moves the state to Done and calls OnSplashDone once.
 * Outside the splash, Dismiss only closes the window.
 */
#include "app/dialogs/about_dialog.h"

#include <cstdio>

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

#include "app/links.h"
#include "app/safely.h"
#include "app/settings/settings_store.h"
#include "app/window/widgets.h"

// The about picture is compiled into the static app library; register it by
// hand since nothing refers to its symbols.
static void InitAboutResources() { Q_INIT_RESOURCE(about); }

namespace plumavo {

namespace {

// The picture fills the whole fixed window, and every label is placed in these coordinates.
constexpr int kWidth = 440;
constexpr int kHeight = 330;

void SetLinkStyle(QLabel* l, const QColor& color) {
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, color);
  l->setPalette(pal);
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  InitAboutResources();
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(kWidth, kHeight);
  setWindowTitle(QString("About ") + kApplicationTitle);
  OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };

  // The picture is created first, so the labels created after it lie above it.
  aboutPicture = new QLabel(this);
  aboutPicture->setGeometry(0, 0, kWidth, kHeight);
  aboutPicture->setPixmap(QPixmap(":/about/about.jpg"));

  titleLabel = new QLabel(kApplicationTitle, this);
  QFont title = titleLabel->font();
  title.setPixelSize(30);
  title.setBold(true);
  titleLabel->setFont(title);
  titleLabel->setGeometry(18, 36, 230, 40);
  SetLinkStyle(titleLabel, QColor(0x2E, 0x6B, 0x2A));

  versionLabel = new QLabel("Edition, Version 2.50  May 14, 2006", this);
  versionLabel->setText("Professional " + versionLabel->text());
  QFont small = versionLabel->font();
  small.setPixelSize(12);
  versionLabel->setFont(small);
  versionLabel->setWordWrap(true);
  versionLabel->setGeometry(20, 82, 215, 36);
  SetLinkStyle(versionLabel, Qt::black);

  // Each link is an underlined blue ClickLabel in the small font, 200 x 18 pixels, at the given
  // height.
  auto link = [&](const QString& text, int y) {
    auto* l = new ClickLabel(text, this);
    QFont f = small;
    f.setUnderline(true);
    l->setFont(f);
    SetLinkStyle(l, Qt::blue);
    l->setGeometry(20, y, 200, 18);
    l->setCursor(Qt::PointingHandCursor);
    return l;
  };
  webLink = link(links::kWebSite, 276);
  emailLink = link(links::kSupportMail, 296);
  webLink->OnClick = [this] { OpenWebSite(); };
  emailLink->OnClick = [this] { WriteEmail(); };

  Timer = new QTimer(this);
  Timer->setObjectName("splashTimer");
  Timer->setInterval(kSplashMs);
  // The timer's work is wrapped in Safely, so a failure while closing is reported instead of
  // leaving the event loop.
  connect(Timer, &QTimer::timeout, this, [this] { Safely([&] { SplashTimeUp(); }, "closing the splash screen"); });
}

void AboutDialog::ShowAsSplash() {
  splash_ = Splash::Showing;
  // The interval is reset because a previous splash run left it at kFollowUpMs.
  Timer->setInterval(kSplashMs);
  Timer->start();
  // show() does not wait, so start-up goes on. repaint() paints the window at once instead of at
  // the next event loop pass.
  show();
  repaint();
}

void AboutDialog::Dismiss() {
  if (isVisible()) close();
  // During the splash the tips follow at once instead of after the second.
  if (splash_ == Splash::Showing) {
    splash_ = Splash::Closed;
    Timer->setInterval(kFollowUpMs);
    Timer->start();
  }
}

void AboutDialog::SplashTimeUp() {
  // QTimer repeats by default, so it is stopped first, and each step restarts it as needed.
  Timer->stop();
  // Traced step: Showing closes the window and waits 10 ms in Closed. The next timeout in Closed
  // moves to Done and calls OnSplashDone. NotShown and Done do nothing more.
  if (splash_ == Splash::Showing) {
    if (isVisible()) close();
    splash_ = Splash::Closed;
    Timer->setInterval(kFollowUpMs);
    Timer->start();
    return;
  }
  if (splash_ != Splash::Closed) return;
  splash_ = Splash::Done;
  if (OnSplashDone) OnSplashDone();
}

void AboutDialog::OpenWebSite() {
  // The clicked link changes colour to mark that it was used.
  SetLinkStyle(webLink, QColor(0x00, 0x80, 0x80));
  if (OpenUrl) OpenUrl(QUrl(links::kWebSite));
}

void AboutDialog::WriteEmail() {
  SetLinkStyle(emailLink, QColor(0x00, 0x80, 0x80));
  if (OpenUrl) OpenUrl(QUrl(QString("mailto:") + links::kSupportMail));
}

void AboutDialog::keyPressEvent(QKeyEvent* e) {
  // Enter, Return and Esc all dismiss, which also ends a splash early. Every other key goes to
  // QDialog.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) {
    Dismiss();
    return;
  }
  QDialog::keyPressEvent(e);
}

void AboutDialog::mousePressEvent(QMouseEvent* e) {
  // The click position is tested against the child widgets under it.
  QWidget* hit = childAt(e->position().toPoint());
  if (hit == webLink || hit == emailLink) return;  // the links do their own work
  Dismiss();
}

std::unique_ptr<AboutDialog> ShowSplashScreen(const std::function<void()>& beforePainting) {
  // The splash screen is a greeting only: the program starts without it.
  try {
    auto about = std::make_unique<AboutDialog>();
    if (beforePainting) beforePainting();
    about->ShowAsSplash();
    // The pending events are processed so the splash is painted before the rest of start-up runs.
    QApplication::processEvents();
    return about;
  } catch (const std::exception& e) {
    // Any exception only costs the splash, which is logged, and the caller gets nullptr.
    std::fprintf(stderr, "plumavo: showing the splash screen failed: %s\n", e.what());
    return nullptr;
  }
}

}  // namespace plumavo
