// The program on the demonstration set in a desktop window, restarted from
// its menu the way the player restarts it: Esc, the arrow right to RESTART
// APP, Enter, and Enter on the dialog's RESTART APP. The copy that starts
// anew writes a log of its own (the first copy's becomes its previous log),
// finds none of the first copy's files in use, and ends by itself at its
// frame count with its exit save. Every descriptor either copy holds while
// it plays, beyond the standard streams, is close-on-exec, so that a program
// the copy starts inherits none of them. The restart is taken at two
// moments: at once, and after the first periodic save of the backup.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/testing/shell_run.h"
#include "core/testing/temp_dir.h"
#include "vr/tests/x_server.h"
#include "vr/tests/x_windows.h"
// Last: Xlib's macros would rename names of the test library; XTEST's
// declarations need two of them.
#include <X11/Xlib.h>
#define Bool int
#define Status int
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#undef Bool
#undef Status
#undef None

namespace {

// The menu's widget ids (ui/menu_internal.h): the bottom row's RESUME and
// RESTART APP, and the dialog's confirming button.
constexpr int kResume = 512, kRestartApp = 515, kConfirm = 3073;
// Each copy's frame count, at the window's own pace of 60 frames a second:
// the first copy is restarted long before it (at the latest just after the
// first periodic save at frame 300), the new copy ends there by itself.
constexpr int kFrames = 900;
// Seconds that bound each wait on an event of a copy, for a loaded machine;
// a wait ends as soon as its event shows.
constexpr int kStepSeconds = 120;

const char* const kTitle = "Vandrel II VR";

// The descriptors of a process beyond the standard streams that are not
// close-on-exec, each with what it leads to; the number of those looked at
// in *seen.
std::string inherited_descriptors(pid_t pid, int* seen) {
  *seen = 0;
  std::string found;
  const std::string proc = "/proc/" + std::to_string(pid);
  std::vector<std::string> names;
  if (DIR* d = opendir((proc + "/fd").c_str())) {
    while (const dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.push_back(e->d_name);
    closedir(d);
  }
  for (const std::string& name : names) {
    const int fd = std::atoi(name.c_str());
    if (fd <= 2) continue;
    const std::string info = slurp(proc + "/fdinfo/" + name);
    const size_t at = info.find("flags:");
    if (at == std::string::npos) continue;  // closed since the listing
    ++*seen;
    const unsigned long flags = std::strtoul(info.c_str() + at + 6, nullptr, 8);
    if (flags & O_CLOEXEC) continue;
    char target[4096] = {};
    const ssize_t n = readlink((proc + "/fd/" + name).c_str(), target, sizeof target - 1);
    found += " " + name + " -> " + (n > 0 ? std::string(target, size_t(n)) : "?") + ";";
  }
  return found;
}

// The children of this process (the copies' folders' program among them).
std::vector<pid_t> children() {
  std::vector<pid_t> all;
  const std::string tasks = "/proc/" + std::to_string(getpid()) + "/task";
  if (DIR* d = opendir(tasks.c_str())) {
    while (const dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      std::istringstream list(slurp(tasks + "/" + e->d_name + "/children"));
      for (long pid; list >> pid;) all.push_back(pid_t(pid));
    }
    closedir(d);
  }
  return all;
}

class WholeRestart : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/vdl-restart-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const std::string exe = VDL_EXE;
    ASSERT_EQ(shell_run(std::string(VDL_DEMO_SET) + " " + dir_ + " >/dev/null"), 0);
    ASSERT_EQ(shell_run("cp " + exe + " " + dir_ + "/vdl"), 0);
    ASSERT_EQ(shell_run("cp -r " + exe.substr(0, exe.rfind('/')) + "/models " + dir_ + "/models"), 0);
  }
  void TearDown() override {
    for (pid_t pid : {first_, second_})
      if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    if (dpy_) XCloseDisplay(dpy_);
    prctl(PR_SET_CHILD_SUBREAPER, 0);
    if (!dir_.empty() && !HasFailure()) shell_run("rm -rf " + dir_);
  }
  std::string file(const std::string& name) const { return slurp(dir_ + "/" + name); }
  // 1 once the copy has ended (its exit code in code_, the number
  // forgotten).
  bool gone(pid_t& pid) {
    int status = 0;
    if (pid <= 0) return true;
    if (waitpid(pid, &status, WNOHANG) != pid) return false;
    code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    pid = -1;
    return true;
  }
  // Waits until `done` holds, looking a few times a second; false after
  // kStepSeconds.
  static bool until(const std::function<bool()>& done) {
    for (int i = 0; i < kStepSeconds * 20; ++i) {
      if (done()) return true;
      usleep(50000);
    }
    return done();
  }
  // The copy's window, once it is up, given the keyboard's focus (a copy
  // without focus does not play).
  bool focus_window(Window* found_window) {
    Window root = 0, parent = 0, *list = nullptr;
    unsigned n = 0;
    bool found = false;
    // A window that goes between the tree's query and the read of its name
    // (the copy's start makes and closes some) is no fault.
    XSync(dpy_, 0);
    int (*before)(Display*, XErrorEvent*) = XSetErrorHandler(x_test::ignore_x_error);
    if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &list, &n)) n = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      char* title = nullptr;
      XWindowAttributes a;
      if (XFetchName(dpy_, list[i], &title) && title && std::strcmp(title, kTitle) == 0 &&
          XGetWindowAttributes(dpy_, list[i], &a) && a.map_state == IsViewable) {
        XSetInputFocus(dpy_, list[i], RevertToParent, CurrentTime);
        XSync(dpy_, 0);
        *found_window = list[i];
        found = true;
      }
      if (title) XFree(title);
    }
    if (list) XFree(list);
    XSync(dpy_, 0);
    XSetErrorHandler(before);
    return found;
  }
  // One key, then the menu's next place line: its focus (-1 when none came).
  int press(KeySym sym) {
    const auto places = [&] {
      const std::string log = file("vdl.log");
      int n = 0;
      for (size_t at = log.find("[MENU] tab "); at != std::string::npos; at = log.find("[MENU] tab ", at + 1)) ++n;
      return n;
    };
    const int before = places();
    const KeyCode code = XKeysymToKeycode(dpy_, sym);
    XTestFakeKeyEvent(dpy_, code, 1, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, 0, CurrentTime);
    XSync(dpy_, 0);
    if (!until([&] { return places() > before; })) return -1;
    const std::string log = file("vdl.log");
    int tab = 0, screen = 0, modal = 0, focus = -1;
    std::sscanf(log.c_str() + log.rfind("[MENU] tab "), "[MENU] tab %d screen %d modal %d focus %d", &tab, &screen,
                &modal, &focus);
    return focus;
  }

  std::string dir_;
  x_test::XServer server_;  // stopped after the display is closed
  Display* dpy_ = nullptr;
  pid_t first_ = -1, second_ = -1;
  int code_ = -1;
};

