// The mover of a free-flying viewpoint record (position and three 16-bit
// angles): one step per call from the held buttons, with a step length and
// an angle step from a four-entry speed table; bit 0x04 works as a shift
// button. The position moves along the forward direction of the Q14 sine
// table.
#include "guest/view_tools/view_tools.h"

using namespace view_tools;

namespace {

s32 sine(u32 angle) { return g::rds16(kSineTable + 2u * (angle & 0xFFFFu)); }
s32 cosine(u32 angle) { return sine(angle + 0x4000u); }

// A product divided by 0x4000, truncating toward zero: 6 words (the
// rounding's add 1 of them, left out for a product not below 0).
s32 q14(s32 a, s32 b) {
  s32 p = s32(u32(a) * u32(b));
  gx::host_multiplies(1);
  g::charge(8);  // the multiply counted 4
  if (p < 0) {
    p += 0x3FFF;
    g::charge(1);
  } else {
    gx::skips(1);  // the rounding's add
  }
  return p >> 14;
}
constexpr int kQ14 = 6;

// A button's side: charged where the buttons ask for it, declared where not.
bool pressed(bool on, int words) {
  if (!on) gx::skips(words);  // the button's side
  return on;
}

void add_half(u32 at, u32 v) {
  g::wr16(at, u16(g::rd16(at) + v));
  g::charge(4);
}
void add_word(u32 at, u32 v) {
  g::wr32(at, g::rd32(at) + v);
  g::charge(3);
}

}  // namespace

// a0 = viewpoint record, a1 = buttons, a2 = speed index. The split of the
// 152 words is an estimate, the steps holding the 11 words that none of
// them names: the speed's entry 10, each turn's test 3 and add 4, the
// forward direction 20 (the sines and the height's test 8, the two
// products), its heading's side 18 (the loads 6, the two products), each
// move's test 4 and its adds 3 each, the return 2.
GUEST_ROUTINE(80029A80, 80029CDC) {
  constexpr int kSpeed = 10, kMoveTest = 4;
  static_assert(kSpeed + 6 * (3 + 4) + 8 + 2 * kQ14 + 6 + 2 * kQ14 + 6 * kMoveTest + 12 * 3 + 2 ==
                gx::words(0x80029A80u, 0x80029CDCu));
  const u32 rec = g::r(g::A0), b = g::r(g::A1);
  g::pc(0x80029A80u);
  const u32 entry = kSpeedTable + 12u * (g::r(g::A2) & 3u);
  const s32 step_len = g::rds32(entry + 4);
  const u32 step = g::rd16(entry + 8);
  g::charge(kSpeed);

  // Angles P (+12), H (+14) and R (+16).
  struct turn {
    u32 mask, want, field;
    bool up;
  };
  const turn turns[6] = {{0x84, 0x80, 12, true},  {0x44, 0x40, 12, false}, {0x24, 0x20, 14, true},
                         {0x14, 0x10, 14, false}, {0x06, 0x06, 16, true},  {0x05, 0x05, 16, false}};
  for (const turn& t : turns) {
    g::charge(3);
    if (pressed((b & t.mask) == t.want, 4)) add_half(rec + t.field, t.up ? step : 0u - step);
  }

  // The forward direction from the angles as they are now.
  const u32 p = g::rd16(rec + 12);
  const s32 dy = q14(sine(p), step_len);
  const s32 h = q14(cosine(p), step_len);
  s32 dx = 0, dz = 0;
  g::charge(8);
  if (h != 0) {
    const u32 hd = g::rd16(rec + 14);
    dx = q14(sine(hd), h);
    dz = q14(cosine(hd), h);
    g::charge(6);
  } else {
    gx::skips(6 + 2 * kQ14);  // the heading's side
  }

  g::charge(kMoveTest);
  if (pressed((b & 0x404) == 0x400, 3 * 3)) {
    add_word(rec + 0, 0u - u32(dx));
    add_word(rec + 4, u32(dy));
    add_word(rec + 8, 0u - u32(dz));
  }
  g::charge(kMoveTest);
  if (pressed((b & 0x804) == 0x800, 3 * 3)) {
    add_word(rec + 0, u32(dx));
    add_word(rec + 4, 0u - u32(dy));
    add_word(rec + 8, u32(dz));
  }
  g::charge(kMoveTest);
  if (pressed((b & 0x06) == 0x02, 2 * 3)) {
    add_word(rec + 0, 0u - u32(dz));
    add_word(rec + 8, u32(dx));
  }
  g::charge(kMoveTest);
  if (pressed((b & 0x05) == 0x01, 2 * 3)) {
    add_word(rec + 0, u32(dz));
    add_word(rec + 8, 0u - u32(dx));
  }
  g::charge(kMoveTest);
  if (pressed((b & 0x84) == 0x84, 3)) add_word(rec + 4, u32(step_len));
  g::charge(kMoveTest);
  if (pressed((b & 0x44) == 0x44, 3)) add_word(rec + 4, 0u - u32(step_len));
  g::ret();
}
