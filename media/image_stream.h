// Image files written a band of rows at a time, so that a picture far larger
// than memory goes to the disk without ever being whole: PNG through libpng,
// TIFF through libtiff (BigTIFF once the file may pass 4 GB), JPEG through
// libjpeg-turbo, and the plain PPM. The file takes its name only when it is
// finished; a failed or abandoned one leaves no file and the old one as it was.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "surface/bitmap32.h"

namespace plumavo {

enum class StreamFormat : uint8_t { Png, Tiff, Jpeg, Ppm };

// The largest side each format takes.
int32_t MaxStreamSide(StreamFormat format);
// The format an extension names ("png", "tif", "tiff", "jpg", "jpeg", "ppm");
// nullopt for the others, which need the whole picture.
std::optional<StreamFormat> StreamFormatOf(const std::string& extension);
// The usual extension of a format, without its dot.
const char* StreamExtension(StreamFormat format);

struct StreamOptions {
  int32_t JpegQuality = 90;
  // Pixels per inch written into the file, so that it prints at the size it
  // was made for; 0 for none.
  double Dpi = 0;
};

// What a file of that size may take on the disk at most (what it takes
// uncompressed, with room for the format's own tables).
uint64_t StreamFileBytesAtMost(StreamFormat format, int32_t width, int32_t height);

class ImageStreamWriter {
 public:
  virtual ~ImageStreamWriter() = default;
  // The next n rows, top to bottom: n rows of Width() pixels from `rows` on,
  // `stride` pixels apart. Alpha is not written.
  [[nodiscard]] virtual bool WriteRows(const ArgbColor* rows, ptrdiff_t stride, int32_t n) = 0;
  // After the last row: finishes the file and gives it its name.
  [[nodiscard]] virtual bool Finish() = 0;
  // Why the last call failed.
  const std::string& Error() const { return error_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

 protected:
  ImageStreamWriter(int32_t width, int32_t height) : width_(width), height_(height) {}
  bool Failed(std::string why) {
    if (error_.empty()) error_ = std::move(why);
    return false;
  }

 private:
  std::string error_;
  int32_t width_, height_;
};

// A writer for fileName, or nullptr with the reason in `why` (the library is
// missing, the size is too large for the format, no file can be made there).
std::unique_ptr<ImageStreamWriter> OpenImageStream(const std::string& fileName, StreamFormat format, int32_t width,
                                                   int32_t height, const StreamOptions& options, std::string& why);

}  // namespace plumavo
