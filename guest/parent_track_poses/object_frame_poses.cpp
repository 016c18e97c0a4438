// A track's pose given in the frame of a parent object of the pool (a whole
// object or a part of one): the local position through the parent's matrix
// plus its position, the local rotation times the parent's matrix back into
// angles; and the variant that then eases the pose in from a base pose with
// an eighth-power weight over the track.
#include "guest/parent_track_poses/parent_track_poses.h"

using namespace parent_track_poses;
using g::fr;
using g::fs;

namespace {

// The words of the parent's tests (the record and its flags 8, the kind's
// first test 3, its second 2, the handler's 4) and of the placing in its
// frame (the rotation's call with six moves, the copy 6, the position, the
// product and the angles).
constexpr int kRecordWords = 8, kKindOneWords = 3, kKindTwoWords = 2, kHandlerWords = 4;
constexpr int kParentWords = kRecordWords + kKindOneWords + kKindTwoWords + kHandlerWords;
constexpr int kPlaceWords = 8 + 6 + kPlacePositionWords + kQ14TimesWords + kMatrixToAnglesWords;

// The frame of the pool record `index` when it is in use and of kind 1 or 2
// (an index outside the pool names no record: no frame).
bool parent_frame(s32 index, u32* position, u32* matrix) {
  if (!object_pool::in_pool(index)) {
    g::charge(4);
    gx::skips(kParentWords - 4 + kPlaceWords);  // no record: its tests and the placing left out
    return false;
  }
  const u32 rec = record(index);
  g::charge(kRecordWords);
  if (g::rd16(rec + REC_FLAGS) & RECF_FREE) {
    gx::skips(kParentWords - kRecordWords + kPlaceWords);  // marked: the kind's tests and the placing left out
    return false;
  }
  const s32 kind = g::rds16(rec + REC_KIND);
  g::charge(kKindOneWords);
  if (kind == 1) {
    *position = rec + OBJ_WORLD_POS;
    *matrix = rec + OBJ_WORLD_MATRIX;
    gx::skips(kKindTwoWords + kHandlerWords);  // kind 1: the second kind's tests left out
    return true;
  }
  g::charge(kKindTwoWords);
  if (kind != 2) {
    gx::skips(kHandlerWords + kPlaceWords);  // another kind: the handler's test and the placing left out
    return false;
  }
  g::charge(kHandlerWords);
  if (g::rd32(rec + REC_HANDLER) == kAltHandler) {
    *position = rec + ALT_POSITION;
    *matrix = rec + ALT_MATRIX;
  } else {
    *position = rec + PART_POS;
    *matrix = rec + PART_MATRIX;
  }
  return true;
}

struct object_sites {
  u32 rotation, place, product, first_arctan;
  u32 scale, angles;
};

// The pose in `pos` and `ang` placed in the parent's frame, with the matrix
// at `m_at` and the copy of the local position at `copy`. Sets *placed when
// the parent qualified; false while an unwind passes.
bool place_in_parent(s32 index, u32 pos, u32 ang, u32 m_at, u32 copy, const object_sites& s) {
  u32 ppos = 0, pm = 0;
  if (!parent_frame(index, &ppos, &pm)) return true;
  if (!rotation(kAngleMatrix, ang, m_at, s.rotation)) return false;
  g::pc(s.place);
  for (u32 i = 0; i < 3; ++i) g::wr32(copy + 4 * i, g::rd32(pos + 4 * i));
  g::charge(6);
  place_position(pm, s.scale, copy, ppos, pos);
  g::pc(s.product);
  q14_times_in_place(m_at, pm);
  return guest_matrix_to_angles(m_at, ang, s.angles, s.first_arctan);
}

}  // namespace

