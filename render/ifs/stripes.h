// Sharing the stamps of a large layer between two threads: the layer cut
// into stripes of rows, the stripes in groups taken in turn, each point marked
// with the stripes its stamp may touch, and the hand-over from stamping as
// the orbit goes to sharing the groups once it is done. Every row still gets
// its stamps in the orbit's order, so the picture is the same as from one
// thread.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "render/ifs/renderer.h"
#include "render/ifs/stamper.h"

namespace plumavo::ifs_detail {

inline constexpr int32_t kMaxStripeGroups = 16;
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
inline StripeLayout LayOutStripes(const std::vector<ifs_detail::StampPlan>& plans, int32_t height) {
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
inline void WaitWhile(const std::atomic<int32_t>& value, int32_t old) {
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

  // Points from .. to - 1 into the stripes of group g. (The rows of the
  // stamps are not fetched a few points ahead: it made the image brushes
  // slower.)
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
  // and picking first does not make image brushes faster; this stays out of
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

}  // namespace plumavo::ifs_detail
