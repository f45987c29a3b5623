// What a poster allocates stays within its estimate, whatever the bands: every
// allocation of this test program is counted, and the peak during a poster
// is held against what the estimate allows besides the program itself.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "bench/render_scenes.h"
#include "poster/brush_images.h"
#include "poster/poster_job.h"

namespace {

std::atomic<size_t> live{0}, peak{0};

void Count(void* p) {
  if (p == nullptr) return;
  const size_t now = live.fetch_add(malloc_usable_size(p)) + malloc_usable_size(p);
  for (size_t seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
  }
}

}  // namespace

// The program's own allocation functions, on malloc and free: the compiler,
// seeing them inlined into each other, takes free for a mismatch of new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  Count(p);
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  live.fetch_sub(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace plumavo {
namespace {

namespace fs = std::filesystem;

// 4000 x 2900 pixels in bands of 600 rows: the last band of 500 is shorter, and
// its pixels must not be made while the longer band's are still held.
TEST(PosterMemory, APosterAllocatesNoMoreThanItsEstimate) {
  Project p = scenes::Triangles(20, 400, 290, 4, scenes::Brush(0x2060C0, 2, scenes::kScreen, 255));
  CanvasState canvas;
  ASSERT_TRUE(canvas.PrepareForProject(p).Ok());
  Bitmap32 layer;
  ASSERT_TRUE(canvas.ComposeCanvas(p, layer));
  Renderer renderer;
  renderer.Preferences.RenderingLoops = 5000;
  renderer.RenderImage(p, {canvas.CanvasPicture, canvas.CanvasColour}, layer);
  const fs::path out = fs::temp_directory_path() / ("plumavo-memory-" + std::to_string(::getpid()) + ".png");
  PosterRequest request;
  request.Scale = PictureScale{10.0, 1};
  request.Output = out.string();
  request.BandRowsAtMost = 600;
  const PosterEstimate e = EstimatePoster(p, canvas, RenderState::Of(renderer), request);
  ASSERT_TRUE(e.Possible()) << e.Refusal;
  ASSERT_EQ(e.BandRows, 600);
  const size_t before = live.load();
  peak = before;
  ASSERT_TRUE(RenderPoster(p, canvas, RenderState::Of(renderer), request, EnlargedBrush).Written);
  fs::remove(out);
  const size_t used = peak.load() - before, allowed = e.MemoryBytes - kPosterProgramBytes;
  std::printf("[ measured ] the poster's allocations peaked at %zu bytes; its estimate allows %zu\n", used, allowed);
  EXPECT_LE(used, allowed);
}

}  // namespace
}  // namespace plumavo
