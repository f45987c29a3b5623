#include "poster/poster_job.h"

#include <sched.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

#include "canvas/scaled_canvas.h"
#include "render/brushes/brush_library.h"
#include "render/ifs/shape_maps.h"
#include "surface/atomic_file.h"

namespace plumavo {

namespace {

// The encoder's own buffers, besides a row or two.
constexpr uint64_t kEncoderBytes = uint64_t{4} << 20;
// Fewer rows than this at a time would rerun the orbit too often.
constexpr int32_t kMinBandRows = 16;
// A band larger than this gains nothing: the encoder is busy with the one
// before anyway, and the orbit runs once more for each band.
constexpr int32_t kBandsWanted = 4;

// Rough costs on a core of today, from the benchmarks in bench/: enough to
// tell seconds from minutes from hours.
constexpr double kOrbitSecondsPerLoop = 15e-9;
constexpr double kStampSecondsPerPixel = 1.0e-9;
// PNG at zlib's level 6 with adaptive filters, TIFF with deflate and the
// horizontal predictor, JPEG, PPM (the disk's own speed), in StreamFormat's
// order: measured by Poster_* and PngEncoderAlone_* in bench/.
constexpr double kEncodeSecondsPerPixel[] = {36e-9, 20e-9, 8e-9, 3e-9};
// The render and the encoder share the cores, and the two threads of a band
// seldom end together.
constexpr double kSharingOverhead = 1.2;

// The bytes free where fileName goes; nullopt when the folder cannot be
// looked at (then the write itself will say what is wrong).
std::optional<uint64_t> FreeBytesAt(const std::string& fileName) {
  struct statvfs fs {};
  if (::statvfs(FolderOfPath(fileName).c_str(), &fs) != 0) return std::nullopt;
  return uint64_t(fs.f_bavail) * uint64_t(fs.f_frsize);
}

// The pixels each stamp covers on average at the stamp scale, over the
// shapes that draw.
double AverageStampPixels(const Project& p, double stampScale) {
  const int32_t subCount = std::max(UsableShapeCount(p) - 1, 0);
  double sum = 0;
  int32_t shapes = 0;
  for (int32_t k = 1; k <= subCount; ++k) {
    const int32_t brush =
        p.Mode == ShapeMode::Affine ? p.AffineShapes[size_t(k)].Brush : p.ProjectiveShapes[size_t(k)].Brush;
    int32_t side = 0;
    if (brush >= 0 && brush < 3)
      side = ScaledSide(brush + 1, stampScale) + 1;
    else if (brush >= 3 && brush < kBrushCount)
      side = ScaledSide(BrushList()[brush + 1].Width(), stampScale);
    if (side == 0) continue;
    sum += double(side) * side;
    ++shapes;
  }
  return shapes > 0 ? sum / shapes : 0;
}

double CanvasSecondsPerPixel(const Project& p, double scale) {
  double s = 0.3e-9;  // a plain colour
  if (p.CanvasStyle == kGradientCanvas) s = 8e-9;
  if (p.CanvasStyle >= kGridCanvas) s = scale == 1.0 || p.CanvasStyle == kGridCanvas ? 1e-9 : 4e-9;
  if (!p.BackgroundImage.Empty() && scale != 1.0) s += 4e-9;
  return s;
}

std::string Pixels(int32_t w, int32_t h) { return std::to_string(w) + " x " + std::to_string(h) + " pixels"; }

}  // namespace

int32_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, int32_t(CPU_COUNT(&set)));
}

PictureBands::PictureBands(const Project& p, const CanvasState& canvas, const RenderState& state, PictureScale scale,
                           const ScaledBrushSource& brushes)
    : renderer_(std::make_unique<ScaledRenderer>(p, state, scale, brushes)),
      canvas_(std::make_unique<ScaledCanvas>(p, canvas, scale.Scale)) {}

PictureBands::~PictureBands() = default;

