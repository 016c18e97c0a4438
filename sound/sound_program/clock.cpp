// The board's calendar clock chip on the clocked serial channel 1: its set-up,
// the read of its seven bytes (every eighth main-loop pass, and up to eight
// tries at start-up), their decoding and checks, the setting of the chip on
// the main CPU's request, and the publication of the clock (with the inputs)
// in the mailbox.
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;
namespace RG = sp_reg;

void sp_family_clock() {}

namespace {

constexpr u16 kReadLimit = 0x2000;  // time-out counts before each byte (3.9 ms)
constexpr u16 kSetTicks = 1800;     // frame ticks for a whole set (30 s)

enum : u8 {
  READ_DONE = 0x12,
  READ_TIMEOUT = 0x13,
  SET_DONE = 0x15,
  SET_FAILED = 0x16,
};
enum : u16 { SET_REJECTED = 0x4198, SET_NO_ANSWER = 0x4922, OSC_STOPPED = 0x4933 };

}  // namespace

// Publication: the clock words, then the inputs.
SUB_ROUTINE(sp_at::PUBLISH, 0x04B3) {
  op(2);
  wr32(M::CLOCK_DATE, rd32(M::CLOCK_WORDS));
  op(2);
  wr32(M::CLOCK_TIME, rd32(M::CLOCK_HOUR));
  SP_CALL(sp_at::COPY_INPUTS, 0x04A4);
  set16(M::PUBLISHED, 0);
  co_return rts();
}

// Serial channel 1 in clocked mode; the read schedule and the status words.
SUB_ROUTINE(sp_at::CLOCK_SCI, 0x04E7) {
  set8(RG::SMR1, 0x80);
  set8(RG::BRR1, 3);
  set8(RG::SCR1, 0);
  op(2);
  (void)rd8(RG::SSR1);
  set8(RG::SSR1, 0);
  set8(M::CLOCK_ERRORS, 0);
  set8(M::CLOCK_PASS, 1);
  set16(M::CLOCK_STATUS, 0);
  set16(M::CLOCK_SET, 0);
  co_return rts();
}

// First read: up to eight reads, until one gives a clock.
SUB_ROUTINE(sp_at::CLOCK_FIRST, 0x053B) {
  set32(M::CLOCK_WORDS, 0xFFFFFFFFu);
  set32(M::CLOCK_HOUR, 0xFFFFFFFFu);
  op(2);
  for (int n = 0; n < 8; ++n) {
    SP_CALL(sp_at::CLOCK_READ, 0x0504);
    op(2);
    br();
    if (rd16(M::CLOCK_WORDS) != 0xFFFF) break;
    SP_CALL(sp_at::TICK_WAIT, 0x0510);
    op(1);
    br();
    co_await tick(0x0516);
  }
  op(2);
  wr32(M::CLOCK_DATE, rd32(M::CLOCK_WORDS));
  op(2);
  wr32(M::CLOCK_TIME, rd32(M::CLOCK_HOUR));
  co_return rts();
}

