// Start-up as a user meets it: the program run in a folder of its own, with
// and without a ROM set, the message boxes of a failed start, and the
// argument handling behind it.
//
// This program defines its own plat_error_box, which takes the place of the
// library's, and writes each box into "boxes.txt" instead of showing it; the
// box cases run the process entry in a copy of this program in a folder of
// its own (the entry changes into the program's folder and writes its log
// there).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/option_checks.h"
#include "core/platform.h"
#include "core/startup.h"
#include "rom/tests/zip_writer.h"
#include "vr/tests/x_server.h"

// Last: Xlib's macros (None, Bool) would rename the test library's own names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

int plat_error_box(const char* title, const char* text) {
  if (std::FILE* f = std::fopen("boxes.txt", "a")) {
    std::fprintf(f, "[%s] %s\n", title, text);
    std::fclose(f);
  }
  return 1;
}

namespace {

// In the copy (VDL_BOX_ARGS set): runs the process entry with those
// arguments (words split at spaces) before any test, and ends with its result.
int run_entry_when_asked() {
  const char* args = std::getenv("VDL_BOX_ARGS");
  if (!args) return 0;
  static char name[] = "vdl";
  static std::string words;
  words = args;
  char* argv[8] = {name};
  int argc = 1;
  for (char* w = std::strtok(words.data(), " "); w && argc < 7; w = std::strtok(nullptr, " ")) argv[argc++] = w;
  argv[argc] = nullptr;
  std::exit(vdl_main(argc, argv));
}
[[maybe_unused]] const int entry_run = run_entry_when_asked();

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class ProgramRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vdl-startup-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(std::system(("cp " + std::string(VDL_EXE) + " " + dir_ + "/vdl").c_str()), 0);
  }
  void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }

  // Runs the program with `args` (and `env` before it); returns its exit code.
  int run(const std::string& args, const std::string& env = "") {
    const std::string cmd =
        "cd " + dir_ + " && env -u VDL_INSTANCE " + env + " ./vdl " + args + " >stdout.txt 2>stderr.txt </dev/null";
    const int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::string file(const std::string& name) { return slurp(dir_ + "/" + name); }
  // Runs a command line of the program's own in its folder, the
  // redirections given; its exit code.
  int run_as(const std::string& line) {
    const int st = std::system(("cd " + dir_ + " && env -u VDL_INSTANCE " + line).c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }

  // A ROM set of files of the right sizes, all zero (sparse).
  void make_rom_set() {
    ASSERT_EQ(mkdir((dir_ + "/extracted").c_str(), 0755), 0);
    for (u32 i = 0; i < vdl_game.chip_count; ++i) {
      const std::string path = dir_ + "/extracted/" + vdl_game.chips[i].name;
      FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fclose(f);
      ASSERT_EQ(truncate(path.c_str(), off_t(vdl_game.chips[i].size)), 0);
    }
  }

  // Writes bytes into the boot ROM of the set at boot-ROM offset `at`: the
  // even bytes live in one file, the odd bytes in the other.
  void boot_bytes(u32 at, const std::vector<u8>& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const u32 offset = at + u32(i);
      const std::string path = dir_ + "/extracted/" + vdl_game.chips[offset % 2 == 0 ? 1 : 0].name;
      FILE* f = std::fopen(path.c_str(), "r+b");
      ASSERT_NE(f, nullptr);
      std::fseek(f, long(offset / 2), SEEK_SET);
      std::fputc(bytes[i], f);
      std::fclose(f);
    }
  }

  std::string dir_;
};

TEST_F(ProgramRun, WithoutRomSetStopsWithCode1AndSaysWhatIsMissing) {
  EXPECT_EQ(run("--headless"), EXIT_STARTUP);
  const std::string out = file("stdout.txt");
  EXPECT_NE(out.find("Put vandrel2.zip"), std::string::npos) << out;
  EXPECT_NE(out.find("\"roms\" folder"), std::string::npos) << out;
  EXPECT_NE(out.find("orsek_zqlio.zip"), std::string::npos) << out;
  EXPECT_NE(out.find("\"extracted\" folder"), std::string::npos) << out;
  EXPECT_NE(out.find("docs/ROM_CHECKSUMS.md"), std::string::npos) << out;
  // The log's last line is whole; the cabinet side, read once the log is
  // open, went to the log only: the error stream says nothing at a start.
  const std::string log = file("vdl.log");
  const std::string last = "[ROM] Put vandrel2.zip (Vandrel II, US ZQL3 Ver. B) in the roms/ folder beside the game.\n";
  ASSERT_GE(log.size(), last.size()) << log;
  EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
  EXPECT_EQ(log.rfind("[CABINET] boot side P1 (left/red)\n[ROM] ", 0), 0u) << log;
  EXPECT_EQ(file("stderr.txt"), "");
}

// --help (or -h) anywhere on the command line prints the options and ends
// with exit code 0; nothing is started, no log is rotated, no file written.
TEST_F(ProgramRun, HelpPrintsTheOptionsAndEndsWithCode0) {
  std::string help(opt_help_text(nullptr, 0) + 1, '\0');
  help.resize(opt_help_text(help.data(), help.size()));
  std::ofstream(dir_ + "/vdl.log") << "old run\n";
  for (const char* args : {"--help", "-h", "--desktop --frames 5 --help", "--headless -h", "--bogus --help"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(run(args), 0);
    EXPECT_EQ(file("stdout.txt"), help);
    EXPECT_EQ(file("stderr.txt"), "");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"stderr.txt", "stdout.txt", "vdl", "vdl.log"}));
    EXPECT_EQ(file("vdl.log"), "old run\n");
  }
  // Help text that cannot be written (a full device, a standard output
  // closed at start) ends with code 1 and the cause, under the word that
  // asked for it.
  const struct {
    const char* word;
    const char* out;
    std::string cause;
  } unwritten[] = {
      {"--help", ">/dev/full", std::strerror(ENOSPC)},
      {"-h", ">/dev/full", std::strerror(ENOSPC)},
      {"--help", ">&-", "it was closed when the program started (" + std::string(std::strerror(EBADF)) + ")"},
      {"-h", ">&-", "it was closed when the program started (" + std::string(std::strerror(EBADF)) + ")"},
  };
  for (const auto& c : unwritten) {
    SCOPED_TRACE(std::string(c.word) + " " + c.out);
    EXPECT_EQ(run_as(std::string("./vdl --headless ") + c.word + " " + c.out + " 2>stderr.txt"), EXIT_STARTUP);
    EXPECT_EQ(file("stderr.txt"),
              std::string(c.word) + ": the help text could not be written to standard output: " + c.cause + ".\n");
  }
  // A help word that is an option's value is that value.
  EXPECT_EQ(run("--headless --replay --help"), EXIT_STARTUP);
  EXPECT_NE(file("stdout.txt").find("--replay \"--help\" (VDL_REPLAY) cannot be replayed"), std::string::npos)
      << file("stdout.txt");
}

