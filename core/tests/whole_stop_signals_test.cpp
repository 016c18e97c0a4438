// The real program on the demonstration set, ended from outside: SIGINT,
// SIGTERM and SIGHUP during a run without window and during a window-mode
// run (the desktop window under a private X server) end it as a normal stop
// does, with exit code 0, the backup RAM saved, the sound capture closed and
// the log's summary; and a console pipe that is already closed when the run
// reaches its limit costs neither the save nor the log. Each signal is sent
// once the log shows the run has reached a given frame.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "core/backup.h"
#include "core/startup.h"
#include "core/testing/shell_run.h"
#include "core/testing/temp_dir.h"
#include "vr/tests/x_server.h"

extern char** environ;

namespace {

constexpr double kInstructionsPerFrame = 2826920.25;
// The signal goes out once the log shows this frame: the game formats its
// backup RAM at about frame 212 (a little later as the program image grows:
// the boot copies every page of it before the program starts), and the
// first autosave comes at frame 300.
constexpr unsigned kSignalFrame = 230;
// The end of a run that no signal stopped, far beyond the signal's.
constexpr unsigned kLastFrame = 20000;

struct stop_signal {
  int number;
  const char* name;
};
const stop_signal kStopSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

class WholeStopSignals : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vdl-signals-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(shell_run(std::string(VDL_DEMO_SET) + " " + dir_ + " >/dev/null"), 0);
    const std::string exe = VDL_EXE;
    ASSERT_EQ(shell_run("cp " + exe + " " + dir_ + "/vdl"), 0);
    // The front end loads its gun models from beside the executable.
    ASSERT_EQ(shell_run("cp -r " + exe.substr(0, exe.rfind('/')) + "/models " + dir_ + "/models"), 0);
    // The same inputs in both modes: the window's front end then leaves them
    // alone.
    spit(dir_ + "/still.rec", "# VDL session: F frame inputs gunx guny off\nF 1 0000 457 161 0\n");
  }
  void TearDown() override {
    if (!dir_.empty()) shell_run("rm -rf " + dir_);
  }
  std::string file(const std::string& name) const { return slurp(dir_ + "/" + name); }

  // Starts the program in its folder with `args`, the backup RAM in
  // "bk.nv", the inputs of "still.rec", the sound captured to "cap.wav" and
  // every frame logged; its console goes to `console` (a file descriptor),
  // or to "stdout.txt" when it is -1. Returns the program's process id, or
  // -1.
  pid_t start(const std::string& args, int console = -1) {
    shell_run("cd " + dir_ + " && rm -f vdl.log bk.nv cap.wav stdout.txt stderr.txt");
    const std::string cmd =
        "cd " + dir_ +
        " && exec env -u VDL_INSTANCE SDL_AUDIODRIVER=dummy VDVR_FAST=1 VDL_NO_STANDIN=1 VDL_MENU_TIMEOUT=1 "
        "ASAN_OPTIONS=detect_leaks=0 VDL_PCLOG=1 VDL_REPLAY=still.rec VDL_BACKUP=bk.nv VDL_WAV=cap.wav ./vdl " +
        args + (console < 0 ? " >stdout.txt" : "") + " 2>stderr.txt </dev/null";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (console >= 0) posix_spawn_file_actions_adddup2(&actions, console, 1);
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), const_cast<char*>(cmd.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }
  // Waits until the log shows `frame`; false when the program ended first.
  bool reached(pid_t pid, unsigned frame) {
    const std::string mark = "[PC] frame " + std::to_string(frame) + " ";
    for (;;) {
      if (file("vdl.log").find(mark) != std::string::npos) return true;
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        finished_ = status;
        return false;
      }
      usleep(20000);
    }
  }
  // The program's exit code, or 128 + the signal that ended it.
  int finish(pid_t pid) {
    int status = finished_;
    if (status < 0 && waitpid(pid, &status, 0) != pid) return -1;
    finished_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // The sound capture was closed: its header counts all the samples after it.
  void expect_capture_closed() {
    const std::string wav = file("cap.wav");
    ASSERT_GT(wav.size(), 44u);
    const auto le32 = [&](size_t at) {
      return u32(u8(wav[at])) | u32(u8(wav[at + 1])) << 8 | u32(u8(wav[at + 2])) << 16 | u32(u8(wav[at + 3])) << 24;
    };
    EXPECT_EQ(le32(40), wav.size() - 44);
    EXPECT_EQ(le32(4), wav.size() - 8);
  }

  // The run stopped on the signal at or after the frame it was sent at, as a
  // normal end does: the backup file is the one a run without window that
  // ends at the same instruction leaves (the game runs alike in both modes),
  // and the log has the line on how far the game got and the summary.
  void expect_stopped_in_order(const stop_signal& s, int code, bool window) {
    const std::string log = file("vdl.log");
    EXPECT_EQ(code, EXIT_OK) << s.name << "\n" << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    const std::string line = std::string("[VDL] ") + s.name + " came at frame ";
    const size_t noticed = log.find(line);
    ASSERT_NE(noticed, std::string::npos) << s.name << "\n" << log;
    EXPECT_GE(std::strtoul(log.c_str() + noticed + line.size(), nullptr, 10), kSignalFrame) << log;
    EXPECT_NE(log.find("[VDL] how far the game got: frame ", noticed), std::string::npos) << s.name << "\n" << log;
    const std::regex summary("\\[VDL\\] ([0-9]+) instructions, [0-9]+ frames, ");
    std::smatch m;
    const std::string after = log.substr(noticed);
    ASSERT_TRUE(std::regex_search(after, m, summary)) << s.name << "\n" << log;
    if (window) {
      EXPECT_NE(log.find("[VDLVR] normal shutdown at frame ", noticed), std::string::npos) << s.name;
    }
    // A stop from outside is no instruction limit: the console says nothing
    // of one.
    EXPECT_EQ(file("stdout.txt").find("instruction limit"), std::string::npos) << s.name;
    expect_capture_closed();
    const std::string saved = file("bk.nv");
    EXPECT_EQ(saved.size(), BACKUP_FILE) << s.name;
    // The same run, ended at the same instruction by its limit.
    const pid_t pid = start("--headless " + m[1].str());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(finish(pid), EXIT_OK);
    EXPECT_TRUE(file("bk.nv") == saved) << s.name;
  }

  std::string dir_;
  int finished_ = -1;
};

