/*
 * Tests how a canvas is chosen and drawn. It covers the style captions and the built-in grid tile.
 * It also covers ComposeCanvas, which fills a layer from a Project by tiling a texture, stretching
 * a gradient, painting a solid colour or centring a background image. The CanvasColour value kept
 * for plain canvases is checked as well. Texture tests share one fixture whose fake loader counts
 * calls, so choosing a style, falling back to Solid and opening a project can be checked without
 * real pictures. The last suite puts the default loader back and reads real image files.
 */
#include "canvas/canvas_style.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "canvas/gradient.h"
#include "media/image_file.h"

namespace plumavo {
namespace {

namespace fs = std::filesystem;

// A tile whose every pixel tells where in the tile it sits.
Bitmap32 MarkedBitmap(int32_t w, int32_t h, uint8_t blue) {
  // Pixel (x, y) holds red x and green y, each cut to 8 bits, so coordinates repeat every 256
  // pixels. From a composed pixel a test can tell which image position was copied there.
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.Pixel(x, y) = Color32(uint8_t(x), uint8_t(y), blue);
  return b;
}

// A default Project that differs only in size, so style and colour fields keep their defaults.
Project SizedProject(int32_t w, int32_t h) {
  Project p;
  p.Width = w;
  p.Height = h;
  return p;
}

// A texture folder of its own with a loader that reads nothing from disk:
// files named "*.jpg" hold a one-line "W H" size and become marked tiles,
// anything else fails to load.
class TextureFolderFixture : public testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a slash, which would make a folder
    // inside a folder that TearDown then leaves behind.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    folder_ = fs::temp_directory_path() / ("plumavo_textures_" + name);
    // Clearing first removes anything an earlier run left in the same folder, so the only texture
    // files a test sees are the ones it writes.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The trailing slash matters because TexturePath appends the caption directly, giving folder +
    // "/Cement 1.jpg".
    state_.TextureFolder = folder_.string() + "/";
    // Takes the place of the real decoder. loads_ lets tests check whether any texture was read at
    // all.
    state_.LoadImage = [this](const std::string& path, Bitmap32& out) {
      ++loads_;
      std::ifstream in(path);
      int32_t w = 0, h = 0;
      // A missing file, or text that is not two integers, makes the load fail.
      if (!(in >> w >> h)) return false;
      out = MarkedBitmap(w, h, 9);
      return true;
    };
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Texture files are always written as "<caption>.jpg", the name TexturePath builds, whatever
  // they contain.
  void WriteTexture(const std::string& caption, const std::string& contents) {
    std::ofstream(folder_ / (caption + ".jpg")) << contents;
  }

