// Script commands that test the game world and answer in the condition
// byte, 4 for yes and 0 for no: whether an object of a key exists, whether
// the selected players in play carry a flag, whether a player of the other
// cabinet is selected, and the player records' flags, parameter blocks and
// the link mode.
#include "guest/script_commands/script_commands.h"
#include "guest/object_pool/player_selection.h"

using namespace script_commands;

namespace {

constexpr u32 kYes = 4;

void answer(u32 b, bool yes, u32 length) {
  g::wr8(b + in_block(OBJ_SCRIPT_CC), yes ? kYes : 0);
  advance(b, length);
  g::charge(6);
}

// Player selection of bits 24-25: from the command's nibble n = bits 8-11,
// or from bits 2-3 of the object flags when n has bit 2 or 3.
u32 selection(u32 b, u32 word) {
  const u32 n = (word >> 8) & 0xF;
  g::charge(6);
  if ((n & 0xC) != 0) {
    const u16 f = g::rd16(b + in_block(OBJ_DRAW_FLAGS));
    g::charge(8);
    gx::skips(6);  // the nibble's selection
    return object_pool::selection_mask(f);
  }
  g::charge(6);
  gx::skips(8);  // the object flags' selection
  return ((n & 1) ? kPlayer1Bit : 0) | ((n & 2) ? kPlayer2Bit : 0);
}

// The hit family: some selected player in play (bound to the linked object
// when there is one) whose flag `bit` is set (want = true) or clear. The
// split between the steps is an estimate (only the range is given): the
// selection 20, each record's tests 6, its link test 4 and its member's
// condition 4 (the second record's left out once the first has answered
// yes), the answer 6 and the return. The words of the range no step names
// are shared out over the steps by their words, so that a path charges only
// the shares of the steps it runs.
constexpr gx::step kHitSteps[] = {
    {.name = "selection", .words = 20},    {.name = "first_tests", .words = 6},  {.name = "first_link", .words = 4},
    {.name = "first_member", .words = 4},  {.name = "second_tests", .words = 6}, {.name = "second_link", .words = 4},
    {.name = "second_member", .words = 4}, {.name = "answer", .words = 6},       {.name = "return", .fixed = 2},
};
constexpr gx::layout kHitOpen = gx::lay_out({.first = 0x800BAEACu, .last = 0x800BAFECu}, kHitSteps);
constexpr gx::layout kHitClosed = gx::lay_out({.first = 0x800BAFF0u, .last = 0x800BB130u}, kHitSteps);
constexpr gx::layout kHitShot = gx::lay_out({.first = 0x800BB134u, .last = 0x800BB274u}, kHitSteps);
using hit_lay = gx::laid_member<kHitOpen>;

void hit_test(const gx::layout& member, u32 bit, bool want) {
  const hit_lay lay{member};
  constexpr hit_lay::id tests[2] = {"first_tests", "second_tests"}, links[2] = {"first_link", "second_link"},
                        members[2] = {"first_member", "second_member"};
  const u32 b = g::r(g::A0);
  g::pc(lay.at("selection"));
  lay.lead("selection");  // its words are the selection's own
  const u32 sel = selection(b, g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC))));
  bool yes = false;
  for (u32 p = 0; p < 2; ++p) {
    if (yes) {
      lay.skip("second_tests", "second_member");  // the second record's tests
      break;
    }
    g::pc(lay.at(tests[p]));
    const u32 rec = player_record::record(p);
    const u32 f = g::rd32(rec + PR_FLAGS);
    lay.run(tests[p]);
    if ((sel & f) == 0 || (f & kPlayerBit) == 0) {
      lay.skip(links[p], members[p]);  // the link's test and the member's condition
      continue;
    }
    const s16 linked = g::rds16(b + in_block(OBJ_BOUND_INDEX));
    lay.run(links[p]);
    if (linked != -1 && g::rds16(rec + player_record::PR_POOL_INDEX) != linked) {
      lay.skip(members[p]);  // the member's condition
      continue;
    }
    yes = ((f & bit) != 0) == want;
    lay.run(members[p]);
  }
  g::pc(lay.at("answer"));
  lay.lead("answer");  // its words are the answer's own
  answer(b, yes, 4);
  g::ret();
}

// The object tests: v0 of the key search; found when its low halfword is not negative.
bool find_key(u32 b, u32 site) {
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::charge(4);
  return gx::call1(kFindByKey, site, g::rd32(cmd + 4));  // live record with that key
}

}  // namespace

// 4 when no live object has the key, or the found one takes no events (bit 0x400).
GUEST_ROUTINE(800BAAB0, 800BAB54) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  // The split between the steps is an estimate: no addresses inside; the
  // frame's 4 words before the search.
  g::charge(4);
  if (!find_key(b, 0x800BAAD4u)) return;
  g::pc(0x800BAADCu);
  const s16 i = s16(u16(g::r(g::V0)));
  g::charge(4);
  bool yes = true;
  if (i >= 0) {
    yes = (g::rd16(block_of(i) + in_block(OBJ_DRAW_FLAGS)) & 0x400) != 0;
    g::charge(16);  // the record's address by the stride 696, the bit's test
  } else {
    gx::skips(16);  // the found object's bit
  }
  answer(b, yes, 8);
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}

