// Script commands of 8 bytes that wait or run an action and, at the moment
// the command names, call a targeting decision; two of them then step the
// object through its chance words once a decision has found a target.
#include "guest/target_decisions/target_decisions.h"

using namespace target_decisions;

namespace {

// The chance word in use, sign-extended.
u32 current_chance(u32 obj) {
  g::charge(4);
  return u32(s32(g::rds16(obj + in_block(OBJ_CODES) + 2u * g::rd8(obj + in_block(OBJ_CODE_POS)))));
}

// A decision through `routine` with the chance word in use; a found target
// moves the chance index on. False while an unwind passes. Its 23 words:
// the chance word 4, the call 5, the result's test 2, the step 12.
constexpr int kChanceStep = 4 + 2 + 4 + 2;
constexpr int kDecideAndStep = 4 + 5 + 2 + kChanceStep;
bool decide_and_step(u32 obj, u32 routine, u32 site) {
  if (!gx::call3(routine, site, 0xFFFFFFFFu, obj, current_chance(obj))) return false;
  g::charge(2);
  if (g::r(g::V0) != 0)
    chance_step(obj);
  else
    gx::skips(kChanceStep);  // the chance index's step
  return true;
}

// The command's words beyond its gate, its trigger and the frame's closing
// 2 and return: the split between them is an estimate (only the ranges are
// given), and what the steps leave short of a range is charged with the
// frame's opening, said at each routine.
void open_command(int short_words) { g::charge(3 + short_words); }
// The trigger's words, left out by a call that rests.
void rested(gate gt, int trigger) {
  if (gt == GATE_REST) gx::skips(trigger);  // the trigger
}

}  // namespace

// Calls the spot-or-player decision, then steps the chance index.
// 97 words: 22 the steps leave short.
GUEST_ROUTINE(800C0D1C, 800C0E9C) {
  const u32 obj = g::r(g::A0);
  gx::frame fr(24, 16);
  open_command(22);
  const gate gt = wait_or_action(obj, 8, 0x800C0DB0u);
  if (gt == GATE_UNWIND) return;
  rested(gt, kDecideAndStep);
  if (gt == GATE_FIRE && !decide_and_step(obj, kSpotDecision, 0x800C0E30u)) return;
  g::pc(0x800C0E8Cu);
  fr.pop();
  g::charge(2);
  g::ret();
}

// Calls the targeting decision, then steps the chance index.
// 97 words: 22 the steps leave short.
GUEST_ROUTINE(800C0EA0, 800C1020) {
  const u32 obj = g::r(g::A0);
  gx::frame fr(24, 16);
  open_command(22);
  const gate gt = wait_or_action(obj, 8, 0x800C0F34u);
  if (gt == GATE_UNWIND) return;
  rested(gt, kDecideAndStep);
  if (gt == GATE_FIRE && !decide_and_step(obj, kTargetDecision, 0x800C0FB4u)) return;
  g::pc(0x800C1010u);
  fr.pop();
  g::charge(2);
  g::ret();
}

// Aims the chain at the object's own aim point with its aim index.
// 78 words: 17 the steps leave short.
GUEST_ROUTINE(800C1024, 800C1158) {
  const u32 obj = g::r(g::A0);
  gx::frame fr(24, 16);
  open_command(17);
  const gate gt = wait_or_action(obj, 8, 0x800C10B8u);
  if (gt == GATE_UNWIND) return;
  rested(gt, 3 + 6);
  if (gt == GATE_FIRE) {
    g::charge(3);
    const u32 index = u32(s32(g::rds16(obj + in_block(OBJ_ACTION_CODE))));
    if (!gx::call4(kActionRequest, 0x800C1138u, obj, obj + in_block(OBJ_ACTION_POINT), index, 0)) return;
  }
  g::pc(0x800C1148u);
  fr.pop();
  g::charge(2);
  g::ret();
}

// Calls the targeting decision with the chance word that always gives the
// aim at the player's position.
// 77 words: 20 the steps leave short.
GUEST_ROUTINE(800C115C, 800C128C) {
  const u32 obj = g::r(g::A0);
  gx::frame fr(24, 16);
  open_command(20);
  const gate gt = wait_or_action(obj, 8, 0x800C11F0u);
  if (gt == GATE_UNWIND) return;
  rested(gt, 5);
  if (gt == GATE_FIRE && !gx::call3(kTargetDecision, 0x800C126Cu, 0xFFFFFFFFu, obj, 0x7F00u)) return;
  g::pc(0x800C127Cu);
  fr.pop();
  g::charge(2);
  g::ret();
}
