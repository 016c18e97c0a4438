// A game's start in the desktop window on the demonstration set, driven as
// the README tells a player: the 5 key for coins and the left mouse button
// for the trigger, sent to the program's window on a private X server (in
// a network of the run's own), and what each screen then does: SELECT GAME
// MODE left alone restarts the arcade with the coins kept, a pull brings it
// back, and only a shot at its lower part starts the game. A run without
// window given the same coins starts the game by itself.
#include <gtest/gtest.h>
#include <signal.h>

#include <functional>
// After the test library, whose names Xlib's macros would rename; the link
// pair's header takes those macros away again.
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "core/testing/link_pair.h"

namespace {

using namespace link_pair;

constexpr const char* kTitle = "Vandrel II VR";
constexpr u32 kFrameLimit = 4000;  // the window run's end, should an awaited screen never come
// The bytes whose changes the window run's log notes frame by frame: the
// main loop's pass count (low byte: it moves every frame), the top-level
// mode, SELECT GAME MODE's flag (1 while it shows, 2 once chosen) and the
// bookkeeping's coin count.
constexpr u32 kPassAt = 0x2CED13u, kTopModeAt = 0x2CED8Fu, kChoiceAt = 0x2F3930u, kBookCoinsAt = 0x2F3D27u;
constexpr u32 kModeOpening = 11, kModeRestart = 64, kModeSetUp = 5, kModePlay = 6;
// Where the pointer stands, as a fraction of the window's height: the
// choice's lower part (picture rows 284-376 of 480 choose single play) and
// a point above it.
constexpr double kLowerPart = 0.69, kUpperPart = 0.3;
constexpr int kWindowWidth = 320, kWindowHeight = 240;  // nothing looks at the picture

int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The last frame the log has noted (0 before the first).
u32 last_frame(const std::string& log) {
  const size_t at = log.rfind("[RAM] frame ");
  return at == std::string::npos ? 0 : u32(std::strtoul(log.c_str() + at + 12, nullptr, 10));
}

// The frames at which the recording's inputs set `bits` (rising edges).
std::vector<u32> rises(const std::string& recording, u32 bits) {
  std::vector<u32> frames;
  std::istringstream in(recording);
  std::string line;
  u32 before = 0;
  while (std::getline(in, line)) {
    unsigned frame = 0, inputs = 0;
    if (std::sscanf(line.c_str(), "F %u %x", &frame, &inputs) != 2) continue;
    if ((inputs & bits) && !(before & bits)) frames.push_back(frame);
    before = inputs;
  }
  return frames;
}

// A fresh set, the program as a player starts it and its gun models in a
// new folder (kept should the test fail); "" when one cannot be made.
std::string program_folder() {
  std::string dir = std::string(copies_folder()) + "/vdl-whole-start-XXXXXX";
  if (!mkdtemp(dir.data())) return "";
  run_folders::keep_until_passed(dir);
  const std::string exe = VDL_EXE;
  if (shell_run(std::string(VDL_DEMO_SET) + " " + dir + " >/dev/null") != 0 ||
      shell_run("cp " + exe + " " + dir + "/vdl") != 0 ||
      shell_run("cp -r " + exe.substr(0, exe.rfind('/')) + "/models " + dir + "/models") != 0)
    return "";
  return dir;
}

// The program in window mode in its folder, and its window on the test's X
// display, which the test types and clicks into.
class window_run {
 public:
  ~window_run() {
    stop();
    if (dpy_) XCloseDisplay(dpy_);
  }
  bool start(const std::string& dir) {
    dir_ = dir;
    const std::string watch =
        "VDVR_RAMWATCH=" + hex(kPassAt) + "," + hex(kTopModeAt) + "," + hex(kChoiceAt) + "," + hex(kBookCoinsAt);
    if (shell_run("cd " + dir_ +
                  " && (env -u VDL_INSTANCE -u VDL_NO_STANDIN -u VDL_MENU_TIMEOUT SDL_AUDIODRIVER=dummy " +
                  "VDVR_FAST=1 ASAN_OPTIONS=detect_leaks=0 " + watch + " ./vdl --desktop --no-dialog --frames " +
                  std::to_string(kFrameLimit) +
                  " >stdout.txt 2>stderr.txt </dev/null & echo $! >vdl.pid; wait $!; echo $? >exit.txt) "
                  ">/dev/null 2>&1 &") != 0)
      return false;
    dpy_ = XOpenDisplay(nullptr);
    if (!dpy_) return false;
    XSetErrorHandler(ignore_x_error);
    // The window, once it stands on the display.
    while (!window_ && !ended()) {
      window_ = find_window();
      if (!window_) usleep(20000);
    }
    if (!window_) return false;
    XResizeWindow(dpy_, window_, kWindowWidth, kWindowHeight);
    XFlush(dpy_);
    return true;
  }
  bool ended() const { return !slurp(dir_ + "/exit.txt").empty(); }
  std::string log() const { return slurp(dir_ + "/vdl.log"); }
  // Waits until the log shows what `seen` looks for, or the run has ended;
  // whether it was seen.
  bool wait_for(const std::function<bool(const std::string&)>& seen) const {
    for (;;) {
      const bool over = ended();
      if (seen(log())) return true;
      if (over) return false;
      usleep(20000);
    }
  }
  bool wait_frames(u32 n) const {
    const u32 from = last_frame(log());
    return wait_for([&](const std::string& l) { return last_frame(l) >= from + n; });
  }
  // The 5 key pressed and let go.
  void coin_key() {
    focus();
    send_key(KeyPress);
    send_key(KeyRelease);
  }
  // The left button held for a few frames with the pointer at the middle of
  // the window's width and `height` of its height: the front end reads the
  // button once a frame.
  bool pull_at(double height) {
    focus();
    XWindowAttributes a{};
    if (!XGetWindowAttributes(dpy_, window_, &a)) return false;
    const int x = a.width / 2, y = int(a.height * height);
    XWarpPointer(dpy_, 0, window_, 0, 0, 0, 0, x, y);
    send_button(ButtonPress, x, y, 0);
    const bool ran = wait_frames(3);
    send_button(ButtonRelease, x, y, Button1Mask);
    return ran;
  }
  // Ends the run as a stop signal does, and waits for its end.
  void stop() {
    if (dir_.empty() || ended()) return;
    const long pid = std::strtol(slurp(dir_ + "/vdl.pid").c_str(), nullptr, 10);
    if (pid > 0) kill(pid_t(pid), SIGTERM);
    wait_for([](const std::string&) { return false; });
  }

