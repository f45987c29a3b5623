// The side panel: its controls reach the selected Sub-Shape (never the
// Main-Shape), showing a shape's settings fires no change, and the depth
// field's typing rules.
#include <functional>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include "app/window/widgets.h"
#include "tests/app/app_test_main.h"

namespace plumavo::test {
namespace {

// One control case. Name becomes the test's name suffix through the generator at the end of the
// instantiation. Act drives a single panel control on the window. Check then gets the selected
// Sub-Shape's settings as read after Act, along with the window so it can also inspect the
// widgets.
struct PanelRow {
  const char* Name;
  std::function<void(MainWindow&)> Act;
  std::function<void(const ShapeSettings& got, MainWindow&)> Check;
};

// Google Test builds a new fixture for each PanelRow, so every control starts from its own window
// and project.
class PanelSettingTest : public WindowTest, public ::testing::WithParamInterface<PanelRow> {};

// setCurrentIndex alone does not emit activated, which Qt keeps for user picks. Emitting it by
// hand here makes the panel react as if the user had chosen the entry.
void Choose(QComboBox* box, int index) {
  box->setCurrentIndex(index);
  emit box->activated(index);
}

// Shape 1 is selected between two neighbours, so a control that wrote to the wrong index would
// show up on shape 0 or shape 2.
TEST_P(PanelSettingTest, ReachesTheSelectedSubShapeOnly) {
  DrawThreeShapes();
  window->project.SetSelected(1);
  window->UpdateInterfaceState();
  const ShapeSettings mainBefore = window->project.SettingsOf(0);
  const ShapeSettings otherBefore = window->project.SettingsOf(2);
  // Starting from a saved state lets the Saved() check below prove that the control's change
  // counted as an edit.
  window->project.MarkSaved();

  GetParam().Act(*window);

  GetParam().Check(window->project.SettingsOf(1), *window);
  EXPECT_EQ(window->project.SettingsOf(0), mainBefore);
  // Being unchanged is not enough: the Main-Shape must still hold exactly its fixed defaults.
  EXPECT_EQ(window->project.SettingsOf(0), MainShapeDefaults());
  EXPECT_EQ(window->project.SettingsOf(2), otherBefore);
  // A real edit must leave the project unsaved and enable both Save and Undo.
  EXPECT_FALSE(window->project.Saved());
  EXPECT_TRUE(window->Action(CommandId::FileSave)->isEnabled());
  EXPECT_TRUE(window->Action(CommandId::EditUndo)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(
    Controls, PanelSettingTest,
    ::testing::Values(PanelRow{"PalettePick",
                               [](MainWindow& w) {
                                 // The click lands on the left edge of the colour picture, about
                                 // 31 pixels down.
                                 QTest::mouseClick(w.colorPicture, Qt::LeftButton, Qt::NoModifier, QPoint(0, 31));
                               },
                               [](const ShapeSettings& s, MainWindow& w) {
                                 // The expected colour is read back from the same point with
                                 // ColorAt, so the test does not depend on the picture's exact
                                 // colours. The swatch must also show the picked colour.
                                 EXPECT_EQ(s.Color, w.colorPicture->ColorAt(QPoint(0, 31)));
                                 EXPECT_EQ(w.colorSwatch->Color(), s.Color);
                                 EXPECT_EQ(s.Color & 0xFF,
                                           0xFF);  // the middle rows are fully saturated: red at the left
                               }},
                      PanelRow{"SwatchDialog",
                               [](MainWindow& w) {
                                 // Queues the answer for the colour dialog that clicking the
                                 // swatch opens. The cast assumes the window's prompter is a
                                 // ScriptedPrompter.
                                 static_cast<ScriptedPrompter&>(w.Prompts()).Colors.push_back(0x123456);
                                 QTest::mouseClick(w.colorSwatch, Qt::LeftButton);
                               },
                               [](const ShapeSettings& s, MainWindow&) { EXPECT_EQ(s.Color, 0x123456); }},
                      PanelRow{"Diffusing",
                               [](MainWindow& w) {
                                 // Clicks inside the box at (5, 5) to toggle it. Checking
                                 // Diffusing must also enable the depth field.
                                 QTest::mouseClick(w.diffusingCheck, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
                               },
                               [](const ShapeSettings& s, MainWindow& w) {
                                 EXPECT_TRUE(s.Diffusing);
                                 EXPECT_TRUE(w.diffusingDepthField->isEnabled());
                               }},
                      PanelRow{"DiffusingDepth", [](MainWindow& w) { w.diffusingDepthField->setValue(7); },
                               [](const ShapeSettings& s, MainWindow&) { EXPECT_EQ(s.DiffusingLen, 7); }},
                      PanelRow{"BrushCategory", [](MainWindow& w) { Choose(w.brushStyleList, 19); },
                               [](const ShapeSettings& s, MainWindow& w) {
                                 // Choosing category 19 refills brushList with that category's six
                                 // brushes. The entry then shown, "Baseball", is brush number 224,
                                 // and that brush is what reaches the shape.
                                 EXPECT_EQ(s.Brush, 224);
                                 EXPECT_EQ(w.brushList->count(), 6);
                                 EXPECT_EQ(w.brushList->currentText(), "Baseball");
                               }},
                      PanelRow{"Brush", [](MainWindow& w) { Choose(w.brushList, 2); },
                               [](const ShapeSettings& s, MainWindow&) { EXPECT_EQ(s.Brush, 2); }},
                      PanelRow{"BlendMode", [](MainWindow& w) { Choose(w.blendingModeList, 26); },
                               [](const ShapeSettings& s, MainWindow&) { EXPECT_EQ(s.BlendingMode, 26); }},
                      PanelRow{"BrushOpacity", [](MainWindow& w) { w.brushOpacitySlider->setValue(100); },
                               [](const ShapeSettings& s, MainWindow&) { EXPECT_EQ(s.BrushOpacity, 100); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// Every one of the eight panel controls is disabled while the Main-Shape (index 0) is selected.
TEST_F(WindowTest, PanelIsDisabledForTheMainShapeAndControlsCannotReachIt) {
  DrawThreeShapes();
  window->project.SetSelected(0);
  window->UpdateInterfaceState();
  for (QWidget* w : std::initializer_list<QWidget*>{
           window->colorPicture, window->colorSwatch, window->diffusingCheck, window->diffusingDepthField,
           window->brushStyleList, window->brushList, window->blendingModeList, window->brushOpacitySlider})
    EXPECT_FALSE(w->isEnabled());
  // Even a programmatic change keeps the Main-Shape's fixed settings.
  window->brushOpacitySlider->setValue(10);
  // setValue on a disabled slider still emits valueChanged. This check therefore shows that the
  // panel's own handling keeps the Main-Shape fixed, not just the disabled widget.
  EXPECT_EQ(window->project.SettingsOf(0), MainShapeDefaults());
}

// The settings are written straight into the shape, bypassing any command. The project is then
// marked saved, so any change that filling the panel applied would show up below.
TEST_F(WindowTest, ShowingAShapesSettingsFillsThePanelWithoutApplyingAnything) {
  DrawThreeShapes();
  AffineShape& sub = window->project.AffineShapes[2];
  // Brush 140 is expected to appear under the "Mixed" category as "Mixed Metals 2", so the panel
  // derives the category from the brush number.
  sub.Brush = 140;
  sub.BlendingMode = 5;
  sub.BrushOpacity = 77;
  sub.Diffusing = 1;
  sub.DiffusingLen = 12;
  sub.Color = 0x00FF00;
  // Whole-shape copy, compared after the panel is filled.
  const AffineShape stored = sub;
  window->project.SetSelected(2);
  window->project.MarkSaved();
  window->ShowShapeSettingsInPanel();
  window->UpdateInterfaceState();

  EXPECT_EQ(window->brushStyleList->currentText(), "Mixed");
  EXPECT_EQ(window->brushList->currentText(), "Mixed Metals 2");
  EXPECT_EQ(window->blendingModeList->currentIndex(), 5);
  EXPECT_EQ(window->brushOpacitySlider->value(), 77);
  EXPECT_TRUE(window->diffusingCheck->isChecked());
  EXPECT_EQ(window->diffusingDepthField->value(), 12);
  EXPECT_TRUE(window->diffusingDepthField->isEnabled());
  EXPECT_EQ(window->colorSwatch->Color(), 0x00FF00);
  // Reading the widgets back gives the same settings, so showing and reading the panel round-trip
  // without loss.
  EXPECT_EQ(window->PanelSettings(), window->project.SettingsOf(2));
  EXPECT_EQ(window->project.AffineShapes[2], stored);
  // Whatever signals the filled widgets emitted, none of them counted as an edit.
  EXPECT_TRUE(window->project.Saved());
}

// Typed is sent as key clicks into a fully selected field. Value must end up both in the field and
// in shape 2's DiffusingLen.
struct DepthRow {
  const char* Name;
  const char* Typed;
  const char* Text;  // after the last key release
  int Value;
};

class DepthFieldTest : public WindowTest, public ::testing::WithParamInterface<DepthRow> {};

TEST_P(DepthFieldTest, TypingKeepsTheFieldWithinOneToTwenty) {
  DrawThreeShapes();
  // Diffusing must be on, or the depth field stays disabled.
  window->diffusingCheck->setChecked(true);
  window->UpdateInterfaceState();
  SpinEdit* field = window->diffusingDepthField;
  ASSERT_TRUE(field->isEnabled());
  field->setFocus();
  // Selecting all first makes the typed text replace the current value instead of adding to it.
  field->lineEdit()->selectAll();
  QTest::keyClicks(field, GetParam().Typed);
  EXPECT_EQ(field->lineEdit()->text(), GetParam().Text);
  EXPECT_EQ(field->value(), GetParam().Value);
  // Checking shape 2 relies on the last-drawn shape being the selected one after DrawThreeShapes.
  EXPECT_EQ(window->project.SettingsOf(2).DiffusingLen, GetParam().Value);
}

// Out-of-range input is clamped rather than refused. For example, "2" then "5" gives 25, which
// becomes 20, and "0" becomes 1. A letter is dropped, so "x9" leaves 9.
INSTANTIATE_TEST_SUITE_P(Typing, DepthFieldTest,
                         ::testing::Values(DepthRow{"OneDigit", "7", "7", 7}, DepthRow{"TwoDigits", "15", "15", 15},
                                           DepthRow{"LetterDropped", "x9", "9", 9},
                                           DepthRow{"ZeroRaisedToOne", "0", "1", 1},
                                           DepthRow{"AboveTwentyLoweredToTwenty", "25", "20", 20}),
                         [](const ::testing::TestParamInfo<DepthRow>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace plumavo::test
