// Pictures written a band at a time: each format reads back as the rows that
// went in, in whatever pieces they came; a writer that fails or is left
// unfinished leaves no file and the old one as it was.
#include "media/image_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "media/image_file.h"
#include "tests/support/full_disk.h"

namespace plumavo {
namespace {

Bitmap32 Noise(int32_t w, int32_t h, uint32_t seed) {
  Bitmap32 b(w, h);
  // Each pixel is one step of a linear congruential sequence that wraps modulo 2^32 in uint32_t.
  // The OR sets the top byte to 0xFF, so the picture is opaque.
  for (int32_t i = 0; i < w * h; ++i) b.Bits()[i] = (seed = seed * 1664525u + 1013904223u) | 0xFF000000u;
  return b;
}

// A smooth picture, which JPEG keeps close.
Bitmap32 Smooth(int32_t w, int32_t h) {
  Bitmap32 b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.Pixel(x, y) = Color32(uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x + y) * 255 / (w + h)), 77);
  return b;
}

int LargestChannelDifference(const Bitmap32& a, const Bitmap32& b) {
  int worst = 0;
  // Only shifts 0, 8 and 16 are compared, so whatever the loader puts in the top byte does not
  // count.
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      for (int shift = 0; shift < 24; shift += 8)
        worst = std::max(worst, std::abs(int(a.Pixel(x, y) >> shift & 255) - int(b.Pixel(x, y) >> shift & 255)));
  return worst;
}

class ImageStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every test in one process shares this folder name, so TearDown must remove it before the
    // next test starts.
    dir_ = std::filesystem::temp_directory_path() / ("plumavo-stream-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Writes `picture` in bands of `bandRows`.
  static bool Write(const std::string& path, StreamFormat format, const Bitmap32& picture, int32_t bandRows,
                    const StreamOptions& options = {}) {
    std::string why;
    auto writer = OpenImageStream(path, format, picture.Width(), picture.Height(), options, why);
    if (!writer) {
      ADD_FAILURE() << why;
      return false;
    }
    for (int32_t y = 0; y < picture.Height(); y += bandRows) {
      // The last band takes whatever rows remain. For example, 77 rows in 10-row bands are written
      // as seven bands of 10 and one of 7.
      const int32_t n = std::min(bandRows, picture.Height() - y);
      // Stops at the first refused band without calling Finish, so the writer is destroyed
      // unfinished.
      if (!writer->WriteRows(picture.ScanLine(y), picture.Width(), n)) return false;
    }
    return writer->Finish();
  }

  std::filesystem::path dir_;
};

struct FormatRow {
  const char* name;
  StreamFormat format;
  int largestDifference;  // what the format may change in a channel
};

class StreamFormatTest : public ImageStreamTest, public ::testing::WithParamInterface<FormatRow> {};

TEST_P(StreamFormatTest, BandsReadBackAsThePicture) {
  const FormatRow& row = GetParam();
  // JPEG is given a smooth picture because noise would exceed any useful tolerance. The other
  // formats must give noise back exactly.
  const Bitmap32 picture = row.format == StreamFormat::Jpeg ? Smooth(300, 77) : Noise(300, 77, 5);
  for (const int32_t bandRows : {77, 10, 1}) {
    SCOPED_TRACE(testing::Message() << bandRows << "-row bands");
    // Each band size writes over the same path, so a later pass also checks that an existing file
    // is replaced.
    const std::string path = Path(std::string("picture.") + StreamExtension(row.format));
    ASSERT_TRUE(Write(path, row.format, picture, bandRows));
    Bitmap32 back;
    ASSERT_TRUE(LoadImageFile(back, path, 0));
    ASSERT_EQ(back.Width(), 300);
    ASSERT_EQ(back.Height(), 77);
    EXPECT_LE(LargestChannelDifference(back, picture), row.largestDifference);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, StreamFormatTest,
                         ::testing::Values(FormatRow{"Png", StreamFormat::Png, 0},
                                           FormatRow{"Tiff", StreamFormat::Tiff, 0},
                                           FormatRow{"Ppm", StreamFormat::Ppm, 0},
                                           FormatRow{"Jpeg", StreamFormat::Jpeg, 12}),
                         [](const ::testing::TestParamInfo<FormatRow>& info) { return std::string(info.param.name); });

TEST_F(ImageStreamTest, ThePrintResolutionGoesIntoThePng) {
  const std::string path = Path("print.png");
  StreamOptions options;
  options.Dpi = 300;
  ASSERT_TRUE(Write(path, StreamFormat::Png, Smooth(20, 20), 20, options));
  // The chunk is read by hand: 300 dpi is 11811 pixels a metre.
  const std::string bytes = test::FileBytes(path);
  const size_t at = bytes.find("pHYs");
  ASSERT_NE(at, std::string::npos);
  // Skips the four type bytes. The chunk data then holds 4 bytes of pixels per unit across, 4
  // bytes down and 1 unit byte, big-endian.
  const auto byte = [&](size_t i) { return uint32_t(uint8_t(bytes[at + 4 + i])); };
  // 300 / 0.0254 m = 11811.02, truncated to 11811.
  EXPECT_EQ(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3), 11811u);
  EXPECT_EQ(byte(8), 1u) << "unit: metre";
}

