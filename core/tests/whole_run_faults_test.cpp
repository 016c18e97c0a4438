// Faults that whole runs on the demonstration set showed, each run again on
// that set: a program image that fails the boot code's check ends start-up
// with code 1 instead of an endless lamp signal that a run without window
// took for a normal end; and model entries over an empty point ROM are cut
// instead of walking the whole frame's budget of model data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "core/startup.h"
#include "core/testing/shell_run.h"
#include "core/testing/temp_dir.h"

namespace {

constexpr int kTimeoutSeconds = 100;

class WholeRunFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vdl-whole-faults-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(shell_run(std::string(VDL_DEMO_SET) + " " + dir_ + " >/dev/null"), 0);
    ASSERT_EQ(shell_run("cp " + std::string(VDL_EXE) + " " + dir_ + "/vdl"), 0);
  }
  void TearDown() override {
    if (!dir_.empty()) shell_run("rm -rf " + dir_);
  }
  int run(const std::string& args) {
    return shell_run("cd " + dir_ + " && timeout " + std::to_string(kTimeoutSeconds) + " env -u VDL_INSTANCE ./vdl " +
                     args + " >stdout.txt 2>stderr.txt </dev/null");
  }
  std::string file(const std::string& name) { return slurp(dir_ + "/" + name); }

  std::string dir_;
};

// The program image starts at boot-ROM offset 0x20000, whose even bytes are
// in "boot-even.bin" from its offset 0x10000 on: its first byte, 0x7F of the
// ELF mark, becomes 0x3F.
TEST_F(WholeRunFaults, AProgramImageThatFailsTheBootCheckEndsStartUpWithCode1) {
  ASSERT_EQ(run("--headless 100000000"), EXIT_OK);  // the set as written starts
  FILE* f = std::fopen((dir_ + "/extracted/boot-even.bin").c_str(), "r+b");
  ASSERT_NE(f, nullptr);
  std::fseek(f, 0x10000, SEEK_SET);
  ASSERT_EQ(std::fgetc(f), 0x7F);
  std::fseek(f, 0x10000, SEEK_SET);
  std::fputc(0x3F, f);
  std::fclose(f);
  EXPECT_EQ(run("--headless 100000000"), EXIT_STARTUP);
  const std::string log = file("vdl.log");
  EXPECT_NE(log.find("fails the boot code's image check: it begins 3F 45 4C 46, not with the ELF mark 7F 45 4C 46\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("power-on"), std::string::npos) << log;
  EXPECT_NE(file("stdout.txt").find("it begins 3F 45 4C 46"), std::string::npos);
}

// With the point ROM all zero every model starts at word 0 and runs over
// polygons of no vertices without an end mark. The attract cycle draws its
// first models from about frame 636 on.
TEST_F(WholeRunFaults, ModelEntriesOverAnEmptyPointRomAreCutAndTheRunGoesOn) {
  for (const char* name : {"point-0-high.bin", "point-0-low.bin", "point-1-high.bin", "point-1-low.bin",
                           "point-2-high.bin", "point-2-low.bin"}) {
    const std::string path = dir_ + "/extracted/" + name;
    ASSERT_EQ(truncate(path.c_str(), 0), 0);
    ASSERT_EQ(truncate(path.c_str(), 4 * 1024 * 1024), 0);
  }
  ASSERT_EQ(run("--headless 1900000000"), EXIT_OK);  // 672 frames
  const std::string log = file("vdl.log");
  EXPECT_NE(log.find("model entries walked 30000 polygons without their end mark and were cut there"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("model data walk stopped"), std::string::npos) << log;
  EXPECT_NE(log.find(" instructions, 672 frames, "), std::string::npos) << log;
}

}  // namespace
