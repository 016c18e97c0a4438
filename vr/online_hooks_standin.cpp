// Stand-in for the front end's side of the online session until the front
// end is built: the menu is a flag and a tab, and the test hook's actions
// change only that state (a restart of the program or a skip of the start-up
// is noted, not carried out).
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "online/online_menu.h"
#include "online/session.h"
#include "vr/front_end.h"

namespace {

enum { TAB_ONLINE = 4 };
bool menu_open;
int menu_tab;
int last_tab;
bool restart_asked;
bool skip_asked;

void close_menu() {
  menu_open = false;
  last_tab = menu_tab;
}

}  // namespace

u8 qhost_online_menu(bool open) {
  if (open) {
    if (menu_open && menu_tab == TAB_ONLINE) return 0;
    menu_open = true;
    menu_tab = TAB_ONLINE;
    return 1;
  }
  if (!menu_open || menu_tab != TAB_ONLINE) return 0;
  close_menu();
  return 1;
}

bool qhost_online_menu_open() { return menu_open && menu_tab == TAB_ONLINE; }

void qhost_test(const char* name, const char* value) {
  if (std::strcmp(name, "menu") == 0) {
    menu_open = true;
    menu_tab = value ? ((std::atoi(value) % 5) + 5) % 5 : last_tab;
  } else if (std::strcmp(name, "resume") == 0) {
    if (menu_open) close_menu();
  } else if (std::strcmp(name, "restartgame") == 0) {
    vdl_online_restart_game();
    if (menu_open) close_menu();
  } else if (std::strcmp(name, "restartapp") == 0) {
    vdl_log("[OPTIONS] restart app\n");
    vdl_online_leave();
    restart_asked = true;
  } else if (std::strcmp(name, "skip") == 0) {
    skip_asked = true;
  } else {
    vdl_log("[TEST] unknown action %s\n", name);
  }
}
