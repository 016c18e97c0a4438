// Three throws of a projectile from the given parent, each with its own
// model; the first also switches the parent's code before it throws.
#include "guest/effect_kinds/effect_kinds.h"

using namespace effect_kinds;

namespace {

void throw_model(u32 model, u32 site) {
  const u32 par = g::r(g::A0);
  gx::frame fr(24, 16);
  // The frame and the model number; the parent passes on in a0 unchanged.
  g::r(g::A0, par);
  g::r(g::A1, model);
  g::charge(3);
  if (!g::call(kLauncher, site)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800799D0, 80079A08) {
  const u32 par = g::r(g::A0);
  g::charge(4);
  if (g::rds16(par + PART_MODEL) == 0x1535) {
    g::wr16(par + PART_MODEL, 0x1532);
    g::wr16(par + PART_MODEL_ALT, 0xFFFEu);
    g::charge(3);
  }
  throw_model(0x17C0, 0x800799F8u);
}
GUEST_ROUTINE(80079A0C, 80079A28) { throw_model(0x17C2, 0x80079A18u); }
GUEST_ROUTINE(80079A2C, 80079A48) { throw_model(0x0A55, 0x80079A38u); }
