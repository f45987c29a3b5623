/*
 * Checks the project file format through SaveProject and LoadProject and through SerializeProject
 * and ParseProject, which do the same work in memory. It pins the exact bytes of an empty file,
 * runs round trips in both shape modes, and feeds in bad headers, every truncation and
 * out-of-range fields. A failed load must leave the open project exactly as OpenProjectState built
 * it. A failed save must leave the earlier file intact and add no temporary file. The ProjectFile
 * fixture gives each test its own folder; the later sections run a save on a full disk and bound
 * the PNG decoder's memory.
 */
#include "model/project_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "model/png_block.h"
#include "tests/support/recovering_invariants.h"

namespace plumavo {
namespace {

namespace fs = std::filesystem;

class ProjectFile : public testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a slash, which would make a folder
    // inside a folder that TearDown then leaves behind.
    std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    // The folder name joins the process id and the test name, so separate runs and the tests
    // within one run never share files.
    dir_ = fs::temp_directory_path() / ("plumavo-file-test-" + std::to_string(::getpid()) + "-" + name);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // Write permission is restored before removal because a test may have made the folder
    // read-only, and remove_all cannot delete the entries of such a folder; the error_code forms
    // keep a failure here from throwing.
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  static std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    // Reads the whole file; a missing file gives an empty string because the stream fails at once.
    return {std::istreambuf_iterator<char>(f), {}};
  }
  static void WriteAll(const std::string& path, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of the statement, so the bytes are on
    // disk before the next line reads them.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  fs::path dir_;
};

// Builds a document whose fields are all away from their reset values, so a round trip that drops
// or swaps a field shows. Coordinates start negative (i = 0 gives x = -40). The settings cycle
// inside the ranges the Corrupt rows treat as valid: depth 1..20, brush 0..229, blend mode 0..27,
// and opacity 255 - i.
Project Sample(ShapeMode mode, int vertices) {
  Project p;
  ResetProject(p, 300, 200, true, mode);
  for (int i = 0; i < vertices; ++i)
    AppendVertex(p, 7 * i - 40, 11 * i + 3, {BgrColor(0x102030 + i), i % 2 == 1, 1 + i % 20, i % 230, i % 28, 255 - i});
  p.BackColor = 0x445566;
  p.CanvasStyle = 7;
  p.CanvasColor = 0x0000FF;
  p.GradientColorBegin = 0x010203;
  p.GradientColorEnd = 0x040506;
  // Style 22, rotation -100 and shift 100 are the outermost values that load back; 23, -101 and
  // 101 are refused in the Corrupt rows.
  p.GradientStyle = 22;
  p.GradientRotation = -100;
  p.GradientShift = 100;
  return p;
}

// Compares only what the file stores, using the shape list of a's mode. The background image and
// file name are left to each test, because loading keeps the open name and returns the image
// without its alpha.
void ExpectSameDocument(const Project& a, const Project& b) {
  EXPECT_EQ(a.Mode, b.Mode);
  EXPECT_EQ(a.Width, b.Width);
  EXPECT_EQ(a.Height, b.Height);
  EXPECT_EQ(a.BackColor, b.BackColor);
  // ASSERT stops on a count mismatch so that the loops below never index past the shorter list;
  // the same holds for the shape count check.
  ASSERT_EQ(a.VertexCount, b.VertexCount);
  for (int i = 0; i < a.VertexCount; ++i) EXPECT_EQ(a.VertexAt(i), b.VertexAt(i));
  ASSERT_EQ(a.ShapeCount(), b.ShapeCount());
  for (int i = 0; i < a.ShapeCount(); ++i) {
    if (a.Mode == ShapeMode::Affine)
      EXPECT_EQ(a.AffineShapes[size_t(i)], b.AffineShapes[size_t(i)]);
    else
      EXPECT_EQ(a.ProjectiveShapes[size_t(i)], b.ProjectiveShapes[size_t(i)]);
  }
  EXPECT_EQ(a.Selected(), b.Selected());
  EXPECT_EQ(a.CanvasStyle, b.CanvasStyle);
  EXPECT_EQ(a.CanvasColor, b.CanvasColor);
  EXPECT_EQ(a.GradientColorBegin, b.GradientColorBegin);
  EXPECT_EQ(a.GradientColorEnd, b.GradientColorEnd);
  EXPECT_EQ(a.GradientStyle, b.GradientStyle);
  EXPECT_EQ(a.GradientRotation, b.GradientRotation);
  EXPECT_EQ(a.GradientShift, b.GradientShift);
}

// The layout starts with two magic bytes, then width and height as little-endian 32-bit ints
// (0x01E0 = 480, 0x0168 = 360). Four bytes each follow for back colour, vertex count, shape count
// and selection, then an 18-byte canvas and gradient block and an 8-byte image length: 2 + 8 + 4 +
// 4 + 4 + 4 + 6 + 12 + 8 = 52.
TEST_F(ProjectFile, EmptyAffineProjectIs52Bytes) {
  Project p;
  ResetProject(p, 480, 360, true, ShapeMode::Affine);
  ASSERT_EQ(SaveProject(p, Path("e.plv")), kFileOk);
  const std::string bytes = ReadAll(Path("e.plv"));
  ASSERT_EQ(bytes.size(), 52u);
  const unsigned char expected[52] = {0xC3, 0xA3, 0xE0, 0x01, 0,    0,    0x68, 0x01, 0,  0,  // magic, 480, 360
                                      0xFF, 0xFF, 0xFF, 0,                                    // back colour
                                      0,    0,    0,    0,                                    // no vertices
                                      0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF,         // no shapes, selection -1
                                      0,    0,    0xFF, 0xFF, 0xFF, 0,                        // solid white canvas
                                      0,    0,    0x80, 0,    0,    0xFF, 0xFF, 0,    10, 0, 0, 0,  // gradient block
                                      0,    0,    0,    0,    0,    0,    0,    0};  // no background image
  EXPECT_EQ(std::memcmp(bytes.data(), expected, 52), 0);
}

// Six affine vertices make two triangles; the file grows by 8 bytes per vertex and 48 per shape
// record, giving 52 + 48 + 96 = 196.
TEST_F(ProjectFile, TwoTrianglesMakeA96ByteShapeBlock) {
  Project p = Sample(ShapeMode::Affine, 6);
  ASSERT_EQ(SaveProject(p, Path("t.plv")), kFileOk);
  EXPECT_EQ(ReadAll(Path("t.plv")).size(), 52u + 6 * 8 + 96);
}

struct RoundTripRow {
  ShapeMode mode;
  int vertices;
};

class RoundTrip : public ProjectFile, public testing::WithParamInterface<RoundTripRow> {};

// The name is set before loading to show that LoadProject keeps the project's own file name rather
// than taking one from the file.
TEST_P(RoundTrip, RestoresTheDocumentIncludingAnIncompleteLastShape) {
  Project saved = Sample(GetParam().mode, GetParam().vertices);
  ASSERT_EQ(SaveProject(saved, Path("r.plv")), kFileOk);
  Project loaded;
  loaded.ProjectFileName = "kept";
  ASSERT_EQ(LoadProject(loaded, Path("r.plv")), kFileOk);
  ExpectSameDocument(saved, loaded);
  EXPECT_EQ(loaded.ProjectFileName, "kept");
}

// The vertex counts cover no vertices, three whole triangles (9), a part-drawn last triangle (10),
// two whole quads (8) and a part-drawn last quad (14).
INSTANTIATE_TEST_SUITE_P(Modes, RoundTrip,
                         testing::Values(RoundTripRow{ShapeMode::Affine, 0}, RoundTripRow{ShapeMode::Affine, 9},
                                         RoundTripRow{ShapeMode::Affine, 10}, RoundTripRow{ShapeMode::Projective, 8},
                                         RoundTripRow{ShapeMode::Projective, 14}),
                         [](const testing::TestParamInfo<RoundTripRow>& info) {
                           // Gives names such as Affine0Vertices or Projective14Vertices, made of
                           // letters and digits only, as parameter names must be.
                           return (info.param.mode == ShapeMode::Affine ? "Affine" : "Projective") +
                                  std::to_string(info.param.vertices) + "Vertices";
                         });

// Each pixel's alpha x * y is not kept: every loaded pixel must equal the saved one with alpha
// forced to 255, so only colour survives the file.
TEST_F(ProjectFile, BackgroundImageComesBackOpaque) {
  Project p = Sample(ShapeMode::Affine, 6);
  p.BackgroundImage.SetSize(20, 17);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 20; ++x)
      p.BackgroundImage.Pixel(x, y) = Color32(uint8_t(x * 12), uint8_t(y * 15), 99, uint8_t(x * y));
  ASSERT_EQ(SaveProject(p, Path("b.plv")), kFileOk);
  Project q;
  ASSERT_EQ(LoadProject(q, Path("b.plv")), kFileOk);
  ASSERT_EQ(q.BackgroundImage.Width(), 20);
  ASSERT_EQ(q.BackgroundImage.Height(), 17);
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 20; ++x)
      ASSERT_EQ(q.BackgroundImage.Pixel(x, y), SetAlpha(p.BackgroundImage.Pixel(x, y), 255)) << x << "," << y;
}

