// Effects an object script repeats on the other cabinet: a timed colour
// flash, a per-frame callback on the player record, and timed or direct
// changes of the value records of one or both sets.
#include "guest/link_control/link_control.h"

using namespace link_control;

namespace {

constexpr u32 kTimedOpcodes = 0x80135AB8u;   // bytes by set mask - 1
constexpr u32 kDirectOpcodes = 0x80135ABCu;  // bytes by set mask - 1

// The opcode of a table-coded encoder: the table byte at the argument word
// (set mask - 1, 0-2, as the senders store it).
u32 table_opcode(u32 table, u32 index) { return g::rd8(table + index); }

}  // namespace

// ---- 0x5F: colour flash ---------------------------------------------------------------------------------
GUEST_ROUTINE(800B19DC, 800B19F4) {
  writer out{g::r(g::A0)};
  out.b(0x5F);
  out.b(g::rd8(g::r(g::A1) + 3));
  gx::exit_stretch(0x800B19DCu, 0x800B19F4u);
  give(out.p);
}

// The split between the steps is an estimate: the frame and the byte's read
// taken as 5 words.
GUEST_ROUTINE(800B19F8, 800B1A28) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 1)) {
    gx::skips(11);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(24, 16);
  g::charge(5);
  // Timed colour flash by its code.
  if (!gx::call_args(kFlash, 0x800B1A10u, 1, g::rd8(a0))) return;
  g::r(g::V0, a0 + 1);
  g::charge(3);
  fr.pop();
  g::ret();
}

// ---- 0x60: per-frame callback -----------------------------------------------------------------------------
GUEST_ROUTINE(800B1A2C, 800B1A50) {
  writer out{g::r(g::A0)};
  const u32 code = g::rd32(g::r(g::A1));
  out.b(0x60);
  out.h(code);
  gx::exit_stretch(0x800B1A2Cu, 0x800B1A50u);
  give(out.p);
}

// The split between the steps is an estimate: the frame and the code's read
// taken as 9 words.
GUEST_ROUTINE(800B1A54, 800B1A90) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 2)) {
    gx::skips(14);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(24, 16);
  const u32 code = reader{a0}.h();
  g::charge(9);
  // The player record's per-frame callback by its code.
  if (!gx::call_args(kCallback, 0x800B1A78u, 0, code)) return;
  g::r(g::V0, a0 + 2);
  g::charge(3);
  fr.pop();
  g::ret();
}

// ---- 0x61-0x63: timed change of the value records ---------------------------------------------------------
GUEST_ROUTINE(800B1A94, 800B1B18) {
  writer out{g::r(g::A0)};
  const u32 a = g::r(g::A1);
  out.b(table_opcode(kTimedOpcodes, g::rd32(a)));
  for (u32 off : {4u, 6u, 8u, 10u}) out.h(g::rd16(a + off));
  out.b(g::rd8(a + 15));
  g::charge(32);
  give(out.p);
}

// The four values go to a stack copy that both routines read. The split
// between the steps is an estimate: the frame and the reads taken as 37
// words, each set's test as 3.
GUEST_ROUTINE(800B1B1C, 800B1BF8) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 9)) {
    gx::skips(54);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(40, 32);
  const u32 vals = fr.sp() + 16;
  const u32 mask = g::rd8(a0 - 1) - 0x60;
  reader in{a0};
  for (u32 k = 0; k < 4; ++k) g::wr16(vals + 2 * k, u16(in.h()));
  const u32 frames = in.b();
  g::charge(37);
  for (u32 set = 0; set < 2; ++set) {
    g::charge(3);
    if (!(mask >> set & 1)) {
      gx::skips(4);  // the set's call with its two moves
      continue;
    }
    if (!gx::call_args(kTimedValues[set], 0x800B1BC4u + 0x1Cu * set, 2, vals, frames)) return;
  }
  g::r(g::V0, a0 + 9);
  g::charge(3);
  fr.pop();
  g::ret();
}

// ---- 0x64-0x66: direct change of the value records ----------------------------------------------------------
GUEST_ROUTINE(800B1BFC, 800B1C38) {
  writer out{g::r(g::A0)};
  const u32 a = g::r(g::A1);
  out.b(table_opcode(kDirectOpcodes, g::rd32(a)));
  for (u32 off : {4u, 5u, 6u}) out.b(g::rd8(a + off));
  g::charge(14);
  give(out.p);
}

// The split between the steps is an estimate: the opcode's and the bytes'
// reads taken as 14 words, each set's test as 3 and its stores as 6.
GUEST_ROUTINE(800B1C3C, 800B1CC0) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 3)) {
    gx::skips(32);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  const u32 mask = g::rd8(a0 - 1) - 0x63;
  reader in{a0};
  const u32 b0 = in.b(), b1 = in.b(), b2 = in.b();
  g::charge(14);
  for (u32 set = 0; set < 2; ++set) {
    g::charge(3);
    if (!(mask >> set & 1)) {
      gx::skips(6);  // the set's three stores
      continue;
    }
    const u32 r = kValueRecords[set] + VR_BYTES;
    g::wr8(r, u8(b0));
    g::wr8(r + 1, u8(b1));
    g::wr8(r + 2, u8(b2));
    g::charge(6);
  }
  give(a0 + 3);
}
