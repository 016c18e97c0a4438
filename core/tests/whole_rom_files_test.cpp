// The real program on the demonstration set with the unpacked folder made
// odd on purpose: pieces of an unpack that was cut short, files of the
// user's at the names of the set's files, a named pipe there, and a disk
// that fills while unpacking. Each run's exit code, what the console and the
// log say, and that every file of the user's is kept, byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/file_lock.h"
#include "core/startup.h"
#include "core/testing/gone_process.h"
#include "core/testing/shell_run.h"
#include "core/testing/small_fs.h"
#include "core/testing/temp_dir.h"
#include "rom/tests/zip_writer.h"

namespace fs = std::filesystem;

namespace {

constexpr int kTimeoutSeconds = 100;
const std::string kRun = "--headless 3000000";

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

class WholeRomFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vdl-rom-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(shell_run(std::string(VDL_DEMO_SET) + " " + dir_ + " >/dev/null"), 0);
    ASSERT_EQ(shell_run("cp " + std::string(VDL_EXE) + " " + dir_ + "/vdl"), 0);
    boot_ = slurp(dir_ + "/extracted/boot-odd.bin");
  }
  void TearDown() override {
    if (!dir_.empty()) shell_run("rm -rf " + dir_);
  }
  std::string program(const std::string& args) const {
    return "timeout " + std::to_string(kTimeoutSeconds) +
           " env -u VDL_INSTANCE -u VDL_BACKUP SDL_AUDIODRIVER=dummy ./vdl " + args +
           " >stdout.txt 2>stderr.txt </dev/null";
  }
  int run(const std::string& args) { return shell_run("cd " + dir_ + " && " + program(args)); }
  std::string file(const std::string& name) const { return slurp(dir_ + "/" + name); }
  // The set's first archive in roms/, holding the boot ROM's odd file.
  std::string put_archive() const {
    fs::create_directory(dir_ + "/roms");
    const zw::bytes arc = zw::archive({zw::stored("boot-odd.bin", zw::bytes(boot_.begin(), boot_.end()))});
    const std::string a(arc.begin(), arc.end());
    spit(dir_ + "/roms/vandrel2.zip", a);
    return a;
  }

  std::string dir_;
  std::string boot_;
};

// Pieces that an unpack cut short left in the unpacked folder are removed at
// the next start with a log line, but only those whose lock nobody holds: a
// copy of the program that still writes its own holds their locks (this
// test, here, on a piece whose name carries a process number that is gone)
// and keeps them.
TEST_F(WholeRomFiles, PiecesOfAnUnpackCutShortAreRemovedAtTheNextStart) {
  const pid_t child = gone_process();
  ASSERT_GT(child, 0);
  const std::string gone = "extracted/texture-1.bin.unpacking-" + std::to_string(child) + "-0";
  const std::string running = "extracted/texture-1.bin.unpacking-" + std::to_string(child) + "-3";
  spit(dir_ + "/" + gone, std::string(5000, 'g'));
  spit(dir_ + "/" + running, std::string(300, 'r'));
  const int held = open((dir_ + "/" + running).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(vdl_temp_lock(held, 1), 1);
  EXPECT_EQ(run(kRun), EXIT_OK);
  close(held);
  EXPECT_NE(file("vdl.log").find("[ROM] removed " + gone +
                                 " (5000 bytes), left by an unpack that was cut short "
                                 "(process " +
                                 std::to_string(child) + " that wrote it holds its lock no more)\n"),
            std::string::npos)
      << file("vdl.log");
  EXPECT_FALSE(fs::exists(dir_ + "/" + gone));
  EXPECT_EQ(file(running), std::string(300, 'r'));
}

// What stands at the name of a file the archive must supply is the user's:
// it is kept aside, byte for byte or as the named pipe it is (never opened,
// so the start does not wait on it), the console and the log say where, and
// the game starts on the file from the archive.
TEST_F(WholeRomFiles, WhatStandsAtAFileToUnpackIsKeptAside) {
  const struct {
    const char* what;
    bool pipe;
    std::string said;
  } cases[] = {
      {"a file of another size", false, "extracted/boot-odd.bin is 100 bytes, 2097152 expected"},
      {"a named pipe", true, "extracted/boot-odd.bin is a named pipe (FIFO)"},
  };
  const std::string archive = put_archive();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string boot = dir_ + "/extracted/boot-odd.bin";
    fs::remove(boot);
    fs::remove(boot + ".kept-1");
    const std::string mine = std::string(50, 'u') + std::string(50, '\0');
    if (c.pipe)
      ASSERT_EQ(mkfifo(boot.c_str(), 0644), 0);
    else
      spit(boot, mine);
    EXPECT_EQ(run(kRun), EXIT_OK) << file("vdl.log");
    const std::string said = c.said + ": kept as extracted/boot-odd.bin.kept-1";
    EXPECT_NE(file("stdout.txt").find("  " + said + "\n"), std::string::npos) << file("stdout.txt");
    EXPECT_NE(file("vdl.log").find("[ROM] " + said + " before the game's file is unpacked there\n"), std::string::npos)
        << file("vdl.log");
    EXPECT_TRUE(slurp(boot) == boot_);
    if (c.pipe)
      EXPECT_TRUE(fs::is_fifo(boot + ".kept-1"));
    else
      EXPECT_TRUE(slurp(boot + ".kept-1") == mine);
    EXPECT_TRUE(file("roms/vandrel2.zip") == archive);
  }
}

