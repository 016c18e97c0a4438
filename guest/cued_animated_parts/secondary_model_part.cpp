// A part placed by its root's track on its mount, drawn, with a secondary
// model at a fixed point in the part's frame: pulled toward the view, its
// rows scaled, drawn on every other unpaused call and turned half a turn
// after each draw.
#include <initializer_list>

#include "guest/cued_animated_parts/cued_animated_parts.h"
#include "guest/object_parts/object_parts.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/part_flags.h"
#include "guest/pose_maths/pose_maths.h"

using namespace cued_animated_parts;
using spinning_parts::PART_MATRIX;
using spinning_parts::PART_MODEL;
using spinning_parts::PART_PARENT;
using spinning_parts::PART_OFFSET;
using spinning_parts::PART_POS;
using spinning_parts::PART_OWNER;

namespace {

constexpr u32 kFrameSize = 96, kRaSlot = 92, kScratch = 16, kDiff = 24;
constexpr u32 kPartScale = 0x802C1C80u;           // single: per Q14 unit of the mount matrix
constexpr u32 kSecondScale = 0x802C1C84u;         // single: per Q14 unit of the part's matrix
constexpr u32 kPull = 0x802C1C88u;                // single: how far the secondary moves toward the view
constexpr u32 kRowScale = 0x802C1C8Cu;            // single: rows 0 and 1 of the secondary's matrix
constexpr u32 kRow2ScaleBit1Set = 0x802C1C90u;    // single: row 2 while bit 1 of the counter is set
constexpr u32 kRow2ScaleBit1Clear = 0x802C1C94u;  // single: row 2 while it is clear
constexpr s32 kSecondZ = -21376;
constexpr u32 kSecondModel = 0x11C2, kSecondParam = 0x5FFF;
using prog::kCameraOrigin;
using prog::kPause;

// The words of the steps, on the path that runs them (a call's moves and jal
// pair among them). The split between the steps is an estimate: the
// description gives only the range; a path that leaves early leaves out
// every word of the range that it and the shared epilogue do not run.
constexpr int kRange = 651, kLeave = 6 + 2, kUnlinked = 6, kMerge = 24, kPoseTest = 4, kRest = 17, kOpen = 8 + 6;
constexpr int kMirrorTest = 4, kMirror = 9, kModelTest = 3, kDrawCall = 3 + 2, kSetUpTest = 3, kSetUp = 12;
constexpr int kPauseTest = 4, kCount = 3, kOddTest = 3;
constexpr int kAfterOdd = 6 + 5 + 2 + 3 * 30 + 60 + 70 + 6 + 4 + 4;
constexpr int kFlip = 4;

}  // namespace

