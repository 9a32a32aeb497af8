// The capture run: the game's start-up as shell_run has it (the tick count
// replaced by --seed, the window by the headless one, the device by the
// capture device of the build: OpenGL on EGL, or Direct3D 9 on a hidden
// window), then one pass per fixed step: the script's messages for that step
// through the shell's own message rules, shell_step, the sound blocks that
// game time has paid for through mix_block, and a frame through shell_frame.
// Nothing waits for real time, so the same seed and script give the same
// frames and sound, byte for byte, and the same sound on every device.
#include "tools/capture/capture_run.h"

#ifdef _WIN32
// windows.h before the shell's headers: the shell defines only the
// virtual-key codes it lacks.
#include <process.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

// The PNG writer, compiled here so that every build writes its frames with
// the same code.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "shell/audio.h"
#include "shell/controls.h"
#include "shell/platform/headless/headless.h"
#include "shell/renderer.h"
#include "shell/shell.h"
#include "tools/capture/capture_device.h"
#include "tools/capture/capture_parse.h"

// Steps per second and samples per block: a block of sound is due for every
// BLOCK_SAMPLES / SAMPLE_RATE seconds of game time.
static const long long STEPS_PER_SECOND = 60;
static const long long WAV_HEADER_BYTES = 44;

// An output file. A new file, or one already there as a regular file, is
// written under a temporary name beside it ("NAME.PID.tmp") and takes its
// own name only once every byte is written, flushed and closed, so that a
// run that fails or is stopped leaves nothing under that name (a file
// already there stays as it was). A path that is there but is no regular
// file (a device such as /dev/null, a pipe) cannot be replaced: it is
// written in place, and never removed.
struct OutputFile {
  const char* what;  // "the frame", "the sound": for messages
  FILE* file;
  bool in_place;
  int error;  // the errno of the first failed write, 0 while all is well
  char path[CAPTURE_PATH_BUFFER];
  char temp[CAPTURE_PATH_BUFFER];
  // Set while the temporary may be on disk, for the stop handler.
  volatile std::sig_atomic_t temp_exists;
};

// The outputs open at one time: the sound and the final frame for the whole
// run, a frame of the series while it is written.
enum { OUT_WAV = 0, OUT_PNG = 1, OUT_SERIES = 2, OUT_COUNT = 3 };

