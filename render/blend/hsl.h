// Hue, Saturation and Lightness: RGBToHSL and HSLToRGB on lanes of four or
// eight pixels, each lane doing the scalar float operations in the scalar
// order, and Hue's table of m1 and m2 with the quick form that reads it only
// near a half.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/blend/blend_modes.h"
#include "render/blend/lanes.h"
#include "render/blend/mode_rules.h"

namespace plumavo::blend {

// Hue mode, worked out ahead. With the hue taken from F, HSLToRGB needs of B
// only m1 and m2, which follow from B's largest and smallest channel alone, so
// they are tabulated once for every such pair (mx >= mn) with the scalar
// arithmetic. Each of F's three channels then is m1 + ((m2 - m1) * k) * s, or
// m2, with k, s and the choice fixed by F's hue: k = 6h, s = 1 on the rising
// part, m2 on the flat top, k = 2/3 - h, s = 6 on the falling part and k = 0,
// s = 1 (giving m1) elsewhere; multiplying by 1 and adding 0 are exact, so
// these are HSLToRGB's own operations. A grey B has m1 = m2 = L, which gives
// Round(255 L) for every channel as HSLToRGB does.
//
// Three hues a third apart leave at most one of them on a sloping part, so
// nearly every colour has one channel that needs the arithmetic; the others
// are Round(255 m1) or Round(255 m2). The few colours with two sloping
// channels (hues exactly on a boundary after rounding) are marked and take the
// plain per-pixel form.
//
// The kernels read the table only for the few pixels that need it. In exact
// arithmetic m1 and m2 are B's smallest and largest channel over 255, and the
// table's floats lie within 2.1e-7 of them, so Round(255 m1) and
// Round(255 m2) are those two bytes themselves (the tests check every pair),
// and the sloping channel's 255 (m1 + ((m2 - m1) k) s) lies within 3e-4 of
// mn + (mx - mn) k s: the roundings after m1 and m2 add under 1e-4. That
// quick value, worked out from the bytes in floats, is itself within 5e-5 of
// the exact one. Both therefore round the same way unless the quick
// value lies within kHueNearHalf of a half; only a group with such a pixel
// takes the table's floats.
struct HueMix {
  float m1, m2;
};
static_assert(sizeof(HueMix) == 8, "entries are read as one 64-bit pair");
inline constexpr uint32_t HueMixIndex(uint32_t mx, uint32_t mn) { return mx * (mx + 1) / 2 + mn; }
const HueMix* HueMixTable();
// Planes: k and s of the sloping channel (0 and 1 without one), then, as bit
// patterns, the byte masks of the channels that take m1, m2 and the sloping
// value, and the byte shuffle that takes each channel from four pixels' bytes
// laid out as [sloping x4, m1 x4, m2 x4, 0 x4] (without the pixel's place
// among the four, which the kernel adds). A sloping mask of all ones marks a
// colour the fast form cannot serve. The kernels with a byte shuffle use the
// last plane, the others the masks.
inline constexpr int kHueOwnPlanes = 6;
inline constexpr int kHueShufflePlane = 5;
inline constexpr uint32_t kHueSlow = 0xFFFFFFFFu;
// A few times the largest gap between the quick sloping value and the
// table's (the tests work it out).
inline constexpr float kHueNearHalf = 1.0f / 1024.0f;
void HueOwn(ArgbColor F, float* out, size_t stride);

inline namespace PLUMAVO_KERNEL_SET {

#if PLUMAVO_BLEND_SSE2
// RGBToHSL and HSLToRGB on four (or eight) pixels at once. Each lane performs
// the scalar operations one by one in single precision (IEEE division
// included, nothing fused), and every choice computes both sides and
// selects, so each lane gives the scalar result bit for bit. Where the scalar
// code divides in only one of its branches, the lanes pick the operands
// first and divide once: the chosen lane's division is the same.
template <int W>
struct HSLLanes {
  FloatOf<W> H, S, L;
};

// One channel of each pixel as channel / 255.
template <int Shift, int W>
inline FloatOf<W> UnitLanes(IntOf<W> px) {
  const IntOf<W> v = And(ShiftRight32<Shift>(px), Splat32<W>(255));
  return DivF(ToFloat(v), SplatF<W>(255.0f));
}

// The hue is skipped when the caller replaces it anyway.
template <bool kHue, int W>
inline HSLLanes<W> RGBToHSLLanes(IntOf<W> px) {
  using F = FloatOf<W>;
  const F r = UnitLanes<16, W>(px), g = UnitLanes<8, W>(px), b = UnitLanes<0, W>(px);
  const F mx = MaxF(r, MaxF(g, b)), mn = MinF(r, MinF(g, b));
  const F grey = EqualF(mx, mn), two = SplatF<W>(2.0f), sum = AddF(mx, mn);
  HSLLanes<W> out;
  out.L = DivF(sum, two);
  const F d = SubF(mx, mn);
  // d / (mx + mn) below half lightness, d / (2 - mx - mn) from it on.
  out.S = AndNotF(grey, DivF(d, SelectF(LessF(out.L, SplatF<W>(0.5f)), sum, SubF(SubF(two, mx), mn))));
  out.H = SplatF<W>(0.0f);
  if constexpr (kHue) {
    // From the largest channel: (g - b) / d for red, 2 + (b - r) / d for
    // green, 4 + (r - g) / d for blue.
    const F rMax = EqualF(r, mx), gMax = EqualF(g, mx);
    const F q = DivF(SelectF(rMax, SubF(g, b), SelectF(gMax, SubF(b, r), SubF(r, g))), d);
    F h = SelectF(rMax, q, AddF(SelectF(gMax, two, SplatF<W>(4.0f)), q));
    h = DivF(h, SplatF<W>(6.0f));
    h = SelectF(LessF(h, SplatF<W>(0.0f)), AddF(h, SplatF<W>(1.0f)), h);
    out.H = AndNotF(grey, h);
  }
  return out;
}

// Round(255 v) clamped to a byte, in int32 lanes. Converting rounds to nearest,
// halves to even, as the scalar shift trick does.
template <int W>
inline IntOf<W> RoundChannelLanes(FloatOf<W> v) {
  const FloatOf<W> x = MulF(SplatF<W>(255.0f), v);
#if defined(__AVX2__)
  // Above 256 taken as 256 first (a NaN stays NaN: the minimum gives its
  // second operand then). The conversion then gives the most negative integer
  // for a NaN or -infinity, and the clamp to 0..255 does the rest.
  return ClampToByte(RoundToInt(MinF(SplatF<W>(256.0f), x)));
#else
  IntOf<W> r = RoundToInt(x);
  r = Select(AsInt(GreaterF(x, SplatF<W>(256.0f))), Splat32<W>(255), r);
  r = AndNot(AsInt(NotGreaterF(x, SplatF<W>(-1.0f))), r);  // also NaN
  r = AndNot(Greater32(Splat32<W>(0), r), r);
  return Select(Greater32(r, Splat32<W>(255)), Splat32<W>(255), r);
#endif
}

// h - floor(h) for the small hues the modes produce (with AVX2, for every h).
template <int W>
inline FloatOf<W> FractionLanes(FloatOf<W> h) {
#if defined(__AVX2__)
  return SubF(h, FloorF(h));
#else
  FloatOf<W> whole = ToFloat(TruncToInt(h));
  whole = SelectF(GreaterF(whole, h), SubF(whole, SplatF<W>(1.0f)), whole);
  return SubF(h, whole);
#endif
}

template <int W>
inline IntOf<W> HueToChannelLanes(FloatOf<W> m1, FloatOf<W> m2, FloatOf<W> h) {
  using F = FloatOf<W>;
  h = FractionLanes<W>(h);
  const F one = SplatF<W>(1.0f), span = SubF(m2, m1);
  const F h6 = MulF(SplatF<W>(6.0f), h);
  const F rising = AddF(m1, MulF(span, h6));
  const F falling = AddF(m1, MulF(MulF(span, SubF(SplatF<W>(2.0f / 3.0f), h)), SplatF<W>(6.0f)));
  const F v = SelectF(LessF(h6, one), rising,
                      SelectF(LessF(MulF(SplatF<W>(2.0f), h), one), m2,
                              SelectF(LessF(MulF(SplatF<W>(3.0f), h), SplatF<W>(2.0f)), falling, m1)));
  return RoundChannelLanes<W>(v);
}

// Pixels 0x00RRGGBB.
template <int W>
inline IntOf<W> HSLLanesToRGB(const HSLLanes<W>& t) {
  using F = FloatOf<W>;
  const F one = SplatF<W>(1.0f);
  const F m2 =
      SelectF(LessOrEqualF(t.L, SplatF<W>(0.5f)), MulF(t.L, AddF(one, t.S)), SubF(AddF(t.L, t.S), MulF(t.L, t.S)));
  const F m1 = SubF(MulF(SplatF<W>(2.0f), t.L), m2);
  const F third = SplatF<W>(1.0f / 3.0f);
  const IntOf<W> r = HueToChannelLanes<W>(m1, m2, AddF(t.H, third));
  const IntOf<W> g = HueToChannelLanes<W>(m1, m2, t.H);
  const IntOf<W> b = HueToChannelLanes<W>(m1, m2, SubF(t.H, third));
  const IntOf<W> colour = Or(Or(ShiftLeft32<16>(r), ShiftLeft32<8>(g)), b);
  const IntOf<W> v = RoundChannelLanes<W>(t.L);
  const IntOf<W> grey = Or(Or(ShiftLeft32<16>(v), ShiftLeft32<8>(v)), v);
  return Select(AsInt(EqualF(t.S, SplatF<W>(0.0f))), grey, colour);
}
#endif

#if PLUMAVO_BLEND_SSE2
// The largest and the smallest channel of each of W pixels (in the low byte
// of each lane, the rest 0). Bytes compare as their quotients by 255 do, so
// they can be found on the bytes.
template <int W>
struct ChannelBounds {
  IntOf<W> hi, lo;
};
inline __m128i MaxBytes(__m128i a, __m128i b) { return _mm_max_epu8(a, b); }
inline __m128i MinBytes(__m128i a, __m128i b) { return _mm_min_epu8(a, b); }
inline __m128i Xor(__m128i a, __m128i b) { return _mm_xor_si128(a, b); }
inline __m128i Add32(__m128i a, __m128i b) { return _mm_add_epi32(a, b); }
inline bool AllZero(__m128i a) { return _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) == 0xFFFF; }
inline bool AnyF(F4 mask) { return _mm_movemask_ps(mask) != 0; }
#if defined(__AVX2__)
inline __m256i MaxBytes(__m256i a, __m256i b) { return _mm256_max_epu8(a, b); }
inline __m256i MinBytes(__m256i a, __m256i b) { return _mm256_min_epu8(a, b); }
inline __m256i Xor(__m256i a, __m256i b) { return _mm256_xor_si256(a, b); }
inline __m256i Add32(__m256i a, __m256i b) { return _mm256_add_epi32(a, b); }
inline bool AllZero(__m256i a) { return _mm256_testz_si256(a, a) != 0; }
inline bool AnyF(F8 mask) { return _mm256_movemask_ps(mask) != 0; }
#endif
template <int W>
inline ChannelBounds<W> Bounds(IntOf<W> B) {
  const IntOf<W> g = ShiftRight32<8>(B), r = ShiftRight32<16>(B), byte = Splat32<W>(255);
  return {And(MaxBytes(MaxBytes(B, g), r), byte), And(MinBytes(MinBytes(B, g), r), byte)};
}

// HueMixIndex of each pixel's bounds: hi * (hi + 1) / 2 + lo, below 2^16.
// hi * (hi + 1) fits the low 16 bits of each lane (the high ones are 0), so a
// 16-bit multiply does.
template <int W>
inline IntOf<W> HueMixIndexLanes(const ChannelBounds<W>& c) {
  return Add32(ShiftRight32<1>(MulLow16(c.hi, Add32(c.hi, Splat32<W>(1)))), c.lo);
}

// The sloping channel of W pixels worked out from their bounds,
// mn + ((mx - mn) k) s in floats, rounded (see HueMix); nearHalf tells
// whether any of them lies within kHueNearHalf of a half, where only the
// table's floats say which way it rounds.
template <int W>
inline IntOf<W> HueQuickSlope(const ChannelBounds<W>& c, FloatOf<W> k, FloatOf<W> s, bool& nearHalf) {
  const FloatOf<W> low = ToFloat(c.lo);
  const FloatOf<W> quick = AddF(low, MulF(MulF(SubF(ToFloat(c.hi), low), k), s));
  const IntOf<W> slope = RoundToInt(quick);
  const FloatOf<W> off = AndNotF(SplatF<W>(-0.0f), SubF(quick, ToFloat(slope)));
  nearHalf = AnyF(GreaterF(off, SplatF<W>(0.5f - kHueNearHalf)));
  return slope;
}

// True when each of the W pixels is grey (red = green = blue). Hue leaves a
// grey pixel as it is: its saturation is 0, so HSLToRGB gives back its own
// lightness whatever the hue, and the mix towards itself changes nothing.
// Tested on the pixels themselves, before their bounds: a grey group, as on
// a white or grey canvas, then costs a few operations.
template <int W>
inline bool AllGrey(IntOf<W> B) {
  return AllZero(And(Xor(B, ShiftRight32<8>(B)), Splat32<W>(0xFFFF)));
}

// True when none of the four pixels is marked slow.
inline bool HueFast4(const float* own, size_t stride) {
  const __m128i slope = _mm_loadu_si128(reinterpret_cast<const __m128i*>(own + 4 * stride));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(slope, _mm_set1_epi32(-1))) == 0;
}

