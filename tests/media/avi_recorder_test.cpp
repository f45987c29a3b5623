// The AVI writer, checked by reading its files back with libavformat and
// decoding them with libavcodec.
#include "media/avi_recorder.h"

#include "tests/support/full_disk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace plumavo {
namespace {

namespace fs = std::filesystem;

// What a reader finds in a written file.
struct RecordedMovie {
  // Stays 0 when the file cannot be opened or probed, or holds no stream, so every later field
  // keeps its default too.
  int Streams = 0;
  // Empty when libavcodec has no decoder for the stream's codec id.
  std::string Codec;
  int Width = 0, Height = 0;
  // Left at 0/1 when nothing was read, which av_cmp_q never finds equal to a real rate.
  AVRational Rate{0, 1};
  // Only packets of stream 0 count, in file order, so its size is the number of frames a player
  // finds.
  std::vector<bool> KeyFrames;        // one entry per packet
  // Tightly packed rows of Width pixels; empty when decoding could not be set up or the first
  // packet gave no picture.
  std::vector<ArgbColor> FirstFrame;  // decoded, 0xFFRRGGBB
};

// Reads only stream 0, records the key flag of each of its packets, and decodes the first packet
// alone into RGB pixels. Every failure leaves the affected fields at their defaults instead of
// stopping, so the calling test reports which expectation broke.
RecordedMovie ReadMovie(const std::string& path) {
  RecordedMovie m;
  AVFormatContext* fmt = nullptr;
  // Nothing is open yet, so return before avformat_close_input.
  if (avformat_open_input(&fmt, path.c_str(), nullptr, nullptr) < 0) return m;
  if (avformat_find_stream_info(fmt, nullptr) >= 0 && fmt->nb_streams >= 1) {
    m.Streams = int(fmt->nb_streams);
    AVStream* st = fmt->streams[0];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    m.Codec = codec != nullptr ? codec->name : "";
    m.Width = st->codecpar->width;
    m.Height = st->codecpar->height;
    m.Rate = st->avg_frame_rate;
    AVCodecContext* dec = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
    // Short-circuits so avcodec_open2 runs only on an allocated context that took the stream
    // parameters; without decoding, packets are still counted.
    const bool decoding = dec != nullptr && avcodec_parameters_to_context(dec, st->codecpar) >= 0 &&
                          avcodec_open2(dec, codec, nullptr) >= 0;
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    while (av_read_frame(fmt, pkt) >= 0) {
      if (pkt->stream_index == 0) {
        m.KeyFrames.push_back((pkt->flags & AV_PKT_FLAG_KEY) != 0);
        // The first packet is sent alone and its frame taken at once; if the decoder yields
        // nothing for it, FirstFrame stays empty and the callers' size checks fail.
        if (decoding && m.KeyFrames.size() == 1 && avcodec_send_packet(dec, pkt) >= 0 &&
            avcodec_receive_frame(dec, frame) >= 0) {
          // Whatever the decoder gives, as 0xAARRGGBB pixels.
          m.FirstFrame.assign(size_t(frame->width) * size_t(frame->height), 0);
          // Source and destination sizes are equal, so no scaling happens and SWS_POINT only picks
          // a cheap filter. AV_PIX_FMT_RGB32 is native-endian 0xAARRGGBB words, the ArgbColor
          // layout.
          SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                           frame->height, AV_PIX_FMT_RGB32, SWS_POINT, nullptr, nullptr, nullptr);
          uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(m.FirstFrame.data())};
          // A stride of width * 4 packs rows with no padding, matching the y * w + x indexing in
          // MeanDifference.
          const int strides[1] = {frame->width * 4};
          // Cleared on failure so the callers' size assertion catches a conversion that did not
          // happen.
          if (sws == nullptr || sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0)
            m.FirstFrame.clear();
          sws_freeContext(sws);
        }
      }
      // The packet is reused for every read, so each one is released before the next.
      av_packet_unref(pkt);
    }
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&dec);
  }
  // Reached on every opened path, including when stream probing failed.
  avformat_close_input(&fmt);
  return m;
}

// Four coloured quadrants.
Bitmap32 Quadrants(int w, int h) {
  // FillRect takes two corners here, so for 64 x 48 red covers the top-left 32 x 24, green the
  // top-right, blue the bottom-left, and the bottom-right stays white.
  Bitmap32 b(w, h);
  b.Clear(Color32(255, 255, 255));
  b.FillRect(0, 0, w / 2, h / 2, Color32(200, 30, 30));
  b.FillRect(w / 2, 0, w, h / 2, Color32(30, 200, 30));
  b.FillRect(0, h / 2, w / 2, h, Color32(30, 30, 200));
  return b;
}

