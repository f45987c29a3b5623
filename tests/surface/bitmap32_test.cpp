/*
 * Checks the 32-bit colour helpers and Bitmap32 against small hand-worked cases and reference
 * formulas. Blending and fills are table-driven rows, each named for what it proves. Drawing is
 * checked at every clipping offset, through a source rectangle, with a custom combine callback and
 * with both stretch filters. Sub-pixel splats are compared with weights computed from the gamma
 * table. The bitmap housekeeping tests cover copying of properties, nested update notifications,
 * opacity detection, empty bitmaps and rectangle clipping.
 */
#include "surface/bitmap32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace plumavo {
namespace {

TEST(Color, ConversionsAndAlphaClamp) {
  // A BGR value holds red in its low byte. Color32 swaps it into ARGB and sets alpha to FF, so
  // 0x804020 (R 0x20, G 0x40, B 0x80) becomes 0xFF204080.
  EXPECT_EQ(Color32(BgrColor(0x0000FF)), 0xFFFF0000u);  // pure red
  EXPECT_EQ(Color32(BgrColor(0x804020)), 0xFF204080u);
  EXPECT_EQ(WinColor(0xFF204080u), BgrColor(0x804020));
  // SetAlpha clamps the new alpha to 0..255: 300 gives FF and -5 gives 00, while the colour bytes
  // are kept.
  EXPECT_EQ(SetAlpha(0x11223344u, 300), 0xFF223344u);
  EXPECT_EQ(SetAlpha(0x11223344u, -5), 0x00223344u);
  EXPECT_EQ(SetAlpha(0x11223344u, 128), 0x80223344u);
  SystemColorTable::Set(5, 0x00123456u);
  // A BGR value with the top bit set takes the entry at index 5 from SystemColorTable, and the
  // result is made opaque.
  EXPECT_EQ(Color32(BgrColor(int32_t(0x80000005))), 0xFF123456u);
}

// Reference for one channel of the weighted mix, straight from the formula.
uint32_t MixChannel(uint32_t f, uint32_t b, uint32_t w) { return (256 * b + w * f - w * b + 128) / 256; }

// The fixed seed 7 makes any failure reproducible. Every channel, alpha included, must match
// MixChannel. For example, f = 255, b = 0, w = 128 gives (0 + 32640 + 128) / 256 = 128.
TEST(Color, WeightedMixMatchesChannelFormula) {
  std::mt19937 rng(7);
  for (int i = 0; i < 20000; ++i) {
    const ArgbColor f = rng(), b = rng();
    const uint32_t w = rng() % 256;
    const ArgbColor got = BlendPixelWeighted(f, b, w);
    for (int shift = 0; shift < 32; shift += 8)
      ASSERT_EQ((got >> shift) & 255, MixChannel((f >> shift) & 255, (b >> shift) & 255, w)) << i << " " << shift;
  }
}

// Name becomes the suffix of each instantiated test's name; the other fields give one source
// pixel, its master alpha, the destination pixel before drawing and the pixel expected after.
struct BlendRow {
  const char* Name;
  ArgbColor source;
  uint8_t master;
  ArgbColor dest;
  ArgbColor expected;
};

class DrawBlend : public testing::TestWithParam<BlendRow> {};

TEST_P(DrawBlend, OnePixel) {
  const BlendRow& r = GetParam();
  Bitmap32 src(1, 1), dst(1, 1);
  src.Clear(r.source);
  src.DrawMode = DrawingMode::Blend;
  src.MasterAlpha = r.master;
  dst.Clear(r.dest);
  // With DrawMode Blend, the source pixel is mixed into the destination using a weight taken from
  // its alpha and MasterAlpha.
  dst.Draw(0, 0, src);
  EXPECT_EQ(dst.Pixel(0, 0), r.expected);
}

// The row comments imply a weight W = ((master + 1) * alpha) div 256. With master 255 and source
// alpha 0x80 this gives W = 128. Red is then (0 + 128*255 + 128) / 256 = 128, and alpha is
// (256*255 + 128*128 − 128*255 + 128) / 256 = 192, which gives 0xC0800080.
INSTANTIATE_TEST_SUITE_P(Rows, DrawBlend,
                         testing::Values(BlendRow{"OpaqueSourceReplaces", 0xFFFFFFFF, 255, 0xFF000000, 0xFFFFFFFF},
                                         BlendRow{"TransparentSourceLeaves", 0x00FFFFFF, 255, 0xFF102030, 0xFF102030},
                                         // W = 254: no shortcut, 253 per channel
                                         BlendRow{"Weight254NoShortcut", 0xFFFFFFFF, 254, 0xFF000000, 0xFFFDFDFD},
                                         // W = 128, alpha blends too: 255 -> 192
                                         BlendRow{"HalfAlphaBlendsAlphaToo", 0x80FF0000, 255, 0xFF0000FF, 0xC0800080},
                                         BlendRow{"TinyAlphaWeightsZero", 0x01FFFFFF, 100, 0xFF000000,
                                                  0xFF000000},  // W = (101 * 1) div 256 = 0
                                         BlendRow{"ZeroMasterAlphaWeightsZero", 0xFF646464, 0, 0xFF000000,
                                                  0xFF000000}),  // W = (1 * 255) div 256 = 0
                         [](const testing::TestParamInfo<BlendRow>& info) { return std::string(info.param.Name); });

// Offsets from -3 to 5 on both axes move the 3x3 source from wholly outside the 5x4 target, across
// each of its edges, to wholly inside. Each source pixel holds a different value (y*3 + x + 1), so
// a pixel copied to the wrong place shows up.
TEST(Draw, OpaqueCopiesAndClipsAtEveryEdge) {
  Bitmap32 src(3, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) src.Pixel(x, y) = ArgbColor(0xFF000000u | uint32_t(y * 3 + x + 1));
  for (int dy = -3; dy <= 5; ++dy) {
    for (int dx = -3; dx <= 5; ++dx) {
      Bitmap32 dst(5, 4);
      dst.Clear(0);
      dst.Draw(dx, dy, src);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x) {
          const bool inside = x - dx >= 0 && x - dx < 3 && y - dy >= 0 && y - dy < 3;
          ASSERT_EQ(dst.Pixel(x, y), inside ? src.Pixel(x - dx, y - dy) : 0u) << dx << "," << dy;
        }
    }
  }
}

