/*
 * Implements the bitmap's pixel work: copying, clipped and stretched drawing, filling, antialiased
 * plotting and change notification. The Draw overloads clip with ClipDraw and hand the surviving
 * rows to DrawRows, which combines each row according to the source's DrawMode. The stretching
 * overload first resamples into a temporary bitmap the size of the visible destination, then draws
 * that bitmap the same way. Drawing, filling and resizing end in Changed, which fires OnChange
 * only while no BeginUpdate is open. The system colour table and the gamma tables are process-wide
 * state shared by Color32 and SplatPixel.
 */
#include "surface/bitmap32.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cwchar>
#include <limits>
#include <mutex>

#include "surface/splat.h"

namespace plumavo {

namespace {

// The classic light desktop scheme, indexed like the platform's system colours.
std::array<ArgbColor, 31> g_systemColors = {
    0xFFC8C8C8, 0xFF000000, 0xFF000080, 0xFF808080, 0xFFF0F0F0, 0xFFFFFFFF, 0xFF646464, 0xFF000000,
    0xFF000000, 0xFFFFFFFF, 0xFFB4B4B4, 0xFFF4F7FC, 0xFFABABAB, 0xFF0078D7, 0xFFFFFFFF, 0xFFF0F0F0,
    0xFFA0A0A0, 0xFF6D6D6D, 0xFF000000, 0xFF000000, 0xFFFFFFFF, 0xFF696969, 0xFFE3E3E3, 0xFF000000,
    0xFFFFFFE1, 0xFF000000, 0xFF0066CC, 0xFFB9D1EA, 0xFFD7E4F2, 0xFF3399FF, 0xFFF0F0F0};

// The part of a copy that survives clipping: destination origin, source origin and size, all
// inside both bitmaps whenever ClipDraw returns true.
struct ClippedCopy {
  int32_t dx, dy, sx, sy, w, h;
};

// Clips the source rectangle to the source, then the placement to the destination.
bool ClipDraw(int32_t dstW, int32_t dstH, int32_t x, int32_t y, IntRect src, int32_t srcW, int32_t srcH,
              ClippedCopy& out) {
  // Moving the source's top-left also moves where it lands.
  if (src.Left < 0) {
    // Example: src.Left = -3 and x = 10 become src.Left = 0 and x = 13, because the three missing
    // source columns would have landed at 10..12.
    x -= src.Left;
    src.Left = 0;
  }
  if (src.Top < 0) {
    y -= src.Top;
    src.Top = 0;
  }
  src.Right = std::min(src.Right, srcW);
  src.Bottom = std::min(src.Bottom, srcH);
  // Computed in 64 bits so that differences of extreme 32-bit edges cannot overflow.
  int64_t w = int64_t(src.Right) - src.Left;
  int64_t h = int64_t(src.Bottom) - src.Top;
  int64_t dx = x, dy = y, sx = src.Left, sy = src.Top;
  // Example: x = -5 with w = 20 gives w = 15, sx advanced by 5, dx = 0.
  if (dx < 0) {
    w += dx;
    sx -= dx;
    dx = 0;
  }
  if (dy < 0) {
    h += dy;
    sy -= dy;
    dy = 0;
  }
  // When x lies beyond the destination, dstW - dx is negative and the check below rejects the
  // copy.
  w = std::min<int64_t>(w, dstW - dx);
  h = std::min<int64_t>(h, dstH - dy);
  if (w <= 0 || h <= 0) return false;
  out = {int32_t(dx), int32_t(dy), int32_t(sx), int32_t(sy), int32_t(w), int32_t(h)};
  return true;
}

inline void BlendRow(ArgbColor* d, const ArgbColor* s, int32_t n, uint32_t master) {
  // At full master alpha the multiply is skipped: opaque source pixels are copied and transparent
  // ones are left alone.
  if (master == 255) {
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t a = s[i] >> 24;
      if (a == 0) continue;
      d[i] = a == 255 ? s[i] : BlendPixelWeighted(s[i], d[i], a);
    }
  } else {
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t a = s[i] >> 24;
      // Example: master 128 and a = 255 give (129 * 255) >> 8 = 128; master 0 gives weight 0, so
      // the pixel is skipped.
      const uint32_t w = ((master + 1) * a) >> 8;
      if (a == 0 || w == 0) continue;
      d[i] = BlendPixelWeighted(s[i], d[i], w);
    }
  }
}

// The exponent 0.7 lifts midtones and keeps the ends fixed: i = 128 gives round(255 * 0.502^0.7) =
// 157, while 0 and 255 map to themselves.
std::array<uint8_t, 256> MakeGammaTable() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[size_t(i)] = uint8_t(std::lrint(255.0 * std::pow(i / 255.0, 0.7)));
  return t;
}

}  // namespace

