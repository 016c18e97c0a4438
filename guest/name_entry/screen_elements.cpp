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
// seven, no leading zeros, 0 as one digit. A pass: four words of the stop
// test, twelve of the digit, the call, four of its end.
constexpr int kNumberPass = 4 + 12 + 7 + 4;
bool number(u32 site, s32 x, s32 row, s32 v) {
  for (s32 count = 0; count < 7; ++count, x -= 2) {
    // The stop test opens the pass: the pass that stops runs its two
    // branches and their delay slots (an estimate, four words) and leaves.
    if (v == 0 && count > 0) {
      g::charge(4);
      gx::skips(kNumberPass - 4);  // the digit
      gx::pass_end(false, 0, kNumberPass);
      break;
    }
    // The digit and the value left: one divide by 10.
    const s32 d = v - 10 * (v / 10);
    v /= 10;
    gx::host_divides(1);
    g::charge(4 + 12 + 35);
    if (!tiles(site, x, row, rankings::kNumberDigits + u32(6 * d), 2, 3)) return false;
    gx::pass_end(count + 1 < 7, 4, kNumberPass);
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
  // The split of the 21 words between the steps is an estimate: the calls'
  // pairs at 0x80023B64 and 0x80023B7C leave 6 words before the first, 4
  // between them and 7 after, the return's pair among them.
  g::charge(5);
  if (!gx::call_args(kAimStep, 0x80023B64u, 1, g::rds16(kState) == 1 ? 1u : 0u)) return;
  g::wr16(kTrigger, u16(g::r(g::V0)));
  g::charge(4);
  if (g::rds16(kTrigger) > 0) {
    if (!g::call(kViewVoice, 0x80023B7Cu)) return;
  } else {
    gx::skips(2);  // the shot sound's call
  }
  g::wr16(kHitCell, 0xFFFF);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Name field: in state 1 takes the hit cell into the name and draws it.
// The split of the 83 words between the steps is an estimate (only the
// range is given), with no word left over: the frame 6 (sp, ra and the four
// registers the places' loop keeps), the record's move and the state's test
// 5, four of the loads; three of each key's test, the delete's ten (its
// count's test 2, its stores and its jump 8), the end's four, the
// character's nine (its count's test 3 and stores 6); two before the
// places; in a place's pass four of its code and column, three of its test,
// eleven of the glyph (its entry 2, its five moves and pair, the jump past
// the blank 2), seven of the blank (its five moves and pair), four of its
// end; the reloads 3 and the return 2. The places and the calls' sites stand
// where that layout puts them.
constexpr gx::step kFieldSteps[] = {
    {.name = "frame", .fixed = 6},  // sp, ra, s0-s3
    {.name = "state_test", .words = 5},  {.name = "loads", .words = 4},
    {.name = "delete_key", .words = 3},  {.name = "delete_count", .words = 2},
    {.name = "delete", .words = 8},      {.name = "cancel_key", .words = 3},
    {.name = "end_key", .words = 3},     {.name = "end", .words = 4},
    {.name = "char_count", .words = 3},  {.name = "char", .words = 6},
    {.name = "places", .words = 2},      {.name = "code", .words = 4},
    {.name = "code_test", .words = 3},   {.name = "glyph", .words = 2},
    {.name = "glyph_moves", .words = 5}, {.name = "glyph_call", .fixed = 2},
    {.name = "glyph_jump", .words = 2},  {.name = "blank", .words = 5},  // its five moves
    {.name = "blank_call", .fixed = 2},  {.name = "place_end", .words = 4},
    {.name = "reloads", .words = 3},     {.name = "return", .fixed = 2},
};
constexpr gx::layout kField = gx::lay_out({.first = 0x80022A9Cu, .last = 0x80022BE4u}, kFieldSteps);

GUEST_ROUTINE(80022A9C, 80022BE4) {
  constexpr gx::laid<kField> lay;
  constexpr int kPass = lay.steps("code", "place_end");
  gx::frame fr(40, 32);
  lay.run("frame");
  lay.run("state_test");
  if (g::rds16(kState) != 1) {
    lay.skip("loads", "place_end");  // the hit cell and the name
  } else {
    const s32 c = g::rds16(kHitCell), n = g::rds16(kCount);
    lay.run("loads");
    lay.run("delete_key");
    if (c == s32(kDeleteCell)) {
      lay.skip("cancel_key", "char");  // the other keys
      lay.run("delete_count");
      if (n > 0) {
        g::wr16(kCount, u16(n - 1));
        g::wr8(kOwnName + u32(n - 1), kBlankCode);
        lay.run("delete");
      } else {
        lay.skip("delete");  // the delete's stores and jump
      }
    } else {
      lay.skip("delete_count", "delete");  // the delete
      lay.run("cancel_key");
      if (c == -1) {
        lay.skip("end_key", "char");  // the end key and the character
      } else {
        lay.run("end_key");
        if (c == s32(kEndCell)) {
          lay.skip("char_count", "char");  // the character
          g::wr16(kState, 2);
          lay.run("end");
        } else {
          lay.skip("end");  // the end key
          lay.run("char_count");
          if (n < 3) {
            g::wr8(kOwnName + u32(n), u8(c));
            g::wr16(kCount, u16(n + 1));
            lay.run("char");
          } else {
            lay.skip("char");  // the character's stores
          }
        }
      }
    }
    lay.run("places");
    for (u32 i = 0; i < 3; ++i) {
      const u32 code = g::rd8(kOwnName + i);
      const s32 col = 9 + 2 * s32(i);
      lay.run("code");
      lay.run("code_test");
      if (code < 30) {
        lay.skip("blank", "blank_call");  // the blank
        lay.run("glyph");
        lay.lead("glyph_moves");
        if (!tiles(lay.at("glyph_call"), col, 19, rankings::kNameGlyphs + 4u * code, 2, 2)) return;
        lay.run("glyph_jump");
      } else {
        lay.skip("glyph", "glyph_jump");  // the glyph
        lay.lead("blank");
        if (!fill(lay.at("blank_call"), col, 19, kBlank, 2, 2)) return;
      }
      gx::pass_end(i + 1 < 3, lay.with("place_end"), kPass);
    }
  }
  lay.run("reloads");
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
  g::charge(4);
  if (g::rds16(kState) >= 2) {
    if (!fill(0x80022CC8u, 5, 24, kBlank, 27, 4)) return;
    release(rec);
  } else {
    gx::skips(11);  // the fill and the release
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Entry timer: 1259 frames from the start of state 1, shown in seconds; at
// time-out the entry closes. Gone from state 2. The split of the 86 words
// between the steps is an estimate: seven of the frame, the record's and the
// state's test; three of the first frame's test, five of its stores; four of
// the count's step, two of its sign's test and three of the closing store;
// 25 of the seconds and the digits' entries besides the two calls; four of
// the release's test, the fill's call and the release; five after.
GUEST_ROUTINE(80022CFC, 80022E50) {
  constexpr int kStart = 5, kClose = 3, kCount = 4 + 2 + kClose, kDigits = 25 + 2 * 7,
                kRunning = 3 + kStart + 3 + kCount + kDigits, kGone = 7 + 4;
  gx::frame fr(40, 32);
  const u32 rec = g::r(g::A0);
  g::charge(7);
  if (g::rds16(kState) != 1) {
    gx::skips(kRunning);  // the running timer
  } else {
    g::charge(3);
    if (g::rds16(rec + NAME_SET_UP) == 0) {
      g::wr16(kTimeLeft, 1259);
      g::wr16(rec + NAME_SET_UP, 1);
      g::charge(kStart);
    } else {
      gx::skips(kStart);  // the first frame's stores
    }
    if (paused()) {
      gx::skips(kCount);  // the count's step
    } else {
      const u16 t = u16(g::rd16(kTimeLeft) - 1u);
      g::wr16(kTimeLeft, t);
      g::charge(4 + 2);
      if (s16(t) < 0) {
        g::wr16(kState, 2);
        g::charge(kClose);
      } else {
        gx::skips(kClose);  // the closing store
      }
    }
    // Seconds by a divide by 60, their tens and units by one divide by 10.
    const s32 s = g::rds16(kTimeLeft) / 60;
    gx::host_divides(2);
    g::charge(25 + 2 * 35);
    if (!tiles(0x80022DD4u, 32, 24, rankings::kTimeDigits + u32(12 * (s / 10)), 3, 4)) return;
    if (!tiles(0x80022DF0u, 35, 24, rankings::kTimeDigits + u32(12 * (s % 10)), 3, 4)) return;
  }
  g::charge(4);
  if (g::rds16(kState) >= 2) {
    if (!fill(0x80022E1Cu, 32, 24, kBlank, 6, 4)) return;
    release(rec);
  } else {
    gx::skips(kGone);  // the fill and the release
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Ranking panel: place, ordinal and key drawn once; the view rotation and
// two rotating models every frame. The split of the 155 words between the
// steps is an estimate: six of the frame, the record's and the first run's
// test; four of the first run's stores; six of the place's tens, four of the
// tens digit's entry, ten of the units, six of the ending's test, four
// or one of its entry on each side, six before the key; four of the stack
// words before the rotation's call, three of the pause's test, three of the
// turn; the two models; five after.
GUEST_ROUTINE(80022E54, 800230BC) {
  constexpr int kTens = 4 + 7, kEndingLow = 4, kEndingHigh = 1,
                kFirst = 4 + 3 * 7 + 6 + kTens + 10 + 7 + 6 + kEndingLow + kEndingHigh + 7 + 6 + kNumberPass;
  gx::frame fr(48, 40);
  const u32 rec = g::r(g::A0);
  g::charge(6);
  if (g::rds16(rec + NAME_SET_UP) != 0) {
    gx::skips(kFirst);  // the first run's drawing
  } else {
    g::wr16(rec + NAME_SET_UP, 1);
    g::wr16(rec + NAME_CODE, 0x4000);
    g::charge(4);
    if (!tiles(0x80022E90u, 10, 1, 0x41DF, 20, 3)) return;
    if (!tiles(0x80022EACu, 1, 21, 0x42E3, 30, 1)) return;
    if (!tiles(0x80022EC8u, 31, 18, 0x4301, 2, 4)) return;
    const s32 p = g::rds32(kPlace);
    const s32 tens = p / 10;
    gx::host_divides(1);
    g::charge(6 + 35);
    if (tens > 0) {
      g::charge(kTens - 7);
      if (!tiles(0x80022F0Cu, 1, 18, rankings::kPlaceDigits + u32(6 * tens), 2, 3)) return;
    } else {
      gx::skips(kTens);  // the tens digit
    }
    const s32 p2 = g::rds32(kPlace);
    gx::host_divides(1);  // the units of the place read again: a divide of its own
    g::charge(10 + 35);
    if (!tiles(0x80022F50u, 3, 18, rankings::kPlaceDigits + u32(6 * (p2 - 10 * (p2 / 10))), 2, 3)) return;
    const s32 p3 = g::rds32(kPlace);
    g::charge(6);
    u32 ending;
    if (p3 < 4) {
      ending = rankings::kPlaceEndings + u32(4 * p3);
      g::charge(kEndingLow);
      gx::skips(kEndingHigh);  // the shared ending's entry
    } else {
      ending = rankings::kPlaceEndingN;
      g::charge(kEndingHigh);
      gx::skips(kEndingLow);  // the place's own ending
    }
    if (!tiles(0x80022F94u, 5, 19, ending, 2, 2)) return;
    g::charge(6);
    if (!number(0x80023008u, 29, 18, g::rds32(kKey))) return;
  }
  g::wr32(fr.sp() + 16, 4);
  g::wr32(fr.sp() + 20, 512);
  g::charge(4);
  if (!gx::call4(kLightSetup, 0x80022E8Cu, 0x1800, u32(s32(g::rds16(rec + NAME_CODE))), 0, 0)) return;
  if (paused()) {
    gx::skips(3);  // the turn
  } else {
    g::wr16(rec + NAME_CODE, u16(g::rd16(rec + NAME_CODE) + 128u));
    g::charge(3);
  }
  if (!plain_model(0x80022EC8u, 3486, 0, 0, u32(-4096))) return;
  if (!plain_model(0x80022EECu, 3010, 0, 704, 0x00FF8400u)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// Waiting message of linked play: blinks with a period of 32 frames in state 3.
// The split between the steps is an estimate: four words of the frame and
// the state's test, three of the pause's, three of the count, three of the
// bit's test, the message's call and its jump past the fill, the fill's call,
// three after them.
GUEST_ROUTINE(80023AC4, 80023B48) {
  constexpr int kDraw = 7, kShown = 3 + kDraw + 2 + kDraw;
  gx::frame fr(40, 32);
  g::pc(0x80023AC8u);
  const u32 rec = g::r(g::A0);
  g::charge(4);
  if (g::rds16(kState) != 3) {
    gx::skips(3 + 3 + kShown);  // the count and the message
  } else {
    if (paused()) {
      gx::skips(3);  // the count
    } else {
      g::wr16(rec + NAME_SET_UP, u16(g::rd16(rec + NAME_SET_UP) + 1u));
      g::charge(3);
    }
    g::charge(3);
    if (g::rd16(rec + NAME_SET_UP) & 0x10u) {
      gx::skips(kDraw);  // the fill
      if (!tiles(0x80023B10u, 11, 24, 0x445C, 18, 4)) return;
      g::charge(2);
    } else {
      gx::skips(kDraw + 2);  // the message and its jump
      if (!fill(0x80023B30u, 11, 24, kBlank, 18, 4)) return;
    }
  }
  g::pc(0x80023B38u);
  g::charge(3);
  fr.pop();
  g::ret();
}
