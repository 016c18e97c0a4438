// The carried object that spawns a chain of followers: it keeps its world
// position of the frame before, is placed in its carrier's frame and, on its
// first run, makes the chain of kind-14 followers that hang below it as a
// tree of pairs.
#include "guest/carrier_placed_objects/carrier_placed_objects.h"
#include "guest/chain_followers/chain_followers.h"
#include "guest/object_pool/object_pool.h"

using namespace carrier_placed_objects;

namespace {

using object_pool::record;

constexpr handler_data kData{
    0x802C224Cu,
    0x8010674Cu,
    0x8010679Cu,
    {0x80106988u, 0x80106F54u},
    {{0x801069ECu, 0x80106A40u, 0x80106B0Cu, 0x80106CA4u}, {0x80106FB8u, 0x80107030u, 0x80107104u, 0x8010729Cu}},
    0x80106734u,
    0x80106790u,
    0x801067A4u,
    0x801067C4u,
    0x80106804u,
    0x80106CD8u,
    0x80106D4Cu,
    0x80106DD0u,
    0x801072F4u,
    {0x80106990u, 0x80106F5Cu},
    {g::S0, g::S3, g::S2},
    {.range = 893,
     .head = 14,
     .prev_pos = 6,
     .swing = 0,
     .parent_place = 94,
     .link_place = 99,
     .tail = 13,
     .moved_row = false}};

// The chain, once: n = CHAIN_EXTRA + 2 records from the pool, in list order.
// Pair k (members 2k and 2k + 1) follows member k - 1, the first pair the
// spawner itself; the two members of a pair are partners. False while an
// unwind passes.
//
// The stage's 78 words (0x8010736C-0x801074A0): the test 3, the
// allocation 5, its answer's test and the set-up 9, and the loop's pass of
// 61 (0x801073B0-0x801074A0): 26 before the random byte's call, its pair,
// 11 for the key frame, the position and the odd test, 15 on the odd side,
// 2 on the even one and 5 to the branch back. The split of the pass after
// the call between its sides and its tail is an estimate.
bool spawn_chain(u32 rec) {
  namespace cf = chain_followers;
  constexpr int kPass = 61, kOdd = 15, kEven = 2;
  g::pc(0x8010736Cu);
  g::charge(3);
  if (g::rds16(rec + CHAIN_SPAWN_DONE) != 0) {
    gx::skips(78 - 3);  // spawned before: the rest of the stage left out
    return true;
  }
  g::wr16(rec + CHAIN_SPAWN_DONE, 1);
  const u32 n = g::rd8(rec + CHAIN_EXTRA) + 2u;
  g::charge(2);
  if (!gx::call1(object_pool::kAllocChain, 0x80107384u, n)) return false;
  g::pc(0x8010738Cu);
  const s32 first = s16(g::r(g::V0));
  g::charge(4);
  if (first < 0) {
    gx::skips(5 + kPass);  // no chain: the set-up and the loop left out
    return true;
  }
  s32 pair_parent = g::rds16(rec + REC_INDEX);
  s32 next_parent = first;
  s32 idx = first;
  g::charge(5);
  for (u32 i = 0; i < n; ++i) {
    // A list link past the pool names no record: the chain ends there, the
    // loop's leaving pass not run.
    if (!object_pool::in_pool(idx)) {
      gx::skips(kPass);
      break;
    }
    const u32 c = record(idx);
    g::pc(0x801073B0u);
    g::wr32(c + REC_HANDLER, cf::kStart);
    g::wr16(c + REC_FLAGS, 0);
    g::wr16(c + REC_KIND, u16(cf::KIND_CHAIN_FOLLOWER));
    g::wr16(c + REC_INDEX, u16(idx));
    g::wr16(c + REC_WORK, 0);
    g::wr16(c + cf::FOLLOWER_FRAME_TICK, 0);
    g::wr16(c + cf::FOLLOWER_SPAWNER_ID, g::rd16(rec + REC_ID));
    g::wr16(c + cf::FOLLOWER_MEMBER, u16(i));
    g::wr16(c + PART_OWNER, g::rd16(rec + REC_INDEX));
    g::wr16(c + PART_PARENT, u16(pair_parent));
    g::wr16(c + PART_MODEL, g::rd16(rec + OBJ_MODEL));
    g::charge(26);
    if (!g::call(prog::kRandomByte, 0x80107418u)) return false;
    g::pc(0x80107420u);
    g::wr16(c + cf::FOLLOWER_KEY_FRAME, u16(g::r(g::V0) & 7));
    for (u32 j = 0; j < 3; ++j) g::wr32(c + cf::FOLLOWER_WORK_POS + 4 * j, g::rd32(rec + OBJ_WORLD_POS + 4 * j));
    g::charge(11);
    if (i & 1) {
      pair_parent = next_parent;
      next_parent = object_pool::next_index(record(next_parent));
      g::wr16(c + cf::FOLLOWER_PARTNER, g::rd16(c + REC_PREV));
      g::charge(kOdd);
      gx::skips(kEven);  // the even side left out
    } else {
      g::wr16(c + cf::FOLLOWER_PARTNER, g::rd16(c + REC_NEXT));
      g::charge(kEven);
      gx::skips(kOdd);  // the odd side left out
    }
    idx = object_pool::next_index(c);
    gx::pass_end(i + 1 < n, 5, kPass);
  }
  return true;
}

}  // namespace

// a0 = the object record.
GUEST_ROUTINE(801066E4, 801074D4) {
  handler_frame hf;
  const u32 rec = g::r(g::A0);
  g::r(g::S1, rec);
  // The prologue's last two words read the pause halfword and branch on it.
  const bool paused = g::rds16(prog::kPause) != 0;
  g::charge(2);
  if (!paused) {
    g::pc(0x8010671Cu);
    for (u32 i = 0; i < 3; ++i) g::wr32(rec + PLACED_PREV_POS + 4 * i, g::rd32(rec + OBJ_WORLD_POS + 4 * i));
    g::charge(6);
  }
  const placed p = place(rec, paused, kData);
  if (p == placed::unwound) return;
  if (p == placed::done && !spawn_chain(rec)) return;
  g::pc(0x801074A4u);
  hf.leave();
}