// Sample has no background image, so its saved length field is zero, and loading must clear the 30
// x 30 image that is already open.
TEST_F(ProjectFile, LengthZeroClearsAnEarlierBackgroundImage) {
  Project plain = Sample(ShapeMode::Affine, 3);
  ASSERT_EQ(SaveProject(plain, Path("p.plv")), kFileOk);
  Project open;
  open.BackgroundImage.SetSize(30, 30);
  ASSERT_EQ(LoadProject(open, Path("p.plv")), kFileOk);
  EXPECT_TRUE(open.BackgroundImage.Empty());
}

// A project with an open state that every failing load must leave alone.
Project OpenProjectState() {
  Project p = Sample(ShapeMode::Projective, 8);
  p.BackgroundImage.SetSize(16, 16);
  p.BackgroundImage.Clear(0xFF00FF00);
  p.ProjectFileName = "open.plv";
  return p;
}

// Builds the reference afresh, which works because OpenProjectState always builds the same
// project. It then checks the image and file name, which ExpectSameDocument leaves out.
void ExpectUntouched(const Project& p) {
  const Project ref = OpenProjectState();
  ExpectSameDocument(ref, p);
  EXPECT_EQ(p.BackgroundImage.Width(), 16);
  EXPECT_EQ(p.BackgroundImage.Pixel(3, 3), 0xFF00FF00u);
  EXPECT_EQ(p.ProjectFileName, "open.plv");
}

