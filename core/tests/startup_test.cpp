// Start-up as a user meets it: the program run in a folder of its own, with
// and without a ROM set, and the argument handling behind it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/startup.h"

namespace {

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
    const std::string cmd = "cd " + dir_ + " && env -u VDL_INSTANCE " + env + " ./vdl " + args +
                            " >stdout.txt 2>stderr.txt </dev/null";
    const int st = std::system(cmd.c_str());
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  }
  std::string file(const std::string& name) { return slurp(dir_ + "/" + name); }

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
  // The log's last line is whole; the cabinet side, read before the log is
  // open, went to the console.
  const std::string log = file("vdl.log");
  const std::string last = "[ROM] Put vandrel2.zip (Vandrel II, US ZQL3 Ver. B) in the roms/ folder beside the game.\n";
  ASSERT_GE(log.size(), last.size()) << log;
  EXPECT_EQ(log.substr(log.size() - last.size()), last) << log;
  EXPECT_EQ(log.find("[CABINET]"), std::string::npos) << log;
  EXPECT_EQ(file("stderr.txt"), "[CABINET] boot side P1 (left/red)\n");
}

TEST_F(ProgramRun, LogRotatesAndInstanceHasItsOwnLog) {
  std::ofstream(dir_ + "/vdl.log") << "old run\n";
  EXPECT_EQ(run("--headless"), EXIT_STARTUP);
  EXPECT_EQ(file("vdl-previous.log"), "old run\n");
  EXPECT_EQ(run("--headless --instance 2"), EXIT_STARTUP);
  EXPECT_NE(file("vdl_2.log").find("[ROM]"), std::string::npos);
  EXPECT_EQ(run("--headless", "VDL_INSTANCE=100"), EXIT_STARTUP);
  EXPECT_NE(file("vdl.log").find("[ROM]"), std::string::npos);
}

TEST_F(ProgramRun, SetPairsAreGatheredAndBadOnesReportedOnTheConsole) {
  EXPECT_EQ(run("--headless --set A=1 --set B"), EXIT_STARTUP);
  EXPECT_NE(file("stderr.txt").find("[SET] ignored \"B\": use --set KEY=VALUE\n"), std::string::npos);
}

// The all-zero boot ROM holds no valid program image, so the boot code signals
// that on the lamps for ever and the headless run ends at its default limit
// of 3,000,000 instructions (checked at the end of slices of at most 1000).
TEST_F(ProgramRun, PowersOnWithARomSetAndRunsToTheInstructionLimit) {
  make_rom_set();
  EXPECT_EQ(run("--headless"), EXIT_OK);
  const std::string log = file("vdl.log");
  EXPECT_NE(log.find("[VDL] power-on: PC BFC00000, Status 00400004\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("[VDL] the lifted program returned to the host at "), std::string::npos) << log;
  EXPECT_NE(log.find("[VDL] 3000"), std::string::npos) << log;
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
      {0x00000001u, 1.0f},         {0x0000FFFFu, -1.0f},       {0x00008000u, -32768.0f},
      {0x00007FFFu, 32767.0f},     {0x00010003u, 6.0f},        {0x00FF0003u, 1.5f},
      {0x00800001u, 0x1p-128f},    {0x007F0001u, 0x1p127f},    {0xAB000001u, 1.0f},
      {0x00050000u, 0.0f},         {0x007F0002u, INFINITY},    {0x00F8FFF0u, -0.0625f},
  };
  for (const Case& c : cases) EXPECT_EQ(vdl_f24(c.value), c.expect) << std::hex << c.value;
}

}  // namespace
