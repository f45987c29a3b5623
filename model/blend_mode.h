// The blending modes by the numbers project files keep for them. A shape's
// BlendingMode stays a plain number, the file's own, which may also be 27, the
// mode without a name in the list; code and tests that mean a particular mode
// say which by this name instead of its number.
#pragma once

#include <cstdint>

namespace plumavo {

enum class BlendMode : int32_t {
  Normal,
  Multiply,
  Screen,
  Overlay,
  Reflect,
  SoftLight,
  BrightLight,
  HardLight,
  ColorDodge,
  ColorBurn,
  Lighten,
  Darken,
  Additive,
  Subtractive,
  Average,
  Difference,
  Exclusion,
  Negation,
  Glow,
  Heat,
  Freeze,
  Red,
  Green,
  Blue,
  Hue,
  Saturation,
  Lightness,
};

// The number a project file keeps for the mode.
constexpr int32_t Number(BlendMode mode) { return static_cast<int32_t>(mode); }

}  // namespace plumavo
