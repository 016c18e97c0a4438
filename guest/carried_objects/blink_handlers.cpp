// The blink timer of an object: while its level stays at or above its
// threshold a marker model fixed to the view flashes, one frame in every
// period + 2, and the record's blink-phase bit tells the other code when.
// The short handlers run the track object and then the blink, or draw the
// object's own model.
#include "guest/carried_objects/carried_objects.h"

namespace carried_objects {

// The step's 86 words (0x800420F8-0x8004224C where 0x80041480 runs it
// inline); their split between the steps is an estimate, and each step's
// estimate holds its share, in proportion to its words, of the 13 words of
// the range no step names: the period's test 4 and its default 2, the mode
// bit's test 2, the seen level's test 5 and its copy 1, the tests of T, L
// and L < T 2, 2 and 4 with the stop 4, the candidate's test 4 with P = 7 2
// or the quotient 6, the period's test 4 and its store 1, the start 2, the
// pin's test 4 and its store 2, the running test 2 with the phase bit's
// clear 4, the countdown's test 2 and its step 4, the reload's test 4 and
// its store 2, the draw's test 2 with the draw and the phase bit's set 11 or
// its clear 4. The divide and the draw's call stand where these words lay
// them.
bool blink_step(u32 rec, u32 b, u32 div_at, u32 draw_site) {
  g::r(g::A0, b);
  g::charge(4);
  if (g::rds16(b + BT_PERIOD) <= 0) {
    g::wr16(b + BT_PERIOD, u16(kBlinkDefaultPeriod));
    g::charge(2);
  } else {
    gx::skips(2);  // the default period
  }
  g::charge(2);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_LINK_FED) {
    gx::skips(78);  // steps 3 to 14
    return true;
  }
  const s32 level = g::rds32(rec + TRACK_BLINK_LEVEL);
  g::charge(5);
  if (s32(g::rds16(b + BT_SEEN)) != level) {
    g::wr16(b + BT_SEEN, u16(level));
    g::charge(1);
  } else {
    gx::skips(1);  // the copy
  }
  const s32 l = g::rds16(b + BT_SEEN);
  const s32 t = g::rds32(rec + TRACK_BLINK_THRESHOLD);
  constexpr int kCandidate = 4 + 6 + 4 + 1;  // the candidate's words on its longer side
  g::charge(2);
  if (t <= 0) {
    g::wr16(b + BT_ON, 0);
    g::charge(4);
    gx::skips(2 + 4 + (kCandidate + 2) + 2);  // the tests of L, the candidate and the start
  } else {
    g::charge(2);
    if (l <= 0) {
      g::wr16(b + BT_ON, 0);
      g::charge(4);
      gx::skips(4 + (kCandidate + 2) + 2);  // the test of L < T, the candidate and the start
    } else {
      g::charge(4);
      if (l < t) {
        gx::skips(4 + (kCandidate + 2) + 2);  // the stop, the candidate and the start
      } else {
        gx::skips(4);  // the stop
        s32 p = 7;
        g::charge(4);
        if (l >= 2) {
          gx::skips(2);  // P = 7
          p = gx::div_checked(13u * u32(t - 1), u32(l - 1), div_at, 40, div_at + 0x10u) + 7;
          g::charge(1);  // the quotient's share
        } else {
          gx::skips(6);  // the quotient
          g::charge(2);
        }
        g::charge(4);
        if (p < g::rds16(b + BT_PERIOD)) {
          g::wr16(b + BT_PERIOD, u16(p));
          g::charge(1);
        } else {
          gx::skips(1);  // the period's store
        }
        g::wr16(b + BT_ON, 1);
        g::charge(2);
      }
    }
  }
  g::charge(4);
  if (g::rd16(rec + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) {
    g::wr16(b + BT_COUNT, 0xFFFF);
    g::charge(2);
  } else {
    gx::skips(2);  // the pin
  }
  const u32 ts = rec + OBJ_TRACK_SELECT;
  g::charge(2);
  if (g::rds16(b + BT_ON) == 0) {
    g::wr16(ts, u16(g::rd16(ts) & ~TRACKSEL_THIRD_BUILDER));
    g::charge(4);
    gx::skips((2 + 4) + (4 + 2) + (2 + 11 + 4));  // steps 11 to 14
    return true;
  }
  gx::skips(4);  // the phase bit's clear
  g::charge(2);
  if (!paused()) {
    g::wr16(b + BT_COUNT, u16(g::rd16(b + BT_COUNT) - 1));
    g::charge(4);
  } else {
    gx::skips(4);  // the countdown's step
  }
  g::charge(4);
  if (g::rds16(b + BT_COUNT) < -1) {
    g::wr16(b + BT_COUNT, g::rd16(b + BT_PERIOD));
    g::charge(2);
  } else {
    gx::skips(2);  // the reload
  }
  g::charge(2);
  if (g::rds16(b + BT_COUNT) < 0) {
    gx::skips(4);  // the phase bit's clear
    if (!gx::call_args(kModelPacket, draw_site, 3, kBlinkModel, kCameraOrigin, kViewMatrix))
      return false;  // view model
    g::wr16(ts, u16(g::rd16(ts) | TRACKSEL_THIRD_BUILDER));
    g::charge(6);
  } else {
    gx::skips(11);  // the draw and the phase bit's set
    g::wr16(ts, u16(g::rd16(ts) & ~TRACKSEL_THIRD_BUILDER));
    g::charge(4);
  }
  return true;
}

}  // namespace carried_objects

