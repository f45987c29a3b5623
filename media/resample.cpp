/*
 * Resamples RGB(A) bitmaps with zimg's three-lobe Lanczos filter, calling zimg through function
 * pointers filled in at run time. ResampleImage splits a whole bitmap into one byte plane per
 * channel, runs a filter graph once and packs the result back into pixels. ResampledRows copies
 * its source into planes once, with margins taken from the opposite edges when it repeats. A
 * producer thread then runs the graph, and its OnRow callback puts each finished row into a ring
 * of kRingRows rows. Read takes rows out of that ring; mutex_ and changed_ guard produced_,
 * released_, finished_ and error_, which both sides share.
 */
#include "media/resample.h"

#include <zimg.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "media/library_loader.h"

namespace plumavo {

namespace {

// clang-format off
#define PLUMAVO_ZIMG_FUNCTIONS(X)            \
  X(zimg_image_format_default)               \
  X(zimg_graph_builder_params_default)       \
  X(zimg_filter_graph_build)                 \
  X(zimg_filter_graph_free)                  \
  X(zimg_filter_graph_get_tmp_size)          \
  X(zimg_filter_graph_get_output_buffering)  \
  X(zimg_filter_graph_process)               \
  X(zimg_select_buffer_mask)                 \
  X(zimg_get_last_error)
// clang-format on

struct ZimgLibrary {
// The argument is a function's name, declared here under that name.
#define PLUMAVO_ZIMG_POINTER(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  // Each pointer takes the exact type of zimg's own declaration, so the casts in LoadZimg yield
  // correctly typed calls.
  PLUMAVO_ZIMG_FUNCTIONS(PLUMAVO_ZIMG_POINTER)
#undef PLUMAVO_ZIMG_POINTER
};

// kNames and fill are both expanded from the one function list, so found[i] is assigned to the
// member whose name stands at kNames[i].
const ZimgLibrary* LoadZimg(std::string* why) {
  static constexpr std::array<const char*, 1> kFiles = {"libzimg.so.2"};
  static constexpr const char* kNames[] = {
#define PLUMAVO_ZIMG_NAME(name) #name,
      PLUMAVO_ZIMG_FUNCTIONS(PLUMAVO_ZIMG_NAME)
#undef PLUMAVO_ZIMG_NAME
  };
  const auto fill = [](ZimgLibrary& z, const std::vector<void*>& found) {
    size_t i = 0;
#define PLUMAVO_ZIMG_SET(name) z.name = reinterpret_cast<decltype(z.name)>(found[i++]);
    PLUMAVO_ZIMG_FUNCTIONS(PLUMAVO_ZIMG_SET)
#undef PLUMAVO_ZIMG_SET
  };
  return LoadFunctionTable<ZimgLibrary>("The resampling library (zimg)", kFiles, kNames, fill, why);
}

// zimg reads and writes rows on 64-byte boundaries.
constexpr size_t kAlign = 64;
// Rounds one byte per pixel up to a multiple of 64; for example width 100 gives (100 + 63) / 64 *
// 64 = 128.
size_t AlignedStride(int32_t width) { return (size_t(width) + kAlign - 1) / kAlign * kAlign; }

// Bytes on a 64-byte boundary inside a vector.
uint8_t* Aligned(std::vector<uint8_t>& bytes, size_t size) {
  // The 64 spare bytes make sure std::align always finds a 64-byte boundary with size bytes after
  // it. The pointer stays valid only while the vector is not resized or freed.
  bytes.assign(size + kAlign, 0);
  void* p = bytes.data();
  size_t space = bytes.size();
  return static_cast<uint8_t*>(std::align(kAlign, size, p, space));
}

// zimg writes its message into a zeroed 256-byte buffer, so the text ends in a terminator even
// when zimg writes nothing.
std::string LastError(const ZimgLibrary& z) {
  char text[256] = {};
  z.zimg_get_last_error(text, sizeof text);
  return std::string("The picture could not be resampled: ") + text;
}

// The formats of a resampling from sw x sh to dw x dh: 8-bit full-range RGB,
// with straight alpha when asked for.
void Formats(const ZimgLibrary& z, int32_t sw, int32_t sh, int32_t dw, int32_t dh, bool alpha, zimg_image_format& in,
             zimg_image_format& out) {
  // Fields not set here keep zimg's defaults. out copies in so that only the size differs and no
  // colour conversion takes place.
  z.zimg_image_format_default(&in, ZIMG_API_VERSION);
  in.width = unsigned(sw);
  in.height = unsigned(sh);
  in.pixel_type = ZIMG_PIXEL_BYTE;
  in.color_family = ZIMG_COLOR_RGB;
  in.pixel_range = ZIMG_RANGE_FULL;
  in.alpha = alpha ? ZIMG_ALPHA_STRAIGHT : ZIMG_ALPHA_NONE;
  out = in;
  out.width = unsigned(dw);
  out.height = unsigned(dh);
}

// The graph is built by the loaded library and must be freed through it, which Graph does via
// GraphDeleter.
zimg_filter_graph* Build(const ZimgLibrary& z, const zimg_image_format& in, const zimg_image_format& out,
                         ResampleCode code) {
  zimg_graph_builder_params params;
  z.zimg_graph_builder_params_default(&params, ZIMG_API_VERSION);
  params.resample_filter = ZIMG_RESIZE_LANCZOS;
  params.filter_param_a = 3;
  // The integer path of opaque pictures gives the same bytes on every
  // processor; with alpha zimg works in floats, where its wide code rounds
  // otherwise than its plain code, so alpha always takes the plain code.
  const bool plain = code == ResampleCode::Plain || in.alpha != ZIMG_ALPHA_NONE;
  params.cpu_type = plain ? ZIMG_CPU_NONE : ZIMG_CPU_AUTO;
  return z.zimg_filter_graph_build(&in, &out, &params);
}

// Holds the table the graph came from, because zimg_filter_graph_free is reached only through it.
struct GraphDeleter {
  const ZimgLibrary* z;
  void operator()(zimg_filter_graph* g) const { z->zimg_filter_graph_free(g); }
};
using Graph = std::unique_ptr<zimg_filter_graph, GraphDeleter>;

}  // namespace

// out is touched only at the very end, so every failing path leaves it as it was.
bool ResampleImage(const Bitmap32& source, int32_t width, int32_t height, ResampleAlpha alpha, Bitmap32& out,
                   std::string* why, ResampleCode code) {
  std::string reason;
  const ZimgLibrary* z = LoadZimg(&reason);
  const auto fail = [&](std::string r) {
    std::fprintf(stderr, "plumavo: %s\n", r.c_str());
    if (why != nullptr) *why = std::move(r);
    return false;
  };
  if (z == nullptr) return fail(reason);
  // An empty source or a size below 1x1 is refused before any buffer is made.
  if (source.Empty() || width < 1 || height < 1) return fail("The picture could not be resampled: it is empty.");
  const bool withAlpha = alpha == ResampleAlpha::Straight;
  const int planes = withAlpha ? 4 : 3;
  zimg_image_format in, outFormat;
  Formats(*z, source.Width(), source.Height(), width, height, withAlpha, in, outFormat);
  const Graph graph(Build(*z, in, outFormat, code), GraphDeleter{z});
  if (!graph) return fail(LastError(*z));
  size_t tmpSize = 0;
  if (z->zimg_filter_graph_get_tmp_size(graph.get(), &tmpSize) != ZIMG_ERROR_SUCCESS) return fail(LastError(*z));

  const size_t inStride = AlignedStride(source.Width()), outStride = AlignedStride(width);
  std::vector<uint8_t> inBytes, outBytes, tmpBytes;
  // The planes lie one after another in a single block: plane p begins p * stride * rows bytes in.
  uint8_t* inPlanes = Aligned(inBytes, inStride * size_t(source.Height()) * size_t(planes));
  uint8_t* outPlanes = Aligned(outBytes, outStride * size_t(height) * size_t(planes));
  void* tmp = Aligned(tmpBytes, tmpSize);
  zimg_image_buffer_const src{};
  zimg_image_buffer dst{};
  src.version = dst.version = ZIMG_API_VERSION;
  for (int p = 0; p < planes; ++p) {
    // ZIMG_BUFFER_MAX marks each buffer as holding the whole image, so no row callbacks are
    // needed.
    src.plane[p] = {inPlanes + size_t(p) * inStride * size_t(source.Height()), ptrdiff_t(inStride), ZIMG_BUFFER_MAX};
    dst.plane[p] = {outPlanes + size_t(p) * outStride * size_t(height), ptrdiff_t(outStride), ZIMG_BUFFER_MAX};
  }
  for (int32_t y = 0; y < source.Height(); ++y) {
    const ArgbColor* row = source.ScanLine(y);
    for (int p = 0; p < planes; ++p) {
      auto* plane = static_cast<uint8_t*>(const_cast<void*>(src.plane[p].data)) + size_t(y) * inStride;
      // ArgbColor is 0xAARRGGBB, so plane 0 takes bits 16..23 (red), plane 1 bits 8..15, plane 2
      // bits 0..7 and plane 3 bits 24..31.
      const int shift = p == 3 ? 24 : 16 - 8 * p;  // red, green, blue, alpha
      for (int32_t x = 0; x < source.Width(); ++x) plane[x] = uint8_t(row[x] >> shift);
    }
  }
  if (z->zimg_filter_graph_process(graph.get(), &src, &dst, tmp, nullptr, nullptr, nullptr, nullptr) !=
      ZIMG_ERROR_SUCCESS)
    return fail(LastError(*z));
  // Without alpha every pixel gets 255, which makes the result opaque.
  Bitmap32 result(width, height);
  for (int32_t y = 0; y < height; ++y) {
    ArgbColor* row = result.ScanLine(y);
    const auto plane = [&](int p) { return static_cast<const uint8_t*>(dst.plane[p].data) + size_t(y) * outStride; };
    const uint8_t *r = plane(0), *g = plane(1), *b = plane(2), *a = withAlpha ? plane(3) : nullptr;
    for (int32_t x = 0; x < width; ++x) row[x] = Color32(r[x], g[x], b[x], a != nullptr ? a[x] : 255);
  }
  // These properties are copied from out before out is replaced, so they survive the assignment.
  result.DrawMode = out.DrawMode;
  result.MasterAlpha = out.MasterAlpha;
  result.OnPixelCombine = out.OnPixelCombine;
  out = std::move(result);
  return true;
}

// ---------------------------------------------------------------- rows

namespace {
// The number of output rows the producer can be ahead of the reader.
constexpr int32_t kRingRows = 32;
// The neighbouring tiles' pixels a repeating source takes along: more than
// the filter reaches at any enlargement.
constexpr int32_t kTileMargin = 8;
}  // namespace

// For example, a source of 1000x1000 and a width of 4000 give 1024 * 1016 * 3 = 3,121,152 bytes of
// planes. The ring and zimg rows add 4000 * 320 = 1,280,000 bytes, and 1 MiB more is added for
// scratch.
size_t ResampledRows::Bytes(int32_t sourceWidth, int32_t sourceHeight, int32_t width) {
  const size_t source = AlignedStride(sourceWidth + 2 * kTileMargin) * size_t(sourceHeight + 2 * kTileMargin) * 3;
  // The ring, zimg's own rows and its scratch, which holds a few rows too.
  return source + size_t(width) * (kRingRows * 4 + 64 * 3) + (size_t{1} << 20);
}

// source is read only in the constructor, since its pixels are copied into planes_, so the
// producer thread never touches the caller's bitmap.
ResampledRows::ResampledRows(const Bitmap32& source, int32_t width, int32_t height, bool repeat)
    : width_(width), height_(height), repeat_(repeat) {
  sourceWidth_ = source.Width();
  sourceHeight_ = source.Height();
  margin_ = repeat ? kTileMargin : 0;
  // Fail sets finished_ and no thread is started, so every Read returns false and the destructor
  // finds nothing to join.
  if (source.Empty() || width < 1 || height < 1) {
    Fail("The picture could not be resampled: it is empty.");
    return;
  }
  // The source's planes, with the margin taken from the opposite edges.
  const int32_t w = sourceWidth_ + 2 * margin_, h = sourceHeight_ + 2 * margin_;
  planeStride_ = AlignedStride(w);
  planeRows_ = size_t(h);
  // The extra kAlign bytes leave room to move the start onto a 64-byte boundary.
  planes_.resize(planeStride_ * planeRows_ * 3 + kAlign);
  ring_.resize(size_t(kRingRows) * size_t(width));
  for (int32_t y = 0; y < h; ++y) {
    // The double modulo wraps negative indices. With a height of 100 and a margin of 8, y = 0
    // gives sy = 92, so the top margin holds rows 92..99. With margin 0, sy equals y.
    const int32_t sy = ((y - margin_) % sourceHeight_ + sourceHeight_) % sourceHeight_;
    const ArgbColor* row = source.ScanLine(sy);
    for (int p = 0; p < 3; ++p) {
      void* base = planes_.data();
      size_t space = planes_.size();
      // The aligned start is worked out afresh from planes_ on each pass, the same way Produce
      // does it, so both find the same base.
      auto* plane = static_cast<uint8_t*>(std::align(kAlign, planeStride_ * planeRows_ * 3, base, space)) +
                    (size_t(p) * planeRows_ + size_t(y)) * planeStride_;
      for (int32_t x = 0; x < w; ++x) {
        const int32_t sx = ((x - margin_) % sourceWidth_ + sourceWidth_) % sourceWidth_;
        plane[x] = uint8_t(row[sx] >> (16 - 8 * p));
      }
    }
  }
  // The thread starts only after every field and the planes are filled, because Produce reads them
  // straight away.
  thread_ = std::thread([this] { Produce(); });
}

// stop_ wakes an OnRow that is waiting for ring space; it returns 1, which ends zimg's processing.
// Produce sees stop_ and returns, so join finishes before any member is destroyed.
ResampledRows::~ResampledRows() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

std::string ResampledRows::Error() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

// Only the first reason is kept. finished_ releases a Read that is waiting for rows that will
// never come.
void ResampledRows::Fail(std::string why) {
  std::fprintf(stderr, "plumavo: %s\n", why.c_str());
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (error_.empty()) error_ = std::move(why);
    finished_ = true;
  }
  changed_.notify_all();
}