// Mean absolute difference per channel over the top-left w x h pixels.
double MeanDifference(const std::vector<ArgbColor>& decoded, const Bitmap32& expected, int w, int h) {
  // Alpha is ignored; the sum over red, green and blue is divided by 3 * w * h, so one channel off
  // by 12 everywhere and the others exact gives 4. decoded must be exactly w wide, while expected
  // only needs to cover w x h, so a 500 x 333 picture is compared with a 496 x 328 recording over
  // its top-left part.
  double sum = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const ArgbColor a = decoded[size_t(y * w + x)], b = expected.Pixel(x, y);
      sum += std::abs(RedComponent(a) - RedComponent(b)) + std::abs(GreenComponent(a) - GreenComponent(b)) +
             std::abs(BlueComponent(a) - BlueComponent(b));
    }
  return sum / (3.0 * w * h);
}

class AviTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Per test, so libav prints nothing for the failures these tests provoke on purpose.
    av_log_set_level(AV_LOG_QUIET);  // the failures below are expected
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    // Parameterized suite and test names contain '/', which would otherwise nest folders.
    for (char& c : name)
      if (c == '/') c = '_';
    dir_ = fs::temp_directory_path() / ("plumavo_avi_" + name);
    // Clears leftovers of an earlier aborted run, which would break the empty-folder checks.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// ---------------------------------------------------------------------------

struct MovieRow {
  int ProjectWidth, ProjectHeight;
  int Rate;
  int Frames;
  // After rounding down to the default block: 500 x 333 becomes 496 x 328 and 17 x 23 becomes 16 x
  // 16, all multiples of 8.
  int Width, Height;  // as recorded
};

class AviMovieTest : public AviTest, public ::testing::WithParamInterface<MovieRow> {};

