// The test runtime's input: the controllers' default sources, action sets,
// actions, the suggested bindings of the touch-controller profile (checked
// against the profile's paths), the bound profile and sources with their
// names, action spaces, the action sync that turns the scripted input
// sources into action states, the state reads, and haptic output.
#include <cmath>
#include <cstring>

#include "tests/xr_runtime/runtime_state.h"

using namespace txr;

// Builds four entries, the aim and grip pose of each hand, keyed by full path such as
// "/user/hand/left/input/aim/pose". Buttons, triggers and sticks get no entry; combine treats a
// binding without an entry as active with nothing to add, so they read as released until a source
// is put in the map.
std::map<std::string, source> txr::default_sources() {
  std::map<std::string, source> sources;
  for (const bool right : {false, true}) {
    XrPosef held = identity_pose();
    // The hands sit 0.2 to either side of the centre at height 1.1 and 0.3 in front, since -z is
    // forward in OpenXR. Aim and grip share this one pose.
    held.position = {right ? 0.2f : -0.2f, 1.1f, -0.3f};
    for (const char* pose : {"/input/aim/pose", "/input/grip/pose"}) {
      source& s = sources[std::string(right ? "/user/hand/right" : "/user/hand/left") + pose];
      // Resets the whole entry first, so that fields not set below start from their defaults.
      s = source{};
      s.pose = held;
      s.flags = XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT |
                XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT | XR_SPACE_LOCATION_POSITION_TRACKED_BIT;
    }
  }
  return sources;
}

