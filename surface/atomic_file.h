// Replacing a file without ever losing the old one: the new contents go to a
// temporary file beside the target, are flushed to the disk, and only then
// take the target's name. On any failure (a full disk, a missing folder, no
// permission) the old file is untouched and the temporary file is gone.
#pragma once

#include <cstddef>
#include <string>

namespace plumavo {

enum class WriteResult : unsigned char {
  Written,
  CannotCreate,   // no temporary file could be made in the target's folder
  CannotWrite,    // writing or flushing failed (the disk is full, an I/O error)
  CannotReplace,  // the finished file could not take the target's name
};

// A file written a piece at a time (an encoder's output as it comes) that
// takes its name only once Commit has flushed it to the disk. Until then, and
// when anything fails, the old file under that name stays as it was and the
// temporary file is removed, also when the object goes without a Commit.
class AtomicFile {
 public:
  explicit AtomicFile(const std::string& fileName);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // False once anything failed (then every later Write fails too).
  bool Ok() const { return failure_ == WriteResult::Written; }
  WriteResult Failure() const { return failure_; }
  // The temporary file, for writers that seek (-1 when it could not be made).
  int Descriptor() const { return fd_; }
  [[nodiscard]] bool Write(const void* data, size_t size);
  // For a writer that wrote through Descriptor() and failed.
  void Fail();
  // Flushes, closes and renames; Written only when all of it worked.
  [[nodiscard]] WriteResult Commit();
  // Removes the temporary file; the target stays as it was.
  void Abandon();

 private:
  std::string target_, temp_;
  int fd_ = -1;
  WriteResult failure_ = WriteResult::Written;
};

// Writes size bytes of data as fileName. A file that is replaced keeps its
// permissions; a new one gets the usual ones for the user's umask.
[[nodiscard]] WriteResult WriteFileAtomically(const std::string& fileName, const void* data, size_t size);

// Writes all n bytes to the file descriptor, going on after interrupted and
// partial writes; false on any error.
[[nodiscard]] bool WriteAllBytes(int fd, const void* data, size_t n);

// The folder of the running executable (resolved through /proc/self/exe),
// with a trailing slash; empty when it cannot be determined.
std::string ExecutableFolder();

// The folder part of a path ("." for a bare name).
std::string FolderOfPath(const std::string& path);

}  // namespace plumavo
