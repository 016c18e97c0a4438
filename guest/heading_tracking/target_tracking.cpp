// An object turned toward its target: a record named by id or a player picked
// by the target flags, seen in the object's own frame; the heading (and in
// the elevation mode the pitch) drives the turn rates. Without a target the
// heading follows the change of the reference heading the caller hands in.
#include "guest/heading_tracking/heading_tracking.h"
#include "guest/object_pool/player_selection.h"
#include "guest/pose_maths/pose_maths.h"

using namespace heading_tracking;

namespace {

// Frame of 112 bytes: s0-s4 at +88..+104, ra at +108.
constexpr int kSaved[] = {g::S0, g::S1, g::S2, g::S3, g::S4};

// Only the range is given: the split of its 393 words between the steps is
// an estimate, and the 94 words that the steps' own words leave are charged
// with the local offset's.

// Whether the player record `n` answers the mask: its status test four,
// then the mark bit's test three only where the status has a bit of the
// mask, and the choice's store one.
constexpr int kStatusTest = 4, kMarkTest = 3, kMarkSet = 1, kPlayer = kStatusTest + kMarkTest + kMarkSet;
bool player_answers(u32 n, u32 mask) {
  const u32 f = g::rd32(player_record::record(n) + player_record::PR_FLAGS);
  g::charge(kStatusTest);
  if ((f & mask) == 0) {
    gx::skips(kMarkTest + kMarkSet);  // the mark's test and the choice's store
    return false;
  }
  g::charge(kMarkTest);
  if ((f & player_record::kPlayerBit) == 0) {
    gx::skips(kMarkSet);  // the choice's store
    return false;
  }
  g::charge(kMarkSet);
  return true;
}

// The unsigned conversion, each side charging its own words: the split
// side five, the plain side three.
constexpr int kSplitSide = 5, kPlainSide = 3, kConvert = kSplitSide + kPlainSide;
s32 unsigned_convert(fs x, fs split) {
  return s32(pose_maths::unsigned_word(x, split, {.split_charge = kSplitSide, .plain_charge = kPlainSide}));
}

// The routine's steps in their order, each step's words named with it, and
// the calls' sites that follow from them (each call's argument move before
// its jal). A call with one argument is its move and the jal pair. The
// entry: the frame, the saves and the arguments' copies 12, the hold's test
// four; the leave: the last heading's store, the reloads and the frame's
// release nine, then the return's pair.
constexpr int kMove = 1, kPair = 2, kCall = kMove + kPair;
constexpr int kEntry = 12, kHoldTest = 4, kLeave = 9;
// The reference: its lookup's call, the choice four; the target id's test
// three.
constexpr int kReferenceChoice = 4, kReference = kCall + kReferenceChoice, kTargetTest = 3;
constexpr u32 kReferenceLookup = 0x800FE2B8u + 4 * (kEntry + kHoldTest + kMove);

// The target by id: its lookup's call, the lookup's test three, the point's
// copy six. False while an unwind passes.
constexpr int kFound = 6, kByIdTest = 3, kById = kCall + kByIdTest + kFound;
constexpr u32 kTargetLookup = kReferenceLookup + 4 * (kPair + kReferenceChoice + kTargetTest + kMove);
bool target_by_id(s16 target_id, s32 t[3], bool* target) {
  if (!gx::call1(kFindBody, kTargetLookup, u32(s32(target_id)))) return false;
  g::charge(kByIdTest);
  if (g::rs(g::V0) != -1) {
    const u32 found = g::r(g::V0) - 24;
    for (u32 j = 0; j < 3; ++j) t[j] = g::rds32(found + OBJ_WORLD_POS + 4 * j);
    *target = true;
    g::charge(kFound);
  } else {
    gx::skips(kFound);  // the target point's copy
  }
  return true;
}

// The target by the flags: their test four, each selection bit's test and
// set two each, the two players' tests and their answer's test two, the
// choice two, the chosen record's address two (the other's two left out)
// and its point's copy six. Whether a player was chosen.
constexpr int kBitTest = 2, kBitSet = 2, kMask = 2 * (kBitTest + kBitSet);
constexpr int kAnswerTest = 2, kChoice = 2, kAddress = 2, kCopy = 6, kChosen = kChoice + 2 * kAddress + kCopy;
constexpr int kFlagsTest = 4, kByFlags = kFlagsTest + kMask + 2 * kPlayer + kAnswerTest + kChosen;
bool target_by_flags(u32 ref, s32 t[3]) {
  const u32 f = g::rd16(ref + OBJ_DRAW_FLAGS);
  g::charge(kFlagsTest);
  if ((f & DRAWF_AIMING) == 0) {
    gx::skips(kByFlags - kFlagsTest);  // the players' tests
    return false;
  }
  // Either selected player will do; the second when both answer.
  const u32 mask = object_pool::selection_mask(f);
  g::charge(2 * kBitTest);
  const int set = ((f & DRAWF_TARGET_1) ? 1 : 0) + ((f & DRAWF_TARGET_2) ? 1 : 0);
  g::charge(set * kBitSet);
  gx::skips((2 - set) * kBitSet);  // the bits the flags leave clear
  u32 s = player_answers(0, mask) ? 1u : 0u;
  if (player_answers(1, mask)) s |= 2u;
  g::charge(kAnswerTest);
  if (s == 0) {
    gx::skips(kChosen);  // the chosen record's point
    return false;
  }
  const u32 p = player_record::record((s & 2) ? 1 : 0);
  g::charge(kChoice + kAddress);
  gx::skips(kAddress);  // the other record's address
  for (u32 j = 0; j < 3; ++j) t[j] = g::rds32(p + player_record::PR_POS + 4 * j);
  g::charge(kCopy);
  return true;
}

// No target: the rate's store four, the parent's turn seven.
constexpr int kRateStore = 4, kParent = 7, kNoTarget = kRateStore + kParent;
void no_target(u32 rec, u32 heading) {
  g::wr32(rec + PLACED_Y_RATE, 0);
  g::charge(kRateStore);
  if (object_pool::in_pool(g::rds16(rec + OBJ_PARENT_INDEX))) {  // an index past the pool is no parent
    g::wr16(rec + OBJ_LOCAL_ANGLE_Y,
            u16(heading - g::rd16(rec + PLACED_LAST_HEADING) + g::rd16(rec + OBJ_LOCAL_ANGLE_Y)));
    g::charge(kParent);
  } else {
    gx::skips(kParent);  // the parent's turn
  }
}

// The target in the record's own frame: 16 words for each of its three
// elements, the rest of 60 and the 94 left over.
constexpr int kOffsetElement = 16, kOffset = 60 + 94;
void local_offset(u32 rec, const s32 t[3], s32 l[3]) {
  const fs dx = fs::cvt(s32(g::rd32(rec + OBJ_WORLD_POS) - u32(t[0])));
  const fs dy = fs::cvt(s32(g::rd32(rec + OBJ_WORLD_POS + 4) - u32(t[1])));
  const fs dz = fs::cvt(s32(g::rd32(rec + OBJ_WORLD_POS + 8) - u32(t[2])));
  for (u32 i = 0; i < 3; ++i) {
    const fs k = g::rdf(kMatrixScale);
    const fs m0 = fs::cvt(g::rds16(rec + OBJ_WORLD_MATRIX + 6 * i)) * k;
    const fs m1 = fs::cvt(g::rds16(rec + OBJ_WORLD_MATRIX + 6 * i + 2)) * k;
    const fs m2 = fs::cvt(g::rds16(rec + OBJ_WORLD_MATRIX + 6 * i + 4)) * k;
    const fs a = m0 * dx;
    const fs b = a + m1 * dy;
    l[i] = fs::trunc(b + m2 * dz);
    g::charge(kOffsetElement);
  }
  g::charge(kOffset - 3 * kOffsetElement);
}

// The heading: the arctangent's moves four and jal pair, its scaling six,
// the conversion. False while an unwind passes.
constexpr int kHeadingMoves = 4, kHeadingScale = 6, kHeading = kHeadingMoves + kPair + kHeadingScale + kConvert;
constexpr u32 kHeadingArctan =
    kTargetLookup + 4 * (kPair + kByIdTest + kFound + kByFlags + kNoTarget + kOffset + kHeadingMoves);
bool heading_of(const s32 l[3], u32* u) {
  g::f(12, fs::cvt(l[0]));
  g::f(14, fs::cvt(l[2]));
  g::charge(kHeadingMoves);
  if (!g::call(kArctan, kHeadingArctan)) return false;
  const fs h0 = g::f(0) * g::rdf(kHeadingMul);
  const fs h = h0 / g::rdf(kHeadingDiv);
  g::charge(kHeadingScale);
  *u = u32(unsigned_convert(h, g::rdf(kHeadingSplit))) & 0xFFFFu;
  return true;
}

// The mode's test two; the elevation: the arctangent's moves ten and jal
// pair, its scaling eight, the conversion, the damping and the push's test
// eight, the push eight, the rate and the angle 14. False while an unwind
// passes.
constexpr int kModeTest = 2;
constexpr int kElevationMoves = 10, kElevationScale = 8, kDamp = 8, kPush = 8, kPitch = 14;
constexpr int kElevation = kElevationMoves + kPair + kElevationScale + kConvert + kDamp + kPush + kPitch;
constexpr u32 kElevationArctan = kHeadingArctan + 4 * (kPair + kHeadingScale + kConvert + kModeTest + kElevationMoves);
bool elevation(u32 rec, const s32 l[3]) {
  const fs l0 = fs::cvt(l[0]);
  const fs l2 = fs::cvt(l[2]);
  const fs s0 = l0 * l0;
  const fs s = s0 + l2 * l2;
  g::f(12, -fs::cvt(l[1]));
  g::f(14, fs::sqrt(s));
  g::charge(kElevationMoves);
  if (!g::call(kArctan, kElevationArctan)) return false;
  const fs e0 = g::f(0) * g::rdf(kElevMul);
  const fs e = e0 / g::rdf(kElevDiv);
  g::charge(kElevationScale);
  const u32 p = u32(unsigned_convert(e, g::rdf(kElevSplit)));
  const fs r = g::rdf(rec + PLACED_X_RATE);
  const fs damp = r * g::rdf(kXDamp);
  g::charge(kDamp);
  if (((p - 513u) & 0xFFFFu) >= 511u) {
    const fs push = fs::cvt(s16(u16(p - 512u))) * g::rdf(kXGain);
    g::wrf(rec + PLACED_X_RATE, r + push);
    g::charge(kPush);
  } else {
    gx::skips(kPush);  // the push
  }
  const fs xr = g::rdf(rec + PLACED_X_RATE) - damp;
  g::wrf(rec + PLACED_X_RATE, xr);
  const s32 n = fs::trunc(fs::cvt(g::rds16(rec + OBJ_LOCAL_ANGLES)) + xr);
  g::wr16(rec + OBJ_LOCAL_ANGLES, (n & 0x8000) ? 0 : u16(n));
  g::charge(kPitch);
  return true;
}

// The heading's rate and angle: the mode's test two; the dead zone's
// damping and test six, its push six, the rate two; the drag's push 14, its
// band's tests three each, its two ways outside the band (the sign's test
// three, the difference and its jump, or the sum) and its division inside
// four; the rate's store and the angle ten.
constexpr int kRateMode = 2, kYDampTest = 6, kDeadZonePush = 6, kDeadZoneRate = 2;
constexpr int kDeadZone = kYDampTest + kDeadZonePush + kDeadZoneRate;
constexpr int kDragPush = 14, kBandTest = 3, kSignTest = 3, kDifference = 1 + 2, kSum = 1, kInside = 2 + 2;
constexpr int kOutside = kSignTest + kDifference + kSum, kDrag = kDragPush + 2 * kBandTest + kOutside + kInside;
constexpr int kAngle = 10, kRates = kRateMode + kDeadZone + kDrag + kAngle;
void heading_rate(u32 rec, u32 u, u32 mode) {
  const fs r = g::rdf(rec + PLACED_Y_RATE);
  const fs su = fs::cvt(s16(u16(u)));
  fs next;
  g::charge(kRateMode);
  if (mode != 0) {
    gx::skips(kDrag);  // the drag variant
    const fs damp = r * g::rdf(kYDamp);
    g::charge(kYDampTest);
    if (((u + 1791u) & 0xFFFFu) >= 3583u) {
      const fs push = su * g::rdf(kYGain);
      g::wrf(rec + PLACED_Y_RATE, r + push);
      g::charge(kDeadZonePush);
    } else {
      gx::skips(kDeadZonePush);  // the push
    }
    next = g::rdf(rec + PLACED_Y_RATE) - damp;
    g::charge(kDeadZoneRate);
  } else {
    gx::skips(kDeadZone);  // the dead-zone variant
    const fs rr = r * r;
    const fs drag = rr * g::rdf(kYDrag);
    const fs push = su * g::rdf(kYDragGain);
    const fs r1 = r + push;
    g::wrf(rec + PLACED_Y_RATE, r1);
    g::charge(kDragPush);
    g::charge(kBandTest);
    bool outside = g::lt(g::rdf(kDragHigh), drag);
    if (outside) {
      gx::skips(kBandTest);  // the lower bound's test
    } else {
      g::charge(kBandTest);
      outside = g::lt(drag, g::rdf(kDragLow));
    }
    if (outside) {
      gx::skips(kInside);  // the division inside the band
      g::charge(kSignTest);
      if (g::le(fs::of_bits(0), r1)) {
        next = r1 - drag;
        g::charge(kDifference);
        gx::skips(kSum);  // the sum
      } else {
        next = r1 + drag;
        g::charge(kSum);
        gx::skips(kDifference);  // the difference and its jump
      }
    } else {
      gx::skips(kOutside);  // the drag's two ways
      next = r1 / g::rdf(kDragDiv);
      g::charge(kInside);
    }
  }
  g::wrf(rec + PLACED_Y_RATE, next);
  const s32 n = fs::trunc(fs::cvt(g::rds16(rec + OBJ_LOCAL_ANGLE_Y)) + next);
  g::wr16(rec + OBJ_LOCAL_ANGLE_Y, u16(n));
  g::charge(kAngle);
}

// What the target's way runs, which the hold and the way without a target
// leave out; every word of the range a step's, and the last call's site
// where the range's end puts it.
constexpr int kTracked = kOffset + kHeading + kModeTest + kElevation + kRates;
static_assert(kEntry + kHoldTest + kReference + kTargetTest + kById + kByFlags + kNoTarget + kTracked + kLeave +
                  kPair ==
              393);
static_assert(kElevationArctan + 4 * (kPair + kElevationScale + kConvert + kDamp + kPush + kPitch + kRates + kLeave) ==
              0x800FE8D4u);

}  // namespace