TEST_F(ProjectFile, MissingFileCannotBeOpened) {
  Project p = OpenProjectState();
  EXPECT_EQ(LoadProject(p, Path("nope.plv")), kFileCannotOpen);
  ExpectUntouched(p);
}

// result is the code LoadProject must return for these bytes.
struct BadHeaderRow {
  const char* Name;
  std::string bytes;
  uint8_t result;
};

class BadHeader : public ProjectFile, public testing::WithParamInterface<BadHeaderRow> {};

TEST_P(BadHeader, IsRefusedAndLeavesTheOpenProject) {
  WriteAll(Path("h.plv"), GetParam().bytes);
  Project p = OpenProjectState();
  EXPECT_EQ(LoadProject(p, Path("h.plv")), GetParam().result);
  ExpectUntouched(p);
}

// Takes v's four bytes as they lie in memory, to match the little-endian integers of the layout
// above.
std::string Le32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// kFileNotProject is expected when the first two bytes are missing or are not a magic pair.
// kFileBadContents is expected once the magic matches but the width is below 16, the height is
// above 1280, or the header stops early, as with a projective magic followed by a width only.
INSTANTIATE_TEST_SUITE_P(
    Rows, BadHeader,
    testing::Values(BadHeaderRow{"Empty", "", kFileNotProject}, BadHeaderRow{"OneByte", "\xC3", kFileNotProject},
                    BadHeaderRow{"MagicBytesSwapped", "\xA3\xC3" + Le32(480) + Le32(360), kFileNotProject},
                    BadHeaderRow{"ZipSignature", "PK" + Le32(480) + Le32(360), kFileNotProject},
                    BadHeaderRow{"WidthBelow16", "\xC3\xA3" + Le32(15) + Le32(360), kFileBadContents},
                    BadHeaderRow{"HeightAbove1280", "\xC3\xA3" + Le32(480) + Le32(1281), kFileBadContents},
                    BadHeaderRow{"ProjectiveHeaderCutShort", "\xD4\xA4" + Le32(1280), kFileBadContents}),
    [](const ::testing::TestParamInfo<BadHeaderRow>& info) { return std::string(info.param.Name); });

