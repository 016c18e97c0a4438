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
// Its words, an estimate (only the range is given): the entry 11, the gate
// (kGateWords), the gate's test 2 and the flag's 3, the selection 17, the
// two players' tests with their keys 56, the test for none 6, the choice 14
// (the test for player 0 alone 5, for player 1 alone 5, the coin 4), the
// code pair 19, the codes 11, the short order 98 (the chain search 50, the
// arming 17, the block 8, the message 17, the sequence 6), the exit 6 and
// the return 2. The gate with its tests and the coin hold their own
// estimates, the other steps their share of the range's words no step
// names; the call sites are placed by these words from the entry on.
GUEST_ROUTINE(800C25B8, 800C2A3C) {
  constexpr auto at = [](int words) { return 0x800C25B8u + 4u * u32(words); };
  constexpr int kPlayers = 17 + 56 + 6, kPair = 19, kCodes = 11;
  constexpr int kChoiceAt = 11 + kGateWords + kFireTest + kFlagTest + kPlayers, kChoice = 5 + 5 + 4;
  constexpr short_copy kShort{.at = at(kChoiceAt + kChoice + kPair + kCodes),
                              .search = 32,
                              .arming = 11,
                              .block = 5,
                              .message = 11,
                              .sequence = 4};
  constexpr int kOrder = kChoice + kPair + kCodes + short_words(kShort);
  static_assert(kChoiceAt + kOrder + 6 + 2 == gx::words(0x800C25B8u, 0x800C2A3Cu));
  const u32 obj = g::r(g::A0);
  gx::frame fr(32, 24);
  g::charge(11);
  // The gate's action call after its next pointer, its wait command's steps,
  // the state's test and the call's four moves.
  const gate gt = wait_or_action(obj, 8, at(11 + 5 + kGateWait + 2 + 4));
  if (gt == GATE_UNWIND) return;
  const bool fire = fires(obj, gt, {.fire_test = kFireTest, .flag_test = kFlagTest, .decision = kPlayers + kOrder});
  if (fire) {
    const u32 e = admitted(obj, selection_of(obj), true);
    g::charge(kPlayers - 6 - 20);  // the selection's and the players' shares, the test for none
    if (e == 0) gx::skips(kOrder);
    if (e != 0) {
      g::charge(5);
      s32 t = 0;
      if (e == 1) {
        gx::skips(5 + 4);  // the test for player 1 and the coin
      } else {
        g::charge(5);
        if (e == 2) {
          t = 1;
          gx::skips(4);  // the coin
        } else {
          t = toss(at(kChoiceAt + 5 + 5));
        }
      }
      if (t < 0) return;
      u32 keep, send;
      code_pair(u32(t), &keep, &send);
      const u32 link_id = g::rd16(obj + in_block(REC_ID));
      const u32 seq = g::rd8(obj + in_block(OBJ_AIM_SEQUENCE));
      g::charge(kPair - kCodePair + kCodes);  // the code pair's share and the codes
      if (!short_order(obj, keep, send, link_id, seq, fr.sp() + FRAME_BLOCK, kEncodeShort, kShort)) return;
    }
  }
  fr.pop();
  g::charge(6);
  g::ret();
}
