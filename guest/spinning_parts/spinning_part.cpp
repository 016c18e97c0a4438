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

// The routine's steps in their order, each with its words: an estimate (the
// description gives no address inside the routine), and so are the call
// sites, placed by them: each stands after the words of the steps before it
// on the path that runs every step, the three ways of drawing laid out one
// after the other. A draw is its three argument moves and its jal pair, the
// cue its two moves and its pair.
constexpr int kDrawMoves = 3, kCueMoves = 2;
// The cross model's shift, per axis, and its scale, per matrix element.
constexpr int kShiftAxisWords = 10, kScaleElementWords = 7;
enum part_step {
  S_RECORDS,
  S_MERGE,
  S_REST,
  S_POSE_TEST,
  S_FIRST_CALL,
  S_RATE_STORE,
  S_FIXED_POSE,
  S_SPIN_MODE,
  S_SPIN,
  S_HALF_TURN,
  S_PLACE,
  S_ROT,
  S_GUARD,
  S_PLAIN_DRAW,
  S_GHOST_DRAW,
  S_GHOST_ROT,
  S_GHOST_COPY,
  S_GHOST_STEP,
  S_GHOST_END,
  S_CROSS_ROT,
  S_CROSS_SHIFT,
  S_CROSS_SCALE,
  S_CROSS_DRAW,
  S_CUE,
  S_TAIL,
  S_HALF_TURN_BACK,
  S_STEPS
};
constexpr int kStepWords[] = {
    8,                       // the part's two links and their records
    kMergeWords,             // the flag merge
    kRestPoseWords,          // the rest pose
    3,                       // the frame state's test
    5,                       // the first call's flag
    1,                       // the rate's store
    9,                       // the offset and angles' stores
    10,                      // the pause and rate's tests
    2,                       // the spin's step
    2,                       // the half turn
    3 * kPlaceAxisWords,     // the position
    kRotateWords,            // the rotation
    4,                       // the model's guard
    kDrawMoves + 2,          // the plain way: the draw
    kDrawMoves + 2,          // the ghosts' way: the part's own draw
    kRotateWords,            // a ghost copy's rotation,
    kDrawMoves + 2,          // its draw,
    6,                       // its angle step and branch back,
    4,                       // the angle taken back
    kRotateWords,            // the cross way: the quarter turn,
    3 * kShiftAxisWords,     // the shift along the axis,
    9 * kScaleElementWords,  // the rows' scales,
    kDrawMoves + 2,          // the cross model's draw
    kCueMoves + 2,           // the cue
    3,                       // the tail
    2,                       // the half turn taken back
};
static_assert(sizeof kStepWords / sizeof kStepWords[0] == S_STEPS, "one count for each step");
// The steps' estimates leave 178 of the 832 words. Each step holds a share
// of them in proportion to its words (gx::share_out), the rotation and the
// draw once for each of their copies in the range; the frame's own words
// hold none. So a path charges the shares of the steps it runs, and
// declares those of the steps it leaves out with them.
constexpr int kLeft = 178;
constexpr gx::step_shares<S_STEPS> kShares = gx::shares_of(kStepWords, kLeft);
// A step's share, and its words with it.
constexpr int share(part_step s) { return kShares.of[s]; }
constexpr int with(part_step s) { return kShares.with(s); }
// The words of the steps from `first` to `last`, their shares with them.
constexpr int steps(part_step first, part_step last) { return kShares.steps(first, last); }
// Every word the estimates leave is some step's share.
static_assert([] {
  int n = 0;
  for (int v : kShares.of) n += v;
  return n == kLeft;
}());

// The three ways of drawing, one after the other.
constexpr int kPlain = with(S_PLAIN_DRAW);
constexpr int kGhosts = steps(S_GHOST_DRAW, S_GHOST_END);
constexpr int kCross = steps(S_CROSS_ROT, S_CROSS_DRAW);
// The call sites: each after the moves of its arguments and its step's
// share; the frame's five words (sp, ra and the three saves) before the
// steps.
constexpr u32 kWays = 0x800E9FE0u + 4u * u32(5 + steps(S_RECORDS, S_GUARD));
constexpr u32 kPlainSite = kWays + 4u * u32(kDrawMoves + share(S_PLAIN_DRAW));
constexpr u32 kGhostSite = kWays + 4u * u32(kPlain + kDrawMoves + share(S_GHOST_DRAW));
constexpr u32 kGhostPassSite = kGhostSite + 4u * u32(2 + with(S_GHOST_ROT) + kDrawMoves + share(S_GHOST_COPY));
constexpr u32 kCrossSite = kWays + 4u * u32(kPlain + kGhosts + kCross - 2);
constexpr u32 kCueSite = kWays + 4u * u32(kPlain + kGhosts + kCross + kCueMoves + share(S_CUE));
}  // namespace

