// The target choice of the aiming parts: the one admitted player, the object
// found by id, and the whole choice with each routine's charges and answers.
#include "guest/target_choice/target_choice.h"

namespace target_choice {

using namespace object_record;

s32 admitted_player(u32 root) {
  const u32 mask = object_pool::selection_mask(g::rd16(root + OBJ_DRAW_FLAGS));
  return object_pool::sole_player(object_pool::selected_players(mask, g::rds16(root + OBJ_BOUND_INDEX)));
}

u32 targetable_object(s32 index) {
  if (!object_pool::in_pool(index)) return 0;
  const u32 t = object_pool::record(index);
  return (g::rd32(t + OBJ_STATE_FLAGS) & OBJF_TARGETABLE) ? t : 0;
}

bool choose(const choice& c, u32 part, u32 root, s32* code, u32* object) {
  const s32 id = g::rds16(root + OBJ_TARGET_ID);
  g::charge(c.entry);
  if (id >= 0) {
    gx::skips(player_words(c));  // the players' way
    g::r(g::A0, u32(id));
    g::charge(c.call_args);
    if (!g::call(prog::kFindObject, c.find_site)) return false;
    const s32 i = s16(u16(g::r(g::V0)));
    g::charge(c.lookup);
    if (i < 0 && c.keeps_lookup_answer) {
      gx::skips(c.object + c.object_done);  // the record's test and the target point
      *code = i;
      return true;
    }
    if (!object_pool::in_pool(i)) {
      gx::skips(c.object + c.object_done);  // the record's test and the target point
      *code = object_pool::kNone;
      return true;
    }
    g::charge(c.object);
    const u32 t = targetable_object(i);
    if (t == 0) {
      gx::skips(c.object_done);  // the target point
      *code = c.no_target;
      return true;
    }
    for (u32 j = 0; j < 3; ++j) g::wr32(part + c.point + 4 * j, g::rd32(t + OBJ_WORLD_POS + 4 * j));
    if (object) *object = t;
    *code = g::rds16(root + OBJ_TARGET_ID) + 2;
    g::charge(c.object_done);
    return true;
  }
  gx::skips(object_words(c));  // the object's way
  const s32 p = admitted_player(root);
  g::charge(c.players);
  if (p < 0) {
    gx::skips(c.player_done);  // the player's target point
    *code = c.no_target;
    return true;
  }
  const u32 pr = player_record::record(u32(p));
  g::wr32(part + c.point, g::rd32(pr + player_record::PR_POS));
  g::wr32(part + c.point + 4, g::rd32(pr + player_record::PR_POS + 4) - u32(c.player_drop));
  g::wr32(part + c.point + 8, g::rd32(pr + player_record::PR_POS + 8));
  *code = p;
  g::charge(c.player_done);
  return true;
}

}  // namespace target_choice
