// The ground-aligned part: keeps its parent's x and z, takes its height from
// the ground rule of the range its x lies in and lies flat (tilted in the
// first range) or along the normal of the ground sampled at four corners.
#include "guest/ground_aligned_parts/ground_aligned_parts.h"
#include "guest/object_pool/part_flags.h"

using namespace ground_aligned_parts;

namespace {

enum : u32 {
  FRAME = 160,
  NORMAL_ARG = 16,  // outgoing fifth argument
  CORNERS3 = 24,    // four corners of range 3, three s32 each
  NORMAL3 = 72,     // three s16
  CORNERS4 = 80,
  NORMAL4 = 128,
  SLOT_S0 = 136,
  SLOT_S1 = 140,
  SLOT_S2 = 144,
  SLOT_S3 = 148,
  SLOT_RA = 152,
};

// Only the routine's range is given: the split of its words between the
// steps is an estimate, said at each step, and the 24 words that the steps'
// own words leave of the 438 are charged with the part's position. The
// early returns branch to the return. The steps lie in the order written
// here (each range after its test), their places and calls where those
// words lay them.

// Mp with column 1 cleared: 20 words.
constexpr int kFlatten = 20;
void flatten(u32 part, u32 mp) {
  for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, (i % 3 == 1) ? 0 : g::rd16(mp + 2 * i));
  g::charge(kFlatten);
}

// trunc((x * k0 + k1) [+ k2 or - k2]) as the rule gives it: eight words for
// two terms, ten for three, charged by the caller with what follows them.
constexpr int kHeight2 = 8, kHeight3 = 10;
s32 height2(s32 x, u32 k) {
  const fs t = fs::cvt(x) * g::rdf(k);
  return fs::trunc(t + g::rdf(k + 4));
}
s32 height3(s32 x, u32 k, bool subtract) {
  const fs t = fs::cvt(x) * g::rdf(k);
  const fs b = t + g::rdf(k + 4);
  return fs::trunc(subtract ? b - g::rdf(k + 8) : b + g::rdf(k + 8));
}

