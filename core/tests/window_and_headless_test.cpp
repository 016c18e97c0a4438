// One program in both modes: the real executable on a synthetic ROM set, run
// for some frames in window mode (the desktop window under a private X
// server) and without window up to the same instruction, must run the guest
// the same way: the same instructions, frames and interrupts, the same
// program counter at every frame, the same interrupt counts per source and
// the same text layer and backup RAM at the end, with the same inputs given
// by a script or a recording. And scripted inputs reach the game in window
// mode too, where the front end would otherwise write its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "core/startup.h"
#include "core/testing/shell_run.h"
#include "core/testing/temp_dir.h"
#include "vr/tests/x_server.h"
#include "vr/tests/x_windows.h"

namespace {

constexpr int kTimeoutSeconds = 100;
constexpr u32 kSetSeed = 1;

// The lines of a log that show how the guest ran: the program counter at
// every frame, the interrupt counts and the run's summary.
std::string guest_trace(const std::string& log) {
  std::istringstream in(log);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("[PC] ", 0) == 0 || line.rfind("[IRQSTAT]", 0) == 0 ||
        std::regex_search(line, std::regex("^\\[VDL\\] [0-9]+ instructions, ")))
      out += line + "\n";
  return out;
}

struct summary {
  unsigned long long instructions = 0;
  unsigned frames = 0;
  unsigned long long interrupts = 0;
};

summary summary_of(const std::string& log) {
  summary s;
  std::smatch m;
  if (std::regex_search(log, m, std::regex("\\[VDL\\] ([0-9]+) instructions, ([0-9]+) frames, ([0-9]+) interrupts"))) {
    s.instructions = std::stoull(m[1]);
    s.frames = unsigned(std::stoul(m[2]));
    s.interrupts = std::stoull(m[3]);
  }
  return s;
}

