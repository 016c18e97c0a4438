// A record's model drawn at one point taken from a record found by id: the
// found record's x past a mark turns into a Q14 factor that moves the
// point's x and flattens the third row of a fixed turn.
#include "guest/stretched_draws/stretched_draws.h"

using namespace stretched_draws;

namespace {

constexpr u32 kFrame = 152;
constexpr u32 kBase = 32, kCentroid = 56, kOffset = 104, kStretch = 120;
constexpr s32 kMarkX = 147536, kPointZ = -731392;
constexpr u32 kDrawWord = 0x3CE0;
constexpr u32 kM = 0x802C1D40u, kN = 0x802C1D44u, kA = 0x802C1D48u;
constexpr stretch_constants kStretchConsts = {0x802C1D4Cu, 0x802C1D50u, 0x802C1D54u, 0x802C1D58u};
// A turn of 56.25 degrees about the second axis.
constexpr s16 kTurn[9] = {0x238E, 0, 0x3536, 0, 0x4000, 0, -0x3536, 0, 0x238E};

// The split of the range between the steps is an estimate: the frame 2, the
// links, flags and id block 27, the search's words, the answer's test 4, the
// point 31, its factor 29 and the factor's floor 2, the copies 27, the model's
// tests 6, the base turn, centroid and offsets 154, the length 18, the
// stretch, the draw's stack arguments 13 and its call 6 (its
// jal pair and four argument moves), the return 5. The
// routine's own steps hold their share of the 152 words of the range no step
// names, in proportion to their words (the answer 2, the point 17, the
// factor 16, the floor 1, the copies 15, the turn, centroid and offsets 84,
// the length 10, the arguments 7), so that a path that leaves a step out
// leaves its share out with it.
constexpr int kRange = 486, kReturn = 5;
constexpr int kAnswer = 4, kPoint = 31, kFactor = 29, kFloor = 2, kCopies = 27;
constexpr int kTurnAndOffsets = 154, kLength = 18, kDrawArgs = 13, kDrawCall = 6;
constexpr int kDrawn = kTurnAndOffsets + kLength + kStretchWords + kDrawArgs + kDrawCall;  // after the model's tests

}  // namespace

GUEST_ROUTINE(800F4458, 800F4BEC) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(kFrame, 144);
  const u32 sp = fr.sp();
  g::charge(2);
  const auto leave = [&] {
    fr.pop();
    g::charge(3);
    g::ret();
  };

  u32 owner, parent;
  switch (take_record(rec, owner, parent)) {
    case TAKE_LEFT_ALONE:
      gx::skips(kRange - 2 - kReturn);  // everything but the frame
      return leave();
    case TAKE_RELEASED:
      gx::skips(kRange - 2 - 24 - kReturn);  // everything after the flags
      return leave();
    case TAKE_NO_IDS:
      gx::skips(kRange - 2 - 27 - kReturn);  // everything after the id block's test
      return leave();
    case TAKE_TAKEN:
      break;
  }

  const s32 i = find_by_id(g::rds16(g::rd32(rec + STRETCHED_IDS) + IDB_FIRST), g::rds16(rec + object_pool::REC_INDEX));
  g::charge(kAnswer);
  const int searched = 2 + 27 + find_by_id_words() + kAnswer;
  if (!object_pool::in_pool(i)) {
    gx::skips(kRange - searched - kReturn);  // the point, its factor and the draw
    return leave();
  }

  g::wr32(kPoint1, u32(kMarkX));
  g::wr32(kPoint1 + 4, g::rd32(g::rd32(rec + STRETCHED_IDS) + IDB_Y));
  g::wr32(kPoint1 + 8, u32(kPointZ));
  const s32 e = s32(g::rd32(object_pool::record(i) + PART_POS) - u32(kMarkX));
  s32 f3 = kUnitScale;
  g::charge(kPoint);
  if (e > 0) {
    f3 = s32(u32(kUnitScale) - 8u * u32(e));
    g::charge(kFactor);
    gx::step_if(f3 <= 0, kFloor);  // the factor's floor
    if (f3 <= 0) f3 = 0;
    const fs v = fs::cvt(f3);
    const fs vm = v * g::rdf(kM);
    const fs vn = vm / g::rdf(kN);
    g::wr32(kPoint1, u32(fs::trunc(vn + g::rdf(kA))));
  } else {
    gx::skips(kFactor + kFloor);  // the factor and the point's x
  }
  for (u32 k = 0; k < 3; ++k) {
    const u32 w = g::rd32(kPoint1 + 4 * k);
    g::wr32(kPoint2 + 4 * k, w);
    g::wr32(kPoint3 + 4 * k, w);
  }
  g::charge(kCopies);

  s32 model;
  switch (drawn_model(rec, owner, model)) {
    case MODEL_LOW:
      gx::skips(3 + kDrawn);  // the owner's flag and the draw
      return leave();
    case MODEL_HIDDEN:
      gx::skips(kDrawn);  // the draw
      return leave();
    case MODEL_DRAWN:
      break;
  }

  for (u32 k = 0; k < 9; ++k) g::wr16(sp + kBase + 2 * k, u16(kTurn[k]));
  s32 gc[3];
  u32 q = 0;
  for (u32 k = 0; k < 3; ++k) {
    const u32 sum = g::rd32(kPoint1 + 4 * k) + g::rd32(kPoint2 + 4 * k) + g::rd32(kPoint3 + 4 * k);
    gc[k] = div3(s32(sum));
    g::wr32(sp + kCentroid + 4 * k, u32(gc[k]));
  }
  for (u32 k = 0; k < 3; ++k) {
    const u32 d = g::rd32(kPoint1 + 4 * k) - u32(gc[k]);
    g::wr32(sp + kOffset + 4 * k, d);
    q += d * d;
  }
  gx::host_multiplies(3);  // the three squares
  g::charge(kTurnAndOffsets + 3 * 3);
  const u32 drawn = drawn_matrix(kStretchConsts, fs::cvt(s32(q)), sp + kOffset, sp + kBase, sp + kStretch, kLength);

  g::wr32(sp + 16, u32(kUnitScale));
  g::wr32(sp + 20, u32(f3));
  g::wr32(sp + 24, 0);
  g::charge(kDrawArgs);  // the fifth to seventh arguments
  // The draw's call stands where the estimate lays it: after every step's
  // words, its jal pair followed by the leave (its jr ra and delay slot the
  // range's last two words).
  if (!gx::call4(kScaledDraw, 0x800F4BECu + 4 - 4 * (2 + kReturn), u32(model), sp + kCentroid, drawn, kDrawWord))
    return;
  leave();
}
