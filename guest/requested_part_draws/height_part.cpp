// The part routine whose part, once it has risen to the arming height, sets
// off bursts on the ground when it comes down: a pair when the owner played
// its track 562 in between, a single one otherwise.
#include "guest/requested_part_draws/requested_part_draws.h"

using namespace requested_part_draws;

namespace {

// A landing test: in state `state` with the part come down to y <= 0, the
// burst routine with a0 = the part, then the state `next`. False while an
// unwind passes.
bool landing(u32 part, s32 y, s32 state, u32 burst, u32 site, s32 next) {
  g::charge(4);
  if (g::rds16(part + HEIGHT_PART_STATE) != state) {
    gx::skips(2 + 3 + 2);  // the height's test, the call, the store
    return true;
  }
  g::charge(2);
  if (y > 0) {
    gx::skips(3 + 2);  // the call, the store
    return true;
  }
  if (!gx::call1(burst, site, part)) return false;
  g::wr16(part + HEIGHT_PART_STATE, u16(next));
  g::charge(2);
  return true;
}

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800E2184, 800E284C) {
  static const layout L = member_layout(0x800E2184u, 0x800E284Cu, kHeightScale);
  const gx::frame fr = enter(L);
  records rec{g::r(g::A0), 0, 0};
  const flow f = begin_pose(L, rec, fr.sp());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    if (evaluate(L, rec) == UNWIND) return;
    place(L, rec);
    const u32 part = rec.part;
    // The split of the words after the pose is an estimate: the draw 26
    // words (its height test 6), the height's read 1 and its four tests 11
    // words each (the state's test 3 or 4, its condition, the state's store
    // 2, a call's move and jal pair).
    const bool low = g::lt(fs::cvt(g::rds32(part + PART_POS + 4)), g::rdf(kLowHeight));
    if (!draw_part(L, rec, low, 6, true)) return;

    const s32 y = g::rds32(part + PART_POS + 4);
    g::charge(1 + 3);
    if (g::rds16(part + HEIGHT_PART_STATE) != HEIGHT_START) {
      gx::skips(6 + 2);  // the arming height's test, the store
    } else {
      g::charge(6);
      if (g::le(g::rdf(kArmHeight), fs::cvt(y))) {
        g::wr16(part + HEIGHT_PART_STATE, HEIGHT_ARMED);
        g::charge(2);
      } else {
        gx::skips(2);  // the store
      }
    }
    g::charge(4);
    if (g::rds16(part + HEIGHT_PART_STATE) != HEIGHT_ARMED) {
      gx::skips(5 + 2);  // the track's test, the store
    } else {
      g::charge(5);
      if ((g::rd16(rec.root + OBJ_TRACK_SELECT) & TRACKSEL_NUMBER) == kHeightTrack) {
        g::wr16(part + HEIGHT_PART_STATE, HEIGHT_TRACKED);
        g::charge(2);
      } else {
        gx::skips(2);  // the store
      }
    }
    // Each landing's jal after its test 4, the height's 2 and the move.
    const u32 landings = L.visible + 4u * u32(draw_words(6, true) + 1 + 11 + 11);
    if (!landing(part, y, HEIGHT_TRACKED, kViewTurnedPair, landings + 4u * 7u, HEIGHT_DONE)) return;
    if (!landing(part, y, HEIGHT_ARMED, kViewTurnedSingle, landings + 4u * (11u + 7u), HEIGHT_START)) return;
  }
  leave(L, fr);
}
