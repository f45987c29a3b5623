// The lane operations the blend formulas are written on: sixteen-bit lanes
// (V16, two pixels, and with AVX2 V16x2, four) for the per-channel modes, and
// single-precision lanes (four or eight pixels) for the HSL modes. Each name
// stands for the same operation on either width, so a formula is written once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#define PLUMAVO_BLEND_SSE2 1
#endif
#if defined(__AVX2__)
#include <immintrin.h>
#endif

// The kernels are compiled once for the baseline processor, once more in
// stamp_wide.cpp for AVX2 and, for the modes with a sixteen-lane form, in
// stamp_wide512.cpp for AVX-512; each compilation keeps its inline code in
// its own namespace, so the linker can never take one's copy for another's.
#ifndef PLUMAVO_KERNEL_SET
#define PLUMAVO_KERNEL_SET baseline
#endif

namespace plumavo::blend {
inline namespace PLUMAVO_KERNEL_SET {

#if PLUMAVO_BLEND_SSE2
// Sixteen-bit lane operations under one name for both register widths, so
// each formula below is written once: V16 holds two pixels, and with AVX2 a
// V16x2 holds four.
using V16 = __m128i;
template <class V>
V Splat16(int v);
template <>
inline V16 Splat16<V16>(int v) {
  return _mm_set1_epi16(int16_t(v));
}
inline V16 Add16(V16 a, V16 b) { return _mm_add_epi16(a, b); }
inline V16 Sub16(V16 a, V16 b) { return _mm_sub_epi16(a, b); }
inline V16 SubSat16(V16 a, V16 b) { return _mm_subs_epu16(a, b); }
inline V16 MulLow16(V16 a, V16 b) { return _mm_mullo_epi16(a, b); }
inline V16 MulHigh16(V16 a, V16 b) { return _mm_mulhi_epi16(a, b); }
inline V16 MulHighUnsigned16(V16 a, V16 b) { return _mm_mulhi_epu16(a, b); }
inline V16 Max16(V16 a, V16 b) { return _mm_max_epi16(a, b); }
inline V16 Min16(V16 a, V16 b) { return _mm_min_epi16(a, b); }
inline V16 Greater16(V16 a, V16 b) { return _mm_cmpgt_epi16(a, b); }
inline V16 And(V16 a, V16 b) { return _mm_and_si128(a, b); }
inline V16 Or(V16 a, V16 b) { return _mm_or_si128(a, b); }
inline V16 AndNot(V16 mask, V16 a) { return _mm_andnot_si128(mask, a); }
template <int N>
inline V16 ShiftRight16(V16 a) {
  return _mm_srli_epi16(a, N);
}
template <int N>
inline V16 ShiftLeft16(V16 a) {
  return _mm_slli_epi16(a, N);
}
// Each pixel's alpha in all four of its lanes.
inline V16 EachPixelsAlpha(V16 a) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, 0xFF), 0xFF); }
// All ones in lane `lane` of each pixel (blue 0, green 1, red 2, alpha 3).
template <class V>
V PixelLaneMask(int lane);
template <>
inline V16 PixelLaneMask<V16>(int lane) {
  const int16_t m[4] = {int16_t(lane == 0 ? -1 : 0), int16_t(lane == 1 ? -1 : 0), int16_t(lane == 2 ? -1 : 0),
                        int16_t(lane == 3 ? -1 : 0)};
  return _mm_set_epi16(m[3], m[2], m[1], m[0], m[3], m[2], m[1], m[0]);
}

