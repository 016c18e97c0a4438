// The swing of an object's y angle about its rest angle: the command step
// starts a swing out (with its sound) or back from the group's standing
// request or its posted command, and the motion step moves the angle each
// frame, damps the rate, rebounds at the limit and ends the swing.
#include "guest/swings_and_aims/swings_and_aims.h"

using namespace swings_and_aims;

// Swing command step: a0 = record, a1 = the standing request (0 back, 1 out),
// a2 = the group's entry in the command table. The words of the steps are
// estimates (only the range is given): the frame 6 (sp, ra, s0 and s1 and the
// two moves into them), the pause's test 3, the moving test 3, each request's
// tests 2 + 2, the state's test 3, the swing back 8, the swing out 11 (the
// sound switch's test among them), the sound's calls 11 (the voice's move and
// pair, the code 2, the request's four moves and pair), the hold count's test
// 3, its step 3, the command's change 1, the close 3 and the return's pair;
// those named come to 68 words of the 91, the other 23 shared out over the
// steps by their words, so that a paused frame charges only the steps it runs.
constexpr gx::step kSwingCommandSteps[] = {
    {.name = "frame", .fixed = 6},  // sp, ra, s0, s1 and the moves into them
    {.name = "pause_test", .words = 3},   {.name = "moving_test", .words = 3},
    {.name = "back_request", .words = 2}, {.name = "back_posted", .words = 2},
    {.name = "back_state", .words = 3},   {.name = "swing_back", .words = 8},
    {.name = "out_request", .words = 2},  {.name = "out_posted", .words = 2},
    {.name = "out_state", .words = 3},    {.name = "swing_out", .words = 11},
    {.name = "pick", .words = 1},         {.name = "pick_call", .fixed = 2},  // the voice's move; its pair
    {.name = "code", .words = 2},         {.name = "request", .words = 4},    // the request's four moves
    {.name = "request_call", .fixed = 2}, {.name = "hold_test", .words = 3},
    {.name = "hold_step", .words = 3},    {.name = "change", .words = 1},
    {.name = "close", .words = 3},        {.name = "return", .fixed = 2},
};
constexpr gx::layout kSwingCommand = gx::lay_out({.first = 0x80108210u, .last = 0x80108378u}, kSwingCommandSteps);

GUEST_ROUTINE(80108210, 80108378) {
  constexpr gx::laid<kSwingCommand> lay;
  gx::frame fr(32, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  const u32 req = g::r(g::A1);
  const u32 e = swing_entry(g::r(g::A2));
  g::r(g::S0, rec);
  g::r(g::S1, e);
  lay.run("frame");
  g::pc(lay.at("pause_test"));
  lay.run("pause_test");
  auto leave = [&] {
    fr.restore(g::S1, 20);
    fr.restore(g::S0, 16);
    lay.run("close");
    fr.pop();
    g::ret();
  };
  if (g::rds16(kPause) != 0) {
    lay.skip("moving_test", "change");  // the rest of the step
    return leave();
  }
  lay.run("moving_test");
  if (g::rd16(rec + SWINGING_STATE) & SWINGING_MOVING) {
    lay.skip("back_request", "change");  // the commands
    return leave();
  }

  // Back to the rest angle, tried first.
  lay.run("back_request");
  bool back = req == 0;
  if (!back) {
    lay.run("back_posted");
    back = g::rds32(e) == CMD_BACK;
  } else {
    lay.skip("back_posted");  // the posted command's test
  }
  if (back) {
    const u32 s = g::rd16(rec + SWINGING_STATE);
    lay.run("back_state");
    const bool swings = (s & SWINGING_OUT) != 0;
    if (swings) {
      const bool side = (s & SWINGING_SIDE) != 0;
      g::wr16(rec + SWINGING_STATE, side ? 0x1110 : 0x0110);
      g::wr16(rec + SWINGING_RATE, u16(side ? kSwingBackRate : 0u - kSwingBackRate));
      g::wr32(e, u32(CMD_TAKEN));
    }
    lay.run_if(swings, "swing_back");
  } else {
    lay.skip("back_state", "swing_back");  // the state's test and the swing back
  }
  // Out, read after the step above.
  lay.run("out_request");
  bool out = req == 1;
  if (!out) {
    lay.run("out_posted");
    out = g::rds32(e) == CMD_OUT;
  } else {
    lay.skip("out_posted");  // the posted command's test
  }
  if (out) {
    const u32 s = g::rd16(rec + SWINGING_STATE);
    lay.run("out_state");
    if ((s & SWINGING_OUT) == 0) {
      const bool side = (s & SWINGING_SIDE) != 0;
      g::wr16(rec + SWINGING_STATE, side ? 0x1111 : 0x0111);
      g::wr16(rec + SWINGING_RATE, u16(side ? 0u - kSwingOutRate : kSwingOutRate));
      g::wr32(e, u32(CMD_TAKEN));
      lay.run("swing_out");
      if (g::rd16(g::rd32(kSoundSet) + kSwingSoundSwitch) != 0) {
        lay.lead("pick");
        if (!gx::call1(kSoundCodePick, lay.at("pick_call"), kSwingSound)) return;  // the voice of the sound
        const u32 code = u32(s32(s16(g::r(g::V0))));
        lay.run("code");
        lay.lead("request");
        if (!gx::call4(kSoundRequest, lay.at("request_call"), code, rec + OBJ_WORLD_POS, 0, 0)) return;
      } else {
        lay.skip("pick", "request_call");  // the sound's calls
      }
    } else {
      lay.skip("swing_out", "request_call");  // the swing out
    }
  } else {
    lay.skip("out_state", "request_call");  // the state's test and the swing out
  }
  // The posted command's hold count: at 0 the command becomes a swing back.
  g::pc(lay.at("hold_test"));
  const s32 hold = g::rds32(e + 4);
  lay.run("hold_test");
  if (hold > 0) {
    g::wr32(e + 4, u32(hold - 1));
    lay.run("hold_step");
    if (hold - 1 == 0) g::wr32(e, u32(CMD_BACK));
    lay.run_if(hold - 1 == 0, "change");  // the command's change
  } else {
    lay.skip("hold_step", "change");  // the hold count's step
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
