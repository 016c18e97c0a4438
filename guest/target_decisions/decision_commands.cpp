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
// moves the chance index on. False while an unwind passes.
bool decide_and_step(u32 obj, u32 routine, u32 site) {
  if (!gx::call3(routine, site, 0xFFFFFFFFu, obj, current_chance(obj))) return false;
  g::charge(2);
  if (g::r(g::V0) != 0) chance_step(obj);
  return true;
}

}  // namespace

// Calls the spot-or-player decision, then steps the chance index.
GUEST_ROUTINE(800C0D1C, 800C0E9C) {
  const u32 obj = g::r(g::A0);
  gx::frame fr(24, 16);
  g::charge(3);
  const gate gt = wait_or_action(obj, 8, 0x800C0DB0u);
  if (gt == GATE_UNWIND) return;
  if (gt == GATE_FIRE && !decide_and_step(obj, kSpotDecision, 0x800C0E30u)) return;
  g::pc(0x800C0E8Cu);
  fr.pop();
  g::charge(2);
  g::ret();
}

// Calls the targeting decision, then steps the chance index.
GUEST_ROUTINE(800C0EA0, 800C1020) {
  const u32 obj = g::r(g::A0);
  gx::frame fr(24, 16);
  g::charge(3);
  const gate gt = wait_or_action(obj, 8, 0x800C0F34u);
  if (gt == GATE_UNWIND) return;
  if (gt == GATE_FIRE && !decide_and_step(obj, kTargetDecision, 0x800C0FB4u)) return;
  g::pc(0x800C1010u);
  fr.pop();
  g::charge(2);
  g::ret();
}

// Aims the chain at the object's own aim point with its aim index.
GUEST_ROUTINE(800C1024, 800C1158) {
  const u32 obj = g::r(g::A0);
  gx::frame fr(24, 16);
  g::charge(3);
  const gate gt = wait_or_action(obj, 8, 0x800C10B8u);
  if (gt == GATE_UNWIND) return;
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
GUEST_ROUTINE(800C115C, 800C128C) {
  const u32 obj = g::r(g::A0);
  gx::frame fr(24, 16);
  g::charge(3);
  const gate gt = wait_or_action(obj, 8, 0x800C11F0u);
  if (gt == GATE_UNWIND) return;
  if (gt == GATE_FIRE && !gx::call3(kTargetDecision, 0x800C126Cu, 0xFFFFFFFFu, obj, 0x7F00u)) return;
  g::pc(0x800C127Cu);
  fr.pop();
  g::charge(2);
  g::ret();
}
