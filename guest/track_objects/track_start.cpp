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
constexpr link_words kTipLink = link_estimates(40);
constexpr link_words kTrailLink = link_estimates(40);
constexpr conv_words kTrailConvLayout =
    conv_estimates({.pq = 18, .way_on = 0, .pole_shared = 0, .yaw_shared = 0, .gy_shared = 0});
static_assert(conv_total(kTrailConvLayout) == gx::words(0x8003F058u, 0x8003F438u));

// The start pass 0x8003DE98-0x8003F4D0, laid out by the addresses of its
// phases: the run flags, the track and the defaults 0x8003DE98-0x8003DFEC,
// the peer test 0x8003DFF0-0x8003DFF4, scale, heading, landing and turn
// 0x8003DFF8-0x8003E210, the end-point test 0x8003E214-0x8003E21C, the tip
// pass 0x8003E220-0x8003E670, the block after it 0x8003E674-0x8003EA7C, the
// end-point correction 0x8003EA80-0x8003EB30, the companion and its trail
// 0x8003EB34-0x8003F46C, the failed allocation 0x8003F470-0x8003F478 and the
// release 0x8003F47C-0x8003F4D0. Inside each, the words of a step are an
// estimate.
enum : int {
  // The run flags, the track and the defaults.
  O_START_CLEAR = 4,  // mode_word less the start request
  O_HOLD = 3,         // mode_flags' hold bit kept
  O_FLAG_TEST = 3,    // one option bit's test
  O_FLAG = 1,         // its run flag
  O_MIRROR_TEST = 4,  // flags2 read, its mirror bit
  O_RESET_TEST = 3,   // the aim reset bit
  O_RESET = 3,        // the two aim bits cleared
  O_EXTRA = 3,        // extra_mode taken in, mode_flags stored
  O_DRAW_TEST = 3,    // the mirror flag's test
  O_DRAW = 3,         // flags2's mirror bit set
  O_CLOSE = 3,        // extra_mode := 0, track_status := 1
  O_TRACK_TEST = 4,   // the track number and its bounds
  O_NONE = 8,         // the track closed, the branch to the defaults
  O_BANK = 6,         // the bank's word, kept
  O_DEFAULTS = 16,    // scale, turn step, position step and height offset
  PEER_TEST = 2,      // mode_word's bit 31
  // Scale, heading alignment, landing height and turn step.
  P_SCALE_TEST = 4,
  P_SCALE = 22,  // three halfwords times the unit
  P_HEADING_TEST = 4,
  P_HEADING_READS = 7,   // frame 1's x and z, their test
  P_HEADING_MIRROR = 5,  // the mirror bit's test
  P_HEADING_NEGATE = 1,  // x := -x
  P_HEADING_ARGS = 4,    // the arctangent's arguments
  P_HEADING_YAW = 14,    // the yaw of the heading stored
  P_LANDING_TEST = 6,    // heading or the landing flag
  P_LANDING_CLEAR = 4,   // the landing flag cleared, the alternative height's bit
  P_ALT = 18,            // the height offset and the landing flag
  P_TURN_TEST = 4,
  P_TURN_CLAMP = 1,  // n := 1
  P_TURN = 19,       // the turn's share of each link
  BEND_TEST = 3,     // mode_flags' end-point bit
  // The tip pass.
  T_COPY = 8,   // the running point, the matrix's address
  T_SETUP = 8,  // n, the mirror bit, Q
  T_CLAMP = 1,  // n := 1
  T_STEP = 14,  // the point moved by pos_step, the branch back
  // The end-point correction.
  C_HEAD = 4,
  C_AXIS = 14,       // x and y: the difference, the quotient with its checks, the store
  C_LAST_AXIS = 13,  // z
  C_BREAKS = 2,      // an axis' two breaks, not run
  // The companion.
  K_TRAIL_TEST = 4,  // mode_word's trail bit
  K_EXISTS = 3,      // companion >= 0
  K_TAKEN = 4,       // the index kept, its test
  K_INIT = 42,       // the record's fields, point 0, n and the mirror bit
  K_LINKS_TEST = 2,  // n <= 0
  K_CONSTANTS = 12,  // Q, D and T, the sites' S
  K_STORE = 14,      // the previous point, point k's position
  K_PASS_END = 11,   // k + 1, the test and the branch back
  K_EXIT = 2,        // the jump to the rebuild
  F_FAILED = 3,      // companion := -1, the jump to the rebuild
  R_TEST = 3,        // companion >= 0
  R_RELEASE = 10,    // its record marked, companion := -1
  R_FRAME = 3,       // frame := 1
  R_SKIP_TEST = 4,   // skip_once
  R_ZERO = 2,        // frame := 0
};
constexpr int kOpenWords = gx::words(0x8003DE98u, 0x8003DFECu);
constexpr int kPrepareWords = gx::words(0x8003DFF8u, 0x8003E210u);
constexpr int kTipWords = gx::words(0x8003E220u, 0x8003E670u);
constexpr int kAfterTipWords = gx::words(0x8003E674u, 0x8003EA7Cu);
constexpr int kCorrectionWords = gx::words(0x8003EA80u, 0x8003EB30u);
constexpr int kCompanionWords = gx::words(0x8003EB34u, 0x8003F46Cu);
constexpr int kReleaseWords = gx::words(0x8003F47Cu, 0x8003F4D0u);
constexpr int kTipPass = link_total(kTipLink) + T_STEP;
constexpr int kTrailPass = link_total(kTrailLink) + K_STORE + conv_total(kTrailConvLayout) + K_PASS_END;
static_assert(O_START_CLEAR + O_HOLD + 4 * (O_FLAG_TEST + O_FLAG) + O_MIRROR_TEST + O_FLAG + O_RESET_TEST + O_RESET +
                  O_EXTRA + O_DRAW_TEST + O_DRAW + O_CLOSE + O_TRACK_TEST + O_NONE + O_BANK + 4 + 2 + O_DEFAULTS ==
              kOpenWords);