// The target colours (alpha 0) of four destination pixels under four brush
// pixels none of which is marked slow.
inline __m128i HueTarget4(const float* own, size_t stride, const ChannelBounds<4>& bounds, const HueMix* table) {
  const __m128 k = _mm_loadu_ps(own), s = _mm_loadu_ps(own + stride);
  const __m128i low = bounds.lo, high = bounds.hi;
  bool nearHalf = false;
  __m128i slope = HueQuickSlope<4>(bounds, k, s, nearHalf);
  if (nearHalf) [[unlikely]] {
    // Each entry as a pair (m1, m2) in the low half of a register, then
    // gathered into one register of m1 and one of m2. Plain loads, also with
    // AVX2: a gather instruction takes longer than the four loads it stands
    // for.
    alignas(16) uint32_t index[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(index), HueMixIndexLanes<4>(bounds));
    auto entry = [&](int e) {
      return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + index[e])));
    };
    const __m128 ab = _mm_unpacklo_ps(entry(0), entry(1)), cd = _mm_unpacklo_ps(entry(2), entry(3));
    const __m128 m1 = _mm_movelh_ps(ab, cd), m2 = _mm_movehl_ps(cd, ab);
    // Converting rounds halves to even; every value is finite and within a
    // few ulps of 0..255.
    slope = _mm_cvtps_epi32(
        _mm_mul_ps(_mm_set1_ps(255.0f), _mm_add_ps(m1, _mm_mul_ps(_mm_mul_ps(_mm_sub_ps(m2, m1), k), s))));
  }
  // Clamped to bytes by the saturating packs: [slope, low, high, 0] four bytes
  // each; then each channel takes its byte.
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(slope, low), _mm_packs_epi32(high, _mm_setzero_si128()));
#if defined(__SSSE3__)
  // Each channel picked from those bytes by the pixel's shuffle, plus its
  // place among the four.
  const __m128i place = _mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
  return _mm_shuffle_epi8(
      bytes, _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(own + kHueShufflePlane * stride)), place));
