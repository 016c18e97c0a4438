// The ranking display's scroll object, which rolls the table from its end to
// its top, waits, moves down to the highlight place and hands over to the
// showing phase, and its model object, which draws the display's 3D frame.
#include "guest/ranking_display/ranking_display.h"

using namespace ranking_display;

// Scroll object: a0 = its record.
GUEST_ROUTINE(80024D44, 80024F78) {
  gx::frame fr(40, 32);
  g::pc(0x80024D48u);
  const u32 rec = g::r(g::A0);
  g::charge(4);
  if (g::rds16(rec + RANK_STEP) == 0) {
    g::wr16(rec + RANK_STEP, 1);
    g::wr16(rec + RANK_COUNT, 0);
    g::wr32(kScroll, u32(g::rd32(kHighlight) != 0 ? kRollStart : kTableTop));
    g::charge(8);
  }
  g::pc(0x80024D80u);
  g::charge(3);
  if (g::rds32(kPhase) == 1) {
    g::charge(3);
    if (g::rds16(kPause) == 0) g::wr16(rec + RANK_COUNT, u16(g::rd16(rec + RANK_COUNT) + 1u));
    const s32 n = g::rds16(rec + RANK_COUNT);
    g::charge(4);
    switch (g::rds16(rec + RANK_STEP)) {
      case 1:
        g::wr32(kScroll, u32(kRollStart + (-1600 * n) / 240));
        gx::host_divides(1);  // by 240; the product by -1600 is shifts and adds
        g::charge(12 + 35);
        if (n >= 240) {
          g::wr16(rec + RANK_STEP, 2);
          g::wr16(rec + RANK_COUNT, 0);
        }
        break;
      case 2:
        g::charge(3);
        if (n >= 40) {
          g::wr16(rec + RANK_STEP, 3);
          g::wr16(rec + RANK_COUNT, 0);
          g::charge(6);
          const s32 h = g::rds32(kHighlight);
          if (h < 6) {
            g::wr16(rec + RANK_STEP, 4);
          } else {
            g::wr16(rec + RANK_STOP, u16(80 * (h - 4)));
            g::charge(6);
            if (g::rds16(rec + RANK_STOP) > 1120) g::wr16(rec + RANK_STOP, 1120);
          }
        }
        break;
      case 3:
        g::charge(3);
        if (g::rds16(kPause) == 0) g::wr32(kScroll, g::rd32(kScroll) + 10u);
        g::charge(5);
        if (g::rds32(kScroll) >= g::rds16(rec + RANK_STOP)) {
          g::wr32(kScroll, u32(s32(g::rds16(rec + RANK_STOP))));
          g::wr16(rec + RANK_STEP, 4);
          g::wr16(rec + RANK_COUNT, 0);
          g::charge(6);
        }
        break;
      case 4:
        g::wr32(kPhase, 2);
        g::wr16(rec + RANK_STEP, 5);
        g::charge(4);
        break;
      default:
        break;
    }
    g::pc(0x80024EFCu);
    const s32 r = s32((g::rd32(kScroll) & 0x3FFu) >> 4);
    g::charge(4);
    if (!fill(0x80024F1Cu, 0, r, kBlank, 40, 1)) return;
    if (!fill(0x80024F40u, 0, (r + 30) & 63, kBlank, 40, 1)) return;
  }
  g::pc(0x80024F48u);
  if (!gx::call_args(kYScrollWord, 0x80024F54u, 2, g::rd32(kScroll) & 0x3FFu)) return;
  g::pc(0x80024F5Cu);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Model object: the view rotation and three models every frame.
// The split between the steps is an estimate: two words of the frame, ten
// of each draw (its stack arguments, moves and pair), three of the test,
// four of the other side's model choice, three after the last draw.
GUEST_ROUTINE(80024C34, 80024D40) {
  constexpr int kDraw = 10;
  gx::frame fr(40, 32);
  g::charge(2);
  g::pc(0x80024C38u);
  if (!view_rotation(0x80024C58u)) return;
  g::pc(0x80024C60u);
  g::charge(3);
  if (g::rd32(kShown) != 0) {
    if (!draw_model(0x80024C90u, 0x0A0A, 0, 0x00FFB500u, 0x00FF0F00u)) return;
    gx::skips(4 + kDraw);  // the other side's choice and draw
  } else {
    const u32 model = g::rd8(kSideSetting) != 0 ? 0x0A09u : 0x0A08u;
    g::charge(4);
    if (!draw_model(0x80024CC8u, model, 0, 0x00FF8100u, 0x00FF0F00u)) return;
    gx::skips(kDraw);  // the shown model's draw
  }
  if (!draw_model(0x80024CF4u, 0x0DA9, 0, 0x5480, 0x00FF2000u)) return;
  g::pc(0x80024CFCu);
  const u32 model = g::rd32(kShown) == 1 ? 0x0C8Eu : 0x0C8Du;
  g::charge(4);
  if (!draw_model(0x80024D28u, model, 0, 0x1E00, 0x00FF8E00u)) return;
  g::pc(0x80024D30u);
  g::charge(3);
  fr.pop();
  g::ret();
}
