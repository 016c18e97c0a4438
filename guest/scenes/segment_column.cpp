// A scene with a tall column: a model at the fixed placement (entered in the
// hit-id list), the column's segments near the scene height, a backdrop that
// follows the viewer and a model that blinks between two forms.
#include "guest/scenes/scenes.h"

using namespace scenes;

namespace {
constexpr s32 kSegmentHeight = 96000;
constexpr u32 kSegments = 0x230;  // 11 segment models
}  // namespace

// The split between the steps is an estimate (only the range is given): the
// frame 6 (sp, ra, s0-s3), the first model's moves 3 and its call's pair,
// the divide 3 (the position's load and the divide, whose cycles beyond its
// word are charged with it), the bounds 8, a segment's pass 13 (the height's
// load 3, the draw's stacked argument and moves 5, the call's pair, the step,
// the test and the branch back 3), the hit id 4, the backdrop 15 (its height
// 8, the draw's stacked arguments and moves 7) and its call's pair, the
// blinking model's choice 10, its moves 3 and its call's pair, the reloads 6
// and the return 2. The frame, the pass and the pairs keep their words; the
// words of the range no step names are shared out over the other steps by
// their words. The places and the calls' sites lie where these words put
// them.
constexpr gx::step kColumnSteps[] = {
    {.name = "frame", .fixed = 6},  // sp, ra, s0-s3
    {.name = "first_moves", .words = 3}, {.name = "first_pair", .fixed = 2},    {.name = "divide", .words = 3},
    {.name = "bounds", .words = 8},      {.name = "segment_pass", .fixed = 13}, {.name = "hit_id", .words = 4},
    {.name = "backdrop", .words = 15},   {.name = "backdrop_pair", .fixed = 2}, {.name = "blink", .words = 10},
    {.name = "blink_moves", .words = 3}, {.name = "blink_pair", .fixed = 2},    {.name = "reloads", .words = 6},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kColumn = gx::lay_out({.first = 0x80094BF4u, .last = 0x80094D54u}, kColumnSteps);

GUEST_ROUTINE(80094BF4, 80094D54) {
  constexpr gx::laid<kColumn> lay;
  const u32 rec = g::r(g::A0);
  gx::frame fr(48, 40);
  lay.run("frame");
  lay.lead("first_moves");  // the moves are the call's
  if (!gx::call3(kPacketDraw, lay.at("first_pair"), 0x79F, kFixedPos, kFixedMatrix)) return;
  const s32 n =
      gx::div_checked(g::rd32(kMoverPosition), u32(kSegmentHeight), lay.at("divide"), lay.with("divide") + 35);
  const s32 hi = n + 3 >= 12 ? 11 : n + 3;
  const s32 lo = n - 1 < 0 ? 0 : n - 1;
  lay.run("bounds");
  if (lo >= hi) lay.skip("segment_pass");
  const u32 pass = lay.at("segment_pass");
  for (s32 k = lo; k < hi; ++k) {
    g::pc(pass);
    const u32 h = g::rd32(kMoverPosition);
    g::charge(3);
    if (!gx::call5(kValueDraw, pass + 4u * (3 + 5), kSegments + u32(k), 0, 0u - h, 0, kFixedMatrix)) return;
    g::pc(pass + 4u * (3 + 5 + 2));
    gx::pass_end(k + 1 < hi, 3, 13);  // the step, the test and the branch back close every pass
  }
  g::pc(lay.at("hit_id"));
  lay.lead("hit_id");  // its words are the append's own
  append_hit_id(0x79F);
  const s32 h = g::rds32(kMoverPosition);
  const u32 y = g::rd32(rec + PR_BLOCK_60) + g::rd32(kViewY) - u32(h / 2);
  lay.lead("backdrop", 8);  // its height; the stacked arguments and moves are the draw's
  if (!angle_draw(lay.at("backdrop_pair"), 0x801, g::rd32(kViewX), y, g::rd32(kViewZ), 0, 0, 0)) return;
  g::pc(lay.at("blink"));
  g::wr32(kDrawPassWord, 0);
  u32 m = 0x795;
  if (g::rds16(kPause) == 0 && (g::rd32(kFrameClock) & 0x40) == 0) m = 0x796;
  lay.run("blink");
  lay.lead("blink_moves");
  if (!gx::call3(kPacketDraw, lay.at("blink_pair"), m, kFixedPos, kFixedMatrix)) return;
  g::pc(lay.at("reloads"));
  lay.run("reloads");
  fr.pop();
  g::ret();
}