TEST_F(ProgramRun, LogRotatesAndInstanceHasItsOwnLog) {
  std::ofstream(dir_ + "/vdl.log") << "old run\n";
  EXPECT_EQ(run("--headless"), EXIT_STARTUP);
  EXPECT_EQ(file("vdl-previous.log"), "old run\n");
  // A second copy started beside the first rotates its own logs only: the
  // first copy's live log and its previous one stay as they are.
  std::ofstream(dir_ + "/vdl.log") << "copy 1, live\n";
  std::ofstream(dir_ + "/vdl-previous.log") << "copy 1, before\n";
  EXPECT_EQ(run("--headless --instance 2"), EXIT_STARTUP);
  EXPECT_NE(file("vdl_2.log").find("[ROM]"), std::string::npos);
  const std::string first_of_2 = file("vdl_2.log");
  EXPECT_EQ(run("--headless", "VDL_INSTANCE=2"), EXIT_STARTUP);
  EXPECT_EQ(file("vdl-previous_2.log"), first_of_2);
  EXPECT_EQ(file("vdl.log"), "copy 1, live\n");
  EXPECT_EQ(file("vdl-previous.log"), "copy 1, before\n");
  // Copy 1 named as such is the first copy.
  EXPECT_EQ(run("--headless --instance 1"), EXIT_STARTUP);
  EXPECT_NE(file("vdl.log").find("[ROM]"), std::string::npos);
  EXPECT_EQ(file("vdl-previous.log"), "copy 1, live\n");
}

// Two copies started at once: the second finds the new log the first has
// just made, still empty, and leaves it where it is, and the earlier run's
// log that the first moved aside with it.
TEST_F(ProgramRun, AnEmptyLogJustMadeByAnotherCopyIsNotRotated) {
  std::ofstream(dir_ + "/vdl-previous.log") << "old run\n";
  std::ofstream(dir_ + "/vdl.log").flush();
  EXPECT_EQ(run("--headless"), EXIT_STARTUP);
  EXPECT_EQ(file("vdl-previous.log"), "old run\n");
  EXPECT_NE(file("vdl.log").find("[ROM] Put vandrel2.zip"), std::string::npos) << file("vdl.log");
}

// A standard error closed at start: its number is never handed to the log
// or another file, so the log gets every line; a log that cannot be written
// then is said once on the console, since no error stream shows its lines.
TEST_F(ProgramRun, AClosedErrorStreamLosesNoLogLine) {
  EXPECT_EQ(run_as("./vdl --headless >stdout.txt 2>&- </dev/null"), EXIT_STARTUP);
  const std::string log = file("vdl.log");
  EXPECT_EQ(log.rfind("[CABINET] boot side P1 (left/red)\n[ROM] ", 0), 0u) << log;
  EXPECT_NE(log.find("[ROM] Put vandrel2.zip"), std::string::npos) << log;
  EXPECT_EQ(file("stdout.txt").find("are lost"), std::string::npos) << file("stdout.txt");

  std::remove((dir_ + "/vdl.log").c_str());
  ASSERT_EQ(mkdir((dir_ + "/vdl.log").c_str(), 0755), 0);
  EXPECT_EQ(run_as("./vdl --headless >stdout.txt 2>&- </dev/null"), EXIT_STARTUP);
  const std::string out = file("stdout.txt");
  const std::string lost =
      "[VDL] the log vdl.log cannot be written (it is a folder, not a regular file), and the error stream was "
      "closed at start: the program's messages are lost\n";
  EXPECT_NE(out.find(lost), std::string::npos) << out;
  EXPECT_EQ(out.find(lost), out.rfind(lost)) << out;
  EXPECT_NE(out.find("Put vandrel2.zip"), std::string::npos) << out;
}

