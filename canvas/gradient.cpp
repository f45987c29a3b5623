/*
 * Builds 256-entry colour tables from two colours, a shift and a rotation, and paints each
 * gradient style's pattern bitmap by mapping every pixel to an index in that table.
 * GradientPainter holds the settings; each setter that changes a value calls UpdatePattern.
 * UpdatePattern rebuilds the table, repaints pattern_ and then calls OnChange. While updateCount_
 * is above zero or loading_ is set, a change only marks pending_, and EndUpdate or Loaded does the
 * repaint later. CopyPatternTo hands out the pattern only between repaints and outside an update.
 */
#include "canvas/gradient.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace plumavo {

namespace {

// Distance-like term of the radial painters along an axis of 362 pixels whose
// two middle pixels (180 and 181) both sit at distance 0.
inline int32_t C(int32_t v) { return v <= 180 ? (180 - v) * (180 - v) : (v - 181) * (v - 181); }
inline int32_t Sq(int32_t v) { return v * v; }
// Nearest integer to the root; a root of an integer never ends in exactly .5.
inline int32_t N(int32_t v) { return int32_t(std::lround(std::sqrt(double(v)))); }

inline ArgbColor Entry(const GradientColors& t, int32_t index) {
  // The formulas keep every index within the table; the clamp only guards it.
  const GradientColor& c = t[size_t(std::clamp(index, 0, 255))];
  return Color32(c.R, c.G, c.B, 255);
}

template <typename IndexOf>
void Fill(Bitmap32& bmp, const GradientColors& t, PatternSize size, IndexOf indexOf) {
  bmp.SetSize(size.Width, size.Height);
  for (int32_t y = 0; y < size.Height; ++y) {
    ArgbColor* row = bmp.ScanLine(y);
    for (int32_t x = 0; x < size.Width; ++x) row[x] = Entry(t, indexOf(x, y));
  }
}

void PaintStyle(GradientStyle style, Bitmap32& bmp, const GradientColors& t) {
  const PatternSize size = GradientPatternSize(style);
  switch (style) {
    case GradientStyle::RadialCenter:
      // Worked example at corner (0, 0): 32400 + 32400 = 64800, whose root is about 254.6 and
      // rounds to 255. The far corner (0, 361) gives 32761 + 32400 = 65161, which rounds to 255 as
      // well, so the index stays in the table.
      Fill(bmp, t, size, [](int32_t x, int32_t y) { return N(Sq(180 - y) + C(x)); });
      break;
    case GradientStyle::RadialTop: Fill(bmp, t, size, [](int32_t x, int32_t y) { return N(Sq(y) + C(x)); }); break;
    case GradientStyle::RadialBottom:
      Fill(bmp, t, size, [](int32_t x, int32_t y) { return N(Sq(180 - y) + C(x)); });
      break;
    case GradientStyle::RadialLeft: Fill(bmp, t, size, [](int32_t x, int32_t y) { return N(C(y) + Sq(x)); }); break;
    case GradientStyle::RadialRight:
      Fill(bmp, t, size, [](int32_t x, int32_t y) { return N(C(y) + Sq(180 - x)); });
      break;
    case GradientStyle::RadialTopLeft: Fill(bmp, t, size, [](int32_t x, int32_t y) { return N(Sq(y) + Sq(x)); }); break;
    case GradientStyle::RadialTopRight:
      Fill(bmp, t, size, [](int32_t x, int32_t y) { return N(Sq(y) + Sq(180 - x)); });
      break;
    case GradientStyle::RadialBottomLeft:
      Fill(bmp, t, size, [](int32_t x, int32_t y) { return N(Sq(180 - y) + Sq(x)); });
      break;
    case GradientStyle::RadialBottomRight:
      Fill(bmp, t, size, [](int32_t x, int32_t y) { return N(Sq(180 - y) + Sq(180 - x)); });
      break;
    // The pattern is 256 wide, so x is the index itself.
    case GradientStyle::LinearHorizontal: Fill(bmp, t, size, [](int32_t x, int32_t) { return x; }); break;
    case GradientStyle::LinearVertical: Fill(bmp, t, size, [](int32_t, int32_t y) { return y; }); break;
    case GradientStyle::ReflectedHorizontal:
      // 512 tall and mirrored: y 0 gives 255, 255 and 256 both give 0, and 511 gives 255.
      Fill(bmp, t, size, [](int32_t, int32_t y) { return y <= 255 ? 255 - y : y - 256; });
      break;
    case GradientStyle::ReflectedVertical:
      Fill(bmp, t, size, [](int32_t x, int32_t) { return x <= 255 ? 255 - x : x - 256; });
      break;
    // On 128 x 129 the largest sum is 127 + 128 = 255.
    case GradientStyle::DiagonalLeftForward: Fill(bmp, t, size, [](int32_t x, int32_t y) { return x + y; }); break;
    case GradientStyle::DiagonalLeftBackward:
      Fill(bmp, t, size, [](int32_t x, int32_t y) { return y - x + 127; });
      break;
    case GradientStyle::DiagonalRightForward:
      // x + y runs from 0 to 510. A sum of 254 gives 1, 255 gives 0 and 510 gives 255.
      Fill(bmp, t, size, [](int32_t x, int32_t y) { return x + y <= 254 ? 255 - (x + y) : x + y - 255; });
      break;
    case GradientStyle::DiagonalRightBackward:
      Fill(bmp, t, size, [](int32_t x, int32_t y) { return x > y ? x - y : y - x; });
      break;
    case GradientStyle::ArrowLeft:
      // On 129 x 256: y 127 with x 128 gives 0, y 128 with x 128 gives 0, and y 255 with x 0 gives
      // 255.
      Fill(bmp, t, size, [](int32_t x, int32_t y) { return y <= 127 ? 255 - x - y : y - x; });
      break;
    case GradientStyle::ArrowRight:
      Fill(bmp, t, size, [](int32_t x, int32_t y) { return y <= 127 ? x - y + 127 : x + y - 128; });
      break;
    case GradientStyle::ArrowUp:
      Fill(bmp, t, size, [](int32_t x, int32_t y) { return x <= 127 ? 255 - x - y : x - y; });
      break;
    case GradientStyle::ArrowDown:
      Fill(bmp, t, size, [](int32_t x, int32_t y) { return x <= 127 ? y - x + 127 : x + y - 128; });
      break;
    case GradientStyle::Diamond:
      Fill(bmp, t, size, [](int32_t x, int32_t y) {
        if (y <= 127) return x <= 127 ? 255 - x - y : x - y;
        return x <= 127 ? y - x : x + y - 255;
      });
      break;
    case GradientStyle::Butterfly:
      Fill(bmp, t, size, [](int32_t x, int32_t y) {
        if (y <= 127) return x <= 127 ? x - y + 128 : 383 - x - y;
        return x <= 127 ? x + y - 128 : y - x + 128;
      });
      break;
    // Custom is painted by PaintPattern, through OnCustom or its 2 x 2 fallback.
    case GradientStyle::Custom: break;
  }
}

}  // namespace

