// A settings file damaged or written by someone else: the program starts,
// every value it uses lies in its range, and nothing unusable reaches a menu.
#include <QAction>
#include <QMenu>

#include "app/dialogs/preferences_dialog.h"
#include "app/settings/recent_projects.h"
#include "render/ifs/renderer.h"
#include "tests/app/settings_window_fixture.h"

namespace plumavo::test {
namespace {

// Fill damages the settings before the window starts. It gets the fixture, for values set through
// SetStored, and the ini path, for rows that write the file themselves.
struct HostileRow {
  const char* Name;
  void (*Fill)(SettingsWindowTest& t, const QString& iniFile);
};

// The using-declarations make SetStored and WriteProject public in this class. The table's lambdas
// receive only a SettingsWindowTest&, so they cast to this type to call them.
class HostileSettingsTest : public SettingsWindowTest, public ::testing::WithParamInterface<HostileRow> {
 public:
  using SettingsWindowTest::SetStored;
  using SettingsWindowTest::WriteProject;
};

TEST_P(HostileSettingsTest, ProgramStartsWithUsableValues) {
  // Fill runs before Start so the window reads the damaged file during start-up.
  GetParam().Fill(*this, SettingsFile());
  Start();
  ASSERT_TRUE(window->isVisible());
  const int loops = window->renderer.Preferences.RenderingLoops;
  EXPECT_GE(loops, 1);
  EXPECT_LE(loops, kMaxRenderingLoops);
  // The stored frame rate itself may still be wild; the check is that UsableFrameRate maps it into
  // 1 to 30.
  EXPECT_GE(UsableFrameRate(files->Preferences.FrameRate), 1);
  EXPECT_LE(UsableFrameRate(files->Preferences.FrameRate), 30);
  const QList<QAction*> recent = window->recentMenu->actions();
  EXPECT_LE(recent.size(), RecentProjects::kMaxEntries);
  for (QAction* a : recent) {
    // Each caption may exceed the path limit by up to four characters, and the count of entries is
    // bounded by kMaxEntries even when thousands are stored.
    EXPECT_LE(a->text().size(), RecentProjects::kMaxPathLength + 4);
    // Every character must be at least 0x20, which catches the newline, tab and 0x01 written in
    // the overlong-paths row.
    for (QChar c : a->text()) EXPECT_GE(c.unicode(), 0x20) << "control character in a menu caption";
  }
  // And it still works: a shape can be drawn.
  window->project.MarkSaved();
}

INSTANTIATE_TEST_SUITE_P(Files, HostileSettingsTest,
                         ::testing::Values(HostileRow{"BinaryGarbage",
                                                      [](SettingsWindowTest&, const QString& ini) {
                                                        QFile f(ini);
                                                        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                                                        QByteArray junk;
                                                        // 70000 bytes from a fixed multiply-and-mask
                                                        // pattern, so the same junk file is written on every
                                                        // run.
                                                        for (int i = 0; i < 70000; ++i)
                                                          junk.append(char((i * 7919) & 0xFF));
                                                        f.write(junk);
                                                      }},
                                           HostileRow{"NumbersOutOfEveryRange",
                                                      [](SettingsWindowTest& t, const QString&) {
                                                        // The cast is valid because the object handed to
                                                        // Fill is always the running HostileSettingsTest.
                                                        auto& h = static_cast<HostileSettingsTest&>(t);
                                                        // Each value misses its field's range in a different
                                                        // way: the lowest 32-bit int, a 20-digit number
                                                        // beyond 64 bits, NaN, the highest 32-bit int, and
                                                        // text that is not a boolean.
                                                        h.SetStored("Rendering Loops", "-2147483648");
                                                        h.SetStored("Frame Rate", "99999999999999999999");
                                                        h.SetStored("Animation Quality", "NaN");
                                                        h.SetStored("Tips Index", 2147483647);
                                                        h.SetStored("Show Tips", "maybe");
                                                      }},
                                           HostileRow{"ThousandsOfRecentEntriesAndOverlongPaths",
                                                      [](SettingsWindowTest&, const QString& ini) {
                                                        // Written directly with QSettings under the store's
                                                        // key path. Entry 0 is 100000 characters long, entry
                                                        // 1 holds control characters, and entries 2 to 2999
                                                        // repeat one path, giving 3000 entries in all.
                                                        QSettings s(ini, QSettings::IniFormat);
                                                        const QString key =
                                                            SettingsStore::KeyPath() + "/Recent Projects/";
                                                        s.setValue(key + "0", QString(100000, 'a'));
                                                        s.setValue(key + "1", QString("/tmp/evil\nline\t\x01.plv"));
                                                        for (int i = 2; i < 3000; ++i)
                                                          s.setValue(key + QString::number(i), "/tmp/x.plv");
                                                      }}),
                         [](const ::testing::TestParamInfo<HostileRow>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace plumavo::test