// A bad value of an option stops the start before anything runs: exit code
// 1, a message on the console and in the log that names the option, its
// value and what it takes, and the player's files as they were. A bad copy
// number would share the first copy's files, so it stops before the log is
// opened: the first copy's logs stay untouched too.
TEST_F(ProgramRun, BadOptionValuesStopTheStartAndNameTheValue) {
  const std::vector<std::pair<std::string, std::string>> player = {
      {"vdl_backup.nv", std::string("VDLBKUP1") + std::string(64, '\x5A')},
      {"quest-options.cfg", "player_side=2\n"},
      {"online.cfg", "name=PLAYER\n"},
      {"vdl_last.rec", "# VDL session: F frame inputs gunx guny off\nF 1 0000 457 161 0\n"},
  };
  for (const auto& [name, text] : player) std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
  ASSERT_EQ(mkdir((dir_ + "/recs").c_str(), 0755), 0);
  std::string noise;
  for (int i = 0; i < 300; ++i) noise += char((i * 97 + 31) & 0xFF);
  std::ofstream(dir_ + "/noise.rec", std::ios::binary) << noise;
  std::ofstream(dir_ + "/empty.rec");
  ASSERT_EQ(mkfifo((dir_ + "/pipe.rec").c_str(), 0644), 0);  // opening it would block the start
  std::ofstream(dir_ + "/v2.rec") << "# VDL session v2: F frame gunx guny inputs off\nF 1 457 161 0000 0\n";
  std::ofstream(dir_ + "/no-frame.rec") << "# VDL session: F frame inputs gunx guny off\nX 1 0000 457 161 0\n";

  struct Case {
    const char* args;
    const char* env;
    const char* says;
    bool logged;  // the log was opened and holds the message
    // The message is a word the mode does not take, said on standard error;
    // a bad value is said on standard output.
    bool unknown = false;
  } cases[] = {
      {"--headless abc", "", "--headless \"abc\": the instruction limit must be a whole number from 1 to", true},
      {"--headless -5", "", "--headless \"-5\": the instruction limit must be", true},
      {"--headless 0", "", "--headless \"0\": the instruction limit must be", true},
      {"--headless 12x", "", "--headless \"12x\": the instruction limit must be", true},
      {"--headless 99999999999999999999", "", "--headless \"99999999999999999999\": the instruction limit", true},
      {"--headless 100 200", "", "\"200\" is no option of a run without window", true, true},
      {"--headless --frames abc", "", "--frames \"abc\" (VDL_MAX_FRAMES): the frame count must be a whole number",
       true},
      {"--headless", "VDL_MAX_FRAMES=-3", "--frames \"-3\" (VDL_MAX_FRAMES)", true},
      {"--headless --frames", "", "--frames needs a value after it", true},
      {"--headless --replay recs", "", "--replay \"recs\" (VDL_REPLAY) cannot be replayed: it is a folder", true},
      {"--headless --replay gone.rec", "", "--replay \"gone.rec\" (VDL_REPLAY) cannot be replayed: No such file", true},
      {"--headless --replay noise.rec", "", "cannot be replayed: it is not an input recording", true},
      {"--headless --replay empty.rec", "", "cannot be replayed: it is empty", true},
      {"--headless --replay pipe.rec", "", "cannot be replayed: it is a named pipe (FIFO), not a regular file", true},
      {"--headless --replay v2.rec", "", "cannot be replayed: it is a recording of another version", true},
      {"--headless --replay no-frame.rec", "", "cannot be replayed: it holds no frame line", true},
      {"--foo --headless 100", "", "\"--foo\" is no option of a run without window.", true, true},
      {"--headless -v", "", "\"-v\" is no option of a run without window.", true, true},
      {"--desktop --no-dialog --bogus", "", "\"--bogus\" is no option of window mode.", true, true},
      {"--headless 18446744073709551616", "", "--headless \"18446744073709551616\": the instruction limit", true},
      {"--headless 09x", "", "--headless \"09x\": the instruction limit", true},
      {"--headless --frames 99999999999999999999999", "", "--frames \"99999999999999999999999\" (VDL_MAX_FRAMES)",
       true},
      {"--headless --frames 010x", "", "--frames \"010x\" (VDL_MAX_FRAMES)", true},
      {"--headless --instance 999", "",
       "--instance \"999\" (VDL_INSTANCE): the copy number must be a whole number from 1 to 99", false},
      {"--headless --instance 0", "", "--instance \"0\" (VDL_INSTANCE)", false},
      {"--headless", "VDL_INSTANCE=two", "--instance \"two\" (VDL_INSTANCE)", false},
      {"--headless --instance ''", "", "--instance \"\" (VDL_INSTANCE)", false},
      {"--headless", "VDL_INSTANCE=", "--instance \"\" (VDL_INSTANCE)", false},
      {"--headless", "VDL_INSTANCE=' 2'", "--instance \" 2\" (VDL_INSTANCE)", false},
  };
  for (const Case& c : cases) {
    std::ofstream(dir_ + "/vdl.log") << "copy 1, live\n";
    std::ofstream(dir_ + "/vdl-previous.log") << "copy 1, before\n";
    EXPECT_EQ(run(c.args, c.env), EXIT_STARTUP) << c.args;
    const std::string out = file(c.unknown ? "stderr.txt" : "stdout.txt");
    EXPECT_NE(out.find(c.says), std::string::npos) << c.args << "\n" << out;
    EXPECT_NE(out.find("Nothing was started."), std::string::npos) << out;
    EXPECT_EQ(out.find("ROM"), std::string::npos) << out;  // nothing got as far as the ROM set
    EXPECT_EQ(file(c.unknown ? "stdout.txt" : "stderr.txt").find(c.says), std::string::npos) << c.args;
    // The console says it once, whether the log is open or not.
    const std::string console = file("stdout.txt") + file("stderr.txt");
    EXPECT_EQ(console.find(c.says, console.find(c.says) + 1), std::string::npos) << c.args << "\n" << console;
    if (c.logged) {
      EXPECT_NE(file("vdl.log").find(c.says), std::string::npos) << c.args;
    } else {
      EXPECT_EQ(file("vdl.log"), "copy 1, live\n") << c.args;
      EXPECT_EQ(file("vdl-previous.log"), "copy 1, before\n") << c.args;
    }
    for (const auto& [name, text] : player) EXPECT_EQ(file(name), text) << c.args << ": " << name;
  }
  struct stat st;
  EXPECT_NE(stat((dir_ + "/extracted").c_str(), &st), 0);  // the ROM set-up never ran
}

TEST_F(ProgramRun, SetPairsAreGatheredAndBadOnesReportedOnTheConsole) {
  EXPECT_EQ(run("--headless --set A=1 --set B"), EXIT_STARTUP);
  EXPECT_NE(file("stderr.txt").find("[SET] ignored \"B\": use --set KEY=VALUE\n"), std::string::npos);
}

// The header of the program image (an ELF file at boot-ROM offset 0x20000)
// that passes every check of the boot code: one program header entry, whose
// all-zero type loads nothing.
std::vector<u8> good_header() {
  std::vector<u8> h(0x34, 0);
  const u8 mark[] = {0x7F, 'E', 'L', 'F', 1, 2, 1, 0};
  std::copy(mark, mark + 8, h.begin());
  h[0x13] = 8;     // machine: MIPS
  h[0x1F] = 0x34;  // program headers right after the header
  h[0x2B] = 0x20;  // program header entry size
  h[0x2D] = 1;     // one entry
  h[0x2F] = 0x28;  // section header entry size
  return h;
}

