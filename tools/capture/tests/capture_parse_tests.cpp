// The capture tool's command line and script: what is accepted, and that
// every refusal names what it refused.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/platform/pads.h"
#include "shell/shell.h"
#include "tools/capture/capture_parse.h"

struct KeyCase {
  const char* token;
  uint32_t code;
};

TEST(CaptureKeys, NamesLettersDigitsAndHexCodes) {
  const KeyCase cases[] = {
      {"LEFT", VK_LEFT},
      {"left", VK_LEFT},
      {"SPACE", VK_SPACE},
      {"RETURN", VK_RETURN},
      {"ESCAPE", VK_ESCAPE},
      {"SHIFT", VK_SHIFT},
      {"MENU", VK_MENU},
      {"F4", VK_F4},
      {"F1", VK_F1},
      {"F12", VK_F12},
      {"F24", 0x87},
      {"NUMPAD0", VK_NUMPAD0},
      {"numpad9", VK_NUMPAD9},
      {"OEM_PLUS", VK_OEM_PLUS},
      {"a", 'A'},
      {"Z", 'Z'},
      {"0", '0'},
      {"9", '9'},
      {"0x41", 0x41},
      {"0xff", 0xFF},
      {"0x7", 0x07},
  };
  for (const KeyCase& c : cases) {
    uint32_t code = 0;
    EXPECT_TRUE(parse_key_name(c.token, &code)) << c.token;
    EXPECT_EQ(code, c.code) << c.token;
  }
}

TEST(CaptureKeys, RefusesWhatNamesNoKey) {
  const char* const bad[] = {"",      "VK_LEFT", "LEFTT", "F0", "F25",      "F04",  "0x",
                             "0x100", "0xg1",    "@",     "ab", "NUMPAD10", "OEM_8"};
  for (const char* token : bad) {
    uint32_t code = 0;
    EXPECT_FALSE(parse_key_name(token, &code)) << "'" << token << "'";
  }
}

struct LineCase {
  const char* line;
  int step;
  int action;
  uint32_t key;
  float x, y;
};

TEST(CaptureScript, EveryCommandWithItsOperands) {
  const LineCase cases[] = {
      {"0 down LEFT", 0, SCRIPT_DOWN, VK_LEFT, 0, 0},
      {"12 up SPACE", 12, SCRIPT_UP, VK_SPACE, 0, 0},
      {"3 press a", 3, SCRIPT_PRESS, 'A', 0, 0},
      {"  7\tpress 0x1B   # escape", 7, SCRIPT_PRESS, VK_ESCAPE, 0, 0},
      {"5 pointer 640 360", 5, SCRIPT_POINTER, 0, 640.0f, 360.0f},
      {"5 pointer_down -12.5 800", 5, SCRIPT_POINTER_DOWN, 0, -12.5f, 800.0f},
      {"6 pointer_up 1e2 0.25\r", 6, SCRIPT_POINTER_UP, 0, 100.0f, 0.25f},
      {"9 focus_lost", 9, SCRIPT_FOCUS_LOST, 0, 0, 0},
      {"9 FOCUS_LOST#no space before the comment", 9, SCRIPT_FOCUS_LOST, 0, 0, 0},
  };
  for (const LineCase& c : cases) {
    ScriptCommand cmd = {};
    bool has = false;
    char error[256] = {};
    ASSERT_TRUE(parse_script_line(c.line, &cmd, &has, error, sizeof error))
        << c.line << ": " << error;
    ASSERT_TRUE(has) << c.line;
    EXPECT_EQ(cmd.step, c.step) << c.line;
    EXPECT_EQ(cmd.action, c.action) << c.line;
    EXPECT_EQ(cmd.key, c.key) << c.line;
    EXPECT_FLOAT_EQ(cmd.x, c.x) << c.line;
    EXPECT_FLOAT_EQ(cmd.y, c.y) << c.line;
  }
}

struct PadLine {
  const char* line;
  int action;
  int pad;
  int button;
  float x, y;
};

