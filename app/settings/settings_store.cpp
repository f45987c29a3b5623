/*
 * Reads and writes settings through a QSettings object made for each call, on the given INI file
 * or the user-scope INI location, with every key under KeyPath. Numbers and flags are parsed from
 * their text, so a hand-edited " 12 " still reads, and anything else gives the caller's default. A
 * write syncs at once and succeeds only when the store is writable and syncs without error.
 */
#include "app/settings/settings_store.h"

#include <QSettings>

#include <memory>

namespace plumavo {

namespace {

std::unique_ptr<QSettings> Open(const QString& iniFile) {
  if (!iniFile.isEmpty()) return std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
  // With no file given, the organisation and application names choose the user-scope INI location.
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Plumavo", kApplicationTitle);
}

}  // namespace

SettingsStore::SettingsStore() = default;
SettingsStore::SettingsStore(QString iniFile) : iniFile_(std::move(iniFile)) {}

QString SettingsStore::KeyPath() { return QStringLiteral("Software/Plumavo/") + kApplicationTitle + "/2.0"; }

QVariant SettingsStore::Read(const QString& key) const {
  auto s = Open(iniFile_);
  return s->value(KeyPath() + "/" + key);
}

bool SettingsStore::Write(const QString& key, const QVariant& value) {
  auto s = Open(iniFile_);
  if (!s->isWritable()) return false;
  s->setValue(KeyPath() + "/" + key, value);
  s->sync();
  return s->status() == QSettings::NoError;
}

int SettingsStore::ReadInteger(const QString& name, int defaultValue) const {
  const QVariant v = Read(name);
  if (!v.isValid()) return defaultValue;
  bool ok = false;
  // Parsing the text accepts both a stored integer and the string an INI file returns, while "1.5"
  // or "yes" give the default.
  const int i = v.toString().trimmed().toInt(&ok);
  return ok ? i : defaultValue;
}

bool SettingsStore::ReadBool(const QString& name, bool defaultValue) const {
  const QVariant v = Read(name);
  if (!v.isValid()) return defaultValue;
  bool ok = false;
  const int i = v.toString().trimmed().toInt(&ok);
  // Any nonzero integer reads as true, so a hand-written 2 counts as true.
  return ok ? i != 0 : defaultValue;
}

QString SettingsStore::ReadString(const QString& subKey, const QString& name) const {
  const QVariant v = Read(subKey + "/" + name);
  // Any value that does not come back as a single string gives an empty text.
  return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

bool SettingsStore::WriteInteger(const QString& name, int value) { return Write(name, value); }
bool SettingsStore::WriteBool(const QString& name, bool value) { return Write(name, value ? 1 : 0); }
bool SettingsStore::WriteString(const QString& subKey, const QString& name, const QString& value) {
  return Write(subKey + "/" + name, value);
}

}  // namespace plumavo
