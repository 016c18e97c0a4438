// Reads the controllers' actions from the runtime into one frame record for
// the controller step. A failing state read is silent and leaves its entry
// not ok (released, inactive); a failing action sync is logged.
#include <SDL.h>

#include "vr/controller_input.h"
#include "vr/front_end_internal.h"
#include "vr/menu_pointer.h"
#include "vr/xr_state.h"

namespace {

// A failed call hands back the zeroed record, which sample() in the controller step takes as
// invalid, never as a release. With XR_NULL_PATH as the hand, the state is not narrowed to one
// hand.
ci_button read_button(XrAction a, XrPath hand) {
  ci_button b{0, 0, 0};
  XrActionStateGetInfo gi{};
  gi.type = XR_TYPE_ACTION_STATE_GET_INFO;
  gi.action = a;
  gi.subactionPath = hand;
  XrActionStateBoolean s{};
  s.type = XR_TYPE_ACTION_STATE_BOOLEAN;
  if (XR_FAILED(xrGetActionStateBoolean(xr.session, &gi, &s))) return b;
  b.ok = 1;
  b.active = s.isActive ? 1 : 0;
  b.down = s.currentState ? 1 : 0;
  return b;
}

// last_change is passed on because the controller step needs it when both triggers fire in one
// frame: the later change wins, and equal times keep the current weapon hand.
ci_value read_value(XrAction a, XrPath hand) {
  ci_value v{0, 0, 0.0f, 0};
  XrActionStateGetInfo gi{};
  gi.type = XR_TYPE_ACTION_STATE_GET_INFO;
  gi.action = a;
  gi.subactionPath = hand;
  XrActionStateFloat s{};
  s.type = XR_TYPE_ACTION_STATE_FLOAT;
  if (XR_FAILED(xrGetActionStateFloat(xr.session, &gi, &s))) return v;
  v.ok = 1;
  v.active = s.isActive ? 1 : 0;
  v.value = s.currentState;
  v.last_change = s.lastChangeTime;
  return v;
}

// The pose action must be active and the aim space located at t before ok is set. An early return
// leaves an all-zero quaternion, which is no rotation, so ok has to be looked at first.
ci_pose read_pose(int h, s64 t) {
  ci_pose p{};
  XrActionStateGetInfo gi{};
  gi.type = XR_TYPE_ACTION_STATE_GET_INFO;
  gi.action = xr.aim_action;
  gi.subactionPath = xr.hand_paths[h];
  XrActionStatePose s{};
  s.type = XR_TYPE_ACTION_STATE_POSE;
  if (XR_FAILED(xrGetActionStatePose(xr.session, &gi, &s)) || !s.isActive) return p;
  XrSpaceLocation loc{};
  loc.type = XR_TYPE_SPACE_LOCATION;
  if (XR_FAILED(xrLocateSpace(xr.aim_spaces[h], xr.local_space, t, &loc))) return p;
  // Only the valid bits are required, not the tracked ones, so a pose the runtime merely infers
  // still counts.
  const XrSpaceLocationFlags need = XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT;
  if ((loc.locationFlags & need) != need) return p;
  p.ok = 1;
  p.orientation[0] = loc.pose.orientation.x;
  p.orientation[1] = loc.pose.orientation.y;
  p.orientation[2] = loc.pose.orientation.z;
  p.orientation[3] = loc.pose.orientation.w;
  p.position[0] = loc.pose.position.x;
  p.position[1] = loc.pose.position.y;
  p.position[2] = loc.pose.position.z;
  return p;
}

}  // namespace

void controller_read(ci_frame* out, s64 t, u8 head_tracked, float head_height) {
  *out = ci_frame{};
  out->head_tracked = head_tracked;
  out->head_height = head_height;
  out->time = double(t) / 1e9;
  // The head values and the time are already stored and reach the caller even on this return;
  // synced stays 0, and the controller step then drops its pending input.
  if (!fe.focused || !xr.session) return;
  XrActiveActionSet set{xr.action_set, XR_NULL_PATH};
  XrActionsSyncInfo si{};
  si.type = XR_TYPE_ACTIONS_SYNC_INFO;
  si.countActiveActionSets = 1;
  si.activeActionSets = &set;
  if (!xr_ok(xrSyncActions(xr.session, &si), "xrSyncActions(session,&si)")) return;
  // The state reads below report what the last sync took in, so they must come after it.
  out->synced = 1;
  out->pause = read_button(xr.pause_action, XR_NULL_PATH);
  out->stick_left = read_button(xr.pitch_reset_action, XR_NULL_PATH);
  out->stick_right = read_button(xr.hand_action, XR_NULL_PATH);
  for (int h = 0; h < 2; ++h) {
    out->lower[h] = read_button(xr.lower_action, xr.hand_paths[h]);
    out->upper[h] = read_button(xr.upper_action, xr.hand_paths[h]);
    out->trigger[h] = read_value(xr.trigger_action, xr.hand_paths[h]);
    out->grip[h] = read_value(xr.grip_action, xr.hand_paths[h]);
    out->aim[h] = read_pose(h, t);
  }
  if (xr.sdl_up) {
    int n = 0;
    const Uint8* keys = SDL_GetKeyboardState(&n);
    // The key array belongs to SDL and has n entries, hence the bound check and no free.
    out->key_v = keys && SDL_SCANCODE_V < n && keys[SDL_SCANCODE_V] ? 1 : 0;
  }
  menu_stick(&out->stick_x, &out->stick_y);
}
