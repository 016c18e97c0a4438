// The spinning part: a part that turns about its mount's y axis at its root
// record's spin rate, drawn alone, with three trailing ghost copies on even
// fast-spin frames or as one cross-laid model on odd ones, with sound cue 0x9A.
#include "guest/spinning_parts/spinning_parts.h"

using namespace spinning_parts;

namespace {
constexpr u32 kMountScale = 0x802C1C00u;    // single: per Q14 unit of the mount matrix
constexpr u32 kAxisShift = 0x802C1C04u;     // single: cross model's shift along the spin axis
constexpr u32 kCrossScaleX = 0x802C1C08u;   // single: scale of the cross model's row 0
constexpr u32 kCrossScaleYZ = 0x802C1C0Cu;  // single: scale of its rows 1 and 2
constexpr u16 kFirstRate = 0x7AA;
constexpr s32 kFastRate = 512;
constexpr u32 kGhostAngle = 400;
constexpr u32 kCrossModel = 0x0A6D;
constexpr u32 kOffset[3] = {0x1AE, 0x6500, u32(-0x22F6)};

// The words of the routine's steps, in their order. Their split is an
// estimate (the description gives no address inside the routine), and so are
// the call sites, placed by them: each stands after the words of the steps
// before it on the path that runs every step, the three ways of drawing laid
// out one after the other. The steps' estimates leave 178 of the 832 words,
// charged with the fixed pose.
constexpr int kFrame = 5;  // sp, ra and the three saves
constexpr int kRecords = 8, kMerge = 10, kPoseTest = 3;
constexpr int kLeft = 178;
constexpr int kRot = 120, kRest = 17, kPlace = 3 * 26, kDrawMoves = 3, kDraw = kDrawMoves + 2;
constexpr int kFirstCall = 5, kRateStore = 1;  // the first call's flag, the rate's store
constexpr int kFixedPose = 9, kSpinMode = 10;  // the offset and angles' stores; the pause and rate's tests
constexpr int kSpin = 2, kHalfTurn = 2;        // the spin's step, the half turn
constexpr int kGuard = 4, kGhostStep = 6, kGhostEnd = 4;
constexpr int kGhostPass = kRot + kDraw + kGhostStep;
constexpr int kPlain = kDraw;
constexpr int kGhosts = kDraw + kGhostPass + kGhostEnd;
constexpr int kCrossShift = 3 * 10, kCrossScale = 9 * 7;
constexpr int kCross = kRot + kCrossShift + kCrossScale + kDraw;
constexpr int kCueMoves = 2, kTail = 3;
constexpr int kDrawn = kPlain + kGhosts + kCross + kCueMoves + 2;  // with the cue
constexpr int kMain = kPoseTest + kFirstCall + kRateStore + kFixedPose + kLeft + kSpinMode + kSpin + kHalfTurn +
                      kPlace + kRot + kGuard + kDrawn + kTail + kHalfTurn;
// The call sites.
constexpr u32 kWays = 0x800E9FE0u + 4u * u32(kFrame + kRecords + kMerge + kRest + kMain - kDrawn - kTail - kHalfTurn);
constexpr u32 kPlainSite = kWays + 4u * kDrawMoves;
constexpr u32 kGhostSite = kWays + 4u * (kPlain + kDrawMoves);
constexpr u32 kGhostPassSite = kGhostSite + 4u * (2 + kRot + kDrawMoves);
constexpr u32 kCrossSite = kWays + 4u * (kPlain + kGhosts + kCross - 2);
constexpr u32 kCueSite = kWays + 4u * (kPlain + kGhosts + kCross + kCueMoves);
}  // namespace

