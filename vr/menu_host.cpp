// The menu host callbacks. Every change is applied at once where it can be,
// saved with the whole options file, and logged with the save's result; a
// failed save keeps the value applied and the menu shows the failure.
#include "vr/menu_host.h"

#include <cstring>

#include "core/inputs.h"
#include "core/log.h"
#include "online/online_menu.h"
#include "vr/front_end.h"
#include "vr/front_end_internal.h"
#include "vr/pause.h"
#include "vr/scene.h"

// Connects the menu's numbered rows and buttons to the live options through one table of
// callbacks. menu_get turns an option into a row value and menu_set turns it back, so their case
// numbers and encodings must stay in step. A typical change is clamped or refused, compared with
// the stored value, written to fe.options, passed on to the running state and then saved.
// menu_action handles the buttons by resuming or by raising flags in fe, and menu_host_status
// copies the running state into the table's remaining fields.
qmenu_host menu_host = {menu_get, menu_set, menu_action, 0, 0, 0, 0, 0, 1, "STICK CLICK", 0};

namespace {

// Indexed by the stored resolution, in the same order as resolution_presets; entry 0 stands for no
// fixed size.
const char* const kResolutionLabels[6] = {"DEFAULT",     "1280 X 1344", "1680 X 1760",
                                          "2550 X 2640", "2940 X 3080", "3360 X 3520"};

int clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// The weapon hand follows the option; a switch stops the old hand's haptics
// and forgets every edge and pending shot, so that nothing fires or toggles
// from a button held during the change.
void hand_switch() {
  // 0 is the left hand and 1 the right, the reverse of left_handed.
  const u32 hand = fe.options.left_handed ? 0 : 1;
  if (hand != fe.active_weapon_hand) {
    // Must come before the assignment below, or the stop would go to the new hand and leave the
    // old one vibrating.
    if (fe.running) fe_svc.haptic_stop(fe.active_weapon_hand);
    fe.active_weapon_hand = hand;
  }
  fe_button* buttons[] = {&fe.coin_button,  &fe.recenter_button, &fe.pause_button,      &fe.laser_button,
                          &fe.cover_button, &fe.hand_button,     &fe.pitch_reset_button};
  for (fe_button* b : buttons) *b = fe_button{0, 0};
  std::memset(fe.menu_trigger_armed, 0, sizeof fe.menu_trigger_armed);
  std::memset(fe.menu_grip_armed, 0, sizeof fe.menu_grip_armed);
  fe.menu_trigger_held = 0;
  fe.kb_tab = fe.kb_nav_x = fe.kb_nav_y = 0;
  fe.kb_back = fe.kb_select = 0;
  fe.tracer.active = 0;
  std::memset(fe.fire_triggers, 0, sizeof fe.fire_triggers);
  fe.recoil_started = 0;
  // Drops the rest of a coin sequence in progress, so closures still to come are lost.
  fe.coin_frames = 0;
  fe.gun_tracked = 0;
  // Until the aim is found again, pz31_input_update reports the gun as off the picture.
  fe.aim_valid = 0;
  fe.pedal = fe.trigger = 0.0f;
  fe.fire_output_down = fe.shot_needs_release = fe.shot_pending = 0;
  // While inputs are replayed the word belongs to the recording and must not be cleared here.
  if (!fe.replay_input) vdl_inputs = 0;
}

}  // namespace

// The result stays in fe.options_saved, where the log lines and menu_host_status pick it up.
u8 fe_save_options() {
  fe.options_saved = qoptions_save(FE_OPTIONS_FILE, &fe.options) ? 1 : 0;
  return fe.options_saved;
}

int menu_get(int item) {
  const qoptions& o = fe.options;
  switch (item) {
    case 0:
      return o.left_handed ? 0 : 1;
    case 1:
      // 0 is laser, 1 tracer, 2 off: without the laser, tracer_enabled 1 gives 2 - 1 = 1 and 0
      // gives 2. The laser wins if both are set.
      return o.laser_enabled ? 0 : 2 - o.tracer_enabled;
    case 2:
      return o.gun_pitch;
    case 3:
      return o.gun_offset_y_mm;
    case 4:
      return o.gun_offset_z_mm;
    case 5:
      // Sides are stored as 1 and 2 but shown as rows 0 and 1.
      return o.player_side - 1;
    case 6:
      return o.physical_crouch;
    case 7:
      return o.world_scale;
    case 8:
      return o.view_distance;
    case 9:
      return o.resolution;
    case 10:
      return o.texture_filtering ? 0 : 1;
    case 11:
      return o.game_volume;
    case 12: {
      // The partner volume is held by the online layer, not in fe.options, so it is fetched on
      // every read.
      online_view v;
      fe_svc.online_get_view(&v);
      return v.partner_volume;
    }
    case 13:
      return o.skip_startup;
    default:
      return 0;
  }
}

