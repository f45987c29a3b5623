#include "render/blend/stamp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "render/blend/blend_modes.h"
#include "tests/blend/blend_case_names.h"

namespace plumavo {
namespace {

// Random pixels leaning on the values where the formulas branch, with plenty of
// fully transparent and fully opaque source pixels.
ArgbColor EdgyPixel(std::mt19937& rng) {
  static const uint32_t kEdges[] = {0, 1, 2, 126, 127, 128, 129, 253, 254, 255};
  ArgbColor c = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t v = rng() % 3 == 0 ? kEdges[rng() % 10] : rng() % 256;
    c |= v << shift;
  }
  return c;
}

void Fill(Bitmap32& bmp, std::mt19937& rng) {
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x) bmp.Pixel(x, y) = EdgyPixel(rng);
}

// The compiled kernel sets: the baseline ones are the reference; on a
// processor with AVX2 the AVX2 ones run, and "best" adds the AVX-512 ones
// where the processor has that too.
const blend::KernelSet kKernelSets[] = {blend::KernelSet::Baseline, blend::KernelSet::Avx2, blend::KernelSet::Best};
const char* KernelSetName(blend::KernelSet set) {
  switch (set) {
    case blend::KernelSet::Baseline: return "baseline";
    case blend::KernelSet::Avx2: return "AVX2";
    case blend::KernelSet::Best: break;
  }
  return "best";
}

struct Placement {
  int32_t x, y;
  IntRect srcRect;
};

// Source 7 x 5 onto a 12 x 9 destination: inside, past every edge, sub-rectangles
// (one animation frame), a rectangle reaching outside the source, and misses.
const Placement kPlacements[] = {
    {2, 2, {0, 0, 7, 5}},   {-3, 1, {0, 0, 7, 5}},  {8, 6, {0, 0, 7, 5}},      {1, -4, {0, 0, 7, 5}},
    {-6, -4, {0, 0, 7, 5}}, {11, 8, {0, 0, 7, 5}},  {3, 2, {2, 1, 5, 4}},      {-1, 7, {2, 1, 5, 4}},
    {4, 3, {-2, -1, 9, 8}}, {-2, 0, {5, 0, 99, 5}}, {12, 0, {0, 0, 7, 5}},     {0, -5, {0, 0, 7, 5}},
    {0, 0, {7, 0, 9, 5}},   {0, 0, {3, 3, 3, 4}},   {-40000, 0, {0, 0, 7, 5}}, {5, 5, {6, 4, 2, 1}},
};

// Straight from the definition: every source pixel of srcRect that exists lands
// at (x, y) + (its offset in srcRect), if that lies in the destination.
void ReferenceCustom(Bitmap32& dst, const Placement& p, const Bitmap32& src, uint8_t master,
                     PixelCombineFunction combine) {
  if (!combine) return;
  for (int32_t sy = p.srcRect.Top; sy < p.srcRect.Bottom; ++sy)
    for (int32_t sx = p.srcRect.Left; sx < p.srcRect.Right; ++sx) {
      if (sx < 0 || sy < 0 || sx >= src.Width() || sy >= src.Height()) continue;
      const int32_t dx = p.x + sx - p.srcRect.Left, dy = p.y + sy - p.srcRect.Top;
      if (dx < 0 || dy < 0 || dx >= dst.Width() || dy >= dst.Height()) continue;
      combine(src.Pixel(sx, sy), dst.Pixel(dx, dy), master);
    }
}

struct KernelCase {
  DrawingMode mode;
  int blendIndex;
};

void PrintTo(const KernelCase& k, std::ostream* os) { *os << "draw mode " << int(k.mode) << " blend " << k.blendIndex; }

std::string KernelName(const testing::TestParamInfo<KernelCase>& info) {
  const KernelCase& k = info.param;
  if (k.mode == DrawingMode::Opaque) return "Opaque";
  if (k.mode == DrawingMode::Blend) return "Blend";
  return k.blendIndex < 0 ? "CustomNone" : "Custom" + std::to_string(k.blendIndex);
}