#if defined(__AVX2__)
using V16x2 = __m256i;
template <>
inline V16x2 Splat16<V16x2>(int v) {
  return _mm256_set1_epi16(int16_t(v));
}
inline V16x2 Add16(V16x2 a, V16x2 b) { return _mm256_add_epi16(a, b); }
inline V16x2 Sub16(V16x2 a, V16x2 b) { return _mm256_sub_epi16(a, b); }
inline V16x2 SubSat16(V16x2 a, V16x2 b) { return _mm256_subs_epu16(a, b); }
inline V16x2 MulLow16(V16x2 a, V16x2 b) { return _mm256_mullo_epi16(a, b); }
inline V16x2 MulHigh16(V16x2 a, V16x2 b) { return _mm256_mulhi_epi16(a, b); }
inline V16x2 MulHighUnsigned16(V16x2 a, V16x2 b) { return _mm256_mulhi_epu16(a, b); }
inline V16x2 Max16(V16x2 a, V16x2 b) { return _mm256_max_epi16(a, b); }
inline V16x2 Min16(V16x2 a, V16x2 b) { return _mm256_min_epi16(a, b); }
inline V16x2 Greater16(V16x2 a, V16x2 b) { return _mm256_cmpgt_epi16(a, b); }
inline V16x2 And(V16x2 a, V16x2 b) { return _mm256_and_si256(a, b); }
inline V16x2 Or(V16x2 a, V16x2 b) { return _mm256_or_si256(a, b); }
inline V16x2 AndNot(V16x2 mask, V16x2 a) { return _mm256_andnot_si256(mask, a); }
template <int N>
inline V16x2 ShiftRight16(V16x2 a) {
  return _mm256_srli_epi16(a, N);
}
template <int N>
inline V16x2 ShiftLeft16(V16x2 a) {
  return _mm256_slli_epi16(a, N);
}
inline V16x2 EachPixelsAlpha(V16x2 a) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, 0xFF), 0xFF); }
template <>
inline V16x2 PixelLaneMask<V16x2>(int lane) {
  const V16 half = PixelLaneMask<V16>(lane);
  return _mm256_set_m128i(half, half);
}
#endif

// (a * b) div 2^n for lane values whose product stays below 65536.
template <int N, class V>
inline V MulShift(V a, V b) {
  return ShiftRight16<N>(MulLow16(a, b));
}
template <class V>
inline V Inv(V a) {
  return Sub16(Splat16<V>(255), a);
}
template <class V>
inline V Select(V mask, V yes, V no) {
  return Or(And(mask, yes), AndNot(mask, no));
}
#endif

#if PLUMAVO_BLEND_SSE2
// Single-precision lane operations under one name for both register widths
// (four pixels in an F4, eight in an F8), so that the HSL formulas below are
// written once for W = 4 and W = 8 lanes. (The widths are numbers: a
// register type as a template argument would lose its attributes.)
using F4 = __m128;
template <int W>
struct FloatLanes;
template <>
struct FloatLanes<4> {
  using Float = __m128;
  using Int = __m128i;
};
template <int W>
using FloatOf = typename FloatLanes<W>::Float;
template <int W>
using IntOf = typename FloatLanes<W>::Int;

template <int W>
FloatOf<W> SplatF(float v);
template <>
inline F4 SplatF<4>(float v) {
  return _mm_set1_ps(v);
}
template <int W>
FloatOf<W> LoadF(const float* p);
template <>
inline F4 LoadF<4>(const float* p) {
  return _mm_loadu_ps(p);
}
inline F4 AddF(F4 a, F4 b) { return _mm_add_ps(a, b); }
inline F4 SubF(F4 a, F4 b) { return _mm_sub_ps(a, b); }
inline F4 MulF(F4 a, F4 b) { return _mm_mul_ps(a, b); }
inline F4 DivF(F4 a, F4 b) { return _mm_div_ps(a, b); }
inline F4 MaxF(F4 a, F4 b) { return _mm_max_ps(a, b); }
inline F4 MinF(F4 a, F4 b) { return _mm_min_ps(a, b); }
inline F4 EqualF(F4 a, F4 b) { return _mm_cmpeq_ps(a, b); }
inline F4 LessF(F4 a, F4 b) { return _mm_cmplt_ps(a, b); }
inline F4 LessOrEqualF(F4 a, F4 b) { return _mm_cmple_ps(a, b); }
inline F4 GreaterF(F4 a, F4 b) { return _mm_cmpgt_ps(a, b); }
// True also where either side is NaN.
inline F4 NotGreaterF(F4 a, F4 b) { return _mm_cmpngt_ps(a, b); }
inline F4 AndNotF(F4 mask, F4 a) { return _mm_andnot_ps(mask, a); }
inline F4 SelectF(F4 mask, F4 yes, F4 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }
// Rounded to nearest, halves to even; truncated toward zero; back to float.
inline __m128i RoundToInt(F4 a) { return _mm_cvtps_epi32(a); }
inline __m128i TruncToInt(F4 a) { return _mm_cvttps_epi32(a); }
inline F4 ToFloat(__m128i a) { return _mm_cvtepi32_ps(a); }
inline __m128i AsInt(F4 a) { return _mm_castps_si128(a); }
template <int W>
IntOf<W> Splat32(int v);
template <>
inline __m128i Splat32<4>(int v) {
  return _mm_set1_epi32(v);
}
template <int N>
inline __m128i ShiftRight32(__m128i a) {
  return _mm_srli_epi32(a, N);
}
template <int N>
inline __m128i ShiftLeft32(__m128i a) {
  return _mm_slli_epi32(a, N);
}
inline __m128i Greater32(__m128i a, __m128i b) { return _mm_cmpgt_epi32(a, b); }
#if defined(__AVX2__)
inline F4 FloorF(F4 a) { return _mm_floor_ps(a); }
inline __m128i ClampToByte(__m128i a) {
  return _mm_min_epi32(_mm_max_epi32(a, _mm_setzero_si128()), _mm_set1_epi32(255));
}
#endif