TEST_P(WholeRestart, TheNewCopyWritesItsOwnLogAndInheritsNoDescriptor) {
  const bool after_save = GetParam();
  if (!server_.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
  dpy_ = XOpenDisplay(std::getenv("DISPLAY"));
  ASSERT_NE(dpy_, nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(dpy_, &event, &error, &major, &minor)) GTEST_SKIP() << "the X server has no XTEST";
  // The new copy, whose starter ends, comes to this process.
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // A sound capture too, so that a capture's file is open while the copy
  // plays.
  const std::string command = "cd " + dir_ +
                              " && exec env -u VDL_INSTANCE -u VDL_BACKUP SDL_AUDIODRIVER=dummy "
                              "VDL_MENU_LOG=1 VDL_WAV=capture.wav ASAN_OPTIONS=detect_leaks=0 ./vdl --desktop "
                              "--no-dialog --frames " +
                              std::to_string(kFrames) + " >stdout.txt 2>stderr.txt </dev/null";
  first_ = fork();
  if (first_ == 0) {
    // The copy starts with the standard streams only: what it holds beyond
    // them is its own.
    if (close_range(3, ~0u, 0) != 0)
      for (int fd = 3; fd < 4096; ++fd) close(fd);
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(first_, 0);
  Window window = 0;
  ASSERT_TRUE(until([&] { return focus_window(&window) || gone(first_); })) << file("vdl.log");
  ASSERT_NE(window, Window(0)) << "the first copy ended with " << code_ << " before its window was up\n"
                               << file("vdl.log");
  // What the first copy holds while it plays: its log, its recording, the
  // backup's lock after the first save, the capture, the window's.
  ASSERT_TRUE(until([&] {
    return file("vdl.log").find("[REC] recording the inputs to vdl_last.rec\n") != std::string::npos &&
           (!after_save || file("vdl_backup.nv").size() > 0);
  })) << file("vdl.log");
  int seen = 0;
  EXPECT_EQ(inherited_descriptors(first_, &seen), "") << "the first copy's descriptors that are not close-on-exec";
  EXPECT_GE(seen, 3);

  // The player's way: Esc, the arrow right to RESTART APP, Enter, and Enter
  // on the dialog's RESTART APP.
  EXPECT_EQ(press(XK_Escape), kResume) << file("vdl.log");
  int focus = kResume;
  for (int i = 0; i < 3 && focus != kRestartApp && focus >= 0; ++i) focus = press(XK_Right);
  ASSERT_EQ(focus, kRestartApp) << file("vdl.log");
  ASSERT_EQ(press(XK_Return), kConfirm) << file("vdl.log");
  const KeyCode enter = XKeysymToKeycode(dpy_, XK_Return);
  XTestFakeKeyEvent(dpy_, enter, 1, CurrentTime);
  XTestFakeKeyEvent(dpy_, enter, 0, CurrentTime);
  XSync(dpy_, 0);
  ASSERT_TRUE(until([&] { return gone(first_); })) << file("vdl.log");
  EXPECT_EQ(code_, 0);

  // The new copy: the program of the folder among this process's children.
  ASSERT_TRUE(until([&] {
    for (pid_t pid : children()) {
      char target[4096] = {};
      const ssize_t n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target - 1);
      if (n > 0 && std::string(target, size_t(n)) == dir_ + "/vdl") second_ = pid;
    }
    return second_ > 0;
  })) << "no new copy started\n"
      << file("stdout.txt") << file("stderr.txt") << file("vdl-previous.log");
  // Its window (the X server may give it the number the first copy's had),
  // then its recording in its own log, the first copy's moved aside.
  window = 0;
  bool ended = false;
  ASSERT_TRUE(until([&] { return focus_window(&window) || (ended = gone(second_)); })) << file("vdl.log");
  ASSERT_TRUE(until([&] {
    return (!file("vdl-previous.log").empty() &&
            file("vdl.log").find("[REC] recording the inputs to vdl_last.rec\n") != std::string::npos) ||
           ended || (ended = gone(second_));
  })) << file("vdl.log");
  ASSERT_FALSE(ended) << "the new copy ended with " << code_ << " before it played\n" << file("vdl.log");
  EXPECT_EQ(inherited_descriptors(second_, &seen), "") << "the new copy's descriptors that are not close-on-exec";
  EXPECT_GE(seen, 3);
  // Its error stream is its own log, the file at the log's name.
  struct stat log_st, err_st;
  ASSERT_EQ(stat((dir_ + "/vdl.log").c_str(), &log_st), 0);
  ASSERT_EQ(stat(("/proc/" + std::to_string(second_) + "/fd/2").c_str(), &err_st), 0);
  EXPECT_EQ(err_st.st_ino, log_st.st_ino);
  EXPECT_EQ(err_st.st_dev, log_st.st_dev);
  ASSERT_TRUE(until([&] { return gone(second_); })) << file("vdl.log");
  EXPECT_EQ(code_, 0) << file("vdl.log");

  // The first copy's log: its restart, and nothing after its last line.
  const std::string before = file("vdl-previous.log");
  EXPECT_NE(before.find("[OPTIONS] restart app\n"), std::string::npos) << before;
  EXPECT_EQ(before.rfind("[OPTIONS] restart: the new copy writes its own log\n"),
            before.size() - std::strlen("[OPTIONS] restart: the new copy writes its own log\n"))
      << before;
  // The new copy's log from its start on, whole, to its end at its frame
  // count; no file of the first copy was in use for it.
  const std::string log = file("vdl.log");
  const std::string start_line = before.substr(0, before.find('\n') + 1);
  EXPECT_EQ(start_line, "[CABINET] boot side P1 (left/red)\n");
  EXPECT_EQ(log.rfind(start_line, 0), 0u) << log;
  EXPECT_EQ(log.find("[OPTIONS] restart"), std::string::npos) << log;
  EXPECT_NE(log.find("[VDLVR] normal shutdown at frame " + std::to_string(kFrames) + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find(" instructions, "), std::string::npos) << log;
  const std::string console = file("stdout.txt") + file("stderr.txt");
  for (const std::string* text : {&log, &console}) {
    EXPECT_EQ(text->find("in use by another copy"), std::string::npos) << *text;
    EXPECT_EQ(text->find("--instance 2"), std::string::npos) << *text;
  }
  // The first copy's lines after it let go of its log are on the console.
  EXPECT_NE(console.find("[OPTIONS] restarted\n"), std::string::npos) << console;
  // The new copy's exit save reached the backup.
  EXPECT_GT(file("vdl_backup.nv").size(), 0u);
}

// Named, so that ctest and the whole runs' union name each case alike.
INSTANTIATE_TEST_SUITE_P(AtOnceAndAfterTheFirstSave, WholeRestart, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                           return std::string(i.param ? "AfterTheFirstSave" : "AtOnce");
                         });

}  // namespace
