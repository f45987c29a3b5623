// The one raster class of the program: 32-bit ARGB pixels in one contiguous
// array, row by row from the top, with the program's exact blending arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace plumavo {

// 0x00BBGGRR, red in the low byte. A negative value names a system colour.
using BgrColor = int32_t;
// 0xAARRGGBB, alpha in the top byte.
using ArgbColor = uint32_t;

enum class DrawingMode : uint8_t { Opaque = 0, Blend = 1, Custom = 2 };
enum class CombiningMode : uint8_t { Blend = 0, Merge = 1 };
enum class ResizeFilter : uint8_t { Nearest, Draft, Linear, Cosine, Spline, Lanczos, Mitchell };

// Combines source pixel F into destination pixel B; only the low byte of M
// (the master alpha) is significant.
using PixelCombineFunction = void (*)(ArgbColor F, ArgbColor& B, ArgbColor M);

struct IntRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const IntRect&, const IntRect&) = default;
};

inline constexpr ArgbColor Color32(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
  return (ArgbColor(a) << 24) | (ArgbColor(r) << 16) | (ArgbColor(g) << 8) | ArgbColor(b);
}

// Resolves system colours (negative values) through SystemColorTable, then swaps
// red and blue and sets alpha 255.
ArgbColor Color32(BgrColor c);

