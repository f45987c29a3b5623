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

using Point = StampPoint;

// The K x K splats of an antialiased dot into a cleared (K + 1) x (K + 1)
// square, built at once for a regular dot (see blend::RegularDot). False,
// with nothing written, for any other; the caller then splats one by one.
bool BuildDotSquare(const int32_t* X, const int32_t* Y, int32_t K, TColor32 c, const uint8_t* G,
                    const SplatGammaLanes& gammaLanes, TColor32* out) {
  if (!blend::RegularDot(X, Y, K)) return false;
  const uint32_t fx = uint32_t(X[0]), fy = uint32_t(Y[0]);
  const int32_t side = K + 1;
#if defined(__SSE2__)
  (void)G;
  const blend::DotSquareKinds kinds(fx, fy, c, gammaLanes);
  TColor32* row = out;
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
      row[2] = TColor32(_mm_cvtsi128_si32(_mm_shuffle_epi32(r, _MM_SHUFFLE(3, 3, 3, 3))));
    } else {
      alignas(16) TColor32 v[4];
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
  TColor32 kinds[3][3];
  TColor32 v11 = 0, v10 = 0, v01 = 0, v00 = 0;
  SplatOne(v11, c, w11);
  SplatOne(v10, c, w10);
  SplatOne(v01, c, w01);
  SplatOne(v00, c, w00);
  kinds[0][0] = v00;
  kinds[2][0] = v10;
  kinds[0][2] = v01;
  kinds[2][2] = v11;
  TColor32 e = v10;  // first column of x, first row of y: w10 then w00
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
    TColor32* row = out + j * side;
    row[0] = kinds[0][cy];
    for (int32_t i = 1; i < K; ++i) row[i] = kinds[1][cy];
    row[K] = kinds[2][cy];
  }
  return true;
#endif
}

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
void CopyOpaque(TBitmap32& layer, const TBitmap32& canvas) {
  const int32_t w = std::min(layer.Width(), canvas.Width());
  const int32_t h = std::min(layer.Height(), canvas.Height());
  for (int32_t y = 0; y < h; ++y) std::copy_n(canvas.ScanLine(y), w, layer.ScanLine(y));
}

// The same with every alpha byte set to 255 on the way. No stamp reads the
// layer's alpha (the blend modes weigh by the brush's alpha only, and dmBlend
// and splats mix each channel on its own), so this changes no colour; it
// stands in for the final alpha reset when every stamp keeps the layer's
// alpha as it is. Only for a canvas that covers the whole layer.
void CopyOpaqueSolid(TBitmap32& layer, const TBitmap32& canvas) {
  const size_t n = size_t(layer.Width()) * size_t(layer.Height());
  const TColor32* src = canvas.Bits();
  TColor32* dst = layer.Bits();
  for (size_t i = 0; i < n; ++i) dst[i] = src[i] | 0xFF000000u;
}