// Serializes a default project in each mode and parses it back from memory, so the magic pair
// alone has to carry the mode.
TEST_F(ProjectFile, MagicBytesNameTheMode) {
  for (auto [magic, mode] : {std::pair{std::string("\xC3\xA3"), ShapeMode::Affine},
                             std::pair{std::string("\xD4\xA4"), ShapeMode::Projective}}) {
    std::string bytes;
    Project empty;
    empty.Mode = mode;
    ASSERT_TRUE(SerializeProject(empty, bytes));
    EXPECT_EQ(bytes.substr(0, 2), magic);
    Project q;
    ASSERT_EQ(ParseProject(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), q), kFileOk);
    EXPECT_EQ(q.Mode, mode);
  }
}

// Lengths start at 2 because 0 and 1 bytes are "not a project" (the Empty and OneByte rows). Every
// longer prefix holds the right magic, so each must give bad contents and leave the open project
// unchanged. The bytes appended after the image must be ignored.
TEST_F(ProjectFile, EveryTruncationIsRefusedAndTrailingBytesAreIgnored) {
  Project full = Sample(ShapeMode::Affine, 7);
  full.BackgroundImage.SetSize(16, 16);
  full.BackgroundImage.Clear(0xFF808080);
  std::string bytes;
  ASSERT_TRUE(SerializeProject(full, bytes));
  for (size_t len = 2; len < bytes.size(); ++len) {
    Project p = OpenProjectState();
    ASSERT_EQ(ParseProject(reinterpret_cast<const uint8_t*>(bytes.data()), len, p), kFileBadContents) << len;
    ExpectUntouched(p);
  }
  bytes += "trailing garbage";
  Project p;
  EXPECT_EQ(ParseProject(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), p), kFileOk);
  ExpectSameDocument(full, p);
}

// Offsets into the serialized Sample(Affine, 6): 8 bytes per vertex.
constexpr size_t kVertexCountAt = 14;
// A 14-byte header and a 4-byte vertex count are followed by six 8-byte vertices, so the shape
// count is at 18 + 48 = 66 and the selection at 70.
constexpr size_t kShapeCountAt = 18 + 6 * 8;
constexpr size_t kSelectedAt = kShapeCountAt + 4;
// Shape records begin after the selection, at 74; the second one is 48 bytes on, at 122.
constexpr size_t kRecord1At = kSelectedAt + 4 + 48;
// The canvas block follows both records at 74 + 96 = 170, so the image length is at 188, the last
// 8 of the 196 bytes.
constexpr size_t kCanvasAt = kSelectedAt + 4 + 96;
constexpr size_t kLengthAt = kCanvasAt + 18;

struct CorruptRow {
  const char* what;
  size_t offset;
  std::string value;
};

class Corrupt : public ProjectFile, public testing::WithParamInterface<CorruptRow> {};

std::string Le64(int64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

TEST_P(Corrupt, IsUnexpectedFormatAndLeavesTheOpenProject) {
  std::string bytes;
  ASSERT_TRUE(SerializeProject(Sample(ShapeMode::Affine, 6), bytes));
  // Overwrites value.size() bytes in place, so the file keeps its length and only the named field
  // changes.
  bytes.replace(GetParam().offset, GetParam().value.size(), GetParam().value);
  Project p = OpenProjectState();
  EXPECT_EQ(ParseProject(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), p), kFileBadContents)
      << GetParam().what;
  ExpectUntouched(p);
}

