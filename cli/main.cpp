// plumavo-render: the program's headless front end. It loads a project and
// either describes it, saves it again, or composes its canvas, renders it as
// the program does and writes the picture, at the project's size or any
// larger one, a project or a batch of them at a time.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "canvas/canvas_style.h"
#include "media/image_decoder.h"  // LimitThisProcess
#include "media/image_file.h"
#include "media/image_stream.h"
#include "model/project_file.h"
#include "poster/brush_images.h"
#include "poster/poster_job.h"
#include "render/ifs/renderer.h"

namespace {

using namespace plumavo;

constexpr const char* kUsage =
    "usage: plumavo-render [--loops N] [--aliased] [--jpeg-quality Q] INPUT.plv [OUTPUT]\n"
    "       plumavo-render [SIZE OPTIONS] INPUT.plv OUTPUT.png|tif|jpg|ppm\n"
    "       plumavo-render [SIZE OPTIONS] --output-dir DIR [--format EXT] INPUT.plv...\n"
    "       plumavo-render --thumbnail SIZE INPUT.plv OUTPUT\n"
    "  without OUTPUT: describe the project\n"
    "  OUTPUT.plv: save the project again\n"
    "  OUTPUT.bmp|jpg|gif|png|tif|tga|ppm: render the picture and write it\n"
    "  --thumbnail SIZE: write the whole picture as a PNG, its longer side at most SIZE pixels\n"
    "size options (a larger picture, rendered in bands and written as it goes):\n"
    "  --scale S       every length S times (S from 1 on)\n"
    "  --width W       the scale that makes the picture W pixels wide\n"
    "  --height H      the scale that makes the picture H pixels high\n"
    "  --detail D      D*D times the loops, stamps S/D times their size (1 to S; 1 by default)\n"
    "  --dpi N         the print resolution written into the file\n"
    "  --memory MB     the most memory to use (1024 by default)\n"
    "  --band K/N      only band K of N of the picture's rows, as a file of its own\n"
    "  --estimate      print the size, memory, disk space and time, and render nothing\n"
    "  --output-dir D  render each INPUT into D, named after it, as --format EXT (png by default)\n"
    "  --help          show this text\n";

enum ExitCode { kOk = 0, kUsageError = 1, kLoadError = 2, kSaveError = 3, kImageError = 4 };

struct Options {
  int32_t Loops = kDefaultRenderingLoops;
  bool Antialiased = true;
  int32_t JpegQuality = 90;
  int32_t Thumbnail = 0;  // the longest side of a thumbnail; 0 for none
  const char* Input = nullptr;
  const char* Output = nullptr;
  // Larger pictures, in bands.
  bool Scaled = false;  // any size option given
  PosterSize Size;
  double Dpi = 0;
  uint64_t Memory = kDefaultPosterMemory;
  int32_t Band = 0, Bands = 1;
  bool Estimate = false;
  // Batches.
  std::string OutputDir;
  std::string Format = "png";
  std::vector<const char*> Inputs;
  bool Help = false;
};

bool ParseInt(const char* text, int32_t lo, int32_t hi, int32_t& out) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < lo || v > hi) return false;
  out = int32_t(v);
  return true;
}

