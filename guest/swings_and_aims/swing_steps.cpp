// The swing of an object's y angle about its rest angle: the command step
// starts a swing out (with its sound) or back from the group's standing
// request or its posted command, and the motion step moves the angle each
// frame, damps the rate, rebounds at the limit and ends the swing.
#include "guest/swings_and_aims/swings_and_aims.h"

using namespace swings_and_aims;

// Swing command step: a0 = record, a1 = the standing request (0 back, 1 out),
// a2 = the group's entry in the command table. The words of the steps are
// estimates (only the range is given): the frame and the pause's test 9,
// the moving test 3, each request's tests 2 + 2, the state's test 3, the
// swing back 8, the swing out 11, the sound's calls 11, the hold count's
// test 3, its step 3, the command's change 1, the close 3; those named come
// to 68 words of the 91, the other 23 charged with the first.
GUEST_ROUTINE(80108210, 80108378) {
  constexpr int kBack = 2 + 2 + 3 + 8, kSound = 3 + 2 + 6, kOut = 2 + 2 + 3 + 11 + kSound, kHold = 3 + 3 + 1;
  gx::frame fr(32, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  const u32 req = g::r(g::A1);
  const u32 e = swing_entry(g::r(g::A2));
  g::r(g::S0, rec);
  g::r(g::S1, e);
  g::charge(6);  // the frame
  g::pc(0x80108228u);
  g::charge(3 + 23);
  auto leave = [&] {
    fr.restore(g::S1, 20);
    fr.restore(g::S0, 16);
    g::charge(3);
    fr.pop();
    g::ret();
  };
  if (g::rds16(kPause) != 0) {
    gx::skips(3 + kBack + kOut + kHold);  // the rest of the step
    return leave();
  }
  g::charge(3);
  if (g::rd16(rec + SWINGING_STATE) & SWINGING_MOVING) {
    gx::skips(kBack + kOut + kHold);  // the commands
    return leave();
  }

  // Back to the rest angle, tried first.
  g::charge(2);
  bool back = req == 0;
  if (!back) {
    g::charge(2);
    back = g::rds32(e) == CMD_BACK;
  } else {
    gx::skips(2);  // the posted command's test
  }
  if (back) {
    const u32 s = g::rd16(rec + SWINGING_STATE);
    g::charge(3);
    if (s & SWINGING_OUT) {
      const bool side = (s & SWINGING_SIDE) != 0;
      g::wr16(rec + SWINGING_STATE, side ? 0x1110 : 0x0110);
      g::wr16(rec + SWINGING_RATE, u16(side ? kSwingBackRate : 0u - kSwingBackRate));
      g::wr32(e, u32(CMD_TAKEN));
      g::charge(8);
    } else {
      gx::skips(8);  // the swing back
    }
  } else {
    gx::skips(3 + 8);  // the state's test and the swing back
  }
  // Out, read after the step above.
  g::charge(2);
  bool out = req == 1;
  if (!out) {
    g::charge(2);
    out = g::rds32(e) == CMD_OUT;
  } else {
    gx::skips(2);  // the posted command's test
  }
  if (out) {
    const u32 s = g::rd16(rec + SWINGING_STATE);
    g::charge(3);
    if ((s & SWINGING_OUT) == 0) {
      const bool side = (s & SWINGING_SIDE) != 0;
      g::wr16(rec + SWINGING_STATE, side ? 0x1111 : 0x0111);
      g::wr16(rec + SWINGING_RATE, u16(side ? 0u - kSwingOutRate : kSwingOutRate));
      g::wr32(e, u32(CMD_TAKEN));
      g::charge(11);
      if (g::rd16(g::rd32(kSoundSet) + kSwingSoundSwitch) != 0) {
        if (!gx::call1(kSoundCodePick, 0x8010831Cu, kSwingSound)) return;  // the voice of the sound
        const u32 code = u32(s32(s16(g::r(g::V0))));
        g::charge(2);
        if (!gx::call4(kSoundRequest, 0x8010833Cu, code, rec + OBJ_WORLD_POS, 0, 0)) return;
      } else {
        gx::skips(kSound);  // the sound's calls
      }
    } else {
      gx::skips(11 + kSound);  // the swing out
    }
  } else {
    gx::skips(3 + 11 + kSound);  // the state's test and the swing out
  }
  // The posted command's hold count: at 0 the command becomes a swing back.
  g::pc(0x80108344u);
  const s32 hold = g::rds32(e + 4);
  g::charge(3);
  if (hold > 0) {
    g::wr32(e + 4, u32(hold - 1));
    g::charge(3);
    if (hold - 1 == 0) {
      g::wr32(e, u32(CMD_BACK));
      g::charge(1);
    } else {
      gx::skips(1);  // the command's change
    }
  } else {
    gx::skips(3 + 1);  // the hold count's step
  }
  leave();
}

// Swing motion step, a0 = record. The words of the steps are estimates
// (only the range is given): the frame and the moving test 4, the step and
// the damping's quotient 8, the damping's three tests 2 each and their
// stores 2 each, the state and the rest 6, each side's limit test 8 and its
// rebound 7, the settled test 4 and the stop 3, the way back's test 6 and
// its stop 4; those named come to 79 words of the 101, the other 22 charged
// with the damping's quotient.
GUEST_ROUTINE(8010837C, 8010850C) {
  constexpr int kSide = 8 + 7, kOutWay = kSide + kSide + 4 + 3, kBackWay = 6 + 4;
  constexpr int kMotion = 8 + 22 + 12 + 6 + kOutWay + kBackWay;
  g::frame fr(16);
  const u32 rec = g::r(g::A0);
  const u32 st = rec + SWINGING_STATE, rt = rec + SWINGING_RATE, ang = rec + OBJ_LOCAL_ANGLE_Y;
  g::pc(0x8010837Cu);
  g::charge(4);
  if ((g::rd16(st) & SWINGING_MOVING) == 0) {
    gx::skips(kMotion);  // the motion
    fr.pop();
    return g::ret();
  }
  g::wr16(ang, u16(g::rd16(ang) + g::rd16(rt)));
  // Damping: a fifteenth of the rate, at least one unit.
  const s32 r = g::rds16(rt);
  const s32 q = r / 15;
  gx::host_multiplies(1);  // r / 15, the multiply-high by 0x88888889
  g::charge(8 + 22 + 3);
  g::charge(2);
  if (q != 0) {
    g::wr16(rt, u16(r - q));
    g::charge(2);
    gx::skips(8);  // the other two tests and stores
  } else {
    gx::skips(2);  // the quotient's store
    g::charge(2);
    if (r > 0) {
      g::wr16(rt, u16(r - 1));
      g::charge(2);
      gx::skips(4);  // the last test and store
    } else {
      gx::skips(2);  // the step down
      g::charge(2);
      if (r < 0) {
        g::wr16(rt, u16(r + 1));
        g::charge(2);
      } else {
        gx::skips(2);  // the step up
      }
    }
  }

  const u32 s = g::rd16(st);
  const u32 rest = g::rd16(rec + SWINGING_REST);
  g::charge(6);
  if (s & SWINGING_OUT) {
    gx::skips(kBackWay + kSide);  // the way back, the other side
    bool settled;
    if (s & SWINGING_SIDE) {
      const s16 t = s16(g::rd16(ang) - rest + kSwingLimit);
      g::charge(8);
      if (t < 0) {
        g::wr16(ang, u16(rest - kSwingLimit));
        g::wr16(rt, u16(-(g::rds16(rt) >> 2)));
        g::charge(7);
      } else {
        gx::skips(7);  // the rebound
      }
      settled = u32(g::rd16(rt)) - 1u < 7u;
    } else {
      const s16 t = s16(g::rd16(ang) - rest - kSwingLimit);
      g::charge(8);
      if (t > 0) {
        g::wr16(ang, u16(rest + kSwingLimit));
        g::wr16(rt, u16(-(g::rds16(rt) >> 2)));
        g::charge(7);
      } else {
        gx::skips(7);  // the rebound
      }
      settled = ((g::rd16(rt) + 7u) & 0xFFFFu) < 7u;
    }
    g::charge(4);
    if (settled) {
      g::wr16(st, u16(g::rd16(st) & 0xFEFF));
      g::charge(3);
    } else {
      gx::skips(3);  // the stop
    }
  } else {
    gx::skips(kOutWay);  // the way out
    const s16 d = s16(g::rd16(ang) - rest);
    g::charge(6);
    if ((s & SWINGING_SIDE) ? d > 0 : d < 0) {
      g::wr16(st, u16(((s & SWINGING_SIDE) ? s : g::rd16(st)) & 0xFEFF));
      g::wr16(ang, u16(rest));
      g::charge(4);
    } else {
      gx::skips(4);  // the stop
    }
  }
  fr.pop();
  g::ret();
}