TEST_F(ProgramRun, PowersOnWithAGoodProgramImageAndRunsToTheInstructionLimit) {
  make_rom_set();
  std::vector<u8> h = good_header();
  h[0x13] = 10;    // the other machine number the boot code takes
  h[0x06] = 0xEE;  // the version byte is not checked
  boot_bytes(0x20000, h);
  EXPECT_EQ(run("--headless"), EXIT_OK);
  const std::string log = file("vdl.log");
  EXPECT_NE(log.find("[VDL] power-on: PC BFC00000, Status 00400004\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("[VDL] the lifted program returned to the host at "), std::string::npos) << log;
  // Limit 3,000,000, checked at the end of slices of at most 1000.
  EXPECT_NE(log.find("[VDL] 3000"), std::string::npos) << log;
  EXPECT_EQ(log.find("VDL_MAX_FRAMES"), std::string::npos) << log;
  // The console says where the run ended and how to run longer (the first
  // vertical blank comes at 2,826,921 instructions).
  const std::string out = file("stdout.txt");
  EXPECT_NE(out.find("The run without window reached its instruction limit of 3000000 instructions at frame 1 and "
                     "ended; vdl.log beside the program tells how far the game got."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("--headless N runs up to N instructions (3000000 when none is given)"), std::string::npos) << out;

  // "--frames" ends window mode only: without window the run goes on to its
  // limit (vertical blanks at 2,826,921 and 5,653,841), and the log says so.
  EXPECT_EQ(run("--headless 6000000 --frames 1"), EXIT_OK);
  const std::string limited = file("vdl.log");
  EXPECT_NE(limited.find("[VDL] --frames 1 (VDL_MAX_FRAMES) ends window mode only: this run without window ends at "
                         "its instruction limit of 6000000\n"),
            std::string::npos)
      << limited;
  EXPECT_NE(limited.find(" instructions, 2 frames, "), std::string::npos) << limited;
  EXPECT_NE(limited.find("[VDL] 6000"), std::string::npos) << limited;

  // Numbers are decimal however they begin: 010 is ten instructions, and the
  // run ends in the first slice.
  EXPECT_EQ(run("--headless 010"), EXIT_OK);
  EXPECT_NE(file("stdout.txt").find("reached its instruction limit of 10 instructions at frame 0"), std::string::npos)
      << file("stdout.txt");
}

// A program image that the boot code's check refuses would leave the boot
// code signalling on the lamps for ever: start-up stops instead, with code 1
// and what failed, on the console and in the log. One case per check, in the
// boot code's order, each with the header good but for that field.
TEST_F(ProgramRun, ProgramImageFailingTheBootCheckStopsStartUpSayingWhatFailed) {
  struct Case {
    u32 at;
    u8 value;
    const char* says;
  };
  const Case cases[] = {
      {0x00, 0x00, "it begins 00 45 4C 46, not with the ELF mark 7F 45 4C 46"},
      {0x03, 0x47, "it begins 7F 45 4C 47, not with the ELF mark"},
      {0x13, 0x03, "its machine field is 3, not 8 (MIPS) or 10"},
      {0x13, 0x09, "its machine field is 9,"},
      {0x04, 0x02, "its class and byte order are 02 02, not 01 02"},
      {0x05, 0x01, "its class and byte order are 01 01, not 01 02"},
      {0x2B, 0x40, "its program header entries are 64 bytes long, not 32"},
      {0x2D, 0x00, "it has no program header entries"},
      {0x2F, 0x20, "its section header entries are 32 bytes long, not 40"},
  };
  make_rom_set();
  for (const Case& c : cases) {
    std::vector<u8> h = good_header();
    h[c.at] = c.value;
    boot_bytes(0x20000, h);
    EXPECT_EQ(run("--headless"), EXIT_STARTUP) << c.says;
    const std::string out = file("stdout.txt");
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_NE(out.find("boot-even.bin and boot-odd.bin"), std::string::npos) << out;
    const std::string log = file("vdl.log");
    EXPECT_NE(log.find("[ROM] the game program in the boot ROM (boot-even.bin and boot-odd.bin, offset 0x20000) "
                       "fails the boot code's image check: "),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(c.says), std::string::npos) << log;
    EXPECT_EQ(log.find("power-on"), std::string::npos) << log;
  }
  // The all-zero boot ROM of a bare set fails the first check.
  boot_bytes(0x20000, std::vector<u8>(0x34, 0));
  EXPECT_EQ(run("--headless 100000000"), EXIT_STARTUP);
  EXPECT_NE(file("stdout.txt").find("it begins 00 00 00 00"), std::string::npos);
}

// The program changes into its own folder first; the folder the user started
// it from is searched all the same, before the program's own, and the console
// names the first missing file and every folder once by its full path.
TEST_F(ProgramRun, SearchesTheFolderItWasStartedFrom) {
  const std::string start = dir_ + "/start";
  ASSERT_EQ(mkdir(start.c_str(), 0755), 0);
  const auto run_from = [&](const std::string& folder) {
    const std::string cmd = "cd " + folder + " && env -u VDL_INSTANCE " + dir_ + "/vdl --headless 1000 >" + dir_ +
                            "/stdout.txt 2>" + dir_ + "/stderr.txt </dev/null";
    const int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  };
  EXPECT_EQ(run_from(start), EXIT_STARTUP);
  const std::string out = file("stdout.txt");
  EXPECT_NE(out.find("still missing boot-odd.bin -- no vandrel2.zip found (looked in: " + start + ", " + start +
                     "/roms, " + dir_ + ", " + dir_ + "/roms)\n"),
            std::string::npos)
      << out;

  // The set's two files that are missing come in archives beside the start
  // folder and in its "roms" folder.
  make_rom_set();
  boot_bytes(0x20000, good_header());
  for (const char* name : {"sound-cpu.bin", "io-board.bin"})
    ASSERT_EQ(std::remove((dir_ + "/extracted/" + name).c_str()), 0);
  ASSERT_EQ(mkdir((start + "/roms").c_str(), 0755), 0);
  const auto put = [](const std::string& path, const char* member, size_t size) {
    const zw::bytes arc = zw::archive({zw::deflated(member, zw::bytes(size, 0))});
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(arc.data()), std::streamsize(arc.size()));
  };
  put(start + "/Vandrel2 (1).zip", "sound-cpu.bin", 524288);
  put(start + "/roms/orsek_zqlio.zip", "io-board.bin", 262144);
  EXPECT_EQ(run_from(start), EXIT_OK);
  const std::string log = file("vdl.log");
  // The set's own name is tried first in every folder, then names like it.
  EXPECT_NE(log.find("[ROM] unpacked " + start + "/roms/orsek_zqlio.zip, " + start +
                     "/Vandrel2 (1).zip into "
                     "extracted/\n"),
            std::string::npos)
      << log;
  struct stat st;
  EXPECT_EQ(stat((dir_ + "/extracted/io-board.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 262144);
}

// The process entry in a copy of this program, whose boxes are written into
// "boxes.txt"; no display and no headset runtime.
class Boxes : public ProgramRun {
 protected:
  void SetUp() override {
    ProgramRun::SetUp();
    ASSERT_EQ(std::system(("cp /proc/" + std::to_string(getpid()) + "/exe " + dir_ + "/vdl").c_str()), 0);
  }
  // The boxes the entry showed for these arguments, and its result; `video`
  // is what the environment asks of SDL's video drivers.
  std::string boxes(const std::string& args, int* result, const std::string& video = "SDL_VIDEODRIVER=dummy") {
    std::remove((dir_ + "/boxes.txt").c_str());
    // The window libraries' failure path keeps allocations that a leak check
    // would report (the front end's own teardown is checked by its tests).
    *result = run("", "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " + video +
                          " XR_RUNTIME_JSON=/nonexistent.json ASAN_OPTIONS=detect_leaks=0 VDL_BOX_ARGS='" + args + "'");
    return file("boxes.txt");
  }
};

// Without its ROM files the window mode shows the ROM box, which says what
// is missing, and no second box about the headset.
TEST_F(Boxes, TheRomBoxIsTheOnlyOne) {
  int result = 0;
  const std::string shown = boxes("", &result);
  EXPECT_EQ(result, EXIT_STARTUP);
  EXPECT_EQ(shown.rfind("[Vandrel 2] Vandrel 2 needs its ROM files (no game data is included).", 0), 0u) << shown;
  EXPECT_EQ(shown.find("Startup failed"), std::string::npos) << shown;
  // Headless, the ROM box belongs to the window mode alone and the start-up
  // box is suppressed.
  EXPECT_EQ(boxes("--headless", &result), "");
  EXPECT_EQ(result, EXIT_STARTUP);
}

// A failure after the ROM set-up (here the front end, which finds no headset
// and no display) still gets the start-up box, as it stands.
TEST_F(Boxes, AFailureAfterTheRomsGetsTheStartupBox) {
  make_rom_set();
  boot_bytes(0x20000, good_header());
  int result = 0;
  // The box says first what the front end found (SDL's dummy driver, asked
  // for here, has no OpenGL), then the start-up box's text as it stands; the
  // console and the log say the first part.
  const std::string why = "Headset mode could not start: the window with its OpenGL 4.3 context could not be opened (";
  const std::string shown = boxes("", &result);
  EXPECT_EQ(shown.rfind("[Vandrel II VR] " + why, 0), 0u) << shown;
  EXPECT_NE(shown.find("or play in a desktop window: --desktop, or run it without window: --headless.\n\n"
                       "Startup failed. See vdl.log next to the executable.\n"
                       "For VR, connect your headset and select an OpenXR runtime with OpenGL support (such as "
                       "SteamVR).\n"
                       "Use bash tools/play.sh --desktop (or ./vdl --desktop) to play without a headset.\n"),
            std::string::npos)
      << shown;
  EXPECT_EQ(result, EXIT_STARTUP);
  EXPECT_NE(file("stdout.txt").find(why), std::string::npos) << file("stdout.txt");
  EXPECT_NE(file("vdl.log").find("[VDL] " + why), std::string::npos);
  EXPECT_EQ(boxes("--no-dialog", &result), "");
  EXPECT_EQ(result, EXIT_STARTUP);
}

// A bad option in window mode: its box says what is wrong, and no second box
// follows; with --no-dialog the console alone says it.
TEST_F(Boxes, ABadOptionInWindowModeGetsItsOwnBox) {
  int result = 0;
  EXPECT_EQ(boxes("--desktop --frames 10x", &result),
            "[Vandrel II VR] --frames \"10x\" (VDL_MAX_FRAMES): the frame count must be a whole number from 1 to "
            "18446744073709551615 (decimal; window mode stops after that many frames).\n");
  EXPECT_EQ(result, EXIT_STARTUP);
  EXPECT_EQ(boxes("--desktop --bogus", &result).rfind("[Vandrel II VR] \"--bogus\" is no option of window mode.", 0),
            0u);
  EXPECT_EQ(result, EXIT_STARTUP);
  // The words window mode takes pass; the start goes on to the ROM set.
  EXPECT_EQ(boxes("--desktop --window 800 --fullscreen", &result).rfind("[Vandrel 2] Vandrel 2 needs its ROM files", 0),
            0u);
  EXPECT_EQ(boxes("--desktop --window 800x600", &result).rfind("[Vandrel 2] Vandrel 2 needs its ROM files", 0), 0u);
  EXPECT_EQ(boxes("--desktop --window 800x", &result),
            "[Vandrel II VR] --window \"800x\": the window size must be a whole number from 0 to 2147483647, or "
            "WIDTHxHEIGHT with each from 1 to 2147483647 (decimal, such as 800x600).\n");
  EXPECT_EQ(result, EXIT_STARTUP);
  EXPECT_EQ(boxes("--no-dialog --instance 100", &result), "");
  EXPECT_EQ(result, EXIT_STARTUP);
  EXPECT_NE(file("stdout.txt").find("--instance \"100\" (VDL_INSTANCE): the copy number must be"), std::string::npos);
}

// Desktop mode that finds no display stops and says so, instead of running
// unseen on a driver that shows nothing; asked for such a driver, it takes
// it (here SDL's dummy driver, which has no OpenGL: the window fails, and
// the message says that instead).
TEST_F(Boxes, DesktopModeWithoutADisplayStopsAndSaysWhy) {
  make_rom_set();
  boot_bytes(0x20000, good_header());
  int result = 0;
  std::string shown = boxes("--desktop --no-dialog --frames 5", &result, "");
  EXPECT_EQ(result, EXIT_STARTUP);
  EXPECT_EQ(shown, "");
  std::string out = file("stdout.txt");
  EXPECT_TRUE(out.find("Desktop mode could not start: no display was found") != std::string::npos ||
              out.find("Desktop mode could not start: no display could be opened") != std::string::npos)
      << out;
  EXPECT_NE(out.find("run it without window: --headless."), std::string::npos) << out;

  shown = boxes("--desktop", &result);
  EXPECT_EQ(result, EXIT_STARTUP);
  EXPECT_EQ(shown.rfind("[Vandrel II VR] Desktop mode could not start: the window with its OpenGL 4.3 context could "
                        "not be opened (",
                        0),
            0u)
      << shown;
  EXPECT_NE(shown.find("\n\nStartup failed. See vdl.log"), std::string::npos) << shown;
}

// On a display (a private X server): the headset mode without an OpenXR
// runtime, and the desktop mode of a program copied without its gun models,
// each say on the console and in the box which mode failed, why and what to
// do.
TEST_F(Boxes, OnADisplayTheHeadsetAndTheModelsAreNamed) {
  x_test::XServer server;
  if (!server.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
  make_rom_set();
  boot_bytes(0x20000, good_header());
  const std::string display = std::string("DISPLAY=") + std::getenv("DISPLAY") + " VDVR_TEST_HIDDEN=1";
  int result = 0;
  std::string shown = boxes("", &result, display);
  EXPECT_EQ(result, EXIT_STARTUP);
  const std::string headset =
      "Headset mode could not start: no OpenXR headset could be opened (no OpenXR runtime is installed or active; "
      "xrEnumerateInstanceExtensionProperties: -51)";
  EXPECT_EQ(shown.rfind("[Vandrel II VR] " + headset, 0), 0u) << shown;
  EXPECT_NE(shown.find("). Connect your headset and select an OpenXR runtime with OpenGL support, or play in a "
                       "desktop window: --desktop, or run it without window: --headless.\n\nStartup failed."),
            std::string::npos)
      << shown;
  EXPECT_NE(file("stdout.txt").find(headset), std::string::npos) << file("stdout.txt");

  shown = boxes("--desktop", &result, display);
  EXPECT_EQ(result, EXIT_STARTUP);
  const std::string models =
      "Desktop mode could not start: the gun model models/orsek-gun.vdgun is missing or damaged. Keep the models/ "
      "folder of the build beside the program (copy it along with the program).";
  EXPECT_EQ(shown.rfind("[Vandrel II VR] " + models + "\n\nStartup failed.", 0), 0u) << shown;
  EXPECT_NE(file("stdout.txt").find(models), std::string::npos) << file("stdout.txt");
}

// The program's own boxes on a private X server of 1024 x 768 pixels. Each
// box is seen as it is mapped (its title and its place on the screen) and is
// closed at once with the window's close button, as a user closes it, so
// that the run goes on to its end.
struct shown_box {
  std::string title;
  int x, y, width, height;
};

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

class ScreenBoxes : public ProgramRun {
 protected:
  static constexpr int kWidth = 1024, kHeight = 768;
  // The server's font path: null for its own.
  virtual const char* font_path() const { return nullptr; }
  void SetUp() override {
    ProgramRun::SetUp();
    if (!server_.start("1024x768x24", font_path())) GTEST_SKIP() << "no Xvfb: cannot start an X server";
    x_ = XOpenDisplay(nullptr);
    ASSERT_NE(x_, nullptr);
    XSetErrorHandler(ignore_x_errors);
    XSelectInput(x_, DefaultRootWindow(x_), SubstructureNotifyMask);
    XSync(x_, False);
  }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
    server_.stop();
    ProgramRun::TearDown();
  }

  // Runs the program (settings `env` before its words `args`) without a
  // headset runtime and without the dialog helper, so that the window
  // library draws its own box; the boxes it showed, in order, and its result.
  std::vector<shown_box> run_on_screen(const std::string& args, const std::string& env, int* result) {
    std::vector<shown_box> seen;
    // The program holds the write end of `ended` until it ends (with the
    // helper process that draws its box): its end comes as an event, as the
    // boxes do.
    int ended[2];
    if (pipe(ended) != 0) return seen;
    const std::string cmd = "cd " + dir_ +
                            " && exec env -u VDL_INSTANCE -u VDL_NO_DIALOG -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                            "PATH=/nonexistent XR_RUNTIME_JSON=/nonexistent.json VDVR_TEST_HIDDEN=1 "
                            "ASAN_OPTIONS=detect_leaks=0 " +
                            env + " ./vdl " + args + " >stdout.txt 2>stderr.txt </dev/null";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ended[0]);
    char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(cmd.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ended[1]);
    if (spawned != 0) {
      close(ended[0]);
      return seen;
    }
    program_ = pid;  // the shell execs the program: the same process
    pollfd p[2] = {{ConnectionNumber(x_), POLLIN, 0}, {ended[0], POLLIN, 0}};
    for (bool over = false;;) {
      while (XPending(x_)) {
        XEvent e;
        XNextEvent(x_, &e);
        if (e.type == MapNotify) take(e.xmap.window, &seen);
      }
      if (over) break;
      if (poll(p, 2, -1) < 0 && errno != EINTR) break;
      if (p[1].revents & (POLLIN | POLLHUP)) {
        over = true;
        XSync(x_, False);
      }
    }
    close(ended[0]);
    int st = 0;
    waitpid(pid, &st, 0);
    *result = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return seen;
  }

  // The mapped window's title and place, then its close button pressed.
  void take(Window w, std::vector<shown_box>* seen) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(x_, w, &a) || a.override_redirect) return;
    std::string title;
    XTextProperty name{};
    if (XGetWMName(x_, w, &name) && name.value) {
      title.assign(reinterpret_cast<const char*>(name.value), name.nitems);
      XFree(name.value);
    }
    seen->push_back({title, a.x, a.y, a.width + 2 * a.border_width, a.height + 2 * a.border_width});
    if (end_box_process_) {
      // The box is drawn by a process of the program's own: it is ended.
      for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(program_) + "/task")) {
        std::ifstream children(task.path() / "children");
        for (int child; children >> child;) kill(child, SIGKILL);
      }
      return;
    }
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = w;
    close.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = long(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, w, False, NoEventMask, &close);
    XFlush(x_);
  }

  x_test::XServer server_;
  Display* x_ = nullptr;
  pid_t program_ = 0;
  bool end_box_process_ = false;  // a mapped box's process is ended, not the box closed
};

