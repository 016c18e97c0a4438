// The start pass of a track object: run flags from the creator's option
// bits, the track opened, the per-run defaults; then scale, heading
// alignment, landing height and turn step; the tip pass that plays the track
// ahead and the end-point correction that bends the run onto its target;
// and the companion record that holds a baked trail (or its release).
#include "guest/track_objects/track_objects.h"

namespace track_objects {
namespace {

// The start pass 0x8003DE98-0x8003F4D0, laid out by the addresses of its
// phases: the run flags, the track and the defaults 0x8003DE98-0x8003DFEC,
// the peer test 0x8003DFF0-0x8003DFF4, scale, heading, landing and turn
// 0x8003DFF8-0x8003E210, the end-point test 0x8003E214-0x8003E21C, the tip
// pass 0x8003E220-0x8003E670, the block after it 0x8003E674-0x8003EA7C, the
// end-point correction 0x8003EA80-0x8003EB30, the companion and its trail
// 0x8003EB34-0x8003F46C, the failed allocation 0x8003F470-0x8003F478 and the
// release 0x8003F47C-0x8003F4D0. Inside each phase the words of a step are
// an estimate, named with the step; each phase's steps add up to its words,
// and a call site stands after the words of the steps before it.
constexpr u32 at_words(u32 first, int n) { return first + 4u * u32(n); }

// One option bit of mode_word taken into the run flags: the bit's test, and
// its run flag where it is set.
constexpr int kFlagTest = 3, kFlag = 1;
u16 option(u32 mode, u32 bit, u16 flag) {
  g::charge(kFlagTest);
  const bool set = (mode & bit) != 0;
  gx::step_if(set, kFlag);
  return set ? flag : 0;
}

// Run flags, track opening and defaults. False while an unwind passes.
bool open_run(u32 rec) {
  constexpr int kStartClear = 4, kHold = 3;  // mode_word less the start request; mode_flags' hold bit kept
  u32 mode = g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_START_ACTION;
  g::wr32(rec + OBJ_STATE_FLAGS, mode);
  u16 mf = u16(g::rd16(rec + OBJ_PART_CONTROL) & PARTC_HOLD);
  g::charge(kStartClear + kHold);
  mf |= option(mode, TRACKF_TWO_FRAMES, PARTC_TWO_FRAMES);
  mf |= option(mode, TRACKF_TURN, PARTC_TURN);
  mf |= option(mode, TRACKF_END_POINT, PARTC_END_POINT);
  mf |= option(mode, TRACKF_SCALE, PARTC_SCALE);
  constexpr int kMirrorTest = 4;  // flags2 read, its mirror bit
  u16 f2 = g::rd16(rec + OBJ_DRAW_FLAGS);
  g::charge(kMirrorTest);
  if (f2 & DRAWF_MIRRORED) mf |= PARTC_MIRRORED;
  gx::step_if((f2 & DRAWF_MIRRORED) != 0, kFlag);
  constexpr int kResetTest = 3, kReset = 3;  // the aim reset bit; the two aim bits cleared
  g::charge(kResetTest);
  const bool reset = (f2 & DRAWF_RESET_AIM) != 0;
  if (reset) {
    f2 &= u16(~(DRAWF_TARGETING | DRAWF_AIMING));
    g::wr16(rec + OBJ_DRAW_FLAGS, f2);
  }
  gx::step_if(reset, kReset);
  constexpr int kExtra = 3, kDrawTest = 3, kDraw = 3;  // extra_mode taken in, mode_flags stored; the mirror flag
  mf |= g::rd16(rec + OBJ_EXTRA_MODE);
  g::wr16(rec + OBJ_PART_CONTROL, mf);
  g::charge(kExtra + kDrawTest);
  if (mf & PARTC_MIRRORED) g::wr16(rec + OBJ_DRAW_FLAGS, u16(g::rd16(rec + OBJ_DRAW_FLAGS) | DRAWF_MIRRORED));
  gx::step_if((mf & PARTC_MIRRORED) != 0, kDraw);  // flags2's mirror bit set
  constexpr int kClose = 3;                        // extra_mode := 0, track_status := 1
  g::wr16(rec + OBJ_EXTRA_MODE, 0);
  g::wr16(rec + OBJ_FRAME_STATE, 1);
  g::charge(kClose);

  // The track: none for a number outside the table (the track closed, the
  // branch to the defaults), else the bank's word kept and the track opened.
  constexpr int kTrackTest = 4, kNone = 8, kBank = 6, kOpenCall = 4 + 2;  // the open's moves and jal pair
  const u32 n = g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_NUMBER;
  g::charge(kTrackTest);
  if (n == 0 || n >= u32(kTrackNumbers)) {
    g::wr16(rec + OBJ_TRACK_STATE, 0);
    g::wr16(rec + OBJ_TRACK_STATE + 2, 0);
    g::wr16(rec + OBJ_FRAME_COUNT, 0);
    g::wr16(rec + OBJ_FRAME_STATE, 0);
    g::charge(kNone);
    gx::skips(kBank + kOpenCall);  // the bank and the open
  } else {
    gx::skips(kNone);
    const u32 bank = g::rd32(kBankTableA + 8 * n);
    g::wr32(rec + OBJ_TRACK_BANK, bank);
    g::charge(kBank);
    constexpr u32 kOpenSite =
        at_words(0x8003DE98u, kStartClear + kHold + 4 * (kFlagTest + kFlag) + kMirrorTest + kFlag + kResetTest +
                                  kReset + kExtra + kDrawTest + kDraw + kClose + kTrackTest + kNone + kBank + 4);
    if (!gx::call4(kTrackOpen, kOpenSite, bank, half(g::rd16(rec + OBJ_TRACK_ENTRY)), rec + OBJ_TRACK_STATE,
                   rec + OBJ_FRAME_COUNT))
      return false;  // opens the track entry into the track state
  }
  constexpr int kDefaults = 16;  // scale, turn step, position step and height offset
  const u32 scale = g::rd32(kDefaultScale);
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_TRACK_SCALE + 4 * i, scale);
  g::wr16(rec + OBJ_TURN_STEP, 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_POS_STEP + 2 * i, 0);
  g::wr32(rec + OBJ_HEIGHT_OFFSET, 0);
  g::charge(kDefaults);
  static_assert(kStartClear + kHold + 4 * (kFlagTest + kFlag) + kMirrorTest + kFlag + kResetTest + kReset + kExtra +
                    kDrawTest + kDraw + kClose + kTrackTest + kNone + kBank + kOpenCall + kDefaults ==
                gx::words(0x8003DE98u, 0x8003DFECu));
  return true;
}

// Scale, heading alignment, landing height and turn step.
bool prepare_run(u32 rec, u32 sp) {
  constexpr u32 kFirst = 0x8003DFF8u;
  constexpr int kScaleTest = 4, kScale = 22;  // the scale's bit; three halfwords times the unit
  g::pc(kFirst);
  u16 mf = g::rd16(rec + OBJ_PART_CONTROL);
  g::charge(kScaleTest);
  if (mf & PARTC_SCALE) {
    const fs k = g::rdf(kScaleUnit);
    for (u32 i = 0; i < 3; ++i) g::wrf(rec + OBJ_TRACK_SCALE + 4 * i, cvt(g::rds16(rec + TRACK_TARGET + 2 * i)) * k);
  }
  gx::step_if((mf & PARTC_SCALE) != 0, kScale);

  // Heading alignment: track frame 1's point; where it is not the origin,
  // the yaw that turns its heading onto the record's.
  constexpr int kHeadingTest = 4, kEvalCall = 4 + 2;  // the heading bit; the evaluation's moves and jal pair
  constexpr int kReads = 7;                           // frame 1's x and z, their test
  constexpr int kMirror = 5, kNegate = 1;             // the mirror bit's test; x := -x
  constexpr int kArgs = 4, kYaw = 14;                 // the arctangent's arguments; the yaw of the heading stored
  constexpr int kAfterReads = kMirror + kNegate + kArgs + kConvSiteWords + kYaw;
  constexpr u32 kHeadingEval = at_words(kFirst, kScaleTest + kScale + kHeadingTest + 4);
  constexpr u32 kHeadingArctan = at_words(kHeadingEval, 2 + kReads + kMirror + kNegate + kArgs + 2);
  const bool heading = (g::rd32(rec + OBJ_STATE_FLAGS) & TRACKF_HEADING) != 0;
  g::charge(kHeadingTest);
  if (heading) {
    const u32 tp = sp + FR_TRACK_POS, ta = sp + FR_TRACK_ANG;
    if (!gx::call4(kTrackEval, kHeadingEval, 1, rec + OBJ_TRACK_STATE, tp, ta)) return false;  // track frame 1
    s32 x = g::rds32(tp);
    const s32 z = g::rds32(tp + 8);
    g::charge(kReads);
    if (x != 0 || z != 0) {
      g::charge(kMirror);
      const bool negate = !(g::rd16(rec + OBJ_PART_CONTROL) & PARTC_MIRRORED);
      if (negate) x = s32(0u - u32(x));
      gx::step_if(negate, kNegate);
      g::charge(kArgs);
      const fs t0 = cvt(x);
      if (!arctan(t0, cvt(s32(0u - u32(z))), kHeadingArctan)) return false;
      const u16 a = angle_at(g::f(0), kHeadingS, kHeadingD, kHeadingT);
      const u16 yaw = u16(g::rd16(rec + OBJ_LOCAL_ANGLES + 2) + u32(g::rd8(rec + TRACK_HEADING)) * 256u - a -
                          g::rd16(rec + OBJ_WORLD_ANGLES + 2));
      g::wr16(rec + OBJ_LOCAL_ANGLES + 2, yaw);
      g::charge(kYaw);
    } else {
      gx::skips(kAfterReads);
    }
  } else {
    gx::skips(kEvalCall + kReads + kAfterReads);
  }

  // Landing height: with the heading or the landing flag, the flag cleared,
  // then the height offset and the flag again for the alternative height.
  constexpr int kLandingTest = 6, kLandingClear = 4, kAlt = 18;
  mf = g::rd16(rec + OBJ_PART_CONTROL);
  g::charge(kLandingTest);
  if (heading || (mf & PARTC_LANDING)) {
    mf = u16(mf & ~PARTC_LANDING);
    g::wr16(rec + OBJ_PART_CONTROL, mf);
    g::charge(kLandingClear);
    const bool alt = (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) != 0;
    if (alt) {
      const s32 h = s32(u32(g::rds32(rec + OBJ_ALT_HEIGHT)) -
                        (u32(g::rds32(rec + OBJ_WORLD_POS + 4)) - u32(g::rds32(rec + OBJ_LOCAL_POS + 4))));
      g::wr32(rec + OBJ_HEIGHT_OFFSET, u32(h != 0 ? h : 1));
      mf |= PARTC_LANDING;
      g::wr16(rec + OBJ_PART_CONTROL, mf);
    }
    gx::step_if(alt, kAlt);
  } else {
    gx::skips(kLandingClear + kAlt);
  }

  // Turn step: the yaw still to turn, split over max(frame_count - 1, 1)
  // links (n := 1 the clamp), the turn's share of each link.
  constexpr int kTurnTest = 4, kTurnClamp = 1, kTurn = 19;
  g::charge(kTurnTest);
  if (mf & PARTC_TURN) {
    s32 n = s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1;
    const bool clamp = n <= 0;
    if (clamp) n = 1;
    gx::step_if(clamp, kTurnClamp);
    const s16 d = s16(g::rd16(rec + TRACK_TARGET_YAW) - g::rd16(rec + OBJ_LOCAL_ANGLES + 2));
    const fs t1 = cvt(d);
    g::wr16(rec + OBJ_TURN_STEP, u16(fs::trunc(t1 / cvt(n))));
    g::charge(kTurn);
  } else {
    gx::skips(kTurnClamp + kTurn);
  }
  static_assert(kScaleTest + kScale + kHeadingTest + kEvalCall + kReads + kAfterReads + kLandingTest + kLandingClear +
                    kAlt + kTurnTest + kTurnClamp + kTurn ==
                gx::words(kFirst, 0x8003E210u));
  return true;
}

// Tip pass and end-point correction.
bool bend_run(u32 rec, u32 sp) {
  // The tip pass 0x8003E220-0x8003E670: the running point and the matrix's
  // address, the rotation, then one link step of the track per link.
  constexpr u32 kFirst = 0x8003E220u;
  constexpr int kCopy = 8, kRotationCall = 4 + 2;  // the rotation's moves and jal pair
  s32 acc[3];
  for (u32 i = 0; i < 3; ++i) acc[i] = g::rds32(rec + OBJ_LOCAL_POS + 4 * i);
  const u32 m = sp + FR_ACC_MATRIX;
  g::charge(kCopy);
  constexpr u32 kTipRotation = at_words(kFirst, kCopy + 4);
  if (!gx::call4(kRotYXZ, kTipRotation, half(g::rd16(rec + OBJ_LOCAL_ANGLES)),
                 half(g::rd16(rec + OBJ_LOCAL_ANGLES + 2)), half(g::rd16(rec + OBJ_LOCAL_ANGLES + 4)), m))
    return false;
  // Links of the walk: max(frame_count - 1, 1) (n := 1 the clamp); n, the
  // mirror bit and Q the set-up.
  constexpr int kClamp = 1, kSetup = 8;
  s32 n = s32(g::rds16(rec + OBJ_FRAME_COUNT)) - 1;
  const bool clamp = n <= 0;
  if (clamp) n = 1;
  gx::step_if(clamp, kClamp);
  const bool mirror = (g::rd16(rec + OBJ_PART_CONTROL) & PARTC_MIRRORED) != 0;
  const fs q = g::rdf(kTipQ);
  g::charge(kSetup);
  // A pass: the link step (an estimate shared with the trail's), then the
  // point moved by pos_step and the branch back.
  constexpr link_words kTipLink = link_estimates(40);
  constexpr int kStep = 14, kTipPass = link_total(kTipLink) + kStep;
  constexpr u32 kTipLinkSite = link_site(at_words(kTipRotation, 2 + kSetup + kClamp), kTipLink);
  for (s32 k = 1; k <= n; ++k) {
    s32 link[3];
    if (!link_step(rec, sp, k, mirror, q, acc, m, link, {.site = kTipLinkSite, .words = kTipLink})) return false;
    for (u32 i = 0; i < 3; ++i) acc[i] = s32(u32(link[i]) + u32(s32(g::rds16(rec + OBJ_POS_STEP + 2 * i))));
    gx::pass_end(k < n, kStep, kTipPass);
  }
  static_assert(kCopy + kRotationCall + kSetup + kClamp + kTipPass == gx::words(kFirst, 0x8003E670u));
  // The block that follows the tip pass works on frame locals only.
  g::pc(0x8003E674u);
  g::charge(gx::words(0x8003E674u, 0x8003EA7Cu));
  // End-point correction 0x8003EA80-0x8003EB30: per axis the difference,
  // the quotient with its checks and the store (z one word shorter); the
  // divide's 35 cycles beyond its word are charged with the words before
  // the checks, then the quotient stored; the two breaks are not run.
  constexpr int kHead = 4, kAxis = 14, kLastAxis = 13, kBreaks = 2;
  static_assert(kHead + 2 * kAxis + kLastAxis == gx::words(0x8003EA80u, 0x8003EB30u));
  g::pc(0x8003EA80u);
  g::charge(kHead);
  for (u32 i = 0; i < 3; ++i) {
    const u32 d = u32(g::rds32(rec + TRACK_TARGET + 4 * i)) - u32(acc[i]);
    const u32 at = 0x8003EA90u + 0x38u * i;
    const int words = i < 2 ? kAxis : kLastAxis;
    const s32 q2 = gx::div_checked(d, u32(n), at, 35 + words - kBreaks - 2, at + 0x20u);
    g::wr16(rec + OBJ_POS_STEP + 2 * i, u16(q2));
    g::charge(2);
    gx::skips(kBreaks);
  }
  return true;
}

// The companion's phase 0x8003EB34-0x8003F46C opens with two tests of
// start_pass (mode_word's trail bit; companion >= 0), the pool's call after
// them.
constexpr int kTrailTest = 4, kExists = 3;

// Companion record: taken from the pool and the trail baked into it.
bool bake_trail(u32 rec, u32 sp) {
  constexpr u32 kAllocSite = at_words(0x8003EB34u, kTrailTest + kExists);
  // The index kept, its test; then the record's fields, point 0, n and the
  // mirror bit, the rotation, the links' test (n <= 0), the constants (Q, D
  // and T, the sites' S), the passes and the jump to the rebuild.
  constexpr int kTaken = 4, kInit = 42, kRotationCall = 4 + 2, kLinksTest = 2, kConstants = 12, kExit = 2;
  constexpr link_words kTrailLink = link_estimates(40);
  // A pass: the link step, the previous point and point k's position, the
  // conversion 0x8003F058-0x8003F438 (its D and T read once before the loop),
  // then k + 1, the test and the branch back.
  constexpr conv_words kTrailConvLayout =
      conv_estimates({.pq = 18, .way_on = 0, .pole_shared = 0, .yaw_shared = 0, .gy_shared = 0});
  static_assert(conv_total(kTrailConvLayout) == gx::words(0x8003F058u, 0x8003F438u));
  constexpr int kStore = 14, kPassEnd = 11;
  constexpr int kTrailPass = link_total(kTrailLink) + kStore + conv_total(kTrailConvLayout) + kPassEnd;
  constexpr int kAfterTaken = kInit + kRotationCall + kLinksTest + kConstants + kTrailPass + kExit;
  static_assert(kTrailTest + kExists + 2 + kTaken + kAfterTaken == gx::words(0x8003EB34u, 0x8003F46Cu));

  if (!g::call(kAlloc, kAllocSite)) return false;  // a free pool record
  const u32 v0 = g::r(g::V0);
  g::wr16(rec + OBJ_COMPANION, u16(v0));
  g::charge(kTaken);
  if (!object_pool::in_pool(s16(v0))) {  // a full pool (or an answer outside it): no companion
    gx::skips(kAfterTaken);
    // companion := -1, the jump to the rebuild; the release left out.
    g::pc(0x8003F470u);
    g::wr16(rec + OBJ_COMPANION, 0xFFFF);
    g::charge(gx::words(0x8003F470u, 0x8003F478u));
    gx::skips(0x8003F47Cu, 0x8003F4D0u);
    return true;
  }
  gx::skips(0x8003F470u, 0x8003F4D0u);  // the failed allocation and the release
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
  g::charge(kInit);
  constexpr u32 kTrailRotation = at_words(kAllocSite, 2 + kTaken + kInit + 4);
  if (!gx::call4(kRotYXZ, kTrailRotation, half(g::rd16(trail_angles(b, 0))), half(g::rd16(trail_angles(b, 0) + 2)),
                 half(g::rd16(trail_angles(b, 0) + 4)), m))
    return false;
  g::charge(kLinksTest);
  if (n <= 0) {
    gx::skips(kConstants + kTrailPass + kExit);
    return true;
  }
  const fs q = g::rdf(kTrailQ), d = g::rdf(kTrailD), t = g::rdf(kTrailT);
  constexpr u32 kTrailLinkFirst = at_words(kTrailRotation, 2 + kLinksTest + kConstants);
  constexpr u32 kTrailConv = 0x8003F058u;
  static_assert(at_words(kTrailLinkFirst, link_total(kTrailLink) + kStore) == kTrailConv);
  conv_copy conv;
  conv_site* sites[5] = {&conv.pole, &conv.yaw, &conv.gz, &conv.gx, &conv.gy};
  constexpr conv_calls at = conv_sites(kTrailConv, kTrailConvLayout);
  const u32 calls[5] = {at.pole, at.yaw, at.gz, at.gx, at.gy};
  for (u32 i = 0; i < 5; ++i) *sites[i] = conv_site{g::rdf(kTrailS + 4 * i), d, t, calls[i]};
  conv.words = kTrailConvLayout;
  g::charge(kConstants);
  for (s32 k = 1; k <= n; ++k) {
    s32 prev[3], link[3];
    for (u32 i = 0; i < 3; ++i) prev[i] = g::rds32(trail_pos(b, k - 1) + 4 * i);
    if (!link_step(rec, sp, k, mirror, q, prev, m, link,
                   {.site = link_site(kTrailLinkFirst, kTrailLink), .words = kTrailLink}))
      return false;
    for (u32 i = 0; i < 3; ++i)
      g::wr32(trail_pos(b, k) + 4 * i, u32(link[i]) + u32(s32(g::rds16(rec + OBJ_POS_STEP + 2 * i))));
    g::charge(kStore);
    const u32 ta = trail_angles(b, k);
    conv_end end;
    if (!angles_yxz(m, ta, ta + 2, ta + 4, conv, end)) return false;
    g::pc(0x8003F43Cu);
    gx::pass_end(k < n, kPassEnd, kTrailPass);
  }
  g::charge(kExit);
  return true;
}

}  // namespace

