// Two copies of the program on the demonstration ROM set, in window mode,
// linked the way a player links two machines on a local network: each copy
// has a private X server, and the test drives its menu through that
// server's keyboard (the XTEST extension), reading where the menu is and
// what it shows from the copy's menu log (VDL_MENU_LOG). The host: Esc, the
// ONLINE page, LOCAL NETWORK, HOST ON THIS NETWORK; its page must show the
// port and the machine's one address. The joiner: Esc, ONLINE, LOCAL
// NETWORK, then the host's JOIN under FOUND ON YOUR NETWORK, or EDIT ADDRESS
// under JOIN BY IP, the address read from the host's page typed on the
// number pad, SAVE and JOIN. Then both close their menus, the host puts in
// coins, the joiner's credit goes in by itself and its trigger pulls start
// its side, and both play linked.
//
// The two copies run on two network namespaces joined by a veth pair, the
// host's 10.77.0.1/24, the joiner's 10.77.0.2/24, each with its default
// route on the pair (the discovery's broadcast goes out there). The name
// service never answers: the copies' resolv.conf names a server at
// 10.77.0.53, where the test's socket takes every query and drops it, and
// their /etc/hosts is the distribution's default form, the machine's name
// as 127.0.1.1 only, so that the host's address is found nowhere but on its
// network interface. A lookup made inside the frame would stop the copy for
// the resolver's whole time-out (ten seconds) each time.
#include <arpa/inet.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <map>
#include <mutex>

#include "core/testing/link_pair.h"
#include "core/testing/own_etc.h"
// After link_pair.h, which includes Xlib last and takes back its macros
// that clash with Google Test's names; XTEST's declarations need two.
#define Bool int
#define Status int
#include <X11/extensions/XTest.h>
#include "vr/tests/x_windows.h"
#include <X11/keysym.h>
#undef Bool
#undef Status

namespace {

using namespace link_pair;

// The menu's widget ids (ui/menu_internal.h) that the walks below go by.
constexpr int kResume = 512, kLocalNetwork = 2304 + 4, kHostHere = 2304 + 11, kEditAddress = 2316, kJoinAddress = 2317;
constexpr int kGame = 2560, kGames = 32, kKey = 2816, kCancel = 3072, kConfirm = 3073, kStrip = 4096;
constexpr int kOnlineTab = 4, kLocalScreen = 2, kPadModal = 6;
// The number pad of JOIN BY IP: three keys a row, DEL after the last.
constexpr char kPadKeys[] = "123456789.0";
constexpr int kPadDel = 11;

constexpr const char* kHostAddress = "10.77.0.1";
constexpr const char* kJoinerAddress = "10.77.0.2";
constexpr const char* kNameServer = "10.77.0.53";

// What each copy's RAM watch notes (VDVR_RAMWATCH): the main loop's pass
// counter (a line every frame, the test's frame clock), the top-level mode,
// the other cabinet's frame type last received and the credits.
constexpr u32 kPassAt = 0x2CED13u, kTopModeAt = 0x2CED8Fu, kPeerFrameTypeAt = 0x2F3502u, kCreditsAt = 0x2CEE43u;
// The host's first frame for its coins: the power-on checks and the
// opening take the frames before.
constexpr u32 kCoinFrame = 600;
// A backstop: the test stops both copies itself once they play linked.
constexpr u32 kFrames = 30000;
// Frames of linked play (both in mode 6, each holding the other's frames
// of play) the test waits for before it stops the copies.
constexpr u32 kLinkedFrames = 300;

// Seconds that bound each wait on an event of a copy: generous, the
// machine may be loaded (a copy's frame on a starved machine can take a
// second). A wait ends as soon as its event shows.
constexpr int kStepSeconds = 90, kLinkSeconds = 240, kPlaySeconds = 400;

// ---- the stage: two namespaces, the silent name server, two X servers ----

// A user who is no administrator runs the test in a user namespace where it
// keeps its own user id (link_pair.h): a command it starts holds the
// namespace's rights only where they are made ambient before the start.
// The network's administration is, for ip.
void keep_network_rights() {
  __user_cap_header_struct head = {_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capget, &head, data) != 0) return;
  data[CAP_TO_INDEX(CAP_NET_ADMIN)].inheritable |= CAP_TO_MASK(CAP_NET_ADMIN);
  if (syscall(SYS_capset, &head, data) == 0) prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_NET_ADMIN, 0, 0);
}