struct CaptureRun {
  const char* program;
  char program_name[128];
  CaptureOptions options;
  std::vector<ScriptCommand> script;
  size_t next_command;
  bool held[256];  // keys the script holds down
  // Where each script finger last touched, in canvas units: its up is
  // delivered there.
  float finger_x[CAPTURE_MAX_FINGER + 1];
  float finger_y[CAPTURE_MAX_FINGER + 1];
  std::vector<uint8_t> pixels;
  OutputFile out[OUT_COUNT];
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
// Output files.

static unsigned process_id() {
#ifdef _WIN32
  return (unsigned)_getpid();
#else
  return (unsigned)getpid();
#endif
}

static void fail_output(const OutputFile& f, const char* reason) {
  std::fprintf(stderr, "%s: cannot write %s to %s: %s\n", run.program, f.what, f.path, reason);
}

static void remove_temp(OutputFile* f) {
  if (f->in_place || !f->temp_exists) return;
  std::remove(f->temp);
  f->temp_exists = 0;
}

// SIGTERM, SIGINT or SIGHUP mid-run: the temporaries go, then the signal
// ends the program as it would have. (On Windows a temporary still open
// cannot be deleted; it stays under its ".tmp" name.)
static void stop_handler(int sig) {
  for (OutputFile& f : run.out) {
    if (f.temp_exists) {
#ifdef _WIN32
      DeleteFileA(f.temp);
#else
      unlink(f.temp);
#endif
    }
  }
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

static void install_stop_handler() {
  std::signal(SIGTERM, stop_handler);
  std::signal(SIGINT, stop_handler);
#ifdef _WIN32
  std::signal(SIGBREAK, stop_handler);
#else
  std::signal(SIGHUP, stop_handler);
#endif
}

// Opens `path` for writing (its temporary, unless written in place). False
// with the fault told.
static bool output_open(OutputFile* f, const char* what, const char* path) {
  f->what = what;
  f->file = nullptr;
  f->in_place = false;
  f->error = 0;
  f->temp_exists = 0;
  const int n = std::snprintf(f->path, sizeof f->path, "%s", path);
  const int m = std::snprintf(f->temp, sizeof f->temp, "%s.%u.tmp", path, process_id());
  if (n < 0 || m < 0 || (size_t)m >= sizeof f->temp) {
    fail_output(*f, "the path is too long");
    return false;
  }
  struct stat st;
  if (stat(path, &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      fail_output(*f, std::strerror(EISDIR));
      return false;
    }
    f->in_place = !S_ISREG(st.st_mode);
  }
  if (!f->in_place) f->temp_exists = 1;
  f->file = std::fopen(f->in_place ? f->path : f->temp, "wb");
  if (f->file == nullptr) {
    const int error = errno;
    f->temp_exists = 0;
    fail_output(*f, std::strerror(error));
    return false;
  }
  return true;
}

// A failed write is kept, to be told once, when the file is closed or the
// run asks.
static void output_write(OutputFile* f, const void* data, size_t size) {
  if (f->error != 0) return;
  errno = 0;
  if (std::fwrite(data, 1, size, f->file) != size) f->error = errno != 0 ? errno : EIO;
}

static void output_seek_start(OutputFile* f) {
  if (f->error != 0) return;
  errno = 0;
  if (std::fseek(f->file, 0, SEEK_SET) != 0) f->error = errno != 0 ? errno : EIO;
}

// Flushes and closes. False, the fault told and the temporary removed, when
// any write failed.
static bool output_close(OutputFile* f) {
  if (f->file == nullptr) return f->error == 0;
  errno = 0;
  if (f->error == 0 && std::fflush(f->file) != 0) f->error = errno != 0 ? errno : EIO;
  if (f->error == 0 && std::ferror(f->file) != 0) f->error = EIO;
  errno = 0;
  if (std::fclose(f->file) != 0 && f->error == 0) f->error = errno != 0 ? errno : EIO;
  f->file = nullptr;
  if (f->error == 0) return true;
  fail_output(*f, std::strerror(f->error));
  remove_temp(f);
  return false;
}

// The closed temporary takes the file's name, replacing a file there.
static bool output_commit(OutputFile* f) {
  if (f->in_place) return true;
#ifdef _WIN32
  // rename() on Windows does not replace an existing file.
  if (MoveFileExA(f->temp, f->path, MOVEFILE_REPLACE_EXISTING) == 0) {
    const DWORD code = GetLastError();
    char text[256];
    if (FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, NULL, code, 0,
                       text, sizeof text, NULL) == 0) {
      std::snprintf(text, sizeof text, "error %lu", (unsigned long)code);
    }
    // FormatMessage ends its text with a line break.
    for (size_t len = std::strlen(text);
         len > 0 && (text[len - 1] == '\n' || text[len - 1] == '\r'); --len) {
      text[len - 1] = '\0';
    }
    fail_output(*f, text);
    remove_temp(f);
    return false;
  }
#else
  if (std::rename(f->temp, f->path) != 0) {
    fail_output(*f, std::strerror(errno));
    remove_temp(f);
    return false;
  }
#endif
  f->temp_exists = 0;
  return true;
}

// A run that failed: the file closed and its temporary removed.
static void output_discard(OutputFile* f) {
  if (f->file != nullptr) std::fclose(f->file);
  f->file = nullptr;
  remove_temp(f);
}

static void put_le(uint8_t* p, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) p[i] = (uint8_t)(value >> (8 * i));
}

// PCM, one channel, 22050 samples a second, 16 bits.
static void write_wav_header(OutputFile* f, long long blocks) {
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
  output_seek_start(f);
  output_write(f, h, sizeof h);
}

// The blocks whose whole span of game time has passed after `steps` steps.
static long long blocks_due(long long steps) {
  return steps * SAMPLE_RATE / (STEPS_PER_SECOND * BLOCK_SAMPLES);
}