bool start_pass(u32 rec, u32 sp) {
  if (!open_run(rec)) return false;
  const bool peer = (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) != 0;
  g::charge(gx::words(0x8003DFF0u, 0x8003DFF4u));  // mode_word's bit 31
  // A peer-driven object goes on at the rebuild 0x8003F4D4.
  if (peer) {
    gx::skips(0x8003DFF8u, 0x8003F4D0u);  // every phase after the peer test
    return true;
  }
  if (!prepare_run(rec, sp)) return false;
  g::pc(0x8003E214u);
  const bool bend = (g::rd16(rec + OBJ_PART_CONTROL) & PARTC_END_POINT) != 0;
  g::charge(gx::words(0x8003E214u, 0x8003E21Cu));  // mode_flags' end-point bit
  if (bend) {
    if (!bend_run(rec, sp)) return false;
  } else {
    gx::skips(0x8003E220u, 0x8003EB30u);  // the tip pass, the block after it and the correction
  }
  // Companion decision.
  g::pc(0x8003EB34u);
  const bool trail = (g::rd32(rec + OBJ_STATE_FLAGS) & TRACKF_TRAIL) != 0;
  g::charge(kTrailTest);
  if (trail) {
    g::charge(kExists);
    if (object_pool::in_pool(g::rds16(rec + OBJ_COMPANION))) {                // baked already; none outside the pool
      gx::skips(gx::words(0x8003EB34u, 0x8003F4D0u) - kTrailTest - kExists);  // the rest of the pass
      return true;
    }
    return bake_trail(rec, sp);
  }
  gx::skips(gx::words(0x8003EB34u, 0x8003F478u) - kTrailTest);  // the companion and the failed allocation
  // Release branch 0x8003F47C-0x8003F4D0: the companion of an earlier run
  // goes (its record marked, companion := -1), the frame restarts (frame :=
  // 1; skip_once's test, and frame := 0 where it is set).
  constexpr int kReleaseTest = 3, kRelease = 10, kFrame = 3, kSkipTest = 4, kZero = 2;
  static_assert(kReleaseTest + kRelease + kFrame + kSkipTest + kZero == gx::words(0x8003F47Cu, 0x8003F4D0u));
  g::pc(0x8003F47Cu);
  const s16 comp = g::rds16(rec + OBJ_COMPANION);
  g::charge(kReleaseTest);
  const bool release = object_pool::in_pool(comp);  // none outside the pool
  if (release) {
    release_record(pool_record(comp));
    g::wr16(rec + OBJ_COMPANION, 0xFFFF);
  }
  gx::step_if(release, kRelease);
  g::wr16(rec + OBJ_TRACK_FRAME, 1);
  g::charge(kFrame + kSkipTest);
  const bool zero = g::rds16(rec + OBJ_SKIP_UPDATE) != 0;
  if (zero) g::wr16(rec + OBJ_TRACK_FRAME, 0);
  gx::step_if(zero, kZero);
  return true;
}

}  // namespace track_objects