#else
  // Every byte spread over its pixel's four bytes, then kept where the brush
  // pixel's masks say.
  const __m128i w0 = _mm_unpacklo_epi8(bytes, bytes), w1 = _mm_unpackhi_epi8(bytes, bytes);
  const __m128i vSlope = _mm_unpacklo_epi16(w0, w0), vLow = _mm_unpackhi_epi16(w0, w0),
                vHigh = _mm_unpacklo_epi16(w1, w1);
  auto mask = [&](int plane) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(own + size_t(plane) * stride));
  };
  return _mm_or_si128(_mm_or_si128(_mm_and_si128(vLow, mask(2)), _mm_and_si128(vHigh, mask(3))),
                      _mm_and_si128(vSlope, mask(4)));
#endif
}
#endif

#if defined(__AVX2__)
inline bool HueFast8(const float* own, size_t stride) {
  const __m256i slope = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(own + 4 * stride));
  return _mm256_movemask_epi8(_mm256_cmpeq_epi32(slope, _mm256_set1_epi32(-1))) == 0;
}

// HueTarget4 on eight pixels: the same operations on each lane.
inline __m256i HueTarget8(const float* own, size_t stride, const ChannelBounds<8>& bounds, const HueMix* table) {
  const __m256 k = _mm256_loadu_ps(own), s = _mm256_loadu_ps(own + stride);
  const __m256i low = bounds.lo, high = bounds.hi;
  bool nearHalf = false;
  __m256i slope = HueQuickSlope<8>(bounds, k, s, nearHalf);
  if (nearHalf) [[unlikely]] {
    // The entries of pixels 0, 1, 4, 5 in one register and of 2, 3, 6, 7 in
    // the other, so that the shuffles below, which work within each half,
    // take the m1s and the m2s out in pixel order. Loaded one by one, as in
    // HueTarget4.
    alignas(32) uint32_t index[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(index), HueMixIndexLanes<8>(bounds));
    auto two = [&](int a, int b) {
      const __m128 first = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + index[a])));
      return _mm_loadh_pi(first, reinterpret_cast<const __m64*>(table + index[b]));
    };
    const __m256 e0 = _mm256_set_m128(two(4, 5), two(0, 1)), e1 = _mm256_set_m128(two(6, 7), two(2, 3));
    const __m256 m1 = _mm256_shuffle_ps(e0, e1, _MM_SHUFFLE(2, 0, 2, 0));
    const __m256 m2 = _mm256_shuffle_ps(e0, e1, _MM_SHUFFLE(3, 1, 3, 1));
    slope = _mm256_cvtps_epi32(_mm256_mul_ps(
        _mm256_set1_ps(255.0f), _mm256_add_ps(m1, _mm256_mul_ps(_mm256_mul_ps(_mm256_sub_ps(m2, m1), k), s))));
  }
  // Clamped to bytes by the saturating packs, as HueTarget4 does, each half
  // [sloping x4, m1 x4, m2 x4, 0 x4]; then each channel picked by the pixel's
  // shuffle plus its place among the four of its half.
  const __m256i bytes =
      _mm256_packus_epi16(_mm256_packs_epi32(slope, low), _mm256_packs_epi32(high, _mm256_setzero_si256()));
  const __m256i place =
      _mm256_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
  return _mm256_shuffle_epi8(
      bytes,
      _mm256_add_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(own + kHueShufflePlane * stride)), place));
}
#endif

