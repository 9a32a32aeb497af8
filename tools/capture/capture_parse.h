// The capture tool's inputs: its command line and its input script.
//
// Script lines, one command each, before the fixed step they name:
//   STEP down KEY          the key goes down (a repeat if the script holds it)
//   STEP up KEY            the key goes up
//   STEP press KEY         down and up in the same message drain
//   STEP pointer X Y       the pointer moves to canvas point (X, Y)
//   STEP pointer_down X Y  the left button goes down there
//   STEP pointer_up X Y    the left button goes up there
//   STEP focus_lost        the window loses the focus
//   STEP pad_connect N     game pad N (0 to 3) is plugged in
//   STEP pad_disconnect N  ... unplugged: it lets go of everything
//   STEP stick N X Y       its left stick to (X, Y), each -1 to 1
//   STEP pad_down N BUTTON a button goes down (A, B, X, Y, START, BACK, LB,
//   STEP pad_up N BUTTON     RB, DPAD_UP, DPAD_DOWN, DPAD_LEFT, DPAD_RIGHT)
//   STEP pad_press N BUTTON  down and up in the same drain
//   STEP trigger N VALUE   its right trigger to VALUE, 0 to 1
//   STEP touch_down F X Y  finger F (0 to 9) touches canvas point (X, Y)
//   STEP touch_move F X Y  ... moves there
//   STEP touch_up F        ... lifts where it last was
// STEP counts fixed steps from 0; a line for step S is delivered in the
// message drain before step S runs (S = the number of steps: before the
// final frame). Lines come in step order. KEY is a virtual-key name without
// VK_ (LEFT, SPACE, RETURN, ESCAPE, SHIFT, F4 ...), a letter, a digit, or
// 0xNN; names are not case-sensitive. '#' starts a comment. A UTF-8
// byte-order mark before the first line is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum ScriptAction {
  SCRIPT_DOWN = 0,
  SCRIPT_UP = 1,
  SCRIPT_PRESS = 2,
  SCRIPT_POINTER = 3,
  SCRIPT_POINTER_DOWN = 4,
  SCRIPT_POINTER_UP = 5,
  SCRIPT_FOCUS_LOST = 6,
  SCRIPT_PAD_CONNECT = 7,
  SCRIPT_PAD_DISCONNECT = 8,
  SCRIPT_STICK = 9,
  SCRIPT_PAD_DOWN = 10,
  SCRIPT_PAD_UP = 11,
  SCRIPT_PAD_PRESS = 12,
  SCRIPT_TRIGGER = 13,
  SCRIPT_TOUCH_DOWN = 14,
  SCRIPT_TOUCH_MOVE = 15,
  SCRIPT_TOUCH_UP = 16,
};

// Script fingers are numbered 0 to CAPTURE_MAX_FINGER.
const int CAPTURE_MAX_FINGER = 9;

struct ScriptCommand {
  int step;
  int action;    // ScriptAction
  uint32_t key;  // virtual-key code, for the key actions
  float x, y;    // canvas units, for the pointer and finger actions; the
                 // stick's axes; x: the trigger's value
  int pad;       // pad slot, for the pad actions
  int button;    // PadButton, for the pad buttons
  int finger;    // 0 to CAPTURE_MAX_FINGER, for the finger actions
  int line;      // 1-based line of the script
};

// The virtual-key code of a KEY token, or false when it names no key.
bool parse_key_name(const char* token, uint32_t* code);
// The PadButton of a BUTTON token, or false when it names no button.
bool parse_pad_button(const char* token, int* button);

// One line. False with a message in `error` (without the line number) when
// the line is malformed; true with *has_command false for a blank or
// comment line.
bool parse_script_line(const char* line, ScriptCommand* out, bool* has_command, char* error,
                       size_t error_size);

// The most commands one step may have: each becomes one or two messages
// queued for that step's drain, so this bounds the queue.
const int CAPTURE_MAX_STEP_COMMANDS = 65536;

// A whole script, lines separated by '\n' (a '\r' before it is ignored).
// False with "line N: ..." in `error` at the first bad line; lines out of
// step order are refused too, and so is a line beyond the
// CAPTURE_MAX_STEP_COMMANDS of its step.
bool parse_script(const char* text, std::vector<ScriptCommand>* out, char* error,
                  size_t error_size);

const int CAPTURE_DEFAULT_WIDTH = 1280;
const int CAPTURE_DEFAULT_HEIGHT = 720;
const int CAPTURE_MAX_SIDE = 8192;
const int CAPTURE_MAX_STEPS = 100000000;
// The longest path taken for a file or the frame directory. The tool's path
// buffers hold that and a frame's name ("/step_100000000.png") and a
// temporary suffix (".4294967295.tmp") after it.
const size_t CAPTURE_MAX_PATH = 4000;
const size_t CAPTURE_PATH_BUFFER = 4096;
// The largest script read.
const long long CAPTURE_MAX_SCRIPT_BYTES = 64ll * 1024 * 1024;

struct CaptureOptions {
  uint32_t seed;
  int steps;
  const char* script_path;  // null: no script
  const char* png_path;     // null: no final frame written
  int width, height;
  const char* wav_path;  // null: no sound written
  int every;             // 0: no frame series
  const char* png_dir;
  bool help;
};

// Parses argv[1..argc-1]. False with a message naming the bad argument.
bool parse_capture_args(int argc, const char* const* argv, CaptureOptions* out, char* error,
                        size_t error_size);

// True when two paths name one file: the same path once made absolute and
// normal, one existing file (device and inode; not on Windows, whose stat
// has no inode), or the same name in one existing directory.
bool capture_same_file(const char* a, const char* b);
// False with a message naming both when two of the files the options name
// are one file: the script, --png, --wav, and the frames --every writes
// into --png-dir.
bool capture_check_distinct_files(const CaptureOptions& o, char* error, size_t error_size);

// The usage text, for --help and after an error.
extern const char* const CAPTURE_USAGE;