ArgbColor SystemColorTable::Get(int index) {
  // Indices outside the table read as opaque black.
  return index >= 0 && index < int(g_systemColors.size()) ? g_systemColors[size_t(index)] : 0xFF000000u;
}

void SystemColorTable::Set(int index, ArgbColor c) {
  // Stored colours are forced opaque; out-of-range indices are ignored.
  if (index >= 0 && index < int(g_systemColors.size())) g_systemColors[size_t(index)] = c | 0xFF000000u;
}

ArgbColor Color32(BgrColor c) {
  // A negative value uses its low byte as the index, so 0x8000000F reads entry 15; indices 31 to
  // 255 give black.
  if (c < 0) return SystemColorTable::Get(c & 0xFF) | 0xFF000000u;
  const uint32_t u = uint32_t(c);
  // Example: 0x00332211 becomes 0xFF112233.
  return 0xFF000000u | ((u & 0xFFu) << 16) | (u & 0xFF00u) | ((u >> 16) & 0xFFu);
}

const uint8_t* SplatGammaTable() {
  static const std::array<uint8_t, 256> table = MakeGammaTable();
  return table.data();
}

// For each fraction f, the x table puts the falling weight G[255-f] in lanes 0 and 3 and the
// rising G[f] in lanes 1 and 2, while the y table splits them as 0-1 and 2-3. Multiplying the two
// tables lane by lane yields one weight per lane; f = 0 gives 255 to the low lanes and 0 to the
// high ones.
const SplatGammaLanes& SplatGammaLanesTable() {
  static const SplatGammaLanes lanes = [] {
    const uint8_t* G = SplatGammaTable();
    SplatGammaLanes t{};
    for (size_t f = 0; f < 256; ++f) {
      const uint16_t low = G[255 - f], high = G[f];
      t.x[f][0] = low, t.x[f][1] = high, t.x[f][2] = high, t.x[f][3] = low;
      t.y[f][0] = low, t.y[f][1] = low, t.y[f][2] = high, t.y[f][3] = high;
    }
    return t;
  }();
  return lanes;
}

// Neither OnChange nor OnResize is copied, and the copy starts with no update open.
Bitmap32::Bitmap32(const Bitmap32& other)
    : DrawMode(other.DrawMode),
      CombineMode(other.CombineMode),
      MasterAlpha(other.MasterAlpha),
      OuterColor(other.OuterColor),
      StretchFilter(other.StretchFilter),
      OnPixelCombine(other.OnPixelCombine),
      width_(other.width_),
      height_(other.height_),
      pixels_(other.pixels_) {}

// Goes through Assign so that this object's own OnResize and OnChange fire, then copies the two
// members Assign leaves out.
Bitmap32& Bitmap32::operator=(const Bitmap32& other) {
  if (this != &other) {
    Assign(other);
    CombineMode = other.CombineMode;
    OnPixelCombine = other.OnPixelCombine;
  }
  return *this;
}

void Bitmap32::SetSize(int32_t w, int32_t h) {
  w = std::max(w, 0);
  h = std::max(h, 0);
  // Collapsing a zero side to 0 x 0 makes a 0 x 5 request equal to an existing 0 x 0 size, so
  // nothing is reallocated.
  if (w == 0 || h == 0) w = h = 0;
  if (w == width_ && h == height_) return;
  // A changed size gets a fresh zero-filled buffer; OnResize runs before Changed.
  std::vector<ArgbColor> fresh(size_t(w) * size_t(h), 0u);
  pixels_.swap(fresh);
  width_ = w;
  height_ = h;
  if (OnResize) OnResize();
  Changed();
}

ArgbColor Bitmap32::PixelS(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return OuterColor;
  return Pixel(x, y);
}

// wmemset fills wchar_t, which is a 32-bit unit wherever this is built.
static_assert(sizeof(wchar_t) == sizeof(ArgbColor));

// (The C library's own code does the stores, so no compiler sees them as
// wchar_t next to our ArgbColor reads.)
void FillPixels(ArgbColor* p, size_t n, ArgbColor c) {
  if (n == 0) return;  // p may be the null pointer of an empty bitmap
  std::wmemset(reinterpret_cast<wchar_t*>(p), std::bit_cast<wchar_t>(c), n);
}

void Bitmap32::Clear(ArgbColor c) {
  // An empty bitmap sends no notification.
  if (Empty()) return;
  FillPixels(pixels_.data(), pixels_.size(), c);
  Changed();
}

void Bitmap32::Assign(const Bitmap32& source) {
  if (this == &source) return;
  // OnResize fires only when the size actually changes, but the pixels are copied either way.
  if (source.width_ != width_ || source.height_ != height_) {
    width_ = source.width_;
    height_ = source.height_;
    if (OnResize) OnResize();
  }
  pixels_ = source.pixels_;
  DrawMode = source.DrawMode;
  MasterAlpha = source.MasterAlpha;
  OuterColor = source.OuterColor;
  StretchFilter = source.StretchFilter;
  Changed();
}

