// Aims announced by a short link message that carries no aim point: the
// pick of one of the two players for the first aim receiver of the chain,
// and the arming with aim code 2 that goes out as link message 0x2F.
#include "guest/target_decisions/target_decisions.h"

using namespace target_decisions;

// Picks a player (a coin between two), arms the receiver with the player's
// aim code and sends the short order; the command pointer always moves on by 4.
// Its words, an estimate (only the range is given): the flag's test 10, the
// selection 16 and the two players' tests 31, the test for none 5, the
// choice 14 (the test for player 0 alone 5, for player 1 alone 5, the coin
// 4), the aim codes 24, the short order 92 (the chain search 47, the arming
// 16, the block 8, the message 16, the sequence 5), the command pointer's
// step 13 and the return 2. The coin holds its own estimate, the other
// steps their share of the range's words no step names; the call sites are
// placed by these words from the entry on.
GUEST_ROUTINE(800C2A40, 800C2D78) {
  constexpr auto at = [](int words) { return 0x800C2A40u + 4u * u32(words); };
  constexpr int kPlayers = 16 + 31 + 5, kChoiceAt = 10 + kPlayers, kChoice = 5 + 5 + 4, kCodes = 24;
  constexpr short_copy kShort{
      .at = at(kChoiceAt + kChoice + kCodes), .search = 29, .arming = 10, .block = 5, .message = 10, .sequence = 3};
  constexpr int kOrder = kChoice + kCodes + short_words(kShort);
  static_assert(kChoiceAt + kOrder + 13 + 2 == gx::words(0x800C2A40u, 0x800C2D78u));
  const u32 obj = g::r(g::A0);
  gx::frame fr(32, 24);
  g::charge(10);
  if ((g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) == 0) {
    const u32 e = admitted(obj, selection_of(obj), false);
    g::charge(kPlayers - 6 - 12);  // the selection's and the players' shares, the test for none
    if (e != 0) {
      g::charge(5);
      s32 c = 0;
      if (e == 1) {
        gx::skips(5 + 4);  // the test for player 1 and the coin
      } else {
        g::charge(5);
        if (e == 2) {
          c = 1;
          gx::skips(4);  // the coin
        } else {
          c = toss(at(kChoiceAt + 5 + 5));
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
      if (!short_order(obj, keep, send, link_id, seq, fr.sp() + FRAME_BLOCK, kEncodeShortB, kShort)) return;
    } else {
      gx::skips(kOrder);  // the choice and the order
    }
  } else {
    gx::skips(kPlayers + kOrder);  // the decision
  }
  g::wr32(obj + in_block(OBJ_SCRIPT_PC), g::rd32(obj + in_block(OBJ_SCRIPT_PC)) + 4);
  fr.pop();
  g::charge(13);
  g::ret();
}

// Arms the receiver with aim code 2 and the aim tag and sends link message
// 0x2F. Its words, an estimate (only the range is given): the entry with
// the flag's test 8, the tag 6, the chain search 38, the arming 13, the
// block 4, the message 13, the sequence 6, the exit 4 and the return 2,
// each step with its share of the range's words no step names; the
// message's call is placed by these words from the entry on.
GUEST_ROUTINE(800C565C, 800C57D0) {
  constexpr int kSearch = 38, kArm = 13;
  static_assert(8 + 6 + kSearch + kArm + 4 + 13 + 6 + 4 + 2 == gx::words(0x800C565Cu, 0x800C57D0u));
  const u32 obj = g::r(g::A0);
  gx::frame fr(32, 24);
  g::charge(8);
  if ((g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) != 0) {
    gx::skips(6 + kSearch + kArm + 4 + 13 + 6);  // the arming and the message
  } else {
    const u32 link_id = g::rd16(obj + in_block(REC_ID));
    const u32 seq = g::rd8(obj + in_block(OBJ_AIM_SEQUENCE));
    g::charge(6);
    const s32 n = chain_search();
    g::charge(kSearch - 18);
    if (n >= 0) {
      const u32 rcv = object_pool::record(n);
      g::wr16(rcv + PART_REQUESTS, 1);
      g::wr32(rcv + PART_ORDER_TAG, aim_tag(link_id, seq));
      g::wr32(rcv + PART_ORDER_CODE, 2);
      g::charge(kArm);
    } else {
      gx::skips(kArm);  // the receiver's arming
    }
    const u32 block = fr.sp() + FRAME_BLOCK;
    g::wr16(block + 4, u16(link_id));
    g::wr8(block + 6, u8(seq));
    g::charge(4 + 13 - 6);  // the block, and the message's share before its moves
    if (!queue(0x800C565Cu + 4u * u32(8 + 6 + kSearch + kArm + 4 + 11), kEncode2F, block, kOrderFlags)) return;
    g::wr8(obj + in_block(OBJ_AIM_SEQUENCE), u8(g::rd8(obj + in_block(OBJ_AIM_SEQUENCE)) + 1));
    g::charge(6);
  }
  fr.pop();
  g::charge(4);
  g::ret();
}