// Whether a canvas colour given with its picture is the picture's, as far as
// its first, middle and last pixels tell: a colour that is not would draw
// another picture than the one composed, and the picture is the truth. The
// middle pixel is never outside a centred background image, and the first
// and last differ for a gradient.
bool ColourIsThePictures(TColor32 colour, const TBitmap32& picture) {
  if (picture.Empty()) return false;
  const TColor32 first = picture.Pixel(0, 0), middle = picture.Pixel(picture.Width() / 2, picture.Height() / 2),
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
void StartFromCanvas(TBitmap32& layer, const TCanvasSource& canvas, bool opaque) {
  const TBitmap32& picture = *canvas.Picture;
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
  explicit UpdateScope(TBitmap32& b) : b_(b) { b_.BeginUpdate(); }
  ~UpdateScope() { b_.EndUpdate(); }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;

 private:
  TBitmap32& b_;
};

// Stamp: one point's brush onto the layer, restricted to layer rows lo .. hi
// - 1. Reads the plans and brushes and writes only those rows, so two threads
// may stamp the same point into different rows.
class Stamper {
 public:
  Stamper(const std::vector<ifs_detail::StampPlan>& plans, TBitmap32& layer, uint32_t counter)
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
      plan.Proc(layer_, px, r0, *plan.Brush, TRect{0, top, w, top + (r1 - r0)}, plan.Master);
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
  // without its stack frame and saved registers (1.4 % of scene b).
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
    alignas(16) TColor32 square[16];
    if (!BuildDotSquare(X, Y, K, plan.Color, gamma_, gammaLanes_, square)) {
      std::fill_n(square, size_t(side) * size_t(side), TColor32(0));
      const SplatTarget st(square, side, side);
      for (int32_t dx = 0; dx < K; ++dx)
        for (int32_t dy = 0; dy < K; ++dy) SplatFixed(st, X[dx], Y[dy], plan.Color, gamma_);
    }
    BlockInto(plan, int32_t(tx), int32_t(ty), square, side, lo, hi);
  }

  void StampDotFillMix(const ifs_detail::StampPlan& plan, const Point& pt, int32_t lo, int32_t hi) const {
    const TBitmap32& b = *plan.Brush;
    BlockInto(plan, RoundInt(pt.x - plan.L), RoundInt(pt.y - plan.L), b.Bits(), b.Width(), lo, hi);
  }

  // Blend-mode dots: the square onto the layer, clipped to its columns and to
  // rows lo .. hi - 1.
  void BlockInto(const ifs_detail::StampPlan& plan, int32_t qx, int32_t qy, const TColor32* square, int32_t side,
                 int32_t lo, int32_t hi) const {
    if (!plan.Block) return;  // a mode without a combine function draws nothing
    const int32_t x0 = std::max(qx, 0), x1 = std::min(qx + side, width_);
    const int32_t y0 = std::max(qy, lo), y1 = std::min(qy + side, hi);
    if (x0 >= x1 || y0 >= y1) return;
    plan.Block(bits_ + size_t(y0) * size_t(width_) + size_t(x0), width_,
               square + size_t(y0 - qy) * size_t(side) + size_t(x0 - qx), side, x1 - x0, y1 - y0, plan.Master);
  }

  const ifs_detail::StampPlan* plans_;
  TBitmap32& layer_;
  SplatTarget target_;
  TColor32* bits_;
  int32_t width_, height_;
  uint32_t counter_;
  const uint8_t* gamma_;
  const SplatGammaLanes& gammaLanes_;
  int32_t dotSide_;
};

using ifs_detail::GroupBits;
constexpr int32_t kMaxStripeGroups = 16;
static_assert(kMaxStripeGroups <= std::numeric_limits<GroupBits>::digits);

// Stripes of rows, in groups taken in turn (stripe k is in group k mod the
// number of groups). Threads share the stamping by groups, so a row is only
// ever stamped by one thread at a time.
struct StripeLayout {
  int32_t shift;   // a stripe has 1 << shift rows
  int32_t groups;  // a power of two
  // Whether each group's points are picked out of a batch before they are
  // stamped (see SharedStamping::Stripes).
  bool pickFirst;
};

// Image brushes bring many lines of the layer in at every stamp, so for them
// the groups are small enough (a sixteenth of the layer, about 80 rows of a
// 1280-row one) to stay in the core's cache while it works through one; a
// group costs one pass over the points. A group's share of the layer does not
// depend on the stripes' height. A stamp that reaches from one stripe into
// the next is stamped twice, a part each time, so the stripes are tall while
// the layer keeps at least eight of them to share out: up to 128 rows for
// image brushes and 64 for dots, whose four groups then still get equal
// shares of a 1280-row layer (the fastest of 32, 64 and 128 rows on one).
StripeLayout LayOutStripes(const std::vector<ifs_detail::StampPlan>& plans, int32_t height) {
  bool images = false;
  for (const ifs_detail::StampPlan& plan : plans) images = images || (plan.Kind == StampKind::Image && plan.Width >= 8);
  int32_t shift = images ? 7 : 6;
  while (shift > 5 && (height >> shift) < 8) --shift;
  // A point keeps its stripes' numbers in a byte each.
  while ((height - 1) >> shift > 255) ++shift;
  return {shift, images ? kMaxStripeGroups : 4, !images};
}

// Marks the stripes a point may touch, for the two threads that share them,
// adds the rows it stamps to the work of its first stripe's group, and
// returns the groups of those stripes as bits.
[[gnu::always_inline]] inline GroupBits MarkStripes(Point& pt, const Stamper& stamper, StripeLayout stripes,
                                                    int64_t* work) {
  int32_t top, rows;
  stamper.Extent(pt, top, rows);
  const int32_t end = std::min(top + rows, stamper.Height());
  top = std::max(top, 0);
  if (top >= end) return 0;
  const int32_t first = top >> stripes.shift, last = (end - 1) >> stripes.shift;
  pt.firstStripe = uint8_t(first);
  pt.lastStripe = uint8_t(last);
  // The groups of stripes first .. last: a run of that many bits from the
  // first one's group on, wrapping around the groups, all of them when the
  // run is as long. Worked out without a loop, whose count the processor
  // would guess wrong for every stamp that crosses into a further stripe.
  const uint32_t all = (1u << stripes.groups) - 1u;
  const uint32_t count = uint32_t(last - first + 1);
  const uint32_t run = count >= uint32_t(stripes.groups) ? all : (1u << count) - 1u;
  const uint32_t at = uint32_t(first) & uint32_t(stripes.groups - 1);
  work[at] += end - top;
  const uint64_t twice = uint64_t(run) << at;
  return GroupBits((twice | twice >> stripes.groups) & all);
}

