// Voice sharing: channels of different slots may want the same chip voice.
// A per-voice row remembers, for every slot, the priority with which it wants
// the voice and which of its channels does; these routines record a want,
// take a voice, free it, find the slot that wants it most and hand it over,
// and clear a channel record. The ROM's hook list decides which of them
// serve the voice claim and the release at a sequence's end.
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace M = sd_ram;
namespace C = sd_ctx;
namespace H = sd_ch;

void sd_family_voice_sharing() {}

// Records that the current slot wants the channel's voice (ER2 = channel or
// one of its fields) with the priority in 0xFFFDD2; the voice goes to
// 0xFFFDDC for the routines after it. Keeps ER2.
SUB_ROUTINE(sd_at::WANT_VOICE, 0x4572) {
  const u32 ch = er(2) & 0xFFFFE0;
  op(2);
  const u8 v = rd8(ch + H::VOICE);
  op(2);
  const u8 s = rd8(C::SLOT);
  op(3);
  wr8(M::VOICE_USE + 32 * u32(v) + s, rd8(C::PRIORITY));
  op(2);
  wr8(M::VOICE_CHAN + 32 * u32(v) + s, u8((ch >> 5) & 7));
  set16(C::WORK, v);
  co_return rts();
}

// The channel (ER2) takes its voice from whichever channel had it.
SUB_ROUTINE(sd_at::TAKE_VOICE, 0x45B2) {
  const u32 ch = er(2) & 0xFFFFE0;
  set8(ch + H::HELD, 0xFF);
  op(2);
  const u32 owner = M::VOICE_OWNER + 2 * u32(rd8(ch + H::VOICE));
  op(2);
  const u16 prev = rd16(owner);
  br();
  if (prev != 0 && prev != u16(ch)) wr8(sd::ram(prev) + H::HELD, 0);
  wr16(owner, u16(ch));
  co_return rts();
}

// Frees voice 0xFFFDDC; ER2 := its row of the voice-use table, and the owner
// entry's address goes to 0xFFFDDA.
SUB_ROUTINE(sd_at::FREE_VOICE, 0x45E0) {
  op(2);
  const u32 v = rd16(C::WORK) & 0xFF;
  const u32 owner = M::VOICE_OWNER + 2 * v;
  wr16(owner, 0);
  op(2);
  wr16(C::OWNER_ENTRY, u16(owner));
  er(2, M::VOICE_USE + 32 * v);
  co_return rts();
}

// Searches the row at ER2 (one byte per slot served) for the greatest
// non-zero byte, the first of equal ones: its address to 0xFFFDEE, its index
// to R1H and its value to R0L (0 when the row is empty, 0xFFFDEE kept).
SUB_ROUTINE(sd_at::SEARCH_ROW, 0x4614) {
  const u32 row = er(2) & 0xFFFFFF;
  op(2);
  const u8 n = rd8(M::SLOT_COUNT);
  u8 best = 0, at = 0;
  for (u32 i = 0; i < n; ++i) {
    op(1);
    const u8 b = rd8(row + i);
    br();
    if (b > best) {
      best = b;
      at = u8(i);
    }
    co_await tick(0x45F0);
  }
  br();
  if (best != 0) {
    op(1);
    wr16(C::SEARCH, u16(row + at));
    rh(1, at);
  }
  rl(0, best);
  co_return rts();
}

// Hands voice 0xFFFDDC to the channel of slot R1H that wants it.
SUB_ROUTINE(sd_at::HAND_VOICE, 0x464E) {
  op(2);
  const u32 v = rd16(C::WORK) & 0xFF;
  const u32 slot = rh(1);
  op(3);
  const u32 idx = rd8(M::VOICE_CHAN + 32 * v + slot) & 7u;
  const u16 ch = u16(0xA000 + H::SIZE * (8 * slot + idx));
  op(3);
  wr16(sd::ram(rd16(C::OWNER_ENTRY)), ch);
  set8(sd::ram(ch) + H::HELD, 0xFF);
  co_return rts();
}

// Clears the channel record (ER2) except its voice number and last note
// fields; its parameter source becomes itself.
SUB_ROUTINE(sd_at::CLEAR_CHANNEL, 0x468C) {
  const u32 ch = er(2) & 0xFFFFE0;
  for (u32 i = 0; i < H::SIZE; ++i) {
    br();
    if (i != H::VOICE && i != H::LAST_VALUE && i != H::SELECTED) wr8(ch + i, 0);
    co_await tick(0x4660);
  }
  op(2);
  wr16(ch + H::SOURCE, u16(ch));
  co_return rts();
}