void menu_set(int item, int value) {
  qoptions& o = fe.options;
  switch (item) {
    case 0: {
      const u8 left = value == 0;
      if (o.left_handed == left) return;
      o.left_handed = left;
      fe_save_options();
      // hand_switch reads left_handed from the options, so it has to run after the assignment.
      hand_switch();
      vdl_log("[OPTIONS] weapon hand %s; saved %d\n", left ? "LEFT" : "RIGHT", fe.options_saved);
      return;
    }
    case 1: {
      const u8 laser = value == 0, tracer = value == 1;
      if (o.laser_enabled == laser && o.tracer_enabled == tracer) return;
      o.laser_enabled = laser;
      o.tracer_enabled = tracer;
      fe.tracer.active = 0;
      fe_save_options();
      vdl_log("[OPTIONS] aiming %s; saved %d\n", laser ? "LASER" : tracer ? "TRACER" : "OFF", fe.options_saved);
      return;
    }
    case 2: {
      // Clamping before the comparison makes a step past the end, such as 61 while 60 is stored,
      // count as no change, so nothing is written to disk.
      const int v = clamp(value, -60, 60);
      if (o.gun_pitch == v) return;
      o.gun_pitch = v;
      fe_save_options();
      vdl_log("[OPTIONS] gun angle %+d deg; saved %d\n", v, fe.options_saved);
      return;
    }
    case 3:
    case 4: {
      const int v = clamp(value, -200, 200);
      // Both offsets share one range and one path; the reference selects which is changed.
      s32& field = item == 3 ? o.gun_offset_y_mm : o.gun_offset_z_mm;
      if (field == v) return;
      field = v;
      fe.tracer.active = 0;
      fe_save_options();
      return;
    }
    case 5: {
      if (value != 0 && value != 1) return;
      if (o.player_side == value + 1) return;
      o.player_side = value + 1;
      fe_save_options();
      // Only the stored option has changed; the running side is logged beside it.
      vdl_log("[OPTIONS] P%d selected for next app start; current P%d\n", value + 1, qvdl_cabinet_side);
      return;
    }
    case 6: {
      const u8 on = value != 0;
      if (o.physical_crouch == on) return;
      o.physical_crouch = on;
      if (on) fe.cover_calibration_pending = 0;
      fe_save_options();
      vdl_log("[OPTIONS] cover %s; saved %d\n", on ? "PHYSICAL" : "GRIP", fe.options_saved);
      return;
    }
    case 7: {
      const int v = clamp(value, 25, 400);
      if (o.world_scale == v) return;
      o.world_scale = v;
      // Percent becomes a factor: 150 gives 1.5.
      qvr_world_scale = float(v) / 100.0f;
      fe_save_options();
      vdl_log("[OPTIONS] world size %d%%; saved %d\n", v, fe.options_saved);
      return;
    }
    case 8: {
      const int v = clamp(value, 0, 100);
      if (o.view_distance == v) return;
      o.view_distance = v;
      // Centimetres become metres: 40 gives 0.4.
      qvr_view_distance = float(v) / 100.0f;
      fe_save_options();
      vdl_log("[OPTIONS] view distance %d cm; saved %d\n", v, fe.options_saved);
      return;
    }
    case 9: {
      // Refused instead of clamped; the check also keeps the label lookup below within its six
      // entries.
      if (value < 0 || value > 5) return;
      if (o.resolution == value) return;
      o.resolution = value;
      fe_save_options();
      vdl_log("[OPTIONS] resolution %s per eye; saved %d; restart to apply\n", kResolutionLabels[value],
              fe.options_saved);
      return;
    }
    case 10: {
      const u8 on = value == 0;
      if (o.texture_filtering == on) return;
      o.texture_filtering = on;
      fe_svc.gl_set_filter(on);
      fe_save_options();
      vdl_log("[OPTIONS] texture filtering %s; saved %d\n", on ? "ON" : "OFF", fe.options_saved);
      return;
    }
    case 11: {
      const int v = clamp(value, 0, 100);
      if (o.game_volume == v) return;
      o.game_volume = v;
      fe_apply_volume();
      fe_save_options();
      vdl_log("[OPTIONS] game volume %d%%; saved %d\n", v, fe.options_saved);
      return;
    }
    case 12:
      // Passed on as given, with no clamp, comparison or options save here.
      fe_svc.online_set_volume(value);
      return;
    case 13: {
      const u8 on = value != 0;
      if (o.skip_startup == on) return;
      o.skip_startup = on;
      fe_svc.online_set_startup_skip(on);
      fe_save_options();
      vdl_log("[OPTIONS] skip start-up %s; saved %d\n", on ? "on" : "off", fe.options_saved);
      return;
    }
    default:
      return;
  }
}

void menu_action(int n) {
  switch (n) {
    case 0:
      fe_resume();
      return;
    case 1:
      fe_svc.online_restart_game();
      fe_resume();
      return;
    case 2:
      fe.recenter_requested = 1;
      fe.menu_placed = 0;
      return;
    case 3:
      vdl_log("[OPTIONS] restart app\n");
      // The session is left first, before the flags that ask for the quit and restart are raised.
      fe_svc.online_leave();
      fe.restart_app = 1;
      fe.quit = 1;
      return;
    default:
      return;
  }
}

void menu_host_status() {
  // Boot values are used here, not fe.options, which may already hold a choice meant for the next
  // start.
  menu_host.boot_side = fe.boot_player_side - 1;
  menu_host.boot_resolution = fe.boot_resolution;
  menu_host.eye_width = fe.active_w;
  menu_host.eye_height = fe.active_h;
  const int p = fe.boot_resolution;
  // Set when a fixed preset, 1 to 5, was chosen at boot but the active eye size differs in width
  // or height. Preset 0 has no size to compare, and a width of 0 means there is no size yet, so
  // both give 0.
  menu_host.preset_not_applied =
      p >= 1 && p <= 5 && fe.active_w != 0 &&
      (u32(fe.active_w) != resolution_presets[p].width || u32(fe.active_h) != resolution_presets[p].height);
  menu_host.options_saved = fe.options_saved;
  menu_host.talk_key = fe.desktop ? "V" : "STICK CLICK";
  menu_host.desktop = fe.desktop;
}