TEST_P(AviMovieTest, FileHoldsEveryFrameAtTheRoundedSizeAndRate) {
  const MovieRow& row = GetParam();
  AviRecorder rec;
  rec.Filename = Path("movie.avi");
  rec.SetWidth(row.ProjectWidth);
  rec.SetHeight(row.ProjectHeight);
  // The second argument is the quality, which these tests pass between 100 and 10000.
  ASSERT_TRUE(rec.CreateAVI(row.Rate, 7500)) << rec.LastError();
  EXPECT_EQ(rec.CodecName(), kDefaultAVICodec);
  const Bitmap32 picture = Quadrants(row.ProjectWidth, row.ProjectHeight);
  for (int i = 0; i < row.Frames; ++i) rec.AddFrame(picture);
  EXPECT_EQ(rec.FrameIndex(), row.Frames);
  // false keeps the file; the other tests show that true deletes it.
  EXPECT_TRUE(rec.CloseAVI(false));

  const RecordedMovie m = ReadMovie(rec.Filename);
  EXPECT_EQ(m.Streams, 1);
  EXPECT_EQ(m.Codec, "msvideo1");
  EXPECT_EQ(m.Width, row.Width);
  EXPECT_EQ(m.Height, row.Height);
  EXPECT_EQ(av_cmp_q(m.Rate, AVRational{row.Rate, 1}), 0) << m.Rate.num << "/" << m.Rate.den;
  ASSERT_EQ(int(m.KeyFrames.size()), row.Frames);
  // The picture never changes, so only the one-a-second key frames are whole.
  for (int i = 0; i < row.Frames; ++i) EXPECT_EQ(m.KeyFrames[size_t(i)], i % row.Rate == 0) << "frame " << i;
  ASSERT_EQ(m.FirstFrame.size(), size_t(row.Width) * size_t(row.Height));
  // A threshold of 12 leaves room for a lossy encoder, while wrong colours or misplaced quadrants
  // would exceed it.
  EXPECT_LT(MeanDifference(m.FirstFrame, picture, row.Width, row.Height), 12.0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, AviMovieTest,
                         ::testing::Values(MovieRow{480, 360, 10, 12, 480, 360}, MovieRow{500, 333, 3, 7, 496, 328},
                                           MovieRow{17, 23, 1, 3, 16, 16}, MovieRow{1000, 1000, 30, 2, 1000, 1000}),
                         [](const ::testing::TestParamInfo<MovieRow>& info) {
                           const MovieRow& row = info.param;
                           // Names such as Project500x333At3Fps keep the four rows apart.
                           return "Project" + std::to_string(row.ProjectWidth) + "x" +
                                  std::to_string(row.ProjectHeight) + "At" + std::to_string(row.Rate) + "Fps";
                         });

TEST_F(AviTest, SourceSmallerThanTheFrameLeavesTheRestBlack) {
  AviRecorder rec;
  rec.Filename = Path("small.avi");
  rec.SetWidth(64);
  rec.SetHeight(48);
  ASSERT_TRUE(rec.CreateAVI(5, 7500));
  Bitmap32 white(16, 16);
  white.Clear(0xFFFFFFFFu);
  rec.AddFrame(white);
  // An empty bitmap still yields a packet, which the two-entry check counts.
  rec.AddFrame(Bitmap32());
  EXPECT_TRUE(rec.CloseAVI(false));
  Bitmap32 expected(64, 48);
  // Only the top-left 16 x 16 is white; the rest of the 64 x 48 frame must come out black.
  expected.Clear(0xFF000000u);
  expected.FillRect(0, 0, 16, 16, 0xFFFFFFFFu);
  const RecordedMovie m = ReadMovie(rec.Filename);
  ASSERT_EQ(m.KeyFrames.size(), 2u);
  ASSERT_EQ(m.FirstFrame.size(), 64u * 48u);
  EXPECT_LT(MeanDifference(m.FirstFrame, expected, 64, 48), 4.0);
}

struct SizeRow {
  AviSizeRestriction Restriction;
  int Set;
  int Expected;
};

class AviSizeTest : public ::testing::TestWithParam<SizeRow> {};

// Sides round down with no minimum: 333 becomes 328 and 7 becomes 0 with 8 x 8 blocks, 23 becomes
// 20 with 4 x 4 and 22 with 2 x 2.
TEST_P(AviSizeTest, SizesAreRoundedDownToTheBlock) {
  const SizeRow& row = GetParam();
  AviRecorder rec;
  rec.SetSizeRestriction(row.Restriction);
  rec.SetWidth(row.Set);
  rec.SetHeight(row.Set);
  EXPECT_EQ(rec.Width(), row.Expected);
  EXPECT_EQ(rec.Height(), row.Expected);
}

std::string SizeRowName(const ::testing::TestParamInfo<SizeRow>& info) {
  std::string restriction;
  switch (info.param.Restriction) {
    case AviSizeRestriction::Block8x8: restriction = "Block8x8"; break;
    case AviSizeRestriction::Block4x4: restriction = "Block4x4"; break;
    case AviSizeRestriction::Block2x2: restriction = "Block2x2"; break;
    case AviSizeRestriction::None: restriction = "NoRestriction"; break;
  }
  // Gives names such as Block8x8Side333, unique because no two rows share both restriction and
  // side.
  return restriction + "Side" + std::to_string(info.param.Set);
}

INSTANTIATE_TEST_SUITE_P(Blocks, AviSizeTest,
                         ::testing::Values(SizeRow{AviSizeRestriction::Block8x8, 333, 328},
                                           SizeRow{AviSizeRestriction::Block8x8, 7, 0},
                                           SizeRow{AviSizeRestriction::Block4x4, 23, 20},
                                           SizeRow{AviSizeRestriction::Block2x2, 23, 22},
                                           SizeRow{AviSizeRestriction::None, 23, 23}),
                         SizeRowName);

TEST(AviSize, DefaultsRestrictionChangeAndOpenFile) {
  AviRecorder rec;
  EXPECT_EQ(rec.Width(), 320);
  EXPECT_EQ(rec.Height(), 200);
  rec.SetWidth(-5);
  // A negative width is ignored and the previous 320 kept.
  EXPECT_EQ(rec.Width(), 320);
  rec.SetSizeRestriction(AviSizeRestriction::None);
  rec.SetWidth(101);
  rec.SetHeight(77);
  // Changing the restriction also rounds the sizes already set: 101 becomes 100 and 77 becomes 76.
  rec.SetSizeRestriction(AviSizeRestriction::Block4x4);
  EXPECT_EQ(rec.Width(), 100);
  EXPECT_EQ(rec.Height(), 76);

  // A plain TEST has no dir_, so the temp folder is used directly; CloseAVI(true) removes the file
  // again.
  const std::string path = (fs::temp_directory_path() / "plumavo_avi_open_size.avi").string();
  rec.Filename = path;
  ASSERT_TRUE(rec.CreateAVI(10, 5000));
  rec.SetWidth(200);  // ignored while the file is open
  EXPECT_EQ(rec.Width(), 100);
  EXPECT_TRUE(rec.CloseAVI(true));
  EXPECT_FALSE(fs::exists(path));
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(AviTest, FailedCreationsLeaveNoFileAndSayWhy) {
  // Every row must fail to create, with this exact message, leave the recorder closed and the
  // folder empty, and make AddFrame throw.
  struct Row {
    const char* File;        // inside the test folder
    int Width;               // with no size restriction
    const char* Compressor;  // nullptr: the dialog is cancelled
    int Rate;
    const char* Error;
  } rows[] = {
      {"missing/folder/x.avi", 64, nullptr, 10, "Cannot create AVI file. Disk full or file in use?"},
      {"", 64, nullptr, 10, "Cannot create AVI file. Disk full or file in use?"},
      {"rate.avi", 64, nullptr, 0, "Cannot create AVI stream."},
      {"codec.avi", 64, "no-such-codec", 10, "Cannot make compressed stream. No such compressor found"},
      {"audio.avi", 64, "pcm_s16le", 10, "Cannot make compressed stream. No such compressor found"},
      // Microsoft Video 1 wants sides that are a multiple of 4.
      {"odd.avi", 66, nullptr, 10, "Cannot make compressed stream. "},
  };
  for (const Row& row : rows) {
    AviRecorder rec;
    rec.SetSizeRestriction(AviSizeRestriction::None);
    rec.SetWidth(row.Width);
    rec.SetHeight(64);
    // An empty name stays empty, since Path("") would name the test folder itself.
    rec.Filename = *row.File ? Path(row.File) : std::string();
    // Capturing row by reference holds because CreateAVI calls the chooser within the same loop
    // pass.
    rec.ChooseCompressor = [&row]() -> std::optional<std::string> {
      if (row.Compressor == nullptr) return std::nullopt;
      return std::string(row.Compressor);
    };
    EXPECT_FALSE(rec.CreateAVI(row.Rate, 7500)) << row.File;
    EXPECT_EQ(rec.LastError(), row.Error) << row.File;
    EXPECT_FALSE(rec.IsOpen());
    // Requires a failed creation to delete whatever it had already written.
    EXPECT_TRUE(fs::is_empty(dir_)) << row.File;
    EXPECT_THROW(rec.AddFrame(Bitmap32(8, 8)), AviError);
  }
}

TEST(AviErrors, ClosingWithoutAFileThrowsItsText) {
  AviRecorder rec;
  try {
    // CloseAVI throws before EXPECT_TRUE can check anything; FAIL is reached only when nothing is
    // thrown.
    EXPECT_TRUE(rec.CloseAVI(false));
    FAIL() << "no exception";
  } catch (const AviError& e) {
    EXPECT_STREQ(e.what(), "Cannot close AVI file. AVI file not created.");
  }
}

TEST_F(AviTest, FullDiskEndsInAnAddFrameError) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  AviRecorder rec;
  rec.Filename = "/dev/full";
  rec.SetWidth(256);
  rec.SetHeight(256);
  // Writes to /dev/full fail for lack of space, so even creation may be refused; that ends the
  // test as a pass.
  if (!rec.CreateAVI(10, 7500)) return;  // the header did not fit either: fine
  Bitmap32 noise(256, 256);
  uint32_t seed = 1;
  bool failed = false;
  for (int i = 0; i < 200 && !failed; ++i) {
    // A 32-bit linear congruential sequence with opaque alpha; the seed carries across frames, so
    // each frame is new noise that no encoder can shrink.
    for (int p = 0; p < 256 * 256; ++p) noise.Bits()[p] = (seed = seed * 134775813u + 1u) | 0xFF000000u;
    try {
      rec.AddFrame(noise);
    } catch (const AviError& e) {
      EXPECT_STREQ(e.what(), "Add Frame Error");
      failed = true;
    }
  }
  EXPECT_TRUE(failed);
  // After a failed frame, closing returns false instead of throwing, and the device must remain in
  // place afterwards.
  EXPECT_FALSE(rec.CloseAVI(false));  // finishing on a full disk says so, without throwing or crashing
  EXPECT_TRUE(fs::exists("/dev/full"));
}

// ---------------------------------------------------------------------------
// Compressor choice and the end of a recording

TEST_F(AviTest, CompressorComesFromTheDialogUnlessDefaultIsAsked) {
  // msvideo1 must come first. For each codec both modes are tried: ShowDialog asks the chooser
  // once and records its choice, while Default never asks and records msvideo1.
  const std::vector<AviCodecInfo> codecs = AvailableAVICodecs();
  ASSERT_FALSE(codecs.empty());
  EXPECT_EQ(codecs.front().Name, "msvideo1");
  EXPECT_EQ(codecs.front().Caption, "Microsoft Video 1");
  for (const AviCodecInfo& c : codecs) {
    for (AviCompressor mode : {AviCompressor::ShowDialog, AviCompressor::Default}) {
      AviRecorder rec;
      rec.Filename = Path(c.Name + ".avi");
      rec.SetWidth(64);
      rec.SetHeight(48);
      rec.Compressor = mode;
      int asked = 0;
      rec.ChooseCompressor = [&]() -> std::optional<std::string> {
        ++asked;
        return c.Name;
      };
      ASSERT_TRUE(rec.CreateAVI(10, 10000)) << c.Name << ": " << rec.LastError();
      rec.AddFrame(Quadrants(64, 48));
      EXPECT_TRUE(rec.CloseAVI(false));
      const bool dialog = mode == AviCompressor::ShowDialog;
      EXPECT_EQ(asked, dialog ? 1 : 0);
      const RecordedMovie m = ReadMovie(rec.Filename);
      EXPECT_EQ(m.Codec, dialog ? c.Name : "msvideo1");
      // One frame added means one packet read back.
      EXPECT_EQ(m.KeyFrames.size(), 1u) << c.Name;
      ASSERT_EQ(m.FirstFrame.size(), 64u * 48u) << c.Name;
      EXPECT_LT(MeanDifference(m.FirstFrame, Quadrants(64, 48), 64, 48), 12.0) << c.Name;
    }
  }
}

TEST_F(AviTest, DestroyingAnOpenRecorderFinishesTheFile) {
  const std::string path = Path("destroyed.avi");
  {
    AviRecorder rec;
    rec.Filename = path;
    rec.SetWidth(32);
    rec.SetHeight(32);
    ASSERT_TRUE(rec.CreateAVI(4, 7500));
    for (int i = 0; i < 5; ++i) rec.AddFrame(Quadrants(32, 32));
  }
  const RecordedMovie m = ReadMovie(path);
  EXPECT_EQ(m.Codec, "msvideo1");
  EXPECT_EQ(m.KeyFrames.size(), 5u);
}

TEST_F(AviTest, ReopeningReplacesTheFileAndDeleteRemovesIt) {
  AviRecorder rec;
  rec.Filename = Path("again.avi");
  rec.SetWidth(32);
  rec.SetHeight(32);
  ASSERT_TRUE(rec.CreateAVI(10, 7500));
  for (int i = 0; i < 4; ++i) rec.AddFrame(Quadrants(32, 32));
  // A second create while a file is open fails and leaves the open recording untouched.
  EXPECT_FALSE(rec.CreateAVI(10, 7500));  // one file at a time
  EXPECT_TRUE(rec.CloseAVI(false));
  ASSERT_TRUE(rec.CreateAVI(10, 7500));
  // Reopening restarts the count, and the replaced file holds one packet rather than the earlier
  // four.
  EXPECT_EQ(rec.FrameIndex(), 0);
  rec.AddFrame(Quadrants(32, 32));
  EXPECT_TRUE(rec.CloseAVI(false));
  EXPECT_EQ(ReadMovie(rec.Filename).KeyFrames.size(), 1u);
  ASSERT_TRUE(rec.CreateAVI(10, 7500));
  EXPECT_TRUE(rec.CloseAVI(true));
  EXPECT_FALSE(fs::exists(rec.Filename));
}

}  // namespace
}  // namespace plumavo

