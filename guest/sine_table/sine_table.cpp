// The sine table of the fixed-point rotation code, built once at start-up
// from the single-precision sine routine (65,537 Q14 entries), and the
// one-entry lookup into it.
#include "guest/gx.h"
#include "guest/sine_table/sine_table.h"

using namespace sine_table;

// Entry n := trunc(sine(n x scale / divisor) x amplitude), n = 0 .. 0x10000,
// written through the uncached alias.
GUEST_ROUTINE(8000A2B0, 8000A34C) {
  gx::frame fr(48, 40);
  g::pc(0x8000A2B4u);
  // The split between the frame's set-up, the pass (13 words with the
  // call's pair) and the close (12) is an estimate.
  g::charge(13);
  const g::fs scale = g::rdf(kScale);
  const g::fs divisor = g::rdf(kDivisor);
  const g::fs amplitude = g::rdf(kAmplitude);
  u32 out = kSineTable;
  for (s32 n = 0; n <= 0x10000; ++n) {
    g::pc(0x8000A2E8u);
    g::fs x = g::fs::cvt(n);
    g::f(12, x);
    g::pc(0x8000A2ECu);
    x = x * scale;
    g::f(12, x);
    g::pc(0x8000A2F4u);  // the divide in the call's delay slot
    x = x / divisor;
    g::f(12, x);
    if (!g::call(kFloatSine, 0x8000A2F0u)) return;
    g::pc(0x8000A2F8u);
    const g::fs y = g::f(0) * amplitude;
    g::f(0, y);
    g::pc(0x8000A2FCu);
    const s32 v = g::fs::trunc(y);
    g::f(2, g::fs::of_bits(u32(v)));
    g::r(g::V0, u32(v));
    g::pc(0x8000A304u);
    g::wr16(out, u16(u32(v)));
    out += 2;
    gx::pass_end(n < 0x10000, 11, 13);  // with the call's 4: 15 a pass
  }
  g::pc(0x8000A318u);
  g::charge(12);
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
