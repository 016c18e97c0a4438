// The name-entry screen's elements: the gun reader, the name field that
// turns hit cells into the three-character name, the blinking prompt box,
// the entry timer, the ranking panel with its rotating models, and the
// waiting message of linked play.
#include "guest/name_entry/name_entry.h"

using namespace name_entry;

namespace {

constexpr u32 kBlank = 32;

bool paused() {
  g::charge(3);
  return g::rds16(kPause) != 0;
}

void release(u32 rec) {
  g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | 0x8000u));
  g::charge(4);
}

// Digits of `v` from the last one, right to left from column `x`: at most
// seven, no leading zeros, 0 as one digit.
bool number(u32 site, s32 x, s32 row, s32 v) {
  for (s32 count = 0; count < 7; ++count, x -= 2) {
    // The stop test opens the pass: the pass that stops runs its two
    // branches and their delay slots (an estimate, four words) and leaves.
    if (v == 0 && count > 0) {
      g::charge(4);
      break;
    }
    // The digit and the value left: one divide by 10.
    const s32 d = v - 10 * (v / 10);
    v /= 10;
    gx::host_divides(1);
    g::charge(12 + 35);
    if (!tiles(site, x, row, rankings::kNumberDigits + u32(6 * d), 2, 3)) return false;
    g::loop(4);
  }
  return true;
}

bool plain_model(u32 site, u32 model, u32 x, u32 y, u32 z) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, 0);
  g::wr32(sp + 20, 0);
  g::wr32(sp + 24, 0);
  g::charge(3);
  return gx::call4(kModelDraw, site, model, x, y, z);
}

}  // namespace

