// Two copies of the program on the demonstration ROM set, linked on
// loopback in window mode (the desktop window under a private X server):
// what the linked whole runs share. The stage before the copies start (a
// network of the run's own, the X server, the copies' folders), the watcher
// that starts the two copies together, or the second after a marker of the
// first's log, and makes their windows small, the copies' commands as a
// run's plan gives them, the reading of both copies and the readers of
// their logs' RAM-watch lines.
//
// Include from a test program named core_whole_* (whole_run.h).
#pragma once
#include <fcntl.h>
#include <limits.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/testing/whole_run.h"
#include "vr/tests/x_server.h"
// Last: Xlib's macros would clash with Google Test's names.
#include <X11/Xlib.h>
#undef Bool
#undef None
#undef Status

namespace link_pair {

using namespace whole_test;

// The LAN host listens on the program's fixed port, which no setting
// changes. On the machine's network another program (a copy of the program
// hosting, another test suite's linked run) may hold it, or take it between
// a check and the host's start, and the joining copy would then join that
// program. Each linked run therefore takes a network of its own (own_network
// below), where the port is always free and no program it did not start can
// be reached or reach it.
constexpr int kLanPort = 27750;

// The frames at which the byte at `at` took each new value, in order.
inline std::vector<std::pair<u32, int>> byte_changes(const std::string& log, u32 at) {
  std::vector<std::pair<u32, int>> changes;
  char key[16];
  std::snprintf(key, sizeof key, " %06X: ", at);
  for (size_t p = log.find("[RAM] frame "); p != std::string::npos; p = log.find("[RAM] frame ", p + 1)) {
    const size_t end = log.find('\n', p);
    const std::string line = log.substr(p, end == std::string::npos ? std::string::npos : end - p);
    const size_t k = line.find(key);
    const size_t arrow = line.find("-> ");
    if (k == std::string::npos || arrow == std::string::npos) continue;
    changes.emplace_back(u32(std::strtoul(line.c_str() + 12, nullptr, 10)),
                         int(std::strtol(line.c_str() + arrow + 3, nullptr, 10)));
  }
  return changes;
}

// The value the byte took at exactly that frame (-1 when it did not change
// then).
inline int value_at(const std::vector<std::pair<u32, int>>& changes, u32 frame) {
  int v = -1;
  for (const auto& c : changes)
    if (c.first == frame) v = c.second;
  return v;
}

// The value the byte held at the end of that frame: its last change at or
// before it (-1 when it had none by then).
inline int held_at(const std::vector<std::pair<u32, int>>& changes, u32 frame) {
  int v = -1;
  for (const auto& c : changes) {
    if (c.first > frame) break;
    v = c.second;
  }
  return v;
}

// The first change after `frame` to the value (0 when none).
inline u32 next_change_to(const std::vector<std::pair<u32, int>>& changes, u32 frame, int value) {
  for (const auto& c : changes)
    if (c.first > frame && c.second == value) return c.first;
  return 0;
}

// The first frame at which the byte took the value (0 when it never did).
inline u32 first_frame_of(const std::vector<std::pair<u32, int>>& changes, int value) {
  for (const auto& c : changes)
    if (c.second == value) return c.first;
  return 0;
}

// The first frame of first..last at which the byte does not hold the value
// (0 when it holds it on all of them).
inline u32 first_frame_without(const std::vector<std::pair<u32, int>>& changes, int value, u32 first, u32 last) {
  int now = -1;
  size_t i = 0;
  for (; i < changes.size() && changes[i].first <= first; ++i) now = changes[i].second;
  if (now != value) return first;
  for (; i < changes.size() && changes[i].first <= last; ++i)
    if (changes[i].second != value) return changes[i].first;
  return 0;
}

// The number after "frame " in the first line holding `what` (0 when none).
inline u32 frame_of_line(const std::string& log, const std::string& what) {
  const size_t at = log.find(what);
  if (at == std::string::npos) return 0;
  const size_t start = log.rfind("frame ", at);
  return start == std::string::npos ? 0 : u32(std::strtoul(log.c_str() + start + 6, nullptr, 10));
}

namespace detail {

inline bool write_text(const char* path, const std::string& text) {
  const int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = write(fd, text.data(), text.size()) == ssize_t(text.size());
  close(fd);
  return ok;
}

}  // namespace detail

// Moves this test process into a network namespace of its own, with its
// loopback up: the X server and the two copies it starts from then on share
// that network with no other program. As root the namespace is made at
// once; otherwise within a user namespace of its own, where the system lets
// a user make one (the process keeps its user and group ids there). ""
// when done, else why not. It must be called while the process has a single
// thread (before the watcher starts).
inline std::string own_network() {
  if (unshare(CLONE_NEWNET) != 0) {
    const int first = errno;
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0)
      return std::string("the system lets this test make no network namespace of its own (") + std::strerror(first) +
             "; in a user namespace: " + std::strerror(errno) + ")";
    if (!detail::write_text("/proc/self/setgroups", "deny") ||
        !detail::write_text("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1\n") ||
        !detail::write_text("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1\n"))
      return std::string("cannot map the user in its own user namespace (") + std::strerror(errno) + ")";
  }
  const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq lo{};
  std::strcpy(lo.ifr_name, "lo");
  bool up = s >= 0 && ioctl(s, SIOCGIFFLAGS, &lo) == 0;
  if (up) {
    lo.ifr_flags = short(lo.ifr_flags | IFF_UP);
    up = ioctl(s, SIOCSIFFLAGS, &lo) == 0;
  }
  const int e = errno;
  if (s >= 0) close(s);
  if (!up) return std::string("cannot bring up the loopback of its own network (") + std::strerror(e) + ")";
  return "";
}