// Every box of a failed start fits the screen whole (its lines are broken
// to fit), with the title its cause gives it, and comes once per cause:
// the start-up box follows no box of its own; with "--no-dialog" or
// "VDL_NO_DIALOG" none comes.
TEST_F(ScreenBoxes, EachCauseGetsOneBoxThatFitsTheScreen) {
  struct Case {
    const char* args;
    const char* env;
    bool roms;  // a ROM set that passes the boot checks (the headset is then what fails)
    std::vector<const char*> titles;
  } cases[] = {
      {"", "", false, {"Vandrel 2"}},           // the ROM box
      {"", "", true, {"Vandrel II VR"}},        // the headset's failure with the start-up box
      {"--foo", "", false, {"Vandrel II VR"}},  // a refused option
      {"--instance 999", "", false, {"Vandrel II VR"}},
      {"--no-dialog", "", false, {}},
      {"", "VDL_NO_DIALOG=1", false, {}},
      {"--foo", "VDL_NO_DIALOG=1", false, {}},
      {"", "VDL_NO_DIALOG=1", true, {}},
      {"--no-dialog", "", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("args \"") + c.args + "\", env \"" + c.env + "\", ROM set " + (c.roms ? "yes" : "no"));
    std::system(("rm -rf " + dir_ + "/extracted").c_str());
    if (c.roms) {
      make_rom_set();
      boot_bytes(0x20000, good_header());
    }
    int result = 0;
    const std::vector<shown_box> seen = run_on_screen(c.args, c.env, &result);
    EXPECT_EQ(result, EXIT_STARTUP) << file("stdout.txt");
    EXPECT_EQ(seen.size(), c.titles.size()) << file("stdout.txt");
    for (size_t i = 0; i < seen.size(); ++i) {
      const shown_box& b = seen[i];
      EXPECT_EQ(b.title, i < c.titles.size() ? c.titles[i] : "(no box)");
      EXPECT_GE(b.x, 0) << b.width;
      EXPECT_GE(b.y, 0) << b.height;
      EXPECT_LE(b.x + b.width, kWidth) << b.x << " + " << b.width;
      EXPECT_LE(b.y + b.height, kHeight) << b.y << " + " << b.height;
    }
    EXPECT_EQ(file("stdout.txt").find("No message box"), std::string::npos) << file("stdout.txt");
  }
}

