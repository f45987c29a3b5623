// Posters: an enlargement reduced again is the 1x picture, whatever the
// memory (and so the bands) or the threads the file is the same, a cancelled
// or refused job leaves no file, and the estimate refuses what cannot be done.
#include "poster/poster_job.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/render_scenes.h"
#include "media/image_file.h"
#include "model/png_block.h"
#include "poster/brush_images.h"
#include "tests/support/full_disk.h"

namespace plumavo {
namespace {

namespace fs = std::filesystem;

// A scene, its canvas and the 1x picture with what its render used.
struct Made {
  // A copy of the scene, so that the canvas and render state below are prepared from the very
  // project the poster later reads.
  Project project;
  CanvasState canvas;
  Bitmap32 picture;
  RenderState state;
};

// Steps run in this order: canvas prepared for the copy, canvas composed into the picture, then
// the scene rendered over it with the given loops. A failed ASSERT_TRUE returns only from this
// helper, though the test is still marked failed.
void Make(const Project& p, int32_t loops, Made& m) {
  m.project = p;
  ASSERT_TRUE(m.canvas.PrepareForProject(m.project).Ok());
  // ComposeCanvas fills m.picture with the canvas; RenderImage then draws the stamps over that
  // same bitmap.
  ASSERT_TRUE(m.canvas.ComposeCanvas(m.project, m.picture));
  Renderer r;
  r.Preferences.RenderingLoops = loops;
  r.RenderImage(m.project, {m.canvas.CanvasPicture, m.canvas.CanvasColour}, m.picture);
  // Taken after the render, so the poster is drawn from the state this 1x picture ended in.
  m.state = RenderState::Of(r);
}

// The whole file is read into a string, then decoded. A decode failure is only an EXPECT, so the
// caller still gets whatever b holds.
Bitmap32 ReadPng(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), {});
  Bitmap32 b;
  EXPECT_TRUE(DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), b, 1, kMaxScaledSide)) << path;
  return b;
}

// The picture reduced by a whole factor, each pixel the mean of its block.
Bitmap32 BoxReduced(const Bitmap32& big, int32_t factor) {
  // Integer division drops rows and columns that do not fill a whole block: a width of 1001 at
  // factor 4 gives 250.
  Bitmap32 small(big.Width() / factor, big.Height() / factor);
  for (int32_t y = 0; y < small.Height(); ++y)
    for (int32_t x = 0; x < small.Width(); ++x) {
      // Each sum is at most 255 * factor * factor, far inside uint32_t for the factors used here.
      uint32_t sum[3] = {};
      for (int32_t v = 0; v < factor; ++v)
        for (int32_t u = 0; u < factor; ++u) {
          const ArgbColor c = big.Pixel(x * factor + u, y * factor + v);
          sum[0] += RedComponent(c), sum[1] += GreenComponent(c), sum[2] += BlueComponent(c);
        }
      const uint32_t n = uint32_t(factor * factor);
      // Adding n / 2 rounds half up: at factor 3, n is 9, so a sum of 40 gives 4 and 41 gives 5.
      // Alpha is not averaged.
      small.Pixel(x, y) =
          Color32(uint8_t((sum[0] + n / 2) / n), uint8_t((sum[1] + n / 2) / n), uint8_t((sum[2] + n / 2) / n));
    }
  return small;
}

// Compares the three low bytes of each pixel and leaves out the top byte. Dividing by 3 * pixels
// gives the mean per channel, from 0 to 255; b must be at least as large as a.
double MeanAbsoluteDifference(const Bitmap32& a, const Bitmap32& b) {
  double sum = 0;
  for (int32_t i = 0; i < a.Width() * a.Height(); ++i)
    for (int shift = 0; shift < 24; shift += 8)
      sum += std::abs(int(a.Bits()[i] >> shift & 255) - int(b.Bits()[i] >> shift & 255));
  return sum / (3.0 * a.Width() * a.Height());
}

