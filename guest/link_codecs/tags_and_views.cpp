// Tag flags, objects created on one cabinet, and the view parameters,
// copied to the other cabinet; and two messages that carry nothing the
// other cabinet uses.
#include "guest/link_codecs/link_codecs.h"

using namespace link_codecs;

// ---- 0x34: a tag flag ---------------------------------------------------------------------------------
// a1 = {halfword key bits 8-23, byte key bits 0-7}. v0 = a0 + 4.
GUEST_ROUTINE(800ADECC, 800ADEFC) {
  writer out{g::r(g::A0)};
  const u32 blk = g::r(g::A1);
  out.b(0x34);
  out.h(g::rd16(blk));
  out.b(g::rd8(blk + 2));
  g::charge(11);
  give(out.p);
}

// The first kind-12 record of the active list whose key matches gains bit
// 16 of its flag word. v0 = a0 + 3. The split between the steps is an
// estimate: 14 words to read the operands and test the head index, 3 for
// the key; a pass of 34, the record's tests 22 (its address by shifts and
// adds among them), the set 6, the next index and the branch back 6; 4 to
// return.
GUEST_ROUTINE(800ADF00, 800ADFD8) {
  constexpr int kTests = 22, kSet = 6, kNext = 6;
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 3, 55)) return give(kInEnd);
  reader in{a0};
  const s32 h = in.sh();
  const u32 b = in.b();
  s32 i = object_pool::first_active();
  g::charge(14);
  if (i >= 0) {
    const u32 key = u32(h << 8) | b;
    g::charge(3);
    for (;;) {
      const u32 r = record(i);
      g::charge(kTests);
      if (g::rds16(r + REC_KIND) == KIND_BALLISTIC && g::rd32(r + FLIGHT_OWNER) == key) {
        g::wr32(r + FLIGHT_STATE, g::rd32(r + FLIGHT_STATE) | FLIGHT_FINISHED);
        g::charge(kSet);
        gx::skips(kNext);  // the next index
        break;
      }
      i = object_pool::next_index(r);
      gx::skips(kSet);  // the set
      if (i < 0) {
        g::charge(kNext);
        break;
      }
      gx::loop_pass(kNext, kTests + kSet + kNext);
    }
  } else {
    gx::skips(3 + kTests + kSet + kNext);  // the key and the walk
  }
  g::charge(2);
  give(a0 + 3);
}

// ---- 0x35: an object created ---------------------------------------------------------------------------
// a1 = {byte kind at +1, positions +4/+8/+12, angles +16/+18, related id
// +22}. v0 = a0 + 17.
GUEST_ROUTINE(800ADFDC, 800AE09C) {
  writer out{g::r(g::A0)};
  const u32 blk = g::r(g::A1);
  out.b(0x35);
  out.b(g::rd8(blk + 1));
  for (u32 off : {4u, 8u, 12u}) out.w24(g::rd32(blk + off));
  for (u32 off : {16u, 18u, 22u}) out.h(g::rd16(blk + off));
  g::charge(47);
  give(out.p);
}

// Creates the object with the kind, position and two angles received (the
// third angle 0). v0 = a0 + 16.
GUEST_ROUTINE(800AE0A0, 800AE1F0) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 16, 85)) return give(kInEnd);
  gx::frame fr(48, 40);
  const u32 sp = fr.sp();
  reader in{a0};
  const u32 kind = in.b();
  for (u32 k = 0; k < 3; ++k) g::wr32(sp + 16 + 4 * k, u32(in.s24()));
  g::wr16(sp + 32, u16(in.h()));
  g::wr16(sp + 34, u16(in.h()));
  g::wr16(sp + 36, 0);
  const s32 related = in.sh();
  // The split between the steps is an estimate, and so is the call's site
  // placed by it: 74 words to the call's four moves (the three values' sign
  // extension among them), 3 after it.
  g::charge(74);
  // Creates an object of the kind (the result is not looked at).
  if (!gx::call4(kCreateByType, 0x800AE1D8u, kind, sp + 16, sp + 32, u32(related))) return;
  g::r(g::V0, a0 + 16);
  g::charge(3);
  fr.pop();
  g::ret();
}

// ---- 0x36 and 0x37: nothing for the other cabinet ------------------------------------------------------
GUEST_ROUTINE(800AE1F4, 800AE200) {
  const u32 a0 = g::r(g::A0);
  g::wr8(a0, 0x36);
  gx::exit_stretch(0x800AE1F4u, 0x800AE200u);
  give(a0 + 1);
}
GUEST_ROUTINE(800AE204, 800AE208) {
  gx::exit_stretch(0x800AE204u, 0x800AE208u);
  give(g::r(g::A0));
}
// a1 = {byte, halfword at +2}. v0 = a0 + 4.
GUEST_ROUTINE(800AE20C, 800AE23C) {
  writer out{g::r(g::A0)};
  const u32 blk = g::r(g::A1);
  out.b(0x37);
  out.b(g::rd8(blk));
  out.h(g::rd16(blk + 2));
  g::charge(11);
  give(out.p);
}
GUEST_ROUTINE(800AE240, 800AE244) {
  gx::exit_stretch(0x800AE240u, 0x800AE244u);
  give(g::r(g::A0) + 3);
}

// ---- 0x38: the first two view parameters ------------------------------------------------------------------
// a1 = {byte, word at +4}. v0 = a0 + 6.
GUEST_ROUTINE(800AE248, 800AE288) {
  writer out{g::r(g::A0)};
  const u32 blk = g::r(g::A1);
  out.b(0x38);
  out.b(g::rd8(blk));
  out.w(g::rd32(blk + 4));
  gx::exit_stretch(0x800AE248u, 0x800AE288u);
  give(out.p);
}

// Sets the two view parameters through the status display. v0 = a0 + 5.
GUEST_ROUTINE(800AE28C, 800AE2E8) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 5)) return give(kInEnd);
  gx::frame fr(24, 16);
  reader in{a0};
  const u32 a = in.b(), w = in.w();
  g::r(g::A0, a);
  g::r(g::A1, w);
  gx::stretch(0x800AE28Cu, 0x800AE2C8u);
  if (!g::call(kStatusSetMode, 0x800AE2CCu)) return;  // sets them when a differs
  g::r(g::V0, a0 + 5);
  fr.pop();
  gx::exit_stretch(0x800AE2D4u, 0x800AE2E8u);
  g::ret();
}

// ---- 0x39: the two view floats ---------------------------------------------------------------------------------
// At the stream pointer: each float times the scale, truncated to an
// integer. v0 = the advanced stream pointer.
GUEST_ROUTINE(800AE2EC, 800AE370) {
  g::pc(0x800AE2ECu);
  writer out{g::rd32(kStreamPtr)};
  out.b(0x39);
  gx::stretch(0x800AE2ECu, 0x800AE304u);
  for (u32 at : {kViewFloatA, kViewFloatB}) {
    const bool first = at == kViewFloatA;
    g::pc(first ? 0x800AE308u : 0x800AE334u);
    const s32 v = g::fs::trunc(g::rdf(at) * g::rdf(kViewScale));
    out.w(u32(v));
    if (first)
      gx::stretch(0x800AE308u, 0x800AE330u);
    else
      gx::stretch(0x800AE334u, 0x800AE360u);
  }
  g::pc(0x800AE364u);
  g::wr32(kStreamPtr, out.p);
  gx::exit_stretch(0x800AE364u, 0x800AE370u);
  give(out.p);
}
