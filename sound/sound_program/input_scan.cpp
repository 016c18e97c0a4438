// The input node blocks: their clearing, and the input scan of every main-loop
// pass: the board's own switches into block 0, the switch records of every
// node processed into press edges and auto-repeats with hold counts, and the
// timer records that count how long an input is held (with a lockout).
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;
namespace RG = sp_reg;

void sp_family_input_scan() {}

// Clears every input block (the flag word, the rotary words and the stamp
// keep their values); block 0 is the board's own two players of two bytes.
SUB_ROUTINE(sp_at::CLEAR_BLOCKS, 0x1C03) {
  static const struct {
    u32 first, last;  // inclusive byte ranges cleared
  } kCleared[] = {
      {0x01, 0x04}, {0x06, 0x0E}, {0x10, 0x1B}, {0x26, 0x2B}, {0x30, 0x33}, {0x38, 0x3B}, {0x80, 0xBF},
  };
  for (u32 k = 0; k < 32; ++k) {
    const u32 b = block(k);
    op(2);
    wr8(b + nb::ADDR, u8(k));
    op(3);
    wr32(b + nb::POLL, sp_at::POLL_NONE);
    for (const auto& r : kCleared) {
      for (u32 a = r.first; a <= r.last; ++a) {
        op(1);
        wr8(b + a, 0);
      }
      charge(4);
    }
    // Switch records: every word but +0x6.
    for (u32 rec = 0; rec < 4; ++rec) {
      for (const u32 w : {0u, 2u, 4u, 8u, 10u, 12u, 14u}) {
        op(1);
        wr16(b + nb::SWITCHES + 0x10 * rec + w, 0);
      }
    }
    op(2);
    br();
    co_await tick(0x1AA0);
  }
  const u32 b0 = block(0);
  set8(b0 + nb::PLAYERS, 2);
  set8(b0 + nb::SW_BYTES, 2);
  set8(b0 + nb::PRESENT, 1);
  co_return rts();
}

// Input scan: the board's switches, block 0's records, coin mechanism 2's
// count into block 0's first timer, then every present node's records.
SUB_ROUTINE(sp_at::INPUT_SCAN, 0x1155) {
  u8 in[4];
  for (u32 i = 0; i < 4; ++i) {
    op(2);
    in[i] = u8(~rd8(M::BOARD_SWITCHES + i));
  }
  const u8 a = in[0], b = in[1], c = in[2], d = in[3];

  // Player 1 from B and the low nibble of D, player 2 from A and D's high nibble.
  op(1);
  rh(0, b);
  rl(0, d);
  SP_CALL(sp_at::BOARD_BITS, 0x1090);
  op(2);
  const u16 p1 = u16(r(0) | (c & 0x80) << 7);
  op(2);
  wr16(block(0) + nb::SWITCHES, p1);
  op(1);
  rh(0, a);
  rl(0, u8(d >> 4));
  SP_CALL(sp_at::BOARD_BITS, 0x10A6);
  op(2);
  wr16(block(0) + nb::SWITCHES + 0x10, r(0));

  op(2);
  const u8 p7 = u8(~rd8(RG::P7DR));
  charge(2 * 6);
  u16 test = u16((c >> 6 & 1) << 15 | (p7 >> 7 & 1) << 6 | (p7 >> 6 & 1) << 5);
  op(2);
  br();
  if (rd8(M::NODES) != 0) test &= 0x7FFF;
  op(2);
  wr16(block(0) + nb::TEST, test);

  for (u32 rec = 0; rec < 2; ++rec) {
    op(3);
    er(SP_BLOCK, block(0) + nb::SWITCHES + 0x10 * rec);
    SP_CALL(sp_at::SWITCH_RECORD, 0x10D8);
  }

  // Coin mechanism 2: its new coins go to block 0's first timer count.
  op(2);
  const u16 count = rd16(M::MECH + 0x10);
  op(2);
  const u16 last = rd16(M::MECH2_LAST);
  op(2);
  wr16(M::MECH2_LAST, count);
  op(2);
  const s32 sum = s16(rd16(block(0) + nb::TIMERS)) + s16(u16(count - last));
  br();
  if (sum >= 0) {
    op(2);
    wr16(block(0) + nb::TIMERS, u16(sum));
  }

  for (u32 k = 1; k < 32; ++k) {
    const u32 bk = block(k);
    op(2);
    br();
    if (rd8(bk + nb::PRESENT) == 0) continue;
    op(2);
    const u8 players = rd8(bk + nb::PLAYERS);
    op(2);
    const u8 bytes = rd8(bk + nb::SW_BYTES);
    br();
    br();
    if (players == 0 || bytes == 0) continue;
    op(6);
    const u32 records = u32(players) * ((u32(bytes) + 1) / 2);
    for (u32 rec = 0; rec < records; ++rec) {
      op(3);
      er(SP_BLOCK, bk + nb::SWITCHES + 0x10 * rec);
      SP_CALL(sp_at::SWITCH_RECORD, 0x1128);
      op(1);
      br();
      co_await tick(0x1130);
    }
    for (u32 p = 0; p < players; ++p) {
      op(3);
      er(SP_BLOCK, bk + nb::TIMERS + 4 * p);
      SP_CALL(sp_at::TIMER_RECORD, 0x113C);
      op(1);
      br();
      co_await tick(0x1144);
    }
    op(1);
    br();
    co_await tick(0x1150);
  }
  co_return rts();
}

