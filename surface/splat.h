// The sub-pixel plot: a colour spread over the four pixels around a point
// given in fixed point (8 fraction bits), weighted by the gamma table. The
// one implementation behind Bitmap32::SplatPixel and the renderer's dots.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "surface/bitmap32.h"

namespace plumavo {

// Pixels a splat may write: a width x height block of rows, of which only
// rows lo .. hi - 1 (a stripe of a layer shared by two threads).
struct SplatTarget {
  ArgbColor* bits;
  int32_t width, height;
  int64_t limitX, limitY;  // width * 256, height * 256
  int32_t lo, hi;
  SplatTarget(ArgbColor* b, int32_t w, int32_t h)
      : bits(b), width(w), height(h), limitX(int64_t(w) * 256), limitY(int64_t(h) * 256), lo(0), hi(h) {}
  explicit SplatTarget(Bitmap32& b) : SplatTarget(b.Bits(), b.Width(), b.Height()) {}
};

// SplatGammaTable's values G laid out for the four weights of a splat, in the
// lanes w00, w10, w11, w01 (see SplatWeightsAt): for a fraction f, x[f] holds
// G[255 - f], G[f], G[f], G[255 - f] and y[f] holds G[255 - f], G[255 - f],
// G[f], G[f]. The wide dot code loads each in one go, where gathering four
// table bytes into lanes was a fifth of a blend-mode dot's instructions.
struct SplatGammaLanes {
  alignas(8) uint16_t x[256][4];
  alignas(8) uint16_t y[256][4];
};
const SplatGammaLanes& SplatGammaLanesTable();

// One of the four: weight 0 leaves the pixel, 255 replaces it.
inline void SplatOne(ArgbColor& b, ArgbColor c, uint32_t w) {
  if (w == 0) return;
  b = w == 255 ? c : BlendPixelWeighted(c, b, w);
}

// The four weights of a splat at fraction (fx, fy) with alpha A.
struct SplatWeights {
  uint32_t w00, w10, w11, w01;
};
inline SplatWeights SplatWeightsAt(uint32_t fx, uint32_t fy, uint32_t A, const uint8_t* G) {
  return {(A * G[255 - fx] * G[255 - fy]) >> 16, (A * G[fx] * G[255 - fy]) >> 16, (A * G[fx] * G[fy]) >> 16,
          (A * G[255 - fx] * G[fy]) >> 16};
}
// The largest weight SplatWeightsAt gives, with A and both gamma values 255.
// So a splat's weight never is the full 255 that SplatOne takes as c itself,
// and the wide forms below need only the mix.
inline constexpr uint32_t kMaxSplatWeight = (255u * 255u * 255u) >> 16;
static_assert(kMaxSplatWeight < 255);

#if defined(__SSE2__)
// SplatOne on two pixels in eight 16-bit lanes, weight w (at most
// kMaxSplatWeight) per lane and colour C widened: the mix
// ((256 - w) b + w c + 128) div 256 (at most 256 * 255 + 128, so it fits),
// which leaves b as it is for w = 0. Its two parts depend on the weight
// alone: the factor f = 256 - w for b and the term t = w C + 128, so a
// weight used for several mixes works them out once.
//
// These are always inlined: the AVX2 dot kernels use them too, and an
// out-of-line copy compiled there could be the one the linker keeps for
// every caller, on processors without AVX2 as well.
struct SplatTerms {
  __m128i f, t;
};
[[gnu::always_inline]] inline SplatTerms SplatTermsOf(__m128i w, __m128i C) {
  return {_mm_sub_epi16(_mm_set1_epi16(256), w), _mm_add_epi16(_mm_mullo_epi16(w, C), _mm_set1_epi16(128))};
}
[[gnu::always_inline]] inline __m128i SplatWith(__m128i b, const SplatTerms& w) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(w.f, b), w.t), 8);
}
[[gnu::always_inline]] inline __m128i SplatLanes(__m128i b, __m128i w, __m128i C) {
  return SplatWith(b, SplatTermsOf(w, C));
}
#endif

// The splat pixel by pixel, in the order top-left, top-right, bottom-right,
// bottom-left, each clipped on its own. The reference for the wide path.
inline void SplatFixedScalar(const SplatTarget& t, int32_t X, int32_t Y, ArgbColor c, const uint8_t* G) {
  if (X < -256 || X >= t.limitX || Y < -256 || Y >= t.limitY) return;
  const int32_t px = X >> 8, py = Y >> 8;
  const SplatWeights w = SplatWeightsAt(uint32_t(X & 255), uint32_t(Y & 255), c >> 24, G);
  const bool x0In = px >= 0, x1In = px + 1 < t.width;
  const bool y0In = py >= t.lo && py < t.hi, y1In = py + 1 >= t.lo && py + 1 < t.hi;
  if (y0In) {
    ArgbColor* row = t.bits + size_t(py) * size_t(t.width);
    if (x0In) SplatOne(row[px], c, w.w00);
    if (x1In) SplatOne(row[px + 1], c, w.w10);
  }
  if (y1In) {
    ArgbColor* row = t.bits + size_t(py + 1) * size_t(t.width);
    if (x1In) SplatOne(row[px + 1], c, w.w11);
    if (x0In) SplatOne(row[px], c, w.w01);
  }
}

// The splat at fixed point (X, Y). When all four pixels are inside, they are
// mixed at once in 16-bit lanes; they are distinct pixels, so their order
// does not matter and the result equals SplatFixedScalar.
[[gnu::always_inline]] inline void SplatFixed(const SplatTarget& t, int32_t X, int32_t Y, ArgbColor c,
                                              const uint8_t* G) {
#if defined(__SSE2__)
  if (X >= 0 && X < t.limitX - 256 && Y >= int64_t(t.lo) * 256 && Y < int64_t(t.hi - 1) * 256) {
    const uint32_t fx = uint32_t(X & 255), fy = uint32_t(Y & 255);
    ArgbColor* row0 = t.bits + size_t(Y >> 8) * size_t(t.width) + size_t(X >> 8);
    ArgbColor* row1 = row0 + t.width;
    const __m128i z = _mm_setzero_si128();
    const __m128i C = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(c)), z);
    const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0)), z);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1)), z);
    // The weights as SplatWeightsAt makes them, in lanes: A gx fits 16 bits,
    // and the high half of its product with gy is (A gx gy) div 65536. gx is
    // G[255 - fx] in the left pixel's lanes and G[fx] in the right one's.
    const auto spread = [](uint32_t left, uint32_t right) {
      const __m128i v = _mm_cvtsi32_si128(int32_t(left | right << 16));
      const __m128i twice = _mm_unpacklo_epi16(v, v);
      return _mm_unpacklo_epi32(twice, twice);
    };
    const __m128i gx = _mm_mullo_epi16(spread(G[255 - fx], G[fx]), _mm_set1_epi16(int16_t(c >> 24)));
    const __m128i wTop = _mm_mulhi_epu16(gx, _mm_set1_epi16(int16_t(G[255 - fy])));
    const __m128i wBottom = _mm_mulhi_epu16(gx, _mm_set1_epi16(int16_t(G[fy])));
    const __m128i r = _mm_packus_epi16(SplatLanes(top, wTop, C), SplatLanes(bottom, wBottom, C));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row0), r);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row1), _mm_unpackhi_epi64(r, r));
    return;
  }
#endif
  SplatFixedScalar(t, X, Y, c, G);
}

}  // namespace plumavo
