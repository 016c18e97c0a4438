// Aims announced by a short link message that carries no aim point: the
// pick of one of the two players for the first aim receiver of the chain,
// and the arming with aim code 2 that goes out as link message 0x2F.
#include "guest/target_decisions/target_decisions.h"

using namespace target_decisions;

// Picks a player (a coin between two), arms the receiver with the player's
// aim code and sends the short order; the command pointer always moves on by 4.
// Its words, an estimate (only the range is given): the flag's test 4, the
// selection 6 and the two players' tests 12, the test for none 2, the
// choice 8 (the test for player 0 alone 2, for player 1 alone 2, the coin 4),
// the aim codes 9, the chain search 18, the arming 6, the message 11, the
// command pointer's step 5 and the return 2; the 124 words the named steps
// leave short of the 207 are charged with the aim codes.
GUEST_ROUTINE(800C2A40, 800C2D78) {
  constexpr int kCodes = 9 + 124, kOrder = 18 + 6 + 3 + 6 + 2, kChoice = 2 + 2 + 4;
  const u32 obj = g::r(g::A0);
  gx::frame fr(32, 24);
  g::charge(4);
  if ((g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) == 0) {
    const u32 e = admitted(obj, selection_of(obj), false);
    g::charge(2);
    if (e != 0) {
      g::charge(2);
      s32 c = 0;
      if (e == 1) {
        gx::skips(2 + 4);  // the test for player 1 and the coin
      } else {
        g::charge(2);
        if (e == 2) {
          c = 1;
          gx::skips(4);  // the coin
        } else {
          c = toss(0x800C2B60u);
        }
      }
      if (c < 0) return;
      const u32 local = local_index();
      const u32 a = local != 0 ? 4u : 3u;
      const u32 keep = u32(c) == local ? a : 7 - a;
      const u32 send = 7 - keep;
      const u32 link_id = g::rd16(obj + in_block(REC_ID));
      const u32 seq = g::rd8(obj + in_block(OBJ_AIM_SEQUENCE));
      g::charge(kCodes);
      if (!short_order(obj, keep, send, link_id, seq, fr.sp() + FRAME_BLOCK, 0x800C2D20u, kEncodeShortB)) return;
    } else {
      gx::skips(kChoice + kCodes + kOrder);  // the choice and the order
    }
  } else {
    gx::skips(6 + 12 + 2 + kChoice + kCodes + kOrder);  // the decision
  }
  g::pc(0x800C2D5Cu);
  g::wr32(obj + in_block(OBJ_SCRIPT_PC), g::rd32(obj + in_block(OBJ_SCRIPT_PC)) + 4);
  fr.pop();
  g::charge(5);
  g::ret();
}

// Arms the receiver with aim code 2 and the aim tag and sends link message
// 0x2F. 94 words: the split between the steps is an estimate (only the
// range is given); the chain search takes 18, and the 48 words the steps
// leave short of the range are charged with the flag's test.
GUEST_ROUTINE(800C565C, 800C57D0) {
  const u32 obj = g::r(g::A0);
  gx::frame fr(32, 24);
  g::charge(4 + 48);
  if ((g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) != 0) {
    gx::skips(3 + 18 + 6 + 2 + 6 + 3);  // the arming and the message
  } else {
    const u32 link_id = g::rd16(obj + in_block(REC_ID));
    const u32 seq = g::rd8(obj + in_block(OBJ_AIM_SEQUENCE));
    g::charge(3);
    const s32 n = chain_search();
    if (n >= 0) {
      const u32 rcv = object_pool::record(n);
      g::wr16(rcv + PART_REQUESTS, 1);
      g::wr32(rcv + PART_ORDER_TAG, aim_tag(link_id, seq));
      g::wr32(rcv + PART_ORDER_CODE, 2);
      g::charge(6);
    } else {
      gx::skips(6);  // the receiver's arming
    }
    const u32 block = fr.sp() + FRAME_BLOCK;
    g::wr16(block + 4, u16(link_id));
    g::wr8(block + 6, u8(seq));
    g::charge(2);
    if (!queue(0x800C5798u, kEncode2F, block, kOrderFlags)) return;
    g::wr8(obj + in_block(OBJ_AIM_SEQUENCE), u8(g::rd8(obj + in_block(OBJ_AIM_SEQUENCE)) + 1));
    g::charge(3);
  }
  g::pc(0x800C57C0u);
  fr.pop();
  g::charge(2);
  g::ret();
}