int32_t PictureBands::Width() const { return renderer_->Width(); }
int32_t PictureBands::Height() const { return renderer_->Height(); }
int64_t PictureBands::Loops() const { return renderer_->Loops(); }

bool PictureBands::Paint(int32_t top, Bitmap32& band, int32_t threads, const BandControl& control, std::string& error) {
  if (!canvas_->PaintBand(top, band)) {
    error = canvas_->Error();
    return false;
  }
  return renderer_->RenderBand(top, band, threads, control);
}

std::string ReadableBytes(uint64_t bytes) {
  char text[32];
  const double mb = double(bytes) / 1e6;
  if (mb < 1)
    std::snprintf(text, sizeof text, "%.0f KB", double(bytes) / 1e3);
  else if (mb < 1000)
    std::snprintf(text, sizeof text, "%.0f MB", mb);
  else
    std::snprintf(text, sizeof text, "%.1f GB", mb / 1e3);
  return text;
}

std::string ReadableSeconds(double seconds) {
  if (seconds < 1) return "under a second";
  if (seconds < 90) return std::to_string(int(std::lround(seconds))) + " s";
  const long minutes = std::lround(seconds / 60);
  if (minutes < 90) return std::to_string(minutes) + " min";
  return std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min";
}

PictureScale ScaleFor(const PosterSize& size, int32_t w, int32_t h, std::string& why) {
  why.clear();
  double s = size.Scale;
  if (size.Width > 0 && size.Height > 0)
    s = std::min(double(size.Width) / w, double(size.Height) / h);  // fits inside both
  else if (size.Width > 0)
    s = double(size.Width) / w;
  else if (size.Height > 0)
    s = double(size.Height) / h;
  if (!std::isfinite(s) || s < 1.0) {
    why = "The picture can only be made larger: the scale must be at least 1 (the project is " + Pixels(w, h) + ").";
    return {};
  }
  if (size.Detail < 1 || double(size.Detail) > s) {
    why = "The detail must be a whole number from 1 to the scale.";
    return {};
  }
  const double longest = double(std::max(w, h)) * s;
  if (std::llround(longest) > kMaxScaledSide) {
    why = "The picture would be " + std::to_string(std::llround(longest)) + " pixels a side; at most " +
          std::to_string(kMaxScaledSide) + " can be made.";
    return {};
  }
  return {s, size.Detail};
}

void BandRows(int32_t height, int32_t band, int32_t bands, int32_t& first, int32_t& rows) {
  if (band < 1 || bands < 1 || band > bands) {
    first = 0;
    rows = height;
    return;
  }
  first = int32_t(int64_t(height) * (band - 1) / bands);
  rows = int32_t(int64_t(height) * band / bands) - first;
}