// Switch record (ER1): press edges, edges or auto-repeats, hold count.
SUB_ROUTINE(sp_at::SWITCH_RECORD, 0x11D3) {
  const u32 rec = er(SP_BLOCK);
  op(1);
  const u16 cur = rd16(rec);
  op(2);
  const u16 not_last = rd16(rec + 0x8);
  op(2);
  const u16 not_before = rd16(rec + 0xA);
  op(2);
  const u16 edges = u16(cur & not_last & not_before);
  op(2);
  wr16(rec + 0x2, edges);
  op(2);
  wr16(rec + 0xA, not_last);
  op(2);
  wr16(rec + 0x8, u16(~cur));

  op(2);
  br();
  if (cur != rd16(rec + 0xE)) {
    op(2);
    wr16(rec + 0x4, edges);
    op(2);
    wr16(rec + 0xC, 0);
  } else {
    op(2);
    const u16 held = u16(rd16(rec + 0xC) + 1);
    op(2);
    wr16(rec + 0xC, held);
    op(2);
    const u16 fast = rd16(M::REPEAT_FAST);
    op(2);
    br();
    const u16 mask = held < fast ? rd16(M::REPEAT_MASK) : rd16(M::REPEAT_MASK_FAST);
    op(2);
    const u16 delay = rd16(M::REPEAT_DELAY);
    op(2);
    br();
    br();
    op(2);
    wr16(rec + 0x4, (held >= delay && (held & mask) == 0) ? cur : u16(0));
  }
  op(2);
  wr16(rec + 0xE, cur);
  co_return rts();
}

// Timer record (ER1): bit 7 the input, bit 6 lockout, bit 5 counting; the
// low 13 bits of the word +2 the timer.
SUB_ROUTINE(sp_at::TIMER_RECORD, 0x123B) {
  const u32 rec = er(SP_BLOCK);
  op(2);
  const u16 w = rd16(rec + 2);
  const bool active = (w & 0x8000) != 0;
  u16 flags = w & 0xE000;
  u16 timer = w & 0x1FFF;
  charge(6);
  br();
  br();
  if (flags & 0x4000) {
    if (active) {
      timer = 0;
    } else {
      op(1);
      timer = u16(timer + 1);
      br();
      if (timer >= 60) {
        flags &= u16(~0x4000);
        timer = 0;
      }
    }
  } else if (active) {
    br();
    if (!(flags & 0x2000)) {
      flags |= 0x2000;
      timer = 0;
    } else {
      op(1);
      timer = u16(timer + 1);
      br();
      if (timer == 6) {
        op(2);
        wr16(rec, u16(rd16(rec) + 1));
      }
      br();
      if (timer >= 600) {
        flags = u16((flags | 0x4000) & ~0x2000);
        timer = 0;
      }
    }
  } else if (flags & 0x2000) {
    flags &= u16(~0x2000);
    timer = 0;
  }
  op(2);
  wr16(rec + 2, u16(flags | (timer & 0x1FFF)));
  co_return rts();
}

// Board switch bits: R0H = H, R0L = L in; R0 = the switch word out.
SUB_ROUTINE(sp_at::BOARD_BITS, 0x126D) {
  const u8 h = rh(0), l = rl(0);
  auto bit = [](u8 v, int n) { return u16((v >> n) & 1); };
  charge(2 * 3 * 12);
  const u16 w =
      u16(bit(h, 7) << 15 | bit(h, 3) << 13 | bit(h, 2) << 12 | bit(h, 1) << 11 | bit(h, 0) << 10 | bit(h, 4) << 9 |
          bit(h, 5) << 8 | bit(h, 6) << 7 | bit(l, 1) << 6 | bit(l, 2) << 5 | bit(l, 3) << 4);
  r(0, w);
  co_return rts();
}
