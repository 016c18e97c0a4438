// Seven models drawn at one place with common angles, so that they turn
// together as one object, a 256th of a turn per draw; and the projection and
// starting angles they are drawn with.
#include "guest/model_display/model_display.h"

using namespace model_display;

// Set-up: the projection and the starting angles.
GUEST_ROUTINE(80010A68, 80010AA8) {
  gx::frame fr(32, 24, gx::charged);
  g::pc(0x80010A70u);
  g::wr32(fr.sp() + 16, 0);
  g::wr32(fr.sp() + 20, 0);
  g::charge(2);
  if (!gx::call4(kProjection, 0x80010A88u, 1440, 320, 240, 0)) return;
  g::pc(0x80010A90u);
  g::wr16(kAngleX, 0xF000);
  g::wr16(kAngleY, 0);
  g::wr16(kAngleZ, 0);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Draw step: the seven models, the queue sent, the angle advanced. The
// steps named come to 97 words of the 105: the other 8 are charged with the
// angle's step, an estimate of their place. The call sites are plausible
// ones, laid out by those words.
GUEST_ROUTINE(80010AAC, 80010C4C) {
  gx::frame fr(40, 32, gx::charged);
  if (!gx::call1(kRotationSelect, 0x80010AB8u, kRotationOrder)) return;
  for (u32 i = 0; i < 7; ++i) {
    const u32 site = 0x80010AE8u + 0x30u * i;
    g::pc(site - 0x28u);
    g::wr32(fr.sp() + 16, u32(s32(g::rds16(kAngleX))));
    g::wr32(fr.sp() + 20, u32(s32(g::rds16(kAngleY))));
    g::wr32(fr.sp() + 24, u32(s32(g::rds16(kAngleZ))));
    g::charge(6);
    if (!gx::call4(kDrawModel, site, kModels[i], kPosX, kPosY, kPosZ)) return;
  }
  if (!g::call(kQueueSend, 0x80010C10u)) return;
  g::pc(0x80010C18u);
  g::wr16(kAngleY, u16(g::rd16(kAngleY) + 256u));
  g::charge(3 + 8);
  fr.pop();
  g::ret();
}
