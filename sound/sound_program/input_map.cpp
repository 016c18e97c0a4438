// The input map: the mailbox words through which the main CPU chooses which
// node data it sees (switch records, timers, coins, analog, outputs, screen
// positions, rotary), the pointer tables built from them, the publication of
// the mapped inputs in the mailbox, and the main CPU's output words passed to
// the nodes (with the output hold that clears them). Also the set-up of these
// mailbox tables.
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;

void sp_family_input_map() {}

namespace {

// One pointer table built from its map words.
struct map_kind {
  u32 map, count, table;
  u32 offset, step, mask;  // item address = block + offset + step * (w AND mask)
  bool even_only;          // only words with bit 0 clear (the timer records)
};

const map_kind kMaps[] = {
    {M::MAP_SWITCH, 32, M::PTR_SWITCH, nb::SWITCHES, 0x10, 0x01, false},
    {M::MAP_SWITCH, 32, M::PTR_TIMER, nb::TIMERS, 0, 0, true},
    {M::MAP_COIN, 32, M::PTR_COIN, nb::COINS, 2, 0x1F, false},
    {M::MAP_ANALOG, 32, M::PTR_ANALOG, nb::ANALOG, 2, 0x07, false},
    {M::MAP_OUTPUT, 8, M::PTR_OUTPUT, nb::OUTPUTS, 2, 0x03, false},
    {M::MAP_AOUT, 8, M::PTR_AOUT, nb::AOUTS, 2, 0x03, false},
    {M::MAP_SCREEN, 4, M::PTR_SCREEN, nb::SCREEN, 4, 0x03, false},
    {M::MAP_ROTARY, 8, M::PTR_ROTARY, nb::ROTARY, 2, 0x03, false},
};

}  // namespace

#define FILL16(first, count, value, pc)  \
  for (u32 i_ = 0; i_ < (count); ++i_) { \
    op(1);                               \
    wr16((first) + 2 * i_, (value));     \
    op(2);                               \
    br();                                \
    co_await tick(pc);                   \
  }
#define FILL8(first, count, value, pc)   \
  for (u32 i_ = 0; i_ < (count); ++i_) { \
    op(1);                               \
    wr8((first) + i_, (value));          \
    op(2);                               \
    br();                                \
    co_await tick(pc);                   \
  }

// Mailbox tables: auto-repeat defaults, every map word unmapped, every
// published word and request cleared, the vendor status request and coin
// mechanisms reset, the first two switch records mapped, the credit table.
SUB_ROUTINE(sp_at::MAILBOX_TABLES, 0x0E5D) {
  set16(M::REPEAT_DELAY, 12);
  set16(M::REPEAT_FAST, 48);
  set16(M::REPEAT_MASK, 7);
  set16(M::REPEAT_MASK_FAST, 3);
  set16(M::ROTARY_MODE, 0);
  set16(M::PUBLISH_PLACE - 1, 0);
  set16(0x0830F6, 0);

  FILL16(M::MAP_SWITCH, 32, 0xFFFF, 0x0CA0);
  FILL16(M::MAP_COIN, 32, 0xFFFF, 0x0CA8);
  FILL16(M::MAP_ANALOG, 32, 0xFFFF, 0x0CB0);
  FILL16(M::MAP_OUTPUT, 8, 0xFFFF, 0x0CB8);
  FILL16(M::MAP_AOUT, 8, 0xFFFF, 0x0CC0);
  FILL16(M::MAP_SCREEN, 4, 0xFFFF, 0x0CC8);
  FILL16(M::MAP_ROTARY, 8, 0xFFFF, 0x0CD0);

  FILL16(M::PUB_SWITCH, 64, 0, 0x0CD8);  // current and ORed switch words
  FILL16(M::PUB_TIMER, 64, 0, 0x0CE0);   // timer counts and decrement requests
  FILL16(M::PUB_COIN, 128, 0, 0x0CE8);   // coin counts, decrements, conditions, test words
  FILL16(M::PUB_ANALOG, 32, 0, 0x0CF0);
  FILL16(M::OUTPUT_VALUES, 8, 0, 0x0CF8);
  FILL16(M::AOUT_VALUES, 8, 0, 0x0D00);
  FILL16(M::PUB_SCREEN, 8, 0, 0x0D08);
  FILL16(M::PUB_ROTARY, 8, 0, 0x0D10);
  FILL8(M::COIN_PROGRESS, 64, 0, 0x0D18);  // coin and spend progress bytes

  FILL16(M::VSTATUS_NODES, 4, 0xFFFF, 0x0D20);
  FILL8(M::VSTATUS_DATA, 32, 0, 0x0D28);
  set16(0x083602, 0xFFFF);
  FILL8(0x083620, 0xE0, 0, 0x0D34);

  FILL8(M::MECH, 24, 0, 0x0D3C);
  set32(M::RING_WRITE, M::RING);
  set32(M::RING_READ, M::RING);

  set16(M::MAP_SWITCH, 0x0000);
  set16(M::MAP_SWITCH + 2, 0x0001);
  set16(M::MAP_REQUEST, SP_REQUEST);
  SP_CALL(sp_at::MAP_REQUEST, 0x0D5A);

  FILL16(M::UNITS_PER_COIN, 32, 1, 0x0D60);
  FILL16(M::UNITS_AVAILABLE, 96, 0, 0x0D68);  // available, to spend, remainder
  set16(M::CREDIT_COUNT - 1, 0);
  pulse();
  co_return rts();
}

