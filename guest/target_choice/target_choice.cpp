// The target choice of the aiming parts: the one admitted player, the object
// found by id, and the whole choice with each routine's charges and answers.
#include "guest/target_choice/target_choice.h"

namespace target_choice {

using namespace object_record;

s32 admitted_player(u32 root) {
  const u32 mask = object_pool::selection_mask(g::rd16(root + OBJ_DRAW_FLAGS));
  return object_pool::sole_player(object_pool::selected_players(mask, g::rds16(root + OBJ_BOUND_INDEX)));
}

s32 admitted_player(u32 root, const player_way& w) {
  const u32 mask = object_pool::selection_mask(g::rd16(root + OBJ_DRAW_FLAGS));
  g::charge(w.mask + w.status + w.key_test);
  const s32 bound = g::rds16(root + OBJ_BOUND_INDEX);
  if (bound == object_pool::kAnyBound) {
    g::charge(w.any_keys);
    gx::skips(w.own_keys);  // the players' own keys
  } else {
    gx::skips(w.any_keys);  // the keys of any player
    g::charge(w.own_keys);
  }
  // One player's three tests in turn; a failed one leaves out the rest.
  const auto answers = [mask, bound](u32 rec, const player_test& t) {
    const object_pool::player_test_stage stage = object_pool::player_stage(rec, mask, bound);
    g::charge(t.side);
    if (stage == object_pool::PLAYER_NOT_SELECTED) {
      gx::skips(t.in_play + t.key + t.match);  // the later tests and the match
      return false;
    }
    g::charge(t.in_play);
    if (stage == object_pool::PLAYER_NOT_IN_PLAY) {
      gx::skips(t.key + t.match);  // the key's test and the match
      return false;
    }
    g::charge(t.key);
    if (stage == object_pool::PLAYER_OTHER_KEY) {
      gx::skips(t.match);  // the match
      return false;
    }
    g::charge(t.match);
    return true;
  };
  u32 selected = 0;
  if (answers(player_record::record(0), w.first)) selected = 1;
  if (answers(player_record::record(1), w.second)) selected |= 2;
  const s32 p = object_pool::sole_player(selected);
  g::charge(w.sole_test);
  if (p < 0)
    g::charge(w.sole_clear);
  else
    gx::skips(w.sole_clear);  // the clear of none or both
  g::charge(w.answer_test);
  return p;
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
