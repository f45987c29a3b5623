#include "poster/brush_images.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "media/resample.h"
#include "render/brushes/brush_library.h"
#include "render/brushes/brush_tables.h"
#include "surface/atomic_file.h"

extern char** environ;

namespace plumavo {

namespace {

// The largest side plumavo-brushes draws; larger frames are enlarged from
// those.
constexpr int32_t kLargestDrawnSide = 2048;
// Raised whenever the generator's drawings change, so that frames drawn by
// an older one are drawn again rather than taken from the cache.
constexpr int kDrawingVersion = 1;
// What plumavo-brushes answers when the colour emoji font is missing.
constexpr int kNoEmojiFontExit = 3;
constexpr uint32_t kFramesMagic = 0x46424C50u;  // "PLBF"

// Frames written by plumavo-brushes: a header and the pixels, as many as the
// brush has frames of that side, or nothing.
bool ReadFrames(const std::string& path, int32_t side, int32_t frames, Bitmap32& out) {
  std::ifstream in(path, std::ios::binary);
  uint32_t header[3] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return false;
  if (header[0] != kFramesMagic || header[1] != uint32_t(side) || header[2] != uint32_t(frames)) return false;
  Bitmap32 frames32(side, side * frames);
  const auto bytes = std::streamsize(size_t(side) * size_t(side) * size_t(frames) * sizeof(ArgbColor));
  if (!in.read(reinterpret_cast<char*>(frames32.Bits()), bytes) || in.peek() != std::char_traits<char>::eof())
    return false;
  out = std::move(frames32);
  return true;
}

// Runs the painter for one brush into `path`; its exit status, or -1 when it
// could not be started or did not end normally. Its messages are Qt's chatter
// about the display it does not use, so they go nowhere.
int RunPainter(const std::string& painter, int32_t brush, int32_t side, const std::string& path) {
  const std::string b = std::to_string(brush), s = std::to_string(side);
  std::vector<char*> argv = {const_cast<char*>(painter.c_str()), const_cast<char*>("--frames"),
                             const_cast<char*>(b.c_str()),       const_cast<char*>(s.c_str()),
                             const_cast<char*>(path.c_str()),    nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawn(&pid, painter.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The brush drawn at `side` by the painter, from the cache when it was drawn
// before. False when it cannot be drawn here.
bool DrawnFrames(int32_t brush, int32_t side, int32_t frames, Bitmap32& out) {
  const std::string painter = BrushPainterPath();
  if (painter.empty()) return false;
  const std::filesystem::path folder = std::filesystem::path(BrushCacheFolder()) / std::to_string(kDrawingVersion);
  const std::string cached = (folder / (std::to_string(brush) + "-" + std::to_string(side) + ".frames")).string();
  if (ReadFrames(cached, side, frames, out)) return true;
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Drawn beside its place and renamed, so that another program drawing the
  // same brush, or one reading it, never sees half a file.
  const std::string drawing = cached + ".drawing-" + std::to_string(::getpid());
  const int status = RunPainter(painter, brush, side, ec ? std::string("/dev/null") : drawing);
  const bool drawn = status == 0 && ReadFrames(drawing, side, frames, out);
  if (drawn) std::filesystem::rename(drawing, cached, ec);
  std::filesystem::remove(drawing, ec);
  if (!drawn)
    std::fprintf(stderr, "plumavo: brush %d could not be drawn at %d pixels (%s); it is enlarged instead\n", brush,
                 side,
                 status == kNoEmojiFontExit ? "the colour emoji font is missing"
                 : status < 0               ? "the brush painter did not run"
                                            : "the brush painter failed");
  return drawn;
}

}  // namespace

std::string BrushPainterPath() {
  if (const char* env = std::getenv("PLUMAVO_BRUSH_PAINTER"); env != nullptr) return env;
  const std::string folder = ExecutableFolder();
  if (folder.empty()) return {};
  std::error_code ec;
  for (const std::string& candidate : {folder + "plumavo-brushes", folder + "../libexec/plumavo/plumavo-brushes"})
    if (std::filesystem::exists(candidate, ec)) return candidate;
  return {};
}

std::string BrushCacheFolder() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && *xdg == '/')
    return std::string(xdg) + "/plumavo/brushes";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr && *home != '\0' ? home : "/tmp") + "/.cache/plumavo/brushes";
}

namespace {

// Each square frame of `frames` (stacked top to bottom) enlarged to side x
// side with the Lanczos filter, alpha and all.
Bitmap32 ResampleFrames(const Bitmap32& frames, int32_t side) {
  const int32_t w = frames.Width();
  if (w <= 0 || frames.Height() < w) return {};
  const int32_t count = frames.Height() / w;
  Bitmap32 out(side, side * count), frame(w, w), big;
  for (int32_t f = 0; f < count; ++f) {
    for (int32_t y = 0; y < w; ++y) std::copy_n(frames.ScanLine(f * w + y), w, frame.ScanLine(y));
    if (!ResampleImage(frame, side, side, ResampleAlpha::Straight, big)) return {};
    for (int32_t y = 0; y < side; ++y) std::copy_n(big.ScanLine(y), side, out.ScanLine(f * side + y));
  }
  return out;
}

}  // namespace

Bitmap32 ResampledBrush(int32_t brush, int32_t side) {
  if (!IsImageBrush(brush) || side < 1) return {};
  return ResampleFrames(BrushList()[brush + 1], side);
}

Bitmap32 EnlargedBrush(int32_t brush, int32_t side) {
  if (!IsImageBrush(brush) || side < 1) return {};
  const Bitmap32& own = BrushList()[brush + 1];
  if (own.Width() <= 0) return {};
  const int32_t frames = own.Height() / own.Width();
  const int32_t drawnSide = std::min(side, kLargestDrawnSide);
  Bitmap32 drawn;
  if (!DrawnFrames(brush, drawnSide, frames, drawn)) return ResampledBrush(brush, side);
  // Beyond the painter's largest side, its frames are enlarged the rest of
  // the way.
  return drawnSide == side ? drawn : ResampleFrames(drawn, side);
}

}  // namespace plumavo