// Where the two copies' folders go: a memory file system when the machine
// has one. Each copy saves its backup RAM every 300 frames and waits until
// the file is on the disk; on a disk that other work keeps busy that wait
// can pass a second, the other copy's frame gate then gives up its hold and
// runs on, and the frames it ran alone reach this copy's link chip at once.
inline const char* copies_folder() {
  struct stat st;
  return stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
}

// What the X server's and the two folders' events tell of the two copies;
// the watcher answers them as they come and never waits on time.
// - Nothing in the test looks at the picture, yet drawing and presenting the
//   program's 1280 x 960 window takes most of each copy's processor time in
//   the software GL driver: each window is made small as soon as it is
//   mapped (it is resizable, and the desktop frame draws at the drawable's
//   size).
// - The copies start at once, but on a starved machine one may take far
//   longer than the other to open its window, its renderer and its sound
//   before the emulation begins; the other would run that many frames
//   alone, and the two games would meet at a different point of their
//   attract cycles in every run. So the first copy to power the emulated
//   board on (its log says so, before its first frame) is stopped until the
//   other has powered on too; the two then run their first frames together
//   and link within a few frames, after which the pacing keeps them within
//   its lead.
// - A run whose second copy must find the first at a point of its own road
//   instead (started with a gate) starts the second only then: the watcher
//   writes a line to the gate, a named pipe the second copy's start reads,
//   as soon as the first copy's log holds the marker, or once the first has
//   ended; the two are not held together at power-on.
class start_watch {
 public:
  static constexpr int kWidth = 160, kHeight = 120;
  bool start(const std::string (&dirs)[2], const std::string& gate = "", const std::string& marker = "") {
    if (!gate.empty()) {
      gate_ = open(gate.c_str(), O_RDWR | O_CLOEXEC);  // a reader's open never waits on it
      if (gate_ < 0) return false;
      marker_ = marker;
    }
    for (int i = 0; i < 2; ++i) {
      char real[PATH_MAX];
      if (!realpath(dirs[i].c_str(), real)) return false;
      dirs_[i] = real;
    }
    dpy_ = XOpenDisplay(nullptr);
    // A window may close between its map and the read of its name or owner:
    // Xlib's own handler would end the test's process on that error. The
    // reads that fail give nothing and the window is passed over.
    before_ = XSetErrorHandler(ignore_error);
    notify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (!dpy_ || notify_ < 0 || pipe(stop_) != 0) return false;
    for (const std::string& dir : dirs_)
      if (inotify_add_watch(notify_, dir.c_str(), IN_CREATE | IN_MODIFY) < 0) return false;
    XSelectInput(dpy_, DefaultRootWindow(dpy_), SubstructureNotifyMask);
    XSync(dpy_, 0);
    thread_ = std::thread([this] { watch(); });
    return true;
  }
  ~start_watch() {
    if (thread_.joinable()) {
      const char c = 0;
      if (write(stop_[1], &c, 1) != 1) thread_.detach();
      if (thread_.joinable()) thread_.join();
    }
    if (held_ > 0) kill(held_, SIGCONT);
    if (gate_ >= 0) close(gate_);
    for (int fd : stop_)
      if (fd >= 0) close(fd);
    if (notify_ >= 0) close(notify_);
    if (dpy_) XCloseDisplay(dpy_);
    if (before_) XSetErrorHandler(before_);
  }
  // Stops watching and reads what is left of the logs (the copies have
  // ended).
  void finish() {
    if (thread_.joinable()) {
      const char c = 0;
      if (write(stop_[1], &c, 1) == 1) thread_.join();
    }
    if (!thread_.joinable()) logs_read();
  }
  int windows() const { return windows_; }
  // How many copies were seen powering on while the other was stopped for
  // it (0 when the watcher could not tell the copies' processes).
  int held_starts() const { return held_starts_; }
  // Whether copy i (0 or 1) said that its partner was gone (left, or the
  // connection lost) before the other copy said that its run was ending.
  // Read after the two copies have ended.
  bool lost_partner(int i) const { return lost_partner_[i]; }

