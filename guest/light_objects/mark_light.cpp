// The mark-tracking light object: a line of marks every 51,200 units along
// the position word T; the light of this cabinet's player record is turned
// toward the nearest mark and its colour brightened the closer T stands to
// it, with an overshoot blend beyond the first and the last mark.
#include "guest/light_objects/light_objects.h"

using namespace light_objects;

namespace {

// The handler's update: its counts less the reloads before the return (4),
// which every path runs after its last call.
constexpr update_costs kHandlerUpdate = {10, 3, 3, 11, 21 - 4, 0x800A9C70u};

// The light computation's steps, as their counts give them; the words that
// the counts leave open are estimates: of the 269, the base path holds 215
// once (its series pass of 8 once), the clamps at the marks 9 and 8, each
// conversion's bound side 6 against its plain side's 3, the blend 19 against
// the copy's 3, and the limit, the negations and the clamps 1 each.
constexpr int kPlainSide = 3, kBoundSide = kPlainSide + 3, kCopy = 3, kBlend = kCopy + 16, kSeriesPass = 8;
constexpr int kLastClamp = 9, kFirstClamp = 8;
// The two arctangent calls and the multiplies stand where they are given,
// and the estimates of the steps before, between and after them fill the
// words there: the frame and the nearest mark 32, 12 of them before its
// multiply (and the multiply's 3 cycles); the direction with the first
// call's arguments 12; the heading's conversion (its two sides apart), the
// horizontal length and the second call's arguments 23. After the second
// call, up to the turning's multiply: the elevation 15 with its
// conversion's two sides, the weight 12, the series 5 and its pass, the
// weight's scaling 19 and its two clamps, the turning's first 8 words and
// its elevation difference's sign (the elevation, the weight and the
// scaling hold, in proportion to their first estimates 11, 9 and 14, the 12
// words there no step names). From the turning's multiply to the colour's
// first: the turning's other 18 (12 to its heading difference's sign) and
// that sign, the light angle's test 5 with its two ways and the limit, and
// the first colour byte's 6 words before its multiply. From there each
// colour byte runs from its first multiply to the next byte's, the last with
// the restores.
constexpr u32 kEntry = 0x800A97F4u, kLast = 0x800A9C24u;
constexpr u32 kFirstArctan = 0x800A98E8u, kSecondArctan = 0x800A9970u;
constexpr u32 kMarkMultiply = 0x800A9824u, kTurnMultiply = 0x800A9AB4u;
constexpr u32 kColourMultiply[3] = {0x800A9B88u, 0x800A9BC0u, 0x800A9BECu};
constexpr int kMarkWords = 32, kMarkLead = 12, kDirectionWords = 12, kHeadingWords = 23, kElevationWords = 15;
constexpr int kWeightWords = 12, kSeriesSetUp = 5, kScalingWords = 19, kTurnWords = 26, kTurnLead = 8;
constexpr int kTurnToHeading = 12, kAngleTestWords = 5, kColourLead = 6;
static_assert(kMarkLead == gx::words(kEntry, kMarkMultiply - 4));
static_assert(kMarkWords + kLastClamp + kFirstClamp + kDirectionWords == gx::words(kEntry, kFirstArctan - 4));
static_assert(kHeadingWords + kPlainSide + kBoundSide == gx::words(kFirstArctan + 8, kSecondArctan - 4));
static_assert(kElevationWords + kPlainSide + kBoundSide + kWeightWords + kSeriesSetUp + kSeriesPass + kScalingWords +
                  2 + kTurnLead + 1 ==
              gx::words(kSecondArctan + 8, kTurnMultiply - 4));
static_assert(kTurnWords - kTurnLead + 1 + kAngleTestWords + kCopy + kBlend + 1 + kColourLead ==
              gx::words(kTurnMultiply, kColourMultiply[0] - 4));
// The words from each colour byte's first multiply to the next byte's; the
// last byte's with the restores, less the return's pair that our caller's
// call charges.
constexpr int kColourByte[3] = {gx::words(kColourMultiply[0], kColourMultiply[1] - 4),
                                gx::words(kColourMultiply[1], kColourMultiply[2] - 4),
                                gx::words(kColourMultiply[2], kLast) - 2};

g::fs lit(u32 a) { return g::rdf(a); }

// Byte `i` of the light colour, at `at`, pulled toward `target` by the
// weight (0..6144): v + I x (target - v) / 6144, the quotient toward zero.
// Its words from its first multiply on, and the two multiplies' 3 cycles
// each, are charged here.
void brighten(int i, u32 at, s32 weight, s32 target) {
  g::pc(kColourMultiply[i]);
  const u32 v = g::rd8(at);
  const s32 p = weight * (target - s32(v));
  gx::host_multiplies(1);  // the 32-bit multiply
  g::mult(u32(p), 0x2AAAAAABu);
  const s32 q = (s32(g::hi()) >> 10) - (p >> 31);
  g::wr8(at, u8(v + u32(q)));
  g::charge(kColourByte[i] + 2 * 3);
}

}  // namespace

