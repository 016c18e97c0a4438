// The game's OpenXR action set: eleven actions, the suggested bindings of the
// Oculus Touch controller profile and the two aim-pose spaces; and the
// haptic outputs of the recoil.
#include <cstdio>
#include <cstring>

#include "vr/front_end_internal.h"
#include "vr/neighbours.h"
#include "vr/xr_setup.h"
#include "vr/xr_state.h"

// Creates the OpenXR actions, ties them to controller inputs, and later drives vibration and the
// CPU level through the stored handles. actions_init needs a live xr.instance and xr.session; it
// creates the set, fills xr.hand_paths, makes the actions through this helper, suggests bindings,
// attaches the set and then makes the aim spaces. That order is fixed, because action() passes
// xr.hand_paths to the runtime and an attached set can no longer change. The haptic functions
// reuse the same action and paths, with hand 0 for left and 1 for right.
u8 action(XrAction* out, const char* name, const char* localized, XrActionType type, u8 per_hand) {
  XrActionCreateInfo ci{};
  ci.type = XR_TYPE_ACTION_CREATE_INFO;
  std::snprintf(ci.actionName, sizeof ci.actionName, "%.63s", name);
  std::snprintf(ci.localizedActionName, sizeof ci.localizedActionName, "%.127s", localized);
  ci.actionType = type;
  if (per_hand) {
    // Two subaction paths let one action be read or driven for the left and right hand separately.
    // Actions made with per_hand 0 are bound on a single controller below and need no such split.
    ci.countSubactionPaths = 2;
    ci.subactionPaths = xr.hand_paths;
  }
  return xr_ok(xrCreateAction(xr.action_set, &ci, out), "xrCreateAction(action_set,&ci,out)");
}

namespace {

// A failed conversion is logged but does not stop the caller, which then goes on with the value
// left in p, XR_NULL_PATH unless the runtime wrote to it.
XrPath path(const char* text) {
  XrPath p = XR_NULL_PATH;
  xr_ok(xrStringToPath(xr.instance, text, &p), "xrStringToPath(instance,text,&path)");
  return p;
}

}  // namespace

// Stops at the first failing step and returns 0; handles created up to then stay in xr.
u8 actions_init() {
  XrActionSetCreateInfo ci{};
  ci.type = XR_TYPE_ACTION_SET_CREATE_INFO;
  std::snprintf(ci.actionSetName, sizeof ci.actionSetName, "vandrel");
  std::snprintf(ci.localizedActionSetName, sizeof ci.localizedActionSetName, "Vandrel");
  ci.priority = 0;
  if (!xr_ok(xrCreateActionSet(xr.instance, &ci, &xr.action_set), "xrCreateActionSet(instance,&ci,&action_set)"))
    return 0;
  // Must be filled before the per-hand actions are created, since those are declared with these
  // two paths.
  xr.hand_paths[0] = path("/user/hand/left");
  xr.hand_paths[1] = path("/user/hand/right");
  if (!action(&xr.aim_action, "aim", "Gun aim", XR_ACTION_TYPE_POSE_INPUT, 1) ||
      !action(&xr.trigger_action, "trigger", "Select weapon hand and fire", XR_ACTION_TYPE_FLOAT_INPUT, 1) ||
      !action(&xr.grip_action, "grip_cover", "Hold either grip to leave cover", XR_ACTION_TYPE_FLOAT_INPUT, 1) ||
      !action(&xr.lower_action, "lower_button", "Add credits / recenter", XR_ACTION_TYPE_BOOLEAN_INPUT, 1) ||
      !action(&xr.upper_action, "upper_button", "Toggle laser / change cover mode", XR_ACTION_TYPE_BOOLEAN_INPUT, 1) ||
      !action(&xr.pause_action, "pause", "Pause", XR_ACTION_TYPE_BOOLEAN_INPUT, 0) ||
      !action(&xr.hand_action, "weapon_hand", "Change weapon hand in options", XR_ACTION_TYPE_BOOLEAN_INPUT, 0) ||
      !action(&xr.pitch_action, "gun_angle", "Adjust gun angle in options", XR_ACTION_TYPE_VECTOR2F_INPUT, 0) ||
      !action(&xr.pitch_reset_action, "gun_angle_reset", "Reset gun angle in options", XR_ACTION_TYPE_BOOLEAN_INPUT,
              0) ||
      !action(&xr.distance_action, "view_distance", "Adjust view distance in options", XR_ACTION_TYPE_VECTOR2F_INPUT,
              0) ||
      !action(&xr.haptic_action, "recoil", "Gun recoil", XR_ACTION_TYPE_VIBRATION_OUTPUT, 1))
    return 0;
  // The rows copy the action handles, so the table can only be built once the actions exist. A new
  // row means raising 17 here, in b, in the loop and in countSuggestedBindings together.
  const struct {
    XrAction a;
    const char* path;
  } table[17] = {
      {xr.aim_action, "/user/hand/left/input/aim/pose"},
      {xr.aim_action, "/user/hand/right/input/aim/pose"},
      {xr.trigger_action, "/user/hand/left/input/trigger/value"},
      {xr.trigger_action, "/user/hand/right/input/trigger/value"},
      {xr.grip_action, "/user/hand/left/input/squeeze/value"},
      {xr.grip_action, "/user/hand/right/input/squeeze/value"},
      {xr.lower_action, "/user/hand/left/input/x/click"},
      {xr.lower_action, "/user/hand/right/input/a/click"},
      {xr.upper_action, "/user/hand/left/input/y/click"},
      {xr.upper_action, "/user/hand/right/input/b/click"},
      {xr.pause_action, "/user/hand/left/input/menu/click"},
      {xr.hand_action, "/user/hand/right/input/thumbstick/click"},
      {xr.pitch_action, "/user/hand/right/input/thumbstick"},
      {xr.pitch_reset_action, "/user/hand/left/input/thumbstick/click"},
      {xr.distance_action, "/user/hand/left/input/thumbstick"},
      {xr.haptic_action, "/user/hand/left/output/haptic"},
      {xr.haptic_action, "/user/hand/right/output/haptic"},
  };
  XrActionSuggestedBinding b[17];
  for (int i = 0; i < 17; ++i) b[i] = XrActionSuggestedBinding{table[i].a, path(table[i].path)};
  XrInteractionProfileSuggestedBinding suggest{};
  suggest.type = XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING;
  suggest.interactionProfile = path("/interaction_profiles/oculus/touch_controller");
  suggest.countSuggestedBindings = 17;
  suggest.suggestedBindings = b;
  // Suggestions have to come before the attach below; OpenXR refuses them once action sets are
  // attached to the session.
  if (!xr_ok(xrSuggestInteractionProfileBindings(xr.instance, &suggest),
             "xrSuggestInteractionProfileBindings(instance,&suggest)"))
    return 0;
  XrSessionActionSetsAttachInfo attach{};
  attach.type = XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO;
  attach.countActionSets = 1;
  attach.actionSets = &xr.action_set;
  if (!xr_ok(xrAttachSessionActionSets(xr.session, &attach), "xrAttachSessionActionSets(session,&attach)")) return 0;
  for (int i = 0; i < 2; ++i) {
    // Both spaces come from the one aim action; the subaction path decides which controller a
    // space follows.
    XrActionSpaceCreateInfo space{};
    space.type = XR_TYPE_ACTION_SPACE_CREATE_INFO;
    space.action = xr.aim_action;
    space.subactionPath = xr.hand_paths[i];
    // The identity rotation: a quaternion left at all zeros is not a valid pose. The zero position
    // adds no offset.
    space.poseInActionSpace.orientation.w = 1;
    if (!xr_ok(xrCreateActionSpace(xr.session, &space, &xr.aim_spaces[i]),
               "xrCreateActionSpace(session,&space,&aim_spaces[i])"))
      return 0;
  }
  return 1;
}