void ResampledRows::Produce() {
  try {
    std::string why;
    const ZimgLibrary* z = LoadZimg(&why);
    if (z == nullptr) return Fail(why);
    zimg_image_format in, out;
    // The input is the source with its margins, and active_region then selects the tile inside
    // them. The output maps the tile itself, while the filter taps near its edges read the
    // neighbours' pixels.
    Formats(*z, sourceWidth_ + 2 * margin_, sourceHeight_ + 2 * margin_, width_, height_, false, in, out);
    if (margin_ > 0) {
      in.active_region.left = double(margin_);
      in.active_region.top = double(margin_);
      in.active_region.width = double(sourceWidth_);
      in.active_region.height = double(sourceHeight_);
    }
    const Graph graph(Build(*z, in, out, ResampleCode::Best), GraphDeleter{z});
    if (!graph) return Fail(LastError(*z));
    size_t tmpSize = 0;
    unsigned buffering = 0;
    if (z->zimg_filter_graph_get_tmp_size(graph.get(), &tmpSize) != ZIMG_ERROR_SUCCESS ||
        z->zimg_filter_graph_get_output_buffering(graph.get(), &buffering) != ZIMG_ERROR_SUCCESS)
      return Fail(LastError(*z));
    // zimg keeps mask + 1 output rows, and row i is found at i & mask, as OnRow reads it;
    // ZIMG_BUFFER_MAX means it keeps all height_ rows.
    outMask_ = z->zimg_select_buffer_mask(buffering);
    const size_t outRows = outMask_ == ZIMG_BUFFER_MAX ? size_t(height_) : size_t(outMask_) + 1;
    outStride_ = AlignedStride(width_);
    std::vector<uint8_t> tmpBytes;
    void* tmp = Aligned(tmpBytes, tmpSize);
    uint8_t* outPlanes = Aligned(outRows_, outStride_ * outRows * 3);
    void* base = planes_.data();
    size_t space = planes_.size();
    auto* inPlanes = static_cast<uint8_t*>(std::align(kAlign, planeStride_ * planeRows_ * 3, base, space));
    zimg_image_buffer_const src{};
    zimg_image_buffer dst{};
    src.version = dst.version = ZIMG_API_VERSION;
    for (int p = 0; p < 3; ++p) {
      src.plane[p] = {inPlanes + size_t(p) * planeRows_ * planeStride_, ptrdiff_t(planeStride_), ZIMG_BUFFER_MAX};
      dst.plane[p] = {outPlanes + size_t(p) * outRows * outStride_, ptrdiff_t(outStride_), outMask_};
    }
    // dst is a local, so dst_ is valid only during the process calls below, which are the only
    // place OnRow runs.
    dst_ = &dst;
    // Each process call makes one pass of height_ rows. With repeat, period_ grows and OnRow
    // numbers the next pass's rows from period_ * height_ on.
    for (bool done = false; !done;) {
      const zimg_error_code_e e =
          z->zimg_filter_graph_process(graph.get(), &src, &dst, tmp, nullptr, nullptr, &ResampledRows::OnRow, this);
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        // The destructor is waiting to join; nothing more is reported.
        if (stop_) return;
        if (e != ZIMG_ERROR_SUCCESS) error_ = LastError(*z);
        done = e != ZIMG_ERROR_SUCCESS || !repeat_;
        // Without repeat the stream is finished after one pass; with repeat only an error finishes
        // it.
        finished_ = done;
        if (!done) ++period_;
      }
      changed_.notify_all();
    }
  } catch (const std::exception& e) {
    Fail(std::string("The picture could not be resampled: ") + e.what());
  }
}

