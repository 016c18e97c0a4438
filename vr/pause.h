// The pause menu and the game's pause are one state: paused while the menu is
// open. Opening and closing reset every input edge; the online layer opens
// and closes the ONLINE tab and drives the front end from its test scripts.
#pragma once

// open 1 opens (or keeps open), 0 closes; tab 0-4 selects a tab, -1 keeps
// the menu's own choice.
void set_paused(int open, int tab);
// Closes the menu: not paused, every input edge reset.
void fe_resume();
// open: shows the ONLINE tab; not open: closes the menu only when it shows
// the ONLINE tab.
void qhost_online_menu(bool open);
bool qhost_online_menu_open();
// Test-script actions: "menu" [tab], "resume", "restartgame", "restartapp",
// "skip". The argument may be null.
void qhost_test(const char* action, const char* argument);