PosterEstimate EstimatePoster(const Project& p, const CanvasState& canvas, const RenderState& state,
                              const PosterRequest& request) {
  PosterEstimate e;
  const PictureScale scale = request.Scale;
  e.Width = ScaledLength(p.Width, scale.Scale);
  e.Height = ScaledLength(p.Height, scale.Scale);
  BandRows(e.Height, request.Band, request.Bands, e.FirstRow, e.Rows);
  if (scale.Scale < 1.0 || scale.Detail < 1 || double(scale.Detail) > scale.Scale) {
    e.Refusal = "The scale must be at least 1 and the detail from 1 to the scale.";
    return e;
  }
  if (request.Bands < 1 || (request.Band != 0 && (request.Band < 1 || request.Band > request.Bands)) || e.Rows < 1) {
    e.Refusal = "There is no band " + std::to_string(request.Band) + " of " + std::to_string(request.Bands) +
                " in a picture of " + std::to_string(e.Height) + " rows.";
    return e;
  }
  const int32_t maxSide = MaxStreamSide(request.Format);
  if (e.Width > maxSide || e.Rows > maxSide) {
    e.Refusal = "A " + std::string(StreamExtension(request.Format)) + " file takes at most " + std::to_string(maxSide) +
                " pixels a side; this picture is " + Pixels(e.Width, e.Rows) + ".";
    return e;
  }
  const int64_t detail = scale.Detail;
  const int64_t loops = int64_t(std::clamp(state.Preferences.RenderingLoops, 0, kMaxRenderingLoops)) * detail * detail;
  if (loops > kMaxScaledLoops) {
    e.Refusal = "The detail asks for " + std::to_string(loops) + " loops; at most " + std::to_string(kMaxScaledLoops) +
                " can be run.";
    return e;
  }

  // Memory: what is held throughout, and two bands (one rendered while the
  // other is written).
  const uint64_t rowBytes = uint64_t(e.Width) * sizeof(ArgbColor);
  const uint64_t fixed = kPosterProgramBytes + kEncoderBytes + uint64_t(e.Width) * 3 +
                         ScaledRenderer::BrushBytes(p, scale) + ScaledCanvas::Bytes(p, canvas, scale.Scale);
  const uint64_t least = fixed + 2 * rowBytes * uint64_t(std::min(kMinBandRows, e.Rows));
  if (least > request.MemoryLimit) {
    e.MemoryBytes = least;
    e.Refusal = "This picture needs at least " + ReadableBytes(least) + " of memory, and the limit is " +
                ReadableBytes(request.MemoryLimit) + ".";
    return e;
  }
  const uint64_t fit = (request.MemoryLimit - fixed) / (2 * rowBytes);
  const int32_t wanted = std::max(kMinBandRows, (e.Rows + kBandsWanted - 1) / kBandsWanted);
  e.BandRows = int32_t(std::min<uint64_t>({fit, uint64_t(wanted), uint64_t(e.Rows)}));
  if (request.BandRowsAtMost > 0) e.BandRows = std::min(e.BandRows, request.BandRowsAtMost);
  e.MemoryBytes = fixed + 2 * rowBytes * uint64_t(e.BandRows);

  // Disk: the file at most, where it goes.
  e.DiskBytes = request.Output.empty() ? 0 : StreamFileBytesAtMost(request.Format, e.Width, e.Rows);
  const std::optional<uint64_t> free = request.Output.empty() ? std::nullopt : FreeBytesAt(request.Output);
  e.FreeDiskKnown = free.has_value();
  e.FreeDiskBytes = free.value_or(0);

  // Time: the orbit once per band, the stamps shared by the threads, the
  // canvas, and the encoder beside them.
  const int32_t threads = request.Threads > 0 ? request.Threads : UsableCores();
  const int32_t bands = (e.Rows + e.BandRows - 1) / e.BandRows;
  const double shareOfRows = double(e.Rows) / e.Height;
  const double stamps = (state.Stamped > 0 ? double(state.Stamped) : 0.9 * double(state.Preferences.RenderingLoops)) *
                        double(detail * detail);
  // In processor seconds: each thread of each band runs the whole orbit.
  const double orbit = double(loops) * kOrbitSecondsPerLoop * bands * threads;
  const double stamping = stamps * AverageStampPixels(p, scale.StampScale()) * shareOfRows * kStampSecondsPerPixel;
  const double canvasing = double(e.Width) * e.Rows * CanvasSecondsPerPixel(p, scale.Scale);
  const double encode =
      request.Output.empty() ? 0 : double(e.Width) * e.Rows * kEncodeSecondsPerPixel[size_t(request.Format)];
  const double render = (orbit + stamping) / threads + canvasing;
  const int32_t cores = UsableCores();
  e.Seconds = kSharingOverhead * std::max({render, encode, (orbit + stamping + canvasing + encode) / cores});

  if (e.FreeDiskKnown && e.DiskBytes > e.FreeDiskBytes) {
    e.Refusal = "The file may need up to " + ReadableBytes(e.DiskBytes) + " on the disk, and " +
                ReadableBytes(e.FreeDiskBytes) + " are free there.";
  }
  return e;
}

namespace {

// The bands between the renderer and the encoder: two buffers that go round.
class BandQueue {
 public:
  struct Band {
    Bitmap32 Pixels;
    int32_t Top = 0;
  };

