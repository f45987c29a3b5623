// Posters, each a whole plumavo-render process, with its wall time, CPU time
// and peak memory:
//   Poster_c_4x             scene c of the render benchmarks at 5120 pixels a side
//   Poster_c_16x            the same at 20480
//   Poster_b_16x_detail4    scene b at 20480, detail 4
// and beside them the floor the PNG encoder sets: the pixels of Poster_c_16x
// (read back from a PPM made beforehand) encoded alone with the same
// encoder, timing the encoder only (PngEncoderAlone_c_16x).
// Run for example
//   bin/plumavo_bench_poster --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/render_scenes.h"
#include "media/image_stream.h"
#include "model/project_file.h"

// The process environment, handed unchanged to each spawned renderer.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using plumavo::scenes::Scene;

// The folder of the running executable, read through the /proc link; the renderer is looked for
// beside it.
fs::path BinDir() { return fs::canonical("/proc/self/exe").parent_path(); }
// Posters are large: the scratch folder is removed when the program ends.
struct Scratch {
  // One folder per process id, so two runs at the same time do not share files.
  fs::path dir = fs::temp_directory_path() / ("plumavo_bench_poster_" + std::to_string(getpid()));
  Scratch() { fs::create_directories(dir); }
  ~Scratch() { fs::remove_all(dir); }
};
// The static is built on first use; its destructor removes the folder and everything in it when
// the program exits.
const fs::path& ScratchDir() {
  static const Scratch scratch;
  return scratch.dir;
}

// Writes the scene's project only when the file is not there yet, so later calls reuse it. A
// failed save is only reported and the path is still returned; the renderer's failure then skips
// the benchmark.
std::string SceneFile(const Scene& s) {
  const fs::path file = ScratchDir() / (s.name + ".plv");
  if (!fs::exists(file) && plumavo::SaveProject(s.project, file.string()) != plumavo::kFileOk)
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
  return file.string();
}

struct ProcessRun {
  bool ok = false;
  double wall = 0, cpu = 0;  // seconds
  long peakKb = 0;
};

// Spawns args[0] with the full list as its argv, waits for it and collects its resource use. A
// failed spawn or wait returns ok false with zero times.
ProcessRun RunProcess(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // posix_spawn takes a null-terminated array; these pointers borrow the strings of args, which
  // live until this function returns.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ProcessRun r;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return r;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return r;
  // Wall time runs from before the spawn to after the wait, so the renderer's start-up and loading
  // count too.
  r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  r.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  // On Linux ru_maxrss is the child's peak resident size in kilobytes.
  r.peakKb = usage.ru_maxrss;
  // Only a normal exit with status 0 counts as success; a signal or a non-zero status is a
  // failure.
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return r;
}

std::vector<std::string> PosterCommand(const Scene& s, int32_t width, int32_t detail, const std::string& out) {
  return {(BinDir() / "plumavo-render").string(),
          "--loops",
          std::to_string(s.loops),
          "--width",
          std::to_string(width),
          "--detail",
          std::to_string(detail),
          SceneFile(s),
          out};
}

void Poster(benchmark::State& state, const Scene& s, int32_t width, int32_t detail) {
  const std::string out = (ScratchDir() / "poster.png").string();
  double cpu = 0;
  long peak = 0;
  for (auto _ : state) {
    const ProcessRun r = RunProcess(PosterCommand(s, width, detail, out));
    if (!r.ok) {
      state.SkipWithError("plumavo-render failed");
      return;
    }
    // Under manual time, the child's wall time is what the benchmark reports for the iteration.
    state.SetIterationTime(r.wall);
    cpu += r.cpu;
    peak = std::max(peak, r.peakKb);
  }
  // kAvgIterations divides the summed CPU seconds by the number of iterations.
  state.counters["cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
  // Peak over all iterations, converted from kilobytes to megabytes.
  state.counters["peak_rss_mb"] = double(peak) / 1024.0;
  state.counters["megapixels"] = double(width) * width / 1e6;
  fs::remove(out);
}

void PngEncoderAlone(benchmark::State& state, const Scene& s, int32_t width) {
  // The poster's pixels, made once, as raw rows to read back.
  const fs::path ppm = ScratchDir() / ("pixels-" + std::to_string(width) + ".ppm");
  // Renders the same poster into a PPM file only when none is there yet; later runs reuse it.
  if (!fs::exists(ppm) && !RunProcess(PosterCommand(s, width, 1, ppm.string())).ok) {
    state.SkipWithError("the pixels could not be made");
    return;
  }
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int32_t w = 0, h = 0, maxValue = 0;
  in >> magic >> w >> h >> maxValue;
  // The header is magic, width, height and maximum value; get() skips the single whitespace byte
  // before the raw rows.
  in.get();
  // Where the raw rows start, so each iteration can seek back to it.
  const std::streampos pixels = in.tellg();
  constexpr int32_t kBand = 256;
  // Bands of 256 rows keep the buffers small: for w = 20480, rgb is 20480 x 3 x 256 = 15728640
  // bytes, not the whole image.
  std::vector<uint8_t> rgb(size_t(w) * 3 * kBand);
  std::vector<plumavo::ArgbColor> band(size_t(w) * kBand);
  for (auto _ : state) {
    // clear() resets the end-of-file state left by the previous pass, which seekg needs.
    in.clear();
    in.seekg(pixels);
    std::string why;
    const std::string out = (ScratchDir() / "alone.png").string();
    double encoding = 0;
    // Adds only the time spent inside f to encoding, so reading and converting rows stay out of
    // the measurement.
    auto timed = [&](auto&& f) {
      const auto start = std::chrono::steady_clock::now();
      const bool ok = f();
      encoding += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      return ok;
    };
    auto writer = plumavo::OpenImageStream(out, plumavo::StreamFormat::Png, w, h, {}, why);
    for (int32_t y = 0; writer && y < h; y += kBand) {
      // The last band may be short. For h = 1000 the fourth band starts at 768 and has 232 rows.
      const int32_t n = std::min(kBand, h - y);
      in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(size_t(w) * 3 * size_t(n)));
      for (size_t i = 0; i < size_t(w) * size_t(n); ++i)
        band[i] = plumavo::Color32(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
      if (!timed([&] { return writer->WriteRows(band.data(), w, n); })) break;
    }
    if (!writer || !timed([&] { return writer->Finish(); })) {
      state.SkipWithError(("encoding failed: " + why).c_str());
      return;
    }
    // Reports only the encoder's time for this iteration.
    state.SetIterationTime(encoding);
    fs::remove(out);
  }
  state.counters["megapixels"] = double(w) * h / 1e6;
}

void Poster_c_4x(benchmark::State& state) { Poster(state, plumavo::scenes::SceneC(), 5120, 1); }
void Poster_c_16x(benchmark::State& state) { Poster(state, plumavo::scenes::SceneC(), 20480, 1); }
void Poster_b_16x_detail4(benchmark::State& state) { Poster(state, plumavo::scenes::SceneB(), 20480, 4); }
void PngEncoderAlone_c_16x(benchmark::State& state) { PngEncoderAlone(state, plumavo::scenes::SceneC(), 20480); }

BENCHMARK(Poster_c_4x)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(Poster_c_16x)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(PngEncoderAlone_c_16x)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(Poster_b_16x_detail4)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