// The sampled ground of ranges 3 and 4: corners, frame count, offsets, the
// normal and the basis on the parent's row 2. False while an unwind passes.
// Its words: each corner's 5 and each of the two base heights' 8, the frame
// count's test 4 and its step 3, each corner's raise 6, the normal's
// argument 1, the two calls' moves and pairs 6 and 5.
constexpr int kCorner = 5, kBaseHeight = 8, kCountTest = 4, kCount = 3, kRaise = 6, kNormalArg = 1;
constexpr int kBasis = 4 * kCorner + 2 * kBaseHeight + kCountTest + kCount + 4 * kRaise + kNormalArg + 6 + 5;
bool ground_basis(u32 part, u32 sp, s32 x, s32 z, u32 mp, bool rule3) {
  const u32 corners = sp + (rule3 ? CORNERS3 : CORNERS4);
  const u32 normal = sp + (rule3 ? NORMAL3 : NORMAL4);
  static constexpr s32 kDx[4] = {kCornerHalf, kCornerHalf, -kCornerHalf, -kCornerHalf};
  static constexpr s32 kDz[4] = {kCornerHalf, -kCornerHalf, -kCornerHalf, kCornerHalf};
  // Corners 0 and 1 share one base height, corners 2 and 3 another.
  for (u32 i = 0; i < 4; ++i) {
    const u32 c = corners + 12 * i;
    const s32 xi = s32(u32(x) + u32(kDx[i]));
    g::wr32(c, u32(xi));
    g::wr32(c + 4, u32(rule3 ? height3(xi, kRange3Corner, true) : height2(xi, kRange4Corner)));
    g::wr32(c + 8, u32(z) + u32(kDz[i]));
    g::charge(kCorner + (i % 2 == 0 ? kBaseHeight : 0));
  }
  g::charge(kCountTest);
  const bool counts = g::rds16(kPause) == 0;
  if (counts) g::wr32(part + GROUND_FRAMES, g::rd32(part + GROUND_FRAMES) + 1);
  gx::step_if(counts, kCount);  // the frame count
  static constexpr s32 kRaise3[4] = {0x2800, -0x2300, -0x2300, 0x2800};
  for (u32 i = 0; i < 4; ++i) {
    const u32 c = corners + 12 * i;
    g::wr32(c + 4, g::rd32(c + 4) + u32(rule3 ? kRaise3[i] : -0xA00) + g::rd32(part + kCornerOffset[i]));
    g::charge(kRaise);
  }
  g::wr32(sp + NORMAL_ARG, normal);
  g::charge(kNormalArg);
  if (!gx::call4(kQuadNormal, rule3 ? 0x800E37B8u : 0x800E393Cu, corners, corners + 12, corners + 24, corners + 36))
    return false;
  return gx::call3(kAxisBasis, rule3 ? 0x800E37CCu : 0x800E3950u, normal, mp + 12, part + PART_MATRIX);
}

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800E33D0, 800E3AA4) {
  // The routine's words, by its range; what an early return leaves out is
  // these less the words of the steps before it and of the return.
  constexpr int kRange = gx::words(0x800E33D0u, 0x800E3AA4u);
  constexpr int kReturn = 7 + 2;  // the restores, the jr ra and its delay slot
  gx::frame fr(FRAME, SLOT_RA);
  fr.keep(g::S0, SLOT_S0);
  fr.keep(g::S1, SLOT_S1);
  fr.keep(g::S2, SLOT_S2);
  fr.keep(g::S3, SLOT_S3);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  // A part that hangs on nothing is left alone, as a released part is.
  u32 owner = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &owner, &parent);
  g::r(g::S1, owner);
  g::r(g::S2, parent);
  constexpr int kPrologue = 16;  // the frame, its saves and the links
  g::charge(kPrologue);

  // The part's own bits are stored before the others' flags are read.
  g::pc(0x800E3410u);
  const u32 flags =
      linked ? object_pool::merge_part_flags(
                   part, owner, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS})
             : RECF_RELEASE;
  // The merge and the release test 10, the set-up's test 3 and its stores
  // 8, the model's test 3, the owner's draw test 5.
  constexpr int kMerge = 10, kSetUpTest = 3, kSetUp = 8, kModelTest = 3, kDrawTest = 5;
  constexpr int kBeforePose = kPrologue + kMerge + kSetUpTest + kSetUp + kModelTest + kDrawTest;
  g::charge(kMerge);
  bool go = (flags & RECF_RELEASE) == 0;
  if (go) {
    g::charge(kSetUpTest);
    const bool starts = g::rds16(part + GROUND_STARTED) == 0;
    if (starts) {
      g::wr16(part + GROUND_STARTED, 1);
      for (u32 i = 0; i < 6; ++i) g::wr32(part + GROUND_FRAMES + 4 * i, 0);
    }
    gx::step_if(starts, kSetUp);  // the set-up's stores
    g::charge(kModelTest);
    go = g::rds16(part + PART_MODEL) >= kFirstModel;
    if (go) {
      g::charge(kDrawTest);
      go = (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_NO_PART_DRAW) == 0;
      if (!go) gx::skips(kRange - kBeforePose - kReturn);  // the pose and the drawing
    } else {
      gx::skips(kRange - kBeforePose + kDrawTest - kReturn);  // the owner's test, the pose and the drawing
    }
  } else {
    gx::skips(kRange - kPrologue - kMerge - kReturn);  // all up to the return
  }
  if (go) {
    g::pc(0x800E3484u);
    const bool on_owner = parent == owner;
    const s32 x = g::rds32(on_owner ? owner + OBJ_WORLD_POS : parent + PART_POS);
    const s32 z = g::rds32(on_owner ? owner + OBJ_WORLD_POS + 8 : parent + PART_POS + 8);
    const u32 mp = on_owner ? owner + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
    g::r(g::S3, mp);
    // The pose: its test 2 and each record's side 4.
    constexpr int kPoseTest = 2, kSide = 4, kPose = kPoseTest + 2 * kSide;
    g::charge(kPoseTest + kSide);
    gx::skips(kSide);  // the other record's pose
    // The ranges: each test 3, each range's steps and its jump to the
    // position 2 (the last has no jump, one word of its own); range 1's
    // rotation the sine table's two entries 4 and each row's 16, ranges 3
    // and 4 the centre offset's 3.
    constexpr int kRangeTest = 3, kJump = 2, kSine = 4, kRow = 16, kCentre = 3;
    constexpr int kRange1 = kFlatten + kSine + 3 * kRow + kHeight2 + kJump, kRange2 = kFlatten + kHeight3 + kJump;
    constexpr int kRange3 = kBasis + kHeight3 + kCentre + kJump, kRange4 = kBasis + kHeight2 + kCentre + kJump;
    constexpr int kRange5 = kFlatten + 1, kRanges = kRange1 + kRange2 + kRange3 + kRange4 + kRange5;
    // The position's stores 12 with the 24 words no step names, the
    // drawing's call's moves and pair 5.
    constexpr int kPlace = 12 + 24, kDraw = kPlace + 5;
    static_assert(kBeforePose + kPose + 4 * kRangeTest + kRanges + kDraw + kReturn == kRange);
    s32 y = 0;
    g::charge(kRangeTest);
    if (x < kRange1End) {
      gx::skips(3 * kRangeTest + kRanges - kRange1);  // the other ranges
      flatten(part, mp);
      const s32 c = g::rds16(prog::kSineTable + 2 * kTiltCos), s = g::rds16(prog::kSineTable + 2 * kTiltSin);
      for (u32 r = 0; r < 3; ++r) {
        const u32 row = part + PART_MATRIX + 6 * r;
        const s32 a = g::rds16(row), b = g::rds16(row + 2);
        g::wr16(row, u16(u32(s32(u32(a) * u32(c) - u32(b) * u32(s)) >> 14)));
        g::wr16(row + 2, u16(u32(s32(u32(a) * u32(s) + u32(b) * u32(c)) >> 14)));
        gx::host_multiplies(4);
        g::charge(3 * 4);
        g::charge(kRow);
      }
      g::charge(kSine);  // the sine table's two entries
      y = height2(x, kRange1Height);
      g::charge(kHeight2 + kJump);
    } else if (g::charge(kRangeTest), x <= kRange2Last) {
      gx::skips(2 * kRangeTest + kRanges - kRange2);  // the other ranges
      flatten(part, mp);
      y = height3(x, kRange2Height, false);
      g::charge(kHeight3 + kJump);
    } else if (g::charge(kRangeTest), x <= kRange3Last) {
      gx::skips(kRangeTest + kRanges - kRange3);  // the other ranges
      if (!ground_basis(part, fr.sp(), x, z, mp, true)) return;
      y = s32(u32(height3(x, kRange3Centre, true)) + g::rd32(part + kCentreOffset));
      g::charge(kHeight3 + kCentre + kJump);
    } else if (g::charge(kRangeTest), x <= kRange4Last) {
      gx::skips(kRanges - kRange4);  // the other ranges
      if (!ground_basis(part, fr.sp(), x, z, mp, false)) return;
      y = s32(u32(height2(x, kRange4Centre)) + g::rd32(part + kCentreOffset));
      g::charge(kHeight2 + kCentre + kJump);
    } else {
      gx::skips(kRanges - kRange5);  // the other ranges
      flatten(part, mp);
      g::charge(kRange5 - kFlatten);
    }
    g::wr32(part + PART_POS, u32(x));
    g::wr32(part + PART_POS + 4, u32(y));
    g::wr32(part + PART_POS + 8, u32(z));
    g::charge(kPlace);
    if (!gx::call3(kModelPacket, 0x800E3A7Cu, u32(s32(g::rds16(part + PART_MODEL))), part + PART_POS,
                   part + PART_MATRIX))
      return;
  }
  g::pc(0x800E3A84u);
  fr.restore(g::S0, SLOT_S0);
  fr.restore(g::S1, SLOT_S1);
  fr.restore(g::S2, SLOT_S2);
  fr.restore(g::S3, SLOT_S3);
  g::charge(kReturn - 2);
  fr.pop();
  g::ret();
}