#if defined(__AVX2__)
using F8 = __m256;
template <>
struct FloatLanes<8> {
  using Float = __m256;
  using Int = __m256i;
};
template <>
inline F8 SplatF<8>(float v) {
  return _mm256_set1_ps(v);
}
template <>
inline F8 LoadF<8>(const float* p) {
  return _mm256_loadu_ps(p);
}
inline F8 AddF(F8 a, F8 b) { return _mm256_add_ps(a, b); }
inline F8 SubF(F8 a, F8 b) { return _mm256_sub_ps(a, b); }
inline F8 MulF(F8 a, F8 b) { return _mm256_mul_ps(a, b); }
inline F8 DivF(F8 a, F8 b) { return _mm256_div_ps(a, b); }
inline F8 MaxF(F8 a, F8 b) { return _mm256_max_ps(a, b); }
inline F8 MinF(F8 a, F8 b) { return _mm256_min_ps(a, b); }
inline F8 EqualF(F8 a, F8 b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
inline F8 LessF(F8 a, F8 b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
inline F8 LessOrEqualF(F8 a, F8 b) { return _mm256_cmp_ps(a, b, _CMP_LE_OS); }
inline F8 GreaterF(F8 a, F8 b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
inline F8 NotGreaterF(F8 a, F8 b) { return _mm256_cmp_ps(a, b, _CMP_NGT_US); }
inline F8 AndNotF(F8 mask, F8 a) { return _mm256_andnot_ps(mask, a); }
inline F8 SelectF(F8 mask, F8 yes, F8 no) { return _mm256_blendv_ps(no, yes, mask); }
inline __m256i RoundToInt(F8 a) { return _mm256_cvtps_epi32(a); }
inline __m256i TruncToInt(F8 a) { return _mm256_cvttps_epi32(a); }
inline F8 ToFloat(__m256i a) { return _mm256_cvtepi32_ps(a); }
inline __m256i AsInt(F8 a) { return _mm256_castps_si256(a); }
template <>
inline __m256i Splat32<8>(int v) {
  return _mm256_set1_epi32(v);
}
template <int N>
inline __m256i ShiftRight32(__m256i a) {
  return _mm256_srli_epi32(a, N);
}
template <int N>
inline __m256i ShiftLeft32(__m256i a) {
  return _mm256_slli_epi32(a, N);
}
inline __m256i Greater32(__m256i a, __m256i b) { return _mm256_cmpgt_epi32(a, b); }
inline F8 FloorF(F8 a) { return _mm256_floor_ps(a); }
inline __m256i ClampToByte(__m256i a) {
  return _mm256_min_epi32(_mm256_max_epi32(a, _mm256_setzero_si256()), _mm256_set1_epi32(255));
}
#endif
#endif  // PLUMAVO_BLEND_SSE2

}  // namespace PLUMAVO_KERNEL_SET
}  // namespace plumavo::blend
