// Whether a point lies in the zone held in front of a player: the offset from
// the player is carried into the player's turned frame and bounded along its
// first and third axes; inside, the player's hit event fires.
#include "guest/player_zones/player_zones.h"

using namespace player_zones;

namespace {

// The common exit: ra and s0 back, v0 = result.
void leave(const gx::frame& fr, u32 v0) {
  g::r(g::V0, v0);
  fr.restore(g::S0, 72);
  g::charge(4);
  fr.pop();
  g::ret();
}

}  // namespace

// The split of the 157 words is an estimate, each step's count holding its
// share of the words no step names: the frame, the player's number and its
// test 7, the record and its bit's test 14, the offsets 14, the angles 11,
// the rotation's call 2, the projections with the near bound's test 69, the
// far bound's test 5, the column's bounds 7 each, the held bit's test 6, the
// event's call 4, the event's result and the jump to the exit 4, the other
// exits' result 1, the reloads 4 and the return 2. A test that fails leaves
// out the steps after it up to the event's result. The two calls stand
// where these words put them.
GUEST_ROUTINE(800D5878, 800D5AE8) {
  constexpr int kEvent = 4 + 4, kHeld = 6 + kEvent, kHigh = 7 + kHeld, kLow = 7 + kHigh, kFar = 5 + kLow;
  constexpr int kRecord = 14, kProjections = 14 + 11 + 2 + 69;
  const auto fail = [](const gx::frame& fr, int left) {
    gx::skips(left);  // the steps after the test
    g::charge(1);
    leave(fr, 0);
  };
  gx::frame fr(80, 76);
  fr.keep(g::S0, 72);
  const u32 blk = g::r(g::A0);
  const u32 n = g::rd32(blk + ARRIVAL_PLAYER);
  g::charge(7);
  if (n >= 2) return fail(fr, kRecord + kProjections + kFar);
  const u32 pl = player_record::kRecords + player_record::kRecordSize * n;
  g::r(g::S0, pl);
  g::charge(kRecord);
  if ((g::rd32(pl + PR_FLAGS) & kOpenToShotsBit) == 0) return fail(fr, kProjections + kFar);
  const u32 sp = fr.sp();
  for (u32 i = 0; i < 3; ++i)
    g::wr32(sp + 32 + 4 * i, g::rd32(blk + ARRIVAL_POS + 4 * i) - g::rd32(pl + PR_POS + 4 * i));
  g::charge(14);
  for (u32 i = 0; i < 3; ++i) {
    const u32 neg = 0u - u32(g::rd16(pl + PR_ANGLES + 2 * i));
    g::r(g::A0 + int(i), u32(s32(s16(u16(neg)))));
  }
  g::r(g::A3, sp + 48);
  g::charge(11);
  if (!g::call(kRotYXZ, 0x800D5930u)) return;  // turned frame, Ry x Rx x Rz
  const u32 m = g::r(g::V0);
  const fs k = g::rdf(kZoneScale);
  const fs X = fs::cvt(g::rds32(sp + 32));
  const fs Y = fs::cvt(g::rds32(sp + 36));
  const fs Z = fs::cvt(g::rds32(sp + 40));
  // One column of the matrix: the offset projected on it, truncated.
  auto project = [&](u32 col) {
    const fs c0 = fs::cvt(g::rds16(m + 2 * col)) * k;
    const fs c1 = fs::cvt(g::rds16(m + 6 + 2 * col)) * k;
    const fs c2 = fs::cvt(g::rds16(m + 12 + 2 * col)) * k;
    const fs p0 = X * c0;
    const fs p1 = Y * c1;
    const fs s01 = p0 + p1;
    const fs p2 = Z * c2;
    return fs::trunc(s01 + p2);
  };
  g::wr32(sp + 16, u32(project(0)));
  g::wr32(sp + 20, u32(project(1)));
  const s32 w = project(2);
  g::wr32(sp + 24, u32(w));
  g::r(g::V0, u32(w));
  g::charge(69);
  if (w >= kDepthNear) return fail(fr, kFar);
  g::charge(5);
  if (g::rds32(sp + 24) < kDepthFar) return fail(fr, kLow);
  g::charge(7);
  if (g::lt(fs::cvt(g::rds32(sp + 16)), g::rdf(kZoneLow))) return fail(fr, kHigh);
  g::charge(7);
  if (g::lt(g::rdf(kZoneHigh), fs::cvt(g::rds32(sp + 16)))) return fail(fr, kHeld);
  g::charge(6);
  if ((g::rd32(g::r(g::S0) + PR_FLAGS) & kHitsHeldBit) != 0) return fail(fr, kEvent);
  if (!gx::call2(kPlayerHitEvent, 0x800D5AB8u, g::r(g::S0), kZoneEvent)) return;  // the player's hit event
  g::charge(4);
  gx::skips(1);  // the other exits' result
  leave(fr, 2);
}
