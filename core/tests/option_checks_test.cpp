// The checks of the start's options: numbers are read as written in decimal
// (a leading 0 makes nothing octal) or in hexadecimal after "0x", the
// instruction limit and the frame count take the same range, and a word that
// is no option of the mode is refused by its own name.
#include "core/option_checks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Case {
  std::vector<const char*> args;  // after the program name; "reset" is a run without window
  const char* frames;             // "VDL_MAX_FRAMES", or null
  int ok;            // OPT_START_OK, OPT_START_BAD (a bad value) or OPT_START_UNKNOWN (a word the mode does not take)
  u64 limit;         // the instruction limit when ok (3000000 when none is given)
  const char* says;  // the start of the message when refused
};

TEST(OptionChecks, NumbersAndUnknownOptions) {
  const Case cases[] = {
      {{"reset", "010"}, nullptr, 1, 10, ""},
      {{"reset", "09"}, nullptr, 1, 9, ""},
      {{"reset", "10"}, nullptr, 1, 10, ""},
      {{"reset", "0x10"}, nullptr, 1, 16, ""},
      {{"reset", "0X1f"}, nullptr, 1, 31, ""},
      {{"reset", "1"}, nullptr, 1, 1, ""},
      {{"reset", "18446744073709551615"}, nullptr, 1, 18446744073709551615ull, ""},
      {{"reset", "0xFFFFFFFFFFFFFFFF"}, nullptr, 1, 18446744073709551615ull, ""},
      {{"reset", "18446744073709551616"},
       nullptr,
       0,
       0,
       "--headless \"18446744073709551616\": the instruction limit must be a whole number from 1 to "
       "18446744073709551615 (decimal, or hexadecimal after 0x)"},
      {{"reset", "0x10000000000000000"}, nullptr, 0, 0, "--headless \"0x10000000000000000\": the instruction limit"},
      {{"reset", "99999999999999999999999"}, nullptr, 0, 0, "--headless \"99999999999999999999999\": the instruction"},
      {{"reset", "0"}, nullptr, 0, 0, "--headless \"0\": the instruction limit"},
      {{"reset", "00"}, nullptr, 0, 0, "--headless \"00\": the instruction limit"},
      {{"reset", "0x"}, nullptr, 0, 0, "--headless \"0x\": the instruction limit"},
      {{"reset", "08x"}, nullptr, 0, 0, "--headless \"08x\": the instruction limit"},
      {{"reset", "+5"}, nullptr, 0, 0, "--headless \"+5\": the instruction limit"},
      {{"reset", " 5"}, nullptr, 0, 0, "--headless \" 5\": the instruction limit"},
      {{"reset", "-5"}, nullptr, 0, 0, "--headless \"-5\": the instruction limit"},
      // An option the mode does not know, before or after the limit.
      {{"reset", "--foo", "100"},
       nullptr,
       OPT_START_UNKNOWN,
       0,
       "\"--foo\" is no option of a run without window. Its options are --headless [instructions], --replay FILE, "
       "--instance N, --no-dialog, --set KEY=VALUE, --host, --join, --server ADDRESS, --name NAME, --pos VALUE and "
       "--help; --desktop, --frames N, --window [size] and --fullscreen are window mode's."},
      {{"reset", "100", "--foo"}, nullptr, OPT_START_UNKNOWN, 0, "\"--foo\" is no option of a run without window."},
      {{"reset", "-x"}, nullptr, OPT_START_UNKNOWN, 0, "\"-x\" is no option of a run without window."},
      {{"reset", "100", "200"},
       nullptr,
       OPT_START_UNKNOWN,
       0,
       "\"200\" is no option of a run without window: --headless takes one"},
      {{"--window", "--foo"},
       nullptr,
       OPT_START_UNKNOWN,
       0,
       "\"--foo\" is no option of window mode. The options are --desktop, --frames N, --replay FILE, --instance N, "
       "--no-dialog, --set KEY=VALUE, --window [size], --fullscreen, --host, --join, --server ADDRESS, --name NAME, "
       "--pos VALUE and --help; --headless [instructions] runs without window."},
      {{"--window", "010"}, nullptr, 1, 3000000, ""},
      // The window size: decimal, 0 to the largest int.
      {{"--window", "0"}, nullptr, 1, 3000000, ""},
      {{"--window", "2147483647"}, nullptr, 1, 3000000, ""},
      {{"--window", "2147483648"},
       nullptr,
       0,
       0,
       "--window \"2147483648\": the window size must be a whole number from 0 to 2147483647, or WIDTHxHEIGHT "
       "with each from 1 to 2147483647 (decimal, such as 800x600)."},
      {{"--window", "99999999999999999999"}, nullptr, 0, 0, "--window \"99999999999999999999\": the window size"},
      {{"--window", "12x"}, nullptr, 0, 0, "--window \"12x\": the window size"},
      {{"--window", "--fullscreen", "1e3"}, nullptr, 0, 0, "--window \"1e3\": the window size"},
      // WIDTHxHEIGHT: each decimal, 1 to the largest int.
      {{"--window", "800x600"}, nullptr, 1, 3000000, ""},
      {{"--window", "800X600", "--fullscreen"}, nullptr, 1, 3000000, ""},
      {{"--window", "1x1"}, nullptr, 1, 3000000, ""},
      {{"--window", "2147483647x2147483647"}, nullptr, 1, 3000000, ""},
      {{"--window", "2147483648x600"}, nullptr, 0, 0, "--window \"2147483648x600\": the window size"},
      {{"--window", "800x2147483648"}, nullptr, 0, 0, "--window \"800x2147483648\": the window size"},
      {{"--window", "0x600"}, nullptr, 0, 0, "--window \"0x600\": the window size"},
      {{"--window", "800x0"}, nullptr, 0, 0, "--window \"800x0\": the window size"},
      {{"--window", "0x0"}, nullptr, 0, 0, "--window \"0x0\": the window size"},
      {{"--window", "800x"}, nullptr, 0, 0, "--window \"800x\": the window size"},
      {{"--window", "x600"}, nullptr, 0, 0, "--window \"x600\": the window size"},
      {{"--window", "800x600x2"}, nullptr, 0, 0, "--window \"800x600x2\": the window size"},
      {{"--window", "800xx600"}, nullptr, 0, 0, "--window \"800xx600\": the window size"},
      {{"--window", "800x+600"}, nullptr, 0, 0, "--window \"800x+600\": the window size"},
      {{"--window", "800*600"}, nullptr, 0, 0, "--window \"800*600\": the window size"},
      {{"--window", "abc"}, nullptr, OPT_START_UNKNOWN, 0, "\"abc\" is no option of window mode."},
      // The frame count: decimal, the same range as the instruction limit.
      {{"--window"}, "010", 1, 3000000, ""},
      {{"--window"}, "09", 1, 3000000, ""},
      {{"--window"}, "10", 1, 3000000, ""},
      {{"--window"}, "18446744073709551615", 1, 3000000, ""},
      {{"--window"},
       "18446744073709551616",
       0,
       0,
       "--frames \"18446744073709551616\" (VDL_MAX_FRAMES): the frame count must be a whole number from 1 to "
       "18446744073709551615 (decimal; window mode stops after that many frames)."},
      {{"--window"}, "99999999999999999999999", 0, 0, "--frames \"99999999999999999999999\" (VDL_MAX_FRAMES)"},
      {{"--window"}, "0", 0, 0, "--frames \"0\" (VDL_MAX_FRAMES)"},
      {{"--window"}, "0x10", 0, 0, "--frames \"0x10\" (VDL_MAX_FRAMES)"},
      {{"--window"}, " 10", 0, 0, "--frames \" 10\" (VDL_MAX_FRAMES)"},
      {{"reset", "100"}, "99999999999999999999999", 0, 0, "--frames \"99999999999999999999999\" (VDL_MAX_FRAMES)"},
  };
  unsetenv("VDL_REPLAY");
  for (const Case& c : cases) {
    std::vector<char*> argv = {const_cast<char*>("vdl")};
    std::string shown;
    for (const char* a : c.args) {
      argv.push_back(const_cast<char*>(a));
      shown += std::string(" ") + a;
    }
    if (c.frames)
      setenv("VDL_MAX_FRAMES", c.frames, 1);
    else
      unsetenv("VDL_MAX_FRAMES");
    SCOPED_TRACE(shown + (c.frames ? std::string(" frames ") + c.frames : std::string()));
    u64 limit = 3000000;
    char msg[640] = "";
    EXPECT_EQ(opt_check_start(int(argv.size()), argv.data(), &limit, msg, sizeof msg), c.ok);
    if (c.ok == OPT_START_OK) {
      EXPECT_EQ(limit, c.limit);
      EXPECT_STREQ(msg, "");
    } else {
      EXPECT_EQ(std::string(msg).rfind(c.says, 0), 0u) << msg;
    }
  }
  unsetenv("VDL_MAX_FRAMES");
}