#if defined(__AVX512BW__)
// The sloping values of the pixels in `nearHalf` from the table's floats,
// the others kept. Those pixels' entries are gathered, eight pairs (m1, m2)
// to a register, then parted into the m1s and the m2s. Out of line: few
// groups come here.
[[gnu::noinline]] inline __m512i HueTableSlopes16(__m512i slope, __mmask16 nearHalf, __m512i high, __m512i low,
                                                  __m512 k, __m512 s, const HueMix* table) {
  // HueMixIndex in lanes: hi (hi + 1) fits the low 16 bits of each lane.
  const __m512i index = _mm512_add_epi32(
      _mm512_srli_epi32(_mm512_mullo_epi16(high, _mm512_add_epi32(high, _mm512_set1_epi32(1))), 1), low);
  const __m512i first =
      _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), __mmask8(nearHalf), _mm512_castsi512_si256(index), table, 8);
  const __m512i rest = _mm512_mask_i32gather_epi64(_mm512_setzero_si512(), __mmask8(nearHalf >> 8),
                                                   _mm512_extracti64x4_epi64(index, 1), table, 8);
  const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  const __m512i odd = _mm512_add_epi32(even, _mm512_set1_epi32(1));
  const __m512 m1 = _mm512_permutex2var_ps(_mm512_castsi512_ps(first), even, _mm512_castsi512_ps(rest));
  const __m512 m2 = _mm512_permutex2var_ps(_mm512_castsi512_ps(first), odd, _mm512_castsi512_ps(rest));
  const __m512 value = _mm512_mul_ps(_mm512_set1_ps(255.0f),
                                     _mm512_add_ps(m1, _mm512_mul_ps(_mm512_mul_ps(_mm512_sub_ps(m2, m1), k), s)));
  return _mm512_mask_mov_epi32(slope, nearHalf, _mm512_cvtps_epi32(value));
}

