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
  // The description gives the range alone: each step's words are an
  // estimate, and the call sites stand where they put them. The 18 words no
  // step names are shared out over the steps that run once, in proportion to
  // their estimates (the copies and the loops' set-ups 30 take 12, the second
  // row's shift 4 takes 2, the end 10 takes 4); a pass's words stand as each
  // pass runs them.
  g::charge(30 + 12);
  for (u32 i = 0; i < 5; ++i) {
    if (!gx::call3(kPacketDraw, 0x800962D0u, 0x564 + i, pos, mat)) return;
    if (!gx::call3(kPacketDraw, 0x800962E4u, 0x569 + i, pos, mat)) return;
    gx::pass_end(i + 1 < 5, 3, 3 + 5 + 5);
  }
  g::wr32(pos + 8, g::rd32(pos + 8) + 0x60000u);
  g::charge(4 + 2);
  for (u32 i = 0; i < 10; ++i) {
    if (!gx::call3(kPacketDraw, 0x8009631Cu, 0x581 - i, pos, mat)) return;
    if (!gx::call3(kPacketDraw, 0x80096330u, 0x595 - i, pos, mat)) return;
    gx::pass_end(i + 1 < 10, 3, 3 + 5 + 5);
  }
  if (!g::call(kParticlePass, 0x80096344u)) return;
  if (!g::call(kPanelField, 0x8009634Cu)) return;
  g::charge(10 + 4);
  fr.pop();
  g::ret();
}
