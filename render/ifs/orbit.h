// The chaos game's orbit, shared by the renderer of the window's picture and
// the renderer of scaled pictures in bands: the map choice, the window of the
// last chosen maps, the maps themselves and the orbit that draws, escapes and
// restarts. Stamping never feeds back into the orbit, so any renderer that
// runs it from the same start sees the same points in the same order.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#if defined(__SSE__)
#include <immintrin.h>
#endif

#include "model/project.h"
#include "render/ifs/random.h"
#include "render/ifs/renderer.h"
#include "render/ifs/shape_maps.h"
#include "surface/projective.h"

namespace plumavo::ifs_detail {

inline constexpr int32_t kHistory = kMapHistoryLength;
inline constexpr int32_t kHistoryBuffer = 2048;
inline constexpr int32_t kWarmUp = 10;
inline constexpr float kWindowLow = -32.0f;
inline constexpr float kWindowMargin = 16.0f;
inline constexpr float kEscapeFactor = 100.0f;
inline constexpr int32_t kDotBrushes = 3;  // brushes 0..2 are square dots

// Brush settings of shape s (1-based) of the project's mode.
struct BrushFields {
  uint8_t Diffusing;
  int32_t DiffusingLen;
  BgrColor Color;
  int32_t Brush;
  int32_t BlendingMode;
  int32_t BrushOpacity;
};

inline BrushFields FieldsOf(const Project& p, int32_t s) {
  if (p.Mode == ShapeMode::Affine) {
    const AffineShape& r = p.AffineShapes[size_t(s)];
    return {r.Diffusing, r.DiffusingLen, r.Color, r.Brush, r.BlendingMode, r.BrushOpacity};
  }
  const ProjectiveShape& r = p.ProjectiveShapes[size_t(s)];
  return {r.Diffusing, r.DiffusingLen, r.Color, r.Brush, r.BlendingMode, r.BrushOpacity};
}

// The oldest history entry (from `first` on, older ones cannot qualify) whose
// Sub-Shape diffuses at least as many steps as the entry is old; else the newest.
inline int32_t PickDiffusion(const int32_t* hist, const int32_t* depth, int32_t subCount, int32_t first) {
  for (int32_t i = first; i < kHistory - 1; ++i) {
    const int32_t a = hist[i];
    if (a >= 0 && a < subCount && depth[a] >= kHistory - 1 - i) return a + 1;
  }
  return hist[kHistory - 1] + 1;
}

// Diffusion depth per Sub-Shape (0 when off) and the first history entry that
// any of them can reach.
inline int32_t DiffusionDepths(const Project& p, int32_t subCount, std::vector<int32_t>& depth) {
  depth.assign(size_t(subCount), 0);
  int32_t deepest = 0;
  for (int32_t k = 0; k < subCount; ++k) {
    const BrushFields f = FieldsOf(p, k + 1);
    if (f.Diffusing != 0) depth[size_t(k)] = f.DiffusingLen;
    deepest = std::max(deepest, depth[size_t(k)]);
  }
  return std::max(0, kHistory - 1 - deepest);
}

// Round half to even through the current rounding mode (nearest by default),
// as lrintf does, without a library call. Callers keep v well inside int32.
inline int32_t RoundInt(float v) {
#if defined(__SSE__)
  return _mm_cvtss_si32(_mm_set_ss(v));
#else
  return int32_t(std::lrintf(v));
#endif
}

// Fixed-point position of SplatPixel(base + d) for d = 0 .. K-1.
// Points reach here only from inside the plot window, so every value is far
// from the range of int32. K is 1, 2 or 3.
inline void FixedRow(float base, int32_t K, int32_t* out) {
  out[0] = RoundInt(base * 256.0f);  // base + 0 is base
  if (K > 1) out[1] = RoundInt((base + 1.0f) * 256.0f);
  if (K > 2) out[2] = RoundInt((base + 2.0f) * 256.0f);
}

// The frame of an animated brush that iteration j stamps: every iteration the
// next frame for brushes of up to 12 pixels, every 192 for those of 24, every
// `width` iterations for the others, from the render counter on.
[[gnu::always_inline]] inline int32_t BrushFrame(FrameRule rule, int32_t frames, int32_t width, uint32_t counter,
                                                 int32_t j) {
  if (frames <= 1) return 0;
  const uint32_t uj = uint32_t(j);
  switch (rule) {
    case FrameRule::PerIteration: return int32_t((counter + uj) % uint32_t(frames));
    case FrameRule::Per192: return int32_t((uj / 192u + counter) % uint32_t(frames));
    case FrameRule::PerWidth: return int32_t((uj / uint32_t(width) + counter) % uint32_t(frames));
  }
  return 0;
}

// Truncation toward zero of a value well inside the range of int32, without a
// library call (a minus sign of a zero result is of no account here).
inline float Trunc(float v) { return float(int32_t(v)); }

inline bool AllFinite(const FloatMatrix& m) {
  for (const auto& col : m.m)
    for (float v : col)
      if (!std::isfinite(v)) return false;
  return true;
}

struct AffineMapFn {
  const AffineMap* maps;
  // False for a point the loop must restart from; the escape test that follows
  // also catches infinities and NaNs, so affine points need no check here.
  bool operator()(int32_t k, float x, float y, float& nx, float& ny) const {
    const AffineMap& m = maps[k];
    nx = m.A * x + m.B * y + m.C;
    ny = m.D * x + m.E * y + m.F;
    return true;
  }
};

struct ProjectiveMapFn {
  FloatMatrix inverse;  // of the Main-Shape's matrix
  const FloatMatrix* sub;
  const uint8_t* subValid;
  bool mainValid;
  bool operator()(int32_t k, float x, float y, float& nx, float& ny) const {
    if (!mainValid || !subValid[k]) return false;
    float u = 0, v = 0;
    MappedPoint r = MapPoint(inverse, x, y, u, v);
    if (r == MappedPoint::Invalid) return false;
    if (r == MappedPoint::Ok) r = MapPoint(sub[k], u, v, nx, ny);
    if (r == MappedPoint::Invalid) return false;
    if (r == MappedPoint::NoDivisor) {
      // Outputs unwritten: the orbit stays where it was.
      nx = x;
      ny = y;
    }
    return true;
  }
};

// The projective maps of p's first subCount + 1 shapes: preparing a
// transformation is deterministic, so the Main-Shape's inverse and every
// Sub-Shape's matrix are made once per render instead of twice per point.
// sub and valid are the caller's, kept so that a render does not allocate.
inline ProjectiveMapFn MakeProjectiveMaps(const Project& p, int32_t subCount, ProjectiveTransformation& transformation,
                                          std::vector<FloatMatrix>& sub, std::vector<uint8_t>& valid) {
  transformation.SrcRect = IntRect{0, 0, p.Width, p.Height};
  sub.resize(size_t(subCount));
  valid.resize(size_t(subCount));
  auto prepare = [&transformation](const Vertex* c) {
    transformation.SetCorners(float(c[0].X), float(c[0].Y), float(c[1].X), float(c[1].Y), float(c[2].X), float(c[2].Y),
                              float(c[3].X), float(c[3].Y));
    transformation.PrepareTransform();
  };
  ProjectiveMapFn map{};
  prepare(p.ProjectiveShapes[0].Corners);
  // An overflow while preparing or inverting would have faulted on every
  // point; the identity fallback of the inversion must not hide it.
  map.mainValid = AllFinite(transformation.Matrix) && std::isfinite(Determinant(transformation.Matrix));
  transformation.Invert();
  map.mainValid = map.mainValid && AllFinite(transformation.Matrix);
  map.inverse = transformation.Matrix;
  for (size_t k = 0; k < sub.size(); ++k) {
    prepare(p.ProjectiveShapes[k + 1].Corners);
    sub[k] = transformation.Matrix;
    valid[k] = AllFinite(transformation.Matrix) ? 1 : 0;
  }
  map.sub = sub.data();
  map.subValid = valid.data();
  return map;
}

// Choose map: the first map whose running sum of weights exceeds r, else the
// last one. Up to eight maps are chosen without branches (the choice is
// random, so a loop that stops at the chosen map mispredicts most of the
// time): the running sums with every entry from the last map on made
// +infinity, so the first entry above r is the map. A NaN sum is never above
// r, as in the loop.
class MapChooser {
 public:
  MapChooser(const float* cumulative, int32_t subCount)
      : cum_(cumulative), subCount_(subCount), branchless_(subCount <= kBranchlessMaps) {
    for (int32_t i = 0; i < kBranchlessMaps; ++i)
      padded_[i] = i < subCount - 1 ? cumulative[i] : std::numeric_limits<float>::infinity();
#if defined(__SSE2__)
    low_ = _mm_load_ps(padded_);
    high_ = _mm_load_ps(padded_ + 4);
#endif
  }

