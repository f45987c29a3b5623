// The gradient editor on its own: live preview, labels, colour swatches and
// "&Default", with the colour dialog answered by scripted prompts.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include "app/dialogs/gradient_dialog.h"
#include "app/window/widgets.h"
#include "tests/app/app_test_main.h"

namespace plumavo::test {
namespace {

// The scripted prompter is declared before the dialog, so member initialisation order builds it
// first and it can be handed to the dialog's constructor.
class GradientDialogTest : public ::testing::Test {
 protected:
  void SetUp() override { App(); }
  ScriptedPrompter prompts;
  GradientDialog dialog{prompts};
};

TEST_F(GradientDialogTest, ControlsAsTheyOpen) {
  EXPECT_EQ(dialog.windowTitle(), "Gradient Editor");
  // 23 gradient styles, so the last one is at index 22.
  EXPECT_EQ(dialog.gradientStyleList->count(), 23);
  EXPECT_EQ(dialog.gradientStyleList->itemText(22), "Butterfy");
  EXPECT_EQ(dialog.defaultButton->text(), "&Default");
  EXPECT_TRUE(dialog.okButton->isDefault());
  // Fields in order: begin colour, end colour, style index, rotation, shift. The Load call below,
  // with 80 in fourth place, shows 80% on the rotation label.
  EXPECT_EQ(dialog.Settings(), (GradientSettings{0x800000, 0xFFFF00, 10, 0, 0}));
  EXPECT_EQ(dialog.Gradient->size(), QSize(140, 100));
}

// Changing a control repaints the preview at once, without OK. Style 9 is horizontal, so its
// pattern is one row of 256 pixels.
TEST_F(GradientDialogTest, PreviewFollowsEveryControl) {
  GradientPainter& g = dialog.Gradient->Gradient();
  dialog.gradientStyleList->setCurrentIndex(9);
  EXPECT_EQ(g.Style(), GradientStyle::LinearHorizontal);
  EXPECT_EQ(g.Pattern().Width(), 256);
  EXPECT_EQ(g.Pattern().Height(), 1);
  // The label shows the slider value with a percent sign, negative values included.
  dialog.rotationSlider->setValue(-35);
  EXPECT_EQ(dialog.rotationLabel->text(), "-35%");
  EXPECT_EQ(g.Rotation(), -35);
  dialog.shiftSlider->setValue(100);
  EXPECT_EQ(dialog.shiftLabel->text(), "100%");
  // Shift 100 makes the ramp flat.
  EXPECT_EQ(g.Pattern().Pixel(0, 0), g.Pattern().Pixel(255, 0));
}

TEST_F(GradientDialogTest, SwatchTakesAChosenColourAndIgnoresACancel) {
  // The queued answers are used in order: the first click takes green, and the second gets no
  // colour, as for a cancel, so the end swatch keeps 0xFFFF00.
  prompts.Colors = {0x00FF00, std::nullopt};
  QTest::mouseClick(dialog.colorBeginSwatch, Qt::LeftButton);
  EXPECT_EQ(dialog.colorBeginSwatch->Color(), 0x00FF00);
  EXPECT_EQ(dialog.Gradient->Gradient().ColorBegin(), 0x00FF00);
  QTest::mouseClick(dialog.colorEndSwatch, Qt::RightButton);  // any button opens it
  EXPECT_EQ(dialog.colorEndSwatch->Color(), 0xFFFF00);
  // Each prompt logs the swatch's current colour in lower-case hex, showing that the dialog offers
  // the old colour as the starting choice.
  EXPECT_EQ(prompts.Log, QStringList({"colour 800000", "colour ffff00"}));
}

// Colours are stored with red in the low byte, so the default begin colour 0x800000 shows as navy
// 0x000080 in the pixels, and 0xFFFF00 shows as aqua 0x00FFFF. Style 10 gives a 1×256 pattern that
// runs top to bottom.
TEST_F(GradientDialogTest, DefaultRestoresTheVerticalNavyToAquaRamp) {
  dialog.Load({0x123456, 0x654321, 3, 80, -20});
  EXPECT_EQ(dialog.rotationLabel->text(), "80%");
  QTest::mouseClick(dialog.defaultButton, Qt::LeftButton);
  EXPECT_EQ(dialog.Settings(), (GradientSettings{0x800000, 0xFFFF00, 10, 0, 0}));
  EXPECT_EQ(dialog.shiftLabel->text(), "0%");
  const Bitmap32& p = dialog.Gradient->Gradient().Pattern();
  ASSERT_EQ(p.Width(), 1);
  ASSERT_EQ(p.Height(), 256);
  // The mask drops the top byte so only the colour is compared, whatever the alpha.
  EXPECT_EQ(p.Pixel(0, 0) & 0xFFFFFFu, 0x000080u);    // navy at the top
  EXPECT_EQ(p.Pixel(0, 255) & 0xFFFFFFu, 0x00FFFFu);  // aqua at the bottom
}

}  // namespace
}  // namespace plumavo::test
