/*
 * Checks how a Project grows as vertices are appended and how its shapes' settings change. The
 * first shape keeps the Main-Shape defaults, later shapes copy the settings panel, and a
 * part-drawn last shape can be dropped. Settings are applied to, or shown for, a selected
 * sub-shape only. Tests also check Saved(): the edits they expect to succeed must leave the
 * document unsaved, and a refused edit must leave it saved.
 */
#include "model/project.h"

#include <gtest/gtest.h>

namespace plumavo {
namespace {

// The fields are colour, diffusing, depth, brush, blend mode and opacity, in the order the
// ApplySetting rows use them.
ShapeSettings Panel() { return {0x123456, true, 7, 44, 3, 200}; }

Project FreshProject(ShapeMode mode) {
  Project p;
  ResetProject(p, 480, 360, true, mode);
  return p;
}

// Vertex i lies at (10 i, 20 i + 1), so no two appended points are the same.
void AddVertices(Project& p, int n, const ShapeSettings& panel = Panel()) {
  for (int i = 0; i < n; ++i) AppendVertex(p, 10 * i, 20 * i + 1, panel);
}

// Passing true resets vertices, shapes, selection, canvas, gradient, image and name. The gradient
// defaults 0x800000 and 0xFFFF00 with style 10 are the gradient bytes of the 52-byte empty file.
TEST(ResetProject, ClearsTheDocumentToItsDefaults) {
  Project p;
  AddVertices(p, 7);
  p.CanvasStyle = 5;
  p.GradientShift = 40;
  p.BackgroundImage.SetSize(20, 20);
  p.ProjectFileName = "/tmp/x.plv";
  ResetProject(p, 640, 200, true, ShapeMode::Projective);
  EXPECT_EQ(p.Mode, ShapeMode::Projective);
  EXPECT_EQ(p.Width, 640);
  EXPECT_EQ(p.Height, 200);
  EXPECT_EQ(p.VertexCount, 0);
  EXPECT_EQ(p.ShapeCount(), 0);
  EXPECT_TRUE(p.AffineShapes.empty());
  EXPECT_EQ(p.SelectedAffineShape, -1);
  EXPECT_EQ(p.CanvasStyle, 0);
  EXPECT_EQ(p.GradientColorBegin, 0x800000);
  EXPECT_EQ(p.GradientColorEnd, 0xFFFF00);
  EXPECT_EQ(p.GradientStyle, 10);
  EXPECT_EQ(p.GradientShift, 0);
  EXPECT_TRUE(p.BackgroundImage.Empty());
  EXPECT_EQ(p.ProjectFileName, "Untitled");
  EXPECT_TRUE(p.Saved());
}

// With false, the vertices and canvas stay and the project still counts as saved.
TEST(ResetProject, KeepingTheDocumentKeepsShapesAndCanvas) {
  Project p = FreshProject(ShapeMode::Affine);
  AddVertices(p, 6);
  p.CanvasStyle = 4;
  ResetProject(p, 480, 360, false, ShapeMode::Affine);
  EXPECT_EQ(p.VertexCount, 6);
  EXPECT_EQ(p.CanvasStyle, 4);
  EXPECT_TRUE(p.Saved());
}

// Shape 0 ignores the panel given to AppendVertex; its first vertex also selects it and marks the
// project unsaved.
TEST(AppendVertex, FirstShapeGetsMainShapeDefaultsWhateverThePanelShows) {
  Project p = FreshProject(ShapeMode::Affine);
  AddVertices(p, 1);
  ASSERT_EQ(p.AffineShapes.size(), 1u);
  EXPECT_EQ(p.SettingsOf(0), MainShapeDefaults());
  EXPECT_EQ(p.SelectedAffineShape, 0);
  EXPECT_FALSE(p.Saved());
}

// Shape 1 exists and is selected from its first vertex, the fourth, but rendering needs both
// triangles, which are complete at six vertices. The record's three reserved words must be zero.
TEST(AppendVertex, SubShapeCopiesThePanelAndCompletingItMakesItRenderable) {
  Project p = FreshProject(ShapeMode::Affine);
  AddVertices(p, 4);
  EXPECT_EQ(p.AffineShapes.size(), 2u);
  EXPECT_EQ(p.SelectedAffineShape, 1);
  EXPECT_EQ(p.SettingsOf(1), Panel());
  EXPECT_FALSE(p.CanRender());
  AddVertices(p, 2);
  EXPECT_EQ(p.VertexCount, 6);
  EXPECT_TRUE(p.CanRender());
  const AffineShape& rec = p.AffineShapes[1];
  EXPECT_EQ(rec.Reserved[0] | rec.Reserved[1] | rec.Reserved[2], 0);
}

// The Main-Shape alone cannot render; a second complete quad, reached at eight vertices, is
// needed.
TEST(AppendVertex, ProjectiveNeedsTwoCompleteQuads) {
  Project p = FreshProject(ShapeMode::Projective);
  AddVertices(p, 4);
  EXPECT_FALSE(p.CanRender());  // only the Main-Shape
  AddVertices(p, 4);
  EXPECT_TRUE(p.CanRender());
  EXPECT_EQ(p.ProjectiveShapes.size(), 2u);
}

// Five vertices leave shape 1 with two of its three corners. Dropping it removes those two
// vertices and its record, clears the selection and marks the project unsaved.
TEST(DropIncompleteShape, FiveAffineVerticesFallBackToTheMainShape) {
  Project p = FreshProject(ShapeMode::Affine);
  AddVertices(p, 5);
  EXPECT_EQ(p.AffineShapes.size(), 2u);
  EXPECT_TRUE(p.HasIncompleteShape());
  p.MarkSaved();
  DropIncompleteShape(p);
  EXPECT_EQ(p.VertexCount, 3);
  EXPECT_EQ(p.AffineShapes.size(), 1u);
  EXPECT_EQ(p.SelectedAffineShape, -1);
  EXPECT_FALSE(p.Saved());
  EXPECT_FALSE(p.CanRender());
  // Drawing goes on where the dropped shape began.
  AppendVertex(p, 1, 2, Panel());
  EXPECT_EQ(p.VertexCount, 4);
  EXPECT_EQ(p.AffineShapes.size(), 2u);
  EXPECT_EQ(p.Corner(1, 0), (Vertex{1, 2}));
}

// With only complete shapes and no selection, dropping changes nothing and Saved() stays true.
TEST(DropIncompleteShape, NothingToDropLeavesAnUnselectedProjectSaved) {
  Project p = FreshProject(ShapeMode::Affine);
  AddVertices(p, 6);
  p.SelectedAffineShape = -1;
  p.MarkSaved();
  DropIncompleteShape(p);
  EXPECT_TRUE(p.Saved());
  EXPECT_EQ(p.VertexCount, 6);
}

struct ApplyRow {
  ShapeSetting kind;
  ShapeSettings expected;  // starting from {0x111111, false, 2, 10, 1, 100}
};

class ApplySetting : public testing::TestWithParam<ApplyRow> {};

// Each row changes one field of shape 1 to the panel's value; All copies every field.
TEST_P(ApplySetting, CopiesOnlyTheNamedSetting) {
  Project p = FreshProject(ShapeMode::Affine);
  AddVertices(p, 6, {0x111111, false, 2, 10, 1, 100});
  p.MarkSaved();
  EXPECT_TRUE(ApplyShapeSetting(p, GetParam().kind, Panel()));
  EXPECT_EQ(p.SettingsOf(1), GetParam().expected);
  EXPECT_FALSE(p.Saved());
}

// The kind is cast to an index, so this array must follow ShapeSetting's value order, with All
// first.
std::string KindName(const testing::TestParamInfo<ApplyRow>& info) {
  static const char* const kKinds[] = {"All",   "Color",        "Diffusing",   "DiffusingLen",
                                       "Brush", "BlendingMode", "BrushOpacity"};
  return kKinds[int(info.param.kind)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, ApplySetting,
                         testing::Values(ApplyRow{ShapeSetting::All, Panel()},
                                         ApplyRow{ShapeSetting::Color, {0x123456, false, 2, 10, 1, 100}},
                                         ApplyRow{ShapeSetting::Diffusing, {0x111111, true, 2, 10, 1, 100}},
                                         ApplyRow{ShapeSetting::DiffusingLen, {0x111111, false, 7, 10, 1, 100}},
                                         ApplyRow{ShapeSetting::Brush, {0x111111, false, 2, 44, 1, 100}},
                                         ApplyRow{ShapeSetting::BlendingMode, {0x111111, false, 2, 10, 3, 100}},
                                         ApplyRow{ShapeSetting::BrushOpacity, {0x111111, false, 2, 10, 1, 200}}),
                         KindName);

// With shape 0 selected the call returns false, the project stays saved, and SettingsOf(0) must
// still give the defaults although the record's colour was set to 0xABCDEF.
TEST(ApplyShapeSetting, MainShapeAlwaysReturnsToItsDefaults) {
  Project p = FreshProject(ShapeMode::Affine);
  AddVertices(p, 6);
  p.AffineShapes[0].Color = 0xABCDEF;
  p.SelectedAffineShape = 0;
  p.MarkSaved();
  EXPECT_FALSE(ApplyShapeSetting(p, ShapeSetting::Color, Panel()));
  EXPECT_EQ(p.SettingsOf(0), MainShapeDefaults());
  EXPECT_TRUE(p.Saved());
}

TEST(ApplyShapeSetting, NoSelectionOrAllShapesChangeNothing) {
  // -1 means no selection and -2 all shapes; with neither may the call change shape 1 or 2.
  for (int32_t sel : {-1, -2}) {
    Project p = FreshProject(ShapeMode::Affine);
    AddVertices(p, 9, {0x111111, false, 2, 10, 1, 100});
    p.SelectedAffineShape = sel;
    p.MarkSaved();
    EXPECT_FALSE(ApplyShapeSetting(p, ShapeSetting::Color, Panel()));
    EXPECT_EQ(p.SettingsOf(1).Color, 0x111111);
    EXPECT_EQ(p.SettingsOf(2).Color, 0x111111);
    EXPECT_TRUE(p.Saved());
  }
}

// Eight projective vertices leave shape 1 selected, and its settings are the panel's. No
// selection, all shapes, the Main-Shape and an index past the last shape each give no value.
TEST(ShowShapeSettings, OnlyForASelectedSubShape) {
  Project p = FreshProject(ShapeMode::Projective);
  AddVertices(p, 8);
  EXPECT_EQ(ShowShapeSettings(p), Panel());
  for (int32_t sel : {-2, -1, 0, 2}) {
    p.SelectedProjectiveShape = sel;
    EXPECT_FALSE(ShowShapeSettings(p).has_value()) << sel;
  }
}

}  // namespace
}  // namespace plumavo