using namespace carried_objects;

namespace {

// The handlers' frame: 24 bytes, ra at +20 and s0 at +16.
struct short_frame {
  gx::frame fr{24, 20};
  short_frame() {
    fr.keep(g::S0, 16);
    g::charge(3);
  }
  void leave() const {
    fr.restore(g::S0, 16);
    g::charge(3);
    fr.pop();
    g::ret();
  }
};

}  // namespace

// Blink timer at a1 of the record a0.
GUEST_ROUTINE(80041308, 8004147C) {
  const u32 rec = g::r(g::A0), b = g::r(g::A1);
  short_frame f;
  g::r(g::S0, rec);
  if (!blink_step(rec, b, 0x8004137Cu, 0x80041438u)) return;
  f.leave();
}

// Track object with a blink timer.
GUEST_ROUTINE(80042304, 80042480) {
  const u32 rec = g::r(g::A0);
  short_frame f;
  g::r(g::S0, rec);
  if (!g::call(kObjectStep, 0x80042314u)) return;  // the track object
  if (!blink_step(rec, rec + TRACK_BLINK, 0x8004237Cu, 0x8004243Cu)) return;
  f.leave();
}

// Track object with a blink timer that stops in screen mode 3.
GUEST_ROUTINE(80042484, 80042614) {
  const u32 rec = g::r(g::A0);
  short_frame f;
  g::r(g::S0, rec);
  if (!g::call(kObjectStep, 0x80042494u)) return;  // the track object
  g::pc(0x8004249Cu);
  g::charge(4);
  if (g::rds32(kScreenMode) == 3) {
    g::wr32(rec + TRACK_BLINK_LEVEL, 0xFFFFFFFFu);
    g::charge(1);
  } else {
    gx::skips(1);  // the level's store
  }
  if (!blink_step(rec, rec + TRACK_BLINK, 0x8004250Cu, 0x800425D0u)) return;
  f.leave();
}

// Track object that draws its own model (the calls' sites placed by the
// words of the steps before them, an estimate).
GUEST_ROUTINE(80042BFC, 80042C44) {
  const u32 rec = g::r(g::A0);
  short_frame f;
  g::r(g::S0, rec);
  if (!g::call(kObjectStep, 0x80042C08u)) return;  // the track object, s0 := a0 in its delay slot
  const s16 model = g::rds16(rec + OBJ_MODEL);
  g::charge(4);
  if (g::rds16(rec + OBJ_FRAME_STATE) != 0 && model >= kFirstModel) {
    if (!gx::call_args(kModelPacket, 0x80042C2Cu, 3, u32(s32(model)), rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX))
      return;  // model draw packet
  }
  f.leave();
}
