// The tip of the day, the about window's splash sequence, the help viewer and
// the help menu's web and mail addresses.
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrlQuery>

#include "app/commands/dialog_commands.h"
#include "app/dialogs/about_dialog.h"
#include "app/dialogs/help_viewer.h"
#include "app/dialogs/tips.h"
#include "app/dialogs/tips_dialog.h"
#include "app/links.h"
#include "app/settings/preferences.h"
#include "app/window/widgets.h"
#include "tests/app/app_test_main.h"
#include "tests/support/expire_timer.h"

namespace plumavo::test {
namespace {

// ---------------------------------------------------------------------------
// Tip of the day

class TipsTest : public ::testing::Test {
 protected:
  // Gives the dialog a three-tip file in a temporary folder and a settings store of its own.
  void SetUp() override {
    App();
    ASSERT_TRUE(dir.isValid());
    QFile f(dir.filePath("tips.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Each line ends differently (CRLF, CR, LF), so the count of 3 checked later shows that all
    // three are taken as line breaks.
    f.write("first tip\r\nsecond tip\rthird tip\n");
    f.close();
    dialog.TipsFile = dir.filePath("tips.txt");
    store = SettingsStore(dir.filePath("settings.ini"));
    // Store is a callable returning a reference to the fixture's store. The dialog is declared
    // after the store, so it is destroyed first and never outlives the store.
    dialog.Store = [this]() -> SettingsStore& { return store; };
  }
  // An ASSERT inside a void helper returns only from the helper. The calling test keeps running.
  void StoreIndex(int index, bool show = true) { ASSERT_TRUE(StoreTipState(store, {index, show})); }

  QTemporaryDir dir;
  SettingsStore store;
  TipsDialog dialog;
};

// storedIndex is the tip recorded as shown last. firstShown is the tip expected when the dialog
// opens.
struct StartCase {
  const char* Name;
  int storedIndex;
  int firstShown;
};

class TipsStartTest : public TipsTest, public ::testing::WithParamInterface<StartCase> {};

// The first tip shown is the one after the stored index, wrapping at the end: 0 gives 1, and 2
// with three tips gives 0. Any index outside 0..2, including -1, starts again at 0.
TEST_P(TipsStartTest, EachShowingStartsAfterTheTipShownLast) {
  StoreIndex(GetParam().storedIndex);
  dialog.ShowFirstTip();
  EXPECT_EQ(dialog.TipCount(), 3);
  EXPECT_EQ(dialog.Index(), GetParam().firstShown);
  const char* texts[] = {"first tip", "second tip", "third tip"};
  EXPECT_EQ(dialog.tipsLabel->text(), texts[GetParam().firstShown]);
}

INSTANTIATE_TEST_SUITE_P(StoredIndexes, TipsStartTest,
                         ::testing::Values(StartCase{"NoneShownYet", -1, 0}, StartCase{"AfterTheFirst", 0, 1},
                                           StartCase{"AfterTheSecond", 1, 2}, StartCase{"AfterTheLastWraps", 2, 0},
                                           StartCase{"PastTheEndRestarts", 57, 0},
                                           StartCase{"NegativeRestarts", -9, 0}),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.Name); });

// Stored 2 makes the dialog start at 0. Back then wraps to 2, Next wraps to 0, and Next again
// reaches 1.
TEST_F(TipsTest, BackAndNextWrapAndCloseStoresTheState) {
  StoreIndex(2, true);
  dialog.ShowFirstTip();
  ASSERT_EQ(dialog.Index(), 0);
  dialog.backButton->click();
  EXPECT_EQ(dialog.Index(), 2);
  EXPECT_EQ(dialog.tipsLabel->text(), "third tip");
  dialog.nextButton->click();
  EXPECT_EQ(dialog.Index(), 0);
  dialog.nextButton->click();
  EXPECT_EQ(dialog.tipsLabel->text(), "second tip");

  dialog.showTipsCheck->setChecked(false);
  // Only the Close button saves: here index 1 and the cleared check box.
  dialog.closeButton->click();
  const TipState stored = LoadTipState(store);
  EXPECT_EQ(stored.Index, 1);
  EXPECT_FALSE(stored.ShowTips);
}

// Starting after 0 shows 1, and Next moves to 2. Closing through close() rather than the Close
// button must leave the stored 0 and true untouched.
TEST_F(TipsTest, TitleBarCloseStoresNothing) {
  StoreIndex(0, true);
  dialog.ShowFirstTip();
  dialog.nextButton->click();
  dialog.showTipsCheck->setChecked(false);
  dialog.show();
  dialog.close();
  const TipState stored = LoadTipState(store);
  EXPECT_EQ(stored.Index, 0);
  EXPECT_TRUE(stored.ShowTips);
}

// With no tips at all, the stored 4 is ignored, and Next and Back must not move the index off 0.
TEST_F(TipsTest, AMissingFileShowsEmptyTips) {
  dialog.TipsFile = dir.filePath("gone.txt");
  StoreIndex(4);
  dialog.ShowFirstTip();
  EXPECT_EQ(dialog.TipCount(), 0);
  EXPECT_EQ(dialog.Index(), 0);
  dialog.nextButton->click();
  dialog.backButton->click();
  EXPECT_EQ(dialog.Index(), 0);
  EXPECT_TRUE(dialog.tipsLabel->text().isEmpty());
}

// Reads the file shipped with the program, which must hold at least 25 tips, none of them blank.
TEST(TipsFile, TheDeliveredFileSitsBesideTheProgram) {
  App();
  const QStringList tips = ReadTips(TipsDialog::DefaultTipsFile());
  EXPECT_GE(tips.size(), 25);
  for (const QString& t : tips) EXPECT_FALSE(t.trimmed().isEmpty());
}

// ---------------------------------------------------------------------------
// About window

struct SplashCase {
  // clickEarly picks whether a click or the timer ends the splash.
  const char* name;
  bool clickEarly;
};

class SplashTest : public ::testing::TestWithParam<SplashCase> {};

// The splash stays its second unless clicked, closes, and only then do the
// tips follow, once. The timer's time is let pass at once instead of waited
// for, so a busy machine cannot make the test fail.
TEST_P(SplashTest, ClosesThenHandsOverToTheTips) {
  App();
  AboutDialog about;
  int done = 0;
  // Counts hand-overs to the tips, which must happen exactly once.
  about.OnSplashDone = [&] { ++done; };
  // One timer named "splashTimer" serves both steps: first it holds the splash for kSplashMs, then
  // it is rearmed with a shorter interval for the tips.
  auto* timer = about.findChild<QTimer*>("splashTimer");
  ASSERT_NE(timer, nullptr);
  about.ShowAsSplash();
  EXPECT_TRUE(about.isVisible());
  EXPECT_TRUE(timer->isActive());
  if (GetParam().clickEarly) {
    QTest::mouseClick(&about, Qt::LeftButton, Qt::NoModifier, QPoint(300, 150));
    EXPECT_FALSE(about.isVisible()) << "a click did not close the splash";
  } else {
    EXPECT_EQ(timer->interval(), AboutDialog::kSplashMs) << "the splash does not stay its second";
    ASSERT_TRUE(ExpireNow(timer));
    EXPECT_FALSE(about.isVisible()) << "the second passed and the splash stayed";
  }
  // The hand-over is deferred by one timer turn after the splash closes, whichever way it closed.
  EXPECT_EQ(done, 0) << "the tips came while the splash was closing";
  EXPECT_LT(timer->interval(), AboutDialog::kSplashMs) << "the tips do not follow at once";
  ASSERT_TRUE(ExpireNow(timer));
  EXPECT_EQ(done, 1);
  // A third expiry finds nothing due, so the tips are not offered twice.
  EXPECT_FALSE(ExpireNow(timer)) << "something more was due";
  EXPECT_EQ(done, 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, SplashTest,
                         ::testing::Values(SplashCase{"Waiting", false}, SplashCase{"ClickedEarly", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The window and its picture are both 440 by 330.
TEST(AboutWindow, ShowsThePictureVersionAndLinks) {
  App();
  AboutDialog about;
  EXPECT_EQ(about.size(), QSize(440, 330));
  EXPECT_EQ(about.aboutPicture->pixmap().size(), QSize(440, 330));
  EXPECT_EQ(about.versionLabel->text(), "Professional Edition, Version 2.50  May 14, 2006");
  // The package, the desktop metadata and the box tell one version.
  EXPECT_TRUE(about.versionLabel->text().contains(QString("Version ") + PLUMAVO_VERSION + " "))
      << "the build's version is " << PLUMAVO_VERSION;
  // Links go to this recorder instead of the desktop, in click order: web site first, then the
  // support address prefixed with "mailto:".
  QList<QUrl> opened;
  about.OpenUrl = [&](const QUrl& u) { opened << u; };
  about.show();
  QTest::mouseClick(about.webLink, Qt::LeftButton);
  QTest::mouseClick(about.emailLink, Qt::LeftButton);
  EXPECT_EQ(opened, (QList<QUrl>{QUrl(links::kWebSite), QUrl(QString("mailto:") + links::kSupportMail)}));
  EXPECT_TRUE(about.isVisible());  // a link does not close the window
  // The web link is drawn in the colour given here, in the window-text role.
  EXPECT_EQ(about.webLink->palette().color(QPalette::WindowText), QColor(0x00, 0x80, 0x80));
  // Escape closes the window.
  QTest::keyClick(&about, Qt::Key_Escape);
  EXPECT_FALSE(about.isVisible());
}

// ---------------------------------------------------------------------------
// Help commands on the main window

class HelpTest : public WindowTest {
 protected:
  // Every address handed to the desktop is recorded, so tests can tell in-viewer pages from
  // outside links.
  void SetUp() override {
    WindowTest::SetUp();
    window->dialogs->OpenUrl = [this](const QUrl& u) { opened << u; };
  }
  QList<QUrl> opened;
};

// command picks how Help is reached. "button" is the toolbar button for HelpContents, so it and
// the menu action must both land on index.html.
struct TopicCase {
  const char* command;
  const char* page;
};

class HelpTopicTest : public HelpTest, public ::testing::WithParamInterface<TopicCase> {};

TEST_P(HelpTopicTest, OpensItsPageInTheViewer) {
  const QString command = GetParam().command;
  // Any other command, which here is only "support", triggers HelpSupport.
  if (command == "button")
    window->ToolButton(CommandId::HelpContents)->click();
  else if (command == "contents")
    window->Action(CommandId::HelpContents)->trigger();
  else if (command == "tutorial")
    window->Action(CommandId::HelpTutorial)->trigger();
  else
    window->Action(CommandId::HelpSupport)->trigger();
  HelpViewer* viewer = &window->dialogs->Help();
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->CurrentPage(), GetParam().page);
  EXPECT_FALSE(viewer->Browser->toPlainText().isEmpty());
  // Help pages stay inside the viewer and never reach OpenUrl.
  EXPECT_TRUE(opened.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Commands, HelpTopicTest,
                         ::testing::Values(TopicCase{"contents", "index.html"}, TopicCase{"button", "index.html"},
                                           TopicCase{"tutorial", "tutorial.html"},
                                           TopicCase{"support", "support.html"}),
                         [](const ::testing::TestParamInfo<TopicCase>& info) {
                           // The command string names each test.
                           return std::string(info.param.command);
                         });

// The support page must carry the support mail and download addresses with no '%' left over.
TEST_F(HelpTest, PagesLinkToEachOtherAndHandWebLinksToTheDesktop) {
  window->Action(CommandId::HelpSupport)->trigger();
  HelpViewer* viewer = &window->dialogs->Help();
  const QString text = viewer->Browser->toPlainText();
  EXPECT_TRUE(text.contains(links::kSupportMail));
  EXPECT_TRUE(text.contains(links::kDownloadPage));
  EXPECT_FALSE(text.contains('%'));  // every placeholder filled in
  // A relative link changes the page inside the viewer. The absolute web site address goes to
  // OpenUrl and leaves the page as it was.
  emit viewer->Browser->anchorClicked(QUrl("tutorial.html"));
  EXPECT_EQ(viewer->CurrentPage(), "tutorial.html");
  emit viewer->Browser->anchorClicked(QUrl(links::kWebSite));
  EXPECT_EQ(opened, QList<QUrl>{QUrl(links::kWebSite)});
  EXPECT_EQ(viewer->CurrentPage(), "tutorial.html");
}

// A help folder that does not exist keeps the viewer hidden rather than showing it empty.
TEST_F(HelpTest, AMissingHelpFolderShowsNothing) {
  window->dialogs->Help().HelpFolder = "/nonexistent/help";
  window->Action(CommandId::HelpContents)->trigger();
  EXPECT_FALSE(window->dialogs->Help().isVisible());
}

// The three commands are triggered in order. The feedback mail's subject is compared fully
// decoded, so its encoding in the address does not matter.
TEST_F(HelpTest, WebAndMailCommandsOpenTheirAddresses) {
  window->Action(CommandId::HelpFeedback)->trigger();
  window->Action(CommandId::HelpLatestVersion)->trigger();
  window->Action(CommandId::HelpWebSite)->trigger();
  ASSERT_EQ(opened.size(), 3);
  EXPECT_EQ(opened[0].scheme(), "mailto");
  EXPECT_EQ(opened[0].path(), links::kFeedbackMail);
  EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue("subject", QUrl::FullyDecoded), "Feedback on Plumavo PRO");
  EXPECT_EQ(opened[1], QUrl(links::kDownloadPage));
  EXPECT_EQ(opened[2], QUrl(links::kWebSite));
  EXPECT_EQ(window->Action(CommandId::HelpWebSite)->text(), "&Browse Plumavo PRO Web Site...");
}

// With no scripted answer, each dialog is logged as "unanswered dialog: " plus its title, in the
// order it was run.
TEST_F(HelpTest, TipsAndAboutRunTheirDialogs) {
  QTemporaryDir dir;
  window->settings = SettingsStore(dir.filePath("settings.ini"));
  window->Action(CommandId::HelpTips)->trigger();
  window->Action(CommandId::HelpAbout)->trigger();
  EXPECT_EQ(prompts->Log, (QStringList{"unanswered dialog: Tip of the Day", "unanswered dialog: About Plumavo PRO"}));
}

// showTips is the stored preference. tipsShown is whether the tips dialog is expected after the
// splash.
struct StartupCase {
  bool showTips;
  bool tipsShown;
};

class StartupTipsTest : public HelpTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(StartupTipsTest, TheSplashEndShowsTipsOnlyWhenWanted) {
  QTemporaryDir dir;
  TipsDialog& tips = window->dialogs->Tips();
  window->settings = SettingsStore(dir.filePath("settings.ini"));
  // The state is written through the tips dialog's own Store, so the hand-over reads exactly what
  // was written.
  ASSERT_TRUE(StoreTipState(tips.Store(), {-1, GetParam().showTips}));
  AboutDialog splash;
  window->dialogs->AdoptSplash(splash);
  // Answers the tips dialog if it appears. An answered dialog is logged as "dialog: " plus its
  // title, without the "unanswered" prefix.
  prompts->Dialogs.push_back([](QDialog&) { return true; });
  splash.ShowAsSplash();
  auto* timer = splash.findChild<QTimer*>("splashTimer");
  ASSERT_TRUE(ExpireNow(timer));  // the second is up: the splash closes
  ASSERT_TRUE(ExpireNow(timer));  // a moment later: the tips
  // QStringList::contains matches whole entries, so only the answered tips dialog's entry counts.
  EXPECT_EQ(prompts->Log.contains("dialog: Tip of the Day"), GetParam().tipsShown);
  // The splash is the About box from now on.
  EXPECT_EQ(&window->dialogs->About(), &splash);
}

INSTANTIATE_TEST_SUITE_P(ShowTips, StartupTipsTest,
                         ::testing::Values(StartupCase{.showTips = true, .tipsShown = true},
                                           StartupCase{.showTips = false, .tipsShown = false}),
                         [](const ::testing::TestParamInfo<StartupCase>& info) {
                           // Names each case after its stored preference.
                           return std::string(info.param.showTips ? "TipsWanted" : "TipsNotWanted");
                         });

}  // namespace
}  // namespace plumavo::test
