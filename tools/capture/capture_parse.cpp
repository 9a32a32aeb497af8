// The capture tool's command line and input script: every token checked,
// every refusal named.
#include "tools/capture/capture_parse.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "shell/platform/pads.h"
#include "shell/shell.h"

const char* const CAPTURE_USAGE =
    "  --seed N          rng_state seeded with N in place of the tick count (default 0)\n"
    "  --steps N         fixed steps of 1/60 s to run (default 0)\n"
    "  --script FILE     input script applied before the steps it names\n"
    "  --png FILE        the frame after the last step\n"
    "  --size WxH        frame size in pixels (default 1280x720)\n"
    "  --wav FILE        the sound of the whole run, 22050 Hz mono 16-bit\n"
    "  --every K         with --png-dir: a frame every K steps\n"
    "  --png-dir DIR     where those frames go (step_NNNNNN.png)\n"
    "  --help            this text\n";

// ---------------------------------------------------------------------------
// Key names.

struct KeyName {
  const char* name;
  uint32_t code;
};

static const KeyName KEY_NAMES[] = {
    {"BACK", VK_BACK},
    {"TAB", VK_TAB},
    {"CLEAR", VK_CLEAR},
    {"RETURN", VK_RETURN},
    {"SHIFT", VK_SHIFT},
    {"CONTROL", VK_CONTROL},
    {"MENU", VK_MENU},
    {"PAUSE", VK_PAUSE},
    {"CAPITAL", VK_CAPITAL},
    {"ESCAPE", VK_ESCAPE},
    {"SPACE", VK_SPACE},
    {"PRIOR", VK_PRIOR},
    {"NEXT", VK_NEXT},
    {"END", VK_END},
    {"HOME", VK_HOME},
    {"LEFT", VK_LEFT},
    {"UP", VK_UP},
    {"RIGHT", VK_RIGHT},
    {"DOWN", VK_DOWN},
    {"SNAPSHOT", VK_SNAPSHOT},
    {"INSERT", VK_INSERT},
    {"DELETE", VK_DELETE},
    {"LWIN", VK_LWIN},
    {"RWIN", VK_RWIN},
    {"APPS", VK_APPS},
    {"MULTIPLY", VK_MULTIPLY},
    {"ADD", VK_ADD},
    {"SUBTRACT", VK_SUBTRACT},
    {"DECIMAL", VK_DECIMAL},
    {"DIVIDE", VK_DIVIDE},
    {"NUMLOCK", VK_NUMLOCK},
    {"SCROLL", VK_SCROLL},
    {"LSHIFT", VK_LSHIFT},
    {"RSHIFT", VK_RSHIFT},
    {"LCONTROL", VK_LCONTROL},
    {"RCONTROL", VK_RCONTROL},
    {"LMENU", VK_LMENU},
    {"RMENU", VK_RMENU},
    {"OEM_1", VK_OEM_1},
    {"OEM_PLUS", VK_OEM_PLUS},
    {"OEM_COMMA", VK_OEM_COMMA},
    {"OEM_MINUS", VK_OEM_MINUS},
    {"OEM_PERIOD", VK_OEM_PERIOD},
    {"OEM_2", VK_OEM_2},
    {"OEM_3", VK_OEM_3},
    {"OEM_4", VK_OEM_4},
    {"OEM_5", VK_OEM_5},
    {"OEM_6", VK_OEM_6},
    {"OEM_7", VK_OEM_7},
};

static bool same_ignoring_case(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    char ca = *a, cb = *b;
    if (ca >= 'a' && ca <= 'z') ca = (char)(ca - 32);
    if (cb >= 'a' && cb <= 'z') cb = (char)(cb - 32);
    if (ca != cb) return false;
  }
  return *a == *b;
}

// A decimal number 1..max after a prefix ("F" 1..24, "NUMPAD" 0..9).
static bool numbered_name(const char* token, const char* prefix, int min, int max, int* n) {
  const size_t len = std::strlen(prefix);
  if (std::strlen(token) <= len || std::strlen(token) > len + 2) return false;
  for (size_t i = 0; i < len; ++i) {
    char c = token[i];
    if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    if (c != prefix[i]) return false;
  }
  int value = 0;
  for (const char* p = token + len; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
  }
  if (token[len] == '0' && token[len + 1] != '\0') return false;  // no "F04"
  if (value < min || value > max) return false;
  *n = value;
  return true;
}

