// Menu items that step a field of a setting byte (low nibble up to 11, the
// whole byte, high nibble) and print such fields, the high nibble with the
// colour word it selects.
#include "guest/swing_handlers/swing_handlers.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"

using namespace swing_handlers;

namespace {

using prog::kPrint;
using prog::kPrintDec;
using text_layer::kPrintHex;
using prog::kColourTable;
constexpr u32 kSuffix = 0x802C415Cu, kSeparator = 0x802C4164u;

// One step of the field (mask) of the byte at a0: up by `step` below `top`
// when a1 = 0, down by it above 0 otherwise. `entry` and `store` are the
// words before the direction's test and of the store (the nibbles' masking
// among them). The split between the steps is an estimate: the direction's
// test in the entry, 2 for each bound's test, 2 for the step up and its
// jump past the step down, 1 for the step down, 2 to return.
void adjust(u32 base, u32 mask, u32 step, u32 top, int entry, int store) {
  g::pc(base);
  const u32 at = g::r(g::A0);
  const u32 b = g::rd8(at);
  u32 f = b & mask;
  g::charge(entry + 2);
  if (g::r(g::A1) == 0) {
    gx::skips(2 + 1);  // the step down and its bound's test
    if (f < top) {
      f += step;
      g::charge(2);
    } else {
      gx::skips(2);  // the step up
    }
  } else {
    gx::skips(2 + 2);  // the step up with its jump, and its bound's test
    if (f > 0) {
      f -= step;
      g::charge(1);
    } else {
      gx::skips(1);  // the step down
    }
  }
  g::wr8(at, u8((b & ~mask & 0xFFu) | f));
  g::charge(store);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800D2EF4, 800D2F34) { adjust(0x800D2EF4u, 0x0Fu, 1, 11, 4, 4); }
GUEST_ROUTINE(800D2F38, 800D2F6C) { adjust(0x800D2F38u, 0xFFu, 1, 255, 3, 2); }
GUEST_ROUTINE(800D2F70, 800D2FB0) { adjust(0x800D2F70u, 0xF0u, 0x10, 0xF0, 4, 4); }

// The low nibble in two columns.
// The range runs straight; its words beyond the call's (3) are the frame's:
// the sp move and ra's store before the call, ra's reload after it.
GUEST_ROUTINE(800D2FB4, 800D2FE0) {
  gx::frame fr(24, 20, gx::charged);
  const u32 value = g::rd8(g::r(g::A2)) & 0x0Fu;
  if (!gx::call5(kPrintDec, 0x800D2FD0u, g::r(g::A0), g::r(g::A1), value, 2, 0xC000)) return;
  fr.pop();
  g::ret();
}

// The byte in three columns, then the suffix.
GUEST_ROUTINE(800D2FE4, 800D3038) {
  gx::frame fr(32, 24);
  // The range runs straight; its words beyond the calls' (7) are an
  // estimate: 4 of the frame and the column and row kept before the first
  // call, 3 of their reloads before the return. The calls stand where these
  // words put them.
  g::charge(4);
  const u32 col = g::r(g::A0), row = g::r(g::A1);
  const u32 value = g::rd8(g::r(g::A2));
  if (!gx::call5(kPrintDec, 0x800D3008u, col, row, value, 3, 0xC000)) return;
  if (!gx::call4(kPrint, 0x800D3020u, col + 3, row, kSuffix, 0xE000)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}

// The high nibble in two columns, the separator, and the colour word it selects.
GUEST_ROUTINE(800D303C, 800D30CC) {
  gx::frame fr(40, 32);
  // The range runs straight; its words beyond the calls' (15) are an
  // estimate: 7 of the frame and the column, row and nibble kept before the
  // first call, 4 of the colour word's load before the last, 4 of the
  // reloads before the return. The calls stand where these words put them.
  g::charge(7);
  const u32 col = g::r(g::A0), row = g::r(g::A1);
  const u32 n = g::rd8(g::r(g::A2)) >> 4;
  if (!gx::call5(kPrintDec, 0x800D306Cu, col, row, n, 2, 0xC000)) return;
  if (!gx::call4(kPrint, 0x800D3084u, col + 2, row, kSeparator, 0xC000)) return;
  const u32 word = g::rd32(kColourTable + 4 * n);
  g::charge(4);
  if (!gx::call5(kPrintHex, 0x800D30B0u, col + 3, row, word, 6, 0xC000)) return;
  g::charge(4);
  fr.pop();
  g::ret();
}