TEST(CaptureScript, PadCommandsWithTheirOperands) {
  const PadLine cases[] = {
      {"0 pad_connect 0", SCRIPT_PAD_CONNECT, 0, 0, 0.0f, 0.0f},
      {"5 PAD_DISCONNECT 3", SCRIPT_PAD_DISCONNECT, 3, 0, 0.0f, 0.0f},
      {"6 stick 1 -1 0.5", SCRIPT_STICK, 1, 0, -1.0f, 0.5f},
      {"7 pad_down 2 a", SCRIPT_PAD_DOWN, 2, PAD_A, 0.0f, 0.0f},
      {"7 pad_up 0 START", SCRIPT_PAD_UP, 0, PAD_START, 0.0f, 0.0f},
      {"7 pad_press 0 dpad_right", SCRIPT_PAD_PRESS, 0, PAD_DPAD_RIGHT, 0.0f, 0.0f},
      {"7 pad_press 0 BACK", SCRIPT_PAD_PRESS, 0, PAD_BACK, 0.0f, 0.0f},
      {"7 pad_press 0 RB", SCRIPT_PAD_PRESS, 0, PAD_RB, 0.0f, 0.0f},
      {"8 trigger 1 0.75", SCRIPT_TRIGGER, 1, 0, 0.75f, 0.0f},
  };
  for (const PadLine& c : cases) {
    ScriptCommand cmd = {};
    bool has = false;
    char error[256] = {};
    ASSERT_TRUE(parse_script_line(c.line, &cmd, &has, error, sizeof error))
        << c.line << ": " << error;
    ASSERT_TRUE(has) << c.line;
    EXPECT_EQ(cmd.action, c.action) << c.line;
    EXPECT_EQ(cmd.pad, c.pad) << c.line;
    EXPECT_EQ(cmd.button, c.button) << c.line;
    EXPECT_FLOAT_EQ(cmd.x, c.x) << c.line;
    EXPECT_FLOAT_EQ(cmd.y, c.y) << c.line;
  }
}

struct FingerLine {
  const char* line;
  int action;
  int finger;
  float x, y;
};

TEST(CaptureScript, FingerCommandsWithTheirOperands) {
  const FingerLine cases[] = {
      {"0 touch_down 0 640 360", SCRIPT_TOUCH_DOWN, 0, 640.0f, 360.0f},
      {"3 TOUCH_MOVE 9 -20 800.5", SCRIPT_TOUCH_MOVE, 9, -20.0f, 800.5f},
      {"4 touch_up 1", SCRIPT_TOUCH_UP, 1, 0.0f, 0.0f},
  };
  for (const FingerLine& c : cases) {
    ScriptCommand cmd = {};
    bool has = false;
    char error[256] = {};
    ASSERT_TRUE(parse_script_line(c.line, &cmd, &has, error, sizeof error))
        << c.line << ": " << error;
    ASSERT_TRUE(has) << c.line;
    EXPECT_EQ(cmd.action, c.action) << c.line;
    EXPECT_EQ(cmd.finger, c.finger) << c.line;
    EXPECT_FLOAT_EQ(cmd.x, c.x) << c.line;
    EXPECT_FLOAT_EQ(cmd.y, c.y) << c.line;
  }
}

TEST(CaptureScript, BlankAndCommentLinesHoldNoCommand) {
  for (const char* line : {"", "   ", "# a note", "\t  # indented note", "\r"}) {
    ScriptCommand cmd = {};
    bool has = true;
    char error[256] = {};
    EXPECT_TRUE(parse_script_line(line, &cmd, &has, error, sizeof error)) << "'" << line << "'";
    EXPECT_FALSE(has) << "'" << line << "'";
  }
}

struct BadLine {
  const char* line;
  const char* message_part;  // the message names what was wrong
};