size_t times(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// A box that was drawn, whose process is ended before it is answered: the
// console says that, once, and not that the display lacks the fonts.
TEST_F(ScreenBoxes, ABoxWhoseProcessIsEndedIsSaidAsSuch) {
  end_box_process_ = true;
  int result = 0;
  const std::vector<shown_box> seen = run_on_screen("", "", &result);
  EXPECT_EQ(result, EXIT_STARTUP);
  ASSERT_EQ(seen.size(), 1u) << file("stdout.txt");
  const std::string console = file("stdout.txt");
  EXPECT_EQ(times(console, "(No message box could be shown: the display " + std::string(getenv("DISPLAY")) +
                               " is open and has the X core fonts, but the window library's box ended without an "
                               "answer (the process that draws it was ended).)\n"),
            1u)
      << console;
  EXPECT_EQ(console.find("none of the X core fonts"), std::string::npos) << console;
}

// A display that has only the fonts built into its server, none of which
// the window library's box takes: no box comes, and the console says that
// the fonts are missing, once.
class ScreenWithoutFonts : public ScreenBoxes {
 protected:
  const char* font_path() const override { return "built-ins"; }
};

TEST_F(ScreenWithoutFonts, ABoxWithoutTheFontsItNeedsIsSaidAsSuch) {
  int result = 0;
  const std::vector<shown_box> seen = run_on_screen("", "", &result);
  EXPECT_EQ(result, EXIT_STARTUP);
  EXPECT_TRUE(seen.empty()) << seen.size();
  const std::string console = file("stdout.txt");
  EXPECT_EQ(times(console, "(No message box could be shown: the display " + std::string(getenv("DISPLAY")) +
                               " is open, but it has none of the X core fonts that the window library draws its box "
                               "with (xfonts-base).)\n"),
            1u)
      << console;
}

// A display number no X server of this machine serves.
std::string free_display() {
  for (int n = 500;; ++n) {
    struct stat st;
    if (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) != 0) return ":" + std::to_string(n);
  }
}

