// Stamping one point's brush onto the layer, restricted to a range of rows:
// the kernel of each shape chosen once per render (see StampPlan), dots of one
// to three pixels built in registers or splatted, image brushes through their
// prepared kernels. Reads the plans and brushes and writes only the rows it is
// given, so two threads may stamp the same point into different rows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "render/blend/dot_square.h"
#include "render/blend/stamp.h"
#include "render/ifs/orbit.h"
#include "render/ifs/renderer.h"
#include "surface/bitmap32.h"
#include "surface/splat.h"

namespace plumavo::ifs_detail {

using Point = StampPoint;

// The K x K splats of an antialiased dot into a cleared (K + 1) x (K + 1)
// square, built at once for a regular dot (see blend::RegularDot). False,
// with nothing written, for any other; the caller then splats one by one.
inline bool BuildDotSquare(const int32_t* X, const int32_t* Y, int32_t K, ArgbColor c, const uint8_t* G,
                           const SplatGammaLanes& gammaLanes, ArgbColor* out) {
  if (!blend::RegularDot(X, Y, K)) return false;
  const uint32_t fx = uint32_t(X[0]), fy = uint32_t(Y[0]);
  const int32_t side = K + 1;
#if defined(__SSE2__)
  (void)G;
  const blend::DotSquareKinds kinds(fx, fy, c, gammaLanes);
  ArgbColor* row = out;
  if (K == 1) {
    const __m128i corners = kinds.Corners();  // k22 k20 k02 k00
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row), _mm_shuffle_epi32(corners, _MM_SHUFFLE(0, 2, 1, 3)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + side), _mm_shuffle_epi32(corners, _MM_SHUFFLE(1, 3, 0, 2)));
    return true;
  }
  __m128i rows[3];
  kinds.Rows(rows);
  // Each row goes out in the widths the row kernels read it back in (four,
  // two, one pixels), so that the reads are served from the stores.
  for (int32_t j = 0; j <= K; ++j, row += side) {
    const __m128i r = rows[j == 0 ? 0 : (j == K ? 2 : 1)];
    if (K == 3) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(row), r);
    } else if (K == 2) {
      _mm_storel_epi64(reinterpret_cast<__m128i*>(row), r);
      row[2] = ArgbColor(_mm_cvtsi128_si32(_mm_shuffle_epi32(r, _MM_SHUFFLE(3, 3, 3, 3))));
    } else {
      alignas(16) ArgbColor v[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(v), r);
      row[0] = v[0];
      for (int32_t i = 1; i < K; ++i) row[i] = v[1];
      row[K] = v[3];
    }
  }
  return true;
#else
  (void)gammaLanes;
  const SplatWeights sw = SplatWeightsAt(fx, fy, c >> 24, G);
  const uint32_t w00 = sw.w00, w10 = sw.w10, w11 = sw.w11, w01 = sw.w01;
  ArgbColor kinds[3][3];
  ArgbColor v11 = 0, v10 = 0, v01 = 0, v00 = 0;
  SplatOne(v11, c, w11);
  SplatOne(v10, c, w10);
  SplatOne(v01, c, w01);
  SplatOne(v00, c, w00);
  kinds[0][0] = v00;
  kinds[2][0] = v10;
  kinds[0][2] = v01;
  kinds[2][2] = v11;
  ArgbColor e = v10;  // first column of x, first row of y: w10 then w00
  SplatOne(e, c, w00);
  kinds[1][0] = e;
  e = v01;  // w01 then w00
  SplatOne(e, c, w00);
  kinds[0][1] = e;
  e = v11;  // w11 then w10
  SplatOne(e, c, w10);
  kinds[2][1] = e;
  e = v11;  // w11 then w01
  SplatOne(e, c, w01);
  kinds[1][2] = e;
  e = v11;  // all four
  SplatOne(e, c, w10);
  SplatOne(e, c, w01);
  SplatOne(e, c, w00);
  kinds[1][1] = e;
  for (int32_t j = 0; j <= K; ++j) {
    const int cy = j == 0 ? 0 : (j == K ? 2 : 1);
    ArgbColor* row = out + j * side;
    row[0] = kinds[0][cy];
    for (int32_t i = 1; i < K; ++i) row[i] = kinds[1][cy];
    row[K] = kinds[2][cy];
  }
  return true;
