// The capture tool's PNG encoding of one 1280 x 720 frame: the tool's
// encoder (capture_png_write: stb_image_write's filters, zlib's deflate)
// against stb_image_write's own deflate, which the tool used before, on
// the games' frames in docs/images (decoded once). Reports the bytes per
// frame with the time.
//
// usage: capture_png_bench [--benchmark_...] (from the repository's root,
// or with HALVOK_SOURCE_DIR set)
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "tools/capture/capture_png.h"

struct Frame {
  std::vector<uint8_t> rgb;
  int w, h;
};

static const char* const FRAMES[] = {"reef_title",   "reef_round_danger", "reef_won",
                                     "flight_title", "flight_pad_rings",  "flight_won"};
static const int FRAME_COUNT = sizeof FRAMES / sizeof FRAMES[0];

static const Frame& frame(int i) {
  static Frame frames[FRAME_COUNT];
  Frame& f = frames[i];
  if (f.rgb.empty()) {
    const char* root = std::getenv("HALVOK_SOURCE_DIR");
    const std::string path =
        std::string(root != nullptr ? root : ".") + "/docs/images/" + FRAMES[i] + ".png";
    int n = 0;
    uint8_t* data = stbi_load(path.c_str(), &f.w, &f.h, &n, 3);
    if (data == nullptr) {
      std::fprintf(stderr, "capture_png_bench: cannot read %s\n", path.c_str());
      std::exit(2);
    }
    f.rgb.assign(data, data + (size_t)f.w * (size_t)f.h * 3);
    stbi_image_free(data);
  }
  return f;
}

static void count_bytes(void* context, void* data, int size) {
  (void)data;
  *static_cast<long long*>(context) += size;
}

static void report(benchmark::State& state, long long bytes) {
  state.counters["bytes"] = (double)bytes / (double)state.iterations();
  state.SetLabel(FRAMES[state.range(0)]);
}

static void BM_capture_png(benchmark::State& state) {
  const Frame& f = frame((int)state.range(0));
  long long bytes = 0;
  for (auto _ : state) {
    if (!capture_png_write(f.rgb.data(), f.w, f.h, count_bytes, &bytes)) {
      state.SkipWithError("the encoder failed");
    }
  }
  report(state, bytes);
}
BENCHMARK(BM_capture_png)->DenseRange(0, FRAME_COUNT - 1)->Unit(benchmark::kMillisecond);

static void BM_stb_own_deflate(benchmark::State& state) {
  const Frame& f = frame((int)state.range(0));
  long long bytes = 0;
  for (auto _ : state) {
    if (stbi_write_png_to_func(count_bytes, &bytes, f.w, f.h, 3, f.rgb.data(), f.w * 3) == 0) {
      state.SkipWithError("the encoder failed");
    }
  }
  report(state, bytes);
}
BENCHMARK(BM_stb_own_deflate)->DenseRange(0, FRAME_COUNT - 1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::printf("the tool's encoder: %s\n", capture_png_encoder());
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
