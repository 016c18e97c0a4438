// A stand-in menu host and online layer for the menu tests: settings kept in
// an array with the host's clamping, and every call recorded as a line.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "online/online_menu.h"
#include "ui/menu.h"
#include "ui/menu_internal.h"

namespace menu_test {

// Gives each test a menu whose host and online layer are plain variables it can set and inspect.
// Requests from the menu reach the host functions and the ops table, which answer from these
// variables and append a line to the call list. The test class resets all of it, then feeds one
// input per frame to the menu and moves a clock it owns. Because the variables are shared by the
// whole test program, a test must go through SetUp before relying on them.
inline std::vector<std::string> calls;
inline int values[14];
inline online_view view;
inline std::vector<online_game> games;
inline std::string server_error;

inline void record(const char* fmt, int a = 0) {
  char b[128];
  std::snprintf(b, sizeof b, fmt, a);
  calls.push_back(b);
}
inline void record_text(const char* what, const char* text) { calls.push_back(std::string(what) + " " + text); }

inline int clampi(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

inline int host_get(int item) { return item >= 0 && item < 14 ? values[item] : 0; }
inline void host_set(int item, int value) {
  // An unchanged value leaves no line in the call list. The comparison comes before the clamping,
  // so asking for 420 on item 7 while it holds 400 still records "set 7 400".
  if (item < 0 || item > 13 || values[item] == value) return;
  // The two tables are indexed by item and must stay as long as the values array. Item 3 runs from
  // -200 to 200, so a request for 300 stores 200 and records "set 3 200".
  static const int lo[14] = {0, 0, -60, -200, -200, 0, 0, 25, 0, 0, 0, 0, 0, 0};
  static const int hi[14] = {1, 2, 60, 200, 200, 1, 1, 400, 100, 5, 1, 100, 200, 1};
  values[item] = clampi(value, lo[item], hi[item]);
  char b[64];
  std::snprintf(b, sizeof b, "set %d %d", item, values[item]);
  calls.push_back(b);
}
inline void host_action(int n) { record("action %d", n); }

inline qmenu_host make_host() {
  // The braces zero every field first, so a test sees zero in whatever is not set below and
  // changes only the fields its scene needs.
  qmenu_host h{};
  h.menu_get = host_get;
  h.menu_set = host_set;
  h.menu_action = host_action;
  h.boot_side = 0;
  h.boot_resolution = 0;
  h.eye_width = 1832;
  h.eye_height = 1920;
  h.options_saved = 1;
  h.talk_key = "STICK CLICK";
  return h;
}

inline void default_values() {
  static const int d[14] = {1, 0, 0, 0, 0, 0, 0, 100, 0, 0, 0, 100, 100, 0};
  // The copy size comes from the destination, so the table above needs exactly as many entries as
  // the array.
  std::memcpy(values, d, sizeof values);
}

inline void default_view() {
  // Zeroing has to come first, since it also wipes the text fields; it leaves every field not set
  // below at zero, among them the link and voice flags that the online tests switch on.
  std::memset(&view, 0, sizeof view);
  view.side = 1;
  view.own_side = 1;
  std::strcpy(view.name, "PLAYER");
  std::strcpy(view.server, "lobby.example.org");
  std::strcpy(view.partner, "PARTNER");
  view.ping = -1;
  view.partner_volume = 100;
  std::strcpy(view.join_addr, "192.168.1.20");
}

// The entries are matched to the members of menu_online_ops by position, so a new or moved member
// needs its lambda at the same place here. The lambdas capture nothing, which lets them convert to
// plain function pointers; that is why the state they use lives at namespace scope.
inline const menu_online_ops ops = {
    [](online_view* v) { *v = view; },
    [](online_game* rows, int max) {
      int n = 0;
      for (const online_game& g : games) {
        // Stops at the caller's limit or at 40 rows, whichever is smaller, and returns the number
        // copied.
        if (n >= max || n >= 40) break;
        rows[n++] = g;
      }
      return n;
    },
    [](int) {},
    [](int open) { record("browse %d", open); },
    [] { record("refresh"); },
    [](int row) { record("join_game %d", row); },
    [] { record("host_room"); },
    [] { record("quick"); },
    [] { record("host_lan"); },
    [](const char* code) { record_text("join_code", code); },
    [] { record("join_ip"); },
    [] { record("rejoin"); },
    [] { record("leave"); },
    [](const char* t) { record_text("set_name", t); },
    [](const char* t) {
      record_text("set_join_ip", t);
      return true;
    },
    [](const char* t) -> const char* {
      record_text("set_server", t);
      // Null means the address was accepted. Otherwise the pointer refers to the text inside
      // server_error, so it holds only until that string is changed.
      return server_error.empty() ? nullptr : server_error.c_str();
    },
    [] { return "lobby.default.example:27750"; },
    [](int on) { record("set_join_credit %d", on); },
    [](int on) { record("set_voice %d", on); },
    [](int on) { record("set_push_to_talk %d", on); },
    [] { record("toggle_mute"); },
    [](int p) { record("set_volume %d", p); },
};

inline online_game game(const char* name, const char* text, int players, int max, int status, bool local = false) {
  online_game g{};
  std::snprintf(g.name, sizeof g.name, "%s", name);
  std::snprintf(g.text, sizeof g.text, "%s", text);
  g.players = players;
  g.max_players = max;
  g.status = status;
  g.local = local;
  return g;
}

// Drives the menu frame by frame, with time advancing 1/72 s a frame.
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    menu_reset();
    menu_set_online_ops(&ops);
    calls.clear();
    games.clear();
    server_error.clear();
    default_values();
    default_view();
    host = make_host();
    now = 10.0;
    // Opening comes last, when the ops, the settings and the view already hold their defaults.
    qmenu_open(0);
  }
  void TearDown() override { menu_set_online_ops(nullptr); }

