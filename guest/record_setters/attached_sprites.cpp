// Looping sprites that ride on a parent: their set-up (a companion object
// spawned at the sprite, a creation number, a random draw parameter and a
// random local turn) and their follow handlers, which place and turn the
// sprite on its parent every frame and leave the animation to the looping
// sprite handler. When the parent goes, the first kind stays behind and
// goes on looping; the second kind, also tied to the game state at its
// set-up, is released.
#include "guest/record_setters/record_setters.h"

using namespace record_setters;

namespace {

constexpr u32 kFrame = 40;
constexpr u32 kAngles = 24;  // three halfword angles in the set-up's frame
constexpr u32 kKindCompanion = 0x1A;
constexpr u32 kKindCompanionB = 0x1B;
constexpr u32 kParamBase = 1408;
constexpr u32 kStateMask = 0xC0, kStateBusyA = 0x30, kStateBusyB = 0x03;

// The nine halfwords copied one load and one store each.
void copy_matrix(u32 from, u32 to) {
  for (u32 i = 0; i < 9; ++i) g::wr16(to + 2 * i, g::rd16(from + 2 * i));
  g::charge(18);
}

void release(u32 rec) { g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | kRelease)); }

// The set-up of both kinds; `at` is the routine's first address, `stamp`
// whether it keeps the game-state bits, `follow` the handler it installs.
void setup(u32 at, bool stamp, u32 follow) {
  gx::frame fr(kFrame, 36);
  const u32 rec = g::r(g::A0);
  const u32 sp = fr.sp();
  // Only the range is given: the step addresses and call sites are placed by
  // the steps' estimated words, the stamp's 11 moving those after it.
  const u32 after = at + (stamp ? 4 * 11 : 0);
  g::pc(at);
  const u32 kind = g::rds16(kSideTag) == s16(kVariantB) ? kKindCompanionB : kKindCompanion;
  g::charge(7);

  // A companion object at the sprite, turned as the sprite is now.
  g::pc(at + 0x1C);
  for (u32 i = 0; i < 3; ++i) g::wr16(sp + kAngles + 2 * i, 0);
  g::charge(3);
  // The last argument load of each call sits in its jal's delay slot.
  if (!gx::call_args(kCreateByType, at + 0x34, 3, kind, rec + SEQ_POS, sp + kAngles,
                     u32(s32(g::rds16(rec + SEQ_PARENT)))))
    return;
  g::pc(at + 0x3C);
  const s32 n = g::rs(g::V0);
  // The result's test (3 words, an estimate: the move, the branch and its
  // delay slot).
  g::charge(3);
  // No companion (a full pool, or an answer outside the pool): nothing to turn.
  if (object_pool::in_pool(n)) {
    // The companion's record: n x 696 (li, mult, mflo) from the pool's base
    // (lui, addiu, addu), the multiply taking 4 cycles.
    g::charge(6 + 3);
    gx::host_multiplies(1);
    copy_matrix(rec + SEQ_MATRIX, record(n) + SEQ_MATRIX);
  } else {
    gx::skips(6 + 18);  // the companion's record and the copy
  }

  g::pc(at + 0xA8);
  const u16 number = u16(g::rd16(kCreationCounter) + 1u);
  g::wr16(kCreationCounter, number);
  g::wr16(rec + SEQ_COUNTDOWN, number);
  g::charge(4);
  if (stamp) {
    const u32 s = g::rd32(kStateFields) >> 20;
    g::wr16(rec + SEQ_PERIOD, u16((s & kStateMask) | (s & kStateBusyA) | (s & kStateBusyB)));
    // The stamp is the 11 words by which the ranges of the two set-ups
    // differ.
    g::charge(11);
  }

  // Draw parameter, then the three random angles of the local turn.
  if (!g::call(kRandomByte, after + 0xB8)) return;
  g::pc(after + 0xC0);
  g::wr32(rec + SEQ_PARAM, (g::r(g::V0) & 0xFFu) + kParamBase);
  g::charge(3);
  u32 angle[3];
  for (u32 i = 0; i < 3; ++i) {
    if (!g::call(kRandomByte, after + 0xCC + 0x14 * i)) return;
    angle[i] = u32(s32(s16(u16(g::r(g::V0) << 8))));
    g::charge(3);
  }
  g::pc(after + 0x108);
  if (!gx::call_args(kAngleMatrix, after + 0x114, 3, angle[0], angle[1], angle[2], rec + SEQ_MATRIX)) return;
  g::pc(after + 0x11C);
  copy_matrix(rec + SEQ_MATRIX, rec + SEQ_LOCAL_MATRIX);

  g::wr32(rec + REC_HANDLER, follow);
  g::charge(3);
  g::r(g::A0, rec);
  if (!g::call(follow, after + 0x170)) return;
  g::pc(after + 0x178);
  g::charge(2);
  fr.pop();
  g::ret();
}

// The sprite on its parent: position and world turn from the parent's frame
// (factor k for the parent's matrix), then the looping sprite's step.
// False while an unwind passes.
// Its words: the three axes 30 each, the product's call with three
// arguments, the looping step's call with one; and `rest`, the words of the
// handler's range its steps leave unnamed, charged with the axes. The calls
// stand at `at` plus these words.
constexpr int kPlaceWords = 3 * 30 + 2 + 3 + 2 + 1;
bool place(u32 rec, const parent_frame& pf, fs k, u32 at, int rest) {
  for (u32 j = 0; j < 3; ++j)
    g::wr32(rec + SEQ_POS + 4 * j, u32(carried(rec + SEQ_OFFSET, pf.matrix, j, k, pf.pos + 4 * j)));
  g::charge(rest);
  const u32 product = at + 4 * u32(3 * 30 + rest + 3);
  if (!gx::call3(kMatrixProduct, product, pf.matrix, rec + SEQ_LOCAL_MATRIX, rec + SEQ_MATRIX)) return false;
  g::pc(product + 8);
  return gx::call1(kLoopingSprite, product + 12, rec);
}