bool ParseNumber(const char* text, double lo, double hi, double& out) {
  char* end = nullptr;
  const double v = std::strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

// "K/N" with 1 <= K <= N.
bool ParseBand(const char* text, int32_t& band, int32_t& bands) {
  const std::string_view t = text;
  const size_t slash = t.find('/');
  if (slash == std::string_view::npos) return false;
  const std::string k(t.substr(0, slash)), n(t.substr(slash + 1));
  return ParseInt(n.c_str(), 1, kMaxScaledSide, bands) && ParseInt(k.c_str(), 1, bands, band);
}

// One option with its value; false for a value out of range or an option
// the tool does not know.
bool ParseValueOption(std::string_view a, const char* value, Options& o) {
  const bool sizeOption =
      a == "--scale" || a == "--width" || a == "--height" || a == "--detail" || a == "--memory" || a == "--band";
  o.Scaled = o.Scaled || sizeOption;
  if (a == "--loops") return ParseInt(value, 1, kMaxRenderingLoops, o.Loops);
  if (a == "--thumbnail") return ParseInt(value, 1, 4096, o.Thumbnail);
  if (a == "--jpeg-quality") return ParseInt(value, 1, 100, o.JpegQuality);
  if (a == "--scale") return ParseNumber(value, 1.0, double(kMaxScaledSide), o.Size.Scale);
  if (a == "--width") return ParseInt(value, 1, kMaxScaledSide, o.Size.Width);
  if (a == "--height") return ParseInt(value, 1, kMaxScaledSide, o.Size.Height);
  if (a == "--detail") return ParseInt(value, 1, kMaxScaledSide, o.Size.Detail);
  if (a == "--dpi") return ParseNumber(value, 1.0, 65535.0, o.Dpi);
  if (a == "--band") return ParseBand(value, o.Band, o.Bands);
  if (a == "--memory") {
    int32_t mb = 0;
    const bool ok = ParseInt(value, int32_t(kMinPosterMemory >> 20), 1 << 24, mb);
    o.Memory = uint64_t(mb) << 20;
    return ok;
  }
  if (a == "--output-dir") {
    o.OutputDir = value;
    return true;
  }
  if (a == "--format") {
    o.Format = LowerExtension(std::string("x.") + value);
    return true;
  }
  return false;
}

bool ParseOptions(int argc, char** argv, Options& o) {
  std::vector<const char*> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      o.Help = true;
    } else if (a == "--aliased") {
      o.Antialiased = false;
    } else if (a == "--estimate") {
      o.Estimate = o.Scaled = true;
    } else if (!a.empty() && a[0] == '-') {
      // Every other option takes a value.
      if (i + 1 >= argc || !ParseValueOption(a, argv[i + 1], o)) return false;
      ++i;
    } else {
      positional.push_back(argv[i]);
    }
  }
  if (o.Help) return true;
  if (!o.OutputDir.empty()) {
    // A batch: every name is a project, and nothing else goes with it.
    o.Inputs = positional;
    return !o.Inputs.empty() && o.Thumbnail == 0 && o.Band == 0;
  }
  if (positional.empty() || positional.size() > 2) return false;
  o.Input = positional[0];
  o.Output = positional.size() > 1 ? positional[1] : nullptr;
  // A thumbnail or a larger picture needs somewhere to go.
  return (o.Thumbnail == 0 || o.Output != nullptr) && (!o.Scaled || o.Output != nullptr) &&
         (o.Thumbnail == 0 || !o.Scaled);
}

// The writer's flags for an extension, as the export dialog's filters give them.
int32_t ExportFlags(const std::string& ext, int32_t jpegQuality) {
  if (ext == "jpg" || ext == "jpeg" || ext == "jpe" || ext == "jif") return jpegQuality;
  if (ext == "gif") return kSaveQuantize;
  return 0;
}

// What one project gave: the exit code, and what went wrong for the user.
struct Outcome {
  int Code = kOk;
  std::string Message;
};

// The project's canvas and picture as the program makes them, and what the
// render used.
struct Picture {
  CanvasState Canvas;
  Bitmap32 Layer;
  RenderState State;
};

// Composes the canvas and renders the picture into layer, exactly as the
// program does. A texture that cannot be read leaves the plain canvas; the
// picture is still made, and the user learns why it looks different.
Outcome RenderPicture(Project& project, const Options& o, Picture& out) {
  const TextureLoadResult texture = out.Canvas.PrepareForProject(project);
  if (!texture.Ok() && !texture.Message.empty()) std::fprintf(stderr, "%s\n", texture.Message.c_str());
  if (!out.Canvas.ComposeCanvas(project, out.Layer)) return {kImageError, "Cannot write the image."};
  Renderer renderer;
  renderer.Preferences.RenderingLoops = o.Loops;
  renderer.Preferences.Antialiased = o.Antialiased;
  renderer.RenderImage(project, {out.Canvas.CanvasPicture, out.Canvas.CanvasColour}, out.Layer);
  out.State = RenderState::Of(renderer);
  return {};
}

