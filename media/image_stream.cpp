/*
 * Streams a picture row by row into PNG, TIFF, JPEG or PPM files, one ImageStreamWriter subclass
 * per format. OpenImageStream checks the sides against the format's limit, loads libtiff or
 * libjpeg for those formats, builds the writer and returns null with a reason when its constructor
 * recorded an error. The caller then passes rows top to bottom to WriteRows and calls Finish once.
 * Each writer turns rows into RGB bytes with ToRgb, encodes them and writes through an AtomicFile
 * whose finished file takes its name only at Commit in Finish. libpng and libjpeg errors come back
 * by longjmp to a setjmp in the running method, which records the message with Failed; after that
 * every call returns false.
 */
#include "media/image_stream.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <vector>

// The TIFF and JPEG libraries are loaded on first use (see library_loader.h);
// their headers give only the types and the functions' signatures.
#include <jpeglib.h>
#include <tiffio.h>

#include "media/library_loader.h"
#include "surface/atomic_file.h"

namespace plumavo {

namespace {

// The reach of classic TIFF's 32-bit file offsets; an estimated size at or above it makes
// TiffStream open a BigTIFF file instead.
constexpr uint64_t kFourGigabytes = uint64_t{1} << 32;
// What a writer collects before it goes to the disk: few large writes.
constexpr size_t kWriteBuffer = size_t{1} << 20;

// The encoders' output on its way to the atomic file, in large pieces.
class BufferedFile {
 public:
  // Reserving the whole buffer up front means collecting bytes never reallocates.
  explicit BufferedFile(const std::string& fileName) : file_(fileName) { buffer_.reserve(kWriteBuffer); }
  AtomicFile& File() { return file_; }
  // The buffer is written out before it would pass 1 MiB, so the file gets bytes in order: with
  // 900 KiB held and 200 KiB coming, the 900 KiB go first and the 200 KiB start a new buffer. A
  // piece of 1 MiB or more finds the buffer already emptied and goes straight to the file.
  bool Put(const void* data, size_t n) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (buffer_.size() + n > kWriteBuffer && !Flush()) return false;
    if (n >= kWriteBuffer) return file_.Write(p, n);
    buffer_.insert(buffer_.end(), p, p + n);
    return true;
  }
  // An empty buffer counts as success; the buffer is cleared even when the write fails, so the
  // same bytes are never written twice.
  bool Flush() {
    const bool ok = buffer_.empty() || file_.Write(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
  }
  // The reason a failed write gives, for the user.
  static std::string WriteFailure(WriteResult r) {
    // Written maps to an empty string, matching the rule that an empty Error() means no failure.
    switch (r) {
      case WriteResult::Written: return {};
      case WriteResult::CannotCreate: return "The file cannot be created there.";
      case WriteResult::CannotWrite: return "The file could not be written (is the disk full?).";
      case WriteResult::CannotReplace: return "The finished file could not take its name.";
    }
    // Reached only for a value outside the listed enumerators.
    return "The file could not be written.";
  }

 private:
  AtomicFile file_;
  std::vector<uint8_t> buffer_;
};

// A row of 0xAARRGGBB pixels as red, green and blue bytes.
void ToRgb(const ArgbColor* row, int32_t width, uint8_t* out) {
  for (int32_t x = 0; x < width; ++x, out += 3) {
    const ArgbColor c = row[x];
    out[0] = RedComponent(c);
    out[1] = GreenComponent(c);
    out[2] = BlueComponent(c);
  }
}

// ---------------------------------------------------------------- PNG

class PngStream final : public ImageStreamWriter {
 public:
  // The steps run in order: check that the atomic file opened, create libpng's structures with
  // this as the error pointer so OnError can find the object, then Start. Any failure is recorded
  // with Failed and leaves started_ false.
  PngStream(const std::string& fileName, int32_t width, int32_t height, const StreamOptions& options)
      : ImageStreamWriter(width, height), out_(fileName), row_(size_t(width) * 3) {
    if (!out_.File().Ok()) {
      Failed(BufferedFile::WriteFailure(out_.File().Failure()));
      return;
    }
    png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, &PngStream::OnError, &PngStream::OnWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    // info_ stays null when png_ could not be created, so this one test covers both allocations.
    if (info_ == nullptr) {
      Failed("Not enough memory for the PNG encoder.");
      return;
    }
    Start(options);
  }
  ~PngStream() override { png_destroy_write_struct(&png_, &info_); }
  PngStream(const PngStream&) = delete;
  PngStream& operator=(const PngStream&) = delete;