  [[gnu::always_inline]] int32_t Choose(float r) const {
    if (branchless_) {
#if defined(__SSE2__)
      const __m128 rr = _mm_set1_ps(r);
      const int above = _mm_movemask_ps(_mm_cmpgt_ps(low_, rr)) | (_mm_movemask_ps(_mm_cmpgt_ps(high_, rr)) << 4);
      return __builtin_ctz(unsigned(above));  // the last map's entry is always above
#else
      int32_t k = subCount_ - 1;
      for (int32_t i = kBranchlessMaps - 1; i >= 0; --i)
        if (i < subCount_ - 1) k = cum_[i] > r ? i : k;
      return k;
#endif
    }
    int32_t k = 0;
    while (k < subCount_ && !(cum_[k] > r)) ++k;
    return std::min(k, subCount_ - 1);
  }

 private:
  static constexpr int32_t kBranchlessMaps = 8;
  const float* cum_;
  int32_t subCount_;
  bool branchless_;
  alignas(16) float padded_[kBranchlessMaps];
#if defined(__SSE2__)
  __m128 low_, high_;
#endif
};

// The last kHistory chosen maps as a window sliding along a longer buffer:
// entry i of the history is Window()[i]; the buffer is compacted once every
// few thousand steps instead of shifting twenty entries per iteration. Map
// numbers are kept whole: a project may have more Sub-Shapes than 16 bits
// count, and a wrapped number would pick a shape that is not there.
class HistoryWindow {
 public:
  HistoryWindow() { std::fill_n(buffer_, kHistory, -1); }
  [[gnu::always_inline]] void Push(int32_t k) {
    if (newest_ == kHistoryBuffer - 1) {
      std::copy(buffer_ + newest_ - (kHistory - 2), buffer_ + newest_ + 1, buffer_);
      newest_ = kHistory - 2;
    }
    buffer_[++newest_] = k;
  }
  const int32_t* Window() const { return buffer_ + newest_ - (kHistory - 1); }

