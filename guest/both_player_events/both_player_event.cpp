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
  gx::stretch(0x800E4220u, 0x800E4224u);
  g::pc(0x800E4228u);
  // Each argument is set in its jal's delay slot.
  g::r(g::A0, 0);
  if (!g::call(kOfferEvent67, 0x800E4228u)) return;
  g::pc(0x800E4230u);
  g::r(g::A0, 1);
  if (!g::call(kOfferEvent67, 0x800E4230u)) return;
  fr.pop();
  gx::exit_stretch(0x800E4238u, 0x800E4244u);
  g::ret();
}
