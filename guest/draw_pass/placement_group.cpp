// The placement model group: thirty models at a placement kept in the
// program's data, the placement's point published for the flip panels and
// the particle emitters, then the particles and the flip panel field.
#include "guest/draw_pass/draw_pass.h"

using namespace draw_pass;

namespace {
constexpr u32 kPlacement = 0x802C331Cu;  // X, Y, Z words and a Q14 matrix at +12
}

GUEST_ROUTINE(8009621C, 80096390) {
  gx::frame fr(80, 72);
  const u32 sp = fr.sp(), pos = sp + 16, mat = sp + 32;
  for (u32 k = 0; k < 12; k += 4) g::wr32(pos + k, g::rd32(kPlacement + k));
  for (u32 k = 0; k < 16; k += 4) g::wr32(mat + k, g::rd32(kPlacement + 12 + k));
  g::wr16(mat + 16, g::rd16(kPlacement + 28));
  g::wr32(kEffectRefX, 0u - g::rd32(pos));
  g::wr32(kEffectHeightWord, g::rd32(pos + 4));
  g::wr32(kEffectRefZ, g::rd32(pos + 8));
  // The loops' set-ups and the words no step holds, 18, are charged here
  // (an estimate: the description gives the range alone), and the call
  // sites are placed by the steps' words.
  g::charge(30 + 18);
  for (u32 i = 0; i < 5; ++i) {
    if (!gx::call3(kPacketDraw, 0x800962E8u, 0x564 + i, pos, mat)) return;
    if (!gx::call3(kPacketDraw, 0x800962FCu, 0x569 + i, pos, mat)) return;
    gx::pass_end(i + 1 < 5, 3, 3 + 5 + 5);
  }
  g::wr32(pos + 8, g::rd32(pos + 8) + 0x60000u);
  g::charge(4);
  for (u32 i = 0; i < 10; ++i) {
    if (!gx::call3(kPacketDraw, 0x8009632Cu, 0x581 - i, pos, mat)) return;
    if (!gx::call3(kPacketDraw, 0x80096340u, 0x595 - i, pos, mat)) return;
    gx::pass_end(i + 1 < 10, 3, 3 + 5 + 5);
  }
  if (!g::call(kParticlePass, 0x80096354u)) return;
  if (!g::call(kPanelField, 0x8009635Cu)) return;
  g::charge(10);
  fr.pop();
  g::ret();
}