#endif
}

// Stamp: one point's brush onto the layer, restricted to layer rows lo .. hi
// - 1. Reads the plans and brushes and writes only those rows, so two threads
// may stamp the same point into different rows.
class Stamper {
 public:
  Stamper(const std::vector<ifs_detail::StampPlan>& plans, Bitmap32& layer, uint32_t counter)
      : plans_(plans.data()),
        layer_(layer),
        target_(layer),
        bits_(layer.Bits()),
        width_(layer.Width()),
        height_(layer.Height()),
        counter_(counter),
        gamma_(SplatGammaTable()),
        gammaLanes_(SplatGammaLanesTable()),
        dotSide_(SharedDotSide(plans)) {}

  int32_t Height() const { return height_; }

  // Stamps the n points from `points` on, in their order. When every shape
  // that draws has antialiased Normal-mode dots of one side, one loop stamps
  // them all: a 1-pixel dot is a few dozen instructions, and a call for
  // each, with its dispatch and its saved registers, added a fifth to them.
  void StampRun(const Point* points, int32_t n, int32_t lo, int32_t hi) const {
    if (dotSide_ != 0) {
      ForDotSide(dotSide_, [&](auto k) { StampDotSplats<decltype(k)::value>(points, n, lo, hi); });
      return;
    }
    for (int32_t i = 0; i < n; ++i) Stamp(points[i], lo, hi);
  }

  void Stamp(const Point& pt, int32_t lo, int32_t hi) const {
    const ifs_detail::StampPlan& plan = plans_[pt.shape - 1];
    switch (plan.Kind) {
      case StampKind::None: return;
      case StampKind::Image: StampImage(plan, pt, lo, hi); return;
      case StampKind::DotSplat:
        ForDotSide(plan.K, [&](auto k) { StampDotSplat<decltype(k)::value>(plan, pt, lo, hi); });
        return;
      case StampKind::DotPut: StampDotPut(plan, pt, lo, hi); return;
      case StampKind::DotSplatMix:
        if (plan.DotSquare) return StampDotSquare(plan, pt, lo, hi);
        ForDotSide(plan.K, [&](auto k) { StampDotSplatMix<decltype(k)::value>(plan, pt, lo, hi); });
        return;
      case StampKind::DotFillMix: StampDotFillMix(plan, pt, lo, hi); return;
    }
  }

  // The rows a stamp may touch, from `top` on, generously: the stamp itself
  // clips exactly.
  void Extent(const Point& pt, int32_t& top, int32_t& rows) const {
    const ifs_detail::StampPlan& plan = plans_[pt.shape - 1];
    if (plan.Kind == StampKind::Image) {
      top = RoundInt(pt.y) - plan.Half;
      rows = plan.Width;
    } else {
      top = int32_t(pt.y - plan.L) - 2;
      rows = plan.K + 4;
    }
  }

 private:
  // The brush frame of iteration j.
  int32_t Frame(const ifs_detail::StampPlan& plan, int32_t j) const {
    return BrushFrame(plan.Rule, plan.Frames, plan.Width, counter_, j);
  }

  void StampImage(const ifs_detail::StampPlan& plan, const Point& pt, int32_t lo, int32_t hi) const {
    const int32_t px = RoundInt(pt.x) - plan.Half, py = RoundInt(pt.y) - plan.Half;
    const int32_t w = plan.Width;
    const int32_t r0 = std::max(py, lo), r1 = std::min(py + w, hi);
    if (r0 >= r1) return;
    // Brush rows from r0 - py on, landing at row r0.
    const int32_t top = Frame(plan, pt.j) * w + (r0 - py);
    if (plan.Prepared) {
      // The rows are clipped already; the columns here, as the brush's own
      // Stamp would.
      const int32_t x0 = std::max(px, 0), x1 = std::min(px + w, width_);
      if (x0 < x1 && plan.PreparedKernel)
        plan.PreparedKernel(bits_ + size_t(r0) * size_t(width_) + size_t(x0), width_, plan.PreparedPixels, x0 - px, top,
                            x1 - x0, r1 - r0);
    } else
      plan.Proc(layer_, px, r0, *plan.Brush, IntRect{0, top, w, top + (r1 - r0)}, plan.Master);
  }

