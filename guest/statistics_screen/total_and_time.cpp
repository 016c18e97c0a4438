// The statistics screen's total row (one value in large digits over a label
// panel) and its time row (minutes, seconds and hundredths over a panel,
// with an optional bonus in small digits), which also starts the screen's
// animation counter.
#include "guest/statistics_screen/statistics_screen.h"

using namespace statistics_screen;

namespace {
constexpr int kKept6[] = {g::S5, g::S4, g::S3, g::S2, g::S1, g::S0};
constexpr int kKept9[] = {g::FP, g::S7, g::S6, g::S5, g::S4, g::S3, g::S2, g::S1, g::S0};

// The row of a panel, nine words: `normal` off the final page, else by the
// layout. The split between the index's test and the layout's is an
// estimate: four words, then four more and the other row's move.
u32 panel_row(u32 normal, u32 final_one, u32 final_both) {
  g::charge(4);
  if (g::rds16(kIndex) != 9) {
    gx::skips(5);  // the layout's test and rows
    return normal;
  }
  g::charge(4);
  if (g::rds16(kSelector) < 2) {
    gx::skips(1);  // the two-side layout's row
    return final_one;
  }
  g::charge(1);
  return final_both;
}
}  // namespace

// a0 = value: label panel and seven large digits on row 22 (15 or 17 on
// the final page). The return's delay slot is an entry that runs on into
// the time row.
GUEST_ROUTINE(8009B494, 8009B63C, 0x8009B63Cu) {
  if (gx::run_on(pc, 0x8009B63Cu, kTimeBlock)) return;
  gx::frame fr(56, 48);
  keep_regs(fr, kKept6, 6, 44);
  const s32 v = g::rs(g::A0);
  g::r(g::S1, u32(v));
  g::charge(gx::words(0x8009B494u, 0x8009B4B0u));  // the frame
  g::pc(0x8009B4B4u);
  g::charge(gx::words(0x8009B4B4u, 0x8009B4C0u));  // the mode's test
  if (g::rd32(kScreenMode) != 3u) {
    gx::skips(0x8009B4C4u, 0x8009B614u);  // the row, its panel and digits
  } else {
    const u32 row = panel_row(22, 15, 17);
    // The label panel, 0x8009B4E8-0x8009B518: 9 words besides the two jal
    // pairs, the second call's moves one fewer than its arguments (one sits
    // in the delay slot of the jal).
    if (!block(kTileBlock, 0x8009B4FCu, 10, row, 595, 16, 4)) return;
    g::wr32(g::r(g::SP) + 16, 4);
    if (!gx::call4(kTileBlock, 0x8009B514u, 26, row, 659, 4)) return;
    // The units digit, 0x8009B51C-0x8009B56C: 19 words before its jal. The
    // six places, 0x8009B570-0x8009B614: a place's test and the blank fill's
    // moves twelve words before its jal at 0x8009B5A0 (their split an
    // estimate), its pair and the jump past the digit to 0x8009B5AC; the
    // digit's fifteen words before its jal at 0x8009B5EC; nine to the branch
    // back's delay slot.
    if (!seven_digits(28, row, v, kLargeDigit, 6, 3, {0x8009B568u, 0x8009B5A0u, 0x8009B5ECu},
                      {.units = 19, .fill = 8, .digit = 15, .end = 9}))
      return;
  }
  // 0x8009B618-0x8009B63C: ten words, the return's pair among them.
  g::pc(0x8009B618u);
  restore_regs(fr, kKept6, 6, 44);
  g::charge(8);
  fr.pop();
  g::ret();
}