// The strip is three 2x2 frames stacked vertically, and frame k is filled with k + 1. The
// rectangle {0, 4, 2, 6} selects the third frame, so only pixels (1..2, 1..2) of the target
// change, to 3.
TEST(Draw, SourceRectSelectsAFrame) {
  Bitmap32 strip(2, 6);  // three 2x2 frames
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 2; ++x) strip.Pixel(x, y) = 0xFF000000u | uint32_t(y / 2 + 1);
  Bitmap32 dst(4, 4);
  dst.Clear(0);
  dst.Draw(1, 1, IntRect{0, 4, 2, 6}, strip);
  EXPECT_EQ(dst.Pixel(1, 1), 0xFF000003u);
  EXPECT_EQ(dst.Pixel(2, 2), 0xFF000003u);
  EXPECT_EQ(dst.Pixel(3, 3), 0u);
  EXPECT_EQ(dst.Pixel(0, 0), 0u);
}

// Test combine callback: the background becomes itself plus the low byte of the foreground and the
// low byte of the master value passed in.
void AddOne(ArgbColor f, ArgbColor& b, ArgbColor m) { b = b + (f & 0xFF) + (m & 0xFF); }

TEST(Draw, CustomModeCallsTheCombineFunctionPerPixel) {
  Bitmap32 src(2, 1), dst(2, 1);
  src.Clear(0x00000001);
  src.DrawMode = DrawingMode::Custom;
  src.OnPixelCombine = AddOne;
  src.MasterAlpha = 10;
  dst.Clear(100);
  dst.Draw(0, 0, src);
  // 100 from the destination, 1 from the source's low byte and 10 from MasterAlpha give 111 at
  // both pixels, so the callback ran once per pixel.
  EXPECT_EQ(dst.Pixel(0, 0), 111u);
  EXPECT_EQ(dst.Pixel(1, 0), 111u);
}

