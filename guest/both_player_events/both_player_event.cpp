// Offers the player-record event 0x67 to both players, player 0 first; the
// offer raises it only on a player record in play.
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace {
using prog::kOfferEvent67;
}  // namespace

// v0 = the offer's result for player 1.
GUEST_ROUTINE(800E4220, 800E4244) {
  gx::frame fr(24, 16);
  g::pc(0x800E4228u);
  if (!gx::call1(kOfferEvent67, 0x800E4228u, 0)) return;
  g::pc(0x800E4230u);
  if (!gx::call1(kOfferEvent67, 0x800E4230u, 1)) return;
  g::charge(3);
  fr.pop();
  g::ret();
}
