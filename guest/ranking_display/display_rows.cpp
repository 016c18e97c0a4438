// The ranking display's rows: each row object draws its place when it lies
// in the visible window (and blinks the highlight place in the showing
// phase), a two-name row for table 1, and the time printer that writes
// minutes, seconds and hundredths as eight text tiles.
#include "guest/ranking_display/ranking_display.h"

using namespace ranking_display;

namespace {

bool put_tile(u32 site, s32 col, s32 row, u32 ch) {
  return gx::call4(kPutTile, site, u32(col), u32(row), ch, kAttribute);
}

// The mark of a name in use, or a blank tile: each side's call (7 words with
// the block's fifth argument, 6 with the blank) is left out by the other;
// `site` is the mark's call, after the test's 3 words and its 5 moves.
bool mark(u32 site, s32 col, s32 row, bool on) {
  g::charge(3);
  if (on) {
    gx::skips(4 + 2);  // the blank's call
    return tiles(site, col, row, kMarkEntry, 1, 1);
  }
  gx::skips(5 + 2);  // the mark's call
  return put_tile(site + 0x18u, col, row, kBlank);
}

bool blank_fifth_row(u32 site, s32 r) {
  g::charge(3);
  if (r + 4 >= 64) {
    gx::skips(5 + 2);  // the fill's call
    return true;
  }
  return fill(site, 0, r + 4, kBlank, 40, 1);
}

}  // namespace