namespace plumavo {
namespace {

// The quality control is offered only where it changes the movie: for every
// encoder the list offers, the same frames at the lowest and the highest
// quality make different files exactly when the encoder says it uses it.
TEST_F(AviTest, QualityChangesTheMovieExactlyForEncodersThatUseIt) {
  // The seed restarts at 7 in each call, so both qualities encode identical frames and any byte
  // difference comes from the quality alone. Returns the whole file.
  auto record = [&](const AviCodecInfo& codec, int32_t quality) {
    const std::string file = Path(codec.Name + "-" + std::to_string(quality) + ".avi");
    AviRecorder rec;
    rec.Filename = file;
    rec.SetWidth(64);
    rec.SetHeight(64);
    rec.ChooseCompressor = [&codec]() -> std::optional<std::string> { return codec.Name; };
    EXPECT_TRUE(rec.CreateAVI(10, quality)) << codec.Name << ": " << rec.LastError();
    Bitmap32 frame(64, 64);
    uint32_t seed = 7;
    for (int i = 0; i < 3; ++i) {
      for (int p = 0; p < 64 * 64; ++p) frame.Bits()[p] = (seed = seed * 134775813u + 1u) | 0xFF000000u;
      rec.AddFrame(frame);
    }
    EXPECT_TRUE(rec.CloseAVI(false));
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  for (const AviCodecInfo& codec : AvailableAVICodecs()) {
    // 100 and 10000 stand for the lowest and highest quality offered.
    const std::string low = record(codec, 100), high = record(codec, 10000);
    ASSERT_FALSE(low.empty()) << codec.Name;
    EXPECT_EQ(low != high, codec.UsesQuality)
        << codec.Name
        << (codec.UsesQuality ? " ignores the quality it claims to use" : " uses a quality it says it ignores");
  }
}

// On a small disk that fills up, recording is refused in time: the movie is
// finished with its index, and a player finds every frame that was added.
// Every encoder offered, at the highest quality, on noise: the frames are as
// large as they get.
class AviOnASmallDisk : public ::testing::TestWithParam<const char*> {};

TEST_P(AviOnASmallDisk, StopsWhileTheMovieCanStillBeFinished) {
  const std::string codec = GetParam();
  bool offered = false;
  for (const AviCodecInfo& c : AvailableAVICodecs()) offered = offered || c.Name == codec;
  if (!offered) GTEST_SKIP() << codec << " is not offered by this libavcodec";
  // The process id keeps parallel runs from sharing a mount folder.
  const std::string dir = "/tmp/plumavo-avi-disk-" + codec + "-" + std::to_string(::getpid());
  // The lambda runs on the small file system mounted at d and returns an empty string on success
  // or a reason for failure.
  const test::FullDiskRun run = test::WithSmallDisk(dir, "2m", [&](const std::string& d) -> std::string {
    av_log_set_level(AV_LOG_QUIET);
    AviRecorder rec;
    rec.Filename = d + "/movie.avi";
    rec.SetWidth(128);
    rec.SetHeight(128);
    rec.ChooseCompressor = [&]() -> std::optional<std::string> { return codec; };
    if (!rec.CreateAVI(10, 10000)) return "not created: " + rec.LastError();
    Bitmap32 noise(128, 128);
    uint32_t seed = 3;
    int added = 0;
    bool refused = false;
    // At most 2000 frames of 128 x 128 noise; far more than 2m can hold, so the disk must fill
    // first.
    for (int i = 0; i < 2000 && !refused; ++i) {
      for (int p = 0; p < 128 * 128; ++p) noise.Bits()[p] = (seed = seed * 134775813u + 1u) | 0xFF000000u;
      try {
        rec.AddFrame(noise);
        ++added;
      } catch (const AviDiskFull&) {
        refused = true;
      } catch (const AviError& e) {
        return std::string("a frame failed before the disk was reported full: ") + e.what();
      }
    }
    if (!refused) return "the disk never filled up";
    if (!rec.CloseAVI(false)) return "the movie could not be finished";
    const std::string bytes = test::FileBytes(d + "/movie.avi");
    // idx1 is the AVI index chunk, so its presence shows that the refusal left room to finish the
    // movie; the message gives size, frame count and free space.
    if (bytes.find("idx1") == std::string::npos)
      return "the movie has no index (" + std::to_string(bytes.size()) + " bytes, " + std::to_string(added) +
             " frames, " + std::to_string(FreeDiskSpace(d)) + " free)";
    const RecordedMovie m = ReadMovie(d + "/movie.avi");
    // Every frame accepted before the refusal must be found by a player.
    if (int(m.KeyFrames.size()) != added)
      return "a player finds " + std::to_string(m.KeyFrames.size()) + " of " + std::to_string(added) + " frames";
    return "";
  });
  std::filesystem::remove_all(dir);
  // Checked after the folder is removed, because the folder must be cleaned up even when the run
  // is skipped.
  if (run.How == "not mounted") GTEST_SKIP() << "no small file system can be mounted here";
  EXPECT_EQ(run.Failure, "");
}

// The parameter string is also the test name, so each encoder appears under its own name.
INSTANTIATE_TEST_SUITE_P(Encoders, AviOnASmallDisk, ::testing::Values("msvideo1", "mjpeg", "mpeg4", "huffyuv"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace plumavo
