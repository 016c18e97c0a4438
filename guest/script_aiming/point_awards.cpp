// The script commands that set an object's point value and award it (or an
// amount chosen by the object's award step) to this cabinet's player, the
// other cabinet's player or both.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

namespace {

constexpr u32 kBothText = 0x802C3D20u;  // string printed after an award to both players

// Advances the award step: 0-2 become 3-5, 3-5 stay, 6 and above restart at
// the set-up base (at most 2). Returns the new step.
u32 step_update(u32 b) {
  u32 x = g::rd8(b + in_block(OBJ_AWARD_STEP));
  g::charge(4);
  if (x < 3) {
    x += 3;
  } else if (x >= 6) {
    x = g::rd8(b + in_block(OBJ_ACTION_SETUP)) & 0x0Fu;
    g::charge(4);
    if (x >= 2) x = 2;
  }
  g::wr8(b + in_block(OBJ_AWARD_STEP), u8(x));
  g::charge(2);
  return x & 0xFFu;
}

// One award to `player`: the step update, then the value or step-chosen award.
bool award(u32 b, u32 player, bool by_step, s16 value, u32 site) {
  const u32 x = step_update(b);
  const u32 opt = g::rd16(b + in_block(OBJ_DRAW_FLAGS)) & 0x4000u;
  const u32 setup = g::rd8(b + in_block(OBJ_ACTION_SETUP)) & 0xC0u;
  g::charge(4);
  return gx::call4(by_step ? kAwardStep : kAwardValue, site, player, opt, by_step ? x : u32(s32(value)), setup);
}

}  // namespace

// Set point value: the option bit into +258 bit 0x4000, the value into +332.
GUEST_ROUTINE(800BE158, 800BE198) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BE158u);
  const u32 w = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
  const u16 f = g::rd16(b + in_block(OBJ_DRAW_FLAGS));
  g::wr16(b + in_block(OBJ_DRAW_FLAGS), (w & 0x100u) ? u16(f | 0x4000u) : u16(f & ~0x4000u));
  g::wr16(b + in_block(OBJ_POINTS), u16(w >> 16));
  // The split between the steps is an estimate: the flag bit and the point
  // value 13 words, the advance's load and add 2, the return 2.
  g::charge(13);
  const u32 next = g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4u;
  g::charge(2);
  g::r(g::V0, next);
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
  g::ret();
}

// Point award.
GUEST_ROUTINE(800BDA5C, 800BDFAC) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  g::pc(0x800BDA70u);
  const u32 f = g::rd32(b + in_block(OBJ_STATE_FLAGS));
  g::charge(5);
  if (f & 0x10000u) {
    const s16 v = g::rds16(b + in_block(OBJ_POINTS));
    const bool by_step = v == -1;
    const u32 local = g::rd32(player_record::kLocalIndex);
    g::charge(6);
    if (is_shared(f)) {
      if (f & 0x8000u) {
        if (!g::call(prog::kRandomByte, 0x800BDAB8u)) return;
        const u32 k = (g::r(g::V0) >> 7) & 1u;
        g::r(g::S1, k);
        g::charge(3);
        if (!award(b, player_record::record(k), by_step, v, 0x800BDB40u)) return;
        if (!award(b, player_record::record(1u - k), by_step, v, 0x800BDC20u)) return;
        if (!gx::call1(kWindowPrint, 0x800BDC30u, kBothText)) return;
      } else {
        const u32 p = (f & 0x20000u) ? 1u - local : local;
        if (!award(b, player_record::record(p), by_step, v, 0x800BDD20u)) return;
      }
    } else if ((f & 0x20000u) == 0) {
      // An object that does not tell the other cabinet awards only the value form.
      step_update(b);
      const u32 opt = g::rd16(b + in_block(OBJ_DRAW_FLAGS)) & 0x4000u;
      const u32 setup = g::rd8(b + in_block(OBJ_ACTION_SETUP)) & 0xC0u;
      g::charge(4);
      if (!gx::call4(kAwardValue, 0x800BDF70u, player_record::record(local), opt, by_step ? 0u : u32(s32(v)), setup))
        return;
    }
  }
  g::pc(0x800BDF80u);
  const u32 next = g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4u;
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
  g::r(g::V0, next);
  g::charge(3);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.pop();
  g::ret();
}
