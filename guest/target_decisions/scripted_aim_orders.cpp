// Script commands that wait or run an action and, at the moment the command
// names, hand an aim order to the aim receiver of the current record's chain
// and to the other cabinet: the 24-byte form carries the aim point, aim
// parameter and codes A and B; the 8-byte form sends the aim code alone.
#include "guest/target_decisions/target_decisions.h"

using namespace target_decisions;

namespace {

// The aim code pair of a target player: the receiver's code and the one
// sent, mirrored through this cabinet's player index.
// 7 words (an estimate): the codes and the test 3, each side's two moves.
constexpr int kCodePair = 3 + 2 + 2;
void code_pair(u32 t, u32* keep, u32* send) {
  const u32 x = local_index() != 0 ? 4u : 3u;
  const u32 y = 7 - x;
  g::charge(3 + 2);
  gx::skips(2);  // the other side's moves
  if (t == local_index()) {
    *keep = x, *send = y;
  } else {
    *keep = y, *send = x;
  }
}

// The words both commands' decisions share, an estimate (only the ranges
// are given): the gate's test 2 and the flag's 3, the selection 6, the two
// players' tests with their keys 20, the test for none 2.
constexpr int kFireTest = 2, kFlagTest = 3, kPlayers = 6 + 20 + 2;

}  // namespace

// 24-byte command: fires the aim order that the command (after a wait, the
// command that follows) carries.
// Its words: the entry 4, the gate (kGateWords), the decision's shared
// words, the two players' test 2 and the code pair, the order's fields 10,
// the chain search 18, the arming 14, the block 12, the message 6, the
// sequence 2, the exit 2 and the return 2; the 165 words the named steps
// leave short of the 322 are charged with the order's fields.
GUEST_ROUTINE(800C1290, 800C1794) {
  constexpr int kFields = 10 + 165, kArm = 8 + 6;
  constexpr int kOrder = 2 + kCodePair + kFields + 18 + kArm + 12 + 6 + 2;
  const u32 obj = g::r(g::A0);
  gx::frame fr(56, 48);
  g::charge(4);
  const gate gt = wait_or_action(obj, 24, 0x800C1390u);
  if (gt == GATE_UNWIND) return;
  g::pc(0x800C1420u);
  const bool fire = fires(obj, gt, {.fire_test = kFireTest, .flag_test = kFlagTest, .decision = kPlayers + kOrder});
  if (fire) {
    const u32 e = admitted(obj, selection_of(obj), true);
    g::charge(2);
    if (e == 0) gx::skips(kOrder);
    if (e != 0) {
      u32 keep = 2, send = 2;
      g::charge(2);
      if (e != 3)
        code_pair(e - 1, &keep, &send);
      else
        gx::skips(kCodePair);
      const u32 cmd = g::rd32(obj + in_block(OBJ_SCRIPT_PC));
      const order o{read_point(cmd + 8), g::rd32(cmd + 20), g::rd8(cmd + 4), g::rd8(cmd + 5)};
      const u32 link_id = g::rd16(obj + in_block(REC_ID));
      const u32 seq = g::rd8(obj + in_block(OBJ_AIM_SEQUENCE));
      g::charge(kFields);
      const s32 n = chain_search();
      if (n >= 0)
        arm_order(object_pool::record(n), keep, aim_tag(link_id, seq), o);
      else
        gx::skips(kArm);  // the receiver's arming
      const u32 block = fr.sp() + FRAME_BLOCK;
      fill_order_block(block, send, o, link_id, seq);
      if (!queue(0x800C1740u, kEncodeOrder, block, kOrderFlags)) return;
      g::wr8(obj + in_block(OBJ_AIM_SEQUENCE), u8(seq + 1));
      g::charge(2);
    }
  }
  g::pc(0x800C1784u);
  fr.pop();
  g::charge(2);
  g::ret();
}

// 8-byte command: fires the aim code and aim tag, a coin choosing between
// two admitted players.
// Its words: the entry 4, the gate (kGateWords), the decision's shared
// words, the choice 8 (the test for player 0 alone 2, for player 1 alone 2,
// the coin 4), the code pair, the codes 4, the short order 35 (the chain
// search 18, the arming 6, the block 3, the message 6, the sequence 2), the
// exit 2 and the return 2; the 150 words the named steps leave short of the
// 290 are charged with the codes.
GUEST_ROUTINE(800C25B8, 800C2A3C) {
  constexpr int kCodes = 4 + 150, kOrder = 8 + kCodePair + kCodes + 18 + 6 + 3 + 6 + 2;
  const u32 obj = g::r(g::A0);
  gx::frame fr(32, 24);
  g::charge(4);
  const gate gt = wait_or_action(obj, 8, 0x800C26B0u);
  if (gt == GATE_UNWIND) return;
  g::pc(0x800C2740u);
  const bool fire = fires(obj, gt, {.fire_test = kFireTest, .flag_test = kFlagTest, .decision = kPlayers + kOrder});
  if (fire) {
    const u32 e = admitted(obj, selection_of(obj), true);
    g::charge(2);
    if (e == 0) gx::skips(kOrder);
    if (e != 0) {
      g::charge(2);
      s32 t = 0;
      if (e == 1) {
        gx::skips(2 + 4);  // the test for player 1 and the coin
      } else {
        g::charge(2);
        if (e == 2) {
          t = 1;
          gx::skips(4);  // the coin
        } else {
          t = toss(0x800C2890u);
        }
      }
      if (t < 0) return;
      u32 keep, send;
      code_pair(u32(t), &keep, &send);
      const u32 link_id = g::rd16(obj + in_block(REC_ID));
      const u32 seq = g::rd8(obj + in_block(OBJ_AIM_SEQUENCE));
      g::charge(kCodes);
      if (!short_order(obj, keep, send, link_id, seq, fr.sp() + FRAME_BLOCK, 0x800C29F0u, kEncodeShort)) return;
    }
  }
  g::pc(0x800C2A2Cu);
  fr.pop();
  g::charge(2);
  g::ret();
}
