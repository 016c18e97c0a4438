// A record's model drawn between three records found by id: their x and z
// (held inside fixed limits, the overrun below the floors summed), one
// common y, a base turn by the first record's angle, stretched along the
// farthest point's offset and squashed on its first row by the overrun.
#include <initializer_list>

#include "guest/stretched_draws/stretched_draws.h"

using namespace stretched_draws;

namespace {

constexpr u32 kFrame = 184;
constexpr u32 kBase = 32, kCentroid = 56, kOff2 = 72, kOff3 = 88, kChosen = 104, kStretch = 120;
constexpr s32 kZAtCeiling = -609920, kZAtFloor = -641280, kXAtCeiling = 163200;
constexpr u32 kXCeiling3 = 0x802C1D14u;
constexpr u32 kT = 0x802C1D20u, kU = 0x802C1D24u, kV = 0x802C1D28u, kW = 0x802C1D2Cu;

struct point_limits {
  u32 at, z_ceiling, z_floor;
};
constexpr point_limits kPoints[3] = {
    {kPoint1, 0x802C1D04u, 0x802C1D08u},
    {kPoint2, 0x802C1D0Cu, 0x802C1D10u},
    {kPoint3, 0x802C1D18u, 0x802C1D1Cu},
};

// The z of a found record into its point, held below the ceiling; a z at or
// below the floor adds its depth there to the overrun sum. Its words (an
// estimate): the z and its test 8, the ceiling 2, the floor's test 6, the
// overrun 8.
constexpr int kZTest = 8, kZCeiling = 2, kFloorTest = 6, kOverrun = 8;
constexpr int kPointZ = kZTest + kZCeiling + kFloorTest + kOverrun;
void point_z(const point_limits& p, u32 rec, s32& overrun) {
  g::wr32(p.at + 8, g::rd32(rec + PART_POS + 8));
  const fs z = fs::cvt(s32(g::rd32(p.at + 8)));
  g::charge(kZTest);
  if (g::le(g::rdf(p.z_ceiling), z)) {
    g::wr32(p.at + 8, u32(kZAtCeiling));
    g::charge(kZCeiling);
  } else {
    gx::skips(kZCeiling);  // the ceiling
  }
  const fs z2 = fs::cvt(s32(g::rd32(p.at + 8)));
  const fs floor = g::rdf(p.z_floor);
  g::charge(kFloorTest);
  if (g::le(z2, floor)) {
    const fs depth = floor - z2;
    const fs sum = fs::cvt(overrun);
    overrun = fs::trunc(sum + depth);
    g::wr32(p.at + 8, u32(kZAtFloor));
    g::charge(kOverrun);
  } else {
    gx::skips(kOverrun);  // the overrun
  }
}

// The words of the steps on the path that runs them (an estimate: the
// description gives only the range): the frame, the records and the flags'
// merge 24 (take_record's), the id block's test 3, each search with its
// answer's test, the first record's point z and base turn, the other two
// points, the third x's test 8 and its ceiling 2, the common y, the model's
// tests 3 and 3, the squash's test 2, the squash 3 and its floor 1, the
// centroid and the farthest offset, the length 7, the stretch, the draw's
// stack arguments 6 and its four moves, the leave 7 and the return's pair.
// The words they leave of the range (293) are shared out over the steps by
// their words, so that a path that leaves early charges only the shares of
// the steps it ran.
constexpr int kAnswer = 2, kXTest = 8, kXCeiling = 2, kLength = 7;
constexpr gx::step kStretchedSteps[] = {
    {.name = "take", .fixed = 24},  // take_record's: the frame, the records and the flags' merge
    {.name = "ids", .words = 3},
    {.name = "search_1", .words = kFindByIdWords + kAnswer},
    {.name = "point_1", .words = kPointZ},
    {.name = "base_turn", .words = 24},
    {.name = "search_2", .words = kFindByIdWords + kAnswer},
    {.name = "point_2", .words = kPointZ},
    {.name = "search_3", .words = kFindByIdWords + kAnswer},
    {.name = "x_test", .words = kXTest},
    {.name = "x_ceiling", .words = kXCeiling},
    {.name = "point_3", .words = kPointZ},
    {.name = "common_y", .words = kCommonYWords},
    {.name = "model_test", .words = 3},
    {.name = "hidden_test", .words = 3},
    {.name = "squash_test", .words = 2},
    {.name = "squash", .words = 3},
    {.name = "squash_floor", .words = 1},
    {.name = "farthest", .words = kFarthestWords},
    {.name = "length", .words = kLength},
    {.name = "stretch", .words = kStretchWords},
    {.name = "draw", .words = 6 + 4},  // the stack arguments and the call's moves
    {.name = "draw_call", .fixed = 2},
    {.name = "leave", .words = 7},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kStretched = gx::lay_out({.first = 0x800F27D8u, .last = 0x800F34D8u}, kStretchedSteps);

}  // namespace

// a0 = the record, a1 = the draw word.
GUEST_ROUTINE(800F27D8, 800F34D8) {
  constexpr gx::laid<kStretched> lay;
  const u32 rec = g::r(g::A0);
  const u32 word = g::r(g::A1);
  gx::frame fr(kFrame, 176);
  fr.keep(g::S0, 160);
  fr.keep(g::S1, 164);
  fr.keep(g::S2, 168);
  fr.keep(g::S3, 172);
  const u32 sp = fr.sp();
  const auto leave = [&] {
    fr.restore(g::S0, 160);
    fr.restore(g::S1, 164);
    fr.restore(g::S2, 168);
    fr.restore(g::S3, 172);
    fr.pop();
    lay.run("leave");  // the return is charged with the call
    g::ret();
  };

  u32 owner, parent;
  const take_flow taken = take_record(rec, owner, parent);
  if (taken == TAKE_LEFT_ALONE) {
    lay.skip("take", "draw_call");  // hangs on nothing: every step
    return leave();
  }
  if (taken == TAKE_RELEASED) {
    lay.skip("ids", "draw_call");  // the id block and every step after it
    return leave();
  }
  lay.lead("ids");  // take_record charges its words
  if (taken == TAKE_NO_IDS) {
    lay.skip("search_1", "draw_call");  // the searches, the points and the draw
    return leave();
  }
  s32 overrun = 0;

  // First record: point 1 and the base matrix.
  const s32 i1 = find_by_id(g::rds16(g::rd32(rec + STRETCHED_IDS) + IDB_FIRST), g::rds16(rec + object_pool::REC_INDEX));
  lay.lead("search_1", kAnswer);
  if (!object_pool::in_pool(i1)) {
    lay.skip("point_1", "draw_call");  // the points and the draw
    return leave();
  }
  const u32 r1 = object_pool::record(i1);
  g::wr32(kPoint1, g::rd32(r1 + PART_POS));
  lay.lead("point_1");
  point_z(kPoints[0], r1, overrun);
  lay.lead("base_turn");
  base_turn(r1, sp + kBase);

  const s32 i2 =
      find_by_id(g::rds16(g::rd32(rec + STRETCHED_IDS) + IDB_SECOND), g::rds16(rec + object_pool::REC_INDEX));
  lay.lead("search_2", kAnswer);
  if (!object_pool::in_pool(i2)) {
    lay.skip("point_2", "draw_call");  // the last two points and the draw
    return leave();
  }
  const u32 r2 = object_pool::record(i2);
  g::wr32(kPoint2, g::rd32(r2 + PART_POS));
  lay.lead("point_2");
  point_z(kPoints[1], r2, overrun);

  const s32 i3 = find_by_id(g::rds16(g::rd32(rec + STRETCHED_IDS) + IDB_THIRD), g::rds16(rec + object_pool::REC_INDEX));
  lay.lead("search_3", kAnswer);
  if (!object_pool::in_pool(i3)) {
    lay.skip("x_test", "draw_call");  // the last point and the draw
    return leave();
  }
  const u32 r3 = object_pool::record(i3);
  g::wr32(kPoint3, g::rd32(r3 + PART_POS));
  const fs x3 = fs::cvt(s32(g::rd32(kPoint3)));
  lay.run("x_test");
  const bool ceiling = g::le(g::rdf(kXCeiling3), x3);
  if (ceiling) g::wr32(kPoint3, u32(kXAtCeiling));
  lay.run_if(ceiling, "x_ceiling");  // the x ceiling
  lay.lead("point_3");
  point_z(kPoints[2], r3, overrun);

  // The common y, its source read again for each point.
  lay.lead("common_y");
  common_y(rec, owner);

  s32 model;
  const model_flow drawn_as = drawn_model(rec, owner, model);
  lay.lead("model_test");  // drawn_model charges the tests' words
  if (drawn_as == MODEL_LOW) {
    lay.skip("hidden_test", "draw_call");  // the owner's flag and the draw
    return leave();
  }
  lay.lead("hidden_test");
  if (drawn_as == MODEL_HIDDEN) {
    lay.skip("squash_test", "draw_call");  // the draw
    return leave();
  }

  s32 squash = 0x4000;
  lay.run("squash_test");
  if (overrun > 0) {
    squash = s32(0x4000u - 4u * u32(overrun));
    lay.run("squash");
    if (squash <= 0) squash = 0;
    lay.run_if(squash == 0, "squash_floor");  // the squash's floor
  } else {
    lay.skip("squash", "squash_floor");  // the squash
  }

  // Centroid, offsets and the farthest point.
  lay.lead("farthest");
  const fs q = centroid_and_farthest(sp + kCentroid, sp + kOff2, sp + kOff3, sp + kChosen);
  lay.lead("length");
  const u32 drawn = drawn_matrix({kT, kU, kV, kW}, q, sp + kChosen, sp + kBase, sp + kStretch, kLength);
  if (drawn == sp + kStretch) {
    lay.lead("stretch");  // drawn_matrix charges the stretch's words
  } else {
    gx::skips(lay.share("stretch"));  // with the stretch's words drawn_matrix declared left out
  }

  g::wr32(sp + 16, u32(squash));
  g::wr32(sp + 20, 0x4000);
  g::wr32(sp + 24, 0);
  lay.lead("draw", 6);
  if (!gx::call4(kScaledDraw, lay.at("draw_call"), u32(model), sp + kCentroid, drawn, word)) return;
  leave();
}