// Returns once `value` no longer holds `old`. The waits here are mostly a
// few microseconds (the other thread finishing a batch of points), shorter
// than it takes to put a thread to sleep and wake it again, so it first
// watches for a moment and only then sleeps in the kernel.
void WaitWhile(const std::atomic<int32_t>& value, int32_t old) {
  constexpr auto kWatch = std::chrono::microseconds(50);
  const auto until = std::chrono::steady_clock::now() + kWatch;
  for (;;) {
    for (int32_t i = 0; i < 64; ++i) {
      if (value.load(std::memory_order_acquire) != old) return;
#if defined(__SSE2__)
      _mm_pause();
#endif
    }
    if (std::chrono::steady_clock::now() >= until) break;
  }
  value.wait(old, std::memory_order_acquire);
}

// The stamping of a whole orbit's points by two threads. The second thread
// starts the layer from the canvas and stamps the points as the first
// publishes them, everywhere. When the orbit is done, the second thread says
// how far it got, and both share the rest by groups of stripes, each taking
// the next group left. Each row thus gets its stamps in the orbit's order. A thread that
// waits for the other longer than a moment sleeps in the kernel, so it never
// keeps a core from anything else.
template <class StartCanvas>
class SharedStamping {
 public:
  SharedStamping(const Point* points, const GroupBits* groupBits, const Stamper& stamper, StripeLayout stripes,
                 const StartCanvas& startCanvas)
      : points_(points), groupBits_(groupBits), stamper_(stamper), stripes_(stripes), startCanvas_(startCanvas) {
    std::iota(order_.begin(), order_.end(), 0);
  }

  // The first thread, after each batch of points.
  void Publish(int32_t count) {
    published_.store(count, std::memory_order_release);
    published_.notify_one();
  }
  // The first thread, once the orbit is done: the rest by groups.
  void FinishFirst(int32_t count) {
    published_.store(count | kFinished, std::memory_order_release);
    published_.notify_one();
    WaitWhile(handover_, -1);
    Share(handover_.load(std::memory_order_acquire), count);
  }
  // Before either thread shares the groups: they are taken largest first
  // (by the rows their points stamp), so that the last ones taken, while the
  // other thread may already be done, are small. Taken in their own order,
  // the largest group of a picture that is denser at the bottom came last
  // and kept one thread stamping alone for most of it.
  void TakeLargestFirst(const int64_t* work) {
    std::stable_sort(order_.begin(), order_.begin() + stripes_.groups,
                     [work](int32_t a, int32_t b) { return work[a] > work[b]; });
  }
  // Without a second thread: the canvas, then every group on this one.
  void AllOnThisThread(int32_t count) {
    startCanvas_();
    Share(0, count);
  }

  // The second thread.
  void RunSecond() {
    startCanvas_();
    int32_t i = 0;
    for (;;) {
      const int32_t state = published_.load(std::memory_order_acquire);
      const int32_t n = state & ~kFinished;
      if ((state & kFinished) != 0) {
        handover_.store(i, std::memory_order_release);
        handover_.notify_one();
        Share(i, n);
        return;
      }
      if (i < n)
        i = StampEverywhere(i, n);
      else
        WaitWhile(published_, state);
    }
  }
  static void RunSecondOf(void* self) { static_cast<SharedStamping*>(self)->RunSecond(); }

 private:
  // A few published points at a time, so that the hand-over is never far
  // off. Returns the next point to stamp.
  int32_t StampEverywhere(int32_t i, int32_t n) {
    const int32_t height = stamper_.Height();
    const int32_t stop = std::min(n, i + 64);
    stamper_.StampRun(points_ + i, stop - i, 0, height);
    return stop;
  }

  // Calls fn(lo, hi) for each stripe of group g that point i may touch, with
  // the rows lo .. hi - 1 of that stripe.
  template <class Fn>
  void InGroup(int32_t i, int32_t g, const Fn& fn) const {
    if ((points_[i].groupBits >> g & 1u) != 0) ForStripesOf(i, g, fn);
  }
  // The same for a point known to be in group g.
  template <class Fn>
  void ForStripesOf(int32_t i, int32_t g, const Fn& fn) const {
    const Point& pt = points_[i];
    for (int32_t k = pt.firstStripe; k <= pt.lastStripe; ++k)
      if ((k & (stripes_.groups - 1)) == g)
        fn(k << stripes_.shift, std::min((k + 1) << stripes_.shift, stamper_.Height()));
  }

