// The third body of every palette test page: its picture as K3P7 direct
// quads, each a quad record copied from a template in the program's data (or
// one drawn in place), with corners from lists and the fields that show the
// palette's banks, colour modes, shades and texture bases changed between
// quads.
#include "guest/hardware_test_pages/hardware_test_pages.h"

using namespace hardware_test_pages;

namespace {

// The record on the stack and the list cursor beside it.
constexpr u32 kRecord = 16, kCursor = 88;

[[nodiscard]] bool draw(u32 site, u32 rec) { return call(kDrawQuad, site, {rec}); }
[[nodiscard]] bool corners(u32 site, u32 rec, u32 cursor) { return call(kLoadCorners, site, {rec, cursor}); }

// A drawing that sends records of the program data as they stand; straight
// from `first` to `last`: the frame and the first record's address, then one
// call every 3 words (the next address in the word after each jal pair),
// then the exit.
struct record_draws {
  u32 first, last;
};
void draw_records(const record_draws& at, std::initializer_list<u32> records) {
  gx::frame fr(24, 16);
  gx::stretch(at.first, at.first + 8);
  u32 site = at.first + 12;
  bool first_record = true;
  for (u32 rec : records) {
    if (!first_record) gx::stretch(site - 4, site - 4);
    first_record = false;
    if (!draw(site, rec)) return;
    site += 12;
  }
  fr.pop();
  gx::exit_stretch(site - 4, at.last);
  g::ret();
}

}  // namespace

// Page 0: the quads of a corner list, the first two in bank 2 with colour
// mode 0, the rest in bank 5 with mode 1.
GUEST_ROUTINE(80117AB0, 80117BA0) {
  gx::frame fr(128, 124);
  for (u32 k = 0; k < 5; ++k) fr.keep(g::S0 + int(k), 104 + 4 * k);
  const u32 rec = fr.sp() + kRecord, cursor = fr.sp() + kCursor;
  g::charge(6);
  copy_quad_template(0x802BE4F8u, rec);
  g::pc(0x80117AF8u);
  g::wr16(rec + Q_BANK, 2);
  g::wr16(rec + Q_MODE, 0);
  const u32 n = g::rd16(0x802BE64Cu);
  g::wr32(cursor, 0x802BE64Eu);
  g::charge(8);
  if (n != 0) {
    g::charge(3);
    for (u32 i = 0; i < n; ++i) {
      g::pc(0x80117B24u);
      if (i == 2) {
        g::wr16(rec + Q_BANK, 5);
        g::wr16(rec + Q_MODE, 1);
        g::charge(2);
      } else {
        gx::skips(2);  // the bank and mode stores
      }
      g::charge(3);
      if (!corners(0x80117B3Cu, rec, cursor)) return;
      g::charge(1);
      if (!draw(0x80117B48u, rec)) return;
      gx::pass_end(i + 1 < n, 2, 12);  // the count and the exit test
    }
  } else {
    gx::skips(3 + 12);  // the loop's set-up and its pass
  }
  g::pc(0x80117B60u);
  for (u32 k = 0; k < 5; ++k) fr.restore(g::S0 + int(k), 104 + 4 * k);
  g::charge(11);
  fr.pop();
  g::ret();
}