// (frame, track state, parent pool index, &position), stack: &angles.
// The split between the steps is an estimate: the frame and the evaluation's
// set-up 16, the parent's tests 17, the placing 404 and the close 12 leave 52
// words of the range's 509, charged with the frame.
GUEST_ROUTINE(80035BD8, 800363C8) {
  constexpr int kUnnamed = 52;
  const s32 f = g::rs(g::A0);
  const u32 track = g::r(g::A1);
  const s32 index = s16(g::r(g::A2));
  const u32 pos = g::r(g::A3), ang = gx::arg(4);
  const gx::frame fr(96, 88);
  const u32 sp = fr.sp();
  g::charge(16 + kUnnamed);
  if (!track_eval(f, track, pos, ang, 0x80035C20u)) return;
  static constexpr object_sites kSites{0x80035C98u, 0x80035CA0u, 0x80035E20u, 0x80036064u, kObjectScale, kObjectAngles};
  if (!place_in_parent(index, pos, ang, sp + 16, sp + 40, kSites)) return;
  g::pc(0x8003639Cu);
  g::charge(12);
  fr.pop();
  g::ret();
}

// (frame, track state, parent pool index, &base position), stack: &base angles,
// &position, &angles. The pose in the parent's frame, eased in from the base pose.
// The split between the steps is an estimate: the frame and the count's test
// 22, the zero pose 10, the evaluation's call 6, the parent's tests 17, the
// placing 404, the weights 24, the blend 30 + 12 + 30 and the close 14 leave
// 60 words of the range's 631, charged with the frame.
GUEST_ROUTINE(800363CC, 80036DA4) {
  constexpr int kUnnamed = 60, kZeroPoseWords = 10, kBlendWords = 24 + 3 * 10 + 12 + 3 * 10 + 14;
  const s32 f = g::rs(g::A0);
  const u32 track = g::r(g::A1);
  const s32 index = s16(g::r(g::A2));
  const u32 base_pos = g::r(g::A3), base_ang = gx::arg(4), pos = gx::arg(5), ang = gx::arg(6);
  const gx::frame fr(112, 104);
  const u32 sp = fr.sp();
  g::wr32(sp + 60, u32(f));
  g::charge(22 + kUnnamed);
  if (g::rds16(track + TRACK_FRAMES) < 2) {
    zero_pose(pos, ang);
    g::charge(kZeroPoseWords);
    gx::skips(6 + kParentWords + kPlaceWords + kBlendWords);  // the evaluation, the placing and the blend left out
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kZeroPoseWords);  // the zero pose
  if (!track_eval(f, track, pos, ang, 0x80036440u)) return;
  static constexpr object_sites kSites{0x800364B8u, 0x800364C0u, 0x80036640u, 0x800368A0u, kEasedScale, kEasedAngles};
  if (!place_in_parent(index, pos, ang, sp + 16, sp + 40, kSites)) return;

  // The weights: s = c - f / (N - 1), s8 = s^8, w = c - s8.
  g::pc(0x80036BD8u);
  const fs c = g::rdf(kEasedOne);
  const fs ff = fs::cvt(g::rds32(sp + 60));
  const fs nf = fs::cvt(g::rds16(track + TRACK_FRAMES) - 1);
  const fs t = ff / nf;
  const fs s = c - t;
  fs q = s * s;
  for (int k = 0; k < 5; ++k) q = q * s;
  const fs s8 = s * q;
  const fs w = c - s8;
  g::charge(24);
  for (u32 j = 0; j < 3; ++j) {
    const fs v = w * fs::cvt(g::rds32(pos + 4 * j));
    const fs b = s8 * fs::cvt(g::rds32(base_pos + 4 * j));
    const fs sum = v + b;
    g::wr32(pos + 4 * j, u32(fs::trunc(sum)));
    g::charge(10);
  }
  const u32 diffs = sp + 16;
  for (u32 j = 0; j < 3; ++j) g::wr16(diffs + 2 * j, u16(g::rd16(ang + 2 * j) - g::rd16(base_ang + 2 * j)));
  g::charge(12);
  for (u32 j = 0; j < 3; ++j) {
    const fs gj = fs::cvt(g::rds16(base_ang + 2 * j));
    const fs wd = w * fs::cvt(g::rds16(diffs + 2 * j));
    const fs sum = gj + wd;
    g::wr16(ang + 2 * j, u16(u32(fs::trunc(sum))));
    g::charge(10);
  }
  g::charge(14);
  fr.pop();
  g::ret();
}
