// Credits and coins for the main CPU: spends of credit units turned into coin
// decrements on the nodes (with the remainder kept), the decrements handed to
// the JVS poll and followed until the node applied them, the coin counts,
// conditions and timer counts published, and the units available computed
// from the coins. Also the coin mechanisms fed from a ring of input samples,
// with their meter pulses on port B.
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;
namespace RG = sp_reg;

void sp_family_credits() {}

namespace {

// Credit entries in use: the byte 0x0838B1 when it is 1-32, else none.
u32 credit_entries() {
  op(2);
  const u8 n = rd8(M::CREDIT_COUNT);
  br();
  br();
  return (n >= 1 && n <= 32) ? n : 0;
}

}  // namespace

// Before the JVS state step: spends into coin decrements, decrements handed
// to the nodes' pending decrements.
SUB_ROUTINE(sp_at::CREDITS_FIRST, 0x15BD) {
  const u32 n = credit_entries();
  for (u32 i = 0; i < n; ++i) {
    const u32 spend_at = M::UNITS_SPEND + 2 * i;
    op(2);
    const u16 spend = rd16(spend_at);
    op(2);
    br();
    br();
    if (spend != 0 && rd8(M::SPEND_PROGRESS + i) == 0) {
      op(2);
      const u16 available = rd16(M::UNITS_AVAILABLE + 2 * i);
      br();
      if (available < spend) {
        set16(spend_at, 0);
      } else {
        op(3);
        const u16 t = u16(spend + rd16(M::UNITS_REMAINDER + 2 * i));
        op(2);
        const u16 per_coin = rd16(M::UNITS_PER_COIN + 2 * i);
        br();
        if (per_coin == 0) {
          set16(spend_at, 0);
        } else {
          charge(36);
          const u16 coins = u16(t / per_coin), rest = u16(t % per_coin);
          op(2);
          wr16(M::UNITS_REMAINDER + 2 * i, rest);
          br();
          if (coins > 0) {
            op(2);
            wr16(M::COIN_DEC + 2 * i, coins);
            set8(M::SPEND_PROGRESS + i, 1);
          } else {
            op(2);
            wr16(M::UNITS_AVAILABLE + 2 * i, rest);
            set16(spend_at, 0);
          }
        }
      }
    }
    op(1);
    br();
    co_await tick(0x1560);
  }
  for (u32 i = 0; i < 32; ++i) {
    op(2);
    const u32 p = rd32(M::PTR_COIN + 4 * i);
    br();
    if (p != 0) {
      op(2);
      const u16 want = rd16(M::COIN_DEC + 2 * i);
      op(2);
      br();
      br();
      if (want != 0 && rd8(M::COIN_PROGRESS + i) == 0) {
        op(1);
        br();
        if (rd16(p) >= want) {
          op(2);
          wr16(p + (nb::COIN_DEC - nb::COINS), want);
          set8(M::COIN_PROGRESS + i, 1);
        } else {
          set16(M::COIN_DEC + 2 * i, 0);
        }
      }
    }
    op(1);
    br();
    co_await tick(0x15A0);
  }
  co_return rts();
}