// a0 = duration in sixtieths of a second, a1 = bonus (0 none). The return's
// delay slot is an entry that runs on into the result marks.
GUEST_ROUTINE(8009B640, 8009B9DC, 0x8009B9DCu) {
  if (gx::run_on(pc, 0x8009B9DCu, kResultMarks)) return;
  gx::frame fr(64, 60);
  keep_regs(fr, kKept9, 9, 56);
  const s32 t = g::rs(g::A0);
  s32 bonus = g::rs(g::A1);
  g::r(g::S1, u32(t));
  g::r(g::S7, u32(bonus));
  // 0x8009B640-0x8009B66C: the frame, a0 kept; 0x8009B670-0x8009B67C: the
  // mode's test.
  g::charge(gx::words(0x8009B640u, 0x8009B66Cu));
  g::pc(0x8009B670u);
  g::charge(gx::words(0x8009B670u, 0x8009B67Cu));
  if (g::rd32(kScreenMode) != 3u) {
    gx::skips(0x8009B680u, 0x8009B9A8u);  // everything to the reloads
  } else {
    const u32 row = panel_row(18, 20, 22);
    // 0x8009B6A4-0x8009B6D4: the second call keeps the first's height.
    if (!block(kTileBlock, 0x8009B6B8u, 10, row, 535, 16, 3)) return;
    if (!gx::call4(kTileBlock, 0x8009B6D0u, 26, row, 583, 4)) return;
    g::pc(0x8009B6D8u);
    const s32 minutes = (t / 3600) % 100;
    const s32 seconds = (t / 60) % 60;
    const s32 hundredths = ((t % 60) * 100) / 60;
    // Nine divisions, each a multiply by a reciprocal: by 3600, 100, 60 three
    // times and 60 for the hundredths, and by 10 for each two-digit field.
    // 0x8009B6D8-0x8009B7CC: 62 words.
    gx::host_multiplies(9);
    g::charge(62 + 3 * 9);
    auto digit = [&](u32 site, u32 col, s32 d) {
      return block(kTileBlock, site, col, row, kMediumDigit + 4u * u32(d), 2, 2);
    };
    // 0x8009B7D0-0x8009B810 and 0x8009B814-0x8009B868: the hundredths' and
    // the seconds' digits, each pair's words besides their calls' moves and
    // jal pairs standing before the calls that their sites leave them to.
    if (!digit(0x8009B7E4u, 26, hundredths / 10)) return;
    g::charge(gx::words(0x8009B7ECu, 0x8009B808u) - 5);
    if (!digit(0x8009B80Cu, 28, hundredths % 10)) return;
    g::charge(gx::words(0x8009B814u, 0x8009B838u) - 5);
    if (!digit(0x8009B83Cu, 21, seconds / 10)) return;
    g::charge(gx::words(0x8009B844u, 0x8009B860u) - 5);
    if (!digit(0x8009B864u, 23, seconds % 10)) return;
    // 0x8009B86C-0x8009B8F4: the minutes' units, 16 words with the call;
    // the test; the tens, nine words with their jump past the blank, or the
    // blank, six with the call (the height kept), and the word where they
    // meet. The split after the units' call is an estimate.
    g::charge(9);
    if (!digit(0x8009B8A4u, 18, minutes % 10)) return;
    g::charge(3);
    if (minutes < 10) {
      gx::skips(9);  // the tens digit
      if (!gx::call4(kFillEntry, 0x8009B8ECu, 16, row, kBlankEntry, 2)) return;
    } else {
      gx::skips(6);  // the blank
      if (!digit(0x8009B8CCu, 16, minutes / 10)) return;
      g::charge(2);
    }
    g::charge(1);
    // 0x8009B8F8-0x8009B924: the separators, the height kept.
    if (!gx::call4(kTileBlock, 0x8009B908u, 20, row, 111, 1)) return;
    if (!gx::call4(kTileBlock, 0x8009B920u, 25, row, 113, 1)) return;
    // 0x8009B928-0x8009B998: the bonus's test, two words of set-up and a
    // digit's pass of eighteen to its branch back, thirteen of them before
    // the call at 0x8009B96C (the split an estimate); the lead tile's call.
    g::pc(0x8009B928u);
    g::charge(2);
    if (bonus == 0) {
      gx::skips(0x8009B930u, 0x8009B998u);  // the bonus's digits and lead tile
    } else {
      g::charge(2);
      u32 col = 28;
      do {
        g::charge(8);
        if (!block(kTileBlock, 0x8009B96Cu, col, 20, u32(bonus % 10), 1, 1)) return;
        bonus /= 10;
        --col;
        gx::host_multiplies(1);  // the division by 10, a multiply by its reciprocal
        gx::pass_end(bonus != 0, 3 + 3, 18);
      } while (bonus != 0);
      if (!block(kTileBlock, 0x8009B994u, col, 20, 10, 1, 1)) return;
    }
    // 0x8009B99C-0x8009B9A8: the counter's load and test, its store.
    g::pc(0x8009B99Cu);
    g::charge(3);
    if (g::rd32(kAnimation) == 0) {
      g::wr32(kAnimation, 1);
      g::charge(1);
    } else {
      gx::skips(1);  // the store
    }
  }
  // 0x8009B9AC-0x8009B9DC: the reloads and the return.
  g::pc(0x8009B9ACu);
  restore_regs(fr, kKept9, 9, 56);
  g::charge(11);
  fr.pop();
  g::ret();
}
