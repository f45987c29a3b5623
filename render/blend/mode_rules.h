// The per-channel blend modes and the others with a formula of their own
// (Normal, Glow, Red, Green, Blue): each a small struct whose Apply gives a
// pixel and, where lanes can, whose Target8 gives the target on sixteen-bit
// lanes. See blend_formulas.h for the frame they share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "render/blend/blend_modes.h"
#include "render/blend/lanes.h"

namespace plumavo::blend {
inline namespace PLUMAVO_KERNEL_SET {

inline constexpr uint32_t Ch(ArgbColor c, int shift) { return (c >> shift) & 255u; }

// Moves every colour channel of B toward T by O/256, rounding toward minus
// infinity; B's alpha byte is kept.
inline constexpr ArgbColor MixTowards(ArgbColor T, ArgbColor B, uint32_t O) {
  const uint32_t iO = 256 - O;
  const uint32_t rb = ((((T & 0x00FF00FFu) * O) + ((B & 0x00FF00FFu) * iO)) >> 8) & 0x00FF00FFu;
  const uint32_t g = ((((T & 0x0000FF00u) * O) + ((B & 0x0000FF00u) * iO)) >> 8) & 0x0000FF00u;
  return (B & 0xFF000000u) | rb | g;
}

#if PLUMAVO_BLEND_SSE2
template <class T>
concept HasTarget8 = requires(V16 v) {
  T::Target8(v, v);
};
// A rule whose prepared brushes keep each channel f in the form its kernel
// multiplies with, BrushLane(f) (PreparedMode::brushLane), and whose target
// then comes from that lane.
template <class T>
concept HasBrushLane = requires(V16 v) {
  T::BrushLane(0u);
  T::BrushLaneTarget8(v, v);
};
#endif

// The common frame for modes whose target depends on one channel pair only.
template <class Rule>
struct PerChannel {
  static constexpr bool kSkipEqual = false;
  static ArgbColor Apply(ArgbColor F, ArgbColor B, uint32_t O) {
    const ArgbColor T = (Rule::Target(Ch(F, 16), Ch(B, 16)) << 16) | (Rule::Target(Ch(F, 8), Ch(B, 8)) << 8) |
                        Rule::Target(Ch(F, 0), Ch(B, 0));
    return MixTowards(T, B, O);
  }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V b) requires HasTarget8<Rule> {
    return Rule::Target8(f, b);
  }
  static uint16_t BrushLane(uint32_t f) requires HasBrushLane<Rule> { return Rule::BrushLane(f); }
  template <class V>
  static V BrushLaneTarget8(V lane, V b) requires HasBrushLane<Rule> {
    return Rule::BrushLaneTarget8(lane, b);
  }
#endif
};

// Per-channel targets, f and b in 0..255, result in 0..255.
struct MultiplyRule {
  static uint32_t Target(uint32_t f, uint32_t b) { return (b * f) >> 8; }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V b) {
    return MulShift<8>(b, f);
  }
  // With f * 256 kept: (b * f * 256) div 65536 is (b * f) div 256, one
  // multiply instead of a multiply and a shift.
  static uint16_t BrushLane(uint32_t f) { return uint16_t(f << 8); }
  template <class V>
  static V BrushLaneTarget8(V lane, V b) {
    return MulHighUnsigned16(b, lane);
  }
#endif
};
struct ScreenRule {
  static uint32_t Target(uint32_t f, uint32_t b) { return 255 - (((255 - b) * (255 - f)) >> 8); }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V b) {
    return Inv(MulShift<8>(Inv(b), Inv(f)));
  }
  // With (255 - f) * 256 kept, the same way as Multiply.
  static uint16_t BrushLane(uint32_t f) { return uint16_t((255 - f) << 8); }
  template <class V>
  static V BrushLaneTarget8(V lane, V b) {
    return Inv(MulHighUnsigned16(Inv(b), lane));
  }
#endif
};
struct OverlayRule {
  static uint32_t Target(uint32_t f, uint32_t b) {
    return b >= 128 ? 255 - (((255 - b) * (255 - f)) >> 7) : (b * f) >> 7;
  }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V b) {
    return Select(Greater16(b, Splat16<V>(127)), Inv(MulShift<7>(Inv(b), Inv(f))), MulShift<7>(b, f));
  }
#endif
};
struct ReflectRule {
  static uint32_t Target(uint32_t f, uint32_t b) { return f < 255 ? std::min(b * b / (255 - f), 255u) : 255u; }
};
struct SoftLightRule {
  static uint32_t Target(uint32_t f, uint32_t b) {
    const uint32_t m = (b * f) >> 8;
    const uint32_t s = 255 - (((255 - b) * (255 - f)) >> 8);
    // s >= m for all inputs, so the difference stays unsigned.
    return m + (((s - m) * b) >> 8);
  }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V b) {
    const V m = MulShift<8>(b, f);
    const V s = Inv(MulShift<8>(Inv(b), Inv(f)));
    return Add16(m, MulShift<8>(Sub16(s, m), b));
  }
#endif
};
struct BrightLightRule {
  static uint32_t Target(uint32_t f, uint32_t b) { return SqrtTable()[size_t(f) * b]; }
};
struct HardLightRule {
  static uint32_t Target(uint32_t f, uint32_t b) {
    return f >= 128 ? 255 - (((255 - f) * (255 - b)) >> 7) : (b * f) >> 7;
  }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V b) {
    return Select(Greater16(f, Splat16<V>(127)), Inv(MulShift<7>(Inv(f), Inv(b))), MulShift<7>(b, f));
  }