// Runs a command (argv) in the network namespace `ns` (-1: this one), with
// the network's administration (keep_network_rights); its exit code (-1
// when it could not run).
int run_in(int ns, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
      dup2(null, 1);
      dup2(null, 2);
    }
    if (ns >= 0 && setns(ns, CLONE_NEWNET) != 0) _exit(126);
    keep_network_rights();
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The copies' name service: resolv.conf and /etc/hosts of the test's own,
// for this process and what it starts (core/testing/own_etc.h). "" when
// done, else why not.
std::string silent_names(bool* placed) {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) return std::string("no host name (") + std::strerror(errno) + ")";
  const std::string why = own_etc_files(
      {{"resolv.conf", std::string("nameserver ") + kNameServer + "\n"},
       {"hosts",
        std::string("127.0.0.1\tlocalhost\n127.0.1.1\t") + host +
            "\n\n::1     localhost ip6-localhost ip6-loopback\nff02::1 ip6-allnodes\nff02::2 ip6-allrouters\n"}});
  if (!why.empty()) return "cannot give the copies a resolv.conf and a hosts file of the test's own: " + why;
  *placed = true;
  return "";
}

// The second network namespace: a child makes it and holds it until the
// test has opened it and put the veth pair's second end in it. Its file
// (-1 when it could not be made).
int second_network(std::string* why) {
  int ready[2], done[2];
  if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(done, O_CLOEXEC) != 0) return -1;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    close(ready[0]);
    close(done[1]);  // the test's close of its end ends the wait below
    char c = unshare(CLONE_NEWNET) == 0 ? 1 : 0;
    if (write(ready[1], &c, 1) != 1) _exit(1);
    while (read(done[0], &c, 1) > 0) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(done[0]);
  char made = 0;
  int ns = -1;
  if (read(ready[0], &made, 1) == 1 && made) {
    ns = open(("/proc/" + std::to_string(pid) + "/ns/net").c_str(), O_RDONLY | O_CLOEXEC);
    if (ns >= 0 && run_in(-1, {"ip", "link", "add", "vdlm0", "type", "veth", "peer", "name", "vdlm1", "netns",
                               std::to_string(pid)}) != 0) {
      *why = "cannot make a veth pair between the two namespaces (ip link add ... type veth)";
      close(ns);
      ns = -1;
    }
  } else {
    *why = "cannot make a second network namespace";
  }
  close(ready[0]);
  close(done[1]);
  waitpid(pid, nullptr, 0);
  return ns;
}