static_assert(PEER_TEST == gx::words(0x8003DFF0u, 0x8003DFF4u));
static_assert(P_SCALE_TEST + P_SCALE + P_HEADING_TEST + 4 + 2 + P_HEADING_READS + P_HEADING_MIRROR + P_HEADING_NEGATE +
                  P_HEADING_ARGS + kConvSiteWords + P_HEADING_YAW + P_LANDING_TEST + P_LANDING_CLEAR + P_ALT +
                  P_TURN_TEST + P_TURN_CLAMP + P_TURN ==
              kPrepareWords);
static_assert(BEND_TEST == gx::words(0x8003E214u, 0x8003E21Cu));
static_assert(T_COPY + 4 + 2 + T_SETUP + T_CLAMP + kTipPass == kTipWords);
static_assert(C_HEAD + 2 * C_AXIS + C_LAST_AXIS == kCorrectionWords);
static_assert(K_TRAIL_TEST + K_EXISTS + 2 + K_TAKEN + K_INIT + 4 + 2 + K_LINKS_TEST + K_CONSTANTS + kTrailPass +
                  K_EXIT ==
              kCompanionWords);
static_assert(F_FAILED == gx::words(0x8003F470u, 0x8003F478u));
static_assert(R_TEST + R_RELEASE + R_FRAME + R_SKIP_TEST + R_ZERO == kReleaseWords);

// The call sites, where the words of the steps before them put them in
// their phase.
constexpr u32 at_words(u32 first, int n) { return first + 4u * u32(n); }
constexpr u32 kOpenSite =
    at_words(0x8003DE98u, O_START_CLEAR + O_HOLD + 4 * (O_FLAG_TEST + O_FLAG) + O_MIRROR_TEST + O_FLAG + O_RESET_TEST +
                              O_RESET + O_EXTRA + O_DRAW_TEST + O_DRAW + O_CLOSE + O_TRACK_TEST + O_NONE + O_BANK + 4);
constexpr u32 kHeadingEval = at_words(0x8003DFF8u, P_SCALE_TEST + P_SCALE + P_HEADING_TEST + 4);
constexpr u32 kHeadingArctan =
    at_words(kHeadingEval, 2 + P_HEADING_READS + P_HEADING_MIRROR + P_HEADING_NEGATE + P_HEADING_ARGS + 2);
