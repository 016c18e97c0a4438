// The group of flat models that the set-up screens lay over their backdrop:
// a headline and up to three further elements, each in the model set of the
// cabinet's side; two elements have a highlight layer queued one unit
// nearer in z before the plain model.
#include "guest/mode_choice/mode_choice.h"

using namespace mode_choice;

namespace {

constexpr u32 kFrameSize = 56;

// One packet at (0, y, z), all angles 0; the prefixed builder takes the
// prefix parameters 0 and 1.
bool queue(u32 model, u32 y, u32 z, bool prefixed, u32 site) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, 0);
  g::wr32(sp + 20, 0);
  g::wr32(sp + 24, 0);
  g::charge(3);
  if (prefixed) {
    g::wr32(sp + 28, 0);
    g::wr32(sp + 32, 1);
    g::charge(3);
  }
  return gx::call4(prefixed ? kModelPacketPre : kModelDraw, site, model, 0, y, z);
}

}  // namespace

// (a0 headline 1-4, a1 upper pair 1-2, a2 lower single 1-2, a3 lower pair
// 1-2); any other value queues nothing for its element.
// The split of the 205 words is an estimate (only the range is given): the
// frame 2, the arguments and the side's load 14, the headline's tests 4; a
// plain packet 9 words (its 3 stores, its 4 moves and its pair), a prefixed
// one 12 (3 more stores); each case of the headline jumps past the others
// (2), the side's test of cases 3 and 4 is 2 words and the plain side jumps
// past the prefixed one (2); the first test of each further element 3, each
// further test 2, the lower single's first side jumps past the other (2);
// the reloads 2 and the return 2. The 36 words the steps leave of the range
// are shared out over them by their words (the frame and the return take
// none), each charged at its step's start, so that an element not drawn
// leaves out its packet with its share. A packet's call stands after its
// share, its stores and its moves.
constexpr gx::step kGroupSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "arguments", .words = 14},      {.name = "headline", .words = 4},
    {.name = "case1", .words = 9},           {.name = "case1_jump", .words = 2},
    {.name = "case2", .words = 9},           {.name = "case2_jump", .words = 2},
    {.name = "case3_side", .words = 2},      {.name = "case3_plain", .words = 9},
    {.name = "case3_jump", .words = 2},      {.name = "case3_prefixed", .words = 12},
    {.name = "case3_end", .words = 2},       {.name = "case4_side", .words = 2},
    {.name = "case4_plain", .words = 9},     {.name = "case4_jump", .words = 2},
    {.name = "case4_prefixed", .words = 12}, {.name = "upper_test", .words = 3},
    {.name = "upper_highlight", .words = 9}, {.name = "upper_plain_test", .words = 2},
    {.name = "upper_plain", .words = 9},     {.name = "lower_test", .words = 3},
    {.name = "lower_one", .words = 9},       {.name = "lower_jump", .words = 2},
    {.name = "lower_two_test", .words = 2},  {.name = "lower_two", .words = 9},
    {.name = "pair_test", .words = 3},       {.name = "pair_highlight", .words = 9},
    {.name = "pair_plain_test", .words = 2}, {.name = "pair_plain", .words = 9},
    {.name = "reloads", .words = 2},         {.name = "return", .fixed = 2},
};
constexpr gx::layout kGroup = gx::lay_out({.first = 0x8001EC74u, .last = 0x8001EFA4u}, kGroupSteps);
using laid_group = gx::laid<kGroup>;

namespace {

// The packet of step `s`: its share, then its stores, moves and call.
bool packet(laid_group::id s, u32 model, u32 y, u32 z, bool prefixed) {
  constexpr laid_group lay;
  lay.lead(s);
  return queue(model, y, z, prefixed, lay.site(s, prefixed ? 3 + 3 + 4 : 3 + 4));
}

}  // namespace

GUEST_ROUTINE(8001EC74, 8001EFA4) {
  constexpr laid_group lay;
  gx::frame fr(kFrameSize, 48);
  lay.run("frame");
  const s32 headline = g::rs(g::A0);
  const s32 upper = g::rs(g::A1);
  const s32 lower = g::rs(g::A2);
  const s32 pair = g::rs(g::A3);
  const bool side1 = g::rd32(kSide) != 0;
  lay.run("arguments");

  lay.run("headline");
  switch (headline) {
    case 1:
      lay.skip("case2", "case4_prefixed");  // the other cases
      if (!packet("case1", side1 ? 3031 : 3033, kUpperY, kPlainZ, false)) return;
      lay.run("case1_jump");
      break;
    case 2:
      lay.skip("case1", "case1_jump");
      lay.skip("case3_side", "case4_prefixed");  // the other cases
      if (!packet("case2", side1 ? 3032 : 3034, kUpperY, kPlainZ, false)) return;
      lay.run("case2_jump");
      break;
    case 3:
      lay.skip("case1", "case2_jump");
      lay.skip("case4_side", "case4_prefixed");  // the other cases
      lay.run("case3_side");
      if (side1) {
        lay.skip("case3_prefixed", "case3_end");  // the other side's packet and jump
        if (!packet("case3_plain", 3035, kUpperY, kPlainZ, false)) return;
        lay.run("case3_jump");
      } else {
        lay.skip("case3_plain", "case3_jump");  // the other side's packet and jump
        if (!packet("case3_prefixed", 3037, kUpperY, kPlainZ, true)) return;
        lay.run("case3_end");
      }
      break;
    case 4:
      lay.skip("case1", "case3_end");  // the other cases
      lay.run("case4_side");
      if (side1) {
        lay.skip("case4_prefixed");  // the other side's packet
        if (!packet("case4_plain", 3036, kUpperY, kPlainZ, false)) return;
        lay.run("case4_jump");
      } else {
        lay.skip("case4_plain", "case4_jump");  // the other side's packet and jump
        if (!packet("case4_prefixed", 3038, kUpperY, kPlainZ, true)) return;
      }
      break;
    default:
      lay.skip("case1", "case4_prefixed");  // the cases
      break;
  }

  lay.run("upper_test");
  if (upper == 2) {
    if (!packet("upper_highlight", side1 ? 3014 : 3015, kUpperY, kHighlightZ, false)) return;
  } else {
    lay.skip("upper_highlight");
  }
  lay.run("upper_plain_test");
  if (upper == 1 || upper == 2) {
    if (!packet("upper_plain", side1 ? 3017 : 3018, kUpperY, kPlainZ, false)) return;
  } else {
    lay.skip("upper_plain");
  }

  lay.run("lower_test");
  if (lower == 1) {
    if (!packet("lower_one", side1 ? 3027 : 3029, kLowerY, kPlainZ, false)) return;
    lay.run("lower_jump");                    // the jump over the other single
    lay.skip("lower_two_test", "lower_two");  // the other single's test and packet
  } else {
    lay.skip("lower_one", "lower_jump");  // the first single and the jump after it
    lay.run("lower_two_test");
    if (lower == 2) {
      if (!packet("lower_two", side1 ? 3028 : 3030, kLowerY, kPlainZ, false)) return;
    } else {
      lay.skip("lower_two");
    }
  }

  lay.run("pair_test");
  if (pair == 2) {
    if (!packet("pair_highlight", 3013, kLowerY, kHighlightZ, false)) return;
  } else {
    lay.skip("pair_highlight");
  }
  lay.run("pair_plain_test");
  if (pair == 1 || pair == 2) {
    if (!packet("pair_plain", 3016, kLowerY, kPlainZ, false)) return;
  } else {
    lay.skip("pair_plain");
  }
  lay.run("reloads");
  fr.pop();
  g::ret();
}