// The structural similarity of the two pictures' brightness, the mean over
// 8 x 8 windows with the usual constants: 1 for the same picture.
double StructuralSimilarity(const Bitmap32& a, const Bitmap32& b) {
  const auto grey = [](ArgbColor c) {
    // The well-known Rec. 601 luma weights.
    return 0.299 * RedComponent(c) + 0.587 * GreenComponent(c) + 0.114 * BlueComponent(c);
  };
  // The SSIM constants K1 = 0.01 and K2 = 0.03 at a range of 255, that is 6.5025 and 58.5225, keep
  // the ratio finite in flat windows.
  constexpr double c1 = (0.01 * 255) * (0.01 * 255), c2 = (0.03 * 255) * (0.03 * 255);
  double total = 0;
  int windows = 0;
  // Windows step by 4, so neighbours overlap by half: a width of 16 gives windows at x = 0, 4 and
  // 8. A picture under 8 pixels either way has no window, and the result is 0 / 0.
  for (int32_t y = 0; y + 8 <= a.Height(); y += 4)
    for (int32_t x = 0; x + 8 <= a.Width(); x += 4) {
      double ma = 0, mb = 0, va = 0, vb = 0, cov = 0;
      for (int32_t v = 0; v < 8; ++v)
        for (int32_t u = 0; u < 8; ++u) ma += grey(a.Pixel(x + u, y + v)), mb += grey(b.Pixel(x + u, y + v));
      ma /= 64, mb /= 64;
      for (int32_t v = 0; v < 8; ++v)
        for (int32_t u = 0; u < 8; ++u) {
          const double da = grey(a.Pixel(x + u, y + v)) - ma, db = grey(b.Pixel(x + u, y + v)) - mb;
          va += da * da, vb += db * db, cov += da * db;
        }
      // Divided by 63 rather than 64: the sample variance and covariance of 64 pixels.
      va /= 63, vb /= 63, cov /= 63;
      // Luminance term times contrast-and-structure term; each is 1 when the two windows match.
      total += ((2 * ma * mb + c1) * (2 * cov + c2)) / ((ma * ma + mb * mb + c1) * (va + vb + c2));
      ++windows;
    }
  return total / windows;
}

class PosterTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    // Parameterised test names hold '/', which would make the folder a nested path.
    std::replace(name.begin(), name.end(), '/', '_');
    // The process id and the test name give each test its own folder, so tests never meet each
    // other's files.
    dir_ = fs::temp_directory_path() / ("plumavo-poster-" + std::to_string(::getpid()) + "-" + name);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  PosterRequest Request(PictureScale scale, const std::string& name, int32_t bandRows = 0, int32_t threads = 0) {
    PosterRequest r;
    r.Scale = scale;
    r.Output = Path(name);
    r.BandRowsAtMost = bandRows;
    r.Threads = threads;
    return r;
  }
  PosterResult Render(const Made& m, PictureScale scale, const std::string& name, int32_t bandRows = 0,
                      int32_t threads = 0, const PosterProgress& progress = {}) {
    // EnlargedBrush is the brush source, so posters get brushes drawn at their size, or enlarged
    // where the painter is missing.
    return RenderPoster(m.project, m.canvas, m.state, Request(scale, name, bandRows, threads), EnlargedBrush, progress);
  }

  fs::path dir_;
};

// The benchmark scenes, smaller, on a gradient so that the canvas counts too.
struct ReductionRow {
  const char* name;
  Project project;
  // The loops of the 1x render that Make does.
  int32_t loops;
  // The whole enlargement factor; the poster is box-reduced by it again.
  int32_t scale;
  // Measured on this scene (see the closing note of the posters issue), with
  // a margin: the reduction's mean difference per channel at most, its
  // structural similarity at least.
  double mad, ssim;
};

