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

// The words of the parent's tests (the record and its flags 16, the kind's
// first test 6, its second 4, the handler's 8) and of the placing in its
// frame (the rotation's call with six moves, the copy of the local position
// 12, the position, the product and the angles of the routine's copy). The
// tests and the copy hold their share of the words that no step names
// before the angles' copy, as the set-ups do below.
constexpr int kRecordWords = 16, kKindOneWords = 6, kKindTwoWords = 4, kHandlerWords = 8;
constexpr int kParentWords = kRecordWords + kKindOneWords + kKindTwoWords + kHandlerWords;
constexpr int kCopyWords = 12;
constexpr int place_words(const angles_copy& c) {
  return 8 + kCopyWords + kPlacePositionWords + kQ14TimesWords + matrix_to_angles_words(c);
}

// The frame of the pool record `index` when it is in use and of kind 1 or 2
// (an index outside the pool names no record: no frame).
bool parent_frame(s32 index, const angles_copy& copy, u32* position, u32* matrix) {
  if (!object_pool::in_pool(index)) {
    g::charge(4);
    gx::skips(kParentWords - 4 + place_words(copy));  // no record: its tests and the placing left out
    return false;
  }
  const u32 rec = record(index);
  g::charge(kRecordWords);
  if (g::rd16(rec + REC_FLAGS) & RECF_FREE) {
    gx::skips(kParentWords - kRecordWords + place_words(copy));  // marked: the kind's tests and the placing left out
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
    gx::skips(kHandlerWords + place_words(copy));  // another kind: the handler's test and the placing left out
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
  u32 rotation;
  u32 scale, angles;
  angles_copy copy;
};

// The pose in `pos` and `ang` placed in the parent's frame, with the matrix
// at `m_at` and the copy of the local position at `copy`. False while an
// unwind passes.
bool place_in_parent(s32 index, u32 pos, u32 ang, u32 m_at, u32 copy, const object_sites& s) {
  u32 ppos = 0, pm = 0;
  if (!parent_frame(index, s.copy, &ppos, &pm)) return true;
  if (!rotation(kAngleMatrix, ang, m_at, s.rotation)) return false;
  for (u32 i = 0; i < 3; ++i) g::wr32(copy + 4 * i, g::rd32(pos + 4 * i));
  g::charge(kCopyWords);
  place_position(pm, s.scale, copy, ppos, pos);
  q14_times_in_place(m_at, pm);
  return guest_matrix_to_angles(m_at, ang, s.angles, s.copy);
}

// The calls' sites as the estimates before them fall: the evaluation's after
// the set-up and its four moves, the rotation's after the parent's tests and
// its six moves; the placing then runs up to the angles' copy.
constexpr u32 eval_site(u32 start, int set_up) { return start + 4u * u32(set_up + 4); }
constexpr object_sites sites_after(u32 start, int set_up, u32 scale, u32 angles, const angles_copy& copy) {
  return {.rotation = eval_site(start, set_up) + 8u + 4u * u32(kParentWords + 6),
          .scale = scale,
          .angles = angles,
          .copy = copy};
}
constexpr bool placing_meets_copy(const object_sites& s) {
  return s.rotation + 8u + 4u * u32(kCopyWords + kPlacePositionWords + kQ14TimesWords) == s.copy.first;
}

}  // namespace

// (frame, track state, parent pool index, &position), stack: &angles.
// The code gives the angles' copy and the close after it; the steps before
// the copy are estimates, which hold their share of the words there that no
// step names: the frame and the evaluation's set-up 33, the parent's tests
// and the placing.
GUEST_ROUTINE(80035BD8, 800363C8) {
  constexpr int kSetUp = 33;
  static constexpr object_sites kSites = sites_after(0x80035BD8u, kSetUp, kObjectScale, kObjectAngles, kObjectCopy);
  static_assert(placing_meets_copy(kSites));
  const s32 f = g::rs(g::A0);
  const u32 track = g::r(g::A1);
  const s32 index = s16(g::r(g::A2));
  const u32 pos = g::r(g::A3), ang = gx::arg(4);
  const gx::frame fr(96, 88);
  const u32 sp = fr.sp();
  g::charge(kSetUp);
  if (!track_eval(f, track, pos, ang, eval_site(0x80035BD8u, kSetUp))) return;
  if (!place_in_parent(index, pos, ang, sp + 16, sp + 40, kSites)) return;
  g::pc(0x8003639Cu);
  g::charge(gx::words(0x8003639Cu, 0x800363C0u));  // the close, up to the return's pair
  fr.pop();
  g::ret();
}

// (frame, track state, parent pool index, &base position), stack: &base angles,
// &position, &angles. The pose in the parent's frame, eased in from the base pose.
// The code gives the angles' copy and where the weights follow it; the steps
// are estimates, which hold their share of the words that no step names
// before the copy and after it: the frame and the count's test 35, the zero
// pose 16, the parent's tests and the placing; the weights 25, the blend
// 30 + 13 + 30 and the close 16.
GUEST_ROUTINE(800363CC, 80036DA4) {
  constexpr int kSetUp = 35, kZeroPoseWords = 16, kWeightWords = 25, kDiffWords = 13, kCloseWords = 16;
  constexpr int kBlendWords = kWeightWords + 3 * 10 + kDiffWords + 3 * 10 + kCloseWords;
  static constexpr object_sites kSites =
      sites_after(0x800363CCu, kSetUp + kZeroPoseWords, kEasedScale, kEasedAngles, kEasedCopy);
  static_assert(placing_meets_copy(kSites));
  static_assert(kBlendWords == gx::words(0x80036BD8u, 0x80036D9Cu));  // up to the return's pair
  const s32 f = g::rs(g::A0);
  const u32 track = g::r(g::A1);
  const s32 index = s16(g::r(g::A2));
  const u32 base_pos = g::r(g::A3), base_ang = gx::arg(4), pos = gx::arg(5), ang = gx::arg(6);
  const gx::frame fr(112, 104);
  const u32 sp = fr.sp();
  g::wr32(sp + 60, u32(f));
  g::charge(kSetUp);
  if (g::rds16(track + TRACK_FRAMES) < 2) {
    zero_pose(pos, ang);
    g::charge(kZeroPoseWords);
    gx::skips(6 + kParentWords + place_words(kEasedCopy) +
              kBlendWords);  // the evaluation, the placing and the blend left out
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kZeroPoseWords);  // the zero pose
  if (!track_eval(f, track, pos, ang, eval_site(0x800363CCu, kSetUp + kZeroPoseWords))) return;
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
  g::charge(kWeightWords);
  for (u32 j = 0; j < 3; ++j) {
    const fs v = w * fs::cvt(g::rds32(pos + 4 * j));
    const fs b = s8 * fs::cvt(g::rds32(base_pos + 4 * j));
    const fs sum = v + b;
    g::wr32(pos + 4 * j, u32(fs::trunc(sum)));
    g::charge(10);
  }
  const u32 diffs = sp + 16;
  for (u32 j = 0; j < 3; ++j) g::wr16(diffs + 2 * j, u16(g::rd16(ang + 2 * j) - g::rd16(base_ang + 2 * j)));
  g::charge(kDiffWords);
  for (u32 j = 0; j < 3; ++j) {
    const fs gj = fs::cvt(g::rds16(base_ang + 2 * j));
    const fs wd = w * fs::cvt(g::rds16(diffs + 2 * j));
    const fs sum = gj + wd;
    g::wr16(ang + 2 * j, u16(u32(fs::trunc(sum))));
    g::charge(10);
  }
  g::charge(kCloseWords);
  fr.pop();
  g::ret();
}