  explicit BandQueue(int32_t width, int32_t rows) {
    for (int i = 0; i < 2; ++i) {
      free_.push_back(std::make_unique<Band>());
      free_.back()->Pixels.SetSize(width, rows);
    }
  }
  // A buffer to render into; nullptr once stopped.
  std::unique_ptr<Band> TakeFree() { return Take(free_); }
  // A rendered band to write; nullptr once stopped, or once the renderer
  // said it is done and nothing is left.
  std::unique_ptr<Band> TakeRendered() { return Take(rendered_); }
  void PutRendered(std::unique_ptr<Band> b) { Put(rendered_, std::move(b)); }
  void PutFree(std::unique_ptr<Band> b) { Put(free_, std::move(b)); }
  void RenderingDone() {
    const std::lock_guard<std::mutex> lock(mutex_);
    done_ = true;
    changed_.notify_all();
  }
  void Stop() {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }

 private:
  using List = std::deque<std::unique_ptr<Band>>;
  std::unique_ptr<Band> Take(List& list) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || !list.empty() || (&list == &rendered_ && done_); });
    if (stopped_ || list.empty()) return nullptr;
    std::unique_ptr<Band> b = std::move(list.front());
    list.pop_front();
    return b;
  }
  void Put(List& list, std::unique_ptr<Band> b) {
    const std::lock_guard<std::mutex> lock(mutex_);
    list.push_back(std::move(b));
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  List free_, rendered_;
  bool done_ = false, stopped_ = false;
};

// The first failure of any of the job's threads, for the user.
class JobFailure {
 public:
  void Set(std::string why) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (why_.empty()) why_ = std::move(why);
  }
  std::string Get() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return why_;
  }

 private:
  mutable std::mutex mutex_;
  std::string why_;
};

std::string FailureOf(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::bad_alloc&) {
    return "Not enough memory.";
  } catch (const std::exception& x) {
    return x.what();
  }
}

}  // namespace

namespace {

// One poster on its way: the renderer and the encoder, each on a thread of
// its own, and the calling thread watching them.
class PosterRun {
 public:
  PosterRun(const PosterEstimate& e, PictureBands& picture, ImageStreamWriter& writer, BandQueue& queue,
            int32_t threads)
      : e_(e), picture_(picture), writer_(writer), queue_(queue), threads_(threads) {}

  PosterResult Run(const PosterProgress& progress) {
    std::thread encoder([this] { Encode(); });
    std::thread rendering([this] { Render(); });
    Watch(progress);
    rendering.join();
    encoder.join();
    if (progress && !cancel_.load()) progress(1.0);
    const std::string failed = failure_.Get();
    if (!failed.empty()) return {false, false, failed};
    // A run that stopped early without a failure was cancelled.
    if (cancel_.load() || rowsWritten_.load() != e_.Rows) return {false, true, {}};
    return {true, false, {}};
  }

 private:
  // Each band's rows as they come, then the file's end.
  void Encode() {
    try {
      while (std::unique_ptr<BandQueue::Band> band = queue_.TakeRendered()) {
        const Bitmap32& pixels = band->Pixels;
        for (int32_t y = 0; y < pixels.Height() && !cancel_.load(); y += 64) {
          const int32_t n = std::min(64, pixels.Height() - y);
          if (!writer_.WriteRows(pixels.ScanLine(y), pixels.Width(), n)) throw std::runtime_error(writer_.Error());
          rowsWritten_ += n;
        }
        queue_.PutFree(std::move(band));
        if (cancel_.load()) return;
      }
      if (rowsWritten_.load() == e_.Rows && !writer_.Finish()) throw std::runtime_error(writer_.Error());
    } catch (...) {
      Fail(std::current_exception());
    }
  }