TEST(CaptureScript, RefusesMalformedLinesNamingTheFault) {
  const BadLine cases[] = {
      {"down LEFT", "'down' is not a step number"},
      {"-1 down LEFT", "'-1' is not a step number"},
      {"1.5 down LEFT", "'1.5' is not a step number"},
      {"100000001 down LEFT", "is not a step number"},
      {"4", "step 4 has no command"},
      {"4 jump", "unknown command 'jump'"},
      {"4 down", "'down' needs a key"},
      {"4 down FOO", "unknown key 'FOO'"},
      {"4 down VK_LEFT", "without VK_"},
      {"4 down LEFT RIGHT", "unexpected 'RIGHT'"},
      {"4 pointer 10", "'pointer' needs X and Y"},
      {"4 pointer 10 abc", "'abc' is not a number"},
      {"4 pointer 10 nan", "'nan' is not a number"},
      {"4 pointer 10 1e99", "'1e99' is not a number"},
      {"4 focus_lost now", "unexpected 'now'"},
      {"1 2 3 4 5 6 7 8 9", "too many words"},
      {"4 pad_connect", "'pad_connect' needs a pad number"},
      {"4 pad_connect 4", "'4' is not a pad number (0 to 3)"},
      {"4 pad_connect -1", "'-1' is not a pad number"},
      {"4 pad_disconnect x", "'x' is not a pad number"},
      {"4 stick 0 1", "'stick' needs a pad number, X and Y"},
      {"4 stick 0 1.5 0", "'1.5' is not a stick position (-1 to 1)"},
      {"4 stick 0 0 -1.01", "'-1.01' is not a stick position"},
      {"4 stick 0 nan 0", "'nan' is not a stick position"},
      {"4 pad_down 0", "'pad_down' needs a pad number and a button"},
      {"4 pad_down 0 C", "unknown pad button 'C'"},
      {"4 pad_press 0 DPAD_NORTH", "unknown pad button 'DPAD_NORTH'"},
      {"4 pad_up 9 A", "'9' is not a pad number"},
      {"4 trigger 0 -0.1", "'-0.1' is not a trigger value (0 to 1)"},
      {"4 trigger 0 2", "'2' is not a trigger value"},
      {"4 trigger 0 0.5 1", "unexpected '1'"},
      {"4 touch_down 0 10", "'touch_down' needs a finger number, X and Y"},
      {"4 touch_down 10 1 1", "'10' is not a finger number (0 to 9)"},
      {"4 touch_move -1 1 1", "'-1' is not a finger number"},
      {"4 touch_move 1 1 inf", "'inf' is not a number"},
      {"4 touch_up", "'touch_up' needs a finger number"},
      {"4 touch_up 1 5 5", "unexpected '5' after 'touch_up'"},
  };
  for (const BadLine& c : cases) {
    ScriptCommand cmd = {};
    bool has = false;
    char error[256] = {};
    EXPECT_FALSE(parse_script_line(c.line, &cmd, &has, error, sizeof error)) << c.line;
    EXPECT_NE(std::string(error).find(c.message_part), std::string::npos)
        << c.line << " gave: " << error;
  }
}

TEST(CaptureScript, WholeScriptKeepsLineNumbersAndOrder) {
  const char* text =
      "# a run\n"
      "0 pointer 10 20\n"
      "\n"
      "0 press SPACE\r\n"
      "30 down LEFT\n"
      "45 up LEFT";  // no newline at the end
  std::vector<ScriptCommand> script;
  char error[256] = {};
  ASSERT_TRUE(parse_script(text, &script, error, sizeof error)) << error;
  ASSERT_EQ(script.size(), 4u);
  const int lines[4] = {2, 4, 5, 6};
  const int steps[4] = {0, 0, 30, 45};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(script[(size_t)i].line, lines[i]);
    EXPECT_EQ(script[(size_t)i].step, steps[i]);
  }
}

TEST(CaptureScript, ReportsTheFirstBadLineByNumber) {
  std::vector<ScriptCommand> script;
  char error[256] = {};
  EXPECT_FALSE(
      parse_script("0 press A\n# fine\n2 presss B\n3 press C\n", &script, error, sizeof error));
  EXPECT_EQ(std::string(error).rfind("line 3: unknown command 'presss'", 0), 0u) << error;

  EXPECT_FALSE(parse_script("10 down LEFT\n5 up LEFT\n", &script, error, sizeof error));
  EXPECT_EQ(std::string(error).rfind("line 2: step 5 comes after step 10", 0), 0u) << error;
}

TEST(CaptureScript, ABadPadValueIsReportedByItsLine) {
  std::vector<ScriptCommand> script;
  char error[256] = {};
  EXPECT_FALSE(
      parse_script("0 pad_connect 0\n# hard left\n5 stick 0 -2 0\n", &script, error, sizeof error));
  EXPECT_EQ(std::string(error).rfind("line 3: '-2' is not a stick position", 0), 0u) << error;
}

TEST(CaptureScript, SkipsALeadingByteOrderMarkOnly) {
  std::vector<ScriptCommand> script;
  char error[256] = {};
  ASSERT_TRUE(
      parse_script("\xEF\xBB\xBF"
                   "0 press A\n3 up A\n",
                   &script, error, sizeof error))
      << error;
  ASSERT_EQ(script.size(), 2u);
  EXPECT_EQ(script[0].line, 1);
  EXPECT_EQ(script[0].key, (uint32_t)'A');
  // Anywhere else the mark is text like any other.
  EXPECT_FALSE(
      parse_script("0 press A\n\xEF\xBB\xBF"
                   "3 up A\n",
                   &script, error, sizeof error));
  EXPECT_EQ(std::string(error).rfind("line 2: '", 0), 0u) << error;
}