static bool mix_due_blocks(long long steps) {
  const long long due = blocks_due(steps);
  OutputFile* wav = run.options.wav_path != nullptr ? &run.out[OUT_WAV] : nullptr;
  while (run.blocks_mixed < due) {
    mix_block(run.block);
    run.blocks_mixed++;
    if (wav == nullptr) continue;
    for (int i = 0; i < BLOCK_SAMPLES; ++i)
      put_le(run.block_bytes + 2 * i, (uint16_t)run.block[i], 2);
    output_write(wav, run.block_bytes, sizeof run.block_bytes);
    if (wav->error != 0) {
      fail_output(*wav, std::strerror(wav->error));
      return false;
    }
  }
  return true;
}

static void png_bytes(void* context, void* data, int size) {
  output_write(static_cast<OutputFile*>(context), data, (size_t)size);
}

// The last drawn frame, read and encoded into f (open). False with the fault
// told when the frame cannot be read or encoded; a failed write shows when
// f is closed.
static bool encode_frame(OutputFile* f) {
  const int w = run.options.width;
  const int h = run.options.height;
  if (!capture_device_read_rgb(w, h, run.pixels.data())) {
    const std::string what = std::string("cannot read the frame for ") + f->path;
    fail(what.c_str(), capture_device_error());
    return false;
  }
  if (stbi_write_png_to_func(png_bytes, f, w, h, 3, run.pixels.data(), w * 3) == 0) {
    fail_output(*f, "the PNG encoder failed");
    return false;
  }
  return true;
}

// A frame of the series: written, closed and named at once, so that each
// one there is whole.
static bool write_series_frame(int step) {
  char path[CAPTURE_PATH_BUFFER];
  const int n = std::snprintf(path, sizeof path, "%s/step_%06d.png", run.options.png_dir, step);
  if (n < 0 || (size_t)n >= sizeof path) {
    fail("the frame's path is too long", run.options.png_dir);
    return false;
  }
  OutputFile* f = &run.out[OUT_SERIES];
  if (!output_open(f, "the frame", path)) return false;
  if (!encode_frame(f)) {
    output_discard(f);
    return false;
  }
  return output_close(f) && output_commit(f);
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

// The whole script: a regular file or a pipe (standard input too) of at
// most CAPTURE_MAX_SCRIPT_BYTES.
static bool read_script(const char* path) {
  // Before opening it: Windows does not open a directory at all.
  struct stat st;
  if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) {
    fail(path, "a directory, not a script");
    return false;
  }
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) {
    const std::string what = std::string("cannot read the script ") + path;
    fail(what.c_str(), std::strerror(errno));
    return false;
  }
  char error[320];
  std::snprintf(error, sizeof error, "larger than %lld MB (%lld bytes), the most a script may hold",
                CAPTURE_MAX_SCRIPT_BYTES >> 20, CAPTURE_MAX_SCRIPT_BYTES);
  const char* refusal = nullptr;
  if (fstat(fileno(f), &st) != 0) {
    refusal = std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    refusal = "a directory, not a script";
  } else if (!S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) {
    refusal = "not a regular file or a pipe";
  } else if (S_ISREG(st.st_mode) && (long long)st.st_size > CAPTURE_MAX_SCRIPT_BYTES) {
    refusal = error;
  }
  std::string text;
  if (refusal == nullptr) {
    if (S_ISREG(st.st_mode)) text.reserve((size_t)st.st_size);
    char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
      if ((long long)(text.size() + n) > CAPTURE_MAX_SCRIPT_BYTES) {
        refusal = error;
        break;
      }
      text.append(chunk, n);
    }
    if (refusal == nullptr && std::ferror(f) != 0) {
      const std::string what = std::string("cannot read the script ") + path;
      fail(what.c_str(), std::strerror(errno != 0 ? errno : EIO));
      std::fclose(f);
      return false;
    }
  }
  std::fclose(f);
  if (refusal != nullptr) {
    fail(path, refusal);
    return false;
  }
  if (text.find('\0') != std::string::npos) {
    fail(path, "not a text file (it holds a NUL byte)");
    return false;
  }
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

