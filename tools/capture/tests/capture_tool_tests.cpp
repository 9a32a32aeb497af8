// The capture tool's outputs, run as a program (the test card's tool, at a
// small size): its temporary files are its own even where a link waits
// under a name it might take; a failed run takes back the frame directory
// it made; a pipe is written in place when a process reads it and refused
// at once when none does; what it quotes from its command line reaches the
// terminal with its control bytes escaped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// A run of the tool: its exit code (-1 when it did not end by itself within
// the bound, which only stops a hang) and what it wrote on stderr. While it
// runs, `reader` (if not -1) is drained into *read_back.
struct ToolRun {
  int code;
  std::string err;
};

static const int HANG_BOUND_SECONDS = 120;

// Before the tool starts, in its own process (so under its PID): a link
// named PREFIX.PID.tmp to `link_target`, when `link_prefix` is set.
struct PlantedLink {
  const char* link_prefix;
  const char* link_target;
};

static ToolRun run_tool(const std::vector<std::string>& args, int reader = -1,
                        std::string* read_back = nullptr, PlantedLink plant = {nullptr, nullptr}) {
  ToolRun result = {-1, ""};
  int err_pipe[2];
  if (pipe(err_pipe) != 0) return result;
  std::vector<std::string> all = {CAPTURE_TOOL};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : all) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int null_in = open("/dev/null", O_RDONLY);
    dup2(null_in, 0);
    dup2(err_pipe[1], 2);
    close(err_pipe[0]);
    if (reader >= 0) close(reader);
    if (plant.link_prefix != nullptr) {
      char link[4096];
      std::snprintf(link, sizeof link, "%s.%u.tmp", plant.link_prefix, (unsigned)getpid());
      if (symlink(plant.link_target, link) != 0) _exit(126);
    }
    execv(CAPTURE_TOOL, argv.data());
    _exit(127);
  }
  close(err_pipe[1]);
  if (pid < 0) {
    close(err_pipe[0]);
    return result;
  }
  // Both streams drained until the tool ends (stderr closes) and the
  // reader has nothing more.
  bool err_open = true;
  int waited_ms = 0;
  while (err_open && waited_ms < HANG_BOUND_SECONDS * 1000) {
    pollfd fds[2] = {{err_pipe[0], POLLIN, 0}, {reader, POLLIN, 0}};
    const int n = poll(fds, reader >= 0 ? 2 : 1, 100);
    if (n == 0) waited_ms += 100;
    char buffer[65536];
    if (fds[0].revents != 0) {
      const ssize_t got = read(err_pipe[0], buffer, sizeof buffer);
      if (got > 0) {
        result.err.append(buffer, (size_t)got);
      } else {
        err_open = false;
      }
    }
    if (reader >= 0 && fds[1].revents != 0) {
      const ssize_t got = read(reader, buffer, sizeof buffer);
      if (got > 0) read_back->append(buffer, (size_t)got);
    }
  }
  if (err_open) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (reader >= 0) {
    char buffer[65536];
    ssize_t got;
    while ((got = read(reader, buffer, sizeof buffer)) > 0) read_back->append(buffer, (size_t)got);
  }
  close(err_pipe[0]);
  if (!err_open && WIFEXITED(status)) result.code = WEXITSTATUS(status);
  return result;
}

static std::string file_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static void write_text(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

static std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    names.push_back(e.path().filename().string());
  }
  return names;
}

class CaptureTool : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/halvok-capture-tool.XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  std::string at(const char* name) const { return (dir / name).string(); }
  fs::path dir;
};

