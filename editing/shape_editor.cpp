/*
 * Turns mouse, keyboard and menu input into changes to the project's shapes. Each call returns an
 * EditResult of flags telling the window what to render, repaint, show or change. UpdateHover
 * picks a vertex or shape under the mouse; MouseDown acts on that choice, MouseMove drags, and
 * MouseUp ends the gesture. Undo is one pair of snapshots: the undo snapshot is taken before a
 * gesture or command and the redo snapshot after it, and Undo and Redo switch between them. Menu
 * commands ask EditMenu before acting, so they run only when their item is enabled.
 */
#include "editing/shape_editor.h"

#include <cstdlib>
#include <type_traits>
#include <utility>

#include "render/ifs/shape_maps.h"
#include "surface/invariant.h"

namespace plumavo {

namespace {

// The radius is in view pixels around the mouse: a vertex hits inside a 7 x 7 square, an edge
// within 3 pixels.
constexpr int32_t kHitRadius = 3;  // view pixels around a vertex or an edge

// Coordinates handed to the edge test stay within +-2^29 so its squared
// lengths cannot overflow; nothing that far out is on screen anyway.
int32_t ForEdgeTest(int32_t v) {
  constexpr int32_t kLimit = 1 << 29;
  return v < -kLimit ? -kLimit : (v > kLimit ? kLimit : v);
}

// This is joined to a vertex or shape name, giving " Click and drag to move vertex A of
// Main-Shape".
const char* const kMoveText = " Click and drag to move ";

// Gives, for example, "  (12,40)" for the second status field.
std::string PositionText(int32_t x, int32_t y) { return "  (" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// With n = 3, no vertices give the Main-Shape text, two vertices add the cancel hint, three switch
// to Sub-Shape, and four add the hint again.
std::string DrawText(const Project& p) {
  const int32_t n = p.N();
  const bool drawing = p.VertexCount % n != 0;
  if (p.VertexCount < n)
    return drawing ? " Click and drag to draw a Main-Shape. Right-Click to cancel"
                   : " Click and drag to draw a Main-Shape";
  return drawing ? " Click and drag to draw a Sub-Shape. Right-Click to cancel" : " Click and drag to draw a Sub-Shape";
}

// The vertex that ends the edge starting at vertex i (the closing edge of a
// shape runs from its last corner back to corner 0).
int32_t EdgeEnd(int32_t i, int32_t n) { return i % n == n - 1 ? i - n + 1 : i + 1; }

}  // namespace

// Values outside the enum fall back to the pencil.
const char* CursorResourceName(EditCursor c) {
  switch (c) {
    case EditCursor::MoveV: return "MOVEV";
    case EditCursor::EyeDrop: return "EYEDROP";
    case EditCursor::Move: return "MOVE";
    case EditCursor::Pencil: return "PENCIL";
    case EditCursor::Hand: return "HAND";
  }
  return "PENCIL";
}

// Flags are OR-ed, while a status or cursor is replaced only when the other result carries one. A
// set but empty status therefore still clears the field.
EditResult& EditResult::operator|=(const EditResult& o) {
  Render |= o.Render;
  ProcessMessageFirst |= o.ProcessMessageFirst;
  RepaintView |= o.RepaintView;
  UpdateInterface |= o.UpdateInterface;
  ShowShapeSettings |= o.ShowShapeSettings;
  ShapesVisibilityChanged |= o.ShapesVisibilityChanged;
  ClearFocus |= o.ClearFocus;
  UndoRedoChanged |= o.UndoRedoChanged;
  StopRecording |= o.StopRecording;
  if (o.Status0) Status0 = o.Status0;
  if (o.Status1) Status1 = o.Status1;
  if (o.Cursor) Cursor = o.Cursor;
  return *this;
}

// Selection codes: -2 is all, 0 the Main-Shape, 1 and up a Sub-Shape, anything else none. Example:
// " Affine, 3 Shape(s), Sub-Shape 2 Selected".
std::string ShapeSummaryText(const Project& p) {
  std::string s = p.Mode == ShapeMode::Affine ? " Affine, " : " Projective, ";
  s += std::to_string(p.ShapeCount()) + " Shape(s), ";
  const int32_t sel = p.Selected();
  if (sel == -2)
    s += "All Selected";
  else if (sel == 0)
    s += "Main-Shape Selected";
  else if (sel >= 1)
    s += "Sub-Shape " + std::to_string(sel) + " Selected";
  else
    s += "None Selected";
  return s;
}

std::string VertexStatusName(int32_t shape, int32_t corner) {
  static const char* const kMain[4] = {"", "A", "B", "C"};
  static const char* const kSub[4] = {"", "a", "b", "c"};
  if (corner < 0 || corner > 3) return {};
  if (shape == 0)
    return corner == 0 ? std::string("the first vertex of Main-Shape")
                       : std::string("vertex ") + kMain[corner] + " of Main-Shape";
  const std::string sub = "Sub-Shape " + std::to_string(shape);
  return corner == 0 ? "the first vertex of " + sub : std::string("vertex ") + kSub[corner] + " of " + sub;
}

ShapeEditor::ShapeEditor(Project& project) : p_(project) {}

void ShapeEditor::SetScale(double scale) {
  // A scale the view rejects is ignored and the previous one kept.
  if (IsValidViewScale(scale)) scale_ = scale;
}

EditCursor ShapeEditor::CursorFor(HoverAction a) {
  switch (a) {
    case HoverAction::MoveVertex: return EditCursor::MoveV;
    case HoverAction::MoveShape: return EditCursor::Move;
    case HoverAction::Draw: break;
  }
  return EditCursor::Pencil;
}

bool ShapeEditor::Consistent() const {
  // The invariant macro makes this return false when the shape records disagree with the vertex
  // count.
  PLUMAVO_INVARIANT_OR_RETURN(p_.ShapesMatchVertices(), false);
  return true;
}

// An empty project counts as complete, because 0 is a multiple of any n.
bool ShapeEditor::Complete() const { return p_.VertexCount % p_.N() == 0 && Consistent(); }

// The hover targets are cleared too, since their indices belong to the old project.
EditResult ShapeEditor::OnProjectReset() {
  undoEnabled_ = redoEnabled_ = false;
  // The history belongs to the previous document; it must never be restored
  // into this one.
  undoSnapshot_ = EditSnapshot{};
  redoSnapshot_ = EditSnapshot{};
  ResetHoverState();
  gestureActive_ = nudgeActive_ = false;
  shapesVisible_ = true;
  EditResult r;
  r.UndoRedoChanged = r.ShapesVisibilityChanged = r.RepaintView = true;
  r.Cursor = EditCursor::Pencil;
  return r;
}

void ShapeEditor::ResetHoverState() {
  hover_ = HoverAction::Draw;
  // -1 marks "no target" for the vertex, the hot shapes and the dragged vertex.
  hotVertex_ = -1;
  hotShape_ = {-1, -1};
  dragVertex_ = -1;
}

// After the vertex list changed without a mouse move (undo, redo, cut, paste,
// delete, clear), the old hover targets may be gone or renumbered. The test is
// run again where the mouse rests, so the next press acts on what is really
// under it. During a gesture nothing is picked up: the drag just stops.
EditResult ShapeEditor::RefreshHover() {
  ResetHoverState();
  if (mouseOverView_ && !gestureActive_) return UpdateHover(lastMousePos_.X, lastMousePos_.Y);
  EditResult r;
  r.Cursor = EditCursor::Pencil;
  return r;
}

EditResult ShapeEditor::UpdateHover(int32_t x, int32_t y) {
  ResetHoverState();
  EditResult r;
  std::string status = DrawText(p_);
  const int32_t n = p_.N();
  const int32_t vc = p_.VertexCount;
  // Targets are sought only when every shape is finished. While drawing, the cursor stays the
  // pencil.
  if (vc > 0 && vc % n == 0 && Consistent()) {
    const int32_t sel = p_.Selected();
    const bool selShape = sel >= 0 && sel < p_.ShapeCount();
    auto viewOf = [&](int32_t i) {
      const Vertex v = p_.VertexAt(i);
      return Vertex{ProjectToView(v.X, scale_), ProjectToView(v.Y, scale_)};
    };
    auto vertexHit = [&](int32_t i) {
      const Vertex v = viewOf(i);
      // Differences are taken in 64 bits so that far-off vertices cannot overflow.
      return std::llabs(int64_t(v.X) - x) <= kHitRadius && std::llabs(int64_t(v.Y) - y) <= kHitRadius;
    };
    auto edgeHit = [&](int32_t i) {
      const Vertex a = viewOf(i), b = viewOf(EdgeEnd(i, n));
      const float d = EdgeDistance(ForEdgeTest(x), ForEdgeTest(y), ForEdgeTest(a.X), ForEdgeTest(a.Y), ForEdgeTest(b.X),
                                   ForEdgeTest(b.Y));
      // A distance of -1 counts as no hit.
      return d != -1.0f && d <= float(kHitRadius);
    };
    int32_t hit = -1;
    // The selected shape's vertices win over others lying on top of them.
    if (selShape)
      for (int32_t j = 0; j < n && hit < 0; ++j)
        if (vertexHit(sel * n + j)) hit = sel * n + j;
    // Later shapes are tried first, skipping the selected shape already tried.
    for (int32_t i = vc - 1; i >= 0 && hit < 0; --i)
      if (!(selShape && i / n == sel) && vertexHit(i)) hit = i;
    if (hit >= 0) {
      hotVertex_ = hit;
      SetHotShape(hit / n);
      hover_ = HoverAction::MoveVertex;
      status = kMoveText + VertexStatusName(hit / n, hit % n);
    } else {
      // Edges are tried only when no vertex is hit, in the same order of precedence.
      int32_t shape = -1;
      if (selShape)
        for (int32_t j = 0; j < n && shape < 0; ++j)
          if (edgeHit(sel * n + j)) shape = sel;
      for (int32_t i = vc - 1; i >= 0 && shape < 0; --i)
        if (!(selShape && i / n == sel) && edgeHit(i)) shape = i / n;
      if (shape >= 0) {
        SetHotShape(shape);
        hover_ = HoverAction::MoveShape;
        status = kMoveText + (shape == 0 ? std::string("Main-Shape") : "Sub-Shape " + std::to_string(shape));
      }
    }
  }
  r.Cursor = CursorFor(hover_);
  r.Status0 = std::move(status);
  return r;
}

// --- Mouse ---------------------------------------------------------------------

EditResult ShapeEditor::MouseDown(MouseButton button, ShiftState, int32_t x, int32_t y, const ShapeSettings& panel) {
  EditResult r;
  if (!shapesVisible_) r |= ShowShapes();
  gestureActive_ = true;
  // Every press takes the undo snapshot, paired with the redo snapshot at MouseUp.
  TakeUndoSnapshot();
  const int32_t n = p_.N();
  if (button == MouseButton::Left) {
    if (recording_) recordedDragPoint_ = {x, y};
    const int32_t before = p_.Selected();
    // A target left over from a hover test that no longer matches the
    // project is not acted on: no drag, no new vertex.
    bool act = true;
    // The hover result may be stale, so the vertex index is checked against the current count.
    if (hover_ == HoverAction::MoveVertex) {
      if (Complete() && hotVertex_ >= 0 && hotVertex_ < p_.VertexCount) {
        dragVertex_ = hotVertex_;
        p_.SetSelected(dragVertex_ / n);
      } else {
        act = false;
      }
    } else if (hover_ == HoverAction::MoveShape) {
      // With everything selected (-2), the whole set moves and the hot shape is not needed.
      const int32_t hot = HotShape();
      if (!Complete() || p_.VertexCount == 0 || (p_.Selected() != -2 && (hot < 0 || hot >= p_.ShapeCount())))
        act = false;
      else if (p_.Selected() != -2)
        p_.SetSelected(hot);
    }
    // Resetting sets hover to Draw, so later moves drag nothing and this press appends no vertex.
    if (!act) ResetHoverState();
    if (p_.Selected() != before) {
      p_.MarkChanged();
      r.ShowShapeSettings = true;
    }
    if (act && hover_ == HoverAction::Draw && Consistent()) {
      // The press point is converted to project coordinates and added with the shape settings
      // panel's values.
      AppendVertex(p_, ViewToProject(x, scale_), ViewToProject(y, scale_), panel);
      r.Render = true;
      r.Status0 = DrawText(p_);
    }
    r.UpdateInterface = true;
    r.RepaintView = true;
  } else if (button == MouseButton::Right) {
    // Right-click drops an unfinished shape and retests the hover at the press point.
    DropIncompleteShape(p_);
    r.UpdateInterface = true;
    r |= UpdateHover(x, y);
    r.RepaintView = true;
  }
  return r;
}

EditResult ShapeEditor::MouseMove(ShiftState shift, int32_t x, int32_t y) {
  EditResult r;
  r.ClearFocus = true;
  mouseOverView_ = true;
  if (shift.Left) {
    // Only a press that started on the view drags; a button held down from
    // elsewhere must not move a vertex picked by an old hover test.
    if (gestureActive_) DragSelection(x, y);
    // While recording, a render happens only after the mouse leaves a 2-pixel margin around the
    // last rendered point on either axis.
    if (realTime_) {
      bool render = true;
      if (recording_) {
        render = std::llabs(int64_t(x) - recordedDragPoint_.X) > 2 || std::llabs(int64_t(y) - recordedDragPoint_.Y) > 2;
        if (render) recordedDragPoint_ = {x, y};
      }
      if (render) r.Render = r.ProcessMessageFirst = true;
    }
  } else {
    r |= UpdateHover(x, y);
    r.Status1 = PositionText(x, y);
  }
  lastMouseShift_ = shift;
  // This must come after DragSelection, which measures its step from the previous position.
  lastMousePos_ = {x, y};
  // The dashes march and the view is repainted while a shape is being drawn or the left button is
  // held.
  if (p_.VertexCount % p_.N() != 0 || shift.Left) {
    AdvanceSelectionDashes();
    r.RepaintView = true;  // the rubber band and moved outlines follow the mouse
  }
  return r;
}

void ShapeEditor::DragSelection(int32_t x, int32_t y) {
  if (hover_ != HoverAction::MoveVertex && hover_ != HoverAction::MoveShape) return;
  if (!Consistent()) return;
  // Each step is converted on its own: slow moves at high zoom round to 0.
  const int32_t dx = ViewToProject(int64_t(x) - lastMousePos_.X, scale_);
  const int32_t dy = ViewToProject(int64_t(y) - lastMousePos_.Y, scale_);
  if (hover_ == HoverAction::MoveVertex) {
    const int32_t dv = dragVertex_;
    // The dragged vertex must still exist, or the step is dropped.
    PLUMAVO_INVARIANT_OR_RETURN(dv >= 0 && dv < p_.VertexCount);
    const Vertex v = p_.VertexAt(dv);
    p_.SetVertex(dv, {AddSaturated(v.X, dx), AddSaturated(v.Y, dy)});
    return;
  }
  const int32_t sel = p_.Selected();
  // -2 moves every vertex; otherwise only the selected shape's corners move.
  if (sel == -2)
    MoveAllVertices(dx, dy);
  else
    MoveShapeVertices(sel, dx, dy);
}

void ShapeEditor::MoveShapeVertices(int32_t shape, int32_t dx, int32_t dy) {
  const int32_t n = p_.N();
  // The shape must exist and its n corners must lie within the vertex count.
  PLUMAVO_INVARIANT_OR_RETURN(shape >= 0 && shape < p_.ShapeCount() && (shape + 1) * n <= p_.VertexCount);
  for (int32_t j = 0; j < n; ++j) {
    const Vertex v = p_.Corner(shape, j);
    p_.SetCorner(shape, j, {AddSaturated(v.X, dx), AddSaturated(v.Y, dy)});
  }
}

void ShapeEditor::MoveAllVertices(int32_t dx, int32_t dy) {
  for (int32_t i = 0; i < p_.VertexCount; ++i) {
    const Vertex v = p_.VertexAt(i);
    p_.SetVertex(i, {AddSaturated(v.X, dx), AddSaturated(v.Y, dy)});
  }
}

EditResult ShapeEditor::MouseUp(MouseButton button, ShiftState, int32_t, int32_t) {
  EditResult r;
  if (!gestureActive_) return r;  // the press did not start on the view
  gestureActive_ = false;
  // Without real-time rendering, the picture is rendered once, at release.
  if (button == MouseButton::Left && !realTime_) r.Render = true;
  if (button == MouseButton::Left && (hover_ == HoverAction::MoveVertex || hover_ == HoverAction::MoveShape)) {
    p_.MarkChanged();
    r.UpdateInterface = true;
  }
  if (button == MouseButton::Left) dragVertex_ = -1;
  // The redo snapshot closes the pair started at MouseDown and enables Undo.
  TakeRedoSnapshot();
  r.UndoRedoChanged = true;
  return r;
}

EditResult ShapeEditor::MouseLeave() {
  // With this cleared, RefreshHover picks no target until the mouse comes back.
  mouseOverView_ = false;
  return {};
}

EditResult ShapeEditor::ScrollAreaMouseMove() {
  mouseOverView_ = false;
  EditResult r;
  r.ClearFocus = true;
  // A set but empty status clears the first field when merged.
  r.Status0 = std::string();
  return r;
}

// --- Keyboard --------------------------------------------------------------------

bool ShapeEditor::KeyNudgeConditions(int32_t key, bool controlHasFocus) const {
  // The arrow keys are taken as the range kKeyLeft..kKeyDown, and they are ignored while a control
  // has the focus.
  if (key < kKeyLeft || key > kKeyDown || controlHasFocus) return false;
  const int32_t sel = p_.Selected();
  return sel != -1 && p_.VertexCount >= 1 && Complete();
}

EditResult ShapeEditor::KeyDown(int32_t key, ShiftState shift, bool controlHasFocus) {
  EditResult r;
  // Escape stops recording even when nothing can be nudged.
  if (key == kKeyEscape && recording_) r.StopRecording = true;
  if (!KeyNudgeConditions(key, controlHasFocus)) return r;
  // Only the first key-down of a run takes the undo snapshot, so auto-repeat steps undo together.
  if (!nudgeActive_) TakeUndoSnapshot();
  nudgeActive_ = true;
  const int32_t step = shift.Shift ? 10 : 1;
  int32_t dx = 0, dy = 0;
  switch (key) {
    case kKeyLeft: dx = -step; break;
    case kKeyUp: dy = -step; break;
    case kKeyRight: dx = step; break;
    // The range check leaves only the down arrow here.
    default: dy = step; break;
  }
  NudgeSelection(dx, dy);
  r.Render = r.ProcessMessageFirst = r.RepaintView = true;
  return r;
}

EditResult ShapeEditor::KeyUp(int32_t key, ShiftState, bool controlHasFocus) {
  EditResult r;
  if (!KeyNudgeConditions(key, controlHasFocus)) return r;
  // A key-up with no run behind it (the key went down while a control had
  // the focus) moved nothing: it must not complete an undo pair around an
  // old snapshot.
  if (!nudgeActive_) return r;
  nudgeActive_ = false;
  p_.MarkChanged();
  r.UpdateInterface = true;
  TakeRedoSnapshot();
  r.UndoRedoChanged = true;
  return r;
}

void ShapeEditor::NudgeSelection(int32_t dx, int32_t dy) {
  // KeyNudgeConditions has already ruled out selection -1.
  if (!Consistent()) return;
  const int32_t sel = p_.Selected();
  if (sel == -2)
    MoveAllVertices(dx, dy);
  else
    MoveShapeVertices(sel, dx, dy);
}

// --- Undo and redo ---------------------------------------------------------------

bool ShapeEditor::FillSnapshot(EditSnapshot& out) const {
  // An inconsistent project leaves the previous snapshot untouched.
  if (!Consistent()) return false;
  EditSnapshot s;
  s.Filled = true;
  s.Mode = p_.Mode;
  s.VertexCount = p_.VertexCount;
  s.Selection = p_.Selected();
  // Only the current mode's array is copied.
  if (p_.Mode == ShapeMode::Affine)
    s.AffineShapes = p_.AffineShapes;
  else
    s.ProjectiveShapes = p_.ProjectiveShapes;
  s.Revision = p_.Revision;
  out = std::move(s);
  return true;
}

bool ShapeEditor::RestoreSnapshot(const EditSnapshot& s) {
  // A snapshot taken in another mode, or never taken, is refused.
  if (!s.Filled || s.Mode != p_.Mode) return false;
  // Copy everything first so a failed allocation leaves the project as it was.
  std::vector<AffineShape> affine;
  std::vector<ProjectiveShape> projective;
  if (s.Mode == ShapeMode::Affine)
    affine = s.AffineShapes;
  else
    projective = s.ProjectiveShapes;

  p_.VertexCount = s.VertexCount;
  p_.SetSelected(s.Selection);
  if (s.Mode == ShapeMode::Affine)
    p_.AffineShapes.swap(affine);
  else
    p_.ProjectiveShapes.swap(projective);
  p_.Revision = s.Revision;
  return true;
}

void ShapeEditor::TakeUndoSnapshot() { FillSnapshot(undoSnapshot_); }

void ShapeEditor::TakeRedoSnapshot() {
  // Undo is enabled only when the snapshot succeeded, and any redo is dropped.
  if (!FillSnapshot(redoSnapshot_)) return;
  undoEnabled_ = true;
  redoEnabled_ = false;
}

EditResult ShapeEditor::RestoreAndRefresh(bool undo) {
  EditResult r;
  if (!RestoreSnapshot(undo ? undoSnapshot_ : redoSnapshot_)) return r;
  // One level: after Undo only Redo is enabled, and after Redo only Undo.
  undoEnabled_ = !undo;
  redoEnabled_ = undo;
  r.UndoRedoChanged = r.UpdateInterface = r.ShowShapeSettings = r.Render = r.RepaintView = true;
  r |= RefreshHover();
  return r;
}

EditResult ShapeEditor::Undo() { return undoEnabled_ ? RestoreAndRefresh(true) : EditResult{}; }

EditResult ShapeEditor::Redo() { return redoEnabled_ ? RestoreAndRefresh(false) : EditResult{}; }

// --- Selection and clipboard -------------------------------------------------------

EditMenuState ShapeEditor::EditMenu() const {
  EditMenuState m;
  m.Undo = undoEnabled_;
  m.Redo = redoEnabled_;
  const int32_t sel = p_.Selected();
  const int32_t vc = p_.VertexCount;
  const bool complete = Complete();
  const bool validSel = sel == -2 || (sel >= 0 && sel < p_.ShapeCount());
  // The Main-Shape cannot be cut, and -2 fails sel >= 1.
  m.Cut = complete && validSel && sel >= 1;
  m.Copy = complete && validSel && sel >= 0;
  // clipboardKind_ is set to 3 or 4 by CopySelectedShape and must equal p_.N(), so a shape copied
  // in the other mode cannot be pasted.
  m.Paste = complete && vc >= 1 && clipboardKind_ == p_.N();
  m.Delete = complete && sel != -1;
  m.Clear = vc > 0;
  m.SelectAll = complete && vc >= 1;
  // Select None is enabled exactly when Delete is.
  m.SelectNone = m.Delete;
  return m;
}

void ShapeEditor::CopySelectedShape() {
  const int32_t sel = p_.Selected();
  if (sel < 0 || sel >= p_.ShapeCount()) return;
  if (!Consistent()) return;
  if (p_.Mode == ShapeMode::Affine) {
    affineClipboard_ = p_.AffineShapes[size_t(sel)];
    clipboardKind_ = 3;
  } else {
    projectiveClipboard_ = p_.ProjectiveShapes[size_t(sel)];
    clipboardKind_ = 4;
  }
}

bool ShapeEditor::DeleteSelectedShape() {
  const int32_t sel = p_.Selected();
  const int32_t n = p_.N();
  // The Main-Shape (0) is never removed here; Delete routes it to ClearAll.
  if (!Complete() || sel < 1 || sel >= p_.ShapeCount()) return false;
  WithShapes(p_, [&](auto& shapes) { shapes.erase(shapes.begin() + sel); });
  // Removing one record removes its n vertices from the count.
  p_.VertexCount -= n;
  p_.SetSelected(-1);
  return true;
}

EditResult ShapeEditor::Copy() {
  EditResult r;
  if (!EditMenu().Copy) return r;
  CopySelectedShape();
  r.UpdateInterface = true;
  return r;
}

// The common end of the commands that replace or remove shapes: the project
// changed, the redo snapshot is taken and the hover state is recomputed so no
// press acts on a shape that is gone.
EditResult ShapeEditor::FinishShapeCommand() {
  EditResult r;
  p_.MarkChanged();
  r.UpdateInterface = r.Render = r.RepaintView = true;
  TakeRedoSnapshot();
  r.UndoRedoChanged = true;
  r |= RefreshHover();
  return r;
}

EditResult ShapeEditor::Cut() {
  EditResult r;
  if (!EditMenu().Cut) return r;
  TakeUndoSnapshot();
  // The copy is taken before the delete removes the record.
  CopySelectedShape();
  if (!DeleteSelectedShape()) return r;
  r |= FinishShapeCommand();
  return r;
}

EditResult ShapeEditor::Paste() {
  EditResult r;
  if (!EditMenu().Paste) return r;
  TakeUndoSnapshot();
  const int32_t n = p_.N();
  const int32_t v = p_.VertexCount;
  const int32_t count = p_.ShapeCount();
  WithShapes(p_, [&](auto& shapes) {
    using Rec = typename std::remove_reference_t<decltype(shapes)>::value_type;
    if constexpr (std::is_same_v<Rec, AffineShape>)
      shapes.push_back(affineClipboard_);
    else
      shapes.push_back(projectiveClipboard_);
  });
  p_.VertexCount = v + n;
  // The pasted shape is appended and selected: with 3 shapes it becomes shape 3, and the count
  // rises by n.
  p_.SetSelected(count);
  r.ShowShapeSettings = true;
  r |= FinishShapeCommand();
  return r;
}

EditResult ShapeEditor::Delete() {
  EditResult r;
  if (!EditMenu().Delete) return r;
  const int32_t sel = p_.Selected();
  // ClearAll takes its own snapshots, so none is taken here.
  if (sel == 0 || sel == -2) return ClearAll();  // deleting the Main-Shape deletes everything
  TakeUndoSnapshot();
  if (!DeleteSelectedShape()) return r;
  r |= FinishShapeCommand();
  return r;
}

EditResult ShapeEditor::ClearAll() {
  EditResult r;
  if (!EditMenu().Clear) return r;
  TakeUndoSnapshot();
  p_.VertexCount = 0;
  // Both modes' arrays and selections are emptied.
  p_.SelectedAffineShape = p_.SelectedProjectiveShape = -1;
  p_.AffineShapes.clear();
  p_.ProjectiveShapes.clear();
  r.UpdateInterface = r.Render = r.RepaintView = true;
  TakeRedoSnapshot();
  r.UndoRedoChanged = true;
  r |= RefreshHover();  // also clears HotVertex, the hot shapes and DragVertex
  return r;
}

EditResult ShapeEditor::SelectAll() {
  EditResult r;
  if (!EditMenu().SelectAll) return r;
  // Shapes are shown even when everything is already selected.
  if (!shapesVisible_) r |= ShowShapes();
  if (p_.Selected() == -2) return r;
  p_.SetSelected(-2);
  p_.MarkChanged();
  r.ClearFocus = r.RepaintView = r.UpdateInterface = true;
  return r;
}

EditResult ShapeEditor::SelectNone() {
  EditResult r;
  if (!EditMenu().SelectNone || p_.Selected() == -1) return r;
  p_.SetSelected(-1);
  p_.MarkChanged();
  r.UpdateInterface = true;  // the next dash step repaints the view
  return r;
}

// --- Overlay -------------------------------------------------------------------------

EditResult ShapeEditor::ShowShapes() {
  EditResult r;
  // Only an actual change reports anything.
  if (!shapesVisible_) {
    shapesVisible_ = true;
    r.ShapesVisibilityChanged = r.RepaintView = true;
  }
  return r;
}

EditResult ShapeEditor::ToggleShapes() {
  shapesVisible_ = !shapesVisible_;
  EditResult r;
  r.ShapesVisibilityChanged = r.RepaintView = true;
  return r;
}

bool ShapeEditor::AdvanceSelectionDashes() {
  const int32_t sel = p_.Selected();
  // A separate last-painted selection is kept for each mode.
  int32_t& last = p_.Mode == ShapeMode::Affine ? lastPaintedAffineSelection_ : lastPaintedProjectiveSelection_;
  // After the selection is cleared one more repaint removes the dashes.
  const bool due = !(sel == -1 && last == -1);
  last = sel;
  if (due) {
    dashPhase_ -= 1.0f;
    // The phase is reset below -1000 or when NaN, which keeps it in a range where a step of 1
    // still registers.
    if (!(dashPhase_ >= -1000.0f)) dashPhase_ = 0.0f;
  }
  return due;
}

EditResult ShapeEditor::TimerTick() {
  EditResult r;
  r.RepaintView = AdvanceSelectionDashes();
  // While the left button is held, the position is refreshed on each tick.
  if (lastMouseShift_.Left) r.Status1 = PositionText(lastMousePos_.X, lastMousePos_.Y);
  return r;
}

}  // namespace plumavo
