// The link's health: the program's link chip's counters and the guest's
// link-state byte, lag, state and error counters.
#include "online/link_status.h"

#include <cstring>

#include "core/memory.h"
#include "guest/program_addresses.h"
#include "online/link_chip.h"

namespace {

u8* guest_ram(u32 guest) { return vdl_ram + (guest & (VDL_RAM_SIZE - 1)); }

}  // namespace

void vdl_link_get_status(link_status* s) {
  const link_chip* c = vdl_link_chip();
  std::memset(s, 0, sizeof *s);
  s->enabled = c->enabled ? 1 : 0;
  s->guest_link = *guest_ram(prog::kPeerFrameType) ? 1 : 0;
  s->lag = be16_load(guest_ram(prog::kLinkFrameAt));
  s->state = be16_load(guest_ram(prog::kLinkState));
  s->tx = c->st.tx;
  s->rx = c->st.rx;
  s->dropped = c->st.dropped;
  s->bad = c->st.bad;
  s->unframeable = c->st.unframeable;
  s->game_errors = u32(be16_load(guest_ram(prog::kLinkBadMarkerCount))) + be16_load(guest_ram(prog::kLinkNoEndCount)) +
                   be16_load(guest_ram(prog::kLinkBadSumCount));
  s->skipped = c->st.skipped;
}
