// Brushes at poster sizes: drawn again by the brush generator they are sharp
// where the library's frames enlarged are soft, and reduced again they are
// the library's pictures; the cache serves them again and a damaged entry is
// drawn anew; without the painter every brush is enlarged instead.
#include "poster/brush_images.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "render/brushes/brush_library.h"

namespace plumavo {
namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class BrushImagesTest : public testing::Test {
 protected:
  void SetUp() override {
    if (BrushPainterPath().empty()) GTEST_SKIP() << "plumavo-brushes is not built here (a build without Qt)";
    cache_ = fs::temp_directory_path() / ("plumavo-brush-cache-" + std::to_string(::getpid()));
    fs::remove_all(cache_);
    env_ = std::make_unique<ScopedEnv>("XDG_CACHE_HOME", cache_.string());
  }
  void TearDown() override {
    env_.reset();
    fs::remove_all(cache_);
  }
  fs::path cache_;
  std::unique_ptr<ScopedEnv> env_;
};

// The frames reduced by a whole factor, each pixel the mean of its block, with
// colour weighted by alpha.
Bitmap32 BoxReduced(const Bitmap32& big, int32_t factor) {
  Bitmap32 small(big.Width() / factor, big.Height() / factor);
  for (int32_t y = 0; y < small.Height(); ++y)
    for (int32_t x = 0; x < small.Width(); ++x) {
      double sum[4] = {};
      for (int32_t v = 0; v < factor; ++v)
        for (int32_t u = 0; u < factor; ++u) {
          const ArgbColor c = big.Pixel(x * factor + u, y * factor + v);
          const double a = AlphaComponent(c);
          sum[0] += RedComponent(c) * a, sum[1] += GreenComponent(c) * a, sum[2] += BlueComponent(c) * a, sum[3] += a;
        }
      const auto ch = [&](double v) { return uint8_t(sum[3] > 0 ? std::lround(v / sum[3]) : 0); };
      small.Pixel(x, y) = Color32(ch(sum[0]), ch(sum[1]), ch(sum[2]), uint8_t(std::lround(sum[3] / (factor * factor))));
    }
  return small;
}

// The mean difference of colour weighted by coverage, and of alpha.
double MeanDifference(const Bitmap32& a, const Bitmap32& b) {
  double sum = 0;
  for (int32_t i = 0; i < a.Width() * a.Height(); ++i) {
    const ArgbColor p = a.Bits()[i], q = b.Bits()[i];
    const double w = std::min(AlphaComponent(p), AlphaComponent(q)) / 255.0;
    sum += std::abs(int(AlphaComponent(p)) - int(AlphaComponent(q)));
    for (int shift = 0; shift < 24; shift += 8) sum += w * std::abs(int(p >> shift & 255) - int(q >> shift & 255)) / 3;
  }
  return sum / (a.Width() * a.Height());
}

// Neighbouring pixels whose alpha differs by more than a third: an outline
// drawn at the size, where an enlargement ramps over many pixels.
int SteepEdges(const Bitmap32& b) {
  int steep = 0;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 1; x < b.Width(); ++x)
      steep += std::abs(int(AlphaComponent(b.Pixel(x, y))) - int(AlphaComponent(b.Pixel(x - 1, y)))) > 85;
  return steep;
}

struct BrushRow {
  const char* name;
  int32_t brush;
  double reducedDifference;  // measured, with a margin
  bool emoji = false;        // made from a glyph of the colour emoji font
};

class DrawnBrushTest : public BrushImagesTest, public testing::WithParamInterface<BrushRow> {};

TEST_P(DrawnBrushTest, SharpAndReducedAgainTheLibrarysPicture) {
  const BrushRow& row = GetParam();
  const Bitmap32& own = BrushList()[row.brush + 1];
  const int32_t w = own.Width(), side = 8 * w;
  const Bitmap32 drawn = EnlargedBrush(row.brush, side);
  bool kept = false;
  for (const auto& e : fs::recursive_directory_iterator(cache_))
    kept = kept || e.path().filename().string().rfind(std::to_string(row.brush) + "-", 0) == 0;
  if (!kept && row.emoji) GTEST_SKIP() << "no colour emoji font here (fonts-noto-color-emoji)";
  ASSERT_TRUE(kept) << "the painter did not draw brush " << row.brush;
  ASSERT_EQ(drawn.Width(), side);
  ASSERT_EQ(drawn.Height(), side * (own.Height() / w));
  const Bitmap32 resampled = ResampledBrush(row.brush, side);
  const int sharp = SteepEdges(drawn), soft = SteepEdges(resampled);
  const double difference = MeanDifference(BoxReduced(drawn, 8), own);
  std::printf("[ measured ] brush %d at %d: steep edges drawn %d, enlarged %d; reduced again, difference %.2f\n",
              row.brush, side, sharp, soft, difference);
  EXPECT_GT(sharp, 2 * soft + 20) << "not sharper than the library's frames enlarged";
  EXPECT_LE(difference, row.reducedDifference) << "not the library's picture";
}

INSTANTIATE_TEST_SUITE_P(Brushes, DrawnBrushTest,
                         testing::Values(BrushRow{"ShadedBall", 65, 6.0}, BrushRow{"GlassBall", 95, 6.0},
                                         BrushRow{"AnimatedMixedBalls", 121, 6.0}, BrushRow{"Star", 200, 6.0},
                                         BrushRow{"BirdFromAGlyph", 166, 6.0, true}),
                         [](const testing::TestParamInfo<BrushRow>& info) { return std::string(info.param.name); });

TEST_F(BrushImagesTest, TheCacheServesAgainAndADamagedEntryIsDrawnAgain) {
  const Bitmap32 first = EnlargedBrush(65, 60);
  ASSERT_EQ(first.Width(), 60);
  fs::path entry;
  for (const auto& e : fs::recursive_directory_iterator(cache_))
    if (e.is_regular_file()) entry = e.path();
  ASSERT_FALSE(entry.empty()) << "nothing was kept in " << cache_;
  {
    // Without the painter, the kept frames still come back as drawn.
    const ScopedEnv noPainter("PLUMAVO_BRUSH_PAINTER", "/nonexistent/plumavo-brushes");
    const Bitmap32 again = EnlargedBrush(65, 60);
    ASSERT_EQ(again.Height(), first.Height());
    EXPECT_TRUE(std::equal(first.Bits(), first.Bits() + 60 * first.Height(), again.Bits()));
  }
  fs::resize_file(entry, fs::file_size(entry) / 2);
  const Bitmap32 redrawn = EnlargedBrush(65, 60);
  ASSERT_EQ(redrawn.Height(), first.Height());
  EXPECT_TRUE(std::equal(first.Bits(), first.Bits() + 60 * first.Height(), redrawn.Bits()));
  EXPECT_EQ(fs::file_size(entry), size_t(12 + 60 * 60 * 4)) << "the damaged entry was not replaced";
}

TEST_F(BrushImagesTest, WithoutThePainterBrushesAreEnlarged) {
  const ScopedEnv noPainter("PLUMAVO_BRUSH_PAINTER", "");
  const Bitmap32 enlarged = EnlargedBrush(121, 100), resampled = ResampledBrush(121, 100);
  ASSERT_EQ(enlarged.Height(), 900);
  EXPECT_TRUE(std::equal(enlarged.Bits(), enlarged.Bits() + 100 * 900, resampled.Bits()));
  EXPECT_TRUE(!fs::exists(cache_) || fs::is_empty(cache_)) << "something was drawn";
}

}  // namespace
}  // namespace plumavo
