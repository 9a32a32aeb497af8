// The icon tool (see icon_run.h). Each size is drawn at four times its side
// and boxed down, so that edges are smooth at 16 px as at 256; the disc the
// icon is cut to is covered the same way. Nothing depends on a clock or a
// seed that changes: the same build writes the same files, byte for byte.
#include "tools/icon/icon_run.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "shell/audio.h"
#include "shell/platform.h"
#include "shell/platform/headless/headless.h"
#include "shell/renderer.h"
#include "shell/shell.h"
#include "tools/capture/capture_device.h"

const int ICON_SIZES[ICON_SIZE_COUNT] = {16, 24, 32, 48, 64, 128, 256, 180, 192, 512};

// Samples per pixel along each axis.
static const int SUPERSAMPLE = 4;
static const int LARGEST = 512;

static const char* program = "icon";

static void fail(const std::string& what, const std::string& detail) {
  std::fprintf(stderr, "%s: %s%s%s\n", program, what.c_str(), detail.empty() ? "" : ": ",
               detail.c_str());
}

static void put_le(std::vector<uint8_t>* out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out->push_back((uint8_t)(value >> (8 * i)));
}

void write_ico(int count, const int* sizes, const std::vector<uint8_t>* rgba,
               const std::vector<uint8_t>* png, std::vector<uint8_t>* out) {
  std::vector<std::vector<uint8_t>> images((size_t)count);
  for (int i = 0; i < count; ++i) {
    const int n = sizes[i];
    std::vector<uint8_t>& image = images[(size_t)i];
    if (n >= 256) {
      image = png[i];
      continue;
    }
    // BITMAPINFOHEADER: the height counts the colour rows and the mask's.
    const int mask_stride = (n + 31) / 32 * 4;
    put_le(&image, 40, 4);
    put_le(&image, (uint32_t)n, 4);
    put_le(&image, (uint32_t)(2 * n), 4);
    put_le(&image, 1, 2);
    put_le(&image, 32, 2);
    put_le(&image, 0, 4);
    put_le(&image, (uint32_t)(n * n * 4 + mask_stride * n), 4);
    for (int k = 0; k < 4; ++k) put_le(&image, 0, 4);
    // Blue, green, red, alpha, bottom row first; then the mask, a set bit
    // where the pixel is wholly transparent.
    for (int y = n - 1; y >= 0; --y) {
      for (int x = 0; x < n; ++x) {
        const uint8_t* p = &rgba[i][(size_t)(y * n + x) * 4];
        image.push_back(p[2]);
        image.push_back(p[1]);
        image.push_back(p[0]);
        image.push_back(p[3]);
      }
    }
    for (int y = n - 1; y >= 0; --y) {
      std::vector<uint8_t> row((size_t)mask_stride, 0);
      for (int x = 0; x < n; ++x) {
        if (rgba[i][(size_t)(y * n + x) * 4 + 3] == 0)
          row[(size_t)(x / 8)] |= (uint8_t)(0x80 >> (x % 8));
      }
      image.insert(image.end(), row.begin(), row.end());
    }
  }
  // ICONDIR, then one ICONDIRENTRY per image, then the images.
  out->clear();
  put_le(out, 0, 2);
  put_le(out, 1, 2);
  put_le(out, (uint32_t)count, 2);
  uint32_t offset = 6 + 16 * (uint32_t)count;
  for (int i = 0; i < count; ++i) {
    const int n = sizes[i];
    out->push_back((uint8_t)(n >= 256 ? 0 : n));
    out->push_back((uint8_t)(n >= 256 ? 0 : n));
    out->push_back(0);
    out->push_back(0);
    put_le(out, 1, 2);
    put_le(out, 32, 2);
    put_le(out, (uint32_t)images[(size_t)i].size(), 4);
    put_le(out, offset, 4);
    offset += (uint32_t)images[(size_t)i].size();
  }
  for (const std::vector<uint8_t>& image : images)
    out->insert(out->end(), image.begin(), image.end());
}

// ---------------------------------------------------------------------------
// Drawing.

static void append_bytes(void* context, void* data, int size) {
  std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(context);
  const uint8_t* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// The scene at n x SUPERSAMPLE pixels a side, read back as RGB.
static bool draw_scene(const IconScene& scene, int n, std::vector<uint8_t>* rgb) {
  const int side = n * SUPERSAMPLE;
  if (present_params.back_buffer_width != side || present_params.back_buffer_height != side) {
    present_params.back_buffer_width = side;
    present_params.back_buffer_height = side;
    if (!platform_device_reset(present_params)) {
      fail("cannot make a frame of " + std::to_string(side) + " pixels", capture_device_error());
      return false;
    }
  }
  // The square of the canvas fills the frame.
  canvas_scale = (float)side / (2.0f * scene.half);
  canvas_offset_x = 0.5f * (float)side - scene.center_x * canvas_scale;
  canvas_offset_y = 0.5f * (float)side - scene.center_y * canvas_scale;
  platform_begin_scene();
  platform_set_viewport(0, 0, side, side);
  platform_clear(0xFF000000u, 1.0f, 0);
  begin_frame();
  scene.draw();
  flush_batch();
  platform_end_scene();
  rgb->assign((size_t)side * (size_t)side * 3, 0);
  if (!capture_device_read_rgb(side, side, rgb->data())) {
    fail("cannot read the frame", capture_device_error());
    return false;
  }
  return true;
}

// Boxes the drawn frame down to n x n and cuts it to the disc that fills
// the square: a pixel's alpha is the share of its samples inside the disc,
// its colour the mean of those samples.
static void disc_icon(const std::vector<uint8_t>& rgb, int n, std::vector<uint8_t>* rgba) {
  const int side = n * SUPERSAMPLE;
  const double r = 0.5 * side;
  rgba->assign((size_t)n * (size_t)n * 4, 0);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      int inside = 0;
      int sum[3] = {0, 0, 0};
      for (int sy = 0; sy < SUPERSAMPLE; ++sy) {
        for (int sx = 0; sx < SUPERSAMPLE; ++sx) {
          const int px = x * SUPERSAMPLE + sx;
          const int py = y * SUPERSAMPLE + sy;
          const double dx = px + 0.5 - r;
          const double dy = py + 0.5 - r;
          if (dx * dx + dy * dy > r * r) continue;
          inside++;
          const uint8_t* p = &rgb[((size_t)py * side + px) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += p[c];
        }
      }
      uint8_t* out = &(*rgba)[((size_t)y * n + x) * 4];
      if (inside == 0) continue;
      for (int c = 0; c < 3; ++c) out[c] = (uint8_t)((sum[c] + inside / 2) / inside);
      out[3] =
          (uint8_t)((inside * 255 + SUPERSAMPLE * SUPERSAMPLE / 2) / (SUPERSAMPLE * SUPERSAMPLE));
    }
  }
}

