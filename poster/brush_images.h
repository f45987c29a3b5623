// Brush frames at the size a larger picture stamps them. The brushes are our
// own drawings, so they are drawn again at that size by plumavo-brushes (the
// brush generator, a helper program beside the others) and kept in the
// user's cache folder; only where it cannot draw them (not installed, or the
// colour emoji font missing for a brush made from a glyph) are the library's
// frames enlarged with the Lanczos filter instead.
#pragma once

#include <cstdint>
#include <string>

#include "surface/bitmap32.h"

namespace plumavo {

// Brush `brush` (3..229) with frames of side `side`, stacked top to bottom;
// an empty bitmap when it cannot be made (the reason is in the log).
Bitmap32 EnlargedBrush(int32_t brush, int32_t side);

// The same, enlarged from the library's frames with the Lanczos filter.
Bitmap32 ResampledBrush(int32_t brush, int32_t side);

// Where the painter is looked for: $PLUMAVO_BRUSH_PAINTER when set (empty:
// none, every brush is resampled), else plumavo-brushes beside the running
// program, else in ../libexec/plumavo/ from there. Empty when not found.
std::string BrushPainterPath();

// The folder drawn brushes are kept in: $XDG_CACHE_HOME/plumavo/brushes, or
// ~/.cache/plumavo/brushes.
std::string BrushCacheFolder();

}  // namespace plumavo