std::vector<KernelCase> AllKernels() {
  std::vector<KernelCase> v{
      {DrawingMode::Opaque, 0}, {DrawingMode::Blend, 5}, {DrawingMode::Custom, -1}, {DrawingMode::Custom, 28}};
  for (int i = 0; i < kBlendFunctionCount; ++i) v.push_back({DrawingMode::Custom, i});
  return v;
}

class StampKernel : public testing::TestWithParam<KernelCase> {};

TEST_P(StampKernel, SamePixelsAsDrawAndAsCombiningPixelByPixel) {
  const KernelCase k = GetParam();
  const StampFunction stamp = StampProcFor(k.mode, k.blendIndex);
  ASSERT_NE(stamp, nullptr);
  std::mt19937 rng(uint32_t(int(k.mode) * 100 + k.blendIndex + 7));
  Bitmap32 src(7, 5), base(12, 9);
  src.DrawMode = k.mode;
  src.OnPixelCombine = BlendModeFunction(k.blendIndex);
  for (int round = 0; round < 12; ++round) {
    Fill(src, rng);
    Fill(base, rng);
    // A few destination pixels equal to the source one that lands there, for
    // modes that treat F == B specially.
    base.Pixel(2, 2) = src.Pixel(0, 0);
    base.Pixel(5, 4) = src.Pixel(3, 2);
    for (uint8_t master : {uint8_t(255), uint8_t(254), uint8_t(0), uint8_t(1), uint8_t(rng() % 256)}) {
      src.MasterAlpha = master;
      for (const Placement& p : kPlacements) {
        Bitmap32 viaDraw(base), viaKernel(base);
        viaDraw.Draw(p.x, p.y, p.srcRect, src);
        stamp(viaKernel, p.x, p.y, src, p.srcRect, master);
        const std::string where = "master " + std::to_string(master) + " at " + std::to_string(p.x) + "," +
                                  std::to_string(p.y) + " rect " + std::to_string(p.srcRect.Left) + "," +
                                  std::to_string(p.srcRect.Top) + "," + std::to_string(p.srcRect.Right) + "," +
                                  std::to_string(p.srcRect.Bottom);
        for (int32_t y = 0; y < base.Height(); ++y)
          for (int32_t x = 0; x < base.Width(); ++x)
            ASSERT_EQ(viaKernel.Pixel(x, y), viaDraw.Pixel(x, y)) << where << " pixel " << x << "," << y;
        if (k.mode == DrawingMode::Custom) {
          Bitmap32 direct(base);
          ReferenceCustom(direct, p, src, master, src.OnPixelCombine);
          for (int32_t y = 0; y < base.Height(); ++y)
            for (int32_t x = 0; x < base.Width(); ++x)
              ASSERT_EQ(viaKernel.Pixel(x, y), direct.Pixel(x, y)) << where << " pixel " << x << "," << y;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllModes, StampKernel, testing::ValuesIn(AllKernels()), KernelName);

// A prepared brush: the same pixels as Draw for every mode, master alpha,
// placement and band of rows (an animation frame), with rows whose transparent
// ends the prepared spans skip.
class PreparedBrushTest : public testing::TestWithParam<int> {};

TEST_P(PreparedBrushTest, SamePixelsAsDraw) {
  const int index = GetParam();
  std::mt19937 rng(uint32_t(index + 1000));
  Bitmap32 src(9, 10), base(12, 9);
  src.DrawMode = DrawingMode::Custom;
  src.OnPixelCombine = BlendModeFunction(index);
  struct Band {
    int32_t top, rows;
  };
  const Band kBands[] = {{0, 10}, {0, 5}, {5, 5}, {-2, 6}, {8, 5}, {3, 0}};
  for (int round = 0; round < 8; ++round) {
    Fill(src, rng);
    Fill(base, rng);
    for (int32_t y = 0; y < src.Height(); ++y)
      for (int32_t x = 0; x < src.Width(); ++x)
        if (x < y % 4 || x > 8 - y % 3 || y == 6) src.Pixel(x, y) &= 0x00FFFFFFu;
    for (uint8_t master : {uint8_t(255), uint8_t(180), uint8_t(1), uint8_t(0), uint8_t(rng() % 256)})
      for (const blend::KernelSet set : kKernelSets) {
        src.MasterAlpha = master;
        StampBrush brush;
        brush.Prepare(src, index, master, set);
        for (const Placement& p : kPlacements)
          for (const Band& band : kBands) {
            Bitmap32 viaDraw(base), viaBrush(base);
            const IntRect rect{0, band.top, src.Width(), band.top + band.rows};
            viaDraw.Draw(p.x, p.y, rect, src);
            brush.Stamp(viaBrush, p.x, p.y, band.top, band.rows);
            for (int32_t y = 0; y < base.Height(); ++y)
              for (int32_t x = 0; x < base.Width(); ++x)
                ASSERT_EQ(viaBrush.Pixel(x, y), viaDraw.Pixel(x, y))
                    << KernelSetName(set) << " kernels, master " << int(master) << " at " << p.x << "," << p.y
                    << " rows " << band.top << "+" << band.rows << " pixel " << x << "," << y;
          }
      }
  }
}

TEST_P(PreparedBrushTest, SamePixelsAsDrawOverManyColours) {
  // Far more colour pairs than above, for the four-pixels-at-once forms (the
  // HSL ones above all: ties between channels, greys, hues near the wrap).
  const int index = GetParam();
  std::mt19937 rng(uint32_t(index + 2000));
  Bitmap32 src(256, 256), base(256, 256);
  Fill(src, rng);
  Fill(base, rng);
  for (int32_t y = 0; y < 256; ++y) base.Pixel(y, y) = src.Pixel(y, y);
  // Every third row grey (Hue leaves grey as it is and skips whole groups of
  // it), with a coloured pixel now and then inside a grey run.
  for (int32_t y = 0; y < 256; y += 3)
    for (int32_t x = 0; x < 256; ++x) {
      const uint32_t v = (x / 16 * 37 + y) % 256;
      base.Pixel(x, y) = (rng() & 0xFF000000u) | v * 0x010101u;
      if (x % 23 == 22) base.Pixel(x, y) ^= 0x400000u;  // red off, blue = green
    }
  // Hues on the boundaries: colours whose hue, after rounding, puts two
  // channels on a slope (Hue takes another path for those), primaries,
  // secondaries and greys, scattered through the brush.
  const ArgbColor kEdges[] = {0x000101, 0x018888, 0x031010, 0x049797, 0x061F1F, 0x07A6A6, 0xFF0000,
                              0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0x808080, 0x000000};
  for (int32_t i = 0; i < 600; ++i)
    src.Pixel(int32_t(rng() % 256), int32_t(rng() % 256)) = (rng() & 0xFF000000u) | kEdges[rng() % std::size(kEdges)];
  src.DrawMode = DrawingMode::Custom;
  src.OnPixelCombine = BlendModeFunction(index);
  src.MasterAlpha = 230;
  Bitmap32 viaDraw(base);
  viaDraw.Draw(0, 0, src);
  for (const blend::KernelSet set : kKernelSets) {
    StampBrush brush;
    brush.Prepare(src, index, src.MasterAlpha, set);
    Bitmap32 viaBrush(base);
    brush.Stamp(viaBrush, 0, 0, 0, src.Height());
    int differ = 0;
    for (int32_t y = 0; y < 256; ++y)
      for (int32_t x = 0; x < 256; ++x) differ += viaBrush.Pixel(x, y) != viaDraw.Pixel(x, y);
    EXPECT_EQ(differ, 0) << KernelSetName(set) << " kernels";
  }
}

// Hue over every pair of largest and smallest channel a destination pixel can
// have, each under a few brush hues: the kernels work the sloping channel out
// from those two bytes and go back to the exact floats only near a half,
// where some of these pixels fall.
TEST(PreparedBrush, HueOverEveryPairOfBoundsSamePixelsAsDraw) {
  Bitmap32 base(256, 256), src(256, 256);
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) {
      // A third channel between the two, so that (hi, lo) are its bounds.
      const uint32_t hi = uint32_t(std::max(x, y)), lo = uint32_t(std::min(x, y));
      const uint32_t mid = lo + (hi - lo) * uint32_t(x % 3) / 2;
      // The channels in every order, so that each can be the largest.
      const uint32_t order[3][3] = {{hi, mid, lo}, {lo, hi, mid}, {mid, lo, hi}};
      const uint32_t* c = order[(x + 2 * y) % 3];
      base.Pixel(x, y) = 0xFF000000u | c[0] << 16 | c[1] << 8 | c[2];
    }
  src.DrawMode = DrawingMode::Custom;
  src.OnPixelCombine = BlendModeFunction(24);
  for (const uint32_t seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < 256; ++y)
      for (int32_t x = 0; x < 256; ++x) src.Pixel(x, y) = rng() | 0xFF000000u;
    for (const uint8_t master : {uint8_t(255), uint8_t(97)}) {
      src.MasterAlpha = master;
      // Whole rows, and rows cut at the left or the right edge, which end in
      // a short group.
      for (const int32_t left : {0, -5, 243}) {
        Bitmap32 viaDraw(base);
        viaDraw.Draw(left, 0, src);
        for (const blend::KernelSet set : kKernelSets) {
          StampBrush brush;
          brush.Prepare(src, 24, master, set);
          Bitmap32 viaBrush(base);
          brush.Stamp(viaBrush, left, 0, 0, src.Height());
          for (int32_t y = 0; y < 256; ++y)
            for (int32_t x = 0; x < 256; ++x)
              ASSERT_EQ(viaBrush.Pixel(x, y), viaDraw.Pixel(x, y))
                  << KernelSetName(set) << " kernels, brush seed " << seed << ", master " << int(master)
                  << ", brush at x " << left << ", pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST_P(PreparedBrushTest, MostlyOpaqueBrushesSamePixelsAsDraw) {
  // Brushes that are opaque but for their corners, in widths that are a
  // multiple of four: a stamp that is not clipped at the sides may then run
  // along whole rows, transparent corners included, and those must come out
  // untouched. Stamps clipped at a side, at the top or bottom, and bands of
  // rows (one animation frame) are checked beside it. The widths from 12 to
  // 32 each have a row written out of their own; 4, 8 and 36 take the
  // general loop. Brushes taller than the rows asked for ahead come in too.
  const int index = GetParam();
  std::mt19937 rng(uint32_t(index + 4000));
  struct Shape {
    int32_t w, h;
  };
  const Shape kShapes[] = {{4, 4}, {8, 8}, {12, 24}, {16, 16}, {20, 20}, {24, 48}, {28, 28}, {32, 32}, {36, 36}};
  for (const Shape& shape : kShapes) {
    Bitmap32 src(shape.w, shape.h), base(shape.w + 12, shape.h + 6);
    Fill(src, rng);
    Fill(base, rng);
    for (int32_t y = 0; y < shape.h; ++y)
      for (int32_t x = 0; x < shape.w; ++x) {
        const bool corner =
            std::min(x, shape.w - 1 - x) + std::min(y % shape.w, shape.w - 1 - y % shape.w) < shape.w / 4;
        src.Pixel(x, y) = corner ? src.Pixel(x, y) & 0x00FFFFFFu : src.Pixel(x, y) | 0xFF000000u;
      }
    src.DrawMode = DrawingMode::Custom;
    src.OnPixelCombine = BlendModeFunction(index);
    struct Stamp {
      int32_t x, y, top, rows;
    };
    const Stamp kStamps[] = {
        {6, 3, 0, shape.h},  {6, 0, 0, shape.w},           {1, 5, shape.h - shape.w, shape.w},
        {-2, 3, 0, shape.h}, {shape.w + 9, 1, 0, shape.h}, {6, -3, 0, shape.h},
        {6, 4, 0, shape.h},  {6, 2, shape.h / 2, 3},
    };
    for (uint8_t master : {uint8_t(255), uint8_t(180), uint8_t(0)})
      for (const blend::KernelSet set : kKernelSets) {
        src.MasterAlpha = master;
        StampBrush brush;
        brush.Prepare(src, index, master, set);
        for (const Stamp& st : kStamps) {
          Bitmap32 viaDraw(base), viaBrush(base);
          viaDraw.Draw(st.x, st.y, IntRect{0, st.top, shape.w, st.top + st.rows}, src);
          brush.Stamp(viaBrush, st.x, st.y, st.top, st.rows);
          for (int32_t y = 0; y < base.Height(); ++y)
            for (int32_t x = 0; x < base.Width(); ++x)
              ASSERT_EQ(viaBrush.Pixel(x, y), viaDraw.Pixel(x, y))
                  << KernelSetName(set) << " kernels, " << shape.w << " x " << shape.h << " brush, master "
                  << int(master) << " at " << st.x << "," << st.y << " rows " << st.top << "+" << st.rows << " pixel "
                  << x << "," << y;
        }
      }
  }
}

// The wide kernels are only checked where the processor runs them; say so
// rather than pass quietly, and make sure "best" really is them there.
TEST(PreparedBrush, WideKernelsAreInUseWhereTheProcessorHasThem) {
  if (!blend::WideKernelsAvailable())
    GTEST_SKIP() << "no AVX2 kernels on this build or processor: only the baseline kernels were checked";
  for (const int index : {1, 24, 25, 26})  // Multiply, Hue, Saturation, Lightness
    EXPECT_NE(blend::PreparedModeFor(index, blend::KernelSet::Avx2).stamp,
              blend::PreparedModeFor(index, blend::KernelSet::Baseline).stamp)
        << BlendModeNames()[size_t(index)];
  for (const int index : {1, 2, 15})  // Multiply, Screen, Difference: 3-pixel dots
    EXPECT_NE(DotSquareProcFor(index, blend::KernelSet::Avx2), DotSquareProcFor(index, blend::KernelSet::Baseline))
        << BlendModeNames()[size_t(index)] << " dots";
  if (!blend::SixteenLaneKernelsAvailable())
    GTEST_SKIP() << "no AVX-512 kernels on this build or processor: the baseline and AVX2 kernels were checked";
  EXPECT_NE(blend::PreparedModeFor(24, blend::KernelSet::Best).stamp,
            blend::PreparedModeFor(24, blend::KernelSet::Avx2).stamp)
      << "Hue";
}

struct KernelNameRow {
  const char* name;
  const char* value;  // nullptr: unset
  std::optional<blend::KernelSet> set;
};

TEST(KernelSwitch, NamesTheSetsItKnowsAndRefusesOthers) {
  const KernelNameRow rows[] = {
      {.name = "Unset", .value = nullptr, .set = blend::KernelSet::Best},
      {.name = "Empty", .value = "", .set = blend::KernelSet::Best},
      {.name = "Best", .value = "best", .set = blend::KernelSet::Best},
      {.name = "Baseline", .value = "baseline", .set = blend::KernelSet::Baseline},
      {.name = "Avx2", .value = "avx2", .set = blend::KernelSet::Avx2},
      {.name = "CapitalsAreNotANameItKnows", .value = "BASELINE", .set = std::nullopt},
      {.name = "Misspelt", .value = "basline", .set = std::nullopt},
  };
  for (const KernelNameRow& row : rows) EXPECT_EQ(blend::KernelSetNamed(row.value), row.set) << row.name;
}

// Under PLUMAVO_KERNELS=baseline (a pass of CI), asking for the best kernels
// must give the reference ones in every place a kernel is chosen.
TEST(KernelSwitch, ForcedBaselineHoldsEveryChoiceToTheReferenceKernels) {
  if (blend::KernelCeiling() != blend::KernelSet::Baseline)
    GTEST_SKIP() << "PLUMAVO_KERNELS is not baseline in this run";
  EXPECT_FALSE(blend::WideKernelsAvailable());
  EXPECT_FALSE(blend::SixteenLaneKernelsAvailable());
  for (int index = 0; index < kBlendFunctionCount; ++index) {
    EXPECT_EQ(blend::PreparedModeFor(index).stamp, blend::PreparedModeFor(index, blend::KernelSet::Baseline).stamp)
        << BlendModeNames()[size_t(index)];
    EXPECT_EQ(StampBlockProcFor(index), StampBlockProcFor(index, blend::KernelSet::Baseline))
        << BlendModeNames()[size_t(index)] << " blocks";
    EXPECT_EQ(DotSquareProcFor(index), DotSquareProcFor(index, blend::KernelSet::Baseline))
        << BlendModeNames()[size_t(index)] << " dots";
  }
}

INSTANTIATE_TEST_SUITE_P(AllModes, PreparedBrushTest, testing::Range(-1, kBlendFunctionCount + 1), BlendIndexName);

// The block kernels of blend-mode dots: the same pixels as Draw of that block
// for every size a dot's square or its clipped part can have (rows of four
// go two at a time in the wide kernels, an odd last row alone), with source
// and destination rows of other lengths than the block.
class BlockKernelTest : public testing::TestWithParam<int> {};

TEST_P(BlockKernelTest, SamePixelsAsDraw) {
  const int index = GetParam();
  std::mt19937 rng(uint32_t(index + 3000));
  struct Size {
    int32_t w, h;
  };
  const Size kSizes[] = {{4, 4}, {4, 3}, {4, 2}, {4, 1}, {4, 5}, {3, 4}, {2, 2}, {1, 1}, {5, 2}};
  Bitmap32 src(6, 7), base(9, 8);
  src.DrawMode = DrawingMode::Custom;
  src.OnPixelCombine = BlendModeFunction(index);
  for (int round = 0; round < 12; ++round) {
    Fill(src, rng);
    Fill(base, rng);
    for (uint8_t master : {uint8_t(255), uint8_t(200), uint8_t(0), uint8_t(rng() % 256)})
      for (const blend::KernelSet set : kKernelSets) {
        const StampBlockFunction block = StampBlockProcFor(index, set);
        ASSERT_NE(block, nullptr);
        src.MasterAlpha = master;
        for (const Size& size : kSizes) {
          Bitmap32 viaDraw(base), viaBlock(base);
          viaDraw.Draw(2, 1, IntRect{1, 2, 1 + size.w, 2 + size.h}, src);
          block(&viaBlock.Pixel(2, 1), viaBlock.Width(), &src.Pixel(1, 2), src.Width(), size.w, size.h, master);
          for (int32_t y = 0; y < base.Height(); ++y)
            for (int32_t x = 0; x < base.Width(); ++x)
              ASSERT_EQ(viaBlock.Pixel(x, y), viaDraw.Pixel(x, y))
                  << KernelSetName(set) << " kernels, " << size.w << " x " << size.h << " block, master " << int(master)
                  << ", pixel " << x << "," << y;
        }
      }
  }
}

INSTANTIATE_TEST_SUITE_P(AllModes, BlockKernelTest, testing::Range(1, kBlendFunctionCount), BlendIndexName);

// The dot-square kernels: a 3-pixel antialiased dot's nine splats, made into
// a 4 x 4 square with the bitmap's own SplatPixel and drawn through the mode,
// against the kernel that builds the square itself and blends it straight
// from registers. The fractions cover both ends of a pixel and the middle,
// where the weights run out to 0 or reach their largest; the colours an
// opaque one, a half-transparent one and a nearly transparent one.
class DotSquareKernelTest : public testing::TestWithParam<int> {};

TEST_P(DotSquareKernelTest, SamePixelsAsSplatsDrawnThroughTheMode) {
  const int index = GetParam();
  std::mt19937 rng(uint32_t(index + 5000));
  struct Fraction {
    uint32_t fx, fy;
  };
  const Fraction kFractions[] = {{0, 0}, {255, 255}, {0, 255}, {128, 128}, {1, 254}, {77, 3}, {200, 131}};
  const ArgbColor kColours[] = {0xFF2060C0u, 0x80F0A010u, 0x01FFFFFFu, 0xFF000000u};
  if (DotSquareProcFor(index, blend::KernelSet::Baseline) == nullptr)
    GTEST_SKIP() << "no dot-square kernels on this build: its dots take the block kernels";
  Bitmap32 base(9, 8);
  for (int round = 0; round < 4; ++round) {
    Fill(base, rng);
    for (const ArgbColor c : kColours)
      for (const Fraction& f : kFractions)
        for (uint8_t master : {uint8_t(255), uint8_t(90), uint8_t(0)}) {
          Bitmap32 square(4, 4);
          square.Clear(0);
          for (int32_t dx = 0; dx < 3; ++dx)
            for (int32_t dy = 0; dy < 3; ++dy)
              square.SplatPixel(float(f.fx) / 256.0f + float(dx), float(f.fy) / 256.0f + float(dy), c);
          square.DrawMode = DrawingMode::Custom;
          square.OnPixelCombine = BlendModeFunction(index);
          square.MasterAlpha = master;
          Bitmap32 viaDraw(base);
          viaDraw.Draw(3, 2, square);
          for (const blend::KernelSet set : kKernelSets) {
            const DotSquareFunction kernel = DotSquareProcFor(index, set);
            ASSERT_NE(kernel, nullptr) << KernelSetName(set) << " kernels";
            Bitmap32 viaKernel(base);
            kernel(&viaKernel.Pixel(3, 2), viaKernel.Width(), f.fx, f.fy, c, SplatGammaLanesTable(), master);
            for (int32_t y = 0; y < base.Height(); ++y)
              for (int32_t x = 0; x < base.Width(); ++x)
                ASSERT_EQ(viaKernel.Pixel(x, y), viaDraw.Pixel(x, y))
                    << KernelSetName(set) << " kernels, colour " << std::hex << c << std::dec << ", fractions " << f.fx
                    << "," << f.fy << ", master " << int(master) << ", pixel " << x << "," << y;
          }
        }
  }
}

INSTANTIATE_TEST_SUITE_P(AllModes, DotSquareKernelTest, testing::Range(1, kBlendFunctionCount), BlendIndexName);

TEST(DotSquareKernel, NoneForAnIndexWithoutAMode) {
  for (const int index : {-1, kBlendFunctionCount, 1000})
    EXPECT_EQ(DotSquareProcFor(index), nullptr) << "index " << index;
}

TEST(StampKernel, NotifiesOnceWhenSomethingLandsAndNeverWhenClippedAway) {
  Bitmap32 dst(4, 4), src(2, 2);
  src.Clear(0xFF112233u);
  int changes = 0;
  dst.OnChange = [&] { ++changes; };
  const StampFunction stamp = StampProcFor(DrawingMode::Custom, 1);
  stamp(dst, 3, 3, src, src.BoundsRect(), 255);
  EXPECT_EQ(changes, 1);
  stamp(dst, 4, 0, src, src.BoundsRect(), 255);
  stamp(dst, 0, 0, src, IntRect{2, 0, 4, 2}, 255);
  EXPECT_EQ(changes, 1);
  Bitmap32 empty;
  stamp(empty, 0, 0, src, src.BoundsRect(), 255);
}

}  // namespace
}  // namespace plumavo
