// How a turning part chooses what it aims at: the first-frame set-up of its
// aim state, one of the two players (by the owner's selection bits and key)
// or an object found by its id, and the copy of the target's position.
#include "guest/turning_parts/turning_parts.h"
#include "guest/target_choice/target_choice.h"

namespace turning_parts {

void init_aim(const init_layout& I, u32 part) {
  g::pc(I.pc);
  if (g::rds16(part + PART_AIM_SETUP) != 0) {
    g::charge(3);
    gx::skips(gx::words(I.pc, I.next - 4) - 3);  // the set-up's stores
    return;
  }
  g::wr16(part + PART_AIM_SETUP, 1);
  if (I.clears_aiming) g::wr16(part + PART_AIM_HELD, 0);
  g::wr16(part + PART_TARGET_KEY, 0xFFFF);
  g::wr32(part + PART_AIM_BLEND, g::rd32(I.progress));
  static constexpr u32 kZeroed[7] = {PART_AIM_TARGET,     PART_AIM_FROM,     PART_AIM_TARGET + 4, PART_AIM_FROM + 4,
                                     PART_AIM_TARGET + 8, PART_AIM_FROM + 8, PART_AIM_WEIGHT};
  for (u32 w : kZeroed) g::wr32(part + w, 0);
  for (u32 k = 0; k < 3; ++k) {
    const s32 h = g::rds16(part + PART_MATRIX + 6 * I.row + 2 * k);
    g::wrf(part + PART_AIM_DIR + 4 * k, fs::cvt(I.negate ? s32(0u - u32(h)) : h));
  }
  g::charge(gx::words(I.pc, I.next - 4));
}

s32 choose_player(u32 owner, u32 pc) {
  g::pc(pc);
  g::r(g::A2, owner + object_pool::REC_BLOCK);
  return target_choice::admitted_player(owner);
}

bool find_object(u32 id, u32 site, bool id_in_slot, s32& idx) {
  g::r(g::A0, id);
  if (!id_in_slot) g::charge(1);
  if (!g::call(kFindObject, site)) return false;  // object lookup by id
  g::pc(site + 8);
  idx = s16(g::r(g::V0));
  g::r(g::A0, u32(idx));
  g::r(g::V0, u32(idx) << 1);
  g::charge(4);
  return true;
}

void take_target(u32 part, u32 from) {
  for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_AIM_TARGET + 4 * k, g::rd32(from + 4 * k));
}

// Each way out declares the words of the first phase it leaves out (up to
// the seam) and tells how many words of the new target's step (the seam's
// region) it runs: the store of the aim switch's way out, the jump and store
// of the lookup's. The split of the words between the steps is an estimate:
// the found object's copy and code 8 words, the ways out after the aim
// switch and the lookup two words each before the second phase.
bool family_target(const target_layout& T, const records& rec, u32 seam, target& out) {
  const u32 part = rec.part, owner = rec.owner;
  out = {-1, false, 0};
  init_aim(T.init, part);

  // The aim switch and the kind of target.
  g::pc(T.aim_switch);
  bool aims;
  bool player;
  u32 id;
  if (T.by_selector) {
    const u32 sel = g::rd16(owner + TURNING_SELECT);
    id = sel & 0x7FFFu;
    g::r(g::A0, sel);
    g::r(g::S1, id);
    aims = (sel & 1) != 0;
    player = id - 0x7FFEu < 2;
  } else {
    const u32 ctl = g::rd16(owner + OBJ_DRAW_FLAGS);
    g::r(g::A0, ctl);
    aims = (ctl & DRAWF_AIMING) != 0;
    id = u32(s32(g::rds16(owner + OBJ_TARGET_ID)));
    player = s32(id) < 0;
  }
  g::charge(4);
  if (!aims) {
    // No target this frame.
    g::r(g::V0, 0xFFFFFFFFu);
    g::wr16(part + PART_TARGET_KEY, 0xFFFF);
    const int ran = T.by_selector ? 4 : 3;
    g::charge(ran);
    gx::skips(gx::words(T.kind, seam - 4) - 2);  // the target's steps; the rest runs in the seam's region
    out.region_run = ran - 2;
    return true;
  }
  g::pc(T.kind);
  if (T.by_selector) g::r(g::A2, owner + object_pool::REC_BLOCK);
  g::charge(gx::words(T.kind, T.player - 4));

  s32 code;
  if (player) {
    const s32 n = choose_player(owner, T.player);
    if (n < 0) {
      g::r(g::A0, 0xFFFFFFFFu);
      g::wr16(part + PART_TARGET_KEY, 0xFFFF);
      g::charge(gx::words(T.player, T.object - 4) - 20);
      gx::skips(20 + gx::words(T.object, seam - 4));  // the player's copy, the object, the hand-over
      if (T.by_selector) {
        g::charge(2);  // the jump and its store in the seam's region
        out.region_run = 2;
      }
      return true;
    }
    code = n;
    if (T.by_selector && id == 0x7FFFu) code = 1 - code;
    if (g::rds16(owner + TURNING_SELECT) & 0x8000) code = 1 - code;
    take_target(part, player_record::record(u32(code)));
    g::charge(gx::words(T.player, T.object - 4));
    gx::skips(gx::words(T.object, T.handover - 4));  // the object target
  } else {
    gx::skips(gx::words(T.player, T.object - 4));  // the player target
    g::pc(T.object);
    s32 idx;
    // The lookup's words: the id's move (in the call's delay slot where the
    // call opens the step), the call's pair and the answer's 4.
    const bool id_in_slot = T.object_call == T.object;
    const int looked = (id_in_slot ? 0 : 1) + 2 + 4;
    if (!find_object(id, T.object_call, id_in_slot, idx)) return false;
    if (idx < 0) {
      g::wr16(part + PART_TARGET_KEY, u16(idx));
      g::charge(2 + 2);  // the way out, then the jump and its store in the seam's region
      gx::skips(gx::words(T.object, seam - 4) - looked - 2);  // the object's copy, the hand-over
      out.region_run = 2;
      out.code = idx;
      return true;
    }
    const u32 r = object_pool::record(idx);
    if (g::rd32(r + OBJ_STATE_FLAGS) & OBJF_TARGETABLE) {
      take_target(part, r + OBJ_WORLD_POS);
      code = s32(T.by_selector ? id : u32(s32(g::rds16(owner + OBJ_TARGET_ID)))) + 2;
      g::charge(gx::words(T.object, T.handover - 4) - looked);
    } else {
      code = -1;
      g::charge(gx::words(T.object, T.handover - 4) - looked - 8);
      gx::skips(8);  // the copy and the code
    }
  }

  // The hand-over to the aim update.
  g::pc(T.handover);
  g::r(g::A0, u32(code));
  g::charge(2);
  if (code < 0) {
    g::wr16(part + PART_TARGET_KEY, u16(code));
    gx::skips(gx::words(T.handover, seam - 4) - 2);  // the old code's load, where it lies here
    return true;
  }
  out = {code, true, 0};
  return true;
}

}  // namespace turning_parts