bool parse_key_name(const char* token, uint32_t* code) {
  const size_t len = std::strlen(token);
  if (len == 1) {
    const char c = token[0];
    if (c >= 'A' && c <= 'Z') return *code = (uint32_t)c, true;
    if (c >= 'a' && c <= 'z') return *code = (uint32_t)(c - 32), true;
    if (c >= '0' && c <= '9') return *code = (uint32_t)c, true;
    return false;
  }
  if (len >= 3 && len <= 4 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
    uint32_t value = 0;
    for (const char* p = token + 2; *p != '\0'; ++p) {
      const char c = *p;
      int digit;
      if (c >= '0' && c <= '9') {
        digit = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
      } else {
        return false;
      }
      value = value * 16 + (uint32_t)digit;
    }
    *code = value;
    return true;
  }
  int n = 0;
  if (numbered_name(token, "F", 1, 24, &n)) return *code = VK_F1 + (uint32_t)(n - 1), true;
  if (numbered_name(token, "NUMPAD", 0, 9, &n)) return *code = VK_NUMPAD0 + (uint32_t)n, true;
  for (const KeyName& k : KEY_NAMES) {
    if (same_ignoring_case(token, k.name)) return *code = k.code, true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Script lines.

static const int MAX_TOKENS = 8;
static const size_t MAX_TOKEN = 64;

struct Tokens {
  int count;
  char text[MAX_TOKENS][MAX_TOKEN];
  bool too_many;
  bool too_long;
};

// Splits at blanks up to a '#'.
static void tokenize(const char* line, Tokens* t) {
  std::memset(t, 0, sizeof *t);
  const char* p = line;
  for (;;) {
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    if (*p == '\0' || *p == '#') return;
    const char* start = p;
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '#') ++p;
    const size_t len = (size_t)(p - start);
    if (t->count == MAX_TOKENS) {
      t->too_many = true;
      return;
    }
    if (len >= MAX_TOKEN) {
      t->too_long = true;
      return;
    }
    std::memcpy(t->text[t->count], start, len);
    t->text[t->count][len] = '\0';
    t->count++;
  }
}

static bool parse_whole(const char* token, long long max, long long* out) {
  if (*token == '\0') return false;
  long long value = 0;
  for (const char* p = token; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    if (value > max) return false;
  }
  *out = value;
  return true;
}

static bool parse_canvas_number(const char* token, float* out) {
  errno = 0;
  char* end = nullptr;
  const float value = std::strtof(token, &end);
  if (end == token || *end != '\0' || errno == ERANGE || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

struct PadButtonName {
  const char* name;
  int button;
};

static const PadButtonName PAD_BUTTON_NAMES[] = {
    {"A", PAD_A},
    {"B", PAD_B},
    {"X", PAD_X},
    {"Y", PAD_Y},
    {"START", PAD_START},
    {"BACK", PAD_BACK},
    {"LB", PAD_LB},
    {"RB", PAD_RB},
    {"DPAD_UP", PAD_DPAD_UP},
    {"DPAD_DOWN", PAD_DPAD_DOWN},
    {"DPAD_LEFT", PAD_DPAD_LEFT},
    {"DPAD_RIGHT", PAD_DPAD_RIGHT},
};

bool parse_pad_button(const char* token, int* button) {
  for (const PadButtonName& b : PAD_BUTTON_NAMES) {
    if (same_ignoring_case(token, b.name)) return *button = b.button, true;
  }
  return false;
}

// A number within [lo, hi].
static bool parse_ranged_number(const char* token, float lo, float hi, float* out) {
  float value = 0.0f;
  if (!parse_canvas_number(token, &value) || value < lo || value > hi) return false;
  *out = value;
  return true;
}

enum Operands {
  OPERANDS_NONE = 0,
  OPERANDS_KEY = 1,
  OPERANDS_XY = 2,
  OPERANDS_PAD = 3,         // N
  OPERANDS_PAD_STICK = 4,   // N X Y
  OPERANDS_PAD_BUTTON = 5,  // N BUTTON
  OPERANDS_PAD_VALUE = 6,   // N VALUE
  OPERANDS_FINGER_XY = 7,   // F X Y
  OPERANDS_FINGER = 8,      // F
};

// How many words each kind of operands takes.
static const int OPERAND_WORDS[] = {0, 1, 2, 1, 3, 2, 2, 3, 1};

struct ActionName {
  const char* name;
  int action;
  int operands;  // Operands
};

static const ActionName ACTIONS[] = {
    {"down", SCRIPT_DOWN, 1},
    {"up", SCRIPT_UP, 1},
    {"press", SCRIPT_PRESS, 1},
    {"pointer", SCRIPT_POINTER, 2},
    {"pointer_down", SCRIPT_POINTER_DOWN, 2},
    {"pointer_up", SCRIPT_POINTER_UP, 2},
    {"focus_lost", SCRIPT_FOCUS_LOST, 0},
    {"pad_connect", SCRIPT_PAD_CONNECT, OPERANDS_PAD},
    {"pad_disconnect", SCRIPT_PAD_DISCONNECT, OPERANDS_PAD},
    {"stick", SCRIPT_STICK, OPERANDS_PAD_STICK},
    {"pad_down", SCRIPT_PAD_DOWN, OPERANDS_PAD_BUTTON},
    {"pad_up", SCRIPT_PAD_UP, OPERANDS_PAD_BUTTON},
    {"pad_press", SCRIPT_PAD_PRESS, OPERANDS_PAD_BUTTON},
    {"trigger", SCRIPT_TRIGGER, OPERANDS_PAD_VALUE},
    {"touch_down", SCRIPT_TOUCH_DOWN, OPERANDS_FINGER_XY},
    {"touch_move", SCRIPT_TOUCH_MOVE, OPERANDS_FINGER_XY},
    {"touch_up", SCRIPT_TOUCH_UP, OPERANDS_FINGER},
};

static const char* const OPERAND_NEEDS[] = {"nothing",
                                            "a key",
                                            "X and Y",
                                            "a pad number",
                                            "a pad number, X and Y",
                                            "a pad number and a button",
                                            "a pad number and a value",
                                            "a finger number, X and Y",
                                            "a finger number"};

bool parse_script_line(const char* line, ScriptCommand* out, bool* has_command, char* error,
                       size_t error_size) {
  *has_command = false;
  Tokens t;
  tokenize(line, &t);
  if (t.too_long) {
    std::snprintf(error, error_size, "a word of %zu characters or more", MAX_TOKEN);
    return false;
  }
  if (t.too_many) {
    std::snprintf(error, error_size, "too many words (a command has at most five)");
    return false;
  }
  if (t.count == 0) return true;

  long long step = 0;
  if (!parse_whole(t.text[0], CAPTURE_MAX_STEPS, &step)) {
    std::snprintf(error, error_size, "'%s' is not a step number (0 to %d)", t.text[0],
                  CAPTURE_MAX_STEPS);
    return false;
  }
  if (t.count < 2) {
    std::snprintf(error, error_size, "step %lld has no command", step);
    return false;
  }
  const ActionName* action = nullptr;
  for (const ActionName& a : ACTIONS) {
    if (same_ignoring_case(t.text[1], a.name)) action = &a;
  }
  if (action == nullptr) {
    std::snprintf(error, error_size,
                  "unknown command '%s' (down, up, press, pointer, pointer_down, pointer_up, "
                  "focus_lost, pad_connect, pad_disconnect, stick, pad_down, pad_up, pad_press, "
                  "trigger, touch_down, touch_move, touch_up)",
                  t.text[1]);
    return false;
  }
  const int operands = action->operands;
  const int words = OPERAND_WORDS[operands];
  if (t.count - 2 < words) {
    std::snprintf(error, error_size, "'%s' needs %s", action->name, OPERAND_NEEDS[operands]);
    return false;
  }
  if (t.count - 2 > words) {
    std::snprintf(error, error_size, "unexpected '%s' after '%s'", t.text[2 + words], action->name);
    return false;
  }

  ScriptCommand c = {};
  c.step = (int)step;
  c.action = action->action;
  if (operands == 1) {
    const char* key = t.text[2];
    if (!parse_key_name(key, &c.key)) {
      if ((key[0] == 'V' || key[0] == 'v') && (key[1] == 'K' || key[1] == 'k') && key[2] == '_') {
        std::snprintf(error, error_size, "unknown key '%s' (write the name without VK_)", key);
      } else {
        std::snprintf(error, error_size, "unknown key '%s'", key);
      }
      return false;
    }
  } else if (operands == 2) {
    for (int i = 0; i < 2; ++i) {
      float* dst = i == 0 ? &c.x : &c.y;
      if (!parse_canvas_number(t.text[2 + i], dst)) {
        std::snprintf(error, error_size, "'%s' is not a number", t.text[2 + i]);
        return false;
      }
    }
  } else if (operands == OPERANDS_FINGER_XY || operands == OPERANDS_FINGER) {
    long long finger = 0;
    if (!parse_whole(t.text[2], CAPTURE_MAX_FINGER, &finger)) {
      std::snprintf(error, error_size, "'%s' is not a finger number (0 to %d)", t.text[2],
                    CAPTURE_MAX_FINGER);
      return false;
    }
    c.finger = (int)finger;
    for (int i = 0; operands == OPERANDS_FINGER_XY && i < 2; ++i) {
      float* dst = i == 0 ? &c.x : &c.y;
      if (!parse_canvas_number(t.text[3 + i], dst)) {
        std::snprintf(error, error_size, "'%s' is not a number", t.text[3 + i]);
        return false;
      }
    }
  } else if (operands >= OPERANDS_PAD) {
    long long pad = 0;
    if (!parse_whole(t.text[2], PAD_SLOTS - 1, &pad)) {
      std::snprintf(error, error_size, "'%s' is not a pad number (0 to %d)", t.text[2],
                    PAD_SLOTS - 1);
      return false;
    }
    c.pad = (int)pad;
    if (operands == OPERANDS_PAD_STICK) {
      for (int i = 0; i < 2; ++i) {
        float* dst = i == 0 ? &c.x : &c.y;
        if (!parse_ranged_number(t.text[3 + i], -1.0f, 1.0f, dst)) {
          std::snprintf(error, error_size, "'%s' is not a stick position (-1 to 1)", t.text[3 + i]);
          return false;
        }
      }
    } else if (operands == OPERANDS_PAD_BUTTON) {
      if (!parse_pad_button(t.text[3], &c.button)) {
        std::snprintf(error, error_size,
                      "unknown pad button '%s' (A, B, X, Y, START, BACK, LB, RB, DPAD_UP, "
                      "DPAD_DOWN, DPAD_LEFT, DPAD_RIGHT)",
                      t.text[3]);
        return false;
      }
    } else if (operands == OPERANDS_PAD_VALUE) {
      if (!parse_ranged_number(t.text[3], 0.0f, 1.0f, &c.x)) {
        std::snprintf(error, error_size, "'%s' is not a trigger value (0 to 1)", t.text[3]);
        return false;
      }
    }
  }
  *out = c;
  *has_command = true;
  return true;
}

bool parse_script(const char* text, std::vector<ScriptCommand>* out, char* error,
                  size_t error_size) {
  out->clear();
  int line_number = 0;
  int last_step = 0;
  int step_commands = 0;  // commands so far for last_step
  std::string line;
  const char* p = text;
  // A byte-order mark, as some editors write at the start of a UTF-8 file.
  if (std::strncmp(p, "\xEF\xBB\xBF", 3) == 0) p += 3;
  while (*p != '\0') {
    const char* end = std::strchr(p, '\n');
    const size_t len = end != nullptr ? (size_t)(end - p) : std::strlen(p);
    line.assign(p, len);
    p += len;
    if (*p == '\n') ++p;
    ++line_number;

    char message[256];
    ScriptCommand c;
    bool has_command = false;
    if (line.find('\0') != std::string::npos ||
        !parse_script_line(line.c_str(), &c, &has_command, message, sizeof message)) {
      std::snprintf(error, error_size, "line %d: %s", line_number, message);
      return false;
    }
    if (!has_command) continue;
    if (c.step < last_step) {
      std::snprintf(error, error_size,
                    "line %d: step %d comes after step %d (lines go in step order)", line_number,
                    c.step, last_step);
      return false;
    }
    step_commands = c.step == last_step ? step_commands + 1 : 1;
    if (step_commands > CAPTURE_MAX_STEP_COMMANDS) {
      std::snprintf(error, error_size, "line %d: more than %d commands for step %d", line_number,
                    CAPTURE_MAX_STEP_COMMANDS, c.step);
      return false;
    }
    last_step = c.step;
    c.line = line_number;
    out->push_back(c);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Command line.

static bool parse_size(const char* text, int* w, int* h) {
  const char* x = std::strchr(text, 'x');
  if (x == nullptr) return false;
  const std::string ws(text, (size_t)(x - text));
  long long wv = 0, hv = 0;
  if (!parse_whole(ws.c_str(), CAPTURE_MAX_SIDE, &wv) || !parse_whole(x + 1, CAPTURE_MAX_SIDE, &hv))
    return false;
  if (wv < 1 || hv < 1) return false;
  *w = (int)wv;
  *h = (int)hv;
  return true;
}

static bool parse_seed(const char* text, uint32_t* seed) {
  long long value = 0;
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    const char* digits = text + 2;
    if (*digits == '\0' || std::strlen(digits) > 8) return false;
    for (const char* p = digits; *p != '\0'; ++p) {
      const char c = *p;
      int d;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else {
        return false;
      }
      value = value * 16 + d;
    }
  } else if (!parse_whole(text, 0xFFFFFFFFll, &value)) {
    return false;
  }
  *seed = (uint32_t)value;
  return true;
}

bool parse_capture_args(int argc, const char* const* argv, CaptureOptions* out, char* error,
                        size_t error_size) {
  CaptureOptions o = {};
  o.width = CAPTURE_DEFAULT_WIDTH;
  o.height = CAPTURE_DEFAULT_HEIGHT;
  bool seen[9] = {};
  static const char* const NAMES[9] = {"--seed", "--steps", "--script",  "--png", "--size",
                                       "--wav",  "--every", "--png-dir", "--help"};
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    int which = -1;
    for (int k = 0; k < 9; ++k) {
      if (std::strcmp(arg, NAMES[k]) == 0) which = k;
    }
    if (which < 0) {
      std::snprintf(error, error_size, "unknown argument '%s'", arg);
      return false;
    }
    if (seen[which]) {
      std::snprintf(error, error_size, "%s is given twice", arg);
      return false;
    }
    seen[which] = true;
    if (which == 8) {
      o.help = true;
      continue;
    }
    if (i + 1 >= argc) {
      std::snprintf(error, error_size, "%s needs a value", arg);
      return false;
    }
    const char* value = argv[++i];
    long long n = 0;
    bool ok = true;
    switch (which) {
      case 0:
        ok = parse_seed(value, &o.seed);
        break;
      case 1:
        ok = parse_whole(value, CAPTURE_MAX_STEPS, &n);
        o.steps = (int)n;
        break;
      case 2:
        o.script_path = value;
        break;
      case 3:
        o.png_path = value;
        break;
      case 4:
        ok = parse_size(value, &o.width, &o.height);
        break;
      case 5:
        o.wav_path = value;
        break;
      case 6:
        ok = parse_whole(value, CAPTURE_MAX_STEPS, &n) && n >= 1;
        o.every = (int)n;
        break;
      case 7:
        o.png_dir = value;
        break;
      default:
        break;
    }
    if (ok && value[0] == '\0') ok = false;
    const bool is_path = which == 2 || which == 3 || which == 5 || which == 7;
    if (ok && is_path && std::strlen(value) > CAPTURE_MAX_PATH) {
      // Too long to show: the message gives the length instead.
      std::snprintf(error, error_size, "%s is a path of %zu characters: at most %zu are taken", arg,
                    std::strlen(value), CAPTURE_MAX_PATH);
      return false;
    }
    if (!ok) {
      static const char* const WANTED[8] = {
          "a whole number from 0 to 4294967295 (or 0x hex)",
          "a whole number of steps from 0 to 100000000",
          "a file name",
          "a file name",
          "WxH, each side 1 to 8192 (for example 1280x720)",
          "a file name",
          "a whole number of steps from 1 to 100000000",
          "a directory name",
      };
      std::snprintf(error, error_size, "bad value '%s' for %s: expected %s", value, arg,
                    WANTED[which]);
      return false;
    }
  }
  if ((o.every != 0) != (o.png_dir != nullptr)) {
    std::snprintf(error, error_size, "%s needs %s as well", o.every != 0 ? "--every" : "--png-dir",
                  o.every != 0 ? "--png-dir" : "--every");
    return false;
  }
  *out = o;
  return true;
}

// ---------------------------------------------------------------------------
// One file under two names.

// Whether two existing paths are one file; *known is false when either
// cannot be looked at (or the system gives no inodes).
static bool same_existing_file(const char* a, const char* b, bool* known) {
#ifdef _WIN32
  (void)a;
  (void)b;
  *known = false;
  return false;
#else
  struct stat sa, sb;
  if (stat(a, &sa) != 0 || stat(b, &sb) != 0) {
    *known = false;
    return false;
  }
  *known = true;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
#endif
}

// The path made absolute and normal, as text to compare (without case on
// Windows, whose file names ignore it).
static std::string normal_path(const std::filesystem::path& p) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(p, error);
  if (error) absolute = p;
  std::string text = absolute.lexically_normal().generic_string();
#ifdef _WIN32
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
  }
#endif
  return text;
}

bool capture_same_file(const char* a, const char* b) {
  const std::filesystem::path pa(a), pb(b);
  if (normal_path(pa) == normal_path(pb)) return true;
  bool known = false;
  if (same_existing_file(a, b, &known)) return true;
  if (known) return false;
  // One of them is not made yet: the same name in the same folder.
  const std::filesystem::path na = std::filesystem::path(normal_path(pa));
  const std::filesystem::path nb = std::filesystem::path(normal_path(pb));
  if (na.filename() != nb.filename()) return false;
  return same_existing_file(na.parent_path().string().c_str(), nb.parent_path().string().c_str(),
                            &known);
}

// The step of a frame series file name ("step_000060.png" is 60), as the
// tool writes it: six digits at least, no more leading zeros than that.
static bool series_step(const std::string& name, long long* step) {
  if (name.size() < 15 || name.compare(0, 5, "step_") != 0 ||
      name.compare(name.size() - 4, 4, ".png") != 0)
    return false;
  const std::string digits = name.substr(5, name.size() - 9);
  long long value = 0;
  if (!parse_whole(digits.c_str(), CAPTURE_MAX_STEPS, &value)) return false;
  char again[32];
  std::snprintf(again, sizeof again, "%06lld", value);
  if (digits != again) return false;
  *step = value;
  return true;
}

bool capture_check_distinct_files(const CaptureOptions& o, char* error, size_t error_size) {
  const char* const names[3] = {"--script", "--png", "--wav"};
  const char* const paths[3] = {o.script_path, o.png_path, o.wav_path};
  for (int i = 0; i < 3; ++i) {
    if (paths[i] == nullptr) continue;
    for (int j = i + 1; j < 3; ++j) {
      if (paths[j] == nullptr || !capture_same_file(paths[i], paths[j])) continue;
      std::snprintf(error, error_size, "%s '%s' and %s '%s' are one file", names[i], paths[i],
                    names[j], paths[j]);
      return false;
    }
    if (o.png_dir == nullptr || o.every == 0) continue;
    const std::filesystem::path p(paths[i]);
    long long step = 0;
    if (!series_step(p.filename().string(), &step) || step < 1 || step % o.every != 0 ||
        step > o.steps)
      continue;
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : std::string(".");
    if (!capture_same_file(folder.c_str(), o.png_dir)) continue;
    std::snprintf(error, error_size, "%s '%s' is one of the frames --every %d writes into '%s'",
                  names[i], paths[i], o.every, o.png_dir);
    return false;
  }
  return true;
}
