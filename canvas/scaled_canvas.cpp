#include "canvas/scaled_canvas.h"

#include <algorithm>
#include <cmath>

#include "render/ifs/scaled_renderer.h"  // ScaledLength

namespace plumavo {

namespace {

// The gradient is stretched this many rows at a time, so that the
// stretching's own scratch picture stays small.
constexpr int32_t kGradientRows = 64;

bool Enlarged(double scale) { return scale != 1.0; }

// Picture column x's column in a tile of `side` pixels enlarged `scale`
// times by repeating pixels: the grid's lines and dots grow to whole pixels.
int32_t NearestSourceIndex(int64_t x, double scale, int32_t side) {
  const auto i = int64_t(std::floor(double(x) / scale));
  return int32_t(((i % side) + side) % side);
}

}  // namespace

ScaledCanvas::ScaledCanvas(const Project& p, const CanvasState& canvas, double scale)
    : project_(p),
      canvas_(canvas),
      scale_(scale),
      width_(ScaledLength(p.Width, scale)),
      height_(ScaledLength(p.Height, scale)) {
  const Bitmap32& tile = canvas_.TextureBitmap;
  const bool textured = p.CanvasStyle >= kGridCanvas && !tile.Empty();
  if (textured && p.CanvasStyle != kGridCanvas && Enlarged(scale))
    textureRows_ = std::make_unique<ResampledRows>(tile, ScaledLength(tile.Width(), scale),
                                                   ScaledLength(tile.Height(), scale), true);
  const Bitmap32& back = p.BackgroundImage;
  if (!back.Empty()) {
    // Centred at 1x with a truncating division; its corner then goes where
    // every other point of the picture goes.
    const int32_t left = (p.Width - back.Width()) / 2, top = (p.Height - back.Height()) / 2;
    backLeft_ = int32_t(std::llround(left * scale));
    backTop_ = int32_t(std::llround(top * scale));
    backWidth_ = ScaledLength(back.Width(), scale);
    backHeight_ = ScaledLength(back.Height(), scale);
    if (Enlarged(scale)) backgroundRows_ = std::make_unique<ResampledRows>(back, backWidth_, backHeight_, false);
  }
}

ScaledCanvas::~ScaledCanvas() = default;

size_t ScaledCanvas::Bytes(const Project& p, const CanvasState& canvas, double scale) {
  size_t bytes =
      size_t(ScaledLength(p.Width, scale)) * sizeof(ArgbColor) + size_t{kGradientRows} * 4 * sizeof(ArgbColor);
  const Bitmap32& tile = canvas.TextureBitmap;
  if (p.CanvasStyle == kGradientCanvas)
    bytes += size_t(ScaledLength(p.Width, scale)) * kGradientRows * sizeof(ArgbColor);
  else if (p.CanvasStyle > kGridCanvas && !tile.Empty() && Enlarged(scale))
    bytes += ResampledRows::Bytes(tile.Width(), tile.Height(), ScaledLength(tile.Width(), scale));
  if (!p.BackgroundImage.Empty() && Enlarged(scale))
    bytes += ResampledRows::Bytes(p.BackgroundImage.Width(), p.BackgroundImage.Height(),
                                  ScaledLength(p.BackgroundImage.Width(), scale));
  return bytes;
}

bool ScaledCanvas::PaintBand(int32_t top, Bitmap32& band) {
  if (band.Empty()) return true;
  const Project& p = project_;
  if (p.CanvasStyle == kSolidCanvas || p.CanvasStyle == kGradientCanvas)
    PaintFill(top, band);
  else if (!PaintTexture(top, band))
    return false;
  return p.BackgroundImage.Empty() || PaintBackground(top, band);
}

void ScaledCanvas::PaintFill(int32_t top, Bitmap32& band) {
  const Project& p = project_;
  if (p.CanvasStyle == kSolidCanvas) {
    band.Clear(Color32(p.CanvasColor));
    return;
  }
  // The stretch of the whole picture, shifted up so that only these rows are
  // worked out: each pixel's place in the pattern is the whole picture's.
  Bitmap32 pattern(canvas_.GradientBitmap);
  pattern.DrawMode = DrawingMode::Opaque;
  pattern.StretchFilter = ResizeFilter::Linear;
  Bitmap32 rows(width_, std::min(kGradientRows, band.Height()));
  for (int32_t y = 0; y < band.Height(); y += rows.Height()) {
    const int32_t n = std::min(rows.Height(), band.Height() - y);
    const int32_t shift = top + y;
    rows.Draw(IntRect{0, -shift, width_, height_ - shift}, pattern.BoundsRect(), pattern);
    for (int32_t r = 0; r < n; ++r) std::copy_n(rows.ScanLine(r), width_, band.ScanLine(y + r));
  }
}

bool ScaledCanvas::PaintTexture(int32_t top, Bitmap32& band) {
  const Bitmap32& tile = canvas_.TextureBitmap;
  if (tile.Empty()) return true;  // as the window leaves it: nothing drawn
  const int32_t tw = tile.Width(), th = tile.Height();
  if (!Enlarged(scale_) || project_.CanvasStyle == kGridCanvas) {
    // Tiles from the top left; the grid's pixels repeated to whole pixels.
    std::vector<int32_t> columns(static_cast<size_t>(width_));
    for (int32_t x = 0; x < width_; ++x) columns[size_t(x)] = NearestSourceIndex(x, scale_, tw);
    for (int32_t y = 0; y < band.Height(); ++y) {
      const ArgbColor* src = tile.ScanLine(NearestSourceIndex(int64_t(top) + y, scale_, th));
      ArgbColor* out = band.ScanLine(y);
      for (int32_t x = 0; x < width_; ++x) out[x] = src[columns[size_t(x)]];
    }
    return true;
  }
  const int32_t period = ScaledLength(tw, scale_);
  std::vector<ArgbColor> tileRow(static_cast<size_t>(period));
  for (int32_t y = 0; y < band.Height(); ++y) {
    if (!textureRows_->Read(int64_t(top) + y, 1, tileRow.data(), period)) {
      error_ = textureRows_->Error();
      return false;
    }
    ArgbColor* out = band.ScanLine(y);
    for (int32_t x = 0; x < width_; x += period) std::copy_n(tileRow.data(), std::min(period, width_ - x), out + x);
  }
  return true;
}

bool ScaledCanvas::PaintBackground(int32_t top, Bitmap32& band) {
  const Bitmap32& back = project_.BackgroundImage;
  const int32_t y0 = std::max(top, backTop_), y1 = std::min(top + band.Height(), backTop_ + backHeight_);
  const int32_t x0 = std::max(0, backLeft_), x1 = std::min(width_, backLeft_ + backWidth_);
  if (y0 >= y1 || x0 >= x1) return true;
  if (!Enlarged(scale_)) {
    for (int32_t y = y0; y < y1; ++y)
      std::copy_n(back.ScanLine(y - backTop_) + (x0 - backLeft_), x1 - x0, band.ScanLine(y - top) + x0);
    return true;
  }
  std::vector<ArgbColor> backRow(static_cast<size_t>(backWidth_));
  for (int32_t y = y0; y < y1; ++y) {
    if (!backgroundRows_->Read(y - backTop_, 1, backRow.data(), backWidth_)) {
      error_ = backgroundRows_->Error();
      return false;
    }
    std::copy_n(backRow.data() + (x0 - backLeft_), x1 - x0, band.ScanLine(y - top) + x0);
  }
  return true;
}

}  // namespace plumavo