 private:
  int32_t buffer_[kHistoryBuffer];
  int32_t newest_ = kHistory - 1;
};

// The orbit: draw, choose map, transform point, escape test, warm-up, plot
// window, and the shape whose brush draws there. Stamping never feeds back
// into the orbit, so its points can be stamped as they come or afterwards.
template <class MapFn>
class Orbit {
 public:
  struct Setup {
    const MapFn& map;
    const float* cumulative;
    const int32_t* depth;
    const ifs_detail::StampPlan* plans;
    int32_t subCount, firstDiffusionEntry;
    float startX, startY, width, height;
  };

  explicit Orbit(const Setup& s)
      : map_(s.map),
        chooser_(s.cumulative, s.subCount),
        depth_(s.depth),
        plans_(s.plans),
        subCount_(s.subCount),
        firstEntry_(s.firstDiffusionEntry),
        sx_(s.startX),
        sy_(s.startY),
        escLowX_(-kEscapeFactor * s.width),
        escHighX_(kEscapeFactor * s.width),
        escLowY_(-kEscapeFactor * s.height),
        escHighY_(kEscapeFactor * s.height),
        winHighX_(s.width + kWindowMargin),
        winHighY_(s.height + kWindowMargin),
        x_(s.startX),
        y_(s.startY) {
    gen_.Seed = 0;
#if defined(__SSE2__)
    low_ = _mm_setr_ps(escLowX_, escLowY_, kWindowLow, kWindowLow);
    high_ = _mm_setr_ps(escHighX_, escHighY_, winHighX_, winHighY_);
#endif
  }

