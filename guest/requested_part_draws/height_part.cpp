// The part routine whose part, once it has risen to the arming height, sets
// off bursts on the ground when it comes down: a pair when the owner played
// its track 562 in between, a single one otherwise.
#include "guest/requested_part_draws/requested_part_draws.h"

using namespace requested_part_draws;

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
    const bool low = g::lt(fs::cvt(g::rds32(part + PART_POS + 4)), g::rdf(kLowHeight));
    if (!draw_part(L, rec, low, true)) return;

    g::pc(0x800E2760u);
    const s32 y = g::rds32(part + PART_POS + 4);
    g::charge(6);
    if (g::rds16(part + HEIGHT_PART_STATE) == HEIGHT_START && g::le(g::rdf(kArmHeight), fs::cvt(y))) {
      g::wr16(part + HEIGHT_PART_STATE, HEIGHT_ARMED);
      g::charge(3);
    }
    g::charge(5);
    if (g::rds16(part + HEIGHT_PART_STATE) == HEIGHT_ARMED &&
        (g::rd16(rec.root + OBJ_TRACK_SELECT) & TRACKSEL_NUMBER) == kHeightTrack) {
      g::wr16(part + HEIGHT_PART_STATE, HEIGHT_TRACKED);
      g::charge(2);
    }
    g::charge(4);
    if (g::rds16(part + HEIGHT_PART_STATE) == HEIGHT_TRACKED && y <= 0) {
      if (!gx::call1(kViewTurnedPair, 0x800E27F0u, part)) return;
      g::wr16(part + HEIGHT_PART_STATE, HEIGHT_DONE);
      g::charge(2);
    }
    g::charge(4);
    if (g::rds16(part + HEIGHT_PART_STATE) == HEIGHT_ARMED && y <= 0) {
      if (!gx::call1(kViewTurnedSingle, 0x800E2818u, part)) return;
      g::wr16(part + HEIGHT_PART_STATE, HEIGHT_START);
      g::charge(2);
    }
  }
  leave(L, fr);
}
