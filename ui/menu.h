// The in-headset menu: an immediate-mode panel of tabs, settings rows, the
// ONLINE pages and dialogs, drawn in software on a 1120 x 728 canvas. The
// front end feeds it one input record a frame and asks it to redraw; the menu
// reads and changes settings only through the front end's menu host.
#pragma once
#include "core/types.h"

constexpr int QMENU_W = 1120, QMENU_H = 728;

// The front end's record through which the menu reads and changes settings.
// The status fields are refreshed by the front end before every
// qmenu_update and qmenu_render call.
struct qmenu_host {
  int (*menu_get)(int item);              // host items 0-13
  void (*menu_set)(int item, int value);  // changes, applies, saves, logs
  void (*menu_action)(int n);             // 0 resume, 1 restart game, 2 recenter, 3 restart app
  s32 boot_side;                          // player side the application started with, minus 1
  s32 boot_resolution;                    // resolution preset it started with (0-5)
  s32 eye_width;                          // eye size the headset runs at (0 without one)
  s32 eye_height;
  u8 preset_not_applied;  // the boot preset could not be applied
  u8 options_saved;       // result of the last options save
  const char* talk_key;   // push-to-talk key label
  u8 desktop;             // desktop mode: the hints name the keys and the mouse
};

// One frame of input, filled by the front end.
struct qmenu_input {
  u8 ptr_valid;        // the aim ray hits the panel
  float ptr_x, ptr_y;  // canvas pixels
  u8 trig_pressed, trig_released, trig_held;
  float stick_x, stick_y;  // -1..1, up positive
  s32 key_dx, key_dy;      // key steps: right +1, up +1
  u8 select, back;
  s32 tab_step;  // -1 left, +1 right
  double time;   // seconds
};

// The menu opens on this tab (0-4; other values keep the current one).
void qmenu_open(int tab);
int qmenu_tab();
// The smoothed pointer, when it is on the panel.
bool qmenu_pointer(float* x, float* y);
bool qmenu_modal();
// The per-frame step; returns the widget under the pointer (0 none).
int qmenu_update(qmenu_host* host, const qmenu_input* in);
// Redraws into the 1120 x 728 RGBA buffer what changed since the last call;
// false when nothing did. rect receives {x, y, w, h} of the changed part.
bool qmenu_render(qmenu_host* host, u32* pixels, double time, int rect[4]);
// The menu's log for tests that drive it by its keys (VDL_MENU_LOG set):
// "[MENU] tab T screen S modal M focus F field 'TEXT'" at every change of
// the page, the dialog, the focused widget or a keyboard's text, and "[MENU] shows: TEXT | TEXT ..." with
// the texts of every redraw whose texts differ from the last one logged.
bool qmenu_log_on();
