#include "poster/brush_images.h"

#include <algorithm>

#include "media/resample.h"
#include "render/brushes/brush_library.h"
#include "render/brushes/brush_tables.h"

namespace plumavo {

TBitmap32 EnlargedBrush(int32_t brush, int32_t side) {
  if (!IsImageBrush(brush) || side < 1) return {};
  const TBitmap32& own = BrushList()[brush + 1];
  const int32_t w = own.Width();
  if (w <= 0 || own.Height() < w) return {};
  const int32_t frames = own.Height() / w;
  TBitmap32 out(side, side * frames);
  TBitmap32 frame(w, w), big;
  for (int32_t f = 0; f < frames; ++f) {
    for (int32_t y = 0; y < w; ++y) std::copy_n(own.ScanLine(f * w + y), w, frame.ScanLine(y));
    if (!ResampleImage(frame, side, side, ResampleAlpha::Straight, big)) return {};
    for (int32_t y = 0; y < side; ++y) std::copy_n(big.ScanLine(y), side, out.ScanLine(f * side + y));
  }
  return out;
}

}  // namespace plumavo