  // The bands top to bottom, each canvas first.
  void Render() {
    try {
      for (int32_t top = e_.FirstRow; top < e_.FirstRow + e_.Rows && !cancel_.load(); top += e_.BandRows) {
        std::unique_ptr<BandQueue::Band> band = queue_.TakeFree();
        if (!band) break;
        const int32_t rows = std::min(e_.BandRows, e_.FirstRow + e_.Rows - top);
        if (band->Pixels.Height() != rows) {
          // The last, shorter band: the old rows go before the new are
          // made, or the two together would pass the memory limit.
          band->Pixels.SetSize(0, 0);
          band->Pixels.SetSize(e_.Width, rows);
        }
        band->Top = top;
        loopsDone_ = 0;
        std::string error;
        if (!picture_.Paint(top, band->Pixels, threads_, BandControl{&cancel_, &loopsDone_}, error)) {
          if (!error.empty()) throw std::runtime_error(error);
          break;
        }
        ++bandsRendered_;
        queue_.PutRendered(std::move(band));
        doneChanged_.notify_all();
      }
      queue_.RenderingDone();
    } catch (...) {
      Fail(std::current_exception());
    }
    {
      const std::lock_guard<std::mutex> lock(doneMutex_);
      finished_ = true;
    }
    doneChanged_.notify_all();
  }

  // The share done, at the start, after each band and a few times a second;
  // the caller's answer may cancel.
  void Watch(const PosterProgress& progress) {
    const int32_t bandCount = (e_.Rows + e_.BandRows - 1) / e_.BandRows;
    const double loopsPerBand = double(std::max<int64_t>(1, picture_.Loops())) * threads_;
    for (bool first = true;; first = false) {
      std::unique_lock<std::mutex> lock(doneMutex_);
      if (!first) doneChanged_.wait_for(lock, std::chrono::milliseconds(150));
      if (finished_.load()) return;
      lock.unlock();
      const double rendered =
          (bandsRendered_.load() + std::min(1.0, double(loopsDone_.load()) / loopsPerBand)) / bandCount;
      const double written = double(rowsWritten_.load()) / e_.Rows;
      if (progress && !progress(std::min(1.0, (rendered + written) / 2))) {
        cancel_ = true;
        queue_.Stop();
      }
    }
  }

  void Fail(const std::exception_ptr& e) {
    failure_.Set(FailureOf(e));
    cancel_ = true;
    queue_.Stop();
  }

  const PosterEstimate& e_;
  PictureBands& picture_;
  ImageStreamWriter& writer_;
  BandQueue& queue_;
  int32_t threads_;
  std::atomic<bool> cancel_{false}, finished_{false};
  std::atomic<int64_t> loopsDone_{0}, rowsWritten_{0};
  std::atomic<int32_t> bandsRendered_{0};
  JobFailure failure_;
  std::mutex doneMutex_;
  std::condition_variable doneChanged_;
};

}  // namespace

PosterResult RenderPoster(const Project& p, const CanvasState& canvas, const RenderState& state,
                          const PosterRequest& request, const ScaledBrushSource& brushes,
                          const PosterProgress& progress) {
  const PosterEstimate e = EstimatePoster(p, canvas, state, request);
  if (!e.Possible()) return {false, false, e.Refusal};
  std::unique_ptr<PictureBands> picture;
  std::unique_ptr<BandQueue> queue;
  try {
    picture = std::make_unique<PictureBands>(p, canvas, state, request.Scale, brushes);
    queue = std::make_unique<BandQueue>(e.Width, e.BandRows);
  } catch (const std::bad_alloc&) {
    return {false, false, "Not enough memory for a picture of " + Pixels(e.Width, e.Height) + "."};
  }
  std::string why;
  const std::unique_ptr<ImageStreamWriter> writer =
      OpenImageStream(request.Output, request.Format, e.Width, e.Rows, request.Options, why);
  if (!writer) return {false, false, why};
  const int32_t threads = request.Threads > 0 ? request.Threads : UsableCores();
  PosterRun run(e, *picture, *writer, *queue, threads);
  return run.Run(progress);
}

}  // namespace plumavo
