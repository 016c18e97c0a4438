// The aiming part: placed at its offset in its parent's (or root's) frame,
// it picks the target its root names (an object by id, or the one admitted
// player), blends an aim point toward it, turns toward that point by angles
// scaled with a weight that rises with a target and falls without, and is
// drawn; then its one-shot routine runs when pending.
#include "guest/object_pool/part_routine.h"
#include "guest/targeting_parts/targeting_parts.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/object_pool/part_flags.h"
#include "guest/target_choice/target_choice.h"

using namespace targeting_parts;
using g::fs;

namespace {

// The words of the routine's steps, each way of a decision its own. The
// split between the steps is an estimate (no addresses inside the routine),
// each step's count holding its share, in proportion to its words, of the
// range's words no step names (the calls' moves and pairs and the weight's
// shared step take none). The calls stand where these words put them, in
// the order of the steps below.
constexpr int kFlags = 25, kLeave = 3, kPlaceLead = 18, kPlaceAxis = 23, kPlace = kPlaceLead + 3 * kPlaceAxis,
              kCopies = 68, kFromRoot = 2, kFromParent = 1, kFirstRun = 25, kFlip = 5, kNoAim = 11, kAfterChoice = 7,
              kStartTest = 5, kStartAtTarget = 9, kFlipTest = 5, kFromAim = 7, kMirrored = 14, kBlendZero = 2,
              kCodeStore = 6, kBlendAxis = 11, kBlend = 11 + 3 * kBlendAxis, kDistance = 29, kScale = 11,
              kConvHigh = 11, kConvLow = 8, kConv = kConvHigh + kConvLow, kFlipAngles = 4, kWeighted = 16,
              kModelTest = 4, kBuilder = 3 + 2, kRoutineTaken = 6, kRoutineStep = 4 + kRoutineTaken + 1 + 2;
// The turn: the direction's words 10, the row product's call, the pitch's
// arguments 18, its conversion, the heading's arguments 23, its
// conversion, the angles' tail 18, the flip, the weighted angles, the two
// matrix calls.
constexpr int kDirWords = 10, kPitchArgs = 18, kHeadingArgs = 23, kAnglesTail = 18;
constexpr int kStart = kStartTest + kStartAtTarget + kFlipTest + kFromAim + kMirrored + kBlendZero;
constexpr int kScaled = kScale + kWeightWords;
constexpr int kTurn = kDirWords + (3 + 2) + kPitchArgs + 2 + kConv + kHeadingArgs + 2 + kConv + kAnglesTail +
                      kFlipAngles + kWeighted + (4 + 2) + (3 + 2);

// Single to unsigned word against a limit, as the compiler converts.
s32 conv(fs v, fs limit) {
  return s32(pose_maths::unsigned_word(v, limit, {.split_charge = kConvHigh, .plain_charge = kConvLow}));
}

fs cvt_s16(u32 a) { return fs::cvt(g::rds16(a)); }
fs cvt_s32(u32 a) { return fs::cvt(g::rds32(a)); }

// The target: -1 none, 0/1 a player, id + 2 an object.
constexpr target_choice::choice kChoice{0x800F63BCu, 5, 1, 3, 6, 10, 34, 14, PART_AIM_TARGET, kTargetDrop, -1, false};
constexpr int kChoiceWords = target_choice::choice_words(kChoice);

// What follows the release test, up to the shared leave.
constexpr int after_flags_words() {
  return kPlace + kCopies + kFromRoot + kFromParent + kFirstRun + kFlip + kNoAim + kChoiceWords + kAfterChoice +
         kStart + kCodeStore + kBlend + kDistance + kScaled + kTurn + kModelTest + kBuilder + kRoutineStep;
}
static_assert(kFlags + after_flags_words() + kLeave + 2 == 638);  // the return's pair in

}  // namespace