namespace {

// Compared as text with the suggested profiles, and turned into a path when the current profile is
// reported.
const char* const PROFILE = "/interaction_profiles/oculus/touch_controller";

// The paths the touch-controller profile offers, per hand.
bool profile_path(const std::string& p) {
  // Entries are matched whole, not as prefixes: "/input/thumbstick" is accepted because it is
  // listed itself, while a bare "/input/trigger" is refused.
  static const char* const common[] = {"/input/squeeze/value",    "/input/trigger/value",    "/input/trigger/touch",
                                       "/input/thumbstick",       "/input/thumbstick/x",     "/input/thumbstick/y",
                                       "/input/thumbstick/click", "/input/thumbstick/touch", "/input/thumbrest/touch",
                                       "/input/grip/pose",        "/input/aim/pose",         "/output/haptic"};
  static const char* const left[] = {"/input/x/click", "/input/x/touch", "/input/y/click", "/input/y/touch",
                                     "/input/menu/click"};
  static const char* const right[] = {"/input/a/click", "/input/a/touch", "/input/b/click", "/input/b/touch",
                                      "/input/system/click"};
  // rfind with start position 0 can match only at the beginning, which makes it a prefix test. The
  // closing slash keeps a longer name such as "/user/hand/leftover" out.
  const bool is_left = p.rfind("/user/hand/left/", 0) == 0, is_right = p.rfind("/user/hand/right/", 0) == 0;
  if (!is_left && !is_right) return false;
  // "/user/hand/left/" has 16 characters and the right-hand prefix 17. Cutting one character
  // earlier keeps the slash, so "/user/hand/left/input/x/click" leaves "/input/x/click", the form
  // used in the tables.
  const std::string rest = p.substr(is_left ? 15 : 16);
  for (const char* c : common)
    if (rest == c) return true;
  // A button of the other hand fails here: "/input/a/click" is found for the right hand but not
  // for the left.
  for (const char* c : is_left ? left : right)
    if (rest == c) return true;
  return false;
}

// Action and set names: lower-case letters, digits, '-', '_', '.'.
bool well_formed_name(const char* name, size_t size) {
  // strnlen stops at the array's end, so n equal to size means there is no terminator. Such a name
  // is refused, which lets the callers go on to use the array as an ordinary C string.
  const size_t n = strnlen(name, size);
  if (n == 0 || n == size) return false;
  for (size_t i = 0; i < n; ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.')) return false;
  }
  return true;
}

// Decides which paths may be an action's subaction path or be asked for a current profile. A path
// without known text counts as no match.
bool top_level_user_path(XrPath p) {
  const std::string* t = path_text(p);
  return t && (*t == "/user/hand/left" || *t == "/user/hand/right" || *t == "/user/head" || *t == "/user/gamepad");
}

XRAPI_ATTR XrResult XRAPI_CALL create_action_set(XrInstance instance, const XrActionSetCreateInfo* ci,
                                                 XrActionSet* out) {
  if (XrResult r = enter("xrCreateActionSet")) return r;
  if (!valid_instance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (!ci || !out || ci->type != XR_TYPE_ACTION_SET_CREATE_INFO)
    return refuse("xrCreateActionSet", XR_ERROR_VALIDATION_FAILURE, "bad create info");
  if (!well_formed_name(ci->actionSetName, sizeof ci->actionSetName))
    return refuse("xrCreateActionSet", XR_ERROR_PATH_FORMAT_INVALID, "action set name");
  if (strnlen(ci->localizedActionSetName, sizeof ci->localizedActionSetName) == 0)
    return refuse("xrCreateActionSet", XR_ERROR_LOCALIZED_NAME_INVALID, "empty localized name");
  // Names are compared among the sets that exist now, so destroying a set frees its name for use
  // again.
  for (const auto& s : rt.action_sets)
    if (s.second.name == ci->actionSetName) return refuse("xrCreateActionSet", XR_ERROR_NAME_DUPLICATED, "name");
  // Sets, actions and action spaces draw their ids from this one counter, so an id handed out for
  // one of them does not turn up again for another.
  const uint64_t set = rt.next_id++;
  rt.action_sets[set] = action_set_obj{ci->actionSetName, false};
  *out = handle<XrActionSet>(set);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL destroy_action_set(XrActionSet set) {
  if (XrResult r = enter("xrDestroyActionSet", false)) return r;
  if (!rt.action_sets.erase(id(set))) return refuse("xrDestroyActionSet", XR_ERROR_HANDLE_INVALID, "unknown set");
  // Actions belong to their set and go with it. erase returns the next iterator, which keeps the
  // loop valid while entries are removed; advancing an erased iterator would be undefined.
  for (auto a = rt.actions.begin(); a != rt.actions.end();)
    a = a->second.set == id(set) ? rt.actions.erase(a) : std::next(a);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL create_action(XrActionSet set, const XrActionCreateInfo* ci, XrAction* out) {
  if (XrResult r = enter("xrCreateAction")) return r;
  auto s = rt.action_sets.find(id(set));
  if (s == rt.action_sets.end()) return refuse("xrCreateAction", XR_ERROR_HANDLE_INVALID, "unknown action set");
  // A set's list of actions is closed once it is attached; an application has to create the
  // actions first and attach afterwards.
  if (s->second.attached) return refuse("xrCreateAction", XR_ERROR_ACTIONSETS_ALREADY_ATTACHED, "set attached");
  if (!ci || !out || ci->type != XR_TYPE_ACTION_CREATE_INFO)
    return refuse("xrCreateAction", XR_ERROR_VALIDATION_FAILURE, "bad create info");
  if (!well_formed_name(ci->actionName, sizeof ci->actionName))
    return refuse("xrCreateAction", XR_ERROR_PATH_FORMAT_INVALID, "action name");
  if (strnlen(ci->localizedActionName, sizeof ci->localizedActionName) == 0)
    return refuse("xrCreateAction", XR_ERROR_LOCALIZED_NAME_INVALID, "empty localized name");
  switch (ci->actionType) {
    case XR_ACTION_TYPE_BOOLEAN_INPUT:
    case XR_ACTION_TYPE_FLOAT_INPUT:
    case XR_ACTION_TYPE_VECTOR2F_INPUT:
    case XR_ACTION_TYPE_POSE_INPUT:
    case XR_ACTION_TYPE_VIBRATION_OUTPUT:
      break;
    default:
      return refuse("xrCreateAction", XR_ERROR_VALIDATION_FAILURE, "action type");
  }
  // The action is put together in a local and stored only after the last check, so a refused call
  // leaves nothing behind in rt.actions. Its bindings stay empty until suggest_bindings fills
  // them.
  action_obj a{id(set), ci->actionName, ci->actionType, {}, {}, {}};
  for (uint32_t i = 0; i < ci->countSubactionPaths; ++i) {
    // A null array with a nonzero count is read as null paths instead of being dereferenced.
    const XrPath p = ci->subactionPaths ? ci->subactionPaths[i] : XR_NULL_PATH;
    if (!top_level_user_path(p)) return refuse("xrCreateAction", XR_ERROR_PATH_UNSUPPORTED, "subaction path");
    // The subaction paths must differ, because sync_actions keeps one state per path.
    for (XrPath q : a.subactions)
      if (q == p) return refuse("xrCreateAction", XR_ERROR_PATH_UNSUPPORTED, "subaction path twice");
    a.subactions.push_back(p);
  }
  // Names need to be unique within one set only; two sets may each have an action called "grab".
  for (const auto& other : rt.actions)
    if (other.second.set == id(set) && other.second.name == a.name)
      return refuse("xrCreateAction", XR_ERROR_NAME_DUPLICATED, "action name");
  const uint64_t action = rt.next_id++;
  rt.actions[action] = a;
  *out = handle<XrAction>(action);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL destroy_action(XrAction action) {
  if (XrResult r = enter("xrDestroyAction", false)) return r;
  // erase returns the number of entries removed, so 0 means the handle was unknown or already
  // destroyed.
  if (!rt.actions.erase(id(action))) return refuse("xrDestroyAction", XR_ERROR_HANDLE_INVALID, "unknown action");
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL suggest_bindings(XrInstance instance, const XrInteractionProfileSuggestedBinding* s) {
  if (XrResult r = enter("xrSuggestInteractionProfileBindings")) return r;
  if (!valid_instance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (!s || s->type != XR_TYPE_INTERACTION_PROFILE_SUGGESTED_BINDING || !s->countSuggestedBindings ||
      !s->suggestedBindings)
    return refuse("xrSuggestInteractionProfileBindings", XR_ERROR_VALIDATION_FAILURE, "bad suggestion");
  const std::string* profile = path_text(s->interactionProfile);
  if (!profile) return refuse("xrSuggestInteractionProfileBindings", XR_ERROR_PATH_INVALID, "profile path");
  // Bindings are fixed from the moment of attaching, so suggestions have to come before
  // attach_sets.
  if (rt.sets_attached)
    return refuse("xrSuggestInteractionProfileBindings", XR_ERROR_ACTIONSETS_ALREADY_ATTACHED, "sets attached");
  // Only the touch-controller profile is "connected"; others are accepted
  // when well formed and otherwise ignored.
  const bool ours = *profile == PROFILE;
  // Bindings are collected here and applied after the loop. If the third of five is refused, the
  // actions still have the bindings of the earlier suggestion.
  std::vector<std::pair<uint64_t, std::string>> bound;
  for (uint32_t i = 0; i < s->countSuggestedBindings; ++i) {
    const XrActionSuggestedBinding& b = s->suggestedBindings[i];
    auto a = rt.actions.find(id(b.action));
    if (a == rt.actions.end())
      return refuse("xrSuggestInteractionProfileBindings", XR_ERROR_HANDLE_INVALID, "unknown action");
    const std::string* p = path_text(b.binding);
    if (!p) return refuse("xrSuggestInteractionProfileBindings", XR_ERROR_PATH_INVALID, "binding path");
    if (ours && !profile_path(*p))
      return refuse("xrSuggestInteractionProfileBindings", XR_ERROR_PATH_UNSUPPORTED, p->c_str());
    // Direction and type must agree both ways: a vibration action needs an "/output/" path, and
    // any other action must not have one. This is checked for other profiles too.
    const bool output = p->find("/output/") != std::string::npos;
    if (output != (a->second.type == XR_ACTION_TYPE_VIBRATION_OUTPUT))
      return refuse("xrSuggestInteractionProfileBindings", XR_ERROR_PATH_UNSUPPORTED, "input/output mismatch");
    // One action may appear several times, for instance with the trigger of each hand. The order
    // is kept and matters in combine, where the earlier binding wins a tie.
    bound.emplace_back(a->first, *p);
  }
  if (ours) {
    // A new suggestion for a profile replaces the earlier one.
    for (auto& a : rt.actions) a.second.bindings.clear();
    for (const auto& b : bound) rt.actions[b.first].bindings.push_back(b.second);
  }
  // Accepted suggestions for other profiles are recorded as well, which is why profile_bound
  // searches the list for PROFILE instead of testing whether it is empty.
  rt.suggested_profiles.push_back(*profile);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL attach_sets(XrSession session, const XrSessionActionSetsAttachInfo* ai) {
  if (XrResult r = enter("xrAttachSessionActionSets")) return r;
  if (!valid_session(session)) return XR_ERROR_HANDLE_INVALID;
  if (!ai || ai->type != XR_TYPE_SESSION_ACTION_SETS_ATTACH_INFO || !ai->countActionSets || !ai->actionSets)
    return refuse("xrAttachSessionActionSets", XR_ERROR_VALIDATION_FAILURE, "bad attach info");
  // Attaching works once: sets_attached covers the runtime as a whole, while the attached flag of
  // each set tells whether that set was among those given.
  if (rt.sets_attached) return refuse("xrAttachSessionActionSets", XR_ERROR_ACTIONSETS_ALREADY_ATTACHED, "twice");
  // All handles are checked before the first flag is set, so an unknown set in the list leaves
  // none of them attached.
  for (uint32_t i = 0; i < ai->countActionSets; ++i)
    if (!rt.action_sets.count(id(ai->actionSets[i])))
      return refuse("xrAttachSessionActionSets", XR_ERROR_HANDLE_INVALID, "unknown set");
  for (uint32_t i = 0; i < ai->countActionSets; ++i) rt.action_sets[id(ai->actionSets[i])].attached = true;
  rt.sets_attached = true;
  return XR_SUCCESS;
}

// The checks of the binding queries, which need the action sets attached;
// 0 when the call may go on.
XrResult binding_query(const char* function, XrSession session) {
  if (XrResult r = enter(function)) return r;
  if (!valid_session(session)) return refuse(function, XR_ERROR_HANDLE_INVALID, "unknown session");
  if (!rt.sets_attached) return refuse(function, XR_ERROR_ACTIONSET_NOT_ATTACHED, "no action sets attached");
  return XR_SUCCESS;
}

// True once a suggestion for PROFILE has passed all its checks, since suggest_bindings records a
// profile as its last step.
bool profile_bound() {
  for (const std::string& p : rt.suggested_profiles)
    if (p == PROFILE) return true;
  return false;
}

XRAPI_ATTR XrResult XRAPI_CALL current_profile(XrSession session, XrPath user, XrInteractionProfileState* out) {
  if (XrResult r = binding_query("xrGetCurrentInteractionProfile", session)) return r;
  // The text is looked up before the kind of path is judged, so that an unknown path gives
  // PATH_INVALID and a known but unsuitable one PATH_UNSUPPORTED.
  const std::string* t = path_text(user);
  if (!t) return refuse("xrGetCurrentInteractionProfile", XR_ERROR_PATH_INVALID, "unknown path");
  if (!top_level_user_path(user))
    return refuse("xrGetCurrentInteractionProfile", XR_ERROR_PATH_UNSUPPORTED, t->c_str());
  if (!out || out->type != XR_TYPE_INTERACTION_PROFILE_STATE)
    return refuse("xrGetCurrentInteractionProfile", XR_ERROR_VALIDATION_FAILURE, "bad state record");
  // The controllers take the touch-controller bindings when the application
  // suggested them; the head and a gamepad have no profile here.
  const bool hand = *t == "/user/hand/left" || *t == "/user/hand/right";
  // The condition groups as (hand && profile_bound()). A null path is a successful answer meaning
  // that no profile is current.
  out->interactionProfile = hand && profile_bound() ? intern_path(PROFILE) : XR_NULL_PATH;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL bound_sources(XrSession session, const XrBoundSourcesForActionEnumerateInfo* info,
                                             uint32_t capacity, uint32_t* count, XrPath* out) {
  if (XrResult r = binding_query("xrEnumerateBoundSourcesForAction", session)) return r;
  if (!info || info->type != XR_TYPE_BOUND_SOURCES_FOR_ACTION_ENUMERATE_INFO)
    return refuse("xrEnumerateBoundSourcesForAction", XR_ERROR_VALIDATION_FAILURE, "bad enumerate info");
  auto a = rt.actions.find(id(info->action));
  if (a == rt.actions.end())
    return refuse("xrEnumerateBoundSourcesForAction", XR_ERROR_HANDLE_INVALID, "unknown action");
  // binding_query has only established that some set is attached. A set left out of that call, or
  // created after it, is caught here.
  if (!rt.action_sets[a->second.set].attached)
    return refuse("xrEnumerateBoundSourcesForAction", XR_ERROR_ACTIONSET_NOT_ATTACHED, "set not attached");
  std::vector<XrPath> paths;
  // Bindings are stored as text and become paths again for the caller. An action without bindings
  // gives an empty list, not an error.
  for (const std::string& b : a->second.bindings) paths.push_back(intern_path(b));
  return fill("xrEnumerateBoundSourcesForAction", paths, capacity, count, out);
}

// "left" -> "Left": the words of the names below.
std::string capitalised(std::string word) {
  // Only a first letter from a to z changes; an empty word is returned as it is.
  if (!word.empty() && word[0] >= 'a' && word[0] <= 'z') word[0] = char(word[0] - 'a' + 'A');
  return word;
}

XRAPI_ATTR XrResult XRAPI_CALL source_name(XrSession session, const XrInputSourceLocalizedNameGetInfo* info,
                                           uint32_t capacity, uint32_t* count, char* out) {
  if (XrResult r = binding_query("xrGetInputSourceLocalizedName", session)) return r;
  if (!info || info->type != XR_TYPE_INPUT_SOURCE_LOCALIZED_NAME_GET_INFO || info->whichComponents == 0)
    return refuse("xrGetInputSourceLocalizedName", XR_ERROR_VALIDATION_FAILURE, "bad get info");
  const std::string* t = path_text(info->sourcePath);
  if (!t) return refuse("xrGetInputSourceLocalizedName", XR_ERROR_PATH_INVALID, "unknown path");
  // Beyond refusing unknown sources, this guarantees the shape that the slicing below relies on: a
  // hand prefix, then "input" or "output", then a component.
  if (!profile_path(*t)) return refuse("xrGetInputSourceLocalizedName", XR_ERROR_PATH_UNSUPPORTED, t->c_str());
  // "/user/hand/right/input/trigger/value": "Right Hand", "Touch
  // Controller", "Trigger".
  const bool right = t->rfind("/user/hand/right/", 0) == 0;
  // The search starts just past the hand prefix. In "/user/hand/right/input/trigger/value" it
  // starts at 17 and finds the slash at 22.
  const size_t kind = t->find('/', right ? 17 : 16);  // after "input" or "output"
  // Continuing that example, the component starts at 23 and the next slash is at 30, so the length
  // is 30 - 22 - 1 = 7, "trigger". For a path ending in "/thumbstick" there is no next slash; npos
  // gives a huge length, which substr cuts to the end of the text.
  const std::string component = t->substr(kind + 1, t->find('/', kind + 1) - kind - 1);
  std::string name;
  // Puts a space between parts but none before the first, so any choice of bits reads well: all
  // three give "Right Hand Touch Controller Trigger".
  auto add = [&name](const std::string& part) { name += (name.empty() ? "" : " ") + part; };
  if (info->whichComponents & XR_INPUT_SOURCE_LOCALIZED_NAME_USER_PATH_BIT) add(right ? "Right Hand" : "Left Hand");
  if (info->whichComponents & XR_INPUT_SOURCE_LOCALIZED_NAME_INTERACTION_PROFILE_BIT) add("Touch Controller");
  if (info->whichComponents & XR_INPUT_SOURCE_LOCALIZED_NAME_COMPONENT_BIT) add(capitalised(component));
  // The range runs one past the text to take in the terminating zero, so the size passed to fill
  // counts it.
  return fill("xrGetInputSourceLocalizedName", std::vector<char>(name.c_str(), name.c_str() + name.size() + 1),
              capacity, count, out);
}

XRAPI_ATTR XrResult XRAPI_CALL create_action_space(XrSession session, const XrActionSpaceCreateInfo* ci, XrSpace* out) {
  if (XrResult r = enter("xrCreateActionSpace")) return r;
  if (!valid_session(session)) return XR_ERROR_HANDLE_INVALID;
  if (!ci || !out || ci->type != XR_TYPE_ACTION_SPACE_CREATE_INFO)
    return refuse("xrCreateActionSpace", XR_ERROR_VALIDATION_FAILURE, "bad create info");
  auto a = rt.actions.find(id(ci->action));
  if (a == rt.actions.end()) return refuse("xrCreateActionSpace", XR_ERROR_HANDLE_INVALID, "unknown action");
  if (a->second.type != XR_ACTION_TYPE_POSE_INPUT)
    return refuse("xrCreateActionSpace", XR_ERROR_ACTION_TYPE_MISMATCH, "not a pose action");
  // The null path is accepted for any pose action; another path must be one the action was created
  // with.
  bool declared = ci->subactionPath == XR_NULL_PATH;
  for (XrPath p : a->second.subactions) declared |= p == ci->subactionPath;
  if (!declared) return refuse("xrCreateActionSpace", XR_ERROR_PATH_UNSUPPORTED, "subaction path");
  const uint64_t space = rt.next_id++;
  // The space holds the action's id, not a pointer to it, so it keeps no dangling pointer if the
  // action is destroyed first.
  rt.spaces[space] = space_obj{true, XR_REFERENCE_SPACE_TYPE_LOCAL, a->first, ci->subactionPath, ci->poseInActionSpace};
  *out = handle<XrSpace>(space);
  return XR_SUCCESS;
}

// The combined value of an action's sources under one subaction path.
action_state combine(const action_obj& a, XrPath sub) {
  action_state s{};
  // A subaction path with text restricts the loop to that hand's bindings. For the null path
  // sync_actions adds, the pointer is expected to be null and all bindings count.
  const std::string* hand = path_text(sub);
  // Starting below zero lets the first source win even with a centred stick of length 0.
  float best_length = -1;
  for (const std::string& b : a.bindings) {
    // The slash is part of the comparison, so the path must match as whole components and not
    // merely as the start of a longer name.
    if (hand && b.compare(0, hand->size() + 1, *hand + "/") != 0) continue;
    // Set before the source is looked up: a bound action is active even if nothing has been
    // scripted for it, and then keeps its zero values.
    s.active = true;
    auto src = rt.sources.find(b);
    if (src == rt.sources.end()) continue;
    const source& v = src->second;
    // Both suffixes have 6 characters. The size test comes first because b.size() - 6 would wrap
    // around on a shorter string.
    const bool is_bool =
        b.size() > 6 && (b.compare(b.size() - 6, 6, "/click") == 0 || b.compare(b.size() - 6, 6, "/touch") == 0);
    // Lets a float action be bound to a button, which counts as 1 when pressed and 0 when not.
    const float value = is_bool ? (v.b ? 1.0f : 0.0f) : v.f;
    // A boolean action is on if any of its sources is. An analogue source must be above one half:
    // 0.6 is on, exactly 0.5 is off.
    s.b = s.b || (is_bool ? v.b : v.f > 0.5f);
    // The value furthest from zero wins and keeps its sign, so 0.3 and -0.8 give -0.8. With 0.5
    // and -0.5 the earlier binding stays.
    if (std::fabs(value) > std::fabs(s.f)) s.f = value;
    const float length = std::sqrt(v.v.x * v.v.x + v.v.y * v.v.y);
    // The longer vector is taken whole, without mixing axes: (0.6, 0.8) with length 1 beats (0.9,
    // 0). On equal lengths the earlier binding stays.
    if (length > best_length) {
      best_length = length;
      s.v = v.v;
    }
  }
  return s;
}

XRAPI_ATTR XrResult XRAPI_CALL sync_actions(XrSession session, const XrActionsSyncInfo* si) {
  if (XrResult r = enter("xrSyncActions")) return r;
  if (!valid_session(session)) return XR_ERROR_HANDLE_INVALID;
  if (!si || si->type != XR_TYPE_ACTIONS_SYNC_INFO)
    return refuse("xrSyncActions", XR_ERROR_VALIDATION_FAILURE, "bad sync info");
  // The listed sets are checked before any state is written, so a refused sync leaves the states
  // of the last one in place.
  for (uint32_t i = 0; i < si->countActiveActionSets; ++i) {
    auto s = rt.action_sets.find(id(si->activeActionSets[i].actionSet));
    if (s == rt.action_sets.end()) return refuse("xrSyncActions", XR_ERROR_HANDLE_INVALID, "unknown set");
    if (!s->second.attached) return refuse("xrSyncActions", XR_ERROR_ACTIONSET_NOT_ATTACHED, "set not attached");
  }
  const bool focused = rt.state == XR_SESSION_STATE_FOCUSED;
  rt.synced = focused;
  for (auto& entry : rt.actions) {
    action_obj& a = entry.second;
    std::vector<XrPath> subs = a.subactions;
    // The null path gets a state of its own, combined over all bindings, for reads that name no
    // subaction path. An action with both hands declared thus keeps three states.
    subs.push_back(XR_NULL_PATH);
    for (XrPath sub : subs) {
      // Without focus each action falls back to the default state, so a button held while focus is
      // lost does not stay pressed.
      action_state now = focused ? combine(a, sub) : action_state{};
      // Indexing creates a default entry on the first sync, so there is something to compare with.
      action_state& old = a.states[sub];
      // A change counts only between two active states. A button already down when its action
      // becomes active is reported as pressed but not as changed.
      now.b_changed = now.active && old.active && now.b != old.b;
      now.f_changed = now.active && old.active && now.f != old.f;
      now.v_changed = now.active && old.active && (now.v.x != old.v.x || now.v.y != old.v.y);
      // The time moves on when a value changed or the previous state was inactive. For a press
      // synced with last_waited at 1000 and still held at 2000, it stays 1000.
      now.last_change =
          now.b_changed || now.f_changed || now.v_changed || !old.active ? rt.last_waited : old.last_change;
      // This must come last, since old refers to the stored state that the comparisons above read.
      old = now;
    }
  }
  // XR_SESSION_NOT_FOCUSED is a success code in OpenXR: the call went through and the states were
  // updated, though to inactive ones.
  return focused ? XR_SUCCESS : XR_SESSION_NOT_FOCUSED;
}

// Checks a state read and finds the state; null (with *result) when refused.
const action_state* state_for(const char* function, XrSession session, const XrActionStateGetInfo* gi,
                              XrActionType type, XrResult* result) {
  *result = enter(function);
  if (*result) return nullptr;
  *result = XR_ERROR_HANDLE_INVALID;
  // The handle error was stored just above, so this early return already carries its result.
  if (!valid_session(session)) return nullptr;
  if (!gi || gi->type != XR_TYPE_ACTION_STATE_GET_INFO) {
    *result = refuse(function, XR_ERROR_VALIDATION_FAILURE, "bad get info");
    return nullptr;
  }
  auto a = rt.actions.find(id(gi->action));
  if (a == rt.actions.end()) {
    *result = refuse(function, XR_ERROR_HANDLE_INVALID, "unknown action");
    return nullptr;
  }
  // The type must match the getter exactly; a float action cannot be read as a boolean even though
  // combine works out both values.
  if (a->second.type != type) {
    *result = refuse(function, XR_ERROR_ACTION_TYPE_MISMATCH, a->second.name.c_str());
    return nullptr;
  }
  if (!rt.action_sets[a->second.set].attached) {
    *result = refuse(function, XR_ERROR_ACTIONSET_NOT_ATTACHED, "set not attached");
    return nullptr;
  }
  bool declared = gi->subactionPath == XR_NULL_PATH;
  for (XrPath p : a->second.subactions) declared |= p == gi->subactionPath;
  if (!declared) {
    *result = refuse(function, XR_ERROR_PATH_UNSUPPORTED, "subaction path");
    return nullptr;
  }
  *result = XR_SUCCESS;
  // Indexing yields a default state if no sync has happened yet, so an early read succeeds. The
  // pointer leads into the runtime's own record, and the getters copy from it at once.
  return &a->second.states[gi->subactionPath];
}

XRAPI_ATTR XrResult XRAPI_CALL get_boolean(XrSession session, const XrActionStateGetInfo* gi,
                                           XrActionStateBoolean* out) {
  XrResult r;
  // state_for fills r in every case; a null state means that r holds the reason and is to be
  // returned unchanged.
  const action_state* s = state_for("xrGetActionStateBoolean", session, gi, XR_ACTION_TYPE_BOOLEAN_INPUT, &r);
  if (!s) return r;
  if (!out || out->type != XR_TYPE_ACTION_STATE_BOOLEAN)
    return refuse("xrGetActionStateBoolean", XR_ERROR_VALIDATION_FAILURE, "bad state record");
  out->currentState = s->b;
  out->changedSinceLastSync = s->b_changed;
  // The time belongs to the state as a whole, not to the boolean alone: combine also tracks a
  // float and a vector, and a change in either moves it.
  out->lastChangeTime = s->last_change;
  out->isActive = s->active;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL get_float(XrSession session, const XrActionStateGetInfo* gi, XrActionStateFloat* out) {
  XrResult r;
  const action_state* s = state_for("xrGetActionStateFloat", session, gi, XR_ACTION_TYPE_FLOAT_INPUT, &r);
  if (!s) return r;
  if (!out || out->type != XR_TYPE_ACTION_STATE_FLOAT)
    return refuse("xrGetActionStateFloat", XR_ERROR_VALIDATION_FAILURE, "bad state record");
  // With several sources this is the one value furthest from zero, not a sum or an average.
  out->currentState = s->f;
  out->changedSinceLastSync = s->f_changed;
  out->lastChangeTime = s->last_change;
  out->isActive = s->active;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL get_vector(XrSession session, const XrActionStateGetInfo* gi,
                                          XrActionStateVector2f* out) {
  XrResult r;
  const action_state* s = state_for("xrGetActionStateVector2f", session, gi, XR_ACTION_TYPE_VECTOR2F_INPUT, &r);
  if (!s) return r;
  if (!out || out->type != XR_TYPE_ACTION_STATE_VECTOR2F)
    return refuse("xrGetActionStateVector2f", XR_ERROR_VALIDATION_FAILURE, "bad state record");
  out->currentState = s->v;
  // Set when either axis differs from the previous sync; the comparison is exact, with no
  // tolerance.
  out->changedSinceLastSync = s->v_changed;
  out->lastChangeTime = s->last_change;
  out->isActive = s->active;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL get_pose(XrSession session, const XrActionStateGetInfo* gi, XrActionStatePose* out) {
  XrResult r;
  const action_state* s = state_for("xrGetActionStatePose", session, gi, XR_ACTION_TYPE_POSE_INPUT, &r);
  if (!s) return r;
  if (!out || out->type != XR_TYPE_ACTION_STATE_POSE)
    return refuse("xrGetActionStatePose", XR_ERROR_VALIDATION_FAILURE, "bad state record");
  // The record says only whether the action is active. The pose itself is reached through a space
  // made by create_action_space.
  out->isActive = s->active;
  return XR_SUCCESS;
}

// Shared by applying and stopping: checks the call and writes the text of the targeted hand to
// *hand. The caller may go on only if the result is exactly XR_SUCCESS.
XrResult haptic_target(const char* function, XrSession session, const XrHapticActionInfo* info, std::string* hand) {
  if (XrResult r = enter(function)) return r;
  if (!valid_session(session)) return XR_ERROR_HANDLE_INVALID;
  if (!info || info->type != XR_TYPE_HAPTIC_ACTION_INFO) return refuse(function, XR_ERROR_VALIDATION_FAILURE, "info");
  auto a = rt.actions.find(id(info->action));
  if (a == rt.actions.end()) return refuse(function, XR_ERROR_HANDLE_INVALID, "unknown action");
  if (a->second.type != XR_ACTION_TYPE_VIBRATION_OUTPUT)
    return refuse(function, XR_ERROR_ACTION_TYPE_MISMATCH, "not a vibration action");
  bool declared = info->subactionPath == XR_NULL_PATH;
  for (XrPath p : a->second.subactions) declared |= p == info->subactionPath;
  if (!declared) return refuse(function, XR_ERROR_PATH_UNSUPPORTED, "subaction path");
  // An empty text stands for a call that named no particular hand.
  const std::string* t = path_text(info->subactionPath);
  *hand = t ? *t : "";
  // Checked last, so a wrong handle, type or path is reported even when the session has no focus.
  return rt.state == XR_SESSION_STATE_FOCUSED ? XR_SUCCESS : XR_SESSION_NOT_FOCUSED;
}

XRAPI_ATTR XrResult XRAPI_CALL apply_haptic(XrSession session, const XrHapticActionInfo* info,
                                            const XrHapticBaseHeader* h) {
  std::string hand;
  const XrResult r = haptic_target("xrApplyHapticFeedback", session, info, &hand);
  // Compared with XR_SUCCESS, not tested for an error, because XR_SESSION_NOT_FOCUSED is no error
  // code and yet nothing may be recorded then.
  if (r != XR_SUCCESS) return r;
  if (!h || h->type != XR_TYPE_HAPTIC_VIBRATION)
    return refuse("xrApplyHapticFeedback", XR_ERROR_VALIDATION_FAILURE, "not a vibration");
  // The cast is valid only after the type check above: XrHapticVibration starts with the same
  // fields as the base header.
  const auto* v = reinterpret_cast<const XrHapticVibration*>(h);
  // Written as a negated range test so that NaN, for which every comparison is false, is refused
  // too. Both 0 and 1 are accepted.
  if (!(v->amplitude >= 0.0f && v->amplitude <= 1.0f))
    return refuse("xrApplyHapticFeedback", XR_ERROR_VALIDATION_FAILURE, "amplitude");
  // Output is only recorded, in call order, with starts and stops in the same list. The second
  // field is false here and true for a stop.
  rt.haptics.push_back(txr_haptic_record{hand, false, v->amplitude, v->frequency, v->duration});
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL stop_haptic(XrSession session, const XrHapticActionInfo* info) {
  std::string hand;
  const XrResult r = haptic_target("xrStopHapticFeedback", session, info, &hand);
  if (r != XR_SUCCESS) return r;
  // A stop has no strength, frequency or duration of its own, so these are zero.
  rt.haptics.push_back(txr_haptic_record{hand, true, 0.0f, 0.0f, 0});
  return XR_SUCCESS;
}

}  // namespace

// The functions above are local to this file and are reached through this lookup by their OpenXR
// names. A new one has to be entered in the table, or it cannot be found by name.
PFN_xrVoidFunction txr::action_function(const char* name) {
  static const named_function table[] = {
      {"xrCreateActionSet", fn(create_action_set)},
      {"xrDestroyActionSet", fn(destroy_action_set)},
      {"xrCreateAction", fn(create_action)},
      {"xrDestroyAction", fn(destroy_action)},
      {"xrGetCurrentInteractionProfile", fn(current_profile)},
      {"xrEnumerateBoundSourcesForAction", fn(bound_sources)},
      {"xrGetInputSourceLocalizedName", fn(source_name)},
      {"xrSuggestInteractionProfileBindings", fn(suggest_bindings)},
      {"xrAttachSessionActionSets", fn(attach_sets)},
      {"xrCreateActionSpace", fn(create_action_space)},
      {"xrSyncActions", fn(sync_actions)},
      {"xrGetActionStateBoolean", fn(get_boolean)},
      {"xrGetActionStateFloat", fn(get_float)},
      {"xrGetActionStateVector2f", fn(get_vector)},
      {"xrGetActionStatePose", fn(get_pose)},
      {"xrApplyHapticFeedback", fn(apply_haptic)},
      {"xrStopHapticFeedback", fn(stop_haptic)},
  };
  return find_function(table, name);
}