 private:
  static std::string hex(u32 v) {
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
  }
  Window find_window() {
    Window root = DefaultRootWindow(dpy_), parent = 0, *children = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(dpy_, root, &root, &parent, &children, &n)) n = 0;
    for (unsigned i = 0; i < n && !found; ++i) {
      XTextProperty name{};
      XWindowAttributes a{};
      if (XGetWMName(dpy_, children[i], &name) && name.value) {
        if (name.nitems == std::strlen(kTitle) && std::memcmp(name.value, kTitle, name.nitems) == 0 &&
            XGetWindowAttributes(dpy_, children[i], &a) && a.map_state == IsViewable)
          found = children[i];
        XFree(name.value);
      }
    }
    if (children) XFree(children);
    return found;
  }
  // The keyboard's focus on the window (no window manager gives it).
  void focus() {
    XSetInputFocus(dpy_, window_, RevertToParent, CurrentTime);
    XSync(dpy_, 0);
  }
  void send_key(int type) {
    XEvent e{};
    e.xkey.type = type;
    e.xkey.display = dpy_;
    e.xkey.window = window_;
    e.xkey.root = DefaultRootWindow(dpy_);
    e.xkey.keycode = XKeysymToKeycode(dpy_, XK_5);
    e.xkey.same_screen = 1;
    XSendEvent(dpy_, window_, 1, NoEventMask, &e);
    XSync(dpy_, 0);
  }
  void send_button(int type, int x, int y, unsigned state) {
    XEvent e{};
    e.xbutton.type = type;
    e.xbutton.display = dpy_;
    e.xbutton.window = window_;
    e.xbutton.root = DefaultRootWindow(dpy_);
    e.xbutton.x = x;
    e.xbutton.y = y;
    e.xbutton.state = state;
    e.xbutton.button = Button1;
    e.xbutton.same_screen = 1;
    XSendEvent(dpy_, window_, 1, NoEventMask, &e);
    XSync(dpy_, 0);
  }
  std::string dir_;
  Display* dpy_ = nullptr;
  Window window_ = 0;
};

