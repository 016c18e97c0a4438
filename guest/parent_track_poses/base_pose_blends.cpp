// A track's pose on base pose A blended with a second pose on base pose B:
// either the same motion shifted to end on a stored pose, brought in with
// the weight (f / (n - 1))^8 over the track's last part, or the stored pose
// itself, eased out with a two-piece quadratic over the first frames.
#include "guest/parent_track_poses/parent_track_poses.h"

using namespace parent_track_poses;
using g::fr;
using g::fs;

namespace {

// The ten arguments: frame, track state, base pose A, the stored pose D/E,
// base pose B and the outputs.
struct blend_args {
  s32 f;
  u32 track, a_pos, a_ang, d_pos, e_ang, b_pos, b_ang, out_pos, out_ang;
};
blend_args read_args() {
  return {g::rs(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), gx::arg(4),
          gx::arg(5),   gx::arg(6),  gx::arg(7),  gx::arg(8),  gx::arg(9)};
}

// The words of the steps: pose 1 (the evaluation's call, the two rotations'
// calls with six moves, the position, the product and the routine's copy of
// the angles), the blend, the set-up with the count's test and the zero pose
// of a short track. The code gives the copies and where the steps after
// them start; the rest are estimates, each holding its share of the words
// of its stretch that no step names.
constexpr int kDiffWords = 13;
constexpr int kBlendWords = 3 * 10 + kDiffWords + 3 * 10;
constexpr int kSetUpWords = 30, kZeroPoseWords = 10;
constexpr int pose1_words(const angles_copy& c) {
  return 6 + 2 * 8 + kPlacePositionWords + kQ14TimesWords + matrix_to_angles_words(c);
}

struct pose1_sites {
  u32 eval, base_rotation, rotation, scale, angles;
  angles_copy copy;
};
// Pose 1's calls as the set-up, the zero pose and the calls' moves leave
// them, the placing then running up to the angles' copy.
constexpr pose1_sites pose1_after(u32 start, u32 scale, u32 angles, const angles_copy& copy) {
  const u32 eval = start + 4u * (kSetUpWords + kZeroPoseWords + 4);
  return {.eval = eval,
          .base_rotation = eval + 8u + 4u * 6,
          .rotation = eval + 2 * (8u + 4u * 6),
          .scale = scale,
          .angles = angles,
          .copy = copy};
}
constexpr bool placing_meets_copy(u32 rotation_site, const angles_copy& copy) {
  return rotation_site + 8u + 4u * (kPlacePositionWords + kQ14TimesWords) == copy.first;
}

// Pose 1: the track at f (position at `p`, angles at `r`) placed on base
// pose A into the outputs, with A's matrix at `m1` and the track's at `m2`.
bool pose1(const blend_args& x, u32 p, u32 r, u32 m1, u32 m2, const pose1_sites& s) {
  if (!track_eval(x.f, x.track, p, r, s.eval)) return false;
  if (!rotation(kFloatRotation, x.a_ang, m1, s.base_rotation)) return false;
  if (!rotation(kAngleMatrix, r, m2, s.rotation)) return false;
  place_position(m1, s.scale, p, x.a_pos, x.out_pos);
  q14_times_in_place(m2, m1);
  return guest_matrix_to_angles(m2, x.out_ang, s.angles, s.copy);
}

FS_SEQUENCED(blend);
// The blend: output position word j := trunc((w * cvt(P2_j)) + (u * cvt(out_j)));
// the angle differences (pose 2 - pose 1, 16 bits) at `diffs`, then output
// angle j := low16(trunc(cvt(out_j) + (w * cvt(d_j)))).
void blend(const blend_args& x, u32 p2, u32 a2, u32 diffs, fs w, fs u) {
  for (u32 j = 0; j < 3; ++j) {
    const fs v2 = w * fs::cvt(g::rds32(p2 + 4 * j));
    const fs v1 = u * fs::cvt(g::rds32(x.out_pos + 4 * j));
    const fs sum = v2 + v1;
    g::wr32(x.out_pos + 4 * j, u32(fs::trunc(sum)));
    g::charge(10);
  }
  for (u32 j = 0; j < 3; ++j) g::wr16(diffs + 2 * j, u16(g::rd16(a2 + 2 * j) - g::rd16(x.out_ang + 2 * j)));
  g::charge(kDiffWords);
  for (u32 j = 0; j < 3; ++j) {
    const fs a1 = fs::cvt(g::rds16(x.out_ang + 2 * j));
    const fs wd = w * fs::cvt(g::rds16(diffs + 2 * j));
    const fs sum = a1 + wd;
    g::wr16(x.out_ang + 2 * j, u16(u32(fs::trunc(sum))));
    g::charge(10);
  }
}

s32 frames(u32 track) { return g::rds16(track + TRACK_FRAMES); }

}  // namespace