const std::array<const char*, 23>& GradientStyleCaptions() {
  static const std::array<const char*, 23> captions = {
      "Radial - Central",
      "Radial - Top",
      "Radial - Bottom",
      "Radial - Left",
      "Radial - Right",
      "Radial - Top Left",
      "Radial - Top Right",
      "Radial - Bottom Left",
      "Radial - Bottom Right",
      "Linear - Horizontal",
      "Linear - Vertical",
      "Reflected - Horizontal",
      "Reflected - Vertical",
      "Diagonal - Linear Forward",
      "Diagonal - Linear Backward",
      "Diagonal - Reflected Forward",
      "Diagonal - Reflected Backward",
      "Arrow - Left",
      "Arrow - Right",
      "Arrow - Up",
      "Arrow - Down",
      "Diamond",
      "Butterfy",
  };
  return captions;
}

// Example: MulDiv(255, 50, 100) is 12750 / 100, which is 127 with remainder 50; 100 >= 100 rounds
// it to 128. With a = -255 it gives -128. The divisor c must not be zero.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
  const int64_t num = int64_t(a) * int64_t(b);
  int64_t q = num / c;
  const int64_t r = num % c;
  // Round half away from zero: compare twice the remainder with the divisor.
  if (2 * std::llabs(r) >= std::llabs(int64_t(c))) q += ((num < 0) != (c < 0)) ? -1 : 1;
  return int32_t(q);
}

