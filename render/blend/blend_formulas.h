// One small pure formula per blend mode. Shared by the combine functions and
// the stamp kernels so both give the same pixels; nothing here allocates or
// branches on the mode at run time.
//
// A mode is a struct with
//   static ArgbColor Apply(ArgbColor F, ArgbColor B, uint32_t O);
// returning the new destination for source F, destination B and opacity
// O in 1..254, and
//   static constexpr bool kSkipEqual;
// true when the mode leaves B alone whenever F == B (all 32 bits).
//
// Most modes share one frame: a per-channel target t(f, b) and the step
// b + floor((t - b) * O / 256). Since b + floor(x / 256) = floor((256 b + x) / 256),
// that step equals (t * O + b * (256 - O)) div 256 with a non-negative numerator
// below 65536, so two channels fit one 32-bit word (see MixTowards).
//
// Where a target needs no division or table, the rule also has
//   static V16 Target8(V16 f, V16 b);
// the same target on eight 16-bit lanes (two pixels, channel values 0..255).
// Every product of two channel values is at most 255 * 255 < 65536, so unsigned
// 16-bit lanes hold it exactly and a logical shift is the integer division;
// these forms are the scalar ones lane by lane, with both sides of a choice
// computed and one selected.
#pragma once

#include <tuple>

#include "render/blend/blend_modes.h"
#include "render/blend/hsl.h"
#include "render/blend/lanes.h"
#include "render/blend/mode_rules.h"

namespace plumavo::blend {
inline namespace PLUMAVO_KERNEL_SET {

// Every mode's formula by its index (0..27), the order of the blending-mode
// list. The mode table and the wide kernels are both made from it.
using ModeList =
    std::tuple<Normal, PerChannel<MultiplyRule>, PerChannel<ScreenRule>, PerChannel<OverlayRule>,
               PerChannel<ReflectRule>, PerChannel<SoftLightRule>, PerChannel<BrightLightRule>,
               PerChannel<HardLightRule>, PerChannel<ColorDodgeRule>, PerChannel<ColorBurnRule>,
               PerChannel<LightenRule>, PerChannel<DarkenRule>, PerChannel<AdditiveRule>, PerChannel<SubtractiveRule>,
               PerChannel<AverageRule>, PerChannel<DifferenceRule>, PerChannel<ExclusionRule>, PerChannel<NegationRule>,
               Glow, PerChannel<HeatRule>, PerChannel<FreezeRule>, SingleChannel<16>, SingleChannel<8>,
               SingleChannel<0>, HSLComponent<0>, HSLComponent<1>, HSLComponent<2>, PerChannel<IdentityRule>>;
static_assert(std::tuple_size_v<ModeList> == kBlendFunctionCount);

}  // namespace PLUMAVO_KERNEL_SET
}  // namespace plumavo::blend
