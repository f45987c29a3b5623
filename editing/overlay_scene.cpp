/*
 * Builds the shape overlay as a flat list of items for the painter. Each vertex adds the edge that
 * starts at it, a handle while its shape is selected, and a label. When the last shape is
 * unfinished, a rubber band through the mouse follows. The helper functions give the outline
 * colours, the labels, the per-line pixel counts and the stipple colours.
 */
#include "editing/overlay_scene.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "editing/view_coords.h"
#include "surface/invariant.h"

namespace plumavo {

ArgbColor OutlineColor(const Project& p, int32_t shape) {
  // Shape 0 and any negative index get black, so the Main-Shape's record colour is never read.
  if (shape <= 0) return 0xFF000000u;
  const BgrColor c =
      p.Mode == ShapeMode::Affine ? p.AffineShapes[size_t(shape)].Color : p.ProjectiveShapes[size_t(shape)].Color;
  return Color32(c);
}

std::string VertexLabel(int32_t shape, int32_t corner) {
  static const char* const kMain[4] = {"0", "A", "B", "C"};
  static const char* const kSub[4] = {"", "a", "b", "c"};
  // Corners outside 0 to 3 give an empty label. A Sub-Shape's corner 0 shows the shape's number,
  // so shape 2 reads "2".
  if (corner < 0 || corner > 3) return {};
  if (shape == 0) return kMain[corner];
  if (corner == 0) return std::to_string(shape);
  return kSub[corner];
}

int32_t LinePixelCount(float x1, float y1, float x2, float y2) {
  // The count is the longer axis, truncated: from (0,0) to (10.7,3) it gives 10.
  const double n = std::max(std::fabs(double(x2) - x1), std::fabs(double(y2) - y1));
  // NaN draws nothing; the painter visits only the visible steps, so a
  // line as long as an int can count is still cheap.
  if (!(n >= 0.0)) return 0;
  return n >= double(INT32_MAX) ? INT32_MAX : int32_t(n);
}

ArgbColor StippleColor(ArgbColor c, float pos) {
  // fmod keeps the sign of pos, so -1 gives -1, which the next line moves to 3.
  float at = std::fmod(pos, 4.0f);
  if (!(at >= 0.0f)) at = at < 0.0f ? at + 4.0f : 0.0f;  // negative or NaN
  // Adding 4 to a tiny negative remainder can round to exactly 4.0f, which would index a fifth
  // entry.
  if (at >= 4.0f) at = 0.0f;
  const int entry = int(at);
  const float f = at - float(entry);
  // Entries 0 and 1 are clear and 2 and 3 are the colour. Entry 3 blends into entry 0. For
  // example, pos 1.5 with c = 0xFF000000 blends clear into c halfway, and its alpha rounds to
  // 0x80.
  const ArgbColor from = entry >= 2 ? c : 0u;
  const ArgbColor to = (entry + 1) % 4 >= 2 ? c : 0u;
  ArgbColor r = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const float a = float((from >> shift) & 0xFFu), b = float((to >> shift) & 0xFFu);
    r |= ArgbColor(std::lround(a + (b - a) * f)) << shift;
  }
  return r;
}

OverlayScene BuildOverlayScene(const Project& p, double scale, float phase, Vertex lastMouse) {
  OverlayScene scene;
  if (p.VertexCount <= 0) return scene;
  PLUMAVO_INVARIANT_OR_RETURN(p.ShapesMatchVertices(), scene);
  const int32_t n = p.N();
  const int32_t vc = p.VertexCount;
  const int32_t sel = p.Selected();
  const bool all = sel == -2;
  auto view = [&](int32_t i) {
    const Vertex v = p.VertexAt(i);
    return Vertex{ProjectToView(v.X, scale), ProjectToView(v.Y, scale)};
  };
  // The reserve allows up to three items per vertex, plus the rubber band's line, handle, second
  // line and label.
  scene.Items.reserve(size_t(vc) * 3 + 4);

  for (int32_t i = 0; i < vc; ++i) {
    const int32_t k = i / n;
    const ArgbColor c = OutlineColor(p, k);
    const bool selected = all || k == sel;
    int32_t to = -1;
    // Example with n = 3 and five vertices: vertex 2 closes back to 0, vertex 3 joins 4, and
    // vertex 4 gets no edge because the rubber band starts there.
    if ((i + 1) % n == 0)
      to = i - n + 1;  // closing edge back to corner 0
    else if (i < vc - 1)
      to = i + 1;
    const Vertex a = view(i);
    if (to >= 0) {
      const Vertex b = view(to);
      scene.Items.emplace_back(
          OverlayLine{float(a.X), float(a.Y), float(b.X), float(b.Y), c, selected, selected ? phase : 0.0f});
    }
    if (selected) scene.Items.emplace_back(OverlayHandle{a.X, a.Y});
    scene.Items.emplace_back(OverlayLabel{a.X, a.Y, VertexLabel(k, i % n)});
  }

  const int32_t r = vc % n;
  // The rubber band is left out while everything is selected.
  if (!all && r > 0) {
    // Rubber band of the shape being drawn: last vertex -> mouse -> corner 0.
    const int32_t k = (vc - 1) / n;
    const ArgbColor c = OutlineColor(p, k);
    const Vertex last = view(vc - 1);
    scene.Items.emplace_back(
        OverlayLine{float(last.X), float(last.Y), float(lastMouse.X), float(lastMouse.Y), c, true, phase});
    scene.Items.emplace_back(OverlayHandle{lastMouse.X, lastMouse.Y});
    // With only corner 0 placed, the segment back to it would retrace the first one.
    if (r > 1) {
      const Vertex first = view(k * n);
      // The second segment continues the pattern where the first ended.
      const float pos2 = phase + kStippleStep * float(LinePixelCount(float(last.X), float(last.Y), float(lastMouse.X),
                                                                     float(lastMouse.Y)));
      scene.Items.emplace_back(
          OverlayLine{float(lastMouse.X), float(lastMouse.Y), float(first.X), float(first.Y), c, true, pos2});
    }
    // The label names the corner the next click will place.
    scene.Items.emplace_back(OverlayLabel{lastMouse.X, lastMouse.Y, VertexLabel(k, r)});
  }
  return scene;
}

}  // namespace plumavo
