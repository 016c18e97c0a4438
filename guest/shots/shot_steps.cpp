// Steps that the shot and effect spawners share: the header of a new pool
// record, the positioned sound, the players a linked record selects, the
// walk through a parent's offset points, the random turn of an effect's
// matrix and the target-code switch that picks a shot's drift vector.
#include "guest/shots/shots.h"
#include "guest/object_pool/player_selection.h"

#include <algorithm>

namespace shots {

void record_header(u32 rec, s32 index, u16 kind) {
  g::wr16(rec + object_pool::REC_INDEX, u16(index));
  g::wr16(rec + object_pool::REC_FLAGS, u16(kFlagMark));
  g::wr16(rec + object_pool::REC_KIND, kind);
  for (u32 k = 0; k < 4; ++k) g::wr16(rec + object_pool::REC_WORK + 2 * k, 0);
  g::charge(10);
}

bool allocate(u32 site, s32* index) {
  if (!g::call(kAlloc, site)) return false;
  *index = object_pool::pool_index(g::rs(g::V0));  // a full pool (or an answer outside it): -1
  g::charge(2);
  return true;
}

bool positioned_sound(u32 sound, u32 pos, u32 owner, u32 pick_site, u32 request_site) {
  if (!gx::call1(kSoundCodePick, pick_site, sound)) return false;
  const u32 code = u32(s32(s16(g::r(g::V0))));
  g::charge(2);
  const int moves = std::min(4, gx::words(pick_site + 8, request_site - 4) - 2);
  return gx::call_args(kSoundRequest, request_site, moves, code, pos, 0, owner);
}

s32 player_match(u32 linked) {
  const u32 mask = object_pool::selection_mask(g::rd16(linked + OBJ_DRAW_FLAGS));
  const s32 code = s32(object_pool::selected_players(mask, g::rds16(linked + OBJ_BOUND_INDEX)));
  g::charge(kPlayerMatchWords);
  return code - 1;
}

bool target_is_local(s32 code) {
  const u32 local = g::rd32(kLocalIndex);
  g::charge(8);
  return code == 2 || (code == 3 && local == 0) || (code == 4 && local == 1);
}

void next_offset(u32 parent, s32 entries, u32 dest) {
  if (g::rds32(parent + PART_POINT_ENTRY) < 0) g::wr32(parent + PART_POINT_ENTRY, 0);
  if (g::rds32(parent + PART_POINT_ENTRY) >= entries) g::wr32(parent + PART_POINT_ENTRY, 0);
  const s32 e = g::rds32(parent + PART_POINT_ENTRY);
  const u32 at = g::rd32(parent + PART_POINT_TABLE) + 6u * u32(e);
  for (u32 k = 0; k < 3; ++k) g::wr32(dest + 4 * k, u32(s32(g::rds16(at + 2 * k))));
  g::wr32(parent + PART_POINT_ENTRY, u32(e + 1));
  g::charge(kNextOffsetWords);
}

void turned_matrix(u32 m, u32 dest, u32 random_byte) {
  const s32 angle = (s32(random_byte & 0xFFu) - 128) * 64;
  const s32 c = cosine(angle), s = sine(angle);
  s32 r0[3], r1[3], r2[3];
  for (u32 j = 0; j < 3; ++j) {
    r0[j] = g::rds16(m + 2 * j);
    r1[j] = g::rds16(m + 6 + 2 * j);
    r2[j] = g::rds16(m + 12 + 2 * j);
  }
  for (u32 j = 0; j < 3; ++j) g::wr16(dest + 2 * j, u16(sra14(s32(u32(mul(c, r0[j])) + u32(mul(s, r2[j]))))));
  for (u32 j = 0; j < 3; ++j) g::wr16(dest + 6 + 2 * j, u16(sra14(s32(u32(mul(c, r2[j])) - u32(mul(s, r0[j]))))));
  for (u32 j = 0; j < 3; ++j) g::wr16(dest + 12 + 2 * j, u16(-r1[j]));
  gx::host_multiplies(12);  // two products in each entry of the first two rows
  g::charge(80 + 3 * 12);
}

// The words of the continuations follow from their addresses: player 0's
// runs up to player 1's (with its jump to the join), player 1's up to the
// join.
bool choose_drift(const drift_switch& sw, u32 parent, u32 shot) {
  const int p0 = gx::words(sw.to_p0, sw.to_p1 - 4), p1 = gx::words(sw.to_p1, sw.join - 4);
  const u32 k = u32(g::rds32(parent + PART_ORDER_CODE) - 3);
  g::charge(4);
  if (k >= 6) {
    gx::skips(5 + p0 + p1);  // the table's jump and the continuations
    return true;
  }
  const u32 to = g::rd32(sw.table + 4 * k);
  g::charge(5);
  if (to == sw.to_p0) {
    g::wr32(shot + FLIGHT_DRIFT, kRecords + PR_OFFSET_STEP);
    g::charge(p0);
    gx::skips(p1);  // player 1's continuation
  } else if (to == sw.to_p1) {
    g::wr32(shot + FLIGHT_DRIFT, kRecord1 + PR_OFFSET_STEP);
    g::charge(p1);
    gx::skips(p0);  // player 0's continuation
  } else if (to == sw.join) {
    gx::skips(p0 + p1);  // both continuations
  } else {
    g::jump(to);
    return false;
  }
  return true;
}

namespace {
// The names of the shot's laid stretches, which every plan's layouts share
// (laid over their steps' own words).
constexpr gx::layout kTransformNames = shot_to_transform(0, 4u * (16 + kPlayerMatchWords + kNextOffsetWords + 4), true);
constexpr gx::layout kPickNames = shot_to_pick(0, 4u * (2 + 5 + 3 + 1), true);
using transform_lay = gx::laid_member<kTransformNames>;
using pick_lay = gx::laid_member<kPickNames>;
}  // namespace

shot_result spawn_shot(const shot_plan& sp, u32 par, u32 vec, u32* shot) {
  // The shot's steps, from the allocation's call up to the caller's next call.
  const int words = gx::words(sp.alloc_site, sp.end_site - 4);
  if (!shooter_owned(par)) {
    // The owner's test charges the allocation's 4 words; the steps after it.
    gx::skips(words - 4);
    return SHOT_NONE;
  }
  s32 ix;
  if (!allocate(sp.alloc_site, &ix)) return SHOT_UNWIND;
  if (ix < 0) {
    gx::skips(words - 4);  // the shot's steps after the allocation
    return SHOT_NONE;
  }
  // Up to the switch's first continuation: the allocation's test 2, the
  // header 10, the still drift's and the model's stores, the switch's test
  // and jump 9; the stores take the words the others leave.
  const int stores = gx::words(sp.alloc_site + 8, sp.sw.to_p0 - 4) - 2 - 10 - 9;
  const u32 n = pool_record(ix);
  *shot = n;
  record_header(n, ix, sp.kind);
  g::wr32(n + FLIGHT_DRIFT, kStillDrift);
  g::wr16(n + FLIGHT_MODEL, sp.model);
  g::charge(stores);
  if (!choose_drift(sp.sw, par, n)) return SHOT_UNWIND;
  // From the join to the transform's call, as the plan lays it out.
  const transform_lay to_transform{sp.to_transform};
  for (u32 k = 0; k < 3; ++k) g::wr32(n + FLIGHT_ARRIVAL_BLOCK + 4 * k, g::rd32(par + PART_ORDER_POINT + 4 * k));
  g::wr32(n + FLIGHT_TARGET, u32(player_match(pool_record(g::rds16(par + PART_OWNER)))));
  g::wr32(n + FLIGHT_ARRIVAL, g::rd32(par + PART_ORDER_WORD));
  if (sp.parent_index) g::wr16(n + FLIGHT_LAUNCHER, g::rd16(par + REC_INDEX));
  to_transform.run("copies");
  if (!vec) vec = n + FLIGHT_LAUNCH_POINT;
  if (sp.entries > 0) {
    next_offset(par, sp.entries, vec);  // the walk
  } else {
    const u32 at = g::rd32(par + PART_POINT_TABLE);
    for (u32 k = 0; k < 3; ++k) g::wr32(vec + 4 * k, u32(s32(g::rds16(at + 2 * k))));
    to_transform.run("first_entry");
  }
  if (!gx::call4(kPointTransform, sp.transform_site, par + PART_MATRIX, vec, par + PART_POS, n + FLIGHT_POS))
    return SHOT_UNWIND;
  // Up to the code pick's call, as the plan lays it out.
  const pick_lay to_pick{sp.to_pick};
  u32 owner = 0x10000;
  if (sp.linked_owner) owner = u32(s32(g::rds16(pool_record(g::rds16(par + PART_OWNER)) + REC_ID)));
  to_pick.run("owner");  // no words where the owner is the fixed word
  to_pick.run("sound_test");
  if (!sound_on())
    gx::skips(to_pick.with("pick_move") + gx::words(sp.pick_site, sp.request_site + 4));  // the pick and the request
  if (sound_on() && !positioned_sound(sp.sound, n + FLIGHT_POS, owner, sp.pick_site, sp.request_site))
    return SHOT_UNWIND;
  // Up to the pose copy's call: the counters and the parent's index, with
  // the call's two moves.
  g::wr16(n + FLIGHT_COUNTDOWN, 3);
  g::wr16(n + FLIGHT_DRAW_DELAY, 3);
  g::wr16(n + FLIGHT_PARENT, g::rd16(par + PART_OWNER));
  g::charge(gx::words(sp.request_site + 8, sp.place_site - 4) - 2);
  if (!gx::call2(kParentFrame, sp.place_site, pool_record(g::rds16(par + PART_OWNER)), n)) return SHOT_UNWIND;
  // The handler's store, up to the caller's next call.
  g::wr32(n + object_pool::REC_HANDLER, kCarriedLaunch);
  g::charge(gx::words(sp.place_site + 8, sp.end_site - 4));
  return SHOT_MADE;
}

// The kind-5 record that follows: header, handler, the record it follows,
// frame 1 and its sequence.
void follow_effect(u32 e, s32 index, u16 follow, u32 seq) {
  record_header(e, index, 5);
  g::wr32(e + object_pool::REC_HANDLER, kAttach2);
  g::wr16(e + SEQ_PARENT, follow);
  g::wr16(e + SEQ_FRAME, 1);
  g::wr32(e + SEQ_TABLE, seq);
  g::charge(8);
}

// The shot's float position truncated into the effect's position words.
void effect_at_shot(u32 e, u32 n) {
  for (u32 k = 0; k < 3; ++k) g::wr32(e + SEQ_POS + 4 * k, u32(fs::trunc(g::rdf(n + FLIGHT_FPOS + 4 * k))));
  g::charge(9);
}

}  // namespace shots