// The name server that never answers: a UDP socket on port 53 of its
// address in the joiner's namespace, whose queries a thread reads and drops,
// counting them by the asking address.
class silent_server {
 public:
  bool start(int ns, int own_ns) {
    if (setns(ns, CLONE_NEWNET) != 0) return false;
    sock_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(53);
    inet_pton(AF_INET, kNameServer, &a.sin_addr);
    const bool bound = sock_ >= 0 && bind(sock_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    if (setns(own_ns, CLONE_NEWNET) != 0 || !bound || pipe2(stop_, O_CLOEXEC) != 0) return false;
    thread_ = std::thread([this] { drop(); });
    return true;
  }
  ~silent_server() {
    if (thread_.joinable()) {
      const char c = 0;
      if (write(stop_[1], &c, 1) == 1) thread_.join();
      if (thread_.joinable()) thread_.detach();
    }
    for (int fd : {sock_, stop_[0], stop_[1]})
      if (fd >= 0) close(fd);
  }
  std::map<std::string, int> queries() {
    std::lock_guard<std::mutex> hold(lock_);
    return queries_;
  }

 private:
  void drop() {
    pollfd p[2] = {{sock_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
    while (poll(p, 2, -1) >= 0 && !(p[1].revents & POLLIN)) {
      char query[1500];
      sockaddr_in from{};
      socklen_t n = sizeof from;
      if (recvfrom(sock_, query, sizeof query, 0, reinterpret_cast<sockaddr*>(&from), &n) < 0) continue;
      char text[INET_ADDRSTRLEN] = "?";
      inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
      std::lock_guard<std::mutex> hold(lock_);
      ++queries_[text];
    }
  }
  int sock_ = -1;
  int stop_[2] = {-1, -1};
  std::thread thread_;
  std::mutex lock_;
  std::map<std::string, int> queries_;
};

// The stage: the host's namespace is this process's, the joiner's the
// second; both copies see the test's name service.
struct lan_stage {
  x_test::XServer servers[2];
  std::string displays[2];
  std::string dirs[2];
  bool placed = false;  // the test's resolv.conf and hosts
  int own_ns = -1, joiner_ns = -1;
  silent_server names;
  bool skip = true;
  ~lan_stage() {
    for (int fd : {own_ns, joiner_ns})
      if (fd >= 0) close(fd);
    // The next stage of this process puts its own files in place anew.
    if (placed) own_etc_files_undo();
  }
  std::string prepare() {
    std::string why = own_network();
    if (!why.empty()) return why + ": the copies' LAN traffic must stay on a network of the test's own";
    why = silent_names(&placed);
    if (!why.empty()) return why;
    if (run_in(-1, {"ip", "-V"}) != 0) return "no ip command (iproute2): cannot make the test's network";
    own_ns = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    joiner_ns = second_network(&why);
    if (own_ns < 0 || joiner_ns < 0) return why.empty() ? "cannot open the network namespaces" : why;
    const std::string host = std::string(kHostAddress) + "/24", joiner = std::string(kJoinerAddress) + "/24";
    const std::string server = std::string(kNameServer) + "/32";
    const std::vector<std::vector<std::string>> own = {{"ip", "addr", "add", host, "dev", "vdlm0"},
                                                       {"ip", "link", "set", "vdlm0", "up"},
                                                       {"ip", "route", "add", "default", "dev", "vdlm0"}};
    const std::vector<std::vector<std::string>> theirs = {{"ip", "link", "set", "lo", "up"},
                                                          {"ip", "addr", "add", joiner, "dev", "vdlm1"},
                                                          {"ip", "addr", "add", server, "dev", "vdlm1"},
                                                          {"ip", "link", "set", "vdlm1", "up"},
                                                          {"ip", "route", "add", "default", "dev", "vdlm1"}};
    for (const auto& c : own)
      if (run_in(-1, c) != 0) return "cannot set up the host's network (ip " + c[1] + " " + c[2] + ")";
    for (const auto& c : theirs)
      if (run_in(joiner_ns, c) != 0) return "cannot set up the joiner's network (ip " + c[1] + " " + c[2] + ")";
    if (!names.start(joiner_ns, own_ns)) return "cannot start the silent name server";
    // Each X server in its copy's namespace: the copy reaches it by its
    // abstract socket, which is the namespace's own. Beside another linked
    // run the display numbers may be the same, and the socket files in
    // /tmp/.X11-unix the other run's servers'.
    for (int i = 0; i < 2; ++i) {
      if (i == 1 && setns(joiner_ns, CLONE_NEWNET) != 0) return "cannot enter the joiner's namespace";
      const bool started = servers[i].start();
      if (started) displays[i] = std::getenv("DISPLAY");
      if (i == 1 && setns(own_ns, CLONE_NEWNET) != 0) return "cannot come back from the joiner's namespace";
      if (!started) return "no Xvfb: cannot start an X server";
    }
    skip = false;
    if (!make_copies(dirs)) return "cannot make the copies' folders";
    return "";
  }
};

// ---- one copy: its process, its window, its log ----

struct menu_place {
  int tab = -1, screen = -1, modal = -1, focus = -1;
  std::string field;
};

class copy_run {
 public:
  // The copy's X server is reached from its namespace `ns` (-1: this one;
  // `own_ns` this one's).
  copy_run(const char* name, const std::string& dir, const std::string& display, int ns, int own_ns)
      : name_(name), dir_(dir) {
    if (ns < 0 || setns(ns, CLONE_NEWNET) == 0) {
      dpy_ = XOpenDisplay(display.c_str());
      if (ns >= 0 && setns(own_ns, CLONE_NEWNET) != 0) ADD_FAILURE() << "cannot come back from the copy's namespace";
    }
  }
  ~copy_run() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (dpy_) XCloseDisplay(dpy_);
  }
  bool connected() const { return dpy_ != nullptr; }
  bool has_xtest() {
    int event = 0, error = 0, major = 0, minor = 0;
    return dpy_ && XTestQueryExtension(dpy_, &event, &error, &major, &minor);
  }
  // Starts the copy in the network namespace `ns` (-1: this one).
  bool start(int ns, const std::string& display, const std::string& settings) {
    const std::string command = "cd " + dir_ + " && exec " + copy_env(kOwnPacing) + " DISPLAY=" + display +
                                " VDL_MENU_LOG=1" + settings + " ./vdl --desktop --no-dialog --frames " +
                                std::to_string(kFrames) + " >stdout.txt 2>stderr.txt </dev/null";
    pid_ = fork();
    if (pid_ == 0) {
      // The copy ends with the test, however the test ends.
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (ns >= 0 && setns(ns, CLONE_NEWNET) != 0) _exit(126);
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid_ > 0;
  }
  // Reads what the log gained; false once the copy has ended.
  bool refresh() {
    const int fd = open((dir_ + "/vdl.log").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      if (lseek(fd, off_t(log_.size()), SEEK_SET) == off_t(log_.size())) {
        char chunk[65536];
        for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) log_.append(chunk, size_t(n));
      }
      close(fd);
    }
    if (!window_) find_window();
    if (pid_ > 0 && exit_code_ < 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        pid_ = 0;
      }
    }
    return exit_code_ < 0;
  }
  const std::string& log() const { return log_; }
  const char* name() const { return name_; }
  const std::string& dir() const { return dir_; }
  int exit_code() const { return exit_code_; }
  bool has_window() const { return window_ != 0; }
  void stop() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  // A key pressed and let go on the copy's X server.
  void key(KeySym sym) {
    const KeyCode code = XKeysymToKeycode(dpy_, sym);
    XTestFakeKeyEvent(dpy_, code, 1, CurrentTime);
    XTestFakeKeyEvent(dpy_, code, 0, CurrentTime);
    XSync(dpy_, 0);
  }
  // The pointer at the middle of the window, the left button down or up.
  void button(bool down) {
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy_, window_, DefaultRootWindow(dpy_), start_watch::kWidth / 2, start_watch::kHeight / 2, &x,
                          &y, &child);
    XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(dpy_, 1, down, CurrentTime);
    XSync(dpy_, 0);
  }
  // The number of the menu's place lines, and the last one.
  int places() const { return lines_with(log_, "[MENU] tab "); }
  menu_place place() const {
    menu_place p;
    const size_t at = log_.rfind("[MENU] tab ");
    if (at == std::string::npos) return p;
    std::sscanf(log_.c_str() + at, "[MENU] tab %d screen %d modal %d focus %d", &p.tab, &p.screen, &p.modal, &p.focus);
    const size_t f = log_.find("field '", at), end = log_.find("'\n", at);
    if (f != std::string::npos && end != std::string::npos && f < end) p.field = log_.substr(f + 7, end - f - 7);
    return p;
  }
  // The last "[MENU] shows:" line holding `what` ("" when none).
  std::string shown(const std::string& what) const {
    for (size_t at = log_.rfind("[MENU] shows: "); at != std::string::npos;
         at = at ? log_.rfind("[MENU] shows: ", at - 1) : std::string::npos) {
      const std::string line = log_.substr(at, log_.find('\n', at) - at);
      if (line.find(what) != std::string::npos) return line;
    }
    return "";
  }
  bool menu_open() const {
    const size_t place = log_.rfind("[MENU] tab "), closed = log_.rfind("[MENU] closed");
    return place != std::string::npos && (closed == std::string::npos || closed < place);
  }
  // The last frame the log names in a RAM-watch line (0 before the first).
  u32 frame() const {
    const size_t at = log_.rfind("[RAM] frame ");
    return at == std::string::npos ? 0 : u32(std::strtoul(log_.c_str() + at + 12, nullptr, 10));
  }

