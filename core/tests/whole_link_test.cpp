// Two copies of the program on the demonstration ROM set, linked on
// loopback in window mode (the desktop window under a private X server):
// the first hosts the LAN game, the second joins it. Each must end without
// a trap, an FP stop or a jump to no known instruction, and see the other's
// link frames.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "core/testing/whole_run.h"
#include "vr/tests/x_server.h"
// Last: Xlib's macros would clash with Google Test's names.
#include <X11/Xlib.h>
#undef Bool
#undef None
#undef Status

namespace {

using namespace whole_test;

// The LAN host listens on the program's fixed port, which no setting
// changes: two linked runs at once on one machine (two build folders'
// test suites) would meet on it. A lock file in /tmp makes them take turns.
constexpr int kLanPort = 27750;
constexpr const char* kLockFile = "/tmp/vdl-whole-link.lock";
// The frames whose RAM each copy leaves behind (window mode writes
// ram-N.bin), before the run's end, so the other still sends. A frame
// whose link frame from the other has not come in reads frame type 0, and
// on a loaded machine the two copies' frames arrive unevenly, so the check
// looks at several.
constexpr u32 kDumpFrames[] = {2200, 2250, 2300, 2350, 2400, 2450, 2500};

std::string dump_list() {
  std::string list;
  for (u32 f : kDumpFrames) list += (list.empty() ? "" : ",") + std::to_string(f);
  return list;
}

// The descriptor is closed on exec: the X server and the two copies started
// while it is held must not inherit it, or one of them left running after
// this test is stopped (a timeout) would keep the lock for good.
class machine_lock {
 public:
  machine_lock() : fd_(open(kLockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_ >= 0 && flock(fd_, LOCK_EX) != 0) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~machine_lock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Whether a UDP socket can bind the port on every address, as the host
// does.
bool port_free(int port) {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) return false;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(u16(port));
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  const bool ok = bind(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

// What the X server's events tell of the two copies' windows; the watcher
// answers them as they come and never waits on time.
// - Nothing in the test looks at the picture, yet drawing and presenting the
//   program's 1280 x 960 window takes most of each copy's processor time in
//   the software GL driver: each window is made small as soon as it is
//   mapped (it is resizable, and the desktop frame draws at the drawable's
//   size).
// - The copies start at once, but on a starved machine one may take far
//   longer than the other to load and open its window; the other would run
//   hundreds of frames alone before they link, past the point where the two
//   games exchange their set-up. So the first copy to map its window is
//   stopped until the second has mapped its own.
class window_watch {
 public:
  static constexpr int kWidth = 160, kHeight = 120;
  bool start() {
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_ || pipe(stop_) != 0) return false;
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
    XSync(dpy_, 0);
    thread_ = std::thread([this] { watch(); });
    return true;
  }
  ~window_watch() {
    if (thread_.joinable()) {
      const char c = 0;
      if (write(stop_[1], &c, 1) != 1) thread_.detach();
      if (thread_.joinable()) thread_.join();
    }
    if (held_ > 0) kill(held_, SIGCONT);
    for (int fd : stop_)
      if (fd >= 0) close(fd);
    if (dpy_) XCloseDisplay(dpy_);
  }
  int windows() const { return windows_; }

 private:
  void watch() {
    pollfd p[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {stop_[0], POLLIN, 0}};
    for (;;) {
      while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.type == MapNotify) mapped(e.xmap.window);
      }
      if (poll(p, 2, -1) < 0 || (p[1].revents & POLLIN)) return;
    }
  }
  void mapped(Window w) {
    char* name = nullptr;
    if (!XFetchName(dpy_, w, &name) || !name) return;
    const bool ours = std::strcmp(name, "Vandrel II VR") == 0;
    XFree(name);
    if (!ours) return;
    XResizeWindow(dpy_, w, kWidth, kHeight);
    XFlush(dpy_);
    if (++windows_ == 1) {
      held_ = window_pid(w);
      if (held_ > 0) kill(held_, SIGSTOP);
    } else if (held_ > 0) {
      kill(held_, SIGCONT);
      held_ = 0;
    }
  }
  // The process that owns the window, as the window says (0 when unknown).
  pid_t window_pid(Window w) {
    Atom type = 0;
    int format = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(dpy_, w, XInternAtom(dpy_, "_NET_WM_PID", 0), 0, 1, 0, AnyPropertyType, &type, &format, &n,
                           &after, &data) == 0 &&
        data && format == 32 && n == 1)
      pid = pid_t(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return pid;
  }
  Display* dpy_ = nullptr;
  int stop_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<int> windows_{0};
  pid_t held_ = 0;  // the copy stopped until the other's window is mapped
};

// Trigger pulls of the joining copy, every 40 frames from frame 1650 on,
// each held 3 frames: one of them falls after the online layer lets its
// start go (the host's linked play begins near frame 1600, the join hold
// then lasts VDL_JOIN_WAIT frames or as many sixtieths of a second).
std::string join_pulls() {
  std::string presses;
  for (int f = 1650; f < 2400; f += 40) presses += (presses.empty() ? "10@" : ",10@") + std::to_string(f) + "+3";
  return presses;
}

// Each copy receives the other's link frames: its copy of the other
// cabinet's date-time stamp and side is the other's own, and the other's
// set-up message went through the set-up decoder table. The host's player
// puts in two coins and starts, the play-mode choice takes the linked branch
// and the host's game starts as linked play; the joining copy, given a
// credit to join with by the online layer, starts its own on a trigger
// pull, and both play linked to the end of the run.
TEST(WholeLink, TwoCopiesLinkOnLoopbackAndSeeEachOthersFrames) {
  machine_lock lock;
  ASSERT_TRUE(lock.held()) << kLockFile;
  if (!port_free(kLanPort)) GTEST_SKIP() << "UDP port " << kLanPort << " is in use by another program";
  x_test::XServer server;
  if (!server.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
  window_watch windows;
  ASSERT_TRUE(windows.start()) << "cannot watch the X server's windows";
  const std::string exe = VDL_EXE;
  std::string dirs[2];
  for (std::string& dir : dirs) {
    char tmpl[] = "/tmp/vdl-whole-link-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    ASSERT_EQ(shell_run(std::string(VDL_DEMO_SET) + " " + dir), 0);
    ASSERT_EQ(shell_run("cp " + std::string(VDL_WHOLE_RUN) + " " + dir + "/vdl"), 0);
    ASSERT_EQ(shell_run("cp -r " + exe.substr(0, exe.rfind('/')) + "/models " + dir + "/models"), 0);
  }
  const std::string common =
      "env -u VDL_INSTANCE SDL_AUDIODRIVER=dummy VDVR_FAST=1 VDL_NO_STANDIN=1 "
      "VDL_MENU_TIMEOUT=1 ASAN_OPTIONS=detect_leaks=0 ";
  const std::string run =
      " VDVR_RAMDUMP=" + dump_list() + " ./vdl --desktop --no-dialog --frames 2600 >stdout.txt 2>stderr.txt </dev/null";
  const std::string host = "cd " + dirs[0] + " && timeout " + std::to_string(kTimeoutSeconds) + " " + common +
                           "VDL_PRESS=1@600+6,1@640+6 VDL_NET_SCRIPT=30:host" + run;
  const std::string join = "cd " + dirs[1] + " && timeout " + std::to_string(kTimeoutSeconds) + " " + common +
                           "VDL_JOIN_WAIT=60 VDL_PRESS=" + join_pulls() +
                           " VDL_NET_SCRIPT=60:join=127.0.0.1:" + std::to_string(kLanPort) + run;
  EXPECT_EQ(shell_run("(" + host + ") & (" + join + ") & wait"), 0);
  std::printf("[WHOLE] linked: %d windows made %d x %d\n", windows.windows(), window_watch::kWidth,
              window_watch::kHeight);
  whole_run r[2];
  for (int i = 0; i < 2; ++i) {
    r[i].dir = dirs[i];
    read_run(r[i]);
    r[i].code = 0;
    std::printf("[WHOLE] linked, copy %d: %zu routines entered, %u frames\n", i + 1, r[i].routines.size(),
                r[i].frames());
    expect_clean(r[i]);
    EXPECT_NE(r[i].log.find("[LINK] K3J6 link CONNECTED"), std::string::npos) << r[i].log;
  }
  constexpr u32 kLinkMode = 0x802F3FD0u, kSide = 0x802F3FD4u;
  constexpr u32 kPeerStamp = 0x802CEFE8u, kOwnStamp = 0x802CEFECu, kPeerSide = 0x802CEFF4u;
  for (int i = 0; i < 2; ++i) {
    const whole_run& me = r[i];
    const whole_run& other = r[1 - i];
    EXPECT_EQ(me.word(kPeerStamp), other.word(kOwnStamp)) << "copy " << i + 1;
    EXPECT_EQ(me.word(kPeerSide), other.word(kSide)) << "copy " << i + 1;
    EXPECT_TRUE(entered(me, 0x800B2B10u)) << "copy " << i + 1;  // writes its set-up message
    EXPECT_TRUE(entered(me, 0x800B307Cu)) << "copy " << i + 1;  // decodes the other's
  }
  EXPECT_NE(r[0].word(kSide), r[1].word(kSide));
  // Both play linked: the top-level mode of play, the link mode of linked
  // play, the first linked-play screen entered; and in the RAM of the frames
  // near the end (while both still run) the other's frame last received is
  // a frame of play (type 4) at least once.
  constexpr u32 kPeerFrameType = 0x802F3502u;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(r[i].sword(kTopMode), 6) << "copy " << i + 1;
    EXPECT_EQ(r[i].sword(kLinkMode), 2) << "copy " << i + 1;
    EXPECT_TRUE(entered(r[i], 0x80020088u)) << "copy " << i + 1;
    int play_frames = 0;
    for (u32 f : kDumpFrames) {
      const std::string ram = slurp(dirs[i] + "/ram-" + std::to_string(f) + ".bin");
      const size_t at = kPeerFrameType & 0x003FFFFFu;
      ASSERT_GT(ram.size(), at) << "copy " << i + 1 << ", frame " << f;
      if (u8(ram[at]) == 4) ++play_frames;
    }
    EXPECT_GT(play_frames, 0) << "copy " << i + 1;
  }
  if (!HasFailure())
    for (const std::string& dir : dirs) shell_run("rm -rf " + dir);
}

}  // namespace