// The light of block a0 from the position T and the light object a1.
GUEST_ROUTINE(800A97F4, 800A9C24) {
  gx::frame fr(0x40, 0x30);
  fr.keep(g::S1, 0x2C);
  fr.keep(g::S0, 0x28);
  g::wr32(fr.sp() + 0x38, g::f(20).bits);
  const u32 sp = fr.sp(), b = g::r(g::A0), rec = g::r(g::A1);
  const g::fs zero = g::fs::of_bits(0);

  // The nearest mark, held within the first and the last; beyond them the
  // overshoot factor g.
  const s32 t = g::rds32(kMoverPosition);
  g::fs over = zero;
  const u32 x = u32(t) + 25600u;
  g::charge(kMarkLead);
  g::pc(kMarkMultiply);
  g::mult(x, 0x51EB851Fu);
  s32 m = s32(51200u * u32((s32(g::hi()) >> 14) - (s32(x) >> 31)));
  g::charge(kMarkWords - kMarkLead + 3);  // and the multiply's 3 cycles
  if (m > 767999) {
    over = g::fs::cvt(s32(u32(t) - 742400u)) / lit(kPastLastDivisor);
    m = 716800;
    g::charge(kLastClamp);
  } else {
    gx::skips(kLastClamp);  // the clamp at the last mark
  }
  if (m < 51200) {
    over = g::fs::cvt(s32(25600u - u32(t))) / lit(kBeforeFirstDivisor);
    m = 51200;
    g::charge(kFirstClamp);
  } else {
    gx::skips(kFirstClamp);  // the clamp at the first mark
  }

  // The direction and its heading.
  g::wrf(sp + 0x10, lit(kDirX));
  g::wrf(sp + 0x14, g::fs::cvt(s32((u32(t) - u32(m)) << 8) >> 8));
  g::wrf(sp + 0x18, lit(kDirZ));
  g::f(12, -g::rdf(sp + 0x10));
  g::f(14, -g::rdf(sp + 0x18));
  g::charge(kDirectionWords);
  if (!g::call(kArctan, kFirstArctan)) return;
  g::pc(kFirstArctan + 8);
  bool bound = false;
  const u16 heading = u16(to_unsigned((g::f(0) * lit(kHeadingK1)) / lit(kHeadingK2), lit(kHeadingBound), &bound));
  g::wr16(sp + 0x22, heading);
  const g::fs dx = g::rdf(sp + 0x10), dz = g::rdf(sp + 0x18);
  const g::fs t0 = dx * dx;
  const g::fs q = t0 + dz * dz;
  const bool q_negative = g::lt(q, zero);
  const g::fs len = q_negative ? zero : g::fs::sqrt(q);
  g::f(12, g::rdf(sp + 0x14));
  g::f(14, len);
  g::charge(kHeadingWords + (bound ? kBoundSide : kPlainSide) - (q_negative ? 1 : 0));
  gx::skips(bound ? kPlainSide : kBoundSide);  // the conversion's other side
  if (q_negative) gx::skips(1);                // the square root
  if (!g::call(kArctan, kSecondArctan)) return;

  // The elevation, a quarter turn up.
  g::pc(kSecondArctan + 8);
  const u16 elevation =
      u16(to_unsigned((g::f(0) * lit(kElevationK1)) / lit(kElevationK2), lit(kElevationBound), &bound) + 0x4000u);
  g::wr16(sp + 0x20, elevation);
  g::wr16(sp + 0x24, 0);
  g::charge(kElevationWords + (bound ? kBoundSide : kPlainSide));
  gx::skips(bound ? kPlainSide : kBoundSide);  // the conversion's other side

  // The brightening weight: exp(-|u|) summed to its sixth power, scaled.
  const g::fs u = g::rdf(sp + 0x14) / lit(kBrightDivisor);
  g::wrf(sp + 0x14, u);
  const bool u_negative = g::lt(u, zero);
  const g::fs w = u_negative ? u : -u;
  g::charge(kWeightWords - (u_negative ? 1 : 0));
  if (u_negative) gx::skips(1);  // the negation
  g::fs s = zero;
  if (!g::lt(w, lit(kBrightCutOff))) {
    s = lit(kSeriesFactor);
    g::fs term = s;
    g::charge(kSeriesSetUp);
    for (s32 k = 1; k <= 6; ++k) {
      const g::fs t1 = term * w;
      term = t1 / g::fs::cvt(k);
      s = s + term;
      gx::pass_end(k < 6, 8, kSeriesPass);
    }
  } else {
    gx::skips(kSeriesSetUp + kSeriesPass);  // the series
  }
  s = s * lit(kSumFactor);
  s32 weight = s16(u16(u32(g::fs::trunc(s)) - 512u));
  g::charge(kScalingWords);
  if (weight > 6144) {
    weight = 6144;
    g::charge(1);
  } else {
    gx::skips(1);  // the upper clamp
  }
  if (weight < 0) {
    weight = 0;
    g::charge(1);
  } else {
    gx::skips(1);  // the lower clamp
  }

  // The object's angles turn a step toward the elevation and the heading.
  if (g::rds16(kPause) != 0) {
    gx::skips(kTurnWords + 1 + 1);  // the turning and its two differences' signs
  } else {
    const u32 tx = g::rd16(rec + LIGHT_TURN_X);
    s32 d = s16(u16(u32(elevation) - tx));
    g::charge(kTurnLead);
    if (d < 0) {
      d = -d;
      g::charge(1);
    } else {
      gx::skips(1);  // the negation
    }
    d = s16(u16(u32(d)));
    g::pc(kTurnMultiply);
    g::mult(u32(d), 0x66666667u);
    g::wr16(rec + LIGHT_TURN_X, u16(tx + u32((s32(g::hi()) >> 3) - (d >> 31))));
    const s32 ty = g::rds16(rec + LIGHT_TURN_Y);
    s32 h = s32(s16(heading)) - ty;
    g::charge(kTurnToHeading + 3);  // and the multiply's 3 cycles
    if (h < 0) {
      h += 3;
      g::charge(1);
    } else {
      gx::skips(1);  // the raise of a negative difference
    }
    g::wr16(rec + LIGHT_TURN_Y, u16(u32(ty) + u32(h >> 2)));
    g::charge(kTurnWords - kTurnLead - kTurnToHeading);
  }

  // The light angle: the object's, or blended from the block's own beyond
  // the marks.
  g::charge(kAngleTestWords);
  if (g::eq(over, zero)) {
    g::wr16(b + 4, g::rd16(rec + LIGHT_TURN_X));
    g::charge(kCopy);
    gx::skips(kBlend + 1);  // the blend and its limit
  } else {
    g::charge(kBlend);
    gx::skips(kCopy);  // the copy
    if (g::lt(lit(kOvershootLimit), over)) {
      over = lit(kOvershootLimit);
      g::charge(1);
    } else {
      gx::skips(1);  // the limit
    }
    const s32 own = g::rds16(rec + LIGHT_TURN_X);
    const g::fs t2 = g::fs::cvt(g::rds16(b + 4) - own) * over;
    const g::fs blended = t2 + g::fs::cvt(own);
    g::wr16(b + 4, u16(u32(g::fs::trunc(blended))));
  }

  // The colour pulled toward red 0xD0, green and blue 0xFF.
  g::charge(kColourLead);
  brighten(0, b + 8, weight, 0xD0);
  brighten(1, b + 9, weight, 0xFF);
  brighten(2, b + 10, weight, 0xFF);
  fr.restore(g::S1, 0x2C);
  fr.restore(g::S0, 0x28);
  g::f(20, g::fs::of_bits(g::rd32(fr.sp() + 0x38)));
  fr.pop();
  g::ret();
}

