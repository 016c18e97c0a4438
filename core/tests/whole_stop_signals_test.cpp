// The real program on the demonstration set, ended from outside: SIGINT,
// SIGTERM and SIGHUP during a run without window and during a window-mode
// run (the desktop window under a private X server) end it as a normal stop
// does, with exit code 0, the backup RAM saved, the sound capture closed and
// the log's summary as its last lines, at every moment from the start of the
// process on; and a console pipe that is already closed when the run
// reaches its limit costs neither the save nor the log. A signal repeated as
// supervisors repeat it (GNU `timeout`, a group kill, two signals
// milliseconds apart) is one request; a deliberate second stop more than a
// second later, while the exit is held up, ends the program at once and
// says so in the log. The program is
// started with the three signals ignored and blocked, as a parent may hand
// them on (a shell's background job ignores SIGINT, `nohup` SIGHUP). Each
// signal is sent at an event of the run: before the program runs at all
// (the blocked signal waits for the program to take it), once the log
// shows a given line, or once a message box of the start stands on the
// display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "core/backup.h"
#include "core/file_lock.h"
#include "core/startup.h"
#include "core/testing/shell_run.h"
#include "core/testing/temp_dir.h"
#include "vr/tests/x_server.h"
#include "vr/tests/x_windows.h"

extern char** environ;

namespace {

constexpr double kInstructionsPerFrame = 2826920.25;
// The end of a run that no signal stopped, far beyond every signal's.
constexpr unsigned kLastFrame = 20000;

struct stop_signal {
  int number;
  const char* name;
};
const stop_signal kStopSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};

