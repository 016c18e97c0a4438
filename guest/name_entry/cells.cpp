// The character grid of the name entry: cells and the delete key take shots
// and wobble and fade on the board; the end key blinks and closes the entry
// after its countdown; the cursor glides under the next character slot.
#include "guest/name_entry/name_entry.h"

using namespace name_entry;

namespace {

enum class key { cell, erase };

// One frame of a cell or of the delete key (a0 = its record).
void grid_cell(key kind, u32 base) {
  gx::frame fr(24, 16);
  g::pc(base + 4u);
  const u32 rec = g::r(g::A0);
  const s32 w116 = g::rds32(rec + PART_OFFSET), w120 = g::rds32(rec + PART_OFFSET + 4);
  bool hit = false;
  s32 sx = 0, sy = 0;
  g::charge(6);
  if (g::rds16(kTrigger) == 1) {
    sx = g::rds16(kShotX);
    sy = g::rds16(kShotY);
    const s32 dx = sx - (w116 + 320), dy = (240 - w120) - sy;
    g::charge(12);
    if (u32(dx + 32) < 64u && u32(dy + 24) < 48u) {
      g::wr16(kTrigger, 0);
      hit = true;
      g::charge(2);
    }
  }
  g::pc(base + 0x60u);
  const s32 n = g::rds16(kCount);
  g::charge(4);
  if (hit && (kind == key::cell ? n < 3 : n > 0)) {
    g::wr16(kHitCell, kind == key::cell ? g::rd16(rec + NAME_CODE) : u16(kDeleteCell));
    g::wr32(rec + NAME_AXIS, u32(sy - (240 - w120)));
    g::wr32(rec + NAME_AXIS + 4, u32(sx - (w116 + 320)));
    g::wr32(rec + NAME_AXIS + 8, 0);
    g::wr16(rec + NAME_WOBBLE, 0);
    g::wr16(rec + NAME_WOBBLE_SPEED, 0x2180);
    g::charge(16);
    if (g::rd32(rec + NAME_AXIS) == 0 && g::rd32(rec + NAME_AXIS + 4) == 0) g::wr32(rec + NAME_AXIS + 4, 1);
  }
  g::pc(base + 0xF0u);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    const u16 angle = u16(g::rd16(rec + NAME_WOBBLE) + g::rd16(rec + NAME_WOBBLE_SPEED));
    g::wr16(rec + NAME_WOBBLE, angle);
    const s32 pa = s32(s16(angle)) / 128;
    const u16 speed = g::rd16(rec + NAME_WOBBLE_SPEED);
    const s32 pv = s32(s16(speed)) / 20;
    g::wr16(rec + NAME_WOBBLE_SPEED, u16(u32(speed) - u32(pv + pa)));
    const s32 count = g::rds16(kCount);
    const bool full = kind == key::cell ? count != 3 : count != 0;
    const s32 d = (full ? 0x4000 : 0) - g::rds16(rec + NAME_FADE);
    g::wr16(rec + NAME_FADE, u16(g::rd16(rec + NAME_FADE) + u16(d / 8)));
    // The speed's division by 20 a divide; those by 128 and 8 shifts.
    gx::host_divides(1);
    g::charge(40 + 35);
  }
  if (!gx::call_args(kAttached, base + 0x180u, 1, rec)) return;
  g::pc(base + 0x188u);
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
GUEST_ROUTINE(800223CC, 80022564) { grid_cell(key::cell, 0x800223CCu); }

// Delete key, cell 31.
GUEST_ROUTINE(80022568, 800226F4) { grid_cell(key::erase, 0x80022568u); }

// End key: takes the end shot in state 1 and blinks while three characters
// stand; in state 2 it flashes through its 60-frame countdown and then moves
// the state on (3 with two names, 4 with one).
GUEST_ROUTINE(800226F8, 80022928) {
  gx::frame fr(48, 40);
  g::pc(0x800226FCu);
  const u32 rec = g::r(g::A0);
  g::charge(4);
  if (g::rds16(rec + NAME_SET_UP) == 0) {
    first_run(rec, 248, -72, -32768);
    g::wr16(rec + NAME_CODE, 60);
    g::wr16(rec + NAME_BLINK, 0);
    g::charge(4);
  }
  g::pc(0x80022760u);
  const s32 state = g::rds16(kState);
  g::charge(3);
  if (state == 1) {
    g::charge(3);
    if (g::rds16(kTrigger) == 1 && u32(u32(g::rd16(kShotX)) - 528u) < 80u && u32(u32(g::rd16(kShotY)) - 280u) < 64u) {
      g::wr16(kTrigger, 0);
      g::wr16(kHitCell, kEndCell);
      g::charge(10);
    }
    g::pc(0x800227E0u);
    g::charge(4);
    if (g::rds16(kCount) != 3) {
      g::wr16(rec + NAME_BLINK, 0);
    } else if (g::rds16(kPause) == 0) {
      g::wr16(rec + NAME_BLINK, u16((g::rd16(rec + NAME_BLINK) - 1u) & 15u));
      g::charge(4);
    }
    const u32 param = u32(s32(s16(u16(0x3C00u + (u32(g::rd16(rec + NAME_BLINK)) << 8)))));
    if (!draw_placed(0x80022850u, rec, kEndModel, param)) return;
  } else if (state == 2) {
    g::pc(0x80022860u);
    g::charge(4);
    if (g::rd16(kFrames) & 2u) {
      if (!draw_placed(0x800228B0u, rec, kEndModel, 0x3D00)) return;
    }
    g::pc(0x800228B8u);
    g::charge(3);
    if (g::rds16(kPause) == 0) {
      const u16 left = u16(g::rd16(rec + NAME_CODE) - 1u);
      g::wr16(rec + NAME_CODE, left);
      g::charge(6);
      if (s16(left) <= 0) g::wr16(kState, g::rds16(kTableFlag) != 0 ? 3 : 4);
    }
  }
  g::pc(0x80022914u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Cursor under the next character slot (state 1 only).
GUEST_ROUTINE(8002292C, 80022A98) {
  gx::frame fr(48, 40);
  g::pc(0x80022930u);
  const u32 rec = g::r(g::A0);
  g::charge(4);
  if (g::rds16(rec + NAME_SET_UP) == 0) first_run(rec, -160, -80, -36864);
  g::pc(0x80022970u);
  g::charge(3);
  if (g::rds16(kState) == 1) {
    const s32 count = g::rds16(kCount);
    const s32 d = (count << 5) - (g::rds32(rec + PART_OFFSET) + 160);
    g::charge(8);
    if (g::rds16(kPause) == 0 && d != 0) {
      const s32 w = g::rds32(rec + PART_OFFSET);
      g::wr32(rec + PART_OFFSET, u32(u32(d + 3) < 7u ? w + (d > 0 ? 1 : -1) : w + d / 4));
      g::charge(10);
    }
    g::pc(0x80022A1Cu);
    g::charge(6);
    if (g::rds16(kCount) < 3 && ((g::rd16(kFrames) & 16u) || d != 0)) {
      if (!draw_placed(0x80022A80u, rec, kCursorModel, 0x4000)) return;
    }
  }
  g::pc(0x80022A88u);
  g::charge(3);
  fr.pop();
  g::ret();
}