// Gun element: the aim step (live in state 1), the shot sound, no hit cell yet.
GUEST_ROUTINE(80023B4C, 80023B9C) {
  gx::frame fr(24, 16);
  g::pc(0x80023B50u);
  // The split of the 21 words between the steps is an estimate: the calls'
  // pairs at 0x80023B64 and 0x80023B7C leave 6 words before the first, 4
  // between them and 7 after, the return's pair among them.
  g::charge(5);
  if (!gx::call_args(kAimStep, 0x80023B64u, 1, g::rds16(kState) == 1 ? 1u : 0u)) return;
  g::pc(0x80023B6Cu);
  g::wr16(kTrigger, u16(g::r(g::V0)));
  g::charge(4);
  if (g::rds16(kTrigger) > 0) {
    if (!g::call(kViewVoice, 0x80023B7Cu)) return;
  } else {
    gx::skips(2);  // the shot sound's call
  }
  g::pc(0x80023B84u);
  g::wr16(kHitCell, 0xFFFF);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Name field: in state 1 takes the hit cell into the name and draws it.
GUEST_ROUTINE(80022A9C, 80022BE4) {
  gx::frame fr(40, 32);
  g::pc(0x80022AA0u);
  g::charge(4);
  if (g::rds16(kState) == 1) {
    const s32 c = g::rds16(kHitCell), n = g::rds16(kCount);
    g::charge(6);
    if (c == s32(kDeleteCell)) {
      if (n > 0) {
        g::wr16(kCount, u16(n - 1));
        g::wr8(kOwnName + u32(n - 1), kBlankCode);
        g::charge(4);
      }
    } else if (c == -1) {
    } else if (c == s32(kEndCell)) {
      g::wr16(kState, 2);
    } else if (n < 3) {
      g::wr8(kOwnName + u32(n), u8(c));
      g::wr16(kCount, u16(n + 1));
      g::charge(4);
    }
    for (u32 i = 0; i < 3; ++i) {
      g::pc(0x80022B54u);
      const u32 code = g::rd8(kOwnName + i);
      const s32 col = 9 + 2 * s32(i);
      g::charge(4);
      if (code < 30) {
        if (!tiles(0x80022B80u, col, 19, rankings::kNameGlyphs + 4u * code, 2, 2)) return;
      } else {
        if (!fill(0x80022BA8u, col, 19, kBlank, 2, 2)) return;
      }
      g::loop(3);
    }
  }
  g::pc(0x80022BD0u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Prompt box: blinks in state 1 (32 frames on, 32 off), gone from state 2.
GUEST_ROUTINE(80022BE8, 80022CF8) {
  // The split of the 69 words is an estimate: the frame's sp move 1, the
  // first test 4, the blink's test 3, the box's side 34 (its edges 14, the
  // column count's start 3, a pass of 10, the panel 5, the jump past the
  // fill 2), the fill 7, the release's test 4, the fill and release 11, the
  // return 5.
  gx::frame fr(40, 32);
  g::pc(0x80022BECu);
  const u32 rec = g::r(g::A0);
  g::charge(1 + 4);
  if (g::rds16(kState) == 1) {
    g::charge(3);
    if (g::rd16(kFrames) & 0x20u) {
      if (!tiles(0x80022C1Cu, 5, 24, 0x4351, 2, 4)) return;
      if (!tiles(0x80022C3Cu, 30, 24, 0x435D, 2, 4)) return;
      g::charge(3);
      for (s32 col = 29; col >= 7; --col) {
        if (!tiles(0x80022C64u, col, 24, 0x4359, 1, 4)) return;
        gx::pass_end(col > 7, 3, 10);
      }
      if (!gx::call_args(kPanelDraw, 0x80022C84u, 3, 7, 25, 12)) return;
      g::charge(2);  // the jump past the fill
      gx::skips(7);  // the fill
    } else {
      gx::skips(34);  // the box
      if (!fill(0x80022CA4u, 5, 24, kBlank, 27, 4)) return;
    }
  } else {
    gx::skips(3 + 34 + 7);  // the blink's test, the box and the fill
  }
  g::pc(0x80022CACu);
  g::charge(4);
  if (g::rds16(kState) >= 2) {
    if (!fill(0x80022CC8u, 5, 24, kBlank, 27, 4)) return;
    release(rec);
  } else {
    gx::skips(11);  // the fill and the release
  }
  g::pc(0x80022CE4u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Entry timer: 1259 frames from the start of state 1, shown in seconds; at
// time-out the entry closes. Gone from state 2.
GUEST_ROUTINE(80022CFC, 80022E50) {
  gx::frame fr(40, 32);
  g::pc(0x80022D00u);
  const u32 rec = g::r(g::A0);
  g::charge(4);
  if (g::rds16(kState) == 1) {
    g::charge(3);
    if (g::rds16(rec + NAME_SET_UP) == 0) {
      g::wr16(kTimeLeft, 1259);
      g::wr16(rec + NAME_SET_UP, 1);
      g::charge(3);
    }
    if (!paused()) {
      const u16 t = u16(g::rd16(kTimeLeft) - 1u);
      g::wr16(kTimeLeft, t);
      g::charge(4);
      if (s16(t) < 0) g::wr16(kState, 2);
    }
    g::pc(0x80022D78u);
    // Seconds by a divide by 60, their tens and units by one divide by 10.
    const s32 s = g::rds16(kTimeLeft) / 60;
    gx::host_divides(2);
    g::charge(10 + 2 * 35);
    if (!tiles(0x80022DB0u, 32, 24, rankings::kTimeDigits + u32(12 * (s / 10)), 3, 4)) return;
    if (!tiles(0x80022DF0u, 35, 24, rankings::kTimeDigits + u32(12 * (s % 10)), 3, 4)) return;
  }
  g::pc(0x80022DF8u);
  g::charge(3);
  if (g::rds16(kState) >= 2) {
    if (!fill(0x80022E18u, 32, 24, kBlank, 6, 4)) return;
    release(rec);
  }
  g::pc(0x80022E3Cu);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Ranking panel: place, ordinal and key drawn once; the view rotation and
// two rotating models every frame.
GUEST_ROUTINE(80022E54, 800230BC) {
  gx::frame fr(48, 40);
  g::pc(0x80022E58u);
  const u32 rec = g::r(g::A0);
  g::charge(4);
  if (g::rds16(rec + NAME_SET_UP) == 0) {
    g::wr16(rec + NAME_SET_UP, 1);
    g::wr16(rec + NAME_CODE, 0x4000);
    g::charge(4);
    if (!tiles(0x80022E90u, 10, 1, 0x41DF, 20, 3)) return;
    if (!tiles(0x80022EB0u, 1, 21, 0x42E3, 30, 1)) return;
    if (!tiles(0x80022ED0u, 31, 18, 0x4301, 2, 4)) return;
    g::pc(0x80022ED8u);
    const s32 p = g::rds32(kPlace);
    const s32 tens = p / 10;
    gx::host_divides(1);
    g::charge(10 + 35);
    if (tens > 0) {
      if (!tiles(0x80022F10u, 1, 18, rankings::kPlaceDigits + u32(6 * tens), 2, 3)) return;
    }
    g::pc(0x80022F18u);
    const s32 p2 = g::rds32(kPlace);
    gx::host_divides(1);  // the units of the place read again: a divide of its own
    g::charge(8 + 35);
    if (!tiles(0x80022F4Cu, 3, 18, rankings::kPlaceDigits + u32(6 * (p2 - 10 * (p2 / 10))), 2, 3)) return;
    g::pc(0x80022F54u);
    const s32 p3 = g::rds32(kPlace);
    g::charge(6);
    const u32 ending = p3 < 4 ? rankings::kPlaceEndings + u32(4 * p3) : rankings::kPlaceEndingN;
    if (!tiles(0x80022F88u, 5, 19, ending, 2, 2)) return;
    g::pc(0x80022F90u);
    if (!number(0x80022FD4u, 29, 18, g::rds32(kKey))) return;
  }
  g::pc(0x80023000u);
  g::wr32(fr.sp() + 16, 4);
  g::wr32(fr.sp() + 20, 512);
  g::charge(4);
  if (!gx::call4(kLightSetup, 0x80023020u, 0x1800, u32(s32(g::rds16(rec + NAME_CODE))), 0, 0)) return;
  g::pc(0x80023028u);
  if (!paused()) {
    g::wr16(rec + NAME_CODE, u16(g::rd16(rec + NAME_CODE) + 128u));
    g::charge(3);
  }
  if (!plain_model(0x80023070u, 3486, 0, 0, u32(-4096))) return;
  if (!plain_model(0x8002309Cu, 3010, 0, 704, 0x00FF8400u)) return;
  g::pc(0x800230A4u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Waiting message of linked play: blinks with a period of 32 frames in state 3.
GUEST_ROUTINE(80023AC4, 80023B48) {
  gx::frame fr(40, 32);
  g::pc(0x80023AC8u);
  const u32 rec = g::r(g::A0);
  g::charge(4);
  if (g::rds16(kState) == 3) {
    if (!paused()) {
      g::wr16(rec + NAME_SET_UP, u16(g::rd16(rec + NAME_SET_UP) + 1u));
      g::charge(3);
    }
    g::charge(3);
    if (g::rd16(rec + NAME_SET_UP) & 0x10u) {
      if (!tiles(0x80023B10u, 11, 24, 0x445C, 18, 4)) return;
    } else {
      if (!fill(0x80023B30u, 11, 24, kBlank, 18, 4)) return;
    }
  }
  g::pc(0x80023B38u);
  g::charge(3);
  fr.pop();
  g::ret();
}
