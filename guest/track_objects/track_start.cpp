// The start pass of a track object: run flags from the creator's option
// bits, the track opened, the per-run defaults; then scale, heading
// alignment, landing height and turn step; the tip pass that plays the track
// ahead and the end-point correction that bends the run onto its target;
// and the companion record that holds a baked trail (or its release).
#include "guest/track_objects/track_objects.h"

namespace track_objects {
namespace {

// The link steps of the tip pass and of the trail baking, and the trail's
// conversion 0x8003F058-0x8003F438 (its D and T read once before the loop):
// estimates of each step's words.
constexpr link_words kTipLink = {
    .eval_moves = 4, .reads = 10, .mirror = 6, .scale = 20, .axis = 24, .rot_moves = 4, .column = 40};
constexpr link_words kTrailLink = {
    .eval_moves = 4, .reads = 10, .mirror = 6, .scale = 20, .axis = 24, .rot_moves = 4, .column = 40};
constexpr conv_words kTrailConvLayout = {.head = 8,
                                         .pole_test = 3,
                                         .pole_pre = 14,
                                         .pole_post = 5,
                                         .yaw_test = 8,
                                         .yaw_pre = 10,
                                         .yaw_post = 5,
                                         .gz_pre = 10,
                                         .gz_post = 1,
                                         .gx_pre = 20,
                                         .gx_post = 1,
                                         .ints = 20,
                                         .pq = 18,
                                         .n_test = 14,
                                         .p_div = 6,
                                         .w_test = 14,
                                         .q_div = 6,
                                         .gy_pre = 3,
                                         .gy_post = 3,
                                         .pole_shared = 0,
                                         .yaw_shared = 0,
                                         .gy_shared = 0};
static_assert(conv_total(kTrailConvLayout) == gx::words(0x8003F058u, 0x8003F438u));

// Run flags, track opening and defaults. False while an unwind passes.
bool open_run(u32 rec) {
  g::pc(0x8003DE98u);
  u32 mode = g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_START_ACTION;
  g::wr32(rec + OBJ_STATE_FLAGS, mode);
  u16 mf = u16(g::rd16(rec + OBJ_PART_CONTROL) & PARTC_HOLD);
  if (mode & TRACKF_TWO_FRAMES) mf |= PARTC_TWO_FRAMES;
  if (mode & TRACKF_TURN) mf |= PARTC_TURN;
  if (mode & TRACKF_END_POINT) mf |= PARTC_END_POINT;
  if (mode & TRACKF_SCALE) mf |= PARTC_SCALE;
  u16 f2 = g::rd16(rec + OBJ_DRAW_FLAGS);
  if (f2 & DRAWF_MIRRORED) mf |= PARTC_MIRRORED;
  if (f2 & DRAWF_RESET_AIM) {
    f2 &= u16(~(DRAWF_TARGETING | DRAWF_AIMING));
    g::wr16(rec + OBJ_DRAW_FLAGS, f2);
  }
  mf |= g::rd16(rec + OBJ_EXTRA_MODE);
  g::wr16(rec + OBJ_PART_CONTROL, mf);
  if (mf & PARTC_MIRRORED) g::wr16(rec + OBJ_DRAW_FLAGS, u16(g::rd16(rec + OBJ_DRAW_FLAGS) | DRAWF_MIRRORED));
  g::wr16(rec + OBJ_EXTRA_MODE, 0);
  g::wr16(rec + OBJ_FRAME_STATE, 1);
  g::charge(48);

  const u32 n = g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_NUMBER;
  g::charge(4);
  if (n == 0 || n >= u32(kTrackNumbers)) {
    g::wr16(rec + OBJ_TRACK_STATE, 0);
    g::wr16(rec + OBJ_TRACK_STATE + 2, 0);
    g::wr16(rec + OBJ_FRAME_COUNT, 0);
    g::wr16(rec + OBJ_FRAME_STATE, 0);
    g::charge(6);
  } else {
    const u32 bank = g::rd32(kBankTableA + 8 * n);
    g::wr32(rec + OBJ_TRACK_BANK, bank);
    g::charge(6);
    if (!gx::call4(kTrackOpen, 0x8003DFB0u, bank, half(g::rd16(rec + OBJ_TRACK_ENTRY)), rec + OBJ_TRACK_STATE,
                   rec + OBJ_FRAME_COUNT))
      return false;  // opens the track entry into the track state
  }
  g::pc(0x8003DFB8u);
  const u32 scale = g::rd32(kDefaultScale);
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_TRACK_SCALE + 4 * i, scale);
  g::wr16(rec + OBJ_TURN_STEP, 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_POS_STEP + 2 * i, 0);
  g::wr32(rec + OBJ_HEIGHT_OFFSET, 0);
  g::charge(12);
  return true;
}

// Scale, heading alignment, landing height and turn step.
bool prepare_run(u32 rec, u32 sp) {
  g::pc(0x8003E004u);
  u16 mf = g::rd16(rec + OBJ_PART_CONTROL);
  g::charge(4);
  if (mf & PARTC_SCALE) {
    const fs k = g::rdf(kScaleUnit);
    for (u32 i = 0; i < 3; ++i) g::wrf(rec + OBJ_TRACK_SCALE + 4 * i, cvt(g::rds16(rec + TRACK_TARGET + 2 * i)) * k);
    g::charge(16);
  }
  const bool heading = (g::rd32(rec + OBJ_STATE_FLAGS) & TRACKF_HEADING) != 0;
  g::charge(4);
  if (heading) {
    const u32 tp = sp + FR_TRACK_POS, ta = sp + FR_TRACK_ANG;
    if (!gx::call4(kTrackEval, 0x8003E064u, 1, rec + OBJ_TRACK_STATE, tp, ta)) return false;  // track frame 1
    s32 x = g::rds32(tp);
    const s32 z = g::rds32(tp + 8);
    g::charge(5);
    if (x != 0 || z != 0) {
      if (!(g::rd16(rec + OBJ_PART_CONTROL) & PARTC_MIRRORED)) x = s32(0u - u32(x));
      g::charge(6);
      const fs t0 = cvt(x);
      if (!arctan(t0, cvt(s32(0u - u32(z))), 0x8003E0A8u)) return false;
      const u16 a = angle_at(g::f(0), kHeadingS, kHeadingD, kHeadingT);
      const u16 yaw = u16(g::rd16(rec + OBJ_LOCAL_ANGLES + 2) + u32(g::rd8(rec + TRACK_HEADING)) * 256u - a -
                          g::rd16(rec + OBJ_WORLD_ANGLES + 2));
      g::wr16(rec + OBJ_LOCAL_ANGLES + 2, yaw);
      g::charge(10);
    }
  }
  // Landing height.
  mf = g::rd16(rec + OBJ_PART_CONTROL);
  g::charge(3);
  if (heading || (mf & PARTC_LANDING)) {
    mf = u16(mf & ~PARTC_LANDING);
    g::wr16(rec + OBJ_PART_CONTROL, mf);
    g::charge(4);
    if (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) {
      const s32 h = s32(u32(g::rds32(rec + OBJ_ALT_HEIGHT)) -
                        (u32(g::rds32(rec + OBJ_WORLD_POS + 4)) - u32(g::rds32(rec + OBJ_LOCAL_POS + 4))));
      g::wr32(rec + OBJ_HEIGHT_OFFSET, u32(h != 0 ? h : 1));
      mf |= PARTC_LANDING;
      g::wr16(rec + OBJ_PART_CONTROL, mf);
      g::charge(14);
    }
  }
  // Turn step.
  if (mf & PARTC_TURN) {
    s32 n = s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1;
    if (n <= 0) n = 1;
    const s16 d = s16(g::rd16(rec + TRACK_TARGET_YAW) - g::rd16(rec + OBJ_LOCAL_ANGLES + 2));
    const fs t1 = cvt(d);
    g::wr16(rec + OBJ_TURN_STEP, u16(fs::trunc(t1 / cvt(n))));
    g::charge(16);
  }
  return true;
}

// Links of a walk: max(frame_count - 1, 1).
s32 link_count(u32 rec) {
  const s32 n = s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1;
  return n <= 0 ? 1 : n;
}

// Tip pass and end-point correction.
bool bend_run(u32 rec, u32 sp) {
  g::pc(0x8003E214u);
  s32 acc[3];
  for (u32 i = 0; i < 3; ++i) acc[i] = g::rds32(rec + OBJ_LOCAL_POS + 4 * i);
  const u32 m = sp + FR_ACC_MATRIX;
  g::charge(8);
  if (!gx::call4(kRotYXZ, 0x8003E24Cu, half(g::rd16(rec + OBJ_LOCAL_ANGLES)), half(g::rd16(rec + OBJ_LOCAL_ANGLES + 2)),
                 half(g::rd16(rec + OBJ_LOCAL_ANGLES + 4)), m))
    return false;
  const s32 n = link_count(rec);
  const bool mirror = (g::rd16(rec + OBJ_PART_CONTROL) & PARTC_MIRRORED) != 0;
  const fs q = g::rdf(kTipQ);
  g::charge(10);
  for (s32 k = 1; k <= n; ++k) {
    s32 link[3];
    if (!link_step(rec, sp, k, mirror, q, acc, m, link, {.site = 0x8003E2D0u, .words = kTipLink})) return false;
    for (u32 i = 0; i < 3; ++i) acc[i] = s32(u32(link[i]) + u32(s32(g::rds16(rec + OBJ_POS_STEP + 2 * i))));
    g::loop(14);
  }
  // The block that follows the tip pass works on frame locals only.
  g::pc(0x8003E674u);
  g::charge(258);
  // End-point correction.
  g::pc(0x8003EA80u);
  for (u32 i = 0; i < 3; ++i) {
    const u32 d = u32(g::rds32(rec + TRACK_TARGET + 4 * i)) - u32(acc[i]);
    const u32 at = 0x8003EA90u + 0x38u * i;
    const s32 q2 = gx::div_checked(d, u32(n), at, 40, at + 0x20u);
    g::wr16(rec + OBJ_POS_STEP + 2 * i, u16(q2));
    g::charge(6);
  }
  return true;
}

// Companion record: taken from the pool and the trail baked into it.
bool bake_trail(u32 rec, u32 sp) {
  g::pc(0x8003EB4Cu);
  if (!g::call(kAlloc, 0x8003EB4Cu)) return false;  // a free pool record
  const u32 v0 = g::r(g::V0);
  g::wr16(rec + OBJ_COMPANION, u16(v0));
  g::charge(4);
  if (!object_pool::in_pool(s16(v0))) {  // a full pool (or an answer outside it): no companion
    g::pc(0x8003F470u);
    g::wr16(rec + OBJ_COMPANION, 0xFFFF);
    g::charge(3);
    return true;
  }
  const s16 idx = s16(v0);
  const u32 b = pool_record(idx);
  g::wr16(b + REC_INDEX, u16(idx));
  g::wr16(b + REC_FLAGS, 0);
  g::wr16(b + REC_KIND, u16(kCompanionKind));
  for (u32 i = 0; i < 4; ++i) g::wr16(b + TRACK_BLINK + 2 * i, 0);
  g::wr32(b + REC_HANDLER, kEmptyHandler);
  for (u32 i = 0; i < 3; ++i) g::wr32(trail_pos(b, 0) + 4 * i, g::rd32(rec + OBJ_LOCAL_POS + 4 * i));
  copy_halves(rec + OBJ_LOCAL_ANGLES, trail_angles(b, 0), 3);
  s32 n = s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1;
  if (n >= 20) n = 20;
  const bool mirror = (g::rd16(rec + OBJ_PART_CONTROL) & PARTC_MIRRORED) != 0;
  const u32 m = sp + FR_ACC_MATRIX;
  g::charge(40);
  if (!gx::call4(kRotYXZ, 0x8003EC20u, half(g::rd16(trail_angles(b, 0))), half(g::rd16(trail_angles(b, 0) + 2)),
                 half(g::rd16(trail_angles(b, 0) + 4)), m))
    return false;
  g::charge(2);
  if (n <= 0) return true;
  const fs q = g::rdf(kTrailQ), d = g::rdf(kTrailD), t = g::rdf(kTrailT);
  conv_copy conv;
  conv_site* sites[5] = {&conv.pole, &conv.yaw, &conv.gz, &conv.gx, &conv.gy};
  const u32 calls[5] = {0x8003F0D0u, 0x8003F150u, 0x8003F1C0u, 0x8003F260u, 0x8003F400u};
  for (u32 i = 0; i < 5; ++i) *sites[i] = conv_site{g::rdf(kTrailS + 4 * i), d, t, calls[i]};
  conv.words = kTrailConvLayout;
  g::charge(12);
  for (s32 k = 1; k <= n; ++k) {
    s32 prev[3], link[3];
    for (u32 i = 0; i < 3; ++i) prev[i] = g::rds32(trail_pos(b, k - 1) + 4 * i);
    if (!link_step(rec, sp, k, mirror, q, prev, m, link, {.site = 0x8003ECA0u, .words = kTrailLink})) return false;
    for (u32 i = 0; i < 3; ++i)
      g::wr32(trail_pos(b, k) + 4 * i, u32(link[i]) + u32(s32(g::rds16(rec + OBJ_POS_STEP + 2 * i))));
    g::charge(14);
    const u32 ta = trail_angles(b, k);
    conv_end end;
    if (!angles_yxz(m, ta, ta + 2, ta + 4, conv, end)) return false;
    g::loop(6);
  }
  return true;
}

}  // namespace