// When a signal is sent: before the program runs (mark null), or once the
// log holds the mark ("" for its first line). `frame` is the first frame the
// stop may come at.
struct moment {
  const char* name;
  const char* mark;
  unsigned frame;
  bool saves;  // the backup RAM has changed by then: the exit save writes it
};
// The game formats its backup RAM at about frame 212 (a little later as the
// program image grows: the boot copies every page of it before the program
// starts), and the first autosave comes at frame 300: a stop at frame 230
// is saved by the exit save alone.
const moment kMoments[] = {
    {"before the program runs", nullptr, 0, false}, {"at the log's first line", "", 0, false},
    {"at power-on", "[VDL] power-on: ", 0, false},  {"at frame 1", "[PC] frame 1 ", 1, false},
    {"at frame 230", "[PC] frame 230 ", 230, true},
};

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
  // every frame logged, SIGINT, SIGTERM and SIGHUP ignored and blocked; its
  // console goes to `console` (a file descriptor), or to "stdout.txt" when
  // it is -1. Returns the program's process id, or -1.
  pid_t start(const std::string& args, int console = -1) {
    shell_run("cd " + dir_ + " && rm -f vdl.log bk.nv cap.wav stdout.txt stderr.txt");
    // A signal pending from the start: the shell sends it to itself, held
    // back by the blocked mask, and becomes the program, which finds it
    // waiting however late this test's thread runs again.
    std::vector<std::string> words = {dir_ + "/vdl"};
    // As a user or a supervisor stops a program after a while: through GNU
    // `timeout`, which hands a signal it gets on to the program and then to
    // the program's process group (its own).
    if (via_timeout_) words = {"timeout", "100", dir_ + "/vdl"};
    if (pending_)
      words = {"/bin/sh", "-c", std::string("kill -") + pending_ + " $$ && exec \"$0\" \"$@\"", dir_ + "/vdl"};
    for (size_t at = 0; at < args.size();) {
      const size_t blank = args.find(' ', at);
      const size_t end = blank == std::string::npos ? args.size() : blank;
      if (end > at) words.push_back(args.substr(at, end - at));
      at = end + 1;
    }
    std::vector<std::string> settings = {"SDL_AUDIODRIVER=dummy",
                                         "VDVR_FAST=1",
                                         "VDL_NO_STANDIN=1",
                                         "VDL_MENU_TIMEOUT=1",
                                         "ASAN_OPTIONS=detect_leaks=0",
                                         "VDL_PCLOG=1",
                                         "VDL_REPLAY=still.rec",
                                         "VDL_BACKUP=bk.nv",
                                         "VDL_WAV=cap.wav"};
    for (char** e = environ; *e; ++e) {
      const std::string entry = *e;
      const std::string key = entry.substr(0, entry.find('='));
      bool replaced = key == "VDL_INSTANCE";
      for (const std::string& s : settings) replaced = replaced || s.compare(0, key.size() + 1, key + "=") == 0;
      if (!replaced) settings.push_back(entry);
    }
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& s : settings) envp.push_back(s.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (console >= 0)
      posix_spawn_file_actions_adddup2(&actions, console, 1);
    else
      posix_spawn_file_actions_addopen(&actions, 1, "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t stops;
    sigemptyset(&stops);
    for (const stop_signal& s : kStopSignals) sigaddset(&stops, s.number);
    posix_spawnattr_setsigmask(&attr, &stops);
    // A group of its own: a signal to the group is what Ctrl+C at a terminal
    // sends to the program and every process of its own.
    posix_spawnattr_setpgroup(&attr, 0);
    // A supervisor hands its own command the signals as the system has them:
    // `timeout` started with them blocked would never take them.
    posix_spawnattr_setflags(&attr,
                             (via_timeout_ ? 0 : POSIX_SPAWN_SETSIGMASK) | (own_group_ ? POSIX_SPAWN_SETPGROUP : 0));
    // Ignored here, ignored in the program as it starts (only for the spawn:
    // nothing sends this test a signal).
    struct sigaction ignore {
    }, before[3];
    ignore.sa_handler = SIG_IGN;
    for (int i = 0; i < 3 && !via_timeout_; ++i) sigaction(kStopSignals[i].number, &ignore, &before[i]);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data());
    for (int i = 0; i < 3 && !via_timeout_; ++i) sigaction(kStopSignals[i].number, &before[i], nullptr);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }
  // Waits until the log holds `mark` ("": any line); false when the program
  // ended first.
  bool reached(pid_t pid, const std::string& mark) {
    for (;;) {
      const std::string log = file("vdl.log");
      if (mark.empty() ? log.find('\n') != std::string::npos : log.find(mark) != std::string::npos) return true;
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        finished_ = status;
        return false;
      }
      usleep(mark.empty() ? 1000 : 20000);
    }
  }
  bool reached(pid_t pid, unsigned frame) { return reached(pid, "[PC] frame " + std::to_string(frame) + " "); }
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

  // Sends the signal at the moment and checks the stop.
  void stop_at(const stop_signal& s, const moment& m, const std::string& args, bool window) {
    const pid_t pid = start(args);
    ASSERT_GT(pid, 0);
    if (m.mark) {
      ASSERT_TRUE(reached(pid, m.mark)) << s.name << " " << m.name << ": the run ended first\n" << file("vdl.log");
    }
    ASSERT_EQ(kill(pid, s.number), 0);
    expect_stopped_in_order(s, m, finish(pid), window);
  }

  // The run stopped on the signal at or after the moment it was sent at, as
  // a normal end does: the backup file is the one a run without window that
  // ends at the same instruction leaves (the game runs alike in both modes),
  // and the log ends with the line on how far the game got and the summary.
  void expect_stopped_in_order(const stop_signal& s, const moment& at, int code, bool window) {
    const std::string log = file("vdl.log");
    const std::string what = std::string(s.name) + " " + at.name + (window ? " (window)" : " (without window)");
    EXPECT_EQ(code, EXIT_OK) << what << "\n" << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    const std::string line = std::string("[VDL] ") + s.name + " came at frame ";
    const size_t noticed = log.find(line);
    ASSERT_NE(noticed, std::string::npos) << what << "\n" << log;
    EXPECT_GE(std::strtoul(log.c_str() + noticed + line.size(), nullptr, 10), at.frame) << log;
    EXPECT_NE(log.find("[VDL] how far the game got: frame ", noticed), std::string::npos) << what << "\n" << log;
    // The summary and the count of routines are the log's last lines.
    const std::regex summary(
        "\\[VDL\\] ([0-9]+) instructions, [0-9]+ frames, [^\\n]*\\n\\[VDL\\] guest routines written: [^\\n]*\\n$");
    std::smatch m;
    const std::string after = log.substr(noticed);
    ASSERT_TRUE(std::regex_search(after, m, summary)) << what << "\n" << after;
    if (window) {
      EXPECT_NE(log.find("[VDLVR] normal shutdown at frame ", noticed), std::string::npos) << what;
    }
    // A stop from outside is no instruction limit: the console says nothing
    // of one.
    EXPECT_EQ(file("stdout.txt").find("instruction limit"), std::string::npos) << what;
    if (at.saves || !file("cap.wav").empty()) expect_capture_closed();
    const std::string saved = file("bk.nv");
    if (at.saves) {
      EXPECT_EQ(saved.size(), BACKUP_FILE) << what;
    }
    // The backup's lock goes with the program.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/bk.nv.lock")) << what;
    // The same run, ended at the same instruction by its limit.
    via_timeout_ = false;
    const pid_t pid = start("--headless " + m[1].str());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(finish(pid), EXIT_OK);
    EXPECT_TRUE(file("bk.nv") == saved) << what;
  }

  // The program's exit code as finish() gives it; -2 when the program is
  // still running once the wait has given up (it is then ended), so that a
  // program that waits for a box nobody closes fails the test instead of
  // holding it.
  int finish_or_end(pid_t pid) {
    for (int polls = 0; finished_ < 0 && polls < 6000; ++polls) {
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) finished_ = status;
      if (finished_ < 0) usleep(20000);
    }
    if (finished_ >= 0) return finish(pid);
    kill(own_group_ ? -pid : pid, SIGKILL);
    finish(pid);
    return -2;
  }

  std::string dir_;
  int finished_ = -1;
  bool own_group_ = false;
  bool via_timeout_ = false;       // started as "timeout 100 ./vdl ...", the signals as the system has them
  const char* pending_ = nullptr;  // the name of a signal the program starts with pending ("TERM"), or null
};