// a0 = the record, a1 = reference heading, a2 = mode.
GUEST_ROUTINE(800FE2B8, 800FE8D8) {
  const u32 rec = g::r(g::A0);
  const u32 heading = g::r(g::A1);
  const u32 mode = g::r(g::A2);
  gx::frame fr(112, 108);
  for (u32 i = 0; i < 5; ++i) fr.keep(kSaved[i], 88 + 4 * i);
  g::r(g::S0, rec);
  g::r(g::S1, heading);
  g::r(g::S2, mode);
  g::charge(kEntry);
  auto leave = [&]() {
    g::wr16(rec + PLACED_LAST_HEADING, u16(heading));
    for (u32 i = 0; i < 5; ++i) fr.restore(kSaved[i], 88 + 4 * i);
    g::charge(kLeave);
    fr.pop();
    g::ret();
  };
  g::charge(kHoldTest);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & PLACED_HOLD) {
    gx::skips(kReference + kTargetTest + kById + kByFlags + kNoTarget + kTracked);  // all but the last heading's store
    return leave();
  }

  if (!gx::call1(kFindBody, kReferenceLookup, u32(s32(g::rds16(rec + PLACED_REFERENCE_ID))))) return;
  const u32 ref = g::rs(g::V0) == -1 ? rec : g::r(g::V0) - 24;
  g::charge(kReferenceChoice);
  bool target = false;
  s32 t[3] = {0, 0, 0};
  const s16 target_id = g::rds16(ref + OBJ_TARGET_ID);
  g::charge(kTargetTest);
  if (target_id != -1) {
    gx::skips(kByFlags);  // the target flags' way
    if (!target_by_id(target_id, t, &target)) return;
  } else {
    gx::skips(kById);  // the target id's way
    target = target_by_flags(ref, t);
  }

  if (!target) {
    gx::skips(kTracked);  // the turn toward a target
    no_target(rec, heading);
    return leave();
  }
  gx::skips(kNoTarget);  // the stop without a target

  s32 l[3];
  local_offset(rec, t, l);
  u32 u;
  if (!heading_of(l, &u)) return;
  g::charge(kModeTest);
  if (mode == 2) {
    if (!elevation(rec, l)) return;
  } else {
    gx::skips(kElevation);  // the elevation step
  }
  heading_rate(rec, u, mode);
  leave();
}
