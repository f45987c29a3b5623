// The square of an antialiased dot: its K x K splats onto a cleared
// (K + 1) x (K + 1) square (room for the splats' spill), built pixel by pixel
// instead of splat by splat. The renderer builds the squares of its dots
// with it, and the dot-square kernels build a 3-pixel dot's square in
// registers and blend it from there; each kernel set compiles its own copy
// (see blend_formulas.h).
#pragma once

#include <cstdint>

#include "render/blend/blend_formulas.h"
#include "surface/splat.h"

namespace plumavo::blend {
inline namespace PLUMAVO_KERNEL_SET {

// Whether a dot of side K (1 to 3) whose splats sit at the fixed-point
// positions X[0 .. K-1], Y[0 .. K-1] has the regular square below: the K
// positions of each axis exactly 256 apart from a first one in 0..255. Then
// every splat has the same four weights. A negative fraction, one rounding
// to 256, or float rounding of fraction + d nudging one splat by a 256th
// breaks the pattern; such a dot is splatted one splat at a time.
inline bool RegularDot(const int32_t* X, const int32_t* Y, int32_t K) {
  if (X[0] < 0 || X[0] > 255 || Y[0] < 0 || Y[0] > 255) return false;
  for (int32_t d = 1; d < K; ++d)
    if (X[d] != X[0] + 256 * d || Y[d] != Y[0] + 256 * d) return false;
  return true;
}

#if PLUMAVO_BLEND_SSE2
// The pixels of a regular dot's square, at first fractions fx, fy (0..255),
// colour c and the gamma table's lanes. Square pixel (i, j) receives, in splat order,
// w11 from splat (i-1, j-1), w10 from (i-1, j), w01 from (i, j-1) and w00
// from (i, j), where those splats exist. So the nine kinds of pixel (first,
// inner or last column, times the same for rows) each get one chain of
// blends onto 0, and the result equals splatting one by one. The chains run
// two pixels at a time in eight 16-bit lanes.
class DotSquareKinds {
 public:
  [[gnu::always_inline]] DotSquareKinds(uint32_t fx, uint32_t fy, ArgbColor c, const SplatGammaLanes& gamma) {
    const uint32_t A = c >> 24;
    const __m128i C = _mm_unpacklo_epi8(_mm_set1_epi32(int32_t(c)), _mm_setzero_si128());
    // The four weights (A gx gy) div 65536 in lanes w00, w10, w11, w01: A gx
    // fits 16 bits, and the high half of its product with gy is the quotient.
    const __m128i gx = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(gamma.x[fx & 255u]));
    const __m128i gy = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(gamma.y[fy & 255u]));
    const __m128i W = _mm_mulhi_epu16(_mm_mullo_epi16(gx, _mm_set1_epi16(int16_t(A))), gy);
    // Each weight's factor and term worked out once (see SplatTerms), so a
    // splat is then a multiply, an add and a shift. The weights four lanes
    // each, two to a register: w00 | w10 and w11 | w01.
    first_ = SplatTermsOf(_mm_unpacklo_epi64(_mm_shufflelo_epi16(W, 0x00), _mm_shufflelo_epi16(W, 0x55)), C);
    second_ = SplatTermsOf(_mm_unpacklo_epi64(_mm_shufflelo_epi16(W, 0xAA), _mm_shufflelo_epi16(W, 0xFF)), C);
    // kinds[cx][cy], per axis 0: first (only the splat starting there),
    // 1: inner (both), 2: last (only the splat before). Onto 0 a splat is its
    // term alone.
    p1_ = _mm_srli_epi16(Halves<0, 1>(second_, first_).t, 8);  // v11, v10: kinds 22, 20
    p2_ = _mm_srli_epi16(Halves<1, 0>(second_, first_).t, 8);  // v01, v00: kinds 02, 00
  }

