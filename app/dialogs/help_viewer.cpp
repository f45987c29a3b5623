/*
 * Shows the help pages in a window of their own and routes their links. Pages are found by topic
 * in HelpFolder. Every local HTML page the browser loads passes through FillHelpPlaceholders
 * before it is shown. Link clicks are handled by hand: local targets replace the page in the
 * browser, and anything else goes to the OpenUrl callback.
 */
#include "app/dialogs/help_viewer.h"

#include "canvas/canvas_style.h"  // DataFolder

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/links.h"
#include "app/settings/settings_store.h"

namespace plumavo {

// Topics without a page give an empty name, which ShowTopic treats as failure.
QString HelpTopicPage(HelpTopic topic) {
  switch (topic) {
    case HelpTopic::Contents: return "index.html";
    case HelpTopic::Tutorial: return "tutorial.html";
    case HelpTopic::Support: return "support.html";
    default: return {};
  }
}

QString FillHelpPlaceholders(QString html) {
  // Each placeholder is replaced at every place it occurs, in the order shown.
  return html.replace("%WEBSITE%", links::kWebSite)
      .replace("%DOWNLOAD%", links::kDownloadPage)
      .replace("%SUPPORT_MAIL%", links::kSupportMail);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
  // Only local HTML pages get their placeholders filled; images, style sheets and non-local
  // resources go to the base loader unchanged. An unreadable page yields an empty QVariant.
  if (type == QTextDocument::HtmlResource && name.isLocalFile()) {
    QFile f(name.toLocalFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    return FillHelpPlaceholders(QString::fromUtf8(f.readAll()));
  }
  return QTextBrowser::loadResource(type, name);
}

QString HelpViewer::DefaultHelpFolder() { return QString::fromStdString(DataFolder()) + "help"; }

HelpViewer::HelpViewer(QWidget* parent) : QWidget(parent, Qt::Window), HelpFolder(DefaultHelpFolder()) {
  setWindowTitle(QString(kApplicationTitle) + " Help");
  resize(640, 560);
  OpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
  Browser = new HelpBrowser(this);
  // Both automatic link behaviours are off, so every click arrives at AnchorClicked.
  Browser->setOpenLinks(false);
  Browser->setOpenExternalLinks(false);
  connect(Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { AnchorClicked(url); });
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(Browser);
}

bool HelpViewer::ShowTopic(HelpTopic topic) {
  const QString page = HelpTopicPage(topic);
  if (page.isEmpty()) return false;
  const QString path = QDir(HelpFolder).filePath(page);
  // A missing page leaves the window hidden and its current page unchanged.
  if (!QFileInfo::exists(path)) return false;
  Browser->setSource(QUrl::fromLocalFile(path));
  show();
  raise();
  activateWindow();
  return true;
}

QString HelpViewer::CurrentPage() const {
  const QUrl source = Browser->source();
  if (!source.isLocalFile()) return {};
  // For a file outside the help folder this gives a path starting with "..", not an empty string.
  return QDir(HelpFolder).relativeFilePath(source.toLocalFile());
}

void HelpViewer::AnchorClicked(const QUrl& url) {
  // Links resolve against the current page, so "tutorial.html#x" lands on a file in the same
  // folder.
  const QUrl resolved = Browser->source().resolved(url);
  if (resolved.isLocalFile()) {
    // A page of the help itself (or an anchor inside one).
    Browser->setSource(resolved);
    return;
  }
  // With OpenUrl cleared, links that are not local are dropped.
  if (OpenUrl) OpenUrl(resolved);
}

}  // namespace plumavo
