// The controller step: turns one frame of action readings into the front
// end's input state. Buttons count a press only on a valid down sample after
// a valid up one; triggers and grips fire above 0.55 only after they were
// seen below 0.2, so nothing held across a pause, a focus change or a hand
// switch is ever taken as a new pull.
#include "vr/controller_input.h"

#include <cmath>
#include <cstring>

#include "core/log.h"
#include "online/online_menu.h"
#include "online/session.h"
#include "ui/options.h"
#include "vr/front_end_internal.h"
#include "vr/gun.h"
#include "vr/input_word.h"
#include "vr/menu_host.h"
#include "vr/menu_pointer.h"
#include "vr/pause.h"
#include "vr/quat.h"
#include "vr/scene.h"
#include "vr/xr_state.h"

namespace {

constexpr float REARM = 0.2f;
constexpr float FIRE = 0.55f;

// Takes one sample into a button record; 1 on a press. A failed or inactive
// read marks the record invalid but keeps the down byte, so the first valid
// sample after it never counts as a press.
u8 sample(fe_button* b, const ci_button& s) {
  if (!s.ok || !s.active) {
    b->valid = 0;
    return 0;
  }
  const u8 down = s.down ? 1 : 0;
  const u8 press = down && b->valid && !b->down;
  b->valid = 1;
  b->down = down;
  return press;
}

bool finite_all(const float* v, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(v[i])) return false;
  return true;
}

// The pose can be used: located, valid and made of finite numbers only, so
// that no broken pose reaches the aim point and the gun coordinates.
bool pose_ok(const ci_pose& p) { return p.ok && finite_all(p.orientation, 4) && finite_all(p.position, 3); }

void forget_input() {
  host_forget_edges();
  fe.fire_output_down = fe.shot_needs_release = fe.shot_pending = 0;
}

// Moves the gun to another hand: the old hand's pulse stops and the gun's
// tracking state starts afresh, so laser and tracer never jump across.
void switch_hand(u32 hand) {
  if (fe.running) fe_svc.haptic_stop(fe.active_weapon_hand);
  fe.active_weapon_hand = hand;
  fe.recoil_started = 0;
  fe.tracer.active = 0;
  fe.gun_tracked = fe.aim_valid = 0;
}

// OFF -> TRACER -> LASER -> OFF; the menu host's setter applies, saves and
// logs the change (its values: 0 laser, 1 tracer, 2 off).
void step_aiming() {
  const int next = fe.options.laser_enabled ? 2 : fe.options.tracer_enabled ? 0 : 1;
  menu_set(1, next);
}

// A grip value in the menu: below 0.2 arms, above 0.55 while armed fires
// once. A failed read or a value that is no number disarms.
s32 grip_step(int hand, const ci_value& g) {
  if (!g.ok || !g.active || !std::isfinite(g.value)) {
    fe.menu_grip_armed[hand] = 0;
    return 0;
  }
  if (g.value < REARM) {
    fe.menu_grip_armed[hand] = 1;
  } else if (g.value > FIRE && fe.menu_grip_armed[hand]) {
    fe.menu_grip_armed[hand] = 0;
    return hand == 0 ? -1 : 1;
  }
  return 0;
}

float grip_value(const ci_value& g) { return g.ok && g.active ? g.value : 0.0f; }

void cover(const ci_frame& in) {
  if (!xr.origin_set) return;
  const u8 tracked = in.head_tracked && std::isfinite(in.head_height);
  if (tracked && !fe.cover_calibration_pending) {
    qcover_calibrate(&fe.cover, in.head_height);
    fe.cover_calibration_pending = 1;
    vdl_log("[COVER] upright height %.3f m\n", double(in.head_height));
  }
  const bool p = qcover_pedal(&fe.cover, tracked ? in.head_height : 0.0f, tracked);
  if (fe.paused) return;
  if (fe.options.physical_crouch == 1) {
    fe.pedal = p && fe.cover_calibration_pending ? 1.0f : 0.0f;
  } else {
    const float l = grip_value(in.grip[0]), r = grip_value(in.grip[1]);
    const float v = std::isnan(l) ? r : (r > l ? r : l);
    fe.pedal = std::isfinite(v) ? v : 0.0f;
  }
}

}  // namespace

