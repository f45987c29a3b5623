// New, Open, Save, Save As and closing: the save question, the open messages,
// the caption, the remembered folders, the recent list with its menus, the
// command line and the new-project dialog.
#include <stdexcept>

#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "app/dialogs/new_project_dialog.h"
#include "app/window/number_edit.h"
#include "tests/app/settings_window_fixture.h"

namespace plumavo::test {
namespace {

// Collects each action's text in menu order, so a test can compare a whole menu at once, including
// the "&1 " accelerator prefixes of the recent entries.
QStringList Captions(QMenu* menu) {
  QStringList r;
  for (QAction* a : menu->actions()) r << a->text();
  return r;
}

// Loads the file into a fresh Project and returns its vertex count, or -1 when LoadProject reports
// anything but kFileOk, so a file that fails to load cannot match the counts the tests expect.
int VerticesIn(const QString& path) {
  Project p;
  return LoadProject(p, path.toStdString()) == kFileOk ? p.VertexCount : -1;
}

// ---------------------------------------------------------------------------
// The save question

enum class Command { Close, New, Open };

// One scenario for the question asked before Close, New or Open throws away unsaved work; each
// field below sets up the project, scripts the answers or states an expected outcome.
struct SaveQuestionRow {
  const char* Name;
  Command Run;
  bool HasFile;    // saved once as work.plv before the last edit
  bool AnyVertex;  // false: unsaved, but without a vertex (Save disabled)
  // The answer queued for the "Save changes to ...?" question.
  PromptAnswer Answer;
  const char* SaveAsAnswer;  // nullptr: the dialog must not appear; "": cancelled
  const char* Error;         // expected error box, or nullptr
  // Whether the command got past the question; how that is seen depends on Run, see the switch in
  // the test.
  bool GoesOn;
  // Whether the project counts as saved afterwards; when true, the test also reads the file back
  // and compares its vertex count.
  bool SavedAfter;
};

class SaveQuestionTest : public SettingsWindowTest, public ::testing::WithParamInterface<SaveQuestionRow> {};

TEST_P(SaveQuestionTest, AnswersDecideWhetherTheCommandGoesOn) {
  const SaveQuestionRow& row = GetParam();
  Start();
  // The art folder exists so Save As into art/ succeeds, while nowhere/ is never made, so a Save
  // As there fails and shows the save error.
  QDir().mkpath(Path("art"));
  // With HasFile the project gets a vertex and is saved as work.plv first, so the later Yes can
  // save in place without a Save As dialog.
  if (row.HasFile) {
    ClickView(50, 50);
    prompts->FileNames.push_back(Path("work.plv"));
    window->Action(CommandId::FileSaveAs)->trigger();
    ASSERT_TRUE(window->project.Saved());
  }
  // Either way the project ends up unsaved; MarkChanged does it without a vertex, which is the
  // case where Save is disabled and Yes must save nothing yet let the command go on.
  if (row.AnyVertex)
    ClickView(150, 150);
  else
    window->project.MarkChanged();  // a canvas change, say
  // The log is cleared so that entry 0 is the save question and the setup's Save As does not count
  // as the command's own dialog.
  prompts->Log.clear();
  prompts->Questions.push_back(row.Answer);
  // An empty string queues an empty file name, which the tests treat as a cancelled Save As; a
  // nullptr row queues nothing, because that dialog must not appear.
  if (row.SaveAsAnswer) prompts->FileNames.push_back(*row.SaveAsAnswer ? Path(row.SaveAsAnswer) : QString());

  const int vertices = window->project.VertexCount;  // closing empties the project
  bool wentOn = false;
  // A Close goes on when the close event stays accepted; New and Open go on when their next dialog
  // is reached, which the scripted prompter logs as "unanswered" because nothing was queued for
  // it.
  switch (row.Run) {
    case Command::Close: {
      QCloseEvent e;
      QApplication::sendEvent(window.get(), &e);
      wentOn = e.isAccepted();
      break;
    }
    case Command::New:
      window->Action(CommandId::FileNew)->trigger();
      wentOn = prompts->Log.contains("unanswered dialog: New Project");
      break;
    case Command::Open:
      window->Action(CommandId::FileOpen)->trigger();
      wentOn = prompts->Log.contains("unanswered open: Open Project File");
      break;
  }

  // Whatever the answer, the first prompt is the question, naming the saved file or "Untitled".
  EXPECT_EQ(prompts->Log.value(0),
            QString("question: Save changes to ") + (row.HasFile ? "work.plv" : "Untitled") + "?");
  EXPECT_EQ(wentOn, row.GoesOn);
  EXPECT_EQ(window->project.Saved(), row.SavedAfter);
  // Whether Save As was shown is read from its title in the log, so a row with a file name queued
  // but no dialog still fails here.
  const bool askedSaveAs = !prompts->Log.filter("Save Project As...").isEmpty();
  EXPECT_EQ(askedSaveAs, row.SaveAsAnswer != nullptr);
  EXPECT_EQ(prompts->Log.contains(QString("error: ") + row.Error), row.Error != nullptr);
  if (row.SavedAfter) {
    // The work reached the file.
    const QString file = QString::fromStdString(window->project.ProjectFileName);
    EXPECT_EQ(VerticesIn(file), vertices);
  }
}

// Each row's Name becomes the test's name through the lambda at the end; for example
// FailedSaveKeepsTheWindow answers Yes on an untitled project, picks nowhere/x.plv whose folder
// does not exist, expects the save error, and the close event is refused.
INSTANTIATE_TEST_SUITE_P(Rows, SaveQuestionTest,
                         ::testing::Values(SaveQuestionRow{.Name = "CancelKeepsTheWindow",
                                                           .Run = Command::Close,
                                                           .HasFile = false,
                                                           .AnyVertex = true,
                                                           .Answer = PromptAnswer::Cancel,
                                                           .SaveAsAnswer = nullptr,
                                                           .Error = nullptr,
                                                           .GoesOn = false,
                                                           .SavedAfter = false},
                                           SaveQuestionRow{.Name = "NoDropsTheChanges",
                                                           .Run = Command::Close,
                                                           .HasFile = false,
                                                           .AnyVertex = true,
                                                           .Answer = PromptAnswer::No,
                                                           .SaveAsAnswer = nullptr,
                                                           .Error = nullptr,
                                                           .GoesOn = true,
                                                           .SavedAfter = false},
                                           SaveQuestionRow{.Name = "YesOnUntitledSavesAs",
                                                           .Run = Command::Close,
                                                           .HasFile = false,
                                                           .AnyVertex = true,
                                                           .Answer = PromptAnswer::Yes,
                                                           .SaveAsAnswer = "art/fern.plv",
                                                           .Error = nullptr,
                                                           .GoesOn = true,
                                                           .SavedAfter = true},
                                           SaveQuestionRow{.Name = "CancelledSaveAsKeepsTheWindow",
                                                           .Run = Command::Close,
                                                           .HasFile = false,
                                                           .AnyVertex = true,
                                                           .Answer = PromptAnswer::Yes,
                                                           .SaveAsAnswer = "",
                                                           .Error = nullptr,
                                                           .GoesOn = false,
                                                           .SavedAfter = false},
                                           SaveQuestionRow{.Name = "FailedSaveKeepsTheWindow",
                                                           .Run = Command::Close,
                                                           .HasFile = false,
                                                           .AnyVertex = true,
                                                           .Answer = PromptAnswer::Yes,
                                                           .SaveAsAnswer = "nowhere/x.plv",
                                                           .Error = "Cannot save the project.",
                                                           .GoesOn = false,
                                                           .SavedAfter = false},
                                           SaveQuestionRow{.Name = "CancelledSaveAsStopsNew",
                                                           .Run = Command::New,
                                                           .HasFile = false,
                                                           .AnyVertex = true,
                                                           .Answer = PromptAnswer::Yes,
                                                           .SaveAsAnswer = "",
                                                           .Error = nullptr,
                                                           .GoesOn = false,
                                                           .SavedAfter = false},
                                           SaveQuestionRow{.Name = "CancelledSaveAsStopsOpen",
                                                           .Run = Command::Open,
                                                           .HasFile = false,
                                                           .AnyVertex = true,
                                                           .Answer = PromptAnswer::Yes,
                                                           .SaveAsAnswer = "",
                                                           .Error = nullptr,
                                                           .GoesOn = false,
                                                           .SavedAfter = false},
                                           SaveQuestionRow{.Name = "YesWithAFileSavesInPlace",
                                                           .Run = Command::Open,
                                                           .HasFile = true,
                                                           .AnyVertex = true,
                                                           .Answer = PromptAnswer::Yes,
                                                           .SaveAsAnswer = nullptr,
                                                           .Error = nullptr,
                                                           .GoesOn = true,
                                                           .SavedAfter = true},
                                           SaveQuestionRow{.Name = "YesWithoutVertexSavesNothing",
                                                           .Run = Command::New,
                                                           .HasFile = false,
                                                           .AnyVertex = false,
                                                           .Answer = PromptAnswer::Yes,
                                                           .SaveAsAnswer = nullptr,
                                                           .Error = nullptr,
                                                           .GoesOn = true,
                                                           .SavedAfter = false},
                                           SaveQuestionRow{.Name = "NoLetsNewGoOn",
                                                           .Run = Command::New,
                                                           .HasFile = false,
                                                           .AnyVertex = true,
                                                           .Answer = PromptAnswer::No,
                                                           .SaveAsAnswer = nullptr,
                                                           .Error = nullptr,
                                                           .GoesOn = true,
                                                           .SavedAfter = false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// Opening

struct OpenFailureRow {
  // Name doubles as the test name suffix.
  const char* Name;
  QByteArray (*Contents)(const QByteArray& validFile);  // nullptr: no file at all
  // The expected error box text, without the "error: " prefix the prompter adds.
  const char* Message;
};

// Ignores the valid file and gives plain text.
QByteArray NotAProject(const QByteArray&) { return "just some text"; }
// Writes 2000 into the four width bytes after the two-byte magic, low byte first: 2000 is 0x07D0,
// so bytes 2 to 5 become D0 07 00 00; the test expects this width to be refused with the format
// message.
QByteArray Width2000(const QByteArray& valid) {
  QByteArray b = valid;
  const int32_t width = 2000;  // little-endian, right after the magic
  for (int i = 0; i < 4; ++i) b[2 + i] = char((width >> (8 * i)) & 0xFF);
  return b;
}
// Keeps six bytes, the magic and the width, so reading stops before the rest of the header.
QByteArray Truncated(const QByteArray& valid) { return valid.left(6); }

class OpenFailureTest : public SettingsWindowTest, public ::testing::WithParamInterface<OpenFailureRow> {};

// Each failed open must leave the unsaved triangle, its size, name, caption and the empty recent
// list exactly as they were.
TEST_P(OpenFailureTest, ShowsItsMessageAndLeavesTheProjectUntouched) {
  const OpenFailureRow& row = GetParam();
  // For NoFile this path is never written, so opening it fails with "Cannot open the project."
  QString path = Path("missing.plv");
  if (row.Contents) {
    // A real project is written first so each row can corrupt valid bytes rather than invent a
    // file format.
    QFile valid(WriteProject("valid.plv"));
    ASSERT_TRUE(valid.open(QIODevice::ReadOnly));
    path = WriteBytes("bad.plv", row.Contents(valid.readAll()));
  }
  Start();
  DrawTriangle({20, 20}, {300, 20}, {20, 300});
  prompts->Log.clear();
  // No lets Open reach its file dialog without saving the triangle.
  prompts->Questions.push_back(PromptAnswer::No);
  prompts->FileNames.push_back(path);
  window->Action(CommandId::FileOpen)->trigger();

  // The exact log proves the order: question, open dialog, then only the failure message.
  EXPECT_EQ(prompts->Log, QStringList({"question: Save changes to Untitled?", "open: Open Project File",
                                       QString("error: ") + row.Message}));
  EXPECT_EQ(window->project.VertexCount, 3);
  // 480 is the width of a started project, unchanged because the bad file was not applied.
  EXPECT_EQ(window->project.Width, 480);
  EXPECT_FALSE(window->project.Saved());
  EXPECT_EQ(window->project.ProjectFileName, "Untitled");
  EXPECT_EQ(window->windowTitle(), "Plumavo PRO - Untitled");
  // A failed open adds nothing, so the recent menu stays disabled.
  EXPECT_TRUE(files->recentProjects.Entries().isEmpty());
  EXPECT_FALSE(window->recentMenu->menuAction()->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Rows, OpenFailureTest,
                         ::testing::Values(OpenFailureRow{"NoFile", nullptr, "Cannot open the project."},
                                           OpenFailureRow{"NotAProject", NotAProject, "Unexpected file format."},
                                           OpenFailureRow{"Width2000", Width2000, "Unexpected file format."},
                                           OpenFailureRow{"Truncated", Truncated, "Unexpected file format."}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(SettingsWindowTest, OpenLoadsTheProjectAndRemembersItsFolderForOpenOnly) {
  // The project is written as 200 by 150 in projective mode so each property can be checked after
  // loading.
  const QString path = WriteProject("art/spiral.plv", 200, 150, ShapeMode::Projective);
  Start();
  prompts->FileNames.push_back(path);
  window->Action(CommandId::FileOpen)->trigger();

  // Before any file is opened, Open starts in program/Projects, which it creates when missing.
  const QString projects = Path("program/Projects");
  EXPECT_EQ(prompts->LastFolder, projects);
  EXPECT_TRUE(QDir(projects).exists());  // made when missing
  EXPECT_EQ(window->windowTitle(), "Plumavo PRO - spiral.plv");
  EXPECT_EQ(window->project.ProjectFileName, path.toStdString());
  EXPECT_EQ(window->project.Mode, ShapeMode::Projective);
  // The view sits at (1, 1) and takes its size from the loaded project.
  EXPECT_EQ(View()->geometry(), QRect(1, 1, 200, 150));
  EXPECT_TRUE(window->project.Saved());
  EXPECT_EQ(files->recentProjects.Entries(), QStringList{path});
  EXPECT_EQ(Stored("Recent Projects/0").toString(), path);
  // The recent entry appears in both the menu and the popup, numbered from 1.
  EXPECT_EQ(Captions(window->recentMenu), QStringList{"&1 " + path});
  EXPECT_EQ(Captions(window->recentPopup), QStringList{"&1 " + path});
  EXPECT_TRUE(window->recentMenu->menuAction()->isEnabled());

  // The next Open starts where the last file came from; Save As does not.
  prompts->FileNames.push_back(QString());
  window->Action(CommandId::FileOpen)->trigger();
  // The opened file's folder is remembered with a trailing slash.
  EXPECT_EQ(prompts->LastFolder, Path("art") + "/");
  prompts->FileNames.push_back(QString());
  files->SaveFileAs();  // the menu item waits for a vertex
  ASSERT_TRUE(prompts->LastSave);
  // Save As is not steered by the open folder: it starts in Projects and offers the opened file's
  // name.
  EXPECT_EQ(prompts->LastSave->Folder, projects);
  EXPECT_EQ(prompts->LastSave->FileName, "spiral.plv");
}

// Opening the path that is already open must not reload it, ask anything or remember its folder.
TEST_F(SettingsWindowTest, OpeningTheOpenFileAgainChangesNothing) {
  const QString path = WriteProject("spiral.plv");
  Start({path});
  ASSERT_EQ(window->project.ProjectFileName, path.toStdString());
  window->project.BackColor = 0x123456;  // only a reload would undo this
  prompts->FileNames.push_back(path);
  window->Action(CommandId::FileOpen)->trigger();
  EXPECT_EQ(window->project.BackColor, 0x123456u);
  // LastProjectOpenFolder stays empty because the reopen did nothing, not even record a folder.
  EXPECT_TRUE(files->LastProjectOpenFolder.isEmpty());
  // The BackColor change was made straight on the project, not through a command, so no save
  // question appears, only the open dialog.
  EXPECT_EQ(prompts->Log, QStringList{"open: Open Project File"});
}

struct CommandLineRow {
  const char* Name;
  QStringList Names;  // files inside the test folder
  // Whether the window opens Names[0] at start.
  bool Opens;
};

class CommandLineTest : public SettingsWindowTest, public ::testing::WithParamInterface<CommandLineRow> {};

// Each file is 64 by 48, so a width of 64 shows it was opened and 480 shows the untitled start.
TEST_P(CommandLineTest, OnlyASingleArgumentIsOpened) {
  QStringList args;
  for (const QString& name : GetParam().Names) args << WriteProject(name, 64, 48);
  Start(args);
  EXPECT_EQ(window->project.Width, GetParam().Opens ? 64 : 480);
  EXPECT_EQ(window->windowTitle(),
            GetParam().Opens ? "Plumavo PRO - " + GetParam().Names[0] : "Plumavo PRO - Untitled");
  // Neither a rejected argument list nor a missing one shows any prompt.
  EXPECT_TRUE(prompts->Log.isEmpty());
}

// The extension is not checked.
INSTANTIATE_TEST_SUITE_P(Rows, CommandLineTest,
                         ::testing::Values(CommandLineRow{"OneFileWithAnyExtension", {"one.txt"}, true},
                                           CommandLineRow{"TwoFiles", {"a.plv", "b.plv"}, false},
                                           CommandLineRow{"NoArguments", {}, false}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// Saving

TEST_F(SettingsWindowTest, SaveAsNamesTheProjectAndSaveWritesInPlace) {
  // Save As gets an untitled triangle, then Save, a failed Save As and a failed Save are checked
  // in turn on the same project.
  Start();
  // art/ must exist for the first Save As; nowhere/ is left missing for the failing one.
  QDir().mkpath(Path("art"));
  DrawTriangle({20, 20}, {300, 20}, {20, 300});
  prompts->FileNames.push_back(Path("art/fern"));  // typed without an extension
  window->Action(CommandId::FileSaveAs)->trigger();

  ASSERT_TRUE(prompts->LastSave);
  EXPECT_EQ(prompts->LastSave->Title, "Save Project As...");
  EXPECT_EQ(prompts->LastSave->Folder, Path("program/Projects"));
  // An untitled project offers "Untitled" as the file name.
  EXPECT_EQ(prompts->LastSave->FileName, "Untitled");
  EXPECT_EQ(prompts->LastSave->Filter, "Plumavo PRO Project(*.plv)");
  EXPECT_EQ(prompts->LastSave->DefaultExt, "plv");
  const QString fern = Path("art/fern.plv");
  // The name typed without an extension is written as fern.plv, holding the three triangle
  // vertices.
  EXPECT_EQ(VerticesIn(fern), 3);
  EXPECT_EQ(window->windowTitle(), "Plumavo PRO - fern.plv");
  EXPECT_TRUE(window->project.Saved());
  // Right after a save there is nothing to save, so Save is disabled.
  EXPECT_FALSE(window->Action(CommandId::FileSave)->isEnabled());
  EXPECT_EQ(files->recentProjects.Entries(), QStringList{fern});

  // Save: same file, no dialog, caption and recent list as they were.
  ClickView(400, 300);
  prompts->Log.clear();
  window->Action(CommandId::FileSave)->trigger();
  EXPECT_TRUE(prompts->Log.isEmpty());
  // Save rewrote the same file, now with four vertices.
  EXPECT_EQ(VerticesIn(fern), 4);
  EXPECT_EQ(window->windowTitle(), "Plumavo PRO - fern.plv");
  EXPECT_EQ(files->recentProjects.Entries(), QStringList{fern});

  // A failed Save As keeps name, caption and list, but the folder is remembered.
  ClickView(410, 300);
  prompts->FileNames.push_back(Path("nowhere/x.plv"));
  window->Action(CommandId::FileSaveAs)->trigger();
  // This time the dialog starts in the folder of the last save and offers the current file name.
  EXPECT_EQ(prompts->LastSave->Folder, Path("art") + "/");
  EXPECT_EQ(prompts->LastSave->FileName, "fern.plv");
  EXPECT_TRUE(prompts->Log.contains("error: Cannot save the project."));
  EXPECT_FALSE(window->project.Saved());
  EXPECT_EQ(window->project.ProjectFileName, fern.toStdString());
  EXPECT_EQ(window->windowTitle(), "Plumavo PRO - fern.plv");
  // The folder is remembered even though writing the file failed.
  EXPECT_EQ(files->LastProjectSaveFolder, Path("nowhere") + "/");

  // A failed Save leaves the project unsaved under its name.
  ASSERT_TRUE(QDir(Path("art")).removeRecursively());
  prompts->Log.clear();
  window->Action(CommandId::FileSave)->trigger();
  EXPECT_EQ(prompts->Log, QStringList{"error: Cannot save the project."});
  EXPECT_FALSE(window->project.Saved());

  // Open still starts in the Projects folder.
  prompts->FileNames.push_back(QString());
  prompts->Questions.push_back(PromptAnswer::No);
  window->Action(CommandId::FileOpen)->trigger();
  EXPECT_EQ(prompts->LastFolder, Path("program/Projects"));
}

// ---------------------------------------------------------------------------
// Recent projects

TEST_F(SettingsWindowTest, RecentListLoadsOpensAndKeepsTheNewestFour) {
  // Stored slots 0 to 2 are read at start: a real file, an empty slot and a path with no file.
  const QString a = WriteProject("a.plv", 64, 48);
  const QString gone = Path("gone.plv");
  SetStored("Recent Projects/0", a);
  SetStored("Recent Projects/1", "");  // skipped
  // gone.plv is never written, so its entry points at a missing file.
  SetStored("Recent Projects/2", gone);
  Start();
  // The empty slot is skipped, so gone moves up to the second entry.
  EXPECT_EQ(files->recentProjects.Entries(), QStringList({a, gone}));
  EXPECT_EQ(Captions(window->recentMenu), QStringList({"&1 " + a, "&2 " + gone}));
  EXPECT_EQ(Captions(window->recentPopup), Captions(window->recentMenu));
  EXPECT_TRUE(window->recentMenu->menuAction()->isEnabled());

  // A missing file: the three-line message, and the entry stays.
  window->recentPopup->actions()[1]->trigger();
  EXPECT_EQ(prompts->Log, QStringList{"error: The project file:\n" + gone + "\ndoes not exist."});
  EXPECT_EQ(files->recentProjects.Entries(), QStringList({a, gone}));

  // Opening a from the menu loads its 64 by 48 project.
  window->recentMenu->actions()[0]->trigger();
  EXPECT_EQ(window->windowTitle(), "Plumavo PRO - a.plv");
  EXPECT_EQ(window->project.Width, 64);
  window->project.BackColor = 0x123456;
  window->recentMenu->actions()[0]->trigger();  // the open project: nothing happens
  EXPECT_EQ(window->project.BackColor, 0x123456u);

  // Four Save As: the newest four, newest first, stored and in both menus.
  for (const char* name : {"b.plv", "c.plv", "d.plv", "e.plv"}) {
    prompts->FileNames.push_back(Path(name));
    files->SaveFileAs();  // the menu item waits for a vertex
  }
  const QStringList four{Path("e.plv"), Path("d.plv"), Path("c.plv"), Path("b.plv")};
  EXPECT_EQ(files->recentProjects.Entries(), four);
  EXPECT_EQ(Captions(window->recentPopup),
            QStringList({"&1 " + four[0], "&2 " + four[1], "&3 " + four[2], "&4 " + four[3]}));
  // The stored slots follow the list order, newest in slot 0.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Stored("Recent Projects/" + QString::number(i)).toString(), four[i]);

  // Reopening the third moves it to the top without a duplicate.
  window->recentMenu->actions()[2]->trigger();
  EXPECT_EQ(files->recentProjects.Entries(), QStringList({four[2], four[0], four[1], four[3]}));
  EXPECT_EQ(window->windowTitle(), "Plumavo PRO - c.plv");

  // Another letter case of a listed path replaces that entry.
  const QString upper = Path("D.PLV");
  // The copy makes sure a file exists under the upper-case name, so the open succeeds.
  ASSERT_TRUE(QFile::copy(four[1], upper));
  window->files->OpenProject(upper);
  EXPECT_EQ(files->recentProjects.Entries(), QStringList({upper, four[2], four[0], four[3]}));
}

// ---------------------------------------------------------------------------
// New and its dialog

TEST_F(SettingsWindowTest, NewMakesTheChosenProjectAndTheDialogKeepsTheMode) {
  // The opened fern.plv is 480 by 360 and affine, which is what the dialog must preset.
  Start({WriteProject("fern.plv", 480, 360, ShapeMode::Affine)});
  ASSERT_EQ(window->windowTitle(), "Plumavo PRO - fern.plv");
  DrawTriangle({20, 20}, {300, 20}, {20, 300});
  prompts->Questions.push_back(PromptAnswer::No);
  // The scripted dialog checks the presets taken from the open project, switches to projective at
  // 640 by 200, presses OK and reports whether the dialog accepted.
  prompts->Dialogs.push_back([](QDialog& d) {
    auto& dlg = static_cast<NewProjectDialog&>(d);
    EXPECT_EQ(dlg.widthField->Text(), "480");
    EXPECT_EQ(dlg.heightField->Text(), "360");
    EXPECT_TRUE(dlg.affineRadio->isChecked());
    dlg.projectiveRadio->setChecked(true);
    dlg.widthField->SetText("640");
    dlg.heightField->SetText("200");
    dlg.okButton->click();
    return dlg.result() == QDialog::Accepted;
  });
  window->Action(CommandId::FileNew)->trigger();
  EXPECT_EQ(window->project.Mode, ShapeMode::Projective);
  EXPECT_EQ(window->project.VertexCount, 0);
  EXPECT_EQ(View()->geometry(), QRect(1, 1, 640, 200));
  EXPECT_TRUE(window->project.Saved());
  EXPECT_EQ(window->project.ProjectFileName, "Untitled");
  EXPECT_EQ(window->windowTitle(), "Plumavo PRO - Untitled");
  // The question names the file being left, even though New then makes an untitled project.
  EXPECT_EQ(prompts->Log.value(0), "question: Save changes to fern.plv?");

  // The size is preset again, the mode stays; Cancel changes nothing.
  prompts->Dialogs.push_back([](QDialog& d) {
    auto& dlg = static_cast<NewProjectDialog&>(d);
    EXPECT_EQ(dlg.widthField->Text(), "480");
    EXPECT_TRUE(dlg.projectiveRadio->isChecked());
    dlg.cancelButton->click();
    return dlg.result() == QDialog::Accepted;
  });
  window->Action(CommandId::FileNew)->trigger();
  // Cancel leaves the 640-wide project from the first New.
  EXPECT_EQ(window->project.Width, 640);
}

// Runs the new-project dialog on its own, outside a window; the dialog gets its prompter through
// the lambda, which returns the fixture's scripted one.
class NewDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    dialog.show();
  }
  // Sends a Tab focus-out straight to the field, which runs its leave check without moving real
  // focus.
  static void Leave(NumberEdit* field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
  }
  // prompts is declared before dialog, so it is built first and outlives it, and is there whenever
  // the dialog's lambda is called.
  ScriptedPrompter prompts;
  NewProjectDialog dialog{[this]() -> Prompter& { return prompts; }};
};

struct FieldRow {
  const char* Name;
  bool Height;
  const char* Typed;
  const char* WhileTyping;  // letters are dropped
  // Text after the field loses focus; out-of-range or malformed text returns to the default, 480
  // for width and 360 for height.
  const char* AfterLeaving;
};

class NewDialogFieldTest : public NewDialogTest, public ::testing::WithParamInterface<FieldRow> {};

TEST_P(NewDialogFieldTest, OnlyDigitsAndMalformedTextIsResetOnLeaving) {
  NumberEdit* field = GetParam().Height ? dialog.heightField : dialog.widthField;
  // The preset is cleared so the typed text is the whole content.
  field->lineEdit()->clear();
  QTest::keyClicks(field, GetParam().Typed);
  EXPECT_EQ(field->Text(), GetParam().WhileTyping);
  Leave(field);
  EXPECT_EQ(field->Text(), GetParam().AfterLeaving);
}

// WidthLeadingZeros shows that 0099 is reset on leaving although 99 lies within 16 to 1280; in
// WidthLettersDropped "6x4-0" keeps only its digits, 640, which is then accepted.
INSTANTIATE_TEST_SUITE_P(Rows, NewDialogFieldTest,
                         ::testing::Values(FieldRow{"WidthLeadingZeros", false, "0099", "0099", "480"},
                                           FieldRow{"WidthBelowRange", false, "12", "12", "480"},
                                           FieldRow{"WidthAboveRange", false, "1281", "1281", "480"},
                                           FieldRow{"WidthMaximum", false, "1280", "1280", "1280"},
                                           FieldRow{"WidthLettersDropped", false, "6x4-0", "640", "640"},
                                           FieldRow{"WidthEmpty", false, "", "", "480"},
                                           FieldRow{"HeightMinimum", true, "16", "16", "16"},
                                           FieldRow{"HeightBelowRange", true, "5", "5", "360"}),
                         [](const ::testing::TestParamInfo<FieldRow>& info) { return std::string(info.param.Name); });

struct OkRow {
  const char* Name;
  const char* Width;
  const char* Height;
  // When set, the one warning OK must show.
  const char* Warning;  // nullptr: accepted
};

class NewDialogOkTest : public NewDialogTest, public ::testing::WithParamInterface<OkRow> {};

// Return in the height field presses OK; both fields are checked, width first, and only the first
// bad one warns.
TEST_P(NewDialogOkTest, EnterChecksBothFieldsAndTheFirstBadOneKeepsTheDialog) {
  dialog.widthField->SetText(GetParam().Width);
  dialog.heightField->SetText(GetParam().Height);
  QTest::keyClick(dialog.heightField, Qt::Key_Return);
  EXPECT_EQ(dialog.result() == QDialog::Accepted, GetParam().Warning == nullptr);
  if (GetParam().Warning) {
    EXPECT_EQ(prompts.Log, QStringList{QString("warning: ") + GetParam().Warning});
    // The field expected to be selected is width when CheckNumberField finds a problem with it,
    // otherwise height; BothBadWidthFirst therefore expects one warning and the width field
    // selected.
    const bool widthBad = CheckNumberField(GetParam().Width, 16, 1280).has_value();
    NumberEdit* bad = widthBad ? dialog.widthField : dialog.heightField;
    // The whole text is selected, so the user can type over it.
    EXPECT_EQ(bad->lineEdit()->selectedText(), bad->Text());  // whole text selected for retyping
  } else {
    EXPECT_TRUE(prompts.Log.isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NewDialogOkTest,
    ::testing::Values(OkRow{"WidthTooSmall", "12", "360", "An number between 16 and 1280 is required."},
                      OkRow{"HeightTooLarge", "480", "2000", "An number between 16 and 1280 is required."},
                      OkRow{"BothBadWidthFirst", "12", "2000", "An number between 16 and 1280 is required."},
                      OkRow{"BothAtTheLimits", "16", "1280", nullptr}),
    [](const ::testing::TestParamInfo<OkRow>& info) { return std::string(info.param.Name); });

// Escape in a field rejects the dialog and hides it.
TEST_F(NewDialogTest, EscCancels) {
  QTest::keyClick(dialog.widthField, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_FALSE(dialog.isVisible());
}

// ---------------------------------------------------------------------------
// A command that fails part way

// Prompts whose question cannot be shown, as when the display has gone.
struct QuestionFails : ScriptedPrompter {
  // Each question throws, so a command fails at its first question.
  PromptAnswer Question(const QString&) override { throw std::runtime_error("no screen to ask on"); }
};

struct FailingCommandRow {
  const char* Name;
  CommandId Item;
};

// Uses WindowTest rather than SettingsWindowTest.
class FailingCommandTest : public WindowTest, public ::testing::WithParamInterface<FailingCommandRow> {};

TEST_P(FailingCommandTest, KeepsTheUnsavedWorkAndSaysWhy) {
  auto failing = std::make_unique<QuestionFails>();
  QuestionFails* log = failing.get();
  // The window takes ownership of the prompter; the raw pointer is kept only to read its log
  // afterwards.
  window->SetPrompts(std::move(failing));
  // Two vertices make the project unsaved, so New and Open must ask the question that throws.
  ClickView(50, 50);
  ClickView(150, 50);
  ASSERT_FALSE(window->project.Saved());
  // The failure must reach an error box carrying the exception's text in parentheses, with the
  // vertices and unsaved state left alone.
  window->Action(GetParam().Item)->trigger();
  EXPECT_EQ(window->project.VertexCount, 2);
  EXPECT_FALSE(window->project.Saved());
  EXPECT_TRUE(log->Log.contains("error: The command could not be completed (no screen to ask on)."))
      << log->Log.join(" | ").toStdString();
  // The window goes on working.
  ClickView(150, 150);
  EXPECT_EQ(window->project.VertexCount, 3);
}

// Close is not among these rows; only New and Open are run with the failing question.
INSTANTIATE_TEST_SUITE_P(Commands, FailingCommandTest,
                         ::testing::Values(FailingCommandRow{"New", CommandId::FileNew},
                                           FailingCommandRow{"Open", CommandId::FileOpen}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace plumavo::test
