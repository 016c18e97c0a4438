// The menu's host record: the getter, setter and action callbacks through
// which the in-headset menu reads and changes the front end's settings.
#pragma once
#include "core/types.h"
#include "ui/menu.h"

extern qmenu_host menu_host;

// Setting items 0-13 (any other item reads 0).
int menu_get(int item);
// Changes, applies, saves "quest-options.cfg" and logs a setting; an equal
// value does nothing.
void menu_set(int item, int value);
// 0 resume, 1 restart game, 2 recenter, 3 restart app.
void menu_action(int n);
// Writes the record's status fields (before every menu update and draw).
void menu_host_status();
// Saves the options file; keeps and returns the result.
u8 fe_save_options();