// Pose 1 on base A; pose 2 the same motion shifted so that its last frame
// falls on D/E, placed on base B; blended with w = (f / (n - 1))^8.
// Estimates beside the given copies: the set-up 30 and the zero pose 10;
// pose 2's reload 3, its shift 15 + 15; the weight 23, the blend and the
// close 16.
GUEST_ROUTINE(800374D8, 8003850C) {
  constexpr int kWeightWords = 23, kCloseWords = 16;
  constexpr int kShiftWords = 15;
  constexpr int kPose2Words =
      3 + 6 + 2 * kShiftWords + 2 * 8 + kPlacePositionWords + kQ14TimesWords + matrix_to_angles_words(kGrowingCopy2);
  constexpr int kLongWords = pose1_words(kGrowingCopy1) + kPose2Words + kWeightWords + kBlendWords + kCloseWords;
  static constexpr pose1_sites kPose1 = pose1_after(0x800374D8u, kGrowingScale1, kGrowingAngles1, kGrowingCopy1);
  static_assert(placing_meets_copy(kPose1.rotation, kGrowingCopy1));
  // Pose 2's calls past the reload, the evaluation's moves, the shift and the rotations' moves.
  constexpr u32 kEval2 = 0x80037C24u + 4u * (3 + 4);
  constexpr u32 kBaseRotation2 = kEval2 + 8u + 4u * (2 * kShiftWords + 6);
  constexpr u32 kRotation2 = kBaseRotation2 + 8u + 4u * 6;
  static_assert(placing_meets_copy(kRotation2, kGrowingCopy2));
  static_assert(kWeightWords + kBlendWords + kCloseWords == gx::words(0x80038348u, 0x80038504u));
  const blend_args x = read_args();
  const gx::frame fr(232, 220);
  const u32 sp = fr.sp();
  const u32 p = sp + 16, r = sp + 32, m1 = sp + 40, m2 = sp + 64, q = sp + 88;
  const u32 pe = sp + 104, re = sp + 120, m3 = sp + 128, m4 = sp + 152;
  g::wr32(sp + 180, u32(x.f));
  g::charge(kSetUpWords);
  if (frames(x.track) < 2) {
    zero_pose(x.out_pos, x.out_ang);
    g::charge(kZeroPoseWords);
    gx::skips(kLongWords);  // the poses, the weight, the blend and their close left out
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kZeroPoseWords);  // the zero pose
  if (!pose1(x, p, r, m1, m2, kPose1)) return;

  // Pose 2: the track at its last frame gives the shift onto D and E.
  g::pc(0x80037C24u);
  g::charge(3);
  if (!track_eval(frames(x.track) - 1, x.track, pe, re, kEval2)) return;
  for (u32 j = 0; j < 3; ++j) g::wr32(q + 4 * j, (g::rd32(p + 4 * j) + g::rd32(x.d_pos + 4 * j)) - g::rd32(pe + 4 * j));
  g::charge(kShiftWords);
  for (u32 j = 0; j < 3; ++j)
    g::wr16(r + 2 * j, u16((g::rd16(x.e_ang + 2 * j) - g::rd16(re + 2 * j)) + g::rd16(r + 2 * j)));
  g::charge(kShiftWords);
  if (!rotation(kFloatRotation, x.b_ang, m3, kBaseRotation2)) return;
  if (!rotation(kAngleMatrix, r, m4, kRotation2)) return;
  place_position(m3, kGrowingScale2, q, x.b_pos, p);
  q14_times_in_place(m4, m3);
  if (!guest_matrix_to_angles(m4, r, kGrowingAngles2, kGrowingCopy2)) return;

  // The weight w = t^8 and the blend.
  g::pc(0x80038348u);
  const fs ff = fs::cvt(g::rds32(sp + 180));
  const fs nf = fs::cvt(frames(x.track) - 1);
  const fs t = ff / nf;
  fs s = t * t;
  for (int k = 0; k < 5; ++k) s = s * t;
  const fs w = t * s;
  const fs u = g::rdf(kGrowingOne) - w;
  g::charge(kWeightWords);
  blend(x, p, r, q, w, u);
  g::charge(kCloseWords);
  fr.pop();
  g::ret();
}