// The inverse for plain colours: drops alpha, swaps red and blue back.
inline constexpr BgrColor WinColor(ArgbColor c) {
  return BgrColor(((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu));
}

// Sets the n pixels from p on to c. For a whole bitmap this is the C
// library's fill of 32-bit units, which stores whole cache lines without
// reading them first; a loop of vector stores reads every line in before
// overwriting it, and took twice as long on a layer of 480 x 360.
void FillPixels(ArgbColor* p, size_t n, ArgbColor c);

inline constexpr ArgbColor SetAlpha(ArgbColor c, int a) {
  const ArgbColor clamped = a < 0 ? 0u : (a > 255 ? 255u : ArgbColor(a));
  return (c & 0x00FFFFFFu) | (clamped << 24);
}

inline constexpr uint8_t AlphaComponent(ArgbColor c) { return uint8_t(c >> 24); }
inline constexpr uint8_t RedComponent(ArgbColor c) { return uint8_t(c >> 16); }
inline constexpr uint8_t GreenComponent(ArgbColor c) { return uint8_t(c >> 8); }
inline constexpr uint8_t BlueComponent(ArgbColor c) { return uint8_t(c); }

// Platform colours for negative BgrColor values, indexed by the low byte. The
// widget layer fills it from the palette at start-up; the defaults are the
// classic light desktop colours so the core works without a window system.
struct SystemColorTable {
  static ArgbColor Get(int index);
  static void Set(int index, ArgbColor c);
};

// One channel-wise weighted mix used by DrawingMode::Blend and SplatPixel, all four
// channels alpha included: b + W*(f-b)/256, rounded. W in 0..255.
inline ArgbColor BlendPixelWeighted(ArgbColor f, ArgbColor b, uint32_t w) {
  // Two channels per 32-bit lane: (256*b + w*(f-b) + 128) >> 8 done as
  // ((256-w)*b + w*f + 128) >> 8, which is the same integer for 0 <= w <= 256.
  const uint32_t iw = 256 - w;
  const uint32_t rb = ((((f & 0x00FF00FFu) * w) + ((b & 0x00FF00FFu) * iw) + 0x00800080u) >> 8) & 0x00FF00FFu;
  const uint32_t ag = ((((f >> 8) & 0x00FF00FFu) * w) + (((b >> 8) & 0x00FF00FFu) * iw) + 0x00800080u) & 0xFF00FF00u;
  return rb | ag;
}

class Bitmap32 {
 public:
  Bitmap32() = default;
  Bitmap32(int32_t w, int32_t h) { SetSize(w, h); }
  // Copies size, pixels and the drawing properties (not OnChange).
  Bitmap32(const Bitmap32& other);
  Bitmap32& operator=(const Bitmap32& other);
  Bitmap32(Bitmap32&&) noexcept = default;
  Bitmap32& operator=(Bitmap32&&) noexcept = default;

  // Drawing properties of this bitmap when it is the source of Draw.
  DrawingMode DrawMode = DrawingMode::Opaque;
  CombiningMode CombineMode = CombiningMode::Blend;
  uint8_t MasterAlpha = 255;
  ArgbColor OuterColor = 0;
  ResizeFilter StretchFilter = ResizeFilter::Nearest;
  PixelCombineFunction OnPixelCombine = nullptr;
  std::function<void()> OnChange;
  std::function<void()> OnResize;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  IntRect BoundsRect() const { return {0, 0, width_, height_}; }
  // Negative sizes count as 0. Pixel contents are undefined after a resize
  // that changes the size; the same size keeps them.
  void SetSize(int32_t w, int32_t h);

  ArgbColor* Bits() { return pixels_.data(); }
  const ArgbColor* Bits() const { return pixels_.data(); }
  ArgbColor* ScanLine(int32_t y) { return pixels_.data() + size_t(y) * size_t(width_); }
  const ArgbColor* ScanLine(int32_t y) const { return pixels_.data() + size_t(y) * size_t(width_); }
  ArgbColor Pixel(int32_t x, int32_t y) const { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  ArgbColor& Pixel(int32_t x, int32_t y) { return pixels_[size_t(y) * size_t(width_) + size_t(x)]; }
  // Out-of-range reads give OuterColor.
  ArgbColor PixelS(int32_t x, int32_t y) const;

  void Clear(ArgbColor c);
  // Size, all four channels of every pixel, DrawMode, MasterAlpha, OuterColor
  // and StretchFilter; not CombineMode nor OnPixelCombine.
  void Assign(const Bitmap32& source);

  // Draws source (or its srcRect) with the source's DrawMode, MasterAlpha and
  // OnPixelCombine, top-left at (x, y), clipped to this bitmap.
  void Draw(int32_t x, int32_t y, const Bitmap32& source);
  void Draw(int32_t x, int32_t y, const IntRect& srcRect, const Bitmap32& source);
  // Stretches srcRect of source onto dstRect with the source's StretchFilter
  // (nearest for ResizeFilter::Nearest/ResizeFilter::Draft, bilinear for the others), then combines
  // with the source's draw mode.
  void Draw(const IntRect& dstRect, const IntRect& srcRect, const Bitmap32& source);

  void PutPixel(int32_t x, int32_t y, ArgbColor c);
  // Antialiased plot over up to four pixels with gamma-shaped weights.
  void SplatPixel(float x, float y, ArgbColor c);
  void ResetAlpha();
  // True when every pixel has alpha 255 (an empty bitmap is not opaque).
  bool IsOpaque() const;
  // Inclusive-exclusive rectangles, clipped.
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ArgbColor c);
  void FrameRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, ArgbColor c);

  void BeginUpdate() { ++updateCount_; }
  void EndUpdate() {
    if (updateCount_ > 0) --updateCount_;
  }
  int UpdateCount() const { return updateCount_; }
  // Sends OnChange unless an update is in progress.
  void Changed();

 private:
  void DrawRows(int32_t dx, int32_t dy, const Bitmap32& source, int32_t sx, int32_t sy, int32_t w, int32_t h);

  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<ArgbColor> pixels_;
  int updateCount_ = 0;
};

// The gamma curve used by SplatPixel: G[i] = Round(255 * (i/255)^0.7).
const uint8_t* SplatGammaTable();

class Bitmap32List {
 public:
  int32_t Count() const { return int32_t(items_.size()); }
  Bitmap32& Add() { return *items_.emplace_back(std::make_unique<Bitmap32>()); }
  void Clear() { items_.clear(); }
  void Resize(int32_t n);
  Bitmap32& operator[](int32_t i) { return *items_[size_t(i)]; }
  const Bitmap32& operator[](int32_t i) const { return *items_[size_t(i)]; }
  Bitmap32& Bitmaps(int32_t i) { return *items_[size_t(i)]; }

 private:
  // Bitmaps keep their address when the list grows.
  std::vector<std::unique_ptr<Bitmap32>> items_;
};

}  // namespace plumavo
