// Where the file dialogs start before the user has chosen a folder.
#pragma once

#include <QStandardPaths>
#include <QString>
#include <string>

namespace plumavo {

// `name` beside the program (Projects, Animations, Images, Background) while
// the program's folder can be written to: a build folder or a copy kept in the
// user's own files. An installed program never writes under its prefix; it
// starts in a "Plumavo" folder in the user's place for that kind of file
// (documents, videos, pictures) instead. The folder is created when missing;
// should that fail, the dialog simply starts in its parent.
QString StartFolder(const QString& programFolder, const QString& name, QStandardPaths::StandardLocation userPlace);

// The folder of a chosen file, with its trailing separator: the next dialog
// of that kind starts there.
QString FolderOf(const QString& path);

// A file name as the engine's readers and writers take it, in the file
// system's encoding.
std::string LocalFileName(const QString& name);

}  // namespace plumavo