class WindowAndHeadless : public ::testing::Test {
 protected:
  // A fresh folder with the executable, its gun models and the set that
  // `generator` writes, given the folder and then `arguments`.
  void make_set(const std::string& generator, const std::string& arguments = "") {
    if (!server_.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
    char tmpl[] = "/tmp/vdl-modes-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    ASSERT_EQ(shell_run(generator + " " + dir_ + " " + arguments + " >/dev/null"), 0);
    const std::string exe = VDL_EXE;
    ASSERT_EQ(shell_run("cp " + exe + " " + dir_ + "/vdl"), 0);
    // The front end loads its gun models from beside the executable.
    ASSERT_EQ(shell_run("cp -r " + exe.substr(0, exe.rfind('/')) + "/models " + dir_ + "/models"), 0);
  }
  void TearDown() override {
    if (!dir_.empty()) shell_run("rm -rf " + dir_);
  }

  // Runs the program in its folder; returns the exit code and keeps the log
  // as `name`.log.
  int run(const std::string& name, const std::string& args, const std::string& env) {
    const std::string cmd = "cd " + dir_ + " && rm -f vdl.log && timeout " + std::to_string(kTimeoutSeconds) +
                            " env -u VDL_INSTANCE SDL_AUDIODRIVER=dummy VDVR_FAST=1 " + env + " ./vdl " + args +
                            " >stdout.txt 2>stderr.txt </dev/null && cp vdl.log " + name + ".log";
    const int code = shell_run(cmd);
    if (code != 0) shell_run("cd " + dir_ + " && cp vdl.log " + name + ".log");
    return code;
  }
  std::string file(const std::string& name) { return slurp(dir_ + "/" + name); }

  // Window mode for `frames` frames, then the run without window up to the
  // instruction at which the window-mode run ended, each with `env` and its
  // own dumps; both logs are checked against each other.
  void both_modes(u32 frames, const std::string& env, summary* seen) {
    const std::string n = std::to_string(frames);
    shell_run("cd " + dir_ + " && rm -f window.nv headless.nv text-window.bin text-headless.bin");
    const std::string common = "VDL_PCLOG=1 VDL_IRQSTAT=1 VDL_NO_STANDIN=1 VDL_MENU_TIMEOUT=1 " + env;
    // Mesa's worker threads are still live when the window-mode run exits.
    ASSERT_EQ(run("window", "--desktop --no-dialog --frames " + n,
                  common + " ASAN_OPTIONS=detect_leaks=0 VDL_TEXTDUMP=" + n + ":text-window.bin VDL_BACKUP=window.nv"),
              EXIT_OK)
        << file("vdl.log");
    const std::string window = file("window.log");
    const summary w = summary_of(window);
    ASSERT_EQ(w.frames, frames) << window;
    ASSERT_EQ(run("headless", "--headless " + std::to_string(w.instructions),
                  common + " VDL_TEXTDUMP=" + n + ":text-headless.bin VDL_BACKUP=headless.nv"),
              EXIT_OK)
        << file("vdl.log");
    const std::string headless = file("headless.log");
    EXPECT_NE(window.find("[VDLVR] normal shutdown at frame " + n + "\n"), std::string::npos) << window;
    EXPECT_EQ(guest_trace(window), guest_trace(headless)) << window << "\n----\n" << headless;
    EXPECT_FALSE(file("text-window.bin").empty());
    EXPECT_TRUE(file("text-window.bin") == file("text-headless.bin"));
    EXPECT_TRUE(file("window.nv") == file("headless.nv"));
    *seen = w;
  }

  x_test::XServer server_;
  std::string dir_;
};

// A hostile set: a valid program image around random data.
class HostileSet : public WindowAndHeadless {
 protected:
  void SetUp() override { make_set(VDL_HOSTILE_ROMS, std::to_string(kSetSeed)); }
};

// The set's program fails soon after the boot code has started it; the
// frames before, the boot code's RAM test with interrupts off, run alike.
// A frame is 2,826,920 or 2,826,921 instructions (169,344,000 ticks per
// second at 59.906 frames per second); the count ends a few instructions
// past the last frame's end, where the boot code's charge that crosses it
// ends, so it moves with the boot code's charges.
TEST_F(HostileSet, SameSetAndInputsRunTheGuestAlike) {
  summary s;
  both_modes(8, "VDL_PRESS=1@2+2,10@5+3", &s);
  EXPECT_EQ(s.instructions, 22615378u);
  EXPECT_EQ(s.interrupts, 0u);

  // A recording replayed in both modes.
  std::ofstream(dir_ + "/coins.rec") << "# VDL session: F frame inputs gunx guny off\n"
                                        "F 1 0000 457 161 0\nF 3 0001 300 200 0\nF 4 0000 300 200 1\n";
  both_modes(6, "VDL_REPLAY=coins.rec", &s);
  EXPECT_EQ(s.instructions, 16961539u);
  EXPECT_EQ(s.interrupts, 0u);
}

// Scripted switch bits and gun positions reach the game in window mode: the
// session's recording, written after the front end's frame, holds them.
TEST_F(HostileSet, ScriptedInputsReachTheGameInWindowMode) {
  ASSERT_EQ(run("window", "--desktop --no-dialog --frames 9",
                "ASAN_OPTIONS=detect_leaks=0 VDL_PRESS=10@5+3 VDL_AIM=0.5:0.25@3"),
            EXIT_OK)
      << file("vdl.log");
  // 91 + 733 x 0.5 and 38 + 247 x 0.25, truncated.
  EXPECT_EQ(file("vdl_last.rec"),
            "# VDL session: F frame inputs gunx guny off\n"
            "F 1 0000 457 161 0\n"
            "F 3 0000 457 99 0\n"
            "F 5 0010 457 99 0\n"
            "F 8 0000 457 99 0\n");
  // The desktop mode says its window's size, and no size per eye: it has
  // no headset.
  const std::string log = file("window.log");
  EXPECT_NE(log.find("[DESKTOP] Renderer initialized: window 1280x960; "), std::string::npos) << log;
  EXPECT_EQ(log.find("per eye"), std::string::npos) << log;
}

// A headset mode that cannot start (no OpenXR runtime) shows its failure box
// on the display: once the console has said why, a window with the box's
// title stands on the display while the program waits for the player.
TEST_F(HostileSet, AFailedStartShowsItsBoxOnTheDisplay) {
  ASSERT_EQ(shell_run("cd " + dir_ +
                      " && (env -u VDL_INSTANCE -u VDL_NO_DIALOG SDL_AUDIODRIVER=dummy XR_RUNTIME_JSON=" + dir_ +
                      "/no-runtime.json ASAN_OPTIONS=detect_leaks=0 ./vdl >stdout.txt 2>stderr.txt </dev/null & "
                      "echo $! >vdl.pid; wait $!; echo $? >exit.txt) >/dev/null 2>&1 &"),
            0);
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  // The main window is gone before the reason is printed; the box comes
  // after it. The wait ends when the box is seen or the program has ended
  // (or, should it hang, after the whole-program time-out).
  bool seen = false;
  for (int polls = 0; !seen && file("exit.txt").empty() && polls < kTimeoutSeconds * 50; ++polls) {
    if (file("stdout.txt").find("Headset mode could not start") != std::string::npos)
      seen = x_test::window_titled(d, "Vandrel II VR");
    usleep(20000);
  }
  XCloseDisplay(d);
  shell_run("cd " + dir_ + " && kill -KILL $(cat vdl.pid) 2>/dev/null; true");
  EXPECT_TRUE(seen) << file("stdout.txt") << file("vdl.log");
}

}  // namespace