GUEST_ROUTINE(800F0810, 800F1238) {
  gx::frame fr(kFrameSize, kRaSlot);
  fr.keep(g::S0, 80);
  fr.keep(g::S1, 84);
  fr.keep(g::S2, 88);
  const auto leave = [&] {
    fr.restore(g::S0, 80);
    fr.restore(g::S1, 84);
    fr.restore(g::S2, 88);
    fr.pop();
    g::charge(6);
    g::ret();
  };
  const u32 sp = fr.sp();
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  // An owner or parent index outside the pool names no record: nothing to follow.
  u32 root = 0, mount = 0;
  if (!object_pool::part_links(part, &root, &mount)) {
    g::charge(kUnlinked);
    gx::skips(kRange - kUnlinked - kLeave);
    return leave();
  }
  g::r(g::S1, root);
  g::r(g::S2, mount);
  // The own bits go back first, so a part that names itself adds only those.
  const u32 f = object_pool::merge_part_flags(
      part, root, mount, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kMerge);
  if (f & object_pool::RECF_RELEASE) {
    gx::skips(kRange - kMerge - kLeave);  // every step after the merge
    return leave();
  }

  const s32 pose = g::rds16(root + OBJ_FRAME_STATE);
  g::charge(kPoseTest);
  if (pose == POSE_REST) {
    pose_maths::rest_pose(part, pose_maths::WORDS_DOWN, 0);
    g::charge(kRest);
    gx::skips(kRange - kMerge - kPoseTest - kRest - kLeave);  // every step after the rest pose
    return leave();
  }
  gx::skips(kRest);
  if (pose == POSE_START) {
    const u32 entry = u32(pose_maths::track_number(part, g::r(g::S1)));
    g::charge(kOpen - 6);
    if (!gx::call4(kTrackOpen, 0x800F08B0u, g::rd32(root + OBJ_TRACK_BANK), entry, part + PART_TRACK_STATE,
                   sp + kScratch))
      return;
  } else {
    gx::skips(kOpen);
  }
  g::charge(3);
  if (!gx::call4(kTrackEval, 0x800F08D4u, u32(s32(g::rds16(g::r(g::S1) + OBJ_TRACK_FRAME))),
                 g::r(g::S0) + PART_TRACK_STATE, g::r(g::S0) + PART_OFFSET, g::r(g::S0) + spinning_parts::PART_ANGLES))
    return;
  const u32 p = g::r(g::S0);
  g::charge(kMirrorTest);
  gx::step_if(pose_maths::mirror_track(p, g::r(g::S1)), kMirror);

  // The part's pose on its mount, then its model.
  const spinning_parts::mount_frame m = spinning_parts::frame_of(g::r(g::S1), g::r(g::S2));
  // With the 26 words the path that runs every step lacks of the range, an
  // estimate.
  g::charge(6 + 26);
  object_parts::compose_position(p, m.matrix, m.pos, kPartScale);
  // The step counts and charges its products: the rotation's fourteen and
  // the product's three per element, 4 cycles each.
  object_parts::compose_orientation(p, m.matrix, PART_MATRIX, pose_maths::ROTATION_PLAIN);
  const s32 model = g::rds16(p + PART_MODEL);
  g::charge(kModelTest);
  if (model < 128) {
    // Both draws and the secondary's steps.
    gx::skips(kDrawCall + kSetUpTest + kSetUp + kPauseTest + kCount + kOddTest + kAfterOdd);
    return leave();
  }
  if (!gx::call3(kModelPacket, 0x800F0D90u, u32(model), p + PART_POS, p + PART_MATRIX)) return;

  // The secondary: set up once, counted while unpaused, drawn when odd.
  const u32 q = g::r(g::S0);
  g::charge(3);
  if (g::rds16(q + SEC_SET_UP) == 0) {
    g::wr16(q + SEC_SET_UP, 1);
    g::wr32(q + PART_POINT, 0);
    g::wr32(q + PART_POINT + 4, 0);
    g::wr32(q + PART_POINT + 8, u32(kSecondZ));
    g::wr16(q + SEC_ANGLES, 0);
    g::wr16(q + SEC_ANGLES + 2, 0x8000);
    g::wr16(q + SEC_ANGLES + 4, 0);
    g::charge(kSetUp);
  } else {
    gx::skips(kSetUp);
  }
  g::charge(kPauseTest);
  if (g::rds16(kPause) == 0) {
    g::wr16(q + SEC_COUNTER, u16(g::rd16(q + SEC_COUNTER) + 1));
    g::charge(kCount);
  } else {
    gx::skips(kCount);
  }
  g::charge(kOddTest);
  if ((g::rd16(q + SEC_COUNTER) & 1u) == 0) {
    gx::skips(kAfterOdd);  // the secondary's draw
    return leave();
  }
  if (!gx::call4(prog::kAngleMatrix, 0x800F0E0Cu, u32(s32(g::rds16(q + SEC_ANGLES))),
                 u32(s32(g::rds16(q + SEC_ANGLES + 2))), u32(s32(g::rds16(q + SEC_ANGLES + 4))), q + SEC_TURN))
    return;
  const u32 s = g::r(g::S0);
  if (!gx::call3(prog::kMatrixProduct, 0x800F0E20u, s + PART_MATRIX, s + SEC_TURN, s + SEC_MATRIX)) return;

  // Its world position: the fixed point carried through the part's frame.
  const u32 r = g::r(g::S0);
  g::charge(2);
  pose_maths::place_offset({.offset = r + PART_POINT,
                            .base = r + PART_MATRIX,
                            .base_pos = r + PART_POS,
                            .scale = kSecondScale,
                            .out = r + PART_POINT_POS,
                            .charge = 30,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});

  // Pulled toward the view by K along the line from the view origin.
  fs d[3];
  for (u32 j = 0; j < 3; ++j) {
    d[j] = fs::cvt(s32(g::rd32(r + PART_POINT_POS + 4 * j) - g::rd32(kCameraOrigin + 4 * j)));
    g::wrf(sp + kDiff + 4 * j, d[j]);
  }
  fs dd = d[0] * d[0];
  fs t = d[1] * d[1];
  dd = dd + t;
  t = d[2] * d[2];
  dd = dd + t;
  const fs zero = fs::of_bits(0);
  const fs len = g::lt(dd, zero) ? zero : fs(fs::sqrt(dd));
  const fs pull = g::rdf(kPull) / len;
  for (u32 j = 0; j < 3; ++j) {
    const fs step = g::rdf(sp + kDiff + 4 * j) * pull;
    const fs w = fs::cvt(g::rds32(r + PART_POINT_POS + 4 * j));
    g::wr32(r + PART_POINT_POS + 4 * j, u32(fs::trunc(w + step)));
  }
  g::charge(60);

  // The draw matrix's rows scaled: 0 and 1 by one single, 2 by the one
  // counter bit 1 chooses.
  const fs k3 = g::rdf(kRowScale);
  for (u32 k = 0; k < 6; ++k) {
    const u32 h = r + SEC_MATRIX + 2 * k;
    g::wr16(h, u16(fs::trunc(fs::cvt(g::rds16(h)) * k3)));
  }
  const fs k4 = g::rdf((g::rd16(r + SEC_COUNTER) & 2u) ? kRow2ScaleBit1Set : kRow2ScaleBit1Clear);
  for (u32 k = 6; k < 9; ++k) {
    const u32 h = r + SEC_MATRIX + 2 * k;
    g::wr16(h, u16(fs::trunc(fs::cvt(g::rds16(h)) * k4)));
  }
  g::charge(70);
  if (!gx::call4(prog::kModelPacketParam, 0x800F11B0u, kSecondModel, r + PART_POINT_POS, r + SEC_MATRIX, kSecondParam))
    return;
  const u32 e = g::r(g::S0);
  g::charge(4);
  if (g::rds16(kPause) == 0) {
    g::wr16(e + SEC_ANGLES + 4, u16(g::rd16(e + SEC_ANGLES + 4) + 0x8000u));
    g::charge(kFlip);
  } else {
    gx::skips(kFlip);
  }
  leave();
}
