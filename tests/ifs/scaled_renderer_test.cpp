// The scaled renderer against the window's renderer at scale 1, and against
// itself: bands joined, at any height, on one thread or two, must be the
// picture rendered whole, stamp for stamp.
#include "render/ifs/scaled_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ifs_fixtures.h"
#include "render/blend/blend_modes.h"
#include "render/brushes/brush_library.h"

namespace plumavo {
namespace {

using test::CountDifferent;
using test::MakeProject;
using test::Settings;
using Tri = std::array<Vertex, 3>;
using Quad = std::array<Vertex, 4>;

int Mode(const std::string& name) {
  const auto& names = BlendModeNames();
  return int(std::find(names.begin(), names.end(), name) - names.begin());
}

// A canvas pixel that differs from its neighbours, as a function of where it
// is in the picture, so that a band can be given its own rows of it.
ArgbColor CanvasPixel(int32_t x, int32_t y) {
  return Color32(uint8_t(x * 7 + y), uint8_t(y * 5 + 40), uint8_t((x ^ y) * 3 + 90), uint8_t(200 + (x & 31)));
}

Bitmap32 CanvasRows(int32_t width, int32_t top, int32_t rows) {
  Bitmap32 b(width, rows);
  for (int32_t y = 0; y < rows; ++y)
    for (int32_t x = 0; x < width; ++x) b.Pixel(x, y) = CanvasPixel(x, top + y);
  return b;
}

// Brush frames enlarged by repeating pixels: any source of the right size
// will do here, and this one is plain to check.
Bitmap32 NearestBrush(int32_t brush, int32_t side) {
  const Bitmap32& own = BrushList()[brush + 1];
  const int32_t w = own.Width(), frames = own.Height() / w;
  Bitmap32 out(side, side * frames);
  for (int32_t f = 0; f < frames; ++f)
    for (int32_t y = 0; y < side; ++y)
      for (int32_t x = 0; x < side; ++x) out.Pixel(x, f * side + y) = own.Pixel(x * w / side, f * w + y * w / side);
  return out;
}

struct Scene {
  const char* name;
  Project project;
  int32_t loops;
  bool antialiased;
};

Project Triangles(const ShapeSettings& a, const ShapeSettings& b) {
  Project p = MakeProject<3>(
      120, 90,
      {Tri{{{4, 86}, {116, 86}, {60, 3}}}, Tri{{{4, 86}, {60, 86}, {32, 44}}}, Tri{{{60, 86}, {116, 86}, {88, 44}}}},
      a);
  // A third Sub-Shape with other settings, so that shapes draw alike and
  // differently in one picture.
  for (const Vertex& v : Tri{{{32, 44}, {88, 44}, {60, 3}}}) AppendVertex(p, v.X, v.Y, b);
  return p;
}

Project Quads(const ShapeSettings& s) {
  return MakeProject<4>(100, 100,
                        {Quad{{{5, 5}, {95, 5}, {95, 95}, {5, 95}}}, Quad{{{5, 5}, {40, 12}, {45, 45}, {12, 40}}},
                         Quad{{{55, 8}, {95, 5}, {85, 40}, {58, 50}}}, Quad{{{50, 55}, {92, 60}, {95, 95}, {55, 85}}}},
                        s);
}

std::vector<Scene> Scenes() {
  return {
      {"OnePixelDotsNormal", Triangles(Settings(0x204080, 0), Settings(0x80FF20, 0, 0, 120)), 4000, true},
      {"DotsOfEverySideAliased", Triangles(Settings(0x2060C0, 2), Settings(0xC02020, 1)), 4000, false},
      {"ThreePixelDotsScreen", Triangles(Settings(0x2060C0, 2, Mode("Screen")), Settings(0x40C0C0, 1, Mode("Heat"))),
       4000, true},
      {"AliasedDotsInDifference",
       Triangles(Settings(0x2060C0, 2, Mode("Difference")), Settings(0x40C0C0, 0, Mode("Color Dodge"))), 4000, false},
      {"ImageBrushNormalTranslucent", Triangles(Settings(0, 121, 0, 180), Settings(0, 65, 0, 255)), 3000, true},
      {"ImageBrushesInBlendModes",
       Triangles(Settings(0, 121, Mode("Multiply"), 180), Settings(0, 65, Mode("Hue"), 255)), 3000, true},
      {"AnimatedBrushWideFrames", Triangles(Settings(0, 166, Mode("Glow"), 255), Settings(0, 4, 0, 255)), 3000, true},
      {"DiffusingShapes", Triangles(Settings(0xFF0000, 2, 0, 255, true, 3), Settings(0, 70, 0, 255, true, 6)), 4000,
       true},
      {"ProjectiveDots", Quads(Settings(0x00A0FF, 1, Mode("Overlay"))), 4000, true},
      {"ProjectiveBrush", Quads(Settings(0, 90, Mode("Subtractive"), 200)), 3000, true},
  };
}

// The window's picture, and what it used.
struct Rendered {
  Bitmap32 picture;
  RenderState state;
};

Rendered RenderWhole(const Scene& s) {
  Renderer renderer;
  renderer.Preferences.RenderingLoops = s.loops;
  renderer.Preferences.Antialiased = s.antialiased;
  Bitmap32 canvas = CanvasRows(s.project.Width, 0, s.project.Height);
  Bitmap32 layer(s.project.Width, s.project.Height);
  renderer.RenderImage(s.project, canvas, layer);
  return {layer, RenderState::Of(renderer)};
}

// The scaled picture in bands of `bandRows` rows, each on `threads` threads.
Bitmap32 RenderInBands(const ScaledRenderer& r, int32_t bandRows, int32_t threads) {
  Bitmap32 whole(r.Width(), r.Height());
  for (int32_t top = 0; top < r.Height(); top += bandRows) {
    const int32_t rows = std::min(bandRows, r.Height() - top);
    Bitmap32 band = CanvasRows(r.Width(), top, rows);
    EXPECT_TRUE(r.RenderBand(top, band, threads));
    for (int32_t y = 0; y < rows; ++y) std::copy_n(band.ScanLine(y), r.Width(), whole.ScanLine(top + y));
  }
  return whole;
}

std::string SceneName(const testing::TestParamInfo<Scene>& info) { return info.param.name; }
void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

class ScaledRendererTest : public ::testing::TestWithParam<Scene> {};

TEST_P(ScaledRendererTest, AtScaleOneEveryBandingIsTheWindowsPicture) {
  const Scene& s = GetParam();
  const Rendered whole = RenderWhole(s);
  const ScaledRenderer r(s.project, whole.state, PictureScale{}, NearestBrush);
  ASSERT_EQ(r.Width(), s.project.Width);
  ASSERT_EQ(r.Height(), s.project.Height);
  struct Banding {
    int32_t rows, threads;
  };
  for (const Banding b :
       {Banding{s.project.Height, 1}, Banding{s.project.Height, 2}, Banding{7, 1}, Banding{1, 1}, Banding{33, 2}}) {
    SCOPED_TRACE(testing::Message() << b.rows << "-row bands on " << b.threads << " threads");
    EXPECT_EQ(CountDifferent(RenderInBands(r, b.rows, b.threads), whole.picture), 0);
  }
}

TEST_P(ScaledRendererTest, EnlargedBandsJoinToThePictureRenderedWhole) {
  const Scene& s = GetParam();
  const Rendered whole = RenderWhole(s);
  for (const PictureScale scale : {PictureScale{2.0, 1}, PictureScale{2.6, 2}, PictureScale{3.3, 1}}) {
    SCOPED_TRACE(testing::Message() << "scale " << scale.Scale << " detail " << scale.Detail);
    const ScaledRenderer r(s.project, whole.state, scale, NearestBrush);
    const Bitmap32 reference = RenderInBands(r, r.Height(), 1);
    EXPECT_EQ(CountDifferent(RenderInBands(r, 13, 1), reference), 0) << "13-row bands";
    EXPECT_EQ(CountDifferent(RenderInBands(r, 64, 2), reference), 0) << "64-row bands on two threads";
    EXPECT_EQ(CountDifferent(RenderInBands(r, r.Height(), 2), reference), 0) << "whole on two threads";
  }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ScaledRendererTest, testing::ValuesIn(Scenes()), SceneName);

// What the scale does to the picture's size, the loops and the stamps.
TEST(ScaledRendererGeometry, SizesLoopsAndStampsFollowScaleAndDetail) {
  const Scene s = Scenes()[0];
  const Rendered whole = RenderWhole(s);
  struct Row {
    PictureScale scale;
    int32_t width, height;
    int64_t loops;
  };
  for (const Row row : {Row{{1.0, 1}, 120, 90, 4000}, Row{{2.5, 1}, 300, 225, 4000}, Row{{4.0, 3}, 480, 360, 36000},
                        Row{{1.01, 1}, 121, 91, 4000}}) {
    const ScaledRenderer r(s.project, whole.state, row.scale, NearestBrush);
    EXPECT_EQ(r.Width(), row.width);
    EXPECT_EQ(r.Height(), row.height);
    EXPECT_EQ(r.Loops(), row.loops);
  }
  EXPECT_EQ(ScaledSide(1, 0.2), 1) << "a stamp never vanishes";
  EXPECT_EQ(ScaledSide(3, 2.5), 8) << "whole pixels, halves away from zero";
  EXPECT_EQ(ScaledSide(24, 16.0), 384);
  EXPECT_EQ(ScaledLength(1280, 60.0), kMaxScaledSide) << "no side beyond the largest";
}

// A project that draws nothing leaves each band as its canvas, as the window
// does; a cancelled band says so.
TEST(ScaledRendererGeometry, NothingToDrawKeepsTheCanvasAndCancelIsReported) {
  Project unfinished = MakeProject<3>(40, 30, {Tri{{{1, 1}, {38, 1}, {20, 28}}}}, Settings(0, 2));
  AppendVertex(unfinished, 3, 3, Settings(0, 2));  // a Sub-Shape of one corner
  const ScaledRenderer idle(unfinished, RenderState{}, PictureScale{2.0, 1}, NearestBrush);
  EXPECT_EQ(idle.Loops(), 0);
  Bitmap32 band = CanvasRows(idle.Width(), 10, 5);
  EXPECT_TRUE(idle.RenderBand(10, band, 2));
  EXPECT_EQ(CountDifferent(band, CanvasRows(idle.Width(), 10, 5)), 0);

  const Scene s = Scenes()[0];
  const Rendered whole = RenderWhole(s);
  const ScaledRenderer r(s.project, whole.state, PictureScale{2.0, 1}, NearestBrush);
  std::atomic<bool> cancel{true};
  Bitmap32 cancelled = CanvasRows(r.Width(), 0, 20);
  EXPECT_FALSE(r.RenderBand(0, cancelled, 1, BandControl{&cancel, nullptr}));
}

}  // namespace
}  // namespace plumavo
