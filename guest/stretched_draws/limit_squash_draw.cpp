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
// description gives only the range). A coordinate: its store and test 7,
// its pull onto the limit 3. A squash: the overrun's test 3, the factor 3
// and its floor 1, each point's push 13 and the raise of a negative push 1.
constexpr int kHoldTest = 7, kPull = 3, kPoint = 2 * (kHoldTest + kPull);
constexpr int kOverrunTest = 3, kFactor = 3, kFloor = 1, kPush = 13, kRaise = 1;
constexpr int kSquashWords = kOverrunTest + kFactor + kFloor + 3 * (kPush + kRaise);
constexpr int kAnswer = 2, kLength = 7;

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

// The routine's steps: the frame, the records and the flags' merge 24
// (take_record's), the id block's test 3, each search with its answer's
// test, the base turn 24, the three points, the common y, the model's tests
// 3 and 3, the two squashes, the centroid and the farthest offset, the length
// 7, the stretch, the draw's stack arguments 6 and its four moves, the 4
// words after it, the leave 9 and the return's pair. The words they leave of
// the range (281) are shared out over the steps by their words, so that a
// path that leaves early charges only the shares of the steps it ran.
constexpr gx::step kSquashDrawSteps[] = {
    {.name = "take", .fixed = 24},  // take_record's: the frame, the records and the flags' merge
    {.name = "ids", .words = 3},
    {.name = "search_1", .words = kFindByIdWords + kAnswer},
    {.name = "base_turn", .words = 24},
    {.name = "point_1", .words = kPoint},
    {.name = "search_2", .words = kFindByIdWords + kAnswer},
    {.name = "point_2", .words = kPoint},
    {.name = "search_3", .words = kFindByIdWords + kAnswer},
    {.name = "point_3", .words = kPoint},
    {.name = "common_y", .words = kCommonYWords},
    {.name = "model_test", .words = 3},
    {.name = "hidden_test", .words = 3},
    {.name = "squash_x", .words = kSquashWords},
    {.name = "squash_z", .words = kSquashWords},
    {.name = "farthest", .words = kFarthestWords},
    {.name = "length", .words = kLength},
    {.name = "stretch", .words = kStretchWords},
    {.name = "draw", .words = 6 + 4},  // the stack arguments and the call's moves
    {.name = "draw_call", .fixed = 2},
    {.name = "after", .words = 4},
    {.name = "leave", .words = 9},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kSquashDraw = gx::lay_out({.first = 0x800F3624u, .last = 0x800F4424u}, kSquashDrawSteps);

}  // namespace

// a0 = record, a1 = draw word, a2/a3 = x limit and direction, stack words
// +16/+20 = z limit and direction. v0 = 1 when both squashes reached 0.
GUEST_ROUTINE(800F3624, 800F4424) {
  constexpr gx::laid<kSquashDraw> lay;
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
    lay.run("leave");  // the return is charged with the call
    g::ret();
  };

  u32 owner, parent;
  const take_flow taken = take_record(rec, owner, parent);
  if (taken == TAKE_LEFT_ALONE) {
    lay.skip("take", "after");  // hangs on nothing: every step
    return leave(0);
  }
  if (taken == TAKE_RELEASED) {
    lay.skip("ids", "after");  // the id block and every step after it
    return leave(0);
  }
  lay.lead("ids");  // take_record charges its words
  if (taken == TAKE_NO_IDS) {
    lay.skip("search_1", "after");  // the searches, the points and the draw
    return leave(0);
  }

  const auto find = [&](u32 id_at) {
    const s32 i = find_by_id(g::rds16(g::rd32(rec + STRETCHED_IDS) + id_at), g::rds16(rec + object_pool::REC_INDEX));
    return object_pool::pool_index(i);
  };
  const s32 i1 = find(IDB_FIRST);
  lay.lead("search_1", kAnswer);
  if (i1 < 0) {
    lay.skip("base_turn", "after");  // the points and the draw
    return leave(0);
  }
  const u32 r1 = object_pool::record(i1);
  lay.lead("base_turn");
  base_turn(r1, sp + kBase);
  lay.lead("point_1");
  take_point(kPoint1, r1, x, z);

  const s32 i2 = find(IDB_SECOND);
  lay.lead("search_2", kAnswer);
  if (i2 < 0) {
    lay.skip("point_2", "after");  // the last two points and the draw
    return leave(0);
  }
  lay.lead("point_2");
  take_point(kPoint2, object_pool::record(i2), x, z);
  const s32 i3 = find(IDB_THIRD);
  lay.lead("search_3", kAnswer);
  if (i3 < 0) {
    lay.skip("point_3", "after");  // the last point and the draw
    return leave(0);
  }
  lay.lead("point_3");
  take_point(kPoint3, object_pool::record(i3), x, z);

  lay.lead("common_y");
  common_y(rec, owner);

  s32 model;
  const model_flow drawn_as = drawn_model(rec, owner, model);
  lay.lead("model_test");  // drawn_model charges the tests' words
  if (drawn_as == MODEL_LOW) {
    lay.skip("hidden_test", "after");  // the owner's flag and the draw
    return leave(0);
  }
  lay.lead("hidden_test");
  if (drawn_as == MODEL_HIDDEN) {
    lay.skip("squash_x", "after");  // the draw
    return leave(0);
  }

  lay.lead("squash_x");
  const s32 fx = squash_and_push(x, 0);
  lay.lead("squash_z");
  const s32 fz = squash_and_push(z, 8);

  lay.lead("farthest");
  const fs q = centroid_and_farthest(sp + kCentroid, sp + kOff2, sp + kOff3, sp + kChosen);
  lay.lead("length");
  const u32 drawn = drawn_matrix(kConsts, q, sp + kChosen, sp + kBase, sp + kStretch, kLength);
  if (drawn == sp + kStretch) {
    lay.lead("stretch");  // drawn_matrix charges the stretch's words
  } else {
    gx::skips(lay.share("stretch"));  // with the stretch's words drawn_matrix declared left out
  }

  g::wr32(sp + 16, u32(fx));
  g::wr32(sp + 20, u32(fz));
  g::wr32(sp + 24, 1);
  lay.lead("draw", 6);
  if (!gx::call4(kScaledDraw, lay.at("draw_call"), u32(model), sp + kCentroid, drawn, word)) return;
  lay.run("after");
  leave(fx == 0 && fz == 0 ? 1u : 0u);
}