// A positive shift moves the begin colour toward the end colour, and a negative shift moves the
// end colour toward the begin. Example with channel values 0 and 200: shift 50 gives begin 100,
// and shift -50 gives end 100.
GradientColors BuildGradientColors(ArgbColor colorA, ArgbColor colorB, int shift, int rotation) {
  int a[3] = {RedComponent(colorA), GreenComponent(colorA), BlueComponent(colorA)};
  int b[3] = {RedComponent(colorB), GreenComponent(colorB), BlueComponent(colorB)};
  for (int c = 0; c < 3; ++c) {
    if (shift > 0)
      a[c] += MulDiv(b[c] - a[c], shift, 100);
    else if (shift < 0)
      b[c] += MulDiv(b[c] - a[c], shift, 100);
  }
  // Rotation 100 gives 255 and rotation 50 gives 128; rotation is expected in -100..100, as the
  // setters clamp it.
  const int k = MulDiv(255, rotation, 100);
  GradientColors t{};
  int v[3] = {0, 0, 0};
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      const int d = b[c] - a[c];
      // With k 0 the table ramps from a at index 0 to b at index 255, using truncating division.
      if (k == 0) {
        v[c] = a[c] + (i * d) / 255;
      } else if (k > 0) {
        const int m = 255 - k;
        v[c] = i < m ? a[c] + (i * d) / m : a[c] + ((255 - i) * d) / k;
      } else {
        const int n = -k;
        v[c] = i <= n ? b[c] - (i * d) / n : b[c] - ((255 - i) * d) / (255 - n);
      }
    }
    t[size_t(i)] = GradientColor{uint8_t(v[2]), uint8_t(v[1]), uint8_t(v[0])};
  }
  return t;
}

// Each size keeps its style's formula inside 0..255. Custom gets 0 x 0.
PatternSize GradientPatternSize(GradientStyle style) {
  switch (style) {
    case GradientStyle::RadialCenter: return {362, 362};
    case GradientStyle::RadialTop:
    case GradientStyle::RadialBottom: return {362, 181};
    case GradientStyle::RadialLeft:
    case GradientStyle::RadialRight: return {181, 362};
    case GradientStyle::RadialTopLeft:
    case GradientStyle::RadialTopRight:
    case GradientStyle::RadialBottomLeft:
    case GradientStyle::RadialBottomRight: return {181, 181};
    case GradientStyle::LinearHorizontal: return {256, 1};
    case GradientStyle::LinearVertical: return {1, 256};
    case GradientStyle::ReflectedHorizontal: return {1, 512};
    case GradientStyle::ReflectedVertical: return {512, 1};
    case GradientStyle::DiagonalLeftForward:
    case GradientStyle::DiagonalLeftBackward: return {128, 129};
    case GradientStyle::DiagonalRightForward:
    case GradientStyle::DiagonalRightBackward: return {256, 256};
    case GradientStyle::ArrowLeft:
    case GradientStyle::ArrowRight: return {129, 256};
    case GradientStyle::ArrowUp:
    case GradientStyle::ArrowDown: return {256, 129};
    case GradientStyle::Diamond:
    case GradientStyle::Butterfly: return {256, 256};
    case GradientStyle::Custom: break;
  }
  return {0, 0};
}

// Paints at once with the default settings.
GradientPainter::GradientPainter() { UpdatePattern(); }

// An unchanged value returns without repainting. A new colour also turns the system colours off.
void GradientPainter::SetColorBegin(BgrColor c) {
  if (c == colorBegin_) return;
  colorBegin_ = c;
  useSysColors_ = false;
  UpdatePattern();
}