Outcome RenderToImage(Project& project, const Options& o, const std::string& output) {
  Picture picture;
  if (Outcome r = RenderPicture(project, o, picture); r.Code != kOk) return r;
  if (!SaveImageFile(picture.Layer, output, ExportFlags(LowerExtension(output), o.JpegQuality)))
    return {kImageError, "Cannot write the image."};
  return {};
}

// Progress on a terminal, where a person watches: the share done, over and
// over on one line. Nothing in a log or a pipe.
PosterProgress TerminalProgress(const std::string& label) {
  if (::isatty(STDERR_FILENO) == 0) return {};
  auto shown = std::make_shared<int>(-1);
  return [label, shown](double done) {
    const int percent = int(done * 100);
    if (percent != *shown) {
      *shown = percent;
      std::fprintf(stderr, "\r%s: %d %%", label.c_str(), percent);
      if (percent >= 100) std::fputs("\r\033[K", stderr);
      std::fflush(stderr);
    }
    return true;
  };
}

// A picture larger than the project (or a band of one), rendered in bands
// and written as it goes.
Outcome RenderLargePicture(Project& project, const Options& o, const std::string& output) {
  std::string why;
  const PictureScale scale = ScaleFor(o.Size, project.Width, project.Height, why);
  if (!why.empty()) return {kImageError, why};
  const std::optional<StreamFormat> format = StreamFormatOf(LowerExtension(output));
  if (!format)
    return {kImageError, "Pictures larger than the project are written a band at a time, as PNG, TIFF, JPEG or PPM."};
  Picture picture;
  if (Outcome r = RenderPicture(project, o, picture); r.Code != kOk) return r;
  PosterRequest request;
  request.Scale = scale;
  request.Output = output;
  request.Format = *format;
  request.Options.JpegQuality = o.JpegQuality;
  request.Options.Dpi = o.Dpi;
  request.MemoryLimit = o.Memory;
  request.Band = o.Band;
  request.Bands = o.Bands;
  const PosterEstimate e = EstimatePoster(project, picture.Canvas, picture.State, request);
  if (o.Estimate) {
    std::printf("%dx%d rows=%d..%d bands=%d memory=%s disk=%s free=%s time=%s%s%s\n", e.Width, e.Height, e.FirstRow,
                e.FirstRow + e.Rows - 1, e.BandRows > 0 ? (e.Rows + e.BandRows - 1) / e.BandRows : 0,
                ReadableBytes(e.MemoryBytes).c_str(), ReadableBytes(e.DiskBytes).c_str(),
                e.FreeDiskKnown ? ReadableBytes(e.FreeDiskBytes).c_str() : "?", ReadableSeconds(e.Seconds).c_str(),
                e.Possible() ? "" : "\nrefused: ", e.Refusal.c_str());
    return e.Possible() ? Outcome{} : Outcome{kImageError, {}};
  }
  if (!e.Possible()) return {kImageError, e.Refusal};
  const PosterResult result =
      RenderPoster(project, picture.Canvas, picture.State, request, EnlargedBrush, TerminalProgress(output));
  if (result.Written) return {};
  return {kImageError, result.Error.empty() ? "Cannot write the image." : result.Error};
}

// Thumbnailers run on whatever lands in a download folder, unattended: the
// process gives up after a bounded amount of CPU time and memory instead of
// hanging or swapping (the image decoder child has limits of its own).
void LimitThumbnailProcess() { LimitThisProcess(20, int64_t(2) << 30); }