// The handler: update and end test, then this cabinet's light block takes
// the object's colour and the mark light.
GUEST_ROUTINE(800A9C28, 800A9D18) {
  gx::frame fr(0x20, 0x18);
  fr.keep(g::S1, 0x14);
  fr.keep(g::S0, 0x10);
  const auto leave = [&fr] {
    fr.restore(g::S1, 0x14);
    fr.restore(g::S0, 0x10);
    g::charge(4);  // the reloads
    fr.pop();
    g::ret();
  };
  const u32 rec = g::r(g::A0);
  const update_result u = update_and_end_test(rec, kHandlerUpdate);
  if (u == UPDATE_UNWOUND) return;
  // The counts the description gives (57 on, 41 ended, 38 paused, of 61)
  // leave out: the release mark and its way to the return, 4 words; the
  // light block's steps, 20; and while paused the update with the end test.
  if (u == UPDATE_ENDED) {
    gx::skips(20);  // the light block's colour and the mark light
    return leave();
  }
  gx::skips(4);  // the release mark
  if (u == UPDATE_PAUSED) {
    const update_costs& c = kHandlerUpdate;
    gx::skips(c.skip_test + c.want_test + 2 + c.goes_on);  // the update and the end test
  }
  const u32 p = local_record();
  copy_colour(rec, p + PR_LIGHT_RGB);
  g::r(g::A0, p + PR_LIGHT1);
  g::r(g::A1, rec);
  g::charge(24 - 4);  // the light block's steps, the reloads charged after the call
  if (!g::call(kMarkLight, 0x800A9CFCu)) return;
  leave();
}