// Inside a record, these rows put the diffusing flag at byte 0, depth at 4, brush at 12, blend
// mode at 16 and opacity at 20. Inside the canvas block, the style takes 2 bytes at 0, and single
// bytes hold the gradient style at 14, rotation at 15 (0x9B is -101 as a signed byte) and shift at
// 16 (0x65 is 101).
INSTANTIATE_TEST_SUITE_P(Fields, Corrupt,
                         testing::Values(CorruptRow{"negative vertex count", kVertexCountAt, Le32(-1)},
                                         CorruptRow{"vertex count beyond the file", kVertexCountAt, Le32(0x7FFFFFFF)},
                                         CorruptRow{"shape count disagrees", kShapeCountAt, Le32(3)},
                                         CorruptRow{"shape count huge", kShapeCountAt, Le32(0x40000000)},
                                         CorruptRow{"selection below -2", kSelectedAt, Le32(-3)},
                                         CorruptRow{"selection past the shapes", kSelectedAt, Le32(2)},
                                         CorruptRow{"diffusing not 0 or 1", kRecord1At, std::string("\x02", 1)},
                                         CorruptRow{"depth 0", kRecord1At + 4, Le32(0)},
                                         CorruptRow{"depth 21", kRecord1At + 4, Le32(21)},
                                         CorruptRow{"brush 230", kRecord1At + 12, Le32(230)},
                                         CorruptRow{"brush -1", kRecord1At + 12, Le32(-1)},
                                         CorruptRow{"blend mode 28", kRecord1At + 16, Le32(28)},
                                         CorruptRow{"opacity 256", kRecord1At + 20, Le32(256)},
                                         CorruptRow{"canvas style 24", kCanvasAt, std::string("\x18\x00", 2)},
                                         CorruptRow{"gradient style 23", kCanvasAt + 14, std::string("\x17", 1)},
                                         CorruptRow{"rotation -101", kCanvasAt + 15, std::string("\x9B", 1)},
                                         CorruptRow{"shift 101", kCanvasAt + 16, std::string("\x65", 1)},
                                         CorruptRow{"image longer than the file", kLengthAt, Le64(1)},
                                         CorruptRow{"image length absurd", kLengthAt, Le64(INT64_MAX)}),
                         [](const testing::TestParamInfo<CorruptRow>& info) {
                           // "selection below -2" -> "SelectionBelowMinus2"
                           std::string name;
                           // Walks the description: a '-' before a digit becomes Minus, letters
                           // and digits are kept with each word's first letter upper-cased, and
                           // any other character only starts a new word. For example, "brush -1"
                           // gives BrushMinus1 and "depth 0" gives Depth0.
                           bool wordStart = true;
                           for (const char* c = info.param.what; *c; ++c) {
                             if (*c == '-' && std::isdigit(static_cast<unsigned char>(c[1]))) {
                               name += "Minus";
                               wordStart = false;
                             } else if (std::isalnum(static_cast<unsigned char>(*c))) {
                               name += wordStart ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
                               wordStart = false;
                             } else {
                               wordStart = true;
                             }
                           }
                           return name;
                         });

TEST_F(ProjectFile, BoundaryValuesAreAccepted) {
  // Each value is the last one accepted next to a refused Corrupt row: blend 27, depth 20, brush
  // 229, opacity 0, selection -2 and canvas style 23.
  Project p = Sample(ShapeMode::Affine, 6);
  p.AffineShapes[1].BlendingMode = 27;
  p.AffineShapes[1].DiffusingLen = 20;
  p.AffineShapes[1].Brush = 229;
  p.AffineShapes[1].BrushOpacity = 0;
  p.SelectedAffineShape = -2;
  p.CanvasStyle = 23;
  std::string bytes;
  ASSERT_TRUE(SerializeProject(p, bytes));
  bytes.replace(kLengthAt, 8, Le64(-5));  // a negative length means no image
  Project q;
  EXPECT_EQ(ParseProject(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), q), kFileOk);
  ExpectSameDocument(p, q);
}

