// The ranking display's scroll object, which rolls the table from its end to
// its top, waits, moves down to the highlight place and hands over to the
// showing phase, and its model object, which draws the display's 3D frame.
#include "guest/ranking_display/ranking_display.h"

using namespace ranking_display;

// Scroll object: a0 = its record.
// The split between the steps is an estimate: the frame and the first
// frame's test 4 words, the first frame's block 8, the phase's test 3, the
// pause's test 3 and the count's step 3, the step's dispatch 4, the cases 17,
// 23, 19 and 6 (each with its jump to the edge rows), the edge rows 18, the
// scroll word and the end 9; with 25 words that no step of the description
// places, charged with the frame. The steps' places and calls stand where
// those words lay them in the order written here.
GUEST_ROUTINE(80024D44, 80024F78) {
  enum { ROLL = 17, WAIT = 23, MOVE = 19, HAND_OVER = 6, CASES = ROLL + WAIT + MOVE + HAND_OVER };
  gx::frame fr(40, 32);
  const u32 rec = g::r(g::A0);
  g::charge(4 + 25);
  if (g::rds16(rec + RANK_STEP) == 0) {
    g::wr16(rec + RANK_STEP, 1);
    g::wr16(rec + RANK_COUNT, 0);
    g::wr32(kScroll, u32(g::rd32(kHighlight) != 0 ? kRollStart : kTableTop));
    g::charge(8);
  } else {
    gx::skips(8);  // the first frame's block
  }
  g::pc(0x80024DD8u);
  g::charge(3);
  if (g::rds32(kPhase) != 1) gx::skips(3 + 3 + 4 + CASES + 18);  // steps 3-5
  if (g::rds32(kPhase) == 1) {
    g::charge(3);
    if (g::rds16(kPause) == 0) {
      g::wr16(rec + RANK_COUNT, u16(g::rd16(rec + RANK_COUNT) + 1u));
      g::charge(3);
    } else {
      gx::skips(3);  // the count's step
    }
    const s32 n = g::rds16(rec + RANK_COUNT);
    g::charge(4);
    switch (g::rds16(rec + RANK_STEP)) {
      case 1:
        gx::skips(CASES - ROLL);  // the other cases
        g::wr32(kScroll, u32(kRollStart + (-1600 * n) / 240));
        gx::host_divides(1);  // by 240; the product by -1600 is shifts and adds
        g::charge(12 + 35);
        if (n >= 240) {
          g::wr16(rec + RANK_STEP, 2);
          g::wr16(rec + RANK_COUNT, 0);
          g::charge(3);
        } else {
          gx::skips(3);  // the step's change
        }
        g::charge(2);
        break;
      case 2:
        gx::skips(CASES - WAIT);  // the other cases
        g::charge(3);
        if (n >= 40) {
          g::wr16(rec + RANK_STEP, 3);
          g::wr16(rec + RANK_COUNT, 0);
          g::charge(6);
          const s32 h = g::rds32(kHighlight);
          if (h < 6) {
            g::wr16(rec + RANK_STEP, 4);
            g::charge(4);
            gx::skips(8);  // the stop place's side
          } else {
            gx::skips(4);  // the other side
            g::wr16(rec + RANK_STOP, u16(80 * (h - 4)));
            g::charge(6);
            if (g::rds16(rec + RANK_STOP) > 1120) {
              g::wr16(rec + RANK_STOP, 1120);
              g::charge(2);
            } else {
              gx::skips(2);  // the clamp's store
            }
          }
        } else {
          gx::skips(6 + 4 + 8);  // the step's change
        }
        g::charge(2);
        break;
      case 3:
        gx::skips(CASES - MOVE);  // the other cases
        g::charge(3);
        if (g::rds16(kPause) == 0) {
          g::wr32(kScroll, g::rd32(kScroll) + 10u);
          g::charge(3);
        } else {
          gx::skips(3);  // the position's step
        }
        g::charge(5);
        if (g::rds32(kScroll) >= g::rds16(rec + RANK_STOP)) {
          g::wr32(kScroll, u32(s32(g::rds16(rec + RANK_STOP))));
          g::wr16(rec + RANK_STEP, 4);
          g::wr16(rec + RANK_COUNT, 0);
          g::charge(6);
        } else {
          gx::skips(6);  // the stop
        }
        g::charge(2);
        break;
      case 4:
        gx::skips(CASES - HAND_OVER);  // the other cases
        g::wr32(kPhase, 2);
        g::wr16(rec + RANK_STEP, 5);
        g::charge(6);
        break;
      default:
        gx::skips(CASES);  // every case
        break;
    }
    g::pc(0x80024F10u);
    const s32 r = s32((g::rd32(kScroll) & 0x3FFu) >> 4);
    g::charge(4);
    if (!fill(0x80024F34u, 0, r, kBlank, 40, 1)) return;
    if (!fill(0x80024F50u, 0, (r + 30) & 63, kBlank, 40, 1)) return;
  }
  g::pc(0x80024F58u);
  if (!gx::call_args(kYScrollWord, 0x80024F60u, 2, g::rd32(kScroll) & 0x3FFu)) return;
  g::pc(0x80024F68u);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Model object: the view rotation and three models every frame.
// The split between the steps is an estimate: two words of the frame, ten
// of each draw (its stack arguments, moves and pair), three of the test,
// four of the other side's model choice, three after the last draw; the
// calls stand where those words lay them.
GUEST_ROUTINE(80024C34, 80024D40) {
  constexpr int kDraw = 10;
  gx::frame fr(40, 32);
  g::charge(2);
  if (!view_rotation(0x80024C5Cu)) return;
  g::pc(0x80024C64u);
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
  if (!draw_model(0x80024CF0u, 0x0DA9, 0, 0x5480, 0x00FF2000u)) return;
  g::pc(0x80024CF8u);
  const u32 model = g::rd32(kShown) == 1 ? 0x0C8Eu : 0x0C8Du;
  g::charge(4);
  if (!draw_model(0x80024D28u, model, 0, 0x1E00, 0x00FF8E00u)) return;
  g::pc(0x80024D30u);
  g::charge(3);
  fr.pop();
  g::ret();
}
