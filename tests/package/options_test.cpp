// The games' command line: what each argument list asks for, what it
// prints and with which exit code.
#include "shell/options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

struct Case {
  const char* args[3];  // after argv[0]; null-terminated
  int action;
  int exit_code;
  const char* first_line;  // the first line of the text
};

const Case CASES[] = {
    {{nullptr}, OPTIONS_RUN, 0, ""},
    {{"--help", nullptr}, OPTIONS_PRINT, 0, "usage: marivell [--help | --version]"},
    {{"-h", nullptr}, OPTIONS_PRINT, 0, "usage: marivell [--help | --version]"},
    {{"--version", nullptr}, OPTIONS_PRINT, 0, "marivell 1.2.3"},
    {{"-V", nullptr}, OPTIONS_PRINT, 0, "marivell 1.2.3"},
    // An option stands alone: anything beside it, before or after, is refused
    // and named.
    {{"--version", "extra", nullptr}, OPTIONS_REFUSE, 2, "marivell: unexpected argument 'extra'"},
    {{"extra", "--version", nullptr}, OPTIONS_REFUSE, 2, "marivell: unexpected argument 'extra'"},
    {{"--help", "--bogus", nullptr}, OPTIONS_REFUSE, 2, "marivell: unknown option '--bogus'"},
    {{"--bogus", "--help", nullptr}, OPTIONS_REFUSE, 2, "marivell: unknown option '--bogus'"},
    {{"-V", "--help", nullptr}, OPTIONS_REFUSE, 2, "marivell: unexpected argument '--help'"},
    {{"--version", "", nullptr}, OPTIONS_REFUSE, 2, "marivell: unexpected argument ''"},
    {{"-x", nullptr}, OPTIONS_REFUSE, 2, "marivell: unknown option '-x'"},
    {{"--Help", nullptr}, OPTIONS_REFUSE, 2, "marivell: unknown option '--Help'"},
    {{"save.txt", nullptr}, OPTIONS_REFUSE, 2, "marivell: unexpected argument 'save.txt'"},
    {{"", nullptr}, OPTIONS_REFUSE, 2, "marivell: unexpected argument ''"},
};

std::string first_line(const char* text) {
  const char* end = std::strchr(text, '\n');
  return end == nullptr ? std::string(text) : std::string(text, end);
}

TEST(Options, EachArgumentListAsksForOneThing) {
  for (const Case& c : CASES) {
    const char* argv[4] = {"/usr/bin/marivell", nullptr, nullptr, nullptr};
    int argc = 1;
    for (int i = 0; c.args[i] != nullptr; ++i) argv[argc++] = c.args[i];
    const OptionsResult r = options_parse(argc, argv, "marivell", "Marivell");
    SCOPED_TRACE(argc > 1 ? argv[1] : "(none)");
    EXPECT_EQ(r.action, c.action);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(first_line(r.text), c.first_line);
    if (c.action != OPTIONS_RUN) {
      EXPECT_EQ(r.text[std::strlen(r.text) - 1], '\n');
    }
  }
}

TEST(Options, HelpListsEveryOptionAndARefusalCarriesTheUsage) {
  const char* help[] = {"marivell", "--help"};
  const std::string text = options_parse(2, help, "marivell", "Marivell").text;
  EXPECT_NE(text.find("Starts Marivell"), std::string::npos) << text;
  EXPECT_NE(text.find("-h, --help"), std::string::npos) << text;
  EXPECT_NE(text.find("-V, --version"), std::string::npos) << text;

  const char* bad[] = {"marivell", "--fullscreen"};
  const std::string refused = options_parse(2, bad, "marivell", "Marivell").text;
  EXPECT_NE(refused.find("\n" + text), std::string::npos) << refused;
}

TEST(Options, AVeryLongArgumentIsCutShortInTheMessage) {
  const std::string arg = "--" + std::string(5000, 'x');
  const char* argv[] = {"marivell", arg.c_str()};
  const OptionsResult r = options_parse(2, argv, "marivell", "Marivell");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_LT(std::strlen(r.text), 1000u);
  EXPECT_NE(std::string(r.text).find("usage: marivell"), std::string::npos);
}

TEST(Options, ProgramNameDropsTheFolderAndExe) {
  struct Name {
    const char* argv0;
    const char* name;
  };
  const Name names[] = {
      {"/usr/bin/marivell", "marivell"},
      {"C:\\Games\\orivane.exe", "orivane"},
      {"ORIVANE.EXE", "ORIVANE"},
      {"./marivell", "marivell"},
      {"marivell", "marivell"},
      {"/usr/bin/", "game"},
      {"a.exe", "a"},
      {nullptr, "game"},
  };
  for (const Name& n : names) {
    char out[64];
    options_program_name(n.argv0, "game", out, sizeof out);
    EXPECT_STREQ(out, n.name) << (n.argv0 ? n.argv0 : "(null)");
  }
  char small[4];
  options_program_name("marivell", "mv", small, sizeof small);
  EXPECT_STREQ(small, "mv");
}

}  // namespace
