// Stand-in for the online layer's menu services until the online layer is
// built: the layer is never initialised, so the view shows no session and
// every action does nothing.
#include <cstring>

#include "online/online_menu.h"

void vdl_online_get_view(online_view* view) {
  std::memset(view, 0, sizeof *view);
  view->side = 1;
  view->own_side = 1;
  std::strcpy(view->name, "PLAYER");
  std::strcpy(view->partner, "PARTNER");
  view->ping = -1;
  view->partner_volume = 100;
}
int vdl_online_games(online_game*, int) { return 0; }
void vdl_online_menu_shown(int) {}
void vdl_online_browse(int) {}
void vdl_online_refresh() {}
void vdl_online_join_game(int) {}
void vdl_online_host_room() {}
void vdl_online_quick() {}
void vdl_online_host_lan() {}
void vdl_online_join_code(const char*) {}
void vdl_online_join_ip() {}
void vdl_online_rejoin() {}
void vdl_online_leave() {}
void vdl_online_set_name(const char*) {}
void vdl_online_set_join_ip(const char*) {}
const char* vdl_online_set_server(const char*) { return "Online play is not available in this build"; }
const char* vdl_online_default_server() { return ""; }
void vdl_online_set_join_credit(int) {}
void vdl_online_set_voice(int) {}
void vdl_online_set_push_to_talk(int) {}
void vdl_online_toggle_mute() {}
void vdl_online_set_volume(int) {}