// The serialized Sample ends in a zero 8-byte length. Replacing it with a length plus a block
// gives an image that is either not a PNG or 1281 pixels wide. Either way the load must succeed
// without an image and clear the 40 x 40 one set before.
TEST_F(ProjectFile, UndecodableOrOversizedImageLoadsWithoutIt) {
  Project big = Sample(ShapeMode::Affine, 3);
  big.BackgroundImage.SetSize(1281, 16);
  std::vector<uint8_t> bigPng;
  ASSERT_TRUE(EncodePngRgb(big.BackgroundImage, bigPng));
  for (const std::string& block : {std::string("not a png at all"), std::string(bigPng.begin(), bigPng.end())}) {
    Project p = Sample(ShapeMode::Affine, 3);
    std::string bytes;
    ASSERT_TRUE(SerializeProject(p, bytes));
    bytes.replace(bytes.size() - 8, 8, Le64(int64_t(block.size())) + block);
    Project q;
    q.BackgroundImage.SetSize(40, 40);
    ASSERT_EQ(ParseProject(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), q), kFileOk);
    EXPECT_TRUE(q.BackgroundImage.Empty());
  }
}

TEST_F(ProjectFile, FailedSaveKeepsThePreviousFile) {
  const Project first = Sample(ShapeMode::Affine, 6);
  ASSERT_EQ(SaveProject(first, Path("keep.plv")), kFileOk);
  const std::string before = ReadAll(Path("keep.plv"));
  // A folder we cannot write into: the temporary file cannot be made.
  if (::geteuid() != 0) {
    // Root can write past the permission bits, so this part runs only for other users; with read
    // and execute alone, no temporary file can be created in the folder.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(SaveProject(Sample(ShapeMode::Projective, 8), Path("keep.plv")), kFileCannotOpen);
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(ReadAll(Path("keep.plv")), before);
  }
  // An inconsistent project is refused before anything is written.
  const test::RecoveringInvariants recovering;
  Project broken = Sample(ShapeMode::Affine, 6);
  // A VertexCount of 100 against six stored vertices makes the project inconsistent; the save must
  // be refused and the old bytes stay as they were.
  broken.VertexCount = 100;
  EXPECT_EQ(SaveProject(broken, Path("keep.plv")), kFileCannotOpen);
  EXPECT_EQ(ReadAll(Path("keep.plv")), before);
  // A target that is a folder, or inside a missing folder, fails and leaves no temporary file.
  fs::create_directory(Path("folder.plv"));
  EXPECT_EQ(SaveProject(first, Path("folder.plv")), kFileCannotOpen);
  EXPECT_EQ(SaveProject(first, Path("missing/x.plv")), kFileCannotOpen);
  // keep.plv must be the folder's only regular file, since folder.plv is a directory and missing/
  // never exists; any other regular file would be a temporary file left behind.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1);
}

// The old file's mode (owner read and write, group read) must survive an overwrite; masking with
// perms::all drops any bits that are not permissions.
TEST_F(ProjectFile, SavingOverAnExistingFileKeepsItsPermissions) {
  ASSERT_EQ(SaveProject(Sample(ShapeMode::Affine, 3), Path("m.plv")), kFileOk);
  fs::permissions(Path("m.plv"), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(SaveProject(Sample(ShapeMode::Affine, 6), Path("m.plv")), kFileOk);
  EXPECT_EQ(fs::status(Path("m.plv")).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  Project q;
  EXPECT_EQ(LoadProject(q, Path("m.plv")), kFileOk);
  EXPECT_EQ(q.VertexCount, 6);
}

}  // namespace
}  // namespace plumavo

#include "tests/support/full_disk.h"

