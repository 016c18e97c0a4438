// State shared by the front end's modules (input word, controllers, pause,
// start-up skip, recoil, menu host, frame loop), and the neighbours they call.
// Everything here runs on the main thread.
#pragma once
#include "core/types.h"
#include "ui/options.h"

struct online_view;

// One sampled controller button: the last sample was valid, the button was down.
struct fe_button {
  u8 valid;
  u8 down;
};

// The tracer line of the last shot.
struct fe_tracer {
  float from[3];
  float to[3];
  u64 time;  // milliseconds
  u8 active;
};

struct front_end_state {
  // Mode and session (frame loop, events, start-up).
  u8 desktop;         // no headset: the desktop window is the display
  u8 running;         // the headset session has begun and not ended
  u8 focused;         // the headset session (or the desktop window) has input focus
  u8 paused;          // the pause menu is open
  u8 quit;            // the frame loop ends at its next pass
  u8 restart_app;     // start a new copy of the program after the teardown
  u8 replay_input;    // recorded or scripted inputs drive the game: never write the input word
  s64 game_deadline;  // headset time (ns) at which the next emulated frame is due; 0 none

  // Game input state, turned into the input word once per emulated frame.
  float trigger;  // 0 or 1: the weapon hand's trigger is held after a pull
  float pedal;    // 0..1: out of cover
  s32 coin_frames;
  u8 shot_pending;
  u8 shot_needs_release;
  u8 fire_output_down;
  u8 aim_valid;
  float nx, ny;  // aim point on the picture, 0..1 from the left and the top

  // Controllers.
  fe_button pause_button, pitch_reset_button, hand_button, coin_button, recenter_button, laser_button, cover_button;
  u8 fire_triggers[2][2];  // per hand {armed, fired}
  u8 menu_trigger_armed[2];
  u8 menu_grip_armed[2];
  u8 menu_trigger_held;
  u32 active_weapon_hand;  // 0 left, 1 right
  u8 gun_tracked;
  float gun_position[3];
  float gun_rotation[4];  // quaternion x, y, z, w
  float gun_origin[3];    // the muzzle
  float gun_hit[3];       // where the aim ray ends
  qcover cover;
  u8 cover_calibration_pending;  // 1 once the upright height was taken

  // Headset frame and menu placement.
  u8 recenter_requested;
  u8 menu_placed;

  // Keyboard steps for the menu (desktop window).
  s32 kb_tab, kb_nav_x, kb_nav_y;
  u8 kb_back, kb_select;

  // Start-up skip.
  u8 skipping;
  u8 skip_test;
  s32 skip_left;
  u64 skip_started;  // performance counter
  u64 skip_until;    // performance counter

  // Recoil and tracer.
  u16 out_previous;
  u64 recoil_started;  // milliseconds; 0 none
  fe_tracer tracer;

  // Options.
  qoptions options;
  u8 options_saved;  // result of the last save
  s32 boot_player_side;
  s32 boot_resolution;
  s32 active_w, active_h;  // eye size in use; 0 without a headset
};
extern front_end_state fe;

// Back to the state at program start (everything 0, options at their
// defaults, the last save counted as good).
void fe_state_reset();

// The neighbours the front end calls, through one table so that tests can
// stand in for them. Filled with the real functions at start.
struct fe_services {
  // Online session layer.
  bool (*online_session)();
  int (*online_startup_left)();
  void (*online_startup_skipping)();
  void (*online_set_startup_skip)(bool on);
  void (*online_restart_game)();
  void (*online_leave)();
  void (*online_set_volume)(int percent);
  void (*online_get_view)(online_view* view);
  // Sound output and board renderer.
  void (*audio_volume)(int percent);
  void (*gl_set_filter)(int on);
  // Headset layer.
  void (*haptic_pulse)(u32 hand);
  void (*haptic_vibrate)(u32 hand, float amplitude, s64 duration_ns);
  void (*haptic_stop)(u32 hand);
  void (*set_performance)(int boost);
  // Clocks: performance counter and its frequency, milliseconds.
  u64 (*counter)();
  u64 (*frequency)();
  u64 (*ticks_ms)();
};
extern fe_services fe_svc;
// The table with the real functions.
fe_services fe_services_default();

// The options file the front end saves after every change.
#define FE_OPTIONS_FILE "quest-options.cfg"

// The game volume when it may be heard, else 0: heard while focused (or in
// desktop mode), not skipping the start-up, and not paused unless linked.
void fe_apply_volume();
// Neutral game inputs: no trigger, pedal or pending shot; the input word 0
// unless inputs are replayed or scripted. The gun coordinates stay.
void fe_inputs_neutral();
// 1 when the frame step gives the game its inputs: a replay ("VDL_REPLAY") or
// scripted inputs ("VDL_PRESS", which also carries the scripted aim). The
// front end then leaves the input word and the gun position alone, or it
// would overwrite them after the frame step set them.
u8 fe_inputs_given();