std::vector<ReductionRow> ReductionRows() {
  using namespace scenes;
  auto onGradient = [](Project p) {
    p.CanvasStyle = kGradientCanvas;
    return p;
  };
  return {
      {"OnePixelDots", onGradient(Triangles(0, 240, 180, 3, Brush(0x204080, 0, kNormal, 255))), 10000, 4, 4.5, 0.98},
      {"ThreePixelDotsScreen", onGradient(Triangles(20, 256, 256, 4, Brush(0x2060C0, 2, kScreen, 255))), 20000, 3, 1.0,
       0.99},
      {"AnimatedBrushMultiply", onGradient(Triangles(20, 256, 256, 4, Brush(0, 121, kMultiply, 180))), 6000, 3, 0.8,
       0.99},
      // Hue turns the faint differences of the near-white shine of a ball
      // drawn at four times into other hues: 2.11 and 0.858 with the brush
      // drawn, 1.84 and 0.938 with the library's frames enlarged.
      {"ProjectiveBrushHue", onGradient(Quads(256, 256, Brush(0, 65, kHue, 255))), 10000, 4, 2.8, 0.82},
  };
}

// Lets gtest print a parameter by its name instead of dumping the bytes of its Project.
void PrintTo(const ReductionRow& row, std::ostream* os) { *os << row.name; }

class PosterReduction : public PosterTest, public testing::WithParamInterface<ReductionRow> {};

TEST_P(PosterReduction, TheEnlargementReducedIsThePicture) {
  const ReductionRow& row = GetParam();
  Made m;
  Make(row.project, row.loops, m);
  const int32_t s = row.scale;
  // Detail 1 at scale s: BoxReduced by the same s gives a picture of the 1x size, compared pixel
  // for pixel with m.picture.
  ASSERT_TRUE(Render(m, PictureScale{double(s), 1}, "big.png").Written);
  const Bitmap32 reduced = BoxReduced(ReadPng(Path("big.png")), s);
  const double mad = MeanAbsoluteDifference(reduced, m.picture), ssim = StructuralSimilarity(reduced, m.picture);
  std::printf("[ measured ] %s: mean difference %.2f, similarity %.3f\n", row.name, mad, ssim);
  // Stamps left at their own size with s * s the loops (what detail s
  // does) cover the picture otherwise: the figures must tell the two apart.
  ASSERT_TRUE(Render(m, PictureScale{double(s), s}, "unscaled.png").Written);
  const Bitmap32 wrong = BoxReduced(ReadPng(Path("unscaled.png")), s);
  const double wrongMad = MeanAbsoluteDifference(wrong, m.picture), wrongSsim = StructuralSimilarity(wrong, m.picture);
  std::printf("[ measured ] %s, stamps unscaled: mean difference %.2f, similarity %.3f\n", row.name, wrongMad,
              wrongSsim);
  EXPECT_LE(mad, row.mad);
  EXPECT_GE(ssim, row.ssim);
  // A check on the tolerances themselves: the wrong render must fail at least one of them.
  EXPECT_TRUE(wrongMad > row.mad || wrongSsim < row.ssim) << "the tolerance lets a wrong enlargement through";
}

INSTANTIATE_TEST_SUITE_P(Scenes, PosterReduction, testing::ValuesIn(ReductionRows()),
                         [](const testing::TestParamInfo<ReductionRow>& info) { return std::string(info.param.name); });

// A scene with everything a band can cut through: large blend-mode dots, an
// animated brush, a gradient and an enlarged background image.
Project BusyScene() {
  using namespace scenes;
  // Shapes 2 and 3 are changed below, so this scene needs at least four shapes.
  Project p = Triangles(20, 200, 160, 4, Brush(0x2060C0, 2, kScreen, 255));
  p.AffineShapes[2].Brush = 121;
  p.AffineShapes[2].BlendingMode = kMultiply;
  p.AffineShapes[3].BlendingMode = Number(BlendMode::Exclusion);  // depends on the order of the stamps
  p.CanvasStyle = kGradientCanvas;
  p.BackgroundImage.SetSize(90, 50);
  for (int32_t y = 0; y < 50; ++y)
    for (int32_t x = 0; x < 90; ++x) p.BackgroundImage.Pixel(x, y) = Color32(uint8_t(x * 2), 90, uint8_t(y * 5));
  return p;
}

