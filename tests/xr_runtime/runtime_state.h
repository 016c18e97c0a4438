// The test runtime's own state: its objects, the script and the logs, shared
// by its entry points.
#pragma once
#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <GL/glx.h>
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "tests/xr_runtime/test_runtime.h"

#define XRT_EXPORT extern "C" __attribute__((visibility("default")))

namespace txr {

// Composition layers one frame may carry.
constexpr uint32_t MAX_LAYERS = 16;

struct space_obj {
  bool action;  // an action space, else a reference space
  XrReferenceSpaceType reference;
  uint64_t action_id;
  XrPath subaction;
  XrPosef offset;
};

struct swapchain_obj {
  uint32_t width, height, mips;
  int64_t format;
  std::vector<uint32_t> textures;
  std::deque<uint32_t> acquired;  // indices handed out, oldest first
  uint32_t waited;                // how many of them were waited for
  uint32_t next;                  // next index to hand out
  int64_t last_released;          // -1 before the first release
  int64_t hand_out;               // the index the next acquire hands out in place of next; -1: none
};

struct action_set_obj {
  std::string name;
  bool attached;
};

struct action_state {
  bool b, b_changed;
  float f;
  bool f_changed;
  XrVector2f v;
  bool v_changed;
  XrTime last_change;
  bool active;
};

struct action_obj {
  uint64_t set;
  std::string name;
  XrActionType type;
  std::vector<XrPath> subactions;
  std::vector<std::string> bindings;      // input or output source paths
  std::map<XrPath, action_state> states;  // per subaction path (0: any hand)
};

struct source {
  bool b;
  float f;
  XrVector2f v;
  XrPosef pose;
  XrSpaceLocationFlags flags;
};

// The input sources a headset with two controllers reports before anything
// is scripted: both hands held out in front at waist height, tracked.
std::map<std::string, source> default_sources();
// Both eyes of a standing player, 64 mm apart, looking ahead; tracked.
void default_views(XrPosef views[2]);

struct failure {
  std::string function;
  XrResult result;
  int skip, times;
};

struct runtime {
  txr_config config;
  uint64_t next_id = 0x1000;

  // Instance.
  uint64_t instance = 0;
  bool instance_lost = false;
  bool requirements_asked = false;
  std::string application;
  std::vector<std::string> extensions;
  std::vector<std::string> paths{""};  // path n is paths[n]; 0 is the null path

  // Session.
  uint64_t session = 0;
  XrSessionState state = XR_SESSION_STATE_UNKNOWN;
  bool running = false, lost = false, exit_requested = false;
  uint32_t frames_waited = 0;  // waited, not yet begun
  bool frame_begun = false;
  XrTime display_time = 0, last_waited = 0;
  std::deque<XrTime> scripted_times;
  // When xrWaitFrame lets the next frame start (paced frames).
  std::chrono::steady_clock::time_point next_frame{};
  float rate = 90.0f;

  std::map<uint64_t, space_obj> spaces;
  std::map<uint64_t, swapchain_obj> swapchains;
  std::map<uint64_t, action_set_obj> action_sets;
  std::map<uint64_t, action_obj> actions;
  std::vector<std::string> suggested_profiles;
  bool sets_attached = false;
  bool synced = false;

  XrPosef views[2];
  XrViewStateFlags view_flags = XR_VIEW_STATE_ORIENTATION_VALID_BIT | XR_VIEW_STATE_POSITION_VALID_BIT |
                                XR_VIEW_STATE_ORIENTATION_TRACKED_BIT | XR_VIEW_STATE_POSITION_TRACKED_BIT;
  std::map<std::string, source> sources = default_sources();

  runtime() { default_views(views); }

  std::deque<XrEventDataBuffer> events;
  std::vector<failure> failures;

  std::vector<std::string> calls;
  std::vector<txr_frame_record> frames;
  std::vector<txr_haptic_record> haptics;
  std::vector<txr_performance_record> performance;
  std::vector<float> rate_requests;
  std::vector<std::string> errors;
};
extern runtime rt;

// Every entry point starts here: logs the call, then returns an injected
// failure, or XR_ERROR_INSTANCE_LOST once the instance is lost (when
// `on_instance`), else XR_SUCCESS.
XrResult enter(const char* function, bool on_instance = true);
// Records a refused call and returns its result.
XrResult refuse(const char* function, XrResult result, const char* why);

// Handles are object ids; 0 is the null handle.
template <typename H>
uint64_t id(H handle) {
  return uint64_t(reinterpret_cast<uintptr_t>(handle));
}
template <typename H>
H handle(uint64_t object) {
  return reinterpret_cast<H>(uintptr_t(object));
}

// The n-th path of the instance for a path text, made when new.
XrPath intern_path(const std::string& text);

// The two-call idiom of the enumerations: the count always, the items when
// the caller's array holds them all.
template <typename T>
XrResult fill(const char* function, const std::vector<T>& items, uint32_t capacity, uint32_t* count, T* out) {
  if (!count) return refuse(function, XR_ERROR_VALIDATION_FAILURE, "no count");
  *count = uint32_t(items.size());
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < items.size() || !out) return XR_ERROR_SIZE_INSUFFICIENT;
  for (size_t i = 0; i < items.size(); ++i) out[i] = items[i];
  return XR_SUCCESS;
}

bool valid_instance(XrInstance instance);
bool valid_session(XrSession session);
const std::string* path_text(XrPath path);
void queue_state(XrSessionState state);
void queue_event(const XrEventDataBuffer& event);
XrTime frame_period();

// Pose arithmetic.
XrPosef pose_multiply(const XrPosef& a, const XrPosef& b);  // a after b
XrPosef pose_inverse(const XrPosef& p);
XrPosef identity_pose();

// An entry point by name, and the lookup in a family's table.
struct named_function {
  const char* name;
  PFN_xrVoidFunction function;
};
template <typename F>
PFN_xrVoidFunction fn(F f) {
  return reinterpret_cast<PFN_xrVoidFunction>(f);
}
template <size_t N>
PFN_xrVoidFunction find_function(const named_function (&table)[N], const char* name) {
  for (const named_function& f : table)
    if (std::strcmp(f.name, name) == 0) return f.function;
  return nullptr;
}

// Lookup of the entry points of each family by name; null when not theirs.
PFN_xrVoidFunction session_function(const char* name);
PFN_xrVoidFunction action_function(const char* name);
PFN_xrVoidFunction swapchain_function(const char* name);
// Deletes the GL textures of every swapchain and forgets them.
void swapchains_clear(bool delete_textures);

}  // namespace txr
