// Pause state and the menu hooks of the online layer. Every open and close
// forgets held triggers, armed buttons and keyboard steps, so that nothing
// pressed in the menu reaches the game or the other way round.
#include "vr/pause.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "ui/menu.h"
#include "vr/front_end_internal.h"

namespace {

void pause_reset() {
  fe.tracer.active = 0;
  std::memset(fe.fire_triggers, 0, sizeof fe.fire_triggers);
  fe.fire_output_down = fe.shot_needs_release = fe.shot_pending = 0;
  std::memset(fe.menu_trigger_armed, 0, sizeof fe.menu_trigger_armed);
  std::memset(fe.menu_grip_armed, 0, sizeof fe.menu_grip_armed);
  fe.menu_trigger_held = 0;
  fe.kb_tab = fe.kb_nav_y = fe.kb_nav_x = 0;
  fe.kb_back = fe.kb_select = 0;
  fe.game_deadline = 0;
  fe_apply_volume();
  fe_inputs_neutral();
}

// The menu's log (VDL_MENU_LOG) says when the menu closes.
void log_closed(bool was_open) {
  if (was_open && !fe.paused && qmenu_log_on()) vdl_log("[MENU] closed\n");
}

// The test script's tab: a decimal number taken mod 5 with the sign of the
// number (a negative tab keeps the menu's choice); -1 without a number.
int test_tab(const char* argument) {
  if (!argument) return -1;
  errno = 0;
  long v = std::strtol(argument, nullptr, 10);
  if (errno == ERANGE) v = v < 0 ? LONG_MIN : LONG_MAX;
  return int(v % 5);
}

}  // namespace

void set_paused(int open, int tab) {
  if (open && (tab >= 0 || !fe.paused)) {
    qmenu_open(tab);
    if (!fe.paused) fe.menu_placed = 0;
  }
  const bool was_open = fe.paused != 0;
  fe.paused = open ? 1 : 0;
  pause_reset();
  log_closed(was_open);
}

void fe_resume() {
  const bool was_open = fe.paused != 0;
  fe.paused = 0;
  pause_reset();
  log_closed(was_open);
}

void qhost_online_menu(bool open) {
  const bool online_tab = fe.paused && qmenu_tab() == 4;
  if (open) {
    if (!online_tab) set_paused(1, 4);
  } else if (online_tab) {
    fe_resume();
  }
}

bool qhost_online_menu_open() { return fe.paused && qmenu_tab() == 4; }

void qhost_test(const char* action, const char* argument) {
  if (!action) action = "";
  if (!std::strcmp(action, "menu")) {
    set_paused(1, test_tab(argument));
  } else if (!std::strcmp(action, "resume")) {
    fe_resume();
  } else if (!std::strcmp(action, "restartgame")) {
    fe_svc.online_restart_game();
    fe_resume();
  } else if (!std::strcmp(action, "restartapp")) {
    vdl_log("[OPTIONS] restart app\n");
    fe_svc.online_leave();
    fe.restart_app = 1;
    fe.quit = 1;
  } else if (!std::strcmp(action, "skip")) {
    fe.skip_test = 1;
  } else {
    vdl_log("[TEST] unknown action %s\n", action);
  }
}