TEST_F(WholeStopSignals, EachSignalEndsARunWithoutWindowAsANormalStop) {
  const std::string args = "--headless " + std::to_string((unsigned long long)(kLastFrame * kInstructionsPerFrame));
  for (const stop_signal& s : kStopSignals) {
    const pid_t pid = start(args);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(reached(pid, kSignalFrame)) << s.name << ": the run ended first\n" << file("vdl.log");
    ASSERT_EQ(kill(pid, s.number), 0);
    expect_stopped_in_order(s, finish(pid), false);
  }
}

TEST_F(WholeStopSignals, EachSignalEndsAWindowModeRunAsANormalStop) {
  x_test::XServer server;
  if (!server.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
  for (const stop_signal& s : kStopSignals) {
    const pid_t pid = start("--desktop --no-dialog --frames " + std::to_string(kLastFrame));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(reached(pid, kSignalFrame)) << s.name << ": the run ended first\n" << file("vdl.log");
    ASSERT_EQ(kill(pid, s.number), 0);
    expect_stopped_in_order(s, finish(pid), true);
  }
}

// The console is a pipe whose reader has gone (`vdl --headless N | true`):
// the limit's console line fails, and the run has saved and logged before.
TEST_F(WholeStopSignals, AClosedConsolePipeCostsNeitherTheSaveNorTheLog) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);
  // Between the game's formatting of its backup RAM and the first autosave:
  // only the exit save writes the file.
  constexpr unsigned kFrames = 250;
  const pid_t pid =
      start("--headless " + std::to_string((unsigned long long)(kFrames * kInstructionsPerFrame)), fds[1]);
  close(fds[1]);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(finish(pid), EXIT_OK);
  const std::string log = file("vdl.log");
  const size_t saved = log.find("[NV] backup RAM saved to bk.nv\n");
  EXPECT_NE(saved, std::string::npos) << log;
  EXPECT_NE(log.find(" instructions, " + std::to_string(kFrames) + " frames, ", saved), std::string::npos) << log;
  EXPECT_EQ(file("bk.nv").size(), BACKUP_FILE);
  expect_capture_closed();
}

}  // namespace