bool start_pass(u32 rec, u32 sp) {
  if (!open_run(rec)) return false;
  g::pc(0x8003DFF0u);
  const bool peer = (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) != 0;
  g::charge(3);
  if (peer) return true;
  if (!prepare_run(rec, sp)) return false;
  g::pc(0x8003E210u);
  const bool bend = (g::rd16(rec + OBJ_PART_CONTROL) & PARTC_END_POINT) != 0;
  g::charge(3);
  if (bend && !bend_run(rec, sp)) return false;
  // Companion decision.
  g::pc(0x8003EB34u);
  const bool trail = (g::rd32(rec + OBJ_STATE_FLAGS) & TRACKF_TRAIL) != 0;
  g::charge(4);
  if (trail) {
    g::charge(3);
    if (object_pool::in_pool(g::rds16(rec + OBJ_COMPANION))) return true;  // baked already; none outside the pool
    return bake_trail(rec, sp);
  }
  // Release branch: the companion of an earlier run goes, the frame restarts.
  g::pc(0x8003F47Cu);
  const s16 comp = g::rds16(rec + OBJ_COMPANION);
  if (object_pool::in_pool(comp)) {  // none outside the pool
    release_record(pool_record(comp));
    g::wr16(rec + OBJ_COMPANION, 0xFFFF);
    g::charge(8);
  }
  g::wr16(rec + OBJ_TRACK_FRAME, 1);
  if (g::rds16(rec + OBJ_SKIP_UPDATE) != 0) g::wr16(rec + OBJ_TRACK_FRAME, 0);
  g::charge(9);
  return true;
}

}  // namespace track_objects