// The copy number: decimal, 1 to 99; unset is the first copy, an empty
// value is refused like any other that is no copy number.
TEST(OptionChecks, CopyNumbers) {
  const struct {
    const char* value;
    int ok;  // OPT_START_OK, OPT_START_BAD (a bad value) or OPT_START_UNKNOWN (a word the mode does not take)
  } cases[] = {
      {nullptr, 1}, {"1", 1},  {"2", 1},  {"99", 1}, {"099", 1}, {"", 0},  {"0", 0},   {"100", 0},
      {" 2", 0},    {"2 ", 0}, {"+2", 0}, {"-2", 0}, {"2x", 0},  {"x", 0}, {"0x2", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    char msg[640] = "";
    EXPECT_EQ(opt_check_instance(c.value, msg, sizeof msg), c.ok);
    if (!c.ok) {
      EXPECT_EQ(std::string(msg), "--instance \"" + std::string(c.value) +
                                      "\" (VDL_INSTANCE): the copy number must be a whole number from 1 to 99 (1 is "
                                      "the first copy; 2 to 99 run a further copy with its own log, backup and "
                                      "recordings).");
    }
  }
}

// A help word asks for the help text wherever it stands, unless it is the
// value of the option before it.
TEST(OptionChecks, HelpIsAskedByAHelpWordThatIsNoValue) {
  const struct {
    std::vector<const char*> args;
    int asked;  // the help word's index in argv, 0 for none
  } cases[] = {
      {{}, 0},
      {{"--help"}, 1},
      {{"-h"}, 1},
      {{"--desktop", "--frames", "5", "--help"}, 4},
      {{"--headless", "-h"}, 2},
      {{"--replay", "--help"}, 0},
      {{"--set", "-h"}, 0},
      {{"--instance", "-h", "--help"}, 3},
      {{"--helpx"}, 0},
      {{"-help"}, 0},
      {{"--h"}, 0},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv = {const_cast<char*>("vdl")};
    std::string shown;
    for (const char* a : c.args) {
      argv.push_back(const_cast<char*>(a));
      shown += std::string(" ") + a;
    }
    argv.push_back(nullptr);
    SCOPED_TRACE(shown);
    EXPECT_EQ(opt_help_asked(int(argv.size()) - 1, argv.data()), c.asked);
  }
}

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The options' table is the whole of what the program takes: every option
// word the parsers compare with ("--name" or "--name=" in their sources) is
// in it, the help text gives each on a line of its own with its value, in
// lines of 80 columns at most, and the README's list names each.
TEST(OptionChecks, TheHelpAndTheReadmeGiveEveryOptionTheParsersTake) {
  std::set<std::string> table;
  for (int i = 0; i < opt_table_count; ++i) table.insert(opt_table[i].name);
  EXPECT_EQ(table.size(), size_t(opt_table_count));
  const std::regex word("\"(--[a-z-]+)=?\"");
  size_t seen = 0;
  for (const char* file : {"core/command_line.cpp", "core/startup.cpp", "core/option_checks.cpp"}) {
    const std::string text = slurp(std::string(VDL_SOURCE_DIR) + "/" + file);
    ASSERT_FALSE(text.empty()) << file;
    // The code without its comments (a "//" outside a string ends a line's
    // code), which may name words that are no options.
    std::string source;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
      bool quoted = false;
      for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '"' && (i == 0 || line[i - 1] != '\\')) quoted = !quoted;
        if (!quoted && line.compare(i, 2, "//") == 0) {
          line.resize(i);
          break;
        }
      }
      source += line + "\n";
    }
    for (std::sregex_iterator it(source.begin(), source.end(), word), end; it != end; ++it, ++seen)
      EXPECT_EQ(table.count((*it)[1]), 1u) << (*it)[1] << " in " << file << " is not in the options' table";
  }
  EXPECT_GE(seen, size_t(opt_table_count));

  const size_t size = opt_help_text(nullptr, 0);
  std::string help(size + 1, '\0');
  EXPECT_EQ(opt_help_text(help.data(), help.size()), size);
  help.resize(size);
  // Cut short to the room given, ended with 0.
  char small[16];
  EXPECT_EQ(opt_help_text(small, sizeof small), size);
  EXPECT_EQ(std::string(small), help.substr(0, sizeof small - 1));
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
  const std::string readme = slurp(std::string(VDL_SOURCE_DIR) + "/README.md");
  for (int i = 0; i < opt_table_count; ++i) {
    const opt_entry& e = opt_table[i];
    const std::string head = std::string(e.name) + (e.value ? std::string(" ") + e.value : "");
    EXPECT_NE(help.find("\n  " + head + " "), std::string::npos) << head << "\n" << help;
    EXPECT_NE(readme.find("`" + head + "`"), std::string::npos) << "the README does not name `" << head << "`";
  }
}

}  // namespace

