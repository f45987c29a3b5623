// The project's picture made larger, a band of rows at a time: every length
// times a scale s, the loops times d * d for a detail d, and each stamp s / d
// times its own size. Each band runs the same orbit again from its start and
// stamps only what falls into its rows, in the orbit's order, so bands joined
// are the picture rendered whole, and a band on one machine joins a band made
// on another. At s = 1 and d = 1 a band is exactly the window's picture.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "model/project.h"
#include "render/ifs/renderer.h"
#include "render/ifs/shape_maps.h"
#include "surface/bitmap32.h"

namespace plumavo {

// The largest side of a scaled picture (what TIFF and PNG readers commonly
// take, and more than JPEG's 65500).
inline constexpr int32_t kMaxScaledSide = 65535;
// The most loops one scaled render runs: the orbit counts iterations in 32
// bits, and the animated brushes pick frames from that count.
inline constexpr int64_t kMaxScaledLoops = int64_t{1} << 30;

// How much larger: s, any real number from 1 on, and the detail d from 1 to s.
struct PictureScale {
  double Scale = 1.0;
  int32_t Detail = 1;
  // What each stamp grows by.
  double StampScale() const { return Scale / Detail; }
  friend bool operator==(const PictureScale&, const PictureScale&) = default;
};

// The side of a stamp of `side` pixels at a stamp scale: whole pixels, at
// least one.
int32_t ScaledSide(int32_t side, double stampScale);
// The scaled picture's size for a project of w x h pixels.
int32_t ScaledLength(int32_t length, double scale);

// What a render of the project used that does not follow from the project
// alone, so that a scaled render draws the same picture: the preferences, the
// affine maps (their jitter comes from the renderer's generator, which the
// renders before moved on), the weights and the render counter (which picks
// the frames of animated brushes). Taken from a renderer right after its
// RenderImage.
struct RenderState {
  RenderPreferences Preferences;
  std::vector<AffineMap> AffineMaps;
  std::vector<float> MapWeights;
  uint16_t Counter = 0;
  // How many stamps that render made: what the estimates of a scaled
  // render's time start from.
  int32_t Stamped = 0;
  static RenderState Of(const Renderer& renderer);
};

// What a band's caller may watch and stop: the cancel flag, looked at every
// few thousand iterations, and the iterations done so far, summed over the
// band's threads.
struct BandControl {
  const std::atomic<bool>* Cancel = nullptr;
  std::atomic<int64_t>* LoopsDone = nullptr;
};

// The frames of brush `brush` (3..229) with side `side`, stacked top to bottom
// as in the brush library. The caller draws or resamples them; a result of
// the wrong size draws nothing for that brush.
using ScaledBrushSource = std::function<Bitmap32(int32_t brush, int32_t side)>;

namespace ifs_detail {
struct ScaledPlan;
struct ScaledBrush;
}  // namespace ifs_detail

class ScaledRenderer {
 public:
  // Prepares everything the bands share: the maps, the scaled brushes and
  // their prepared forms. Throws std::bad_alloc when they do not fit. The
  // project must outlive the renderer.
  ScaledRenderer(const Project& project, const RenderState& state, PictureScale scale,
                 const ScaledBrushSource& brushes);
  ~ScaledRenderer();
  ScaledRenderer(const ScaledRenderer&) = delete;
  ScaledRenderer& operator=(const ScaledRenderer&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // The iterations each band runs (0 when the project draws nothing).
  int64_t Loops() const { return loops_; }

  // Stamps rows top .. top + band.Height() - 1 of the scaled picture into
  // band (Width() pixels wide), which holds the canvas of those rows; the
  // rows come out as the whole picture has them. `threads` share the rows,
  // each running the orbit itself (so Loops() times each). Returns false,
  // with the band half done, once the control's cancel flag is set.
  bool RenderBand(int32_t top, Bitmap32& band, int32_t threads, const BandControl& control = {}) const;

  // Bytes the brushes of a scaled render of p will hold, without making them.
  static size_t BrushBytes(const Project& p, PictureScale scale);

 private:
  void RenderRows(int32_t top, Bitmap32& band, int32_t lo, int32_t hi, const BandControl& control) const;

  const Project& project_;
  RenderState state_;
  PictureScale scale_;
  int32_t width_ = 0, height_ = 0;
  int64_t loops_ = 0;
  float pointScale_ = 1.0f;
  int32_t subCount_ = 0;
  int32_t firstDiffusionEntry_ = 0;
  int32_t largestDot_ = 0;
  std::vector<float> cumulative_;
  std::vector<int32_t> depth_;
  // The orbit's view of each shape (whether and when it draws), as the
  // window's renderer plans it; and how each draws at this scale.
  std::vector<ifs_detail::StampPlan> orbitPlans_;
  std::vector<ifs_detail::ScaledPlan> plans_;
  std::vector<std::unique_ptr<ifs_detail::ScaledBrush>> brushes_;
  std::vector<FloatMatrix> subMatrices_;
  std::vector<uint8_t> subValid_;
};

}  // namespace plumavo