#endif
};
struct ColorDodgeRule {
  static uint32_t Target(uint32_t f, uint32_t b) { return f < 255 ? std::min((b << 8) / (255 - f), 255u) : 255u; }
};
struct ColorBurnRule {
  static uint32_t Target(uint32_t f, uint32_t b) {
    if (f == 0) return 0;
    const int32_t v = 255 - int32_t(((255 - b) << 8) / f);
    return v < 0 ? 0u : uint32_t(v);
  }
};
struct LightenRule {
  static uint32_t Target(uint32_t f, uint32_t b) { return std::max(f, b); }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V b) {
    return Max16(f, b);
  }
#endif
};
struct DarkenRule {
  static uint32_t Target(uint32_t f, uint32_t b) { return std::min(f, b); }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V b) {
    return Min16(f, b);
  }
#endif
};
struct AdditiveRule {
  static uint32_t Target(uint32_t f, uint32_t b) { return std::min(f + b, 255u); }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V b) {
    return Min16(Add16(f, b), Splat16<V>(255));
  }
#endif
};
struct SubtractiveRule {
  // 256, not 255: equal halves cancel out completely.
  static uint32_t Target(uint32_t f, uint32_t b) { return f + b > 256 ? f + b - 256 : 0u; }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V b) {
    return SubSat16(Add16(f, b), Splat16<V>(256));
  }
#endif
};
struct AverageRule {
  static uint32_t Target(uint32_t f, uint32_t b) { return (f + b) >> 1; }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V b) {
    return ShiftRight16<1>(Add16(f, b));
  }
#endif
};
struct DifferenceRule {
  static uint32_t Target(uint32_t f, uint32_t b) { return f > b ? f - b : b - f; }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V b) {
    return Sub16(Max16(f, b), Min16(f, b));
  }
#endif
};
struct ExclusionRule {
  // b + f - bf/128 stays in 0..255 even though it lies below b for bright pairs.
  static uint32_t Target(uint32_t f, uint32_t b) { return b + f - ((b * f) >> 7); }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V b) {
    return Sub16(Add16(b, f), MulShift<7>(b, f));
  }
#endif
};
struct NegationRule {
  static uint32_t Target(uint32_t f, uint32_t b) { return 255 - uint32_t(std::abs(255 - int32_t(b) - int32_t(f))); }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V b) {
    const V d = Sub16(Sub16(Splat16<V>(255), b), f);  // -255 .. 255, signed
    return Inv(Max16(d, Sub16(Splat16<V>(0), d)));
  }
#endif
};
struct HeatRule {
  static uint32_t Target(uint32_t f, uint32_t b) {
    return b > 0 ? 255 - std::min((255 - f) * (255 - f) / b, 255u) : 0u;
  }
};
struct FreezeRule {
  static uint32_t Target(uint32_t f, uint32_t b) {
    return f > 0 ? 255 - std::min((255 - b) * (255 - b) / f, 255u) : 0u;
  }
};
struct IdentityRule {
  static uint32_t Target(uint32_t f, uint32_t b) { return IdentityTable()[(f << 8) | b] & 255u; }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V) {
    return f;
  }
#endif
};

// Normal keeps its own frame: F == B changes nothing, and the mix
// (f O + b (256 - O)) div 256 is exactly the common step with t = f.
struct Normal {
  static constexpr bool kSkipEqual = true;
  static ArgbColor Apply(ArgbColor F, ArgbColor B, uint32_t O) { return MixTowards(F, B, O); }
#if PLUMAVO_BLEND_SSE2
  template <class V>
  static V Target8(V f, V) {
    return f;
  }
#endif
};

// Glow mixes with 255 - O, so even a full match of g and b darkens slightly.
struct Glow {
  static constexpr bool kSkipEqual = false;
  static uint32_t Channel(uint32_t f, uint32_t b, uint32_t O) {
    const uint32_t g = b == 255 ? 255u : std::min(f * f / (255 - b), 255u);
    return (O * g + (255 - O) * b) >> 8;
  }
  static ArgbColor Apply(ArgbColor F, ArgbColor B, uint32_t O) {
    return (B & 0xFF000000u) | (Channel(Ch(F, 16), Ch(B, 16), O) << 16) | (Channel(Ch(F, 8), Ch(B, 8), O) << 8) |
           Channel(Ch(F, 0), Ch(B, 0), O);
  }
};

// Red, Green, Blue: the target is B with one channel taken from F.
template <int Shift>
struct SingleChannel {
  static constexpr bool kSkipEqual = false;
  static ArgbColor Apply(ArgbColor F, ArgbColor B, uint32_t O) {
    constexpr ArgbColor mask = 255u << Shift;
    return MixTowards((B & ~mask) | (F & mask), B, O);
  }
#if PLUMAVO_BLEND_SSE2
  // Lanes hold blue, green, red, alpha of one pixel, then of the next.
  template <class V>
  static V Target8(V f, V b) {
    return Select(PixelLaneMask<V>(Shift / 8), f, b);
  }
#endif
};

}  // namespace PLUMAVO_KERNEL_SET
}  // namespace plumavo::blend