// A link planted under the name the temporary was once given
// (NAME.PID.tmp, the PID being the tool's own) is neither followed nor
// replaced: the victim keeps its bytes, the output is a file of its own.
TEST_F(CaptureTool, TemporaryFilesNeverFollowAPlantedLink) {
  write_text(dir / "victim.txt", "precious");
  const std::string out = at("out.png");
  const std::string victim = at("victim.txt");
  const ToolRun r = run_tool({"--steps", "1", "--size", "64x36", "--png", out}, -1, nullptr,
                             {out.c_str(), victim.c_str()});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(file_text(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(out));
  EXPECT_TRUE(fs::is_regular_file(out));
  EXPECT_EQ(file_text(out).substr(1, 3), "PNG");
  // The planted link, the victim and the output: no temporary is left.
  EXPECT_EQ(entries(dir).size(), 3u);
}

// A run that fails takes back a frame directory it made, as long as it is
// empty; a directory that was there already stays.
TEST_F(CaptureTool, AFailedRunRemovesTheFrameDirectoryItMade) {
  struct Case {
    const char* name;
    bool existed;
  };
  const Case cases[] = {{"new_frames", false}, {"old_frames", true}};
  for (const Case& c : cases) {
    const fs::path frames = dir / c.name;
    if (c.existed) fs::create_directory(frames);
    // The final frame's folder is missing: its file cannot be opened.
    const ToolRun r = run_tool({"--steps", "4", "--size", "64x36", "--every", "2", "--png-dir",
                                frames.string(), "--png", at("missing/out.png")});
    EXPECT_EQ(r.code, 1) << c.name << ": " << r.err;
    EXPECT_NE(r.err.find("cannot write the frame to"), std::string::npos) << r.err;
    EXPECT_EQ(fs::exists(frames), c.existed) << c.name;
  }
}

// The WAV of a run written to a regular file, for comparison.
static std::string wav_of(const CaptureTool& t, const std::vector<std::string>& args,
                          const std::string& path) {
  std::vector<std::string> all = args;
  all.push_back("--wav");
  all.push_back(path);
  const ToolRun r = run_tool(all);
  EXPECT_EQ(r.code, 0) << r.err;
  (void)t;
  return file_text(path);
}

// A pipe that a process reads is written in place, with no seeking: the
// same bytes as a regular file gets, the sound's header included (also
// when the game is closed part-way and fewer blocks are mixed than the
// header, written first, counts: silence fills the rest).
TEST_F(CaptureTool, APipeBeingReadGetsTheWholeOutput) {
  write_text(dir / "closed.txt", "0 press SPACE\n5 down MENU\n20 press F4\n");
  struct Case {
    const char* label;
    const char* option;  // --png or --wav
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"sound", "--wav", {"--seed", "3", "--steps", "90", "--size", "64x36"}},
      {"frame", "--png", {"--seed", "3", "--steps", "30", "--size", "160x90"}},
      {"closed sound",
       "--wav",
       {"--seed", "3", "--steps", "90", "--size", "64x36", "--script", at("closed.txt")}},
  };
  for (const Case& c : cases) {
    const std::string fifo = at("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opened to read before the tool starts, so that it finds a reader.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    std::vector<std::string> args = c.args;
    args.push_back(c.option);
    args.push_back(fifo);
    std::string got;
    const ToolRun r = run_tool(args, reader, &got);
    close(reader);
    EXPECT_EQ(r.code, 0) << c.label << ": " << r.err;

    std::string want;
    if (std::strcmp(c.option, "--wav") == 0) {
      want = wav_of(*this, c.args, at("regular.wav"));
      // A part-way run's regular file holds only the blocks mixed; the pipe
      // holds them, then silence to the length of its header.
      if (want.size() < got.size()) {
        EXPECT_EQ(got.compare(44, want.size() - 44, want, 44, want.size() - 44), 0) << c.label;
        EXPECT_EQ(got.find_first_not_of('\0', want.size()), std::string::npos) << c.label;
        uint32_t data = 0;
        std::memcpy(&data, got.data() + 40, 4);
        EXPECT_EQ((size_t)data + 44, got.size()) << c.label;
        fs::remove(fifo);
        continue;
      }
    } else {
      std::vector<std::string> all = c.args;
      all.push_back("--png");
      all.push_back(at("regular.png"));
      EXPECT_EQ(run_tool(all).code, 0);
      want = file_text(at("regular.png"));
    }
    EXPECT_EQ(got.size(), want.size()) << c.label;
    EXPECT_TRUE(got == want) << c.label;
    EXPECT_TRUE(fs::is_fifo(fifo)) << c.label;
    fs::remove(fifo);
  }
}

// A pipe that nobody reads is refused at once, before the run, rather than
// waiting in open for ever; nothing else is left behind.
TEST_F(CaptureTool, APipeNobodyReadsIsRefusedAtOnce) {
  const char* const options[] = {"--png", "--wav"};
  for (const char* option : options) {
    const std::string fifo = at("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const ToolRun r = run_tool({"--steps", "2", "--size", "64x36", option, fifo});
    EXPECT_EQ(r.code, 1) << option << ": " << r.err;
    EXPECT_NE(r.err.find("a pipe that no process is reading"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_EQ(entries(dir).size(), 1u) << option;
    fs::remove(fifo);
  }
}

// The command line's bytes in a refusal: control bytes as \xNN, whichever
// message quotes them.
TEST_F(CaptureTool, RefusalsShowTheCommandLinesControlBytesEscaped) {
  struct Case {
    std::vector<std::string> args;
    const char* shown;
  };
  const Case cases[] = {
      {{"--size", "\x1b]0;INJECTED\x07"}, "bad value '\\x1b]0;INJECTED\\x07' for --size"},
      {{"--fra\x9bmes"}, "unknown argument '--fra\\x9bmes'"},
      {{"--png", at("a\x1b[2J.png"), "--wav", at("a\x1b[2J.png")}, "\\x1b[2J.png' are one file"},
  };
  for (const Case& c : cases) {
    const ToolRun r = run_tool(c.args);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\x9b'), std::string::npos) << r.err;
  }
}
