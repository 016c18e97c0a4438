// Stand-in for the online session until it is built: no session runs, so
// the start is never held, no coin is injected, no partner episode is on,
// the network client is not started and the client's session end changes
// nothing.
#include "online/link.h"
#include "online/online_settings.h"
#include "online/session.h"

int vdl_link_hold_start() { return 0; }
int vdl_link_coin_inject() { return 0; }
void vdl_online_frame() {}
bool online_episode() { return false; }
void online_net_start(const char*, const char*) {}
void session_end() {}
