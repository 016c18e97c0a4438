// Events of the desktop window (quit, keyboard shortcuts, menu keys) and of
// the OpenXR session (state machine, focus, instance loss, reference-space,
// performance and refresh-rate changes), and the display-rate negotiation.
#include <SDL.h>

#include <cmath>
#include <cstring>

#include "core/log.h"
#include "core/stop_signals.h"
#include "online/online_menu.h"
#include "vr/front_end_internal.h"
#include "vr/host.h"
#include "vr/input_word.h"
#include "vr/menu_host.h"
#include "vr/neighbours.h"
#include "vr/pause.h"
#include "vr/xr_state.h"

namespace {

// Drains the window's and the headset's event queues on each host_events call and turns what it
// finds into flags and counters in fe and xr. Window events come first; desktop mode, a pending
// quit or a missing instance ends the call before OpenXR is polled. Session states begin and end
// the session, and a focus change discards remembered input and restarts the rate check.
// xr_rate_check then compares the actual display rate with the preferred one, waiting this
// interval, 2 seconds, between looks.
constexpr s64 RATE_RETRY_NS = 2000000000;

// OFF -> TRACER -> LASER -> OFF, saved and logged by the menu host's setter
// (0 laser, 1 tracer, 2 off).
void step_aiming() {
  // The laser flag is tested first, so if both flags were set the step would go to off.
  const int next = fe.options.laser_enabled ? 2 : fe.options.tracer_enabled ? 0 : 1;
  menu_set(1, next);
}

void key_down(const SDL_KeyboardEvent& k) {
  // Ignoring auto-repeat makes a held Escape toggle pause once and a held arrow key count as one
  // step.
  if (k.repeat) return;
  const SDL_Keycode key = k.keysym.sym;
  if (key == SDLK_ESCAPE) {
    set_paused(fe.paused ^ 1, -1);
    return;
  }
  // While paused, keys feed the menu and the return below keeps the game shortcuts from firing.
  // Steps are summed, so two quick presses of Right leave kb_nav_x at 2 and a Left takes one back.
  if (fe.paused) {
    switch (key) {
      case SDLK_BACKSPACE:
        fe.kb_back = 1;
        break;
      case SDLK_TAB:
        fe.kb_tab += (k.keysym.mod & KMOD_SHIFT) ? -1 : 1;
        break;
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        fe.kb_select = 1;
        break;
      case SDLK_RIGHT:
        fe.kb_nav_x += 1;
        break;
      case SDLK_LEFT:
        fe.kb_nav_x -= 1;
        break;
      case SDLK_UP:
        fe.kb_nav_y += 1;
        break;
      case SDLK_DOWN:
        fe.kb_nav_y -= 1;
        break;
      default:
        break;
    }
    return;
  }
  switch (key) {
    case SDLK_5:
    case SDLK_c:
      fe_coin_request();
      break;
    case SDLK_l:
      step_aiming();
      break;
    case SDLK_m:
      if (fe_svc.online_session() && !vdl_online_push_to_talk()) vdl_online_toggle_mute();
      break;
    case SDLK_r:
      fe.recenter_requested = 1;
      break;
    default:
      break;
  }
}

void window_events() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) fe.quit = 1;
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) fe.quit = 1;
    if (e.type == SDL_KEYDOWN) key_down(e.key);
  }
  // A stop signal ends the run the way closing the window does.
  if (vdl_signal_caught() && !fe.quit) {
    // The test on fe.quit above keeps this log line from repeating on later calls.
    vdl_signal_log_stop();
    fe.quit = 1;
  }
}

void set_performance_levels() {
  if (!xr.set_performance) return;
  xr_ok(xr.set_performance(xr.session, XR_PERF_SETTINGS_DOMAIN_CPU_EXT, XR_PERF_SETTINGS_LEVEL_SUSTAINED_HIGH_EXT),
        "set_performance(session,XR_PERF_SETTINGS_DOMAIN_CPU_EXT,XR_PERF_SETTINGS_LEVEL_SUSTAINED_HIGH_EXT)");
  xr_ok(xr.set_performance(xr.session, XR_PERF_SETTINGS_DOMAIN_GPU_EXT, XR_PERF_SETTINGS_LEVEL_SUSTAINED_HIGH_EXT),
        "set_performance(session,XR_PERF_SETTINGS_DOMAIN_GPU_EXT,XR_PERF_SETTINGS_LEVEL_SUSTAINED_HIGH_EXT)");
}

void log_current_rate() {
  if (!xr.get_rate) return;
  float current = 0;
  if (xr.get_rate(xr.session, &current) >= 0)
    vdl_log("[XR] display requested %.0f Hz, current %.0f Hz\n", double(xr.preferred_rate), double(current));
}

// 0 when the session could not begin (the loop ends).
u8 session_state(const XrEventDataSessionStateChanged& e) {
  xr.state = s32(e.state);
  vdl_log("[XR] session state %d\n", xr.state);
  switch (e.state) {
    case XR_SESSION_STATE_READY: {
      XrSessionBeginInfo bi{};
      bi.type = XR_TYPE_SESSION_BEGIN_INFO;
      bi.primaryViewConfigurationType = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
      // fe.running may only be set once the session has begun.
      if (!xr_ok(xrBeginSession(xr.session, &bi), "xrBeginSession(session,&bi)")) return 0;
      fe.running = 1;
      fe.game_deadline = 0;
      set_performance_levels();
      xr.rate_attempts = 0;
      xr.rate_check_time = 0;
      if (xr.request_rate && xr.preferred_rate > 0) {
        xr.rate_attempts = 1;
        xr_request_rate();
        log_current_rate();
      }
      break;
    }
    case XR_SESSION_STATE_STOPPING:
      // OpenXR allows a session to be ended only in this state, and only if it was begun.
      if (fe.running) xr_ok(xrEndSession(xr.session), "xrEndSession(session)");
      fe.running = 0;
      fe.game_deadline = 0;
      break;
    case XR_SESSION_STATE_LOSS_PENDING:
    case XR_SESSION_STATE_EXITING:
      fe.quit = 1;
      break;
    default:
      break;
  }
  const u8 focused = e.state == XR_SESSION_STATE_FOCUSED;
  // Acts on the change alone, so moving between two unfocused states leaves the inputs as they
  // are.
  if (focused != fe.focused) {
    fe.focused = focused;
    host_forget_edges();
    fe.game_deadline = 0;
    fe_inputs_neutral();
    fe_apply_volume();
    if (focused) {
      // Gaining focus grants a fresh set of rate requests, even if an earlier focus period gave
      // up.
      xr.rate_attempts = 0;
      xr.rate_check_time = 0;
    }
  }
  return 1;
}

