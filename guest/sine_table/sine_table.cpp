// The sine table of the fixed-point rotation code, built once at start-up
// from the single-precision sine routine (65,537 Q14 entries), and the
// one-entry lookup into it.
#include "guest/gx.h"
#include "guest/sine_table/sine_table.h"

using namespace sine_table;

// The split of the 40 words is an estimate (only the range is given): the
// sp move 1; the ra's and the kept registers' stores, the constants' loads,
// the table's address and the count 12; a pass of 13: the count's move to
// the coprocessor, its conversion, the scale's product, the sine's call
// with the divide in its delay slot, the amplitude's product, the
// truncation and its move back 2, the store, the steps of the pointer and
// the count, the branch back and its delay slot 5; the close 12 and the
// return 2. The steps name the whole range. Each float operation's place
// is its word, where a trap of the coprocessor stops.
constexpr gx::step kSineTableSteps[] = {
    {.name = "frame", .fixed = 1},      {.name = "setup", .words = 12},
    {.name = "count_move", .fixed = 1}, {.name = "convert", .fixed = 1},
    {.name = "scale", .fixed = 1},      {.name = "sine_call", .fixed = 2},  // the divide in its delay slot
    {.name = "amplitude", .fixed = 1},  {.name = "truncate", .fixed = 2},
    {.name = "store", .fixed = 5},      {.name = "close", .words = 12},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kSineTableLayout = gx::lay_out({.first = 0x8000A2B0u, .last = 0x8000A34Cu}, kSineTableSteps);

// Entry n := trunc(sine(n x scale / divisor) x amplitude), n = 0 .. 0x10000,
// written through the uncached alias.
GUEST_ROUTINE(8000A2B0, 8000A34C) {
  constexpr gx::laid<kSineTableLayout> lay;
  gx::frame fr(48, 40);
  lay.run("frame");
  g::pc(lay.at("setup"));
  lay.run("setup");
  const g::fs scale = g::rdf(kScale);
  const g::fs divisor = g::rdf(kDivisor);
  const g::fs amplitude = g::rdf(kAmplitude);
  u32 out = kSineTable;
  for (s32 n = 0; n <= 0x10000; ++n) {
    lay.run("count_move");
    g::pc(lay.at("convert"));
    g::fs x = g::fs::cvt(n);
    g::f(12, x);
    lay.run("convert");
    g::pc(lay.at("scale"));
    x = x * scale;
    g::f(12, x);
    lay.run("scale");
    g::pc(lay.end("sine_call") - 4);  // the divide in the call's delay slot
    x = x / divisor;
    g::f(12, x);
    if (!g::call(kFloatSine, lay.at("sine_call"))) return;
    g::pc(lay.at("amplitude"));
    const g::fs y = g::f(0) * amplitude;
    g::f(0, y);
    lay.run("amplitude");
    g::pc(lay.at("truncate"));
    const s32 v = g::fs::trunc(y);
    g::f(2, g::fs::of_bits(u32(v)));
    g::r(g::V0, u32(v));
    lay.run("truncate");
    g::pc(lay.at("store"));
    g::wr16(out, u16(u32(v)));
    out += 2;
    lay.run("store");
    gx::pass_end(n < 0x10000, 0, lay.steps("count_move", "store"));  // with the call's 4: 15 a pass
  }
  g::pc(lay.at("close"));
  lay.run("close");
  fr.pop();
  g::ret();
}

// v0 = entry a0 & 0xFFFF, sign-extended.
GUEST_ROUTINE(8000A350, 8000A368) {
  g::pc(0x8000A350u);
  const u32 a0 = (g::r(g::A0) & 0xFFFFu) * 2u;
  g::r(g::A0, a0);
  g::r(g::V0, u32(s32(g::rds16(0x802D0000u + a0 + 0x3090u))));
  g::charge(5);
  g::ret();
}
