// Recoil, tracer and haptic pulse. A rising recoil bit (bit 1 of the board's
// output latch) starts one recoil animation, one tracer along the current
// aim (when the tracer aid is chosen) and one haptic pulse on the weapon
// hand, however long the bit stays high.
#include "vr/recoil.h"

#include <cmath>

#include "vr/front_end.h"
#include "vr/front_end_internal.h"

void pz31_out_poll(u32 bits) {
  const u16 rising = u16(bits & ~u32(fe.out_previous));
  fe.out_previous = u16(bits);
  if (!(rising & 2)) return;
  const u64 now = fe_svc.ticks_ms();
  fe.recoil_started = now;
  if (fe.options.tracer_enabled == 1 && fe.options.laser_enabled == 0 && fe.focused && !fe.paused && fe.gun_tracked &&
      fe.aim_valid) {
    for (int i = 0; i < 3; ++i) {
      fe.tracer.from[i] = fe.gun_origin[i];
      fe.tracer.to[i] = fe.gun_hit[i];
    }
    fe.tracer.time = now;
    fe.tracer.active = 1;
  }
  if (fe.focused && fe.running) fe_svc.haptic_pulse(fe.active_weapon_hand);
}

recoil_values recoil_frame(u64 now) {
  recoil_values r = {0.0f, 0.0f, 0.0f};
  if (fe.tracer.active && now >= fe.tracer.time && now - fe.tracer.time <= 64)
    r.tracer = 1.0f - float(now - fe.tracer.time) / 65.0f;
  if (!fe.recoil_started) return r;
  const s64 since = s64(now - fe.recoil_started);
  if (since < 0) return r;
  const float age = float(since);
  if (age < 150.0f) {
    if (since <= 17) {
      r.kick = std::sin(age * 0.08726647f);  // a quarter sine rising over 18 ms
    } else {
      const float m = (age - 18.0f) / 132.0f;  // then a smooth fall to 0 at 150 ms
      r.kick = 1.0f - m * m * (3.0f - 2.0f * m);
    }
  }
  if (!fe.paused && age < 42.0f) {
    const float f = 1.0f - age / 42.0f;
    r.flash = f * f;
  }
  return r;
}