void GradientPainter::SetColorEnd(BgrColor c) {
  if (c == colorEnd_) return;
  colorEnd_ = c;
  useSysColors_ = false;
  UpdatePattern();
}

// Ordinals at or past kGradientStyleOrdinals are ignored.
void GradientPainter::SetStyle(GradientStyle s) {
  if (int(s) >= kGradientStyleOrdinals || s == style_) return;
  style_ = s;
  UpdatePattern();
}

// Out-of-range values are clamped first, so 150 is stored as 100.
void GradientPainter::SetRotation(int r) {
  r = std::clamp(r, -100, 100);
  if (r == rotation_) return;
  rotation_ = r;
  UpdatePattern();
}

void GradientPainter::SetShift(int s) {
  s = std::clamp(s, -100, 100);
  if (s == shift_) return;
  shift_ = s;
  UpdatePattern();
}

void GradientPainter::SetReverse(bool r) {
  if (r == reverse_) return;
  reverse_ = r;
  UpdatePattern();
}

// Turning the system colours off keeps the current colours and does not repaint.
void GradientPainter::SetUseSysColors(bool u) {
  if (u == useSysColors_) return;
  useSysColors_ = u;
  if (u) UpdateSysColors();
}

// Calls made at count zero are ignored. The repaint happens only if some change arrived during the
// update.
void GradientPainter::EndUpdate() {
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0 && pending_) UpdatePattern();
}

// Repaints whether or not anything was pending.
void GradientPainter::Loaded() {
  loading_ = false;
  UpdatePattern();
}

// Returns false during PaintPattern (for example from inside OnCustom), inside an update, or for a
// null target.
bool GradientPainter::CopyPatternTo(Bitmap32* target) const {
  if (painting_ || updateCount_ > 0 || target == nullptr) return false;
  target->Assign(pattern_);
  return true;
}

void GradientPainter::SettingsChanged() {
  if (useSysColors_) UpdateSysColors();
}

// pending_ is set before the early return, so EndUpdate or Loaded knows a repaint is owed. Reverse
// swaps the two colours for both the table and the fallback pattern.
void GradientPainter::UpdatePattern() {
  pending_ = true;
  if (loading_ || updateCount_ > 0) return;
  pending_ = false;

  ArgbColor a = Color32(colorBegin_);
  ArgbColor b = Color32(colorEnd_);
  if (reverse_) std::swap(a, b);
  colors_ = BuildGradientColors(a, b, shift_, rotation_);
  PaintPattern(a, b);
  if (OnChange) OnChange();
}

// The guard clears painting_ when PaintPattern returns or throws.
void GradientPainter::PaintPattern(ArgbColor a, ArgbColor b) {
  struct PaintingFlag {
    bool& flag;
    explicit PaintingFlag(bool& f) : flag(f) { flag = true; }
    ~PaintingFlag() { flag = false; }
  } guard(painting_);

  if (style_ != GradientStyle::Custom) {
    PaintStyle(style_, pattern_, colors_);
  } else if (OnCustom) {
    OnCustom(*this, colors_, pattern_);
  } else {
    // Without a custom painter, a 2 x 2 checker of the two colours is drawn with alpha forced to
    // 255.
    pattern_.SetSize(2, 2);
    pattern_.Pixel(0, 0) = pattern_.Pixel(1, 1) = a | 0xFF000000u;
    pattern_.Pixel(0, 1) = pattern_.Pixel(1, 0) = b | 0xFF000000u;
  }
}

// The update batch makes the two colour changes cost one repaint. The flag is set back afterwards
// because SetColorBegin and SetColorEnd clear it.
void GradientPainter::UpdateSysColors() {
  BeginUpdate();
  SetColorBegin(WinColor(SystemColorTable::Get(kSysColorActiveCaption)));
  SetColorEnd(WinColor(SystemColorTable::Get(kSysColorGradientActiveCaption)));
  useSysColors_ = true;
  EndUpdate();
}

}  // namespace plumavo
