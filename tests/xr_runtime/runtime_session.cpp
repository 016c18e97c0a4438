// The test runtime's session: its life cycle and states, the reference
// spaces it offers and the stage's bounds, spaces and their location, the
// views, the frame loop (paced at the display rate) with its layer checks
// and records, and the display-rate and performance extensions.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "tests/xr_runtime/runtime_state.h"

using namespace txr;

namespace txr {

// A zeroed quaternion is not a rotation, so w is set to 1; with w left at 0, qrot would collapse
// each vector it is given to zero.
XrPosef identity_pose() {
  XrPosef p{};
  p.orientation.w = 1;
  return p;
}

// The poses are in LOCAL space. View 0 sits at x = -0.032 and view 1 at x = 0.032, so the midpoint
// that space_pose computes for the VIEW space is x = 0.
void default_views(XrPosef views[2]) {
  views[0] = views[1] = identity_pose();
  views[0].position = {-0.032f, 1.6f, 0.0f};
  views[1].position = {0.032f, 1.6f, 0.0f};
}

namespace {
// Hamilton product, stored as x, y, z, w. It does not commute: the result rotates by b first and
// then by a, and pose_multiply relies on that order.
XrQuaternionf qmul(const XrQuaternionf& a, const XrQuaternionf& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Computes q * v * conjugate(q), with v as a quaternion of w = 0. The conjugate equals the inverse
// for a unit quaternion only; a squared length of 1.01 would also scale the vector by 1.01.
XrVector3f qrot(const XrQuaternionf& q, const XrVector3f& v) {
  const XrQuaternionf p{v.x, v.y, v.z, 0};
  const XrQuaternionf c{-q.x, -q.y, -q.z, q.w};
  const XrQuaternionf r = qmul(qmul(q, p), c);
  return {r.x, r.y, r.z};
}
}  // namespace

// Takes b, given in the frame of a, into the frame a is given in. With a at (0, 1.6, 0) turned +90
// degrees about y and b at (0, 0, -1), the offset turns to (-1, 0, 0) and the result lies at (-1,
// 1.6, 0).
XrPosef pose_multiply(const XrPosef& a, const XrPosef& b) {
  XrPosef r;
  r.orientation = qmul(a.orientation, b.orientation);
  const XrVector3f t = qrot(a.orientation, b.position);
  r.position = {a.position.x + t.x, a.position.y + t.y, a.position.z + t.z};
  return r;
}

// Undoes p: the conjugate reverses the rotation, and the position is the negated original turned
// by that reversed rotation. Negating the position alone would be right just for an unrotated
// pose. It needs a unit orientation.
XrPosef pose_inverse(const XrPosef& p) {
  XrPosef r;
  r.orientation = {-p.orientation.x, -p.orientation.y, -p.orientation.z, p.orientation.w};
  const XrVector3f t = qrot(r.orientation, p.position);
  r.position = {-t.x, -t.y, -t.z};
  return r;
}

}  // namespace txr

namespace {

// The session's states after one another as events.
void queue_states(std::initializer_list<XrSessionState> states) {
  for (XrSessionState s : states) queue_state(s);
}

// Common start of the calls that take a session. enter() runs first, so the call is logged, and a
// scripted failure returned, even when the handle is bad. XR_SUCCESS is 0, so callers pass on a
// non-zero result with a plain if.
XrResult session_call(const char* function, XrSession session) {
  if (XrResult r = enter(function)) return r;
  if (!valid_session(session)) return refuse(function, XR_ERROR_HANDLE_INVALID, "unknown session");
  return XR_SUCCESS;
}

// Walks an OpenXR next chain and returns the first structure of the given type, or null at the end
// of the chain. The cast is unchecked, so T must be the structure that belongs to `type`.
template <typename T>
const T* find_next(const void* next, XrStructureType type) {
  for (auto* h = static_cast<const XrBaseInStructure*>(next); h; h = h->next)
    if (h->type == type) return reinterpret_cast<const T*>(h);
  return nullptr;
}

XRAPI_ATTR XrResult XRAPI_CALL create_session(XrInstance instance, const XrSessionCreateInfo* ci, XrSession* out) {
  if (XrResult r = enter("xrCreateSession")) return r;
  if (!valid_instance(instance)) return refuse("xrCreateSession", XR_ERROR_HANDLE_INVALID, "unknown instance");
  if (!ci || !out || ci->type != XR_TYPE_SESSION_CREATE_INFO)
    return refuse("xrCreateSession", XR_ERROR_VALIDATION_FAILURE, "bad create info");
  if (ci->systemId != 1) return refuse("xrCreateSession", XR_ERROR_SYSTEM_INVALID, "unknown system");
  // OpenXR requires the application to query the graphics requirements before it creates a
  // session; the flag records that this was done.
  if (!rt.requirements_asked)
    return refuse("xrCreateSession", XR_ERROR_GRAPHICS_REQUIREMENTS_CALL_MISSING, "graphics requirements not asked");
  // rt holds a single session, with 0 meaning none. A second one is refused until destroy_session
  // sets the id back to 0.
  if (rt.session) return refuse("xrCreateSession", XR_ERROR_LIMIT_REACHED, "a session exists");
  const auto* binding = find_next<XrGraphicsBindingOpenGLXlibKHR>(ci->next, XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR);
  if (!binding) return refuse("xrCreateSession", XR_ERROR_GRAPHICS_DEVICE_INVALID, "no Xlib OpenGL binding");
  // The binding must describe the context current on this thread.
  using current_fn = GLXContext (*)();
  // The lookup runs once per process and its result is kept, a null one included. The library
  // handle is never closed, so the function pointer stays valid.
  static current_fn current = [] {
    // RTLD_NOLOAD yields a handle just when the library is already in the process, so the
    // application's own libGL is preferred; it is loaded afresh only if that finds nothing.
    void* gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!gl) gl = dlopen("libGL.so.1", RTLD_LAZY);
    return gl ? reinterpret_cast<current_fn>(dlsym(gl, "glXGetCurrentContext")) : nullptr;
  }();
  // The null tests come first because current() may be called only when the lookup succeeded. GLX
  // contexts are current per thread, so the session must be created on the thread that holds the
  // bound context.
  if (!binding->xDisplay || !binding->glxContext || !current || current() != binding->glxContext)
    return refuse("xrCreateSession", XR_ERROR_GRAPHICS_DEVICE_INVALID, "binding is not the current GLX context");
  // From here on nothing can fail, so a refused call leaves the session state as it was. The
  // resets let a second session start as the first did; scripted times and the recorded frames are
  // not touched.
  rt.session = rt.next_id++;
  rt.state = XR_SESSION_STATE_UNKNOWN;
  rt.running = rt.lost = rt.exit_requested = false;
  rt.frames_waited = 0;
  rt.frame_begun = false;
  rt.rate = rt.config.refresh_rate;
  rt.display_time = rt.config.first_display_time;
  // Zero marks that no frame has been waited for yet, so wait_frame hands out first_display_time
  // itself and not one period later.
  rt.last_waited = 0;
  // The clock's epoch as start time lets the first paced frame through without a sleep.
  rt.next_frame = {};
  rt.sets_attached = rt.synced = false;
  *out = handle<XrSession>(rt.session);
  // IDLE must be queued before READY, since the application sees the states in queue order and
  // begins its session on READY.
  queue_state(XR_SESSION_STATE_IDLE);
  if (rt.config.auto_ready) queue_state(XR_SESSION_STATE_READY);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL destroy_session(XrSession session) {
  // Passing false skips the lost-instance check, so an application can still clean up after its
  // instance is lost.
  if (XrResult r = enter("xrDestroySession", false)) return r;
  if (!valid_session(session)) return refuse("xrDestroySession", XR_ERROR_HANDLE_INVALID, "unknown session");
  // The swapchains and spaces belong to the session and go with it, action spaces included, as
  // both kinds share rt.spaces. Their handles are unknown from then on.
  swapchains_clear(true);
  rt.spaces.clear();
  rt.session = 0;
  rt.running = false;
  rt.state = XR_SESSION_STATE_UNKNOWN;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL begin_session(XrSession session, const XrSessionBeginInfo* bi) {
  if (XrResult r = session_call("xrBeginSession", session)) return r;
  if (!bi || bi->type != XR_TYPE_SESSION_BEGIN_INFO)
    return refuse("xrBeginSession", XR_ERROR_VALIDATION_FAILURE, "bad begin info");
  if (bi->primaryViewConfigurationType != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
    return refuse("xrBeginSession", XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED, "not stereo");
  // Tested before the state, so a second begin reports a running session and not one that is not
  // ready.
  if (rt.running) return refuse("xrBeginSession", XR_ERROR_SESSION_RUNNING, "already running");
  if (rt.state != XR_SESSION_STATE_READY) return refuse("xrBeginSession", XR_ERROR_SESSION_NOT_READY, "not ready");
  rt.running = true;
  // With auto_focus the session goes straight through to FOCUSED, in the order OpenXR prescribes;
  // otherwise nothing is queued here and it is not moved past READY by this call.
  if (rt.config.auto_focus)
    queue_states({XR_SESSION_STATE_SYNCHRONIZED, XR_SESSION_STATE_VISIBLE, XR_SESSION_STATE_FOCUSED});
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL end_session(XrSession session) {
  if (XrResult r = session_call("xrEndSession", session)) return r;
  if (!rt.running) return refuse("xrEndSession", XR_ERROR_SESSION_NOT_RUNNING, "not running");
  // A lost session may be ended from whatever state it was in, as it may never have reached
  // STOPPING.
  if (rt.state != XR_SESSION_STATE_STOPPING && !rt.lost)
    return refuse("xrEndSession", XR_ERROR_SESSION_NOT_STOPPING, "not stopping");
  rt.running = false;
  // Drops a frame that was waited for or begun but not finished. A leftover waited frame would
  // make the first xrWaitFrame of the next run fail with a call order error.
  rt.frames_waited = 0;
  rt.frame_begun = false;
  queue_state(XR_SESSION_STATE_IDLE);
  // EXITING follows IDLE only if the application asked to leave through request_exit; otherwise
  // the session stays IDLE and can become READY again.
  if (rt.exit_requested) queue_state(XR_SESSION_STATE_EXITING);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL request_exit(XrSession session) {
  if (XrResult r = session_call("xrRequestExitSession", session)) return r;
  if (!rt.running) return refuse("xrRequestExitSession", XR_ERROR_SESSION_NOT_RUNNING, "not running");
  // Remembered for end_session, which turns it into the EXITING event. The session itself keeps
  // running until the application has seen STOPPING and called xrEndSession.
  rt.exit_requested = true;
  queue_state(XR_SESSION_STATE_STOPPING);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL create_reference_space(XrSession session, const XrReferenceSpaceCreateInfo* ci,
                                                      XrSpace* out) {
  if (XrResult r = session_call("xrCreateReferenceSpace", session)) return r;
  if (!ci || !out || ci->type != XR_TYPE_REFERENCE_SPACE_CREATE_INFO)
    return refuse("xrCreateReferenceSpace", XR_ERROR_VALIDATION_FAILURE, "bad create info");
  if (ci->referenceSpaceType != XR_REFERENCE_SPACE_TYPE_LOCAL &&
      ci->referenceSpaceType != XR_REFERENCE_SPACE_TYPE_VIEW && ci->referenceSpaceType != XR_REFERENCE_SPACE_TYPE_STAGE)
    return refuse("xrCreateReferenceSpace", XR_ERROR_REFERENCE_SPACE_UNSUPPORTED, "unknown type");
  const XrQuaternionf& q = ci->poseInReferenceSpace.orientation;
  // Compares the squared length with 1. An all-zero quaternion differs by 1 and one of length 0.9
  // by 0.19, so both are refused, while w = 1.004 differs by about 0.008 and passes.
  if (std::fabs(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w - 1.0f) > 0.01f)
    return refuse("xrCreateReferenceSpace", XR_ERROR_POSE_INVALID, "orientation not normalised");
  const uint64_t space = rt.next_id++;
  // The false marks a reference space, so space_pose reads the type and offset and ignores the
  // action id and subaction path, which are left null.
  rt.spaces[space] = space_obj{false, ci->referenceSpaceType, 0, XR_NULL_PATH, ci->poseInReferenceSpace};
  *out = handle<XrSpace>(space);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL enumerate_reference_spaces(XrSession session, uint32_t capacity, uint32_t* count,
                                                          XrReferenceSpaceType* out) {
  if (XrResult r = session_call("xrEnumerateReferenceSpaces", session)) return r;
  // The count is 3 whatever the capacity. A capacity of 0 just asks for it, 1 or 2 is too small,
  // and nothing is copied then.
  return fill("xrEnumerateReferenceSpaces",
              std::vector<XrReferenceSpaceType>{XR_REFERENCE_SPACE_TYPE_VIEW, XR_REFERENCE_SPACE_TYPE_LOCAL,
                                                XR_REFERENCE_SPACE_TYPE_STAGE},
              capacity, count, out);
}

// The play area: a square of STAGE_SIDE metres around the stage origin.
constexpr float STAGE_SIDE = 2.0f;

XRAPI_ATTR XrResult XRAPI_CALL reference_space_bounds(XrSession session, XrReferenceSpaceType type, XrExtent2Df* out) {
  if (XrResult r = session_call("xrGetReferenceSpaceBoundsRect", session)) return r;
  if (type != XR_REFERENCE_SPACE_TYPE_LOCAL && type != XR_REFERENCE_SPACE_TYPE_VIEW &&
      type != XR_REFERENCE_SPACE_TYPE_STAGE)
    return refuse("xrGetReferenceSpaceBoundsRect", XR_ERROR_REFERENCE_SPACE_UNSUPPORTED, "unknown type");
  if (!out) return refuse("xrGetReferenceSpaceBoundsRect", XR_ERROR_VALIDATION_FAILURE, "no extent");
  // Only the stage has bounds; the others report none.
  if (type != XR_REFERENCE_SPACE_TYPE_STAGE) {
    *out = {0.0f, 0.0f};
    // A success code in OpenXR, not an error: XR_SUCCEEDED holds for it, so a caller must compare
    // with XR_SUCCESS to learn whether there is a play area.
    return XR_SPACE_BOUNDS_UNAVAILABLE;
  }
  *out = {STAGE_SIDE, STAGE_SIDE};
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL destroy_space(XrSpace space) {
  if (XrResult r = enter("xrDestroySpace", false)) return r;
  // erase returns the number of entries removed, so 0 means an unknown handle or a space already
  // destroyed. Reference and action spaces are both destroyed here.
  if (!rt.spaces.erase(id(space))) return refuse("xrDestroySpace", XR_ERROR_HANDLE_INVALID, "unknown space");
  return XR_SUCCESS;
}

// A space's pose in LOCAL space; false when it is not located.
bool space_pose(const space_obj& s, XrPosef* out, XrSpaceLocationFlags* flags) {
  // LOCAL and STAGE keep this identity base, so their origins coincide and they differ by the
  // creation offset alone.
  XrPosef base = identity_pose();
  *flags = XR_SPACE_LOCATION_ORIENTATION_VALID_BIT | XR_SPACE_LOCATION_POSITION_VALID_BIT |
           XR_SPACE_LOCATION_ORIENTATION_TRACKED_BIT | XR_SPACE_LOCATION_POSITION_TRACKED_BIT;
  // An action space takes its pose from an input source bound to its action. It is not located
  // while the action is gone, the subaction path has no text, the actions were never synced, or no
  // bound source matches.
  if (s.action) {
    auto a = rt.actions.find(s.action_id);
    const std::string* hand = path_text(s.subaction);
    if (a == rt.actions.end() || !hand || !rt.synced) return false;
    const source* found = nullptr;
    // Picks the binding that lies under the wanted hand. The added slash makes the match end at a
    // whole path component, so "/user/hand/left" does not match "/user/hand/lefty/x". count()
    // comes before the index, as indexing a map would insert a missing source. When several match,
    // the last one is used.
    for (const std::string& b : a->second.bindings)
      if (b.compare(0, hand->size() + 1, *hand + "/") == 0 && rt.sources.count(b)) found = &rt.sources[b];
    if (!found) return false;
    base = found->pose;
    *flags = found->flags;
  } else if (s.reference == XR_REFERENCE_SPACE_TYPE_VIEW) {
    // The head pose: orientation, y and z of view 0, with x halfway between the two views. With
    // the default views that is (-0.032 + 0.032) / 2 = 0 at a height of 1.6.
    base = rt.views[0];
    base.position.x = (rt.views[0].position.x + rt.views[1].position.x) / 2;
  }
  *out = pose_multiply(base, s.offset);
  return true;
}

XRAPI_ATTR XrResult XRAPI_CALL locate_space(XrSpace space, XrSpace base, XrTime time, XrSpaceLocation* out) {
  if (XrResult r = enter("xrLocateSpace")) return r;
  auto s = rt.spaces.find(id(space));
  auto b = rt.spaces.find(id(base));
  if (s == rt.spaces.end() || b == rt.spaces.end())
    return refuse("xrLocateSpace", XR_ERROR_HANDLE_INVALID, "unknown space");
  // The time is checked but does not enter the result: poses are those set at the moment of the
  // call, with no prediction or history.
  if (time <= 0) return refuse("xrLocateSpace", XR_ERROR_TIME_INVALID, "time not positive");
  if (!out || out->type != XR_TYPE_SPACE_LOCATION)
    return refuse("xrLocateSpace", XR_ERROR_VALIDATION_FAILURE, "bad location record");
  XrPosef ps, pb;
  XrSpaceLocationFlags fs = 0, fb = 0;
  // An unlocated space is not an error in OpenXR: the call succeeds with no flag set and the pose
  // left unwritten. space_pose may already have filled its flags when it fails, so they are
  // discarded here.
  if (!space_pose(s->second, &ps, &fs) || !space_pose(b->second, &pb, &fb)) {
    out->locationFlags = 0;
    return XR_SUCCESS;
  }
  // Both poses are in LOCAL space, so undoing the base's pose expresses the space in the base. A
  // view at height 1.6 located in a space raised by 1 gives a height of 0.6.
  out->pose = pose_multiply(pose_inverse(pb), ps);
  // A flag survives only if it holds for both spaces: a tracked hand relative to an untracked one
  // is reported as untracked.
  out->locationFlags = fs & fb;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL enumerate_view_configuration_views(XrInstance instance, XrSystemId system,
                                                                  XrViewConfigurationType type, uint32_t capacity,
                                                                  uint32_t* count, XrViewConfigurationView* out) {
  if (XrResult r = enter("xrEnumerateViewConfigurationViews")) return r;
  if (!valid_instance(instance)) return XR_ERROR_HANDLE_INVALID;
  if (system != 1) return refuse("xrEnumerateViewConfigurationViews", XR_ERROR_SYSTEM_INVALID, "unknown system");
  if (type != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO) return XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED;
  if (!count) return XR_ERROR_VALIDATION_FAILURE;
  *count = 2;
  // The first half of the two-call idiom: the count is set and the array is not looked at, so it
  // may be null.
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < 2 || !out) return XR_ERROR_SIZE_INSUFFICIENT;
  for (int i = 0; i < 2; ++i) {
    // The caller must set the type of each element before the call. View 0 is already filled when
    // view 1 is refused.
    if (out[i].type != XR_TYPE_VIEW_CONFIGURATION_VIEW)
      return refuse("xrEnumerateViewConfigurationViews", XR_ERROR_VALIDATION_FAILURE, "wrong structure type");
    out[i].recommendedImageRectWidth = rt.config.eye_width;
    out[i].recommendedImageRectHeight = rt.config.eye_height;
    out[i].maxImageRectWidth = out[i].maxImageRectHeight = rt.config.eye_max;
    out[i].recommendedSwapchainSampleCount = out[i].maxSwapchainSampleCount = 1;
  }
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL locate_views(XrSession session, const XrViewLocateInfo* li, XrViewState* vs,
                                            uint32_t capacity, uint32_t* count, XrView* views) {
  if (XrResult r = session_call("xrLocateViews", session)) return r;
  if (!li || li->type != XR_TYPE_VIEW_LOCATE_INFO || !vs || vs->type != XR_TYPE_VIEW_STATE || !count)
    return refuse("xrLocateViews", XR_ERROR_VALIDATION_FAILURE, "bad locate records");
  if (li->viewConfigurationType != XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO)
    return refuse("xrLocateViews", XR_ERROR_VIEW_CONFIGURATION_TYPE_UNSUPPORTED, "not stereo");
  if (li->displayTime <= 0) return refuse("xrLocateViews", XR_ERROR_TIME_INVALID, "time not positive");
  auto base = rt.spaces.find(id(li->space));
  if (base == rt.spaces.end()) return refuse("xrLocateViews", XR_ERROR_HANDLE_INVALID, "unknown space");
  *count = 2;
  // A count query ends here, before the view state is written, so its flags mean nothing after a
  // call with capacity 0.
  if (capacity == 0) return XR_SUCCESS;
  if (capacity < 2 || !views) return XR_ERROR_SIZE_INSUFFICIENT;
  XrPosef pb;
  XrSpaceLocationFlags fb = 0;
  const bool located = space_pose(base->second, &pb, &fb);
  // The scripted flags apply only if the base space itself is located; otherwise nothing about the
  // views is valid.
  vs->viewStateFlags = located ? rt.view_flags : 0;
  for (int i = 0; i < 2; ++i) {
    if (views[i].type != XR_TYPE_VIEW) return refuse("xrLocateViews", XR_ERROR_VALIDATION_FAILURE, "wrong view type");
    // rt.views are in LOCAL space and are moved into the requested one. An unlocated base gives
    // the identity, so the orientation is still a unit quaternion.
    views[i].pose = located ? pose_multiply(pose_inverse(pb), rt.views[i]) : identity_pose();
    // Angles in radians in the order left, right, up, down, with left and down negative: a
    // symmetric view of 1.6 radians each way, the same for both eyes.
    views[i].fov = {-0.8f, 0.8f, 0.8f, -0.8f};
  }
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL wait_frame(XrSession session, const XrFrameWaitInfo* wi, XrFrameState* fs) {
  if (XrResult r = session_call("xrWaitFrame", session)) return r;
  if (rt.lost) return XR_ERROR_SESSION_LOST;
  if (wi && wi->type != XR_TYPE_FRAME_WAIT_INFO)
    return refuse("xrWaitFrame", XR_ERROR_VALIDATION_FAILURE, "bad wait info");
  if (!fs || fs->type != XR_TYPE_FRAME_STATE)
    return refuse("xrWaitFrame", XR_ERROR_VALIDATION_FAILURE, "bad frame state");
  if (!rt.running) return refuse("xrWaitFrame", XR_ERROR_SESSION_NOT_RUNNING, "not running");
  // At most one frame may be waited for and not yet begun, so two waits in a row are refused.
  // begin_frame sets the count back to 0.
  if (rt.frames_waited > 0 && !rt.frame_begun)
    return refuse("xrWaitFrame", XR_ERROR_CALL_ORDER_INVALID, "a waited frame was never begun");
  // A scripted time replaces the clock and is used up. Later unscripted frames go on from it: with
  // period P, a last scripted time T is followed by T + P and T + 2P. The very first unscripted
  // frame is not advanced.
  if (!rt.scripted_times.empty()) {
    rt.display_time = rt.scripted_times.front();
    rt.scripted_times.pop_front();
  } else if (rt.last_waited != 0) {
    rt.display_time += frame_period();
  }
  // end_frame accepts exactly this time and no other.
  rt.last_waited = rt.display_time;
  rt.frames_waited = 1;
  if (rt.config.pace_frames) {
    // One frame per display period: wait out the rest of the period the
    // last frame started, as a headset's compositor does. A late caller is
    // not made to catch up.
    const auto now = std::chrono::steady_clock::now();
    // With a period of 11 ms and next_frame at 100, a caller at 95 sleeps until 100 and next_frame
    // becomes 111. A caller at 130 does not sleep and next_frame becomes 141, so the missed
    // periods are dropped.
    if (rt.next_frame > now) std::this_thread::sleep_until(rt.next_frame);
    rt.next_frame = std::max(rt.next_frame, now) + std::chrono::nanoseconds(frame_period());
  }
  rt.frame_begun = false;
  fs->predictedDisplayTime = rt.display_time;
  fs->predictedDisplayPeriod = frame_period();
  // In the other running states, such as SYNCHRONIZED, the frame loop must still turn, but the
  // application is told that it need not draw.
  fs->shouldRender = rt.state == XR_SESSION_STATE_VISIBLE || rt.state == XR_SESSION_STATE_FOCUSED;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL begin_frame(XrSession session, const XrFrameBeginInfo* bi) {
  if (XrResult r = session_call("xrBeginFrame", session)) return r;
  if (rt.lost) return XR_ERROR_SESSION_LOST;
  if (bi && bi->type != XR_TYPE_FRAME_BEGIN_INFO)
    return refuse("xrBeginFrame", XR_ERROR_VALIDATION_FAILURE, "bad begin info");
  if (!rt.running) return refuse("xrBeginFrame", XR_ERROR_SESSION_NOT_RUNNING, "not running");
  // Each begin uses up one waited frame, so a second begin without a wait in between is refused.
  if (rt.frames_waited == 0) return refuse("xrBeginFrame", XR_ERROR_CALL_ORDER_INVALID, "no waited frame");
  const bool discarded = rt.frame_begun;
  rt.frames_waited = 0;
  rt.frame_begun = true;
  return discarded ? XR_FRAME_DISCARDED : XR_SUCCESS;
}

// Checks one sub-image and records it; 0 when it is good.
XrResult sub_image(const XrSwapchainSubImage& s, txr_view_record* out) {
  auto c = rt.swapchains.find(id(s.swapchain));
  if (c == rt.swapchains.end()) return refuse("xrEndFrame", XR_ERROR_HANDLE_INVALID, "unknown swapchain");
  // A layer shows the image released last, so there must have been one, and no image may still be
  // in the application's hands when the frame ends.
  if (c->second.last_released < 0 || !c->second.acquired.empty())
    return refuse("xrEndFrame", XR_ERROR_LAYER_INVALID, "swapchain has no released image or one still acquired");
  const XrRect2Di& r = s.imageRect;
  // The signs are tested first, so the casts to unsigned see no negative value. In a swapchain
  // 1024 wide, offset 512 with extent 512 just fits, while extent 600 reaches 1112 and is refused.
  if (r.offset.x < 0 || r.offset.y < 0 || r.extent.width <= 0 || r.extent.height <= 0 ||
      uint32_t(r.offset.x + r.extent.width) > c->second.width ||
      uint32_t(r.offset.y + r.extent.height) > c->second.height)
    return refuse("xrEndFrame", XR_ERROR_SWAPCHAIN_RECT_INVALID, "image rectangle outside the swapchain");
  if (s.imageArrayIndex != 0) return refuse("xrEndFrame", XR_ERROR_VALIDATION_FAILURE, "array index");
  out->swapchain = s.swapchain;
  // Stores the index of the image, not just its swapchain, since later frames will release others
  // and the record must still tell which one was shown.
  out->image = uint32_t(c->second.last_released);
  out->rect = r;
  return XR_SUCCESS;
}

// NaN and infinity are refused in any component, position included. The orientation must then be a
// unit quaternion within the tolerance that create_reference_space uses.
bool finite_pose(const XrPosef& p) {
  const float v[7] = {p.orientation.x, p.orientation.y, p.orientation.z, p.orientation.w,
                      p.position.x,    p.position.y,    p.position.z};
  for (float f : v)
    if (!std::isfinite(f)) return false;
  return std::fabs(p.orientation.x * p.orientation.x + p.orientation.y * p.orientation.y +
                   p.orientation.z * p.orientation.z + p.orientation.w * p.orientation.w - 1.0f) <= 0.01f;
}

// Checks one layer and copies what it shows into the record. The layer's type decides which
// structure the header is cast to. On an error the record may be half filled; end_frame then drops
// the whole frame.
XrResult layer(const XrCompositionLayerBaseHeader* h, txr_layer_record* out) {
  if (!h) return refuse("xrEndFrame", XR_ERROR_LAYER_INVALID, "null layer");
  if (!rt.spaces.count(id(h->space))) return refuse("xrEndFrame", XR_ERROR_HANDLE_INVALID, "unknown layer space");
  out->type = h->type;
  out->space = h->space;
  if (h->type == XR_TYPE_COMPOSITION_LAYER_PROJECTION) {
    const auto* p = reinterpret_cast<const XrCompositionLayerProjection*>(h);
    if (p->viewCount != 2 || !p->views) return refuse("xrEndFrame", XR_ERROR_VALIDATION_FAILURE, "not two views");
    for (uint32_t i = 0; i < 2; ++i) {
      const XrCompositionLayerProjectionView& v = p->views[i];
      if (v.type != XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW)
        return refuse("xrEndFrame", XR_ERROR_VALIDATION_FAILURE, "wrong projection view type");
      if (!finite_pose(v.pose)) return refuse("xrEndFrame", XR_ERROR_POSE_INVALID, "projection view pose");
      txr_view_record r{};
      if (XrResult e = sub_image(v.subImage, &r)) return e;
      r.pose = v.pose;
      r.fov = v.fov;
      out->views.push_back(r);
    }
    // Both eyes may share one swapchain if they use different halves side by side, for instance x
    // offsets 0 and 1024. The same swapchain at the same x offset is taken as one picture sent to
    // both eyes.
    if (out->views[0].swapchain == out->views[1].swapchain &&
        out->views[0].rect.offset.x == out->views[1].rect.offset.x)
      return refuse("xrEndFrame", XR_ERROR_LAYER_INVALID, "both eyes show the same image");
    return XR_SUCCESS;
  }
  if (h->type == XR_TYPE_COMPOSITION_LAYER_QUAD) {
    const auto* q = reinterpret_cast<const XrCompositionLayerQuad*>(h);
    if (!finite_pose(q->pose)) return refuse("xrEndFrame", XR_ERROR_POSE_INVALID, "quad pose");
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(q->size.width > 0) || !(q->size.height > 0))
      return refuse("xrEndFrame", XR_ERROR_VALIDATION_FAILURE, "quad size");
    // A quad has a single sub-image and no field of view, so its one view record keeps a zeroed
    // fov.
    txr_view_record r{};
    if (XrResult e = sub_image(q->subImage, &r)) return e;
    r.pose = q->pose;
    out->views.push_back(r);
    out->size = q->size;
    out->pose = q->pose;
    out->eyes = q->eyeVisibility;
    return XR_SUCCESS;
  }
  return refuse("xrEndFrame", XR_ERROR_LAYER_INVALID, "layer type not supported");
}

XRAPI_ATTR XrResult XRAPI_CALL end_frame(XrSession session, const XrFrameEndInfo* ei) {
  if (XrResult r = session_call("xrEndFrame", session)) return r;
  if (rt.lost) return XR_ERROR_SESSION_LOST;
  if (!ei || ei->type != XR_TYPE_FRAME_END_INFO)
    return refuse("xrEndFrame", XR_ERROR_VALIDATION_FAILURE, "bad end info");
  if (!rt.running) return refuse("xrEndFrame", XR_ERROR_SESSION_NOT_RUNNING, "not running");
  if (!rt.frame_begun) return refuse("xrEndFrame", XR_ERROR_CALL_ORDER_INVALID, "no begun frame");
  // Cleared before the remaining checks, so an end refused below this point still finishes the
  // frame, and the application has to wait and begin again. The refusals above leave the begun
  // frame open.
  rt.frame_begun = false;
  if (ei->displayTime != rt.last_waited) return refuse("xrEndFrame", XR_ERROR_TIME_INVALID, "not the waited time");
  if (ei->environmentBlendMode != XR_ENVIRONMENT_BLEND_MODE_OPAQUE)
    return refuse("xrEndFrame", XR_ERROR_ENVIRONMENT_BLEND_MODE_UNSUPPORTED, "blend mode");
  // Tested before the list is read: 16 layers pass and 17 are refused. A frame with no layers is
  // valid, may have a null list, and is recorded as an empty frame.
  if (ei->layerCount > MAX_LAYERS) return refuse("xrEndFrame", XR_ERROR_LAYER_LIMIT_EXCEEDED, "too many layers");
  if (ei->layerCount && !ei->layers) return refuse("xrEndFrame", XR_ERROR_VALIDATION_FAILURE, "null layer list");
  // Built up locally and stored only after the last layer has passed, so rt.frames holds no partly
  // checked frame.
  txr_frame_record f{ei->displayTime, {}};
  for (uint32_t i = 0; i < ei->layerCount; ++i) {
    txr_layer_record l{};
    if (XrResult e = layer(ei->layers[i], &l)) return e;
    f.layers.push_back(l);
  }
  rt.frames.push_back(f);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL enumerate_rates(XrSession session, uint32_t capacity, uint32_t* count, float* out) {
  if (XrResult r = session_call("xrEnumerateDisplayRefreshRatesFB", session)) return r;
  if (!count) return XR_ERROR_VALIDATION_FAILURE;
  *count = uint32_t(rt.config.refresh_rates.size());
  if (capacity == 0) return XR_SUCCESS;
  // The count is already written, so a caller whose array is too small learns the size it needs.
  if (capacity < *count || !out) return XR_ERROR_SIZE_INSUFFICIENT;
  for (size_t i = 0; i < rt.config.refresh_rates.size(); ++i) out[i] = rt.config.refresh_rates[i];
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL get_rate(XrSession session, float* out) {
  if (XrResult r = session_call("xrGetDisplayRefreshRateFB", session)) return r;
  if (!out) return XR_ERROR_VALIDATION_FAILURE;
  *out = rt.rate;
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL request_rate(XrSession session, float rate) {
  if (XrResult r = session_call("xrRequestDisplayRefreshRateFB", session)) return r;
  // Logged before the check, so rt.rate_requests also holds rates that are then refused.
  rt.rate_requests.push_back(rate);
  // Rate 0 is the extension's way of stating no preference, so it is valid without being in the
  // list. Other rates must equal a listed one exactly, which holds for values taken from
  // enumerate_rates.
  bool offered = rate == 0.0f;
  for (float f : rt.config.refresh_rates) offered |= f == rate;
  if (!offered) return refuse("xrRequestDisplayRefreshRateFB", XR_ERROR_DISPLAY_REFRESH_RATE_UNSUPPORTED_FB, "rate");
  // The request succeeds without a change or an event when the script ignores requests, no
  // preference was given, or the rate is already in use.
  if (!rt.config.accept_rate_requests || rate == 0.0f || rate == rt.rate) return XR_SUCCESS;
  XrEventDataBuffer e{};
  // XrEventDataBuffer is made to hold any event, so the specific event is written in place over
  // the zeroed buffer, which also leaves its next pointer null. The old rate must be read before
  // rt.rate is overwritten.
  auto& c = reinterpret_cast<XrEventDataDisplayRefreshRateChangedFB&>(e);
  c.type = XR_TYPE_EVENT_DATA_DISPLAY_REFRESH_RATE_CHANGED_FB;
  c.fromDisplayRefreshRate = rt.rate;
  c.toDisplayRefreshRate = rate;
  rt.rate = rate;
  queue_event(e);
  return XR_SUCCESS;
}

XRAPI_ATTR XrResult XRAPI_CALL set_performance(XrSession session, XrPerfSettingsDomainEXT domain,
                                               XrPerfSettingsLevelEXT level) {
  if (XrResult r = session_call("xrPerfSettingsSetPerformanceLevelEXT", session)) return r;
  if (domain != XR_PERF_SETTINGS_DOMAIN_CPU_EXT && domain != XR_PERF_SETTINGS_DOMAIN_GPU_EXT)
    return refuse("xrPerfSettingsSetPerformanceLevelEXT", XR_ERROR_VALIDATION_FAILURE, "domain");
  if (level != XR_PERF_SETTINGS_LEVEL_POWER_SAVINGS_EXT && level != XR_PERF_SETTINGS_LEVEL_SUSTAINED_LOW_EXT &&
      level != XR_PERF_SETTINGS_LEVEL_SUSTAINED_HIGH_EXT && level != XR_PERF_SETTINGS_LEVEL_BOOST_EXT)
    return refuse("xrPerfSettingsSetPerformanceLevelEXT", XR_ERROR_VALIDATION_FAILURE, "level");
  // A request changes nothing in the runtime but this log. Unlike rate requests, refused ones are
  // not logged here.
  rt.performance.push_back(txr_performance_record{domain, level});
  return XR_SUCCESS;
}

}  // namespace

// Finds a session entry point by its OpenXR name, or returns null for a name that is not in the
// table. An entry point added above needs a row here to be found. fn() erases the signature, so
// the caller must cast the result back to the matching function type.
PFN_xrVoidFunction txr::session_function(const char* name) {
  static const named_function table[] = {
      {"xrCreateSession", fn(create_session)},
      {"xrDestroySession", fn(destroy_session)},
      {"xrBeginSession", fn(begin_session)},
      {"xrEndSession", fn(end_session)},
      {"xrRequestExitSession", fn(request_exit)},
      {"xrEnumerateReferenceSpaces", fn(enumerate_reference_spaces)},
      {"xrGetReferenceSpaceBoundsRect", fn(reference_space_bounds)},
      {"xrCreateReferenceSpace", fn(create_reference_space)},
      {"xrDestroySpace", fn(destroy_space)},
      {"xrLocateSpace", fn(locate_space)},
      {"xrEnumerateViewConfigurationViews", fn(enumerate_view_configuration_views)},
      {"xrLocateViews", fn(locate_views)},
      {"xrWaitFrame", fn(wait_frame)},
      {"xrBeginFrame", fn(begin_frame)},
      {"xrEndFrame", fn(end_frame)},
      {"xrEnumerateDisplayRefreshRatesFB", fn(enumerate_rates)},
      {"xrGetDisplayRefreshRateFB", fn(get_rate)},
      {"xrRequestDisplayRefreshRateFB", fn(request_rate)},
      {"xrPerfSettingsSetPerformanceLevelEXT", fn(set_performance)},
  };
  return find_function(table, name);
}
