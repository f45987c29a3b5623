// Replacing files: what survives the replacement (permissions, links) and
// what a failure leaves (nothing new).
#include "surface/atomic_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace plumavo {
namespace {

namespace fs = std::filesystem;

// Each test gets its own scratch folder under the system temp directory. The folder name joins the
// process id and the test name, so runs in parallel never share a folder. SetUp empties and
// recreates it, and TearDown removes it with everything inside.
class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A parameterised test's name holds a slash, which would make a folder
    // inside a folder that TearDown then leaves behind.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = fs::temp_directory_path() / ("plumavo-atomic-" + std::to_string(::getpid()) + "-" + name);
    // A folder left by an earlier crashed run with the same name is cleared first, so stray
    // entries cannot change what Entries counts.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Read(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  static mode_t Mode(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    // The mask keeps only the permission and special bits and drops the file-type bits, so a
    // regular file written with 0640 compares equal to 0640.
    return st.st_mode & 07777;
  }
  // Counts only the top-level entries of the scratch folder, which is how the tests notice a
  // temporary file left beside the target.
  size_t Entries() const { return size_t(std::distance(fs::directory_iterator(dir_), fs::directory_iterator())); }
  fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacedFileKeepsItsPermissionsAndNewOnesFollowTheUmask) {
  std::ofstream(Path("old.txt")) << "old";
  ::chmod(Path("old.txt").c_str(), 0640);
  // The umask is process-wide, so it is set just around the two writes and restored at once; a new
  // file then gets 0666 & ~027 = 0640.
  const mode_t saved = ::umask(027);
  EXPECT_EQ(WriteFileAtomically(Path("old.txt"), "new", 3), WriteResult::Written);
  EXPECT_EQ(WriteFileAtomically(Path("fresh.txt"), "fresh", 5), WriteResult::Written);
  ::umask(saved);
  EXPECT_EQ(Read(Path("old.txt")), "new");
  EXPECT_EQ(Mode(Path("old.txt")), mode_t(0640));
  EXPECT_EQ(Mode(Path("fresh.txt")), mode_t(0640)) << "0666 less the umask 027";
  EXPECT_EQ(Entries(), 2u) << "a temporary file was left";
}

TEST_F(AtomicFileTest, WritingThroughALinkReplacesItsTargetAndKeepsTheLink) {
  std::ofstream(Path("real.plv")) << "old";
  fs::create_symlink(Path("real.plv"), Path("link.plv"));
  EXPECT_EQ(WriteFileAtomically(Path("link.plv"), "new", 3), WriteResult::Written);
  EXPECT_TRUE(fs::is_symlink(Path("link.plv")));
  EXPECT_EQ(Read(Path("real.plv")), "new");
}

TEST_F(AtomicFileTest, MissingFolderIsReportedAndLeavesNothing) {
  EXPECT_EQ(WriteFileAtomically(Path("no/such/folder/file.txt"), "x", 1), WriteResult::CannotCreate);
  EXPECT_EQ(Entries(), 0u);
}

TEST_F(AtomicFileTest, AFolderInTheWayIsReportedAndTheTemporaryFileRemoved) {
  fs::create_directories(Path("taken/inside"));
  EXPECT_EQ(WriteFileAtomically(Path("taken"), "x", 1), WriteResult::CannotReplace);
  // The single entry is the folder "taken" itself; a temporary file left behind would make the
  // count 2.
  EXPECT_EQ(Entries(), 1u);
  EXPECT_TRUE(fs::is_directory(Path("taken/inside")));
}

}  // namespace
}  // namespace plumavo
