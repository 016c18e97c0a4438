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
// cue its two moves and its pair. The frame's 5 (sp, ra and the three
// saves) and the leave's 8 (the three reloads, ra's, the epilogue's other 2
// and the return's pair) are fixed; the steps: the part's two links and
// their records, the flag merge, the rest pose, the frame state's test, the
// first call's flag and the rate's store, the offset and angles' stores,
// the pause and rate's tests, the spin's step, the half turn, the position,
// the rotation, the model's guard; the plain way's draw; the ghosts' way:
// the part's own draw, a ghost copy's rotation, its draw, its angle step
// and branch back, the angle taken back; the cross way: the quarter turn,
// the shift along the axis, the rows' scales, the cross model's draw; the
// cue, the tail and the half turn taken back. The words of the range that
// the estimates leave are shared out over the steps in proportion to their
// words. So a path charges the shares of the steps it runs, and declares
// those of the steps it leaves out with them.
constexpr int kDrawMoves = 3, kCueMoves = 2;
// The cross model's shift, per axis, and its scale, per matrix element.
constexpr int kShiftAxisWords = 10, kScaleElementWords = 7;
constexpr gx::step kPartSteps[] = {
    {.name = "frame", .fixed = 5},
    {.name = "records", .words = 8},
    {.name = "merge", .words = kMergeWords},
    {.name = "rest", .words = kRestPoseWords},
    {.name = "pose_test", .words = 3},
    {.name = "first_call", .words = 5},
    {.name = "rate_store", .words = 1},
    {.name = "fixed_pose", .words = 9},
    {.name = "spin_mode", .words = 10},
    {.name = "spin", .words = 2},
    {.name = "half_turn", .words = 2},
    {.name = "place", .words = 3 * kPlaceAxisWords},
    {.name = "rot", .words = kRotateWords},
    {.name = "guard", .words = 4},
    {.name = "plain_draw", .words = kDrawMoves + 2},
    {.name = "ghost_draw", .words = kDrawMoves + 2},
    {.name = "ghost_rot", .words = kRotateWords},
    {.name = "ghost_copy", .words = kDrawMoves + 2},
    {.name = "ghost_step", .words = 6},
    {.name = "ghost_end", .words = 4},
    {.name = "cross_rot", .words = kRotateWords},
    {.name = "cross_shift", .words = 3 * kShiftAxisWords},
    {.name = "cross_scale", .words = 9 * kScaleElementWords},
    {.name = "cross_draw", .words = kDrawMoves + 2},
    {.name = "cue", .words = kCueMoves + 2},
    {.name = "tail", .words = 3},
    {.name = "half_turn_back", .words = 2},
    {.name = "leave", .fixed = 8},
};
constexpr gx::layout kPart = gx::lay_out({.first = 0x800E9FE0u, .last = 0x800EACDCu}, kPartSteps);
constexpr gx::laid<kPart> lay;
using step_id = gx::laid<kPart>::id;
}  // namespace

