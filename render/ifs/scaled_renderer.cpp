#include "render/ifs/scaled_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <thread>
#include <tuple>

#include "render/blend/stamp.h"
#include "render/brushes/brush_library.h"
#include "render/ifs/orbit.h"
#include "surface/splat.h"

namespace plumavo {

namespace ifs_detail {

// One scaled brush image, shared by every shape that draws it with the same
// blend mode and opacity: at sixteen times, a brush of 24 pixels and nine
// frames is 5 MB, and prepared for a blend mode about 70 MB.
struct ScaledBrush {
  Bitmap32 Image;  // Normal mode: the frames, drawn as they are
  StampBrush Prepared;
};

// How one shape draws at this scale. Dots are StampPlan's dots with a side of
// K pixels, any K; image brushes are scaled frames, whose animation still
// follows the brush's own width.
struct ScaledPlan {
  StampKind Kind = StampKind::None;
  // Dots.
  int32_t K = 1;
  float L = 0.5f;
  ArgbColor Color = 0;
  StampBlockFunction Block = nullptr;
  uint32_t Master = 255;
  // Image brushes.
  const Bitmap32* Brush = nullptr;
  StampFunction Proc = nullptr;
  blend::PreparedStampFunction PreparedKernel = nullptr;
  blend::PreparedPixels PreparedPixels;
  bool Prepared = false;
  int32_t Width = 0, Half = 0, Frames = 1;
  int32_t RuleWidth = 1;  // the brush's own width, which times its frames
  FrameRule Rule = FrameRule::PerIteration;
};

}  // namespace ifs_detail

using namespace ifs_detail;  // the orbit and its helpers

namespace {

uint8_t ClampByte(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

// The rows a blend-mode dot's square is built and blended in at a time: the
// square of a large dot never sits whole in memory.
constexpr int32_t kSquareStrip = 16;
// How often the orbit looks at the cancel flag.
constexpr int64_t kCancelCheck = int64_t{1} << 16;

// What the stamps of one thread write: rows lo .. hi - 1 of the band, which
// holds the picture's rows from `top` on. Every position is worked out in the
// picture's coordinates, as the whole picture's render does, and only the
// addresses are taken relative to the band, so the rounding is the same in
// every band.
class BandStamper {
 public:
  BandStamper(const std::vector<ScaledPlan>& plans, Bitmap32& band, int32_t top, int32_t lo, int32_t hi,
              uint32_t counter, int32_t largestDot)
      : plans_(plans),
        band_(band),
        bits_(band.Bits()),
        width_(band.Width()),
        top_(top),
        lo_(lo),
        hi_(hi),
        rowLo_(top + lo),
        rowHi_(top + hi),
        counter_(counter),
        gamma_(SplatGammaTable()),
        X_(size_t(largestDot)),
        Y_(size_t(largestDot)),
        strip_(size_t(largestDot + 1) * kSquareStrip),
        colourRow_(size_t(largestDot)) {}

  void Stamp(float x, float y, int32_t j, int32_t shape) {
    const ScaledPlan& plan = plans_[size_t(shape - 1)];
    switch (plan.Kind) {
      case StampKind::None: return;
      case StampKind::Image: StampImage(plan, x, y, j); return;
      case StampKind::DotSplat: StampDotSplat(plan, x, y); return;
      case StampKind::DotPut: StampDotPut(plan, x, y); return;
      case StampKind::DotSplatMix: StampDotSplatMix(plan, x, y); return;
      case StampKind::DotFillMix: StampDotFillMix(plan, x, y); return;
    }
  }

 private:
  // The frames follow the brush's own width, not the scaled one.
  int32_t Frame(const ScaledPlan& plan, int32_t j) const {
    return BrushFrame(plan.Rule, plan.Frames, plan.RuleWidth, counter_, j);
  }

  ArgbColor* Row(int32_t pictureRow) const { return bits_ + size_t(pictureRow - top_) * size_t(width_); }

  void StampImage(const ScaledPlan& plan, float x, float y, int32_t j) const {
    const int32_t px = RoundInt(x) - plan.Half, py = RoundInt(y) - plan.Half;
    const int32_t w = plan.Width;
    const int32_t r0 = std::max(py, rowLo_), r1 = std::min(py + w, rowHi_);
    if (r0 >= r1) return;
    const int32_t frameTop = Frame(plan, j) * w + (r0 - py);
    if (plan.Prepared) {
      const int32_t x0 = std::max(px, 0), x1 = std::min(px + w, width_);
      if (x0 < x1 && plan.PreparedKernel)
        plan.PreparedKernel(Row(r0) + x0, width_, plan.PreparedPixels, x0 - px, frameTop, x1 - x0, r1 - r0);
    } else {
      plan.Proc(band_, px, r0 - top_, *plan.Brush, IntRect{0, frameTop, w, frameTop + (r1 - r0)}, uint8_t(plan.Master));
    }
  }

  // The fixed-point positions of the K splats along one axis from `base`, as
  // the window's renderer works them out for its dots of up to three.
  static void FixedPositions(float base, int32_t K, int32_t* out) {
    for (int32_t d = 0; d < K; ++d) out[d] = RoundInt((base + float(d)) * 256.0f);
  }

  // The first and one past the last splat, of positions P[0 .. K-1] in
  // 256ths, that reach the pixels first .. last - 1 (a splat covers its own
  // pixel and the next). The others would be clipped whole, so skipping them
  // changes nothing.
  static void SplatRange(const int32_t* P, int32_t K, int32_t first, int32_t last, int32_t& from, int32_t& to) {
    from = int32_t(std::lower_bound(P, P + K, first * 256 - 256) - P);
    to = int32_t(std::lower_bound(P, P + K, last * 256) - P);
  }

  // Normal mode, antialiased: K x K splats straight into the layer, column
  // by column, as the window's renderer does them.
  void StampDotSplat(const ScaledPlan& plan, float x, float y) {
    const float bx = x - plan.L, by = y - plan.L;
    const int32_t K = plan.K;
    FixedPositions(bx, K, X_.data());
    FixedPositions(by, K, Y_.data());
    for (int32_t d = 0; d < K; ++d) Y_[size_t(d)] -= top_ * 256;
    int32_t dx0 = 0, dx1 = 0, dy0 = 0, dy1 = 0;
    SplatRange(X_.data(), K, 0, width_, dx0, dx1);
    SplatRange(Y_.data(), K, lo_, hi_, dy0, dy1);
    SplatTarget t(bits_, width_, band_.Height());
    t.lo = lo_;
    t.hi = hi_;
    for (int32_t dx = dx0; dx < dx1; ++dx)
      for (int32_t dy = dy0; dy < dy1; ++dy) SplatFixed(t, X_[size_t(dx)], Y_[size_t(dy)], plan.Color, gamma_);
  }

  // Normal mode, aliased: K x K pixels of the colour.
  void StampDotPut(const ScaledPlan& plan, float x, float y) const {
    const int32_t bx = RoundInt(x - plan.L), by = RoundInt(y - plan.L);
    const int32_t x0 = std::max(bx, 0), x1 = std::min(bx + plan.K, width_);
    const int32_t y0 = std::max(by, rowLo_), y1 = std::min(by + plan.K, rowHi_);
    for (int32_t r = y0; r < y1; ++r) std::fill(Row(r) + x0, Row(r) + std::max(x0, x1), plan.Color);
  }

  // A blend mode, antialiased: the K x K splats onto a cleared square of
  // side K + 1, then the square through the mode, a strip of rows at a time.
  void StampDotSplatMix(const ScaledPlan& plan, float x, float y) {
    const int32_t K = plan.K, side = K + 1;
    const float vx = x - plan.L, vy = y - plan.L;
    const float tx = Trunc(vx), ty = Trunc(vy);
    const int32_t qx = int32_t(tx), qy = int32_t(ty);
    // The square's rows that fall into this thread's rows.
    const int32_t first = std::max(0, rowLo_ - qy), last = std::min(side, rowHi_ - qy);
    if (first >= last || qx >= width_ || qx + side <= 0 || !plan.Block) return;
    FixedPositions(vx - tx, K, X_.data());
    FixedPositions(vy - ty, K, Y_.data());
    for (int32_t r0 = first; r0 < last; r0 += kSquareStrip) {
      const int32_t rows = std::min(kSquareStrip, last - r0);
      std::fill_n(strip_.data(), size_t(side) * size_t(rows), ArgbColor(0));
      int32_t dy0 = 0, dy1 = 0;
      SplatRange(Y_.data(), K, r0, r0 + rows, dy0, dy1);
      const SplatTarget st(strip_.data(), side, rows);
      for (int32_t dx = 0; dx < K; ++dx)
        for (int32_t dy = dy0; dy < dy1; ++dy)
          SplatFixed(st, X_[size_t(dx)], Y_[size_t(dy)] - r0 * 256, plan.Color, gamma_);
      BlockInto(plan, qx, qy + r0, strip_.data(), side, side, rows);
    }
  }

  // A blend mode, aliased: a K x K square of the colour through the mode.
  void StampDotFillMix(const ScaledPlan& plan, float x, float y) {
    if (!plan.Block) return;
    std::fill_n(colourRow_.data(), size_t(plan.K), plan.Color);
    BlockInto(plan, RoundInt(x - plan.L), RoundInt(y - plan.L), colourRow_.data(), 0, plan.K, plan.K);
  }

  // w x h pixels of src (rows srcStride apart) with their top-left at
  // picture pixel (qx, qy), through the plan's mode, clipped.
  void BlockInto(const ScaledPlan& plan, int32_t qx, int32_t qy, const ArgbColor* src, int32_t srcStride, int32_t w,
                 int32_t h) const {
    const int32_t x0 = std::max(qx, 0), x1 = std::min(qx + w, width_);
    const int32_t y0 = std::max(qy, rowLo_), y1 = std::min(qy + h, rowHi_);
    if (x0 >= x1 || y0 >= y1) return;
    plan.Block(Row(y0) + x0, width_, src + size_t(y0 - qy) * size_t(srcStride) + size_t(x0 - qx), srcStride, x1 - x0,
               y1 - y0, plan.Master);
  }

  const std::vector<ScaledPlan>& plans_;
  Bitmap32& band_;
  ArgbColor* bits_;
  int32_t width_, top_, lo_, hi_, rowLo_, rowHi_;
  uint32_t counter_;
  const uint8_t* gamma_;
  // Per-thread room for the largest dot, made before the orbit starts.
  std::vector<int32_t> X_, Y_;
  std::vector<ArgbColor> strip_, colourRow_;
};

// The rows a stamp at height y may touch, generously: the stamp clips exactly.
void Extent(const ScaledPlan& plan, float y, int32_t& top, int32_t& bottom) {
  if (plan.Kind == StampKind::Image) {
    top = RoundInt(y) - plan.Half;
    bottom = top + plan.Width;
  } else {
    top = int32_t(y - plan.L) - 2;
    bottom = top + plan.K + 4;
  }
}

// The shape's orbit plan, as the window's renderer has it: whether a shape
// draws at all and, for image brushes, at which iterations.
StampPlan OrbitPlanOf(const BrushFields& f) {
  StampPlan plan;
  if (f.Brush >= kDotBrushes && f.Brush < kBrushCount) {
    const Bitmap32& b = BrushList()[f.Brush + 1];
    const int32_t w = b.Width();
    if (w <= 0 || b.Height() < w) return plan;
    plan.Kind = StampKind::Image;
    plan.Width = w;
    plan.EveryIteration = w <= 12 || w == 24;
  } else if (f.Brush >= 0 && f.Brush < kDotBrushes) {
    plan.Kind = StampKind::DotSplat;
  }
  return plan;
}

bool ImageBrush(int32_t brush) { return brush >= kDotBrushes && brush < kBrushCount; }

using BrushKey = std::tuple<int32_t, int32_t, int32_t>;  // brush, blend mode, opacity

// The scaled brush of shape settings f, made ready for its mode and kept in
// `store`; nullptr when the source gave no frames of that size.
ScaledBrush* MakeBrush(const BrushFields& f, const Bitmap32& own, int32_t side, const ScaledBrushSource& source,
                       std::vector<std::unique_ptr<ScaledBrush>>& store) {
  const int32_t frames = own.Height() / own.Width();
  Bitmap32 image = side == own.Width() ? own : source(f.Brush, side);
  if (image.Width() != side || image.Height() != side * frames) {
    std::fprintf(stderr, "plumavo: brush %d came at %dx%d instead of %dx%d; it draws nothing\n", f.Brush, image.Width(),
                 image.Height(), side, side * frames);
    return nullptr;
  }
  ScaledBrush& brush = *store.emplace_back(std::make_unique<ScaledBrush>());
  const uint8_t master = ClampByte(f.BrushOpacity);
  if (f.BlendingMode != 0) {
    brush.Prepared.Prepare(image, f.BlendingMode, master);
  } else {
    brush.Image = std::move(image);
    brush.Image.DrawMode = DrawingMode::Blend;
    brush.Image.MasterAlpha = master;
  }
  return &brush;
}

// An image brush's plan: its frames at `side`, animated by its own width.
ScaledPlan ImagePlan(const BrushFields& f, const Bitmap32& own, int32_t side, const ScaledBrush& brush) {
  ScaledPlan plan;
  const int32_t w = own.Width();
  plan.Kind = StampKind::Image;
  plan.Width = side;
  plan.Half = side / 2;
  plan.Frames = own.Height() / w;
  plan.RuleWidth = w;
  plan.Rule = w <= 12 ? FrameRule::PerIteration : (w == 24 ? FrameRule::Per192 : FrameRule::PerWidth);
  plan.Master = ClampByte(f.BrushOpacity);
  plan.Prepared = f.BlendingMode != 0;
  if (plan.Prepared) {
    plan.PreparedKernel = brush.Prepared.Kernel();
    plan.PreparedPixels = brush.Prepared.Pixels();
  } else {
    plan.Brush = &brush.Image;
    plan.Proc = StampProcFor(DrawingMode::Blend, 0);
  }
  return plan;
}

// A dot's plan: K pixels a side at this stamp scale, as the window's
// renderer plans its dots of up to three.
ScaledPlan DotPlan(const BrushFields& f, double stampScale, bool antialiased) {
  ScaledPlan plan;
  plan.K = ScaledSide(f.Brush + 1, stampScale);
  plan.L = float(plan.K) / 2.0f;
  plan.Color = Color32(f.Color);
  if (f.BrushOpacity < 255) plan.Color = SetAlpha(plan.Color, f.BrushOpacity);
  if (f.BlendingMode == 0) {
    plan.Kind = antialiased ? StampKind::DotSplat : StampKind::DotPut;
  } else {
    plan.Kind = antialiased ? StampKind::DotSplatMix : StampKind::DotFillMix;
    plan.Block = StampBlockProcFor(f.BlendingMode);
  }
  return plan;
}

}  // namespace

int32_t ScaledSide(int32_t side, double stampScale) {
  return int32_t(std::max<long long>(1, std::llround(double(side) * stampScale)));
}

int32_t ScaledLength(int32_t length, double scale) {
  return int32_t(std::clamp<long long>(std::llround(double(length) * scale), 1, kMaxScaledSide));
}

RenderState RenderState::Of(const Renderer& renderer) {
  return {renderer.Preferences, renderer.AffineMaps(), renderer.MapWeights(), renderer.RenderCounter(),
          renderer.LastStats().Stamped};
}

ScaledRenderer::ScaledRenderer(const Project& project, const RenderState& state, PictureScale scale,
                               const ScaledBrushSource& brushes)
    : project_(project), state_(state), scale_(scale) {
  const Project& p = project_;
  width_ = ScaledLength(p.Width, scale.Scale);
  height_ = ScaledLength(p.Height, scale.Scale);
  pointScale_ = float(scale.Scale);
  // What the window's renderer draws nothing for, a band leaves as its
  // canvas: too few corners, an unfinished shape, no Sub-Shape, or maps
  // missing.
  const int32_t minVertices = p.Mode == ShapeMode::Affine ? 3 : 4;
  subCount_ = std::max(UsableShapeCount(p) - 1, 0);
  if (p.VertexCount <= minVertices || p.VertexCount % p.N() != 0 || subCount_ < 1) return;
  if (p.Mode == ShapeMode::Affine && state_.AffineMaps.size() < size_t(subCount_)) return;

  cumulative_.resize(size_t(subCount_));
  float sum = 0.0f;
  for (int32_t k = 0; k < subCount_; ++k) {
    sum = sum + (size_t(k) < state_.MapWeights.size() ? state_.MapWeights[size_t(k)] : 0.0f);
    cumulative_[size_t(k)] = sum;
  }
  firstDiffusionEntry_ = DiffusionDepths(p, subCount_, depth_);

  const double stampScale = scale.StampScale();
  std::map<BrushKey, ScaledBrush*> shared;
  orbitPlans_.resize(size_t(subCount_));
  plans_.resize(size_t(subCount_));
  for (int32_t k = 0; k < subCount_; ++k) {
    const BrushFields f = FieldsOf(p, k + 1);
    orbitPlans_[size_t(k)] = OrbitPlanOf(f);
    if (orbitPlans_[size_t(k)].Kind == StampKind::Image) {
      const Bitmap32& own = BrushList()[f.Brush + 1];
      const int32_t side = ScaledSide(own.Width(), stampScale);
      ScaledBrush*& brush = shared[BrushKey{f.Brush, f.BlendingMode, ClampByte(f.BrushOpacity)}];
      if (brush == nullptr) brush = MakeBrush(f, own, side, brushes, brushes_);
      if (brush != nullptr) plans_[size_t(k)] = ImagePlan(f, own, side, *brush);
    } else if (orbitPlans_[size_t(k)].Kind != StampKind::None) {
      plans_[size_t(k)] = DotPlan(f, stampScale, state_.Preferences.Antialiased);
      largestDot_ = std::max(largestDot_, plans_[size_t(k)].K);
    }
  }
  const int64_t detail = scale.Detail;
  loops_ = int64_t(std::clamp(state_.Preferences.RenderingLoops, 0, kMaxRenderingLoops)) * detail * detail;
  loops_ = std::min(loops_, kMaxScaledLoops);
}

ScaledRenderer::~ScaledRenderer() = default;

size_t ScaledRenderer::BrushBytes(const Project& p, PictureScale scale) {
  // A prepared brush keeps, per pixel, its colour, opacity, two sets of
  // lanes in two orders and up to three planes of floats.
  constexpr size_t kPreparedBytesPerPixel = 60;
  const int32_t subCount = std::max(UsableShapeCount(p) - 1, 0);
  std::map<BrushKey, size_t> shared;
  size_t largestDot = 0;
  for (int32_t k = 0; k < subCount; ++k) {
    const BrushFields f = FieldsOf(p, k + 1);
    if (ImageBrush(f.Brush)) {
      const Bitmap32& own = BrushList()[f.Brush + 1];
      if (own.Width() <= 0) continue;
      const size_t side = size_t(ScaledSide(own.Width(), scale.StampScale()));
      const size_t pixels = side * side * size_t(own.Height() / own.Width());
      // The source image is held while it is prepared.
      shared[BrushKey{f.Brush, f.BlendingMode, ClampByte(f.BrushOpacity)}] =
          pixels * (f.BlendingMode != 0 ? kPreparedBytesPerPixel + 4 : 4);
    } else if (f.Brush >= 0 && f.Brush < kDotBrushes) {
      largestDot = std::max(largestDot, size_t(ScaledSide(f.Brush + 1, scale.StampScale())));
    }
  }
  size_t bytes = 0;
  for (const auto& [key, size] : shared) bytes += size;
  // Each thread's room for the largest dot.
  return bytes + 4 * (largestDot + 1) * (kSquareStrip + 4) * sizeof(ArgbColor);
}

bool ScaledRenderer::RenderBand(int32_t top, Bitmap32& band, int32_t threads, const BandControl& control) const {
  const auto going = [&] { return control.Cancel == nullptr || !control.Cancel->load(); };
  if (loops_ == 0 || band.Empty()) return going();
  const int32_t rows = band.Height();
  const int32_t parts = std::clamp(threads, 1, rows);
  std::vector<std::thread> helpers;
  std::vector<std::exception_ptr> failures(static_cast<size_t>(parts));
  auto part = [&](int32_t i) {
    try {
      RenderRows(top, band, int32_t(int64_t(rows) * i / parts), int32_t(int64_t(rows) * (i + 1) / parts), control);
    } catch (...) {
      // Carried over to the caller's thread, which reports it.
      failures[size_t(i)] = std::current_exception();
    }
  };
  for (int32_t i = 1; i < parts; ++i) helpers.emplace_back(part, i);
  part(0);
  for (std::thread& t : helpers) t.join();
  for (const std::exception_ptr& e : failures)
    if (e) std::rethrow_exception(e);
  // No stamp reads the layer's alpha, so making it opaque afterwards is what
  // the window's renderer does before or after.
  band.ResetAlpha();
  return going();
}

void ScaledRenderer::RenderRows(int32_t top, Bitmap32& band, int32_t lo, int32_t hi, const BandControl& control) const {
  const Project& p = project_;
  BandStamper stamper(plans_, band, top, lo, hi, state_.Counter, largestDot_);
  const int32_t rowLo = top + lo, rowHi = top + hi;
  const float scale = pointScale_;
  auto run = [&](const auto& map, const Vertex& start) {
    using MapFn = std::decay_t<decltype(map)>;
    const typename Orbit<MapFn>::Setup setup{map,
                                             cumulative_.data(),
                                             depth_.data(),
                                             orbitPlans_.data(),
                                             subCount_,
                                             firstDiffusionEntry_,
                                             float(start.X),
                                             float(start.Y),
                                             float(p.Width),
                                             float(p.Height)};
    Orbit<MapFn> orbit(setup);
    StampPoint pt{};
    for (int64_t j = 0; j < loops_; ++j) {
      if ((j & (kCancelCheck - 1)) == 0 && j > 0) {
        if (control.LoopsDone != nullptr) control.LoopsDone->fetch_add(kCancelCheck, std::memory_order_relaxed);
        if (control.Cancel != nullptr && control.Cancel->load(std::memory_order_relaxed)) return;
      }
      if (!orbit.Step(int32_t(j), pt)) continue;
      const float x = pt.x * scale, y = pt.y * scale;
      int32_t first = 0, last = 0;
      Extent(plans_[size_t(pt.shape - 1)], y, first, last);
      if (last <= rowLo || first >= rowHi) continue;
      stamper.Stamp(x, y, pt.j, pt.shape);
    }
  };
  if (p.Mode == ShapeMode::Affine) {
    run(AffineMapFn{state_.AffineMaps.data()}, p.AffineShapes[1].Corners[0]);
  } else {
    ProjectiveTransformation transformation;
    std::vector<FloatMatrix> sub;
    std::vector<uint8_t> valid;
    run(MakeProjectiveMaps(p, subCount_, transformation, sub, valid), p.ProjectiveShapes[1].Corners[0]);
  }
}

}  // namespace plumavo
