// The ranking display's scroll object, which rolls the table from its end to
// its top, waits, moves down to the highlight place and hands over to the
// showing phase, and its model object, which draws the display's 3D frame.
#include "guest/ranking_display/ranking_display.h"

using namespace ranking_display;

// Scroll object: a0 = its record.
// The split between the steps is an estimate (only the range is given), in
// their order from the entry: the frame 2 and the first frame's test 2, the
// first frame's block 8, the phase's test 3, the pause's test 3 and the
// count's step 3, the step's dispatch 4; the roll 12 with the step's change
// 3; the wait's test 3, the step's change 6, the near highlight's step 4 or
// the stop place 6 with its clamp 2; the move's pause test 3 and step 3, the
// stop's test 5 and the stop 6; the hand-over 6 (the first three cases end
// in a jump to the edge rows); the edge rows 18 (the row 4, two fills of 5
// moves and a pair), the scroll word 4, the end 3 and the return's pair. The
// words of the range no step names are shared out over the steps, each
// charged where its step runs.
namespace {
constexpr gx::step kScrollSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "first_test", .words = 2},  {.name = "first", .words = 8},       {.name = "phase_test", .words = 3},
    {.name = "pause_test", .words = 3},  {.name = "count", .words = 3},       {.name = "dispatch", .words = 4},
    {.name = "roll", .words = 12},       {.name = "roll_next", .words = 3},   {.name = "roll_jump", .fixed = 2},
    {.name = "wait_test", .words = 3},   {.name = "wait_next", .words = 6},   {.name = "near", .words = 4},
    {.name = "stop_place", .words = 6},  {.name = "stop_clamp", .words = 2},  {.name = "wait_jump", .fixed = 2},
    {.name = "move_pause", .words = 3},  {.name = "move_step", .words = 3},   {.name = "stop_test", .words = 5},
    {.name = "stop", .words = 6},        {.name = "move_jump", .fixed = 2},   {.name = "hand_over", .words = 6},
    {.name = "edge_rows", .words = 18},  {.name = "scroll_word", .words = 4}, {.name = "end", .words = 3},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kScrollLayout = gx::lay_out({.first = 0x80024D44u, .last = 0x80024F78u}, kScrollSteps);
constexpr gx::laid<kScrollLayout> lay;
}  // namespace

GUEST_ROUTINE(80024D44, 80024F78) {
  gx::frame fr(40, 32);
  lay.run("frame");
  const u32 rec = g::r(g::A0);
  lay.run("first_test");
  if (g::rds16(rec + RANK_STEP) == 0) {
    g::wr16(rec + RANK_STEP, 1);
    g::wr16(rec + RANK_COUNT, 0);
    g::wr32(kScroll, u32(g::rd32(kHighlight) != 0 ? kRollStart : kTableTop));
    lay.run("first");
  } else {
    lay.skip("first");
  }
  g::pc(lay.at("phase_test"));
  lay.run("phase_test");
  if (g::rds32(kPhase) != 1) lay.skip("pause_test", "edge_rows");  // steps 3-5
  if (g::rds32(kPhase) == 1) {
    lay.run("pause_test");
    if (g::rds16(kPause) == 0) {
      g::wr16(rec + RANK_COUNT, u16(g::rd16(rec + RANK_COUNT) + 1u));
      lay.run("count");
    } else {
      lay.skip("count");
    }
    const s32 n = g::rds16(rec + RANK_COUNT);
    lay.run("dispatch");
    switch (g::rds16(rec + RANK_STEP)) {
      case 1:
        lay.skip("wait_test", "hand_over");  // the other cases
        g::pc(lay.at("roll"));
        g::wr32(kScroll, u32(kRollStart + (-1600 * n) / 240));
        gx::host_divides(1);  // by 240; the product by -1600 is shifts and adds
        lay.run("roll");
        g::charge(35);  // the divide's cycles beyond its word
        if (n >= 240) {
          g::wr16(rec + RANK_STEP, 2);
          g::wr16(rec + RANK_COUNT, 0);
          lay.run("roll_next");
        } else {
          lay.skip("roll_next");
        }
        lay.run("roll_jump");
        break;
      case 2:
        lay.skip_all({"roll", "roll_next", "roll_jump", "move_pause", "move_step", "stop_test", "stop", "move_jump",
                      "hand_over"});  // the other cases
        g::pc(lay.at("wait_test"));
        lay.run("wait_test");
        if (n >= 40) {
          g::wr16(rec + RANK_STEP, 3);
          g::wr16(rec + RANK_COUNT, 0);
          lay.run("wait_next");
          const s32 h = g::rds32(kHighlight);
          if (h < 6) {
            g::wr16(rec + RANK_STEP, 4);
            lay.run("near");
            lay.skip("stop_place", "stop_clamp");  // the stop place's side
          } else {
            lay.skip("near");  // the other side
            g::pc(lay.at("stop_place"));
            g::wr16(rec + RANK_STOP, u16(80 * (h - 4)));
            lay.run("stop_place");
            if (g::rds16(rec + RANK_STOP) > 1120) {
              g::wr16(rec + RANK_STOP, 1120);
              lay.run("stop_clamp");
            } else {
              lay.skip("stop_clamp");  // the clamp's store
            }
          }
        } else {
          lay.skip("wait_next", "stop_clamp");  // the step's change
        }
        g::pc(lay.at("wait_jump"));
        lay.run("wait_jump");
        break;
      case 3:
        lay.skip_all({"roll", "roll_next", "roll_jump", "wait_test", "wait_next", "near", "stop_place", "stop_clamp",
                      "wait_jump", "hand_over"});  // the other cases
        g::pc(lay.at("move_pause"));
        lay.run("move_pause");
        if (g::rds16(kPause) == 0) {
          g::wr32(kScroll, g::rd32(kScroll) + 10u);
          lay.run("move_step");
        } else {
          lay.skip("move_step");  // the position's step
        }
        g::pc(lay.at("stop_test"));
        lay.run("stop_test");
        if (g::rds32(kScroll) >= g::rds16(rec + RANK_STOP)) {
          g::wr32(kScroll, u32(s32(g::rds16(rec + RANK_STOP))));
          g::wr16(rec + RANK_STEP, 4);
          g::wr16(rec + RANK_COUNT, 0);
          lay.run("stop");
        } else {
          lay.skip("stop");
        }
        g::pc(lay.at("move_jump"));
        lay.run("move_jump");
        break;
      case 4:
        lay.skip("roll", "move_jump");  // the other cases
        g::pc(lay.at("hand_over"));
        g::wr32(kPhase, 2);
        g::wr16(rec + RANK_STEP, 5);
        lay.run("hand_over");
        break;
      default:
        lay.skip("roll", "hand_over");  // every case
        break;
    }
    g::pc(lay.at("edge_rows"));
    const s32 r = s32((g::rd32(kScroll) & 0x3FFu) >> 4);
    lay.lead("edge_rows", 4);
    if (!fill(lay.site("edge_rows", 9), 0, r, kBlank, 40, 1)) return;
    if (!fill(lay.site("edge_rows", 16), 0, (r + 30) & 63, kBlank, 40, 1)) return;
  }
  g::pc(lay.at("scroll_word"));
  lay.lead("scroll_word");
  if (!gx::call_args(kYScrollWord, lay.site("scroll_word", 2), 2, g::rd32(kScroll) & 0x3FFu)) return;
  g::pc(lay.at("end"));
  lay.run("end");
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