 private:
  // The copy's window, made small (nothing looks at its picture) and given
  // the keyboard's focus.
  void find_window() {
    if (!dpy_) return;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    // A window that goes between the tree's query and the read of its name
    // (the copy's start makes and closes some) is no fault.
    XSync(dpy_, 0);
    int (*before)(Display*, XErrorEvent*) = XSetErrorHandler(x_test::ignore_x_error);
    if (!XQueryTree(dpy_, DefaultRootWindow(dpy_), &root, &parent, &children, &n)) n = 0;
    for (unsigned i = 0; i < n && !window_; ++i) {
      char* title = nullptr;
      XWindowAttributes a;
      if (XFetchName(dpy_, children[i], &title) && title && std::strcmp(title, "Vandrel II VR") == 0 &&
          XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable) {
        window_ = children[i];
        XResizeWindow(dpy_, window_, start_watch::kWidth, start_watch::kHeight);
        XSetInputFocus(dpy_, window_, RevertToParent, CurrentTime);
        XSync(dpy_, 0);
      }
      if (title) XFree(title);
    }
    if (children) XFree(children);
    XSync(dpy_, 0);
    XSetErrorHandler(before);
  }
  const char* name_;
  std::string dir_;
  Display* dpy_ = nullptr;
  Window window_ = 0;
  pid_t pid_ = 0;
  int exit_code_ = -1;
  std::string log_;
};

