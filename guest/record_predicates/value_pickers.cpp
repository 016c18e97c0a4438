// Pickers over both player records' value +0x1AC (counted only with
// kStateCounterBit and only for records that take part in player choices):
// the smaller or larger value into the object, or the side of its holder
// into the object's player selection.
#include "guest/record_predicates/record_predicates.h"

using namespace record_predicates;

namespace {

// The words of a picker's steps are estimates (the description gives only
// each routine's count): the gate's test of one record is 5 words (its state
// word's load, the bit's mask, the test and its branch pair) and the value's
// load 1; the test that the record takes part 4 (its flags' load, the bit and
// the branch pair, the default in its delay slot).
constexpr int kGateWords = 5 + 1;
constexpr int kPickWords = 4 + kGateWords;

u32 flags(u32 rec) { return g::rd32(rec + PR_FLAGS); }
bool takes_part(u32 rec) { return (flags(rec) & player_record::kPlayerBit) != 0; }
u32 gated(u32 rec) {
  g::charge(5);
  if (!(g::rd32(rec + PR_STATE) & kStateCounterBit)) {
    gx::skips(1);  // the value's load
    return 0;
  }
  g::charge(1);
  return g::rd32(rec + PR_WORK_PICK);
}
u32 pick(u32 rec, u32 absent) {
  g::charge(4);
  if (!takes_part(rec)) {
    gx::skips(kGateWords);  // the gate's test and the value's load
    return absent;
  }
  return gated(rec);
}

void answer_one() {
  g::r(g::V0, 1);
  g::ret();
}

// DRAWF_TARGET_1/2 of OBJ_DRAW_FLAGS := the side code of record `rec` (1 with selection
// bit kPlayer1Bit, else 2).
void write_side(u32 o, u32 rec) {
  const bool first = (flags(rec) & player_record::kPlayer1Bit) != 0;
  const u32 side = first ? 1 : 2;
  g::wr16(o + in_block(OBJ_DRAW_FLAGS), u16((g::rd16(o + in_block(OBJ_DRAW_FLAGS)) & 0xFFF3) | (side << 2)));
  g::charge(7);
  gx::step_if(!first, 1);  // side 2
}

}  // namespace

// Script register R4 := (R5 << 8) + +0x1AC of the record with the smaller value
// (signed; record 0 on a tie), printed as eight hex digits. The steps are
// an estimate (only the range is given), in their order from the entry: the
// frame 2 (its sp move and ra's store), each pick 10, the comparison 3,
// record 1's choice 1, the sum 7 (the register's load, the shift, the
// value's load, the add, the store), the call's moves 2 and its pair, ra's
// reload 1 and the return's pair. The words of the range no step names are
// shared out over the steps, each charged where its step runs.
namespace {
constexpr gx::step kSmallerSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "pick0", .words = kPickWords},
    {.name = "pick1", .words = kPickWords},
    {.name = "compare", .words = 3},
    {.name = "record1", .words = 1},
    {.name = "sum", .words = 7},
    {.name = "moves", .words = 2},
    {.name = "call", .fixed = 2},
    {.name = "reload", .words = 1},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kSmaller = gx::lay_out({.first = 0x800CA740u, .last = 0x800CA854u}, kSmallerSteps);
constexpr gx::laid<kSmaller> smaller;
}  // namespace

GUEST_ROUTINE(800CA740, 800CA854) {
  gx::frame fr(24, 16);
  smaller.run("frame");
  const u32 o = g::r(g::A0);
  smaller.lead("pick0");
  const u32 p0 = pick(kRecords, 0);
  g::pc(smaller.at("pick1"));
  smaller.lead("pick1");
  const u32 p1 = pick(kRecord1, 0);
  g::pc(smaller.at("compare"));
  smaller.run("compare");
  smaller.run_if(s32(p1) < s32(p0), "record1");
  const u32 rec = s32(p1) < s32(p0) ? kRecord1 : kRecords;
  g::pc(smaller.at("sum"));
  const u32 v = (g::rd32(o + (in_block(OBJ_SCRIPT_REGS) + 20)) << 8) + g::rd32(rec + PR_WORK_PICK);
  g::wr32(o + (in_block(OBJ_SCRIPT_REGS) + 16), v);
  smaller.run("sum");
  smaller.lead("moves");
  if (!gx::call2(kWindowHex, smaller.at("call"), v, 8)) return;
  smaller.run("reload");  // ra's reload
  fr.pop();
  answer_one();
}