// Stretching 2x2 to 4x4 with the default filter turns each source pixel into a 2x2 block.
TEST(Draw, NearestStretchDoublesPixels) {
  Bitmap32 src(2, 2);
  src.Pixel(0, 0) = 0xFF000001;
  src.Pixel(1, 0) = 0xFF000002;
  src.Pixel(0, 1) = 0xFF000003;
  src.Pixel(1, 1) = 0xFF000004;
  Bitmap32 dst(4, 4);
  dst.Draw(IntRect{0, 0, 4, 4}, src.BoundsRect(), src);
  const ArgbColor expected[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.Pixel(x, y), 0xFF000000u | expected[y][x]) << x << "," << y;
}

// With the Linear filter the end pixels keep the exact source colours, the blue channel never
// falls from left to right, and pixel 4 lies near 255 * 0.625 = 159.4.
TEST(Draw, LinearStretchInterpolatesAndKeepsEnds) {
  Bitmap32 src(2, 1);
  src.Pixel(0, 0) = 0xFF000000;
  src.Pixel(1, 0) = 0xFFFFFFFF;
  src.StretchFilter = ResizeFilter::Linear;
  Bitmap32 dst(8, 1);
  dst.Draw(IntRect{0, 0, 8, 1}, src.BoundsRect(), src);
  EXPECT_EQ(dst.Pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(dst.Pixel(7, 0), 0xFFFFFFFFu);
  for (int x = 1; x < 8; ++x) EXPECT_GE(dst.Pixel(x, 0) & 0xFF, dst.Pixel(x - 1, 0) & 0xFF);
  EXPECT_NEAR(int(dst.Pixel(4, 0) & 0xFF), 159, 2);  // source position 0.625
}

// Writes at column -1, row 2 and column 2 all fall outside the 2x2 bitmap and must leave it
// unchanged; a write inside is stored as given, alpha included.
TEST(PutPixel, OnlyInsideTheBitmap) {
  Bitmap32 b(2, 2);
  b.Clear(0);
  b.PutPixel(-1, 0, 0xFFFFFFFF);
  b.PutPixel(0, 2, 0xFFFFFFFF);
  b.PutPixel(2, 0, 0xFFFFFFFF);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(b.Pixel(x, y), 0u);
  b.PutPixel(1, 1, 0x12345678);
  EXPECT_EQ(b.Pixel(1, 1), 0x12345678u);
}

TEST(SplatPixel, GammaTableEnds) {
  const uint8_t* g = SplatGammaTable();
  EXPECT_EQ(g[0], 0);
  EXPECT_EQ(g[255], 255);
  // The table follows 255 * (i/255)^0.7; its ends must land exactly on 0 and 255.
  EXPECT_EQ(g[128], 157);  // 255 * (128/255)^0.7 = 157.2
}

// At a whole-pixel position the main weight is 255 * G[255] * G[255] >> 16 = 253. The three
// neighbours get G[0] = 0, so only the pixel at (1, 2) changes.
TEST(SplatPixel, WholePixelPositionWeightsOnePixel) {
  Bitmap32 b(4, 4);
  b.Clear(0xFF000000);
  b.SplatPixel(1.0f, 2.0f, 0xFFFFFFFF);
  // w00 = 255*255*255 div 65536 = 253; the neighbours get G[0] = 0.
  const ArgbColor mixed = BlendPixelWeighted(0xFFFFFFFF, 0xFF000000, 253);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.Pixel(x, y), (x == 1 && y == 2) ? mixed : 0xFF000000u) << x << "," << y;
}

TEST(SplatPixel, HalfPixelSpreadsOverFour) {
  Bitmap32 b(4, 4);
  b.Clear(0xFF000000);
  // A position of 1.5 has fraction 128 of 256 on each axis. The near pixels use G[127] (255 − 128)
  // and the far ones G[128], and every weight is 255 * gx * gy >> 16.
  b.SplatPixel(1.5f, 1.5f, 0xFFFFFFFF);  // fx = fy = 128
  const uint8_t* g = SplatGammaTable();
  auto mixed = [&](uint32_t gx, uint32_t gy) {
    return BlendPixelWeighted(0xFFFFFFFF, 0xFF000000, (255u * g[gx] * g[gy]) >> 16);
  };
  EXPECT_EQ(b.Pixel(1, 1), mixed(127, 127));
  EXPECT_EQ(b.Pixel(2, 1), mixed(128, 127));
  EXPECT_EQ(b.Pixel(1, 2), mixed(127, 128));
  EXPECT_EQ(b.Pixel(2, 2), mixed(128, 128));
  EXPECT_EQ(b.Pixel(0, 0), 0xFF000000u);
}