// The looping handler from now on, run once now: its store 3, the call with
// its argument.
constexpr int kHandOverWords = 3 + 2 + 1;
bool hand_over(u32 rec, u32 site) {
  g::wr32(rec + REC_HANDLER, kLoopingSprite);
  g::charge(3);
  return gx::call1(kLoopingSprite, site, rec);
}

}  // namespace

// Set-up of a sprite that stays behind when its parent goes, a0 = the record.
GUEST_ROUTINE(8008A9F8, 8008AB7C) { setup(0x8008A9F8u, false, kFollowSprite); }

// Set-up of a sprite tied to the game state, a0 = the record.
GUEST_ROUTINE(8008ADF0, 8008AFA0) { setup(0x8008ADF0u, true, kStateFollowSprite); }

// Follows the parent, a0 = the record; without one (or when it goes or asks
// to be left) the sprite stays where it is and loops on.
// The split between the steps is an estimate: the frame and the index's test
// 3, the hand-over without a parent, the parent's tests, the jump past the
// detach 2 or the detach's store 2, the second hand-over, the placing, the
// close 2; and 45 words that the steps leave of the range's 185, charged with
// the placing. The step addresses and call sites are placed by these words.
GUEST_ROUTINE(8008A714, 8008A9F4) {
  constexpr int kKeep = 2, kDetach = 2, kUnnamed = 45;
  const int parent_words = find_parent_words(true) + kKeep + kDetach + kHandOverWords + kPlaceWords;
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  const s32 p = g::rds16(rec + SEQ_PARENT);
  g::charge(3);
  if (!object_pool::in_pool(p)) {  // no parent: an index outside the pool
    g::pc(0x8008A720u);
    if (!hand_over(rec, 0x8008A730u)) return;
    gx::skips(parent_words + kUnnamed);  // the parent's tests and what follows them
  } else {
    gx::skips(kHandOverWords);  // the hand-over without a parent
    g::pc(0x8008A738u);
    const parent_frame pf = find_parent(record(p), true);
    if (pf.hangs_on_nothing) {  // loops on where it is, its parent kept
      g::pc(0x8008A9C0u);
      g::charge(kKeep);
      gx::skips(kDetach + kPlaceWords + kUnnamed);  // the detach's store, the placing
      if (!hand_over(rec, 0x8008A9E0u)) return;
    } else if (!pf.follow) {
      g::pc(0x8008A9C0u);
      g::wr16(rec + SEQ_PARENT, 0xFFFFu);
      g::charge(kDetach);
      gx::skips(kKeep + kPlaceWords + kUnnamed);  // the jump past the store, the placing
      if (!hand_over(rec, 0x8008A9E0u)) return;
    } else {
      gx::skips(kKeep + kDetach + kHandOverWords);  // letting go
      if (!place(rec, pf, g::rdf(kFollowScale), 0x8008A784u, kUnnamed)) return;
    }
  }
  g::pc(0x8008A9E8u);
  g::charge(2);
  fr.pop();
  g::ret();
}

// Follows a kind-1 parent while the game state stamped at set-up holds,
// a0 = the record; otherwise the sprite is released without a draw.
// The split between the steps is an estimate: the frame and the index's test
// 3, the state's read 3 and its three tests 2, 2 and 3 (a path runs them up
// to the first that fails), the parent's tests, the release 3 or the
// placing, the close 2; and 27 words that the steps leave of the range's 156,
// charged with the placing. The step addresses and call sites are placed by
// these words.
GUEST_ROUTINE(8008AB80, 8008ADEC) {
  constexpr int kStateTests[3] = {2, 2, 3}, kReleaseWords = 3, kUnnamed = 27;
  const int parent_words = find_parent_words(false);
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  const s32 p = g::rds16(rec + SEQ_PARENT);
  g::charge(3);
  bool follow = false;
  parent_frame pf{};
  if (object_pool::in_pool(p)) {  // an index outside the pool is no parent
    g::pc(0x8008AB8Cu);
    const u32 s = g::rd32(kStateFields) >> 20;
    g::charge(3);
    auto holds = [&](int k) {
      g::charge(kStateTests[k]);
      return k == 0   ? (s & kStateBusyA) == 0
             : k == 1 ? (s & kStateBusyB) == 0
                      : g::rds16(rec + SEQ_PERIOD) == s32(s & kStateMask);
    };
    int k = 0;
    while (k < 3 && holds(k)) ++k;
    for (int r = k + 1; r < 3; ++r) gx::skips(kStateTests[r]);  // the tests after the one that fails
    if (k == 3) {
      g::pc(0x8008ABB4u);
      pf = find_parent(record(p), false);
      follow = pf.follow;
    } else {
      gx::skips(parent_words);  // the parent's tests
    }
  } else {
    gx::skips(3 + 2 + 2 + 3 + parent_words);  // the state's tests and the parent's
  }
  if (!follow) {
    g::pc(0x8008ADD4u);
    release(rec);
    g::charge(kReleaseWords);
    gx::skips(kPlaceWords + kUnnamed);  // the placing
  } else {
    gx::skips(kReleaseWords);  // the release
    if (!place(rec, pf, g::rdf(kStateFollowScale), 0x8008ABE0u, kUnnamed)) return;
  }
  g::pc(0x8008ADE0u);
  g::charge(2);
  fr.pop();
  g::ret();
}
