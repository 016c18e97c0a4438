// The rotation builder chosen by a selector: drawing code sets the selector
// (an axis order) and then builds its orientation matrices through the one
// entry point, which calls the selected builder from a table of the program.
#include "guest/matrices/matrices.h"

using namespace matrices;

// Calls entry `builder_index` of the builder table with the three angles
// sign-extended from their low halfwords and a3 unchanged; v0 is the
// builder's.
GUEST_ROUTINE(80090058, 8009009C) {
  gx::frame fr(24, 16);
  // The frame's words that no charge held (the count is the range's).
  g::charge(2);
  const s32 index = g::rds32(kBuilderIndex);
  const u32 builder = g::rd32(kBuilderTable + 4u * u32(index));
  g::r(g::A0, u32(s32(s16(g::r(g::A0)))));
  g::r(g::A1, u32(s32(s16(g::r(g::A1)))));
  g::r(g::A2, u32(s32(s16(g::r(g::A2)))));
  g::charge(11);
  g::pc(0x8009008Cu);
  if (!g::call_ptr(builder)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// builder_index := the low halfword of a0, sign-extended.
GUEST_ROUTINE(800900A0, 800900B0) {
  g::pc(0x800900A0u);
  g::wr32(kBuilderIndex, u32(s32(s16(g::r(g::A0)))));
  g::charge(3);
  g::ret();
}
