// The local gun in a frame of play: the shot mode from the record's state,
// the aim and trigger step, shots counted and shots left, gun sounds, the
// blinking jump prompt, and the automatic fire inside its window; later in
// the frame, the hit test of the shot and the miss event.
#include "guest/play_records/play_records.h"

using namespace play_records;

namespace {

// Frame of the shot routine: the fifth argument word, the target's picture
// point (x, y) and the rotation matrix (nine halfwords).
constexpr u32 kFrame = 64, kRaSlot = 60, kXY = 24, kMatrix = 32;

// Each copy of these steps charges at the place of its call (`at`).
bool blank_panel(u32 site, const g::place& at = g::place()) {
  return gx::call5(kFillTile, site, 6, 1, 0x20, 33, 2, at);
}

// The aim and trigger step with a new trigger press added as bit 0x100.
bool aim(u32 mode, u32 site, u32* r, const g::place& at = g::place()) {
  if (!gx::call_args(kAimStep, site, 1, mode, 0, 0, 0, at)) return false;
  g::pc(site + 8);
  u32 v = g::r(g::V0);
  if (g::rd16(kSwitchNew) & 0x100u) v |= 0x100u;
  g::charge(5 + 3, at);
  *r = v;
  return true;
}

}  // namespace

GUEST_ROUTINE(80013644, 80013BB0) {
  gx::frame fr(kFrame, kRaSlot);
  const u32 sp = fr.sp();
  const u32 rec = record(g::rd32(kLocalIndex));
  const u32 fa = rec + PR_FLAGS;
  // Only the range is given: the words of each step are an estimate, each
  // with its share (the second term) of the 103 words of the range that no
  // step names, in proportion to the step's own; the argument moves take
  // none. The call sites follow from the estimates in the order the steps
  // lie. The frame and the record (6).
  g::charge(6 + 3);
  if (g::rds32(kJumpCount) > 0) {
    g::wr32(kJumpCount, g::rd32(kJumpCount) - 1u);
    g::charge(3 + 2);
  }
  g::charge(4 + 2);
  bool shooting = false;
  if (g::rd32(fa) & kFlowBit) {
    if (!gx::call_args(kFlowAim, 0x80013698u, 1, rec)) return;  // game-flow aim step
    g::wr32(kShotWord, 0);
    g::charge(2 + 1);
  } else if (g::rd32(rec + PR_STATE) & kStateSegmentBit) {
    shooting = true;
  } else {
    const u32 marks = g::rd32(kFlags0) | g::rd32(kFlags1);
    g::charge(6 + 3);
    if ((marks & kJumpPromptBit) && g::rds32(g::rd32(rec + PR_NODE) + NODE_JUMP) != -1) {
      // The jump prompt: a panel blinking 8 frames on, 8 off, until the
      // counter reaches 97, and a shot that marks this cabinet jump-ready.
      g::charge(6 + 3);
      if (g::rd32(kScreenMode) - 1u >= 2u) {
        const s32 c = g::rds32(kBlink);
        g::charge(5 + 3);
        if ((c & 8) != 0 && c < 97) {
          if (!blank_panel(0x80013728u)) return;
          g::wr32(kPanelOn, 0);
        } else {
          if (!gx::call_args(kPanelDraw, 0x8001373Cu, 3, 6, 1, 0x1C)) return;  // the prompt panel
          g::wr32(kPanelOn, 1);
        }
        g::charge(4 + 2);
        if (g::rds16(kPause) == 0) {
          g::wr32(kBlink, g::rd32(kBlink) + 1u);
          g::charge(4 + 2);
        }
      }
      g::wr32(kShotWord, 0);
      u32 r = 0;
      if (!aim(0xFFFFFFFFu, 0x80013778u, &r)) return;
      g::charge(2 + 1);
      if (r == 1) {
        g::wr32(kJumpCount, 5);
        g::wr32(fa, g::rd32(fa) | kJumpReadyBit);
        g::charge(6 + 3);
      }
    } else {
      g::charge(3 + 2);
      if (g::rd32(kPanelOn) != 0) {
        if (!blank_panel(0x800137F8u)) return;
        g::wr32(kPanelOn, 0);
        g::charge(1 + 1);
      }
      g::wr32(fa, g::rd32(fa) & ~kJumpReadyBit);
      g::wr32(kBlink, 0);
      g::charge(6 + 3);
      shooting = true;
    }
  }

  if (shooting) {
    g::charge(3 + 2);
    if (g::rd32(fa) & kAutoGunBit) {
      g::wr16(rec + PR_SHOTS, u16(kFullLoad));
      g::charge(2 + 1);
    }
    const u32 f = g::rd32(fa);
    const u32 mode = (f & kMayFireBit) == 0 ? 0u : (f & kAutoGunBit) ? 100u : u32(s32(g::rds16(rec + PR_SHOTS)));
    g::charge(8 + 4);
    u32 r = 0;
    if (!aim(mode, 0x80013880u, &r)) return;
    g::wr32(kShotWord, r);
    g::charge(4 + 2);
    if ((g::rd32(fa) & kMayFireBit) == 0) g::wr32(kShotWord, 0);
    g::charge(4 + 2);
    if (g::rd32(kShotWord) != 0 && g::rds16(rec + PR_TRACK_POS) == 0) {
      g::wr32(kHint7Timer, 421);  // hint 7 at once
      g::charge(2 + 1);
    }
    g::charge(3 + 2);
    if (g::rd8(kShotCode) != 0) {
      if (!gx::call_args(kVoiceCue, 0x800138FCu, 1, rec)) return;  // shot sound
    } else if (g::rd16(rec + PR_SHOTS) == 0 && (g::rd32(kShotWord) & 0x100u) != 0) {
      if (!gx::call_args(kVoiceCue, 0x80013908u, 1, rec)) return;  // empty sound
      g::wr32(kEmptyGun, g::rd32(kEmptyGun) + 1u);
      g::charge(3 + 2);
    }
    g::charge(3 + 2);
    if (g::rd16(rec + PR_SHOTS) != 0) {
      g::wr32(kEmptyGun, 0);
      g::charge(1 + 1);
    } else if (g::rd32(rec + PR_STATE) & kStateSegmentBit) {
      g::charge(3 + 2);
      if (g::rds16(kPause) == 0) {
        g::wr32(kEmptyFrames, g::rd32(kEmptyFrames) + 1u);
        g::charge(3 + 2);
        if (g::rds32(kEmptyFrames) >= 120) {
          g::wr32(kEmptyGun, 10);
          g::charge(2 + 1);
        }
      }
    } else {
      g::wr32(kEmptyGun, 0);
      g::charge(2 + 1);
    }

    // The shot counted.
    g::charge(3 + 2);
    if (g::rd8(kShotCode) != 0) {
      g::wr32(fa, g::rd32(fa) | kShotBit);
      g::charge(7 + 4);
      if (g::rd32(kGamePart) == 1 && g::rd32(kStagePoint) == 1) {
        g::wr32(kRecRatioBase, g::rd32(kRecRatioBase) + 1u);
        g::charge(3 + 2);
      }
      g::wr16(kLinkShots, u16(g::rd16(kLinkShots) + 1u));
      const u16 left = u16(g::rd16(rec + PR_SHOTS) - 1u);
      g::wr16(rec + PR_SHOTS, left);
      g::charge(8 + 4);
      if (s16(left) <= 0) {
        g::wr16(rec + PR_SHOTS, 0);
        g::wr32(kEmptyReset, 0);
        g::wr32(kEmptyFrames, 0);
        g::charge(3 + 2);
      }
    }
  }

  // Automatic fire inside its window.
  g::charge(3 + 2);
  if (g::rds16(kPause) != 0) return fr.pop(), g::ret();
  const s32 left = g::rds32(kAutoFireCount);
  g::charge(3 + 2);
  if (left <= 0) {
    g::wr8(kGameFlags, u8(g::rd8(kGameFlags) & 0xF7u));
    g::charge(4 + 2);
    return fr.pop(), g::ret();
  }
  g::wr32(kAutoFireCount, u32(left - 1));
  g::charge(4 + 2);
  if (left - 1 < 11) return fr.pop(), g::ret();
  g::charge(3 + 2);
  if (g::rd32(kShotWord) & 1u) return fr.pop(), g::ret();
  g::charge(4 + 2);
  if ((g::rd32(rec + PR_STATE) & (kStateSegmentBit | kStateDirectionBit)) != kStateSegmentBit)
    return fr.pop(), g::ret();
  if (!gx::call4(kTargetChoice, 0x80013AACu, sp + kXY, rec + PR_TARGET_POS, rec + PR_TARGET_ANGLES, 0)) return;
  const u32 t = g::r(g::V0);
  g::wr32(kShotWord, t);
  g::charge(3 + 2);
  if (t == 0) return fr.pop(), g::ret();
  for (u32 i = 0; i < 3; ++i) g::wr32(kRayOrigin + 4 * i, g::rd32(rec + PR_TARGET_POS + 4 * i));
  g::charge(9 + 5);
  const u32 ax = u32(s32(g::rds16(rec + PR_TARGET_ANGLES))), ay = u32(s32(g::rds16(rec + PR_TARGET_ANGLES + 2))),
            az = u32(s32(g::rds16(rec + PR_TARGET_ANGLES + 4)));
  if (!gx::call4(kAngleMatrix, 0x80013B10u, ax, ay, az, sp + kMatrix)) return;  // Q14 rotation of the view angles
  const g::fs fx = g::fs::cvt(g::rds32(sp + kXY) - 320);
  const g::fs fy = g::fs::cvt(240 - g::rds32(sp + kXY + 4));
  const g::fs fz = g::rdf(kScreenDepth);
  g::charge(10 + 6);
  for (u32 j = 0; j < 3; ++j) {
    auto m = [&](u32 row) { return g::fs::cvt(g::rds16(sp + kMatrix + 2 * (3 * row + j))); };
    const g::fs t0 = m(0) * fx;
    const g::fs t1 = t0 + (m(1) * fy);
    const g::fs d = t1 + (m(2) * fz);
    g::wrf(kRayDirection + 4 * j, d * g::rdf(kDirScale));
    g::loop(16);
  }
  g::charge(3 + 2);
  fr.pop();
  g::ret();
}