  // Calls fn with a dot's side K (1, 2 or 3) as a constant of its type. The
  // dots' functions below take K as a template argument: the compiler then
  // unrolls their splats, and each side is a function of its own, called
  // straight from the stamp's switch. (One function for all three kept the
  // registers of the largest side, saved and restored around every 1-pixel
  // dot.)
  template <class Fn>
  [[gnu::always_inline]] static void ForDotSide(int32_t K, const Fn& fn) {
    switch (K) {
      case 1: fn(std::integral_constant<int32_t, 1>{}); return;
      case 2: fn(std::integral_constant<int32_t, 2>{}); return;
      default: fn(std::integral_constant<int32_t, 3>{}); return;
    }
  }

  // The side shared by the dots of every shape that draws, when they all are
  // antialiased Normal-mode dots of one side; 0 otherwise. (A shape that
  // draws nothing never reaches the stamps.)
  static int32_t SharedDotSide(const std::vector<ifs_detail::StampPlan>& plans) {
    int32_t side = 0;
    for (const ifs_detail::StampPlan& plan : plans) {
      if (plan.Kind == StampKind::None) continue;
      if (plan.Kind != StampKind::DotSplat || (side != 0 && plan.K != side)) return 0;
      side = plan.K;
    }
    return side;
  }

  template <int32_t K>
  [[gnu::always_inline]] void SplatDot(const SplatTarget& t, const ifs_detail::StampPlan& plan, const Point& pt) const {
    int32_t X[3], Y[3];
    FixedRow(pt.x - plan.L, K, X);
    FixedRow(pt.y - plan.L, K, Y);
    for (int32_t dx = 0; dx < K; ++dx)
      for (int32_t dy = 0; dy < K; ++dy) SplatFixed(t, X[dx], Y[dy], plan.Color, gamma_);
  }

  // The layer as the splats see it, restricted to rows lo .. hi - 1.
  SplatTarget TargetRows(int32_t lo, int32_t hi) const {
    SplatTarget t = target_;
    t.lo = lo;
    t.hi = hi;
    return t;
  }

  template <int32_t K>
  [[gnu::noinline]] void StampDotSplat(const ifs_detail::StampPlan& plan, const Point& pt, int32_t lo,
                                       int32_t hi) const {
    SplatDot<K>(TargetRows(lo, hi), plan, pt);
  }

  // The same for a run of points whose shapes all draw such dots.
  template <int32_t K>
  [[gnu::noinline]] void StampDotSplats(const Point* points, int32_t n, int32_t lo, int32_t hi) const {
    const SplatTarget t = TargetRows(lo, hi);
    for (int32_t i = 0; i < n; ++i) SplatDot<K>(t, plans_[points[i].shape - 1], points[i]);
  }

  void StampDotPut(const ifs_detail::StampPlan& plan, const Point& pt, int32_t lo, int32_t hi) const {
    const int32_t bx = RoundInt(pt.x - plan.L), by = RoundInt(pt.y - plan.L);
    for (int32_t dx = 0; dx < plan.K; ++dx)
      for (int32_t dy = 0; dy < plan.K; ++dy) {
        const int32_t qx = bx + dx, qy = by + dy;
        if (qx >= 0 && qy >= lo && qx < width_ && qy < hi) bits_[size_t(qy) * size_t(width_) + size_t(qx)] = plan.Color;
      }
  }

