// The online session as the rest of the program sees it: what the settings,
// toasts and start-up use (the partner episode, the network client hand-over),
// and what the VR front end calls between and around emulated frames
// (service, pacing, restarts, the start-up skip and the talk key). All run on
// the main thread; before the online layer's start-up they do nothing or
// return their neutral value.
#pragma once
#include "core/types.h"

// A partner episode is on.
bool online_episode();
// Hands the game's descriptor, the player name and the lobby server to the
// network client.
void online_net_start(const char* name, const char* server);
// The network client's session has ended.
void session_end();

// The machine is online in any way (also while discovering LAN hosts).
bool vdl_online_busy();
// A network session is active or a partner episode is on: the game counts
// as linked (it keeps running while the menu is open).
bool vdl_online_session();

// Between emulated frames: keeps the network alive and runs the session's
// ticks; acts at most every 30 ms and only while no frame ran meanwhile.
void vdl_online_service();
// May the next emulated frame run now. While it says no, the front end
// sleeps 1 ms and asks again; a refusal lasts at most 1000 ms.
bool vdl_online_may_advance();
// The lead limit of the pacing: frames this machine may run ahead of its
// partner ("VDL_NET_LEAD", else from the measured network delay); 1000 or
// more means it never waits.
int vdl_online_lead_limit();

// The menu's RESTART GAME: restarts the arcade program and pays the credits
// back afterwards.
void vdl_online_restart_game();
// The front end's skip-start-up option.
void vdl_online_set_startup_skip(bool on);
// Frames of the skippable start-up left (0 when it cannot be skipped).
int vdl_online_startup_left();
// The front end has begun skipping the start-up.
void vdl_online_startup_skipping();
// Push-to-talk is in use (the front end shows and reads its talk key).
bool vdl_online_push_to_talk();
void vdl_online_talk_key(bool held);