void Bitmap32::Draw(int32_t x, int32_t y, const Bitmap32& source) { Draw(x, y, source.BoundsRect(), source); }

void Bitmap32::Draw(int32_t x, int32_t y, const IntRect& srcRect, const Bitmap32& source) {
  if (Empty() || source.Empty()) return;
  ClippedCopy c{};
  // Nothing visible after clipping means no Changed either.
  if (!ClipDraw(width_, height_, x, y, srcRect, source.width_, source.height_, c)) return;
  DrawRows(c.dx, c.dy, source, c.sx, c.sy, c.w, c.h);
  Changed();
}

void Bitmap32::DrawRows(int32_t dx, int32_t dy, const Bitmap32& source, int32_t sx, int32_t sy, int32_t w, int32_t h) {
  for (int32_t row = 0; row < h; ++row) {
    ArgbColor* d = ScanLine(dy + row) + dx;
    const ArgbColor* s = source.ScanLine(sy + row) + sx;
    // The mode is read per row from the source. Custom with no callback leaves the destination
    // untouched, and the callback receives MasterAlpha as its third argument.
    switch (source.DrawMode) {
      case DrawingMode::Opaque: std::copy(s, s + w, d); break;
      case DrawingMode::Blend: BlendRow(d, s, w, source.MasterAlpha); break;
      case DrawingMode::Custom:
        if (source.OnPixelCombine) {
          for (int32_t i = 0; i < w; ++i) source.OnPixelCombine(s[i], d[i], source.MasterAlpha);
        }
        break;
    }
  }
}

void Bitmap32::Draw(const IntRect& dstRect, const IntRect& srcRect, const Bitmap32& source) {
  if (Empty() || source.Empty() || dstRect.IsEmpty()) return;
  // Source rectangle limited to the source; an empty one draws nothing.
  IntRect sr{std::max(srcRect.Left, 0), std::max(srcRect.Top, 0), std::min(srcRect.Right, source.width_),
             std::min(srcRect.Bottom, source.height_)};
  if (sr.IsEmpty()) return;
  // Equal sizes take the plain copy path, so StretchFilter plays no part there.
  if (dstRect.Width() == sr.Width() && dstRect.Height() == sr.Height()) {
    Draw(dstRect.Left, dstRect.Top, sr, source);
    return;
  }
  // The visible part of the destination rectangle.
  const int32_t x1 = std::max(dstRect.Left, 0), y1 = std::max(dstRect.Top, 0);
  const int32_t x2 = std::min(dstRect.Right, width_), y2 = std::min(dstRect.Bottom, height_);
  if (x1 >= x2 || y1 >= y2) return;

  // The temporary bitmap carries the source's combining properties, so the DrawRows call below
  // combines it exactly as the source would be.
  Bitmap32 scaled(x2 - x1, y2 - y1);
  scaled.DrawMode = source.DrawMode;
  scaled.MasterAlpha = source.MasterAlpha;
  scaled.OnPixelCombine = source.OnPixelCombine;
  const double kx = double(sr.Width()) / dstRect.Width();
  const double ky = double(sr.Height()) / dstRect.Height();
  const bool nearest = source.StretchFilter == ResizeFilter::Nearest || source.StretchFilter == ResizeFilter::Draft;
  for (int32_t y = y1; y < y2; ++y) {
    ArgbColor* out = scaled.ScanLine(y - y1);
    // Pixel centres are mapped. Example: two source columns onto four gives kx = 0.5 and fx =
    // -0.25, 0.25, 0.75, 1.25, which nearest rounding turns into columns 0, 0, 1, 1.
    const double fy = (y - dstRect.Top + 0.5) * ky - 0.5 + sr.Top;
    for (int32_t x = x1; x < x2; ++x) {
      const double fx = (x - dstRect.Left + 0.5) * kx - 0.5 + sr.Left;
      if (nearest) {
        const int32_t ix = std::clamp(int32_t(std::floor(fx + 0.5)), sr.Left, sr.Right - 1);
        const int32_t iy = std::clamp(int32_t(std::floor(fy + 0.5)), sr.Top, sr.Bottom - 1);
        out[x - x1] = source.Pixel(ix, iy);
        continue;
      }
      // Bilinear over the four neighbours, edges clamped to the source rectangle.
      const double cx = std::clamp(fx, double(sr.Left), double(sr.Right - 1));
      const double cy = std::clamp(fy, double(sr.Top), double(sr.Bottom - 1));
      // Truncating equals flooring here because cx is never below sr.Left, which is at least 0.
      const int32_t ix = int32_t(cx), iy = int32_t(cy);
      // At the right or bottom edge the neighbour is the pixel itself, so its weight changes
      // nothing.
      const int32_t ix2 = std::min(ix + 1, sr.Right - 1), iy2 = std::min(iy + 1, sr.Bottom - 1);
      // The fractions are never negative, so adding a half and truncating
      // rounds them half up, as the stretched pictures always have.
      const uint32_t wx = uint32_t((cx - ix) * 256.0 + 0.5);  // NOLINT(bugprone-incorrect-roundings)
      const uint32_t wy = uint32_t((cy - iy) * 256.0 + 0.5);  // NOLINT(bugprone-incorrect-roundings)
      // Gives left + wx * (right - left) / 256. A fraction of 0.999 rounds wx to 256, which the
      // min keeps at a full weight on the right pixel.
      const ArgbColor top = BlendPixelWeighted(source.Pixel(ix2, iy), source.Pixel(ix, iy), std::min(wx, 256u));
      const ArgbColor bottom = BlendPixelWeighted(source.Pixel(ix2, iy2), source.Pixel(ix, iy2), std::min(wx, 256u));
      out[x - x1] = BlendPixelWeighted(bottom, top, std::min(wy, 256u));
    }
  }
  DrawRows(x1, y1, scaled, 0, 0, scaled.width_, scaled.height_);
  Changed();
}

