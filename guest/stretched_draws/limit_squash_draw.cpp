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

// The words of the steps on the path that runs them (an estimate: the
// description gives only the range), and what they leave of the range
// (281 words) charged with the centroid. A coordinate: its store and
// test 7, its pull onto the limit 3. A squash: the overrun's test 3, the
// factor 3 and its floor 1, each point's push 13 and the raise of a
// negative push 1.
constexpr int kHoldTest = 7, kPull = 3, kPoint = 2 * (kHoldTest + kPull);
constexpr int kOverrunTest = 3, kFactor = 3, kFloor = 1, kPush = 13, kRaise = 1;
constexpr int kSquashWords = kOverrunTest + kFactor + kFloor + 3 * (kPush + kRaise);
constexpr int kTake = 24 + 3, kAnswer = 2, kBaseTurn = 24, kModel = 3 + 3, kLength = 7, kCall = 6 + 4 + 2 + 4;
constexpr int kLeave = 9 + 2;

// One coordinate of a found record into a point, pulled back onto the limit
// when it lies beyond it in the limit's direction.
void hold(u32 point_word, u32 value, limit& l) {
  g::wr32(point_word, value);
  const s32 d = s32((value - u32(l.at)) * u32(l.dir));
  gx::host_multiplies(1);  // the difference times the direction
  g::charge(kHoldTest + 3);
  if (d > 0) {
    g::wr32(point_word, u32(l.at));
    l.overrun = s32(u32(l.overrun) + u32(d));
    g::charge(kPull);
  } else {
    gx::skips(kPull);  // the pull onto the limit
  }
}

void take_point(u32 pt, u32 found, limit& x, limit& z) {
  hold(pt, g::rd32(found + PART_POS), x);
  hold(pt + 8, g::rd32(found + PART_POS + 8), z);
}

// The squash factor of an overrun, and the push of the three points' `axis`.
s32 squash_and_push(const limit& l, u32 axis) {
  g::charge(kOverrunTest);
  if (l.overrun <= 0) {
    gx::skips(kSquashWords - kOverrunTest);  // the squash and the push
    return kUnitScale;
  }
  s32 f = s32(u32(kUnitScale) - 4u * u32(l.overrun));
  g::charge(kFactor);
  if (f <= 0) {
    f = 0;
    g::charge(kFloor);
  } else {
    gx::skips(kFloor);  // the factor's floor
  }
  for (u32 pt : {kPoint1, kPoint2, kPoint3}) {
    s32 p = s32(u32(kUnitScale - f) * u32(kPushSpan) * u32(l.dir));
    gx::host_multiplies(1);  // the product by the direction (that by 1920 shifts and adds)
    g::charge(kPush + 3);
    if (p < 0) {
      p += 16383;
      g::charge(kRaise);
    } else {
      gx::skips(kRaise);  // the raise of a negative push
    }
    p >>= 14;
    g::wr32(pt + axis, g::rd32(pt + axis) + u32(p));
  }
  return f;
}

}  // namespace

// a0 = record, a1 = draw word, a2/a3 = x limit and direction, stack words
// +16/+20 = z limit and direction. v0 = 1 when both squashes reached 0.
GUEST_ROUTINE(800F3624, 800F4424) {
  const int search = find_by_id_words() + kAnswer;
  const int after_model = 2 * kSquashWords + kFarthestWords + kLength + kStretchWords + kCall;
  const int after_third = kPoint + kCommonYWords + kModel + after_model;
  const int after_second = kPoint + search + after_third;
  const int after_first = kBaseTurn + kPoint + search + after_second;
  const int missing = 897 - (kTake + search + after_first + kLeave);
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
    g::charge(kLeave - 2);  // the return is charged with the call
    g::ret();
  };

  u32 owner, parent;
  switch (take_record(rec, owner, parent)) {
    case TAKE_LEFT_ALONE:
      gx::skips(kTake + search + after_first + missing);  // hangs on nothing: every step
      return leave(0);
    case TAKE_RELEASED:
      gx::skips(3 + search + after_first + missing);  // the id block and every step after it
      return leave(0);
    case TAKE_NO_IDS:
      gx::skips(search + after_first + missing);  // the searches, the points and the draw
      return leave(0);
    case TAKE_TAKEN:
      break;
  }

  const auto find = [&](u32 id_at) {
    const s32 i = find_by_id(g::rds16(g::rd32(rec + STRETCHED_IDS) + id_at), g::rds16(rec + object_pool::REC_INDEX));
    g::charge(kAnswer);
    return object_pool::pool_index(i);
  };
  const s32 i1 = find(IDB_FIRST);
  if (i1 < 0) {
    gx::skips(after_first + missing);  // the points and the draw
    return leave(0);
  }
  const u32 r1 = object_pool::record(i1);
  base_turn(r1, sp + kBase);
  take_point(kPoint1, r1, x, z);

  const s32 i2 = find(IDB_SECOND);
  if (i2 < 0) {
    gx::skips(after_second + missing);  // the last two points and the draw
    return leave(0);
  }
  take_point(kPoint2, object_pool::record(i2), x, z);
  const s32 i3 = find(IDB_THIRD);
  if (i3 < 0) {
    gx::skips(after_third + missing);  // the last point and the draw
    return leave(0);
  }
  take_point(kPoint3, object_pool::record(i3), x, z);

  common_y(rec, owner);

  s32 model;
  switch (drawn_model(rec, owner, model)) {
    case MODEL_LOW:
      gx::skips(3 + after_model + missing);  // the owner's flag and the draw
      return leave(0);
    case MODEL_HIDDEN:
      gx::skips(after_model + missing);  // the draw
      return leave(0);
    case MODEL_DRAWN:
      break;
  }

  const s32 fx = squash_and_push(x, 0);
  const s32 fz = squash_and_push(z, 8);

  g::charge(missing);
  const fs q = centroid_and_farthest(sp + kCentroid, sp + kOff2, sp + kOff3, sp + kChosen);
  const u32 drawn = drawn_matrix(kConsts, q, sp + kChosen, sp + kBase, sp + kStretch, kLength);

  g::wr32(sp + 16, u32(fx));
  g::wr32(sp + 20, u32(fz));
  g::wr32(sp + 24, 1);
  g::charge(6);
  // The draw's call stands where the estimate lays it: after every step's
  // words, its jal pair followed by the 4 words after it and the leave (its
  // jr ra and delay slot the range's last two words).
  constexpr u32 kDrawSite = 0x800F4424u + 4 - 4 * (2 + 4 + kLeave);
  if (!gx::call4(kScaledDraw, kDrawSite, u32(model), sp + kCentroid, drawn, word)) return;
  g::charge(4);
  leave(fx == 0 && fz == 0 ? 1u : 0u);
}