GUEST_ROUTINE(800E9FE0, 800EACDC) {
  gx::frame fr(64, 60, gx::charged);
  fr.keep(g::S0, 40);
  fr.keep(g::S1, 44);
  fr.keep(g::S2, 48);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::charge(with(S_RECORDS));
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
    gx::skips(steps(S_MERGE, S_HALF_TURN_BACK));  // everything up to the return
    return leave();
  }
  const u32 root = object_pool::record(ri), mount = object_pool::record(mi);
  g::r(g::S1, root);
  g::r(g::S2, mount);
  g::charge(share(S_MERGE));
  if (merge_flags(part, root, mount)) {
    gx::skips(steps(S_REST, S_HALF_TURN_BACK));  // everything up to the return
    return leave();
  }
  if (g::rds16(root + OBJ_FRAME_STATE) == 0) {
    g::charge(share(S_REST));
    rest_pose(part);
    gx::skips(steps(S_POSE_TEST, S_HALF_TURN_BACK));  // the pose, the draws and the sound
    return leave();
  }
  gx::skips(with(S_REST));  // the rest pose
  g::charge(with(S_POSE_TEST));
  if (g::rds16(part + SPIN_FIRST) == 0) {
    g::wr16(part + SPIN_FIRST, 1);
    g::charge(with(S_FIRST_CALL));
    if (g::rds16(root + SPIN_RATE) == 0) {
      g::wr16(root + SPIN_RATE, kFirstRate);
      g::charge(with(S_RATE_STORE));
    } else {
      gx::skips(with(S_RATE_STORE));  // the rate's store
    }
  } else {
    gx::skips(with(S_FIRST_CALL) + with(S_RATE_STORE));  // the first call's set-up
  }
  for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_OFFSET + 4 * k, kOffset[k]);
  g::wr16(part + PART_ANGLES, 0);
  g::wr16(part + PART_ANGLE_Z, 0);
  g::charge(with(S_FIXED_POSE));

  // Spin, and the fast-spin mode with its half turn on odd frames.
  const bool running = g::rds16(kPause) == 0;
  const s32 rate = g::rds16(root + SPIN_RATE);
  g::charge(with(S_SPIN_MODE));
  if (running) {
    g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) - u32(rate)));
    g::charge(with(S_SPIN));
  } else {
    gx::skips(with(S_SPIN));  // the spin's step
  }
  const bool fast = running && rate >= kFastRate;
  const bool odd = (g::rd32(kFrameCounter) & 1u) != 0;
  // The half turn of fast odd frames, taken back at the end (`step`, either
  // copy of it).
  auto half_turn = [&](part_step step) {
    if (fast && odd) {
      g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) + 0x8000u));
      g::charge(with(step));
    } else {
      gx::skips(with(step));  // the half turn
    }
  };
  half_turn(S_HALF_TURN);

  const mount_frame m = frame_of(root, mount);
  g::charge(share(S_PLACE));
  place(part, m, kMountScale);
  // A rotation at angle b, its copy's share charged with it.
  auto rot = [&](part_step step, u32 b, u32 dest) {
    g::charge(share(step));
    rotate_into(g::rd16(part + PART_ANGLES), b, g::rd16(part + PART_ANGLE_Z), m.matrix, dest);
  };
  rot(S_ROT, g::rd16(part + PART_ANGLE_Y), part + PART_MATRIX);

  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(with(S_GUARD));
  if (model >= 128) {
    if (!fast) {
      gx::skips(kGhosts + kCross);  // the other two ways
      g::charge(share(S_PLAIN_DRAW));
      if (!gx::call3(kModelPacket, kPlainSite, u32(model), part + PART_POS, part + PART_MATRIX)) return;
    } else if (!odd) {
      gx::skips(kPlain + kCross);  // the other two ways
      g::charge(share(S_GHOST_DRAW));
      if (!gx::call3(kModelPacket, kGhostSite, u32(model), part + PART_POS, part + PART_MATRIX)) return;
      for (int k = 0; k < 3; ++k) {
        g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) + kGhostAngle));
        rot(S_GHOST_ROT, g::rd16(part + PART_ANGLE_Y), part + SPIN_COPY_MATRIX);
        g::charge(share(S_GHOST_COPY));
        if (!gx::call3(kModelPacket, kGhostPassSite, u32(g::rds16(part + PART_MODEL)), part + PART_POS,
                       part + SPIN_COPY_MATRIX))
          return;
        gx::pass_end(k < 2, with(S_GHOST_STEP), steps(S_GHOST_ROT, S_GHOST_STEP));
      }
      g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) - 3 * kGhostAngle));
      g::charge(with(S_GHOST_END));
    } else {
      // The cross-laid model: turned a quarter about z, shifted along the spin
      // axis, its rows scaled.
      gx::skips(kPlain + kGhosts);  // the other two ways
      const u32 d = part + SPIN_COPY_MATRIX;
      g::charge(share(S_CROSS_ROT));
      rotate_into(0, 0, 0xC000u, m.matrix, d);
      const u32 q = fr.sp() + 16;
      g::charge(share(S_CROSS_SHIFT));
      for (u32 j = 0; j < 3; ++j) {
        const fs p = fs::cvt(g::rds32(part + PART_POS + 4 * j));
        const fs s = fs::cvt(g::rds16(d + 2 * j)) * g::rdf(kAxisShift);
        g::wr32(q + 4 * j, u32(fs::trunc(p + s)));
        g::charge(kShiftAxisWords);
      }
      g::charge(share(S_CROSS_SCALE));
      for (u32 k = 0; k < 9; ++k) {
        const fs v = fs::cvt(g::rds16(d + 2 * k)) * g::rdf(k < 3 ? kCrossScaleX : kCrossScaleYZ);
        g::wr16(d + 2 * k, u16(u32(fs::trunc(v))));
        g::charge(kScaleElementWords);
      }
      g::charge(share(S_CROSS_DRAW));
      if (!gx::call3(kModelPacket, kCrossSite, kCrossModel, q, d)) return;
    }
    g::charge(share(S_CUE));
    if (!gx::call2(kParamSound9A, kCueSite, root + REC_BLOCK, part + PART_POS)) return;
  } else {
    gx::skips(steps(S_PLAIN_DRAW, S_CUE));  // the draws and the cue
  }
  g::charge(with(S_TAIL));
  half_turn(S_HALF_TURN_BACK);
  leave();
}
