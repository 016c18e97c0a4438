// Throws a projectile from a parent object on an arc that rises by the
// parent's lift height and comes down on its target point: a kind-12 record
// run by the thrown-projectile handler, with its target player, frame limits,
// upward and horizontal speeds and heading; a throw whose arc cannot be
// formed releases the record again at once.
#include "guest/shots/shots.h"

using namespace shots;

namespace {

constexpr u32 kTargetTable = 0x8011B678u;
constexpr u32 kLiftFactor = 0x802C0E24u, kDescentDiv = 0x802C0E28u, kRiseFactor = 0x802C0E2Cu;
constexpr u32 kLeastTime = 0x802C0E30u, kTimeFactor = 0x802C0E34u;
constexpr u32 kHeadMul = 0x802C0E38u, kHeadDiv = 0x802C0E3Cu, kHeadTop = 0x802C0E40u, kSpin = 0x802C0E44u;
constexpr u32 kKind12Routine = 0x80080F08u, kKind12Data = 0x802C2F00u;
constexpr s16 kNoLimit = -100;

// Target-code blocks of the routine.
enum : u32 {
  BLK_BOTH = 0x80079744u,
  BLK_P0 = 0x8007974Cu,
  BLK_P1 = 0x80079754u,
  BLK_P0_DRIFT = 0x8007975Cu,
  BLK_P1_DRIFT = 0x80079770u,
  BLK_NONE = 0x80079788u,
};

}  // namespace

