// The two motion controllers once per headset frame: the action states read
// from the runtime become the pause toggle, coin and recentering requests,
// the aiming-aid mode, the cover pedal, the weapon hand, the trigger and a
// pending shot, the gun pose and the aim point; while the pause menu is open
// the same readings drive the menu instead.
#pragma once
#include "core/types.h"

// One boolean action read: ok = the read succeeded.
struct ci_button {
  u8 ok;
  u8 active;
  u8 down;
};
// One float action read; last_change is the runtime's time of the last
// change (ns).
struct ci_value {
  u8 ok;
  u8 active;
  float value;
  s64 last_change;
};
// One hand's aim pose in the LOCAL space; ok = the pose action was active and
// the space was located with valid orientation and position.
struct ci_pose {
  u8 ok;
  float orientation[4];  // x, y, z, w
  float position[3];     // metres
};

// Everything the step reads in one headset frame, as plain values.
struct ci_frame {
  u8 synced;                     // the action set was synchronised
  ci_button pause;               // left menu button
  ci_button stick_left;          // left stick click (gun angle reset)
  ci_button stick_right;         // right stick click (weapon hand)
  ci_button lower[2], upper[2];  // face buttons per hand (0 left, 1 right)
  ci_value trigger[2], grip[2];
  ci_pose aim[2];
  u8 head_tracked;         // the views' position is tracked and the frame is rendered
  float head_height;       // mean eye height, metres (LOCAL space)
  u8 key_v;                // the V key is held on the keyboard
  float stick_x, stick_y;  // the menu's navigation stick
  double time;             // predicted display time, seconds
};

// The whole controller step on one frame's readings: writes the front end's
// input state (and drives the menu while paused).
void controller_step(const ci_frame* in);

// Reads the actions at display time t into a frame record (silent on failing
// state reads); head_tracked and head_height come from the located views.
void controller_read(ci_frame* out, s64 t, u8 head_tracked, float head_height);