void Bitmap32::PutPixel(int32_t x, int32_t y, ArgbColor c) {
  if (x >= 0 && y >= 0 && x < width_ && y < height_) Pixel(x, y) = c;
}

void Bitmap32::SplatPixel(float x, float y, ArgbColor c) {
  const float fx256 = x * 256.0f;
  const float fy256 = y * 256.0f;
  // Far outside (or not a number): nothing to draw, and lrintf must not overflow.
  constexpr float kLimit = 1.0e9f;
  // NaN fails every comparison, so negating the whole test rejects it as well.
  if (!(fx256 > -kLimit && fx256 < kLimit && fy256 > -kLimit && fy256 < kLimit)) return;
  // Fixed point in 1/256 pixel: x = 2.5 becomes 640.
  const int32_t X = int32_t(std::lrintf(fx256));
  const int32_t Y = int32_t(std::lrintf(fy256));
  SplatFixed(SplatTarget(*this), X, Y, c, SplatGammaTable());
}

void Bitmap32::ResetAlpha() {
  // Only alpha changes; colour channels are kept.
  for (ArgbColor& p : pixels_) p |= 0xFF000000u;
  Changed();
}

bool Bitmap32::IsOpaque() const {
  if (Empty()) return false;
  // AND of whole blocks, so the loop vectorises; a stop at the first block
  // with a lower alpha keeps a transparent layer's test short.
  constexpr size_t kBlock = 256;
  const ArgbColor* p = pixels_.data();
  const size_t n = pixels_.size();
  size_t i = 0;
  // Example: 300 pixels make one full block of 256, and the remaining 44 go through the tail loop.
  for (; i + kBlock <= n; i += kBlock) {
    ArgbColor all = 0xFFFFFFFFu;
    for (size_t k = 0; k < kBlock; ++k) all &= p[i + k];
    if ((all >> 24) != 255) return false;
  }
  ArgbColor all = 0xFFFFFFFFu;
  for (; i < n; ++i) all &= p[i];
  return (all >> 24) == 255;
}

void Bitmap32::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ArgbColor c) {
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width_);
  y2 = std::min(y2, height_);
  for (int32_t y = y1; y < y2; ++y) std::fill(ScanLine(y) + x1, ScanLine(y) + x2, c);
  // No notification when clipping left nothing to paint.
  if (x1 < x2 && y1 < y2) Changed();
}

void Bitmap32::FrameRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ArgbColor c) {
  if (x2 <= x1 || y2 <= y1) return;
  // Four one-pixel strips; the open update suppresses their four notifications in favour of the
  // single Changed after EndUpdate. In a frame one pixel tall or wide, the strips overlap.
  BeginUpdate();
  FillRect(x1, y1, x2, y1 + 1, c);
  FillRect(x1, y2 - 1, x2, y2, c);
  FillRect(x1, y1, x1 + 1, y2, c);
  FillRect(x2 - 1, y1, x2, y2, c);
  EndUpdate();
  Changed();
}

void Bitmap32::Changed() {
  // Nested BeginUpdate calls each need an EndUpdate before notifications resume.
  if (updateCount_ == 0 && OnChange) OnChange();
}

void Bitmap32List::Resize(int32_t n) {
  // Shrinking destroys the last bitmaps, while growing appends empty ones; the remaining bitmaps
  // keep their addresses.
  n = std::max(n, 0);
  while (Count() > n) items_.pop_back();
  while (Count() < n) Add();
}

}  // namespace plumavo