GUEST_ROUTINE(800F6024, 800F6A18) {
  gx::frame fr(64, 60);
  fr.keep(g::S0, 56);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const fs zero = fs::of_bits(0);

  // Links and flags: a root or parent index outside the pool names no
  // record, and the part is left as it stands (the released path, without
  // the flag merge).
  u32 root = 0, parent = 0;
  const bool linked = object_pool::part_links(rec, &root, &parent);
  const u16 flags =
      linked ? object_pool::merge_part_flags(rec, root, parent,
                                             {.order = object_pool::STORED_ONCE, .own = object_pool::PART_OWN_FLAGS})
             : u16(0x8000u);
  g::charge(kFlags);
  if (flags & 0x8000u) {
    gx::skips(after_flags_words());  // all up to the leave
    fr.restore(g::S0, 56);
    g::charge(kLeave);
    fr.pop();
    g::ret();
    return;
  }

  // Reference frame and world position.
  const bool on_root = root == parent;
  const u32 pos = on_root ? root + OBJ_WORLD_POS : parent + PART_POS;
  const u32 mat = on_root ? root + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
  if (on_root) {
    g::charge(kFromRoot);
    gx::skips(kFromParent);  // the parent's frame
  } else {
    g::charge(kFromParent);
    gx::skips(kFromRoot);  // the root's frame
  }
  pose_maths::place_offset_term_by_term(rec + PART_OFFSET, mat, pos, kQ14ToSingle, rec + PART_POS, kPlaceLead,
                                        kPlaceAxis);

  // Matrix copies: the reference, its transpose, the world matrix.
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + PART_AIM_MATRIX + 2 * i, g::rd16(mat + 2 * i));
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) g::wr16(rec + PART_TURN_MATRIX + 2 * (3 * i + j), g::rd16(mat + 2 * (3 * j + i)));
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + PART_MATRIX + 2 * i, g::rd16(rec + PART_AIM_MATRIX + 2 * i));
  g::charge(kCopies);

  // First call.
  if (g::rds16(rec + PART_AIM_SETUP) == 0) {
    g::wr16(rec + PART_AIM_SETUP, 1);
    g::wr16(rec + PART_TARGET_FLIPPED, 0xFFFE);
    g::wrf(rec + PART_AIM_BLEND, g::rdf(kBlendFirst));
    const u32 cleared[] = {PART_AIM_TARGET,     PART_AIM_FROM,     PART_AIM_TARGET + 4, PART_AIM_FROM + 4,
                           PART_AIM_TARGET + 8, PART_AIM_FROM + 8, PART_AIM_WEIGHT};
    for (u32 off : cleared) g::wr32(rec + off, 0);
    for (u32 j = 0; j < 3; ++j) g::wrf(rec + PART_AIM_DIR + 4 * j, cvt_s16(rec + PART_MATRIX + 12 + 2 * j));
    g::charge(kFirstRun);
  } else {
    gx::skips(kFirstRun);  // the first call's set-up
  }
  g::wr32(rec + PART_AIM_FLIP, g::rd32(rec + PART_AIM_FLIP) & 1u);
  g::charge(kFlip);

  // Target code and target point.
  if ((g::rd16(root + OBJ_DRAW_FLAGS) & 0x80u) == 0) {
    g::wr32(rec + PART_AIM_FLIP, g::rd16(rec + PART_TARGET_FLIPPED) & 1u);
    g::wr16(rec + PART_TARGET_FLIPPED, u16(g::rd16(rec + PART_TARGET_FLIPPED) | 0xFFFEu));
    g::charge(kNoAim);
    gx::skips(kChoiceWords + kAfterChoice + kStart + kCodeStore);  // the choice
  } else {
    gx::skips(kNoAim);  // the way without aiming
    s32 c = -1;
    if (!target_choice::choose(kChoice, rec, root, &c)) return;
    const s32 stored = s32(g::rds16(rec + PART_TARGET_FLIPPED)) >> 1;
    g::charge(kAfterChoice);
    if (c >= 0 && c != stored) {
      g::charge(kStartTest);
      if (g::eq(g::rdf(rec + PART_AIM_WEIGHT), zero)) {
        for (u32 j = 0; j < 3; ++j) g::wr32(rec + PART_AIM_FROM + 4 * j, g::rd32(rec + PART_AIM_TARGET + 4 * j));
        g::wrf(rec + PART_AIM_BLEND, g::rdf(kBlendNewTarget));
        g::charge(kStartAtTarget);
        gx::skips(kFlipTest + kFromAim + kMirrored + kBlendZero);  // the start at the aim point
      } else {
        gx::skips(kStartAtTarget);  // the start at the target
        g::charge(kFlipTest);
        if ((g::rd16(rec + PART_TARGET_FLIPPED) & 1u) == g::rd32(rec + PART_AIM_FLIP)) {
          for (u32 j = 0; j < 3; ++j) g::wr32(rec + PART_AIM_FROM + 4 * j, g::rd32(rec + PART_AIM_POINT + 4 * j));
          g::charge(kFromAim);
          gx::skips(kMirrored);  // the mirrored start
        } else {
          for (u32 j = 0; j < 3; ++j)
            g::wr32(rec + PART_AIM_FROM + 4 * j,
                    2u * g::rd32(rec + PART_POS + 4 * j) - g::rd32(rec + PART_AIM_POINT + 4 * j));
          g::charge(kMirrored);
          gx::skips(kFromAim);  // the start at the aim point itself
        }
        g::wr32(rec + PART_AIM_BLEND, 0);
        g::charge(kBlendZero);
      }
    } else {
      gx::skips(kStart);  // the new target's start
    }
    g::wr16(rec + PART_TARGET_FLIPPED, u16((u32(c) << 1) | g::rd32(rec + PART_AIM_FLIP)));
    g::charge(kCodeStore);
  }

  // Blend value and aim point.
  const fs t = g::rdf(rec + PART_AIM_BLEND) + g::rdf(kBlendStep);
  g::wrf(rec + PART_AIM_BLEND, t);
  const fs tmax = g::rdf(kBlendMax);
  if (g::lt(tmax, t)) g::wrf(rec + PART_AIM_BLEND, tmax);
  g::charge(kBlend - 3 * kBlendAxis);
  {
    const fs tb = g::rdf(rec + PART_AIM_BLEND);
    const fs u = g::rdf(kBlendOne) - tb;
    for (u32 j = 0; j < 3; ++j) {
      const fs a = cvt_s32(rec + PART_AIM_FROM + 4 * j) * u;
      const fs b = tb * cvt_s32(rec + PART_AIM_TARGET + 4 * j);
      g::wr32(rec + PART_AIM_POINT + 4 * j, u32(fs::trunc(a + b)));
      g::charge(kBlendAxis);
    }
  }

  // Distance from the pivot below the part.
  const fs X = fs::cvt(s32(g::rd32(rec + PART_AIM_POINT) - g::rd32(rec + PART_POS)));
  const fs Y = fs::cvt(s32(g::rd32(rec + PART_AIM_POINT + 4) - (g::rd32(rec + PART_POS + 4) - u32(kPivotDrop))));
  const fs Z = fs::cvt(s32(g::rd32(rec + PART_AIM_POINT + 8) - g::rd32(rec + PART_POS + 8)));
  const fs xx = X * X;
  const fs yy = Y * Y;
  const fs sxy = xx + yy;
  const fs zz = Z * Z;
  const fs s = sxy + zz;
  const fs d = g::lt(s, zero) ? zero : fs(fs::sqrt(s));
  g::charge(kDistance);
  bool aimed = false;
  if (g::lt(zero, d)) {
    const fs q = g::rdf(kDirLength) / d;
    g::wrf(rec + PART_AIM_DIR, X * q);
    g::wrf(rec + PART_AIM_DIR + 4, Y * q);
    g::wrf(rec + PART_AIM_DIR + 8, Z * q);
    g::charge(kScale);
    aimed = step_weight(rec, {.up = kWeightUp, .max = kWeightMax, .down = kWeightDown});
  } else {
    gx::skips(kScaled);  // the direction's scale and the weight
  }

  if (!aimed) {
    gx::skips(kTurn);  // the turn
  } else {
    for (u32 j = 0; j < 3; ++j)
      g::wr32(rec + PART_AIM_DIR_WORDS + 4 * j, u32(fs::trunc(g::rdf(rec + PART_AIM_DIR + 4 * j))));
    g::charge(kDirWords);
    if (!gx::call3(kRowTimes, 0x800F6798u, rec + PART_TURN_MATRIX, rec + PART_AIM_DIR_WORDS, rec + PART_AIM_DIR_LOCAL))
      return;
    const u32 r = g::r(g::S0);
    const s32 lx = g::rds32(r + PART_AIM_DIR_LOCAL), ly = g::rds32(r + PART_AIM_DIR_LOCAL + 4),
              lz = g::rds32(r + PART_AIM_DIR_LOCAL + 8);
    const fs fx = fs::cvt(lx);
    const fs qx = fx * fx;
    const fs fz = fs::cvt(lz);
    const fs qz = fz * fz;
    const fs sh = qx + qz;
    const fs h = g::lt(sh, zero) ? zero : fs(fs::sqrt(sh));
    g::f(12, fs::cvt(s32(0u - u32(ly))));
    g::f(14, h);
    g::charge(kPitchArgs);
    if (!g::call(kArctan, 0x800F67E8u)) return;
    s32 pitch;
    {
      const fs a = g::f(0) * g::rdf(kPitchScale);
      pitch = conv(a / g::rdf(kPitchDiv), g::rdf(kPitchLimit));
    }
    g::f(12, fs::cvt(g::rds32(r + PART_AIM_DIR_LOCAL)));
    g::f(14, fs::cvt(g::rds32(r + PART_AIM_DIR_LOCAL + 8)));
    g::charge(kHeadingArgs);
    if (!g::call(kArctan, 0x800F6898u)) return;
    s32 heading;
    {
      const fs a = g::f(0) * g::rdf(kHeadingScale);
      heading = conv(a / g::rdf(kHeadingDiv), g::rdf(kHeadingLimit));
    }
    g::charge(kAnglesTail);
    if (g::rd32(r + PART_AIM_FLIP) != 0) {
      pitch = s32(0u - u32(pitch));
      heading = s32(u32(heading) - 0x8000u);
      g::charge(kFlipAngles);
    } else {
      gx::skips(kFlipAngles);  // the flipped angles
    }
    const fs w = g::rdf(r + PART_AIM_WEIGHT);
    const s32 ax = s16(u16(fs::trunc(fs::cvt(s16(u16(pitch))) * w)));
    const s32 ay = s16(u16(fs::trunc(fs::cvt(s16(u16(heading))) * w)));
    g::charge(kWeighted);
    if (!gx::call4(kAngleMatrix, 0x800F6994u, u32(ax), u32(ay), 0, r + PART_TURN_MATRIX)) return;
    if (!gx::call3(kMatrixProduct, 0x800F69A8u, g::r(g::S0) + PART_AIM_MATRIX, g::r(g::S0) + PART_TURN_MATRIX,
                   g::r(g::S0) + PART_MATRIX))
      return;
  }

  // Drawing and the one-shot routine.
  const u32 r = g::r(g::S0);
  const s32 model = g::rds16(r + PART_MODEL);
  g::charge(kModelTest);
  if (model >= object_parts::kFirstDrawnModel) {
    if (!gx::call3(kModelPacket, 0x800F69CCu, u32(model), r + PART_POS, r + PART_MATRIX)) return;
  } else {
    gx::skips(kBuilder);  // the draw
  }
  if (object_pool::part_routine(g::r(g::S0), {.read_pc = 0,
                                              .test_charge = 4,
                                              .idle_charge = 0,
                                              .taken_charge = kRoutineTaken,
                                              .call_charge = 1,
                                              .call_pc = 0x800F6A00u,
                                              .address_mask = ~0u,
                                              .v0_copies = false}) == object_pool::ROUTINE_UNWIND)
    return;
  fr.restore(g::S0, 56);
  g::charge(kLeave);
  fr.pop();
  g::ret();
}