SUB_ROUTINE(sp_at::MAP_REQUEST, 0x0E7B) {
  op(3);
  br();
  if (rd16(M::MAP_REQUEST) != SP_REQUEST) co_return rts();
  SP_CALL(sp_at::MAP_BUILD, 0x0E6A);
  SP_CALL(sp_at::COPY_INPUTS, 0x0E70);
  set16(M::MAP_REQUEST, 0);
  co_return rts();
}

// Every pointer table from its map words: 0 for a word with bit 15 set.
SUB_ROUTINE(sp_at::MAP_BUILD, 0x1069) {
  for (const map_kind& k : kMaps) {
    for (u32 i = 0; i < k.count; ++i) {
      op(2);
      const u16 w = rd16(k.map + 2 * i);
      u32 ptr = 0;
      op(2);
      br();
      br();
      if (!(w & 0x8000) && !(k.even_only && (w & 1))) {
        charge(2 * 8);
        ptr = block((w >> 8) & 0x1F) + k.offset + k.step * (w & k.mask);
      }
      op(2);
      wr32(k.table + 4 * i, ptr);
      op(2);
      br();
      co_await tick(0x0E90);
    }
  }
  co_return rts();
}

// Publication of the mapped inputs in the mailbox.
SUB_ROUTINE(sp_at::COPY_INPUTS, 0x1341) {
  for (u32 i = 0; i < 32; ++i) {
    op(2);
    const u32 p = rd32(M::PTR_SWITCH + 4 * i);
    br();
    if (p != 0) {
      op(1);
      const u16 cur = rd16(p);
      op(2);
      wr16(M::PUB_SWITCH + 2 * i, cur);
      op(2);
      const u16 ored = rd16(M::PUB_SWITCH_OR + 2 * i);
      op(3);
      wr16(M::PUB_SWITCH_OR + 2 * i, u16(ored | cur));
    }
    op(2);
    br();
    co_await tick(0x1280);
  }
  for (u32 k = 0; k < 32; ++k) {
    op(2);
    br();
    if (rd8(block(k) + nb::PRESENT) != 0) {
      op(2);
      wr16(M::PUB_TEST + 2 * k, rd16(block(k) + nb::TEST));
    }
    op(2);
    br();
    co_await tick(0x12A4);
  }
  for (u32 i = 0; i < 32; ++i) {
    op(2);
    const u32 p = rd32(M::PTR_ANALOG + 4 * i);
    br();
    if (p != 0) {
      op(1);
      wr16(M::PUB_ANALOG + 2 * i, rd16(p));
    }
    op(2);
    br();
    co_await tick(0x12C4);
  }
  op(2);
  const u16 accumulate = rd16(M::ROTARY_MODE);
  for (u32 i = 0; i < 8; ++i) {
    op(2);
    const u32 p = rd32(M::PTR_ROTARY + 4 * i);
    br();
    if (p != 0) {
      op(1);
      u16 v = rd16(p);
      br();
      if (accumulate != 0) {
        op(2);
        v = u16(v + rd16(M::PUB_ROTARY + 2 * i));
      }
      op(2);
      wr16(M::PUB_ROTARY + 2 * i, v);
    }
    op(2);
    br();
    co_await tick(0x12F8);
  }
  for (u32 i = 0; i < 4; ++i) {
    op(2);
    const u32 p = rd32(M::PTR_SCREEN + 4 * i);
    br();
    if (p != 0) {
      op(2);
      wr16(M::PUB_SCREEN + 4 * i, rd16(p));
      op(2);
      wr16(M::PUB_SCREEN + 4 * i + 2, rd16(p + 2));
    }
    op(2);
    br();
    co_await tick(0x1320);
  }
  set16(M::ROTARY_MODE, 1);
  co_return rts();
}

// The main CPU's eight output words to their nodes.
SUB_ROUTINE(sp_at::OUTPUTS, 0x1383) {
  for (u32 i = 0; i < 8; ++i) {
    op(2);
    const u32 p = rd32(M::PTR_OUTPUT + 4 * i);
    br();
    if (p != 0) {
      op(2);
      wr16(p, rd16(M::OUTPUT_VALUES + 2 * i));
    }
    op(2);
    br();
    co_await tick(0x1350);
  }
  co_return rts();
}

// The main CPU's eight analog output words to their nodes.
SUB_ROUTINE(sp_at::ANALOG_OUTPUTS, 0x13C5) {
  for (u32 i = 0; i < 8; ++i) {
    op(2);
    const u32 p = rd32(M::PTR_AOUT + 4 * i);
    br();
    if (p != 0) {
      op(2);
      wr16(p, rd16(M::AOUT_VALUES + 2 * i));
    }
    op(2);
    br();
    co_await tick(0x1392);
  }
  co_return rts();
}

// Output hold: armed by 0x3E in the high byte, its low byte counts passes
// down; at 0 the output words are cleared in every pass.
SUB_ROUTINE(sp_at::OUTPUT_HOLD, 0x1413) {
  op(2);
  br();
  if (rd8(M::OUT_HOLD) != 0x3E) co_return rts();
  op(2);
  u8 left = rd8(M::OUT_HOLD + 1);
  br();
  if (left != 0) {
    op(1);
    left = u8(left - 1);
    op(2);
    wr8(M::OUT_HOLD + 1, left);
  }
  br();
  if (left == 0) {
    FILL16(M::OUTPUT_VALUES, 8, 0, 0x13F0);
    FILL16(M::AOUT_VALUES, 8, 0, 0x1400);
  }
  co_return rts();
}