TEST_F(PosterTest, TheFileIsTheSameWhateverTheBandsAndThreads) {
  Made m;
  Make(BusyScene(), 6000, m);
  // A scale that is not whole, with detail 2, so band edges fall between source pixels.
  const PictureScale scale{2.6, 2};
  // Reference: default bands on one thread.
  ASSERT_TRUE(Render(m, scale, "reference.png", 0, 1).Written);
  const std::string reference = test::FileBytes(Path("reference.png"));
  struct Row {
    int32_t bandRows, threads;
  };
  // One-row bands, 37 and 100 rows, and the default band height, on one to three threads.
  for (const Row row : {Row{1, 1}, Row{37, 2}, Row{100, 3}, Row{0, 2}}) {
    const std::string name = "bands" + std::to_string(row.bandRows) + "-threads" + std::to_string(row.threads) + ".png";
    ASSERT_TRUE(Render(m, scale, name, row.bandRows, row.threads).Written) << name;
    // Whole files are compared byte for byte, so the encoding must match as well as the pixels.
    EXPECT_TRUE(test::FileBytes(Path(name)) == reference) << name << " differs from the picture rendered whole";
  }
}

TEST_F(PosterTest, BandsOfARenderFarmJoinToThePicture) {
  Made m;
  Make(BusyScene(), 6000, m);
  const PictureScale scale{3.0, 1};
  ASSERT_TRUE(Render(m, scale, "whole.png").Written);
  const Bitmap32 whole = ReadPng(Path("whole.png"));
  for (const int32_t bands : {2, 7}) {
    int32_t joined = 0;
    // Bands are counted from 1 to Bands; a Bands of 0 is refused in PosterRefusal.
    for (int32_t k = 1; k <= bands; ++k) {
      PosterRequest r = Request(scale, "band.png");
      r.Band = k;
      r.Bands = bands;
      ASSERT_TRUE(RenderPoster(m.project, m.canvas, m.state, r, EnlargedBrush).Written);
      const Bitmap32 band = ReadPng(Path("band.png"));
      ASSERT_EQ(band.Width(), whole.Width());
      // joined runs on across bands, so each band's row y is held against the next row of the
      // whole picture; the count at the end shows no row is missing or repeated.
      for (int32_t y = 0; y < band.Height(); ++y, ++joined)
        ASSERT_TRUE(std::equal(band.ScanLine(y), band.ScanLine(y) + band.Width(), whole.ScanLine(joined)))
            << "band " << k << " of " << bands << ", row " << y;
    }
    EXPECT_EQ(joined, whole.Height()) << bands << " bands";
  }
}

TEST_F(PosterTest, ACancelledPosterLeavesTheOldFileAndNothingElse) {
  Made m;
  Make(BusyScene(), 6000, m);
  // An older file the cancelled job must not touch.
  std::ofstream(Path("poster.png")) << "yesterday";
  int calls = 0;
  // The callback returns true to go on; the first call reports 0 and goes on, and the next one,
  // after the first of the two bands, cancels.
  const PosterResult r = Render(m, PictureScale{3.0, 1}, "poster.png", 2, 0, [&](double done) {
    ++calls;
    return done == 0;  // cancelled once the first band is in
  });
  EXPECT_TRUE(r.Cancelled);
  EXPECT_FALSE(r.Written);
  EXPECT_GE(calls, 2);
  EXPECT_EQ(test::FileBytes(Path("poster.png")), "yesterday");
  // Only the old file remains, and no partly written file is left behind.
  EXPECT_EQ(test::FolderListing(dir_.string()), "poster.png ");
}

struct RefusalRow {
  const char* name;
  double scale;
  int32_t detail;
  const char* file;
  uint64_t memory;
  int32_t band, bands;
  const char* says;
};

class PosterRefusal : public PosterTest, public testing::WithParamInterface<RefusalRow> {};

