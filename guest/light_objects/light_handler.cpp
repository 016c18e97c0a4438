// The pool handler of the light object: it marks the object, runs the light
// object's per-frame body and then requests the object's positioned sound
// at its world position.
#include "guest/light_objects/light_objects.h"

using namespace light_objects;

// Charged by the calls' addresses: the frame, the record's move and the
// flag's load and bit up to the body's call (the flag's store in its delay
// slot), the sound's first argument before its call (the second in its
// delay slot), the reloads and the return.
GUEST_ROUTINE(800A97A8, 800A97F0) {
  gx::frame fr(0x20, 0x18);
  fr.keep(g::S1, 0x14);
  fr.keep(g::S0, 0x10);
  const u32 rec = g::r(g::A0);
  gx::stretch(0x800A97A8u, 0x800A97C4u);
  // The store is in the call's delay slot: the body sees the bit.
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) | OBJF_HANDLER_MARK);
  g::r(g::A0, rec);
  if (!g::call(kLightBody, 0x800A97C8u)) return;
  gx::stretch(0x800A97D0u, 0x800A97D0u);
  g::r(g::A0, rec + OBJ_STATE_FLAGS);
  g::r(g::A1, rec + OBJ_WORLD_POS);
  if (!g::call(kObjectSound, 0x800A97D4u)) return;
  fr.restore(g::S1, 0x14);
  fr.restore(g::S0, 0x10);
  gx::exit_stretch(0x800A97DCu, 0x800A97F0u);
  fr.pop();
  g::ret();
}
