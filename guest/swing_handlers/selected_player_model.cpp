// The player selector and the model that only the selected player's cabinet
// draws, fixed relative to the viewpoint; the record runs its object and is
// released when that object ends.
#include "guest/object_pool/player_selection.h"
#include "guest/player_record.h"
#include "guest/swing_handlers/swing_handlers.h"

using namespace swing_handlers;

namespace {

constexpr u32 kSelector = 0x802CECC8u;  // byte: 0 none, 1 player 1, 2 player 2

}  // namespace

// Selects player 1 or 2 (a2), anything else selects none; v0 = 1.
GUEST_ROUTINE(800D30D0, 800D30FC) {
  g::pc(0x800D30D0u);
  // The split between the steps is an estimate: v0's load and the test for
  // 1 (3), the test for 2 (2), the store of 1 or 2 (2 each), of 0 (1), 2 to
  // return.
  const u32 n = g::r(g::A2);
  g::charge(3);
  if (n == 1) {
    g::wr8(kSelector, 1);
    g::charge(2);
    gx::skips(2 + 2 + 1);  // the test for 2 and the other two stores
  } else {
    g::charge(2);
    if (n == 2) {
      g::wr8(kSelector, 2);
      g::charge(2);
      gx::skips(2 + 1);  // the stores of 1 and of 0
    } else {
      g::wr8(kSelector, 0);
      g::charge(1);
      gx::skips(2 + 2);  // the stores of 1 and of 2
    }
  }
  g::r(g::V0, 1);
  g::ret();
}

// The selected player's model, a0 = the pool record.
// The split between the steps is an estimate, each holding its share of the
// 25 words of the range that no step names: the first call's test 7 words
// and its block 10, the pause's test 4, the update's tests 7 (the skip
// mark's 4, the descriptor's 3) and its call 4, the stores and the finished
// test 11, the release 6, the selector's test 5, the players' choice 22, the
// draw 14.
GUEST_ROUTINE(800D3100, 800D3278) {
  constexpr int kRelease = 6, kChoice = 22, kDraw = 8 + 6;
  gx::frame fr(40, 32, gx::charged);
  const u32 rec = g::r(g::A0);
  g::charge(7);
  if (g::rds16(rec + SWINGER_FIRST_RUN) == 0) {
    g::wr16(rec + SWINGER_FIRST_RUN, 1);
    g::wr16(rec + object_pool::REC_FLAGS, u16(g::rd16(rec + object_pool::REC_FLAGS) & 0xFFF9u));
    g::wr8(kSelector, 0);
    g::charge(10);
  } else {
    gx::skips(10);  // the first call's block
  }
  g::charge(4);
  if (g::rds16(prog::kPause) == 0) {
    g::charge(4);
    if (g::rds16(rec + OBJ_SKIP_UPDATE) != 0) {
      gx::skips(3 + 4);  // the descriptor's test, the update
    } else {
      g::charge(3);
      if (g::rd32(rec + REC_DESCRIPTOR) != 0) {
        g::charge(1);  // the update's share
        if (!gx::call1(prog::kObjectUpdate, 0x800D3180u, rec + object_pool::REC_BLOCK))
          return;  // one frame of the object
      } else {
        gx::skips(4);  // the update
      }
    }
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & 0xFFFEFFFFu);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(11);
    if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
      g::wr16(rec + object_pool::REC_FLAGS, u16(g::rd16(rec + object_pool::REC_FLAGS) | object_pool::RECF_RELEASE));
      g::charge(kRelease);
      gx::skips(5 + kChoice + kDraw);  // the selector's steps and the draw
      fr.pop();
      g::ret();
      return;
    }
    gx::skips(kRelease);  // the release
  } else {
    gx::skips(4 + 3 + 4 + 11 + kRelease);  // the unpaused steps
  }
  const u32 s = g::rd8(kSelector);
  g::charge(5);
  if (s == 1 || s == 2) {
    const u32 m = s == 1 ? kPlayer1Bit : kPlayer2Bit;
    const u32 v = object_pool::selected_players(m);
    const u32 local = g::rd32(player_record::kLocalIndex);
    g::charge(kChoice);
    if ((v == 1 && local == 0) || (v == 2 && local == 1)) {
      const u32 sp = fr.sp();
      g::wr32(sp + 16, 0);
      g::wr32(sp + 20, 0);
      g::wr32(sp + 24, 0);
      g::wr32(sp + 28, 0x400);
      g::charge(8);
      if (!gx::call4(prog::kModelDrawPrefixed, 0x800D3258u, u32(s32(g::rds16(rec + OBJ_MODEL))), 0x110, 0xE7,
                     0xFFFFFC00u))
        return;  // the model, relative to the viewpoint
    } else {
      gx::skips(kDraw);  // the draw
    }
  } else {
    gx::skips(kChoice + kDraw);  // the players' choice, the draw
  }
  fr.pop();
  g::ret();
}