  fs::path folder_;
  CanvasState state_;
  int loads_ = 0;
};

TEST(CanvasStyle, Captions) {
  const auto& c = CanvasStyleCaptions();
  // Indexes 0 to 2 are the non-texture styles. Textures follow from 3, up to "Wood 3" at 23.
  EXPECT_STREQ(c[0], "Solid...");
  EXPECT_STREQ(c[1], "Gradient...");
  EXPECT_STREQ(c[2], "Grid");
  EXPECT_STREQ(c[3], "Cement 1");
  EXPECT_STREQ(c[13], "Rock 3");
  EXPECT_STREQ(c[20], "Water");
  EXPECT_STREQ(c[23], "Wood 3");
}

struct GridRow {
  int x, y;
  ArgbColor expected;
};

class GridTilePixels : public testing::TestWithParam<GridRow> {};

// The tile must be 100 × 100 before any coordinate is probed.
TEST_P(GridTilePixels, Rule) {
  const GridRow& r = GetParam();
  ASSERT_EQ(GridTile().Width(), 100);
  ASSERT_EQ(GridTile().Height(), 100);
  EXPECT_EQ(GridTile().Pixel(r.x, r.y), r.expected);
}

// The rows show the border on row and column 99 and the middle line on row and column 49. Dots
// appear at points such as (9, 1), (1, 9) and (59, 59), with plain ground elsewhere.
constexpr ArgbColor kBorder = Color32(80, 75, 70), kMiddle = Color32(107, 102, 97);
constexpr ArgbColor kDotted = Color32(120, 114, 108), kPlain = Color32(140, 133, 127);

INSTANTIATE_TEST_SUITE_P(Rules, GridTilePixels,
                         testing::Values(GridRow{99, 0, kBorder}, GridRow{0, 99, kBorder}, GridRow{49, 99, kBorder},
                                         GridRow{49, 3, kMiddle}, GridRow{0, 49, kMiddle},
                                         GridRow{19, 49, kMiddle},  // middle line beats the dots
                                         GridRow{9, 1, kDotted}, GridRow{9, 2, kPlain}, GridRow{1, 9, kDotted},
                                         GridRow{2, 9, kPlain}, GridRow{59, 59, kDotted}, GridRow{0, 0, kPlain},
                                         GridRow{98, 98, kPlain}),
                         [](const testing::TestParamInfo<GridRow>& info) {
                           const GridRow& r = info.param;
                           // Builds names such as "BorderAt99_0" from the expected colour and the
                           // coordinates. gtest needs each name unique and made only of letters,
                           // digits and underscores.
                           const char* kind = r.expected == kBorder   ? "Border"
                                              : r.expected == kMiddle ? "Middle"
                                              : r.expected == kDotted ? "Dotted"
                                                                      : "Plain";
                           return std::string(kind) + "At" + std::to_string(r.x) + "_" + std::to_string(r.y);
                         });

struct TilingRow {
  int32_t width, height, tileW, tileH;
};

class Tiling : public testing::TestWithParam<TilingRow> {};

// Tiles start at the top left, repeat without gaps and are clipped at the
// right and bottom edges, whatever the ratio of canvas to tile.
TEST_P(Tiling, CoversTheCanvasFromTheTopLeft) {
  // The tile is put straight into the state, and style 7 makes ComposeCanvas tile it. Nothing is
  // loaded from disk.
  const TilingRow& r = GetParam();
  CanvasState s;
  s.TextureBitmap = MarkedBitmap(r.tileW, r.tileH, 5);
  Project p = SizedProject(r.width, r.height);
  p.CanvasStyle = 7;
  Bitmap32 layer;
  ASSERT_TRUE(s.ComposeCanvas(p, layer));
  ASSERT_EQ(layer.Width(), r.width);
  ASSERT_EQ(layer.Height(), r.height);
  // Each pixel must be the tile pixel at (x mod tileW, y mod tileH). For 300 × 200 with a 128
  // tile, x = 299 takes tile column 43 and y = 199 takes tile row 71.
  for (int32_t y = 0; y < r.height; ++y)
    for (int32_t x = 0; x < r.width; ++x)
      ASSERT_EQ(layer.Pixel(x, y), Color32(uint8_t(x % r.tileW), uint8_t(y % r.tileH), 5)) << x << "," << y;
  // The composed canvas is also kept in CanvasPicture, at the canvas size.
  EXPECT_EQ(s.CanvasPicture.Width(), r.width);
  EXPECT_EQ(s.CanvasPicture.Pixel(r.width - 1, r.height - 1), layer.Pixel(r.width - 1, r.height - 1));
}

INSTANTIATE_TEST_SUITE_P(Sizes, Tiling,
                         testing::Values(TilingRow{300, 200, 128, 128},  // 3 x 2 tiles, last ones clipped
                                         TilingRow{256, 128, 128, 128},  // exact multiple
                                         TilingRow{50, 40, 100, 100},    // one clipped tile
                                         TilingRow{250, 70, 100, 30},    // non-square tile
                                         TilingRow{1280, 1280, 16, 16}),
                         [](const testing::TestParamInfo<TilingRow>& info) {
                           const TilingRow& r = info.param;
                           return "Canvas" + std::to_string(r.width) + "x" + std::to_string(r.height) + "Tile" +
                                  std::to_string(r.tileW) + "x" + std::to_string(r.tileH);
                         });

// Style 5 with no tile in the state: composing still succeeds and leaves the pre-filled layer
// untouched.
TEST(Compose, EmptyTextureKeepsTheLayersPixels) {
  CanvasState s;
  Project p = SizedProject(40, 30);
  p.CanvasStyle = 5;
  Bitmap32 layer(40, 30);
  layer.Clear(0xFF123456u);
  ASSERT_TRUE(s.ComposeCanvas(p, layer));
  EXPECT_EQ(layer.Pixel(0, 0), 0xFF123456u);
  EXPECT_EQ(layer.Pixel(39, 29), 0xFF123456u);
}

TEST(Compose, SolidFillsTheLayerAndTheViewTakesBackColor) {
  CanvasState s;
  Project p = SizedProject(64, 48);
  // BgrColor keeps red in the low byte, so 0x0000FF composes as Color32(255, 0, 0).
  p.CanvasColor = 0x0000FF;
  p.BackColor = BgrColor(0x8000000F);  // a system colour, resolved to RGB
  Bitmap32 layer, view;
  // The optional third bitmap receives the view background. It is filled with BackColor, not with
  // the canvas colour.
  ASSERT_TRUE(s.ComposeCanvas(p, layer, &view));
  EXPECT_EQ(layer.Pixel(0, 0), Color32(255, 0, 0));
  EXPECT_EQ(layer.Pixel(63, 47), Color32(255, 0, 0));
  ASSERT_EQ(view.Width(), 64);
  EXPECT_EQ(view.Pixel(10, 10), SystemColorTable::Get(15));
  EXPECT_EQ(s.CanvasPicture.Pixel(5, 5), Color32(255, 0, 0));
  // The kept picture is marked for opaque drawing.
  EXPECT_EQ(s.CanvasPicture.DrawMode, DrawingMode::Opaque);
}

TEST(Compose, RejectsSizesOutsideTheProjectLimits) {
  CanvasState s;
  Bitmap32 layer;
  // The sizes tried are 15, just under the 16 composed in the centring cases, and 1281, just over
  // the 1280 composed elsewhere here, plus zero and a negative width. A refused size must leave
  // the layer empty.
  for (auto [w, h] : {std::pair{15, 100}, std::pair{100, 1281}, std::pair{0, 0}, std::pair{-5, 20}}) {
    Project p = SizedProject(w, h);
    EXPECT_FALSE(s.ComposeCanvas(p, layer)) << w << "x" << h;
    EXPECT_TRUE(layer.Empty());
  }
}

TEST(Compose, HorizontalGradientStretchesToIdenticalRows) {
  CanvasState s;
  Project p = SizedProject(300, 100);
  p.CanvasStyle = kGradientCanvas;
  p.GradientColorBegin = 0x000000;
  p.GradientColorEnd = 0xFFFFFF;
  p.GradientStyle = 9;  // "Linear - Horizontal"
  // Style 9 paints a 256 × 1 table, which composing stretches to 300 columns and repeats down
  // every row.
  PaintGradientBitmap(p, s.GradientBitmap);
  ASSERT_EQ(s.GradientBitmap.Width(), 256);
  ASSERT_EQ(s.GradientBitmap.Height(), 1);
  Bitmap32 layer;
  ASSERT_TRUE(s.ComposeCanvas(p, layer));
  for (int32_t y = 1; y < 100; ++y)
    for (int32_t x = 0; x < 300; ++x) ASSERT_EQ(layer.Pixel(x, y), layer.Pixel(x, 0)) << x << "," << y;
  EXPECT_EQ(layer.Pixel(0, 0), Color32(0, 0, 0));
  EXPECT_EQ(layer.Pixel(299, 0), Color32(255, 255, 255));
  // A smooth ramp: neighbours differ by at most one step of the stretched table.
  for (int32_t x = 1; x < 300; ++x) {
    EXPECT_GE(RedComponent(layer.Pixel(x, 0)), RedComponent(layer.Pixel(x - 1, 0)));
    EXPECT_LE(RedComponent(layer.Pixel(x, 0)) - RedComponent(layer.Pixel(x - 1, 0)), 2);
  }
}

// The project's gradient picture is what a painter given the same settings one
// by one paints, including settings that equal the painter's own defaults
// (nothing then changes during the round of settings, and the picture must
// still be painted).
struct GradientPictureRow {
  const char* name;
  BgrColor begin, end;
  uint8_t style;  // the stored value: list index, painter style minus one
  int8_t rotation, shift;
};

class GradientPicture : public testing::TestWithParam<GradientPictureRow> {};

TEST_P(GradientPicture, IsThePaintersPatternForTheSameSettings) {
  const GradientPictureRow& row = GetParam();
  Project p;
  p.GradientColorBegin = row.begin;
  p.GradientColorEnd = row.end;
  p.GradientStyle = row.style;
  p.GradientRotation = row.rotation;
  p.GradientShift = row.shift;
  Bitmap32 picture;
  PaintGradientBitmap(p, picture);

  GradientPainter painter;
  painter.SetColorBegin(row.begin);
  painter.SetColorEnd(row.end);
  // A stored style past the list is never given to the painter, which then keeps its own default.
  // PaintGradientBitmap must draw that same default.
  if (row.style < kGradientStyleCount) painter.SetStyle(GradientStyle(row.style + 1));
  painter.SetRotation(row.rotation);
  painter.SetShift(row.shift);
  // The painter's pattern is the reference. Sizes must match before pixels are compared one by
  // one.
  const Bitmap32& expected = painter.Pattern();
  ASSERT_FALSE(expected.Empty());
  ASSERT_EQ(picture.Width(), expected.Width());
  ASSERT_EQ(picture.Height(), expected.Height());
  for (int32_t y = 0; y < expected.Height(); ++y)
    for (int32_t x = 0; x < expected.Width(); ++x)
      ASSERT_EQ(picture.Pixel(x, y), expected.Pixel(x, y)) << row.name << " at " << x << "," << y;
}

// The first row repeats the painter's own defaults (white, kClBtnFace, RadialCenter, no rotation
// or shift). The last row stores style 200, outside the list.
INSTANTIATE_TEST_SUITE_P(Settings, GradientPicture,
                         testing::Values(GradientPictureRow{"ThePaintersDefaults", 0xFFFFFF, kClBtnFace,
                                                            int(GradientStyle::RadialCenter) - 1, 0, 0},
                                         GradientPictureRow{"LinearVertical", 0x2080C0, 0x000000, 8, 0, 0},
                                         GradientPictureRow{"RadialTopLeftRotatedAndShifted", 0x0000FF, 0x00FF00,
                                                            int(GradientStyle::RadialTopLeft) - 1, 40, -30},
                                         GradientPictureRow{"AStyleOutsideTheList", 0x123456, 0xFEDCBA, 200, 0, 0}),
                         [](const testing::TestParamInfo<GradientPictureRow>& info) {
                           return std::string(info.param.name);
                         });

struct CentringRow {
  int32_t width, height, imageW, imageH, left, top;
};

class BackgroundCentring : public testing::TestWithParam<CentringRow> {};

TEST_P(BackgroundCentring, PlacesTheImageByTruncatingDivision) {
  const CentringRow& r = GetParam();
  CanvasState s;
  Project p = SizedProject(r.width, r.height);
  p.CanvasColor = 0x00FF00;
  p.BackgroundImage = MarkedBitmap(r.imageW, r.imageH, 77);
  p.BackgroundImage.DrawMode = DrawingMode::Blend;  // drawn opaquely all the same
  Bitmap32 layer;
  ASSERT_TRUE(s.ComposeCanvas(p, layer));
  const ArgbColor green = Color32(0, 255, 0);
  for (int32_t y = 0; y < r.height; ++y) {
    for (int32_t x = 0; x < r.width; ++x) {
      // Pixels under the image show its marked colour at (x − left, y − top), and all others show
      // CanvasColor 0x00FF00 as green. An offset of even one pixel fails.
      const int32_t ix = x - r.left, iy = y - r.top;
      const bool inside = ix >= 0 && iy >= 0 && ix < r.imageW && iy < r.imageH;
      ASSERT_EQ(layer.Pixel(x, y), inside ? Color32(uint8_t(ix), uint8_t(iy), 77) : green) << x << "," << y;
    }
  }
}

// left = (width − imageW) / 2 with C++ division truncating toward zero. (100 − 201) / 2 = −101 / 2
// = −50, where flooring would give −51. The same rule gives (16 − 1280) / 2 = −632.
INSTANTIATE_TEST_SUITE_P(Placements, BackgroundCentring,
                         testing::Values(CentringRow{100, 100, 201, 100, -50, 0},  // 101 wider
                                         CentringRow{200, 100, 101, 100, 49, 0},   // 99 narrower
                                         CentringRow{100, 100, 100, 103, 0, -1},   // -1.5 truncates to -1
                                         CentringRow{100, 60, 40, 20, 30, 20},
                                         CentringRow{16, 16, 1280, 1280, -632, -632}),
                         [](const testing::TestParamInfo<CentringRow>& info) {
                           const CentringRow& r = info.param;
                           return "Canvas" + std::to_string(r.width) + "x" + std::to_string(r.height) + "Image" +
                                  std::to_string(r.imageW) + "x" + std::to_string(r.imageH);
                         });

// Renders fill the layer with CanvasColour instead of copying CanvasPicture
// when it is set, so it must be every pixel of the picture, also after the
// canvas changes under the same state: a colour kept from a plain canvas
// would drop the background image or the gradient from every render.
struct CanvasColourRow {
  const char* Name;
  // before sets up the first canvas, and after changes it under the same CanvasState.
  void (*before)(Project&);
  void (*after)(Project&);
  bool plainAfter;  // whether the canvas is one colour afterwards
};

// Resets every field the other helpers touch: solid style, colour 0x4080C0 and no background
// image. Each helper therefore starts from the same plain canvas.
void Plain(Project& p) {
  p.CanvasStyle = kSolidCanvas;
  p.CanvasColor = 0x4080C0;
  p.BackgroundImage.SetSize(0, 0);
}
void OtherPlain(Project& p) {
  Plain(p);
  p.CanvasColor = 0x102030;
}
void WithBackground(Project& p) {
  Plain(p);
  p.BackgroundImage = MarkedBitmap(30, 20, 5);
}
void Gradient(Project& p) {
  Plain(p);
  p.CanvasStyle = kGradientCanvas;
}
void Grid(Project& p) {
  Plain(p);
  p.CanvasStyle = kGridCanvas;
}

class CanvasColourTest : public testing::TestWithParam<CanvasColourRow> {};

TEST_P(CanvasColourTest, IsEveryPixelOfThePictureWhenSet) {
  const CanvasColourRow& row = GetParam();
  CanvasState s;
  Bitmap32 layer;
  Project p = SizedProject(120, 90);
  // Each setting is prepared and composed in turn on one state, so the checks see what the second
  // round leaves behind.
  for (void (*change)(Project&) : {row.before, row.after}) {
    change(p);
    ASSERT_TRUE(s.PrepareForProject(p).Ok());
    ASSERT_TRUE(s.ComposeCanvas(p, layer));
  }
  // CanvasColour must exist exactly when the final canvas is plain. When it exists, every pixel of
  // CanvasPicture must equal it.
  ASSERT_EQ(s.CanvasColour.has_value(), row.plainAfter);
  if (!s.CanvasColour) return;
  for (int32_t y = 0; y < 90; ++y)
    for (int32_t x = 0; x < 120; ++x) ASSERT_EQ(s.CanvasPicture.Pixel(x, y), *s.CanvasColour) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Changes, CanvasColourTest,
                         testing::Values(CanvasColourRow{"PlainToAnotherPlain", Plain, OtherPlain, true},
                                         CanvasColourRow{"PlainThenABackgroundImage", Plain, WithBackground, false},
                                         CanvasColourRow{"PlainThenAGradient", Plain, Gradient, false},
                                         CanvasColourRow{"PlainThenTheGrid", Plain, Grid, false},
                                         CanvasColourRow{"GradientBackToPlain", Gradient, OtherPlain, true},
                                         CanvasColourRow{"BackgroundImageTakenAway", WithBackground, Plain, true}),
                         [](const testing::TestParamInfo<CanvasColourRow>& i) { return std::string(i.param.Name); });

TEST_F(TextureFolderFixture, TexturePathIsBesideTheProgramByCaption) {
  // TexturePath joins TextureFolder, the caption of that index and ".jpg".
  EXPECT_EQ(state_.TexturePath(3), folder_.string() + "/Cement 1.jpg");
  EXPECT_EQ(state_.TexturePath(23), folder_.string() + "/Wood 3.jpg");
  const CanvasState fresh;
  // A fresh state looks in a Textures folder next to the executable.
  EXPECT_EQ(fresh.TextureFolder, ExecutableFolder() + "Textures/");
  // Tests run from <build>/bin like every program of the project.
  EXPECT_EQ(fs::path(ExecutableFolder()), fs::canonical(PLUMAVO_BINARY_DIR "/bin") / "");
}

TEST_F(TextureFolderFixture, SolidOrGradientCancelledChangesNothing) {
  // An empty StyleChoice stands for a cancelled Solid or Gradient choice, so nothing is applied
  // and the list returns to the current style 2. The project keeps its defaults (white, gradient
  // style 10) and its saved flag, and the layer keeps its pixels.
  for (uint16_t index : {uint16_t(kSolidCanvas), uint16_t(kGradientCanvas)}) {
    Project p = SizedProject(32, 32);
    p.CanvasStyle = 2;
    Bitmap32 layer(32, 32);
    layer.Clear(0xFFABCDEFu);
    const StyleChangeResult r = state_.ChangeCanvasStyle(p, index, StyleChoice{}, layer);
    EXPECT_FALSE(r.Applied);
    EXPECT_EQ(r.ListIndex, 2);
    EXPECT_EQ(p.CanvasStyle, 2);
    EXPECT_TRUE(p.Saved());
    EXPECT_EQ(p.CanvasColor, 0xFFFFFF);
    EXPECT_EQ(p.GradientStyle, 10);
    EXPECT_EQ(layer.Pixel(0, 0), 0xFFABCDEFu);
  }
}

TEST_F(TextureFolderFixture, SolidAfterATextureEmptiesTheTile) {
  WriteTexture("Sand 1", "64 64");
  Project p = SizedProject(32, 32);
  Bitmap32 layer;
  // Index 14 is "Sand 1". Its 64 × 64 tile is loaded first, so the Solid change has a tile to
  // drop.
  ASSERT_TRUE(state_.ChangeCanvasStyle(p, 14, {}, layer).Applied);
  ASSERT_EQ(state_.TextureBitmap.Width(), 64);

  // Choosing Solid with 0x00FFFF applies it, marks the solid swatch as changed and marks the
  // project unsaved. The layer becomes Color32(255, 255, 0).
  const StyleChangeResult r = state_.ChangeCanvasStyle(p, kSolidCanvas, StyleChoice{BgrColor(0x00FFFF), {}}, layer);
  EXPECT_TRUE(r.Applied);
  EXPECT_TRUE(r.SolidSwatchChanged);
  EXPECT_EQ(r.ListIndex, kSolidCanvas);
  EXPECT_TRUE(state_.TextureBitmap.Empty());
  EXPECT_EQ(p.CanvasStyle, kSolidCanvas);
  EXPECT_EQ(p.CanvasColor, 0x00FFFF);
  EXPECT_FALSE(p.Saved());
  EXPECT_EQ(layer.Pixel(31, 31), Color32(255, 255, 0));
}

TEST_F(TextureFolderFixture, GradientConfirmedStoresTheFieldsAndRepaints) {
  Project p = SizedProject(40, 40);
  // A tile is placed beforehand to show that choosing Gradient empties it.
  state_.TextureBitmap = GridTile();
  const GradientSettings chosen{0x000000, 0xFFFFFF, 10, -30, 20};  // "Linear - Vertical"
  Bitmap32 layer;
  // GradientSettings holds begin, end, style, rotation and shift in that order. GradientSettingsOf
  // must read the same five values back from the project.
  const StyleChangeResult r = state_.ChangeCanvasStyle(p, kGradientCanvas, StyleChoice{{}, chosen}, layer);
  EXPECT_TRUE(r.Applied);
  EXPECT_TRUE(r.GradientSwatchChanged);
  EXPECT_EQ(GradientSettingsOf(p), chosen);
  EXPECT_EQ(p.CanvasStyle, kGradientCanvas);
  EXPECT_TRUE(state_.TextureBitmap.Empty());
  // Style 10 gives a 1 × 256 column.
  ASSERT_EQ(state_.GradientBitmap.Width(), 1);
  ASSERT_EQ(state_.GradientBitmap.Height(), 256);
  // Shift 20 lifts black to 51; rotation -30 (k = -77) falls from white to
  // that at index 77 and rises back to white.
  EXPECT_EQ(state_.GradientBitmap.Pixel(0, 0), Color32(255, 255, 255));
  EXPECT_EQ(state_.GradientBitmap.Pixel(0, 77), Color32(51, 51, 51));
  EXPECT_EQ(state_.GradientBitmap.Pixel(0, 255), Color32(255, 255, 255));
  // A vertical pattern: columns agree.
  EXPECT_EQ(state_.CanvasPicture.Pixel(0, 20), state_.CanvasPicture.Pixel(39, 20));
}

TEST_F(TextureFolderFixture, GridUsesTheBuiltInTile) {
  Project p = SizedProject(150, 120);
  Bitmap32 layer;
  // The grid needs no file, so no texture result is reported and the loader is never called.
  const StyleChangeResult r = state_.ChangeCanvasStyle(p, kGridCanvas, {}, layer);
  EXPECT_TRUE(r.Applied);
  EXPECT_FALSE(r.Texture.has_value());
  EXPECT_EQ(loads_, 0);
  EXPECT_EQ(p.CanvasStyle, kGridCanvas);
  // Column 99 of the first tile is border. (149, 110) wraps to tile pixel (49, 10).
  EXPECT_EQ(layer.Pixel(99, 10), kBorder);
  EXPECT_EQ(layer.Pixel(149, 110), GridTile().Pixel(49, 10));
}

TEST_F(TextureFolderFixture, ChosenTextureLoadsAndTiles) {
  WriteTexture("Water", "20 30");
  Project p = SizedProject(50, 50);
  Bitmap32 layer;
  // Index 20 is "Water", written as 20 × 30. Pixel (45, 35) wraps to tile (5, 5), which carries
  // the fake loader's blue 9.
  const StyleChangeResult r = state_.ChangeCanvasStyle(p, 20, {}, layer);
  ASSERT_TRUE(r.Texture.has_value());
  EXPECT_TRUE(r.Texture->Ok());
  EXPECT_TRUE(r.Texture->Message.empty());
  EXPECT_EQ(r.ListIndex, 20);
  EXPECT_EQ(p.CanvasStyle, 20);
  // Loaded tiles are drawn opaque.
  EXPECT_EQ(state_.TextureBitmap.DrawMode, DrawingMode::Opaque);
  EXPECT_EQ(layer.Pixel(45, 35), Color32(5, 5, 9));
}

struct FailedTextureRow {
  const char* name;
  const char* fileContents;  // nullptr: no file
  const char* lastLine;
};

class FailedTexture : public TextureFolderFixture, public testing::WithParamInterface<FailedTextureRow> {};

// A texture that cannot be had, missing or unreadable, turns the canvas Solid
// with the current colour and says why.
TEST_P(FailedTexture, FallsBackToSolidWithAMessage) {
  const FailedTextureRow& row = GetParam();
  // A null fileContents writes no file, the missing case. Text that is not two numbers makes the
  // fake loader fail, the unreadable case.
  if (row.fileContents) WriteTexture("Rock 2", row.fileContents);
  // A tile and the Grid style are set first so the fallback can be seen to clear them.
  state_.TextureBitmap = GridTile();
  Project p = SizedProject(32, 32);
  p.CanvasStyle = kGridCanvas;
  p.CanvasColor = 0xFF0000;
  Bitmap32 layer;
  // Index 12 is "Rock 2". The fallback keeps CanvasColor 0xFF0000, which composes as Color32(0, 0,
  // 255).
  const StyleChangeResult r = state_.ChangeCanvasStyle(p, 12, {}, layer);
  EXPECT_TRUE(r.Applied);
  EXPECT_EQ(r.ListIndex, kSolidCanvas);
  EXPECT_EQ(p.CanvasStyle, kSolidCanvas);
  EXPECT_FALSE(p.Saved());
  EXPECT_TRUE(state_.TextureBitmap.Empty());
  ASSERT_TRUE(r.Texture.has_value());
  EXPECT_FALSE(r.Texture->Ok());
  // The message has three lines: a fixed lead, the full path and the cause.
  EXPECT_EQ(r.Texture->Message, "The texture image file:\n" + folder_.string() + "/Rock 2.jpg\n" + row.lastLine);
  EXPECT_EQ(layer.Pixel(0, 0), Color32(0, 0, 255));
}

INSTANTIATE_TEST_SUITE_P(Causes, FailedTexture,
                         testing::Values(FailedTextureRow{"missing", nullptr, "does not exist."},
                                         FailedTextureRow{"unreadable", "not an image", "cannot be read."}),
                         [](const testing::TestParamInfo<FailedTextureRow>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(TextureFolderFixture, LoaderThatThrowsCountsAsUnreadable) {
  WriteTexture("Mud 1", "16 16");
  // An exception from the loader must be caught and counted as Unreadable, and the style still
  // drops to Solid.
  state_.LoadImage = [](const std::string&, Bitmap32&) -> bool { throw std::runtime_error("decoder broke"); };
  Project p = SizedProject(32, 32);
  const TextureLoadResult r = state_.LoadTexture(p, 9, false);
  EXPECT_EQ(r.Status, TextureLoadResult::Unreadable);
  EXPECT_TRUE(r.Message.empty());  // no message asked for
  EXPECT_EQ(p.CanvasStyle, kSolidCanvas);
}

TEST_F(TextureFolderFixture, OpeningAProjectPreparesItsCanvasSilently) {
  WriteTexture("Leaves 2", "32 16");
  struct Row {
    uint16_t stored, expectedStyle;
    int32_t tileW;  // 0: no tile
    int loads;
  };
  // Each row gives the stored style, the style after preparing, the expected tile width and the
  // number of loads. Only texture 8, "Leaves 2", reads a file, and it does so once. Grid takes the
  // built-in 100-wide tile. A missing texture (4) or a value past the list (24) turns Solid.
  for (const Row& row :
       {Row{kSolidCanvas, kSolidCanvas, 0, 0}, Row{kGradientCanvas, kGradientCanvas, 0, 0},
        Row{kGridCanvas, kGridCanvas, 100, 0}, Row{8, 8, 32, 1}, Row{4, kSolidCanvas, 0, 0} /* missing Cement 2 */,
        Row{24, kSolidCanvas, 0, 0} /* not a style */}) {
    loads_ = 0;
    // A 17 × 17 tile and an empty gradient are planted before each row. The expected tile width
    // and the 256-row gradient then show that preparing replaced both.
    state_.TextureBitmap = MarkedBitmap(17, 17, 1);
    state_.GradientBitmap.SetSize(0, 0);
    Project p = SizedProject(64, 64);
    p.CanvasStyle = row.stored;
    (void)state_.PrepareForProject(p);
    EXPECT_EQ(p.CanvasStyle, row.expectedStyle) << row.stored;
    EXPECT_EQ(state_.TextureBitmap.Width(), row.tileW) << row.stored;
    EXPECT_EQ(loads_, row.loads) << row.stored;
    EXPECT_EQ(state_.GradientBitmap.Height(), 256) << row.stored;  // default "Linear - Vertical"
  }
}

TEST(Swatches, SolidIsFramedAndGradientIsShrunk) {
  // The solid swatch is 16 × 16 with a one-pixel black frame around the colour. (0, 0) and (15, 7)
  // lie on the frame, while (1, 1) and (14, 14) lie inside.
  const Bitmap32 solid = MakeSolidSwatch(0x0000FF);
  ASSERT_EQ(solid.Width(), 16);
  EXPECT_EQ(solid.Pixel(0, 0), Color32(0, 0, 0));
  EXPECT_EQ(solid.Pixel(15, 7), Color32(0, 0, 0));
  EXPECT_EQ(solid.Pixel(1, 1), Color32(255, 0, 0));
  EXPECT_EQ(solid.Pixel(14, 14), Color32(255, 0, 0));

  Project p;
  p.GradientColorBegin = 0x000000;
  p.GradientColorEnd = 0xFFFFFF;
  p.GradientStyle = 9;
  Bitmap32 pattern;
  PaintGradientBitmap(p, pattern);
  // The 256 × 1 horizontal pattern shrinks to 16 × 16. The left column stays near black (red under
  // 16) and the right near white (red over 239).
  const Bitmap32 icon = MakeGradientSwatch(pattern);
  ASSERT_EQ(icon.Width(), 16);
  ASSERT_EQ(icon.Height(), 16);
  EXPECT_LT(RedComponent(icon.Pixel(0, 8)), 16);
  EXPECT_GT(RedComponent(icon.Pixel(15, 8)), 239);
}

struct RealFileRow {
  const char* name;
  int32_t side;        // > 0: a picture of that size; 0: garbage bytes
  const char* format;  // extension it is written as (the file is always named .jpg)
  bool loads;
};

class RealTextureFile : public TextureFolderFixture, public testing::WithParamInterface<RealFileRow> {};

// The default loader reads real image files; what it refuses makes the canvas Solid.
TEST_P(RealTextureFile, LoadsThroughTheImageFileReader) {
  const RealFileRow& row = GetParam();
  // Copies the default loader from a fresh state in place of the fixture's fake one.
  state_.LoadImage = CanvasState().LoadImage;
  const std::string path = folder_.string() + "/Stone 1.jpg";
  if (row.side > 0) {
    // The picture is saved under its real format's extension, then renamed to "Stone 1.jpg". The
    // loader must therefore go by the file's contents, and the PNG named .jpg still loads.
    const std::string written = folder_.string() + "/picture." + row.format;
    ASSERT_TRUE(SaveImageFile(MarkedBitmap(row.side, row.side, 40), written, 0));
    fs::rename(written, path);
  } else {
    // Bytes that begin like a GIF header but are no image must be refused.
    std::ofstream(path) << "GIF89a but not really";
  }
  Project p = SizedProject(64, 64);
  p.CanvasStyle = 18;
  // Index 18 is "Stone 1", and true asks for a message.
  const TextureLoadResult r = state_.LoadTexture(p, 18, true);
  EXPECT_EQ(r.Ok(), row.loads);
  // A refused file leaves the style Solid and no tile. A 15 × 15 picture is refused while a 16 ×
  // 16 one loads.
  EXPECT_EQ(p.CanvasStyle, row.loads ? 18 : kSolidCanvas);
  if (row.loads) {
    ASSERT_EQ(state_.TextureBitmap.Width(), row.side);
    // Loaded pixels come out fully opaque.
    EXPECT_EQ(AlphaComponent(state_.TextureBitmap.Pixel(3, 3)), 255);
    EXPECT_EQ(state_.TextureBitmap.DrawMode, DrawingMode::Opaque);
  } else {
    EXPECT_EQ(r.Status, TextureLoadResult::Unreadable);
    EXPECT_TRUE(state_.TextureBitmap.Empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RealTextureFile,
                         testing::Values(RealFileRow{"jpeg", 32, "jpg", true},
                                         RealFileRow{"png_named_jpg", 16, "png", true},
                                         RealFileRow{"too_small", 15, "png", false},
                                         RealFileRow{"garbage", 0, "", false}),
                         [](const testing::TestParamInfo<RealFileRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plumavo