constexpr u32 kTipRotation = at_words(0x8003E220u, T_COPY + 4);
constexpr u32 kTipLinkSite = link_site(at_words(kTipRotation, 2 + T_SETUP + T_CLAMP), kTipLink);
constexpr u32 kAllocSite = at_words(0x8003EB34u, K_TRAIL_TEST + K_EXISTS);
constexpr u32 kTrailRotation = at_words(kAllocSite, 2 + K_TAKEN + K_INIT + 4);
constexpr u32 kTrailLinkFirst = at_words(kTrailRotation, 2 + K_LINKS_TEST + K_CONSTANTS);
constexpr u32 kTrailConv = 0x8003F058u;
static_assert(at_words(kTrailLinkFirst, link_total(kTrailLink) + K_STORE) == kTrailConv);

// One option bit of mode_word taken into the run flags.
u16 option(u32 mode, u32 bit, u16 flag) {
  g::charge(O_FLAG_TEST);
  if (mode & bit) {
    g::charge(O_FLAG);
    return flag;
  }
  gx::skips(O_FLAG);
  return 0;
}

// Run flags, track opening and defaults. False while an unwind passes.
bool open_run(u32 rec) {
  u32 mode = g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_START_ACTION;
  g::wr32(rec + OBJ_STATE_FLAGS, mode);
  u16 mf = u16(g::rd16(rec + OBJ_PART_CONTROL) & PARTC_HOLD);
  g::charge(O_START_CLEAR + O_HOLD);
  mf |= option(mode, TRACKF_TWO_FRAMES, PARTC_TWO_FRAMES);
  mf |= option(mode, TRACKF_TURN, PARTC_TURN);
  mf |= option(mode, TRACKF_END_POINT, PARTC_END_POINT);
  mf |= option(mode, TRACKF_SCALE, PARTC_SCALE);
  u16 f2 = g::rd16(rec + OBJ_DRAW_FLAGS);
  g::charge(O_MIRROR_TEST);
  if (f2 & DRAWF_MIRRORED) {
    mf |= PARTC_MIRRORED;
    g::charge(O_FLAG);
  } else {
    gx::skips(O_FLAG);
  }
  g::charge(O_RESET_TEST);
  if (f2 & DRAWF_RESET_AIM) {
    f2 &= u16(~(DRAWF_TARGETING | DRAWF_AIMING));
    g::wr16(rec + OBJ_DRAW_FLAGS, f2);
    g::charge(O_RESET);
  } else {
    gx::skips(O_RESET);
  }
  mf |= g::rd16(rec + OBJ_EXTRA_MODE);
  g::wr16(rec + OBJ_PART_CONTROL, mf);
  g::charge(O_EXTRA + O_DRAW_TEST);
  if (mf & PARTC_MIRRORED) {
    g::wr16(rec + OBJ_DRAW_FLAGS, u16(g::rd16(rec + OBJ_DRAW_FLAGS) | DRAWF_MIRRORED));
    g::charge(O_DRAW);
  } else {
    gx::skips(O_DRAW);
  }
  g::wr16(rec + OBJ_EXTRA_MODE, 0);
  g::wr16(rec + OBJ_FRAME_STATE, 1);
  g::charge(O_CLOSE);

  const u32 n = g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_NUMBER;
  g::charge(O_TRACK_TEST);
  if (n == 0 || n >= u32(kTrackNumbers)) {
    g::wr16(rec + OBJ_TRACK_STATE, 0);
    g::wr16(rec + OBJ_TRACK_STATE + 2, 0);
    g::wr16(rec + OBJ_FRAME_COUNT, 0);
    g::wr16(rec + OBJ_FRAME_STATE, 0);
    g::charge(O_NONE);
    gx::skips(O_BANK + 4 + 2);  // the bank and the open's moves and jal pair
  } else {
    gx::skips(O_NONE);
    const u32 bank = g::rd32(kBankTableA + 8 * n);
    g::wr32(rec + OBJ_TRACK_BANK, bank);
    g::charge(O_BANK);
    if (!gx::call4(kTrackOpen, kOpenSite, bank, half(g::rd16(rec + OBJ_TRACK_ENTRY)), rec + OBJ_TRACK_STATE,
                   rec + OBJ_FRAME_COUNT))
      return false;  // opens the track entry into the track state
  }
  const u32 scale = g::rd32(kDefaultScale);
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_TRACK_SCALE + 4 * i, scale);
  g::wr16(rec + OBJ_TURN_STEP, 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_POS_STEP + 2 * i, 0);
  g::wr32(rec + OBJ_HEIGHT_OFFSET, 0);
  g::charge(O_DEFAULTS);
  return true;
}