GUEST_ROUTINE(800E9FE0, 800EACDC) {
  gx::frame fr(64, 60, gx::charged);
  fr.keep(g::S0, 40);
  fr.keep(g::S1, 44);
  fr.keep(g::S2, 48);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::charge(kRecords);
  const s32 ri = g::rds16(part + PART_OWNER), mi = g::rds16(part + PART_PARENT);
  auto leave = [&] {
    fr.restore(g::S0, 40);
    fr.restore(g::S1, 44);
    fr.restore(g::S2, 48);
    fr.pop();
    g::charge(2);  // the epilogue's other words
    g::ret();
  };
  if (!in_pool(ri) || !in_pool(mi)) {
    gx::skips(kMerge + kRest + kMain);  // everything up to the return
    return leave();
  }
  const u32 root = object_pool::record(ri), mount = object_pool::record(mi);
  g::r(g::S1, root);
  g::r(g::S2, mount);
  if (merge_flags(part, root, mount)) {
    gx::skips(kRest + kMain);  // everything up to the return
    return leave();
  }
  if (g::rds16(root + OBJ_FRAME_STATE) == 0) {
    rest_pose(part);
    gx::skips(kMain);  // the pose, the draws and the sound
    return leave();
  }
  gx::skips(kRest);  // the rest pose
  g::charge(kPoseTest);
  if (g::rds16(part + SPIN_FIRST) == 0) {
    g::wr16(part + SPIN_FIRST, 1);
    g::charge(kFirstCall);
    if (g::rds16(root + SPIN_RATE) == 0) {
      g::wr16(root + SPIN_RATE, kFirstRate);
      g::charge(kRateStore);
    } else {
      gx::skips(kRateStore);  // the rate's store
    }
  } else {
    gx::skips(kFirstCall + kRateStore);  // the first call's set-up
  }
  for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_OFFSET + 4 * k, kOffset[k]);
  g::wr16(part + PART_ANGLES, 0);
  g::wr16(part + PART_ANGLE_Z, 0);
  g::charge(kFixedPose + kLeft);

  // Spin, and the fast-spin mode with its half turn on odd frames.
  const bool running = g::rds16(kPause) == 0;
  const s32 rate = g::rds16(root + SPIN_RATE);
  g::charge(kSpinMode);
  if (running) {
    g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) - u32(rate)));
    g::charge(kSpin);
  } else {
    gx::skips(kSpin);  // the spin's step
  }
  const bool fast = running && rate >= kFastRate;
  const bool odd = (g::rd32(kFrameCounter) & 1u) != 0;
  // The half turn of fast odd frames, taken back at the end.
  auto half_turn = [&] {
    if (fast && odd) {
      g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) + 0x8000u));
      g::charge(kHalfTurn);
    } else {
      gx::skips(kHalfTurn);  // the half turn
    }
  };
  half_turn();

  const mount_frame m = frame_of(root, mount);
  place(part, m, kMountScale);
  auto rot = [&](u32 b, u32 dest) {
    rotate_into(g::rd16(part + PART_ANGLES), b, g::rd16(part + PART_ANGLE_Z), m.matrix, dest);
  };
  rot(g::rd16(part + PART_ANGLE_Y), part + PART_MATRIX);

  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(kGuard);
  if (model >= 128) {
    if (!fast) {
      gx::skips(kGhosts + kCross);  // the other two ways
      if (!gx::call3(kModelPacket, kPlainSite, u32(model), part + PART_POS, part + PART_MATRIX)) return;
    } else if (!odd) {
      gx::skips(kPlain + kCross);  // the other two ways
      if (!gx::call3(kModelPacket, kGhostSite, u32(model), part + PART_POS, part + PART_MATRIX)) return;
      for (int k = 0; k < 3; ++k) {
        g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) + kGhostAngle));
        rot(g::rd16(part + PART_ANGLE_Y), part + SPIN_COPY_MATRIX);
        if (!gx::call3(kModelPacket, kGhostPassSite, u32(g::rds16(part + PART_MODEL)), part + PART_POS,
                       part + SPIN_COPY_MATRIX))
          return;
        gx::pass_end(k < 2, kGhostStep, kGhostPass);
      }
      g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) - 3 * kGhostAngle));
      g::charge(kGhostEnd);
    } else {
      // The cross-laid model: turned a quarter about z, shifted along the spin
      // axis, its rows scaled.
      gx::skips(kPlain + kGhosts);  // the other two ways
      const u32 d = part + SPIN_COPY_MATRIX;
      rotate_into(0, 0, 0xC000u, m.matrix, d);
      const u32 q = fr.sp() + 16;
      for (u32 j = 0; j < 3; ++j) {
        const fs p = fs::cvt(g::rds32(part + PART_POS + 4 * j));
        const fs s = fs::cvt(g::rds16(d + 2 * j)) * g::rdf(kAxisShift);
        g::wr32(q + 4 * j, u32(fs::trunc(p + s)));
        g::charge(10);
      }
      for (u32 k = 0; k < 9; ++k) {
        const fs v = fs::cvt(g::rds16(d + 2 * k)) * g::rdf(k < 3 ? kCrossScaleX : kCrossScaleYZ);
        g::wr16(d + 2 * k, u16(u32(fs::trunc(v))));
        g::charge(7);
      }
      if (!gx::call3(kModelPacket, kCrossSite, kCrossModel, q, d)) return;
    }
    if (!gx::call2(kParamSound9A, kCueSite, root + REC_BLOCK, part + PART_POS)) return;
  } else {
    gx::skips(kDrawn);  // the draws and the cue
  }
  g::charge(kTail);
  half_turn();
  leave();
}