  bool Started() const { return started_; }

  bool WriteRows(const ArgbColor* rows, ptrdiff_t stride, int32_t n) override {
    // started_ is false when the constructor or Start failed, so the encoder is never fed after a
    // bad start.
    if (!started_ || !Error().empty()) return false;
    // libpng reports errors by jumping back here; nothing between holds a
    // resource of its own.
    if (setjmp(png_jmpbuf(png_)) != 0) return Failed(message_);  // NOLINT(cert-err52-cpp)
    for (int32_t r = 0; r < n; ++r) {
      // stride counts pixels, not bytes, since rows is an ArgbColor pointer: with stride 1024, row
      // 2 starts 2048 pixels in.
      ToRgb(rows + r * stride, Width(), row_.data());
      png_write_row(png_, row_.data());
    }
    return true;
  }

  // The trailer is written first, then the buffered bytes are flushed, and only then is the file
  // committed; committing before the flush would give the file a truncated picture.
  bool Finish() override {
    if (!started_ || !Error().empty()) return false;
    if (setjmp(png_jmpbuf(png_)) != 0) return Failed(message_);  // NOLINT(cert-err52-cpp)
    png_write_end(png_, info_);
    if (!out_.Flush()) return Failed(BufferedFile::WriteFailure(out_.File().Failure()));
    const WriteResult r = out_.File().Commit();
    // The reason is recorded only when Commit did not write the file.
    return r == WriteResult::Written || Failed(BufferedFile::WriteFailure(r));
  }

