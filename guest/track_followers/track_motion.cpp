// The two steps that the track-following handlers carry inline: one frame of
// a key-framed track applied to a record's position and Q14 matrix (with the
// per-step drift and the descent to a stop level), and three 16-bit angles
// read back from a Q14 matrix in the axis order of the rotation builder.
#include "guest/track_followers/track_followers.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/pose_maths/row_one_angles.h"

namespace track_followers {

namespace {

fr cvt16(u32 a) { return fs::cvt(g::rds16(a)); }

}  // namespace

// The split of the step's words between its parts is an estimate, in their
// order: the evaluation's call (its moves and jal pair with the words
// before them: the copy's own), the mirror's negation (the copy's), the turn
// step 5, the scaling 24, the world axes 90, the turn's call 6, the matrix
// (the copy's, 102 in most); the drift 8, then 8 without a stop level, or
// 12 and the stop's 5 with one. The calls stand where these words put them.
constexpr int kTurnStep = 5, kScaling = 24, kWorldAxes = 90, kLevelFree = 8, kDescent = 12, kStop = 5;
int track_step_words(const step_sites& s) {
  return s.eval_words + s.mirror_words + kTurnStep + kScaling + kWorldAxes + 6 + s.matrix_words + 8 + kLevelFree +
         kDescent + kStop;
}

namespace {

u32 eval_site(const step_sites& s) { return s.start + 4u * u32(s.eval_words - 2); }
u32 rotation_site(const step_sites& s) {
  return eval_site(s) + 8u + 4u * u32(s.mirror_words + kTurnStep + kScaling + kWorldAxes + 4);
}

}  // namespace

bool track_step(u32 rec, s32 frame, fs k, bool mirror, const step_locals& l, const step_sites& s) {
  g::charge(s.eval_words - 6);
  if (!gx::call4(kTrackEval, eval_site(s), u32(frame), rec + OBJ_TRACK_STATE, l.words, l.halves)) return false;
  g::pc(eval_site(s) + 8);
  s32 w[3];
  for (u32 i = 0; i < 3; ++i) w[i] = g::rds32(l.words + 4 * i);
  s16 h[3];
  for (u32 i = 0; i < 3; ++i) h[i] = g::rds16(l.halves + 2 * i);
  if (mirror) {
    w[0] = s32(0u - u32(w[0]));
    h[1] = s16(-h[1]);
    h[2] = s16(-h[2]);
    g::wr32(l.words, u32(w[0]));
    g::wr16(l.halves + 2, u16(h[1]));
    g::wr16(l.halves + 4, u16(h[2]));
    g::charge(s.mirror_words);
  } else {
    gx::skips(s.mirror_words);  // the negations
  }
  h[1] = s16(h[1] + g::rds16(rec + OBJ_TURN_STEP));
  g::wr16(l.halves + 2, u16(h[1]));
  g::charge(kTurnStep);

  // The displacement scaled, in the record's own axes.
  for (u32 i = 0; i < 3; ++i) {
    w[i] = fs::trunc(fs::cvt(w[i]) * g::rdf(rec + OBJ_TRACK_SCALE + 4 * i));
    g::wr32(l.words + 4 * i, u32(w[i]));
  }
  g::charge(kScaling);

  // Turned into world axes through the matrix and added to the position.
  s32 X[3];
  for (u32 j = 0; j < 3; ++j) {
    const fs c0 = cvt16(rec + OBJ_LOCAL_MATRIX + 2 * j) * k;
    const fs c1 = cvt16(rec + OBJ_LOCAL_MATRIX + 6 + 2 * j) * k;
    const fs c2 = cvt16(rec + OBJ_LOCAL_MATRIX + 12 + 2 * j) * k;
    const fs p0 = fs::cvt(w[0]) * c0;
    const fs p1 = fs::cvt(w[1]) * c1;
    fs t = p0 + p1;
    const fs p2 = fs::cvt(w[2]) * c2;
    t = t + p2;
    t = t + fs::cvt(g::rds32(rec + OBJ_LOCAL_POS + 4 * j));
    X[j] = fs::trunc(t);
    g::charge(kWorldAxes / 3);
  }

  // The turn, multiplied into the matrix: M := D x M.
  if (!gx::call4(kRotYXZ, rotation_site(s), u32(s32(h[0])), u32(s32(h[1])), u32(s32(h[2])), l.turn)) return false;
  g::pc(rotation_site(s) + 8);
  s32 d[9];
  for (u32 i = 0; i < 9; ++i) d[i] = g::rds16(l.turn + 2 * i);
  for (u32 j = 0; j < 3; ++j) {
    const s32 m0 = g::rds16(rec + OBJ_LOCAL_MATRIX + 2 * j);
    const s32 m1 = g::rds16(rec + OBJ_LOCAL_MATRIX + 6 + 2 * j);
    const s32 m2 = g::rds16(rec + OBJ_LOCAL_MATRIX + 12 + 2 * j);
    auto row = [&](int r) { return s32(u32(d[3 * r] * m0) + u32(d[3 * r + 1] * m1) + u32(d[3 * r + 2] * m2)) >> 14; };
    const s32 e0 = row(0), e1 = row(1), e2 = row(2);
    g::wr16(rec + OBJ_LOCAL_MATRIX + 12 + 2 * j, u16(e2));
    g::wr16(rec + OBJ_LOCAL_MATRIX + 2 * j, u16(e0));
    g::wr16(rec + OBJ_LOCAL_MATRIX + 6 + 2 * j, u16(e1));
    gx::host_multiplies(9);  // three products in each element of the column
    g::charge(3 * 9);
    g::charge(j == 0 ? s.matrix_words - 2 * (s.matrix_words / 3) : s.matrix_words / 3);  // the first takes the rest
  }

  // Drift, and the descent while a stop level is set.
  g::wr32(rec + OBJ_LOCAL_POS, u32(X[0]) + u32(s32(g::rds16(rec + OBJ_POS_STEP))));
  g::charge(8);
  if (g::rd32(rec + OBJ_HEIGHT_OFFSET) == 0) {
    g::wr32(rec + OBJ_LOCAL_POS + 4, u32(X[1]) + u32(s32(g::rds16(rec + OBJ_POS_STEP + 2))));
    g::wr32(rec + OBJ_LOCAL_POS + 8, u32(X[2]) + u32(s32(g::rds16(rec + OBJ_POS_STEP + 4))));
    g::charge(kLevelFree);
    gx::skips(kDescent + kStop);  // the descent
    return true;
  }
  gx::skips(kLevelFree);  // the drift without a stop level
  g::wr32(rec + OBJ_LOCAL_POS + 8, u32(X[2]) + u32(s32(g::rds16(rec + OBJ_POS_STEP + 4))));
  const s16 vy = s16(g::rds16(rec + OBJ_POS_STEP + 2) - 34);
  g::wr16(rec + OBJ_POS_STEP + 2, u16(vy));
  const s32 y = s32(u32(X[1]) + u32(s32(vy)));
  g::wr32(rec + OBJ_LOCAL_POS + 4, u32(y));
  g::charge(kDescent);
  const s32 level = g::rds32(rec + OBJ_HEIGHT_OFFSET);
  if (level < y) {
    gx::skips(kStop);  // above the level: the stop
    return true;
  }
  g::wr32(rec + OBJ_LOCAL_POS + 4, u32(level));
  g::wr16(rec + OBJ_POS_STEP + 2, 0);
  g::wr32(rec + OBJ_HEIGHT_OFFSET, 0);
  g::charge(kStop);
  return true;
}

namespace {

// Each angle stored as it comes, the matrix read again after every call.
// The calls stand where the words of the steps before them put them, in the
// steps' order (an angle 18 words: the call's moves and pair 4, the
// conversion 12 and its split's 2): the pole's at `site`; the upright's
// after the pole's angle, the upright test 4 and its own 6; z's after the
// upright's angle and the general way's 4; x's after z's angle and x's 12;
// y's after x's angle, the projections (48 and `extra`), the length 16 and
// y's 6.
constexpr u32 kAngleWords = 2 + 2 + 12 + 2;
pose_maths::row_one_step angles_step(u32 mat, u32 ang, u32 consts, u32 site, int extra, const angle_tails& t) {
  const u32 upright = site + 4u * (kAngleWords - 2 + 4 + 6 + 2);
  const u32 z = upright + 4u * (kAngleWords - 2 + 4 + 2);
  const u32 x = z + 4u * (kAngleWords - 2 + 12 + 2);
  const u32 y = x + 4u * u32(kAngleWords - 2 + 48 + extra + 16 + 6 + 2);
  return {.matrix = mat,
          .angles = ang,
          .conv = consts,
          .pole_site = site,
          .upright_site = upright,
          .z_site = z,
          .x_site = x,
          .y_site = y,
          .no_z = false,
          .store_at_end = false,
          .keeps_projections = false,
          .entry_pc = 0,
          .pc_after_calls = true,
          .rereads = true,
          .lengths = pose_maths::kRootsGuardedLengthsTested,
          .charge = {.entry = 8,
                     .pole = 6,
                     .upright = 6,
                     .general = 4,
                     .arctan = 2,
                     .x_args = 12,
                     .projections = 48 + extra,
                     .w_length = 16,
                     .y_args = 6,
                     .tail = 0,
                     .conv = 12,
                     .length_exit = 0,
                     .upright_test = 4,
                     .conv_high = 2,
                     .pole_tail = t.pole,
                     .upright_tail = t.upright,
                     .general_tail = t.general}};
}

}  // namespace

bool read_angles(u32 mat, u32 ang, u32 consts, u32 site, int extra, const angle_tails& tails) {
  return pose_maths::row_one_angles(angles_step(mat, ang, consts, site, extra, tails));
}

int read_angles_words(int extra, const angle_tails& tails) {
  return pose_maths::row_one_words(angles_step(0, 0, 0, 0, extra, tails));
}

}  // namespace track_followers