// A script finger, mapped as the pointer is.
static void push_touch(int event, int finger, float x, float y) {
  run.finger_x[finger] = x;
  run.finger_y[finger] = y;
  headless_touch(event, finger, x * canvas_scale + canvas_offset_x,
                 y * canvas_scale + canvas_offset_y);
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
      case SCRIPT_PAD_CONNECT:
        headless_pad_connect(c.pad);
        break;
      case SCRIPT_PAD_DISCONNECT:
        headless_pad_disconnect(c.pad);
        break;
      case SCRIPT_STICK:
        headless_pad_stick(c.pad, c.x, c.y);
        break;
      case SCRIPT_PAD_DOWN:
        headless_pad_button(c.pad, c.button, true);
        break;
      case SCRIPT_PAD_UP:
        headless_pad_button(c.pad, c.button, false);
        break;
      case SCRIPT_PAD_PRESS:
        headless_pad_button(c.pad, c.button, true);
        headless_pad_button(c.pad, c.button, false);
        break;
      case SCRIPT_TRIGGER:
        headless_pad_trigger(c.pad, c.x);
        break;
      case SCRIPT_TOUCH_DOWN:
        push_touch(TOUCH_DOWN, c.finger, c.x, c.y);
        break;
      case SCRIPT_TOUCH_MOVE:
        push_touch(TOUCH_MOVE, c.finger, c.x, c.y);
        break;
      case SCRIPT_TOUCH_UP:
        push_touch(TOUCH_UP, c.finger, run.finger_x[c.finger], run.finger_y[c.finger]);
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
  platform_window_create(shell_game->caption, o.width, o.height);
  if (!capture_device_prepare(o.width, o.height)) {
    const std::string what = std::string("cannot prepare the ") + capture_device_name() + " device";
    fail(what.c_str(), capture_device_error());
    return 1;
  }
  if (!shell_create_device(shell_game->caption)) {
    const char* text = headless.message_boxes.empty() ? "no device" : headless.message_boxes.back();
    fail(text, capture_device_error());
    return 1;
  }
  build_atlas();
  audio_lock_init();
  shell_game->init();
  return 0;
}

static int run_steps() {
  const CaptureOptions& o = run.options;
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
    if (o.every != 0 && (step + 1) % o.every == 0 && !write_series_frame(step + 1)) return 1;
  }
  return 0;
}

int capture_main(int argc, const char* const* argv, const GameDescriptor* game) {
  shell_game = game;
  set_program_name(argc > 0 ? argv[0] : "capture");

  // Room for a message that names two paths.
  char error[2 * CAPTURE_PATH_BUFFER + 256];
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
  if (!capture_check_distinct_files(o, error, sizeof error)) {
    fail(error, "");
    return 2;
  }
  if (o.script_path != nullptr && !read_script(o.script_path)) return 2;
  if (o.wav_path != nullptr &&
      blocks_due(o.steps) * BLOCK_SAMPLES * 2 > 0xFFFFFFFFll - WAV_HEADER_BYTES) {
    fail("--wav", "a run this long does not fit in one WAV file (at most about 27 hours)");
    return 2;
  }

  // Outputs are opened before the run, so that a bad path costs no run.
  install_stop_handler();
  if (o.png_dir != nullptr && !make_directory(o.png_dir)) return 1;
  OutputFile* wav = o.wav_path != nullptr ? &run.out[OUT_WAV] : nullptr;
  OutputFile* png = o.png_path != nullptr ? &run.out[OUT_PNG] : nullptr;
  bool opened = wav == nullptr || output_open(wav, "the sound", o.wav_path);
  if (opened && png != nullptr) opened = output_open(png, "the frame", o.png_path);
  if (opened && wav != nullptr) {
    // Rewritten with the length at the end.
    write_wav_header(wav, 0);
    if (wav->error != 0) {
      fail_output(*wav, std::strerror(wav->error));
      opened = false;
    }
  }
  if (!opened) {
    for (OutputFile& f : run.out) output_discard(&f);
    return 1;
  }
  run.pixels.assign((size_t)o.width * (size_t)o.height * 3, 0);

  int code = start_machine();
  if (code == 0) code = run_steps();
  if (code == 0 && png != nullptr && !encode_frame(png)) code = 1;
  if (code == 0 && wav != nullptr) write_wav_header(wav, run.blocks_mixed);
  // Every output whole before any takes its name.
  if (code == 0 && png != nullptr && !output_close(png)) code = 1;
  if (code == 0 && wav != nullptr && !output_close(wav)) code = 1;
  if (code == 0 && png != nullptr && !output_commit(png)) code = 1;
  if (code == 0 && wav != nullptr && !output_commit(wav)) code = 1;
  for (OutputFile& f : run.out) output_discard(&f);
  shell_release_device();
  return code;
}