// The whole picture scaled down, never up, so that its longer side is at
// most `size`, written as PNG whatever the output's name.
Outcome RenderThumbnail(Project& project, const Options& o) {
  Picture picture;
  if (Outcome r = RenderPicture(project, o, picture); r.Code != kOk) return r;
  Bitmap32& layer = picture.Layer;
  const int32_t w = layer.Width(), h = layer.Height();
  const double scale = std::min(1.0, double(o.Thumbnail) / std::max(w, h));
  const int32_t tw = std::max(1, int32_t(std::lround(w * scale))), th = std::max(1, int32_t(std::lround(h * scale)));
  Bitmap32 thumb(tw, th);
  layer.DrawMode = DrawingMode::Opaque;
  layer.StretchFilter = ResizeFilter::Linear;
  thumb.Draw(thumb.BoundsRect(), layer.BoundsRect(), layer);
  thumb.ResetAlpha();
  if (!SaveImageFileAs(thumb, o.Output, "png", 0)) return {kImageError, "Cannot write the image."};
  return {};
}

const char* ModeName(ShapeMode m) { return m == ShapeMode::Affine ? "Affine" : "Projective"; }

Outcome LoadForRun(const char* input, Project& project) {
  const uint8_t loaded = LoadProject(project, input);
  if (loaded != kFileOk)
    return {kLoadError, loaded == kFileCannotOpen ? "Cannot open the project." : "Unexpected file format."};
  ResetProject(project, project.Width, project.Height, false, project.Mode);
  return {};
}

// One project, as the arguments say.
Outcome RunOne(const Options& o) {
  Project project;
  if (Outcome r = LoadForRun(o.Input, project); r.Code != kOk) return r;
  if (o.Thumbnail > 0) return RenderThumbnail(project, o);
  if (o.Output == nullptr) {
    std::printf("%s %dx%d vertices=%d shapes=%d selected=%d\n", ModeName(project.Mode), project.Width, project.Height,
                project.VertexCount, project.ShapeCount(), project.Selected());
    return {};
  }
  if (o.Scaled) return RenderLargePicture(project, o, o.Output);
  if (LowerExtension(o.Output) == "plv") {
    if (SaveProject(project, o.Output) != kFileOk) return {kSaveError, "Cannot save the project."};
    return {};
  }
  return RenderToImage(project, o, o.Output);
}

// Every project into the output folder, named after it: a line for each,
// going on after one that fails. The exit code is the first failure's.
int RunBatch(const Options& o) {
  int code = kOk;
  for (const char* input : o.Inputs) {
    const std::string output = o.OutputDir + "/" + std::filesystem::path(input).stem().string() + "." + o.Format;
    Project project;
    Outcome r = LoadForRun(input, project);
    if (r.Code == kOk) r = o.Scaled ? RenderLargePicture(project, o, output) : RenderToImage(project, o, output);
    if (r.Code == kOk)
      std::printf("%s: written %s\n", input, output.c_str());
    else
      std::printf("%s: failed: %s\n", input, r.Message.c_str());
    std::fflush(stdout);
    if (code == kOk) code = r.Code;
  }
  return code;
}

int Run(int argc, char** argv) {
  Options o;
  if (!ParseOptions(argc, argv, o)) {
    std::fputs(kUsage, stderr);
    return kUsageError;
  }
  if (o.Help) {
    std::fputs(kUsage, stdout);
    return kOk;
  }
  if (o.Thumbnail > 0) LimitThumbnailProcess();
  if (!o.OutputDir.empty()) return RunBatch(o);
  const Outcome r = RunOne(o);
  if (!r.Message.empty()) std::fprintf(stderr, "%s\n", r.Message.c_str());
  return r.Code;
}

}  // namespace

// The one boundary: whatever fails below ends the run with a message and a
// failure code, never with a picture reported as written.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("Not enough memory.\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "plumavo-render: %s\n", e.what());
  }
  return kImageError;
}
