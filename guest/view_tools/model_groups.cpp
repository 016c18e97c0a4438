// Drawing of a placed model group of the view tools: the group's 18-byte
// placement records in the data ROM, each selecting its rotation order and,
// for model numbers of 128 and above, drawn at its 24-bit position with its
// three angles.
#include "guest/view_tools/view_tools.h"

using namespace view_tools;

namespace {

constexpr u32 kFrame = 104;
constexpr u32 kRaSlot = 100;

// A 24-bit big-endian signed value: three bytes as the top of a word,
// shifted right arithmetically by 8.
s32 read24(u32 at) {
  const u32 b0 = g::rd8(at), b1 = g::rd8(at + 1), b2 = g::rd8(at + 2);
  return s32((b0 << 24) | (b1 << 16) | (b2 << 8)) >> 8;
}

}  // namespace

// a0 = group index (-1 or out of range: nothing). The split of the 120
// words is an estimate (only the range is given): the frame's sp and ra 2,
// the kept registers and the sign's test 14, the count's test 4, the
// group's table and the count 10, a record's pass (its loads 39 and the
// selector's limit 1, the rotation's argument and call 3, the model's test
// 5, the draw 9: the stack words 3, the arguments and the call 6, the step
// and the branch back 3), the reloads 12 and the return 2. The 16 words the
// steps leave of the range are shared out over them by their words, so that
// a group out of range, which goes to the reloads, charges only the shares
// of the steps it runs and each pass those of its own.
constexpr gx::step kGroupSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "sign_test", .words = 14},     {.name = "count_test", .words = 4},
    {.name = "group", .words = 10},         {.name = "loads", .words = 39},
    {.name = "selector_limit", .words = 1}, {.name = "rotation", .words = 1},  // its argument's move
    {.name = "rotation_call", .fixed = 2},  {.name = "model_test", .words = 5},
    {.name = "draw", .words = 3 + 4},  // the stack words and the argument moves
    {.name = "draw_call", .fixed = 2},      {.name = "step_back", .words = 3},
    {.name = "reloads", .words = 12},       {.name = "return", .fixed = 2},
};
constexpr gx::layout kGroupLayout = gx::lay_out({.first = 0x8002AD74u, .last = 0x8002AF50u}, kGroupSteps);

GUEST_ROUTINE(8002AD74, 8002AF50) {
  constexpr gx::laid<kGroupLayout> lay;
  constexpr int kPass = lay.steps("loads", "step_back");
  gx::frame fr(kFrame, kRaSlot);
  lay.run("frame");
  const s32 group = g::rs(g::A0);
  lay.run("sign_test");
  bool outside = group < 0;
  if (outside) {
    lay.skip("count_test");
  } else {
    lay.run("count_test");
    outside = group >= g::rds32(kGroupCount);
  }
  if (outside) {
    lay.skip("group", "step_back");  // the group's records
    lay.run("reloads");
    fr.pop();
    g::ret();
    return;
  }
  const u32 p = g::rd32(kGroupTable + 4u * u32(group));
  const s32 n = g::rds16(p);
  lay.run("group");
  if (n <= 0) lay.skip("loads", "step_back");  // the records' loop
  if (n > 0) {
    u32 rec = p + 2;
    for (s32 count = 0; count < n;) {
      const u16 model = g::rd16(rec);
      u32 sel = g::rd8(rec + 2);
      const bool limited = sel >= 6;
      if (limited) sel = 0;
      const s32 x = read24(rec + 3), y = read24(rec + 6), z = read24(rec + 9);
      const u16 ax = g::rd16(rec + 12), ay = g::rd16(rec + 14), az = g::rd16(rec + 16);
      rec += 18;
      lay.run("loads");
      lay.run_if(limited, "selector_limit");
      lay.lead("rotation");
      if (!gx::call_args(kRotationSelect, lay.at("rotation_call"), 1, sel)) return;
      ++count;
      lay.run("model_test");
      if (s16(model) >= 128) {
        lay.lead("draw");  // its share; the stack words and the call charge their own
        stack_args({half(ax), half(ay), half(az)});
        if (!gx::call4(kModelDraw, lay.at("draw_call"), half(model), u32(x), u32(y), u32(z))) return;
      } else {
        lay.skip("draw", "draw_call");  // the draw
      }
      gx::pass_end(count < n, lay.with("step_back"), kPass);
    }
  }
  lay.run("reloads");
  fr.pop();
  g::ret();
}
