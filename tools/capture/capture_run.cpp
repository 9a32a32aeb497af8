// The capture run: the game's start-up as shell_run has it (the tick count
// replaced by --seed, the window by the headless one, the device by the
// capture device of the build: OpenGL on EGL, or Direct3D 9 on a hidden
// window), then one pass per fixed step: the script's messages for that step
// through the shell's own message rules, shell_step, the sound blocks that
// game time has paid for through mix_block, and a frame through shell_frame.
// Nothing waits for real time, so the same seed and script give the same
// frames and sound, byte for byte, and the same sound on every device.
#include "tools/capture/capture_run.h"

// The PNG writer, compiled here so that every build writes its frames with
// the same code.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "shell/audio.h"
#include "shell/platform/headless/headless.h"
#include "shell/renderer.h"
#include "shell/shell.h"
#include "tools/capture/capture_device.h"
#include "tools/capture/capture_parse.h"

// Steps per second and samples per block: a block of sound is due for every
// BLOCK_SAMPLES / SAMPLE_RATE seconds of game time.
static const long long STEPS_PER_SECOND = 60;
static const long long WAV_HEADER_BYTES = 44;

struct CaptureRun {
  const char* program;
  char program_name[128];
  CaptureOptions options;
  std::vector<ScriptCommand> script;
  size_t next_command;
  bool held[256];  // keys the script holds down
  std::vector<uint8_t> pixels;
  FILE* wav;
  long long blocks_mixed;
  int16_t block[BLOCK_SAMPLES];
  uint8_t block_bytes[BLOCK_SAMPLES * 2];
};
static CaptureRun run;

