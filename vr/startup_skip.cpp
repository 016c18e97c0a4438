// The start-up skip. Idle -> skipping on a trigger pull (or the test action)
// while the online layer reports start-up frames left; skipping -> idle when
// the window ends ("skipped") or when the menu opens or focus is lost ("skip
// stopped"). The frame loop runs frames back to back while it skips.
#include "core/log.h"
#include "vr/front_end_internal.h"
#include "vr/startup_skip.h"

u8 skip_update() {
  const int left = fe_svc.online_startup_left();
  const bool blocked = fe.desktop ? fe.paused != 0 : (fe.paused || !fe.focused);
  if (!fe.skipping && left > 0 && !blocked && (fe.trigger > 0.55f || fe.skip_test)) {
    fe.skipping = 1;
    fe.skip_left = left;
    fe.skip_started = fe_svc.counter();
    fe.skip_until = 0;
    fe_svc.audio_volume(0);
    fe_svc.online_startup_skipping();
    fe_svc.set_performance(1);
    vdl_log("[BOOT] skipping the start-up: %d frames\n", left);
  } else if (fe.skipping && (left <= 0 || blocked)) {
    fe.skipping = 0;
    fe_apply_volume();
    fe_svc.set_performance(0);
    const u64 freq = fe_svc.frequency();
    const double ms = freq ? double(fe_svc.counter() - fe.skip_started) * 1000.0 / double(freq) : 0.0;
    const int frames = left <= 0 ? fe.skip_left : fe.skip_left - left;
    const double speed = ms > 0.0 ? (frames * 1000.0 / 59.906) / ms : 0.0;
    vdl_log("[BOOT] start-up %s: %d frames in %.0f ms (%.1fx)\n", left <= 0 ? "skipped" : "skip stopped", frames, ms,
            speed);
  }
  fe.skip_test = 0;
  return fe.skipping;
}