TEST(SplatPixel, ClipsAtEdgesAndIgnoresFarPoints) {
  Bitmap32 b(4, 4);
  b.Clear(0xFF000000);
  b.SplatPixel(-0.5f, -0.5f, 0xFFFFFFFF);  // only (0, 0) is inside
  EXPECT_NE(b.Pixel(0, 0), 0xFF000000u);
  b.Clear(0xFF000000);
  b.SplatPixel(-1.01f, 0.0f, 0xFFFFFFFF);
  b.SplatPixel(4.0f, 0.0f, 0xFFFFFFFF);
  b.SplatPixel(1e30f, 1e30f, 0xFFFFFFFF);
  b.SplatPixel(std::numeric_limits<float>::quiet_NaN(), 1.0f, 0xFFFFFFFF);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.Pixel(x, y), 0xFF000000u);
}

// Assign copies the size, pixels, DrawMode, MasterAlpha and StretchFilter. CombineMode comes back
// as Blend and OnPixelCombine as null.
TEST(Bitmap, AssignCopiesPropertiesButNotCombine) {
  Bitmap32 a(3, 2);
  a.Clear(0x80112233);
  a.DrawMode = DrawingMode::Custom;
  a.MasterAlpha = 77;
  a.CombineMode = CombiningMode::Merge;
  a.OnPixelCombine = AddOne;
  a.StretchFilter = ResizeFilter::Linear;
  Bitmap32 b;
  b.Assign(a);
  EXPECT_EQ(b.Width(), 3);
  EXPECT_EQ(b.Height(), 2);
  EXPECT_EQ(b.Pixel(2, 1), 0x80112233u);
  EXPECT_EQ(b.DrawMode, DrawingMode::Custom);
  EXPECT_EQ(b.MasterAlpha, 77);
  EXPECT_EQ(b.StretchFilter, ResizeFilter::Linear);
  EXPECT_EQ(b.CombineMode, CombiningMode::Blend);
  EXPECT_EQ(b.OnPixelCombine, nullptr);
}

// BeginUpdate nests. Changes made while any update is open send no notification, and the closing
// EndUpdate does not send one either. Only the explicit Changed call afterwards raises the count
// from 1 to 2.
TEST(Bitmap, ChangeNotificationsWaitForTheOutermostEndUpdate) {
  Bitmap32 b(2, 2);
  int changes = 0;
  b.OnChange = [&] { ++changes; };
  b.Clear(1);
  EXPECT_EQ(changes, 1);
  b.BeginUpdate();
  b.BeginUpdate();
  b.Clear(2);
  b.ResetAlpha();
  b.EndUpdate();
  b.Clear(3);
  EXPECT_EQ(changes, 1);
  b.EndUpdate();
  b.Changed();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(b.Pixel(0, 0), 3u);
}

// The view draws an opaque layer without blending; one pixel of lower alpha
// anywhere, the tail past the last whole block included, must say no.
TEST(Bitmap, IsOpaqueOnlyWhenEveryAlphaIs255) {
  struct Case {
    const char* what;
    int32_t w, h;
    int32_t x, y;  // the pixel given `alpha`; -1 for none
    uint32_t alpha;
    bool opaque;
  };
  // 300x3 is 900 pixels. Pixel 255 of row 0 and the very last pixel test both a whole block and
  // the tail. An empty bitmap counts as not opaque.
  const Case cases[] = {
      {"all opaque", 300, 3, -1, 0, 255, true},
      {"first pixel clear", 300, 3, 0, 0, 0, false},
      {"pixel in the last whole block at 254", 300, 3, 255, 0, 254, false},
      {"last pixel of the tail at 0x7F", 300, 3, 299, 2, 0x7F, false},
      {"single opaque pixel", 1, 1, -1, 0, 255, true},
      {"empty bitmap", 0, 0, -1, 0, 255, false},
  };
  for (const Case& c : cases) {
    Bitmap32 b(c.w, c.h);
    b.Clear(0xFF102030u);
    if (c.x >= 0) b.Pixel(c.x, c.y) = (c.alpha << 24) | 0xFFFFFFu;
    EXPECT_EQ(b.IsOpaque(), c.opaque) << c.what;
  }
}