// The demonstration set: the program runs from power-on into its attract
// cycle. It runs on the timer interrupt first, and takes the vertical blank
// too from about frame 216 on.
class DemoSet : public WindowAndHeadless {
 protected:
  void SetUp() override { make_set(VDL_DEMO_SET); }
  // From the "[IRQSTAT]" line: the interrupts taken on each pin.
  std::string taken(const std::string& log) {
    const size_t at = log.find("taken on pin (pending & enabled): ");
    return at == std::string::npos ? "" : log.substr(at + 34, log.find('\n', at) - at - 34);
  }
  // From the "[IRQSTAT]" line: at how many of the interrupts taken the
  // source's line was up.
  long source_up(const std::string& log, const std::string& source) {
    const size_t line = log.find("[IRQSTAT]");
    const size_t at = line == std::string::npos ? line : log.find(" " + source + " ", line);
    return at == std::string::npos ? -1 : std::strtol(log.c_str() + at + source.size() + 2, nullptr, 10);
  }
};

// With the online layer's stand-in and menu time-out off, window mode runs
// the guest exactly as the run without window does, a recording of a coin
// and a shot included.
TEST_F(DemoSet, ARecordingRunsTheGuestAlikeInBothModes) {
  std::ofstream(dir_ + "/play.rec") << "# VDL session: F frame inputs gunx guny off\n"
                                       "F 1 0000 457 161 0\nF 150 0001 457 161 0\nF 154 0000 457 161 0\n"
                                       "F 200 0010 300 120 0\nF 202 0000 300 120 1\n";
  summary s;
  both_modes(240, "VDL_REPLAY=play.rec", &s);
  // A timer interrupt (IP7) about every frame all along, and a vertical-blank
  // interrupt (IP2) per frame once the game takes them, from frame 219 (the
  // one of frame 240 comes after the window-mode run has ended); no link
  // interrupt (IP5). The boot code copies the set's whole program image,
  // the picture's glyph sets, the strip's tables and the stage roads'
  // objects among its data, before the game starts, and the power-on
  // interrupt check's verify loop passes a tick point at each branch back:
  // the timer runs 265 times in the 240 frames.
  EXPECT_EQ(s.interrupts, 286u);
  EXPECT_EQ(taken(file("window.log")), "IP2 21 IP3 0 IP4 0 IP5 0 IP6 0 IP7 265");
  EXPECT_EQ(source_up(file("window.log"), "K3J6"), 0);
}

// The stand-in partner of the online layer, which runs in window mode only,
// answers the link chip from the first frame on: its interrupt line is up
// at every interrupt window mode takes, and never without window.
TEST_F(DemoSet, TheStandInPartnerAnswersTheLinkInWindowModeOnly) {
  ASSERT_EQ(run("window", "--desktop --no-dialog --frames 60",
                "ASAN_OPTIONS=detect_leaks=0 VDL_IRQSTAT=1 VDL_PCLOG=1 VDL_PRESS=0@0"),
            EXIT_OK)
      << file("vdl.log");
  const std::string window = file("window.log");
  EXPECT_NE(window.find("[LINK] stand-in partner ON (an idle right cabinet)\n"), std::string::npos) << window;
  const summary w = summary_of(window);
  ASSERT_EQ(run("headless", "--headless " + std::to_string(w.instructions), "VDL_IRQSTAT=1 VDL_PCLOG=1 VDL_PRESS=0@0"),
            EXIT_OK)
      << file("vdl.log");
  const std::string headless = file("headless.log");
  EXPECT_EQ(w.interrupts, 62u);
  EXPECT_EQ(taken(window), "IP2 0 IP3 0 IP4 0 IP5 0 IP6 0 IP7 62");
  EXPECT_EQ(taken(headless), taken(window));
  EXPECT_EQ(source_up(window, "K3J6"), 62);
  EXPECT_EQ(source_up(headless, "K3J6"), 0);
}
