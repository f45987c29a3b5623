/*
 * Tests mouse editing in the shape editor: drawing shapes by clicks, cancelling with a right
 * click, which target the mouse rests on, dragging at several zooms, when a drag renders, a few
 * gestures that change little, and the conversion between view and project coordinates. Each
 * parameterised class mixes in EditorFixture, whose project p and editor ed every test drives. A
 * test first builds shapes with Reset, AddShape or AddShapesApart, then feeds ed the mouse calls
 * in a real order (Move to set the hover, then MouseDown, MouseMove, MouseUp). It then checks the
 * returned EditResult, the hover state and the vertex list.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "editing/shape_editor.h"
#include "tests/support/editor_fixture.h"

namespace plumavo {
namespace {

using testing_editor::EditorFixture;
using testing_editor::kPanel;
using testing_editor::LeftHeld;

// Status texts start with a space. The Cancel forms are shown only while a new shape has some but
// not all of its corners placed, as the choice in the drawing test below shows.
const std::string kDrawMain = " Click and drag to draw a Main-Shape";
const std::string kDrawMainCancel = " Click and drag to draw a Main-Shape. Right-Click to cancel";
const std::string kDrawSub = " Click and drag to draw a Sub-Shape";
const std::string kDrawSubCancel = " Click and drag to draw a Sub-Shape. Right-Click to cancel";

// --- Drawing ------------------------------------------------------------------

class Drawing : public ::testing::TestWithParam<ShapeMode>, public EditorFixture {};

// Clicks in empty space make the Main-Shape and then Sub-Shapes; the status
// line follows every step, the records copy the panel (the Main-Shape keeps
// its defaults) and each completed Sub-Shape gets a map slot.
TEST_P(Drawing, ClicksMakeMainShapeThenSubShapesWithTheirStatusTexts) {
  Reset(GetParam());
  // n is the corner count per shape: 3 gives the " Affine" summary text checked below, any other
  // value " Projective". Only the first n rows of the corner table are used.
  const int32_t n = p.N();
  const Vertex corners[4] = {{0, 0}, {80, 0}, {80, 80}, {0, 80}};
  EXPECT_EQ(Move(400, 300).Status0, kDrawMain);
  for (int shape = 0; shape < 3; ++shape) {
    // Shapes start 100 pixels apart and are 80 wide, so no click lands on an earlier shape and
    // turns into a drag.
    const int32_t ox = 20 + 100 * shape, oy = 20;
    for (int32_t c = 0; c < n; ++c) {
      const EditResult r = Click(ox + corners[c].X, oy + corners[c].Y);
      EXPECT_TRUE(r.Render);
      EXPECT_EQ(p.Selected(), shape);
      // The last corner completes the shape, so the next press starts a new Sub-Shape with no
      // cancel hint. Before that, the hint names the kind being drawn: Main for shape 0, Sub for
      // the rest.
      const std::string expected = c == n - 1 ? kDrawSub : (shape == 0 ? kDrawMainCancel : kDrawSubCancel);
      // (400,300) lies away from every shape, so the hover is drawing and Status0 shows the
      // drawing state rather than a vertex or edge.
      EXPECT_EQ(Move(400, 300).Status0, expected) << "shape " << shape << " corner " << c;
    }
  }
  EXPECT_EQ(p.VertexCount, 3 * n);
  EXPECT_EQ(p.ShapeCount(), 3);
  EXPECT_TRUE(CornersMatchVertices());
  EXPECT_EQ(p.SettingsOf(0), MainShapeDefaults());
  EXPECT_EQ(p.SettingsOf(1), kPanel);
  EXPECT_EQ(p.SettingsOf(2), kPanel);
  EXPECT_FALSE(p.Saved());
  EXPECT_TRUE(ed.UndoEnabled());
  EXPECT_EQ(ShapeSummaryText(p),
            std::string(n == 3 ? " Affine" : " Projective") + ", 3 Shape(s), Sub-Shape 2 Selected");
  // Resting on corner 2 of the Main-Shape names it; on corner 1 of Sub-Shape 2 too.
  EXPECT_EQ(Move(101, 99).Status0, " Click and drag to move vertex B of Main-Shape");
  // (300,20) is corner 1 of shape 2 (origin 220 plus 80), and Sub-Shape corners use lower-case
  // letters. (220,20) below is that shape's corner 0.
  EXPECT_EQ(Move(300, 20).Status0, " Click and drag to move vertex a of Sub-Shape 2");
  EXPECT_EQ(Move(220, 20).Status0, " Click and drag to move the first vertex of Sub-Shape 2");
  EXPECT_EQ(ed.Cursor(), EditCursor::MoveV);
}

// While a shape is being drawn nothing is a target: a press on an existing
// vertex adds a vertex there instead of dragging it.
TEST_P(Drawing, WhileDrawingEveryPressAddsAVertex) {
  Reset(GetParam());
  AddShapesApart(1);
  // This starts a new Sub-Shape with one corner, so the editor is mid-drawing when the mouse
  // reaches the Main-Shape.
  Click(300, 300);
  const EditResult r = Move(20, 20);  // the Main-Shape's first vertex
  EXPECT_EQ(ed.Hover(), HoverAction::Draw);
  EXPECT_EQ(r.Status0, kDrawSubCancel);
  EXPECT_EQ(r.Cursor, EditCursor::Pencil);
  Click(20, 20);
  // N Main-Shape corners plus two corners of the new shape. V(0) unchanged shows the press did not
  // drag.
  EXPECT_EQ(p.VertexCount, p.N() + 2);
  EXPECT_EQ(V(0), (Vertex{20, 20}));
}

// Gives readable test names for both the Drawing and RightClick suites.
std::string ModeName(ShapeMode mode) { return mode == ShapeMode::Affine ? "Affine" : "Projective"; }

INSTANTIATE_TEST_SUITE_P(Modes, Drawing, ::testing::Values(ShapeMode::Affine, ShapeMode::Projective),
                         [](const ::testing::TestParamInfo<ShapeMode>& info) { return ModeName(info.param); });

// --- Right-click cancel ---------------------------------------------------------

struct CancelCase {
  ShapeMode mode;
  // Always fewer than the mode's corner count, so the new shape is never complete when the right
  // click comes.
  int placed;  // corners of the new Sub-Shape placed before the right click
};

class RightClick : public ::testing::TestWithParam<CancelCase>, public EditorFixture {};

TEST_P(RightClick, DropsTheUnfinishedShapeAndClearsTheSelection) {
  Reset(GetParam().mode);
  AddShapesApart(2);
  p.MarkSaved();
  for (int i = 0; i < GetParam().placed; ++i) Click(300 + 30 * i, 300);
  const int32_t before = p.VertexCount;
  // (10,340) lies away from both shapes, so the right click hits no vertex or edge.
  const EditResult r = Click(10, 340, MouseButton::Right);
  EXPECT_EQ(p.VertexCount, 2 * p.N());
  EXPECT_EQ(p.ShapeCount(), 2);
  EXPECT_EQ(p.Selected(), -1);
  // Cuts from the first comma so the check holds for both modes' summary texts.
  EXPECT_EQ(ShapeSummaryText(p).substr(ShapeSummaryText(p).find(',')), ", 2 Shape(s), None Selected");
  EXPECT_EQ(r.Status0, kDrawSub);
  EXPECT_TRUE(r.UpdateInterface);
  // Holds even with zero corners placed: clearing the selection that AddShapesApart left is itself
  // a change.
  EXPECT_FALSE(p.Saved());
  // One undo step brings the dropped corners back.
  ed.Undo();
  // before counts the placed corners, so with zero placed this checks that undo returns to 2 * N.
  EXPECT_EQ(p.VertexCount, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, RightClick,
                         ::testing::Values(CancelCase{ShapeMode::Affine, 0}, CancelCase{ShapeMode::Affine, 1},
                                           CancelCase{ShapeMode::Affine, 2}, CancelCase{ShapeMode::Projective, 3}),
                         [](const ::testing::TestParamInfo<CancelCase>& info) {
                           return ModeName(info.param.mode) + "With" + std::to_string(info.param.placed) + "Corners";
                         });

// --- Hover priorities ------------------------------------------------------------

struct HoverCase {
  const char* Name;
  double scale;
  int32_t selection;
  // hotVertex and hotShape use -1 for none; selection uses -1 for none and -2 for all.
  int32_t x, y;  // view pixels
  HoverAction action;
  int32_t hotVertex, hotShape;
  const char* status;
};

class Hover : public ::testing::TestWithParam<HoverCase>, public EditorFixture {};

// Main-Shape 0,1,2 = (10,10) (100,10) (10,100); Sub-Shape 1 = 3,4,5 =
// (10,10) (60,10) (10,60) shares the Main-Shape's first corner and part of its
// top edge; Sub-Shape 2 = 6,7,8 = (200,200) (300,200) (200,300) lies apart.
TEST_P(Hover, FindsTheTargetWithItsPriority) {
  const HoverCase& c = GetParam();
  Reset(ShapeMode::Affine, c.scale);
  AddShape({{10, 10}, {100, 10}, {10, 100}});
  AddShape({{10, 10}, {60, 10}, {10, 60}});
  AddShape({{200, 200}, {300, 200}, {200, 300}});
  p.SetSelected(c.selection);
  const EditResult r = Move(c.x, c.y);
  EXPECT_EQ(ed.Hover(), c.action);
  EXPECT_EQ(ed.HotVertex(), c.hotVertex);
  EXPECT_EQ(ed.HotShape(), c.hotShape);
  EXPECT_EQ(r.Status0, std::string(c.status));
  EXPECT_EQ(r.Cursor, ShapeEditor::CursorFor(c.action));
  // Status1 shows the view position as given, not converted to project pixels, with two leading
  // spaces.
  EXPECT_EQ(r.Status1, "  (" + std::to_string(c.x) + "," + std::to_string(c.y) + ")");
}

// Short names keep the table rows on few lines.
const auto V_ = HoverAction::MoveVertex;
const auto S_ = HoverAction::MoveShape;
const auto D_ = HoverAction::Draw;

// Worked cases: at (100,13) vertex 1 (100,10) is 3 pixels away, inside its 7 x 7 square. At
// (100,14) it is 4 away, but the hypotenuse x + y = 110 is only 4 / sqrt(2), about 2.8 pixels off,
// so the edge wins. At zoom 2 vertex (100,10) shows at (200,20). At 0.25 vertex 7 (300,200) shows
// at (75,50).
INSTANTIATE_TEST_SUITE_P(
    Table, Hover,
    ::testing::Values(
        // Two vertices on one spot: the newest shape wins unless one is selected.
        HoverCase{"SharedVertexNewestShapeWins", 1, -1, 12, 8, V_, 3, 1,
                  " Click and drag to move the first vertex of Sub-Shape 1"},
        HoverCase{"SharedVertexSelectedMainShapeWins", 1, 0, 12, 8, V_, 0, 0,
                  " Click and drag to move the first vertex of Main-Shape"},
        HoverCase{"SharedVertexAllSelectedNewestWins", 1, -2, 12, 8, V_, 3, 1,
                  " Click and drag to move the first vertex of Sub-Shape 1"},
        // The 7 x 7 square around a vertex; one pixel further the edge takes over.
        HoverCase{"VertexSquareReachesThreePixels", 1, 1, 100, 13, V_, 1, 0,
                  " Click and drag to move vertex A of Main-Shape"},
        HoverCase{"EdgeTakesOverOnePixelFurther", 1, -1, 100, 14, S_, -1, 0, " Click and drag to move Main-Shape"},
        // 3 pixels off the middle of an edge hits it, 4 do not.
        HoverCase{"EdgeHitThreePixelsOff", 1, -1, 250, 203, S_, -1, 2, " Click and drag to move Sub-Shape 2"},
        HoverCase{"EdgeMissedFourPixelsOff", 1, -1, 250, 204, D_, -1, -1, " Click and drag to draw a Sub-Shape"},
        // Near both a vertex and its edges: the vertex wins.
        HoverCase{"VertexBeatsItsEdges", 1, -1, 203, 203, V_, 6, 2,
                  " Click and drag to move the first vertex of Sub-Shape 2"},
        // Overlapping edges: newest unselected shape, unless the other is selected.
        HoverCase{"OverlappingEdgesNewestWins", 1, -1, 40, 12, S_, -1, 1, " Click and drag to move Sub-Shape 1"},
        HoverCase{"OverlappingEdgesSelectedMainShapeWins", 1, 0, 40, 12, S_, -1, 0,
                  " Click and drag to move Main-Shape"},
        HoverCase{"OverlappingEdgesOtherSelectedNewestWins", 1, 2, 40, 12, S_, -1, 1,
                  " Click and drag to move Sub-Shape 1"},
        // Zoomed: vertices are compared in view pixels.
        HoverCase{"Zoom2VertexInViewPixels", 2, -1, 203, 23, V_, 1, 0,
                  " Click and drag to move vertex A of Main-Shape"},
        HoverCase{"Zoom2EdgeHitThreePixelsOff", 2, -1, 500, 403, S_, -1, 2, " Click and drag to move Sub-Shape 2"},
        HoverCase{"Zoom2EdgeMissedFourPixelsOff", 2, -1, 500, 404, D_, -1, -1, " Click and drag to draw a Sub-Shape"},
        HoverCase{"ZoomQuarterVertexInViewPixels", 0.25, -1, 75, 50, V_, 7, 2,
                  " Click and drag to move vertex a of Sub-Shape 2"}),
    [](const ::testing::TestParamInfo<HoverCase>& info) { return std::string(info.param.Name); });

// --- Dragging ----------------------------------------------------------------------

struct ZoomDragCase {
  const char* Name;
  double scale;
  std::vector<Vertex> steps;  // view pixels per mouse move
  Vertex delta;               // expected move of the vertex, project pixels
};

class ZoomDrag : public ::testing::TestWithParam<ZoomDragCase>, public EditorFixture {};

// Each move's view delta is converted on its own, rounding halves to even.
TEST_P(ZoomDrag, MovesTheVertexByTheRoundedStep) {
  // delta is checked in project pixels, while steps are given in view pixels.
  const ZoomDragCase& c = GetParam();
  Reset(ShapeMode::Affine, c.scale);
  AddShape({{40, 40}, {160, 40}, {40, 160}});
  p.SetSelected(-1);
  p.MarkSaved();
  // View position of vertex 1, project (160,40), at the case's zoom. Resting there first makes the
  // press a vertex drag.
  const int32_t x = ProjectToView(160, c.scale), y = ProjectToView(40, c.scale);
  Move(x, y);
  ASSERT_EQ(ed.Hover(), HoverAction::MoveVertex);
  ed.MouseDown(MouseButton::Left, LeftHeld(), x, y, kPanel);
  int32_t mx = x, my = y;
  // mx and my are updated before each call, so every move reports the cumulative position while
  // the steps stay relative.
  for (const Vertex& s : c.steps) ed.MouseMove(LeftHeld(), mx += s.X, my += s.Y);
  ed.MouseUp(MouseButton::Left, {}, mx, my);
  EXPECT_EQ(V(1), (Vertex{160 + c.delta.X, 40 + c.delta.Y}));
  EXPECT_EQ(V(0), (Vertex{40, 40}));
  EXPECT_TRUE(CornersMatchVertices());
  // Pressing a vertex of the Main-Shape selects it, even though nothing was selected before.
  EXPECT_EQ(p.Selected(), 0);
  EXPECT_FALSE(p.Saved());  // even a press without a move marks the project changed
  EXPECT_TRUE(ed.UndoEnabled());
}

// Worked cases at zoom 2: step 3 is 1.5 project pixels and rounds to 2. Steps (1,1) then (3,0)
// give 0.5 to 0 and 1.5 to 2 in x, and 0.5 to 0 in y. At zoom 4, steps 2, 6 and 10 give 0.5 to 0,
// 1.5 to 2 and 2.5 to 2, so 4 in total. At zoom 0.25 each view pixel is 4 project pixels, so
// (-3,2) becomes (-12,8).
INSTANTIATE_TEST_SUITE_P(
    Table, ZoomDrag,
    ::testing::Values(ZoomDragCase{"FullSizeMovesAddUp", 1.0, {{5, 3}, {-1, 0}}, {4, 3}},
                      ZoomDragCase{"PressWithoutMove", 1.0, {}, {0, 0}},
                      ZoomDragCase{"Zoom2HalfStepsRoundToZero", 2.0, {{1, 0}, {1, 0}, {1, 0}, {1, 0}}, {0, 0}},
                      ZoomDragCase{"Zoom2OneAndAHalfRoundsToTwo", 2.0, {{3, -3}}, {2, -2}},
                      ZoomDragCase{"Zoom2EachMoveRoundedOnItsOwn", 2.0, {{1, 1}, {3, 0}}, {2, 0}},
                      ZoomDragCase{"Zoom4QuarterStepsVanish", 4.0, {{1, 0}, {1, 0}, {1, 0}}, {0, 0}},
                      ZoomDragCase{"Zoom4HalvesRoundToEven", 4.0, {{2, 0}, {6, 0}, {10, 0}}, {4, 0}},
                      ZoomDragCase{"ZoomQuarterOneViewPixelIsFour", 0.25, {{1, 0}}, {4, 0}},
                      ZoomDragCase{"ZoomQuarterNegativeStep", 0.25, {{-3, 2}}, {-12, 8}}),
    [](const ::testing::TestParamInfo<ZoomDragCase>& info) { return std::string(info.param.Name); });

struct DragKindCase {
  const char* name;
  bool selectAll;
  int32_t x, y;                // press position (100 % zoom)
  std::vector<int32_t> moved;  // vertices expected to move
  int32_t selection;           // selection after the press
};

class DragKind : public ::testing::TestWithParam<DragKindCase>, public EditorFixture {};

// Three triangles apart: shape k has corners (20+60k,20) (60+60k,20) (20+60k,60).
TEST_P(DragKind, MovesWhatThePressPicked) {
  const DragKindCase& c = GetParam();
  AddShapesApart(3);
  // Starts with no selection or all selected, so the press alone decides what gets selected.
  p.SetSelected(c.selectAll ? -2 : -1);
  const std::vector<Vertex> before = testing_editor::AllVertices(p);
  Move(c.x, c.y);
  const EditResult press = ed.MouseDown(MouseButton::Left, LeftHeld(), c.x, c.y, kPanel);
  EXPECT_EQ(p.Selected(), c.selection);
  // Shape settings are shown only when the press changed the selection.
  EXPECT_EQ(press.ShowShapeSettings, c.selection != (c.selectAll ? -2 : -1));
  ed.MouseMove(LeftHeld(), c.x + 7, c.y + 5);
  ed.MouseUp(MouseButton::Left, {}, c.x + 7, c.y + 5);
  for (int32_t i = 0; i < p.VertexCount; ++i) {
    const bool moves = std::find(c.moved.begin(), c.moved.end(), i) != c.moved.end();
    const Vertex expected = moves ? Vertex{before[size_t(i)].X + 7, before[size_t(i)].Y + 5} : before[size_t(i)];
    EXPECT_EQ(V(i), expected) << c.name << " vertex " << i;
  }
  EXPECT_TRUE(CornersMatchVertices());
}

// (120,20) is corner 1 of shape 1, vertex 4. (160,21) is 1 pixel below the top edge of shape 2,
// corners 6 to 8. With all selected, an edge press moves all nine vertices and keeps selection -2,
// while a vertex press still selects its shape and moves only that vertex.
INSTANTIATE_TEST_SUITE_P(Table, DragKind,
                         ::testing::Values(DragKindCase{"vertex", false, 120, 20, {4}, 1},
                                           DragKindCase{"edge", false, 160, 21, {6, 7, 8}, 2},
                                           DragKindCase{
                                               "edge, all selected", true, 160, 21, {0, 1, 2, 3, 4, 5, 6, 7, 8}, -2},
                                           DragKindCase{"vertex, all selected", true, 120, 20, {4}, 1}),
                         [](const auto& info) {
                           std::string s = info.param.name;
                           // Test names may hold only letters, digits and underscores, so the
                           // spaces and commas in the case names become '_'.
                           for (char& ch : s)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return s;
                         });

struct RenderCase {
  bool realTime;
  bool recording;
  int movesRendered;
  bool releaseRenders;
};

class DragRendering : public ::testing::TestWithParam<RenderCase>, public EditorFixture {};

// Four 1-pixel moves: real-time rendering renders on every move (while
// recording only once the mouse is more than 2 pixels from the last render
// point); without it the release renders once.
TEST_P(DragRendering, RendersOnMovesOrOnRelease) {
  const RenderCase& c = GetParam();
  AddShapesApart(2);
  ed.SetRealTimeRendering(c.realTime);
  ed.SetRecording(c.recording);
  // (80,20) is corner 0 of shape 1, vertex 3, so the drag moves that vertex to x = 84.
  Move(80, 20);
  ed.MouseDown(MouseButton::Left, LeftHeld(), 80, 20, kPanel);
  int rendered = 0;
  for (int i = 1; i <= 4; ++i) {
    const EditResult r = ed.MouseMove(LeftHeld(), 80 + i, 20);
    rendered += r.Render ? 1 : 0;
    EXPECT_TRUE(r.RepaintView);
    // ProcessMessageFirst is set exactly on the moves that render.
    EXPECT_EQ(r.ProcessMessageFirst, r.Render);
  }
  EXPECT_EQ(rendered, c.movesRendered);
  EXPECT_EQ(ed.MouseUp(MouseButton::Left, {}, 84, 20).Render, c.releaseRenders);
  EXPECT_EQ(V(3), (Vertex{84, 20}));
}

// The single render while recording fits the press point x = 80 being the first render point: 83
// is the first move more than 2 away from it, and 84 is only 1 from 83.
INSTANTIATE_TEST_SUITE_P(
    Table, DragRendering,
    ::testing::Values(RenderCase{.realTime = true, .recording = false, .movesRendered = 4, .releaseRenders = false},
                      RenderCase{.realTime = false, .recording = false, .movesRendered = 0, .releaseRenders = true},
                      RenderCase{.realTime = true, .recording = true, .movesRendered = 1, .releaseRenders = false}),
    [](const ::testing::TestParamInfo<RenderCase>& info) {
      return std::string(info.param.realTime ? "RealTime" : "NotRealTime") +
             (info.param.recording ? "WhileRecording" : "");
    });

// --- Gestures that do little ------------------------------------------------------------

TEST(MouseGesture, MiddleClickRecordsAnUndoStepWithEqualStates) {
  EditorFixture f;
  f.AddShapesApart(2);
  const std::vector<Vertex> before = testing_editor::AllVertices(f.p);
  // (300,300) is away from both shapes. The click changes no vertex, yet the editor still records
  // an undo step whose two states are equal.
  f.Click(300, 300, MouseButton::Middle);
  EXPECT_TRUE(f.ed.UndoEnabled());
  EXPECT_EQ(f.p.VertexCount, 6);
  f.ed.Undo();
  EXPECT_EQ(testing_editor::AllVertices(f.p), before);
  EXPECT_TRUE(f.ed.RedoEnabled());
}

TEST(MouseGesture, ReleaseWithoutAPressOnTheViewDoesNothing) {
  EditorFixture f;
  f.AddShapesApart(1);
  const EditResult r = f.ed.MouseUp(MouseButton::Left, {}, 5, 5);
  // With no press on the view there is no gesture to end, so no undo step is recorded.
  EXPECT_FALSE(r.UndoRedoChanged);
  EXPECT_FALSE(f.ed.UndoEnabled());
}

// A button held down from outside the view must not drag the vertex that the
// last hover test found.
TEST(MouseGesture, MovesWithAButtonHeldFromElsewhereDoNotDrag) {
  EditorFixture f;
  f.AddShapesApart(1);
  // (60,20) is corner 1 of the Main-Shape, so the hover records it as the vertex target.
  f.Move(60, 20);
  ASSERT_EQ(f.ed.Hover(), HoverAction::MoveVertex);
  // No MouseDown came before this, so the held button must not start a drag of the hovered vertex.
  f.ed.MouseMove(LeftHeld(), 70, 30);
  EXPECT_EQ(f.V(1), (Vertex{60, 20}));
}

TEST(MouseGesture, PressShowsHiddenShapes) {
  EditorFixture f;
  f.ed.ToggleShapes();
  ASSERT_FALSE(f.ed.ShapesVisible());
  // A right press with nothing drawn to cancel still brings hidden shapes back into view.
  const EditResult r = f.ed.MouseDown(MouseButton::Right, testing_editor::Held(MouseButton::Right), 5, 5, kPanel);
  EXPECT_TRUE(f.ed.ShapesVisible());
  EXPECT_TRUE(r.ShapesVisibilityChanged);
}

TEST(ViewCoords, RoundHalvesToEven) {
  struct Row {
    // v is int64, so the rows can also pass values beyond the int32 range.
    int64_t v;
    double scale;
    int32_t toView, toProject;
  };
  // Examples: 3 * 0.25 = 0.75 rounds to 1, and 2 * 0.25 = 0.5 rounds to even 0. 3 / 2.0 = 1.5
  // rounds to 2, while 5 / 2.0 = 2.5 and 7 / 4.0 = 1.75 both give 2.
  const Row rows[] = {{3, 0.25, 1, 12},  {2, 0.25, 0, 8},  {6, 0.25, 2, 24}, {-2, 0.25, 0, -8}, {1, 0.5, 0, 2},
                      {3, 0.5, 2, 6},    {10, 2.0, 20, 5}, {1, 2.0, 2, 0},   {3, 2.0, 6, 2},    {5, 2.0, 10, 2},
                      {-3, 2.0, -6, -2}, {2, 4.0, 8, 0},   {6, 4.0, 24, 2},  {7, 4.0, 28, 2}};
  for (const Row& r : rows) {
    EXPECT_EQ(ProjectToView(r.v, r.scale), r.toView) << r.v << " at " << r.scale;
    EXPECT_EQ(ViewToProject(r.v, r.scale), r.toProject) << r.v << " at " << r.scale;
  }
  // Out-of-range results saturate instead of wrapping.
  EXPECT_EQ(ProjectToView(2000000000, 4.0), INT32_MAX);
  EXPECT_EQ(ViewToProject(-2000000000, 0.25), INT32_MIN);
}

}  // namespace
}  // namespace plumavo
