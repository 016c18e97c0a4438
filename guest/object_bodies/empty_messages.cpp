// Three routines that receive a message (a text of the game's data,
// sometimes with a value) and return at once: nothing is printed or kept.
#include "guest/object_bodies/object_bodies.h"

GUEST_ROUTINE(800B5120, 800B5124) {
  g::charge(2);
  g::ret();
}

GUEST_ROUTINE(800B5128, 800B512C) {
  g::charge(2);
  g::ret();
}

GUEST_ROUTINE(800B5130, 800B5134) {
  g::charge(2);
  g::ret();
}