 private:
  void watch() {
    pollfd p[3] = {{ConnectionNumber(dpy_), POLLIN, 0}, {stop_[0], POLLIN, 0}, {notify_, POLLIN, 0}};
    for (;;) {
      while (XPending(dpy_)) {
        XEvent e;
        XNextEvent(dpy_, &e);
        if (e.type == MapNotify) mapped(e.xmap.window);
      }
      if (p[2].fd >= 0 && (p[2].revents & POLLIN)) {
        char events[4096];
        while (read(p[2].fd, events, sizeof events) > 0) {
        }
        if (logs_read()) p[2].fd = -1;  // both have ended: the logs need no more reading
      }
      if (poll(p, 3, -1) < 0 || (p[1].revents & POLLIN)) return;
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
    ++windows_;
    const pid_t pid = window_pid(w);
    char link[64], cwd[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/%d/cwd", int(pid));
    const ssize_t n = pid > 0 ? readlink(link, cwd, sizeof cwd - 1) : -1;
    if (n <= 0) return;
    cwd[n] = 0;
    for (int i = 0; i < 2; ++i)
      if (dirs_[i] == cwd) pid_[i] = pid;
  }
  // Reads what the copies' logs gained since the last look; true once both
  // copies have ended. A copy that has started while the other has not is
  // stopped until the other has; a copy that says its partner is gone
  // before the other has said it is shutting down lost it during the run.
  bool logs_read() {
    bool ended_now[2] = {false, false};
    bool gone_now[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
      const std::string fresh = log_tail(i);
      if (fresh.empty()) continue;
      // Markers may be cut between two reads: the last line's start is kept.
      const std::string text = carry_[i] + fresh;
      const size_t cut = text.rfind('\n');
      carry_[i] = cut == std::string::npos ? text : text.substr(cut + 1);
      if (gate_ >= 0) {
        if (i == 0 && !gate_open_ &&
            (text.find(marker_) != std::string::npos ||
             text.find("[VDLVR] normal shutdown at frame") != std::string::npos)) {
          gate_open_ = write(gate_, "go\n", 3) == 3;
        }
      } else if (!started_[i] && text.find("[VDL] power-on") != std::string::npos) {
        started_[i] = true;
        if (started_[1 - i]) {
          if (held_ > 0) {
            kill(held_, SIGCONT);
            held_ = 0;
            ++held_starts_;
          }
        } else if (pid_[i] > 0) {
          held_ = pid_[i];
          kill(held_, SIGSTOP);
        }
      }
      ended_now[i] = text.find("[VDLVR] normal shutdown at frame") != std::string::npos;
      gone_now[i] = text.find("PARTNER LEFT") != std::string::npos || text.find("CONNECTION LOST") != std::string::npos;
    }
    // Lines read in the same look count as written in either order.
    for (int i = 0; i < 2; ++i)
      if (gone_now[i] && !ended_[1 - i] && !ended_now[1 - i]) lost_partner_[i] = true;
    for (int i = 0; i < 2; ++i) ended_[i] = ended_[i] || ended_now[i];
    return ended_[0] && ended_[1];
  }
  // What copy i's log holds past what was read of it before.
  std::string log_tail(int i) {
    std::string fresh;
    const int fd = open((dirs_[i] + "/vdl.log").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fresh;
    if (lseek(fd, off_t(read_[i]), SEEK_SET) == off_t(read_[i])) {
      char chunk[65536];
      for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) fresh.append(chunk, size_t(n));
    }
    close(fd);
    read_[i] += fresh.size();
    return fresh;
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
  static int ignore_error(Display*, XErrorEvent*) { return 0; }
  std::string dirs_[2];
  Display* dpy_ = nullptr;
  int (*before_)(Display*, XErrorEvent*) = nullptr;
  int notify_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
  std::atomic<int> windows_{0};
  std::atomic<int> held_starts_{0};
  pid_t pid_[2] = {0, 0};
  bool started_[2] = {false, false};
  bool ended_[2] = {false, false};
  std::atomic<bool> lost_partner_[2] = {false, false};
  size_t read_[2] = {0, 0};  // bytes of each log read so far
  std::string carry_[2];     // the unfinished last line of each
  pid_t held_ = 0;           // the copy stopped until the other has powered on
  int gate_ = -1;            // the second copy's start gate, when it has one
  std::string marker_;       // what opens it in the first copy's log
  bool gate_open_ = false;
};

// A fresh demonstration set, the whole-run program and the models in a new
// folder for each copy; false when one cannot be made.
inline bool make_copies(std::string (&dirs)[2]) {
  const std::string exe = VDL_EXE;
  for (std::string& dir : dirs) {
    std::string tmpl = std::string(copies_folder()) + "/vdl-whole-link-XXXXXX";
    if (!mkdtemp(tmpl.data())) return false;
    dir = tmpl;
    whole_test::run_folders::keep_until_passed(dir);
    if (shell_run(std::string(VDL_DEMO_SET) + " " + dir) != 0 ||
        shell_run("cp " + std::string(VDL_WHOLE_RUN) + " " + dir + "/vdl") != 0 ||
        shell_run("cp -r " + exe.substr(0, exe.rfind('/')) + "/models " + dir + "/models") != 0)
      return false;
  }
  return true;
}

// What a linked run needs before its copies start: a network of its own,
// a private X server in it and the two copies' folders.
struct pair_stage {
  x_test::XServer server;
  std::string dirs[2];
  bool skip = false;  // set when the machine lacks what the run needs
  // "" when the run can start; otherwise why not, with `skip` set when the
  // machine lacks what it needs (a network of the run's own, an X server)
  // rather than the run having failed.
  std::string prepare() {
    skip = true;
    const std::string network = own_network();
    if (!network.empty())
      return network + ": the LAN host's UDP port " + std::to_string(kLanPort) +
             " is fixed, and on the machine's network the copies could meet another program that holds it";
    if (!server.start()) return "no Xvfb: cannot start an X server";
    skip = false;
    if (!make_copies(dirs)) return "cannot make the copies' folders " + dirs[0] + " " + dirs[1];
    return "";
  }
};

// Trigger pulls of the joining copy: every 4 frames, 2 frames long, from
// frame 1500 to frame 1760. The online layer holds the joiner's switches
// until the host's first frame of play comes in (VDL_JOIN_WAIT=0: no
// further hold measured in frames or time), then feeds the join credit's
// coins; the first pull after the play-mode choice shows starts its game.
// The choice shows about 25 frames after the host's play reaches the
// joiner, near the joiner's frame 1640 when the two copies started
// together; the pulls cover it from 140 frames before to 120 frames after
// that, and end before the joiner's game starts (about 180 frames after the
// choice), so that no pull of them falls into its play. A run may start
// them later and end them sooner (`first`, `last`), to start the joiner's
// game at a later frame.
inline std::string join_pulls(int first = 1500, int last = 1760) {
  std::string presses;
  for (int f = first; f <= last; f += 4) presses += (presses.empty() ? "10@" : ",10@") + std::to_string(f) + "+2";
  return presses;
}

// The LAN host's address as the joining copy's session script names it.
inline std::string lan_address() { return "127.0.0.1:" + std::to_string(kLanPort); }

// The lead limit that leaves the pacing its own (no VDL_NET_LEAD): the
// limit the program takes from the measured ping.
constexpr int kOwnPacing = -1;

// What the hosting copy is given: the coins its player puts in, at frames
// 600, 640, ..., its further VDL_PRESS entries and its VDL_AIM, and its
// session script ("": host at frame 30).
struct host_plan {
  int coins;
  std::string presses, aim;
  std::string script;
};

// The frames at which a copy's RAM is dumped: one frame (0: none) or a
// list of them.
struct dump_frames {
  std::vector<u32> frames;
  dump_frames(u32 frame) : frames(frame ? std::vector<u32>{frame} : std::vector<u32>{}) {}
  dump_frames(std::vector<u32> list) : frames(std::move(list)) {}
  // The VDVR_RAMDUMP setting ("" when none).
  std::string setting() const {
    std::string s;
    for (u32 f : frames) s += (s.empty() ? " VDVR_RAMDUMP=" : ",") + std::to_string(f);
    return s;
  }
};

// What the joining copy is given.
struct joiner_plan {
  // Its online layer holds its switches until the host's first frame of
  // play comes in (VDL_JOIN_WAIT=0). Otherwise it goes by its session
  // script alone.
  bool waits_for_play;
  // Its join pulls (join_pulls) start its game once the host's play has
  // come in.
  bool pulls_to_join;
  std::string presses, aim;  // its further VDL_PRESS entries and its VDL_AIM
  std::string script;        // its session script ("": join at frame 60)
  // "" when the two copies start together; otherwise the joiner starts once
  // the host's log holds this text (start_watch).
  std::string start_marker;
  dump_frames ram_dump_at;  // the frames at which its RAM is dumped (VDVR_RAMDUMP), 0: none
};

// The form of the demonstration set in both copies' folders: as the set's
// maker writes it, or rewritten as its joinable form (`--joinable`), in
// which the other cabinet's linked play gives link agreement code 5, or as
// its form with the long linked stage (`--long-linked-stage`), in which
// both linked players' lives run out at the firing spot.
enum class set_form { plain, joinable, long_linked_stage };

// One linked run: what each copy is given, and how the two start.
struct pair_plan {
  const char* name;  // the run's name in the lines it prints
  u32 frames;        // each copy's run, in frames
  u32 host_frames;   // the host's run when it differs (0: `frames`)
  // The pacing's lead limit of both copies in frames (VDL_NET_LEAD), or
  // kOwnPacing.
  int lead;
  set_form set;
  std::vector<u32> watch;  // the bytes each copy's RAM watch notes (offsets in main RAM)
  host_plan host;
  joiner_plan joiner;
};

namespace detail {

// The settings of one copy's command after the common ones: its presses and
// its aim, when it has them.
inline std::string inputs(const std::string& presses, const std::string& aim) {
  return (presses.empty() ? "" : " VDL_PRESS=" + presses) + (aim.empty() ? "" : " VDL_AIM=" + aim);
}

// The entries joined by commas.
inline std::string listed(const std::string& a, const std::string& b) {
  return a.empty() || b.empty() ? a + b : a + "," + b;
}

}  // namespace detail

// The environment a linked copy's command starts with: no launcher's
// instance, no sound device, no stand-in player, the pacing's lead limit
// (VDL_NET_LEAD, none for kOwnPacing), the network's status lines and the
// menus' shortest time-out.
inline std::string copy_env(int lead) {
  return "env -u VDL_INSTANCE SDL_AUDIODRIVER=dummy VDL_NO_STANDIN=1" +
         (lead == kOwnPacing ? std::string() : " VDL_NET_LEAD=" + std::to_string(lead)) +
         " VDL_NET_STATUS=1 VDL_MENU_TIMEOUT=1 ASAN_OPTIONS=detect_leaks=0";
}

// A linked copy's command in its folder: the common environment, its
// settings, its RAM watch, then the program in its window for that many
// frames, its console in stdout.txt and stderr.txt; `before` runs first.
inline std::string copy_command(const std::string& dir, const std::string& before, const pair_plan& plan,
                                const std::string& settings, u32 frames) {
  std::string watch;
  for (u32 at : plan.watch) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%X", at);
    watch += (watch.empty() ? " VDVR_RAMWATCH=" : ",") + std::string(hex);
  }
  return "cd " + dir + " && " + before + "timeout " + std::to_string(kTimeoutSeconds) + " " + copy_env(plan.lead) +
         settings + watch + " ./vdl --desktop --no-dialog --frames " + std::to_string(frames) +
         " >stdout.txt 2>stderr.txt </dev/null";
}

// Reads what both copies left (their exit codes are those of the shell that
// ran them, checked by the caller) and checks that each ran clean.
inline void read_pair(const std::string (&dirs)[2], whole_run (&r)[2], const char* name) {
  for (int i = 0; i < 2; ++i) {
    r[i].dir = dirs[i];
    read_run(r[i]);
    // A copy that could not host says so on its console.
    const std::string console = slurp(dirs[i] + "/stdout.txt");
    EXPECT_EQ(console.find("CANNOT HOST"), std::string::npos) << "copy " << i + 1 << ": " << console;
    r[i].code = 0;
    std::printf("[WHOLE] %s, copy %d: %zu routines entered, %u frames\n", name, i + 1, r[i].routines.size(),
                r[i].frames());
    expect_clean(r[i]);
  }
}

// A linked run's stage, its watcher and what its two copies left (r[0] the
// host's, r[1] the joiner's). `ran` is set once both copies have run; the
// copies' folders are removed when the test has not failed.
struct linked_pair {
  pair_stage stage;
  start_watch windows;
  whole_run r[2];
  bool ran = false;
  ~linked_pair() {
    if (ran && !::testing::Test::HasFailure())
      for (const std::string& dir : stage.dirs) shell_run("rm -rf " + dir);
  }
};

namespace detail {

inline void run_linked(const pair_plan& plan, linked_pair& run) {
  const std::string why = run.stage.prepare();
  if (run.stage.skip) GTEST_SKIP() << why;
  ASSERT_EQ(why, "");
  const std::string(&dirs)[2] = run.stage.dirs;
  if (plan.set != set_form::plain) {
    const char* form = plan.set == set_form::joinable ? " --joinable " : " --long-linked-stage ";
    for (const std::string& dir : dirs) {
      ASSERT_EQ(shell_run(std::string(VDL_DEMO_SET) + form + dir + " >/dev/null"), 0) << dir;
    }
  }
  const joiner_plan& j = plan.joiner;
  std::string gate;
  if (!j.start_marker.empty()) {
    gate = dirs[1] + "/start.gate";
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0) << gate;
  }
  ASSERT_TRUE(run.windows.start(dirs, gate, j.start_marker))
      << "cannot watch the X server's windows and the copies' folders";
  std::string coins;
  for (int k = 0; k < plan.host.coins; ++k) coins = listed(coins, "1@" + std::to_string(600 + 40 * k) + "+6");
  const std::string host_settings = inputs(listed(coins, plan.host.presses), plan.host.aim) + " VDL_NET_SCRIPT='" +
                                    (plan.host.script.empty() ? "30:host" : plan.host.script) + "'";
  const std::string join_settings = (j.waits_for_play ? " VDL_JOIN_WAIT=0" : "") +
                                    inputs(j.pulls_to_join ? listed(join_pulls(), j.presses) : j.presses, j.aim) +
                                    " VDL_NET_SCRIPT='" + (j.script.empty() ? "60:join=" + lan_address() : j.script) +
                                    "'" + j.ram_dump_at.setting();
  const std::string host =
      copy_command(dirs[0], "", plan, host_settings, plan.host_frames ? plan.host_frames : plan.frames);
  const std::string join =
      copy_command(dirs[1], gate.empty() ? "" : "read go <start.gate && ", plan, join_settings, plan.frames);
  EXPECT_EQ(shell_run("(" + host + ") & (" + join + ") & wait"), 0);
  run.windows.finish();
  read_pair(dirs, run.r, plan.name);
  run.ran = true;
}

}  // namespace detail

// Prepares the stage (the test is skipped when the machine lacks what it
// needs), starts the watcher, runs the host's and the joiner's commands
// together and, once both have ended, stops the watcher and reads both
// copies (read_pair). True when both copies ran (their checks may still
// have failed); the caller returns otherwise.
inline bool run_linked(const pair_plan& plan, linked_pair& run) {
  detail::run_linked(plan, run);
  return run.ran;
}

// The status lines of the log with the link on (VDL_NET_STATUS, every 300
// frames): each line's frame and the link chip's count of the other's
// packets dropped, which runs over the whole run.
inline std::vector<std::pair<u32, u32>> status_drops(const std::string& log) {
  std::vector<std::pair<u32, u32>> lines;
  for (size_t p = log.find("[ONLINE] frame "); p != std::string::npos; p = log.find("[ONLINE] frame ", p + 1)) {
    const size_t end = log.find('\n', p);
    const std::string line = log.substr(p, end == std::string::npos ? std::string::npos : end - p);
    const size_t at = line.find(" drop ");
    if (line.find(" link on ") == std::string::npos || at == std::string::npos) continue;
    lines.emplace_back(u32(std::strtoul(line.c_str() + 15, nullptr, 10)),
                       u32(std::strtoul(line.c_str() + at + 6, nullptr, 10)));
  }
  return lines;
}

// How many lines of the log hold `what`.
inline int lines_with(const std::string& log, const std::string& what) {
  int n = 0;
  for (size_t p = log.find(what); p != std::string::npos; p = log.find(what, p + 1)) ++n;
  return n;
}

// One session each: neither copy joined twice, and neither lost its partner
// before the partner's run ended.
inline void expect_one_session(const linked_pair& run) {
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(lines_with(run.r[i].log, ": session in slot"), 1) << "copy " << i + 1;
    EXPECT_FALSE(run.windows.lost_partner(i)) << "copy " << i + 1 << " lost its partner before the partner's run ended";
  }
}

}  // namespace link_pair
