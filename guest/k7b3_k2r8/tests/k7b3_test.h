// What the K7B3 and K2R8 drivers' tests share: the budget a run spends, the
// values written to one chip register, and the real screen timing for the
// raster waits.
#pragma once
#include <vector>

#include "core/screen.h"
#include "guest/k7b3_k2r8/k7b3_k2r8.h"
#include "guest/testing/routine_test.h"

class K7b3Test : public GuestRoutineTest {
 protected:
  // Budget spent by running `addr` from the host: its own instructions plus
  // 2 for the host call's jump and 2 for each stubbed callee's return.
  s64 spent(u32 addr) {
    const u64 before = vdl_cycles_now();
    EXPECT_TRUE(run(addr)) << std::hex << addr;
    return s64(vdl_cycles_now() - before);
  }
  static s64 cost(s64 own, s64 stub_calls = 0) { return own + 2 + 2 * stub_calls; }

  // Guest time passes by `n` instructions, with the tick points of a loop.
  static void pass(u64 n) {
    while (n) {
      const u64 step = n < 64 ? n : 64;
      g::loop(int(step));
      n -= step;
    }
  }
  // The real screen timing from power-on (line 480, in the vertical blank)
  // with slices that end at its events.
  static void real_screen() {
    kq_frame = 0;
    vdl_screen_reset();
    short_slices();
  }
  // Guest time passes until the beam is at the start of `line`.
  static void to_line(u32 line) {
    while (vdl_vpos_dbg() == line) pass(16);
    while (vdl_vpos_dbg() != line) pass(16);
  }
  // The values a register reads back, as a raster position word.
  static u32 position(u32 line, bool blank = false) { return (line << 1) | (blank ? 1u : 0u); }
};
