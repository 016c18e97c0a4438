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

// The mark of a name in use, or a blank tile.
bool mark(u32 site, s32 col, s32 row, bool on) {
  g::charge(3);
  if (on) return tiles(site, col, row, kMarkEntry, 1, 1);
  return put_tile(site + 0x18u, col, row, kBlank);
}

bool blank_fifth_row(u32 site, s32 r) {
  g::charge(3);
  if (r + 4 >= 64) return true;
  return fill(site, 0, r + 4, kBlank, 40, 1);
}

}  // namespace

// Row object: a0 = its record, +16 = its index n (place n + 1).
GUEST_ROUTINE(80024F7C, 80025140) {
  gx::frame fr(40, 32);
  g::pc(0x80024F80u);
  const u32 rec = g::r(g::A0);
  const s32 n = g::rds16(rec + RANK_COUNT);
  const s32 phase = g::rds32(kPhase);
  g::charge(8);
  const s32 scroll = g::rds32(kScroll);
  const s32 r = (5 * n) & 63;
  bool draw = phase > 0 && !(80 * (n + 1) - 1 < scroll) && !(scroll + 479 < 80 * n);
  g::charge(10);
  if (draw && phase == 2 && g::rds32(kHighlight) == n + 1 && (g::rd32(kCounter) & 0x10u)) {
    g::charge(8);
    if (!fill(0x80025020u, 0, r, kBlank, 40, 4)) return;
    draw = false;
  }
  if (draw) {
    g::pc(0x80025028u);
    g::charge(3);
    if (g::rd32(kShown) == 1) {
      if (!gx::call4(kRowOfTable1, 0x80025040u, 1, u32(r), u32(n + 1), 0)) return;
    } else {
      const u32 e = rankings::kTable0 + rankings::ROW_SIZE * u32(n);
      if (!blank_fifth_row(0x80025068u, r)) return;
      if (!gx::call4(rankings::kPlaceGlyphs, 0x8002507Cu, 5, u32(r), u32(n + 1), 0)) return;
      if (!gx::call4(rankings::kNameGlyphRow, 0x80025090u, 13, u32(r + 1), e, 0)) return;
      g::pc(0x80025098u);
      if (!mark(0x800250B0u, 19, r, (g::rd8(e + rankings::ROW_FLAGS) & 0x20u) != 0)) return;
      g::pc(0x800250D0u);
      if (!gx::call4(rankings::kNumberGlyphs, 0x800250E0u, 21, u32(r), g::rd32(e + rankings::ROW_SCORE), 0)) return;
      g::pc(0x800250E8u);
      if (!gx::call4(kTimePrinter, 0x800250F8u, 27, u32(r + 3), g::rd32(e + rankings::ROW_TIME), 0)) return;
    }
  }
  g::pc(0x8002512Cu);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Place a2 of table 1 with its left edge at column a0 and top at row a1.
GUEST_ROUTINE(80024AC0, 80024C30) {
  gx::frame fr(40, 32);
  g::pc(0x80024AC4u);
  const s32 x = g::rs(g::A0), r = g::rs(g::A1), p = g::rs(g::A2);
  const u32 e = rankings::kRankingTable + rankings::ROW_SIZE * u32(p - 1);
  g::charge(10);
  if (!blank_fifth_row(0x80024AF4u, r)) return;
  if (!gx::call4(rankings::kPlaceGlyphs, 0x80024B08u, u32(x), u32(r), u32(p), 0)) return;
  if (!gx::call4(rankings::kNameGlyphRow, 0x80024B1Cu, u32(x + 8), u32(r + 1), e, 0)) return;
  g::pc(0x80024B24u);
  if (!mark(0x80024B3Cu, x + 14, r, (g::rd8(e + rankings::ROW_FLAGS) & 0x20u) != 0)) return;
  if (!gx::call4(rankings::kNameGlyphRow, 0x80024B78u, u32(x + 16), u32(r + 1), e + 4, 0)) return;
  g::pc(0x80024B80u);
  if (!mark(0x80024B98u, x + 22, r, (g::rd8(e + rankings::ROW_FLAGS) & 0x10u) != 0)) return;
  if (!tiles(0x80024BDCu, x + 14, r + 1, kBetweenNames, 2, 2)) return;
  g::pc(0x80024BE4u);
  if (!gx::call4(rankings::kNumberGlyphs, 0x80024BF4u, u32(x + 24), u32(r), g::rd32(e + rankings::ROW_SCORE), 0))
    return;
  g::pc(0x80024BFCu);
  if (!gx::call4(kTimePrinter, 0x80024C0Cu, u32(x + 30), u32(r + 3), g::rd32(e + rankings::ROW_TIME), 0)) return;
  g::pc(0x80024C1Cu);
  g::charge(3);
  fr.pop();
  g::ret();
}

// A time in hundredths at column a0, row a1: m'ss"hh, at most 99'59"99.
GUEST_ROUTINE(80024878, 80024ABC) {
  gx::frame fr(48, 40);
  g::pc(0x8002487Cu);
  const s32 c = g::rs(g::A0), row = g::rs(g::A1);
  s32 t = g::rs(g::A2);
  g::charge(8);
  if (t > kTimeLimit) t = kTimeLimit;
  const s32 m = t / 6000;
  const s32 s = (t - 6000 * m) / 100;
  const s32 h = t - 100 * (t / 100);
  // The divisions by 6000, 100 and 100, and by 10 for each two-digit field
  // (its quotient and remainder one divide): six divides.
  gx::host_divides(6);
  g::charge(20 + 6 * 35);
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
    if (!put_tile(0x800248D8u + 0x28u * i, c + s32(i), row, chars[i])) return;
  }
  g::pc(0x80024AA4u);
  g::charge(4);
  fr.pop();
  g::ret();
}
