// Brush frames at the size a scaled picture stamps them: each frame of the
// library's brush enlarged with the Lanczos filter, its alpha taken along.
#pragma once

#include <cstdint>

#include "surface/bitmap32.h"

namespace plumavo {

// Brush `brush` (3..229) with frames of side `side`, stacked top to bottom;
// an empty bitmap when it cannot be made (the reason is in the log).
TBitmap32 EnlargedBrush(int32_t brush, int32_t side);

}  // namespace plumavo