namespace plumavo {
namespace {

// Saving onto a full disk: reported, and the project saved before is intact.
TEST(ProjectFileOnAFullDisk, SaveFailsAndKeepsThePreviousFile) {
  // A folder under /tmp named by process id, removed after the run whatever its result.
  const std::string dir = "/tmp/plumavo-full-project-" + std::to_string(::getpid());
  Project before;
  ResetProject(before, 64, 48, true, ShapeMode::Affine);
  std::string oldBytes;
  // The first lambda prepares the folder and the second checks the save. The check returns an
  // empty string on success and a message otherwise; run.Failure must be empty, and run.How is
  // printed with it.
  const test::FullDiskRun run = test::WithFullDisk(
      dir,
      [&](const std::string& d) {
        // Aborts rather than going on, because without a first file there is nothing for the check
        // to protect.
        if (SaveProject(before, d + "/work.plv") != kFileOk) std::abort();
      },
      [&](const std::string& d) -> std::string {
        const std::string old = test::FileBytes(d + "/work.plv");
        // Large enough to need more room than a page: a background picture.
        Project p;
        ResetProject(p, 640, 480, true, ShapeMode::Affine);
        p.BackgroundImage.SetSize(640, 480);
        uint32_t seed = 5;
        // Random opaque pixels keep the PNG from compressing, so this save needs far more room
        // than the full disk has.
        for (int i = 0; i < 640 * 480; ++i) p.BackgroundImage.Bits()[i] = (seed = seed * 69069u + 1u) | 0xFF000000u;
        if (SaveProject(p, d + "/work.plv") == kFileOk) return "reported success on a full disk";
        if (test::FileBytes(d + "/work.plv") != old) return "the previous file was changed";
        // The expected listing is work.plv alone, so no temporary file may remain.
        if (test::FolderListing(d) != "work.plv ") return "left behind: " + test::FolderListing(d);
        return "";
      });
  std::filesystem::remove_all(dir);
  EXPECT_EQ(run.Failure, "") << "(full disk by " << run.How << ")";
}

}  // namespace
}  // namespace plumavo

#include <sys/resource.h>
#include <sys/wait.h>

#include "model/png_block.h"

namespace plumavo {
namespace {

// Found by fuzzing the background block: a 200-byte PNG whose chunk claims
// 0x73737373 bytes made the decoder allocate and touch two gigabytes. Refused
// now without any large allocation; measured in a child process so that the
// peak is this decode's alone.
TEST(PngBlock, ChunkLongerThanTheDataIsRefusedWithoutAllocatingForIt) {
  std::ifstream f(std::string(PLUMAVO_SOURCE_DIR) + "/tests/model/damaged/chunk-claims-two-gigabytes.png",
                  std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(f)), {});
  ASSERT_GT(bytes.size(), 100u);
  // The child decodes; the parent only waits and reads the exit status.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Bitmap32 out;
    const bool decoded = DecodePng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, 16, 1280);
    // On Linux ru_maxrss is in kilobytes, so 200 * 1024 is 200 MB; _exit ends the child without
    // running the destructors and exit handlers it shares with the test process.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Exit 0: refused, and the child never grew past 200 MB.
    ::_exit(!decoded && usage.ru_maxrss < 200 * 1024 ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that crashes or is killed for using too much memory does not exit normally, which also
  // counts as a failure.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "accepted, or used gigabytes to refuse";
}

// A cut at 8 leaves only the PNG signature, and a cut at 33 the signature plus the 25-byte IHDR
// chunk; the cuts at half and at all but one byte fall inside the image data.
TEST(PngBlock, PicturesMadeByTheProgramStillDecode) {
  Bitmap32 picture(40, 30);
  picture.Clear(Color32(10, 200, 30));
  std::vector<uint8_t> png;
  ASSERT_TRUE(EncodePngRgb(picture, png));
  Bitmap32 out;
  ASSERT_TRUE(DecodePng(png.data(), png.size(), out, 16, 1280));
  EXPECT_EQ(out.Pixel(39, 29), Color32(10, 200, 30));
  // Cut anywhere, the stream is refused.
  for (size_t cut : {size_t(8), size_t(33), png.size() / 2, png.size() - 1})
    EXPECT_FALSE(DecodePng(png.data(), cut, out, 16, 1280)) << "cut at " << cut;
}

}  // namespace
}  // namespace plumavo