// 4 when no live object has the key.
GUEST_ROUTINE(800BAB58, 800BABB4) {
  gx::frame fr(32, 28);
  fr.keep(g::S0, 24);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  // The split between the steps is an estimate: no addresses inside; the
  // frame's 4 words before the search, 5 before the return.
  g::charge(4);
  if (!find_key(b, 0x800BAB7Cu)) return;
  g::pc(0x800BAB84u);
  answer(b, s16(u16(g::r(g::V0))) < 0, 8);
  fr.restore(g::S0, 24);
  g::charge(5);
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(800BAEAC, 800BAFEC) { hit_test(kHitOpen, kOpenToShotsBit, true); }
GUEST_ROUTINE(800BAFF0, 800BB130) { hit_test(kHitClosed, kOpenToShotsBit, false); }
GUEST_ROUTINE(800BB134, 800BB274) { hit_test(kHitShot, kShotBit, true); }

// 4 when a player record has both kPlayerBit and kAltTakenBit in its flags.
GUEST_ROUTINE(800BB278, 800BB2CC) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BB278u);
  // The split between the steps is an estimate: no addresses inside.
  g::charge(10);
  bool yes =
      (g::rd32(player_record::record(0) + PR_FLAGS) & (kPlayerBit | kAltTakenBit)) == (kPlayerBit | kAltTakenBit);
  if (!yes) {
    yes = (g::rd32(player_record::record(1) + PR_FLAGS) & (kPlayerBit | kAltTakenBit)) == (kPlayerBit | kAltTakenBit);
    g::charge(4);
  } else {
    gx::skips(4);  // player record 1's test
  }
  answer(b, yes, 4);
  g::ret();
}

// 4 when a player record's parameter block is the command's word +4.
GUEST_ROUTINE(800BB2D0, 800BB320) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BB2D0u);
  const u32 v = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4);
  g::charge(13);  // the split between the steps is an estimate: no addresses inside
  const bool yes = g::rd32(player_record::record(0) + PR_NODE) == v || g::rd32(player_record::record(1) + PR_NODE) == v;
  answer(b, yes, 8);
  g::ret();
}

// 4 when the link mode is 1.
GUEST_ROUTINE(800BB324, 800BB358) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BB324u);
  g::charge(6);  // the split between the steps is an estimate: no addresses inside
  answer(b, g::rd32(prog::kLinkMode) == 1, 4);
  g::ret();
}

// 4 when a selected player in play is the other cabinet's and not driven by the link.
// The split between the steps is an estimate (only the range is given): the
// selection 20, each record's tests 6 and its side's test 7 (the second
// record's left out once the first has answered yes), the answer 6 and the
// return. The words of the range no step names are shared out over the
// steps by their words, so that a first record that answers yes charges
// only the steps it runs.
constexpr gx::step kOtherSideSteps[] = {
    {.name = "selection", .words = 20},   {.name = "first_tests", .words = 6}, {.name = "first_side", .words = 7},
    {.name = "second_tests", .words = 6}, {.name = "second_side", .words = 7}, {.name = "answer", .words = 6},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kOtherSide = gx::lay_out({.first = 0x800BB35Cu, .last = 0x800BB4F0u}, kOtherSideSteps);
using other_side_lay = gx::laid<kOtherSide>;

GUEST_ROUTINE(800BB35C, 800BB4F0) {
  constexpr other_side_lay lay;
  constexpr other_side_lay::id tests[2] = {"first_tests", "second_tests"}, sides[2] = {"first_side", "second_side"};
  const u32 b = g::r(g::A0);
  g::pc(0x800BB35Cu);
  lay.lead("selection");  // its words are the selection's own
  const u32 sel = selection(b, g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC))));
  bool yes = false;
  for (u32 p = 0; p < 2; ++p) {
    if (yes) {
      lay.skip("second_tests", "second_side");  // the second record's tests
      break;
    }
    g::pc(lay.at(tests[p]));
    const u32 f = g::rd32(player_record::record(p) + PR_FLAGS);
    lay.run(tests[p]);
    if ((sel & f) == 0 || (f & kPlayerBit) == 0) {
      lay.skip(sides[p]);  // the side's test
      continue;
    }
    const u32 side = f & (kSideBit | kLinkDrivenBit);
    yes = g::rd32(player_record::kLocalIndex) == 0 ? side == kSideBit : side == 0;
    lay.run(sides[p]);
  }
  g::pc(lay.at("answer"));
  lay.lead("answer");  // its words are the answer's own
  answer(b, yes, 4);
  g::ret();
}
