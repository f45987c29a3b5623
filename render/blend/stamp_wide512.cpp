// The Hue kernel once more, compiled for AVX-512: sixteen pixels a step,
// a short row in one masked step. Chosen at run time when the processor has
// AVX-512 (F and BW); the baseline kernels are the reference it is tested
// against, as the AVX2 ones are.
#define PLUMAVO_KERNEL_SET avx512

#if !defined(__AVX512F__) || !defined(__AVX512BW__)
#error "stamp_wide512.cpp is compiled with -mavx512f -mavx512bw"
#endif

// GCC 12's own AVX-512 header fills the unused lanes of its conversions from
// a register it leaves undefined on purpose, and then warns about that
// wherever they are inlined. Silenced for this copy alone, and only with that
// compiler: the kernels shared with the other two copies keep the warning
// there.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <array>
#include <tuple>
#include <utility>

#include "render/blend/stamp_kernels.h"

namespace plumavo::blend {

namespace {

// Only the modes with a sixteen-lane form get a third copy.
template <class Mode>
constexpr PreparedStampFunction SixteenLaneStamp() {
  if constexpr (HSLVectorMode<Mode>) {
    if constexpr (Mode::kIsHue) return &PreparedStamp<PreparedRow<Mode>>;
  }
  return nullptr;
}

template <size_t... I>
constexpr std::array<PreparedStampFunction, kBlendFunctionCount> MakeSixteenLaneStamps(std::index_sequence<I...>) {
  return {SixteenLaneStamp<std::tuple_element_t<I, ModeList>>()...};
}

constexpr std::array<PreparedStampFunction, kBlendFunctionCount> kSixteenLaneStamps =
    MakeSixteenLaneStamps(std::make_index_sequence<kBlendFunctionCount>{});

}  // namespace

PreparedStampFunction SixteenLanePreparedStamp(int index) {
  return index >= 0 && index < kBlendFunctionCount ? kSixteenLaneStamps[size_t(index)] : nullptr;
}

}  // namespace plumavo::blend