// HueTarget8 on sixteen pixels, of which only those in `live` are read from
// the brush: the others have bounds 0 and come out as anything.
[[gnu::always_inline]] inline __m512i HueTarget16(const float* own, size_t stride, __mmask16 live, __m512i high,
                                                  __m512i low, const HueMix* table) {
  const __m512 k = _mm512_maskz_loadu_ps(live, own), s = _mm512_maskz_loadu_ps(live, own + stride);
  const __m512 quick = _mm512_add_ps(
      _mm512_cvtepi32_ps(low), _mm512_mul_ps(_mm512_mul_ps(_mm512_cvtepi32_ps(_mm512_sub_epi32(high, low)), k), s));
  __m512i slope = _mm512_cvtps_epi32(quick);
  const __m512 off = _mm512_abs_ps(_mm512_sub_ps(quick, _mm512_cvtepi32_ps(slope)));
  const __mmask16 nearHalf = _mm512_cmp_ps_mask(off, _mm512_set1_ps(0.5f - kHueNearHalf), _CMP_GT_OQ);
  if (nearHalf != 0) [[unlikely]]
    slope = HueTableSlopes16(slope, nearHalf, high, low, k, s, table);
  // As HueTarget8, each quarter [sloping x4, m1 x4, m2 x4, 0 x4] and then each
  // channel picked by the pixel's shuffle plus its place among the four.
  const __m512i bytes =
      _mm512_packus_epi16(_mm512_packs_epi32(slope, low), _mm512_packs_epi32(high, _mm512_setzero_si512()));
  const __m512i place = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3));
  return _mm512_shuffle_epi8(bytes,
                             _mm512_add_epi8(_mm512_maskz_loadu_epi32(live, own + kHueShufflePlane * stride), place));
}
#endif

