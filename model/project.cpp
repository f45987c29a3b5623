/*
 * Model operations on the open Project: reading and writing brush settings, corners and vertices
 * on whichever record vector the mode selects. AppendVertex and DropIncompleteShape keep the
 * records in step with VertexCount. Each real change calls MarkChanged for a fresh revision. Shape
 * 0, the Main-Shape, always gets MainShapeDefaults instead of the panel's settings.
 */
#include "model/project.h"

#include <algorithm>
#include <atomic>

namespace plumavo {

namespace {

// Serves both record sizes; the stored byte Diffusing becomes a bool.
template <int N>
ShapeSettings SettingsOfRecord(const ShapeRecord<N>& r) {
  return {r.Color, r.Diffusing != 0, r.DiffusingLen, r.Brush, r.BlendingMode, r.BrushOpacity};
}

// Writes only the field that kind names, or every field for ShapeSetting::All.
template <int N>
void WriteSettings(ShapeRecord<N>& r, ShapeSetting kind, const ShapeSettings& s) {
  const bool all = kind == ShapeSetting::All;
  if (all || kind == ShapeSetting::Color) r.Color = s.Color;
  if (all || kind == ShapeSetting::Diffusing) r.Diffusing = s.Diffusing ? 1 : 0;
  if (all || kind == ShapeSetting::DiffusingLen) r.DiffusingLen = s.DiffusingLen;
  if (all || kind == ShapeSetting::Brush) r.Brush = s.Brush;
  if (all || kind == ShapeSetting::BlendingMode) r.BlendingMode = s.BlendingMode;
  if (all || kind == ShapeSetting::BrushOpacity) r.BrushOpacity = s.BrushOpacity;
}

}  // namespace

// One counter shared by every Project in the process, so two copies never get the same revision.
// Since it starts at 1, a changed project never matches the initial SavedRevision of 0.
void Project::MarkChanged() {
  static std::atomic<uint64_t> last{0};
  Revision = ++last;
}

ShapeSettings MainShapeDefaults() { return {0, false, 1, 0, 0, 255}; }

ShapeSettings Project::SettingsOf(int32_t i) const {
  return Mode == ShapeMode::Affine ? SettingsOfRecord(AffineShapes[size_t(i)])
                                   : SettingsOfRecord(ProjectiveShapes[size_t(i)]);
}

void Project::SetCorner(int32_t shape, int32_t corner, Vertex v) {
  if (Mode == ShapeMode::Affine)
    AffineShapes[size_t(shape)].Corners[corner] = v;
  else
    ProjectiveShapes[size_t(shape)].Corners[corner] = v;
}

Vertex Project::Corner(int32_t shape, int32_t corner) const {
  return Mode == ShapeMode::Affine ? AffineShapes[size_t(shape)].Corners[corner]
                                   : ProjectiveShapes[size_t(shape)].Corners[corner];
}

// Both shape counts must be complete and at least two: 6 affine vertices pass, 3 do not; 8
// projective vertices pass, 4 do not.
bool Project::CanRender() const {
  if (Mode == ShapeMode::Affine) return VertexCount > 3 && VertexCount % 3 == 0;
  return VertexCount > 4 && VertexCount % 4 == 0;
}

void ResetProject(Project& p, int32_t width, int32_t height, bool clearDocument, ShapeMode mode) {
  p.Mode = mode;
  if (clearDocument) {
    p.VertexCount = 0;
    p.SelectedAffineShape = p.SelectedProjectiveShape = -1;
    p.AffineShapes.clear();
    p.ProjectiveShapes.clear();
    p.CanvasStyle = 0;
    p.CanvasColor = 0xFFFFFF;
    p.GradientColorBegin = 0x800000;
    p.GradientColorEnd = 0xFFFF00;
    p.GradientStyle = 10;
    p.GradientRotation = 0;
    p.GradientShift = 0;
    p.BackgroundImage.SetSize(0, 0);
    p.BackColor = 0xFFFFFF;
    p.ProjectFileName = "Untitled";
  }
  // A fresh revision: no undo step of the project before can match it.
  p.MarkChanged();
  // A reset project counts as saved.
  p.MarkSaved();
  p.Width = width;
  p.Height = height;
}

// For example, with n = 3 and VertexCount = 4 the vertex becomes corner 1 of shape 1; with
// VertexCount = 6 it starts shape 2.
void AppendVertex(Project& p, int32_t x, int32_t y, const ShapeSettings& panel) {
  const int32_t n = p.N();
  const int32_t v = p.VertexCount;
  const int32_t shape = v / n;
  const bool startsShape = v % n == 0;

  // Reserve everything first so a failed allocation leaves the model as it was,
  // growing by half again at a time: reserving one more on every call would
  // copy every vertex and shape each time, and a project built by appending
  // tens of thousands of corners would take seconds.
  const auto grow = [](auto& vec, size_t needed) {
    if (vec.capacity() < needed) vec.reserve(std::max(needed, vec.capacity() + vec.capacity() / 2));
  };
  WithShapes(p, [&](auto& shapes) { grow(shapes, size_t(shape) + 1); });

  // The shape that receives the vertex becomes selected, so ApplyShapeSetting below writes into
  // it.
  p.SetSelected(shape);
  if (startsShape) {
    WithShapes(p, [&](auto& shapes) {
      shapes.resize(size_t(shape) + 1);
      shapes[size_t(shape)] = {};
    });
  }
  p.SetCorner(shape, v % n, {x, y});
  // This runs for every vertex, not only the first of a shape; shape 0 gets the Main-Shape
  // defaults.
  ApplyShapeSetting(p, ShapeSetting::All, panel);
  p.VertexCount = v + 1;
  p.MarkChanged();
}

// For example, with n = 4 and VertexCount = 10, the two corners of the third shape go, leaving 8
// vertices and 2 records.
void DropIncompleteShape(Project& p) {
  if (p.Selected() != -1) {
    p.SetSelected(-1);
    p.MarkChanged();
  }
  const int32_t n = p.N();
  if (p.VertexCount % n > 0) {
    p.VertexCount -= p.VertexCount % n;
    WithShapes(p, [&](auto& shapes) { shapes.resize(size_t(p.VertexCount / n)); });
    p.MarkChanged();
  }
}

bool ApplyShapeSetting(Project& p, ShapeSetting kind, const ShapeSettings& panel) {
  const int32_t sel = p.Selected();
  bool applied = false;
  // A selection of -1 (none) or -2 (all) fails this check and nothing is written.
  if (sel >= 0 && sel < p.ShapeCount()) {
    WithShapes(p, [&](auto& shapes) {
      if (sel == 0)
        WriteSettings(shapes[0], ShapeSetting::All, MainShapeDefaults());
      else
        WriteSettings(shapes[size_t(sel)], kind, panel);
    });
    if (sel > 0) {
      p.MarkChanged();
      applied = true;
    }
  }
  return applied;
}

std::optional<ShapeSettings> ShowShapeSettings(const Project& p) {
  const int32_t sel = p.Selected();
  // Nothing is shown for no selection, for all shapes or for the Main-Shape.
  if (sel <= 0 || sel >= p.ShapeCount()) return std::nullopt;
  return p.SettingsOf(sel);
}

}  // namespace plumavo
