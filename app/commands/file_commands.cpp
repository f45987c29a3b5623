#include "app/commands/file_commands.h"
#include "app/settings/user_folders.h"

#include <optional>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QScopeGuard>
#include <QTimer>

#include "app/commands/commands.h"
#include "app/commands/dialog_commands.h"
#include "app/dialogs/new_project_dialog.h"
#include "app/dialogs/preferences_dialog.h"
#include "app/dialogs/tips_dialog.h"
#include "app/safely.h"
#include "app/session/session.h"
#include "app/session/window_services.h"
#include "model/project_file.h"

namespace plumavo {

namespace {

constexpr const char* kUntitled = "Untitled";

QString FileNameOf(const std::string& projectFileName) {
  return QFileInfo(QString::fromStdString(projectFileName)).fileName();
}

}  // namespace

QString ProjectFileFilter() { return QString(kApplicationTitle) + " Project(*.plv)"; }

QString ProjectCaption(const std::string& projectFileName) {
  return QString(kApplicationTitle) + " - " + FileNameOf(projectFileName);
}

FileCommands::FileCommands(Session& session, WindowServices& view, CommandActions& commands, RecentMenus menus,
                           QObject* parent)
    : QObject(parent),
      Settings(session.settings),
      ProgramFolder(QCoreApplication::applicationDirPath()),
      Preferences(session.preferences),
      session_(session),
      view_(view),
      commands_(commands),
      menus_(menus) {
  preferencesDialog = new PreferencesDialog(
      [this]() -> SettingsStore& { return Settings; }, [this]() -> Prompter& { return session_.Prompts(); },
      [this](const StoredPreferences& p) { ApplyPreferences(p); }, view.DialogParent());
  if (qEnvironmentVariableIsSet(kSettingsFileVariable)) SetSettingsFile(qEnvironmentVariable(kSettingsFileVariable));

  // The commands this module carries out.
  commands.Bind(CommandId::FileNew, [this] { NewFile(); });
  commands.Bind(CommandId::FileOpen, [this] { OpenFile(); });
  commands.Bind(CommandId::FileSave, [this] { SaveFile(); });
  commands.Bind(CommandId::FileSaveAs, [this] { SaveFileAs(); });
  commands.Bind(CommandId::ProjectPreferences, [this] { EditPreferences(); });
}

FileCommands::~FileCommands() = default;

NewProjectDialog& FileCommands::NewProject() {
  if (newProject_ == nullptr)
    newProject_ = new NewProjectDialog([this]() -> Prompter& { return session_.Prompts(); }, view_.DialogParent());
  return *newProject_;
}

void FileCommands::SetSettingsFile(const QString& iniFile) { Settings = SettingsStore(iniFile); }

QString FileCommands::ProjectsFolder() const {
  return StartFolder(ProgramFolder, "Projects", QStandardPaths::DocumentsLocation);
}

void FileCommands::SetCaption() { session_.Announce(Change::FileName); }

// ---------------------------------------------------------------------------
// Start-up

void FileCommands::LoadAtStart() {
  Safely([&] {
    LoadRecentProjects();
    BuildRecentMenus();
  });
  Safely([&] { preferencesDialog->LoadPreferences(); });
  session_.Announce(Change::Preferences);
  // A single argument is a project to open, without question or extension check.
  if (CommandLine.size() == 1) Safely([&] { OpenProject(CommandLine.front()); });
}

// ---------------------------------------------------------------------------
// Save question and project files

bool FileCommands::QuerySaveChanges() {
  if (session_.project.Saved()) return true;
  // A question that cannot be asked throws to the command's boundary, which
  // abandons the command: unsaved work is never dropped unasked.
  const PromptAnswer answer =
      session_.Prompts().Question("Save changes to " + FileNameOf(session_.project.ProjectFileName) + "?");
  if (answer != PromptAnswer::Yes) return answer == PromptAnswer::No;
  // Save as a click on its menu item would: with Save disabled (no vertex
  // yet) there is nothing to save and the command goes on.
  if (!commands_.Action(CommandId::FileSave)->isEnabled()) return true;
  Safely([&] { SaveFile(); });
  // A cancelled Save As or a failed write keeps the work: the command that
  // asked is abandoned rather than throwing the changes away.
  return session_.project.Saved();
}

void FileCommands::OpenProject(const QString& path) {
  const uint8_t r = LoadProject(session_.project, LocalFileName(path));
  if (r == kFileCannotOpen) {
    session_.Prompts().Error("Cannot open the project.");
    return;
  }
  if (r != kFileOk) {
    // The reader leaves the open project as it was on every failure, a file
    // recognised but invalid (254) included, so the work on screen stays.
    session_.Prompts().Error("Unexpected file format.");
    return;
  }
  session_.project.ProjectFileName = path.toStdString();
  SetCaption();
  AddRecentProject(path);
  SaveRecentProjects();
  BuildRecentMenus();
  view_.ResetProject(session_.project.Width, session_.project.Height, false, session_.project.Mode);
  session_.Announce(kWholeDocument);
}

void FileCommands::NewFile() {
  if (!QuerySaveChanges()) return;
  NewProjectDialog& dialog = NewProject();
  dialog.Preset(kDefaultProjectWidth, kDefaultProjectHeight);
  if (!session_.Prompts().RunDialog(dialog)) return;
  const ShapeMode mode = dialog.Mode();
  const int width = dialog.WidthValue();
  const int height = dialog.HeightValue();
  // The dialog's OK refuses these already; a size outside the range never
  // reaches the surfaces.
  if (width < kMinProjectSize || width > kMaxProjectSize || height < kMinProjectSize || height > kMaxProjectSize)
    return;
  view_.ResetProject(width, height, true, mode);
  session_.Announce(Changes(Change::Shapes) | Change::Canvas | Change::Background);
}

void FileCommands::OpenFile() {
  if (!QuerySaveChanges()) return;
  const QString folder = LastProjectOpenFolder.isEmpty() ? ProjectsFolder() : LastProjectOpenFolder;
  const std::optional<QString> path = session_.Prompts().OpenFileName("Open Project File", folder, ProjectFileFilter());
  if (!path) return;
  view_.PaintNow();
  OpenChosenProject(*path);
}

void FileCommands::OpenDroppedProject(const QString& path) {
  if (!QuerySaveChanges()) return;
  OpenChosenProject(path);
}

void FileCommands::OpenChosenProject(const QString& chosen) {
  const std::optional<QString> path = chosen;
  // Choosing the file that is already open does nothing.
  if (path->toStdString() == session_.project.ProjectFileName) return;
  LastProjectOpenFolder = FolderOf(*path);
  // The interface timer rests while the file is read, and runs again after,
  // whatever happens.
  const bool timerWasActive = view_.PauseInterfaceTimer();
  const auto restartTimer = qScopeGuard([&] { view_.ResumeInterfaceTimer(timerWasActive); });
  OpenProject(*path);
}

void FileCommands::SaveFile() {
  if (session_.project.ProjectFileName == kUntitled) {
    if (commands_.Action(CommandId::FileSaveAs)->isEnabled()) SaveFileAs();
    return;
  }
  if (SaveProject(session_.project, LocalFileName(QString::fromStdString(session_.project.ProjectFileName))) !=
      kFileOk) {
    session_.Prompts().Error("Cannot save the project.");
    return;
  }
  session_.project.MarkSaved();
  session_.Announce(Change::Saved);
}

void FileCommands::SaveFileAs() {
  Prompter::SaveRequest request;
  request.Title = "Save Project As...";
  request.Folder = LastProjectSaveFolder.isEmpty() ? ProjectsFolder() : LastProjectSaveFolder;
  request.FileName = FileNameOf(session_.project.ProjectFileName);
  request.Filter = ProjectFileFilter();
  request.DefaultExt = kProjectExtension;
  std::optional<QString> chosen = session_.Prompts().SaveFileWithFilter(request);
  if (!chosen || chosen->isEmpty()) return;
  // A name typed without an extension gets the project extension.
  QString path = *chosen;
  if (QFileInfo(path).suffix().isEmpty()) path += QString(".") + kProjectExtension;
  view_.PaintNow();
  LastProjectSaveFolder = FolderOf(path);
  if (SaveProject(session_.project, LocalFileName(path)) != kFileOk) {
    session_.Prompts().Error("Cannot save the project.");
    return;
  }
  session_.project.ProjectFileName = path.toStdString();
  SetCaption();
  AddRecentProject(path);
  SaveRecentProjects();
  BuildRecentMenus();
  session_.project.MarkSaved();
  session_.Announce(Change::Saved);
}

// ---------------------------------------------------------------------------
// Recent projects

void FileCommands::LoadRecentProjects() { recentProjects.Load(Settings); }

void FileCommands::SaveRecentProjects() { recentProjects.Save(Settings); }

void FileCommands::AddRecentProject(const QString& path) { recentProjects.Add(path); }

void FileCommands::BuildRecentMenus() {
  const QStringList& entries = recentProjects.Entries();
  if (entries.isEmpty()) return;
  for (QMenu* menu : {menus_.menu, menus_.popup}) {
    menu->clear();
    for (int i = 0; i < entries.size(); ++i) {
      QAction* item = menu->addAction(RecentProjects::MenuCaption(i, entries[i]));
      connect(item, &QAction::triggered, this, [this, i] { Safely([&] { OpenRecent(i); }); });
    }
  }
}

void FileCommands::OpenRecent(int index) {
  view_.PaintNow();
  const QStringList& entries = recentProjects.Entries();
  if (index < 0 || index >= entries.size()) return;
  const QString path = entries[index];
  if (path.toStdString() == session_.project.ProjectFileName) return;
  if (!QFileInfo::exists(path)) {
    session_.Prompts().Error(RecentProjects::MissingFileMessage(path));
    return;
  }
  if (QuerySaveChanges()) OpenProject(path);
}

// ---------------------------------------------------------------------------
// Preferences

void FileCommands::ApplyPreferences(const StoredPreferences& p) {
  Preferences = p;
  // A stored loop count of 0 or below would leave nothing to render and an
  // absurd one would hang the window: the renderer gets a usable count.
  session_.renderer.Preferences.RenderingLoops = UsableRenderingLoops(p.RenderingLoops);
  session_.renderer.Preferences.RealTimeRendering = p.RealTimeRendering;
  session_.renderer.Preferences.Antialiased = p.Antialiased;
  session_.editor->SetRealTimeRendering(p.RealTimeRendering);
}

void FileCommands::EditPreferences() {
  const RenderPreferences before = session_.renderer.Preferences;
  preferencesDialog->LoadPreferences();
  if (!session_.Prompts().RunDialog(*preferencesDialog)) return;
  const RenderPreferences& after = session_.renderer.Preferences;
  // Only the loop count and antialiasing change the picture.
  if (after.RenderingLoops != before.RenderingLoops || after.Antialiased != before.Antialiased) session_.Render();
}

}  // namespace plumavo