TEST_F(ImageStreamTest, AnUnfinishedOrFailedWriterLeavesTheOldFile) {
  const std::string path = Path("kept.png");
  std::ofstream(path) << "yesterday";
  {
    std::string why;
    auto writer = OpenImageStream(path, StreamFormat::Png, 50, 50, {}, why);
    ASSERT_TRUE(writer);
    const Bitmap32 half = Noise(50, 25, 1);
    // Only half of the 50 rows are written before the writer goes out of scope.
    ASSERT_TRUE(writer->WriteRows(half.Bits(), 50, 25));
    // Cancelled here: the writer goes without Finish.
  }
  EXPECT_EQ(test::FileBytes(path), "yesterday");
  // Only the old file remains, so the unfinished writer left no temporary or partial file beside
  // it.
  EXPECT_EQ(test::FolderListing(dir_.string()), "kept.png ");

  std::string why;
  auto short_ = OpenImageStream(path, StreamFormat::Tiff, 50, 50, {}, why);
  ASSERT_TRUE(short_);
  const Bitmap32 rows = Noise(50, 10, 2);
  ASSERT_TRUE(short_->WriteRows(rows.Bits(), 50, 10));
  // Ten of 50 rows, then destroyed without Finish. A short TIFF must also leave the old bytes.
  short_.reset();
  EXPECT_EQ(test::FileBytes(path), "yesterday");
}

TEST_F(ImageStreamTest, SizesBeyondTheFormatAreRefusedBeforeAnyFile) {
  std::string why;
  // JPEG's limit is 65500 per side, and the reason for the refusal must name it.
  EXPECT_FALSE(OpenImageStream(Path("wide.jpg"), StreamFormat::Jpeg, 65501, 10, {}, why));
  EXPECT_NE(why.find("65500"), std::string::npos) << why;
  EXPECT_FALSE(OpenImageStream(Path("wide.png"), StreamFormat::Png, 65536, 10, {}, why));
  // A folder that does not exist is refused at open time, not at Finish.
  EXPECT_FALSE(OpenImageStream(Path("none/x.png"), StreamFormat::Png, 10, 10, {}, why));
  // None of the three refusals created anything in the folder.
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

TEST(ImageStreamSizes, ExtensionsAndTheRoomAFileNeeds) {
  EXPECT_EQ(StreamFormatOf("tiff"), StreamFormat::Tiff);
  EXPECT_EQ(StreamFormatOf("jpeg"), StreamFormat::Jpeg);
  EXPECT_EQ(StreamFormatOf("bmp"), std::nullopt) << "BMP needs the whole picture";
  // The TIFF writer switches to 64-bit offsets where a file of 32-bit ones
  // could overflow: a 37838-pixel square is over 4 GB uncompressed.
  EXPECT_LT(StreamFileBytesAtMost(StreamFormat::Tiff, 30000, 30000), uint64_t{1} << 32);
  // At three bytes a pixel, 37838² x 3 = 4 295 142 732 bytes, which is the first square side past
  // 2^32. A side of 30000 gives 2.7 billion bytes.
  EXPECT_GT(StreamFileBytesAtMost(StreamFormat::Tiff, 37838, 37838), uint64_t{1} << 32);
}

class FullDiskStreamTest : public ::testing::TestWithParam<FormatRow> {};

TEST_P(FullDiskStreamTest, FailsAndKeepsTheOldFile) {
  const FormatRow& row = GetParam();
  const std::string dir = "/tmp/plumavo-full-stream-" + std::string(row.name) + "-" + std::to_string(::getpid());
  const std::string name = std::string("poster.") + StreamExtension(row.format);
  const std::string old = "the poster printed yesterday";
  const test::FullDiskRun run = test::WithFullDisk(
      dir, [&](const std::string& d) { std::ofstream(d + "/" + name, std::ios::binary) << old; },
      [&](const std::string& d) -> std::string {
        const Bitmap32 noise = Noise(512, 512, 7);
        std::string why;
        auto writer = OpenImageStream(d + "/" + name, row.format, 512, 512, {}, why);
        bool ok = writer != nullptr;
        // 512 rows in 64-row bands make eight bands. The loop stops at the first refused band.
        for (int32_t y = 0; ok && y < 512; y += 64) ok = writer->WriteRows(noise.ScanLine(y), 512, 64);
        if (ok && writer->Finish()) return "reported success on a full disk";
        // The writer is destroyed before the folder is checked, so anything it would clean up on
        // destruction is already gone.
        writer.reset();
        if (test::FileBytes(d + "/" + name) != old) return "the old file was changed";
        if (test::FolderListing(d) != name + " ") return "left behind: " + test::FolderListing(d);
        return "";
      });
  // Removed here because this test has no fixture TearDown.
  std::filesystem::remove_all(dir);
  EXPECT_EQ(run.Failure, "") << "(full disk by " << run.How << ")";
}

INSTANTIATE_TEST_SUITE_P(Formats, FullDiskStreamTest,
                         ::testing::Values(FormatRow{"Png", StreamFormat::Png, 0},
                                           FormatRow{"Tiff", StreamFormat::Tiff, 0},
                                           FormatRow{"Ppm", StreamFormat::Ppm, 0},
                                           FormatRow{"Jpeg", StreamFormat::Jpeg, 0}),
                         [](const ::testing::TestParamInfo<FormatRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plumavo