// ---------------------------------------------------------------------------
// Files: each written beside its place and renamed into it, so that a
// failure leaves no half-written file.

static bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string temporary = path + ".part";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) {
    fail("cannot write " + path, std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const bool closed = std::fclose(f) == 0;
  std::error_code error;
  if (!written || !closed) {
    fail("cannot write " + path, "the disk refused the data");
    std::filesystem::remove(temporary, error);
    return false;
  }
  std::filesystem::rename(temporary, path, error);
  if (error) {
    fail("cannot write " + path, error.message());
    std::filesystem::remove(temporary, error);
    return false;
  }
  return true;
}

static bool make_directories(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  if (error || !std::filesystem::is_directory(path, error)) {
    fail("cannot create the directory " + path, error ? error.message() : "not a directory");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// The run.

static bool start_machine() {
  const int side = LARGEST * SUPERSAMPLE;
  headless.screen_w = side;
  headless.screen_h = side;
  headless.client_w = side;
  headless.client_h = side;
  headless.record = false;
  headless.keep_history = false;
  rng_state.store(RNG_INITIAL, std::memory_order_relaxed);
  rng_seed(0);
  platform_window_create(shell_game->caption, side, side);
  if (!capture_device_prepare(side, side)) {
    fail(std::string("cannot prepare the ") + capture_device_name() + " device",
         capture_device_error());
    return false;
  }
  if (!shell_create_device(shell_game->caption)) {
    fail(headless.message_boxes.empty() ? "no device" : headless.message_boxes.back(),
         capture_device_error());
    return false;
  }
  build_atlas();
  audio_lock_init();
  shell_game->init();
  return true;
}

static const char* USAGE =
    "usage: %s OUTDIR\n"
    "Draws the game's icon and writes OUTDIR/SIZExSIZE/apps/%s.png for every size\n"
    "(16, 24, 32, 48, 64, 128, 180, 192, 256 and 512 pixels) and OUTDIR/%s.ico with\n"
    "those up to 256.\n";

int icon_main(int argc, const char* const* argv, const IconScene& scene) {
  program = argc > 0 && argv[0] != nullptr ? argv[0] : "icon";
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::printf(USAGE, program, scene.name, scene.name);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '\0' || argv[1][0] == '-') {
    if (argc > 1 && argv[1][0] == '-') {
      fail(std::string("unknown option '") + argv[1] + "'", "");
    } else {
      fail(argc < 2 ? "no output folder given" : "give one output folder", "");
    }
    std::fprintf(stderr, USAGE, program, scene.name, scene.name);
    return 2;
  }
  const std::string out = argv[1];
  shell_game = scene.game;
  std::error_code error;
  if (std::filesystem::exists(out, error) && !std::filesystem::is_directory(out, error)) {
    fail("not a directory", out);
    return 2;
  }

  int code = start_machine() ? 0 : 1;
  std::vector<uint8_t> rgb;
  std::vector<uint8_t> rgba[ICON_SIZE_COUNT];
  std::vector<uint8_t> png[ICON_SIZE_COUNT];
  for (int i = 0; i < ICON_SIZE_COUNT && code == 0; ++i) {
    const int n = ICON_SIZES[i];
    if (!draw_scene(scene, n, &rgb)) {
      code = 1;
      break;
    }
    disc_icon(rgb, n, &rgba[i]);
    if (stbi_write_png_to_func(append_bytes, &png[i], n, n, 4, rgba[i].data(), n * 4) == 0) {
      fail("cannot encode the PNG of " + std::to_string(n) + " pixels", "");
      code = 1;
    }
  }
  shell_release_device();
  if (code != 0) return code;

  for (int i = 0; i < ICON_SIZE_COUNT; ++i) {
    const std::string size = std::to_string(ICON_SIZES[i]);
    const std::string folder = out + "/" + size + "x" + size + "/apps";
    if (!make_directories(folder)) return 1;
    if (!write_file(folder + "/" + scene.name + ".png", png[i])) return 1;
  }
  std::vector<uint8_t> ico;
  write_ico(ICO_SIZE_COUNT, ICON_SIZES, rgba, png, &ico);
  if (!write_file(out + "/" + scene.name + ".ico", ico)) return 1;
  return 0;
}
