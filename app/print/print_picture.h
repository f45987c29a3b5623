// The window's picture as a printer takes it: its own pixels, and, printed
// larger, the picture rendered again at the printer's pixels a band at a
// time from copies of the project and canvas, with a progress bar and Cancel
// once a band takes longer than half a second.
#pragma once

#include <cstdint>
#include <memory>

#include "app/print/printer.h"
#include "canvas/canvas_style.h"
#include "model/project.h"
#include "poster/poster_job.h"

class QProgressDialog;

namespace plumavo {

class ProjectPrintPicture : public PrintPicture {
 public:
  // picture is the window's snapshot; memory the most a band may take.
  ProjectPrintPicture(QWidget* parent, const Project& project, const CanvasState& canvas, const RenderState& state,
                      const Bitmap32& picture, uint64_t memory);
  ~ProjectPrintPicture() override;

  const QImage& Picture() const override { return picture_; }
  int32_t BandRows(double scale) override;
  QSize ScaledSize(double scale) const override;
  bool Band(double scale, int32_t top, int32_t rows, QImage& band) override;
  QString Error() const override { return error_; }

 private:
  QWidget* parent_;
  Project project_;
  CanvasState canvas_;
  RenderState state_;
  QImage picture_;
  uint64_t memory_;
  double scale_ = 0;
  std::unique_ptr<PictureBands> bands_;
  std::unique_ptr<QProgressDialog> progress_;
  QString error_;
};

}  // namespace plumavo