TEST_F(WholeStopSignals, EachSignalAtEveryMomentEndsARunWithoutWindowAsANormalStop) {
  const std::string args = "--headless " + std::to_string((unsigned long long)(kLastFrame * kInstructionsPerFrame));
  for (const moment& m : kMoments)
    for (const stop_signal& s : kStopSignals) stop_at(s, m, args, false);
}

// Each run has an X server of its own: a run stopped while its window
// connects can leave a server that never answers the next client's
// connection (a copy then waited in the display's opening for good).
TEST_F(WholeStopSignals, EachSignalAtEveryMomentEndsAWindowModeRunAsANormalStop) {
  for (const moment& m : kMoments)
    for (const stop_signal& s : kStopSignals) {
      x_test::XServer server;
      if (!server.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
      stop_at(s, m, "--desktop --no-dialog --frames " + std::to_string(kLastFrame), true);
    }
}

// A supervisor's stop, as it sends it: GNU `timeout` given SIGTERM sends it
// to the program and then to the process group it leads, so the program
// takes the request twice, or three times when the group kill reached
// `timeout` too. The run stops once, in order: exit code 0, its last bank in
// the backup file, no lock file left.
TEST_F(WholeStopSignals, ASupervisorsRepeatedSignalEndsTheRunAsANormalStop) {
  struct supervisor_case {
    const char* name;
    bool via_timeout;
    bool group;  // the kill goes to the process group of the process started
  };
  const supervisor_case cases[] = {
      {"kill -TERM of timeout's process", true, false},
      {"kill -TERM of timeout's process group", true, true},
      {"kill -TERM of the program's own process group", false, true},
  };
  const std::string args = "--headless " + std::to_string((unsigned long long)(kLastFrame * kInstructionsPerFrame));
  const moment& at = kMoments[4];
  for (const supervisor_case& c : cases) {
    via_timeout_ = c.via_timeout;
    own_group_ = c.group && !c.via_timeout;  // timeout leads a group of its own
    const pid_t pid = start(args);
    own_group_ = false;
    ASSERT_GT(pid, 0) << c.name;
    ASSERT_TRUE(reached(pid, at.mark)) << c.name << ": the run ended first\n" << file("vdl.log");
    ASSERT_EQ(kill(c.group ? -pid : pid, SIGTERM), 0) << c.name;
    SCOPED_TRACE(c.name);
    expect_stopped_in_order(kStopSignals[1], at, finish(pid), false);
  }
}

// Two signals a few milliseconds apart, the second from this test or from
// another process: one request, one stop in order, whatever the gap.
TEST_F(WholeStopSignals, TwoSignalsMillisecondsApartEndTheRunAsANormalStop) {
  const std::string args = "--headless " + std::to_string((unsigned long long)(kLastFrame * kInstructionsPerFrame));
  const moment& at = kMoments[4];
  int runs = 0;
  for (const int gap_ms : {0, 1, 2, 5}) {
    for (const bool other_sender : {false, true}) {
      const stop_signal& s = kStopSignals[runs % 3];
      const std::string what = std::string(s.name) + " twice, " + std::to_string(gap_ms) + " ms apart" +
                               (other_sender ? ", the second from another process" : "");
      const pid_t pid = start(args);
      ASSERT_GT(pid, 0) << what;
      ASSERT_TRUE(reached(pid, at.mark)) << what << ": the run ended first\n" << file("vdl.log");
      // The other sender waits on a pipe for its turn.
      int go[2];
      ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
      pid_t helper = -1;
      if (other_sender) {
        helper = fork();
        ASSERT_GE(helper, 0);
        if (helper == 0) {
          char byte;
          while (read(go[0], &byte, 1) < 0 && errno == EINTR) {
          }
          _exit(kill(pid, s.number) == 0 ? 0 : 1);
        }
      }
      close(go[0]);
      EXPECT_EQ(kill(pid, s.number), 0) << what;
      if (gap_ms) usleep(useconds_t(gap_ms) * 1000);
      if (other_sender) {
        EXPECT_EQ(write(go[1], "x", 1), 1) << what;
        int status = -1;
        EXPECT_EQ(waitpid(helper, &status, 0), helper) << what;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what;
      } else {
        EXPECT_EQ(kill(pid, s.number), 0) << what;
      }
      close(go[1]);
      SCOPED_TRACE(what);
      expect_stopped_in_order(s, at, finish(pid), false);
      ++runs;
    }
  }
  EXPECT_EQ(runs, 8);
}

// A deliberate second stop: the exit at the run's limit is held up (its
// console is a pipe nobody reads, full), a SIGTERM comes, and more than a
// second later another process sends SIGTERM again. The program ends at
// once by the signal, and its log says so in its last line.
TEST_F(WholeStopSignals, ADeliberateSecondStopWhileTheExitIsHeldEndsTheProgramAtOnce) {
  int console[2];
  ASSERT_EQ(pipe2(console, O_CLOEXEC), 0);
  ASSERT_EQ(fcntl(console[1], F_SETFL, O_NONBLOCK), 0);
  const std::string fill(4096, 'x');
  while (write(console[1], fill.data(), fill.size()) > 0) {
  }
  ASSERT_EQ(errno, EAGAIN);
  // The program's writes wait, as on a console nobody reads.
  ASSERT_EQ(fcntl(console[1], F_SETFL, 0), 0);
  const pid_t pid =
      start("--headless " + std::to_string((unsigned long long)(250 * kInstructionsPerFrame)), console[1]);
  close(console[1]);
  ASSERT_GT(pid, 0);
  // The exit work is done and logged; the console line after it waits.
  ASSERT_TRUE(reached(pid, "[VDL] guest routines written: ")) << file("vdl.log");
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  // Held: the first signal cannot end it, however long it had.
  usleep(1500000);
  int status;
  ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "ended on the first signal\n" << file("vdl.log");
  ASSERT_EQ(shell_run("kill -TERM " + std::to_string(pid)), 0);
  EXPECT_EQ(finish_or_end(pid), 128 + SIGTERM);
  close(console[0]);
  const std::string log = file("vdl.log");
  const std::regex last(
      "\\[VDL\\] guest routines written: [^\\n]*\\n\\[VDL\\] a second stop signal, SIGTERM, came ([0-9]+)\\.([0-9]) s "
      "after SIGTERM: the program ends at once, without finishing its stop\\n$");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, last)) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  // The program times the signals as its handler takes them: on a loaded
  // machine the first may be taken late, so the gap it says can be less than
  // the 1.5 s between the sends, but never less than the second that makes
  // the second signal a deliberate one.
  EXPECT_GE(std::stoi(m[1].str()) * 10 + std::stoi(m[2].str()), 10) << m[0];
}