// a0 = the parent's record, a1 = the model number.
GUEST_ROUTINE(80079668, 800799CC) {
  const u32 par = g::r(g::A0);
  const u16 model = u16(g::r(g::A1));
  gx::frame fr(40, 36);
  fr.keep(g::S2, 32);
  fr.keep(g::S1, 28);
  fr.keep(g::S0, 24);
  // The split between the steps is an estimate where the description gives
  // no addresses: the frame 7 words, the allocation 4, the record's set-up
  // 24, the target code's test 4 and table 5, the blocks 19 (by their
  // addresses), the target and positions 14, the limits 14, the lift 8, the
  // descent 12, the flight time 8, the speeds 24, the arctangent's pair 2,
  // the heading and rates 20, the release 4, the end 7. The 42 words that
  // no step of the description places are shared out over the steps by
  // their estimates: 11 before the blocks, so that those steps end at block
  // A's address (the frame 2, the set-up 7, the test 1, the table 1), and 31
  // after them (the target and positions 4, the limits 4, the lift 2, the
  // descent 4, the flight time 2, the speeds 7, the heading and rates 5, the
  // release 2, the end 1). The allocation's and the arctangent's sites are
  // where these words lay them.
  constexpr int kBlocks = gx::words(BLK_BOTH, BLK_NONE - 4) + 2, kSpeeds = 24 + 7 + 2 + 20 + 5;
  constexpr int kSetUp = 24 + 7, kTest = 4 + 1, kTable = 5 + 1, kPositions = 14 + 4, kLimits = 14 + 4;
  constexpr int kLift = 8 + 2, kDescent = 12 + 4, kTime = 8 + 2, kRelease = 4 + 2, kEnd = 5 + 1;
  g::charge(7 + 2);
  auto done = [&] {
    fr.restore(g::S2, 32);
    fr.restore(g::S1, 28);
    fr.restore(g::S0, 24);
    g::charge(kEnd);
    fr.pop();
    g::ret();
  };
  s32 ix;
  if (!allocate(0x8007968Cu, &ix)) return;
  if (ix < 0) {
    gx::skips(kSetUp + kTest + kTable + kBlocks + kPositions + kLimits + kLift + kDescent + kTime + kSpeeds +
              kRelease);  // the throw
    return done();
  }
  const u32 p = pool_record(ix);
  auto release = [&] {
    g::wr16(p + object_pool::REC_FLAGS, u16(g::rd16(p + object_pool::REC_FLAGS) | kFlagRelease));
    g::charge(kRelease);
    done();
  };
  g::wr16(p + object_pool::REC_INDEX, u16(ix));
  g::wr16(p + object_pool::REC_FLAGS, 0x4002);
  g::wr16(p + object_pool::REC_KIND, 12);
  for (u32 k = 0; k < 4; ++k) g::wr16(p + object_pool::REC_WORK + 2 * k, 0);
  g::wr32(p + object_pool::REC_HANDLER, kBallistic);
  g::wr16(p + FLIGHT_MODEL, model);
  g::wr32(p + FLIGHT_OWNER, g::rd32(par + PART_ORDER_TAG));
  g::wr32(p + 28, kKind12Routine);
  g::wr32(p + 32, kKind12Data);
  g::wr32(p + FLIGHT_STATE, 0);
  g::wr16(p + FLIGHT_ACTION, 0);
  g::wr32(p + FLIGHT_ARRIVAL, 0);
  g::wr32(p + FLIGHT_DRIFT, kStillDrift);
  g::charge(kSetUp);
  // The target code chooses the target player and, for some codes, a drift.
  const u32 t = u32(g::rds32(par + PART_ORDER_CODE) - 2);
  u32 block = BLK_NONE;
  g::charge(kTest);
  if (t < 9) {
    block = g::rd32(kTargetTable + 4 * t);
    g::charge(kTable);
  } else {
    gx::skips(kTable);  // the table's jump
  }
  // Each block's words from its address to the next; block F two words.
  gx::skips(kBlocks - (block == BLK_P0_DRIFT   ? gx::words(BLK_P0_DRIFT, BLK_P1_DRIFT - 4)
                       : block == BLK_P1_DRIFT ? gx::words(BLK_P1_DRIFT, BLK_NONE - 4)
                                               : 2));  // the other blocks
  s32 sel;
  switch (block) {
    case BLK_BOTH:
      sel = 2;
      break;
    case BLK_P0:
      sel = 0;
      break;
    case BLK_P1:
      sel = 1;
      break;
    // The blocks lie one after another: A, B and C two words each (charged
    // with step 5's), the drift blocks D five and E six.
    case BLK_P0_DRIFT:
      sel = 0;
      g::wr32(p + FLIGHT_DRIFT, kRecords + PR_OFFSET_STEP);
      g::charge(gx::words(BLK_P0_DRIFT, BLK_P1_DRIFT - 4) - 2);
      break;
    case BLK_P1_DRIFT:
      sel = 1;
      g::wr32(p + FLIGHT_DRIFT, kRecord1 + PR_OFFSET_STEP);
      g::charge(gx::words(BLK_P1_DRIFT, BLK_NONE - 4) - 2);
      break;
    case BLK_NONE:
      sel = -1;
      break;
    default:
      g::jump(block);
      return;
  }
  g::wr32(p + FLIGHT_TARGET, u32(sel));
  for (u32 k = 0; k < 3; ++k) g::wr32(p + FLIGHT_POS + 4 * k, g::rd32(par + PART_POS + 4 * k));
  for (u32 k = 0; k < 3; ++k) g::wr32(p + FLIGHT_ARRIVAL_BLOCK + 4 * k, g::rd32(par + PART_ORDER_POINT + 4 * k));
  g::wr16(p + FLIGHT_FRAMES, 0);
  g::charge(kPositions + 2);  // with the chosen block's two words
  // Frame limits: none is -100; the second defaults to the first.
  const s16 l1 = g::rds16(par + PART_ORDER_CODE_A);
  g::wr16(p + FLIGHT_MODEL_FRAMES, u16(l1 != 0 ? l1 : kNoLimit));
  const s16 l2 = g::rds16(par + PART_ORDER_CODE_B);
  if (l2 != 0) {
    g::wr16(p + FLIGHT_MODEL_FRAME, u16(l2));
  } else {
    const s16 first = g::rds16(p + FLIGHT_MODEL_FRAMES);
    g::wr16(p + FLIGHT_MODEL_FRAME, u16(first >= 0 ? first : kNoLimit));
  }
  g::charge(kLimits);
  // Upward speed from the lift height.
  g::wr32(p + FLIGHT_VEL + 4, 0);
  const fs lift = fs::cvt(g::rds32(par + PART_ORDER_PARAM)) * g::rdf(kLiftFactor);
  const fs up0 = g::rdf(p + FLIGHT_VEL + 4);
  g::charge(kLift);
  if (g::lt(lift, up0)) {
    gx::skips(kDescent + kTime + kSpeeds);  // the descent, the flight time and the speeds
    return release();
  }
  if (g::lt(up0, lift)) g::wrf(p + FLIGHT_VEL + 4, fs::sqrt(lift));
  // Descent from the top of the arc to the target's height.
  const u32 d = (g::rd32(p + FLIGHT_POS + 4) + g::rd32(par + PART_ORDER_PARAM) - g::rd32(p + FLIGHT_ARRIVAL_BLOCK + 4))
                << 1;
  const fs fall = fs::cvt(s32(d)) / g::rdf(kDescentDiv);
  g::charge(kDescent);
  if (g::lt(fall, fs::of_bits(0))) {
    gx::skips(kTime + kSpeeds);  // the flight time and the speeds
    return release();
  }
  const fs down = fs::sqrt(fall);
  fs time = (g::rdf(p + FLIGHT_VEL + 4) * g::rdf(kRiseFactor)) + down;
  g::charge(kTime);
  if (g::le(time, g::rdf(kLeastTime))) {
    gx::skips(kSpeeds);  // the speeds
    return release();
  }
  time = time * g::rdf(kTimeFactor);
  // Horizontal speeds over the flight time, and the heading.
  g::wrf(p + FLIGHT_VEL, fs::cvt(s32((g::rd32(p + FLIGHT_ARRIVAL_BLOCK) - g::rd32(p + FLIGHT_POS)) << 8)));
  g::wrf(p + FLIGHT_VEL + 8, fs::cvt(s32((g::rd32(p + FLIGHT_ARRIVAL_BLOCK + 8) - g::rd32(p + FLIGHT_POS + 8)) << 8)));
  g::wrf(p + FLIGHT_VEL, g::rdf(p + FLIGHT_VEL) / time);
  g::wrf(p + FLIGHT_VEL + 8, g::rdf(p + FLIGHT_VEL + 8) / time);
  g::wr16(p + FLIGHT_ANGLES, 0);
  g::f(12, g::rdf(p + FLIGHT_VEL));
  g::f(14, g::rdf(p + FLIGHT_VEL + 8));
  g::charge(24 + 7);
  if (!g::call(kArctan, 0x8007992Cu)) return;
  const fs h = (g::f(0) * g::rdf(kHeadMul)) / g::rdf(kHeadDiv);
  g::wr16(p + FLIGHT_HEADING, u16(to_unsigned(h, g::rdf(kHeadTop))));
  g::wr16(p + FLIGHT_SPIN, 0);
  g::wrf(p + FLIGHT_RATES, g::rdf(kSpin));
  g::wr32(p + FLIGHT_RATES + 4, 0);
  g::wr32(p + FLIGHT_RATES + 8, 0);
  g::charge(20 + 5);
  gx::skips(kRelease);  // the release
  done();
}
