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
// description gives only the range), and what they leave of the range
// (293 words) charged with the centroid.
constexpr int kTake = 24 + 3, kAnswer = 2, kBaseTurn = 24, kXTest = 8, kXCeiling = 2, kModel = 3 + 3;
constexpr int kSquashTest = 2, kSquash = 3, kSquashClamp = 1, kLength = 7, kCall = 6 + 4 + 2, kLeave = 7 + 2;

}  // namespace

// a0 = the record, a1 = the draw word.
GUEST_ROUTINE(800F27D8, 800F34D8) {
  const int search = find_by_id_words() + kAnswer;
  const int after_model = kSquashTest + kSquash + kSquashClamp + kFarthestWords + kLength + kStretchWords + kCall;
  const int after_third = kXTest + kXCeiling + kPointZ + kCommonYWords + kModel + after_model;
  const int after_second = kPointZ + search + after_third;
  const int after_first = kPointZ + kBaseTurn + search + after_second;
  const int missing = 833 - (kTake + search + after_first + kLeave);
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
    g::charge(kLeave - 2);  // the return is charged with the call
    g::ret();
  };

  u32 owner, parent;
  switch (take_record(rec, owner, parent)) {
    case TAKE_LEFT_ALONE:
      gx::skips(kTake + search + after_first + missing);  // hangs on nothing: every step
      return leave();
    case TAKE_RELEASED:
      gx::skips(3 + search + after_first + missing);  // the id block and every step after it
      return leave();
    case TAKE_NO_IDS:
      gx::skips(search + after_first + missing);  // the searches, the points and the draw
      return leave();
    case TAKE_TAKEN:
      break;
  }
  s32 overrun = 0;

  // First record: point 1 and the base matrix.
  const s32 i1 = find_by_id(g::rds16(g::rd32(rec + STRETCHED_IDS) + IDB_FIRST), g::rds16(rec + object_pool::REC_INDEX));
  g::charge(kAnswer);
  if (!object_pool::in_pool(i1)) {
    gx::skips(after_first + missing);  // the points and the draw
    return leave();
  }
  const u32 r1 = object_pool::record(i1);
  g::wr32(kPoint1, g::rd32(r1 + PART_POS));
  point_z(kPoints[0], r1, overrun);
  base_turn(r1, sp + kBase);

  const s32 i2 =
      find_by_id(g::rds16(g::rd32(rec + STRETCHED_IDS) + IDB_SECOND), g::rds16(rec + object_pool::REC_INDEX));
  g::charge(kAnswer);
  if (!object_pool::in_pool(i2)) {
    gx::skips(after_second + missing);  // the last two points and the draw
    return leave();
  }
  const u32 r2 = object_pool::record(i2);
  g::wr32(kPoint2, g::rd32(r2 + PART_POS));
  point_z(kPoints[1], r2, overrun);

  const s32 i3 = find_by_id(g::rds16(g::rd32(rec + STRETCHED_IDS) + IDB_THIRD), g::rds16(rec + object_pool::REC_INDEX));
  g::charge(kAnswer);
  if (!object_pool::in_pool(i3)) {
    gx::skips(after_third + missing);  // the last point and the draw
    return leave();
  }
  const u32 r3 = object_pool::record(i3);
  g::wr32(kPoint3, g::rd32(r3 + PART_POS));
  const fs x3 = fs::cvt(s32(g::rd32(kPoint3)));
  g::charge(kXTest);
  if (g::le(g::rdf(kXCeiling3), x3)) {
    g::wr32(kPoint3, u32(kXAtCeiling));
    g::charge(kXCeiling);
  } else {
    gx::skips(kXCeiling);  // the x ceiling
  }
  point_z(kPoints[2], r3, overrun);

  // The common y, its source read again for each point.
  common_y(rec, owner);

  s32 model;
  switch (drawn_model(rec, owner, model)) {
    case MODEL_LOW:
      gx::skips(3 + after_model + missing);  // the owner's flag and the draw
      return leave();
    case MODEL_HIDDEN:
      gx::skips(after_model + missing);  // the draw
      return leave();
    case MODEL_DRAWN:
      break;
  }

  s32 squash = 0x4000;
  g::charge(kSquashTest);
  if (overrun > 0) {
    squash = s32(0x4000u - 4u * u32(overrun));
    g::charge(kSquash);
    if (squash <= 0) {
      squash = 0;
      g::charge(kSquashClamp);
    } else {
      gx::skips(kSquashClamp);  // the squash's floor
    }
  } else {
    gx::skips(kSquash + kSquashClamp);  // the squash
  }

  // Centroid, offsets and the farthest point.
  g::charge(missing);
  const fs q = centroid_and_farthest(sp + kCentroid, sp + kOff2, sp + kOff3, sp + kChosen);
  const u32 drawn = drawn_matrix({kT, kU, kV, kW}, q, sp + kChosen, sp + kBase, sp + kStretch, kLength);

  g::wr32(sp + 16, u32(squash));
  g::wr32(sp + 20, 0x4000);
  g::wr32(sp + 24, 0);
  g::charge(6);
  // The draw's call stands where the estimate lays it: after every step's
  // words, its jal pair followed by the leave (its jr ra and delay slot the
  // range's last two words).
  if (!gx::call4(kScaledDraw, 0x800F34D8u + 4 - 4 * (2 + kLeave), u32(model), sp + kCentroid, drawn, word)) return;
  leave();
}