// A box of a start that failed waits for the player: a stop signal while it
// is up ends the program all the same, as the failed start ends (exit code
// 1). The box goes with the program (its window leaves the display), and
// the console and the log say what it said. A signal that came before the
// box keeps it from being shown at all. A program killed outright (SIGKILL)
// takes its box with it too.
TEST_F(WholeStopSignals, ASignalEndsTheProgramWhileAStartBoxIsUp) {
  struct box_case {
    const char* name;
    const char* args;
    const char* xr_runtime;  // XR_RUNTIME_JSON (a file that is not there), or null
    bool no_roms;
    const char* title;  // the box's window
    const char* said;   // what the box says (and the console before it)
    stop_signal sig;
    bool group;   // sent to the program's process group, as Ctrl+C does
    bool before;  // pending as the program starts
  };
  const stop_signal kill_signal = {SIGKILL, "SIGKILL"};
  // The ROMs go before the last three.
  const box_case cases[] = {
      {"the headset's box", "", "no-runtime.json", false, "Vandrel II VR", "Headset mode could not start",
       kStopSignals[0], true, false},
      {"a refused option's box", "--desktop --frames -5", nullptr, false, "Vandrel II VR",
       "--frames \"-5\" (VDL_MAX_FRAMES): the frame count must be", kStopSignals[2], false, false},
      {"the missing-ROM box", "--desktop", nullptr, true, "Vandrel 2", "Vandrel 2 needs its ROM files", kStopSignals[1],
       false, false},
      {"the missing-ROM box, the program killed", "--desktop", nullptr, true, "Vandrel 2",
       "Vandrel 2 needs its ROM files", kill_signal, false, false},
      {"the missing-ROM box, signal before the start", "--desktop", nullptr, true, "Vandrel 2",
       "Vandrel 2 needs its ROM files", kStopSignals[1], false, true},
  };
  unsetenv("VDL_NO_DIALOG");
  own_group_ = true;
  for (const box_case& c : cases) {
    x_test::XServer server;
    if (!server.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
    if (c.xr_runtime)
      setenv("XR_RUNTIME_JSON", (dir_ + "/" + c.xr_runtime).c_str(), 1);
    else
      unsetenv("XR_RUNTIME_JSON");
    if (c.no_roms) shell_run("rm -rf " + dir_ + "/extracted");
    pending_ = c.before ? c.sig.name + 3 : nullptr;  // "SIGTERM" -> "TERM"
    const pid_t pid = start(c.args);
    pending_ = nullptr;
    ASSERT_GT(pid, 0) << c.name;
    Display* d = XOpenDisplay(nullptr);
    ASSERT_NE(d, nullptr) << c.name;
    if (!c.before) {
      // Up: its text on the console (written before the box is shown) and
      // its window on the display.
      bool up = false;
      while (!up && finished_ < 0) {
        up = file("stdout.txt").find(c.said) != std::string::npos && x_test::window_titled(d, c.title);
        int status;
        if (!up && waitpid(pid, &status, WNOHANG) == pid) finished_ = status;
        if (!up) usleep(20000);
      }
      ASSERT_TRUE(up) << c.name << ": the program ended with no box\n" << file("stdout.txt");
      ASSERT_EQ(kill(c.group ? -pid : pid, c.sig.number), 0);
    }
    const bool killed = c.sig.number == SIGKILL;
    EXPECT_EQ(finish_or_end(pid), killed ? 128 + SIGKILL : EXIT_STARTUP) << c.name << "\n" << file("stdout.txt");
    // The box's window goes with its process.
    bool gone = false;
    for (int polls = 0; !gone && polls < 3000; ++polls) {
      gone = !x_test::window_titled(d, c.title);
      if (!gone) usleep(20000);
    }
    XCloseDisplay(d);
    EXPECT_TRUE(gone) << c.name << ": the box stays on the display";
    if (killed) continue;
    const std::string console = file("stdout.txt");
    const std::string how = c.before ? " came before a message box was shown: no box is shown"
                                     : " came while a message box was up: the box is closed";
    const size_t told = console.find(c.sig.name + how + ". The box says:\n");
    ASSERT_NE(told, std::string::npos) << c.name << "\n" << console;
    EXPECT_NE(console.find(c.said, told), std::string::npos) << c.name << "\n" << console;
    const std::string log = file("vdl.log");
    EXPECT_NE(log.find(std::string("[VDL] ") + c.sig.name + how + "; the box says: " + c.said), std::string::npos)
        << c.name << "\n"
        << log;
  }
  unsetenv("XR_RUNTIME_JSON");
}

// A run killed at once (SIGKILL) leaves its sound capture and its I/O trace
// under their temporary names; the next start removes them and says so in
// its log. A temporary file of a copy that still runs (here: named with this
// test's own process) stays.
TEST_F(WholeStopSignals, TheCapturesOfAKilledRunAreClearedByTheNextStart) {
  setenv("VDL_IOLOG", "io.txt", 1);
  const std::string running = "cap.wav." + std::to_string(getpid()) + "-1.tmp";
  spit(dir_ + "/" + running, "a running copy's capture");
  // Written by a copy that runs: it holds the temporary file's lock.
  const int writing = open((dir_ + "/" + running).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writing, 0);
  ASSERT_EQ(vdl_temp_lock(writing, 1), 1);
  const pid_t killed = start("--headless " + std::to_string((unsigned long long)(kLastFrame * kInstructionsPerFrame)));
  ASSERT_GT(killed, 0);
  ASSERT_TRUE(reached(killed, 30u)) << file("vdl.log");
  ASSERT_EQ(kill(killed, SIGKILL), 0);
  EXPECT_EQ(finish(killed), 128 + SIGKILL);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    const std::string name = e.path().filename().string();
    for (const char* capture : {"cap.wav.", "io.txt."})
      if (name.rfind(capture + std::to_string(killed) + "-", 0) == 0) left.push_back(name);
  }
  ASSERT_EQ(left.size(), 2u);
  const pid_t next = start("--headless 3000000");
  ASSERT_GT(next, 0);
  EXPECT_EQ(finish(next), EXIT_OK);
  unsetenv("VDL_IOLOG");
  const std::string log = file("vdl.log");
  for (const std::string& name : left) {
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + name)) << name;
    EXPECT_NE(log.find("[VDL] removed " + name + " ("), std::string::npos) << log;
  }
  EXPECT_NE(log.find("), left by a capture that was cut short (process " + std::to_string(killed) +
                     " that wrote it holds its lock no more)\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(file(running), "a running copy's capture");
  close(writing);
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
