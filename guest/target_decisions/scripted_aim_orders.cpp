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

// The gate's test 2 and the flag's 3, an estimate (only the ranges are
// given), in both commands.
constexpr int kFireTest = 2, kFlagTest = 3;

}  // namespace

// 24-byte command: fires the aim order that the command (after a wait, the
// command that follows) carries.
// Its words, an estimate (only the range is given): the entry 11, the gate
// (kGateWords), the gate's test 2 and the flag's 3, the selection 16, the
// two players' tests with their keys 51, the test for none 5, the test for
// both 5 and the code pair 18, the order's fields 26, the chain search 46,
// the arming 36, the block 31, the message 15, the sequence 5, the exit 5
// and the return 2. The gate with its tests holds its own estimate, the
// other steps their share of the range's words no step names; the call
// sites are placed by these words from the entry on.
GUEST_ROUTINE(800C1290, 800C1794) {
  constexpr auto at = [](int words) { return 0x800C1290u + 4u * u32(words); };
  constexpr int kPlayers = 16 + 51 + 5, kBoth = 5, kPair = 18, kFields = 26, kSearch = 46, kArm = 36;
  constexpr int kOrder = kBoth + kPair + kFields + kSearch + kArm + 31 + 15 + 5;
  constexpr int kOrderAt = 11 + kGateWords + kFireTest + kFlagTest + kPlayers;
  static_assert(kOrderAt + kOrder + 5 + 2 == gx::words(0x800C1290u, 0x800C1794u));
  const u32 obj = g::r(g::A0);
  gx::frame fr(56, 48);
  g::charge(11);
  // The gate's action call after its next pointer, its wait command's steps,
  // the state's test and the call's four moves.
  const gate gt = wait_or_action(obj, 24, at(11 + 5 + kGateWait + 2 + 4));
  if (gt == GATE_UNWIND) return;
  const bool fire = fires(obj, gt, {.fire_test = kFireTest, .flag_test = kFlagTest, .decision = kPlayers + kOrder});
  if (fire) {
    const u32 e = admitted(obj, selection_of(obj), true);
    g::charge(kPlayers - 6 - 20);  // the selection's and the players' shares, the test for none
    if (e == 0) gx::skips(kOrder);
    if (e != 0) {
      u32 keep = 2, send = 2;
      g::charge(kBoth);
      if (e != 3) {
        code_pair(e - 1, &keep, &send);
        g::charge(kPair - kCodePair);
      } else {
        gx::skips(kPair);
      }
      const u32 cmd = g::rd32(obj + in_block(OBJ_SCRIPT_PC));
      const order o{read_point(cmd + 8), g::rd32(cmd + 20), g::rd8(cmd + 4), g::rd8(cmd + 5)};
      const u32 link_id = g::rd16(obj + in_block(REC_ID));
      const u32 seq = g::rd8(obj + in_block(OBJ_AIM_SEQUENCE));
      g::charge(kFields);
      const s32 n = chain_search();
      g::charge(kSearch - 18);
      if (n >= 0) {
        arm_order(object_pool::record(n), keep, aim_tag(link_id, seq), o);
        g::charge(kArm - 8 - 6);
      } else {
        gx::skips(kArm);  // the receiver's arming
      }
      const u32 block = fr.sp() + FRAME_BLOCK;
      fill_order_block(block, send, o, link_id, seq);
      g::charge(31 - 12 + 15 - 6);  // the block's and the message's shares
      if (!queue(at(kOrderAt + kOrder - 5 - 2), kEncodeOrder, block, kOrderFlags)) return;
      g::wr8(obj + in_block(OBJ_AIM_SEQUENCE), u8(seq + 1));
      g::charge(5);
    }
  }
  fr.pop();
  g::charge(5);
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
  constexpr int kPlayers = 6 + 20 + 2;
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
