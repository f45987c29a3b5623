// Runs the command-line tool as a user would and checks what it says and returns.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "canvas/canvas_style.h"
#include "media/image_file.h"
#include "model/project_file.h"
#include "tests/support/run_command.h"

namespace plumavo {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int code = -1;
  std::string out;  // stdout and stderr together
};

// args are appended to the command as given, so callers separate them with spaces. stdout and
// stderr arrive together in one string.
ToolRun RunTool(const std::string& args) {
  const test::CommandRun r = test::RunCommand(std::string(PLUMAVO_BINARY_DIR) + "/bin/plumavo-render " + args);
  return {r.Code, r.Out};
}

// Each test gets a fresh temporary folder holding tri.plv, a 64 × 48 affine project. Tests add
// their own files there, and TearDown deletes everything.
class Cli : public testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a slash, which would make a folder
    // inside a folder that TearDown then leaves behind.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id and the test name keep test processes that run at the same time from sharing
    // or deleting each other's folder.
    dir_ = fs::temp_directory_path() / ("plumavo-cli-" + std::to_string(::getpid()) + "-" + name);
    fs::create_directories(dir_);
    Project p;
    ResetProject(p, 64, 48, true, ShapeMode::Affine);
    // The colour value 0x0000FF comes back as opaque 0xFFFF0000 in rendered pictures, which is
    // what the red counts below compare against.
    const ShapeSettings red{0x0000FF, false, 1, 2, 0, 255};
    // Each three consecutive points make one triangle: one over the whole canvas with its apex at
    // (32, 0), and three at half size inside it. That is the vertices=12 shapes=4 the tool
    // reports.
    for (auto [x, y] : {std::pair{0, 47},
                        {63, 47},
                        {32, 0},  // Main-Shape
                        {0, 47},
                        {31, 47},
                        {16, 24},  // three half-size copies
                        {32, 47},
                        {63, 47},
                        {48, 24},
                        {16, 24},
                        {48, 24},
                        {32, 0}})
      AppendVertex(p, x, y, red);
    // An ASSERT in SetUp ends the test before its body runs, so no test works without the project.
    ASSERT_EQ(SaveProject(p, Path("tri.plv")), kFileOk);
  }
  // Runs whether the test passed or not, so failed runs leave no folder behind.
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// The tool given only a project prints a one-line description and exits with 0.
TEST_F(Cli, DescribesAProject) {
  const ToolRun r = RunTool(Path("tri.plv"));
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "Affine 64x48 vertices=12 shapes=4 selected=3\n");
}

struct FailRow {
  const char* Name;
  std::string args;  // "%" stands for the test's folder
  int code;
  std::string message;
};

class CliFails : public Cli, public testing::WithParamInterface<FailRow> {};

// Each run writes two unreadable projects: a text file, and a six-byte binary file that the tool
// must reject in the same way.
TEST_P(CliFails, WithTheProgramsOwnText) {
  std::ofstream(Path("junk.plv")) << "not a project";
  std::ofstream(Path("short.plv"), std::ios::binary) << std::string("\xC3\xA3\x0F\x00\x00\x00", 6);
  std::string args = GetParam().args;
  // Every % in the row's arguments becomes the folder's path, so rows can name files in the folder
  // they cannot know ahead of time.
  for (size_t at; (at = args.find('%')) != std::string::npos;) args.replace(at, 1, dir_.string());
  const ToolRun r = RunTool(args);
  EXPECT_EQ(r.code, GetParam().code) << r.out;
  // Only a substring is required, since the output mixes both streams and may carry more text
  // around the message.
  EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
}

// Exit codes by failure: 1 for bad usage, 2 for a project that cannot be opened or read, 3 for a
// project that cannot be saved, and 4 for an image that cannot be written.
INSTANTIATE_TEST_SUITE_P(Rows, CliFails,
                         testing::Values(FailRow{"NoArguments", "", 1, "usage:"},
                                         FailRow{"ZeroLoops", "--loops 0 %/tri.plv x.png", 1, "usage:"},
                                         FailRow{"UnknownOption", "--bogus %/tri.plv", 1, "usage:"},
                                         FailRow{"ThreeFiles", "%/a.plv %/b.plv %/c.plv", 1, "usage:"},
                                         FailRow{"MissingProject", "%/missing.plv", 2, "Cannot open the project."},
                                         FailRow{"JunkProject", "%/junk.plv", 2, "Unexpected file format."},
                                         FailRow{"TruncatedProject", "%/short.plv", 2, "Unexpected file format."},
                                         FailRow{"SaveIntoMissingFolder", "%/tri.plv %/no/such/folder/out.plv", 3,
                                                 "Cannot save the project."},
                                         FailRow{"UnknownImageExtension", "%/tri.plv %/out.xyz", 4,
                                                 "Cannot write the image."}),
                         [](const testing::TestParamInfo<FailRow>& info) { return std::string(info.param.Name); });

