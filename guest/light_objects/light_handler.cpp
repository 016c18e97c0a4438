// The pool handler of the light object: it marks the object, runs the light
// object's per-frame body and then requests the object's positioned sound
// at its world position.
#include "guest/light_objects/light_objects.h"

using namespace light_objects;

GUEST_ROUTINE(800A97A8, 800A97F0) {
  gx::frame fr(0x20, 0x18);
  fr.keep(g::S1, 0x14);
  fr.keep(g::S0, 0x10);
  const u32 rec = g::r(g::A0);
  g::pc(0x800A97B8u);
  g::charge(13);
  // The store is in the call's delay slot: the body sees the bit.
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) | OBJF_HANDLER_MARK);
  g::r(g::A0, rec);
  if (!g::call(kLightBody, 0x800A97C8u)) return;
  g::r(g::A0, rec + OBJ_STATE_FLAGS);
  g::r(g::A1, rec + OBJ_WORLD_POS);
  if (!g::call(kObjectSound, 0x800A97D4u)) return;
  g::pc(0x800A97DCu);
  fr.restore(g::S1, 0x14);
  fr.restore(g::S0, 0x10);
  fr.pop();
  g::ret();
}
