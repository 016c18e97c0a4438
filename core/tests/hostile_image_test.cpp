// The whole program on a hostile ROM set: the real executable, run headless
// for a bounded number of frames on a synthetic set whose program image is a
// valid ELF file with random data segments (and every other ROM random),
// must end with its exit summary and one of its documented exit codes:
// never a crash, a sanitizer report or a hang; a stop on a fault says on the
// console which ROM files to check.
//
// Settings (environment): VDL_HOSTILE_IMAGE_SEED first seed (default 1),
// VDL_HOSTILE_IMAGES seeds per case (default 1; the four cases take seeds
// four apart), VDL_HOSTILE_FRAMES frames per run (default 60),
// VDL_HOSTILE_INSTRUCTIONS the instruction limit of a run (default 60 million).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/startup.h"
#include "core/testing/shell_run.h"
#include "core/testing/temp_dir.h"

namespace {

constexpr int kCases = 4;
constexpr int kSanitizerExit = 86;  // what a sanitizer report ends the child with
constexpr int kTimeoutSeconds = 240;

u32 env_u32(const char* name, u32 def) {
  const char* v = std::getenv(name);
  return v && *v ? u32(std::strtoul(v, nullptr, 10)) : def;
}

std::string with_option(const char* var, const char* option) {
  const char* v = std::getenv(var);
  std::string s = v && *v ? std::string(v) + ":" : std::string();
  return std::string(var) + "='" + s + option + "'";
}

class HostileImage : public ::testing::TestWithParam<int> {};

TEST_P(HostileImage, ProgramEndsWithItsSummaryAndADocumentedCode) {
  const u32 first = env_u32("VDL_HOSTILE_IMAGE_SEED", 1);
  const u32 rounds = env_u32("VDL_HOSTILE_IMAGES", 1);
  const u32 frames = env_u32("VDL_HOSTILE_FRAMES", 60);
  const u32 limit = env_u32("VDL_HOSTILE_INSTRUCTIONS", 60000000);
  for (u32 j = 0; j < rounds; ++j) {
    const u32 seed = first + u32(GetParam()) + kCases * j;
    char tmpl[] = "/tmp/vdl-hostile-image-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    ASSERT_EQ(shell_run(std::string(VDL_HOSTILE_ROMS) + " " + dir + " " + std::to_string(seed)), 0);
    ASSERT_EQ(shell_run("cp " + std::string(VDL_EXE) + " " + dir + "/vdl"), 0);
    // The boot code's RAM test and load take about 30 million instructions;
    // the limit leaves the program as many again for its frames.
    const std::string run = "./vdl --headless " + std::to_string(limit) + " --frames " + std::to_string(frames);
    const std::string env = "env -u VDL_INSTANCE " + with_option("ASAN_OPTIONS", "exitcode=86") + " " +
                            with_option("UBSAN_OPTIONS", "exitcode=86");
    const int code = shell_run("cd " + dir + " && timeout " + std::to_string(kTimeoutSeconds) + " " + env + " " + run +
                               " >stdout.txt 2>stderr.txt </dev/null");
    const std::string log = slurp(dir + "/vdl.log");
    const std::string err = slurp(dir + "/stderr.txt");
    const std::string replay = "replay: " + std::string(VDL_HOSTILE_ROMS) + " DIR " + std::to_string(seed) + " && cp " +
                               VDL_EXE + " DIR/vdl && cd DIR && " + run;
    const bool documented = code == EXIT_OK || code == EXIT_TRAP || code == EXIT_SHADOW_OVERFLOW ||
                            code == EXIT_CAME_BACK || code == EXIT_NO_ERET;
    EXPECT_TRUE(documented) << "seed " << seed << ": exit code " << code << " (124: no end within " << kTimeoutSeconds
                            << " s; " << kSanitizerExit << ": sanitizer report)\n"
                            << replay << "\n"
                            << err.substr(err.size() > 6000 ? err.size() - 6000 : 0) << "\n"
                            << log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
    EXPECT_NE(log.find(" instructions, "), std::string::npos) << "seed " << seed << ": no exit summary\n" << replay;
    // A stop on a fault of the program says on the console which ROM files
    // to check, and against what.
    if (code == EXIT_SHADOW_OVERFLOW || code == EXIT_CAME_BACK || code == EXIT_NO_ERET) {
      const std::string out = slurp(dir + "/stdout.txt");
      EXPECT_NE(out.find("The game's program stopped on a fault: "), std::string::npos) << out;
      EXPECT_NE(out.find("boot-even.bin and boot-odd.bin"), std::string::npos) << out;
      EXPECT_NE(out.find("check your ROM files against docs/ROM_CHECKSUMS.md.\n"), std::string::npos) << out;
    }
    std::printf("[HOSTILE] image seed %u: exit code %d\n", seed, code);
    if (!HasFailure()) shell_run("rm -rf " + dir);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, HostileImage, ::testing::Range(0, kCases));

// A set of the right sizes filled with random data, as a bad dump would be:
// the program stops on a fault at start-up with its own exit code, and the
// console, not only the log, says so, where the code it ran would have come
// from, and what to check the set against.
TEST(HostileImageConsole, AFaultAtStartUpNamesTheRomFilesToCheck) {
  char tmpl[] = "/tmp/vdl-hostile-console-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  ASSERT_EQ(shell_run(std::string(VDL_HOSTILE_ROMS) + " " + dir + " 1"), 0);
  ASSERT_EQ(shell_run("cp " + std::string(VDL_EXE) + " " + dir + "/vdl"), 0);
  const int code = shell_run("cd " + dir + " && timeout " + std::to_string(kTimeoutSeconds) +
                             " env -u VDL_INSTANCE ./vdl --headless 60000000 >stdout.txt 2>stderr.txt </dev/null");
  // Today this set's program comes back from a call without a return at
  // frame 11 (pc 80115620); whichever fault stops it, its code is kept.
  EXPECT_TRUE(code == EXIT_SHADOW_OVERFLOW || code == EXIT_CAME_BACK || code == EXIT_NO_ERET) << code;
  const std::string out = slurp(dir + "/stdout.txt");
  const std::string head = "The game's program stopped on a fault: ";
  ASSERT_EQ(out.rfind(head, 0), 0u) << out;
  // The first line ends with where it stopped, and the second names the ROM
  // files of that same address.
  const size_t pc_at = out.find("(pc ");
  ASSERT_NE(pc_at, std::string::npos) << out;
  const std::string pc = out.substr(pc_at + 4, 8);
  const size_t second = out.find(").\nROM: ");
  ASSERT_NE(second, std::string::npos) << out;
  EXPECT_NE(out.find("pc " + pc, second), std::string::npos) << out;
  EXPECT_NE(out.find("the boot ROM files boot-even.bin and boot-odd.bin", second), std::string::npos) << out;
  const std::string last =
      ".\nA damaged or wrong ROM set stops the program like this: check your ROM files against "
      "docs/ROM_CHECKSUMS.md.\n";
  EXPECT_EQ(out.substr(out.size() - std::min(out.size(), last.size())), last) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 3) << out;
  // The log has the same words about the ROM files.
  const size_t rom_at = second + 8, rom_end = out.find(".\nA damaged", rom_at);
  ASSERT_NE(rom_end, std::string::npos) << out;
  const std::string log = slurp(dir + "/vdl.log");
  EXPECT_NE(log.find("[ROM] " + out.substr(rom_at, rom_end - rom_at) + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" instructions, "), std::string::npos) << log;
  if (!HasFailure()) shell_run("rm -rf " + dir);
}

}  // namespace
