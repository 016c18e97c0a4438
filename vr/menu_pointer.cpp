// The gun as the menu's pointer: its ray against the floating 1.4 x 0.91 m
// panel becomes a position on the 1120 x 728 canvas; buttons, sticks and the
// keyboard steps become the menu's input record.
#include <cmath>
#include <cstring>

#include "ui/menu.h"
#include "vr/front_end_internal.h"
#include "vr/menu_host.h"
#include "vr/menu_pointer.h"
#include "vr/quat.h"
#include "vr/xr_state.h"

// Moves the gun ray into the panel's own frame, where the panel is the plane z = 0, turns the hit
// into canvas pixels and hands it to the menu with the other inputs. The result goes back to xr as
// the laser's end point. Keyboard steps collected in fe are consumed by each call, so one key
// press moves the menu once.
void menu_input(double time, u8 tracked, const float origin[3], const float direction[3], u8 press, u8 held, u8 release,
                float stick_x, float stick_y, u8 select, u8 back, s32 tab_step) {
  qmenu_input in;
  std::memset(&in, 0, sizeof in);
  if (tracked && fe.menu_placed) {
    float inv[4], rel[3], o[3], d[3];
    quat_conj(inv, xr.menu_rotation);
    for (int k = 0; k < 3; ++k) rel[k] = origin[k] - xr.menu_center[k];
    quat_rotate(o, inv, rel);
    quat_rotate(d, inv, direction);
    bool hit = false;
    float t = 0;
    // Not-a-number directions fail these comparisons and count as a miss.
    if (d[2] < -0.0001f && o[2] > 0.0f) {
      // Distance along the ray to z = 0, in lengths of `direction`: from z = 2 with d[2] = -1, t
      // is 2.
      t = -o[2] / d[2];
      const float hx = o[0] + t * d[0], hy = o[1] + t * d[1];
      // Canvas y runs downwards, hence the negative height. The panel centre gives (560, 364) and
      // the top left corner (-0.7, 0.455) gives (0, 0).
      const float x = (hx / 1.4f + 0.5f) * 1120.0f, y = (hy / -0.91f + 0.5f) * 728.0f;
      in.ptr_x = x;
      in.ptr_y = y;
      hit = x >= 0.0f && x < 1120.0f && y >= 0.0f;
      if (hit) in.ptr_valid = y < 728.0f;
    }
    xr.menu_laser = 1;
    // A miss still draws a laser, two lengths of `direction` long.
    const float length = hit && in.ptr_valid ? t : 2.0f;
    if (!hit) in.ptr_valid = 0;
    for (int k = 0; k < 3; ++k) xr.menu_end[k] = origin[k] + length * direction[k];
  } else {
    xr.menu_laser = 0;
  }
  in.trig_pressed = press;
  in.trig_released = release;
  in.trig_held = held;
  in.stick_x = stick_x;
  in.stick_y = stick_y;
  in.key_dx = fe.kb_nav_x;
  in.key_dy = fe.kb_nav_y;
  in.select = select || fe.kb_select;
  in.back = back || fe.kb_back;
  in.tab_step = tab_step + fe.kb_tab;
  in.time = time;
  fe.kb_nav_x = fe.kb_nav_y = fe.kb_tab = 0;
  fe.kb_select = fe.kb_back = 0;
  menu_host_status();
  qmenu_update(&menu_host, &in);
  float px = 0, py = 0;
  if (in.ptr_valid && qmenu_pointer(&px, &py)) {
    // The inverse of the mapping above: the menu's own pointer position replaces the raw hit as
    // the laser's end, so the beam meets the pointer the menu reports.
    const float local[3] = {(px / 1120.0f - 0.5f) * 1.4f, (0.5f - py / 728.0f) * 0.91f, 0.0f};
    float world[3];
    quat_rotate(world, xr.menu_rotation, local);
    for (int k = 0; k < 3; ++k) xr.menu_end[k] = xr.menu_center[k] + world[k];
  }
}

void menu_stick(float* x, float* y) {
  *x = *y = 0;
  if (!xr.session) return;
  // Both axes come from one stick. The strict comparison leaves 0, 0 when both are centred and
  // lets the first stick win a tie.
  float best = 0;
  const XrAction sticks[2] = {xr.pitch_action, xr.distance_action};
  for (XrAction a : sticks) {
    XrActionStateGetInfo gi{};
    gi.type = XR_TYPE_ACTION_STATE_GET_INFO;
    gi.action = a;
    XrActionStateVector2f s{};
    s.type = XR_TYPE_ACTION_STATE_VECTOR2F;
    if (xrGetActionStateVector2f(xr.session, &gi, &s) < 0 || !s.isActive) continue;
    // An infinite value would otherwise win the comparison.
    if (!std::isfinite(s.currentState.x) || !std::isfinite(s.currentState.y)) continue;
    // Deflection is the sum of both axes: (0.5, 0.5) counts 1.0 and beats (0.9, 0).
    const float m = std::fabs(s.currentState.x) + std::fabs(s.currentState.y);
    if (m > best) {
      best = m;
      *x = s.currentState.x;
      *y = s.currentState.y;
    }
  }
}
