// The window, the GL context and the OpenXR objects of the front end, shared
// by its start-up, events, headset frame, controllers, menu layer and
// teardown. Main thread only.
#pragma once
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include "core/types.h"

struct SDL_Window;

// One eye's swapchain with a framebuffer per image and one depth buffer.
struct xr_eye {
  XrSwapchain swapchain;
  u32 width, height;
  u32 image_count;
  XrSwapchainImageOpenGLKHR* images;
  u32* framebuffers;
  u32 depth;
};

// The menu's compositor quad layer; all zero when there is none.
struct xr_menu_layer {
  XrSwapchain swapchain;
  u32 image_count;
  u32 mip_levels;
  XrSwapchainImageOpenGLKHR* images;
  u32* framebuffers;
  s32 uploaded_version;
  u8 available;
};

struct xr_state {
  // Window and GL.
  SDL_Window* window;
  void* context;
  u8 gpu_ready;  // the GL functions are loaded
  u8 active;     // the front end is up
  u8 sdl_up;

  // OpenXR objects.
  XrInstance instance;
  XrSystemId system;
  XrSession session;
  XrSpace local_space;
  PFN_xrPerfSettingsSetPerformanceLevelEXT set_performance;
  PFN_xrEnumerateDisplayRefreshRatesFB enumerate_rates;
  PFN_xrRequestDisplayRefreshRateFB request_rate;
  PFN_xrGetDisplayRefreshRateFB get_rate;
  float preferred_rate;  // Hz, 0 = none
  s64 format;            // eye swapchain format
  xr_eye eyes[2];
  XrView views[2];
  xr_menu_layer menu_layer;

  // Session state and the display-rate negotiation.
  s32 state;
  s32 rate_attempts;
  s64 rate_check_time;

  // Actions.
  XrActionSet action_set;
  XrPath hand_paths[2];
  XrAction aim_action, trigger_action, grip_action, lower_action, upper_action, pause_action, hand_action, pitch_action,
      pitch_reset_action, distance_action, haptic_action;
  XrSpace aim_spaces[2];

  // Play-space origin and the menu panel (origin space).
  float origin[3];
  float origin_rotation[4];  // yaw only, x y z w
  u8 origin_set;
  float menu_center[3];
  float menu_rotation[4];
  u8 menu_laser;
  float menu_end[3];
};
extern xr_state xr;

// Checks an OpenXR result: 1 when it succeeded, else logs the call's text
// and the result's name and returns 0.
u8 xr_ok(XrResult result, const char* call_text);
#define XR_CHECK(call) xr_ok((call), #call)

// Forgets every input edge: button records, menu trigger and grip state,
// keyboard menu steps, the tracer, the fire hysteresis (focus changes).
void host_forget_edges();
// The display-rate check of a focused headset frame at display time t.
void xr_rate_check(s64 t);
// Requests the preferred display rate once and logs the outcome.
void xr_request_rate();
// The refresh rate to ask for: the first within 0.1 Hz of the preference,
// else the highest below it, else the lowest; 0 when none is usable.
float qrefresh_choose(const float* rates, u32 count, float preference);
// The menu quad layer of a headset frame whose eyes were rendered with the
// menu in the layer: uploads the menu canvas when it changed and fills the
// quad; 0 when there is no quad this frame (no canvas yet, no layer, or the
// layer failed and the menu goes back into the picture for the run).
u8 menu_layer_frame(XrCompositionLayerQuad* quad);
// Resets the whole record to zero (teardown and tests).
void xr_state_reset();