// Script register R7 := the larger value, unsigned (record 0's on a tie).
// The steps named come to 28 words of the 34 (each pick 10, the comparison
// 4, the store 2, the return's pair 2); the steps hold the other 6 as their
// shares, in proportion: each pick 2, the comparison 1, the store 1.
GUEST_ROUTINE(800CA858, 800CA8DC) {
  const u32 o = g::r(g::A0);
  const u32 p0 = pick(kRecords, 0);
  g::charge(2);  // the pick's share
  const u32 p1 = pick(kRecord1, 0);
  g::charge(2);  // the pick's share
  g::charge(3 + 1);
  gx::step_if(p0 < p1, 1);  // record 1's value
  g::wr32(o + (in_block(OBJ_SCRIPT_REGS) + 28), p0 < p1 ? p1 : p0);
  g::charge(2 + 1);
  answer_one();
}

// Script register R7 := the value of the records the object's player selection chooses
// (the larger, signed, when both are chosen; 0 when none). The words of the
// cases are estimates: 8, 8 and 16 (their gates and the jump to the store;
// both gates and the comparison) and the none case's clear 1; the steps
// named come to 71 words of the 79. The cases and the store hold the other
// 8 as their shares, in proportion: 2, 2 and 4 (the clear and the store
// too few words for one).
GUEST_ROUTINE(800CA8E0, 800CAA18) {
  const u32 o = g::r(g::A0);
  const u32 h = g::rd16(o + in_block(OBJ_DRAW_FLAGS));
  g::charge(1);
  const u32 s = selection_of(h);
  selection_case(s, {8 + 2, 8 + 2, 16 + 4, 1});
  u32 v = 0;
  if (s == 1) {
    v = gated(kRecords);
    g::charge(2 + 2);
  } else if (s == 2) {
    v = gated(kRecord1);
    g::charge(2 + 2);
  } else if (s == 3) {
    const u32 g0 = gated(kRecords), g1 = gated(kRecord1);
    g::charge(3 + 4);
    gx::step_if(s32(g0) < s32(g1), 1);  // record 1's value
    v = s32(g0) < s32(g1) ? g1 : g0;
  } else {
    g::charge(1);
  }
  g::wr32(o + (in_block(OBJ_SCRIPT_REGS) + 28), v);
  g::charge(2);
  answer_one();
}

namespace {

// The side-code pickers' steps are estimates (only the range is given), in
// their order: the bit-31 test 4, each pick 10, the comparison 3 and record
// 1's choice 1, the side's write 8, the answer 1 and the return's pair. The
// words of the range no step names are shared out over the steps, each
// charged where its step runs.
constexpr gx::step kSideSteps[] = {
    {.name = "test", .words = 4},    {.name = "pick0", .words = kPickWords}, {.name = "pick1", .words = kPickWords},
    {.name = "compare", .words = 3}, {.name = "record1", .words = 1},        {.name = "write", .words = 8},
    {.name = "answer", .words = 1},  {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kLargerSide = gx::lay_out({.first = 0x800CAA24u, .last = 0x800CABA4u}, kSideSteps);
constexpr gx::layout kSmallerSide = gx::lay_out({.first = 0x800CABA8u, .last = 0x800CAD28u}, kSideSteps);
using side_lay = gx::laid_member<kLargerSide>;

void pick_side(const gx::layout& member, u32 o, u32 absent, bool smaller) {
  const side_lay lay{member};
  lay.run("test");
  if (g::rd32(o + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) {
    lay.skip("pick0", "write");  // the picks and the side's write
  } else {
    g::pc(lay.at("pick0"));
    lay.lead("pick0");
    const u32 p0 = pick(kRecords, absent);
    g::pc(lay.at("pick1"));
    lay.lead("pick1");
    const u32 p1 = pick(kRecord1, absent);
    const bool second = smaller ? p1 < p0 : p0 < p1;
    g::pc(lay.at("compare"));
    lay.run("compare");
    gx::step_if(second, lay.with("record1"));  // record 1
    g::pc(lay.at("write"));
    lay.lead("write");  // its words are the write's own
    write_side(o, second ? kRecord1 : kRecords);
  }
  g::pc(lay.at("answer"));
  lay.run("answer");
  answer_one();
}

}  // namespace

// The side of the record with the larger value (unsigned; record 0 on a tie).
GUEST_ROUTINE(800CAA24, 800CABA4) { pick_side(kLargerSide, g::r(g::A0), 0, false); }

// The side of the record with the smaller value (unsigned; a record that
// takes no part counts 0xFFFFFFFF; record 0 on a tie).
GUEST_ROUTINE(800CABA8, 800CAD28) { pick_side(kSmallerSide, g::r(g::A0), 0xFFFFFFFFu, true); }