// n lines "STEP press A" for each step in `steps`, in order.
static std::string lines_for(std::initializer_list<std::pair<int, int>> steps) {
  std::string text;
  for (const std::pair<int, int>& s : steps) {
    const std::string line = std::to_string(s.first) + " press A\n";
    for (int i = 0; i < s.second; ++i) text += line;
  }
  return text;
}

TEST(CaptureScript, BoundsTheCommandsOfOneStep) {
  std::vector<ScriptCommand> script;
  char error[256] = {};
  const std::string full = lines_for({{0, CAPTURE_MAX_STEP_COMMANDS}, {1, 1}});
  ASSERT_TRUE(parse_script(full.c_str(), &script, error, sizeof error)) << error;
  EXPECT_EQ(script.size(), (size_t)CAPTURE_MAX_STEP_COMMANDS + 1);

  const std::string over = lines_for({{0, 3}, {5, CAPTURE_MAX_STEP_COMMANDS + 1}});
  EXPECT_FALSE(parse_script(over.c_str(), &script, error, sizeof error));
  const std::string want = "line " + std::to_string(CAPTURE_MAX_STEP_COMMANDS + 4) +
                           ": more than 65536 commands for step 5";
  EXPECT_EQ(std::string(error), want);
}

// argv as the tool sees it, program name first.
static bool parse_args(std::vector<const char*> args, CaptureOptions* o, std::string* error) {
  args.insert(args.begin(), "capture");
  char buffer[320] = {};
  const bool ok = parse_capture_args((int)args.size(), args.data(), o, buffer, sizeof buffer);
  *error = buffer;
  return ok;
}

TEST(CaptureArgs, DefaultsAndEveryOption) {
  CaptureOptions o = {};
  std::string error;
  ASSERT_TRUE(parse_args({}, &o, &error)) << error;
  EXPECT_EQ(o.seed, 0u);
  EXPECT_EQ(o.steps, 0);
  EXPECT_EQ(o.width, 1280);
  EXPECT_EQ(o.height, 720);
  EXPECT_EQ(o.png_path, nullptr);
  EXPECT_EQ(o.wav_path, nullptr);
  EXPECT_EQ(o.every, 0);

  ASSERT_TRUE(
      parse_args({"--seed", "0xDEADBEEF", "--steps", "600", "--script", "s.txt", "--png", "f.png",
                  "--size", "1920x1080", "--wav", "s.wav", "--every", "60", "--png-dir", "frames"},
                 &o, &error))
      << error;
  EXPECT_EQ(o.seed, 0xDEADBEEFu);
  EXPECT_EQ(o.steps, 600);
  EXPECT_STREQ(o.script_path, "s.txt");
  EXPECT_STREQ(o.png_path, "f.png");
  EXPECT_EQ(o.width, 1920);
  EXPECT_EQ(o.height, 1080);
  EXPECT_STREQ(o.wav_path, "s.wav");
  EXPECT_EQ(o.every, 60);
  EXPECT_STREQ(o.png_dir, "frames");

  ASSERT_TRUE(parse_args({"--seed", "4294967295"}, &o, &error)) << error;
  EXPECT_EQ(o.seed, 4294967295u);
}

struct BadArgs {
  std::vector<const char*> args;
  const char* message_part;
};

TEST(CaptureArgs, RefusesBadArgumentsNamingThem) {
  const BadArgs cases[] = {
      {{"--frames", "3"}, "unknown argument '--frames'"},
      {{"steps"}, "unknown argument 'steps'"},
      {{"--steps"}, "--steps needs a value"},
      {{"--steps", "-5"}, "bad value '-5' for --steps"},
      {{"--steps", "100000001"}, "bad value '100000001' for --steps"},
      {{"--steps", "1", "--steps", "2"}, "--steps is given twice"},
      {{"--seed", "4294967296"}, "bad value '4294967296' for --seed"},
      {{"--seed", "0x123456789"}, "bad value '0x123456789' for --seed"},
      {{"--size", "1280"}, "bad value '1280' for --size"},
      {{"--size", "0x720"}, "bad value '0x720' for --size"},
      {{"--size", "1280x720x2"}, "bad value '1280x720x2' for --size"},
      {{"--size", "9000x100"}, "bad value '9000x100' for --size"},
      {{"--every", "0", "--png-dir", "d"}, "bad value '0' for --every"},
      {{"--every", "5"}, "--every needs --png-dir"},
      {{"--png-dir", "d"}, "--png-dir needs --every"},
      {{"--png", ""}, "bad value '' for --png"},
  };
  for (const BadArgs& c : cases) {
    CaptureOptions o = {};
    std::string error;
    EXPECT_FALSE(parse_args(c.args, &o, &error)) << c.message_part;
    EXPECT_NE(error.find(c.message_part), std::string::npos) << "gave: " << error;
  }
}