// The program's name as messages give it: without its folder (either kind
// of slash) or a Windows ".exe", so that every build words them alike.
static void set_program_name(const char* argv0) {
  const char* name = argv0;
  for (const char* p = argv0; *p != '\0'; ++p) {
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  size_t len = std::strlen(name);
  if (len > 4 &&
      (std::strcmp(name + len - 4, ".exe") == 0 || std::strcmp(name + len - 4, ".EXE") == 0)) {
    len -= 4;
  }
  if (len == 0 || len >= sizeof run.program_name) {
    std::snprintf(run.program_name, sizeof run.program_name, "capture");
  } else {
    std::memcpy(run.program_name, name, len);
    run.program_name[len] = '\0';
  }
  run.program = run.program_name;
}

static void fail(const char* what, const char* detail) {
  std::fprintf(stderr, "%s: %s%s%s\n", run.program, what, detail[0] != '\0' ? ": " : "", detail);
}

// ---------------------------------------------------------------------------
// Outputs.

static void put_le(uint8_t* p, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = (uint8_t)(value >> (8 * i));
}

// PCM, one channel, 22050 samples a second, 16 bits.
static bool write_wav_header(long long blocks) {
  const uint32_t data = (uint32_t)(blocks * BLOCK_SAMPLES * 2);
  uint8_t h[WAV_HEADER_BYTES];
  std::memcpy(h, "RIFF", 4);
  put_le(h + 4, 36u + data, 4);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put_le(h + 16, 16, 4);
  put_le(h + 20, 1, 2);
  put_le(h + 22, 1, 2);
  put_le(h + 24, SAMPLE_RATE, 4);
  put_le(h + 28, SAMPLE_RATE * 2, 4);
  put_le(h + 32, 2, 2);
  put_le(h + 34, 16, 2);
  std::memcpy(h + 36, "data", 4);
  put_le(h + 40, data, 4);
  return std::fseek(run.wav, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, run.wav) == sizeof h;
}

// The blocks whose whole span of game time has passed after `steps` steps.
static long long blocks_due(long long steps) {
  return steps * SAMPLE_RATE / (STEPS_PER_SECOND * BLOCK_SAMPLES);
}

static bool mix_due_blocks(long long steps) {
  const long long due = blocks_due(steps);
  while (run.blocks_mixed < due) {
    mix_block(run.block);
    run.blocks_mixed++;
    if (run.wav == nullptr) continue;
    for (int i = 0; i < BLOCK_SAMPLES; ++i)
      put_le(run.block_bytes + 2 * i, (uint16_t)run.block[i], 2);
    if (std::fwrite(run.block_bytes, 1, sizeof run.block_bytes, run.wav) !=
        sizeof run.block_bytes) {
      fail("cannot write the sound to", run.options.wav_path);
      return false;
    }
  }
  return true;
}

static bool write_frame(const char* path) {
  const int w = run.options.width;
  const int h = run.options.height;
  if (!capture_device_read_rgb(w, h, run.pixels.data())) {
    const std::string what = std::string("cannot read the frame for ") + path;
    fail(what.c_str(), capture_device_error());
    return false;
  }
  if (stbi_write_png(path, w, h, 3, run.pixels.data(), w * 3) == 0) {
    fail("cannot write the frame to", path);
    return false;
  }
  return true;
}

static bool make_directory(const char* path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (std::filesystem::exists(status)) {
    if (std::filesystem::is_directory(status)) return true;
    fail("not a directory", path);
    return false;
  }
  if (!std::filesystem::create_directory(path, error)) {
    const std::string what = std::string("cannot create the directory ") + path;
    fail(what.c_str(), error ? error.message().c_str() : "unknown error");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Input.

static bool read_script(const char* path) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    const std::string what = std::string("cannot read the script ") + path;
    fail(what.c_str(), std::strerror(errno));
    return false;
  }
  std::string text;
  char chunk[4096];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
  std::fclose(f);
  if (text.find('\0') != std::string::npos) {
    fail(path, "not a text file (it holds a NUL byte)");
    return false;
  }
  char error[320];
  if (!parse_script(text.c_str(), &run.script, error, sizeof error)) {
    fail(path, error);
    return false;
  }
  for (const ScriptCommand& c : run.script) {
    if (c.step > run.options.steps) {
      std::snprintf(error, sizeof error, "line %d: step %d is after the last step (--steps %d)",
                    c.line, c.step, run.options.steps);
      fail(path, error);
      return false;
    }
  }
  return true;
}

// A script's pointer point in canvas units, as a pixel of the back buffer
// under the last drawn frame's transform; the shell maps it back.
static void push_pointer(int event, float x, float y) {
  headless_pointer(event, x * canvas_scale + canvas_offset_x, y * canvas_scale + canvas_offset_y);
}

// A key goes down as a keyboard would send it: a repeat while the script
// already holds it, a system key while Alt (without Control) is held.
static void push_key_down(uint32_t code) {
  const bool repeat = run.held[code];
  const bool sys = code == VK_F10 || (run.held[VK_MENU] && !run.held[VK_CONTROL]);
  run.held[code] = true;
  headless_key_down(code, repeat, sys);
}

static void push_key_up(uint32_t code) {
  run.held[code] = false;
  headless_key_up(code);
}

// The script's lines for this step, then one message drain.
static bool deliver_step_input(int step) {
  bool any = false;
  while (run.next_command < run.script.size() && run.script[run.next_command].step == step) {
    const ScriptCommand& c = run.script[run.next_command++];
    any = true;
    switch (c.action) {
      case SCRIPT_DOWN:
        push_key_down(c.key);
        break;
      case SCRIPT_UP:
        push_key_up(c.key);
        break;
      case SCRIPT_PRESS:
        push_key_down(c.key);
        push_key_up(c.key);
        break;
      case SCRIPT_POINTER:
        push_pointer(POINTER_MOVE, c.x, c.y);
        break;
      case SCRIPT_POINTER_DOWN:
        push_pointer(POINTER_DOWN, c.x, c.y);
        break;
      case SCRIPT_POINTER_UP:
        push_pointer(POINTER_UP, c.x, c.y);
        break;
      case SCRIPT_FOCUS_LOST:
        std::memset(run.held, 0, sizeof run.held);
        headless_focus_lost();
        break;
      default:
        break;
    }
  }
  platform_pump_messages();
  return any;
}

// ---------------------------------------------------------------------------
// The run.

static int start_machine() {
  const CaptureOptions& o = run.options;
  headless.screen_w = o.width;
  headless.screen_h = o.height;
  headless.client_w = o.width;
  headless.client_h = o.height;
  headless.record = false;
  headless.keep_history = false;
  rng_state.store(RNG_INITIAL, std::memory_order_relaxed);
  rng_seed(o.seed);
  platform_window_create(game_caption, o.width, o.height);
  if (!capture_device_prepare(o.width, o.height)) {
    const std::string what = std::string("cannot prepare the ") + capture_device_name() + " device";
    fail(what.c_str(), capture_device_error());
    return 1;
  }
  if (!shell_create_device(game_caption)) {
    const char* text = headless.message_boxes.empty() ? "no device" : headless.message_boxes.back();
    fail(text, capture_device_error());
    return 1;
  }
  build_atlas();
  audio_lock_init();
  game_init();
  return 0;
}

static int run_steps() {
  const CaptureOptions& o = run.options;
  char path[4096];
  // The first pass of the real loop draws before any step has run.
  shell_frame();
  for (int step = 0; step <= o.steps; ++step) {
    const bool had_input = deliver_step_input(step);
    if (!shell_running.load(std::memory_order_relaxed)) {
      std::fprintf(stderr, "%s: the game ended before step %d (closed or Alt+F4)\n", run.program,
                   step);
      return 0;
    }
    if (step == o.steps) {
      // Lines for the step after the last one show in the final frame only.
      if (had_input) shell_frame();
      return 0;
    }
    shell_step();
    if (!mix_due_blocks(step + 1)) return 1;
    shell_frame();
    if (o.every != 0 && (step + 1) % o.every == 0) {
      std::snprintf(path, sizeof path, "%s/step_%06d.png", o.png_dir, step + 1);
      if (!write_frame(path)) return 1;
    }
  }
  return 0;
}

int capture_main(int argc, const char* const* argv) {
  set_program_name(argc > 0 ? argv[0] : "capture");

  char error[320];
  if (!parse_capture_args(argc, argv, &run.options, error, sizeof error)) {
    std::fprintf(stderr, "%s: %s\nusage: %s [options]\n%s", run.program, error, run.program,
                 CAPTURE_USAGE);
    return 2;
  }
  const CaptureOptions& o = run.options;
  if (o.help) {
    std::printf("usage: %s [options]\n%s", run.program, CAPTURE_USAGE);
    return 0;
  }
  if (o.script_path != nullptr && !read_script(o.script_path)) return 2;
  if (o.wav_path != nullptr &&
      blocks_due(o.steps) * BLOCK_SAMPLES * 2 > 0xFFFFFFFFll - WAV_HEADER_BYTES) {
    fail("--wav", "a run this long does not fit in one WAV file (at most about 27 hours)");
    return 2;
  }

  // Outputs are opened before the run, so that a bad path costs no run.
  if (o.png_dir != nullptr && !make_directory(o.png_dir)) return 1;
  if (o.wav_path != nullptr) {
    run.wav = std::fopen(o.wav_path, "wb");
    if (run.wav == nullptr) {
      const std::string what = std::string("cannot write the sound to ") + o.wav_path;
      fail(what.c_str(), std::strerror(errno));
      return 1;
    }
    if (!write_wav_header(0)) {
      fail("cannot write the sound to", o.wav_path);
      return 1;
    }
  }
  run.pixels.assign((size_t)o.width * (size_t)o.height * 3, 0);

  int code = start_machine();
  if (code == 0) code = run_steps();
  if (code == 0 && o.png_path != nullptr && !write_frame(o.png_path)) code = 1;
  if (run.wav != nullptr) {
    if (!write_wav_header(run.blocks_mixed) && code == 0) {
      fail("cannot write the sound to", o.wav_path);
      code = 1;
    }
    if (std::fclose(run.wav) != 0 && code == 0) {
      fail("cannot write the sound to", o.wav_path);
      code = 1;
    }
    run.wav = nullptr;
  }
  shell_release_device();
  return code;
}
