#include "render/ifs/renderer.h"

#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <numeric>
#include <thread>
#include <type_traits>

#if defined(__SSE__)
#include <immintrin.h>
#endif

#include "render/blend/blend_modes.h"
#include "render/blend/dot_square.h"
#include "render/brushes/brush_library.h"
#include "render/ifs/orbit.h"
#include "render/ifs/shape_maps.h"
#include "render/ifs/stamper.h"
#include "render/ifs/stripes.h"
#include "surface/invariant.h"
#include "surface/splat.h"

namespace plumavo {

using ifs_detail::FrameRule;
using ifs_detail::StampKind;
using ifs_detail::StampPlan;
using namespace ifs_detail;  // the orbit and its helpers

namespace {

constexpr int64_t kHelperPixels = int64_t{1} << 19;

uint8_t ClampByte(int32_t v) { return uint8_t(std::clamp(v, 0, 255)); }

#if defined(__x86_64__) || defined(__i386__)
// The engine is built for SSE2 in its legacy encoding. Once code with
// 256-bit AVX instructions has run on this thread (Qt's own drawing does) and
// left the upper halves of the registers dirty, some processors pay a state
// transition on every legacy SSE instruction until a vzeroupper, so a render
// on the interface thread could run far slower after a paint. Clearing the
// upper state at the start of a render costs one instruction.
// RenderImageAfterPaint_* in bench/ watches for it.
[[gnu::target("avx")]] void ClearUpperVectorState() { _mm256_zeroupper(); }

void LeaveWideVectorState() {
  static const bool hasAvx = __builtin_cpu_supports("avx");
  if (hasAvx) ClearUpperVectorState();
}
#else
void LeaveWideVectorState() {}
#endif

// The canvas picture is copied, not blended, whatever its draw mode.
void CopyOpaque(Bitmap32& layer, const Bitmap32& canvas) {
  const int32_t w = std::min(layer.Width(), canvas.Width());
  const int32_t h = std::min(layer.Height(), canvas.Height());
  for (int32_t y = 0; y < h; ++y) std::copy_n(canvas.ScanLine(y), w, layer.ScanLine(y));
}

// The same with every alpha byte set to 255 on the way. No stamp reads the
// layer's alpha (the blend modes weigh by the brush's alpha only, and DrawingMode::Blend
// and splats mix each channel on its own), so this changes no colour; it
// stands in for the final alpha reset when every stamp keeps the layer's
// alpha as it is. Only for a canvas that covers the whole layer.
void CopyOpaqueSolid(Bitmap32& layer, const Bitmap32& canvas) {
  const size_t n = size_t(layer.Width()) * size_t(layer.Height());
  const ArgbColor* src = canvas.Bits();
  ArgbColor* dst = layer.Bits();
  for (size_t i = 0; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
}

// Whether a canvas colour given with its picture is the picture's, as far as
// its first, middle and last pixels tell: a colour that is not would draw
// another picture than the one composed, and the picture is the truth. The
// middle pixel is never outside a centred background image, and the first
// and last differ for a gradient.
bool ColourIsThePictures(ArgbColor colour, const Bitmap32& picture) {
  if (picture.Empty()) return false;
  const ArgbColor first = picture.Pixel(0, 0), middle = picture.Pixel(picture.Width() / 2, picture.Height() / 2),
                  last = picture.Pixel(picture.Width() - 1, picture.Height() - 1);
  if (first == colour && middle == colour && last == colour) return true;
  std::fprintf(stderr,
               "plumavo: the canvas colour %08X given with the render is not its picture's; copying the picture\n",
               unsigned(colour));
  return false;
}

// The layer as a render starts it: the canvas, with every alpha byte set to
// 255 when `opaque` (see CopyOpaqueSolid). A canvas of one colour whose
// picture covers the layer is filled in.
void StartFromCanvas(Bitmap32& layer, const CanvasSource& canvas, bool opaque) {
  const Bitmap32& picture = *canvas.Picture;
  if (canvas.Colour && layer.Width() == picture.Width() && layer.Height() == picture.Height() &&
      ColourIsThePictures(*canvas.Colour, picture)) {
    FillPixels(layer.Bits(), size_t(layer.Width()) * size_t(layer.Height()),
               opaque ? *canvas.Colour | 0xFF000000u : *canvas.Colour);
  } else if (opaque) {
    CopyOpaqueSolid(layer, picture);
  } else {
    CopyOpaque(layer, picture);
  }
}

// Holds the layer in update mode for the length of a render.
class UpdateScope {
 public:
  explicit UpdateScope(Bitmap32& b) : b_(b) { b_.BeginUpdate(); }
  ~UpdateScope() { b_.EndUpdate(); }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;

 private:
  Bitmap32& b_;
};

// Whether every stamp keeps the layer's alpha, so that the layer can be made
// opaque as it is started from the canvas and no alpha reset is needed
// afterwards. Blend-mode stamps keep the layer's alpha. Normal-mode dots of an
// opaque colour keep an alpha of 255 too: a pixel put is the colour itself, and a splat mixes alpha 255
// with alpha 255. Image brushes in DrawingMode::Blend do not.
bool StampsKeepAlpha(const std::vector<ifs_detail::StampPlan>& plans, const Bitmap32& layer,
                     const Bitmap32& canvasPicture) {
  if (layer.Width() != canvasPicture.Width() || layer.Height() != canvasPicture.Height()) return false;
  for (const ifs_detail::StampPlan& plan : plans) {
    const bool dot = plan.Kind == StampKind::DotSplat || plan.Kind == StampKind::DotPut;
    if ((dot && (plan.Color >> 24) != 255) ||
        (plan.Kind == StampKind::Image && plan.Brush->DrawMode != DrawingMode::Custom))
      return false;
  }
  return true;
}

// Whether a second thread is worth waking for a render of a large layer:
// only when this process may run on more than one core, and when the stamps
// may cover enough pixels (all loops with the largest brush) to outweigh
// handing work over.
bool HelperPays(const std::vector<ifs_detail::StampPlan>& plans, int32_t loops) {
  static const bool twoCores = [] {
    cpu_set_t set;
    CPU_ZERO(&set);
    return ::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
  }();
  if (!twoCores) return false;
  int64_t largest = 0;
  for (const ifs_detail::StampPlan& plan : plans) {
    const int64_t side = plan.Kind == StampKind::Image ? plan.Width : plan.K + 1;
    largest = std::max(largest, side * side);
  }
  return int64_t(loops) * largest >= kHelperPixels;
}

// A layer that fits the second-level cache: each point is stamped soon after
// the orbit reaches it.
template <class MapFn, class StartCanvas>
typename Orbit<MapFn>::Result StampAsTheOrbitGoes(const typename Orbit<MapFn>::Setup& setup, const Stamper& stamper,
                                                  int32_t loops, const StartCanvas& startCanvas) {
  Orbit<MapFn> orbit(setup);
  startCanvas();
  const int32_t height = stamper.Height();
  // The orbit and the stamps in turns of a batch each: two short loops keep
  // their own state in registers, where one loop doing both spills it.
  constexpr int32_t kBatch = 128;
  Point batch[kBatch];
  int32_t stamped = 0;
  for (int32_t j = 0; j < loops;) {
    int32_t n = 0;
    for (const int32_t stop = std::min(loops, j + kBatch); j < stop; ++j) {
      n += orbit.Step(j, batch[n]) ? 1 : 0;
    }
    stamper.StampRun(batch, n, 0, height);
    stamped += n;
  }
  return orbit.Finish(loops, stamped);
}

// A larger layer: the whole orbit first, its points stamped meanwhile and
// afterwards by two threads (all on this one when no second thread can be
// had). points and worker are the renderer's, kept between renders.
template <class MapFn, class StartCanvas>
typename Orbit<MapFn>::Result StampAfterTheOrbit(const typename Orbit<MapFn>::Setup& setup, const Stamper& stamper,
                                                 int32_t loops, const StartCanvas& startCanvas, StripeLayout stripes,
                                                 std::vector<Point>& pointStore, std::vector<GroupBits>& groupStore,
                                                 std::unique_ptr<StampWorker>& worker, bool withHelper) {
  Orbit<MapFn> orbit(setup);
  if (pointStore.size() < size_t(loops)) pointStore.resize(size_t(loops));
  if (groupStore.size() < size_t(loops)) groupStore.resize(size_t(loops));
  Point* const points = pointStore.data();
  GroupBits* const groupBits = groupStore.data();
  SharedStamping sharing(points, groupBits, stamper, stripes, startCanvas);
  if (withHelper && !worker) worker = std::make_unique<StampWorker>();
  const bool helped = withHelper && worker->Start(&decltype(sharing)::RunSecondOf, &sharing);
  // The points' memory was last read by both threads. Written point by point
  // as the orbit goes, each of its lines would have to be taken back from
  // the other core first, with the orbit waiting on them. Cleared in one go,
  // the lines come back together, and the orbit's stores then find them in
  // this core's cache. The same holds for the short array of group bits,
  // where the dots' passes read them.
  static_assert(std::is_trivially_copyable_v<Point>);
  std::memset(static_cast<void*>(points), 0, size_t(loops) * sizeof(Point));
  if (stripes.pickFirst) std::memset(groupBits, 0, size_t(loops) * sizeof(GroupBits));
  // The orbit and the marking in turns of a batch each, as in
  // StampAsTheOrbitGoes: the marking of a batch's points does not wait for
  // the orbit's next step, nor the orbit for the marking.
  constexpr int32_t kBatch = 64;
  int32_t count = 0;
  std::array<int64_t, kMaxStripeGroups> work = {};
  for (int32_t j = 0; j < loops;) {
    const int32_t first = count;
    for (const int32_t stop = std::min(loops, j + kBatch); j < stop; ++j) {
      count += orbit.Step(j, points[count]) ? 1 : 0;
    }
    // The bits go only where the passes read them (see Renderer::groupBits_).
    for (int32_t i = first; i < count; ++i) {
      const GroupBits groups = MarkStripes(points[i], stamper, stripes, work.data());
      if (stripes.pickFirst)
        groupBits[i] = groups;
      else
        points[i].groupBits = groups;
    }
    if (helped) sharing.Publish(count);
  }
  sharing.TakeLargestFirst(work.data());
  if (helped) {
    sharing.FinishFirst(count);
    worker->Wait();
  } else {
    sharing.AllOnThisThread(count);
  }
  return orbit.Finish(loops, count);
}

}  // namespace

int32_t DiffusionShape(const Project& p, const MapHistory& history) {
  const int32_t subCount = std::max(UsableShapeCount(p) - 1, 0);
  std::vector<int32_t> depth;
  const int32_t first = DiffusionDepths(p, subCount, depth);
  return PickDiffusion(history.data(), depth.data(), subCount, first);
}

void Renderer::StartDocument() {
  counter_ = 0;
  brushes_.Clear();
  brushKeys_.clear();
  affineMaps_.clear();
  mapWeights_.clear();
  history_.fill(-1);
}

bool Renderer::BrushesMatch(const Project& p, int32_t subCount) const {
  if (int32_t(brushKeys_.size()) != subCount || brushes_.Count() != subCount ||
      brushesAntialiased_ != Preferences.Antialiased)
    return false;
  for (int32_t k = 0; k < subCount; ++k) {
    const BrushFields f = FieldsOf(p, k + 1);
    if (!(brushKeys_[size_t(k)] == BrushKey{f.Brush, f.BlendingMode, f.BrushOpacity})) return false;
  }
  return true;
}

// Prepare brushes: a copy of each image brush with its draw mode, combine
// function and opacity, and the scratch squares of blend-mode dots.
void Renderer::PrepareBrushes(const Project& p, int32_t subCount) {
  // The brush library is unpacked on its first use; a project of dots never
  // needs it (a command-line render then saves the unpacking).
  brushes_.Clear();
  brushKeys_.clear();
  for (int32_t k = 0; k < subCount; ++k) {
    const BrushFields f = FieldsOf(p, k + 1);
    brushKeys_.push_back(BrushKey{f.Brush, f.BlendingMode, f.BrushOpacity});
    Bitmap32& entry = brushes_.Add();
    if (f.Brush >= kDotBrushes && f.Brush < kBrushCount) {
      entry.Assign(BrushList()[f.Brush + 1]);
      if (f.BlendingMode != 0) {
        entry.DrawMode = DrawingMode::Custom;
        entry.OnPixelCombine = BlendModeFunction(f.BlendingMode);
      } else {
        entry.DrawMode = DrawingMode::Blend;
        entry.OnPixelCombine = nullptr;
      }
      entry.MasterAlpha = ClampByte(f.BrushOpacity);
    } else if (f.Brush >= 0 && f.Brush < kDotBrushes && f.BlendingMode != 0) {
      // The scratch squares, cleared: side Brush + 2 for antialiased dots
      // (room for the splat's spill), Brush + 1 otherwise.
      const int32_t side = Preferences.Antialiased ? f.Brush + 2 : f.Brush + 1;
      entry.SetSize(side, side);
      entry.Clear(0);
      entry.DrawMode = DrawingMode::Custom;
      entry.OnPixelCombine = BlendModeFunction(f.BlendingMode);
      entry.MasterAlpha = 255;
    }
    // Normal-mode dots draw straight into the layer and keep an empty entry;
    // so does a brush number out of range, which then draws nothing.
  }
  brushesAntialiased_ = Preferences.Antialiased;
  stampBrushesReady_ = false;
}

// How each Sub-Shape's point is stamped: the kernel, chosen once per render.
void Renderer::PlanStamps(const Project& p, int32_t subCount) {
  const bool aa = Preferences.Antialiased;
  plans_.assign(size_t(subCount), StampPlan{});
  if (stampBrushes_.size() < size_t(subCount)) stampBrushes_.resize(size_t(subCount));
  for (int32_t k = 0; k < subCount; ++k) {
    const BrushFields f = FieldsOf(p, k + 1);
    StampPlan& plan = plans_[size_t(k)];
    Bitmap32& b = brushes_[k];
    if (f.Brush >= kDotBrushes && f.Brush < kBrushCount) {
      const int32_t w = b.Width();
      if (w <= 0 || b.Height() < w) continue;
      plan.Kind = StampKind::Image;
      plan.Brush = &b;
      plan.Proc = StampProcFor(b.DrawMode, f.BlendingMode);
      if (b.DrawMode == DrawingMode::Custom) {
        plan.Prepared = &stampBrushes_[size_t(k)];
        // Prepared from the brushes above, which change only with their
        // settings; until then the prepared copies stay as they are.
        if (!stampBrushesReady_) plan.Prepared->Prepare(b, f.BlendingMode, b.MasterAlpha);
        plan.PreparedKernel = plan.Prepared->Kernel();
        plan.PreparedPixels = plan.Prepared->Pixels();
      }
      plan.Master = b.MasterAlpha;
      plan.Width = w;
      plan.Half = w / 2;
      plan.Frames = b.Height() / w;
      plan.EveryIteration = w <= 12 || w == 24;
      plan.Rule = w <= 12 ? FrameRule::PerIteration : (w == 24 ? FrameRule::Per192 : FrameRule::PerWidth);
    } else if (f.Brush >= 0 && f.Brush < kDotBrushes) {
      plan.K = f.Brush + 1;
      plan.L = float(plan.K) / 2.0f;
      plan.Color = Color32(f.Color);
      if (f.BrushOpacity < 255) plan.Color = SetAlpha(plan.Color, f.BrushOpacity);
      if (f.BlendingMode == 0) {
        plan.Kind = aa ? StampKind::DotSplat : StampKind::DotPut;
      } else {
        plan.Kind = aa ? StampKind::DotSplatMix : StampKind::DotFillMix;
        plan.Brush = &b;
        plan.Block = StampBlockProcFor(f.BlendingMode);
        if (aa && plan.K == 3) plan.DotSquare = DotSquareProcFor(f.BlendingMode);
        plan.Master = b.MasterAlpha;
        // The scratch square of an aliased dot is the plain colour at every
        // stamp, so it is filled once here.
        if (!aa) std::fill_n(b.Bits(), size_t(b.Width()) * size_t(b.Height()), plan.Color);
      }
    }
  }
  stampBrushesReady_ = true;
}

bool Renderer::PrepareLoop(const Project& p, const std::vector<float>& weights) {
  const int32_t subCount = std::max(UsableShapeCount(p) - 1, 0);
  if (subCount < 1) return false;
  // The scratch dot squares are sized for one antialiasing setting; a change
  // of the preference alone must not leave dots drawn at the wrong size.
  if (!BrushesMatch(p, subCount)) PrepareBrushes(p, subCount);

  // Running sums of the weights, rounded after every addition exactly as the
  // map choice adds them. A missing weight counts as 0.
  cumulative_.resize(size_t(subCount));
  float sum = 0.0f;
  for (int32_t k = 0; k < subCount; ++k) {
    sum = sum + (size_t(k) < weights.size() ? weights[size_t(k)] : 0.0f);
    cumulative_[size_t(k)] = sum;
  }
  firstDiffusionEntry_ = DiffusionDepths(p, subCount, depth_);
  PlanStamps(p, subCount);
  return true;
}

// The chaos game on the prepared plans, from (sx, sy).
template <class MapFn>
void Renderer::RunLoop(const Project& p, const CanvasSource& canvas, Bitmap32& layer, float sx, float sy, MapFn& map) {
  const int32_t loops = std::clamp(Preferences.RenderingLoops, 0, kMaxRenderingLoops);
  const typename Orbit<MapFn>::Setup setup{
      map, cumulative_.data(), depth_.data(),  plans_.data(), int32_t(plans_.size()), firstDiffusionEntry_, sx,
      sy,  float(p.Width),     float(p.Height)};
  const bool keepsAlpha = StampsKeepAlpha(plans_, layer, *canvas.Picture);
  const auto startCanvas = [&] { StartFromCanvas(layer, canvas, keepsAlpha); };

  UpdateScope update(layer);
  const Stamper stamper(plans_, layer, counter_);
  constexpr size_t kCachedLayerBytes = size_t{1024} * 1024;
  const typename Orbit<MapFn>::Result result =
      size_t(layer.Width()) * size_t(layer.Height()) * sizeof(ArgbColor) <= kCachedLayerBytes
          ? StampAsTheOrbitGoes<MapFn>(setup, stamper, loops, startCanvas)
          : StampAfterTheOrbit<MapFn>(setup, stamper, loops, startCanvas, LayOutStripes(plans_, layer.Height()),
                                      points_, groupBits_, worker_, HelperPays(plans_, loops));
  Generator.Seed = result.Seed;
  history_ = result.History;
  if (!keepsAlpha) layer.ResetAlpha();
  stats_ = result.Stats;
  // Starting from the canvas made every pixel opaque and the stamps kept it
  // so, or the reset just now did.
  layerOpaque_ = !layer.Empty();
}

void Renderer::RenderAffine(const Project& p, const std::vector<AffineMap>& maps, const std::vector<float>& weights,
                            const CanvasSource& canvas, Bitmap32& layer) {
  if (p.Mode != ShapeMode::Affine || !PrepareLoop(p, weights)) return;
  PLUMAVO_INVARIANT_OR_RETURN(maps.size() >= plans_.size());  // every Sub-Shape needs its map
  AffineMapFn map{maps.data()};
  const Vertex s = p.AffineShapes[1].Corners[0];
  RunLoop(p, canvas, layer, float(s.X), float(s.Y), map);
  layer.Changed();
}

// Compute maps (projective): preparing a transformation is deterministic, so
// the Main-Shape's inverse and every Sub-Shape's matrix are made once here
// instead of twice per point.
void Renderer::RenderProjective(const Project& p, const std::vector<float>& weights, const CanvasSource& canvas,
                                Bitmap32& layer) {
  if (p.Mode != ShapeMode::Projective || !PrepareLoop(p, weights)) return;
  ProjectiveMapFn map = MakeProjectiveMaps(p, int32_t(plans_.size()), transformation_, subMatrices_, subValid_);
  const Vertex s = p.ProjectiveShapes[1].Corners[0];
  RunLoop(p, canvas, layer, float(s.X), float(s.Y), map);
  layer.Changed();
}

void Renderer::RenderImage(const Project& p, const CanvasSource& canvas, Bitmap32& layer) {
  LeaveWideVectorState();
  layerOpaque_ = false;
  const int32_t minVertices = p.Mode == ShapeMode::Affine ? 3 : 4;
  if (p.VertexCount <= minVertices) {
    {
      UpdateScope update(layer);
      layer.Clear(0x00000000u);
      CopyOpaque(layer, *canvas.Picture);
    }
    layer.Changed();
    return;
  }
  if (p.VertexCount % p.N() != 0) return;  // an unfinished shape keeps the previous picture
  if (p.Mode == ShapeMode::Affine && !ComputeAffineMaps(p, Generator, affineMaps_)) {
    // The maps that came out non-finite keep their last values; the orbit
    // escapes through them like through any other bad map.
  }
  ComputeMapWeights(p, mapWeights_);
  counter_ = uint16_t(counter_ + 1);
  if (counter_ > 60000) counter_ = 0;
  if (p.Mode == ShapeMode::Affine)
    RenderAffine(p, affineMaps_, mapWeights_, canvas, layer);
  else
    RenderProjective(p, mapWeights_, canvas, layer);
}

}  // namespace plumavo
