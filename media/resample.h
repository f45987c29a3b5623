// Images made larger with zimg's Lanczos filter (three lobes): brush frames
// and texture tiles for the scaled picture, and background images too large
// to hold whole once scaled, whose rows are made as they are needed. zimg is
// loaded on first use; what it makes is the same on every processor, which
// joins bands made on different machines without a seam.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "surface/bitmap32.h"

namespace plumavo {

// Whether the alpha channel takes part: brush frames have straight alpha,
// canvas pictures are opaque (their result has alpha 255).
enum class ResampleAlpha : uint8_t { Opaque, Straight };
// Which of zimg's code paths: the fastest that gives the plain path's bytes
// on this processor, or its plain C path, the reference.
enum class ResampleCode : uint8_t { Best, Plain };

// source resampled to width x height, whole. False, with the reason in *why
// and out unchanged, when zimg cannot be loaded or refuses.
[[nodiscard]] bool ResampleImage(const Bitmap32& source, int32_t width, int32_t height, ResampleAlpha alpha,
                                 Bitmap32& out, std::string* why = nullptr, ResampleCode code = ResampleCode::Best);

// The rows of an opaque image resampled to width x height, made top to
// bottom on a thread of their own a few rows ahead of the reader, so that
// only those few are ever in memory. With `repeat`, the source is a tile of
// the plane: its neighbours take part at its edges, and after its last row
// the stream starts again at its first (row y is row y mod height).
class ResampledRows {
 public:
  ResampledRows(const Bitmap32& source, int32_t width, int32_t height, bool repeat);
  ~ResampledRows();
  ResampledRows(const ResampledRows&) = delete;
  ResampledRows& operator=(const ResampledRows&) = delete;

  // Copies rows y .. y + n - 1 into out, rows `stride` pixels apart. Each
  // call starts at or after the end of the one before; the rows skipped are
  // dropped. False, with the reason in Error(), when the rows cannot be made.
  [[nodiscard]] bool Read(int64_t y, int32_t n, ArgbColor* out, ptrdiff_t stride);
  std::string Error() const;

  // What a stream of that size holds in memory, about.
  static size_t Bytes(int32_t sourceWidth, int32_t sourceHeight, int32_t width);

 private:
  void Produce();
  static int OnRow(void* self, unsigned i, unsigned left, unsigned right);
  void Fail(std::string why);

  int32_t width_, height_;
  bool repeat_;
  // The source's planes (red, green, blue), with a margin from the
  // neighbouring tiles when it repeats.
  std::vector<uint8_t> planes_;
  size_t planeStride_ = 0, planeRows_ = 0;
  int32_t sourceWidth_ = 0, sourceHeight_ = 0, margin_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<ArgbColor> ring_;  // kRingRows rows of width_ pixels
  int64_t produced_ = 0;         // rows made so far
  int64_t released_ = 0;         // rows the reader is done with
  int64_t period_ = 0;           // the repeat the producer is in
  bool stop_ = false, finished_ = false;
  std::string error_;
  // zimg's own output rows, as many as it asks for.
  std::vector<uint8_t> outRows_;
  size_t outStride_ = 0;
  unsigned outMask_ = 0;
  const void* dst_ = nullptr;  // zimg's output buffer, for OnRow
  std::thread thread_;
};

}  // namespace plumavo
