// What the settings, toasts and start-up use of the online session (the
// session state, the network client hand-over and the room codes).
#pragma once

// A partner episode is on.
bool online_episode();
// Hands the player name and the lobby server to the network client.
void online_net_start(const char* name, const char* server);
// True for exactly 4 characters from the room-code alphabet.
bool vdl_room_code_valid(const char* code);
// The network client's session has ended.
void session_end();
