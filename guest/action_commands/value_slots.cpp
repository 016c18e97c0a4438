// Script commands on the two value slots (one set of values per side of the
// players): set their four halfwords with a frame count or their three
// channel bytes for the selected sides, here and on the other cabinet, and
// copy one slot into the object's own action and angle fields.
#include <initializer_list>

#include "guest/action_commands/action_commands.h"

using namespace action_commands;

namespace {

constexpr u32 kSlot1 = 0x8033A750u, kSlot2 = 0x8033A75Cu;
constexpr u32 kSetSlot1 = 0x800A1844u, kSetSlot2 = 0x800A18ACu;  // (&four halfwords, frames)
constexpr u32 kSlotEncoder = 0x800B1A94u, kChannelEncoder = 0x800B1BFCu;

// The message step of the slot commands: sent with the side set when the
// object passes the link-send test. False when the run ends here (refused:
// v0 holds the answer) or an unwind passes; `*unwound` tells which.
bool send_slots(u32 blk, u32 encoder, u32 arg, u32 site, bool* unwound) {
  *unwound = false;
  if (!link_send_ok(blk)) {
    gx::skips(6 + 2);  // the message's call and the answer's test
    return true;
  }
  if (!queue_message(encoder, arg, site)) {
    *unwound = true;
    return false;
  }
  g::pc(site + 8);
  g::charge(2);
  return s32(g::r(g::V0)) >= 0;
}

}  // namespace

// Four halfwords and a frame count for the slots of the selected sides.
GUEST_ROUTINE(800C7EB4, 800C8050) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(48, 44);
  const u32 b = fr.sp() + 16, arg = fr.sp() + 24;
  const u32 w0 = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)));
  // The split between the steps is an estimate: the frame, the command's
  // words and the four halfwords 43 words, the count's 1 for -1; the sides'
  // part 33 (the argument block 12, the send 13, each slot's call 4), the
  // side set's 18 words before it; the places of the steps are laid out from
  // these estimates, word after word.
  s32 n = s32(w0) >> 16;
  if (n == -1) {
    n = 1;
    g::charge(1);
  } else {
    gx::skips(1);  // the count 1 for -1
  }
  const u32 w1 = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)) + 4);
  const u32 w2 = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)) + 8);
  g::wr16(b, u16(w1 >> 16));
  g::wr16(b + 2, u16(w1));
  g::wr16(b + 4, u16(w2 >> 16));
  g::wr16(b + 6, u16(w2));
  g::charge(43);
  const u32 s = side_set(w0);
  if (s == 0) gx::skips(33);  // the sides' part
  if (s != 0) {
    g::wr32(arg, s - 1);
    for (u32 i = 0; i < 8; i += 2) g::wr16(arg + 4 + i, g::rd16(b + i));
    g::wr32(arg + 12, u32(n));
    g::charge(12);
    bool unwound;
    if (!send_slots(blk, kSlotEncoder, arg, 0x800C8000u, &unwound)) {
      if (unwound) return;
      gx::skips(4 + 4 + 4);  // the slots' calls and the pointer's step
      fr.pop();
      g::charge(3);
      g::ret();
      return;
    }
    if (s & 1u) {
      if (!gx::call2(kSetSlot1, 0x800C8018u, b, u32(n))) return;
    } else {
      gx::skips(4);  // slot 1's call
    }
    if (s & 2u) {
      if (!gx::call2(kSetSlot2, 0x800C8028u, b, u32(n))) return;
    } else {
      gx::skips(4);  // slot 2's call
    }
  }
  g::pc(0x800C8030u);
  advance_script(blk, 12);
  fr.pop();
  g::charge(3);
  g::ret();
}

// Three channel bytes for the slots of the selected sides.
GUEST_ROUTINE(800C8054, 800C81C8) {
  const u32 blk = g::r(g::A0);
  gx::frame fr(32, 24);
  const u32 arg = fr.sp() + 16;
  const u32 w0 = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)));
  const u32 w1 = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)) + 4);
  const u8 c[3] = {u8(w1 >> 16), u8(w1 >> 8), u8(w1)};
  // The split between the steps is an estimate: the frame, the command's
  // words and the bytes 34 words; the sides' part 33 (the argument block 6,
  // the send 13, each slot's bytes 7), the side set's 18 words before it;
  // the places of the steps are laid out from these estimates, word after
  // word.
  g::charge(34);
  const u32 s = side_set(w0);
  if (s == 0) gx::skips(33);  // the sides' part
  if (s != 0) {
    g::wr32(arg, s - 1);
    for (u32 i = 0; i < 3; ++i) g::wr8(arg + 4 + i, c[i]);
    g::charge(6);
    bool unwound;
    if (!send_slots(blk, kChannelEncoder, arg, 0x800C8160u, &unwound)) {
      if (unwound) return;
      gx::skips(7 + 7 + 4);  // the slots' bytes and the pointer's step
      fr.pop();
      g::charge(3);
      g::ret();
      return;
    }
    for (u32 slot : {kSlot1, kSlot2}) {
      if (s & (slot == kSlot1 ? 1u : 2u)) {
        for (u32 i = 0; i < 3; ++i) g::wr8(slot + 8 + i, c[i]);
        g::charge(7);
      } else {
        gx::skips(7);  // the slot's bytes
      }
    }
  }
  g::pc(0x800C81A8u);
  advance_script(blk, 8);
  fr.pop();
  g::charge(3);
  g::ret();
}

// The slot of the chosen player's side into the object's action frame and
// word, relative angles and channel word.
GUEST_ROUTINE(800C8318, 800C83B4) {
  const u32 blk = g::r(g::A0);
  const u32 w0 = g::rd32(g::rd32(blk + in_block(OBJ_SCRIPT_PC)));
  const u32 m = (w0 & 0x100u) ? player_record::kPlayer1Bit : player_record::kPlayer2Bit;
  // The split between the steps is an estimate: the mask and the slot's
  // address are formed without a branch, the second record's load is 2 words.
  u32 x = g::rd32(kFlags0);
  g::charge(10);
  if ((x & m) == 0) {
    x = g::rd32(kFlags1);
    g::charge(2);
  } else {
    gx::skips(2);  // the second record's load
  }
  const u32 slot = (x & player_record::kSecondSetBit) ? kSlot2 : kSlot1;
  g::wr16(blk + in_block(OBJ_TRACK_SELECT), g::rd16(slot));
  g::wr16(blk + in_block(OBJ_TRACK_FRAME), g::rd16(slot + 2));
  g::wr16(blk + 0xE0, g::rd16(slot + 4));
  g::wr16(blk + 0xE2, g::rd16(slot + 6));
  g::wr16(blk + 0xE4, 0);
  g::wr32(blk + in_block(OBJ_CHANNELS),
          (u32(g::rd8(slot + 8)) << 16) | (u32(g::rd8(slot + 9)) << 8) | g::rd8(slot + 10));
  g::charge(22);
  advance_script(blk, 4);
  g::ret();
}