 private:
  // The setjmp sits here so a libpng error raised by the header calls lands in this frame;
  // started_ is set only after png_write_info succeeded.
  void Start(const StreamOptions& options) {
    if (setjmp(png_jmpbuf(png_)) != 0) {  // NOLINT(cert-err52-cpp)
      Failed(message_);
      return;
    }
    png_set_write_fn(png_, this, &PngStream::OnWrite, &PngStream::OnFlush);
    // 8-bit RGB without alpha or interlacing, the exact layout ToRgb produces for each row.
    png_set_IHDR(png_, info_, png_uint_32(Width()), png_uint_32(Height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (options.Dpi > 0) {
      // PNG stores pixels per metre: 300 dpi / 0.0254 = 11811.02, rounded to 11811.
      const auto perMetre = png_uint_32(std::lround(options.Dpi / 0.0254));
      png_set_pHYs(png_, info_, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    png_write_info(png_, info_);
    started_ = true;
  }

  // A failed write becomes a libpng error, so it reaches OnError and the setjmp of the running
  // method with the disk-full message.
  static void OnWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* self = static_cast<PngStream*>(png_get_io_ptr(png));
    if (!self->out_.Put(data, n)) png_error(png, "The file could not be written (is the disk full?).");
  }
  // Nothing to do here: BufferedFile holds the bytes until Finish flushes them.
  static void OnFlush(png_structp) {}
  // libpng requires that this never returns; the jump goes to the setjmp of whichever method is
  // running.
  [[noreturn]] static void OnError(png_structp png, png_const_charp message) {
    auto* self = static_cast<PngStream*>(png_get_error_ptr(png));
    self->message_ = message;
    png_longjmp(png, 1);
  }
  // Warnings are only printed; encoding goes on.
  static void OnWarning(png_structp, png_const_charp message) {
    std::fprintf(stderr, "plumavo: PNG encoder: %s\n", message);
  }

  BufferedFile out_;
  std::vector<uint8_t> row_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  // Kept as the reason when libpng jumps back without a message from OnError.
  std::string message_ = "The PNG encoder failed.";
  bool started_ = false;
};

// ---------------------------------------------------------------- TIFF

// clang-format off
#define PLUMAVO_TIFF_FUNCTIONS(X) \
  X(TIFFClientOpen)               \
  X(TIFFClose)                    \
  X(TIFFSetField)                 \
  X(TIFFWriteScanline)
// clang-format on

struct TiffLibrary {
// The argument is a function's name, declared here under that name.
#define PLUMAVO_TIFF_POINTER(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  // One function pointer per listed name, typed from the declaration in the library's header.
  PLUMAVO_TIFF_FUNCTIONS(PLUMAVO_TIFF_POINTER)
#undef PLUMAVO_TIFF_POINTER
};

// kNames and fill both expand the same list, so the i-th entry of found lands in the i-th pointer;
// the list order is what keeps names and pointers matched.
const TiffLibrary* LoadTiffLibrary(std::string* why) {
  static constexpr std::array<const char*, 1> kFiles = {"libtiff.so.6"};
  static constexpr const char* kNames[] = {
#define PLUMAVO_TIFF_NAME(name) #name,
      PLUMAVO_TIFF_FUNCTIONS(PLUMAVO_TIFF_NAME)
#undef PLUMAVO_TIFF_NAME
  };
  const auto fill = [](TiffLibrary& t, const std::vector<void*>& found) {
    size_t i = 0;
#define PLUMAVO_TIFF_SET(name) t.name = reinterpret_cast<decltype(t.name)>(found[i++]);
    PLUMAVO_TIFF_FUNCTIONS(PLUMAVO_TIFF_SET)
#undef PLUMAVO_TIFF_SET
  };
  return LoadFunctionTable<TiffLibrary>("The TIFF library", kFiles, kNames, fill, why);
}

// Writes through the atomic file's descriptor with pread and pwrite at its own offset instead of
// through BufferedFile, because libtiff seeks and reads back while writing.
class TiffStream final : public ImageStreamWriter {
 public:
  TiffStream(const TiffLibrary& lib, const std::string& fileName, int32_t width, int32_t height,
             const StreamOptions& options)
      : ImageStreamWriter(width, height), lib_(lib), file_(fileName), row_(size_t(width) * 3) {
    if (!file_.Ok()) {
      Failed(BufferedFile::WriteFailure(file_.Failure()));
      return;
    }
    // Deflate seldom makes a strip larger than its pixels, so the raw size
    // tells whether the offsets need BigTIFF's 64 bits.
    const bool big = StreamFileBytesAtMost(StreamFormat::Tiff, width, height) >= kFourGigabytes;
    // Mode "w8" makes a BigTIFF file, "w" a classic one; libtiff hands this object to every
    // callback as its handle.
    tiff_ = lib_.TIFFClientOpen(fileName.c_str(), big ? "w8" : "w", this, &TiffStream::OnRead, &TiffStream::OnWrite,
                                &TiffStream::OnSeek, &TiffStream::OnClose, &TiffStream::OnSize, &TiffStream::OnMap,
                                &TiffStream::OnUnmap);
    if (tiff_ == nullptr) {
      Failed("The TIFF encoder could not start.");
      return;
    }
    // Strips of about 256 KiB of raw pixels: width 1000 has 3000-byte rows, giving 262144 / 3000 =
    // 87 rows per strip; at width 65535 a row is already 196605 bytes, and the max keeps at least
    // one row.
    const uint32_t rowsPerStrip = uint32_t(std::max<int64_t>(1, (int64_t{256} << 10) / (int64_t(width) * 3)));
    // Every tag must take (result 1) before the first scanline; deflate with the horizontal
    // predictor is used for every file.
    bool ok = lib_.TIFFSetField(tiff_, TIFFTAG_IMAGEWIDTH, uint32_t(width)) == 1 &&
              lib_.TIFFSetField(tiff_, TIFFTAG_IMAGELENGTH, uint32_t(height)) == 1 &&
              lib_.TIFFSetField(tiff_, TIFFTAG_BITSPERSAMPLE, 8) == 1 &&
              lib_.TIFFSetField(tiff_, TIFFTAG_SAMPLESPERPIXEL, 3) == 1 &&
              lib_.TIFFSetField(tiff_, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) == 1 &&
              lib_.TIFFSetField(tiff_, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1 &&
              lib_.TIFFSetField(tiff_, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) == 1 &&
              lib_.TIFFSetField(tiff_, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) == 1 &&
              lib_.TIFFSetField(tiff_, TIFFTAG_ROWSPERSTRIP, rowsPerStrip) == 1;
    if (ok && options.Dpi > 0)
      ok = lib_.TIFFSetField(tiff_, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == 1 &&
           lib_.TIFFSetField(tiff_, TIFFTAG_XRESOLUTION, options.Dpi) == 1 &&
           lib_.TIFFSetField(tiff_, TIFFTAG_YRESOLUTION, options.Dpi) == 1;
    if (!ok) Failed("The TIFF encoder refused the picture's size.");
  }
  ~TiffStream() override {
    if (tiff_ != nullptr) lib_.TIFFClose(tiff_);
  }
  TiffStream(const TiffStream&) = delete;
  TiffStream& operator=(const TiffStream&) = delete;

  bool WriteRows(const ArgbColor* rows, ptrdiff_t stride, int32_t n) override {
    if (tiff_ == nullptr || !Error().empty()) return false;
    // row_index_ carries on across calls, so scanlines are numbered from the picture's top however
    // the rows are split.
    for (int32_t r = 0; r < n; ++r, ++row_index_) {
      ToRgb(rows + r * stride, Width(), row_.data());
      // Sample 0 is the only plane, since the layout is contiguous RGB.
      if (lib_.TIFFWriteScanline(tiff_, row_.data(), row_index_, 0) != 1) return Failed(WriteError());
    }
    return true;
  }

  // tiff_ is cleared after closing so the destructor does not close it again and later calls
  // return false.
  bool Finish() override {
    if (tiff_ == nullptr || !Error().empty()) return false;
    // Closing writes the last strip and the directory; whether that worked
    // shows in the file's state, not in a result.
    lib_.TIFFClose(tiff_);
    tiff_ = nullptr;
    // OnWrite marks the file failed on any write error, including those during the close.
    if (!file_.Ok()) return Failed(WriteError());
    const WriteResult r = file_.Commit();
    return r == WriteResult::Written || Failed(BufferedFile::WriteFailure(r));
  }

 private:
  // Tells a disk failure, which the file records, from one inside the encoder.
  std::string WriteError() const {
    return file_.Ok() ? "The TIFF encoder failed." : BufferedFile::WriteFailure(file_.Failure());
  }

  static TiffStream& Self(thandle_t h) { return *static_cast<TiffStream*>(h); }
  // pread leaves the descriptor's own position alone; offset_ moves only by the bytes read, so -1
  // or 0 leave it unchanged.
  static tmsize_t OnRead(thandle_t h, void* data, tmsize_t n) {
    const ssize_t r = ::pread(Self(h).file_.Descriptor(), data, size_t(n), off_t(Self(h).offset_));
    if (r > 0) Self(h).offset_ += uint64_t(r);
    return r;
  }
  // Short writes are retried until all n bytes are out; a zero or negative result marks the file
  // failed and gives libtiff -1.
  static tmsize_t OnWrite(thandle_t h, void* data, tmsize_t n) {
    TiffStream& self = Self(h);
    const auto* p = static_cast<const char*>(data);
    for (tmsize_t left = n; left > 0;) {
      const ssize_t w = ::pwrite(self.file_.Descriptor(), p, size_t(left), off_t(self.offset_));
      if (w <= 0) {
        self.file_.Fail();
        return -1;
      }
      p += w;
      left -= w;
      self.offset_ += uint64_t(w);
    }
    return n;
  }
  // Any whence other than SEEK_SET or SEEK_CUR counts from the file's current size.
  static toff_t OnSeek(thandle_t h, toff_t offset, int whence) {
    TiffStream& self = Self(h);
    if (whence == SEEK_SET)
      self.offset_ = offset;
    else if (whence == SEEK_CUR)
      self.offset_ += offset;
    else
      self.offset_ = OnSize(h) + offset;
    return self.offset_;
  }
  static int OnClose(thandle_t) { return 0; }  // the atomic file closes itself
  // A failed fstat reports size 0.
  static toff_t OnSize(thandle_t h) {
    struct stat st {};
    return ::fstat(Self(h).file_.Descriptor(), &st) == 0 ? toff_t(st.st_size) : 0;
  }
  // Returning 0 reports that no mapping was made.
  static int OnMap(thandle_t, void**, toff_t*) { return 0; }
  static void OnUnmap(thandle_t, void*, toff_t) {}

  const TiffLibrary& lib_;
  AtomicFile file_;
  std::vector<uint8_t> row_;
  TIFF* tiff_ = nullptr;
  // The file position shared by the read, write and seek callbacks.
  uint64_t offset_ = 0;
  uint32_t row_index_ = 0;
};

// ---------------------------------------------------------------- JPEG

// clang-format off
#define PLUMAVO_JPEG_FUNCTIONS(X) \
  X(jpeg_std_error)               \
  X(jpeg_CreateCompress)          \
  X(jpeg_set_defaults)            \
  X(jpeg_set_quality)             \
  X(jpeg_start_compress)          \
  X(jpeg_write_scanlines)         \
  X(jpeg_finish_compress)         \
  X(jpeg_destroy_compress)
// clang-format on

struct JpegLibrary {
// The argument is a function's name, declared here under that name.
#define PLUMAVO_JPEG_POINTER(name) decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  PLUMAVO_JPEG_FUNCTIONS(PLUMAVO_JPEG_POINTER)
#undef PLUMAVO_JPEG_POINTER
};

// Built the same way as LoadTiffLibrary, from the same list for names and pointers.
const JpegLibrary* LoadJpegLibrary(std::string* why) {
  static constexpr std::array<const char*, 1> kFiles = {"libjpeg.so.62"};
  static constexpr const char* kNames[] = {
#define PLUMAVO_JPEG_NAME(name) #name,
      PLUMAVO_JPEG_FUNCTIONS(PLUMAVO_JPEG_NAME)
#undef PLUMAVO_JPEG_NAME
  };
  const auto fill = [](JpegLibrary& t, const std::vector<void*>& found) {
    size_t i = 0;
#define PLUMAVO_JPEG_SET(name) t.name = reinterpret_cast<decltype(t.name)>(found[i++]);
    PLUMAVO_JPEG_FUNCTIONS(PLUMAVO_JPEG_SET)
#undef PLUMAVO_JPEG_SET
  };
  return LoadFunctionTable<JpegLibrary>("The JPEG library", kFiles, kNames, fill, why);
}

// Compressed bytes go into chunk_, 1 MiB, which moves to BufferedFile when full and for the last
// time when compression ends.
class JpegStream final : public ImageStreamWriter {
 public:
  JpegStream(const JpegLibrary& lib, const std::string& fileName, int32_t width, int32_t height,
             const StreamOptions& options)
      : ImageStreamWriter(width, height), lib_(lib), out_(fileName), row_(size_t(width) * 3), chunk_(kWriteBuffer) {
    if (!out_.File().Ok()) {
      Failed(BufferedFile::WriteFailure(out_.File().Failure()));
      return;
    }
    // The error manager is in place before jpeg_CreateCompress runs, with fatal errors turned into
    // a jump back and messages sent to stderr.
    info_.err = lib_.jpeg_std_error(&errors_.pub);
    errors_.pub.error_exit = &JpegStream::OnError;
    errors_.pub.output_message = &JpegStream::OnMessage;
    Start(options);
  }
  ~JpegStream() override {
    // created_ guards the destroy call, since a failure in the constructor can leave the
    // compressor never created.
    if (created_) lib_.jpeg_destroy_compress(&info_);
  }
  JpegStream(const JpegStream&) = delete;
  JpegStream& operator=(const JpegStream&) = delete;

  bool WriteRows(const ArgbColor* rows, ptrdiff_t stride, int32_t n) override {
    if (!started_ || !Error().empty()) return false;
    if (setjmp(errors_.jump) != 0) return Failed(errors_.message);  // NOLINT(cert-err52-cpp)
    for (int32_t r = 0; r < n; ++r) {
      ToRgb(rows + r * stride, Width(), row_.data());
      JSAMPROW line = row_.data();
      // One scanline per call, reusing row_ for every row.
      lib_.jpeg_write_scanlines(&info_, &line, 1);
    }
    return true;
  }

  bool Finish() override {
    if (!started_ || !Error().empty()) return false;
    if (setjmp(errors_.jump) != 0) return Failed(errors_.message);  // NOLINT(cert-err52-cpp)
    // jpeg_finish_compress calls OnTerm, which hands the last part of chunk_ to BufferedFile; the
    // flush and commit must follow in that order.
    lib_.jpeg_finish_compress(&info_);
    if (!out_.Flush()) return Failed(BufferedFile::WriteFailure(out_.File().Failure()));
    const WriteResult r = out_.File().Commit();
    return r == WriteResult::Written || Failed(BufferedFile::WriteFailure(r));
  }

 private:
  // pub comes first, so the error-manager pointer libjpeg keeps in info->err can be cast back to
  // Errors in OnError.
  struct Errors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
  };

  // Colour space and component count are set before jpeg_set_defaults, which reads them; quality
  // and density follow, and started_ is set only once jpeg_start_compress returned.
  void Start(const StreamOptions& options) {
    if (setjmp(errors_.jump) != 0) {  // NOLINT(cert-err52-cpp)
      Failed(errors_.message);
      return;
    }
    lib_.jpeg_CreateCompress(&info_, JPEG_LIB_VERSION, sizeof info_);
    created_ = true;
    destination_.init_destination = &JpegStream::OnInit;
    destination_.empty_output_buffer = &JpegStream::OnFull;
    destination_.term_destination = &JpegStream::OnTerm;
    info_.dest = &destination_;
    info_.client_data = this;
    info_.image_width = JDIMENSION(Width());
    info_.image_height = JDIMENSION(Height());
    info_.input_components = 3;
    info_.in_color_space = JCS_RGB;
    lib_.jpeg_set_defaults(&info_);
    // Quality 0 becomes 1 and 150 becomes 100; TRUE keeps the quantisation tables baseline.
    lib_.jpeg_set_quality(&info_, std::clamp(options.JpegQuality, 1, 100), TRUE);
    if (options.Dpi > 0) {
      info_.density_unit = 1;  // dots per inch
      // The density fields hold 16 bits: 300.4 dpi is stored as 300, and anything above 65535 as
      // 65535.
      info_.X_density = info_.Y_density = UINT16(std::clamp(std::lround(options.Dpi), 1L, 65535L));
    }
    lib_.jpeg_start_compress(&info_, TRUE);
    started_ = true;
  }

  static JpegStream& Self(j_compress_ptr info) { return *static_cast<JpegStream*>(info->client_data); }
  // The whole chunk is offered to libjpeg again each time.
  static void OnInit(j_compress_ptr info) {
    JpegStream& self = Self(info);
    self.destination_.next_output_byte = self.chunk_.data();
    self.destination_.free_in_buffer = self.chunk_.size();
  }
  // libjpeg calls this when chunk_ is full, and the whole chunk is written whatever free_in_buffer
  // says; a failed write jumps to the running method's setjmp with the disk-full message.
  static boolean OnFull(j_compress_ptr info) {
    JpegStream& self = Self(info);
    if (!self.out_.Put(self.chunk_.data(), self.chunk_.size())) {
      std::snprintf(self.errors_.message, sizeof self.errors_.message, "%s",
                    "The file could not be written (is the disk full?).");
      std::longjmp(self.errors_.jump, 1);  // NOLINT(cert-err52-cpp)
    }
    OnInit(info);
    return TRUE;
  }
  // Only the used bytes are written: the chunk's size minus what is still free.
  static void OnTerm(j_compress_ptr info) {
    JpegStream& self = Self(info);
    const size_t used = self.chunk_.size() - self.destination_.free_in_buffer;
    if (!self.out_.Put(self.chunk_.data(), used)) {
      std::snprintf(self.errors_.message, sizeof self.errors_.message, "%s",
                    "The file could not be written (is the disk full?).");
      std::longjmp(self.errors_.jump, 1);  // NOLINT(cert-err52-cpp)
    }
  }
  // Formats libjpeg's message into errors_.message before jumping back, so Failed can report it.
  [[noreturn]] static void OnError(j_common_ptr info) {
    auto* errors = reinterpret_cast<Errors*>(info->err);
    errors->pub.format_message(info, errors->message);
    std::longjmp(errors->jump, 1);  // NOLINT(cert-err52-cpp)
  }
  // Non-fatal messages are only printed.
  static void OnMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    info->err->format_message(info, text);
    std::fprintf(stderr, "plumavo: JPEG encoder: %s\n", text);
  }

  const JpegLibrary& lib_;
  BufferedFile out_;
  std::vector<uint8_t> row_, chunk_;
  jpeg_compress_struct info_{};
  jpeg_destination_mgr destination_{};
  Errors errors_{};
  bool created_ = false, started_ = false;
};

// ---------------------------------------------------------------- PPM

class PpmStream final : public ImageStreamWriter {
 public:
  // The header of a 640 x 480 picture reads "P6\n640 480\n255\n"; binary RGB rows follow it with
  // no padding.
  PpmStream(const std::string& fileName, int32_t width, int32_t height)
      : ImageStreamWriter(width, height), out_(fileName), row_(size_t(width) * 3) {
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    if (!out_.File().Ok() || !out_.Put(header.data(), header.size()))
      Failed(BufferedFile::WriteFailure(out_.File().Failure()));
  }
  bool WriteRows(const ArgbColor* rows, ptrdiff_t stride, int32_t n) override {
    if (!Error().empty()) return false;
    for (int32_t r = 0; r < n; ++r) {
      ToRgb(rows + r * stride, Width(), row_.data());
      // Each row is width * 3 bytes, with no separators between rows.
      if (!out_.Put(row_.data(), row_.size())) return Failed(BufferedFile::WriteFailure(out_.File().Failure()));
    }
    return true;
  }
  bool Finish() override {
    if (!Error().empty()) return false;
    if (!out_.Flush()) return Failed(BufferedFile::WriteFailure(out_.File().Failure()));
    const WriteResult r = out_.File().Commit();
    return r == WriteResult::Written || Failed(BufferedFile::WriteFailure(r));
  }

 private:
  BufferedFile out_;
  std::vector<uint8_t> row_;
};

}  // namespace

// 65500 is libjpeg's largest side; the other formats store a side in 16 bits or more and are
// capped at 65535.
int32_t MaxStreamSide(StreamFormat format) { return format == StreamFormat::Jpeg ? 65500 : 65535; }

// The comparison is exact and case-sensitive: "PNG" or ".png" gives no format.
std::optional<StreamFormat> StreamFormatOf(const std::string& extension) {
  if (extension == "png") return StreamFormat::Png;
  if (extension == "tif" || extension == "tiff") return StreamFormat::Tiff;
  if (extension == "jpg" || extension == "jpeg" || extension == "jpe" || extension == "jif") return StreamFormat::Jpeg;
  if (extension == "ppm") return StreamFormat::Ppm;
  return std::nullopt;
}

const char* StreamExtension(StreamFormat format) {
  switch (format) {
    case StreamFormat::Png: return "png";
    case StreamFormat::Tiff: return "tif";
    case StreamFormat::Jpeg: return "jpg";
    case StreamFormat::Ppm: return "ppm";
  }
  // Reached only for a value outside the listed enumerators.
  return "png";
}

// Example for 1000 x 1000: raw is 3,000,000 and tables 65,536 + 16,000 = 81,536, so PNG or TIFF
// give 3,000,000 + 11,718 + 81,536 = 3,093,254, JPEG 1,581,536 and PPM 3,000,032. A negative side
// counts as 0.
uint64_t StreamFileBytesAtMost(StreamFormat format, int32_t width, int32_t height) {
  const uint64_t raw = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * 3;
  // The deflate streams of PNG and TIFF grow incompressible data by a few
  // bytes in every 16 K, and each row or strip adds its own few bytes.
  const uint64_t tables = uint64_t{64} * 1024 + uint64_t(std::max(height, 0)) * 16;
  switch (format) {
    case StreamFormat::Jpeg: return raw / 2 + tables;  // 4:2:0 at quality 100 stays well below
    case StreamFormat::Ppm: return raw + 32;
    case StreamFormat::Png:
    case StreamFormat::Tiff: return raw + raw / 256 + tables;
  }
  return raw + tables;
}

std::unique_ptr<ImageStreamWriter> OpenImageStream(const std::string& fileName, StreamFormat format, int32_t width,
                                                   int32_t height, const StreamOptions& options, std::string& why) {
  // A JPEG 65501 pixels wide is refused here, before any file is created.
  if (width < 1 || height < 1 || width > MaxStreamSide(format) || height > MaxStreamSide(format)) {
    why = "The picture is too large for this file type (at most " + std::to_string(MaxStreamSide(format)) +
          " pixels a side).";
    return nullptr;
  }
  std::unique_ptr<ImageStreamWriter> writer;
  switch (format) {
    case StreamFormat::Png: writer = std::make_unique<PngStream>(fileName, width, height, options); break;
    case StreamFormat::Ppm: writer = std::make_unique<PpmStream>(fileName, width, height); break;
    case StreamFormat::Tiff: {
      // A null library means the loader could not provide it; why was handed to it for the reason.
      const TiffLibrary* lib = LoadTiffLibrary(&why);
      if (lib == nullptr) return nullptr;
      writer = std::make_unique<TiffStream>(*lib, fileName, width, height, options);
      break;
    }
    case StreamFormat::Jpeg: {
      const JpegLibrary* lib = LoadJpegLibrary(&why);
      if (lib == nullptr) return nullptr;
      writer = std::make_unique<JpegStream>(*lib, fileName, width, height, options);
      break;
    }
  }
  // Constructors report failure through Error() rather than by throwing, so it is checked here and
  // the half-built writer is dropped.
  if (!writer->Error().empty()) {
    why = writer->Error();
    return nullptr;
  }
  return writer;
}

}  // namespace plumavo