  qmenu_input idle() const {
    qmenu_input in{};
    in.time = now;
    return in;
  }
  int frame(qmenu_input in) {
    // The time is stamped here, so a test can build one input and pass it to many frames. The
    // clock moves after the update, which makes the first frame run at exactly 10.0.
    in.time = now;
    const int r = qmenu_update(&host, &in);
    now += 1.0 / 72;
    return r;
  }
  int frame() { return frame(idle()); }
  // The pointer at (x, y), with the trigger as given.
  int point(float x, float y, bool press = false, bool release = false, bool held = false) {
    qmenu_input in = idle();
    in.ptr_valid = 1;
    in.ptr_x = x;
    in.ptr_y = y;
    in.trig_pressed = press;
    in.trig_released = release;
    // A press counts as held in the same frame, even when the caller passes only press.
    in.trig_held = held || press;
    return frame(in);
  }
  // Rests the pointer at the centre of a widget until it is picked, then
  // presses and releases the trigger there.
  void click(int id) {
    const menu_hit* h = find(id);
    // A failed assertion returns from click only; the test that called it carries on.
    ASSERT_NE(h, nullptr) << "no widget " << id;
    const float x = float(h->x) + float(h->w) / 2, y = float(h->y) + float(h->h) / 2;
    // With the press and the release a click takes six frames, so it moves the clock on by 6/72 s,
    // about 0.083 s.
    for (int i = 0; i < 4; ++i) point(x, y);
    point(x, y, true, false, true);
    point(x, y, false, true, false);
  }
  qmenu_input key(int dx, int dy, bool select = false, bool back = false, int tab = 0) const {
    qmenu_input in = idle();
    in.key_dx = dx;
    in.key_dy = dy;
    in.select = select;
    in.back = back;
    in.tab_step = tab;
    return in;
  }
  static const menu_hit* find(int id) {
    // Searches from the end, so the entry added last wins when an id occurs twice. The pointer
    // refers into the menu's own list.
    for (int i = M.nhits - 1; i >= 0; --i)
      if (M.hits[i].id == id) return &M.hits[i];
    return nullptr;
  }
  static bool focusable(int id) {
    for (int i = 0; i < M.nfoci; ++i)
      if (M.foci[i].id == id) return true;
    return false;
  }
  static std::vector<std::string> take_calls() {
    // Copies and then empties the list, so the next check sees only calls made after this one.
    std::vector<std::string> c = calls;
    calls.clear();
    return c;
  }

  qmenu_host host;
  double now;
};

}  // namespace menu_test