// Given two projects, the tool saves the first to the second path, and the copy must match byte
// for byte.
TEST_F(Cli, SavesTheProjectAgain) {
  const ToolRun r = RunTool(Path("tri.plv") + " " + Path("copy.plv"));
  EXPECT_EQ(r.code, 0) << r.out;
  std::ifstream a(Path("tri.plv"), std::ios::binary), b(Path("copy.plv"), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(a), {}), std::string(std::istreambuf_iterator<char>(b), {}));
}

// The output format follows the extension. Each file must load back at the project's 64 × 48 size.
TEST_F(Cli, RendersThePictureInTheFormatOfTheExtension) {
  for (const char* ext : {"png", "bmp", "jpg", "gif", "tif", "tga", "ppm"}) {
    const std::string out = Path(std::string("pic.") + ext);
    const ToolRun r = RunTool("--loops 20000 " + Path("tri.plv") + " " + out);
    ASSERT_EQ(r.code, 0) << ext << ": " << r.out;
    Bitmap32 pic;
    ASSERT_TRUE(LoadImageFile(pic, out, 0)) << ext;
    EXPECT_EQ(pic.Width(), 64);
    EXPECT_EQ(pic.Height(), 48);
  }
  // The aliased 3x3 red dots land on the triangle and leave its outside white.
  Bitmap32 pic;
  // --aliased switches the render mode; the default loop count is used here.
  ASSERT_EQ(RunTool("--aliased " + Path("tri.plv") + " " + Path("a.png")).code, 0);
  ASSERT_TRUE(LoadImageFile(pic, Path("a.png"), 0));
  int red = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) red += pic.Pixel(x, y) == 0xFFFF0000u;
  // More than 200 of the 3072 pixels must be red, and the top corners, outside the triangle, must
  // be opaque white.
  EXPECT_GT(red, 200);
  EXPECT_EQ(pic.Pixel(1, 1), 0xFFFFFFFFu);
  EXPECT_EQ(pic.Pixel(62, 1), 0xFFFFFFFFu);
}

struct CanvasRow {
  const char* name;
  uint16_t style;
  bool background;
  // Defaults to false, so the designated initialisers in the rows below may leave it out.
  bool shapes = false;  // a small figure in the top left corner
};

class CliCanvas : public Cli, public testing::WithParamInterface<CanvasRow> {};

