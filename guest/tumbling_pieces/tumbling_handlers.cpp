// Loose pieces that tumble and fall: each frame the life counts down, the
// piece turns, moves and falls, is drawn, and shows the pieces of its four
// piece groups, which appear one by one at random and stay.
#include "guest/tumbling_pieces/tumbling_pieces.h"

using namespace tumbling_pieces;

namespace {

// The 18-byte matrix in the frame, past the callees' argument words and
// below s0's slot at 40.
constexpr u32 kMatrixSlot = 16;

// The words of the four group steps: each call's four moves and pair, and
// the store of its answer. The first member's group addresses are the
// tables' bases themselves: its range is three instructions shorter (the
// split is an estimate: one in each of the first two groups' steps, one in
// the shared end). The split between the other steps is an estimate too: two
// words of the expiry's flag, which then runs on to the release test. Only
// the ranges are given: the call sites are placed by these words from the
// entry on.
int group_words(u32 first_group) { return first_group == 0 ? 30 : 32; }

void tumble(u32 start, u32 first_group) {
  gx::frame fr(48, 44);
  fr.keep(g::S0, 40);
  const u32 r = g::r(g::A0);
  g::r(g::S0, r);
  const int end_words = first_group == 0 ? 2 : 3;
  g::charge(5);
  if (g::rds16(kPause) == 0) {
    const u16 life = u16(g::rd16(r + PIECE_LIFE) - 1u);
    g::wr16(r + PIECE_LIFE, life);
    g::charge(5);
    if (s16(life) < 0) {
      g::wr16(r + REC_FLAGS, u16(g::rd16(r + REC_FLAGS) | 0x8000u));
      g::charge(2 + 3 + end_words);
      gx::skips(27 + 14 + group_words(first_group));  // the motion, the drawing and the groups
      fr.restore(g::S0, 40);
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(2);  // the expiry's flag
    for (u32 i = 0; i < 3; ++i)
      g::wr16(r + PIECE_ANGLES + 2 * i, u16(g::rd16(r + PIECE_ANGLES + 2 * i) + g::rd16(r + PIECE_SPIN + 2 * i)));
    for (u32 i = 0; i < 3; ++i)
      g::wr32(r + PIECE_POS + 4 * i, g::rd32(r + PIECE_POS + 4 * i) + g::rd32(r + PIECE_VEL + 4 * i));
    g::wr32(r + PIECE_VEL + 4, g::rd32(r + PIECE_VEL + 4) - u32(kFall));
    g::charge(27);
  } else {
    gx::skips(5 + 2 + 27);  // the life, the expiry and the motion
  }
  const u32 mat = fr.sp() + kMatrixSlot;
  const u32 ax = u32(s32(g::rds16(r + PIECE_ANGLES)));
  const u32 ay = u32(s32(g::rds16(r + PIECE_ANGLES + 2)));
  const u32 az = u32(s32(g::rds16(r + PIECE_ANGLES + 4)));
  g::charge(3);
  if (!gx::call4(kRotXZY, start + 0xB8, ax, ay, az, mat)) return;
  const u32 model = u32(s32(g::rds16(g::r(g::S0) + PIECE_MODEL)));
  if (!gx::call3(kModelPacket, start + 0xCC, model, g::r(g::S0) + PIECE_POS, fr.sp() + kMatrixSlot)) return;
  g::charge(3);
  if (g::rd16(g::r(g::S0) + REC_FLAGS) & 0x8000u) {
    fr.restore(g::S0, 40);
    g::charge(end_words);
    gx::skips(group_words(first_group));  // the groups
    fr.pop();
    g::ret();
    return;
  }
  for (u32 i = 0; i < 4; ++i) {
    const u32 group = first_group + i;
    const u32 state = kGameState + group;
    // Each group's step 8 words (the first member's first two 7).
    const u32 site = start + 0xF0 + 0x20 * i - (first_group == 0 ? 4 * (i < 2 ? i : 2) : 0);
    if (!gx::call4(kRandomMarking, site, g::r(g::S0) + PIECE_POS, fr.sp() + kMatrixSlot, kFirstPieceModel + 8 * group,
                   g::rd8(state)))
      return;
    g::wr8(state, u8(g::r(g::V0)));
    g::charge(first_group == 0 && i < 2 ? 1 : 2);
  }
  fr.restore(g::S0, 40);
  g::charge(end_words);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F88F8, 800F8A5C) { tumble(0x800F88F8u, 0); }
GUEST_ROUTINE(800F8A60, 800F8BD0) { tumble(0x800F8A60u, 4); }
GUEST_ROUTINE(800F8BD4, 800F8D44) { tumble(0x800F8BD4u, 8); }
GUEST_ROUTINE(800F8D48, 800F8EB8) { tumble(0x800F8D48u, 12); }
