// What the desktop hands the program: project files dropped on the window,
// and where the file dialogs start when the program cannot write beside
// itself.
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include "app/settings/user_folders.h"
#include "tests/app/settings_window_fixture.h"

namespace plumavo::test {
namespace {

// One drop case: the file dropped, whether unsaved work is in the way, how the save question is
// answered, and whether the project should open.
struct DropRow {
  const char* Name;
  const char* File;                    // dropped, relative to the test folder
  bool Unsaved;                        // the window holds unsaved work
  std::optional<PromptAnswer> Answer;  // to the save question, when asked
  bool Opens;
};

class DropTest : public SettingsWindowTest, public ::testing::WithParamInterface<DropRow> {};

TEST_P(DropTest, ProjectFileOpensAsFileOpenWould) {
  const DropRow& r = GetParam();
  Start();
  WriteProject("dropped.plv", 320, 200, ShapeMode::Projective);
  // A file with a picture's extension whose bytes are only text, used for the drop that must be
  // refused.
  WriteBytes("picture.png", "not a project");
  if (r.Unsaved) {
    // Marking the project changed is what makes the window ask the save question before another
    // file replaces it.
    window->project.MarkChanged();
    window->project.VertexCount = 0;
  }
  // The answer is queued before the drop, because the question is asked while the drop is handled.
  if (r.Answer) prompts->Questions.push_back(*r.Answer);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(Path(r.File))});
  QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &enter);
  // The drag is accepted only for a name ending in ".plv"; for picture.png it must be refused
  // before any drop.
  EXPECT_EQ(enter.isAccepted(), QString(r.File).endsWith(".plv"));
  QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window.get(), &drop);
  QApplication::processEvents();  // the file opens once the drop is over
  // Both the width and the mode must match the dropped file; one alone could match by chance.
  EXPECT_EQ(window->project.Width == 320 && window->project.Mode == ShapeMode::Projective, r.Opens);
  // The title names the opened file; with Cancel or a refused file it must not.
  EXPECT_EQ(window->windowTitle() == "Plumavo PRO - dropped.plv", r.Opens) << window->windowTitle().toStdString();
  EXPECT_TRUE(prompts->Log.filter("unanswered").isEmpty()) << prompts->Log.join("\n").toStdString();
}

// Four cases: a saved window is replaced at once, unsaved work is dropped on "No", kept on
// "Cancel", and a non-project file is never taken.
INSTANTIATE_TEST_SUITE_P(Drops, DropTest,
                         ::testing::Values(DropRow{.Name = "SavedWorkIsReplaced",
                                                   .File = "dropped.plv",
                                                   .Unsaved = false,
                                                   .Answer = std::nullopt,
                                                   .Opens = true},
                                           DropRow{.Name = "UnsavedWorkIsDiscardedWhenTheUserSaysNo",
                                                   .File = "dropped.plv",
                                                   .Unsaved = true,
                                                   .Answer = PromptAnswer::No,
                                                   .Opens = true},
                                           DropRow{.Name = "CancelKeepsTheWork",
                                                   .File = "dropped.plv",
                                                   .Unsaved = true,
                                                   .Answer = PromptAnswer::Cancel,
                                                   .Opens = false},
                                           DropRow{.Name = "OtherFilesAreNotTaken",
                                                   .File = "picture.png",
                                                   .Unsaved = false,
                                                   .Answer = std::nullopt,
                                                   .Opens = false}),
                         [](const ::testing::TestParamInfo<DropRow>& info) { return std::string(info.param.Name); });

// A folder beside the program that cannot be made (as under a read-only
// prefix) sends the dialogs to a Plumavo folder in the user's own place.
TEST(StartFolders, FallBackToTheUsersPlaceWhenNothingCanBeWrittenBesideTheProgram) {
  App();
  QTemporaryDir home;
  // HOME points at a temporary folder for the loop below, so the folders StartFolder makes land
  // there; the old value is put back at the end.
  const QByteArray savedHome = qgetenv("HOME");
  qputenv("HOME", home.path().toLocal8Bit());
  const QString writable = home.filePath("portable");
  // This folder is made in advance so that the third row has a program folder that can be written.
  QDir().mkpath(writable);
  struct Row {
    QString Program;
    QStandardPaths::StandardLocation Place;
    QString Expected;
  };
  // A program under /proc, where no folder can be made, falls back to the standard location plus
  // "/Plumavo" for both documents and movies. A writable program folder gets the named subfolder
  // beside it.
  for (const Row& r : {Row{"/proc/plumavo-not-writable", QStandardPaths::DocumentsLocation,
                           QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Plumavo"},
                       Row{"/proc/plumavo-not-writable", QStandardPaths::MoviesLocation,
                           QStandardPaths::writableLocation(QStandardPaths::MoviesLocation) + "/Plumavo"},
                       Row{writable, QStandardPaths::DocumentsLocation, writable + "/Projects"}}) {
    const QString folder = StartFolder(r.Program, "Projects", r.Place);
    EXPECT_EQ(folder, r.Expected);
    // StartFolder must also create the folder, not only name it.
    EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
  }
  // Only EXPECT checks run in the loop, so a failure cannot skip this line and leave HOME changed
  // for later tests.
  qputenv("HOME", savedHome);
}

}  // namespace
}  // namespace plumavo::test