TEST_P(PosterRefusal, SaysWhyAndWritesNothing) {
  const RefusalRow& row = GetParam();
  Made m;
  Make(scenes::Triangles(20, 256, 256, 4, scenes::Brush(0, 121, scenes::kMultiply, 180)), 1000, m);
  PosterRequest r = Request(PictureScale{row.scale, row.detail}, row.file);
  // The format is chosen from the extension and dereferenced, so every row uses an extension
  // StreamFormatOf knows.
  r.Format = *StreamFormatOf(LowerExtension(row.file));
  r.MemoryLimit = row.memory;
  r.Band = row.band;
  r.Bands = row.bands;
  const PosterEstimate e = EstimatePoster(m.project, m.canvas, m.state, r);
  EXPECT_FALSE(e.Possible());
  EXPECT_NE(e.Refusal.find(row.says), std::string::npos) << e.Refusal;
  const PosterResult result = RenderPoster(m.project, m.canvas, m.state, r, EnlargedBrush);
  EXPECT_FALSE(result.Written);
  EXPECT_EQ(result.Error, e.Refusal);
  // Neither the estimate nor the render wrote anything, not even an empty file.
  EXPECT_TRUE(fs::is_empty(dir_));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PosterRefusal,
    testing::Values(
        // A 2400-pixel brush of nine frames, prepared for Multiply, is over
        // 3 GB.
        RefusalRow{"BrushesLargerThanTheMemory", 100.0, 1, "p.png", kDefaultPosterMemory, 0, 1, "of memory"},
        RefusalRow{"WiderThanJpegTakes", 256.0, 1, "p.jpg", uint64_t{64} << 30, 0, 1, "65500 pixels"},
        RefusalRow{"ABandThatIsNotThere", 2.0, 1, "p.png", kDefaultPosterMemory, 0, 0, "no band"},
        RefusalRow{"DetailBeyondTheScale", 2.0, 3, "p.png", kDefaultPosterMemory, 0, 1, "detail"}),
    [](const testing::TestParamInfo<RefusalRow>& info) { return std::string(info.param.name); });

// 7087 / 1280 is about 5.54; 900 / 480 is 1.875; with both given, 3000 / 300 = 10 and 1000 / 200 =
// 5, and the smaller wins so the poster fits inside both.
TEST(PosterSizes, ScaleFromWidthOrHeightAndItsLimits) {
  std::string why;
  EXPECT_DOUBLE_EQ(ScaleFor(PosterSize{1.0, 7087, 0, 1}, 1280, 1280, why).Scale, 7087.0 / 1280);
  EXPECT_DOUBLE_EQ(ScaleFor(PosterSize{1.0, 0, 900, 1}, 640, 480, why).Scale, 900.0 / 480);
  EXPECT_DOUBLE_EQ(ScaleFor(PosterSize{1.0, 3000, 1000, 1}, 300, 200, why).Scale, 5.0) << "fits inside both";
  EXPECT_EQ(ScaleFor(PosterSize{1.0, 7087, 0, 1}, 1280, 1280, why).Detail, 1);
  ScaleFor(PosterSize{1.0, 100, 0, 1}, 1280, 1280, why);
  EXPECT_NE(why.find("at least 1"), std::string::npos) << why;
  // Scale 60 of 1280 pixels is 76800, over 65535.
  ScaleFor(PosterSize{60.0, 0, 0, 1}, 1280, 1280, why);
  EXPECT_NE(why.find("65535"), std::string::npos) << why;
  ScaleFor(PosterSize{4.0, 0, 0, 5}, 1280, 1280, why);
  EXPECT_NE(why.find("detail"), std::string::npos) << why;

  int32_t first = 0, rows = 0;
  // 10 rows in 3 bands: the third band starts at row 6 and holds the last 4.
  BandRows(10, 3, 3, first, rows);
  EXPECT_EQ(first, 6);
  EXPECT_EQ(rows, 4);
  EXPECT_EQ(ReadableBytes(1500), "2 KB");
  // Decimal units: 1500 bytes is 1.5 KB, shown whole as 2 KB; 2^30 bytes is about 1.07 GB, shown
  // as 1.1 GB. 200 seconds is 3.3 minutes, shown as 3 min.
  EXPECT_EQ(ReadableBytes(uint64_t{1} << 30), "1.1 GB");
  EXPECT_EQ(ReadableSeconds(200), "3 min");
}

}  // namespace
}  // namespace plumavo