  // Iteration j. Returns whether it draws; then out holds where, at which
  // iteration and with which shape (1-based). Only those fields are written:
  // the stripes' fields are the caller's.
  [[gnu::always_inline]] bool Step(int32_t j, StampPoint& out) {
    const int32_t k = chooser_.Choose(gen_.RandomFloat());
    history_.Push(k);
    float nx = 0.0f, ny = 0.0f;  // a map that fails may leave them unwritten
    const bool mapped = map_(k, x_, y_, nx, ny);
    // Which of the escape bounds (bits 0 and 1) and the plot window (bits 2
    // and 3) hold the new point, x and y. A comparison with a NaN is false,
    // so a NaN coordinate also restarts the orbit instead of wandering on as
    // an invalid number.
#if defined(__SSE2__)
    const __m128 pair = _mm_unpacklo_ps(_mm_set_ss(nx), _mm_set_ss(ny));
    const __m128 twice = _mm_movelh_ps(pair, pair);
    const int inside = _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(twice, low_), _mm_cmple_ps(twice, high_)));
#else
    const int inside = (nx >= escLowX_ && nx <= escHighX_ ? 1 : 0) | (ny >= escLowY_ && ny <= escHighY_ ? 2 : 0) |
                       (nx >= kWindowLow && nx <= winHighX_ ? 4 : 0) | (ny >= kWindowLow && ny <= winHighY_ ? 8 : 0);
#endif
    if (!mapped || (inside & 3) != 3) {
      x_ = sx_;
      y_ = sy_;
      warm_ = 0;
      ++stats_.Restarts;
      return false;
    }
    x_ = nx;
    y_ = ny;
    if (warm_ < kWarmUp) {
      ++warm_;
      return false;
    }
    ++stats_.Candidates;
    if ((inside & 12) != 12) return false;
    ++stats_.Plotted;
    const int32_t s =
        firstEntry_ < kHistory - 1 ? PickDiffusion(history_.Window(), depth_, subCount_, firstEntry_) : k + 1;
    const ifs_detail::StampPlan& plan = plans_[s - 1];
    if (plan.Kind == StampKind::None) return false;
    if (plan.Kind == StampKind::Image && !plan.EveryIteration && j % plan.Width != 0) return false;
    out.x = x_;
    out.y = y_;
    out.j = j;
    out.shape = s;
    return true;
  }

  // What the renderer keeps of the orbit once it is done.
  struct Result {
    uint32_t Seed;
    MapHistory History;
    RenderStats Stats;
  };
  Result Finish(int32_t iterations, int32_t stamped) const {
    Result r{gen_.Seed, {}, stats_};
    std::copy_n(history_.Window(), kHistory, r.History.begin());
    r.Stats.Iterations = iterations;
    r.Stats.Stamped = stamped;
    return r;
  }

 private:
  const MapFn& map_;
  MapChooser chooser_;
  const int32_t* depth_;
  const ifs_detail::StampPlan* plans_;
  int32_t subCount_, firstEntry_;
  float sx_, sy_;
  float escLowX_, escHighX_, escLowY_, escHighY_;
  float winHighX_, winHighY_;
  float x_, y_;
#if defined(__SSE2__)
  __m128 low_, high_;  // the escape bounds' and the window's, x, y, x, y
#endif
  int32_t warm_ = 0;
  // The generator's state lives here, in a local object of the loop: as a
  // member of the renderer it would have to go back to memory around every
  // pixel store, which might alias it.
  RandomGenerator gen_;
  HistoryWindow history_;
  RenderStats stats_;
};

}  // namespace plumavo::ifs_detail