// One press of the 5 key puts in four coins; the first two bring SELECT
// GAME MODE, which shows no words on this set. Left alone, it does not
// start a game in the window: with 30 of its 900 frames left the online
// layer restarts the arcade with the coins kept and says so. A trigger pull
// pays the coins back and SELECT GAME MODE comes again; a shot above its
// lower part leaves it as it is, a shot at its lower part starts the game
// (the single-play start screen for 60 frames, the game's set-up, play).
// The same four coins in a run without window start the game with no shot:
// the screen waits out its 900 frames there.
TEST(WindowGameStart, CoinsBringSelectGameModeAndAShotAtItsLowerPartStartsTheGame) {
  x_test::XServer server;
  const std::string network = own_network();
  if (!network.empty()) GTEST_SKIP() << network << ": the window run's online layer needs a network of its own";
  if (!server.start()) GTEST_SKIP() << "no Xvfb: cannot start an X server";
  const std::string dir = program_folder();
  ASSERT_FALSE(dir.empty());
  window_run run;
  ASSERT_TRUE(run.start(dir)) << slurp(dir + "/stderr.txt");

  const auto changes = [&](u32 at) { return byte_changes(run.log(), at); };
  const auto seen_mode = [&](int mode, u32 after) {
    return [=](const std::string& l) { return next_change_to(byte_changes(l, kTopModeAt), after, mode) != 0; };
  };
  // The coins at the attract's opening.
  ASSERT_TRUE(run.wait_for(seen_mode(kModeOpening, 0))) << run.log();
  run.coin_key();
  // Left alone until SELECT GAME MODE has run out and the arcade is back
  // at its opening.
  ASSERT_TRUE(run.wait_for([](const std::string& l) { return l.find("COINS KEPT") != std::string::npos; }))
      << run.log();
  const u32 ran_out = frame_of_line(run.log(), "SELECT GAME MODE ran out");
  ASSERT_TRUE(run.wait_for(seen_mode(kModeOpening, ran_out))) << run.log();
  // A pull, then two shots at SELECT GAME MODE when it is back: above its
  // lower part, 30 frames later at it.
  ASSERT_TRUE(run.pull_at(kUpperPart));
  ASSERT_TRUE(run.wait_for([&](const std::string& l) {
    const u32 paid = frame_of_line(l, "SELECT GAME MODE again");
    return paid != 0 && next_change_to(byte_changes(l, kChoiceAt), paid, 1) != 0;
  })) << run.log();
  ASSERT_TRUE(run.pull_at(kUpperPart));
  ASSERT_TRUE(run.wait_frames(30));
  ASSERT_TRUE(run.pull_at(kLowerPart));
  ASSERT_TRUE(run.wait_for(seen_mode(kModePlay, ran_out))) << run.log();
  ASSERT_TRUE(run.wait_frames(10));
  run.stop();

  const std::string log = run.log();
  const std::string recording = slurp(dir + "/vdl_last.rec");
  // One key press: four closures of the coin switch, 12 frames apart.
  const std::vector<u32> coins = rises(recording, kCoins);
  ASSERT_EQ(coins.size(), 4u) << recording;
  for (u32 i = 1; i < 4; ++i) EXPECT_EQ(coins[i], coins[0] + 12 * i);
  // The first two coins counted bring SELECT GAME MODE the frame after the
  // second, before the other two are counted.
  const auto book = changes(kBookCoinsAt), choice = changes(kChoiceAt), mode = changes(kTopModeAt);
  const u32 second_coin = first_frame_of(book, 2), shown = first_frame_of(choice, 1);
  ASSERT_NE(second_coin, 0u) << log;
  EXPECT_EQ(shown, second_coin + 1) << log;
  EXPECT_GT(first_frame_of(book, 3), shown);
  // Left alone: the online layer steps in when 30 of the screen's 900
  // frames are left (its frame count runs one behind the log's frames), and
  // the test switch it holds restarts the arcade into its opening.
  EXPECT_EQ(ran_out, shown + 869) << log;
  EXPECT_NE(log.find("[ONLINE] COINS KEPT - PULL THE TRIGGER TO PLAY\n"), std::string::npos);
  EXPECT_EQ(next_change_to(mode, shown, kModeRestart), ran_out + 2) << log;
  EXPECT_EQ(next_change_to(mode, ran_out, kModeOpening), ran_out + 12) << log;
  // The pull at the opening pays the four coins back (the bookkeeping
  // counts them again) and SELECT GAME MODE comes again.
  const std::vector<u32> pulls = rises(recording, kTrigger);
  ASSERT_EQ(pulls.size(), 3u) << recording;
  std::printf("[WHOLE] window: coins from frame %u, SELECT GAME MODE at %u, ran out at %u, pulls at %u, %u, %u\n",
              coins[0], shown, ran_out, pulls[0], pulls[1], pulls[2]);
  // The pull is sent once the log shows the opening, and may be read in the
  // frame whose line it saw.
  EXPECT_GE(pulls[0], ran_out + 12);
  EXPECT_GE(frame_of_line(log, "4 coins paid back, SELECT GAME MODE again"), pulls[0]) << log;
  const u32 again = next_change_to(choice, pulls[0], 1);
  ASSERT_NE(again, 0u) << log;
  EXPECT_EQ(held_at(book, again + 100), 8);
  // The shot above the lower part changes nothing; the shot at it ends the
  // screen 4 frames later, and after the single-play start screen's 60
  // frames the game is set up and played. No game before.
  EXPECT_GE(pulls[1], again);
  EXPECT_EQ(first_frame_without(choice, 1, again, pulls[2] + 3), 0u) << log;
  EXPECT_EQ(next_change_to(choice, pulls[2], 2), pulls[2] + 4) << log;
  EXPECT_EQ(next_change_to(mode, pulls[2], kModeSetUp), pulls[2] + 64) << log;
  EXPECT_EQ(first_frame_of(mode, kModePlay), pulls[2] + 65) << log;

  // Without window the same coins start the game with no pull: SELECT GAME
  // MODE runs its 900 frames, the start screen its 60, and the game is in
  // play 1,000 frames after the screen came up, where the window run had
  // none.
  std::string presses;
  for (u32 f : coins) presses += press(kCoins, f, 6);
  const whole_run r = run_whole("coins alone, without window", shown + 1000, "VDL_PRESS=" + presses);
  expect_clean(r);
  EXPECT_EQ(r.word(kTopMode), kModePlay);
  EXPECT_NE(r.log.find("top-level mode 6, a game in play"), std::string::npos) << r.log;
  EXPECT_NE(held_at(mode, shown + 1000), int(kModePlay));
}

}  // namespace