// After the JVS state step: coin counts, conditions and timer counts
// published; finished decrements and spends closed; units available.
SUB_ROUTINE(sp_at::CREDITS_SECOND, 0x16AF) {
  for (u32 i = 0; i < 32; ++i) {
    op(2);
    const u32 p = rd32(M::PTR_COIN + 4 * i);
    br();
    if (p != 0) {
      op(2);
      wr16(M::PUB_COIN_COND + 2 * i, rd16(p + (nb::COIN_COND - nb::COINS)));
      op(2);
      br();
      if (rd8(M::COIN_PROGRESS + i) == 0) {
        op(2);
        wr16(M::PUB_COIN + 2 * i, rd16(p));
      } else {
        op(2);
        br();
        if (rd16(p + (nb::COIN_DEC - nb::COINS)) == 0) {
          op(2);
          wr16(M::PUB_COIN + 2 * i, rd16(p));
          set8(M::COIN_PROGRESS + i, 0);
          set16(M::COIN_DEC + 2 * i, 0);
        }
      }
    }
    op(1);
    br();
    co_await tick(0x15F0);
  }
  for (u32 i = 0; i < 32; ++i) {
    op(2);
    const u32 p = rd32(M::PTR_TIMER + 4 * i);
    br();
    if (p != 0) {
      op(2);
      const u16 want = rd16(M::TIMER_DEC + 2 * i);
      op(1);
      u16 count = rd16(p);
      br();
      br();
      if (want != 0 && want <= count) {
        op(1);
        count = u16(count - want);
        op(1);
        wr16(p, count);
        op(2);
        wr16(M::PUB_TIMER + 2 * i, count);
        set16(M::TIMER_DEC + 2 * i, 0);
      } else {
        op(2);
        wr16(M::PUB_TIMER + 2 * i, count);
      }
    }
    op(1);
    br();
    co_await tick(0x1640);
  }
  const u32 n = credit_entries();
  for (u32 i = 0; i < n; ++i) {
    op(2);
    const u16 per_coin = rd16(M::UNITS_PER_COIN + 2 * i);
    op(2);
    const u16 coins = rd16(M::PUB_COIN + 2 * i);
    op(2);
    const u16 rest = rd16(M::UNITS_REMAINDER + 2 * i);
    charge(24 + 4);
    s32 units = s32(u32(per_coin) * coins) - rest;
    br();
    if (units < 0) {
      units = 0;
      set16(M::UNITS_REMAINDER + 2 * i, 0);
    }
    op(2);
    br();
    if (rd8(M::SPEND_PROGRESS + i) != 0) {
      op(2);
      br();
      if (rd16(M::COIN_DEC + 2 * i) == 0) {
        op(2);
        wr16(M::UNITS_AVAILABLE + 2 * i, u16(units));
        set8(M::SPEND_PROGRESS + i, 0);
        set16(M::UNITS_SPEND + 2 * i, 0);
      }
    } else {
      op(2);
      wr16(M::UNITS_AVAILABLE + 2 * i, u16(units));
    }
    op(1);
    br();
    co_await tick(0x16A0);
  }
  co_return rts();
}

// Coin mechanisms: the samples from the ring's read position up to the write
// position in ER0 (at most 64), each through the three mechanisms' debounce;
// then the meters.
SUB_ROUTINE(sp_at::COIN_MECHS, 0x148B) {
  const u32 end = er(0) & 0xFFFFFF;
  op(2);
  u32 at = rd32(M::RING_READ);
  for (int n = 0; n < 64 && at != end; ++n) {
    op(1);
    const u8 sample = rd8(at);
    for (u32 m = 0; m < 3; ++m) {
      const u32 rec = M::MECH + 8 * m;
      op(2);
      const u8 bit = rd8(sp_rom::MECH_BITS + m) & 7;
      const bool active = (sample >> bit) & 1;
      op(2);
      u8 state = rd8(rec + 2);
      op(2);
      u8 timer = rd8(rec + 3);
      charge(8);
      if (state == 0) {
        if (active) {
          if (timer < 0xF0) timer = u8(timer + 1);
        } else if (timer != 0) {
          const bool coin = timer >= 2 && timer <= 0xEE && (m == 2 || timer < 0x40);
          timer = 0;
          if (coin) state = 1;
        }
      } else if (active) {
        state = 0;
        timer = 0;
      } else {
        timer = u8(timer + 1);
        if (timer >= 4) {
          op(4);
          wr16(rec, u16(rd16(rec) + 1));
          op(3);
          wr8(rec + 4, u8(rd8(rec + 4) + 1));
          state = 0;
          timer = 0;
        }
      }
      op(2);
      wr8(rec + 2, state);
      op(2);
      wr8(rec + 3, timer);
    }
    op(2);
    at = at + 1 == M::RING_END ? u32(M::RING) : at + 1;
    op(1);
    br();
    co_await tick(0x1430);
  }
  op(2);
  wr32(M::RING_READ, at);
  SP_CALL(sp_at::COIN_METERS, 0x1484);
  co_return rts();
}

// Meter pulses of mechanisms 0 and 1 on the port B bits the ROM names:
// 12 calls a pulse, the bit set for the first six.
SUB_ROUTINE(sp_at::COIN_METERS, 0x150B) {
  op(2);
  br();
  const u32 bits = rd16(M::METER_SELECT) != 0 ? u32(sp_rom::METER_BITS_ALT) : u32(sp_rom::METER_BITS);
  for (u32 m = 0; m < 2; ++m) {
    const u32 rec = M::MECH + 8 * m;
    op(2);
    const int bit = rd8(bits + m) & 7;
    op(2);
    const u8 phase = rd8(rec + 5);
    br();
    if (phase != 0) {
      op(1);
      wr8(rec + 5, u8(phase - 1));
      br();
      if (phase - 1 == 6) bclr(sp_reg::PBDR, bit);
    } else {
      op(2);
      const u8 owed = rd8(rec + 4);
      br();
      if (owed != 0) {
        bset(sp_reg::PBDR, bit);
        op(1);
        wr8(rec + 4, u8(owed - 1));
        set8(rec + 5, 12);
      }
    }
  }
  co_return rts();
}