// Scale, heading alignment, landing height and turn step.
bool prepare_run(u32 rec, u32 sp) {
  g::pc(0x8003DFF8u);
  u16 mf = g::rd16(rec + OBJ_PART_CONTROL);
  g::charge(P_SCALE_TEST);
  if (mf & PARTC_SCALE) {
    const fs k = g::rdf(kScaleUnit);
    for (u32 i = 0; i < 3; ++i) g::wrf(rec + OBJ_TRACK_SCALE + 4 * i, cvt(g::rds16(rec + TRACK_TARGET + 2 * i)) * k);
    g::charge(P_SCALE);
  } else {
    gx::skips(P_SCALE);
  }
  const bool heading = (g::rd32(rec + OBJ_STATE_FLAGS) & TRACKF_HEADING) != 0;
  g::charge(P_HEADING_TEST);
  constexpr int kAfterReads = P_HEADING_MIRROR + P_HEADING_NEGATE + P_HEADING_ARGS + kConvSiteWords + P_HEADING_YAW;
  if (heading) {
    const u32 tp = sp + FR_TRACK_POS, ta = sp + FR_TRACK_ANG;
    if (!gx::call4(kTrackEval, kHeadingEval, 1, rec + OBJ_TRACK_STATE, tp, ta)) return false;  // track frame 1
    s32 x = g::rds32(tp);
    const s32 z = g::rds32(tp + 8);
    g::charge(P_HEADING_READS);
    if (x != 0 || z != 0) {
      g::charge(P_HEADING_MIRROR);
      if (!(g::rd16(rec + OBJ_PART_CONTROL) & PARTC_MIRRORED)) {
        x = s32(0u - u32(x));
        g::charge(P_HEADING_NEGATE);
      } else {
        gx::skips(P_HEADING_NEGATE);
      }
      g::charge(P_HEADING_ARGS);
      const fs t0 = cvt(x);
      if (!arctan(t0, cvt(s32(0u - u32(z))), kHeadingArctan)) return false;
      const u16 a = angle_at(g::f(0), kHeadingS, kHeadingD, kHeadingT);
      const u16 yaw = u16(g::rd16(rec + OBJ_LOCAL_ANGLES + 2) + u32(g::rd8(rec + TRACK_HEADING)) * 256u - a -
                          g::rd16(rec + OBJ_WORLD_ANGLES + 2));
      g::wr16(rec + OBJ_LOCAL_ANGLES + 2, yaw);
      g::charge(P_HEADING_YAW);
    } else {
      gx::skips(kAfterReads);
    }
  } else {
    gx::skips(4 + 2 + P_HEADING_READS + kAfterReads);
  }
  // Landing height.
  mf = g::rd16(rec + OBJ_PART_CONTROL);
  g::charge(P_LANDING_TEST);
  if (heading || (mf & PARTC_LANDING)) {
    mf = u16(mf & ~PARTC_LANDING);
    g::wr16(rec + OBJ_PART_CONTROL, mf);
    g::charge(P_LANDING_CLEAR);
    if (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) {
      const s32 h = s32(u32(g::rds32(rec + OBJ_ALT_HEIGHT)) -
                        (u32(g::rds32(rec + OBJ_WORLD_POS + 4)) - u32(g::rds32(rec + OBJ_LOCAL_POS + 4))));
      g::wr32(rec + OBJ_HEIGHT_OFFSET, u32(h != 0 ? h : 1));
      mf |= PARTC_LANDING;
      g::wr16(rec + OBJ_PART_CONTROL, mf);
      g::charge(P_ALT);
    } else {
      gx::skips(P_ALT);
    }
  } else {
    gx::skips(P_LANDING_CLEAR + P_ALT);
  }
  // Turn step.
  g::charge(P_TURN_TEST);
  if (mf & PARTC_TURN) {
    s32 n = s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1;
    if (n <= 0) {
      n = 1;
      g::charge(P_TURN_CLAMP);
    } else {
      gx::skips(P_TURN_CLAMP);
    }
    const s16 d = s16(g::rd16(rec + TRACK_TARGET_YAW) - g::rd16(rec + OBJ_LOCAL_ANGLES + 2));
    const fs t1 = cvt(d);
    g::wr16(rec + OBJ_TURN_STEP, u16(fs::trunc(t1 / cvt(n))));
    g::charge(P_TURN);
  } else {
    gx::skips(P_TURN_CLAMP + P_TURN);
  }
  return true;
}

