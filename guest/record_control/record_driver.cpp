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
// The split between the steps is an estimate: the frame takes the words the
// range holds beyond the others. The call sites are placed by these words.
GUEST_ROUTINE(800A1AA8, 800A1CC4) {
  gx::frame fr(32, 24);
  // The words of the steps after the hold test: the hook and the track step
  // (3, 6 + 3), the switch bits (6, 4), the fades of the track's end (4; 6,
  // 4, 4 and the jump 2; the range's test 3, 8, 4), the fade stop (4, 4, 2),
  // the shake (3), the timed callback (6; 2, its call 2, 8, 4), the view and
  // light (2 + 3), the other record (8, 3), the hook (3).
  constexpr int kBits = 4, kFadeOut = 6 + 4 + 4 + 2, kFadeIn = 3 + 8 + 4, kStop = 4 + 2, kCallback = 2 + 2 + 8 + 4;
  constexpr int kBody = 3 + 6 + 3 + 6 + kBits + 4 + kFadeOut + kFadeIn + 4 + kStop + 3 + 6 + kCallback + 5 + 8 + 3 + 3;
  g::charge(2 + 10);
  if (!g::call(kGauge, 0x800A1AD8u)) return;  // in-game band and gauge
  g::charge(6);
  if ((g::rd32(kFlags0) & kFrozenBit) != 0 || g::rd32(kHoldFlag) != 0) {
    gx::skips(kBody);  // the record's steps
    g::charge(3);
    fr.pop();
    g::ret();
    return;
  }
  if (!gx::call_args(kEmptyHook, 0x800A1AFCu, 1, 0x008080FFu)) return;
  const u32 saved = g::r(g::V0);

  const u32 rec = record(g::rd32(kLocalIndex));
  g::wr32(kSegmentOpened, 0);
  g::charge(6);
  if (!gx::call_args(kTrackStep, 0x800A1B20u, 1, rec)) return;

  const u32 block = g::rd32(rec + PR_NODE);
  const u32 state = g::rd32(kTopMode);
  g::charge(6);
  if (state != 20 && state != 22) {
    if (!gx::call_args(kDisplayBits, 0x800A1B48u, 2, 1, 1)) return;  // both switch bits on
  } else {
    gx::skips(kBits);  // the switch bits' call
  }
  const u32 mode = g::rd8(block + NODE_FADE_MODE);
  g::charge(4);
  if (mode == 0) {
    gx::skips(kFadeIn);  // the fade into black
    const s32 frame = g::rds16(rec + PR_TRACK_POS);
    const s32 limit = g::rds16(rec + PR_TRACK_LEN);
    g::charge(6);
    if (frame == limit - 2) {
      if (!gx::call_args(kFadeDown, 0x800A1B80u, 2, 0, 60)) return;  // fade out of black, 60 frames
    } else {
      gx::skips(4);  // the fade's call
    }
    if (!gx::call_args(kDisplayBits, 0x800A1B90u, 2, 0, 1)) return;
    g::charge(2);  // the jump over the fade into black
  } else {
    gx::skips(kFadeOut);  // the fade out of black
    g::charge(3);
    if (mode >= 101 && mode <= 254) {
      const s32 frame = g::rds16(rec + PR_TRACK_POS);
      const s32 limit = g::rds16(rec + PR_TRACK_LEN);
      g::charge(8);
      if (frame == limit - 31) {
        if (!gx::call_args(kFadeUp, 0x800A1BD4u, 2, 0, 30)) return;  // fade into black, 30 frames
      } else {
        gx::skips(4);  // the fade's call
      }
    } else {
      gx::skips(8 + 4);  // the fade into black
    }
  }
  g::charge(4);
  if (g::rd32(kSegmentOpened) != 0) {
    const u32 again = g::rd32(kTopMode);
    g::charge(4);
    if (again != 20 && again != 22) {
      if (!g::call(kFadeStop, 0x800A1BFCu)) return;  // the screen fade ends
    } else {
      gx::skips(2);  // the fade stop's call pair
    }
  } else {
    gx::skips(kStop);  // the fade stop
  }
  if (!gx::call_args(kShake, 0x800A1C08u, 1, rec)) return;

  g::charge(6);
  if ((g::rd32(rec + PR_STATE) & kStateCallbackBit) != 0 && g::rds16(kPause) == 0) {
    const u32 callback = g::rd32(rec + PR_CALLBACK);
    g::r(g::A0, rec);
    g::charge(2);
    g::pc(0x800A1C30u);
    if (!g::call_ptr(callback)) return;  // the record's timed callback
    const u16 count = u16(g::rd16(rec + PR_CALLBACK_COUNT) + 1);
    g::wr16(rec + PR_CALLBACK_COUNT, count);
    g::charge(8);
    if (s16(count) >= g::rds16(rec + PR_CALLBACK_LIMIT)) {
      g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) & ~kStateCallbackBit);
      g::charge(4);
    } else {
      gx::skips(4);  // the callback's end
    }
  } else {
    gx::skips(kCallback);  // the timed callback
  }
  // a0 is left as the last call left it: the view set-up reads none.
  if (!g::call(kViewSetup, 0x800A1C68u)) return;
  if (!gx::call_args(kLightBlend, 0x800A1C74u, 1, rec)) return;

  const u32 other = record(1u - g::rd32(kLocalIndex));
  g::charge(8);
  if ((g::rd32(other + PR_FLAGS) & kPlayerBit) != 0) {
    if (!gx::call_args(kTrackStep, 0x800A1CA0u, 1, other)) return;
  } else {
    gx::skips(3);  // the other record's track step
  }
  if (!gx::call_args(kEmptyHook, 0x800A1CACu, 1, saved)) return;
  g::charge(3);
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
