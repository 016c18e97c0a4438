// A record's model drawn between three records found by id, held inside an
// x and a z limit: what lies beyond a limit is pulled back onto it, the
// overrun squashes the drawn matrix's first or third column and pushes the
// points on; the answer says when both squashes are complete.
#include <initializer_list>

#include "guest/stretched_draws/stretched_draws.h"

using namespace stretched_draws;

namespace {

constexpr u32 kFrame = 176;
constexpr u32 kBase = 32, kCentroid = 56, kOff2 = 72, kOff3 = 88, kChosen = 104, kStretch = 120;
constexpr stretch_constants kConsts = {0x802C1D30u, 0x802C1D34u, 0x802C1D38u, 0x802C1D3Cu};
constexpr s32 kPushSpan = 1920;

struct limit {
  s32 at, dir;
  s32 overrun = 0;
};

// One coordinate of a found record into a point, pulled back onto the limit
// when it lies beyond it in the limit's direction.
void hold(u32 point_word, u32 value, limit& l) {
  g::wr32(point_word, value);
  const s32 d = s32((value - u32(l.at)) * u32(l.dir));
  gx::host_multiplies(1);  // the difference times the direction
  g::charge(7 + 3);
  if (d > 0) {
    g::wr32(point_word, u32(l.at));
    l.overrun = s32(u32(l.overrun) + u32(d));
    g::charge(3);
  }
}

void take_point(u32 pt, u32 found, limit& x, limit& z) {
  hold(pt, g::rd32(found + PART_POS), x);
  hold(pt + 8, g::rd32(found + PART_POS + 8), z);
}

// The squash factor of an overrun, and the push of the three points' `axis`.
s32 squash_and_push(const limit& l, u32 axis) {
  g::charge(3);
  if (l.overrun <= 0) return kUnitScale;
  s32 f = s32(u32(kUnitScale) - 4u * u32(l.overrun));
  if (f <= 0) f = 0;
  for (u32 pt : {kPoint1, kPoint2, kPoint3}) {
    s32 p = s32(u32(kUnitScale - f) * u32(kPushSpan) * u32(l.dir));
    if (p < 0) p += 16383;
    p >>= 14;
    g::wr32(pt + axis, g::rd32(pt + axis) + u32(p));
    gx::host_multiplies(1);  // the product by the direction (that by 1920 shifts and adds)
    g::charge(14 + 3);
  }
  return f;
}

}  // namespace

// a0 = record, a1 = draw word, a2/a3 = x limit and direction, stack words
// +16/+20 = z limit and direction. v0 = 1 when both squashes reached 0.
GUEST_ROUTINE(800F3624, 800F4424) {
  const u32 rec = g::r(g::A0);
  const u32 word = g::r(g::A1);
  limit x{g::rs(g::A2), g::rs(g::A3)};
  limit z{s32(gx::arg(4)), s32(gx::arg(5))};
  gx::frame fr(kFrame, 172);
  fr.keep(g::S0, 152);
  fr.keep(g::S1, 156);
  fr.keep(g::S2, 160);
  fr.keep(g::S3, 164);
  fr.keep(g::S4, 168);
  const u32 sp = fr.sp();
  const auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    fr.restore(g::S0, 152);
    fr.restore(g::S1, 156);
    fr.restore(g::S2, 160);
    fr.restore(g::S3, 164);
    fr.restore(g::S4, 168);
    fr.pop();
    g::charge(9);
    g::ret();
  };

  g::pc(0x800F3650u);
  u32 owner, parent;
  if (take_record(rec, owner, parent) != TAKE_TAKEN) return leave(0);

  const auto search = [&](u32 id_at) {
    const s32 i = find_by_id(g::rds16(g::rd32(rec + STRETCHED_IDS) + id_at), g::rds16(rec + object_pool::REC_INDEX));
    return object_pool::pool_index(i);
  };
  g::pc(0x800F36C0u);
  const s32 i1 = search(IDB_FIRST);
  if (i1 < 0) return leave(0);
  const u32 r1 = object_pool::record(i1);
  base_turn(r1, sp + kBase);
  take_point(kPoint1, r1, x, z);

  g::pc(0x800F3900u);
  const s32 i2 = search(IDB_SECOND);
  if (i2 < 0) return leave(0);
  take_point(kPoint2, object_pool::record(i2), x, z);
  g::pc(0x800F3A80u);
  const s32 i3 = search(IDB_THIRD);
  if (i3 < 0) return leave(0);
  take_point(kPoint3, object_pool::record(i3), x, z);

  g::pc(0x800F3C00u);
  common_y(rec, owner);

  g::pc(0x800F3CA0u);
  s32 model;
  if (drawn_model(rec, owner, model) != MODEL_DRAWN) return leave(0);

  const s32 fx = squash_and_push(x, 0);
  const s32 fz = squash_and_push(z, 8);

  g::pc(0x800F3E00u);
  const fs q = centroid_and_farthest(sp + kCentroid, sp + kOff2, sp + kOff3, sp + kChosen);
  const u32 drawn = drawn_matrix(kConsts, q, sp + kChosen, sp + kBase, sp + kStretch, 7);

  g::pc(0x800F43B0u);
  g::wr32(sp + 16, u32(fx));
  g::wr32(sp + 20, u32(fz));
  g::wr32(sp + 24, 1);
  g::charge(6);
  if (!gx::call4(kScaledDraw, 0x800F43E0u, u32(model), sp + kCentroid, drawn, word)) return;
  g::charge(4);
  leave(fx == 0 && fz == 0 ? 1u : 0u);
}
