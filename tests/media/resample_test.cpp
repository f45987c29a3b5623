// Enlargement with zimg: the fast code paths give the plain path's bytes, a
// stream of rows gives the whole picture's rows however it is read, and a
// repeating tile joins its neighbours without a seam.
#include "media/resample.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace plumavo {
namespace {

Bitmap32 Noise(int32_t w, int32_t h, uint32_t seed, bool alpha = false) {
  Bitmap32 b(w, h);
  for (int32_t i = 0; i < w * h; ++i) {
    seed = seed * 1664525u + 1013904223u;
    b.Bits()[i] = alpha ? seed : seed | 0xFF000000u;
  }
  return b;
}

int LargestChannelDifference(const ArgbColor* a, const ArgbColor* b, int32_t n) {
  int worst = 0;
  for (int32_t i = 0; i < n; ++i)
    for (int shift = 0; shift < 32; shift += 8)
      worst = std::max(worst, std::abs(int(a[i] >> shift & 255) - int(b[i] >> shift & 255)));
  return worst;
}

TEST(ResampleImage, FastPathsGiveThePlainPathsBytes) {
  for (const ResampleAlpha alpha : {ResampleAlpha::Opaque, ResampleAlpha::Straight}) {
    const Bitmap32 source = Noise(37, 29, 3, alpha == ResampleAlpha::Straight);
    Bitmap32 best, plain;
    ASSERT_TRUE(ResampleImage(source, 131, 90, alpha, best));
    ASSERT_TRUE(ResampleImage(source, 131, 90, alpha, plain, nullptr, ResampleCode::Plain));
    EXPECT_EQ(LargestChannelDifference(best.Bits(), plain.Bits(), 131 * 90), 0)
        << (alpha == ResampleAlpha::Opaque ? "opaque" : "straight alpha");
  }
}

TEST(ResampleImage, FlatStaysFlatAndTransparentColourDoesNotBleed) {
  Bitmap32 flat(10, 10);
  flat.Clear(Color32(40, 90, 200));
  Bitmap32 big;
  ASSERT_TRUE(ResampleImage(flat, 37, 41, ResampleAlpha::Opaque, big));
  for (int32_t i = 0; i < 37 * 41; ++i) ASSERT_EQ(big.Bits()[i], Color32(40, 90, 200)) << "pixel " << i;

  // Red where the brush is opaque, a fully transparent green beside it: the
  // green must not tint the red's edge.
  Bitmap32 brush(8, 8);
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x) brush.Pixel(x, y) = x < 4 ? Color32(255, 0, 0, 255) : Color32(0, 255, 0, 0);
  ASSERT_TRUE(ResampleImage(brush, 32, 32, ResampleAlpha::Straight, big));
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) {
      const ArgbColor c = big.Pixel(x, y);
      if (AlphaComponent(c) > 16) {
        EXPECT_LT(GreenComponent(c), 8) << x << "," << y;
      }
    }
}

TEST(ResampledRows, RowsAreTheWholePicturesHoweverTheyAreRead) {
  const Bitmap32 source = Noise(40, 30, 11);
  Bitmap32 whole;
  ASSERT_TRUE(ResampleImage(source, 200, 150, ResampleAlpha::Opaque, whole));
  struct Reading {
    const char* name;
    int32_t first, rows, step;  // read `rows` rows every `step` from `first`
  };
  for (const Reading r : {Reading{"all at once", 0, 150, 150}, Reading{"one by one", 0, 1, 1},
                          Reading{"a band in the middle", 70, 33, 200}, Reading{"every third row", 2, 1, 3}}) {
    SCOPED_TRACE(r.name);
    ResampledRows rows(source, 200, 150, false);
    std::vector<ArgbColor> out(200 * size_t(r.rows));
    for (int32_t y = r.first; y + r.rows <= 150; y += r.step) {
      ASSERT_TRUE(rows.Read(y, r.rows, out.data(), 200)) << rows.Error();
      EXPECT_EQ(LargestChannelDifference(out.data(), whole.ScanLine(y), 200 * r.rows), 0) << "row " << y;
    }
  }
  ResampledRows rows(source, 200, 150, false);
  std::vector<ArgbColor> out(200);
  ASSERT_TRUE(rows.Read(149, 1, out.data(), 200));
  EXPECT_FALSE(rows.Read(150, 1, out.data(), 200)) << "no row past the last";
  EXPECT_FALSE(rows.Read(10, 1, out.data(), 200)) << "no going back";
}

TEST(ResampledRows, ARepeatingTileIsTheMiddleOfItsNeighbours) {
  const Bitmap32 tile = Noise(24, 20, 5);
  // The tile among its eight neighbours, resampled as a whole: its middle is
  // what the repeating stream must give, seams included.
  Bitmap32 mosaic(72, 60);
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 72; ++x) mosaic.Pixel(x, y) = tile.Pixel(x % 24, y % 20);
  Bitmap32 big;
  ASSERT_TRUE(ResampleImage(mosaic, 3 * 61, 3 * 50, ResampleAlpha::Opaque, big));
  ResampledRows rows(tile, 61, 50, true);
  std::vector<ArgbColor> out(61);
  for (int64_t y = 0; y < 120; ++y) {
    ASSERT_TRUE(rows.Read(y, 1, out.data(), 61)) << rows.Error();
    // Positions come out of the same fractions in other floating-point
    // steps, so a level of rounding may differ.
    EXPECT_LE(LargestChannelDifference(out.data(), big.ScanLine(int32_t(50 + y % 50)) + 61, 61), 1) << "row " << y;
  }
}

}  // namespace
}  // namespace plumavo
