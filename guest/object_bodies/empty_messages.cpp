// Three routines that receive a message (a text of the game's data,
// sometimes with a value) and return at once: nothing is printed or kept.
#include "guest/object_bodies/object_bodies.h"

GUEST_ROUTINE(800B5120, 800B5124) {
  gx::exit_stretch(0x800B5120u, 0x800B5124u);
  g::ret();
}

GUEST_ROUTINE(800B5128, 800B512C) {
  gx::exit_stretch(0x800B5128u, 0x800B512Cu);
  g::ret();
}

GUEST_ROUTINE(800B5130, 800B5134) {
  gx::exit_stretch(0x800B5130u, 0x800B5134u);
  g::ret();
}