// Clock read, or the clock set when the main CPU requests it.
SUB_ROUTINE(sp_at::CLOCK_READ, 0x0743) {
  op(2);
  br();
  if (rd16(M::CLOCK_SET) == SP_REQUEST) {
    // ---- set (0x0618) ----
    op(3);
    wr32(M::CLOCK_STAMPS + 8, 0x14000000u | stamp());
    u8 v[8];
    bool ok = true;
    for (u32 k = 0; k < 8; ++k) {
      op(2);
      v[k] = rd8(M::CLOCK_SET_DATA + k);
      rl(0, v[k]);
      SP_CALL(sp_at::BCD_BINARY, 0x062E);
      const u8 n = rl(0);
      op(2);
      const u8 least = rd8(sp_rom::CLOCK_LIMITS + 2 * k);
      op(2);
      const u8 limit = rd8(sp_rom::CLOCK_LIMITS + 2 * k + 1);
      op(2);
      br();
      br();
      if (n < least || n >= limit) {
        ok = false;
        break;
      }
      co_await tick(0x0646);
    }
    u8 code;
    if (!ok) {
      set16(M::CLOCK_SET, SET_REJECTED);
      code = SET_FAILED;
    } else {
      // The chip's layout: second (bit 7 clear), minute, hour, weekday and
      // day units, day tens and month units, month tens and year units, year
      // tens; the century is not sent.
      const u8 year = v[1], month = v[2], day = v[3], wday = v[4], hour = v[5], minute = v[6], second = v[7];
      const u8 raw[7] = {
          u8(second & 0x7F),
          u8(minute & 0x7F),
          u8(hour & 0x3F),
          u8((wday & 0x07) | (day & 0x0F) << 4),
          u8((day >> 4 & 0x03) | (month & 0x0F) << 4),
          u8((month >> 4 & 0x01) | (year & 0x0F) << 4),
          u8(year >> 4 & 0x0F),
      };
      charge(2 * 30);
      for (u32 i = 0; i < 7; ++i) {
        op(1);
        wr8(M::CLOCK_RAW + 6 - i, raw[i]);
      }
      SP_TRACE(0x12, 0, 0x0694);

      set16(M::COUNTDOWN, kSetTicks);
      bset(RG::PADR, 0);
      bset(RG::PADR, 1);
      bclr(RG::SCR1, 5);
      bclr(RG::SCR1, 4);
      ssr_clear(RG::SSR1, SSR_RDRF | SSR_ORER | SSR_FER | SSR_PER);
      bset(RG::SCR1, 5);
      bool in_time = true;
      for (u32 i = 0; in_time && i < 7; ++i) {
        for (;;) {
          const bool empty = btst(RG::SSR1, 7);
          br();
          if (empty) break;
          op(2);
          br();
          if (rd16(M::COUNTDOWN) == 0) {
            in_time = false;
            break;
          }
          pulse();
          co_await idle(0x06C0, 16);
        }
        if (!in_time) break;
        op(2);
        wr8(RG::TDR1, rd8(M::CLOCK_RAW + 6 - i));
        bclr(RG::SSR1, 7);
        pulse();
        op(1);
        br();
        co_await tick(0x06DC);
      }
      for (; in_time;) {
        const bool done = btst(RG::SSR1, 2);
        br();
        if (done) break;
        op(2);
        br();
        if (rd16(M::COUNTDOWN) == 0) {
          in_time = false;
          break;
        }
        pulse();
        co_await idle(0x06EA, 16);
      }
      bclr(RG::SCR1, 5);
      bclr(RG::PADR, 1);
      bclr(RG::PADR, 0);
      if (in_time) {
        set16(M::CLOCK_SET, 0);
        code = SET_DONE;
      } else {
        set16(M::CLOCK_SET, SET_NO_ANSWER);
        code = SET_FAILED;
      }
    }
    set8(M::CLOCK_STAMPS + 0x0C, code);
    op(2);
    wr16(M::CLOCK_STAMPS + 0x0E, stamp());
    co_return rts();
  }

  // ---- read ----
  op(2);
  const u8 errors = rd8(M::CLOCK_ERRORS);
  op(2);
  wr16(M::CLOCK_STAMPS, u16(0x1100 | errors));
  const u16 start = stamp();
  op(2);
  wr16(M::CLOCK_STAMPS + 2, start);
  timeout_clear();
  bclr(RG::SCR1, 5);
  bclr(RG::SCR1, 4);
  bset(RG::PADR, 0);
  bclr(RG::PADR, 1);
  ssr_clear(RG::SSR1, SSR_RDRF | SSR_ORER | SSR_FER | SSR_PER);
  bset(RG::SCR1, 4);

  bool ok = true;
  for (u32 i = 0; ok && i < 7; ++i) {
    for (;;) {
      op(2);
      const u8 ssr = rd8(RG::SSR1);
      br();
      if (ssr & (SSR_ORER | SSR_FER)) {
        ok = false;
        break;
      }
      br();
      if (ssr & SSR_RDRF) break;
      br();
      if (timeout_count() >= kReadLimit) {
        ok = false;
        break;
      }
      pulse();
      co_await idle(0x0590, 16);
    }
    if (!ok) break;
    op(2);
    const u8 b = rd8(RG::RDR1);
    op(2);
    wr8(M::CLOCK_RAW + 6 - i, b);
    ssr_clear(RG::SSR1, SSR_RDRF);
    op(1);
    br();
    co_await tick(0x05A8);
  }
  u8 code;
  if (ok) {
    SP_CALL(sp_at::CLOCK_DECODE, 0x05B4);
    code = READ_DONE;
  } else {
    ssr_clear(RG::SSR1, SSR_ORER | SSR_FER | SSR_PER);
    inc8(M::CLOCK_ERRORS);
    code = READ_TIMEOUT;
  }
  bclr(RG::SCR1, 4);
  bclr(RG::PADR, 0);
  set8(M::CLOCK_STAMPS + 4, code);
  op(2);
  wr8(M::CLOCK_STAMPS + 5, u8(timeout_count() >> 8));
  op(2);
  wr16(M::CLOCK_STAMPS + 6, stamp());
  co_return rts();
}

// Decoding of the seven bytes into the clock words; a reading out of range
// leaves them unchanged.
SUB_ROUTINE(sp_at::CLOCK_DECODE, 0x07B7) {
  u8 r[8];
  for (u32 i = 1; i <= 7; ++i) {
    op(2);
    r[i] = rd8(M::CLOCK_RAW + 7 - i);
  }
  op(2);
  br();
  if (r[1] & 0x80) set16(M::CLOCK_STATUS, OSC_STOPPED);
  charge(2 * 24);
  const u8 year = u8((r[7] & 0x0F) << 4 | r[6] >> 4);
  const u8 month = u8((r[6] & 0x01) << 4 | r[5] >> 4);
  const u8 day = u8((r[5] & 0x03) << 4 | r[4] >> 4);
  const u8 wday = u8(r[4] & 0x07);
  const u8 hour = u8(r[3] & 0x3F);
  const u8 minute = u8(r[2] & 0x7F);
  const u8 second = u8(r[1] & 0x7F);
  charge(6 * 6);
  if (year >= 0x9A || month >= 0x13 || day >= 0x32 || hour >= 0x24 || minute >= 0x61 || second >= 0x61) co_return rts();
  op(2);
  br();
  const u16 century = year < 0x70 ? 0x2000 : 0x1900;
  op(4);
  wr32(M::CLOCK_WORDS, u32(century + year) << 16 | u32(month) << 8 | day);
  op(3);
  wr16(M::CLOCK_HOUR, u16(wday << 8 | hour));
  op(3);
  wr16(M::CLOCK_SECOND, u16(minute << 8 | second));
  co_return rts();
}

// BCD to binary (R0L): 0xFF for a byte that is no two-digit BCD number.
SUB_ROUTINE(sp_at::BCD_BINARY, 0x07DB) {
  const u8 v = rl(0);
  op(2);
  br();
  br();
  if (v >= 0xA0 || (v & 0x0F) >= 0x0A) {
    op(1);
    rl(0, 0xFF);
  } else {
    charge(14 + 8);
    rl(0, u8((v >> 4) * 10 + (v & 0x0F)));
  }
  co_return rts();
}