// With no archive to unpack from, a named pipe at a file's name is named as
// what it is, not only as missing, and the start ends without waiting on it.
TEST_F(WholeRomFiles, ANamedPipeAtAFilesNameIsNamedNotWaitedOn) {
  const std::string boot = dir_ + "/extracted/boot-odd.bin";
  fs::remove(boot);
  ASSERT_EQ(mkfifo(boot.c_str(), 0644), 0);
  EXPECT_EQ(run(kRun), EXIT_STARTUP);
  const std::string out = file("stdout.txt");
  EXPECT_NE(out.find("still missing boot-odd.bin -- extracted/boot-odd.bin is a named pipe (FIFO); no vandrel2.zip "
                     "found (looked in: "),
            std::string::npos)
      << out;
  EXPECT_TRUE(fs::is_fifo(boot));
}

// A disk that fills while unpacking: the console says it once, with the
// file, the folder and the system's reason, and the piece of the file that
// did not fit is removed (the folder is listed before the small disk goes).
TEST_F(WholeRomFiles, AFullDiskWhileUnpackingIsSaidOnceAndLeavesNoPiece) {
  put_archive();
  fs::remove(dir_ + "/extracted/boot-odd.bin");
  fs::rename(dir_ + "/extracted", dir_ + "/all");
  fs::create_directory(dir_ + "/extracted");
  u64 others = 0;
  for (const auto& e : fs::directory_iterator(dir_ + "/all")) others += (e.file_size() + 4095) / 4096 * 4096;
  const std::string fill =
      "cp all/* extracted/ && " + program(kRun) + "; rc=$?; ls -a extracted >listing.txt; exit $rc";
  std::string cmd = small_fs_command("extracted", size_t(others + boot_.size() / 2), fill);
  std::string reason = "(No space left on device): free space on the disk of the folder \"extracted\"";
  if (cmd.empty()) {
    // Where this machine may not mount, a file size limit makes the same
    // write fail.
    shell_run("cp " + dir_ + "/all/* " + dir_ + "/extracted/");
    cmd = "trap '' XFSZ; ulimit -f 1024; " + program(kRun) + "; rc=$?; ls -a extracted >listing.txt; exit $rc";
    reason = "(File too large): check the folder \"extracted\"";
  }
  EXPECT_EQ(shell_run("cd " + dir_ + " && " + cmd), EXIT_STARTUP);
  const std::string out = file("stdout.txt");
  EXPECT_EQ(count_of(out, "cannot write extracted/boot-odd.bin " + reason), 1u) << out;
  EXPECT_EQ(count_of(out, reason.substr(0, reason.find(')') + 1)), 1u) << out;
  const std::string listing = file("listing.txt");
  EXPECT_EQ(listing.find(".unpacking-"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("boot-odd.bin"), std::string::npos) << listing;
  EXPECT_NE(listing.find("boot-even.bin"), std::string::npos) << listing;
}

}  // namespace
