// Stand-in for the online session until it is built: no session runs, so
// the start is never held, no coin is injected, no partner episode is on,
// the network client is not started and the client's session end changes
// nothing. The room-code check is the real rule.
#include <cstring>

#include "online/link.h"
#include "online/online_settings.h"
#include "online/session.h"

int vdl_link_hold_start() { return 0; }
int vdl_link_coin_inject() { return 0; }
void vdl_online_frame() {}
bool online_episode() { return false; }
void online_net_start(const char*, const char*) {}
void session_end() {}

bool vdl_room_code_valid(const char* code) {
  static const char alphabet[] = "ACDEFGHJKLMNPQRTUVWXY34679";
  if (!code || std::strlen(code) != 4) return false;
  for (int i = 0; i < 4; ++i)
    if (!std::strchr(alphabet, code[i])) return false;
  return true;
}