// A project without Sub-Shapes renders its bare canvas: every style and the
// centred background image come out of the command-line tool as composed.
// So does a project with a figure, around the figure: a plain canvas is
// filled rather than copied into the render, which must not lose the
// background image on it.
TEST_P(CliCanvas, RendersTheComposedCanvas) {
  // A 300 × 200 project with no vertices unless the row asks for the figure.
  Project p;
  ResetProject(p, 300, 200, true, ShapeMode::Affine);
  p.CanvasStyle = GetParam().style;
  p.CanvasColor = 0x00FF00;
  if (GetParam().background) {
    // A 40 × 20 image of one colour, small enough to sit inside the canvas with canvas left around
    // it.
    p.BackgroundImage.SetSize(40, 20);
    p.BackgroundImage.Clear(0xFF0000FF);
  }
  if (GetParam().shapes) {
    // Four triangles within x 0..60 and y 0..50, the same pattern as tri.plv at a smaller size.
    const ShapeSettings red{0x0000FF, false, 1, 0, 0, 255};
    for (auto [x, y] : {std::pair{0, 50},
                        {60, 50},
                        {30, 0},
                        {0, 50},
                        {30, 50},
                        {15, 25},
                        {30, 50},
                        {60, 50},
                        {45, 25},
                        {15, 25},
                        {45, 25},
                        {30, 0}})
      AppendVertex(p, x, y, red);
  }
  ASSERT_EQ(SaveProject(p, Path("c.plv")), kFileOk);
  const ToolRun r = RunTool(Path("c.plv") + " " + Path("c.png"));
  ASSERT_EQ(r.code, 0) << r.out;
  Bitmap32 pic;
  ASSERT_TRUE(LoadImageFile(pic, Path("c.png"), 0));
  ASSERT_EQ(pic.Width(), 300);

  // The expected canvas is composed in this process from the same textures the tool reads beside
  // itself.
  CanvasState expected;
  Bitmap32 layer;
  expected.TextureFolder = std::string(PLUMAVO_BINARY_DIR) + "/bin/Textures/";
  ASSERT_TRUE(expected.PrepareForProject(p).Ok());
  ASSERT_TRUE(expected.ComposeCanvas(p, layer));
  // PrepareForProject may change CanvasStyle when a texture file is missing; comparing with the
  // row's style confirms that the texture really was used.
  EXPECT_EQ(p.CanvasStyle, GetParam().style) << "the style's file was not found";
  // The sampled points are the corners, the centre and one arbitrary spot; (150, 100) falls inside
  // the centred background image.
  for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {150, 100}, {299, 199}, {137, 61}})
    EXPECT_EQ(pic.Pixel(x, y), layer.Pixel(x, y)) << x << "," << y;
  if (GetParam().style == kSolidCanvas && !GetParam().background) {
    // CanvasColor 0x00FF00 is expected as opaque 0xFF00FF00 on a plain canvas.
    EXPECT_EQ(pic.Pixel(7, 7), 0xFF00FF00u);
  }
  if (GetParam().style == kGradientCanvas) {
    EXPECT_NE(pic.Pixel(0, 0), pic.Pixel(299, 199));
  }
  if (GetParam().background) {
    // The 40 × 20 image centred on 300 × 200 covers x 130..170 and y 90..110, which contains (150,
    // 100).
    EXPECT_EQ(pic.Pixel(150, 100), 0xFF0000FFu);
  }
  if (GetParam().shapes) {
    int drawn = 0;
    // Pixels of the figure's box that differ from the bare canvas were drawn by the figure;
    // everywhere else the earlier samples already match the canvas.
    for (int32_t y = 0; y <= 50; ++y)
      for (int32_t x = 0; x <= 60; ++x) drawn += pic.Pixel(x, y) != layer.Pixel(x, y);
    EXPECT_GT(drawn, 200) << "the figure was drawn";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Styles, CliCanvas,
    testing::Values(
        CanvasRow{.name = "solid", .style = kSolidCanvas, .background = false},
        CanvasRow{.name = "gradient", .style = kGradientCanvas, .background = false},
        CanvasRow{.name = "grid", .style = kGridCanvas, .background = false},
        CanvasRow{.name = "cement", .style = kFirstTextureCanvas, .background = false},
        CanvasRow{.name = "wood", .style = 23, .background = false},
        CanvasRow{.name = "background", .style = kSolidCanvas, .background = true},
        CanvasRow{.name = "texture_and_background", .style = 10, .background = true},
        CanvasRow{.name = "solid_around_a_figure", .style = kSolidCanvas, .background = false, .shapes = true},
        CanvasRow{.name = "background_around_a_figure", .style = kSolidCanvas, .background = true, .shapes = true},
        CanvasRow{.name = "gradient_around_a_figure", .style = kGradientCanvas, .background = false, .shapes = true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plumavo

namespace plumavo {
namespace {

// Textures come from a folder anyone can write to. One that crashes or hangs
// the image library costs the texture, with a word on stderr, not the run.
struct DamagedTextureRow {
  const char* Name;
  const char* Texture;  // the canvas style whose file is damaged
  // The file name under tests/media/damaged whose bytes replace the texture.
  const char* Fixture;
};

class CliDamagedTexture : public Cli, public testing::WithParamInterface<DamagedTextureRow> {};

// The tool is run from a copy in the test's folder, so that the Textures folder it reads can hold
// the damaged file without touching the build tree.
TEST_P(CliDamagedTexture, FallsBackToThePlainCanvasAndSaysSo) {
  const DamagedTextureRow& row = GetParam();
  // The tool looks for Textures/ and its decoder beside itself: a copy of
  // both in the test's folder, with the damaged texture.
  const fs::path bin = fs::path(PLUMAVO_BINARY_DIR) / "bin";
  fs::copy_file(bin / "plumavo-render", dir_ / "plumavo-render");
  fs::copy_file(bin / "plumavo-decode", dir_ / "plumavo-decode");
  fs::create_directories(dir_ / "Textures");
  // The damaged file gets the texture's name with a .jpg ending, whatever format the fixture
  // really is.
  fs::copy_file(fs::path(PLUMAVO_SOURCE_DIR) / "tests/media/damaged" / row.Fixture,
                dir_ / "Textures" / (std::string(row.Texture) + ".jpg"));
  Project p;
  // plain.plv is tri.plv unchanged, saved to render the reference picture.
  ASSERT_EQ(LoadProject(p, Path("tri.plv")), kFileOk);
  ASSERT_EQ(SaveProject(p, Path("plain.plv")), kFileOk);
  const auto& captions = CanvasStyleCaptions();
  // The canvas style number is the caption's position in CanvasStyleCaptions.
  p.CanvasStyle = uint16_t(std::find(captions.begin(), captions.end(), std::string(row.Texture)) - captions.begin());
  ASSERT_EQ(SaveProject(p, Path("textured.plv")), kFileOk);
  // --loops 100 keeps both renders short, and both use the same count so that their pictures can
  // match.
  const std::string tool = (dir_ / "plumavo-render").string() + " --loops 100 ";
  const test::CommandRun r = test::RunCommand(tool + Path("textured.plv") + " " + Path("out.png"));
  EXPECT_EQ(r.Code, 0) << r.Out;
  // The tool still exits with 0; only its output tells that the texture was dropped.
  EXPECT_NE(r.Out.find("cannot be read"), std::string::npos) << r.Out;
  // The picture is the one on the plain canvas.
  ASSERT_EQ(test::RunCommand(tool + Path("plain.plv") + " " + Path("plain.png")).Code, 0);
  Bitmap32 written, plain;
  ASSERT_TRUE(LoadImageFile(written, Path("out.png"), 0));
  ASSERT_TRUE(LoadImageFile(plain, Path("plain.png"), 0));
  ASSERT_EQ(written.Width(), plain.Width());
  // Every pixel is compared, so the damaged texture must leave no trace at all.
  EXPECT_TRUE(std::equal(written.Bits(), written.Bits() + size_t(written.Width()) * written.Height(), plain.Bits()));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, CliDamagedTexture,
                         testing::Values(DamagedTextureRow{"CrashesTheDecoder", "Rock 1", "crashes-decoder.psd"},
                                         DamagedTextureRow{"NeverFinishes", "Sand 1", "hangs-decoder.lbm"}),
                         [](const testing::TestParamInfo<DamagedTextureRow>& info) {
                           return std::string(info.param.Name);
                         });

}  // namespace
}  // namespace plumavo

#include "tests/support/full_disk.h"

namespace plumavo {
namespace {

// An export onto a full disk ends with exit code 4 and the old picture intact.
TEST_F(Cli, ExportOntoAFullDiskExitsWithFourAndKeepsTheOldFile) {
  const std::string disk = dir_.string() + "/disk";
  const std::string tool = std::string(PLUMAVO_BINARY_DIR) + "/bin/plumavo-render";
  const std::string project = Path("tri.plv");
  // WithFullDisk runs the first callback to set up the folder, then fills the disk and runs the
  // second callback, which returns an empty string on success or a reason for failing.
  const test::FullDiskRun run = test::WithFullDisk(
      disk, [](const std::string& d) { std::ofstream(d + "/out.bmp") << "yesterday"; },
      [&](const std::string& d) -> std::string {
        // std::system returns a wait status, so the exit code is taken out with WIFEXITED and
        // WEXITSTATUS; -1 in the message marks a run that did not exit normally.
        const int status = std::system((tool + " " + project + " " + d + "/out.bmp > /dev/null 2>&1").c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 4)
          return "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        if (test::FileBytes(d + "/out.bmp") != "yesterday") return "the old file was changed";
        // The listing must name out.bmp alone, so the tool may leave no temporary or partial file
        // beside it.
        if (test::FolderListing(d) != "out.bmp ") return "left behind: " + test::FolderListing(d);
        return "";
      });
  // run.How reports how the disk was filled, so that a failure can be traced to that setup.
  EXPECT_EQ(run.Failure, "") << "(full disk by " << run.How << ")";
}

}  // namespace
}  // namespace plumavo

#include <sys/resource.h>

#include "model/png_block.h"

namespace plumavo {
namespace {

// Larger pictures from the command line: the size options, bands for a farm,
// batches, and what is refused.
class CliPoster : public Cli {
 protected:
  // A picture that fails to decode records a failure and returns an empty bitmap, and the size
  // checks that follow fail too.
  Bitmap32 ReadPng(const std::string& name) const {
    const std::string bytes = test::FileBytes(Path(name));
    Bitmap32 b;
    EXPECT_TRUE(DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b, 1, 65535)) << name;
    return b;
  }
};

TEST_F(CliPoster, HelpGoesToStandardOutputAndSucceeds) {
  // stderr is thrown away, so a match can only come from standard output.
  const test::CommandRun r =
      test::RunCommand(std::string(PLUMAVO_BINARY_DIR) + "/bin/plumavo-render --help 2>/dev/null");
  EXPECT_EQ(r.Code, 0);
  EXPECT_NE(r.Out.find("usage: plumavo-render"), std::string::npos) << r.Out;
  EXPECT_NE(r.Out.find("--band K/N"), std::string::npos) << r.Out;
}

struct SizeRow {
  const char* name;
  const char* options;
  int32_t width, height;
};

class CliPosterSize : public CliPoster, public testing::WithParamInterface<SizeRow> {};

// The output holds no % sign, because progress is shown only when the tool writes to a terminal.
TEST_P(CliPosterSize, MakesThePictureOfThatSize) {
  const ToolRun r = RunTool(std::string(GetParam().options) + " " + Path("tri.plv") + " " + Path("big.png"));
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_EQ(r.out.find('%'), std::string::npos) << "progress shown outside a terminal: " << r.out;
  const Bitmap32 big = ReadPng("big.png");
  EXPECT_EQ(big.Width(), GetParam().width);
  EXPECT_EQ(big.Height(), GetParam().height);
}

// tri.plv is 64 × 48: --scale 2.5 gives 160 × 120, --detail leaves the size alone, --width 500
// gives 500 × 48 × 500 / 64 = 375 in height, and --height 96 gives width 128. With both given, 640
// would ask for 480 rows, so the height of 96 decides.
INSTANTIATE_TEST_SUITE_P(Rows, CliPosterSize,
                         testing::Values(SizeRow{"Scale", "--scale 2.5", 160, 120},
                                         SizeRow{"ScaleAndDetail", "--scale 3 --detail 2", 192, 144},
                                         SizeRow{"Width", "--width 500", 500, 375},
                                         SizeRow{"Height", "--height 96", 128, 96},
                                         SizeRow{"WidthAndHeightFitInside", "--width 640 --height 96", 128, 96}),
                         [](const testing::TestParamInfo<SizeRow>& info) { return std::string(info.param.name); });

// --scale 1 must give the same pixels as no size option, all 64 × 48 of them.
TEST_F(CliPoster, ScaleOneIsTheUsualPicture) {
  ASSERT_EQ(RunTool(Path("tri.plv") + " " + Path("plain.png")).code, 0);
  ASSERT_EQ(RunTool("--scale 1 " + Path("tri.plv") + " " + Path("scaled.png")).code, 0);
  const Bitmap32 plain = ReadPng("plain.png"), scaled = ReadPng("scaled.png");
  ASSERT_EQ(plain.Width(), scaled.Width());
  EXPECT_TRUE(std::equal(plain.Bits(), plain.Bits() + 64 * 48, scaled.Bits()));
}

// --band k/3 writes the k-th of three horizontal strips. Stacked in order, the strips must equal
// the whole picture row for row, with no row missing or repeated.
TEST_F(CliPoster, BandsOfAFarmJoinToTheWholePicture) {
  ASSERT_EQ(RunTool("--scale 4 --detail 2 " + Path("tri.plv") + " " + Path("whole.png")).code, 0);
  const Bitmap32 whole = ReadPng("whole.png");
  int32_t row = 0;
  for (int k = 1; k <= 3; ++k) {
    const std::string name = "band" + std::to_string(k) + ".png";
    const ToolRun r =
        RunTool("--scale 4 --detail 2 --band " + std::to_string(k) + "/3 " + Path("tri.plv") + " " + Path(name));
    ASSERT_EQ(r.code, 0) << r.out;
    const Bitmap32 band = ReadPng(name);
    for (int32_t y = 0; y < band.Height(); ++y, ++row)
      ASSERT_TRUE(std::equal(band.ScanLine(y), band.ScanLine(y) + band.Width(), whole.ScanLine(row))) << name;
  }
  EXPECT_EQ(row, whole.Height());
}

// With --output-dir, each output is named after its project with the --format ending. A bad
// project is reported and skipped, the rest are still written, and the exit code is 2.
TEST_F(CliPoster, ABatchGoesOnAfterABadProjectAndSaysSo) {
  std::ofstream(Path("junk.plv")) << "not a project";
  fs::copy_file(Path("tri.plv"), Path("again.plv"));
  fs::create_directories(dir_ / "out");
  const ToolRun r = RunTool("--scale 2 --output-dir " + Path("out") + " --format tif " + Path("tri.plv") + " " +
                            Path("junk.plv") + " " + Path("again.plv"));
  EXPECT_EQ(r.code, 2) << r.out;
  EXPECT_NE(r.out.find(Path("tri.plv") + ": written " + Path("out") + "/tri.tif"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(Path("junk.plv") + ": failed: Unexpected file format."), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(Path("again.plv") + ": written"), std::string::npos) << r.out;
  Bitmap32 pic;
  EXPECT_TRUE(LoadImageFile(pic, Path("out/again.tif"), 0));
  // --scale 2 on the 64-pixel-wide project gives 128.
  EXPECT_EQ(pic.Width(), 128);
  EXPECT_FALSE(fs::exists(Path("out/junk.tif")));
}

// Refused: 65501 pixels for a JPEG, over the 65500 the message names; --scale 2000, which would be
// 128000 pixels wide; and a scaled BMP. No output file may be created for any of them. --estimate
// only prints the size, 20480 by 20480 × 48 / 64 = 15360, and writes nothing.
TEST_F(CliPoster, WhatCannotBeDoneIsRefusedWithExitCodeFour) {
  struct Row {
    const char* options;
    const char* output;
    const char* says;
  };
  for (const Row row : {Row{"--width 65501", "p.jpg", "65500"}, Row{"--scale 2000", "p.png", "65535"},
                        Row{"--scale 2", "p.bmp", "PNG, TIFF, JPEG or PPM"}}) {
    const ToolRun r = RunTool(std::string(row.options) + " " + Path("tri.plv") + " " + Path(row.output));
    EXPECT_EQ(r.code, 4) << row.options << ": " << r.out;
    EXPECT_NE(r.out.find(row.says), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(Path(row.output)));
  }
  const ToolRun estimate = RunTool("--estimate --width 20480 " + Path("tri.plv") + " " + Path("p.png"));
  EXPECT_EQ(estimate.code, 0) << estimate.out;
  EXPECT_NE(estimate.out.find("20480x15360"), std::string::npos) << estimate.out;
  EXPECT_FALSE(fs::exists(Path("p.png")));
}

// A poster far larger than the memory it may use: 6000 x 4500 pixels are
// 108 MB whole, and the tool is given 100 MB for everything. (One-pixel dots
// and few loops: at 94 times, each dot is a square of 94 pixels.)
TEST_F(CliPoster, APosterLargerThanItsMemoryStaysUnderTheLimit) {
  // 6000 × 4500 pixels at four bytes each are 108 MB, above the 100 MB granted by --memory.
  Project p;
  ASSERT_EQ(LoadProject(p, Path("tri.plv")), kFileOk);
  for (AffineShape& shape : p.AffineShapes) shape.Brush = 0;
  ASSERT_EQ(SaveProject(p, Path("fine.plv")), kFileOk);
  // The tool runs in a forked child so that wait4 can report that child's peak memory alone.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const std::string tool = std::string(PLUMAVO_BINARY_DIR) + "/bin/plumavo-render";
    const std::string project = Path("fine.plv"), out = Path("large.png");
    ::execl(tool.c_str(), tool.c_str(), "--loops", "2000", "--memory", "100", "--width", "6000", project.c_str(),
            out.c_str(), nullptr);
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 fills usage for the waited child only; on Linux ru_maxrss counts kilobytes.
  ASSERT_EQ(::wait4(pid, &status, 0, &usage), pid);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's own memory inflates the peak, so the value is only printed.
  std::printf("(the address sanitizer's shadow memory leaves the peak unmeasured: %ld kB)\n", usage.ru_maxrss);
#else
  // 100 × 1024 kilobytes matches the --memory 100 given to the tool.
  EXPECT_LT(usage.ru_maxrss, 100 * 1024) << "peak kilobytes";
#endif
  const Bitmap32 large = ReadPng("large.png");
  EXPECT_EQ(large.Width(), 6000);
  EXPECT_EQ(large.Height(), 4500);
}

}  // namespace
}  // namespace plumavo
