// A small OpenXR runtime for tests and benchmarks: a shared library with a
// runtime manifest that the real OpenXR loader loads through XR_RUNTIME_JSON.
// It implements every core OpenXR 1.0 call with the runtime's own checks
// (handles, call order, structure types, swapchain image protocol, layers),
// backs swapchains with real GL textures of the caller's context, and is
// steered and inspected through the functions below, which tests call
// directly (the test program links the same library the loader opens).
//
// Script: display times, session-state events, view and controller poses,
// input values by binding path, failure injection by function name, the
// refresh-rate and performance extensions. Log: every call by name, the
// layers of every submitted frame, haptic pulses, performance levels,
// refresh-rate requests, and every misuse the runtime refused.
#pragma once
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>

#include <cstdint>
#include <string>
#include <vector>

// Path of the runtime manifest (set by the build for programs that use it).
#ifndef TXR_MANIFEST
#define TXR_MANIFEST ""
#endif

// What the runtime offers; edit before the instance (extensions) or the
// session (everything else) is created.
struct txr_config {
  bool refresh_rate_extension = true;
  bool performance_extension = true;
  std::vector<float> refresh_rates{72.0f, 90.0f, 120.0f};
  float refresh_rate = 90.0f;  // current rate; the frame period follows it
  // xrWaitFrame blocks until the next display period begins, as a headset
  // does; tests and benchmarks turn this off to run frames at full speed.
  bool pace_frames = true;
  bool accept_rate_requests = true;  // false: requests succeed but change nothing
  XrTime first_display_time = 1000000000;
  uint32_t eye_width = 64, eye_height = 64;  // recommended per-eye image size
  uint32_t eye_max = 4096;                   // largest image side
  uint32_t images_per_swapchain = 3;
  std::vector<int64_t> formats{0x8C43 /* SRGB8_ALPHA8 */, 0x8058 /* RGBA8 */};
  bool auto_ready = true;  // IDLE then READY after the session is created
  bool auto_focus = true;  // SYNCHRONIZED, VISIBLE, FOCUSED after it begins
  XrVersion gl_min = XR_MAKE_VERSION(4, 0, 0), gl_max = XR_MAKE_VERSION(4, 6, 0);
};

// One layer of a submitted frame.
struct txr_view_record {
  XrSwapchain swapchain;
  uint32_t image;  // index of the image last released to that swapchain
  XrRect2Di rect;
  XrPosef pose;
  XrFovf fov;
};
struct txr_layer_record {
  XrStructureType type;  // projection or quad
  XrSpace space;
  std::vector<txr_view_record> views;  // projection: one per eye; quad: one
  XrExtent2Df size;                    // quad
  XrPosef pose;                        // quad
  XrEyeVisibility eyes;                // quad
};
struct txr_frame_record {
  XrTime display_time;
  std::vector<txr_layer_record> layers;
};
struct txr_haptic_record {
  std::string path;  // subaction path, e.g. "/user/hand/right"
  bool stop;
  float amplitude, frequency;
  XrDuration duration;
};
struct txr_performance_record {
  XrPerfSettingsDomainEXT domain;
  XrPerfSettingsLevelEXT level;
};

// Without any of the calls below the runtime is a headset of its own: a
// standing player's tracked head (eyes 1.6 m up, 64 mm apart, looking down
// -Z), both controllers tracked and held out in front, frames paced at the
// display rate. A program that only loads it through the OpenXR loader gets
// exactly that.
//
// Back to that fresh runtime with the default configuration: no objects,
// empty logs, no script. Objects still alive from a previous run are
// forgotten.
void txr_reset();
txr_config& txr_settings();

// Failure injection: the (skip+1)-th call of `function` from now, and the
// `times - 1` calls after it (-1: every later call), return `result`.
void txr_fail(const char* function, XrResult result, int skip = 0, int times = 1);
// The instance is lost: INSTANCE_LOSS_PENDING is queued and every later call
// on the instance returns XR_ERROR_INSTANCE_LOST.
void txr_lose_instance();
// The session is lost: LOSS_PENDING is queued and the frame calls return
// XR_ERROR_SESSION_LOST from now on.
void txr_lose_session();

// Events, delivered in order by xrPollEvent. A state change becomes the
// session's state when the application receives it; any value is accepted.
void txr_push_state(XrSessionState state);
void txr_push_event(const XrEventDataBuffer& event);
// Display times handed out by the next xrWaitFrame calls, before the regular
// steps of one period resume from the last of them.
void txr_script_display_times(const std::vector<XrTime>& times);

// The next xrAcquireSwapchainImage of the swapchain hands out `index` in
// place of the image whose turn it is, whatever the swapchain holds (one
// past its images too, as a faulty runtime would); the turns after it go
// on as before.
void txr_hand_out_image(XrSwapchain swapchain, uint32_t index);

// Eye poses in LOCAL space and the view-state flags xrLocateViews reports.
void txr_set_views(const XrPosef& left, const XrPosef& right, XrViewStateFlags flags);
// Input sources by binding path ("/user/hand/right/input/trigger/value").
void txr_set_bool(const char* path, bool value);
void txr_set_float(const char* path, float value);
void txr_set_vector(const char* path, float x, float y);
void txr_set_pose(const char* path, const XrPosef& pose, XrSpaceLocationFlags flags);

// Inspection.
const std::vector<std::string>& txr_calls();  // every entry point, in order
int txr_count(const char* function);
const std::vector<txr_frame_record>& txr_frames();
const std::vector<txr_haptic_record>& txr_haptics();
const std::vector<txr_performance_record>& txr_performance();
const std::vector<float>& txr_rate_requests();
// Misuse the runtime refused (with the call and why); empty for a clean run.
const std::vector<std::string>& txr_errors();
// Objects alive now (instance, session, spaces, swapchains, action sets,
// actions).
int txr_live_objects();
const std::string& txr_application_name();
const std::vector<std::string>& txr_enabled_extensions();
XrSessionState txr_session_state();
// Forgets the frame, call and haptic logs (long runs, benchmarks).
void txr_clear_logs();
// Reads an image of a swapchain back as RGBA bytes (bottom row first), in
// the context current now; false when there is no such image.
bool txr_read_image(XrSwapchain swapchain, uint32_t image, std::vector<uint8_t>* rgba, uint32_t* width,
                    uint32_t* height);
