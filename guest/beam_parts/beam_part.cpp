// The aiming beam part: the part step (flags, world pose, model, one-shot),
// a spin level that turns it while its side is active, a beam level that
// rises while it has a target, the beam model stretched from the muzzle to
// the target, and the target kind's fire routine on a countdown.
#include "guest/beam_parts/beam_parts.h"
#include "guest/object_pool/part_routine.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/object_pool/part_flags.h"
#include "guest/target_choice/target_choice.h"

using namespace beam_parts;
using g::fs;

namespace {

constexpr u32 kFireBlock = 24;  // eight words in the frame
constexpr s32 kLevelStep = 256, kLevelMax = 4096;
constexpr target_choice::choice kChoice{0x800F7EE4u, 0, 2, 3, 5, 14, 30, 10, BEAM_TARGET, 0, kNoUsableTarget, false};

// Each step's words are an estimate, said where the step runs; they add up
// to the routine's 642 words, which the path that runs every step (its
// other ways declared left out) runs. The pcs and call sites below are
// placed by these words.

// Each conversion of an arctangent to an angle: its split side 7, its plain
// side 2.
constexpr int kConvSplit = 7, kConvPlain = 2;
s32 conv(fs v, fs limit) {
  return s32(pose_maths::unsigned_word(v, limit, {.split_charge = kConvSplit, .plain_charge = kConvPlain}));
}
fs cvt_s16(u32 a) { return fs::cvt(g::rds16(a)); }
fs cvt_s32(u32 a) { return fs::cvt(g::rds32(a)); }

// Target code, target point and fire kind; false while an unwind passes.
// A target that may not be aimed at, or no admitted player, is
// kNoUsableTarget; the lookup's none (and an index outside the pool) -1.
// The fire kind's start 1, the targeting bit 4, the code -1 with its jump
// past the choice 3, the choice, the handler's test and the fire kind 5.
constexpr int kKindStart = 1, kTargetBit = 4, kNoTargeting = 3, kHandlerTest = 5;
constexpr int kTarget = kKindStart + kTargetBit + kNoTargeting + target_choice::choice_words(kChoice) + kHandlerTest;
[[nodiscard]] bool choose_target(u32 rec, u32 root, s32* code, s32* kind) {
  g::charge(kKindStart + kTargetBit);
  if ((g::rd16(root + OBJ_DRAW_FLAGS) & 0x80u) == 0) {
    *code = -1;
    g::charge(kNoTargeting);
    gx::skips(target_choice::choice_words(kChoice) + kHandlerTest);  // the choice and the handler's test
    return true;
  }
  gx::skips(kNoTargeting);  // the code -1 and its jump
  u32 t = 0;
  if (!target_choice::choose(kChoice, rec, root, code, &t)) return false;
  if (t == 0) {
    gx::skips(kHandlerTest);  // no object: the handler's test
    return true;
  }
  g::charge(kHandlerTest);
  if (g::rd32(t + object_pool::REC_HANDLER) == kFiringHandler) *kind = g::rds32(t + TARGET_FIRE_KIND);
  return true;
}

// The two restores, ra, the jr ra and its delay slot.
constexpr int kEpilogue = 5;
void leave(const gx::frame& fr) {
  fr.restore(g::S1, 84);
  fr.restore(g::S0, 80);
  g::charge(kEpilogue - 2);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F7B28, 800F852C) {
  // The routine's words, by its range; what an early return leaves out is
  // these less the words of the steps before it and of the epilogue.
  constexpr int kRange = gx::words(0x800F7B28u, 0x800F852Cu);
  const s32 muzzle = g::rs(g::A1);
  const bool active = g::r(g::A2) != 0;
  gx::frame fr(96, 88);
  fr.keep(g::S0, 80);
  fr.keep(g::S1, 84);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  constexpr int kPrologue = 8;  // the frame, its three saves, a0 and the two arguments kept
  g::charge(kPrologue);
  const fs zero = fs::of_bits(0);

  // Links and flags: a root or parent index outside the pool names no
  // record, and the part is left as it stands (the routine leaves after the
  // two index reads, before its flag merge). The two indices, the two
  // records' addresses, the merge and the release test: 33 words.
  constexpr int kLinks = 33;
  u32 root, parent;
  if (!object_pool::part_links(rec, &root, &parent)) {
    g::charge(2);
    gx::skips(kRange - kPrologue - 2 - kEpilogue);  // the rest of the links, and every step after them
    leave(fr);
    return;
  }
  g::r(g::S1, root);
  const u16 flags = object_pool::merge_part_flags(
      rec, root, parent, {.order = object_pool::STORED_ONCE, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kLinks);
  if (flags & 0x8000u) {
    gx::skips(kRange - kPrologue - kLinks - kEpilogue);  // every step after the release test
    leave(fr);
    return;
  }

  // Spin level and the z angle: the pause test 3 (as each copy of it), the
  // flag's test 2, the rising side 8 (its jump past the falling side in),
  // the falling side 6, the z angle 5.
  constexpr int kPauseTest = 3, kSpinTest = 2, kSpinUp = 8, kSpinDown = 6, kSpinTurn = 5;
  constexpr int kSpin = kPauseTest + kSpinTest + kSpinUp + kSpinDown + kSpinTurn;
  g::charge(kPauseTest);
  if (g::rds16(kPause) == 0) {
    s32 spin = g::rds16(rec + BEAM_SPIN);
    g::charge(kSpinTest);
    if (active) {
      spin = s16(u16(spin + kLevelStep));
      if (spin >= kLevelMax) spin = kLevelMax;
      g::charge(kSpinUp);
      gx::skips(kSpinDown);  // the falling side
    } else {
      spin = s16(u16(spin - kLevelStep));
      if (spin <= 0) spin = 0;
      g::charge(kSpinDown);
      gx::skips(kSpinUp);  // the rising side
    }
    g::wr16(rec + BEAM_SPIN, u16(spin));
    g::wr16(rec + PART_ANGLES + 4, u16(g::rd16(rec + PART_ANGLES + 4) + g::rd16(rec + BEAM_SPIN)));
    g::charge(kSpinTurn);
  } else {
    gx::skips(kSpin - kPauseTest);  // paused: the spin level and the z angle
  }

  // Reference pose and world position: the records' test 2, the root's
  // side 4 (its jump in), the parent's 2; then k and the offset converted
  // once 16, and each axis 28.
  constexpr int kRefTest = 2, kRefRoot = 4, kRefParent = 2, kPosLead = 16, kPosAxis = 28;
  constexpr int kPose = kRefTest + kRefRoot + kRefParent + kPosLead + 3 * kPosAxis;
  const bool on_root = root == parent;
  const u32 pos = on_root ? root + OBJ_WORLD_POS : parent + PART_POS;
  const u32 mat = on_root ? root + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
  g::charge(kRefTest);
  gx::step_if(on_root, kRefRoot);
  gx::step_if(!on_root, kRefParent);
  g::pc(0x800F7C4Cu);
  pose_maths::place_offset_term_by_term(rec + PART_OFFSET, mat, pos, kBeamQ14, rec + PART_POS, kPosLead, kPosAxis);

  // Local and world matrices: the two calls' moves and jal pairs.
  constexpr int kMatrices = 4 + 2 + 3 + 2;
  {
    const u32 ax = u32(s32(g::rds16(rec + PART_ANGLES))), ay = u32(s32(g::rds16(rec + PART_ANGLES + 2))),
              az = u32(s32(g::rds16(rec + PART_ANGLES + 4)));
    if (!gx::call4(prog::kRotYXZ, 0x800F7DECu, ax, ay, az, rec + PART_LOCAL_MATRIX)) return;
    const u32 r = g::r(g::S0);
    if (!gx::call3(prog::kMatrixProduct, 0x800F7E00u, mat, r + PART_LOCAL_MATRIX, r + PART_MATRIX)) return;
  }

  // The part's own model: its test 4, the alternative builder's bit 4 and
  // its way 7 (moves, jal pair, jump), the third builder's bit 4 and its way
  // 9, the plain builder's way 5.
  constexpr int kModelTest = 4, kAltTest = 4, kAltWay = 7, kThirdTest = 4, kThirdWay = 9, kPlainWay = 5;
  constexpr int kModel = kModelTest + kAltTest + kAltWay + kThirdTest + kThirdWay + kPlainWay;
  {
    const u32 r = g::r(g::S0);
    const s32 model = g::rds16(r + PART_MODEL);
    g::charge(kModelTest);
    if (model >= object_parts::kFirstDrawnModel) {
      g::charge(kAltTest);
      if (g::rd16(root + OBJ_DRAW_FLAGS) & 0x200u) {
        gx::skips(kThirdTest + kThirdWay + kPlainWay);  // the other builders
        if (!gx::call3(prog::kModelPacketAlt, 0x800F7E34u, u32(model), r + PART_POS, r + PART_MATRIX)) return;
        g::charge(kAltWay - 3 - 2);  // the jump past the other builders
      } else {
        gx::skips(kAltWay);  // the alternative builder
        g::charge(kThirdTest);
        if (g::rd16(root + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
          gx::skips(kPlainWay);  // the plain builder
          if (!gx::call5(prog::kModelPacketThird, 0x800F7E68u, u32(model), r + PART_POS, r + PART_MATRIX, 15, 0x060E))
            return;
          g::charge(kThirdWay - 5 - 2);  // the jump past the plain builder
        } else {
          gx::skips(kThirdWay);  // the third builder
          if (!gx::call3(prog::kModelPacket, 0x800F7E84u, u32(model), r + PART_POS, r + PART_MATRIX)) return;
        }
      }
    } else {
      gx::skips(kModel - kModelTest);  // no model drawn
    }
  }

  // One-shot routine: its test 4, the taken way 5, the call's move 1 and
  // its pair.
  constexpr int kOneShotTest = 4, kOneShotTaken = 5, kOneShotCall = 1;
  constexpr int kOneShot = kOneShotTest + kOneShotTaken + kOneShotCall + 2;
  if (object_pool::part_routine(g::r(g::S0), {.read_pc = 0,
                                              .test_charge = kOneShotTest,
                                              .idle_charge = 0,
                                              .taken_charge = kOneShotTaken,
                                              .call_charge = kOneShotCall,
                                              .call_pc = 0x800F7EB4u,
                                              .address_mask = ~0u,
                                              .v0_copies = false}) == object_pool::ROUTINE_UNWIND)
    return;

  // Target and beam level: the target, the code's store 1; the level's
  // loads 2, the code's test 2, the rising side 6 (its jump in), the
  // falling side 7, the store 1, the zero test 3.
  constexpr int kCodeStore = 1;
  constexpr int kLevelLoads = 2, kLevelTest = 2, kLevelUp = 6, kLevelDown = 7, kLevelStore = 1, kLevelZero = 3;
  constexpr int kLevel = kLevelLoads + kLevelTest + kLevelUp + kLevelDown + kLevelStore + kLevelZero;
  const u32 r = g::r(g::S0);
  s32 code = -1, kind = kNoFireKind;
  if (!choose_target(r, root, &code, &kind)) return;
  g::wr16(r + PART_TARGET_KEY, u16(code));
  g::charge(kCodeStore);
  {
    s32 level = g::rds16(r + BEAM_LEVEL);
    const s32 c = g::rds16(r + PART_TARGET_KEY);
    g::charge(kLevelLoads + kLevelTest);
    if (c >= 0) {
      level = s16(u16(level + kLevelStep));
      if (level >= kLevelMax) level = kLevelMax;
      g::charge(kLevelUp);
      gx::skips(kLevelDown);  // the falling side
    } else {
      level = s16(u16(level - kLevelStep));
      if (level <= 0 || c < -254) level = 0;
      g::charge(kLevelDown);
      gx::skips(kLevelUp);  // the rising side
    }
    g::wr16(r + BEAM_LEVEL, u16(level));
    g::charge(kLevelStore + kLevelZero);
    if (g::rds16(r + BEAM_LEVEL) == 0) {
      // The muzzle, the firing, the aim and the beam.
      gx::skips(kRange - kPrologue - kLinks - kSpin - kPose - kMatrices - kModel - kOneShot - kTarget - kCodeStore -
                kLevel - kEpilogue);
      leave(fr);
      return;
    }
  }

  // Muzzle point and the direction to the target: each axis's element,
  // multiply, shift, sum and store 9; the direction's three differences
  // converted 15.
  constexpr int kMuzzleAxis = 9, kDirection = 15;
  constexpr int kMuzzle = 3 * kMuzzleAxis + kDirection;
  for (u32 j = 0; j < 3; ++j) {
    g::mult(u32(s32(g::rds16(r + PART_MATRIX + 12 + 2 * j))), u32(muzzle));
    g::wr32(r + BEAM_MUZZLE + 4 * j, g::rd32(r + PART_POS + 4 * j) + u32(s32(g::lo()) >> 14));
    g::charge(kMuzzleAxis + 3);  // and the multiply's 3 cycles
  }
  g::pc(0x800F80BCu);
  fs dx = fs::cvt(s32(g::rd32(r + BEAM_TARGET) - g::rd32(r + BEAM_MUZZLE)));
  fs dy = fs::cvt(s32(g::rd32(r + BEAM_TARGET + 4) - g::rd32(r + BEAM_MUZZLE + 4)));
  fs dz = fs::cvt(s32(g::rd32(r + BEAM_TARGET + 8) - g::rd32(r + BEAM_MUZZLE + 8)));
  g::charge(kDirection);

  // Firing: the kind's test 4, the block's point 6, the pause test and the
  // countdown 3, kind 38's test 3, its ground and compare 20, the doubling 5
  // (its jump in), the scaling 8, the block's point again 21, the
  // countdown's test 3, the fire call 16 (its jalr pair in).
  constexpr int kFireTest = 4, kBlockPoint = 6, kCountdown = 3, kGroundTest = 3, kGroundCompare = 20, kDoubling = 5,
                kScaling = 8, kGroundPoint = 21, kCountdownTest = 3, kFireCall = 16;
  constexpr int kGround = kGroundCompare + kDoubling + kScaling + kGroundPoint;
  constexpr int kFiring =
      kFireTest + kBlockPoint + kPauseTest + kCountdown + kGroundTest + kGround + kCountdownTest + kFireCall;
  const u32 block = fr.sp() + kFireBlock;
  g::charge(kFireTest);
  if (u32(kind - 1) < 46u) {
    for (u32 j = 0; j < 3; ++j) g::wr32(block + 4 * j, g::rd32(r + BEAM_TARGET + 4 * j));
    g::charge(kBlockPoint + kPauseTest);
    if (g::rds16(kPause) == 0) {
      g::wr16(r + BEAM_COUNTDOWN, u16(g::rd16(r + BEAM_COUNTDOWN) - 1u));
      g::charge(kCountdown);
    } else {
      gx::skips(kCountdown);  // paused: the countdown
    }
    g::charge(kGroundTest);
    if (kind == kGroundFireKind) {
      const u32 ground = (g::rd16(root + OBJ_DRAW_FLAGS) & 0x20u) ? root + OBJ_ALT_HEIGHT : root + (OBJ_WORLD_POS + 4);
      const s32 h = s32(g::rd32(ground) - g::rd32(r + BEAM_MUZZLE + 4));
      g::pc(0x800F8144u);
      const fs twice = dy + dy;
      const fs habs = fs::cvt(h < 0 ? s32(0u - u32(h)) : h);
      g::charge(kGroundCompare);
      if (g::le(twice.abs(), habs)) {
        dx = dx + dx;
        dy = dy + dy;
        dz = dz + dz;
        g::charge(kDoubling);
        gx::skips(kScaling);  // the scaling to the ground
      } else {
        const fs s = fs::cvt(h);
        const fs xs = dx * s;
        dx = xs / dy;
        const fs zs = dz * s;
        dz = zs / dy;
        dy = s;
        g::charge(kScaling);
        gx::skips(kDoubling);  // the doubling
      }
      g::wr32(block, u32(fs::trunc(dx + cvt_s32(r + BEAM_MUZZLE))));
      g::wr32(block + 4, u32(fs::trunc(dy + cvt_s32(r + BEAM_MUZZLE + 4))));
      g::wr32(block + 8, u32(fs::trunc(dz + cvt_s32(r + BEAM_MUZZLE + 8))));
      g::charge(kGroundPoint);
    } else {
      gx::skips(kGround);  // another kind: the ground height
    }
    g::charge(kCountdownTest);
    if (g::rds16(r + BEAM_COUNTDOWN) < 0) {
      g::wr16(r + BEAM_COUNTDOWN, 1);
      const u32 tail[5] = {0, 0, 0, 0xFFFFFFFFu, 0};
      for (u32 i = 0; i < 5; ++i) g::wr32(block + 12 + 4 * i, tail[i]);
      const u32 fire = g::rd32(kRequestRoutines + 4u * u32(kind));
      g::r(g::A0, block);
      g::charge(kFireCall - 2);
      g::pc(0x800F8260u);
      if (!g::call_ptr(fire)) return;
    } else {
      gx::skips(kFireCall);  // the countdown runs on: no fire call
    }
  } else {
    gx::skips(kFiring - kFireTest);  // a kind that does not fire
  }

  // Aim: heading, pitch and the beam length. The heading's moves 3 and call
  // 2, its conversion, the horizontal length and the pitch's moves 24, the
  // pitch's call 2, its conversion, the length and its bound 29.
  constexpr int kHeadingMoves = 3, kPitchMoves = 24, kLength = 29;
  constexpr int kAim =
      kHeadingMoves + 2 + kConvSplit + kConvPlain + kPitchMoves + 2 + kLength + kConvSplit + kConvPlain;
  g::pc(0x800F8268u);
  g::f(12, -dx);
  g::f(14, -dz);
  g::charge(kHeadingMoves);
  if (!g::call(prog::kArctan, 0x800F8274u)) return;
  g::pc(0x800F827Cu);
  s32 heading;
  {
    const fs a = g::f(0) * g::rdf(kBeamHeadingScale);
    heading = conv(a / g::rdf(kBeamHeadingDiv), g::rdf(kBeamHeadingLimit)) & 0xFFFF;
  }
  const fs qx = dx * dx;
  const fs qz = dz * dz;
  const fs sh = qx + qz;
  const fs hd = g::lt(sh, zero) ? zero : fs(fs::sqrt(sh));
  g::f(12, dy);
  g::f(14, hd);
  g::charge(kPitchMoves);
  if (!g::call(prog::kArctan, 0x800F8300u)) return;
  g::pc(0x800F8308u);
  s32 pitch;
  {
    const fs a = g::f(0) * g::rdf(kBeamPitchScale);
    pitch = conv(a / g::rdf(kBeamPitchDiv), g::rdf(kBeamPitchLimit)) & 0xFFFF;
  }
  const fs qy = dy * dy;
  const fs sxy = qx + qy;
  const fs sd = sxy + qz;
  const fs d = g::lt(sd, zero) ? zero : fs(fs::sqrt(sd));
  fs len = d * g::rdf(kBeamPerUnit);
  const fs lmax = g::rdf(kBeamMax);
  if (g::lt(lmax, len)) len = lmax;
  g::charge(kLength);

  // The beam matrix: row 2 stretched to the length, rows 0 and 1 as wide as
  // the level. The matrix's moves and pair, each element of row 2 10, of
  // rows 0 and 1 9, the model's moves and pair.
  constexpr int kRowTwo = 10, kRowsWide = 9;
  constexpr int kBeam = 4 + 2 + 3 * kRowTwo + 6 * kRowsWide + 3 + 2;
  static_assert(kPrologue + kLinks + kSpin + kPose + kMatrices + kModel + kOneShot + kTarget + kCodeStore + kLevel +
                        kMuzzle + kFiring + kAim + kBeam + kEpilogue ==
                    kRange,
                "the steps fill the routine's words");
  {
    const u32 r2 = g::r(g::S0);
    if (!gx::call4(prog::kAngleMatrix, 0x800F83B0u, u32(s32(s16(u16(pitch)))), u32(s32(s16(u16(heading)))),
                   u32(s32(g::rds16(r2 + PART_ANGLES + 4))), r2 + PART_LOCAL_MATRIX))
      return;
  }
  const u32 r3 = g::r(g::S0);
  g::pc(0x800F83B8u);
  for (u32 i = 6; i < 9; ++i) {
    const u32 at = r3 + PART_LOCAL_MATRIX + 2 * i;
    g::wr16(at, u16(fs::trunc(cvt_s16(at) * len)));
    g::charge(kRowTwo);
  }
  for (u32 i = 0; i < 6; ++i) {
    const u32 at = r3 + PART_LOCAL_MATRIX + 2 * i;
    g::mult(u32(s32(g::rds16(at))), u32(s32(g::rds16(r3 + BEAM_LEVEL))));
    g::wr16(at, u16(s32(g::lo()) >> 14));
    g::charge(kRowsWide + 3);  // and the multiply's 3 cycles
  }
  if (!gx::call3(prog::kModelPacket, 0x800F8514u, kBeamModel, r3 + BEAM_MUZZLE, r3 + PART_LOCAL_MATRIX)) return;
  leave(fr);
}
