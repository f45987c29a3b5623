// The canvas of a scaled picture, painted a band of rows at a time: the
// colour, the gradient stretched over the larger picture, the grid with its
// spacing and lines scaled, the texture tiles and the background image
// enlarged with a Lanczos filter, whose rows are made as the bands need them.
// At scale 1 a band is exactly those rows of the window's composed canvas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "canvas/canvas_style.h"
#include "media/resample.h"
#include "model/project.h"
#include "surface/bitmap32.h"

namespace plumavo {

class ScaledCanvas {
 public:
  // The project and the canvas state (its texture tile and gradient
  // pattern, ready for the project) must outlive this. Texture and
  // background rows start being made here, on threads of their own.
  ScaledCanvas(const Project& p, const CanvasState& canvas, double scale);
  ~ScaledCanvas();
  ScaledCanvas(const ScaledCanvas&) = delete;
  ScaledCanvas& operator=(const ScaledCanvas&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // Paints rows top .. top + band.Height() - 1 of the canvas into band
  // (Width() pixels wide). Bands come top to bottom, each starting at or
  // after the end of the one before. False, with the reason in Error(), when
  // a texture or the background image could not be enlarged.
  [[nodiscard]] bool PaintBand(int32_t top, Bitmap32& band);
  const std::string& Error() const { return error_; }

  // What painting holds in memory, about, besides the bands.
  static size_t Bytes(const Project& p, const CanvasState& canvas, double scale);

 private:
  void PaintFill(int32_t top, Bitmap32& band);
  bool PaintTexture(int32_t top, Bitmap32& band);
  bool PaintBackground(int32_t top, Bitmap32& band);

  const Project& project_;
  const CanvasState& canvas_;
  double scale_;
  int32_t width_, height_;
  // The background's place and size in the scaled picture.
  int32_t backLeft_ = 0, backTop_ = 0, backWidth_ = 0, backHeight_ = 0;
  std::unique_ptr<ResampledRows> textureRows_, backgroundRows_;
  std::string error_;
};

}  // namespace plumavo