// zimg passes output row i of the current pass and the columns left..right - 1 that are ready.
int ResampledRows::OnRow(void* user, unsigned i, unsigned left, unsigned right) {
  ResampledRows& self = *static_cast<ResampledRows*>(user);
  const auto& dst = *static_cast<const zimg_image_buffer*>(self.dst_);
  // period_ is written only by the producer thread, which is also the thread that runs this
  // callback.
  const int64_t row = self.period_ * self.height_ + int64_t(i);
  std::unique_lock<std::mutex> lock(self.mutex_);
  // Room in the ring: the reader must have let go of the row kRingRows back.
  self.changed_.wait(lock, [&] { return self.stop_ || row - self.released_ < kRingRows; });
  if (self.stop_) return 1;
  lock.unlock();
  // The slot is written without the lock: the reader copies it only once produced_ passes the row,
  // and it is not overwritten until the reader releases it.
  ArgbColor* out = self.ring_.data() + size_t(row % kRingRows) * size_t(self.width_);
  const auto plane = [&](int p) {
    return static_cast<const uint8_t*>(dst.plane[p].data) + size_t(i & dst.plane[p].mask) * size_t(dst.plane[p].stride);
  };
  const uint8_t *r = plane(0), *g = plane(1), *b = plane(2);
  for (unsigned x = left; x < right; ++x) out[x] = Color32(r[x], g[x], b[x]);
  // A row counts as made once the span that reaches its right edge has been written.
  if (right == unsigned(self.width_)) {
    lock.lock();
    self.produced_ = row + 1;
    lock.unlock();
    self.changed_.notify_all();
  }
  return 0;
}

bool ResampledRows::Read(int64_t y, int32_t n, ArgbColor* out, ptrdiff_t stride) {
  std::unique_lock<std::mutex> lock(mutex_);
  // Rows before released_ may already have been overwritten in the ring.
  if (y < released_) {
    if (error_.empty()) error_ = "The picture's rows were asked for out of order.";
    return false;
  }
  // Rows before y are not wanted: the producer may make them and go on.
  // (Rows from y on stay in the ring until read: the producer writes row r
  // only while r < released_ + kRingRows.)
  released_ = y;
  changed_.notify_all();
  for (int32_t k = 0; k < n; ++k) {
    const int64_t row = y + k;
    // Waits until the row is made or the stream is finished; a finished stream that lacks the row
    // means an error or the end of a non-repeating image.
    changed_.wait(lock, [&] { return produced_ > row || finished_; });
    if (produced_ <= row) {
      if (error_.empty()) error_ = "The picture has fewer rows than were asked for.";
      return false;
    }
    std::copy_n(ring_.data() + size_t(row % kRingRows) * size_t(width_), width_, out + k * stride);
    // Releasing each row as soon as it is copied frees its slot for the producer.
    released_ = row + 1;
    changed_.notify_all();
  }
  return true;
}

}  // namespace plumavo