// Waits on the two copies' folders (their logs) until `done` holds, at
// most `seconds`; false when it does not by then, or a copy has ended.
class copy_watch {
 public:
  copy_watch(copy_run& host, copy_run& joiner) : copies_{&host, &joiner} {
    notify_ = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    for (copy_run* c : copies_)
      if (notify_ >= 0) inotify_add_watch(notify_, c->dir().c_str(), IN_CREATE | IN_MODIFY);
  }
  ~copy_watch() {
    if (notify_ >= 0) close(notify_);
  }
  // `ends`: the copies may end meanwhile.
  template <class Done>
  bool until(Done done, int seconds, std::string* why, bool ends = false) {
    const time_t end = time(nullptr) + seconds;
    for (;;) {
      bool running = true;
      for (copy_run* c : copies_) running = c->refresh() && running;
      if (done()) return true;
      if (!running && !ends) {
        *why = "a copy has ended";
        return false;
      }
      if (time(nullptr) > end) {
        *why = "not within " + std::to_string(seconds) + " s";
        return false;
      }
      // Each change of a log wakes the wait; the poll's bound only lets it
      // look at the clock and the processes now and then.
      pollfd p{notify_, POLLIN, 0};
      if (poll(&p, 1, 1000) > 0) {
        char events[4096];
        while (read(notify_, events, sizeof events) > 0) {
        }
      }
    }
  }

 private:
  copy_run* copies_[2];
  int notify_ = -1;
};

// ---- the menu, driven by its keys ----

class menu_driver {
 public:
  menu_driver(copy_run& c, copy_watch& watch) : c_(c), watch_(watch) {}
  // One key, then the menu's next place line: its place.
  menu_place press(KeySym sym, const char* what) {
    const int before = c_.places();
    c_.key(sym);
    std::string why;
    if (!watch_.until([&] { return c_.places() > before; }, kStepSeconds, &why)) {
      ADD_FAILURE() << c_.name() << ": the menu took no step on " << what << ": " << why;
      failed_ = true;
    }
    const menu_place p = c_.place();
    std::printf("[WHOLE] %s: %s -> tab %d screen %d modal %d focus %d field '%s'\n", c_.name(), what, p.tab, p.screen,
                p.modal, p.focus, p.field.c_str());
    return p;
  }
  // A key that must reach `focus`.
  bool press_to(KeySym sym, const char* what, int focus) {
    const menu_place p = press(sym, what);
    EXPECT_EQ(p.focus, focus) << c_.name() << ": " << what;
    return p.focus == focus;
  }
  // The arrow up, a step at a time, until the focus is on a widget
  // `wanted` takes (at most `steps` steps).
  template <class Wanted>
  bool up_to(Wanted wanted, const char* what, int steps = 12) {
    for (int i = 0; i < steps; ++i) {
      const menu_place p = press(XK_Up, "Up");
      if (wanted(p.focus)) return true;
      if (failed_) return false;
    }
    ADD_FAILURE() << c_.name() << ": the arrow up never reached " << what;
    return false;
  }
  // Esc, the ONLINE page (Tab), the tab strip (Backspace), LOCAL NETWORK
  // (the arrow down from the strip) and Enter: the LOCAL NETWORK page.
  bool open_local_network() {
    menu_place p = press(XK_Escape, "Esc");
    for (int i = 0; i < 5 && p.tab != kOnlineTab && !failed_; ++i) p = press(XK_Tab, "Tab");
    if (p.tab != kOnlineTab) {
      ADD_FAILURE() << c_.name() << ": Tab never reached the ONLINE page";
      return false;
    }
    if (!press_to(XK_BackSpace, "Backspace", kStrip)) return false;
    for (int i = 0; i < 12 && p.focus != kLocalNetwork && !failed_; ++i) p = press(XK_Down, "Down");
    if (p.focus != kLocalNetwork) {
      ADD_FAILURE() << c_.name() << ": the arrow down never reached LOCAL NETWORK";
      return false;
    }
    p = press(XK_Return, "Enter on LOCAL NETWORK");
    EXPECT_EQ(p.screen, kLocalScreen) << c_.name();
    return p.screen == kLocalScreen;
  }
  // Types `text` on the number pad of JOIN BY IP, which has the focus on
  // one of its keys: DEL until the field is empty, then each character's
  // key, each reached with the arrows (a row up or down keeps the column).
  bool type_on_pad(const std::string& text) {
    menu_place p = c_.place();
    for (int i = 0; i < 64 && !p.field.empty() && !failed_; ++i) {
      if (!walk_to(kPadDel)) return false;
      p = press(XK_Return, "Enter on DEL");
    }
    for (char ch : text) {
      const char* at = std::strchr(kPadKeys, ch);
      if (!at || !walk_to(int(at - kPadKeys))) return false;
      const std::string before = c_.place().field;
      p = press(XK_Return, "Enter on a key");
      if (p.field != before + ch) {
        ADD_FAILURE() << c_.name() << ": the key " << ch << " made the field '" << p.field << "'";
        return false;
      }
    }
    return true;
  }
  // From a key of the pad to SAVE (the arrow down past its last row, then
  // right from CANCEL).
  bool to_save() {
    menu_place p = c_.place();
    for (int i = 0; i < 5 && p.focus != kCancel && p.focus != kConfirm && !failed_; ++i) p = press(XK_Down, "Down");
    if (p.focus == kCancel) p = press(XK_Right, "Right");
    EXPECT_EQ(p.focus, kConfirm) << c_.name() << ": SAVE not reached";
    return p.focus == kConfirm;
  }

