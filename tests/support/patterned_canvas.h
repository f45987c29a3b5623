// A canvas whose pixels all differ, so that every blend mode shows a
// difference when something is drawn over it.
#pragma once

#include <cstdint>

#include "surface/bitmap32.h"

namespace plumavo::test {

inline Bitmap32 Patterned(int32_t w, int32_t h) {
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.Pixel(x, y) = Color32(uint8_t(x * 7 + y), uint8_t(y * 5 + 40), uint8_t((x ^ y) * 3 + 90));
  return b;
}

}  // namespace plumavo::test