  // Points from .. to - 1 into the stripes of group g. (Fetching the rows of
  // the stamps a few points ahead made the image brushes slower: 20 against
  // 16.6 ms for the 24-pixel brush on the large layer.)
  void Stripes(int32_t g, int32_t from, int32_t to) const {
    if (stripes_.pickFirst) return PickedStripes(g, from, to);
    for (int32_t i = from; i < to; ++i)
      InGroup(i, g, [&](int32_t lo, int32_t hi) { stamper_.Stamp(points_[i], lo, hi); });
  }

  // The same for dots. Whether a point belongs to the group is as good as
  // random, so a branch on it is mispredicted for most of the group's
  // points. A dot is short work, which the processor overlaps with the dots
  // after it, and each misprediction throws that away; so the group's points
  // are picked out of a batch first, without a branch, and then stamped one
  // after another. (An image brush's stamp is long next to a misprediction,
  // and picking first did not make scenes c and d faster; this stays out of
  // line so that their loop above is compiled as it was.)
  [[gnu::noinline]] void PickedStripes(int32_t g, int32_t from, int32_t to) const {
    constexpr int32_t kBatch = 256;
    int32_t picked[kBatch];
    for (int32_t i = from; i < to; i += kBatch) {
      const int32_t end = std::min(to, i + kBatch);
      int32_t n = 0;
      for (int32_t k = i; k < end; ++k) {
        picked[n] = k;
        n += int32_t(groupBits_[k] >> g & 1u);
      }
      for (int32_t m = 0; m < n; ++m) {
        const int32_t k = picked[m];
        ForStripesOf(k, g, [&](int32_t lo, int32_t hi) { stamper_.Stamp(points_[k], lo, hi); });
      }
    }
  }

  // A group without a stripe (a layer of fewer stripes than groups, such as
  // ten of 128 rows against sixteen groups) has no points, so its pass over
  // them is skipped.
  void Share(int32_t from, int32_t to) {
    const int32_t stripes = (stamper_.Height() + (1 << stripes_.shift) - 1) >> stripes_.shift;
    for (int32_t n; (n = nextGroup_.fetch_add(1, std::memory_order_relaxed)) < stripes_.groups;)
      if (const int32_t g = order_[size_t(n)]; g < stripes) Stripes(g, from, to);
  }

  const Point* points_;
  const GroupBits* groupBits_;
  const Stamper& stamper_;
  StripeLayout stripes_;
  const StartCanvas& startCanvas_;
  // The points published so far, with kFinished once the orbit is done.
  static constexpr int32_t kFinished = int32_t{1} << 30;
  static_assert(kMaxRenderingLoops < kFinished);
  std::atomic<int32_t> published_{0}, handover_{-1}, nextGroup_{0};
  // The groups in the order the threads take them: their own until
  // TakeLargestFirst.
  std::array<int32_t, kMaxStripeGroups> order_ = {};
};