void controller_step(const ci_frame* frame) {
  const ci_frame& in = *frame;
  fe.pedal = fe.trigger = 0.0f;
  fe.gun_tracked = fe.aim_valid = 0;
  if (!fe.focused) {
    forget_input();
    vdl_online_talk_key(false);
    return;
  }
  if (!in.synced) {
    forget_input();
    return;
  }

  if (sample(&fe.pause_button, in.pause)) set_paused(fe.paused ^ 1, -1);

  const bool push_to_talk = vdl_online_push_to_talk();
  if (sample(&fe.pitch_reset_button, in.stick_left) && !fe.paused && !push_to_talk && fe_svc.online_session())
    vdl_online_toggle_mute();
  sample(&fe.hand_button, in.stick_right);
  const bool left_down = in.stick_left.ok && in.stick_left.active && in.stick_left.down;
  const bool right_down = in.stick_right.ok && in.stick_right.active && in.stick_right.down;
  vdl_online_talk_key(push_to_talk && (left_down || right_down || in.key_v));

  // The main hand has COIN (lower) and AIMING (upper); the other hand has
  // RECENTER (lower) and COVER (upper).
  const int main_hand = fe.options.left_handed ? 0 : 1, other = 1 - main_hand;
  const u8 coin = sample(&fe.coin_button, in.lower[main_hand]);
  const u8 aiming = sample(&fe.laser_button, in.upper[main_hand]);
  const u8 recenter = sample(&fe.recenter_button, in.lower[other]);
  const u8 cover_press = sample(&fe.cover_button, in.upper[other]);

  if (!fe.paused) {
    if (coin) fe_coin_request();
    if (recenter) fe.recenter_requested = 1;
    if (aiming) step_aiming();
  }

  s32 tab_step = 0;
  if (fe.paused) tab_step = grip_step(0, in.grip[0]) + grip_step(1, in.grip[1]);

  cover(in);

  bool ok_pose[2], active[2], pulled[2] = {false, false};
  float value[2] = {0.0f, 0.0f};
  int menu_pull = -1;
  for (int h = 0; h < 2; ++h) {
    ok_pose[h] = pose_ok(in.aim[h]);
    const ci_value& t = in.trigger[h];
    u8* fire = fe.fire_triggers[h];
    if (!t.ok) {
      active[h] = false;
      fire[0] = fire[1] = 0;
      continue;
    }
    active[h] = t.active != 0;
    value[h] = t.value;
    if (active[h] && fe.paused) {
      if (t.value < REARM) {
        fe.menu_trigger_armed[h] = 1;
      } else if (t.value > FIRE && fe.menu_trigger_armed[h]) {
        fe.menu_trigger_armed[h] = 0;
        menu_pull = h;
      }
      fire[0] = fire[1] = 0;
    } else if (fe.paused || !ok_pose[h] || !active[h]) {
      fire[0] = fire[1] = 0;
    } else if (t.value < REARM) {
      fire[0] = 1, fire[1] = 0;
    } else if (t.value > FIRE && fire[0]) {
      fire[0] = 0, fire[1] = 1;
      pulled[h] = true;
    }
  }

  if (menu_pull >= 0 && u32(menu_pull) != fe.active_weapon_hand) switch_hand(u32(menu_pull));

  if (pulled[0] || pulled[1]) {
    u32 chosen;
    if (pulled[0] && pulled[1]) {
      const s64 l = in.trigger[0].last_change, r = in.trigger[1].last_change;
      chosen = l > r ? 0 : r > l ? 1 : fe.active_weapon_hand;
    } else {
      chosen = pulled[0] ? 0 : 1;
    }
    if (chosen != fe.active_weapon_hand) {
      vdl_log("[INPUT] weapon hand %s (trigger)\n", chosen == 0 ? "LEFT" : "RIGHT");
      switch_hand(chosen);
    }
    fe.shot_pending = 1;
    fe.shot_needs_release = fe.fire_output_down;
  }

  const u32 w = fe.active_weapon_hand > 1 ? 1 : fe.active_weapon_hand;
  float direction[3] = {0.0f, 0.0f, 0.0f};
  if (!active[w]) fe.shot_needs_release = fe.shot_pending = 0;
  if (ok_pose[w]) {
    fe.gun_tracked = 1;
    const ci_pose& p = in.aim[w];
    float inv[4], q_rel[4], p_rel[3], rel[3];
    quat_conj(inv, xr.origin_rotation);
    quat_mul(q_rel, inv, p.orientation);
    for (int k = 0; k < 3; ++k) rel[k] = p.position[k] - xr.origin[k];
    quat_rotate(p_rel, inv, rel);
    const float a = float(fe.options.gun_pitch) * 0.008726646f;
    const float q_p[4] = {std::sin(a), 0.0f, 0.0f, std::cos(a)};
    quat_mul(fe.gun_rotation, q_rel, q_p);
    // The offsets turn with the hand, not with the pitch.
    const float offset[3] = {0.0f, float(fe.options.gun_offset_y_mm) * 0.001f,
                             float(fe.options.gun_offset_z_mm) * 0.001f};
    float off[3];
    quat_rotate(off, q_rel, offset);
    for (int k = 0; k < 3; ++k) fe.gun_position[k] = p_rel[k] + off[k];
    qgun_muzzle(fe.gun_origin, fe.gun_position, fe.gun_rotation);
    const float forward[3] = {0.0f, 0.0f, -1.0f};
    quat_rotate(direction, fe.gun_rotation, forward);
    fe.aim_valid = qvr_aim(fe.gun_origin, direction, &fe.nx, &fe.ny, fe.gun_hit) ? 1 : 0;
    if (!fe.aim_valid)
      for (int k = 0; k < 3; ++k) fe.gun_hit[k] = fe.gun_origin[k] + 2.5f * direction[k];
    if (!fe.paused && fe.fire_triggers[w][1]) fe.trigger = 1.0f;
  } else {
    fe.shot_needs_release = fe.shot_pending = 0;
  }

  if (fe.paused) {
    const u8 pressed = menu_pull >= 0;
    u8 released = 0;
    if (pressed) {
      fe.menu_trigger_held = 1;
    } else if (fe.menu_trigger_held && (!active[w] || value[w] < REARM)) {
      released = 1;
      fe.menu_trigger_held = 0;
    }
    const u8 pointer = xr.origin_set ? 1 : 0;
    menu_input(in.time, pointer && fe.gun_tracked, fe.gun_origin, direction, pointer && pressed,
               pointer && fe.menu_trigger_held, pointer && released, in.stick_x, in.stick_y, (coin || recenter) ? 1 : 0,
               (aiming || cover_press) ? 1 : 0, tab_step);
  }
}