// The frame's shot: the hit test of a shot with a ray, and the miss event.
GUEST_ROUTINE(80013BB4, 80013C1C) {
  gx::frame fr(24, 16);
  fr.keep(g::S0, 20);
  u32 hit = 0;
  // The split of the 27 words between the steps is an estimate: the frame
  // and the shot bit's test 8, the ray's two moves, the answer's move 1, the
  // miss tests 5, the event's move 1, the return 4; the calls' sites follow
  // from these.
  g::charge(8);
  if (g::rd32(kShotWord) & 1u) {
    if (!gx::call_args(kResolveShot, 0x80013BDCu, 2, kRayOrigin, kRayDirection)) return;  // hit test of the ray
    hit = g::r(g::V0);
    g::charge(1);
  } else {
    gx::skips(5);  // the hit test's moves, call and answer
  }
  g::r(g::S0, hit);
  g::charge(3);
  const bool coded = g::rd8(kShotCode) != 0;
  if (coded) g::charge(2);
  if (coded && hit == 0) {
    if (!gx::call_args(kQueueOutcome, 0x80013C00u, 1, 0)) return;  // miss event
  } else {
    gx::skips(coded ? 3 : 5);  // the miss event (and, with no shot code, the hit's test)
  }
  if (!g::call(kLinkEventsStep, 0x80013C08u)) return;  // link event state step
  fr.restore(g::S0, 20);
  g::charge(2);
  fr.pop();
  g::ret();
}
