/*
 * Puts each prompt in front of the user as a Qt dialog parented to the window (QtPrompter), or
 * answers it from a test's queues and logs it (ScriptedPrompter). Both give the same answers for
 * the same outcome: nullopt or Cancel when the user backs out, and a file name only when one was
 * chosen. ScriptedPrompter takes one queued answer per prompt and removes it, so the queues are
 * consumed in the order the program asks.
 */
#include "app/session/prompts.h"

#include "app/window/widgets.h"

#include <QColor>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QUrl>

namespace plumavo {

QColor ToQColor(BgrColor c) {
  const ArgbColor c32 = Color32(c);
  return QColor(RedComponent(c32), GreenComponent(c32), BlueComponent(c32));
}

// Red goes in the low byte and blue in the third, so red 0x12, green 0x34, blue 0x56 becomes
// 0x563412; alpha is dropped.
BgrColor FromQColor(const QColor& c) { return BgrColor(c.red() | (c.green() << 8) | (c.blue() << 16)); }

PromptAnswer QtPrompter::Question(const QString& text) {
  const auto r = QMessageBox::question(parent_, QString(), text,
                                       QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
  // Escape or closing the box gives neither Yes nor No, so it counts as Cancel.
  return r == QMessageBox::Yes ? PromptAnswer::Yes : r == QMessageBox::No ? PromptAnswer::No : PromptAnswer::Cancel;
}

void QtPrompter::Error(const QString& text) { QMessageBox::critical(parent_, QString(), text, QMessageBox::Ok); }

void QtPrompter::Warning(const QString& text) { QMessageBox::warning(parent_, QString(), text, QMessageBox::Ok); }

std::optional<QString> QtPrompter::OpenFileName(const QString& title, const QString& folder, const QString& filter) {
  const QString name = QFileDialog::getOpenFileName(parent_, title, folder, filter);
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> QtPrompter::SaveFileName(const QString& title, const QString& folder, const QString& filter) {
  // QFileDialog asks before overwriting unless told otherwise.
  const QString name = QFileDialog::getSaveFileName(parent_, title, folder, filter);
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> QtPrompter::SaveFileWithFilter(SaveRequest& request) {
  QFileDialog dialog(parent_, request.Title, request.Folder);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(request.Filter);
  const QStringList filters = dialog.nameFilters();
  // FilterIndex is 1-based, so index 2 selects filters[1]; an index outside the list leaves Qt's
  // own first choice.
  if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size())
    dialog.selectNameFilter(filters[request.FilterIndex - 1]);
  // A name typed without an extension gets the one of the filter in view,
  // so the overwrite question asks about the file that will be written.
  const auto suffixOf = [&request](const QString& filter) {
    static const QRegularExpression pattern(R"(\*\.(\w+))");
    const QRegularExpressionMatch m = pattern.match(filter);
    // The first "*.ext" in the filter is used, lowercased, so "PNG image (*.png)" gives "png"; a
    // filter with no such pattern falls back to DefaultExt.
    return m.hasMatch() ? m.captured(1).toLower() : request.DefaultExt;
  };
  dialog.setDefaultSuffix(suffixOf(dialog.selectedNameFilter()));
  // The suffix has to follow the filter the user switches to, or a name typed under another filter
  // would get the first filter's extension.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
  if (!request.FileName.isEmpty()) dialog.selectFile(request.FileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  // Converted back to 1-based; a selected filter not found in the list gives 0.
  request.FilterIndex = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
  return dialog.selectedFiles().front();
}

std::optional<BgrColor> QtPrompter::ChooseColor(BgrColor initial) {
  const QColor c = QColorDialog::getColor(ToQColor(initial), parent_);
  if (!c.isValid()) return std::nullopt;
  return FromQColor(c);
}

bool QtPrompter::RunDialog(QDialog& dialog) {
  // Every dialog opens in the middle of the screen the window is on.
  CentreOnScreen(dialog, parent_);
  return dialog.exec() == QDialog::Accepted;
}

void QtPrompter::OpenDocument(const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

PromptAnswer ScriptedPrompter::Question(const QString& text) {
  if (Questions.empty()) {
    Log << "unanswered question: " + text;
    return PromptAnswer::Cancel;
  }
  Log << "question: " + text;
  const PromptAnswer a = Questions.front();
  Questions.pop_front();
  return a;
}

void ScriptedPrompter::Error(const QString& text) { Log << "error: " + text; }

void ScriptedPrompter::Warning(const QString& text) { Log << "warning: " + text; }

std::optional<QString> ScriptedPrompter::OpenFileName(const QString& title, const QString& folder, const QString&) {
  // The folder is recorded before the queue is checked, so a test sees it even for an unanswered
  // dialog.
  LastFolder = folder;
  if (FileNames.empty()) {
    Log << "unanswered open: " + title;
    return std::nullopt;
  }
  Log << "open: " + title;
  const QString name = FileNames.front();
  FileNames.pop_front();
  // An empty queued name is consumed and stands for the user cancelling.
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> ScriptedPrompter::SaveFileName(const QString& title, const QString& folder, const QString&) {
  LastFolder = folder;
  if (FileNames.empty()) {
    Log << "unanswered save: " + title;
    return std::nullopt;
  }
  Log << "save: " + title;
  const QString name = FileNames.front();
  FileNames.pop_front();
  if (name.isEmpty()) return std::nullopt;
  return name;
}

std::optional<QString> ScriptedPrompter::SaveFileWithFilter(SaveRequest& request) {
  // Copied before FilterIndex is replaced, so LastSave holds the index the program asked for, not
  // the scripted one.
  LastSave = request;
  LastFolder = request.Folder;
  if (!FilterIndexes.empty()) {
    request.FilterIndex = FilterIndexes.front();
    FilterIndexes.pop_front();
  }
  // The name is taken from the shared FileNames queue and logged as "save: ", as for SaveFileName.
  return SaveFileName(request.Title, request.Folder, request.Filter);
}

std::optional<BgrColor> ScriptedPrompter::ChooseColor(BgrColor initial) {
  if (Colors.empty()) {
    // The initial colour is logged as six hex digits, zero-padded.
    Log << QString("unanswered colour %1").arg(initial, 6, 16, QChar('0'));
    return std::nullopt;
  }
  Log << QString("colour %1").arg(initial, 6, 16, QChar('0'));
  // A queued nullopt is returned as is and acts as a cancelled colour dialog.
  auto r = Colors.front();
  Colors.pop_front();
  return r;
}

bool ScriptedPrompter::RunDialog(QDialog& dialog) {
  if (Dialogs.empty()) {
    Log << "unanswered dialog: " + dialog.windowTitle();
    return false;
  }
  Log << "dialog: " + dialog.windowTitle();
  // Moved out before the pop, since pop_front destroys the entry; the function may set the
  // dialog's controls before answering.
  auto f = std::move(Dialogs.front());
  Dialogs.pop_front();
  return f(dialog);
}

void ScriptedPrompter::OpenDocument(const QString& path) { Log << "document: " + path; }

}  // namespace plumavo