u8 xr_events() {
  for (;;) {
    // The runtime overwrites the type with that of the event, so the buffer is set up anew before
    // each poll.
    XrEventDataBuffer ev{};
    ev.type = XR_TYPE_EVENT_DATA_BUFFER;
    const XrResult r = xrPollEvent(xr.instance, &ev);
    // XR_EVENT_UNAVAILABLE is a positive code that xr_ok would accept as success, so it has to be
    // caught first.
    if (r == XR_EVENT_UNAVAILABLE) break;
    if (!xr_ok(r, "result")) return 0;
    switch (ev.type) {
      case XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING:
        fe.quit = 1;
        break;
      case XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED:
        if (!session_state(reinterpret_cast<const XrEventDataSessionStateChanged&>(ev))) return 0;
        break;
      case XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING:
        fe.recenter_requested = 1;
        break;
      case XR_TYPE_EVENT_DATA_PERF_SETTINGS_EXT: {
        const auto& p = reinterpret_cast<const XrEventDataPerfSettingsEXT&>(ev);
        vdl_log("[XR] performance domain %d subdomain %d level %d\n", int(p.domain), int(p.subDomain), int(p.toLevel));
        break;
      }
      case XR_TYPE_EVENT_DATA_DISPLAY_REFRESH_RATE_CHANGED_FB: {
        const auto& c = reinterpret_cast<const XrEventDataDisplayRefreshRateChangedFB&>(ev);
        fe.game_deadline = 0;
        vdl_log("[XR] display changed %.0f -> %.0f Hz\n", double(c.fromDisplayRefreshRate),
                double(c.toDisplayRefreshRate));
        break;
      }
      default:
        break;
    }
    if (fe.quit) return 0;
  }
  return fe.quit ? 0 : 1;
}

}  // namespace

// Callers must have checked xr.request_rate and already counted this attempt, since the log prints
// the count.
void xr_request_rate() {
  const XrResult r = xr.request_rate(xr.session, xr.preferred_rate);
  vdl_log("[XR] display request %.0f Hz attempt %u: %s\n", double(xr.preferred_rate), unsigned(xr.rate_attempts),
          r >= 0 ? "accepted (not yet confirmed)" : "rejected");
}

// With a rate that stays wrong after focus, the first call only starts the timer, requests follow
// at about 2, 4 and 6 seconds, and at 8 seconds the check gives up. An attempt count of 4 means
// settled, by success or by giving up.
void xr_rate_check(s64 t) {
  if (!fe.focused || !xr.get_rate || !(xr.preferred_rate > 0) || xr.rate_attempts > 3) return;
  if (xr.rate_check_time == 0) {
    // Clamped so that the addition cannot overflow a signed 64-bit time.
    xr.rate_check_time = t > INT64_MAX - RATE_RETRY_NS ? INT64_MAX : t + RATE_RETRY_NS;
    return;
  }
  if (t < xr.rate_check_time) return;
  float current = 0;
  if (xr.get_rate(xr.session, &current) >= 0) {
    vdl_log("[XR] display verified %.0f Hz; requested %.0f Hz\n", double(current), double(xr.preferred_rate));
    if (std::fabs(current - xr.preferred_rate) <= 0.1f) {
      xr.rate_attempts = 4;
      return;
    }
  }
  if (xr.rate_attempts > 2) {
    vdl_log("[XR] runtime retained its display rate; no further requests this focus session\n");
    xr.rate_attempts = 4;
  } else if (xr.request_rate) {
    xr.rate_attempts += 1;
    xr_request_rate();
  }
  xr.rate_check_time = t > INT64_MAX - RATE_RETRY_NS ? INT64_MAX : t + RATE_RETRY_NS;
}

// Drops input carried from one frame to the next, so that a press begun before a focus change is
// not finished after it. fe.paused and fe.quit are left alone.
void host_forget_edges() {
  const fe_button none{0, 0};
  fe.pause_button = fe.pitch_reset_button = fe.hand_button = fe.coin_button = none;
  fe.recenter_button = fe.laser_button = fe.cover_button = none;
  std::memset(fe.menu_trigger_armed, 0, sizeof fe.menu_trigger_armed);
  std::memset(fe.menu_grip_armed, 0, sizeof fe.menu_grip_armed);
  fe.menu_trigger_held = 0;
  fe.kb_tab = fe.kb_nav_x = fe.kb_nav_y = 0;
  fe.kb_back = fe.kb_select = 0;
  fe.tracer.active = 0;
  std::memset(fe.fire_triggers, 0, sizeof fe.fire_triggers);
}

// Returns 1 to keep the main loop going and 0 to end it.
u8 host_events() {
  window_events();
  if (fe.desktop) return 1 - fe.quit;
  if (fe.quit) return 0;
  if (!xr.instance) return 1;
  return xr_events();
}