// Tip pass and end-point correction.
bool bend_run(u32 rec, u32 sp) {
  s32 acc[3];
  for (u32 i = 0; i < 3; ++i) acc[i] = g::rds32(rec + OBJ_LOCAL_POS + 4 * i);
  const u32 m = sp + FR_ACC_MATRIX;
  g::charge(T_COPY);
  if (!gx::call4(kRotYXZ, kTipRotation, half(g::rd16(rec + OBJ_LOCAL_ANGLES)),
                 half(g::rd16(rec + OBJ_LOCAL_ANGLES + 2)), half(g::rd16(rec + OBJ_LOCAL_ANGLES + 4)), m))
    return false;
  // Links of the walk: max(frame_count - 1, 1).
  s32 n = s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1;
  if (n <= 0) {
    n = 1;
    g::charge(T_CLAMP);
  } else {
    gx::skips(T_CLAMP);
  }
  const bool mirror = (g::rd16(rec + OBJ_PART_CONTROL) & PARTC_MIRRORED) != 0;
  const fs q = g::rdf(kTipQ);
  g::charge(T_SETUP);
  for (s32 k = 1; k <= n; ++k) {
    s32 link[3];
    if (!link_step(rec, sp, k, mirror, q, acc, m, link, {.site = kTipLinkSite, .words = kTipLink})) return false;
    for (u32 i = 0; i < 3; ++i) acc[i] = s32(u32(link[i]) + u32(s32(g::rds16(rec + OBJ_POS_STEP + 2 * i))));
    gx::pass_end(k < n, T_STEP, kTipPass);
  }
  // The block that follows the tip pass works on frame locals only.
  g::pc(0x8003E674u);
  g::charge(kAfterTipWords);
  // End-point correction.
  g::pc(0x8003EA80u);
  g::charge(C_HEAD);
  for (u32 i = 0; i < 3; ++i) {
    const u32 d = u32(g::rds32(rec + TRACK_TARGET + 4 * i)) - u32(acc[i]);
    const u32 at = 0x8003EA90u + 0x38u * i;
    const int words = i < 2 ? C_AXIS : C_LAST_AXIS;
    // The divide's 35 cycles beyond its word with the words before the
    // checks, then the quotient stored; the two breaks are not run.
    const s32 q2 = gx::div_checked(d, u32(n), at, 35 + words - C_BREAKS - 2, at + 0x20u);
    g::wr16(rec + OBJ_POS_STEP + 2 * i, u16(q2));
    g::charge(2);
    gx::skips(C_BREAKS);
  }
  return true;
}

