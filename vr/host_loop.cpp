// The front end's half of the emulation frame: runs headset or desktop frames
// until the next emulated frame may run, and paces the game at 59.906 Hz
// against the headset's predicted display time, or against the wall clock
// when no headset session runs.
#include <SDL.h>

#include <cstring>

#include "core/env.h"
#include "vr/front_end.h"
#include "vr/front_end_internal.h"
#include "vr/host.h"
#include "vr/input_word.h"
#include "vr/startup_skip.h"

host_state host;
void host_state_reset() { std::memset(&host, 0, sizeof host); }

namespace {

// Distance a - b, saturated so that runtime times far apart never overflow.
s64 time_gap(s64 a, s64 b) {
  s64 d;
  if (__builtin_sub_overflow(a, b, &d)) return a > b ? INT64_MAX : INT64_MIN;
  return d;
}

s64 plus_frame(s64 base) { return base > INT64_MAX - HOST_FRAME_NS ? INT64_MAX : base + HOST_FRAME_NS; }

// Neither paused nor off the head nor without focus, or linked: the game may run.
bool may_play() { return fe_svc.online_session() || (fe.focused && host.last_tracking && !fe.paused); }

int headset_pass() {
  const u64 f = fe_svc.frequency();
  if (!fe.running) {
    if (!fe_svc.online_session()) {
      host.wall_deadline = 0;
      host_svc.sleep_ms(10);
      return -1;
    }
    const u64 now = fe_svc.counter();
    u64 base;
    if (host.wall_deadline == 0 || host.wall_deadline + f / 4 < now) {
      base = now;
    } else if (host.wall_deadline <= now) {
      base = host.wall_deadline;
    } else {
      host_svc.sleep_ms(1);
      return -1;
    }
    host.wall_deadline = base;
    if (host_svc.online_may_advance()) {
      host.wall_deadline += host_wall_period(f);
      fe_inputs_neutral();
      return 1;
    }
    host_svc.sleep_ms(1);
    return -1;
  }
  if (skip_update() == 1 && may_play() && fe_svc.counter() < fe.skip_until) {
    pz31_input_update();
    return 1;
  }
  if (fe.game_deadline != 0 && may_play() && fe.game_deadline <= host.last_display_time &&
      host_svc.online_may_advance()) {
    host_deadline_due(host.last_display_time);
    pz31_input_update();
    return 1;
  }
  host_xr_frame frame{0, 0};
  if (!host_svc.headset_frame(&frame)) return 0;
  if (fe.skipping) {
    // Emulated frames run back to back for three quarters of a display period.
    const double period = frame.display_period > 0 ? double(frame.display_period) : 0.0;
    fe.skip_until = fe_svc.counter() + u64(period * 0.75 * double(f) / 1e9);
  }
  if (!fe_svc.online_session() && (!host.last_tracking || fe.paused || !fe.focused)) {
    fe_inputs_neutral();
    fe.game_deadline = 0;
    return -1;
  }
  if (host_svc.online_may_advance() && host_deadline_due(frame.display_time)) {
    pz31_input_update();
    return 1;
  }
  return -1;
}

int desktop_pass(bool fast) {
  const int drawn = host_svc.desktop_frame();
  if (drawn < 0) return 0;
  if (drawn == 0) return -1;
  const u8 skipping = skip_update();
  if (!fast && skipping != 1) {
    const u64 f = fe_svc.frequency();
    const u64 now = fe_svc.counter();
    const u64 base = host.desktop_deadline != 0 && host.desktop_deadline + f / 4 >= now ? host.desktop_deadline : now;
    host.desktop_deadline = base + host_wall_period(f);
    while (fe_svc.counter() < host.desktop_deadline) host_svc.sleep_ms(1);
  }
  if ((!fe.paused || fe_svc.online_session()) && host_svc.online_may_advance()) {
    pz31_input_update();
    return 1;
  }
  return -1;
}

}  // namespace

u64 host_wall_period(u64 frequency) { return frequency * 1000 / 59906; }

u8 host_deadline_due(s64 t) {
  s64 base;
  if (fe.game_deadline == 0 || time_gap(fe.game_deadline, t) > HOST_REANCHOR_NS ||
      time_gap(t, fe.game_deadline) > HOST_REANCHOR_NS) {
    base = t;
  } else {
    if (fe.game_deadline > t) return 0;
    base = fe.game_deadline;
  }
  fe.game_deadline = plus_frame(base);
  // 0 means "not anchored": a display time of exactly -16692818 ns would
  // otherwise lose the anchor.
  if (fe.game_deadline == 0) fe.game_deadline = 1;
  return 1;
}

int pz31_host_frame() {
  if (fe.desktop) {
    const bool fast = vdl_env_set("VDVR_FAST");
    for (;;) {
      const int r = desktop_pass(fast);
      if (r >= 0) return r;
    }
  }
  for (;;) {
    host_svc.online_service();
    if (!host_svc.events()) return 0;
    const int r = headset_pass();
    if (r >= 0) return r;
  }
}

namespace {
void sdl_sleep(u32 ms) { SDL_Delay(ms); }
}  // namespace

host_services host_services_default() {
  host_services s;
  s.sleep_ms = sdl_sleep;
  s.online_service = vdl_online_service;
  s.online_may_advance = vdl_online_may_advance;
  s.events = host_events;
  s.headset_frame = xr_headset_frame;
  s.desktop_frame = desktop_frame;
  return s;
}
host_services host_svc = host_services_default();
