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

// The routine's steps in their order, named before it because its early
// ways declare the later steps left out where they leave them. The target
// by id: its lookup's call three, the lookup's test three, the point's copy
// six.
constexpr int kFound = 6, kByIdTest = 3, kById = 3 + kByIdTest + kFound;
// The target by the flags: their test four, each selection bit's test and
// set two each, the two players' tests and their answer's test two, the
// choice two, the chosen record's address two (the other's two left out)
// and its point's copy six.
constexpr int kBitTest = 2, kBitSet = 2, kMask = 2 * (kBitTest + kBitSet);
constexpr int kChoice = 2, kCopy = 6, kChosen = kChoice + 2 + 2 + kCopy;
constexpr int kFlagsTest = 4, kByFlags = kFlagsTest + kMask + 2 * kPlayer + 2 + kChosen;
// No target: the rate's store four, the parent's turn seven.
constexpr int kParent = 7, kNoTarget = 4 + kParent;
// The target's way: the local offset 60 with the 94 left over, the heading,
// the mode's test, the elevation (its push eight), the rates (the dead
// zone's push six, the drag's band tests three each, its two ways outside
// the band and its division inside).
constexpr int kOffset = 60 + 94;
constexpr int kHeading = 4 + 2 + 6 + kConvert, kModeTest = 2;
constexpr int kPush = 8, kElevation = 10 + 2 + 8 + kConvert + 8 + kPush + 14;
constexpr int kDeadZonePush = 6, kDeadZone = 6 + kDeadZonePush + 2;
constexpr int kBandTest = 3, kOutside = 3 + 1 + 2 + 1, kInside = 2 + 2, kDrag = 14 + 2 * kBandTest + kOutside + kInside;
constexpr int kRates = 2 + kDeadZone + kDrag + 10;
constexpr int kTracked = kOffset + kHeading + kModeTest + kElevation + kRates;
static_assert(12 + 4 + 7 + 3 + kById + kByFlags + kNoTarget + kTracked + 11 == 393);
// The calls' sites follow from that estimate, the steps laid out in the
// order they are written here (each call's argument move before its jal).
constexpr u32 kReferenceLookup = 0x800FE2B8u + 4 * (12 + 4 + 1);
constexpr u32 kTargetLookup = kReferenceLookup + 4 * (2 + 4 + 3 + 1);
constexpr u32 kHeadingArctan = kTargetLookup + 4 * (2 + kByIdTest + kFound + kByFlags + kNoTarget + kOffset + 4);
constexpr u32 kElevationArctan = kHeadingArctan + 4 * (2 + 6 + kConvert + kModeTest + 10);
static_assert(kElevationArctan + 4 * (2 + 8 + kConvert + 8 + kPush + 14 + kRates + 9) == 0x800FE8D4u);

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
  g::charge(12);
  auto leave = [&]() {
    g::wr16(rec + PLACED_LAST_HEADING, u16(heading));
    for (u32 i = 0; i < 5; ++i) fr.restore(kSaved[i], 88 + 4 * i);
    g::charge(9);
    fr.pop();
    g::ret();
  };
  g::charge(4);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & PLACED_HOLD) {
    gx::skips(7 + 3 + kById + kByFlags + kNoTarget + kTracked);  // all but the last heading's store
    return leave();
  }

  if (!gx::call1(kFindBody, kReferenceLookup, u32(s32(g::rds16(rec + PLACED_REFERENCE_ID))))) return;
  const u32 ref = g::rs(g::V0) == -1 ? rec : g::r(g::V0) - 24;
  g::charge(4);
  bool target = false;
  s32 t[3] = {0, 0, 0};
  const s16 target_id = g::rds16(ref + OBJ_TARGET_ID);
  g::charge(3);
  if (target_id != -1) {
    gx::skips(kByFlags);  // the target flags' way
    if (!gx::call1(kFindBody, kTargetLookup, u32(s32(target_id)))) return;
    g::charge(kByIdTest);
    if (g::rs(g::V0) != -1) {
      const u32 found = g::r(g::V0) - 24;
      for (u32 j = 0; j < 3; ++j) t[j] = g::rds32(found + OBJ_WORLD_POS + 4 * j);
      target = true;
      g::charge(kFound);
    } else {
      gx::skips(kFound);  // the target point's copy
    }
  } else {
    gx::skips(kById);  // the target id's way
    const u32 f = g::rd16(ref + OBJ_DRAW_FLAGS);
    g::charge(kFlagsTest);
    if (f & DRAWF_AIMING) {
      // Either selected player will do; the second when both answer.
      const u32 mask = object_pool::selection_mask(f);
      g::charge(2 * kBitTest);
      const int set = ((f & DRAWF_TARGET_1) ? 1 : 0) + ((f & DRAWF_TARGET_2) ? 1 : 0);
      g::charge(set * kBitSet);
      gx::skips((2 - set) * kBitSet);  // the bits the flags leave clear
      u32 s = player_answers(0, mask) ? 1u : 0u;
      if (player_answers(1, mask)) s |= 2u;
      g::charge(2);
      if (s != 0) {
        const u32 p = player_record::record((s & 2) ? 1 : 0);
        g::charge(kChoice + 2);
        gx::skips(2);  // the other record's address
        for (u32 j = 0; j < 3; ++j) t[j] = g::rds32(p + player_record::PR_POS + 4 * j);
        target = true;
        g::charge(kCopy);
      } else {
        gx::skips(kChosen);  // the chosen record's point
      }
    } else {
      gx::skips(kByFlags - kFlagsTest);  // the players' tests
    }
  }

  if (!target) {
    gx::skips(kTracked);  // the turn toward a target
    g::wr32(rec + PLACED_Y_RATE, 0);
    g::charge(4);
    if (object_pool::in_pool(g::rds16(rec + OBJ_PARENT_INDEX))) {  // an index past the pool is no parent
      g::wr16(rec + OBJ_LOCAL_ANGLE_Y,
              u16(heading - g::rd16(rec + PLACED_LAST_HEADING) + g::rd16(rec + OBJ_LOCAL_ANGLE_Y)));
      g::charge(kParent);
    } else {
      gx::skips(kParent);  // the parent's turn
    }
    return leave();
  }
  gx::skips(kNoTarget);  // the stop without a target

  // The target in the record's own frame.
  const fs dx = fs::cvt(s32(g::rd32(rec + OBJ_WORLD_POS) - u32(t[0])));
  const fs dy = fs::cvt(s32(g::rd32(rec + OBJ_WORLD_POS + 4) - u32(t[1])));
  const fs dz = fs::cvt(s32(g::rd32(rec + OBJ_WORLD_POS + 8) - u32(t[2])));
  s32 l[3];
  for (u32 i = 0; i < 3; ++i) {
    const fs k = g::rdf(kMatrixScale);
    const fs m0 = fs::cvt(g::rds16(rec + OBJ_WORLD_MATRIX + 6 * i)) * k;
    const fs m1 = fs::cvt(g::rds16(rec + OBJ_WORLD_MATRIX + 6 * i + 2)) * k;
    const fs m2 = fs::cvt(g::rds16(rec + OBJ_WORLD_MATRIX + 6 * i + 4)) * k;
    const fs a = m0 * dx;
    const fs b = a + m1 * dy;
    l[i] = fs::trunc(b + m2 * dz);
    g::charge(16);
  }
  g::charge(kOffset - 3 * 16);

  // Heading.
  g::f(12, fs::cvt(l[0]));
  g::f(14, fs::cvt(l[2]));
  g::charge(4);
  if (!g::call(kArctan, kHeadingArctan)) return;
  const fs h0 = g::f(0) * g::rdf(kHeadingMul);
  const fs h = h0 / g::rdf(kHeadingDiv);
  g::charge(6);
  const u32 u = u32(unsigned_convert(h, g::rdf(kHeadingSplit))) & 0xFFFFu;

  // Elevation.
  g::charge(kModeTest);
  if (mode == 2) {
    const fs l0 = fs::cvt(l[0]);
    const fs l2 = fs::cvt(l[2]);
    const fs s0 = l0 * l0;
    const fs s = s0 + l2 * l2;
    g::f(12, -fs::cvt(l[1]));
    g::f(14, fs::sqrt(s));
    g::charge(10);
    if (!g::call(kArctan, kElevationArctan)) return;
    const fs e0 = g::f(0) * g::rdf(kElevMul);
    const fs e = e0 / g::rdf(kElevDiv);
    g::charge(8);
    const u32 p = u32(unsigned_convert(e, g::rdf(kElevSplit)));
    const fs r = g::rdf(rec + PLACED_X_RATE);
    const fs damp = r * g::rdf(kXDamp);
    g::charge(8);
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
    g::charge(14);
  } else {
    gx::skips(kElevation);  // the elevation step
  }

  // Heading rate and angle.
  const fs r = g::rdf(rec + PLACED_Y_RATE);
  const fs su = fs::cvt(s16(u16(u)));
  fs next;
  g::charge(2);
  if (mode != 0) {
    gx::skips(kDrag);  // the drag variant
    const fs damp = r * g::rdf(kYDamp);
    g::charge(6);
    if (((u + 1791u) & 0xFFFFu) >= 3583u) {
      const fs push = su * g::rdf(kYGain);
      g::wrf(rec + PLACED_Y_RATE, r + push);
      g::charge(kDeadZonePush);
    } else {
      gx::skips(kDeadZonePush);  // the push
    }
    next = g::rdf(rec + PLACED_Y_RATE) - damp;
    g::charge(2);
  } else {
    gx::skips(kDeadZone);  // the dead-zone variant
    const fs rr = r * r;
    const fs drag = rr * g::rdf(kYDrag);
    const fs push = su * g::rdf(kYDragGain);
    const fs r1 = r + push;
    g::wrf(rec + PLACED_Y_RATE, r1);
    g::charge(14);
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
      g::charge(3);
      if (g::le(fs::of_bits(0), r1)) {
        next = r1 - drag;
        g::charge(1 + 2);
        gx::skips(1);  // the sum
      } else {
        next = r1 + drag;
        g::charge(1);
        gx::skips(1 + 2);  // the difference and its jump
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
  g::charge(10);
  leave();
}
