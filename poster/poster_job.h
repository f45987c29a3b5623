// A picture of any size written to a file without ever being whole: the
// scaled canvas and the scaled render fill a band of rows, an encoder on a
// thread of its own writes the band before while the next is rendered, and
// memory stays under a limit whatever the size. Before anything starts, the
// job is estimated (memory, disk, time) and refused with a reason when it
// cannot be done. A render farm can take one band of the picture per machine.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "canvas/canvas_style.h"
#include "media/image_stream.h"
#include "model/project.h"
#include "render/ifs/scaled_renderer.h"

namespace plumavo {

inline constexpr uint64_t kDefaultPosterMemory = uint64_t{1} << 30;  // 1 GiB
// Less than this is not enough for any poster: the program itself, a few
// rows and the encoder.
inline constexpr uint64_t kMinPosterMemory = uint64_t{64} << 20;
// What an estimate counts for the program itself (its code, the libraries,
// the brush library and the project) before a poster takes any memory.
inline constexpr uint64_t kPosterProgramBytes = uint64_t{48} << 20;

// The size asked for: a scale, or a width or a height in pixels (the scale
// following from it), with the detail.
struct PosterSize {
  double Scale = 1.0;  // used when Width and Height are 0
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Detail = 1;
};
// The scale a size means for a project of w x h; the size's problem in
// `why` (empty when there is none).
PictureScale ScaleFor(const PosterSize& size, int32_t w, int32_t h, std::string& why);

class ScaledCanvas;

// The picture at a scale, a band of rows at a time, canvas and drawing: what
// a poster job writes to a file, and what a printer is sent.
class PictureBands {
 public:
  // Prepares the brushes and starts the canvas's enlargement; throws
  // std::bad_alloc when they do not fit. Everything given must outlive this.
  PictureBands(const Project& p, const CanvasState& canvas, const RenderState& state, PictureScale scale,
               const ScaledBrushSource& brushes);
  ~PictureBands();
  PictureBands(const PictureBands&) = delete;
  PictureBands& operator=(const PictureBands&) = delete;

  int32_t Width() const;
  int32_t Height() const;
  // The iterations each thread of a band runs.
  int64_t Loops() const;
  // Paints rows top .. top + band.Height() - 1 into band (Width() wide);
  // bands come top to bottom. False when cancelled, or with the reason in
  // `error` when the canvas could not be made.
  bool Paint(int32_t top, Bitmap32& band, int32_t threads, const BandControl& control, std::string& error);

 private:
  std::unique_ptr<ScaledRenderer> renderer_;
  std::unique_ptr<ScaledCanvas> canvas_;
};

// The threads a render may use: the cores this process may run on.
int32_t UsableCores();

struct PosterRequest {
  PictureScale Scale;
  // The file; empty for bands that go elsewhere (no disk space is needed).
  std::string Output;
  StreamFormat Format = StreamFormat::Png;
  StreamOptions Options;
  uint64_t MemoryLimit = kDefaultPosterMemory;
  // Threads that render (0: as many as the process may use); the encoder
  // has one more of its own.
  int32_t Threads = 0;
  // Band K of N of the picture alone (1-based; 0 of 1 for the whole): a
  // file of just those rows, for a render farm to join.
  int32_t Band = 0, Bands = 1;
  // The most rows rendered at a time (0: as many as memory and speed
  // suggest); tests and benchmarks use it to get many bands from little.
  int32_t BandRowsAtMost = 0;
};

struct PosterEstimate {
  int32_t Width = 0, Height = 0;   // the whole picture
  int32_t FirstRow = 0, Rows = 0;  // the rows this job writes
  int32_t BandRows = 0;            // the rows rendered at a time
  uint64_t MemoryBytes = 0;        // at the peak, about
  uint64_t DiskBytes = 0;          // at most
  uint64_t FreeDiskBytes = 0;      // where the file goes
  bool FreeDiskKnown = false;      // false: the folder could not be looked at
  double Seconds = 0;              // about
  // Why the job cannot be done; empty when it can.
  std::string Refusal;
  bool Possible() const { return Refusal.empty(); }
};

// The rows of band k of n of a picture of `height` rows.
void BandRows(int32_t height, int32_t band, int32_t bands, int32_t& first, int32_t& rows);

PosterEstimate EstimatePoster(const Project& p, const CanvasState& canvas, const RenderState& state,
                              const PosterRequest& request);

// Called from the job's watching thread with the share done (0..1): once at
// the start, after each band and a few times a second between; returning
// false cancels the job.
using PosterProgress = std::function<bool(double done)>;

struct PosterResult {
  bool Written = false;
  bool Cancelled = false;
  std::string Error;  // for the user, when not written
};

// Renders and writes the picture the request asks for. The project and the
// canvas state (prepared for it) must not change meanwhile. Brush frames at
// other sizes come from `brushes`. Refuses, with the estimate's reason, what
// the estimate refuses.
PosterResult RenderPoster(const Project& p, const CanvasState& canvas, const RenderState& state,
                          const PosterRequest& request, const ScaledBrushSource& brushes,
                          const PosterProgress& progress = {});

// Bytes as people read them: "840 MB", "1.2 GB".
std::string ReadableBytes(uint64_t bytes);
// Seconds as people read them: "under a second", "12 s", "3 min", "1 h 20 min".
std::string ReadableSeconds(double seconds);

}  // namespace plumavo
