// The capture tool's two parsers on arbitrary bytes, for libFuzzer (built
// and run by run.sh beside this file). Each input is taken whole as a
// script, and split at its line breaks as a command line. Beyond what the
// sanitizers catch, each parser's promises are checked: a refusal comes with
// a message, and what is accepted lies within the bounds the run relies on
// (keys index a table of 256, steps are in order and bounded per step, sizes
// and paths fit the tool's buffers).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/capture/capture_parse.h"

// Ends the run as a crash, which libFuzzer keeps as an artifact.
static void require(bool holds) {
  if (!holds) std::abort();
}

// A message: non-empty and ended within its buffer.
static void require_message(const char* error, size_t size) {
  require(std::memchr(error, '\0', size) != nullptr);
  require(error[0] != '\0');
}

static void check_script(const std::string& text) {
  std::vector<ScriptCommand> script;
  char error[320];
  std::memset(error, 'x', sizeof error);
  if (!parse_script(text.c_str(), &script, error, sizeof error)) {
    require_message(error, sizeof error);
    require(std::strncmp(error, "line ", 5) == 0);
    // The script's bytes are quoted escaped: no control byte reaches the
    // terminal.
    for (const char* p = error; *p != '\0'; ++p) {
      const unsigned char c = (unsigned char)*p;
      require(c >= 0x20 && c != 0x7F);
    }
    return;
  }
  int last_line = 0, last_step = 0, in_step = 0;
  for (const ScriptCommand& c : script) {
    require(c.line > last_line);
    require(c.step >= last_step && c.step <= CAPTURE_MAX_STEPS);
    in_step = c.step == last_step ? in_step + 1 : 1;
    require(in_step <= CAPTURE_MAX_STEP_COMMANDS);
    require(c.action >= SCRIPT_DOWN && c.action <= SCRIPT_TOUCH_UP);
    require(c.key < 256);
    require(std::isfinite(c.x) && std::isfinite(c.y));
    last_line = c.line;
    last_step = c.step;
  }
}

static bool within(const char* path, size_t most) {
  return path == nullptr || (path[0] != '\0' && std::strlen(path) <= most);
}

static void check_args(const std::string& text) {
  std::vector<std::string> words;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    words.push_back(text.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos || words.size() == 64) break;
    start = end + 1;
  }
  std::vector<const char*> argv;
  argv.push_back("capture");
  for (const std::string& w : words) argv.push_back(w.c_str());
  CaptureOptions o;
  char error[320];
  std::memset(error, 'x', sizeof error);
  if (!parse_capture_args((int)argv.size(), argv.data(), &o, error, sizeof error)) {
    require_message(error, sizeof error);
    return;
  }
  require(o.steps >= 0 && o.steps <= CAPTURE_MAX_STEPS);
  require(o.width >= 1 && o.width <= CAPTURE_MAX_SIDE);
  require(o.height >= 1 && o.height <= CAPTURE_MAX_SIDE);
  require(o.every >= 0 && o.every <= CAPTURE_MAX_STEPS);
  require((o.every != 0) == (o.png_dir != nullptr));
  require(within(o.script_path, CAPTURE_MAX_PATH) && within(o.png_path, CAPTURE_MAX_PATH) &&
          within(o.wav_path, CAPTURE_MAX_PATH) && within(o.png_dir, CAPTURE_MAX_PATH));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // As the tool reads a script: the bytes up to the first NUL (the tool
  // refuses a script that holds one before parsing).
  const std::string text(reinterpret_cast<const char*>(data), size);
  check_script(text.substr(0, text.find('\0')));
  check_args(text);
  return 0;
}