// Pose 1 on base A; pose 2 the stored pose D/E placed on base B; pose 1's
// weight u eases in over the span min(n - 1, cap) and is fixed from frame 80 on.
// Estimates beside the given copies: the set-up 30 and the zero pose 10;
// pose 2's set-up (its stack arguments) 9; the span 9, the frame's test 4,
// the late weights 4, the early ones 9 + 11 or 6 + 3, the blend and the
// close 17.
GUEST_ROUTINE(80038510, 8003952C) {
  constexpr int kSpan = 9, kLate = 4, kEarly = 9, kUpper = 11, kLower = 6, kRest = 3, kCloseWords = 17;
  constexpr int kPose2SetUp = 9;
  constexpr int kPose2Words =
      kPose2SetUp + 2 * 8 + kPlacePositionWords + kQ14TimesWords + matrix_to_angles_words(kEasedBlendCopy2);
  constexpr int kWeightWords = kSpan + 4 + kLate + kEarly + kUpper + kLower + kRest;
  constexpr int kLongWords = pose1_words(kEasedBlendCopy1) + kPose2Words + kWeightWords + kBlendWords + kCloseWords;
  static constexpr pose1_sites kPose1 =
      pose1_after(0x80038510u, kEasedBlendScale1, kEasedBlendAngles1, kEasedBlendCopy1);
  static_assert(placing_meets_copy(kPose1.rotation, kEasedBlendCopy1));
  // Pose 2's calls past its set-up and the rotations' moves.
  constexpr u32 kBaseRotation2 = 0x80038C5Cu + 4u * (kPose2SetUp + 6);
  constexpr u32 kRotation2 = kBaseRotation2 + 8u + 4u * 6;
  static_assert(placing_meets_copy(kRotation2, kEasedBlendCopy2));
  static_assert(kWeightWords + kBlendWords + kCloseWords == gx::words(0x80039308u, 0x80039524u));
  const blend_args x = read_args();
  const gx::frame fr(200, 188);
  const u32 sp = fr.sp();
  const u32 p = sp + 16, gang = sp + 32, r1 = sp + 40, l1 = sp + 64, r2 = sp + 88, l2 = sp + 112;
  g::wr32(sp + 148, u32(x.f));
  g::charge(kSetUpWords);
  if (frames(x.track) < 2) {
    zero_pose(x.out_pos, x.out_ang);
    g::charge(kZeroPoseWords);
    gx::skips(kLongWords);  // the poses, the weights, the blend and their close left out
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kZeroPoseWords);  // the zero pose
  if (!pose1(x, p, gang, r1, l1, kPose1)) return;

  // Pose 2: D and E placed on base B.
  g::pc(0x80038C5Cu);
  g::charge(kPose2SetUp);
  if (!rotation(kFloatRotation, x.b_ang, r2, kBaseRotation2)) return;
  if (!rotation(kAngleMatrix, x.e_ang, l2, kRotation2)) return;
  place_position(r2, kEasedBlendScale2, x.d_pos, x.b_pos, p);
  q14_times_in_place(l2, r2);
  if (!guest_matrix_to_angles(l2, gang, kEasedBlendAngles2, kEasedBlendCopy2)) return;

  // The weights: u eases in with t = f / T, T = min(n - 1, cap); w = c - u.
  g::pc(0x80039308u);
  fs span = fs::cvt(frames(x.track) - 1);
  const fs cap = g::rdf(kEaseSpanCap);
  g::charge(kSpan);
  if (g::lt(cap, span)) span = cap;
  fs w, u;
  const s32 f = g::rds32(sp + 148);
  g::charge(4);
  if (f >= 80) {
    w = fs::of_bits(0);
    u = g::rdf(kEaseLateWeight);
    g::charge(kLate);
    gx::skips(kEarly + kUpper + kLower + kRest);  // the easing left out
  } else {
    gx::skips(kLate);  // the late weights
    const fs t = fs::cvt(f) / span;
    const fs v = t + t;
    const fs m = g::rdf(kEaseMid);
    g::charge(kEarly);
    if (g::le(m, t)) {
      const fs s = g::rdf(kEaseC1) - v;
      const fs sq = s * s;
      const fs h = g::rdf(kEaseC2) - sq;
      u = (h * m) + m;
      g::charge(kUpper);
      gx::skips(kLower);  // the lower piece
    } else {
      u = (v * v) * g::rdf(kEaseK);
      g::charge(kLower);
      gx::skips(kUpper);  // the upper piece
    }
    w = g::rdf(kEaseOne) - u;
    g::charge(kRest);
  }
  blend(x, p, gang, sp + 136, w, u);
  g::charge(kCloseWords);
  fr.pop();
  g::ret();
}
