// The scaled canvas: at scale 1 every banding gives the window's composed
// canvas; enlarged, bands join to the canvas painted whole, and the grid,
// the tiles and the background image land where the scale puts them.
#include "canvas/scaled_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "canvas/gradient.h"

namespace plumavo {
namespace {

// A picture of gentle colours, different in every pixel.
Bitmap32 Picture(int32_t w, int32_t h, uint8_t seed) {
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.Pixel(x, y) = Color32(uint8_t(x * 5 + seed), uint8_t(y * 3 + 2 * seed), uint8_t((x + y) * 2));
  return b;
}

struct CanvasRow {
  const char* name;
  uint16_t style;
  int32_t backWidth, backHeight;  // 0: no background image
};

struct Canvas {
  Project project;
  CanvasState state;
};

// A 70 x 50 project with the row's canvas; a texture tile of 24 x 18 stands
// in for a texture file.
void Prepare(const CanvasRow& row, Canvas& c) {
  ResetProject(c.project, 70, 50, true, ShapeMode::Affine);
  c.project.CanvasColor = 0x3366CC;
  c.project.GradientStyle = 6;
  c.state.LoadImage = [](const std::string&, Bitmap32& out) {
    out = Picture(24, 18, 9);
    return true;
  };
  c.project.CanvasStyle = row.style;
  if (row.backWidth > 0) c.project.BackgroundImage = Picture(row.backWidth, row.backHeight, 40);
  if (c.state.PrepareForProject(c.project).Status != TextureLoadResult::Loaded && row.style > kGridCanvas)
    ADD_FAILURE() << "the tile did not load";
}

Bitmap32 PaintInBands(ScaledCanvas& canvas, int32_t bandRows) {
  Bitmap32 whole(canvas.Width(), canvas.Height());
  for (int32_t top = 0; top < canvas.Height(); top += bandRows) {
    Bitmap32 band(canvas.Width(), std::min(bandRows, canvas.Height() - top));
    EXPECT_TRUE(canvas.PaintBand(top, band)) << canvas.Error();
    for (int32_t y = 0; y < band.Height(); ++y) std::copy_n(band.ScanLine(y), band.Width(), whole.ScanLine(top + y));
  }
  return whole;
}

int CountDifferent(const Bitmap32& a, const Bitmap32& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int n = 0;
  for (int32_t i = 0; i < a.Width() * a.Height(); ++i) n += a.Bits()[i] != b.Bits()[i];
  return n;
}

class ScaledCanvasTest : public testing::TestWithParam<CanvasRow> {};

TEST_P(ScaledCanvasTest, AtScaleOneEveryBandingIsTheComposedCanvas) {
  Canvas c;
  Prepare(GetParam(), c);
  Bitmap32 composed;
  ASSERT_TRUE(c.state.ComposeCanvas(c.project, composed));
  for (const int32_t rows : {50, 7, 1}) {
    ScaledCanvas canvas(c.project, c.state, 1.0);
    EXPECT_EQ(CountDifferent(PaintInBands(canvas, rows), composed), 0) << rows << "-row bands";
  }
}

TEST_P(ScaledCanvasTest, EnlargedBandsJoinToTheCanvasPaintedWhole) {
  Canvas c;
  Prepare(GetParam(), c);
  for (const double scale : {2.0, 3.7}) {
    ScaledCanvas whole(c.project, c.state, scale);
    const Bitmap32 reference = PaintInBands(whole, whole.Height());
    ScaledCanvas banded(c.project, c.state, scale);
    EXPECT_EQ(CountDifferent(PaintInBands(banded, 11), reference), 0) << "scale " << scale;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Canvases, ScaledCanvasTest,
    testing::Values(CanvasRow{"Solid", kSolidCanvas, 0, 0}, CanvasRow{"Gradient", kGradientCanvas, 0, 0},
                    CanvasRow{"Grid", kGridCanvas, 0, 0}, CanvasRow{"Texture", kFirstTextureCanvas, 0, 0},
                    CanvasRow{"SmallBackgroundOnGradient", kGradientCanvas, 30, 20},
                    CanvasRow{"LargerBackgroundCroppedOnTexture", kFirstTextureCanvas + 2, 90, 64}),
    [](const testing::TestParamInfo<CanvasRow>& info) { return std::string(info.param.name); });

// The grid at three times: each line of the tile is three pixels wide, and
// the pattern repeats every 300 pixels.
TEST(ScaledCanvasGeometry, GridLinesAndSpacingGrowWithTheScale) {
  Canvas c;
  Prepare(CanvasRow{"Grid", kGridCanvas, 0, 0}, c);
  ResetProject(c.project, 250, 250, true, ShapeMode::Affine);
  c.project.CanvasStyle = kGridCanvas;
  ScaledCanvas canvas(c.project, c.state, 3.0);
  const Bitmap32 big = PaintInBands(canvas, 100);
  const Bitmap32& tile = GridTile();
  for (int32_t x = 0; x < 750; ++x) ASSERT_EQ(big.Pixel(x, 10), tile.Pixel((x / 3) % 100, 3)) << "column " << x;
  EXPECT_EQ(big.Pixel(297, 0), tile.Pixel(99, 0)) << "the border line from 297 to 299";
  EXPECT_EQ(big.Pixel(299, 0), tile.Pixel(99, 0));
  EXPECT_EQ(big.Pixel(300, 0), tile.Pixel(0, 0));
}

// A texture tile and a background image enlarged: the tile repeats every
// round(24 s) pixels, and the background's corner goes where the scale puts
// the 1x corner.
TEST(ScaledCanvasGeometry, TilesRepeatAtTheScaledPeriodAndTheBackgroundMovesWithThePicture) {
  Canvas c;
  Prepare(CanvasRow{"Texture", kFirstTextureCanvas, 20, 16}, c);
  // A background of one colour, so that its edges are easy to find.
  c.project.BackgroundImage.Clear(Color32(250, 10, 10));
  ScaledCanvas canvas(c.project, c.state, 2.5);
  const Bitmap32 big = PaintInBands(canvas, 40);
  ASSERT_EQ(big.Width(), 175);
  ASSERT_EQ(big.Height(), 125);
  for (int32_t x = 0; x + 60 < 175; ++x) ASSERT_EQ(big.Pixel(x, 5), big.Pixel(x + 60, 5)) << "column " << x;
  // At 1x the background's corner is at (25, 17): here (62.5, 42.5) rounds
  // away from zero to (63, 43), and it is 50 x 40.
  EXPECT_NE(big.Pixel(62, 60), Color32(250, 10, 10));
  EXPECT_EQ(big.Pixel(63, 60), Color32(250, 10, 10));
  EXPECT_EQ(big.Pixel(112, 60), Color32(250, 10, 10));
  EXPECT_NE(big.Pixel(113, 60), Color32(250, 10, 10));
  EXPECT_NE(big.Pixel(80, 42), Color32(250, 10, 10));
  EXPECT_EQ(big.Pixel(80, 43), Color32(250, 10, 10));
  EXPECT_EQ(big.Pixel(80, 82), Color32(250, 10, 10));
  EXPECT_NE(big.Pixel(80, 83), Color32(250, 10, 10));
}

}  // namespace
}  // namespace plumavo