  // The pixels of a 4 x 4 square (a 3-pixel dot's) in 16-bit lanes, as the
  // wide blends take two rows of four: lanes[0], lanes[1] hold the first
  // two pixels of rows 0 and 1 (k00 k10, k01 k11), lanes[2], lanes[3] their
  // last two (k10 k20, k11 k21); rows 2 and 3 are lanes[1], lanes[4]
  // (k02 k12) and lanes[3], lanes[5] (k12 k22). Each channel is at most 255,
  // so these are exactly the bytes of Rows widened, without the packing
  // into bytes and the widening back.
  void LanesOfFour(__m128i lanes[6]) const {
    __m128i s2a, s2b, k11;
    Inner(s2a, s2b, k11);
    lanes[0] = Pick<1>(p2_, s2a);             // k00 k10
    lanes[1] = Pick<1>(s2a, k11);             // k01 k11
    lanes[2] = Pick<2>(s2a, p1_);             // k10 k20
    lanes[3] = _mm_unpacklo_epi64(k11, s2b);  // k11 k21
    lanes[4] = Pick<2>(p2_, s2b);             // k02 k12
    lanes[5] = Pick<1>(s2b, p1_);             // k12 k22
  }

  // The corner kinds as pixels: k22, k20, k02, k00.
  __m128i Corners() const { return _mm_packus_epi16(p1_, p2_); }

  // The rows of a square of side three or more, each as (first, inner,
  // inner, last) pixel: the first row, any inner one, the last.
  void Rows(__m128i rows[3]) const {
    const __m128 a4 = _mm_castsi128_ps(Corners());  // k22 k20 k02 k00
    __m128i s2a, s2b, k11;
    Inner(s2a, s2b, k11);
    const __m128 b4 = _mm_castsi128_ps(_mm_packus_epi16(s2a, s2b));                  // k10 k01 k21 k12
    const __m128 c4 = _mm_castsi128_ps(_mm_packus_epi16(k11, _mm_setzero_si128()));  // k11
    rows[0] =
        _mm_shuffle_epi32(_mm_castps_si128(_mm_shuffle_ps(a4, b4, _MM_SHUFFLE(0, 0, 1, 3))), _MM_SHUFFLE(1, 3, 2, 0));
    rows[1] =
        _mm_shuffle_epi32(_mm_castps_si128(_mm_shuffle_ps(b4, c4, _MM_SHUFFLE(0, 0, 2, 1))), _MM_SHUFFLE(1, 3, 2, 0));
    rows[2] =
        _mm_shuffle_epi32(_mm_castps_si128(_mm_shuffle_ps(a4, b4, _MM_SHUFFLE(3, 3, 0, 2))), _MM_SHUFFLE(1, 3, 2, 0));
  }

 private:
  // The kinds other than the corners, two to a register: s2a = k10 k01,
  // s2b = k21 k12, and k11 in the low half of k11.
  void Inner(__m128i& s2a, __m128i& s2b, __m128i& k11) const {
    const SplatTerms both00 = Halves<0, 0>(first_, first_);
    s2a = SplatWith(Pick<1>(p1_, p2_), both00);  // v10 v01, then w00
    s2b = SplatWith(_mm_unpacklo_epi64(p1_, p1_), Halves<1, 1>(first_, second_));
    k11 = SplatWith(SplatWith(s2b, Halves<1, 1>(second_, second_)), both00);
  }

  // Half Imm & 1 of `low` and half Imm >> 1 of `high`.
  template <int Imm>
  static __m128i Pick(__m128i low, __m128i high) {
    return _mm_castpd_si128(_mm_shuffle_pd(_mm_castsi128_pd(low), _mm_castsi128_pd(high), Imm));
  }

  // Half LowHalf of `low` and half HighHalf of `high`, factor and term alike.
  template <int LowHalf, int HighHalf>
  static SplatTerms Halves(const SplatTerms& low, const SplatTerms& high) {
    return {Pick<LowHalf | HighHalf << 1>(low.f, high.f), Pick<LowHalf | HighHalf << 1>(low.t, high.t)};
  }

  SplatTerms first_, second_;
  __m128i p1_, p2_;
};
#endif

}  // namespace PLUMAVO_KERNEL_SET
}  // namespace plumavo::blend