// A short recoil pulse on a hand while the session runs and has focus.
void xr_haptic_pulse(u32 hand) { xr_haptic_vibrate(hand, 48000.0f / 65535.0f, 45000000); }

// Requests are silently dropped unless the session runs with focus, and the hand is checked before
// it indexes hand_paths. The recoil pulse above comes in as amplitude 48000/65535, about 0.73, for
// 45000000 ns, which is 45 ms.
void xr_haptic_vibrate(u32 hand, float amplitude, s64 duration_ns) {
  if (!xr.session || !fe.running || !fe.focused || hand > 1) return;
  XrHapticActionInfo info{};
  info.type = XR_TYPE_HAPTIC_ACTION_INFO;
  info.action = xr.haptic_action;
  info.subactionPath = xr.hand_paths[hand];
  XrHapticVibration v{};
  v.type = XR_TYPE_HAPTIC_VIBRATION;
  v.amplitude = amplitude;
  v.duration = duration_ns;
  v.frequency = XR_FREQUENCY_UNSPECIFIED;
  // The cast works because XrHapticVibration begins with the same type and next fields as the base
  // header.
  xr_ok(xrApplyHapticFeedback(xr.session, &info, reinterpret_cast<XrHapticBaseHeader*>(&v)),
        "xrApplyHapticFeedback(session,&info,&vibration)");
}

// Unlike starting a vibration, stopping one does not ask for focus, so a pulse begun earlier can
// still be cut off after focus has gone.
void xr_haptic_stop(u32 hand) {
  if (!xr.session || !fe.running || hand > 1) return;
  XrHapticActionInfo info{};
  info.type = XR_TYPE_HAPTIC_ACTION_INFO;
  info.action = xr.haptic_action;
  info.subactionPath = xr.hand_paths[hand];
  xr_ok(xrStopHapticFeedback(xr.session, &info), "xrStopHapticFeedback(session,&info)");
}

// CPU level: boost while skipping the start-up, else sustained high.
void xr_set_performance(int boost) {
  // create_instance looks this function up only when the runtime offers the performance extension;
  // otherwise the request is skipped.
  if (!xr.session || !xr.set_performance) return;
  xr_ok(xr.set_performance(xr.session, XR_PERF_SETTINGS_DOMAIN_CPU_EXT,
                           boost ? XR_PERF_SETTINGS_LEVEL_BOOST_EXT : XR_PERF_SETTINGS_LEVEL_SUSTAINED_HIGH_EXT),
        "set_performance(session,XR_PERF_SETTINGS_DOMAIN_CPU_EXT,boost?XR_PERF_SETTINGS_LEVEL_BOOST_EXT:"
        "XR_PERF_SETTINGS_LEVEL_SUSTAINED_HIGH_EXT)");
}