TEST(CaptureArgs, RefusesPathsLongerThanItsBuffersTake) {
  const std::string longest(CAPTURE_MAX_PATH, 'd');
  const std::string too_long(CAPTURE_MAX_PATH + 1, 'd');
  for (const char* option : {"--png-dir", "--png", "--wav", "--script"}) {
    CaptureOptions o = {};
    std::string error;
    EXPECT_TRUE(parse_args({option, longest.c_str()}, &o, &error) ||
                error == "--png-dir needs --every as well")
        << option << ": " << error;
    EXPECT_FALSE(parse_args({option, too_long.c_str()}, &o, &error)) << option;
    EXPECT_EQ(error, std::string(option) + " is a path of 4001 characters: at most 4000 are taken");
  }
}

// A scratch folder of the test's own, removed after it.
class CaptureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("capture_files_" + std::to_string((long)getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "frames");
    touch("a.png");
    touch("b.wav");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string at(const char* name) const { return (dir / name).string(); }
  void touch(const char* name) const {
    FILE* f = std::fopen(at(name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
  }
  std::filesystem::path dir;
};

TEST_F(CaptureFiles, OneFileUnderTwoNames) {
  std::filesystem::create_symlink(at("a.png"), at("link.png"));
  std::filesystem::create_hard_link(at("a.png"), at("hard.png"));
  std::filesystem::create_directory_symlink(at("frames"), at("framelink"));
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {at("a.png"), at("a.png"), true},
      {at("a.png"), at("frames/../a.png"), true},
      {at("a.png"), (dir / "." / "a.png").string(), true},
      {"new.png", "./new.png", true},                     // neither is there yet
      {at("a.png"), at("link.png"), true},                // a symbolic link to it
      {at("a.png"), at("hard.png"), true},                // a second name of it
      {at("frames/n.png"), at("framelink/n.png"), true},  // one folder, a new name
      {at("a.png"), at("b.wav"), false},
      {at("a.png"), at("frames/a.png"), false},
      {at("n.png"), at("framelink/n.png"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(capture_same_file(c.a.c_str(), c.b.c_str()), c.same) << c.a << " and " << c.b;
  }
}

TEST_F(CaptureFiles, RefusesOutputsThatAreOneFile) {
  const std::string a = at("a.png"), b = at("b.wav"), link = at("link.wav");
  const std::string frames = at("frames");
  const std::string f60 = at("frames/step_000060.png"), f90 = at("frames/step_000090.png");
  const std::string f61 = at("frames/step_000061.png"), f180 = at("frames/step_000180.png");
  std::filesystem::create_symlink(a, link);
  struct Case {
    const char *script, *png, *wav, *dir;
    const char* message_part;  // null: accepted
  };
  const Case cases[] = {
      {nullptr, a.c_str(), b.c_str(), frames.c_str(), nullptr},
      {nullptr, a.c_str(), a.c_str(), nullptr, "and --wav"},
      {nullptr, a.c_str(), link.c_str(), nullptr, "are one file"},
      {a.c_str(), a.c_str(), nullptr, nullptr, "--script"},
      {b.c_str(), nullptr, b.c_str(), nullptr, "--script"},
      {nullptr, f60.c_str(), nullptr, frames.c_str(), "is one of the frames --every 30 writes"},
      {nullptr, nullptr, f90.c_str(), frames.c_str(), "is one of the frames"},
      {f60.c_str(), nullptr, nullptr, frames.c_str(), "is one of the frames"},
      {nullptr, f61.c_str(), nullptr, frames.c_str(), nullptr},   // no frame of the series
      {nullptr, f180.c_str(), nullptr, frames.c_str(), nullptr},  // after the last step
      {nullptr, f60.c_str(), nullptr, nullptr, nullptr},          // no series
  };
  for (const Case& c : cases) {
    CaptureOptions o = {};
    o.steps = 120;
    o.script_path = c.script;
    o.png_path = c.png;
    o.wav_path = c.wav;
    o.png_dir = c.dir;
    o.every = c.dir != nullptr ? 30 : 0;
    char error[512] = {};
    const bool ok = capture_check_distinct_files(o, error, sizeof error);
    EXPECT_EQ(ok, c.message_part == nullptr) << error;
    if (c.message_part != nullptr) {
      EXPECT_NE(std::string(error).find(c.message_part), std::string::npos) << error;
    }
  }
}