// Row object: a0 = its record, +16 = its index n (place n + 1). The split
// between the steps is an estimate: 8 words to the phase, its test 3, the
// window's two tests 4 and 3, the blink's tests 3, 4 and 4, the blink with
// its fill and its jump to the end 17, the table's test 3, table 1's row
// with its jump 8, table 0's entry address 2 and its row 50, the close 3;
// the steps' places and calls stand where those words lay them.
GUEST_ROUTINE(80024F7C, 80025140) {
  constexpr int kBlink = 8 + 7 + 2, kTable1 = 6 + 2, kTable0 = 2 + 10 + 6 + 6 + 16 + 6 + 6;
  constexpr int kDrawn = 3 + kTable1 + kTable0;  // the table's test and both rows
  gx::frame fr(40, 32);
  const u32 rec = g::r(g::A0);
  const s32 n = g::rds16(rec + RANK_COUNT);
  const s32 phase = g::rds32(kPhase);
  g::charge(8);
  const s32 scroll = g::rds32(kScroll);
  const s32 r = (5 * n) & 63;
  // The tests up to the one that fails; the words after it are left out.
  int left = 3 + 4 + 3 + (3 + 4 + 4) + kBlink + kDrawn;
  auto run = [&](int words) {
    g::charge(words);
    left -= words;
  };
  bool draw = false;
  run(3);
  if (phase > 0) {
    run(4);
    if (!(80 * (n + 1) - 1 < scroll)) {
      run(3);
      draw = !(scroll + 479 < 80 * n);
    }
  }
  bool blink = false;
  if (draw) {
    run(3);
    if (phase == 2) {
      run(4);
      if (g::rds32(kHighlight) == n + 1) {
        run(4);
        blink = (g::rd32(kCounter) & 0x10u) != 0;
      }
    }
  }
  if (blink) {
    g::charge(8);
    if (!fill(0x80025024u, 0, r, kBlank, 40, 4)) return;
    g::charge(2);
    gx::skips(kDrawn);  // the rows
  } else if (draw) {
    gx::skips(left - kDrawn);  // the blink's tests not run and the blink
    g::pc(0x80025034u);
    g::charge(3);
    if (g::rd32(kShown) == 1) {
      gx::skips(kTable0);
      if (!gx::call4(kRowOfTable1, 0x80025050u, 1, u32(r), u32(n + 1), 0)) return;
      g::charge(2);
    } else {
      gx::skips(kTable1);
      const u32 e = rankings::kTable0 + rankings::ROW_SIZE * u32(n);
      g::charge(2);
      if (!blank_fifth_row(0x80025088u, r)) return;
      if (!gx::call4(rankings::kPlaceGlyphs, 0x800250A0u, 5, u32(r), u32(n + 1), 0)) return;
      if (!gx::call4(rankings::kNameGlyphRow, 0x800250B8u, 13, u32(r + 1), e, 0)) return;
      g::pc(0x800250C0u);
      if (!mark(0x800250E0u, 19, r, (g::rd8(e + rankings::ROW_FLAGS) & 0x20u) != 0)) return;
      g::pc(0x80025100u);
      if (!gx::call4(rankings::kNumberGlyphs, 0x80025110u, 21, u32(r), g::rd32(e + rankings::ROW_SCORE), 0)) return;
      g::pc(0x80025118u);
      if (!gx::call4(kTimePrinter, 0x80025128u, 27, u32(r + 3), g::rd32(e + rankings::ROW_TIME), 0)) return;
    }
  } else {
    gx::skips(left);  // the tests not run, the blink and the rows
  }
  g::pc(0x80025130u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Place a2 of table 1 with its left edge at column a0 and top at row a1.
GUEST_ROUTINE(80024AC0, 80024C30) {
  gx::frame fr(40, 32);
  const s32 x = g::rs(g::A0), r = g::rs(g::A1), p = g::rs(g::A2);
  const u32 e = rankings::kRankingTable + rankings::ROW_SIZE * u32(p - 1);
  g::charge(9);  // the frame, the arguments kept and the entry's address (an estimate)
  if (!blank_fifth_row(0x80024B04u, r)) return;
  if (!gx::call4(rankings::kPlaceGlyphs, 0x80024B1Cu, u32(x), u32(r), u32(p), 0)) return;
  if (!gx::call4(rankings::kNameGlyphRow, 0x80024B34u, u32(x + 8), u32(r + 1), e, 0)) return;
  g::pc(0x80024B3Cu);
  if (!mark(0x80024B5Cu, x + 14, r, (g::rd8(e + rankings::ROW_FLAGS) & 0x20u) != 0)) return;
  if (!gx::call4(rankings::kNameGlyphRow, 0x80024B8Cu, u32(x + 16), u32(r + 1), e + 4, 0)) return;
  g::pc(0x80024B94u);
  if (!mark(0x80024BB4u, x + 22, r, (g::rd8(e + rankings::ROW_FLAGS) & 0x10u) != 0)) return;
  if (!tiles(0x80024BE8u, x + 14, r + 1, kBetweenNames, 2, 2)) return;
  g::pc(0x80024BF0u);
  if (!gx::call4(rankings::kNumberGlyphs, 0x80024C00u, u32(x + 24), u32(r), g::rd32(e + rankings::ROW_SCORE), 0))
    return;
  g::pc(0x80024C08u);
  if (!gx::call4(kTimePrinter, 0x80024C18u, u32(x + 30), u32(r + 3), g::rd32(e + rankings::ROW_TIME), 0)) return;
  g::pc(0x80024C20u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// The time printer's steps are an estimate (only the range is given), in
// their order from the entry: the frame with its six kept registers 8, the
// arguments kept 3, the limit's test 3, the limit 2, the divisions 20, the
// first character's blank 1 or its tens digit 2, the eight tiles 12 each
// (each tile's call after its 6 words and four moves), the close 9 and the
// return's pair. They fill the range: no words are left to share, and the
// calls stand where those words lay them.
namespace {
constexpr int kTileWords = 6 + 4 + 2;
constexpr gx::step kTimeSteps[] = {
    {.name = "frame", .fixed = 8},  // sp, ra, s0-s5
    {.name = "arguments", .words = 3},
    {.name = "limit_test", .words = 3},
    {.name = "limit", .words = 2},
    {.name = "divisions", .words = 20},
    {.name = "blank", .words = 1},
    {.name = "tens", .words = 2},
    {.name = "tiles", .words = 8 * kTileWords},
    {.name = "close", .words = 9},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kTime = gx::lay_out({.first = 0x80024878u, .last = 0x80024ABCu}, kTimeSteps);
constexpr gx::laid<kTime> time_lay;
}  // namespace

// A time in hundredths at column a0, row a1: m'ss"hh, at most 99'59"99.
GUEST_ROUTINE(80024878, 80024ABC) {
  gx::frame fr(48, 40);
  time_lay.run("frame");
  const s32 c = g::rs(g::A0), row = g::rs(g::A1);
  s32 t = g::rs(g::A2);
  time_lay.run("arguments");
  time_lay.run("limit_test");
  if (t > kTimeLimit) {
    t = kTimeLimit;
    time_lay.run("limit");
  } else {
    time_lay.skip("limit");
  }
  const s32 m = t / 6000;
  const s32 s = (t - 6000 * m) / 100;
  const s32 h = t - 100 * (t / 100);
  // The divisions by 6000, 100 and 100, and by 10 for each two-digit field
  // (its quotient and remainder one divide): six divides, their cycles
  // beyond their words charged with them.
  gx::host_divides(6);
  time_lay.run("divisions");
  g::charge(6 * 35);
  if (m < 10) {
    time_lay.run("blank");
    time_lay.skip("tens");
  } else {
    time_lay.skip("blank");
    time_lay.run("tens");
  }
  const u32 chars[8] = {m < 10 ? 0x20u : u32(0x30 + m / 10),
                        u32(0x30 + m % 10),
                        0x27,
                        u32(0x30 + s / 10),
                        u32(0x30 + s % 10),
                        0x22,
                        u32(0x30 + h / 10),
                        u32(0x30 + h % 10)};
  for (u32 i = 0; i < 8; ++i) {
    g::charge(6);
    if (!put_tile(time_lay.at("tiles") + 4u * (kTileWords * i + 6 + 4), c + s32(i), row, chars[i])) return;
  }
  g::pc(time_lay.at("close"));
  time_lay.run("close");
  fr.pop();
  g::ret();
}
