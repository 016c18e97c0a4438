// Guest data of the two aiming parts of multi-part models that turn toward a
// player or an object named by their root: one turns its draw matrix about
// its reference part's axis, the other tilts it about the x axis. Record
// fields keep the names of the linked-part handlers; the steps both share.
#pragma once
#include "guest/linked_part_aim/linked_part_aim.h"
#include "guest/object_pool/part_search.h"
#include "guest/target_choice/target_choice.h"

namespace aim_model_parts {

using namespace linked_part_aim;

constexpr s32 kAimOff = -255;     // target key: the root has aiming off
constexpr s32 kAimHeight = 6912;  // taken off the aim point's y before the aim vector

// The float constants of one routine's aim state, as offsets from its first.
enum : u32 {
  K_SETUP_BLEND = 0,
  K_CHANGE_BLEND = 4,
  K_STEP = 8,
  K_LIMIT = 12,
  K_ONE = 16,
  K_DIR = 20,
  K_RISE = 24,
  K_WLIMIT = 28,
  K_FALL = 32,
};

// ---- shared steps ------------------------------------------------------------------------------
// Flag merge, phase, track and parent frame up to the animated matrix
// (PART_AIM_MATRIX). FRAME_DONE: the call ends here.
struct pose_sites {
  u32 open, eval;
  u32 scale;               // single: scale of the parent matrix's elements
  u32 scratch;             // the frame slot that takes the track length
  gx::required<int> rest;  // words from the aim state to the exit: what a call that ends here leaves out
};
frame_result animated_pose(u32 part, u32 root, u32 parent, const pose_sites& s);

// The words of one routine's aim state, step by step. The first call: its
// flag's test and the set-up. The choice: the aiming bit's test, the id's
// test, the players' way up to its answer and the player's point and key;
// the lookup's argument, its answer's test, the record's test, the way of a
// record that may not be aimed at, the object's point and key. The key: the
// tests of a found key, the weight's test, the start from the target and
// from the aim point, the key's store, the store of the aiming-off key (0:
// it goes by the key's store). Then the blend, the aim vector up to its
// length's test and the direction, the validity's test and the key's test
// before the weight step.
struct aim_words {
  gx::required<int> first_test, first_setup;
  gx::required<int> aim_test, id_test;
  target_choice::player_way players;
  gx::required<int> player_done;
  gx::required<int> lookup_arg, lookup_answer, object_record, object_none, object_done;
  gx::required<int> key_tests, weight_test, from_target, from_point, key_store, off_store;
  linked_part_aim::blend_words blend;
  gx::required<int> aim_vector, direction, valid_test, key_test;
  linked_part_aim::weight_words weight;
};
constexpr int aim_state_words(const aim_words& w) {
  return w.first_test + w.first_setup + w.aim_test + w.id_test + target_choice::player_way_words(w.players) +
         w.player_done + w.lookup_arg + 2 + w.lookup_answer + w.object_record + w.object_none + w.object_done +
         w.key_tests + w.weight_test + w.from_target + w.from_point + w.key_store + w.off_store + w.blend.advance +
         w.blend.clamp + w.blend.point + w.aim_vector + w.direction + w.valid_test + w.key_test + w.weight.both +
         w.weight.rise + w.weight.rise_clamp + w.weight.fall + w.weight.fall_clamp;
}
// The estimates the two routines' aim states share, where only their
// steps' addresses are given; each names the words that differ: the
// object's point and key, the key's store and the aiming-off key's store.
struct aim_differs {
  gx::required<int> object_done, key_store, off_store;
};
constexpr aim_words aim_estimates(const aim_differs& d) {
  return aim_words{.first_test = 3,
                   .first_setup = 27,
                   .aim_test = 4,
                   .id_test = 2,
                   .players = {.mask = 9,
                               .status = 4,
                               .key_test = 4,
                               .any_keys = 2,
                               .own_keys = 4,
                               .first = {.side = 3, .in_play = 3, .key = 4, .match = 0},
                               .second = {.side = 3, .in_play = 3, .key = 3, .match = 1},
                               .sole_test = 3,
                               .sole_clear = 1,
                               .answer_test = 3},
                   .player_done = 16,
                   .lookup_arg = 1,
                   .lookup_answer = 4,
                   .object_record = 11,
                   .object_none = 2,
                   .object_done = d.object_done,
                   .key_tests = 5,
                   .weight_test = 5,
                   .from_target = 10,
                   .from_point = 8,
                   .key_store = d.key_store,
                   .off_store = d.off_store,
                   .blend = {.advance = 8, .clamp = 1, .point = 32},
                   .aim_vector = 42,
                   .direction = 18,
                   .valid_test = 2,
                   .key_test = 3,
                   .weight = {.both = 0, .rise = 6, .rise_clamp = 1, .fall = 9, .fall_clamp = 1}};
}

// The aim state: first-call set-up, target choice (the lookup called at
// `find_site`), target change, aim point blend, aim direction through the
// frame slots at `vec`, and the weight step. `k` = first constant. False
// while an unwind passes.
[[nodiscard]] bool aim_state(u32 part, u32 root, u32 k, u32 find_site, u32 vec, const aim_words& w);

// The words of one routine's reference search: the start (the root's record
// and kind, then an object's next index, the test for a part and a part's
// owner's next index, or the answer for another kind), and the walk's pass.
struct search_words {
  gx::required<int> start, object, part_test, part, other;
  object_pool::part_walk walk;
};
inline int search_words_of(const search_words& w) {
  return w.start + w.object + w.part_test + w.part + w.other + object_pool::walk_words(w.walk);
}
// The estimates the two routines' reference searches share; each names the
// words that differ: the root's record and kind, a part's owner's next
// index, and the walk's track number.
struct search_differs {
  gx::required<int> start, part, track;
};
inline search_words search_estimates(const search_differs& d) {
  return search_words{.start = d.start,
                      .object = 4,
                      .part_test = 3,
                      .part = d.part,
                      .other = 4,
                      .walk = {.pass_pc = 0,
                               .pass = 2,
                               .pass_loop = 0,
                               .in_pool = 8,
                               .in_pool_loop = 0,
                               .kind = 4,
                               .not_object = 2,
                               .wrong = 3,
                               .part = d.track,
                               .next_loop = 6,
                               .none = -2,
                               .wrong_kind = -3}};
}

// The index of the first part after the root on the pool's list whose track
// number is `track`, or -2 (the walk ended) or -3 (a record of another kind).
s32 reference_part(u32 part, s32 track, const search_words& w);

// part +188 := part +188 x Q in place, row by row (Q read at each row):
// `row` words a row, `rest` the product's others.
struct turn_words {
  gx::required<int> row, rest;
};
void turn_by(u32 part, u32 q, const turn_words& w);

// The draw with the builder the root's flags choose, laid out over its
// stretch by each routine (`gx::laid` of its layout of these steps): its
// builders' call sites are given, the split of the words before each call
// between the flag's test and the argument moves is an estimate. The first
// and second builders each jump to the routine's exit after their call; the
// third runs on into it.
constexpr gx::step kDrawSteps[] = {
    {.name = "alt_test", .words = 4},   {.name = "alt_moves", .words = 1}, {.name = "alt_call", .fixed = 2},
    {.name = "alt_exit", .fixed = 2},   {.name = "lit_test", .words = 4},  {.name = "lit_moves", .words = 4},
    {.name = "lit_call", .fixed = 2},   {.name = "lit_exit", .fixed = 2},  {.name = "plain_moves", .words = 2},
    {.name = "plain_call", .fixed = 2},
};
template <class Lay>
[[nodiscard]] bool draw(u32 part, u32 root, Lay lay) {
  g::r(g::A0, u32(g::rds16(part + PART_MODEL)));
  g::r(g::A1, part + PART_POS);
  g::r(g::A2, part + PART_MATRIX);
  lay.run("alt_test");
  if (g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) {
    lay.run("alt_moves");
    if (!g::call(kModelPacketAlt, lay.at("alt_call"))) return false;
    lay.run("alt_exit");
    lay.skip("lit_test", "plain_call");  // the other builders
    return true;
  }
  lay.skip("alt_moves", "alt_exit");  // the first builder
  lay.run("lit_test");
  if (g::rd16(root + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
    g::r(g::A3, u32(kDrawLitA));
    g::wr32(g::r(g::SP) + 16, u32(kDrawLitB));
    lay.run("lit_moves");
    if (!g::call(kModelPacketThird, lay.at("lit_call"))) return false;
    lay.run("lit_exit");
    lay.skip("plain_moves", "plain_call");  // the third builder
    return true;
  }
  lay.skip("lit_moves", "lit_exit");  // the second builder
  lay.run("plain_moves");
  return g::call(kModelPacket, lay.at("plain_call"));
}

}  // namespace aim_model_parts
