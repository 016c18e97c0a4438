// Records which player a new object aims at: the requested player and the
// resolved one, picked from the player records (at random when both are
// offered) for a request of either player.
#include "guest/object_update/object_update.h"

using namespace object_update;

// 52 words: the split between the steps is an estimate (only the count is
// given); the 5 words the steps leave short of it are charged with the
// choice's set-up (m and the records' addresses).
GUEST_ROUTINE(800B7740, 800B780C) {
  gx::frame fr(24, 20, gx::charged);
  const u32 b = g::r(g::A0);
  const u32 p = g::r(g::A2) & 3u;
  g::pc(0x800B7750u);
  g::wr16(b + in_block(OBJ_DRAW_FLAGS), u16((g::rd16(b + in_block(OBJ_DRAW_FLAGS)) & 0xFFFCu) | p));
  g::charge(8);
  u32 r = p;
  if (p == 3) {
    u32 m = 0;
    g::charge(5);
    for (u32 i = 0; i < 2; ++i) {  // written out twice, once for each record
      const u32 f = g::rd32(player_record::record(i) + PR_FLAGS);
      g::charge(4);
      if (f & player_record::kPlayerBit) {
        m |= f & (player_record::kPlayer1Bit | player_record::kPlayer2Bit);
        g::charge(2);
      } else {
        gx::skips(2);  // the offer's merge
      }
    }
    g::charge(4);
    if (m == (player_record::kPlayer1Bit | player_record::kPlayer2Bit)) {
      if (!g::call(prog::kRandomByte, 0x800B77C4u)) return;
      r = (g::r(g::V0) & 0xFFu) < 128 ? 1u : 2u;
      g::charge(4);
      gx::skips(3 * 2);  // the three single answers
    } else {
      if (m == player_record::kPlayer1Bit) {
        r = 1;
      } else if (m == player_record::kPlayer2Bit) {
        r = 2;
      } else {
        r = 0;
      }
      g::charge(2);
      gx::skips(2 + 4 + 2 * 2);  // the draw and the two other single answers
    }
  } else {
    gx::skips(5 + 2 * 6 + 4 + 6 + 3 * 2);  // the choice
  }
  g::pc(0x800B77E0u);
  const u16 v = u16((g::rd16(b + in_block(OBJ_DRAW_FLAGS)) & 0xFFF3u) | (r << 2));
  g::wr16(b + in_block(OBJ_DRAW_FLAGS), v);
  g::rz(g::V0, v);
  g::charge(6);
  fr.pop();
  g::ret();
}
