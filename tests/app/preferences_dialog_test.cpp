// Preferences: defaults with an empty store, stored values and the limits
// applied before use, the fields' repair and check, Default and Cancel, and
// rendering again only when the picture would change.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include "app/dialogs/preferences_dialog.h"
#include "app/window/number_edit.h"
#include "tests/app/settings_window_fixture.h"

namespace plumavo::test {
namespace {

// The dialog's visible state in the order ShownIn reads it; compared whole through the defaulted
// ==, so a mismatch in any one control fails the check.
struct Shown {
  QString Times;
  bool Rendering, Antialiased;
  int Quality;
  QString QualityLabel, Rate;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// Reads the two number fields through NumberEdit::Text(), plus the two check boxes, the slider's
// value and the label beside it.
Shown ShownIn(const PreferencesDialog& d) {
  return {d.loopsField->Text(),     d.realTimeCheck->isChecked(), d.antialiasedCheck->isChecked(),
          d.qualitySlider->value(), d.qualityLabel->text(),       d.frameRateField->Text()};
}

// What the dialog shows with an empty store: 10000 loops, both boxes checked, quality 75 with its
// "75%" label, and a frame rate of 10; the Default button must bring back exactly this.
const Shown kDefaultsShown{"10000", true, true, 75, "75%", "10"};

// Start runs with nothing stored. The defaults must reach the renderer and the dialog, and no
// settings file may be written just by reading.
TEST_F(SettingsWindowTest, AnEmptyStoreGivesTheDefaultsAndStaysEmpty) {
  Start();
  EXPECT_EQ(window->renderer.Preferences, RenderPreferences{});
  EXPECT_EQ(files->Preferences, StoredPreferences{});
  EXPECT_TRUE(window->editor->RealTimeRendering());
  EXPECT_EQ(ShownIn(*files->preferencesDialog), kDefaultsShown);
  EXPECT_FALSE(window->recentMenu->menuAction()->isEnabled());
  EXPECT_FALSE(QFile::exists(SettingsFile()));
}

// Stored values are QVariants so that non-numbers such as "lots" can be stored. LoopsUsed is what
// the renderer receives; InDialog is what the controls show after limiting.
struct StoredRow {
  const char* Name;
  QVariant Loops, Quality, Rate;
  int LoopsUsed;   // by the renderer
  Shown InDialog;  // limited to the controls' ranges
};

class StoredPreferencesTest : public SettingsWindowTest, public ::testing::WithParamInterface<StoredRow> {};

// Antialiased is stored as 0 in every row, so each row also checks that a stored false is read;
// that is why every InDialog row has it unchecked.
TEST_P(StoredPreferencesTest, ValuesAreUsedAsReadWithinSafeLimits) {
  const StoredRow& row = GetParam();
  SetStored("Rendering Loops", row.Loops);
  SetStored("Animation Quality", row.Quality);
  SetStored("Frame Rate", row.Rate);
  SetStored("Antialiased", 0);
  Start();
  EXPECT_EQ(window->renderer.Preferences.RenderingLoops, row.LoopsUsed);
  EXPECT_FALSE(window->renderer.Preferences.Antialiased);
  EXPECT_EQ(ShownIn(*files->preferencesDialog), row.InDialog);
  // The usable rate must match the rate the dialog shows: 99 stored gives 30 in both, and 0 gives
  // 1.
  EXPECT_EQ(UsableFrameRate(files->Preferences.FrameRate), row.InDialog.Rate.toInt());
}

// 500 loops are used as stored until the dialog is confirmed; values that
// would render nothing or hang are limited.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoredPreferencesTest,
    ::testing::Values(StoredRow{"InRange", 500, 40, 25, 500, {"1000", true, false, 40, "40%", "25"}},
                      StoredRow{"BelowTheLimits", -5, 0, 0, 1, {"1000", true, false, 1, "1%", "1"}},
                      StoredRow{"AboveTheLimits", 2000000, 300, 99, 100000, {"100000", true, false, 100, "100%", "30"}},
                      StoredRow{"NotNumbers", "lots", "x", "y", 10000, {"10000", true, false, 75, "75%", "10"}}),
    [](const ::testing::TestParamInfo<StoredRow>& info) { return std::string(info.param.Name); });

// Starts the window and shows the preferences dialog before each test, so every test works on the
// dialog the window itself created.
class PreferencesDialogTest : public SettingsWindowTest {
 protected:
  void SetUp() override {
    SettingsWindowTest::SetUp();
    Start();
    dialog = files->preferencesDialog;
    dialog->show();
  }
  // Sends a synthetic tab FocusOut straight to the field. That is what makes NumberEdit repair its
  // text, and it does so without moving real focus.
  static void Leave(NumberEdit* field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field, &out);
  }
  PreferencesDialog* dialog = nullptr;
};

// Rate selects the frame-rate field instead of the loops field. AfterLeaving is the text expected
// once focus has left.
struct RepairRow {
  const char* Name;
  bool Rate;
  const char* Typed;
  const char* AfterLeaving;
};

class PreferencesRepairTest : public PreferencesDialogTest, public ::testing::WithParamInterface<RepairRow> {};

TEST_P(PreferencesRepairTest, MalformedTextIsResetToTheDefaultOnLeaving) {
  // The line edit is cleared first so the typed keys replace the current text instead of adding to
  // it.
  NumberEdit* field = GetParam().Rate ? dialog->frameRateField : dialog->loopsField;
  field->lineEdit()->clear();
  QTest::keyClicks(field, GetParam().Typed);
  Leave(field);
  EXPECT_EQ(field->Text(), GetParam().AfterLeaving);
}

// Bad text is reset to the default, not to the nearest limit: 500 and 100001 both become 10000,
// and 31 becomes 10. A leading zero also counts as malformed, while letters are dropped, so
// "5a0b00" becomes 5000.
INSTANTIATE_TEST_SUITE_P(Rows, PreferencesRepairTest,
                         ::testing::Values(RepairRow{"LoopsLeadingZero", false, "0500", "10000"},
                                           RepairRow{"LoopsBelowRange", false, "500", "10000"},
                                           RepairRow{"LoopsInRange", false, "5000", "5000"},
                                           RepairRow{"LoopsLettersDropped", false, "5a0b00", "5000"},
                                           RepairRow{"LoopsEmpty", false, "", "10000"},
                                           RepairRow{"LoopsAboveRange", false, "100001", "10000"},
                                           RepairRow{"RateLeadingZero", true, "05", "10"},
                                           RepairRow{"RateAboveRange", true, "31", "10"},
                                           RepairRow{"RateZero", true, "0", "10"},
                                           RepairRow{"RateMaximum", true, "30", "30"}),
                         [](const ::testing::TestParamInfo<RepairRow>& info) { return std::string(info.param.Name); });

struct CheckRow {
  const char* Name;
  const char* Times;
  const char* Rate;
  const char* Warning;
};

class PreferencesCheckTest : public PreferencesDialogTest, public ::testing::WithParamInterface<CheckRow> {};

// Return in the rate field acts as OK. The dialog must stay unaccepted, log exactly one warning,
// and write no settings file.
TEST_P(PreferencesCheckTest, OkRefusesTheFirstBadFieldAndStoresNothing) {
  dialog->loopsField->SetText(GetParam().Times);
  dialog->frameRateField->SetText(GetParam().Rate);
  QTest::keyClick(dialog->frameRateField, Qt::Key_Return);  // Enter is OK
  EXPECT_NE(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(prompts->Log, QStringList{QString("warning: ") + GetParam().Warning});
  EXPECT_FALSE(QFile::exists(SettingsFile()));
}

// In BothBadLoopsFirst both fields are bad, yet only the loops warning appears: loops is checked
// first and checking stops at the first failure.
INSTANTIATE_TEST_SUITE_P(
    Rows, PreferencesCheckTest,
    ::testing::Values(CheckRow{"LoopsBelowRange", "500", "10", "An number between 1000 and 100000 is required."},
                      CheckRow{"RateZero", "10000", "0", "An number between 1 and 30 is required."},
                      CheckRow{"BothBadLoopsFirst", "", "99", "An number between 1000 and 100000 is required."}),
    [](const ::testing::TestParamInfo<CheckRow>& info) { return std::string(info.param.Name); });

// StorePreferences writes to the store behind the dialog's back, and LoadPreferences then
// refreshes both the controls and the renderer. Default changes only the controls, Cancel stores
// nothing, and the next load shows the stored values again.
TEST_F(PreferencesDialogTest, DefaultResetsTheControlsAndEachShowingStartsFromTheStore) {
  ASSERT_TRUE(plumavo::StorePreferences(files->Settings, {5000, false, false, 40, 25}));
  const Shown stored{"5000", false, false, 40, "40%", "25"};
  dialog->LoadPreferences();
  EXPECT_EQ(ShownIn(*dialog), stored);
  EXPECT_EQ(window->renderer.Preferences, (RenderPreferences{5000, false, false}));
  dialog->defaultButton->click();
  EXPECT_EQ(ShownIn(*dialog), kDefaultsShown);
  dialog->cancelButton->click();
  EXPECT_EQ(plumavo::LoadPreferences(files->Settings).RenderingLoops, 5000);  // nothing stored
  dialog->LoadPreferences();
  EXPECT_EQ(ShownIn(*dialog), stored);
}

// ---------------------------------------------------------------------------
// Project > Preferences

struct RenderRow {
  const char* Name;
  // Changes the dialog's controls before it is closed.
  void (*Edit)(PreferencesDialog&);
  // Chooses between clicking OK and clicking Cancel.
  bool Ok;
  // Whether the canvas is expected to be rendered again.
  bool Renders;
  StoredPreferences After;  // program-wide values afterwards
};

class PreferencesCommandTest : public SettingsWindowTest, public ::testing::WithParamInterface<RenderRow> {};

TEST_P(PreferencesCommandTest, RendersAgainOnlyWhenLoopsOrAntialiasingChange) {
  const RenderRow& row = GetParam();
  Start();
  DrawThreeShapes();
  // Any render paints over pixel (0, 0), so a pixel that no longer holds the marker proves a
  // render took place.
  constexpr ArgbColor kMarker = 0x12345678;  // any render paints over it
  window->CanvasLayer.Pixel(0, 0) = kMarker;
  // Queued before the command is triggered, so the dialog the command shows is edited and closed
  // by this handler. Its result tells the caller whether OK was accepted.
  prompts->Dialogs.push_back([&row](QDialog& d) {
    auto& dlg = static_cast<PreferencesDialog&>(d);
    row.Edit(dlg);
    (row.Ok ? dlg.okButton : dlg.cancelButton)->click();
    return dlg.result() == QDialog::Accepted;
  });
  window->Action(CommandId::ProjectPreferences)->trigger();

  // The render check and the program-wide values are compared for every row, cancelled rows
  // included.
  EXPECT_EQ(window->CanvasLayer.Pixel(0, 0) != kMarker, row.Renders);
  EXPECT_EQ(files->Preferences, row.After);
  EXPECT_EQ(window->renderer.Preferences,
            (RenderPreferences{row.After.RenderingLoops, row.After.RealTimeRendering, row.After.Antialiased}));
  EXPECT_EQ(window->editor->RealTimeRendering(), row.After.RealTimeRendering);
  // Only OK writes the settings file, and reading it back must give the same values; after Cancel
  // the file must not exist at all.
  if (row.Ok)
    EXPECT_EQ(plumavo::LoadPreferences(files->Settings), row.After);
  else
    EXPECT_FALSE(QFile::exists(SettingsFile()));
}

// Only a change to loops or antialiasing renders again. Real-time, quality and frame-rate changes
// update the stored values without a render, and OK with nothing changed renders nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, PreferencesCommandTest,
    ::testing::Values(RenderRow{"Loops",
                                [](PreferencesDialog& d) { d.loopsField->SetText("5000"); },
                                true,
                                true,
                                {5000, true, true, 75, 10}},
                      RenderRow{"Antialiasing",
                                [](PreferencesDialog& d) { d.antialiasedCheck->setChecked(false); },
                                true,
                                true,
                                {10000, true, false, 75, 10}},
                      RenderRow{"RealTimeOnly",
                                [](PreferencesDialog& d) { d.realTimeCheck->setChecked(false); },
                                true,
                                false,
                                {10000, false, true, 75, 10}},
                      RenderRow{"AnimationOnly",
                                [](PreferencesDialog& d) {
                                  // Both animation values change together; the After row expects
                                  // quality 50 and rate 20 stored, with no render.
                                  d.frameRateField->SetText("20");
                                  d.qualitySlider->setValue(50);
                                },
                                true,
                                false,
                                {10000, true, true, 50, 20}},
                      RenderRow{"Unchanged", [](PreferencesDialog&) {}, true, false, {10000, true, true, 75, 10}},
                      RenderRow{"Cancelled",
                                [](PreferencesDialog& d) { d.loopsField->SetText("5000"); },
                                false,
                                false,
                                {10000, true, true, 75, 10}}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace plumavo::test
