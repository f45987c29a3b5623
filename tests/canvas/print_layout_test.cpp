/*
 * Checks the arithmetic that takes a picture from a preview window onto paper: rounding helpers,
 * rectangle fitting, printer metrics with fallbacks, the preview page, the picture's layer on that
 * page, inch fields for editing the layer, aspect-keeping drags and the final device rectangle.
 * Most groups are table-driven parameterised suites whose rows hold expected rectangles worked out
 * by hand. The layer is kept in preview-page pixels. EditsFromLayer and LayerFromEdits convert it
 * to and from inches through the paper size, while DeviceRect and ScaleLayer map it to printer
 * pixels or to a resized page. The last two tests chain ComputePageRect, FitImageToPage and
 * DeviceRect end to end and check that the printed picture keeps its proportions.
 */
#include "canvas/print_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace plumavo {

// These printers must sit in namespace plumavo so that argument-dependent lookup finds them when
// gtest prints a failing EXPECT_EQ on rectangles, and when the tests stream a rectangle after an
// assertion.
std::ostream& operator<<(std::ostream& os, const IntRect& r) {
  return os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
std::ostream& operator<<(std::ostream& os, const FloatRect& r) {
  return os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}

namespace {

// A letter sheet at 600 dpi, the page used by most cases below.
constexpr PrinterMetrics kLetter{600, 600, 5100, 6600, 0, 0};

// Compares all four edges with a 1e-9 tolerance, which absorbs floating error from divisions such
// as 315 / 8.5 while still catching any real layout difference. The whole rectangle is printed
// with each failing edge.
void ExpectNear(const FloatRect& actual, const FloatRect& expected) {
  EXPECT_NEAR(actual.Left, expected.Left, 1e-9) << actual;
  EXPECT_NEAR(actual.Top, expected.Top, 1e-9) << actual;
  EXPECT_NEAR(actual.Right, expected.Right, 1e-9) << actual;
  EXPECT_NEAR(actual.Bottom, expected.Bottom, 1e-9) << actual;
}

// RoundN rounds halves to even, so 0.5 gives 0, 2.5 gives 2 and -1.5 gives -2, while 2.6 still
// gives 3. Values beyond int32 saturate to its limits instead of overflowing, and NaN gives 0.
// RoundD2 keeps two decimals (2.36898 gives 2.37, -0.016 gives -0.02) and turns infinity into 0.
TEST(PrintRounding, HalvesGoToEvenAndExtremesStayDefined) {
  EXPECT_EQ(RoundN(0.5), 0);
  EXPECT_EQ(RoundN(1.5), 2);
  EXPECT_EQ(RoundN(2.5), 2);
  EXPECT_EQ(RoundN(-1.5), -2);
  EXPECT_EQ(RoundN(2.6), 3);
  // 1e20 cannot be converted to int32 without undefined behaviour, so the expected value is the
  // saturated maximum.
  EXPECT_EQ(RoundN(1e20), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(RoundN(-1e20), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(RoundN(std::nan("")), 0);
  EXPECT_DOUBLE_EQ(RoundD2(2.36898), 2.37);
  EXPECT_DOUBLE_EQ(RoundD2(-0.016), -0.02);
  EXPECT_DOUBLE_EQ(RoundD2(8.5), 8.5);
  EXPECT_EQ(RoundD2(std::numeric_limits<double>::infinity()), 0);
}

// ---------------------------------------------------------------------------

struct FitRectRow {
  const char* Name;
  // Source is scaled into Target without distortion; Expected is the centred result in Target's
  // coordinates.
  IntRect Source, Target, Expected;
};

class FitRectTest : public testing::TestWithParam<FitRectRow> {};

// Worked row WideStripOnPortrait: 4800 / 1280 = 3.75 limits the scale, the height becomes 16 ×
// 3.75 = 60, and the spare 6600 - 60 = 6540 splits into 3270 above, giving 3270..3330. In
// OddMarginTruncates the spare 7 halves to 3.5 and the fraction is dropped. A source or target
// without height returns the source unchanged.
TEST_P(FitRectTest, FitsAndCentres) {
  const FitRectRow& r = GetParam();
  EXPECT_EQ(FitRect(r.Source, r.Target), r.Expected);
}

// In TargetOffset a 100 × 100 source in a 100 × 200 target at (10, 20) is width-limited: height
// 100, spare 100, so the top is 20 + 50 = 70.
INSTANTIATE_TEST_SUITE_P(Rows, FitRectTest,
                         testing::Values(
                             // 1280 × 16 on a portrait page: the full width, centred vertically.
                             FitRectRow{
                                 "WideStripOnPortrait", {0, 0, 1280, 16}, {0, 0, 4800, 6600}, {0, 3270, 4800, 3330}},
                             FitRectRow{"LandscapeInSquare", {0, 0, 480, 360}, {0, 0, 1000, 1000}, {0, 125, 1000, 875}},
                             FitRectRow{"PortraitInSquare", {0, 0, 360, 480}, {0, 0, 1000, 1000}, {125, 0, 875, 1000}},
                             FitRectRow{"TargetOffset", {0, 0, 100, 100}, {10, 20, 110, 220}, {10, 70, 110, 170}},
                             FitRectRow{"OddMarginTruncates", {0, 0, 3, 2}, {0, 0, 10, 2}, {3, 0, 6, 2}},
                             FitRectRow{"SourceWithoutHeight", {0, 0, 5, 0}, {0, 0, 100, 100}, {0, 0, 5, 0}},
                             FitRectRow{"TargetWithoutHeight", {0, 0, 480, 360}, {0, 0, 100, 0}, {0, 0, 480, 360}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------

struct MeasureRow {
  const char* Name;
  PrinterMetrics Reported;
  int32_t ScreenDpi;
  // Reported with every non-positive field replaced: what MeasurePrinter should return.
  PrinterMetrics Expected;
};

class MeasurePrinterTest : public testing::TestWithParam<MeasureRow> {};

// A non-positive resolution falls back to ScreenDpi, or to 96 when that is 0 as well. If either
// paper side is missing, both become letter size at each axis's resolution: 8.5 × 96 = 816 and 11
// × 96 = 1056, or 8.5 × 72 = 612 in NegativeValues. That is why NoPaperHeight also replaces the
// width 4960 with 5100. The last two fields pass through unchanged.
TEST_P(MeasurePrinterTest, FallsBackToScreenAndLetter) {
  const MeasureRow& r = GetParam();
  EXPECT_EQ(MeasurePrinter(r.Reported, r.ScreenDpi), r.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MeasurePrinterTest,
    testing::Values(MeasureRow{"Complete", {600, 300, 5100, 3300, 100, 50}, 96, {600, 300, 5100, 3300, 100, 50}},
                    MeasureRow{"NothingReported", {0, 0, 0, 0, 0, 0}, 96, {96, 96, 816, 1056, 0, 0}},
                    MeasureRow{"NoPaperWidth", {600, 600, 0, 6600, 0, 0}, 96, {600, 600, 5100, 6600, 0, 0}},
                    MeasureRow{"NoPaperHeight", {600, 600, 4960, 0, 0, 0}, 96, {600, 600, 5100, 6600, 0, 0}},
                    MeasureRow{"NegativeValues", {-1, 600, -5, 6600, 0, 0}, 72, {72, 600, 612, 6600, 0, 0}},
                    MeasureRow{"NoScreenEither", {0, 0, 0, 0, 0, 0}, 0, {96, 96, 816, 1056, 0, 0}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------

struct PageRectRow {
  const char* Name;
  // The size of the preview window in screen pixels.
  int32_t W, H;
  PrinterMetrics Printer;
  IntRect Expected;
};

class PageRectTest : public testing::TestWithParam<PageRectRow> {};

// The area inside the margins starts at (11, 11) and is 25 pixels smaller on each axis. In
// CentredAcross the paper's width is 415 × 5100 / 6600 = 320.7, which rounds to 321, and the spare
// (375 - 321) / 2 = 27 gives a left edge of 38. In CentredDown 275 × 5100 / 6600 = 212.5 rounds to
// even 212, and the spare 563 / 2 drops its half to give 281, so the top is 292. A window too
// small for the margins gives an empty rectangle.
TEST_P(PageRectTest, KeepsThePaperAspect) {
  const PageRectRow& r = GetParam();
  EXPECT_EQ(ComputePageRect(r.W, r.H, r.Printer), r.Expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, PageRectTest,
                         testing::Values(
                             // Inside the margins 375 × 415; the paper's width N(415 × 5100 / 6600) = 321.
                             PageRectRow{"CentredAcross", 400, 440, kLetter, {38, 11, 359, 426}},
                             // Inside the margins 275 × 775; the paper's height N(275 × 5100 / 6600) = 212.
                             PageRectRow{"CentredDown", 300, 800, {600, 600, 6600, 5100, 0, 0}, {11, 292, 286, 504}},
                             PageRectRow{"NoRoomInsideTheMargins", 20, 30, kLetter, {11, 11, 11, 11}},
                             PageRectRow{"NoHeight", 400, 0, kLetter, {0, 2, 0, 2}}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------

TEST(FitImageToPage, FillsOneDirectionAndCentresTheOther) {
  // The page of CentredAcross: 315 × 415 preview pixels.
  ExpectNear(FitImageToPage(480, 360, 315, 415, kLetter), {0, 89.375, 315, 325.625});
  // The portrait picture fills the 415-pixel height, its width is 415 × 0.75 = 311.25, and the
  // spare 3.75 is split into 1.875 on each side. In the landscape case above, the width fills 315
  // and the height 236.25 is centred at 89.375.
  ExpectNear(FitImageToPage(360, 480, 315, 415, kLetter), {1.875, 0, 313.125, 415});
  // A picture without height cannot be fitted, and the result is the empty rectangle.
  ExpectNear(FitImageToPage(480, 0, 315, 415, kLetter), {});
  // FitImageToPage does not fill in letter size as MeasurePrinter does: a zero paper height yields
  // the empty rectangle too.
  ExpectNear(FitImageToPage(480, 360, 315, 415, {600, 600, 5100, 0, 0, 0}), {});
}

// ---------------------------------------------------------------------------
// Inch fields

TEST(InchFields, ValuesFromTheLayerAndNewRanges) {
  // With 315 preview pixels standing for 5100 / 600 = 8.5 inches and 415 for 11 inches, the top
  // 89.375 × 11 / 415 = 2.369 rounds to 2.37 and the height 236.25 × 11 / 415 = 6.262 rounds to
  // 6.26. The new ranges follow from these numbers: Left goes from minus the width, Top from minus
  // the height up to the paper's 11 inches, and the width and height may go from a tenth to ten
  // times the paper's side.
  const InchFields f = EditsFromLayer({0, 89.375, 315, 325.625}, 315, 415, kLetter, InchFields{});
  EXPECT_DOUBLE_EQ(f.Left.Value, 0);
  EXPECT_DOUBLE_EQ(f.Top.Value, 2.37);
  EXPECT_DOUBLE_EQ(f.Width.Value, 8.5);
  EXPECT_DOUBLE_EQ(f.Height.Value, 6.26);
  EXPECT_DOUBLE_EQ(f.Left.Min, -8.5);
  EXPECT_DOUBLE_EQ(f.Left.Max, 8.5);
  EXPECT_DOUBLE_EQ(f.Top.Min, -6.26);
  EXPECT_DOUBLE_EQ(f.Top.Max, 11);
  EXPECT_DOUBLE_EQ(f.Width.Min, 0.85);
  EXPECT_DOUBLE_EQ(f.Width.Max, 85);
  EXPECT_DOUBLE_EQ(f.Height.Min, 1.1);
  EXPECT_DOUBLE_EQ(f.Height.Max, 110);
}

// The layer is 945 pixels wide, that is 25.5 inches, and current's Width range of 0.1 to 5 cuts it
// to 5. The returned Left.Min of -5 is then derived from the cut width, while -630 pixels give a
// Left of -17 inches, which current.Left does not limit.
TEST(InchFields, ValuesAreLimitedByTheRangeInForce) {
  InchFields current;
  current.Width = {0, 0.1, 5};
  current.Left = {0, 0, 0};  // no range: a picture far off the paper keeps its origin
  const InchFields f = EditsFromLayer({-630, 0, 315, 415}, 315, 415, kLetter, current);
  EXPECT_DOUBLE_EQ(f.Width.Value, 5);
  EXPECT_DOUBLE_EQ(f.Left.Min, -5);
  EXPECT_DOUBLE_EQ(f.Left.Value, -17);
}

// LayerFromEdits inverts EditsFromLayer, converting each inch value back at 315 / 8.5 pixels per
// inch horizontally and 415 / 11 vertically.
TEST(InchFields, LayerFromInchesRoundTrips) {
  // 0.5 inch on an 8.5 inch paper drawn 315 pixels wide.
  ExpectNear(LayerFromEdits(0.5, 0, 8.5, 11, 315, 415, kLetter), {0.5 * 315 / 8.5, 0, 0.5 * 315 / 8.5 + 315, 415});
  const FloatRect layer{12.3, 45.6, 200.1, 300.2};
  const InchFields f = EditsFromLayer(layer, 315, 415, kLetter, InchFields{});
  const FloatRect back = LayerFromEdits(f.Left.Value, f.Top.Value, f.Width.Value, f.Height.Value, 315, 415, kLetter);
  // Snapped to 0.01 inch: at most half of that away on every side.
  const double px = 0.005 * 315 / 8.5 * 2;
  // Right and Bottom come back as Left plus Width, two values each rounded to 0.01 inch, which is
  // why px allows twice the half step: about 0.37 preview pixels.
  EXPECT_NEAR(back.Left, layer.Left, px);
  EXPECT_NEAR(back.Top, layer.Top, px);
  EXPECT_NEAR(back.Right, layer.Right, px);
  EXPECT_NEAR(back.Bottom, layer.Bottom, px);
}

// Values outside the range go to the nearer bound. Equal bounds, such as 0 and 0, mean no range is
// set, and the value passes unchanged.
TEST(InchFields, ClampHonoursEqualBounds) {
  EXPECT_EQ(ClampToRange(250, 0.1, 100), 100);
  EXPECT_EQ(ClampToRange(-3, 0.1, 100), 0.1);
  EXPECT_EQ(ClampToRange(250, 0, 0), 250);
}

// ---------------------------------------------------------------------------

struct ConstrainRow {
  const char* Name;
  DragHandle Handle;
  bool Constrain;
  // The frame the user dragged to, and the frame expected after the picture's 2:1 aspect is
  // applied.
  FloatRect Proposed, Expected;
};

class ConstrainResizeTest : public testing::TestWithParam<ConstrainRow> {};

// Each row is worked from a 200 × 100 picture, so a height must be half the width.
TEST_P(ConstrainResizeTest, KeepsTheAspectOfA200By100Picture) {
  const ConstrainRow& r = GetParam();
  ExpectNear(ConstrainResize(r.Proposed, r.Handle, r.Constrain, 200, 100), r.Expected);
}

// With Right, the 100-pixel width stands and the height becomes 50, so the bottom is 20 + 50 = 70.
// With Bottom, the 100-pixel height asks for width 200, giving a right edge of 210. TopLeft keeps
// the width and moves the top down to 120 - 50 = 70, leaving the bottom where it was. Move, None
// or Constrain set to false return the proposal as given.
INSTANTIATE_TEST_SUITE_P(
    Rows, ConstrainResizeTest,
    testing::Values(ConstrainRow{"Move", DragHandle::Move, true, {10, 20, 110, 90}, {10, 20, 110, 90}},
                    ConstrainRow{"NoHandle", DragHandle::None, true, {10, 20, 110, 90}, {10, 20, 110, 90}},
                    ConstrainRow{"Unconstrained", DragHandle::Right, false, {10, 20, 110, 90}, {10, 20, 110, 90}},
                    ConstrainRow{"Right", DragHandle::Right, true, {10, 20, 110, 90}, {10, 20, 110, 70}},
                    ConstrainRow{"BottomLeft", DragHandle::BottomLeft, true, {10, 20, 110, 90}, {10, 20, 110, 70}},
                    ConstrainRow{"Bottom", DragHandle::Bottom, true, {10, 20, 110, 120}, {10, 20, 210, 120}},
                    ConstrainRow{"TopRight", DragHandle::TopRight, true, {10, 20, 110, 120}, {10, 20, 210, 120}},
                    ConstrainRow{"TopLeft", DragHandle::TopLeft, true, {10, 20, 110, 120}, {10, 70, 110, 120}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ConstrainResize, PictureWithoutSizeLeavesTheProposal) {
  // A picture width of 0 gives no aspect to keep, so the dragged frame stands.
  ExpectNear(ConstrainResize({10, 20, 110, 90}, DragHandle::Right, true, 0, 100), {10, 20, 110, 90});
}

// ---------------------------------------------------------------------------

TEST(DeviceRect, ScalesPreviewPixelsToThePaper) {
  // Horizontal coordinates scale by 5100 / 315 and vertical ones by 6600 / 415. For example,
  // 89.375 × 6600 / 415 = 1421.4 rounds to 1421 and 325.625 gives 5178.6, which rounds to 5179.
  // Negative preview coordinates stay negative, -31.5 becoming -510. A page of zero size maps to
  // the whole paper, 0..5100 by 0..6600.
  EXPECT_EQ(DeviceRect({0, 89.375, 315, 325.625}, 315, 415, kLetter), (IntRect{0, 1421, 5100, 5179}));
  // Dragged partly off the paper: printed with a negative origin.
  EXPECT_EQ(DeviceRect({-31.5, -41.5, 283.5, 373.5}, 315, 415, kLetter), (IntRect{-510, -660, 4590, 5940}));
  // A page without size does not divide by zero.
  EXPECT_EQ(DeviceRect({0, 0, 1, 1}, 0, 0, kLetter), (IntRect{0, 0, 5100, 6600}));
}

// x scales by newW / oldW and y by newH / oldH: 200 / 100 = 2 and 100 / 200 = 0.5 turn (10, 20,
// 30, 40) into (20, 10, 60, 20).
TEST(ScaleLayer, FollowsThePageSize) {
  ExpectNear(ScaleLayer({10, 20, 30, 40}, 100, 200, 200, 100), {20, 10, 60, 20});
  // A non-positive old size acts as 1, so the factors become 2 and 3.
  ExpectNear(ScaleLayer({10, 20, 30, 40}, 0, -1, 2, 3), {20, 60, 60, 120});
  // A non-positive new width returns the layer unchanged on both axes, even though the height
  // would have halved.
  ExpectNear(ScaleLayer({10, 20, 30, 40}, 100, 200, 0, 100), {10, 20, 30, 40});
}

}  // namespace
}  // namespace plumavo

namespace plumavo {
namespace {

// A picture fitted on the preview page and printed keeps its proportions to
// within one printer pixel, whatever the paper, the picture and the size of
// the preview window.
TEST(PrintedProportions, FittedPictureKeepsItsAspectOnPaper) {
  struct Row {
    const char* name;
    PrinterMetrics printer;
    // The picture's size in pixels, then the preview window's size.
    int32_t iw, ih, previewW, previewH;
  };
  // A4 at 300 dpi lying on its side, so the paper is wider than tall.
  const PrinterMetrics a4Landscape{300, 300, 3508, 2480, 0, 0};
  const PrinterMetrics screenLetter{96, 96, 816, 1056, 0, 0};
  const Row rows[] = {
      {"landscape picture on portrait letter", kLetter, 480, 360, 400, 440},
      {"portrait picture on portrait letter", kLetter, 360, 480, 600, 300},
      {"wide picture on landscape A4", a4Landscape, 1280, 400, 430, 470},
      {"tall picture on landscape A4", a4Landscape, 300, 1280, 800, 250},
      {"square picture at screen resolution", screenLetter, 500, 500, 333, 517},
      {"thin strip", kLetter, 1280, 16, 421, 419},
  };
  // The full path a print takes: preview page, picture fitted to it, then printer pixels. The
  // extra picture-size arguments to DeviceRect let it keep the picture's aspect against the
  // rounding of the steps before it.
  for (const Row& r : rows) {
    const IntRect page = ComputePageRect(r.previewW, r.previewH, r.printer);
    const FloatRect layer = FitImageToPage(r.iw, r.ih, page.Width(), page.Height(), r.printer);
    const IntRect printed = DeviceRect(layer, page.Width(), page.Height(), r.printer, r.iw, r.ih);
    const double w = printed.Right - printed.Left, h = printed.Bottom - printed.Top;
    // The height the width asks for, and the width the height asks for: one
    // of the two must be met to the pixel.
    const double offH = std::fabs(h - w * r.ih / r.iw), offW = std::fabs(w - h * r.iw / r.ih);
    // Rounding to whole printer pixels can put either side off, so only the better of the two
    // checks must be within one pixel.
    EXPECT_LE(std::min(offH, offW), 1.0) << r.name << ": printed " << w << " x " << h;
    // And it still fills the paper in one direction to within a percent.
    const double fill = std::max(w / r.printer.PaperWidth, h / r.printer.PaperHeight);
    // The larger fraction is the direction in which the picture spans the paper.
    EXPECT_NEAR(fill, 1.0, 0.01) << r.name;
  }
}

// A frame stretched while the proportions were free, then printed with them
// on again: the picture keeps its shape and stays inside the frame the
// preview showed.
TEST(PrintedProportions, StretchedFramePrintsInsideItself) {
  struct Row {
    const char* name;
    // A frame in preview-page pixels whose shape no longer matches the 480 × 360 picture.
    FloatRect layer;
  };
  // The preview page of the CentredAcross row, a 400 × 440 window on letter paper.
  const IntRect page = ComputePageRect(400, 440, kLetter);
  for (const Row& r : {Row{"much too wide", {10, 100, 300, 170}}, Row{"much too tall", {20, 10, 80, 400}},
                       Row{"partly off the paper", {-40, -30, 200, 120}}}) {
    // Without the picture's size, DeviceRect scales the frame as it is, and the result is the
    // outline the preview showed.
    const IntRect free = DeviceRect(r.layer, page.Width(), page.Height(), kLetter);
    // With the picture's size, the 4:3 aspect is restored, and the picture must fit within that
    // outline.
    const IntRect kept = DeviceRect(r.layer, page.Width(), page.Height(), kLetter, 480, 360);
    const double w = kept.Right - kept.Left, h = kept.Bottom - kept.Top;
    EXPECT_LE(std::min(std::fabs(h - w * 360 / 480), std::fabs(w - h * 480 / 360)), 1.0) << r.name;
    // One printer pixel of slack on each edge allows for rounding.
    EXPECT_GE(kept.Left, free.Left - 1) << r.name;
    EXPECT_GE(kept.Top, free.Top - 1) << r.name;
    EXPECT_LE(kept.Right, free.Right + 1) << r.name;
    EXPECT_LE(kept.Bottom, free.Bottom + 1) << r.name;
    // It touches the frame on two opposite sides.
    EXPECT_TRUE(std::abs(kept.Left - free.Left) <= 1 || std::abs(kept.Top - free.Top) <= 1) << r.name;
  }
}

}  // namespace
}  // namespace plumavo
