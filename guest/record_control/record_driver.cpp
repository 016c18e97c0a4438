// The play globals and the once-a-frame run of this cabinet's player record:
// its track step, end-of-track fades, shake, timed callback, camera and light,
// then the start routines it installs and its draw pass; and the positioning
// of any record on its own key-framed track.
#include "guest/record_control/record_control.h"

using namespace record_control;

// Track position of a record: the end mirror, then the track at the record's frame.
GUEST_ROUTINE(800A10DC, 800A1138) {
  gx::frame fr(24, 16, gx::charged);
  const u32 rec = g::r(g::A0);
  end_mirror(rec);
  const s16 frame = g::rds16(rec + PR_TRACK_POS);
  g::charge(2 + 1);  // the split between the steps is an estimate, and so is the call's site
  if (!gx::call4(kTrackEval, 0x800A1120u, u32(s32(frame)), rec + PR_TRACK, rec, rec + PR_ANGLES)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Play globals: this cabinet's record, the view parameter, both light slots
// and depth/colour pairs from the defaults, no transition, no start routine seen.
GUEST_ROUTINE(800A1914, 800A1AA4) {
  gx::frame fr(24, 16, gx::charged);
  const u32 rec = record(g::rd32(kLocalIndex));
  g::wr32(kViewInUse, rec);
  g::wr32(kLightInUse, rec + PR_LIGHT);
  g::wr16(kProjectionParam, u16(kViewDefault));
  g::wr32(kSeenA, 0);
  g::wr32(kSeenB, 0);
  g::wr32(kSlot2Left, 0);
  g::wr32(kSlot1Left, 0);
  // The split between the steps is an estimate: the globals' stores and their
  // addresses take the words the range holds beyond the others; the call's
  // site is placed by these words.
  g::charge(14 + 35);
  for (u32 dst : {kSlot1Prev, kSlot2Prev, kSlot1Target, kSlot2Target}) {
    for (u32 w = 0; w < 12; w += 4) g::wr32(dst + w, g::rd32(kDefaultLight + w));
    g::charge(6);
  }
  for (u32 dst : {kPairA, kPairB}) {
    g::wr8(dst, g::rd8(kDefaultPair));
    g::wr8(dst + 1, g::rd8(kDefaultPair + 1));
    g::charge(4);
  }
  const u32 b1 = g::rd8(kDefaultPair);
  const u32 b2 = g::rd8(kDefaultPair + 1);
  const u32 colour = g::rd32(kColourTable + 4 * (b1 >> 4));
  g::charge(8);
  if (!gx::call4(kDepthFade, 0x800A1A90u, b1 & 0x0Fu, b2, colour, 0)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// Per-frame record driver.
// The steps are an estimate (only the range is given), in their order from
// the entry: the frame 2, the gauge's pair, the hold test 6; the hook's
// call 3, the record and the fade-stop request 6, the track step's call 3,
// the block and the game state 6, the switch bits' call 4, the fade mode 4;
// the fade out of black (the end's test 6, its fade 4, the switch bit's call
// 4 and the jump over the other side 2); the fade into black (the range's
// test 3, the end's test 8, its fade 4); the fade stop's test 4, the state's
// test 4 and its call pair; the shake's call 3; the timed callback's test
// 6, its argument 2, its pair, the count 8 and its end 4; the view's pair
// and the light's call 3, the other record 8 and its track step's call 3,
// the hook's second call 3, the end 3 and the return's pair. The words of
// the range no step names are shared out over the steps, each charged where
// its step runs; the calls stand where that layout puts them.
namespace {
constexpr gx::step kDriverSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "gauge", .words = 2},          {.name = "hold_test", .words = 6},
    {.name = "hook", .words = 1 + 2},       {.name = "record", .words = 6},
    {.name = "track", .words = 1 + 2},      {.name = "block", .words = 6},
    {.name = "bits", .words = 2 + 2},       {.name = "mode", .words = 4},
    {.name = "out_test", .words = 6},       {.name = "fade_down", .words = 2 + 2},
    {.name = "bits_off", .words = 2 + 2},   {.name = "past_in", .fixed = 2},
    {.name = "range_test", .words = 3},     {.name = "in_test", .words = 8},
    {.name = "fade_up", .words = 2 + 2},    {.name = "stop_test", .words = 4},
    {.name = "state_test", .words = 4},     {.name = "fade_stop", .words = 2},
    {.name = "shake", .words = 1 + 2},      {.name = "callback_test", .words = 6},
    {.name = "callback_arg", .words = 2},   {.name = "callback", .words = 2},
    {.name = "count", .words = 8},          {.name = "callback_end", .words = 4},
    {.name = "view", .words = 2},           {.name = "light", .words = 1 + 2},
    {.name = "other", .words = 8},          {.name = "other_track", .words = 1 + 2},
    {.name = "hook_again", .words = 1 + 2}, {.name = "end", .words = 3},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kDriver = gx::lay_out({.first = 0x800A1AA8u, .last = 0x800A1CC4u}, kDriverSteps);
constexpr gx::laid<kDriver> lay;
}  // namespace

GUEST_ROUTINE(800A1AA8, 800A1CC4) {
  gx::frame fr(32, 24);
  lay.run("frame");
  lay.lead("gauge");
  if (!g::call(kGauge, lay.site("gauge"))) return;  // in-game band and gauge
  lay.run("hold_test");
  if ((g::rd32(kFlags0) & kFrozenBit) != 0 || g::rd32(kHoldFlag) != 0) {
    lay.skip("hook", "hook_again");  // the record's steps
    g::pc(lay.at("end"));
    lay.run("end");
    fr.pop();
    g::ret();
    return;
  }
  lay.lead("hook");
  if (!gx::call_args(kEmptyHook, lay.site("hook", 1), 1, 0x008080FFu)) return;
  const u32 saved = g::r(g::V0);

  g::pc(lay.at("record"));
  const u32 rec = record(g::rd32(kLocalIndex));
  g::wr32(kSegmentOpened, 0);
  lay.run("record");
  lay.lead("track");
  if (!gx::call_args(kTrackStep, lay.site("track", 1), 1, rec)) return;

  g::pc(lay.at("block"));
  const u32 block = g::rd32(rec + PR_NODE);
  const u32 state = g::rd32(kTopMode);
  lay.run("block");
  if (state != 20 && state != 22) {
    lay.lead("bits");
    if (!gx::call_args(kDisplayBits, lay.site("bits", 2), 2, 1, 1)) return;  // both switch bits on
  } else {
    lay.skip("bits");  // the switch bits' call
  }
  g::pc(lay.at("mode"));
  const u32 mode = g::rd8(block + NODE_FADE_MODE);
  lay.run("mode");
  if (mode == 0) {
    lay.skip("range_test", "fade_up");  // the fade into black
    const s32 frame = g::rds16(rec + PR_TRACK_POS);
    const s32 limit = g::rds16(rec + PR_TRACK_LEN);
    lay.run("out_test");
    if (frame == limit - 2) {
      lay.lead("fade_down");
      if (!gx::call_args(kFadeDown, lay.site("fade_down", 2), 2, 0, 60)) return;  // fade out of black, 60 frames
    } else {
      lay.skip("fade_down");  // the fade's call
    }
    g::pc(lay.at("bits_off"));
    lay.lead("bits_off");
    if (!gx::call_args(kDisplayBits, lay.site("bits_off", 2), 2, 0, 1)) return;
    lay.run("past_in");  // the jump over the fade into black
  } else {
    lay.skip("out_test", "past_in");  // the fade out of black
    g::pc(lay.at("range_test"));
    lay.run("range_test");
    if (mode >= 101 && mode <= 254) {
      const s32 frame = g::rds16(rec + PR_TRACK_POS);
      const s32 limit = g::rds16(rec + PR_TRACK_LEN);
      lay.run("in_test");
      if (frame == limit - 31) {
        lay.lead("fade_up");
        if (!gx::call_args(kFadeUp, lay.site("fade_up", 2), 2, 0, 30)) return;  // fade into black, 30 frames
      } else {
        lay.skip("fade_up");  // the fade's call
      }
    } else {
      lay.skip("in_test", "fade_up");  // the fade into black
    }
  }
  g::pc(lay.at("stop_test"));
  lay.run("stop_test");
  if (g::rd32(kSegmentOpened) != 0) {
    const u32 again = g::rd32(kTopMode);
    lay.run("state_test");
    if (again != 20 && again != 22) {
      lay.lead("fade_stop");
      if (!g::call(kFadeStop, lay.site("fade_stop"))) return;  // the screen fade ends
    } else {
      lay.skip("fade_stop");  // the fade stop's call pair
    }
  } else {
    lay.skip("state_test", "fade_stop");  // the fade stop
  }
  g::pc(lay.at("shake"));
  lay.lead("shake");
  if (!gx::call_args(kShake, lay.site("shake", 1), 1, rec)) return;

  lay.run("callback_test");
  if ((g::rd32(rec + PR_STATE) & kStateCallbackBit) != 0 && g::rds16(kPause) == 0) {
    const u32 callback = g::rd32(rec + PR_CALLBACK);
    g::r(g::A0, rec);
    lay.run("callback_arg");
    lay.lead("callback");
    g::pc(lay.site("callback"));
    if (!g::call_ptr(callback)) return;  // the record's timed callback
    const u16 count = u16(g::rd16(rec + PR_CALLBACK_COUNT) + 1);
    g::wr16(rec + PR_CALLBACK_COUNT, count);
    lay.run("count");
    if (s16(count) >= g::rds16(rec + PR_CALLBACK_LIMIT)) {
      g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) & ~kStateCallbackBit);
      lay.run("callback_end");
    } else {
      lay.skip("callback_end");  // the callback's end
    }
  } else {
    lay.skip("callback_arg", "callback_end");  // the timed callback
  }
  g::pc(lay.at("view"));
  // a0 is left as the last call left it: the view set-up reads none.
  lay.lead("view");
  if (!g::call(kViewSetup, lay.site("view"))) return;
  lay.lead("light");
  if (!gx::call_args(kLightBlend, lay.site("light", 1), 1, rec)) return;

  const u32 other = record(1u - g::rd32(kLocalIndex));
  lay.run("other");
  if ((g::rd32(other + PR_FLAGS) & kPlayerBit) != 0) {
    lay.lead("other_track");
    if (!gx::call_args(kTrackStep, lay.site("other_track", 1), 1, other)) return;
  } else {
    lay.skip("other_track");  // the other record's track step
  }
  g::pc(lay.at("hook_again"));
  lay.lead("hook_again");
  if (!gx::call_args(kEmptyHook, lay.site("hook_again", 1), 1, saved)) return;
  lay.run("end");
  fr.pop();
  g::ret();
}

namespace {
// A start routine's words in the hook caller: its load and first test (two),
// the tests against the two words last seen (two each), the call's four and
// its pair. A failing test leaves out the later ones and the call. The
// call's site is `site`, placed by the hook caller's words.
constexpr int kStartWords = 2 + 2 + 2 + 4 + 2;
// Runs the start routine at `a` unless it is 0 or one of the two last seen;
// false while an unwind passes.
bool start_routine(u32 a, u32 site) {
  g::charge(2);
  if (a == 0) {
    gx::skips(kStartWords - 2);  // the later tests and the call
    return true;
  }
  g::charge(2);
  if (a == g::rd32(kSeenA)) {
    gx::skips(kStartWords - 4);  // the last test and the call
    return true;
  }
  g::charge(2);
  if (a == g::rd32(kSeenB)) {
    gx::skips(4 + 2);  // the call
    return true;
  }
  g::charge(4);
  g::pc(site);
  return g::call_ptr(a);
}
}  // namespace

// Hook caller: each newly installed start routine once, then the draw pass.
// The split between the steps is an estimate: two words of the frame,
// thirteen of the record's address (its product by 1140 as shifts and adds)
// and the held test, four of the held record's exit, the two start routines,
// six of the stores, three of the draw pass's call, five of the tail. The
// call sites are placed by these words.
GUEST_ROUTINE(800A1CC8, 800A1DA8) {
  gx::frame fr(24, 16);
  g::r(g::A0, kRecords);
  const u32 rec = record(g::rd32(kLocalIndex));
  g::charge(2 + 13);
  if ((g::rd32(rec + PR_FLAGS) & kFrozenBit) != 0) {
    g::charge(2);
    gx::skips(2 * kStartWords + 6 + 3 + 5);  // the start routines, the stores, the draw pass and the tail
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(4);  // the held record's exit
  const u32 a = g::rd32(rec + PR_START_A);
  if (!start_routine(a, 0x800A1D3Cu)) return;  // start routine A, a0 still the records' base
  const u32 b = g::rd32(rec + PR_START_B);
  if (!start_routine(b, 0x800A1D6Cu)) return;  // start routine B, a0 as A left it
  g::wr32(kSeenA, g::rd32(rec + PR_START_A));
  g::wr32(kSeenB, g::rd32(rec + PR_START_B));
  g::charge(6);
  if (g::rd32(kHoldFlag) == 0) {
    if (!gx::call_args(kDrawPass, 0x800A1D90u, 1, rec)) return;  // the record's draw pass
  } else {
    gx::skips(3);  // the draw pass's call
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