  // A 3-pixel dot in a blend mode with a dot-square kernel: a regular dot
  // with nothing to clip goes to the kernel (which, in its AVX2 form for the
  // modes with a vector form, never puts the square in memory), any other
  // to StampDotSplatMix. Apart from that, so that the common case does
  // without its stack frame and saved registers.
  [[gnu::noinline]] void StampDotSquare(const ifs_detail::StampPlan& plan, const Point& pt, int32_t lo,
                                        int32_t hi) const {
    constexpr int32_t K = 3, side = K + 1;
    const float vx = pt.x - plan.L, vy = pt.y - plan.L;
    const float tx = Trunc(vx), ty = Trunc(vy);
    const int32_t qx = int32_t(tx), qy = int32_t(ty);
    int32_t X[3], Y[3];
    FixedRow(vx - tx, K, X);
    FixedRow(vy - ty, K, Y);
    if (qx >= 0 && qx <= width_ - side && qy >= lo && qy <= hi - side && blend::RegularDot(X, Y, K))
      return plan.DotSquare(bits_ + size_t(qy) * size_t(width_) + size_t(qx), width_, uint32_t(X[0]), uint32_t(Y[0]),
                            plan.Color, gammaLanes_, plan.Master);
    StampDotSplatMix<K>(plan, pt, lo, hi);
  }

  // The splats of the dot into a cleared square of side K + 1 (room for the
  // splat's spill), then the square through the blend mode. Each call has its
  // own square, so threads never share one.
  template <int32_t K>
  [[gnu::noinline]] void StampDotSplatMix(const ifs_detail::StampPlan& plan, const Point& pt, int32_t lo,
                                          int32_t hi) const {
    constexpr int32_t side = K + 1;
    const float vx = pt.x - plan.L, vy = pt.y - plan.L;
    const float tx = Trunc(vx), ty = Trunc(vy);
    int32_t X[3], Y[3];
    FixedRow(vx - tx, K, X);
    FixedRow(vy - ty, K, Y);
    alignas(16) ArgbColor square[16];
    if (!BuildDotSquare(X, Y, K, plan.Color, gamma_, gammaLanes_, square)) {
      std::fill_n(square, size_t(side) * size_t(side), ArgbColor(0));
      const SplatTarget st(square, side, side);
      for (int32_t dx = 0; dx < K; ++dx)
        for (int32_t dy = 0; dy < K; ++dy) SplatFixed(st, X[dx], Y[dy], plan.Color, gamma_);
    }
    BlockInto(plan, int32_t(tx), int32_t(ty), square, side, lo, hi);
  }

  void StampDotFillMix(const ifs_detail::StampPlan& plan, const Point& pt, int32_t lo, int32_t hi) const {
    const Bitmap32& b = *plan.Brush;
    BlockInto(plan, RoundInt(pt.x - plan.L), RoundInt(pt.y - plan.L), b.Bits(), b.Width(), lo, hi);
  }

  // Blend-mode dots: the square onto the layer, clipped to its columns and to
  // rows lo .. hi - 1.
  void BlockInto(const ifs_detail::StampPlan& plan, int32_t qx, int32_t qy, const ArgbColor* square, int32_t side,
                 int32_t lo, int32_t hi) const {
    if (!plan.Block) return;  // a mode without a combine function draws nothing
    const int32_t x0 = std::max(qx, 0), x1 = std::min(qx + side, width_);
    const int32_t y0 = std::max(qy, lo), y1 = std::min(qy + side, hi);
    if (x0 >= x1 || y0 >= y1) return;
    plan.Block(bits_ + size_t(y0) * size_t(width_) + size_t(x0), width_,
               square + size_t(y0 - qy) * size_t(side) + size_t(x0 - qx), side, x1 - x0, y1 - y0, plan.Master);
  }

  const ifs_detail::StampPlan* plans_;
  Bitmap32& layer_;
  SplatTarget target_;
  ArgbColor* bits_;
  int32_t width_, height_;
  uint32_t counter_;
  const uint8_t* gamma_;
  const SplatGammaLanes& gammaLanes_;
  int32_t dotSide_;
};

}  // namespace plumavo::ifs_detail
