/*
 * Hands the window's picture to the printer, and renders it again band by band when printed
 * larger. The constructor copies the project, canvas and state and keeps a 24-bit copy of the
 * snapshot. BandRows asks EstimatePoster how many rows a band may have at a scale within the
 * memory budget. Band renders those rows from a PictureBands that is built on first use and
 * rebuilt when the scale changes. Each band runs in the background under one progress dialog,
 * which is kept for the whole print. Failures are stored in error_ for Error().
 */
#include "app/print/print_picture.h"

#include <atomic>
#include <cstdio>
#include <new>

#include <QProgressDialog>

#include "app/commands/poster_export.h"
#include "poster/brush_images.h"

namespace plumavo {

namespace {

// A 24-bit copy of the picture, as the printer gets it.
QImage PrintableCopy(const Bitmap32& b) {
  // An empty bitmap gives a null image.
  if (b.Empty()) return {};
  // Views the 32-bit pixels in place, with rows of width * 4 bytes; the conversion yields a
  // separate image that does not point into b.
  return QImage(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(), qsizetype(b.Width()) * 4,
                QImage::Format_RGB32)
      .convertToFormat(QImage::Format_RGB888);
}

}  // namespace

ProjectPrintPicture::ProjectPrintPicture(QWidget* parent, const Project& project, const CanvasState& canvas,
                                         const RenderState& state, const Bitmap32& picture, uint64_t memory)
    : parent_(parent),
      project_(project),
      canvas_(canvas),
      state_(state),
      picture_(PrintableCopy(picture)),
      memory_(memory) {}

ProjectPrintPicture::~ProjectPrintPicture() = default;

QSize ProjectPrintPicture::ScaledSize(double scale) const {
  return {ScaledLength(project_.Width, scale), ScaledLength(project_.Height, scale)};
}

int32_t ProjectPrintPicture::BandRows(double scale) {
  PosterRequest request;
  request.Scale = PictureScale{scale, 1};
  request.MemoryLimit = memory_;
  // The printer and its spool hold each band once more, in 24 bits.
  request.MemoryLimit -= std::min<uint64_t>(memory_ / 4, memory_ - kMinPosterMemory / 2);
  const PosterEstimate e = EstimatePoster(project_, canvas_, state_, request);
  // When the estimate refuses, no band size exists; the reason goes to stderr and 0 rows are
  // returned.
  if (!e.Possible()) {
    std::fprintf(stderr, "plumavo: printing the picture stretched: %s\n", e.Refusal.c_str());
    return 0;
  }
  return e.BandRows;
}

bool ProjectPrintPicture::Band(double scale, int32_t top, int32_t rows, QImage& band) {
  error_.clear();
  // On the first call bands_ is null; afterwards a new scale forces a rebuild.
  if (!bands_ || scale != scale_) {
    // The old bands are freed before the new ones are allocated, so both never take memory at
    // once.
    bands_.reset();
    try {
      bands_ = std::make_unique<PictureBands>(project_, canvas_, state_, PictureScale{scale, 1}, EnlargedBrush);
    } catch (const std::bad_alloc&) {
      error_ = "Not enough memory to print the picture at the printer's resolution.";
      return false;
    }
    scale_ = scale;
  }
  // Made once and kept across bands, so a single bar covers the whole picture.
  if (!progress_) {
    progress_ = std::make_unique<QProgressDialog>("Printing...", "Cancel", 0, 1000, parent_);
    progress_->setObjectName("printProgress");
    progress_->setWindowTitle("Print");
    progress_->setWindowModality(Qt::WindowModal);
    progress_->setMinimumDuration(500);
    progress_->setAutoClose(false);
    progress_->setAutoReset(false);
  }
  const int32_t height = bands_->Height(), width = bands_->Width();
  Bitmap32 pixels;
  bool painted = false;
  std::string error;
  // The band's share of the bar in thousandths of the picture height: top 500, rows 250 and height
  // 2000 give 250 to 375.
  RunInBackground(*progress_, int(int64_t(top) * 1000 / height), int(int64_t(top + rows) * 1000 / height),
                  [&](const std::function<bool(double)>& report, const std::atomic<bool>& cancel) {
                    try {
                      // Allocation happens inside the try, so a band too large for memory is
                      // reported rather than thrown.
                      pixels.SetSize(width, rows);
                      // Short-circuits, so Paint is skipped when report(0) returns false, and
                      // painted is true only when Paint and the final report both succeed.
                      painted = report(0) &&
                                bands_->Paint(top, pixels, UsableCores(), BandControl{&cancel, nullptr}, error) &&
                                report(1);
                    } catch (const std::bad_alloc&) {
                      error = "Not enough memory for a band of the picture.";
                    }
                  });
  if (!painted) {
    // When the band stopped before Paint ran, error is empty and so error_ stays empty.
    error_ = QString::fromStdString(error);
    return false;
  }
  // The conversion copies the pixels into band before pixels goes out of scope.
  band = QImage(reinterpret_cast<const uchar*>(pixels.Bits()), width, rows, qsizetype(width) * 4, QImage::Format_RGB32)
             .convertToFormat(QImage::Format_RGB888);
  return true;
}

}  // namespace plumavo
