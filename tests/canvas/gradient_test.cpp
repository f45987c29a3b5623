/*
 * Exercises GradientPainter, which turns a begin and end colour plus shift, rotation and reverse
 * settings into a 256-entry colour table, then paints a pattern bitmap whose layout depends on the
 * style. Most tests set properties between BeginUpdate and EndUpdate so that one rebuild happens,
 * then read Colors(), Pattern() or CopyPatternTo. OnChange is counted to see how many rebuilds a
 * sequence of setters causes. The update count, the loading state and the Painting flag decide
 * whether a rebuild or a copy is allowed. The system colour test changes the global
 * SystemColorTable and puts the saved entries back before it returns.
 */
#include "canvas/gradient.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace plumavo {
namespace {

// Colours of type BgrColor keep red in the low byte, so 0x0000FF is red; black and white read the
// same either way.
constexpr BgrColor kBlack = 0x000000;
constexpr BgrColor kWhite = 0xFFFFFF;

// MulDiv multiplies then divides and rounds to the nearest integer, sending exact halves away from
// zero: 255 * 50 / 100 is 127.5, giving 128, and 10 * 25 / 100 is 2.5, giving 3.
TEST(MulDiv, RoundsHalvesAwayFromZero) {
  EXPECT_EQ(MulDiv(255, 50, 100), 128);
  EXPECT_EQ(MulDiv(255, -50, 100), -128);
  EXPECT_EQ(MulDiv(-255, 50, 100), -128);
  EXPECT_EQ(MulDiv(10, 25, 100), 3);
  EXPECT_EQ(MulDiv(10, 24, 100), 2);
  // -2.6 becomes -3, so negative results round to nearest rather than truncating toward zero.
  EXPECT_EQ(MulDiv(-10, 26, 100), -3);
  EXPECT_EQ(MulDiv(255, 100, 100), 255);
  // 0x40000000 * 4 is 2^32, which does not fit in 32 bits; only a 64-bit product divided by 8
  // gives 2^29.
  EXPECT_EQ(MulDiv(0x40000000, 4, 8), 0x20000000);  // 64-bit intermediate
}

// One row of the colour table test: begin and end are BGR inputs, index picks a table entry, and
// expected is the ARGB value built from that entry's R, G and B.
struct TableRow {
  const char* name;
  BgrColor begin, end;
  int shift, rotation;
  bool reverse;
  int index;
  ArgbColor expected;  // 0xAARRGGBB
};

class GradientTable : public testing::TestWithParam<TableRow> {};

// All five setters run inside one update block, so the table is built once with every value in
// place before the entry is read.
TEST_P(GradientTable, Entry) {
  const TableRow& r = GetParam();
  GradientPainter g;
  g.BeginUpdate();
  g.SetColorBegin(r.begin);
  g.SetColorEnd(r.end);
  g.SetShift(r.shift);
  g.SetRotation(r.rotation);
  g.SetReverse(r.reverse);
  g.EndUpdate();
  // Entries are read by position, so index must lie in 0..255; the rows probe the two ends and a
  // few interior points.
  const GradientColor c = g.Colors()[size_t(r.index)];
  EXPECT_EQ(Color32(c.R, c.G, c.B), r.expected);
}

// Black to white, so every component equals the value written on the row.
constexpr ArgbColor Grey(uint8_t v) { return Color32(v, v, v); }

// Each row's name becomes the test name. With rotation 50 the ramp climbs about twice as fast:
// entry 126 is 252, the peak comes at 127, and entry 255 is back at black. Rotation 100 or -100
// flips the ramp, so entry 100 is 255 - 100 = 155. In the component rows red rises by 240 and
// green falls by 200 over the table, so at entry 128 red gains 120 and green loses 100.
INSTANTIATE_TEST_SUITE_P(Cases, GradientTable,
                         testing::Values(
                             // A plain ramp.
                             TableRow{"ramp0", kBlack, kWhite, 0, 0, false, 0, Grey(0)},
                             TableRow{"ramp128", kBlack, kWhite, 0, 0, false, 128, Grey(128)},
                             TableRow{"ramp255", kBlack, kWhite, 0, 0, false, 255, Grey(255)},
                             // Rotation 50: k = 128 (127.5 away from zero), m = 127.
                             TableRow{"rot50_0", kBlack, kWhite, 0, 50, false, 0, Grey(0)},
                             TableRow{"rot50_126", kBlack, kWhite, 0, 50, false, 126, Grey(252)},
                             TableRow{"rot50_127", kBlack, kWhite, 0, 50, false, 127, Grey(255)},
                             TableRow{"rot50_255", kBlack, kWhite, 0, 50, false, 255, Grey(0)},
                             // Rotation -50: n = 128; falls from B to A at 128, then rises again.
                             TableRow{"rotm50_0", kBlack, kWhite, 0, -50, false, 0, Grey(255)},
                             TableRow{"rotm50_64", kBlack, kWhite, 0, -50, false, 64, Grey(128)},
                             TableRow{"rotm50_128", kBlack, kWhite, 0, -50, false, 128, Grey(0)},
                             TableRow{"rotm50_129", kBlack, kWhite, 0, -50, false, 129, Grey(3)},
                             TableRow{"rotm50_255", kBlack, kWhite, 0, -50, false, 255, Grey(255)},
                             // Rotation +-100: the mirror of the plain ramp.
                             TableRow{"rot100_0", kBlack, kWhite, 0, 100, false, 0, Grey(255)},
                             TableRow{"rot100_100", kBlack, kWhite, 0, 100, false, 100, Grey(155)},
                             TableRow{"rot100_255", kBlack, kWhite, 0, 100, false, 255, Grey(0)},
                             TableRow{"rotm100_0", kBlack, kWhite, 0, -100, false, 0, Grey(255)},
                             TableRow{"rotm100_100", kBlack, kWhite, 0, -100, false, 100, Grey(155)},
                             TableRow{"rotm100_255", kBlack, kWhite, 0, -100, false, 255, Grey(0)},
                             // Out-of-range values clamp to 100.
                             TableRow{"rot150_0", kBlack, kWhite, 0, 150, false, 0, Grey(255)},
                             // Shift +-100 flattens to B or A.
                             TableRow{"shift100_0", kBlack, kWhite, 100, 0, false, 0, Grey(255)},
                             TableRow{"shift100_255", kBlack, kWhite, 100, 0, false, 255, Grey(255)},
                             TableRow{"shiftm100_0", kBlack, kWhite, -100, 0, false, 0, Grey(0)},
                             TableRow{"shiftm100_255", kBlack, kWhite, -100, 0, false, 255, Grey(0)},
                             // Shift 50 moves A half way (127.5 -> 128); -50 moves B (255 - 128).
                             TableRow{"shift50_0", kBlack, kWhite, 50, 0, false, 0, Grey(128)},
                             TableRow{"shift50_255", kBlack, kWhite, 50, 0, false, 255, Grey(255)},
                             TableRow{"shiftm50_255", kBlack, kWhite, -50, 0, false, 255, Grey(127)},
                             // Reverse swaps the colours before shift and rotation.
                             TableRow{"reverse0", kBlack, kWhite, 0, 0, true, 0, Grey(255)},
                             TableRow{"reverse_shift50_0", kBlack, kWhite, 50, 0, true, 0, Grey(127)},
                             TableRow{"reverse_rot50_127", kBlack, kWhite, 0, 50, true, 127, Grey(0)},
                             // Per component, falling components truncate toward zero:
                             // A = RGB(10, 200, 0), B = RGB(250, 0, 100); at 128: 10 + 120, 200 - 100, 0 + 50.
                             TableRow{"components", 0x00C80A, 0x6400FA, 0, 0, false, 128, Color32(130, 100, 50)},
                             TableRow{"components_end", 0x00C80A, 0x6400FA, 0, 0, false, 255, Color32(250, 0, 100)}),
                         [](const testing::TestParamInfo<TableRow>& info) { return std::string(info.param.name); });

// A pixel position and the table entry expected there; with black to white, entry i is the grey
// Color32(i, i, i).
struct Probe {
  int x, y, index;
};

// Expected size of a style's pattern, which both the copied bitmap and GradientPatternSize must
// report.
struct PatternRow {
  GradientStyle style;
  int width, height;
  std::vector<Probe> probes;
};

class GradientPattern : public testing::TestWithParam<PatternRow> {};

TEST_P(GradientPattern, SizeAndPixels) {
  const PatternRow& r = GetParam();
  GradientPainter g;
  g.BeginUpdate();
  g.SetColorBegin(kBlack);  // table entry i is grey i
  g.SetColorEnd(kWhite);
  g.SetStyle(r.style);
  g.EndUpdate();
  Bitmap32 out;
  // CopyPatternTo resizes the target to the pattern's own size, so the copy's width and height are
  // checked first.
  ASSERT_TRUE(g.CopyPatternTo(&out));
  ASSERT_EQ(out.Width(), r.width);
  ASSERT_EQ(out.Height(), r.height);
  const PatternSize size = GradientPatternSize(r.style);
  EXPECT_EQ(size.Width, r.width);
  EXPECT_EQ(size.Height, r.height);
  for (const Probe& p : r.probes)
    EXPECT_EQ(out.Pixel(p.x, p.y), Grey(uint8_t(p.index))) << "at (" << p.x << "," << p.y << ")";
}

// Test names come from the style's integer value. In RadialCenter columns 180 and 181 of row 180
// both read entry 0; the value reaches 180 at the top edge and 255 in the corners. The
// corner-anchored radial styles use Euclidean distance, so a pixel 3 and 4 away from the anchor
// corner reads 5. DiagonalLeftForward reads x + y and DiagonalRightBackward reads |x - y|. The
// reflected styles run from entry 255 down to 0 and back up over 512 pixels. Diamond puts entry 1
// on the four central pixels and 255 in the corners.
INSTANTIATE_TEST_SUITE_P(
    Styles, GradientPattern,
    testing::Values(
        PatternRow{GradientStyle::RadialCenter,
                   362,
                   362,
                   {{180, 180, 0},
                    {181, 180, 0},
                    {181, 181, 1},
                    {0, 0, 255},
                    {181, 0, 180},
                    {361, 180, 180},
                    {181, 361, 181},
                    {361, 361, 255}}},
        PatternRow{GradientStyle::RadialTop, 362, 181, {{180, 0, 0}, {181, 0, 0}, {181, 100, 100}, {0, 180, 255}}},
        PatternRow{GradientStyle::RadialBottom, 362, 181, {{180, 180, 0}, {181, 0, 180}, {0, 0, 255}}},
        PatternRow{GradientStyle::RadialLeft, 181, 362, {{0, 180, 0}, {0, 181, 0}, {100, 181, 100}, {180, 0, 255}}},
        PatternRow{GradientStyle::RadialRight, 181, 362, {{180, 180, 0}, {0, 181, 180}}},
        PatternRow{GradientStyle::RadialTopLeft, 181, 181, {{0, 0, 0}, {3, 4, 5}, {180, 180, 255}}},
        PatternRow{GradientStyle::RadialTopRight, 181, 181, {{180, 0, 0}, {177, 4, 5}}},
        PatternRow{GradientStyle::RadialBottomLeft, 181, 181, {{0, 180, 0}, {3, 176, 5}}},
        PatternRow{GradientStyle::RadialBottomRight, 181, 181, {{180, 180, 0}, {177, 176, 5}, {0, 0, 255}}},
        PatternRow{GradientStyle::LinearHorizontal, 256, 1, {{0, 0, 0}, {100, 0, 100}, {255, 0, 255}}},
        PatternRow{GradientStyle::LinearVertical, 1, 256, {{0, 0, 0}, {0, 77, 77}, {0, 255, 255}}},
        PatternRow{GradientStyle::ReflectedHorizontal, 1, 512, {{0, 0, 255}, {0, 255, 0}, {0, 256, 0}, {0, 511, 255}}},
        PatternRow{GradientStyle::ReflectedVertical, 512, 1, {{0, 0, 255}, {255, 0, 0}, {256, 0, 0}, {511, 0, 255}}},
        PatternRow{GradientStyle::DiagonalLeftForward, 128, 129, {{0, 0, 0}, {10, 20, 30}, {127, 128, 255}}},
        PatternRow{GradientStyle::DiagonalLeftBackward, 128, 129, {{127, 0, 0}, {0, 0, 127}, {0, 128, 255}}},
        PatternRow{
            GradientStyle::DiagonalRightForward, 256, 256, {{0, 0, 255}, {254, 0, 1}, {255, 0, 0}, {255, 255, 255}}},
        PatternRow{GradientStyle::DiagonalRightBackward,
                   256,
                   256,
                   {{0, 0, 0}, {10, 3, 7}, {3, 10, 7}, {255, 0, 255}, {0, 255, 255}}},
        PatternRow{GradientStyle::ArrowLeft, 129, 256, {{0, 0, 255}, {128, 127, 0}, {128, 128, 0}, {0, 255, 255}}},
        PatternRow{GradientStyle::ArrowRight, 129, 256, {{0, 127, 0}, {128, 0, 255}, {0, 128, 0}, {128, 255, 255}}},
        PatternRow{GradientStyle::ArrowUp, 256, 129, {{0, 0, 255}, {127, 128, 0}, {128, 128, 0}, {255, 0, 255}}},
        PatternRow{GradientStyle::ArrowDown, 256, 129, {{127, 0, 0}, {0, 128, 255}, {128, 0, 0}, {255, 128, 255}}},
        PatternRow{GradientStyle::Diamond,
                   256,
                   256,
                   {{0, 0, 255},
                    {127, 127, 1},
                    {128, 127, 1},
                    {127, 128, 1},
                    {128, 128, 1},
                    {255, 0, 255},
                    {0, 255, 255},
                    {255, 255, 255}}},
        PatternRow{GradientStyle::Butterfly,
                   256,
                   256,
                   {{0, 0, 128},
                    {127, 0, 255},
                    {128, 0, 255},
                    {255, 0, 128},
                    {0, 127, 1},
                    {0, 128, 0},
                    {128, 128, 128},
                    {255, 255, 128}}}),
    [](const testing::TestParamInfo<PatternRow>& info) { return "style" + std::to_string(int(info.param.style)); });

// A new painter builds its table and the 362 by 362 RadialCenter pattern in the constructor, so
// nothing is pending and entry 0 already holds the white begin colour.
TEST(Gradient, DefaultsBuildRadialPatternAtOnce) {
  GradientPainter g;
  EXPECT_EQ(g.ColorBegin(), kWhite);
  EXPECT_EQ(g.ColorEnd(), kClBtnFace);
  EXPECT_EQ(g.Style(), GradientStyle::RadialCenter);
  EXPECT_EQ(g.Width, 100);
  EXPECT_EQ(g.Height, 100);
  EXPECT_EQ(g.Pattern().Width(), 362);
  EXPECT_EQ(g.Colors()[0], (GradientColor{255, 255, 255}));
  EXPECT_FALSE(g.UpdatePending());
}

// Each setter compares against the current value and rebuilds only on a real change; six
// self-assignments and an out-of-range style leave the counter at zero.
TEST(Gradient, RebuildsOnlyWhenAValueChanges) {
  GradientPainter g;
  int rebuilds = 0;
  g.OnChange = [&] { ++rebuilds; };
  g.SetColorBegin(g.ColorBegin());
  g.SetColorEnd(g.ColorEnd());
  g.SetStyle(g.Style());
  g.SetRotation(g.Rotation());
  g.SetShift(g.Shift());
  g.SetReverse(g.Reverse());
  g.SetStyle(GradientStyle(24));  // not a style: ignored
  EXPECT_EQ(rebuilds, 0);

  // 150 is clamped to 100 and counts as a change; the next call with 100 then matches and is
  // skipped, which is why six setter calls yield five rebuilds.
  g.SetRotation(150);
  g.SetRotation(100);  // the clamped value is the current one
  g.SetShift(-7);
  g.SetReverse(true);
  g.SetColorEnd(kBlack);
  g.SetStyle(GradientStyle::Diamond);
  EXPECT_EQ(rebuilds, 5);
  EXPECT_EQ(g.Rotation(), 100);
}

// BeginUpdate calls nest, and changes made while locked only mark an update as pending.
TEST(Gradient, LockedUpdatesRebuildOnceAndRefuseCopies) {
  GradientPainter g;
  int rebuilds = 0;
  g.OnChange = [&] { ++rebuilds; };
  Bitmap32 target(3, 3);
  target.Clear(0xFF010203u);

  g.BeginUpdate();
  g.BeginUpdate();
  g.SetStyle(GradientStyle::LinearHorizontal);
  g.SetColorBegin(kBlack);
  EXPECT_TRUE(g.UpdatePending());
  // While an update is pending the copy is refused, and the target keeps its old size and pixels.
  EXPECT_FALSE(g.CopyPatternTo(&target));
  EXPECT_EQ(target.Width(), 3);
  EXPECT_EQ(target.Pixel(1, 1), 0xFF010203u);
  g.EndUpdate();
  // One EndUpdate leaves the count at one, so the build waits for the matching second call.
  EXPECT_EQ(rebuilds, 0);  // still locked once
  g.EndUpdate();
  EXPECT_EQ(rebuilds, 1);
  EXPECT_FALSE(g.UpdatePending());
  // An extra EndUpdate does not take the count below zero.
  g.EndUpdate();  // unbalanced: harmless
  EXPECT_EQ(g.UpdateCount(), 0);

  // A null target is refused even when nothing is pending.
  EXPECT_FALSE(g.CopyPatternTo(nullptr));
  ASSERT_TRUE(g.CopyPatternTo(&target));
  EXPECT_EQ(target.Width(), 256);
  EXPECT_EQ(target.Height(), 1);
  EXPECT_EQ(target.Pixel(0, 0), Grey(0));
}

// Between BeginLoading and Loaded, setters only mark the update as pending; Loaded performs the
// single build, which has the LinearVertical size of 1 by 256.
TEST(Gradient, LoadingDefersTheBuildUntilLoaded) {
  GradientPainter g;
  int rebuilds = 0;
  g.OnChange = [&] { ++rebuilds; };
  g.BeginLoading();
  g.SetStyle(GradientStyle::LinearVertical);
  g.SetRotation(20);
  EXPECT_EQ(rebuilds, 0);
  EXPECT_TRUE(g.UpdatePending());
  g.Loaded();
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(g.Pattern().Height(), 256);
}

// Without an OnCustom handler the Custom style paints a 2 by 2 checker with the begin colour on
// the main diagonal and the end colour on the other; 0x0000FF comes out as Color32(255, 0, 0).
TEST(Gradient, CustomStyleWithoutHandlerIsAnUnshiftedChecker) {
  GradientPainter g;
  g.BeginUpdate();
  g.SetColorBegin(0x0000FF);  // red
  g.SetColorEnd(0xFF0000);    // blue
  g.SetShift(60);             // the checker ignores the shift
  g.SetStyle(GradientStyle::Custom);
  g.EndUpdate();
  const Bitmap32& p = g.Pattern();
  ASSERT_EQ(p.Width(), 2);
  ASSERT_EQ(p.Height(), 2);
  EXPECT_EQ(p.Pixel(0, 0), Color32(255, 0, 0));
  EXPECT_EQ(p.Pixel(1, 1), Color32(255, 0, 0));
  EXPECT_EQ(p.Pixel(0, 1), Color32(0, 0, 255));
  EXPECT_EQ(p.Pixel(1, 0), Color32(0, 0, 255));
}

// OnCustom receives the painter, the finished colour table and the pattern bitmap, which the
// handler must size and fill itself; Painting is true while the handler runs and false once it
// returns.
TEST(Gradient, CustomHandlerPaintsAndAFailureClearsThePaintingFlag) {
  GradientPainter g;
  bool copyRefusedInside = false;
  g.OnCustom = [&](GradientPainter& sender, const GradientColors& colors, Bitmap32& pattern) {
    EXPECT_TRUE(sender.Painting());
    Bitmap32 probe;
    // Copying from inside the handler is refused, so the handler cannot read out the pattern it is
    // still drawing.
    copyRefusedInside = !sender.CopyPatternTo(&probe);
    pattern.SetSize(1, 1);
    // Entry 255 holds the end colour, here black, so the single pixel becomes Grey(0).
    pattern.Pixel(0, 0) = Color32(colors[255].R, colors[255].G, colors[255].B);
  };
  g.SetColorEnd(kBlack);
  g.SetStyle(GradientStyle::Custom);
  EXPECT_TRUE(copyRefusedInside);
  EXPECT_FALSE(g.Painting());
  EXPECT_EQ(g.Pattern().Pixel(0, 0), Grey(0));

  g.OnCustom = [](GradientPainter&, const GradientColors&, Bitmap32&) { throw std::runtime_error("painter failed"); };
  // An exception from the handler propagates out of the setter that triggered the rebuild, yet the
  // Painting flag is still reset and later copies succeed.
  EXPECT_THROW(g.SetRotation(10), std::runtime_error);
  EXPECT_FALSE(g.Painting());
  Bitmap32 out;
  EXPECT_TRUE(g.CopyPatternTo(&out));
}

// SystemColorTable is process-wide, so the two entries are saved first and restored at the end,
// letting later tests see the original values.
TEST(Gradient, SystemColorsAreFollowedUntilAColourIsSet) {
  const ArgbColor savedCaption = SystemColorTable::Get(kSysColorActiveCaption);
  const ArgbColor savedEnd = SystemColorTable::Get(kSysColorGradientActiveCaption);
  SystemColorTable::Set(kSysColorActiveCaption, Color32(10, 20, 30));
  SystemColorTable::Set(kSysColorGradientActiveCaption, Color32(40, 50, 60));

  GradientPainter g;
  int rebuilds = 0;
  g.OnChange = [&] { ++rebuilds; };
  // Turning UseSysColors on copies the active caption colour into the begin colour and the
  // gradient active caption colour into the end colour, with one rebuild.
  g.SetUseSysColors(true);
  EXPECT_TRUE(g.UseSysColors());
  EXPECT_EQ(rebuilds, 1);
  EXPECT_EQ(Color32(g.ColorBegin()), Color32(10, 20, 30));
  EXPECT_EQ(Color32(g.ColorEnd()), Color32(40, 50, 60));

  SystemColorTable::Set(kSysColorGradientActiveCaption, Color32(70, 80, 90));
  // SettingsChanged re-reads the table while UseSysColors is still on, so the new end colour is
  // picked up.
  g.SettingsChanged();
  EXPECT_EQ(Color32(g.ColorEnd()), Color32(70, 80, 90));

  // Setting a colour by hand switches UseSysColors off, so the later table change and
  // SettingsChanged leave the end colour as it was.
  g.SetColorBegin(kBlack);
  EXPECT_FALSE(g.UseSysColors());
  SystemColorTable::Set(kSysColorGradientActiveCaption, Color32(1, 2, 3));
  g.SettingsChanged();
  EXPECT_EQ(Color32(g.ColorEnd()), Color32(70, 80, 90));

  SystemColorTable::Set(kSysColorActiveCaption, savedCaption);
  SystemColorTable::Set(kSysColorGradientActiveCaption, savedEnd);
}

// The captions are compared character for character, so any change to their text needs this test
// updated.
TEST(Gradient, EditorCaptions) {
  const auto& c = GradientStyleCaptions();
  EXPECT_STREQ(c[0], "Radial - Central");
  EXPECT_STREQ(c[10], "Linear - Vertical");
  EXPECT_STREQ(c[16], "Diagonal - Reflected Backward");
  EXPECT_STREQ(c[22], "Butterfy");
}

}  // namespace
}  // namespace plumavo