// Companion record: taken from the pool and the trail baked into it.
bool bake_trail(u32 rec, u32 sp) {
  constexpr int kAfterTaken = K_INIT + 4 + 2 + K_LINKS_TEST + K_CONSTANTS + kTrailPass + K_EXIT;
  if (!g::call(kAlloc, kAllocSite)) return false;  // a free pool record
  const u32 v0 = g::r(g::V0);
  g::wr16(rec + OBJ_COMPANION, u16(v0));
  g::charge(K_TAKEN);
  if (!object_pool::in_pool(s16(v0))) {  // a full pool (or an answer outside it): no companion
    gx::skips(kAfterTaken);
    g::pc(0x8003F470u);
    g::wr16(rec + OBJ_COMPANION, 0xFFFF);
    g::charge(F_FAILED);
    gx::skips(kReleaseWords);
    return true;
  }
  gx::skips(F_FAILED + kReleaseWords);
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
  g::charge(K_INIT);
  if (!gx::call4(kRotYXZ, kTrailRotation, half(g::rd16(trail_angles(b, 0))), half(g::rd16(trail_angles(b, 0) + 2)),
                 half(g::rd16(trail_angles(b, 0) + 4)), m))
    return false;
  g::charge(K_LINKS_TEST);
  if (n <= 0) {
    gx::skips(K_CONSTANTS + kTrailPass + K_EXIT);
    return true;
  }
  const fs q = g::rdf(kTrailQ), d = g::rdf(kTrailD), t = g::rdf(kTrailT);
  conv_copy conv;
  conv_site* sites[5] = {&conv.pole, &conv.yaw, &conv.gz, &conv.gx, &conv.gy};
  constexpr conv_calls at = conv_sites(kTrailConv, kTrailConvLayout);
  const u32 calls[5] = {at.pole, at.yaw, at.gz, at.gx, at.gy};
  for (u32 i = 0; i < 5; ++i) *sites[i] = conv_site{g::rdf(kTrailS + 4 * i), d, t, calls[i]};
  conv.words = kTrailConvLayout;
  g::charge(K_CONSTANTS);
  for (s32 k = 1; k <= n; ++k) {
    s32 prev[3], link[3];
    for (u32 i = 0; i < 3; ++i) prev[i] = g::rds32(trail_pos(b, k - 1) + 4 * i);
    if (!link_step(rec, sp, k, mirror, q, prev, m, link,
                   {.site = link_site(kTrailLinkFirst, kTrailLink), .words = kTrailLink}))
      return false;
    for (u32 i = 0; i < 3; ++i)
      g::wr32(trail_pos(b, k) + 4 * i, u32(link[i]) + u32(s32(g::rds16(rec + OBJ_POS_STEP + 2 * i))));
    g::charge(K_STORE);
    const u32 ta = trail_angles(b, k);
    conv_end end;
    if (!angles_yxz(m, ta, ta + 2, ta + 4, conv, end)) return false;
    g::pc(0x8003F43Cu);
    gx::pass_end(k < n, K_PASS_END, kTrailPass);
  }
  g::charge(K_EXIT);
  return true;
}

}  // namespace

bool start_pass(u32 rec, u32 sp) {
  if (!open_run(rec)) return false;
  const bool peer = (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) != 0;
  g::charge(PEER_TEST);
  constexpr int kAfterPrepare =
      BEND_TEST + kTipWords + kAfterTipWords + kCorrectionWords + kCompanionWords + F_FAILED + kReleaseWords;
  // A peer-driven object goes on at the rebuild 0x8003F4D4.
  if (peer) {
    gx::skips(kPrepareWords + kAfterPrepare);
    return true;
  }
  if (!prepare_run(rec, sp)) return false;
  g::pc(0x8003E214u);
  const bool bend = (g::rd16(rec + OBJ_PART_CONTROL) & PARTC_END_POINT) != 0;
  g::charge(BEND_TEST);
  if (bend) {
    if (!bend_run(rec, sp)) return false;
  } else {
    gx::skips(kTipWords + kAfterTipWords + kCorrectionWords);
  }
  // Companion decision.
  g::pc(0x8003EB34u);
  const bool trail = (g::rd32(rec + OBJ_STATE_FLAGS) & TRACKF_TRAIL) != 0;
  g::charge(K_TRAIL_TEST);
  if (trail) {
    g::charge(K_EXISTS);
    if (object_pool::in_pool(g::rds16(rec + OBJ_COMPANION))) {  // baked already; none outside the pool
      gx::skips(kCompanionWords - K_TRAIL_TEST - K_EXISTS + F_FAILED + kReleaseWords);
      return true;
    }
    return bake_trail(rec, sp);
  }
  gx::skips(kCompanionWords - K_TRAIL_TEST + F_FAILED);
  // Release branch: the companion of an earlier run goes, the frame restarts.
  g::pc(0x8003F47Cu);
  const s16 comp = g::rds16(rec + OBJ_COMPANION);
  g::charge(R_TEST);
  if (object_pool::in_pool(comp)) {  // none outside the pool
    release_record(pool_record(comp));
    g::wr16(rec + OBJ_COMPANION, 0xFFFF);
    g::charge(R_RELEASE);
  } else {
    gx::skips(R_RELEASE);
  }
  g::wr16(rec + OBJ_TRACK_FRAME, 1);
  g::charge(R_FRAME + R_SKIP_TEST);
  if (g::rds16(rec + OBJ_SKIP_UPDATE) != 0) {
    g::wr16(rec + OBJ_TRACK_FRAME, 0);
    g::charge(R_ZERO);
  } else {
    gx::skips(R_ZERO);
  }
  return true;
}

}  // namespace track_objects
