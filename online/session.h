// What the settings, toasts and start-up use of the online session (the
// session state and the network client hand-over).
#pragma once

// A partner episode is on.
bool online_episode();
// Hands the player name and the lobby server to the network client.
void online_net_start(const char* name, const char* server);
// The network client's session has ended.
void session_end();
