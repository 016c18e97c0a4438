// Script commands that wait or run an action and, at the moment the command
// names, hand an aim order to the aim receiver of the current record's chain
// and to the other cabinet: the 24-byte form carries the aim point, aim
// parameter and codes A and B; the 8-byte form sends the aim code alone.
#include "guest/target_decisions/target_decisions.h"

using namespace target_decisions;

namespace {

// The aim code pair of a target player: the receiver's code and the one
// sent, mirrored through this cabinet's player index.
void code_pair(u32 t, u32* keep, u32* send) {
  const u32 x = local_index() != 0 ? 4u : 3u;
  const u32 y = 7 - x;
  g::charge(5);
  if (t == local_index()) {
    *keep = x, *send = y;
  } else {
    *keep = y, *send = x;
  }
}

}  // namespace

// 24-byte command: fires the aim order that the command (after a wait, the
// command that follows) carries.
GUEST_ROUTINE(800C1290, 800C1794) {
  const u32 obj = g::r(g::A0);
  gx::frame fr(56, 48);
  g::charge(4);
  const gate gt = wait_or_action(obj, 24, 0x800C1390u);
  if (gt == GATE_UNWIND) return;
  g::pc(0x800C1420u);
  g::charge(2);
  if (gt == GATE_FIRE && (g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) == 0) {
    const u32 e = admitted(obj, selection_of(obj), true);
    g::charge(2);
    if (e != 0) {
      u32 keep = 2, send = 2;
      g::charge(2);
      if (e != 3) code_pair(e - 1, &keep, &send);
      const u32 cmd = g::rd32(obj + in_block(OBJ_SCRIPT_PC));
      const order o{read_point(cmd + 8), g::rd32(cmd + 20), g::rd8(cmd + 4), g::rd8(cmd + 5)};
      const u32 link_id = g::rd16(obj + in_block(REC_ID));
      const u32 seq = g::rd8(obj + in_block(OBJ_AIM_SEQUENCE));
      g::charge(10);
      const s32 n = chain_search();
      if (n >= 0) arm_order(object_pool::record(n), keep, aim_tag(link_id, seq), o);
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
GUEST_ROUTINE(800C25B8, 800C2A3C) {
  const u32 obj = g::r(g::A0);
  gx::frame fr(32, 24);
  g::charge(4);
  const gate gt = wait_or_action(obj, 8, 0x800C26B0u);
  if (gt == GATE_UNWIND) return;
  g::pc(0x800C2740u);
  g::charge(2);
  if (gt == GATE_FIRE && (g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) == 0) {
    const u32 e = admitted(obj, selection_of(obj), true);
    g::charge(2);
    if (e != 0) {
      s32 t = e == 1 ? 0 : e == 2 ? 1 : toss(0x800C2890u);
      if (t < 0) return;
      u32 keep, send;
      code_pair(u32(t), &keep, &send);
      const u32 link_id = g::rd16(obj + in_block(REC_ID));
      const u32 seq = g::rd8(obj + in_block(OBJ_AIM_SEQUENCE));
      g::charge(4);
      if (!short_order(obj, keep, send, link_id, seq, fr.sp() + FRAME_BLOCK, 0x800C29F0u, kEncodeShort)) return;
    }
  }
  g::pc(0x800C2A2Cu);
  fr.pop();
  g::charge(2);
  g::ret();
}
