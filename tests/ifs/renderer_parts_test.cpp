// The parts of the renderer on their own, against plain loops: the map
// choice, the window of the last maps, the stripes a stamp may touch and the
// rows the stamper writes. Whole renders test them only through the picture,
// where a fault in a rare case (a NaN weight, the twentieth compaction, a
// stamp across the last stripe) may not show.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "ifs_fixtures.h"
#include "render/brushes/brush_library.h"
#include "render/ifs/orbit.h"
#include "render/ifs/stamper.h"
#include "render/ifs/stripes.h"

namespace plumavo::ifs_detail {
namespace {

// The map choice as a plain loop: the first running sum above r, else the
// last map.
int32_t ChooseByLoop(const std::vector<float>& cumulative, float r) {
  const int32_t n = int32_t(cumulative.size());
  int32_t k = 0;
  while (k < n && !(cumulative[size_t(k)] > r)) ++k;
  return std::min(k, n - 1);
}

struct ChooserRow {
  const char* name;
  int32_t maps;
  bool withNaN, withInfinity, falling;
};

class MapChooserTest : public testing::TestWithParam<ChooserRow> {};

TEST_P(MapChooserTest, ChoosesWhatThePlainLoopChooses) {
  const ChooserRow& row = GetParam();
  std::mt19937 rng(uint32_t(row.maps * 7 + 1));
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int trial = 0; trial < 200; ++trial) {
    std::vector<float> cumulative(size_t(row.maps));
    float sum = 0;
    for (float& c : cumulative) c = sum = row.falling ? sum - unit(rng) * 0.1f : sum + unit(rng) / float(row.maps);
    if (row.withNaN) cumulative[size_t(rng() % uint32_t(row.maps))] = std::numeric_limits<float>::quiet_NaN();
    if (row.withInfinity) cumulative[size_t(rng() % uint32_t(row.maps))] = std::numeric_limits<float>::infinity();
    const MapChooser chooser(cumulative.data(), row.maps);
    // r is a draw of the generator, 0 <= r <= 1; a running sum itself is
    // the edge case of the comparison.
    std::vector<float> draws = {0.0f, 1.0f, unit(rng), unit(rng), unit(rng)};
    for (float c : cumulative)
      if (c >= 0.0f && c <= 1.0f) draws.push_back(c);
    for (float r : draws) ASSERT_EQ(chooser.Choose(r), ChooseByLoop(cumulative, r)) << "r " << r << ", trial " << trial;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Sums, MapChooserTest,
    testing::Values(
        ChooserRow{.name = "OneMap", .maps = 1, .withNaN = false, .withInfinity = false, .falling = false},
        ChooserRow{.name = "ThreeMaps", .maps = 3, .withNaN = false, .withInfinity = false, .falling = false},
        ChooserRow{.name = "EightMapsTheLastWithoutBranches",
                   .maps = 8,
                   .withNaN = false,
                   .withInfinity = false,
                   .falling = false},
        ChooserRow{.name = "NineMapsByTheLoop", .maps = 9, .withNaN = false, .withInfinity = false, .falling = false},
        ChooserRow{.name = "ANotANumberSum", .maps = 5, .withNaN = true, .withInfinity = false, .falling = false},
        ChooserRow{.name = "AnInfiniteSum", .maps = 6, .withNaN = false, .withInfinity = true, .falling = false},
        ChooserRow{.name = "NegativeWeights", .maps = 4, .withNaN = false, .withInfinity = false, .falling = true},
        ChooserRow{
            .name = "ManyMapsWithANotANumber", .maps = 20, .withNaN = true, .withInfinity = false, .falling = false}),
    [](const testing::TestParamInfo<ChooserRow>& info) { return std::string(info.param.name); });

TEST(HistoryWindowTest, HoldsTheLastTwentyMapsAcrossCompactions) {
  HistoryWindow history;
  for (int32_t i = 0; i < kMapHistoryLength; ++i) EXPECT_EQ(history.Window()[i], -1) << "empty entry " << i;
  std::vector<int32_t> pushed;
  std::mt19937 rng(5);
  // Past the buffer several times, so that it compacts in between.
  for (int i = 0; i < 9000; ++i) {
    const int32_t k = int32_t(rng() % 70000);
    history.Push(k);
    pushed.push_back(k);
    const int32_t seen = std::min<int32_t>(int32_t(pushed.size()), kMapHistoryLength);
    for (int32_t j = 0; j < seen; ++j)
      ASSERT_EQ(history.Window()[kMapHistoryLength - 1 - j], pushed[pushed.size() - 1 - size_t(j)])
          << "after " << pushed.size() << " pushes, entry " << j << " back";
  }
}

// Plans of one kind for every Sub-Shape.
std::vector<StampPlan> PlansOf(StampKind kind, int32_t width) {
  StampPlan plan;
  plan.Kind = kind;
  plan.Width = width;
  return std::vector<StampPlan>(3, plan);
}

struct LayoutRow {
  const char* name;
  StampKind kind;
  int32_t brushWidth, height;
  int32_t shift, groups;
  bool pickFirst;
};

class StripeLayoutTest : public testing::TestWithParam<LayoutRow> {};

TEST_P(StripeLayoutTest, TallStripesButEnoughOfThemAndNumbersThatFitAByte) {
  const LayoutRow& row = GetParam();
  const StripeLayout layout = LayOutStripes(PlansOf(row.kind, row.brushWidth), row.height);
  EXPECT_EQ(layout.shift, row.shift);
  EXPECT_EQ(layout.groups, row.groups);
  EXPECT_EQ(layout.pickFirst, row.pickFirst);
  EXPECT_LE((row.height - 1) >> layout.shift, 255) << "a stripe number does not fit its byte";
}

INSTANTIATE_TEST_SUITE_P(Layers, StripeLayoutTest,
                         testing::Values(LayoutRow{"DotsOnALargeLayer", StampKind::DotSplat, 0, 1280, 6, 4, true},
                                         LayoutRow{"DotsOnASmallLayer", StampKind::DotSplat, 0, 300, 5, 4, true},
                                         LayoutRow{"ImagesOnALargeLayer", StampKind::Image, 24, 1280, 7, 16, false},
                                         LayoutRow{"SmallImagesCountAsDots", StampKind::Image, 6, 1280, 6, 4, true},
                                         LayoutRow{"ImagesOnASmallLayer", StampKind::Image, 32, 500, 5, 16, false},
                                         LayoutRow{"AVeryTallLayer", StampKind::DotSplat, 0, 40000, 8, 4, true}),
                         [](const testing::TestParamInfo<LayoutRow>& info) { return std::string(info.param.name); });

// The stripes a stamp may touch as bits of their groups, against a loop over
// the stripes; and every row the stamp writes lies in those stripes.
TEST(MarkStripesTest, TheGroupsOfEveryStripeTheStampMayWrite) {
  const Project p = test::MakeProject<3>(
      160, 700, {std::array<Vertex, 3>{{{1, 1}, {150, 1}, {70, 690}}}, std::array<Vertex, 3>{{{1, 1}, {9, 1}, {5, 9}}}},
      test::Settings(0, 121));
  Bitmap32 brush(BrushList()[122]);
  std::vector<StampPlan> plans(1);
  plans[0].Kind = StampKind::Image;
  plans[0].Brush = &brush;
  plans[0].Proc = StampProcFor(DrawingMode::Blend, 0);
  plans[0].Width = brush.Width();
  plans[0].Half = brush.Width() / 2;
  plans[0].Frames = brush.Height() / brush.Width();
  plans[0].Master = 255;
  for (const StampKind kind : {StampKind::Image, StampKind::DotSplat}) {
    if (kind == StampKind::DotSplat) {
      plans[0] = StampPlan{};
      plans[0].Kind = kind;
      plans[0].K = 3;
      plans[0].L = 1.5f;
      plans[0].Color = 0xFF102030u;
    }
    Bitmap32 layer(160, 700);
    const Stamper stamper(plans, layer, 0);
    for (const StripeLayout layout : {StripeLayout{5, 16, false}, StripeLayout{6, 4, true}, StripeLayout{7, 16, false}})
      for (float y = -40.0f; y < 740.0f; y += 3.7f) {
        Point pt{80.0f, y, 0, 1, 0, 0, 0};
        std::array<int64_t, kMaxStripeGroups> work{};
        const GroupBits bits = MarkStripes(pt, stamper, layout, work.data());
        GroupBits expected = 0;
        // Stamp the point into a clear layer and see which rows changed.
        layer.Clear(0);
        stamper.Stamp(pt, 0, 700);
        for (int32_t row = 0; row < 700; ++row)
          for (int32_t x = 0; x < 160; ++x)
            if (layer.Pixel(x, row) != 0) {
              const int32_t stripe = row >> layout.shift;
              ASSERT_GE(stripe, pt.firstStripe) << "y " << y;
              ASSERT_LE(stripe, pt.lastStripe) << "y " << y;
              expected |= GroupBits(1u << (stripe & (layout.groups - 1)));
              break;
            }
        EXPECT_EQ(bits & expected, expected) << "a written stripe's group is missing, y " << y;
        GroupBits marked = 0;
        if (bits != 0)
          for (int32_t s = pt.firstStripe; s <= pt.lastStripe; ++s)
            marked |= GroupBits(1u << (s & (layout.groups - 1)));
        EXPECT_EQ(bits, marked) << "the bits are not the marked stripes' groups, y " << y;
      }
  }
}

}  // namespace
}  // namespace plumavo::ifs_detail