// ResetAlpha sets every alpha to FF and keeps the colour bytes. Clearing an empty bitmap, drawing
// it, or drawing into it changes nothing.
TEST(Bitmap, ResetAlphaAndEmptyOperations) {
  Bitmap32 b(2, 1);
  b.Clear(0x00ABCDEF);
  b.ResetAlpha();
  EXPECT_EQ(b.Pixel(1, 0), 0xFFABCDEFu);
  Bitmap32 empty;
  EXPECT_TRUE(empty.Empty());
  empty.Clear(5);
  empty.Draw(0, 0, b);
  b.Draw(0, 0, empty);
  EXPECT_EQ(b.Pixel(0, 0), 0xFFABCDEFu);
  // A negative width leaves the bitmap empty instead of allocating.
  b.SetSize(-3, 4);
  EXPECT_TRUE(b.Empty());
}

// A fill of whole 32-bit pixels from any start: every pixel of the run gets
// the colour, with its alpha, and the pixels on either side keep theirs.
struct FillRow {
  const char* Name;
  size_t start, count;
  ArgbColor colour;
};

class FillPixelsTest : public testing::TestWithParam<FillRow> {};

// The buffer holds a marker value in the pixel before the run, where start is at least 1, and in
// the three pixels after it. Any write outside the run therefore shows.
TEST_P(FillPixelsTest, SetsTheRunAndNothingBeside) {
  const FillRow& r = GetParam();
  std::vector<ArgbColor> pixels(r.start + r.count + 3, 0x0BADF00Du);
  FillPixels(pixels.data() + r.start, r.count, r.colour);
  for (size_t i = 0; i < pixels.size(); ++i) {
    const bool inRun = i >= r.start && i < r.start + r.count;
    ASSERT_EQ(pixels[i], inRun ? r.colour : 0x0BADF00Du) << "pixel " << i;
  }
}

// The rows cover an empty run, one pixel, an odd length from an odd start, a whole 480x360 layer,
// and a run longer than 1280*1280 that starts at the second pixel.
INSTANTIATE_TEST_SUITE_P(Runs, FillPixelsTest,
                         testing::Values(FillRow{"Nothing", 1, 0, 0xFFFFFFFFu}, FillRow{"OnePixel", 1, 1, 0x80112233u},
                                         FillRow{"AnOddRunFromAnOddPixel", 3, 37, 0xFFC8BEAAu},
                                         FillRow{"ALayerOf480x360", 0, 480 * 360, 0x00000000u},
                                         FillRow{"ARunLongerThanTheCacheFromTheSecondPixel", 1, 1280 * 1280 + 5,
                                                 0x7F00FF01u}),
                         [](const testing::TestParamInfo<FillRow>& i) { return std::string(i.param.Name); });

// The rectangles read as left, top, right, bottom, with right and bottom excluded. FillRect(-5, 1,
// 2, 10) is clipped to columns 0..1 and rows 1..2. The frame spans columns 2..3 and rows 0..2, so
// every pixel of it lies on its border.
TEST(Bitmap, RectanglesAreClipped) {
  Bitmap32 b(4, 3);
  b.Clear(0);
  b.FillRect(-5, 1, 2, 10, 7);
  b.FrameRect(2, 0, 4, 3, 9);
  const ArgbColor expected[3][4] = {{0, 0, 9, 9}, {7, 7, 9, 9}, {7, 7, 9, 9}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.Pixel(x, y), expected[y][x]) << x << "," << y;
}

}  // namespace
}  // namespace plumavo
