// The target of an aiming part, shared by the aiming handlers: one of the two
// players (exactly one must qualify by the object's side bits and player
// filter), or the object the object record names by id, or none; and the aim
// point that moves from a start point toward the target point as the blend
// parameter grows, restarted when the target changes.
#include "guest/aiming_parts/aiming_parts.h"
#include "guest/player_record.h"
#include "guest/target_choice/target_choice.h"

namespace aiming_parts {

namespace {

void no_target(u32 part) { g::wr16(part + PART_TARGET_KEY, 0xFFFF); }

void copy3(u32 to, u32 from) {
  for (u32 k = 0; k < 3; ++k) g::wr32(to + 4 * k, g::rd32(from + 4 * k));
}

}  // namespace

flow choose_target(const aim_layout& A, const records& rec) {
  const u32 part = rec.part, obj = rec.object;
  // The phase's blocks by the layout's addresses: the aim and id tests (up
  // to the players' block), the players' block (up to the lookup's move),
  // the object's block (the move, the lookup's call and its tests, up to the
  // comparison) and the key's comparison with the blend's restart. The split
  // of a block between its ways is an estimate.
  const int all = gx::words(A.choose, A.blend - 4);
  const int tests = gx::words(A.choose, A.players - 4);
  const int players = gx::words(A.players, A.lookup_call - 4) - 1;
  const int after_lookup = gx::words(A.lookup_call + 8, A.object_target - 4);
  const int found = gx::words(A.object_target, A.compare - 4);
  const int object = 1 + 2 + after_lookup + found;
  const int compare = gx::words(A.compare, A.blend - 4);
  g::pc(A.choose);
  const u32 aim = g::rd16(obj + OBJ_DRAW_FLAGS);
  if (!(aim & DRAWF_AIMING)) {
    no_target(part);
    g::charge(5);
    gx::skips(all - 5);  // the id's test, both targets' blocks, the comparison
    return GO_ON;
  }
  g::charge(tests);
  const s32 id = g::rds16(obj + OBJ_TARGET_ID);
  s32 key;
  if (id < 0) {
    g::pc(A.players);
    key = target_choice::admitted_player(obj);
    g::charge(players - 12);
    if (key < 0) {
      no_target(part);
      g::charge(3);
      gx::skips(9 + object + compare);  // the player's copy, the object's block, the comparison
      return GO_ON;
    }
    copy3(part + PART_AIM_TARGET, player_record::record(u32(key)));
    g::charge(9);
    gx::skips(3 + object);  // the exit without a player, the object's block
  } else {
    gx::skips(players);
    if (!gx::call1(kFindObject, A.lookup_call, u32(id))) return UNWIND;  // object lookup by id
    g::charge(after_lookup);
    g::pc(A.object_target);
    const s32 j = s16(g::r(g::V0));
    if (j < 0) {
      g::wr16(part + PART_TARGET_KEY, u16(j));
      g::charge(4);
      gx::skips(found - 4 + compare);  // the target's test and copy, the comparison
      return GO_ON;
    }
    // An index outside the pool names no record: no target, as below.
    const u32 t = target_choice::targetable_object(j);
    if (t == 0) {
      no_target(part);
      g::charge(gx::words(A.object_target, A.object_target + 0x2C));
      gx::skips(found - gx::words(A.object_target, A.object_target + 0x2C) + compare);  // the copy, the comparison
      return GO_ON;
    }
    copy3(part + PART_AIM_TARGET, t + OBJ_WORLD_POS);
    key = g::rds16(obj + OBJ_TARGET_ID) + 2;
    g::charge(found);
  }

  // A new key restarts the blend: from the target itself while the weight
  // is 0.0, else from the aim point where it stands.
  g::pc(A.compare);
  if (key == g::rds16(part + PART_TARGET_KEY)) {
    g::wr16(part + PART_TARGET_KEY, u16(key));
    g::charge(5);
    gx::skips(compare - 5);  // the restart
    return GO_ON;
  }
  if (g::eq(g::rdf(part + PART_AIM_WEIGHT), zero())) {
    copy3(part + PART_AIM_FROM, part + PART_AIM_TARGET);
    g::wrf(part + PART_AIM_BLEND, g::rdf(A.new_blend));
  } else {
    copy3(part + PART_AIM_FROM, part + PART_AIM_POINT);
    g::wrf(part + PART_AIM_BLEND, zero());
  }
  g::wr16(part + PART_TARGET_KEY, u16(key));
  g::charge(compare - 6);
  gx::skips(6);  // the equal key's exit and the other start's words
  return GO_ON;
}

void blend_aim_point(const aim_layout& A, u32 part) {
  g::pc(A.blend);
  const fs t0 = g::rdf(part + PART_AIM_BLEND) + g::rdf(A.step);
  g::wrf(part + PART_AIM_BLEND, t0);
  const fs max = g::rdf(A.max);
  if (g::lt(max, t0)) g::wrf(part + PART_AIM_BLEND, max);
  const fs w = g::rdf(A.one) - g::rdf(part + PART_AIM_BLEND);
  for (u32 k = 0; k < 3; ++k) {
    const fs t = g::rdf(part + PART_AIM_BLEND);
    const fs t1 = w * fs::cvt(g::rds32(part + PART_AIM_FROM + 4 * k));
    const fs v = t1 + (t * fs::cvt(g::rds32(part + PART_AIM_TARGET + 4 * k)));
    g::wr32(part + PART_AIM_POINT + 4 * k, u32(fs::trunc(v)));
  }
  g::charge(gx::words(A.blend, A.end - 4));
}

}  // namespace aiming_parts