// Where no box can be shown, the console says so once, with the cause (the
// display), and the log, when it is a file, once too; a box the user asked
// not to see is not tried, so nothing is said.
TEST_F(ProgramRun, ABoxThatCannotBeShownIsSaidOnceWithTheDisplayAsItsCause) {
  const std::string unset = "no display could be opened (DISPLAY is not set)";
  const std::string none = free_display();
  const std::string no_server =
      "no display could be opened (DISPLAY is \"" + none + "\": no X server there lets the program in)";
  struct Case {
    std::string args, env;
    std::string cause;  // "" when no box is tried
    bool logged;        // the log file is open and holds the line
  } cases[] = {
      {"--foo", "", unset, true},
      {"", "", unset, true},                 // the ROM box
      {"--instance 999", "", unset, false},  // refused before the log opens
      {"--foo", "SDL_VIDEODRIVER=offscreen", unset, true},
      {"--foo", "DISPLAY=" + none, no_server, true},
      {"--no-dialog", "", "", false},
      {"", "VDL_NO_DIALOG=1", "", false},
      {"--foo", "VDL_NO_DIALOG=1", "", false},
      {"--instance 999", "VDL_NO_DIALOG=1", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("args \"" + c.args + "\", env \"" + c.env + "\"");
    std::remove((dir_ + "/vdl.log").c_str());
    EXPECT_EQ(
        run(c.args, "-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u VDL_NO_DIALOG PATH=/nonexistent " + c.env),
        EXIT_STARTUP);
    const std::string console = file("stdout.txt") + file("stderr.txt");
    EXPECT_EQ(times(console, "o message box could be shown"), c.cause.empty() ? 0u : 1u) << console;
    if (!c.cause.empty()) {
      EXPECT_EQ(times(file("stdout.txt"), "(No message box could be shown: " + c.cause + ".)\n"), 1u) << console;
    }
    const std::string log = file("vdl.log");
    EXPECT_EQ(times(log, "[VDL] no message box could be shown: "), c.logged ? 1u : 0u) << log;
    if (c.logged) {
      EXPECT_NE(log.find("[VDL] no message box could be shown: " + c.cause + "\n"), std::string::npos) << log;
    }
  }
}

// The accumulator of "--set" pairs, in process.
TEST(SetPairs, AccumulateKeepOrderAndDropLoneWords) {
  unsetenv("ENG_SET");
  char a0[] = "vdl", a1[] = "--set", a2[] = "A=1", a3[] = "--set=B=2", a4[] = "x", a5[] = "--set";
  char* argv[] = {a0, a1, a2, a3, a4, a5, nullptr};
  const int n = eng_args_strip(6, argv);
  ASSERT_EQ(n, 3);
  EXPECT_STREQ(argv[1], "x");
  EXPECT_STREQ(argv[2], "--set");  // a lone "--set" at the end stays
  EXPECT_STREQ(vdl_env("ENG_SET"), "A=1\nB=2");
}

// Pairs are added to what "ENG_SET" already holds while the accumulated
// length, the pair and 2 stay within 8191 characters.
TEST(SetPairs, AppendToTheSettingAndStopAtTheLengthLimit) {
  struct Case {
    const char* before;  // "ENG_SET" at the start, null: unset
    size_t pair;         // length of the long pair given after "A=1"
    bool kept;
  } cases[] = {
      // 3 + 1 + 3 = 7 accumulated: 7 + 8182 + 2 = 8191 fits, 8183 does not.
      {"Z=0", 8182, true},
      {"Z=0", 8183, false},
      // Unset: 3 accumulated, so 8186 is the longest that fits.
      {nullptr, 8186, true},
      {nullptr, 8187, false},
  };
  for (const Case& c : cases) {
    if (c.before)
      setenv("ENG_SET", c.before, 1);
    else
      unsetenv("ENG_SET");
    std::string pair = "K=" + std::string(c.pair - 2, 'k');
    char a0[] = "vdl", a1[] = "--set", a2[] = "A=1", a4[] = "--set=C=3";
    char* argv[] = {a0, a1, a2, a1, pair.data(), a4, nullptr};
    ASSERT_EQ(eng_args_strip(6, argv), 1);
    const std::string head = std::string(c.before ? std::string(c.before) + "\n" : "") + "A=1";
    // After a kept long pair nothing more fits; after a dropped one "C=3" does.
    const std::string want = c.kept ? head + "\n" + pair : head + "\nC=3";
    ASSERT_NE(vdl_env("ENG_SET"), nullptr);
    EXPECT_EQ(std::string(vdl_env("ENG_SET")), want) << c.pair;
  }
  unsetenv("ENG_SET");
}

// The instance suffix is "_N" for 2 to 99 and empty otherwise; it is worked
// out once per process, so each value runs in a fresh copy of the program.
TEST(Instance, SuffixForTwoToNinetyNine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* value;
    const char* suffix;
  } cases[] = {{"1", ""}, {"2", "_2"}, {"99", "_99"}, {"100", ""}};
  for (const Case& c : cases) {
    setenv("VDL_INSTANCE", c.value, 1);
    EXPECT_EXIT(std::exit(std::strcmp(vdl_instance(), c.suffix) == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "")
        << c.value;
  }
  unsetenv("VDL_INSTANCE");
}

TEST(Numbers, AutomaticBaseAndTheGunCentre) {
  EXPECT_EQ(vdl_parse_auto("5000000"), 5000000u);
  EXPECT_EQ(vdl_parse_auto("0x100000"), 1048576u);
  EXPECT_EQ(vdl_parse_auto("010"), 8u);
  EXPECT_EQ(vdl_parse_auto("word"), 0u);
  EXPECT_EQ(vdl_game.gun_x0 + vdl_game.gun_x_span / 2, 457);
  EXPECT_EQ(vdl_game.gun_y0 + vdl_game.gun_y_span / 2, 161);
}

// The 24-bit float: a signed 16-bit mantissa times two to the signed 8-bit
// exponent in bits 16-23; bits 24-31 are not part of it.
TEST(Numbers, TwentyFourBitFloats) {
  struct Case {
    u32 value;
    float expect;
  };
  const Case cases[] = {
      {0x00000001u, 1.0f}, {0x0000FFFFu, -1.0f}, {0x00008000u, -32768.0f}, {0x00007FFFu, 32767.0f},
      {0x00010003u, 6.0f}, {0x00FF0003u, 1.5f},  {0x00800001u, 0x1p-128f}, {0x007F0001u, 0x1p127f},
      {0xAB000001u, 1.0f}, {0x00050000u, 0.0f},  {0x007F0002u, INFINITY},  {0x00F8FFF0u, -0.0625f},
  };
  for (const Case& c : cases) EXPECT_EQ(vdl_f24(c.value), c.expect) << std::hex << c.value;
}

}  // namespace