// Hue, Saturation, Lightness: the target colour takes one HSL component from F
// and the other two from B.
template <int Component>
struct HSLComponent {
  static constexpr bool kSkipEqual = false;
  static constexpr bool kIsHue = Component == 0;
  static constexpr int kOwnPlanes = Component == 0 ? kHueOwnPlanes : 1;
  // The component taken from F.
  static float Own(const Hsl& hsl) {
    if constexpr (Component == 0) return hsl.H;
    if constexpr (Component == 1) return hsl.S;
    return hsl.L;
  }
  static ArgbColor Apply(ArgbColor F, ArgbColor B, uint32_t O) {
    const Hsl f = RGBToHSL(F);
    Hsl t = RGBToHSL(B);
    if constexpr (Component == 0) t.H = f.H;
    if constexpr (Component == 1) t.S = f.S;
    if constexpr (Component == 2) t.L = f.L;
    return MixTowards(HSLToRGB(t), B, O);
  }
#if PLUMAVO_BLEND_SSE2
  // Saturation and Lightness: the target colours of W destination pixels
  // (alpha 0), with F's own component worked out once per brush. (Hue has
  // HueTarget4, HueTarget8 and HueTarget16.)
  template <int W>
  static IntOf<W> Targets(const float* own, IntOf<W> B) requires(Component != 0) {
    HSLLanes<W> t = RGBToHSLLanes<true, W>(B);
    if constexpr (Component == 1) t.S = LoadF<W>(own);
    if constexpr (Component == 2) t.L = LoadF<W>(own);
    return HSLLanesToRGB<W>(t);
  }
#endif
};

}  // namespace PLUMAVO_KERNEL_SET
}  // namespace plumavo::blend
