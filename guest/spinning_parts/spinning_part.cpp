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
constexpr u32 kGhostStep = 400;
constexpr u32 kCrossModel = 0x0A6D;
constexpr u32 kOffset[3] = {0x1AE, 0x6500, u32(-0x22F6)};

// The words of the steps that paths leave out, as the steps charge them
// (their split is an estimate: no address inside the routine is known). The
// steps' charges leave 183 of the 832 words, charged with the fixed pose.
constexpr int kLeft = 183;
constexpr int kRot = 120, kRest = 17, kPlace = 3 * 26, kDraw = 3 + 2;
constexpr int kFirstCall = 5, kRateStore = 1;  // the first call's flag, the rate's store
constexpr int kSpin = 2, kHalfTurn = 2;        // the spin's step, the half turn
constexpr int kGhostPass = kRot + kDraw + 6;
constexpr int kPlain = kDraw;
constexpr int kGhosts = kDraw + kGhostPass + 4;
constexpr int kCross = kRot + 3 * 10 + 9 * 7 + kDraw;
constexpr int kDrawn = kPlain + kGhosts + kCross + 2 + 2;  // with the cue
constexpr int kMain =
    3 + kFirstCall + kRateStore + 9 + kLeft + 10 + kSpin + kHalfTurn + kPlace + kRot + 4 + kDrawn + 3 + kHalfTurn;
}  // namespace

GUEST_ROUTINE(800E9FE0, 800EACDC) {
  gx::frame fr(64, 60);
  fr.keep(g::S0, 40);
  fr.keep(g::S1, 44);
  fr.keep(g::S2, 48);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::pc(0x800E9FF4u);
  g::charge(8);
  const s32 ri = g::rds16(part + PART_OWNER), mi = g::rds16(part + PART_PARENT);
  auto leave = [&] {
    fr.restore(g::S0, 40);
    fr.restore(g::S1, 44);
    fr.restore(g::S2, 48);
    fr.pop();
    g::charge(6);
    g::ret();
  };
  if (!in_pool(ri) || !in_pool(mi)) {
    gx::skips(10 + kRest + kMain);  // everything up to the return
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
  g::charge(3);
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
  g::charge(9 + kLeft);

  // Spin, and the fast-spin mode with its half turn on odd frames.
  const bool running = g::rds16(kPause) == 0;
  const s32 rate = g::rds16(root + SPIN_RATE);
  g::charge(10);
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
  g::pc(0x800EA140u);
  place(part, m, kMountScale);
  auto rot = [&](u32 b, u32 dest) {
    rotate_into(g::rd16(part + PART_ANGLES), b, g::rd16(part + PART_ANGLE_Z), m.matrix, dest);
  };
  rot(g::rd16(part + PART_ANGLE_Y), part + PART_MATRIX);

  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(4);
  if (model >= 128) {
    if (!fast) {
      gx::skips(kGhosts + kCross);  // the other two ways
      if (!gx::call3(kModelPacket, 0x800EA6A0u, u32(model), part + PART_POS, part + PART_MATRIX)) return;
    } else if (!odd) {
      gx::skips(kPlain + kCross);  // the other two ways
      if (!gx::call3(kModelPacket, 0x800EA6D0u, u32(model), part + PART_POS, part + PART_MATRIX)) return;
      for (int k = 0; k < 3; ++k) {
        g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) + kGhostStep));
        rot(g::rd16(part + PART_ANGLE_Y), part + SPIN_COPY_MATRIX);
        if (!gx::call3(kModelPacket, 0x800EA7F8u, u32(g::rds16(part + PART_MODEL)), part + PART_POS,
                       part + SPIN_COPY_MATRIX))
          return;
        gx::pass_end(k < 2, 6, kGhostPass);
      }
      g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) - 3 * kGhostStep));
      g::charge(4);
    } else {
      // The cross-laid model: turned a quarter about z, shifted along the spin
      // axis, its rows scaled.
      gx::skips(kPlain + kGhosts);  // the other two ways
      const u32 d = part + SPIN_COPY_MATRIX;
      rotate_into(0, 0, 0xC000u, m.matrix, d);
      const u32 q = fr.sp() + 16;
      g::pc(0x800EA900u);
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
      if (!gx::call3(kModelPacket, 0x800EAB80u, kCrossModel, q, d)) return;
    }
    if (!gx::call2(kParamSound9A, 0x800EAC40u, root + REC_BLOCK, part + PART_POS)) return;
  } else {
    gx::skips(kDrawn);  // the draws and the cue
  }
  g::charge(3);
  half_turn();
  leave();
}