GUEST_ROUTINE(800E9FE0, 800EACDC) {
  gx::frame fr(64, 60, gx::charged);
  fr.keep(g::S0, 40);
  fr.keep(g::S1, 44);
  fr.keep(g::S2, 48);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  lay.run("records");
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
    lay.skip("merge", "half_turn_back");  // everything up to the return
    return leave();
  }
  const u32 root = object_pool::record(ri), mount = object_pool::record(mi);
  g::r(g::S1, root);
  g::r(g::S2, mount);
  lay.lead("merge");
  if (merge_flags(part, root, mount)) {
    lay.skip("rest", "half_turn_back");  // everything up to the return
    return leave();
  }
  if (g::rds16(root + OBJ_FRAME_STATE) == 0) {
    lay.lead("rest");
    rest_pose(part);
    lay.skip("pose_test", "half_turn_back");  // the pose, the draws and the sound
    return leave();
  }
  lay.skip("rest");  // the rest pose
  lay.run("pose_test");
  if (g::rds16(part + SPIN_FIRST) == 0) {
    g::wr16(part + SPIN_FIRST, 1);
    lay.run("first_call");
    if (g::rds16(root + SPIN_RATE) == 0) {
      g::wr16(root + SPIN_RATE, kFirstRate);
      lay.run("rate_store");
    } else {
      lay.skip("rate_store");  // the rate's store
    }
  } else {
    lay.skip("first_call", "rate_store");  // the first call's set-up
  }
  for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_OFFSET + 4 * k, kOffset[k]);
  g::wr16(part + PART_ANGLES, 0);
  g::wr16(part + PART_ANGLE_Z, 0);
  lay.run("fixed_pose");

  // Spin, and the fast-spin mode with its half turn on odd frames.
  const bool running = g::rds16(kPause) == 0;
  const s32 rate = g::rds16(root + SPIN_RATE);
  lay.run("spin_mode");
  if (running) {
    g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) - u32(rate)));
    lay.run("spin");
  } else {
    lay.skip("spin");  // the spin's step
  }
  const bool fast = running && rate >= kFastRate;
  const bool odd = (g::rd32(kFrameCounter) & 1u) != 0;
  // The half turn of fast odd frames, taken back at the end (`step`, either
  // copy of it).
  auto half_turn = [&](step_id step) {
    if (fast && odd) {
      g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) + 0x8000u));
      lay.run(step);
    } else {
      lay.skip(step);  // the half turn
    }
  };
  half_turn("half_turn");

  const mount_frame m = frame_of(root, mount);
  lay.lead("place");
  place(part, m, kMountScale);
  // A rotation at angle b, its copy's share charged with it.
  auto rot = [&](step_id step, u32 b, u32 dest) {
    lay.lead(step);
    rotate_into(g::rd16(part + PART_ANGLES), b, g::rd16(part + PART_ANGLE_Z), m.matrix, dest);
  };
  rot("rot", g::rd16(part + PART_ANGLE_Y), part + PART_MATRIX);

  const s32 model = g::rds16(part + PART_MODEL);
  lay.run("guard");
  if (model >= 128) {
    if (!fast) {
      lay.skip("ghost_draw", "cross_draw");  // the other two ways
      lay.lead("plain_draw");
      if (!gx::call3(kModelPacket, lay.site("plain_draw", kDrawMoves), u32(model), part + PART_POS, part + PART_MATRIX))
        return;
    } else if (!odd) {
      lay.skip("plain_draw");  // the other two ways
      lay.skip("cross_rot", "cross_draw");
      lay.lead("ghost_draw");
      if (!gx::call3(kModelPacket, lay.site("ghost_draw", kDrawMoves), u32(model), part + PART_POS, part + PART_MATRIX))
        return;
      for (int k = 0; k < 3; ++k) {
        g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) + kGhostAngle));
        rot("ghost_rot", g::rd16(part + PART_ANGLE_Y), part + SPIN_COPY_MATRIX);
        lay.lead("ghost_copy");
        if (!gx::call3(kModelPacket, lay.site("ghost_copy", kDrawMoves), u32(g::rds16(part + PART_MODEL)),
                       part + PART_POS, part + SPIN_COPY_MATRIX))
          return;
        gx::pass_end(k < 2, lay.with("ghost_step"), lay.steps("ghost_rot", "ghost_step"));
      }
      g::wr16(part + PART_ANGLE_Y, u16(g::rd16(part + PART_ANGLE_Y) - 3 * kGhostAngle));
      lay.run("ghost_end");
    } else {
      // The cross-laid model: turned a quarter about z, shifted along the spin
      // axis, its rows scaled.
      lay.skip("plain_draw", "ghost_end");  // the other two ways
      const u32 d = part + SPIN_COPY_MATRIX;
      lay.lead("cross_rot");
      rotate_into(0, 0, 0xC000u, m.matrix, d);
      const u32 q = fr.sp() + 16;
      lay.lead("cross_shift");
      for (u32 j = 0; j < 3; ++j) {
        const fs p = fs::cvt(g::rds32(part + PART_POS + 4 * j));
        const fs s = fs::cvt(g::rds16(d + 2 * j)) * g::rdf(kAxisShift);
        g::wr32(q + 4 * j, u32(fs::trunc(p + s)));
        g::charge(kShiftAxisWords);
      }
      lay.lead("cross_scale");
      for (u32 k = 0; k < 9; ++k) {
        const fs v = fs::cvt(g::rds16(d + 2 * k)) * g::rdf(k < 3 ? kCrossScaleX : kCrossScaleYZ);
        g::wr16(d + 2 * k, u16(u32(fs::trunc(v))));
        g::charge(kScaleElementWords);
      }
      lay.lead("cross_draw");
      if (!gx::call3(kModelPacket, lay.end("cross_draw") - 8, kCrossModel, q, d)) return;
    }
    lay.lead("cue");
    if (!gx::call2(kParamSound9A, lay.site("cue", kCueMoves), root + REC_BLOCK, part + PART_POS)) return;
  } else {
    lay.skip("plain_draw", "cue");  // the draws and the cue
  }
  lay.run("tail");
  half_turn("half_turn_back");
  leave();
}