 private:
  bool walk_to(int key) {
    int at = c_.place().focus - kKey;
    if (at < 0 || at > kPadDel) {
      ADD_FAILURE() << c_.name() << ": the focus " << at + kKey << " is on no key of the pad";
      return false;
    }
    while (at / 3 != key / 3) {
      const int next = at + (key / 3 > at / 3 ? 3 : -3);
      if (!press_to(key / 3 > at / 3 ? XK_Down : XK_Up, "an arrow on the pad", kKey + next)) return false;
      at = next;
    }
    while (at != key) {
      const int next = at + (key > at ? 1 : -1);
      if (!press_to(key > at ? XK_Right : XK_Left, "an arrow on the pad", kKey + next)) return false;
      at = next;
    }
    return true;
  }
  copy_run& c_;
  copy_watch& watch_;
  bool failed_ = false;  // a key the menu took no step on: the walk ends
};

// ---- the run ----

enum class join_by { found, typed };

std::string address_of(const std::string& hosting_line) {
  const std::string key = " | Address | ";
  const size_t at = hosting_line.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  return hosting_line.substr(from, hosting_line.find(" | ", from) - from);
}

void run_linked_by_menus(join_by how) {
  lan_stage stage;
  const std::string why_not = stage.prepare();
  if (stage.skip) GTEST_SKIP() << why_not;
  ASSERT_EQ(why_not, "");
  copy_run host("host", stage.dirs[0], stage.displays[0], -1, stage.own_ns);
  copy_run joiner("joiner", stage.dirs[1], stage.displays[1], stage.joiner_ns, stage.own_ns);
  ASSERT_TRUE(host.connected() && joiner.connected()) << "cannot reach the copies' X servers";
  if (!host.has_xtest() || !joiner.has_xtest()) GTEST_SKIP() << "the X server has no XTEST extension";
  char watch[64];
  std::snprintf(watch, sizeof watch, " VDVR_RAMWATCH=%X,%X,%X,%X", kPassAt, kTopModeAt, kPeerFrameTypeAt, kCreditsAt);
  ASSERT_TRUE(host.start(-1, stage.displays[0], watch));
  ASSERT_TRUE(joiner.start(stage.joiner_ns, stage.displays[1], std::string(watch) + " VDL_JOIN_WAIT=0"));
  copy_watch events(host, joiner);
  std::string why;
  // Both windows made small and given the keyboard, both boards powered on.
  ASSERT_TRUE(events.until(
      [&] {
        return host.has_window() && joiner.has_window() && host.log().find("[VDL] power-on") != std::string::npos &&
               joiner.log().find("[VDL] power-on") != std::string::npos;
      },
      kLinkSeconds, &why))
      << "the copies' windows and power-on: " << why;

  // The host: HOST ON THIS NETWORK on the LOCAL NETWORK page; its page then
  // shows the port and the machine's one address.
  menu_driver hosting(host, events);
  ASSERT_TRUE(hosting.open_local_network());
  ASSERT_TRUE(hosting.up_to([](int f) { return f == kHostHere; }, "HOST ON THIS NETWORK"));
  hosting.press(XK_Return, "Enter on HOST ON THIS NETWORK");
  const std::string title = "HOSTING ON THIS NETWORK \xC2\xB7 PORT 27750";
  // The page may show before its addresses are found: "no network" until
  // then.
  const bool listed = events.until(
      [&] {
        const std::string a = address_of(host.shown(title));
        return !a.empty() && a != "no network";
      },
      kStepSeconds, &why);
  const std::string page = host.shown(title);
  ASSERT_NE(page, "") << "the host's page never showed \"" << title << "\": " << why;
  EXPECT_TRUE(listed) << "the host's page lists no address: " << page;
  const std::string address = address_of(page);
  EXPECT_EQ(address, kHostAddress) << page;
  EXPECT_EQ(lines_with(page, " | Address | "), 1) << "the host has one address on its network: " << page;
  std::printf("[WHOLE] host: its page lists %s\n", address.c_str());

  // The joiner: the host's JOIN under FOUND ON YOUR NETWORK, or the host's
  // address typed under JOIN BY IP.
  menu_driver joining(joiner, events);
  ASSERT_TRUE(joining.open_local_network());
  if (how == join_by::found) {
    const std::string found = std::string(kHostAddress) + ":27750";
    ASSERT_TRUE(events.until(
        [&] {
          return !joiner.shown("FOUND ON YOUR NETWORK").empty() &&
                 joiner.shown("FOUND ON YOUR NETWORK") == joiner.shown(found);
        },
        kStepSeconds, &why))
        << "the host never showed up under FOUND ON YOUR NETWORK: " << why << "\n"
        << joiner.shown("LOCAL NETWORK");
    ASSERT_TRUE(joining.up_to([](int f) { return f >= kGame && f < kGame + kGames; }, "the found host's JOIN"));
    const menu_place p = joining.press(XK_Return, "Enter on the found host's JOIN");
    EXPECT_EQ(p.screen, 0);
  } else {
    ASSERT_FALSE(address.empty());
    ASSERT_TRUE(joining.up_to([](int f) { return f == kEditAddress; }, "EDIT ADDRESS"));
    const menu_place pad = joining.press(XK_Return, "Enter on EDIT ADDRESS");
    ASSERT_EQ(pad.modal, kPadModal);
    ASSERT_TRUE(joining.type_on_pad(address));
    ASSERT_TRUE(joining.to_save());
    const menu_place saved = joining.press(XK_Return, "Enter on SAVE");
    EXPECT_EQ(saved.modal, 0);
    EXPECT_EQ(saved.focus, kResume);
    // The JOIN BY IP card shows the saved address.
    const std::string card = "JOIN BY IP | " + address + " | :27750";
    EXPECT_TRUE(events.until([&] { return !joiner.shown(card).empty(); }, kStepSeconds, &why))
        << "the JOIN BY IP card does not show " << address << ": " << why;
    ASSERT_TRUE(joining.press_to(XK_Up, "Up", kEditAddress));
    ASSERT_TRUE(joining.press_to(XK_Right, "Right", kJoinAddress));
    const menu_place p = joining.press(XK_Return, "Enter on JOIN");
    EXPECT_EQ(p.screen, 0);
  }

  // Linked: both in a session with the sides agreed; then the menus closed.
  ASSERT_TRUE(events.until(
      [&] {
        return host.log().find(": sides agreed") != std::string::npos &&
               joiner.log().find(": sides agreed") != std::string::npos;
      },
      kLinkSeconds, &why))
      << "the two copies never agreed on their sides: " << why;
  for (copy_run* c : {&host, &joiner}) {
    if (!c->menu_open()) continue;
    c->key(XK_Escape);
    ASSERT_TRUE(events.until([&] { return !c->menu_open(); }, kStepSeconds, &why))
        << c->name() << ": Esc did not close the menu: " << why;
  }
  // The host's coins (the key 5: a coin request of four pulses), once its
  // board has passed its power-on checks and shows its attract cycle (from
  // frame 600, as the linked runs' coins come).
  ASSERT_TRUE(events.until([&] { return host.frame() >= kCoinFrame; }, kPlaySeconds, &why))
      << "the host never reached its frame " << kCoinFrame << ": " << why;
  const size_t credits_before = byte_changes(host.log(), kCreditsAt).size();
  host.key(XK_5);
  EXPECT_TRUE(
      events.until([&] { return byte_changes(host.log(), kCreditsAt).size() > credits_before; }, kStepSeconds, &why))
      << "the host's coins gave no credit: " << why;
  // The joiner's credit to join with, once the host's play has come in;
  // then trigger pulls, each held and let go for three of its frames, until
  // its game is set up.
  ASSERT_TRUE(events.until([&] { return joiner.log().find(": a credit to join with") != std::string::npos; },
                           kPlaySeconds, &why))
      << "the joiner was given no credit to join with: " << why;
  const u32 credit_at = frame_of_line(joiner.log(), ": a credit to join with");
  auto joiner_plays = [&] {
    for (const auto& c : byte_changes(joiner.log(), kTopModeAt))
      if (c.first > credit_at && (c.second == 5 || c.second == 6)) return true;
    return false;
  };
  int pulls = 0;
  for (; pulls < 200 && !joiner_plays(); ++pulls) {
    for (bool down : {true, false}) {
      const u32 from = joiner.frame();
      joiner.button(down);
      ASSERT_TRUE(events.until([&] { return joiner.frame() >= from + 3 || joiner_plays(); }, kStepSeconds, &why))
          << "the joiner's frames stopped: " << why;
    }
  }
  std::printf("[WHOLE] joiner: %d trigger pulls from its frame %u\n", pulls, credit_at);
  ASSERT_TRUE(joiner_plays()) << "the joiner's trigger pulls did not start its game";
  // Both in linked play: mode 6, each holding the other's frames of play,
  // for kLinkedFrames frames of the later one.
  auto linked_since = [](const copy_run& c) {
    const auto modes = byte_changes(c.log(), kTopModeAt), peer = byte_changes(c.log(), kPeerFrameTypeAt);
    const u32 now = c.frame();
    const u32 a = modes.empty() || modes.back().second != 6 ? 0 : modes.back().first;
    const u32 b = peer.empty() || peer.back().second != 4 ? 0 : peer.back().first;
    return a && b && now > std::max(a, b) ? now - std::max(a, b) : 0u;
  };
  EXPECT_TRUE(events.until([&] { return linked_since(host) >= kLinkedFrames && linked_since(joiner) >= kLinkedFrames; },
                           kPlaySeconds, &why))
      << "the two copies did not play linked for " << kLinkedFrames << " frames: " << why;
  for (copy_run* c : {&host, &joiner}) {
    EXPECT_EQ(c->log().find("PARTNER LEFT"), std::string::npos) << c->name();
    EXPECT_EQ(c->log().find("CONNECTION LOST"), std::string::npos) << c->name();
  }
  host.stop();
  joiner.stop();
  EXPECT_TRUE(events.until([&] { return host.exit_code() >= 0 && joiner.exit_code() >= 0; }, kStepSeconds, &why, true))
      << "the copies did not end on their stop signals: " << why;
  ASSERT_GE(host.exit_code(), 0) << "the host did not end on its stop signal";
  ASSERT_GE(joiner.exit_code(), 0) << "the joiner did not end on its stop signal";

  // What both copies left: clean runs, linked as the linked runs check it.
  whole_run r[2];
  copy_run* copies[2] = {&host, &joiner};
  for (int i = 0; i < 2; ++i) {
    r[i].dir = copies[i]->dir();
    read_run(r[i]);
    r[i].code = copies[i]->exit_code();
    expect_clean(r[i]);
    const std::string console = slurp(r[i].dir + "/stdout.txt");
    EXPECT_EQ(console.find("CANNOT HOST"), std::string::npos) << copies[i]->name() << ": " << console;
    EXPECT_NE(r[i].log.find("[LINK] K3J6 link CONNECTED"), std::string::npos) << copies[i]->name();
    EXPECT_EQ(lines_with(r[i].log, ": session in slot"), 1) << copies[i]->name();
  }
  // The joiner joined the host at its address, found or typed.
  EXPECT_EQ(lines_with(r[1].log, "[NET] joined " + std::string(kHostAddress) + ":27750 as slot "), 1) << r[1].log;
  constexpr u32 kLinkMode = 0x802F3FD0u, kSide = 0x802F3FD4u;
  constexpr u32 kPeerStamp = 0x802CEFE8u, kOwnStamp = 0x802CEFECu, kPeerSide = 0x802CEFF4u;
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(r[i].word(kPeerStamp), r[1 - i].word(kOwnStamp)) << copies[i]->name();
    EXPECT_EQ(r[i].word(kPeerSide), r[1 - i].word(kSide)) << copies[i]->name();
    EXPECT_TRUE(entered(r[i], 0x800B2B10u)) << copies[i]->name();  // writes its set-up message
    EXPECT_TRUE(entered(r[i], 0x800B307Cu)) << copies[i]->name();  // decodes the other's
    EXPECT_TRUE(entered(r[i], 0x80020088u)) << copies[i]->name();  // the first linked-play screen
    EXPECT_EQ(r[i].sword(kTopMode), 6) << copies[i]->name();
    EXPECT_EQ(r[i].sword(kLinkMode), 2) << copies[i]->name();
  }
  EXPECT_NE(r[0].word(kSide), r[1].word(kSide));
  // The joiner's credit came with the host's first frame of play, and its
  // game was set up after it.
  const u32 host_play_in = first_frame_of(byte_changes(r[1].log, kPeerFrameTypeAt), 4);
  EXPECT_NE(host_play_in, 0u);
  EXPECT_EQ(credit_at, host_play_in);
  // The name service was asked and never answered.
  int queries = 0;
  for (const auto& [from, n] : stage.names.queries()) {
    std::printf("[WHOLE] the silent name server: %d queries from %s\n", n, from.c_str());
    queries += n;
  }
  EXPECT_GT(queries, 0) << "no copy asked the name service";
  std::printf("[WHOLE] host's run %u frames, joiner's %u\n", r[0].frames(), r[1].frames());
}

TEST(WholeLinkByMenus, TheJoinerJoinsTheHostFoundOnItsNetwork) { run_linked_by_menus(join_by::found); }

TEST(WholeLinkByMenus, TheJoinerTypesTheHostsAddressAndJoins) { run_linked_by_menus(join_by::typed); }

}  // namespace