// The refusal of a word the mode does not take names every option the help
// text names, each with its value as the help shows it, and no other: in a
// run without window and in window mode, for an option word and a plain
// word. What a run without window takes comes before its ";", window mode's
// own after it, and the other way round in window mode.
TEST(OptionChecks, TheRefusalOfAnUnknownWordNamesEveryOptionOfTheHelp) {
  std::string help(opt_help_text(nullptr, 0) + 1, '\0');
  help.resize(opt_help_text(help.data(), help.size()));
  // Each option line of the help: "  --name VALUE  what it does".
  std::vector<std::string> heads;
  std::istringstream lines(help);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  --", 0) != 0) continue;
    std::istringstream words(line);
    std::string name, value;
    words >> name >> value;
    const bool is_value = value[0] == '[' || (value[0] >= 'A' && value[0] <= 'Z');
    heads.push_back(is_value ? name + " " + value : name);
  }
  ASSERT_GE(heads.size(), 15u) << help;
  const std::set<std::string> window_only = {"--desktop", "--frames N", "--window [size]", "--fullscreen"};
  const std::set<std::string> headless_only = {"--headless [instructions]"};
  struct Refused {
    std::vector<const char*> args;
    const char* word;
    bool window;
  } cases[] = {
      {{"reset", "--bogus"}, "--bogus", false},
      {{"reset", "100", "-q"}, "-q", false},
      {{"--window", "--bogus"}, "--bogus", true},
      {{"--window", "--fullscreen", "bogus"}, "bogus", true},
  };
  unsetenv("VDL_MAX_FRAMES");
  unsetenv("VDL_REPLAY");
  for (const Refused& c : cases) {
    std::vector<char*> argv = {const_cast<char*>("vdl")};
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    u64 limit = 0;
    char msg[640] = "";
    ASSERT_EQ(opt_check_start(int(argv.size()), argv.data(), &limit, msg, sizeof msg), OPT_START_UNKNOWN) << msg;
    const std::string said = msg;
    SCOPED_TRACE(said);
    const size_t listed = said.find(c.window ? "The options are " : "Its options are ");
    const size_t semicolon = said.find("; ");
    ASSERT_NE(listed, std::string::npos);
    ASSERT_NE(semicolon, std::string::npos);
    size_t options = 0;
    for (size_t at = said.find("--", listed); at != std::string::npos; at = said.find("--", at + 2)) ++options;
    EXPECT_EQ(options, heads.size());
    for (const std::string& head : heads) {
      const std::regex item("[ ,]" + std::regex_replace(head, std::regex(R"([\[\]])"), R"(\$&)") + "[,; .]");
      std::smatch m;
      ASSERT_TRUE(std::regex_search(said, m, item)) << head;
      const bool other_mode = c.window ? headless_only.count(head) != 0 : window_only.count(head) != 0;
      EXPECT_EQ(size_t(m.position(0)) > semicolon, other_mode) << head;
    }
  }
}
