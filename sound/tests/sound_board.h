// Test board for the sound CPU's program: the synthetic sound ROM (tables
// only), the I/O board's program on the JVS line, stand-ins for the sound
// driver's start-up and timer interrupts, a fixed clock for the clock chip,
// and helpers to read and write the shared RAM as the main CPU sees it.
#pragma once
#include <cstring>
#include <ctime>
#include <functional>

#include "core/memory.h"
#include "sound/sound_program/sound_program.h"
#include "sound/tests/h8_test_board.h"

namespace soundtest {

using namespace h8test;

// The clock the chip reads in these tests (a Sunday).
inline std::tm g_clock = [] {
  std::tm t{};
  t.tm_year = 124;  // 2024
  t.tm_mon = 2;     // March
  t.tm_mday = 17;
  t.tm_wday = 0;
  t.tm_hour = 13;
  t.tm_min = 45;
  t.tm_sec = 30;
  return t;
}();
inline int fixed_clock(std::tm* now) {
  *now = g_clock;
  return 1;
}

inline int g_driver_starts;

// The sound driver as far as this side needs it: its start-up returns, its
// two timers are reloaded and the sound tick sets the tick mark.
inline h8r::task driver_init(u32) {
  ++g_driver_starts;
  co_return h8r::rts();
}
inline h8r::task driver_itu(u32 entry) {
  using namespace h8r;
  const u32 tsr = entry == sp_at::DRIVER_ITU0 ? sp_reg::TSR0 : sp_reg::TSR1;
  andc(u8(~CCR_UI));
  bclr(tsr, 2);
  set16(tsr + 1, 0xBB18);
  if (entry == sp_at::DRIVER_TICK) set8(sp_ram::TICK_MARK, 1);
  co_return rte();
}

// Main-CPU ticks of one frame, and the end of vertical blank in a frame.
constexpr u64 kFrameTicks = (814ull * 525 * 1323 + 199) / 200;
constexpr u64 kBlankEnd = (814ull * 45 * 1323 + 199) / 200;

class SoundBoard : public H8Board {
 protected:
  void SetUp() override {}
  void TearDown() override {
    h8b::rtc_clock = nullptr;
    H8Board::TearDown();
  }

  // Power-on with the sound ROM (reset vector at `entry`) and, unless told,
  // the I/O board. The shared RAM starts as the main CPU left it: zeros.
  void boot(bool with_io = true, u32 entry = sp_at::RESET, const std::vector<u8>* rom = nullptr) {
    const std::vector<u8> image = rom ? *rom : sound_rom_image(entry);
    power_on(with_io, true, &image);
    std::memset(vdl_shared_ram(), 0, VDL_SHARED_SIZE);
    vdl_irq_set(IRQ_SUB, 0);
    g_driver_starts = 0;
    h8b::rtc_clock = fixed_clock;
    sub_routine(sp_at::DRIVER_INIT, driver_init);
    sub_routine(sp_at::DRIVER_ITU0, driver_itu);
    sub_routine(sp_at::DRIVER_TICK, driver_itu);
    step_ = 20000;
    vblank_ = true;
  }

  // Runs with the vertical-blank input driven as the screen timing drives it.
  void run_frames_ms(double ms) {
    const u64 end = now_ + u64(ms * double(kTicksPerMs));
    while (now_ < end) {
      const u64 in_frame = now_ % kFrameTicks;
      const bool blank = in_frame < kBlankEnd;
      if (blank != vblank_) {
        vblank_ = blank;
        vdl_h8_vblank(blank ? 1 : 0);
      }
      u64 next = blank ? now_ - in_frame + kBlankEnd : now_ - in_frame + kFrameTicks;
      if (next > end) next = end;
      if (next > now_ + step_) next = now_ + step_;
      run_ticks(next - now_);
    }
  }

  // The shared RAM at sound-CPU address a.
  static u8& ram(u32 a) { return vdl_shared_ram()[(a - 0x080000) & 0xFFFF]; }
  static u8 m8(u32 a) { return ram(a); }
  static u16 m16(u32 a) { return u16(ram(a) << 8 | ram(a + 1)); }
  static u32 m32(u32 a) { return u32(m16(a)) << 16 | m16(a + 2); }
  static void p8(u32 a, u8 v) { ram(a) = v; }
  static void p16(u32 a, u16 v) {
    ram(a) = u8(v >> 8);
    ram(a + 1) = u8(v);
  }
  static void p32(u32 a, u32 v) {
    p16(a, u16(v >> 16));
    p16(a + 2, u16(v));
  }
  static std::string text(u32 a) {
    std::string s;
    for (u32 i = 0; i < 128 && m8(a + i); ++i) s += char(m8(a + i));
    return s;
  }
  static u32 blk(u32 k) { return sp_ram::BLOCKS + 0x100 * k; }
  static u32 inf(u32 n) { return sp_ram::NODE_INFO + 0x80 * n; }

  // Main-loop passes so far.
  static u16 passes() { return m16(sp_ram::PASSES); }
  // Runs until the main loop has made n more passes (false on a time-out).
  bool run_passes(int n, double ms = 2000) {
    const u16 target = u16(passes() + n);
    return run_until([&] { return s16(u16(passes() - target)) >= 0; }, ms);
  }

  bool vblank_ = true;
};

}  // namespace soundtest