// Whether every stamp keeps the layer's alpha, so that the layer can be made
// opaque as it is started from the canvas and no alpha reset is needed
// afterwards. Blend-mode stamps keep the layer's alpha. Normal-mode dots of an
// opaque colour keep an alpha of 255 too: a pixel put is the colour itself, and a splat mixes alpha 255
// with alpha 255. Image brushes in dmBlend do not.
bool StampsKeepAlpha(const std::vector<ifs_detail::StampPlan>& plans, const TBitmap32& layer,
                     const TBitmap32& canvasPicture) {
  if (layer.Width() != canvasPicture.Width() || layer.Height() != canvasPicture.Height()) return false;
  for (const ifs_detail::StampPlan& plan : plans) {
    const bool dot = plan.Kind == StampKind::DotSplat || plan.Kind == StampKind::DotPut;
    if ((dot && (plan.Color >> 24) != 255) || (plan.Kind == StampKind::Image && plan.Brush->DrawMode != dmCustom))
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
                                                 std::unique_ptr<TStampWorker>& worker, bool withHelper) {
  Orbit<MapFn> orbit(setup);
  if (pointStore.size() < size_t(loops)) pointStore.resize(size_t(loops));
  if (groupStore.size() < size_t(loops)) groupStore.resize(size_t(loops));
  Point* const points = pointStore.data();
  GroupBits* const groupBits = groupStore.data();
  SharedStamping sharing(points, groupBits, stamper, stripes, startCanvas);
  if (withHelper && !worker) worker = std::make_unique<TStampWorker>();
  const bool helped = withHelper && worker->Start(&decltype(sharing)::RunSecondOf, &sharing);
  // The points' memory was last read by both threads. Written point by point
  // as the orbit goes, each of its lines had to be taken back from the other
  // core first, and the orbit waited on those lines: 1.7 against 0.9 ms for
  // 100 000 points on the large layer. Cleared in one go, the lines come back
  // in about 60 us, and the orbit's stores then find them in this core's
  // cache. The same holds for the short array of group bits, where the dots'
  // passes read them (2 % of scene b).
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
    // The bits go only where the passes read them (see TRenderer::groupBits_).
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

void TRenderer::StartDocument() {
  counter_ = 0;
  brushes_.Clear();
  brushKeys_.clear();
  affineMaps_.clear();
  mapWeights_.clear();
  history_.fill(-1);
}

bool TRenderer::BrushesMatch(const Project& p, int32_t subCount) const {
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
void TRenderer::PrepareBrushes(const Project& p, int32_t subCount) {
  // The brush library is unpacked on its first use; a project of dots never
  // needs it (a command-line render then saves the unpacking).
  brushes_.Clear();
  brushKeys_.clear();
  for (int32_t k = 0; k < subCount; ++k) {
    const BrushFields f = FieldsOf(p, k + 1);
    brushKeys_.push_back(BrushKey{f.Brush, f.BlendingMode, f.BrushOpacity});
    TBitmap32& entry = brushes_.Add();
    if (f.Brush >= kDotBrushes && f.Brush < kBrushCount) {
      entry.Assign(BrushList()[f.Brush + 1]);
      if (f.BlendingMode != 0) {
        entry.DrawMode = dmCustom;
        entry.OnPixelCombine = BlendModeFunction(f.BlendingMode);
      } else {
        entry.DrawMode = dmBlend;
        entry.OnPixelCombine = nullptr;
      }
      entry.MasterAlpha = ClampByte(f.BrushOpacity);
    } else if (f.Brush >= 0 && f.Brush < kDotBrushes && f.BlendingMode != 0) {
      // The scratch squares, cleared: side Brush + 2 for antialiased dots
      // (room for the splat's spill), Brush + 1 otherwise.
      const int32_t side = Preferences.Antialiased ? f.Brush + 2 : f.Brush + 1;
      entry.SetSize(side, side);
      entry.Clear(0);
      entry.DrawMode = dmCustom;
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
void TRenderer::PlanStamps(const Project& p, int32_t subCount) {
  const bool aa = Preferences.Antialiased;
  plans_.assign(size_t(subCount), StampPlan{});
  if (stampBrushes_.size() < size_t(subCount)) stampBrushes_.resize(size_t(subCount));
  for (int32_t k = 0; k < subCount; ++k) {
    const BrushFields f = FieldsOf(p, k + 1);
    StampPlan& plan = plans_[size_t(k)];
    TBitmap32& b = brushes_[k];
    if (f.Brush >= kDotBrushes && f.Brush < kBrushCount) {
      const int32_t w = b.Width();
      if (w <= 0 || b.Height() < w) continue;
      plan.Kind = StampKind::Image;
      plan.Brush = &b;
      plan.Proc = StampProcFor(b.DrawMode, f.BlendingMode);
      if (b.DrawMode == dmCustom) {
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

bool TRenderer::PrepareLoop(const Project& p, const std::vector<float>& weights) {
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
void TRenderer::RunLoop(const Project& p, const TCanvasSource& canvas, TBitmap32& layer, float sx, float sy,
                        MapFn& map) {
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
      size_t(layer.Width()) * size_t(layer.Height()) * sizeof(TColor32) <= kCachedLayerBytes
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

void TRenderer::RenderAffine(const Project& p, const std::vector<AffineMap>& maps, const std::vector<float>& weights,
                             const TCanvasSource& canvas, TBitmap32& layer) {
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
void TRenderer::RenderProjective(const Project& p, const std::vector<float>& weights, const TCanvasSource& canvas,
                                 TBitmap32& layer) {
  if (p.Mode != ShapeMode::Projective || !PrepareLoop(p, weights)) return;
  ProjectiveMapFn map = MakeProjectiveMaps(p, int32_t(plans_.size()), transformation_, subMatrices_, subValid_);
  const Vertex s = p.ProjectiveShapes[1].Corners[0];
  RunLoop(p, canvas, layer, float(s.X), float(s.Y), map);
  layer.Changed();
}

void TRenderer::RenderImage(const Project& p, const TCanvasSource& canvas, TBitmap32& layer) {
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
