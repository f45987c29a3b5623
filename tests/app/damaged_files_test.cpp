// Files from anywhere that crash or hang the image library, opened through
// the window as a user would: the program stays up, says so, and the project
// is as it was.
#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include "tests/app/app_test_main.h"

namespace plumavo::test {
namespace {

// Fixture() appends a bare file name to this folder, so the trailing slash is what joins the two.
const QString kDamaged = QString(PLUMAVO_SOURCE_DIR) + "/tests/media/damaged/";

struct DamagedRow {
  const char* Name;
  const char* Fixture;
};

// The fixture builds a window that already holds a saved drawing, so each test can check that a
// file which breaks the image library leaves the window and project untouched.
class DamagedFileTest : public WindowTest, public ::testing::WithParamInterface<DamagedRow> {
 protected:
  void SetUp() override {
    // Set before WindowTest::SetUp builds the window, so the variable is already in the
    // environment when the window is made; it names the plumavo-decode program in the build tree.
    qputenv("PLUMAVO_DECODER", QByteArray(PLUMAVO_BINARY_DIR) + "/bin/plumavo-decode");
    WindowTest::SetUp();
    // Three shapes, then MarkSaved: the project now has 9 vertices and no unsaved changes, and
    // both facts are checked after the damaged file is refused.
    DrawThreeShapes();
    window->project.MarkSaved();
  }
  QString Fixture() const { return kDamaged + GetParam().Fixture; }
};

TEST_P(DamagedFileTest, AsBackgroundImageGivesTheMessageAndChangesNothing) {
  // The canvas layer is copied before the import and then compared over all 480 x 360 pixels, so
  // any repaint from a half-decoded picture would show.
  const Bitmap32 before = window->CanvasLayer;
  prompts->FileNames.push_back(Fixture());
  window->Action(CommandId::BackgroundImport)->trigger();
  EXPECT_TRUE(prompts->Log.contains("error: The image is not usable.")) << prompts->Log.join("\n").toStdString();
  EXPECT_TRUE(window->project.BackgroundImage.Empty());
  EXPECT_TRUE(window->project.Saved());
  EXPECT_EQ(window->project.VertexCount, 9);
  EXPECT_TRUE(std::equal(before.Bits(), before.Bits() + 480 * 360, window->CanvasLayer.Bits()));
}

TEST_P(DamagedFileTest, AsTextureFallsBackToThePlainCanvasWithAMessage) {
  QTemporaryDir textures;
  // The damaged file is copied in under the name of an existing texture, in a new folder that
  // becomes the texture folder, so choosing "Rock 1" reads this file.
  ASSERT_TRUE(QFile::copy(Fixture(), textures.filePath("Rock 1.jpg")));
  window->canvas.TextureFolder = textures.path().toStdString() + "/";
  const int rock = window->canvasStyleList->findText("Rock 1");
  ASSERT_GE(rock, kFirstTextureCanvas);
  window->canvasStyleList->setCurrentIndex(rock);
  emit window->canvasStyleList->activated(rock);
  // The message carries the full path of the copy, between its two fixed lines.
  const QString expected = "error: The texture image file:\n" + textures.filePath("Rock 1.jpg") + "\ncannot be read.";
  EXPECT_TRUE(prompts->Log.contains(expected)) << prompts->Log.join("\n").toStdString();
  // The style falls back to the solid canvas in both the project and the list, not to the style
  // that was chosen before.
  EXPECT_EQ(window->project.CanvasStyle, kSolidCanvas);
  EXPECT_EQ(window->canvasStyleList->currentIndex(), kSolidCanvas);
  EXPECT_EQ(window->project.VertexCount, 9);
}

// Each test above runs once per fixture, named after the row's Name.
INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest,
                         ::testing::Values(DamagedRow{"PsdThatCrashesTheDecoder", "crashes-decoder.psd"},
                                           DamagedRow{"LbmThatNeverFinishes", "hangs-decoder.lbm"}),
                         [](const ::testing::TestParamInfo<DamagedRow>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace plumavo::test
