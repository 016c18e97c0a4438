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
// calls with six moves, the position, the product and the angles), the
// blend, the zero pose of a short track and the close.
constexpr int kPose1Words = 6 + 2 * 8 + kPlacePositionWords + kQ14TimesWords + kMatrixToAnglesWords;
constexpr int kBlendWords = 3 * 10 + 12 + 3 * 10;
constexpr int kZeroPoseWords = 10, kCloseWords = 16;

struct pose1_sites {
  u32 eval, base_rotation, rotation, place, product, first_arctan, scale, angles;
};

// Pose 1: the track at f (position at `p`, angles at `r`) placed on base
// pose A into the outputs, with A's matrix at `m1` and the track's at `m2`.
bool pose1(const blend_args& x, u32 p, u32 r, u32 m1, u32 m2, const pose1_sites& s) {
  if (!track_eval(x.f, x.track, p, r, s.eval)) return false;
  if (!rotation(kFloatRotation, x.a_ang, m1, s.base_rotation)) return false;
  if (!rotation(kAngleMatrix, r, m2, s.rotation)) return false;
  g::pc(s.place);
  place_position(m1, s.scale, p, x.a_pos, x.out_pos);
  g::pc(s.product);
  q14_times_in_place(m2, m1);
  return guest_matrix_to_angles(m2, x.out_ang, s.angles, s.first_arctan);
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
  g::charge(12);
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
// The split between the steps is an estimate: the frame and the count's test
// 30, the zero pose 10, pose 1 412, pose 2 445, the weight 22, the blend 72
// and the close 16 leave 29 words of the range's 1038, charged with the frame.
GUEST_ROUTINE(800374D8, 8003850C) {
  constexpr int kUnnamed = 29;
  constexpr int kPose2Words = 3 + 6 + 15 + 15 + 2 * 8 + kPlacePositionWords + kQ14TimesWords + kMatrixToAnglesWords;
  constexpr int kLongWords = kPose1Words + kPose2Words + 22 + kBlendWords + kCloseWords;
  const blend_args x = read_args();
  const gx::frame fr(232, 220);
  const u32 sp = fr.sp();
  const u32 p = sp + 16, r = sp + 32, m1 = sp + 40, m2 = sp + 64, q = sp + 88;
  const u32 pe = sp + 104, re = sp + 120, m3 = sp + 128, m4 = sp + 152;
  g::wr32(sp + 180, u32(x.f));
  g::charge(30 + kUnnamed);
  if (frames(x.track) < 2) {
    zero_pose(x.out_pos, x.out_ang);
    g::charge(kZeroPoseWords);
    gx::skips(kLongWords);  // the poses, the weight, the blend and their close left out
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kZeroPoseWords);  // the zero pose
  static constexpr pose1_sites kPose1{0x80037560u, 0x80037580u, 0x8003759Cu,    0x800375A4u,
                                      0x800376B8u, 0x800378ECu, kGrowingScale1, kGrowingAngles1};
  if (!pose1(x, p, r, m1, m2, kPose1)) return;

  // Pose 2: the track at its last frame gives the shift onto D and E.
  g::pc(0x80037C24u);
  g::charge(3);
  if (!track_eval(frames(x.track) - 1, x.track, pe, re, 0x80037C30u)) return;
  for (u32 j = 0; j < 3; ++j) g::wr32(q + 4 * j, (g::rd32(p + 4 * j) + g::rd32(x.d_pos + 4 * j)) - g::rd32(pe + 4 * j));
  g::charge(15);
  for (u32 j = 0; j < 3; ++j)
    g::wr16(r + 2 * j, u16((g::rd16(x.e_ang + 2 * j) - g::rd16(re + 2 * j)) + g::rd16(r + 2 * j)));
  g::charge(15);
  if (!rotation(kFloatRotation, x.b_ang, m3, 0x80037C94u)) return;
  if (!rotation(kAngleMatrix, r, m4, 0x80037CACu)) return;
  place_position(m3, kGrowingScale2, q, x.b_pos, p);
  q14_times_in_place(m4, m3);
  if (!guest_matrix_to_angles(m4, r, kGrowingAngles2, 0x80038010u)) return;

  // The weight w = t^8 and the blend.
  g::pc(0x80038348u);
  const fs ff = fs::cvt(g::rds32(sp + 180));
  const fs nf = fs::cvt(frames(x.track) - 1);
  const fs t = ff / nf;
  fs s = t * t;
  for (int k = 0; k < 5; ++k) s = s * t;
  const fs w = t * s;
  const fs u = g::rdf(kGrowingOne) - w;
  g::charge(22);
  blend(x, p, r, q, w, u);
  g::charge(kCloseWords);
  fr.pop();
  g::ret();
}

// Pose 1 on base A; pose 2 the stored pose D/E placed on base B; pose 1's
// weight u eases in over the span min(n - 1, cap) and is fixed from frame 80 on.
// The split between the steps is an estimate: the frame and the count's test
// 30, the zero pose 10, pose 1 412, pose 2 406, the span 8, the frame's test
// 4, the late weights 4, the early ones 8 + 10 or 6 + 3, the blend 72 and the
// close 16 leave 41 words of the range's 1032, charged with the frame.
GUEST_ROUTINE(80038510, 8003952C) {
  constexpr int kUnnamed = 41, kLate = 4, kEarly = 8, kUpper = 10, kLower = 6, kRest = 3;
  constexpr int kPose2Words = 2 * 8 + kPlacePositionWords + kQ14TimesWords + kMatrixToAnglesWords;
  constexpr int kWeightWords = 8 + 4 + kLate + kEarly + kUpper + kLower + kRest;
  constexpr int kLongWords = kPose1Words + kPose2Words + kWeightWords + kBlendWords + kCloseWords;
  const blend_args x = read_args();
  const gx::frame fr(200, 188);
  const u32 sp = fr.sp();
  const u32 p = sp + 16, gang = sp + 32, r1 = sp + 40, l1 = sp + 64, r2 = sp + 88, l2 = sp + 112;
  g::wr32(sp + 148, u32(x.f));
  g::charge(30 + kUnnamed);
  if (frames(x.track) < 2) {
    zero_pose(x.out_pos, x.out_ang);
    g::charge(kZeroPoseWords);
    gx::skips(kLongWords);  // the poses, the weights, the blend and their close left out
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kZeroPoseWords);  // the zero pose
  static constexpr pose1_sites kPose1{0x80038598u, 0x800385B8u, 0x800385D4u,       0x800385DCu,
                                      0x800386F0u, 0x80038924u, kEasedBlendScale1, kEasedBlendAngles1};
  if (!pose1(x, p, gang, r1, l1, kPose1)) return;

  // Pose 2: D and E placed on base B.
  g::pc(0x80038C5Cu);
  if (!rotation(kFloatRotation, x.b_ang, r2, 0x80038C68u)) return;
  if (!rotation(kAngleMatrix, x.e_ang, l2, 0x80038C80u)) return;
  place_position(r2, kEasedBlendScale2, x.d_pos, x.b_pos, p);
  q14_times_in_place(l2, r2);
  if (!guest_matrix_to_angles(l2, gang, kEasedBlendAngles2, 0x80038FD0u)) return;

  // The weights: u eases in with t = f / T, T = min(n - 1, cap); w = c - u.
  g::pc(0x80039308u);
  fs span = fs::cvt(frames(x.track) - 1);
  const fs cap = g::rdf(kEaseSpanCap);
  g::charge(8);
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