// Pages 1 and 2: 32 copies of the template quad, each 16 further right,
// with w3_high 0, 256, ... 0x1F00.
GUEST_ROUTINE(80117C24, 80117D08) {
  gx::frame fr(104, 96);
  fr.keep(g::S0, 88);
  fr.keep(g::S1, 92);
  const u32 rec = fr.sp() + kRecord;
  g::charge(4);
  copy_quad_template(0x802BE6C0u, rec);
  g::pc(0x80117C6Cu);
  g::wr16(rec + Q_W3_LOW, 0);
  g::wr16(rec + Q_W3_HIGH, 0);
  g::charge(3);
  for (u32 k = 0; k < 32; ++k) {
    g::charge(1);
    if (!draw(0x80117C80u, rec)) return;
    g::pc(0x80117C88u);
    const u32 w = u32(g::rd16(rec + Q_W3_HIGH) + 256) & 0xFFFFu;
    move_corners(rec, 16);
    const bool held = w >= 0x2000;
    g::wr16(rec + Q_W3_HIGH, u16(held ? 0x1FFFu : w));
    if (!held) gx::skips(1);  // the clamp
    gx::pass_end(k + 1 < 32, held ? 22 : 21, 25);
  }
  g::pc(0x80117CF0u);
  fr.restore(g::S1, 92);
  fr.restore(g::S0, 88);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Page 3: the template quad in colour mode 1.
GUEST_ROUTINE(80117DE8, 80117E58) {
  gx::frame fr(96, 88);
  const u32 rec = fr.sp() + kRecord;
  g::charge(2);
  copy_quad_template(0x802BE7ECu, rec);
  g::wr16(rec + Q_MODE, 1);
  g::charge(2);
  if (!draw(0x80117E44u, rec)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Page 4: the template quad at the eight corner coordinates of the data.
GUEST_ROUTINE(80117EC0, 80117F40) {
  gx::frame fr(104, 96);
  const u32 rec = fr.sp() + kRecord, cursor = fr.sp() + kCursor;
  g::charge(2);
  copy_quad_template(0x802BE7ECu, rec);
  g::wr32(cursor, 0x802BE904u);
  g::charge(4);
  if (!corners(0x80117F20u, rec, cursor)) return;
  g::charge(0);
  if (!draw(0x80117F28u, rec)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Page 5: the quads of a list whose items carry their own corner shades,
// depth exponents and palette bank. Pages 5, 6, 8 and 10 give only their
// ranges: the calls' sites are placed by the steps' estimated words.
GUEST_ROUTINE(80117F84, 801180CC) {
  gx::frame fr(120, 112);
  fr.keep(g::S0, 104);
  fr.keep(g::S1, 108);
  const u32 rec = fr.sp() + kRecord, cursor = fr.sp() + kCursor;
  g::charge(4);
  copy_quad_template(0x802BE4F8u, rec);
  const u32 n = g::rd16(0x802BE924u);
  g::wr32(cursor, 0x802BE926u);
  g::charge(4);
  if (n != 0) {
    g::charge(1);
    static constexpr u32 kFields[9] = {corner(0, C_SHADE),     corner(1, C_SHADE),     corner(2, C_SHADE),
                                       corner(3, C_SHADE),     corner(0, C_DEPTH_EXP), corner(1, C_DEPTH_EXP),
                                       corner(2, C_DEPTH_EXP), corner(3, C_DEPTH_EXP), Q_BANK};
    for (u32 i = 0; i < n; ++i) {
      g::charge(2);
      if (!corners(0x80117FFCu, rec, cursor)) return;
      const u32 p = g::rd32(cursor);
      for (u32 k = 0; k < 9; ++k) {
        g::wr32(cursor, p + 2 * (k + 1));
        g::wr16(rec + kFields[k], g::rd16(p + 2 * k));
      }
      g::charge(37);
      if (!draw(0x80118098u, rec)) return;
      gx::pass_end(i + 1 < n, 2, 45);  // the count and the exit test
    }
  } else {
    gx::skips(1 + 45);  // the loop's set-up and its pass
  }
  fr.restore(g::S1, 108);
  fr.restore(g::S0, 104);
  g::charge(8);
  fr.pop();
  g::ret();
}

// Page 6: the quads of a corner list in colour modes 0, 1, 2, ... in turn.
GUEST_ROUTINE(80118110, 801181D4) {
  gx::frame fr(120, 112);
  fr.keep(g::S0, 104);
  fr.keep(g::S1, 108);
  const u32 rec = fr.sp() + kRecord, cursor = fr.sp() + kCursor;
  g::charge(4);
  copy_quad_template(0x802BE7ECu, rec);
  g::wr16(rec + Q_MODE, 0);
  const u32 n = g::rd16(0x802BEAC8u);
  g::wr32(cursor, 0x802BEACAu);
  g::charge(6);
  if (n != 0) {
    g::charge(1);
    for (u32 i = 0; i < n; ++i) {
      g::charge(2);
      if (!corners(0x80118190u, rec, cursor)) return;
      if (!draw(0x80118198u, rec)) return;
      g::wr16(rec + Q_MODE, u16(g::rd16(rec + Q_MODE) + 1));
      gx::pass_end(i + 1 < n, 5, 11);
    }
  } else {
    gx::skips(1 + 11);  // the loop's set-up and its pass
  }
  fr.restore(g::S1, 108);
  fr.restore(g::S0, 104);
  g::charge(7);
  fr.pop();
  g::ret();
}

// Page 7: one record of the program data as it stands.
GUEST_ROUTINE(80118224, 80118248) { draw_records({.first = 0x80118224u, .last = 0x80118248u}, {0x802BEB5Cu}); }

// Page 8: 25 quads in banks 126 down to 78, each 16 further right, with a
// sort word that loses one low bit a quad; then 4 quads in banks 126, 122,
// 118 and 114, each 32 further right, in colour modes 0 and 1 by turns.
GUEST_ROUTINE(8011828C, 80118418) {
  gx::frame fr(112, 108);
  fr.keep(g::S0, 96);
  fr.keep(g::S1, 100);
  fr.keep(g::S2, 104);
  const u32 rec = fr.sp() + kRecord, cursor = fr.sp() + kCursor;
  // The split between the steps is an estimate: the frame with the saves of
  // s0-s2 5 words, the second loop's set-up 4.
  g::charge(5);
  copy_quad_template(0x802BE4F8u, rec);
  g::wr16(rec + Q_BANK, 0x7E);
  g::wr32(cursor, 0x802BEBD4u);
  g::charge(5);
  if (!corners(0x80118300u, rec, cursor)) return;
  g::charge(3);
  for (u32 k = 0; k < 25; ++k) {
    g::wr32(rec + Q_SORT, (0x00FFFFFFu << k) & 0x00FFFFFFu);
    g::charge(4);
    if (!draw(0x80118324u, rec)) return;
    g::wr16(rec + Q_BANK, u16(g::rd16(rec + Q_BANK) - 2));
    move_corners(rec, 16);
    gx::pass_end(k + 1 < 25, 17, 23);
  }
  g::wr16(rec + Q_BANK, 0x7E);
  g::wr32(cursor, 0x802BEBE4u);
  g::wr16(rec + Q_MODE, 0);
  g::charge(7);
  if (!corners(0x8011838Cu, rec, cursor)) return;
  g::charge(4);
  for (u32 k = 0; k < 4; ++k) {
    g::charge(2);
    if (!draw(0x801183ACu, rec)) return;
    g::wr16(rec + Q_BANK, u16(g::rd16(rec + Q_BANK) - 4));
    g::wr16(rec + Q_MODE, u16(g::rd16(rec + Q_MODE) ^ 1));
    move_corners(rec, 32);
    gx::pass_end(k + 1 < 4, 19, 23);
  }
  fr.restore(g::S2, 104);
  fr.restore(g::S1, 100);
  fr.restore(g::S0, 96);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Page 9: two records of the program data.
GUEST_ROUTINE(80118464, 80118498) {
  draw_records({.first = 0x80118464u, .last = 0x80118498u}, {0x802BEC04u, 0x802BEC4Cu});
}

// Page 10: for each entry of a corner list, 4 quads 128 apart, each with the
// next texture base.
GUEST_ROUTINE(801184DC, 801185EC) {
  gx::frame fr(120, 116);
  fr.keep(g::S0, 104);
  fr.keep(g::S1, 108);
  fr.keep(g::S2, 112);
  const u32 rec = fr.sp() + kRecord, cursor = fr.sp() + kCursor;
  g::charge(5);
  copy_quad_template(0x802BECA4u, rec);
  g::wr16(rec + Q_TEX, 0);
  const u32 n = g::rd16(0x802BECECu);
  g::wr32(cursor, 0x802BECEEu);
  g::charge(6);
  // The split between the steps is an estimate: the count's test and the
  // outer loop's set-up 4 words; a list entry's pass 28 (7 and a quad's 21).
  g::charge(4);
  if (n == 0) gx::skips(28);  // the entry's pass, not entered
  for (u32 r = 0; r < n; ++r) {
    g::charge(3);
    if (!corners(0x80118570u, rec, cursor)) return;
    g::charge(2);
    for (u32 j = 0; j < 4; ++j) {
      g::charge(1);
      if (!draw(0x80118584u, rec)) return;
      g::wr16(rec + Q_TEX, u16(g::rd16(rec + Q_TEX) + 1));
      move_corners(rec, 128);
      gx::pass_end(j + 1 < 4, 18, 21);
    }
    if (r + 1 < n) gx::loop_pass(0, 28);
  }
  fr.restore(g::S2, 112);
  fr.restore(g::S1, 108);
  fr.restore(g::S0, 104);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Page 11: the template quad moved by -288 in x and -320 in y.
GUEST_ROUTINE(80118630, 801186F8) {
  gx::frame fr(96, 88);
  const u32 rec = fr.sp() + kRecord;
  g::charge(2);
  copy_quad_template(0x802BED40u, rec);
  g::pc(0x80118680u);
  move_corners(rec, u32(-288), u32(-320));
  g::charge(24);
  if (!draw(0x801186E4u, rec)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Page 12: four records of the program data.
GUEST_ROUTINE(8011873C, 80118790) {
  draw_records({.first = 0x8011873Cu, .last = 0x80118790u}, {0x802BED98u, 0x802BEDE0u, 0x802BEE28u, 0x802BEE70u});
}

// Page 14: one record of the program data.
GUEST_ROUTINE(80118804, 80118828) { draw_records({.first = 0x80118804u, .last = 0x80118828u}, {0x802BEEC8u}); }
