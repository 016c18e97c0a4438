// The character grid of the name entry: cells and the delete key take shots
// and wobble and fade on the board; the end key blinks and closes the entry
// after its countdown; the cursor glides under the next character slot.
#include "guest/name_entry/name_entry.h"

using namespace name_entry;

namespace {

enum class key { cell, erase };

// One frame of a cell or of the delete key (a0 = its record). The split of
// the words between the steps is an estimate: seven of the frame, the loads
// and the trigger's test; six of the shot's offsets, four of each bound's
// test, two of the hit's stores; two of the hit's test and three (the delete
// key two) of the count's; sixteen (the delete key fifteen) of the shot's
// stores, three of each axis word's test and two of its fix; three of the
// pause's test, 40 (the delete key 39) of the wobble and the fade; the draw's
// move and pair, five after.
void grid_cell(key kind, u32 last) {
  const bool cell = kind == key::cell;
  const int kCountTest = cell ? 3 : 2, kTake = cell ? 16 : 15, kAnimation = cell ? 40 : 39;
  constexpr int kFix = 3 + 3 + 2;
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  const s32 w116 = g::rds32(rec + PART_OFFSET), w120 = g::rds32(rec + PART_OFFSET + 4);
  bool hit = false;
  s32 sx = 0, sy = 0;
  g::charge(7);
  if (g::rds16(kTrigger) != 1) {
    gx::skips(6 + 4 + 4 + 2);  // the hit test
  } else {
    sx = g::rds16(kShotX);
    sy = g::rds16(kShotY);
    const s32 dx = sx - (w116 + 320), dy = (240 - w120) - sy;
    g::charge(6 + 4);
    if (u32(dx + 32) >= 64u) {
      gx::skips(4 + 2);  // the second bound and the hit
    } else {
      g::charge(4);
      if (u32(dy + 24) >= 48u) {
        gx::skips(2);  // the hit
      } else {
        g::wr16(kTrigger, 0);
        hit = true;
        g::charge(2);
      }
    }
  }
  const s32 n = g::rds16(kCount);
  g::charge(2);
  bool take = false;
  if (!hit) {
    gx::skips(kCountTest + kTake + kFix);  // the count's test and the shot's stores
  } else {
    g::charge(kCountTest);
    take = cell ? n < 3 : n > 0;
    if (!take) gx::skips(kTake + kFix);  // the shot's stores
  }
  if (take) {
    g::wr16(kHitCell, cell ? g::rd16(rec + NAME_CODE) : u16(kDeleteCell));
    g::wr32(rec + NAME_AXIS, u32(sy - (240 - w120)));
    g::wr32(rec + NAME_AXIS + 4, u32(sx - (w116 + 320)));
    g::wr32(rec + NAME_AXIS + 8, 0);
    g::wr16(rec + NAME_WOBBLE, 0);
    g::wr16(rec + NAME_WOBBLE_SPEED, 0x2180);
    g::charge(kTake + 3);
    if (g::rd32(rec + NAME_AXIS) != 0) {
      gx::skips(3 + 2);  // the second word's test and the fix
    } else {
      g::charge(3);
      if (g::rd32(rec + NAME_AXIS + 4) != 0) {
        gx::skips(2);  // the fix
      } else {
        g::wr32(rec + NAME_AXIS + 4, 1);
        g::charge(2);
      }
    }
  }
  g::charge(3);
  if (g::rds16(kPause) != 0) {
    gx::skips(kAnimation);  // the wobble and the fade
  } else {
    const u16 angle = u16(g::rd16(rec + NAME_WOBBLE) + g::rd16(rec + NAME_WOBBLE_SPEED));
    g::wr16(rec + NAME_WOBBLE, angle);
    const s32 pa = s32(s16(angle)) / 128;
    const u16 speed = g::rd16(rec + NAME_WOBBLE_SPEED);
    const s32 pv = s32(s16(speed)) / 20;
    g::wr16(rec + NAME_WOBBLE_SPEED, u16(u32(speed) - u32(pv + pa)));
    const s32 count = g::rds16(kCount);
    const bool full = cell ? count != 3 : count != 0;
    const s32 d = (full ? 0x4000 : 0) - g::rds16(rec + NAME_FADE);
    g::wr16(rec + NAME_FADE, u16(g::rd16(rec + NAME_FADE) + u16(d / 8)));
    // The speed's division by 20 a divide; those by 128 and 8 shifts.
    gx::host_divides(1);
    g::charge(kAnimation + 35);
  }
  // The frame's close (3) follows the call up to the return; its site is an
  // estimate (the description gives none inside the range).
  if (!gx::call_args(kAttached, last - 0x18u, 1, rec)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// A screen-placed model: x = -(w116 * w124) / 773, y = -(w120 * w124) / 773, z = w124.
bool draw_placed(u32 site, u32 rec, u32 model, u32 param) {
  const u32 z = g::rd32(rec + PART_OFFSET + 8);
  const s32 x = -(s32(g::rd32(rec + PART_OFFSET) * z) / 773);
  const s32 y = -(s32(g::rd32(rec + PART_OFFSET + 4) * z) / 773);
  gx::host_multiplies(4);  // the two products and the two divisions by 773 in the multiply-high form
  g::charge(3 * 4);
  g::charge(20);
  return draw_model(site, model, u32(x), u32(y), z, u32(s32(g::rds16(rec + PART_ANGLES))),
                    u32(s32(g::rds16(rec + PART_ANGLES + 2))), u32(s32(g::rds16(rec + PART_ANGLES + 4))), param);
}

void first_run(u32 rec, s32 x, s32 y, s32 z) {
  g::wr16(rec + NAME_SET_UP, 1);
  g::wr32(rec + PART_OFFSET, u32(x));
  g::wr32(rec + PART_OFFSET + 4, u32(y));
  g::wr32(rec + PART_OFFSET + 8, u32(z));
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + PART_ANGLES + 2u * i, 0);
  g::charge(10);
}

constexpr u32 kEndModel = 3172, kCursorModel = 3173;

}  // namespace

// Character cell, codes 0-30.
GUEST_ROUTINE(800223CC, 80022564) { grid_cell(key::cell, 0x80022564u); }

// Delete key, cell 31.
GUEST_ROUTINE(80022568, 800226F4) { grid_cell(key::erase, 0x800226F4u); }

// End key: takes the end shot in state 1 and blinks while three characters
// stand; in state 2 it flashes through its 60-frame countdown and then moves
// the state on (3 with two names, 4 with one). The split of the 141 words
// between the steps is an estimate: six of the frame, the record's and the
// first run's test, fourteen of the first run; three of each state's test;
// in state 1 three of the trigger's test, four and three of the bounds',
// three of the hit's stores, four of the count's test, three of its clear and
// jump, three of the pause's test and four of the blink's step, five of the
// parameter, the draw and the jump to the end; in state 2 four of the frame
// counter's test, the draw, three of the pause's test, six of the countdown,
// three of the state's store; five after.
GUEST_ROUTINE(800226F8, 80022928) {
  constexpr int kDraw = 30, kFirst = 14, kState1 = 3 + 4 + 3 + 3 + 4 + 3 + 3 + 4 + 5 + kDraw + 2,
                kState2 = 4 + kDraw + 3 + 6 + 3;
  gx::frame fr(48, 40);
  const u32 rec = g::r(g::A0);
  g::charge(6);
  if (g::rds16(rec + NAME_SET_UP) == 0) {
    first_run(rec, 248, -72, -32768);
    g::wr16(rec + NAME_CODE, 60);
    g::wr16(rec + NAME_BLINK, 0);
    g::charge(kFirst - 10);
  } else {
    gx::skips(kFirst);  // the first run
  }
  const s32 state = g::rds16(kState);
  g::charge(3);
  if (state == 1) {
    gx::skips(3 + kState2);  // state 2's test and steps
    g::charge(3);
    if (g::rds16(kTrigger) != 1) {
      gx::skips(4 + 3 + 3);  // the bounds and the hit
    } else {
      g::charge(4);
      if (u32(u32(g::rd16(kShotX)) - 528u) >= 80u) {
        gx::skips(3 + 3);  // the second bound and the hit
      } else {
        g::charge(3);
        if (u32(u32(g::rd16(kShotY)) - 280u) >= 64u) {
          gx::skips(3);  // the hit
        } else {
          g::wr16(kTrigger, 0);
          g::wr16(kHitCell, kEndCell);
          g::charge(3);
        }
      }
    }
    g::charge(4);
    if (g::rds16(kCount) != 3) {
      g::wr16(rec + NAME_BLINK, 0);
      g::charge(3);
      gx::skips(3 + 4);  // the pause's test and the blink's step
    } else {
      gx::skips(3);  // the clear
      g::charge(3);
      if (g::rds16(kPause) == 0) {
        g::wr16(rec + NAME_BLINK, u16((g::rd16(rec + NAME_BLINK) - 1u) & 15u));
        g::charge(4);
      } else {
        gx::skips(4);  // the blink's step
      }
    }
    const u32 param = u32(s32(s16(u16(0x3C00u + (u32(g::rd16(rec + NAME_BLINK)) << 8)))));
    g::charge(5);
    if (!draw_placed(0x80022850u, rec, kEndModel, param)) return;
    g::charge(2);
  } else {
    gx::skips(kState1);  // state 1's steps
    g::charge(3);
    if (state != 2) {
      gx::skips(kState2);  // state 2's steps
    } else {
      g::charge(4);
      if (g::rd16(kFrames) & 2u) {
        if (!draw_placed(0x800228B0u, rec, kEndModel, 0x3D00)) return;
      } else {
        gx::skips(kDraw);  // the draw
      }
      g::charge(3);
      if (g::rds16(kPause) != 0) {
        gx::skips(6 + 3);  // the countdown and the state's store
      } else {
        const u16 left = u16(g::rd16(rec + NAME_CODE) - 1u);
        g::wr16(rec + NAME_CODE, left);
        g::charge(6);
        if (s16(left) <= 0) {
          g::wr16(kState, g::rds16(kTableFlag) != 0 ? 3 : 4);
          g::charge(3);
        } else {
          gx::skips(3);  // the state's store
        }
      }
    }
  }
  g::charge(3);
  fr.pop();
  g::ret();
}

// Cursor under the next character slot (state 1 only). The split of the
// 92 words between the steps is an estimate: six of the frame, the record's
// and the first run's test, ten of the first run; three of the state's test;
// seven of the distance; three of the pause's test, two of the distance's,
// four of the near test, five of the step by one and its jump, six of the
// step by a quarter; four of the count's test, four of the frame counter's,
// two of the distance's; one of the parameter and the draw; five after.
GUEST_ROUTINE(8002292C, 80022A98) {
  constexpr int kFirst = 10, kByOne = 5, kByQuarter = 6, kMove = 2 + 4 + kByOne + kByQuarter, kDraw = 1 + 30,
                kState1 = 7 + 3 + kMove + 4 + 4 + 2 + kDraw;
  gx::frame fr(48, 40);
  const u32 rec = g::r(g::A0);
  g::charge(6);
  if (g::rds16(rec + NAME_SET_UP) == 0)
    first_run(rec, -160, -80, -36864);
  else
    gx::skips(kFirst);  // the first run
  g::charge(3);
  if (g::rds16(kState) != 1) {
    gx::skips(kState1);  // the steps of state 1
  } else {
    const s32 count = g::rds16(kCount);
    const s32 d = (count << 5) - (g::rds32(rec + PART_OFFSET) + 160);
    g::charge(7 + 3);
    if (g::rds16(kPause) != 0) {
      gx::skips(kMove);  // the move
    } else {
      g::charge(2);
      if (d == 0) {
        gx::skips(kMove - 2);  // the move's steps
      } else {
        const s32 w = g::rds32(rec + PART_OFFSET);
        g::charge(4);
        if (u32(d + 3) < 7u) {
          g::wr32(rec + PART_OFFSET, u32(w + (d > 0 ? 1 : -1)));
          g::charge(kByOne);
          gx::skips(kByQuarter);  // the step by a quarter
        } else {
          g::wr32(rec + PART_OFFSET, u32(w + d / 4));
          g::charge(kByQuarter);
          gx::skips(kByOne);  // the step by one
        }
      }
    }
    g::charge(4);
    bool shown = false;
    if (g::rds16(kCount) >= 3) {
      gx::skips(4 + 2);  // the frame counter's and the distance's tests
    } else {
      g::charge(4);
      if (g::rd16(kFrames) & 16u) {
        gx::skips(2);  // the distance's test
        shown = true;
      } else {
        g::charge(2);
        shown = d != 0;
      }
    }
    if (shown) {
      g::charge(1);
      if (!draw_placed(0x80022A80u, rec, kCursorModel, 0x4000)) return;
    } else {
      gx::skips(kDraw);  // the draw
    }
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
