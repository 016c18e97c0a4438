// The waiting stage of a flight record that no parent carries: while its
// launch countdown runs it drifts; when the countdown runs out the kind's
// entry of a table in the program's data names the launch block, which
// installs the kind's flight handler and runs its first step at once.
#include "guest/flights/flights.h"

using namespace flights;

namespace {

// Return: ra back from the frame.
void leave(u32 sp) {
  g::pc(0x800713F0u);
  g::r(g::RA, g::rd32(sp + 16));
  g::r(g::SP, sp + 24);
  g::charge(3);
  g::ret();
}

// The launch block whose handler is `h` (its call at `site`), on the open
// frame; a0 = the record.
void launch_block_at(u32 h, u32 site) {
  const u32 rec = g::r(g::A0), sp = g::r(g::SP);
  g::wr32(rec + REC_HANDLER, h);
  g::charge(3);
  if (!g::call(h, site)) return;  // the flight handler's first step
  leave(sp);
}

// Where the dispatch continues for a table word; false for a word that
// names no launch block of this routine.
bool block_of(u32 word, u32* h, u32* site) {
  switch (word) {
    case 0x800712F0u:
    case 0x800712F4u:
      *h = kFreeFlight;
      *site = 0x800712FCu;
      return true;
    case 0x80071308u:
    case 0x8007130Cu:
      *h = kTimedFlight;
      *site = 0x80071314u;
      return true;
    case 0x80071320u:
    case 0x80071324u:
      *h = kSpinFlight;
      *site = 0x8007132Cu;
      return true;
    case 0x80071338u:
    case 0x8007133Cu:
      *h = kPlainFlight;
      *site = 0x80071344u;
      return true;
    default:
      return false;
  }
}

void release(u32 rec, u32 sp) {
  g::pc(0x80071354u);
  set_bits16(rec + REC_FLAGS, kReleaseBit);
  g::charge(4);
  leave(sp);
}

}  // namespace

// a0 = the record. Interior entries: the launch blocks (and the empty
// instructions before them) and the release path, reached through the table.
GUEST_ROUTINE(80071298, 80071400, 0x800712F0u, 0x800712F4u, 0x80071308u, 0x8007130Cu, 0x80071320u, 0x80071324u,
              0x80071338u, 0x8007133Cu, 0x80071350u, 0x80071354u) {
  u32 h = 0, site = 0;
  if (pc != 0x80071298u) {
    if (block_of(pc, &h, &site)) return launch_block_at(h, site);
    return release(g::r(g::A0), g::r(g::SP));
  }
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 16);
  const u32 sp = fr.sp();
  g::charge(2);
  g::pc(0x800712A0u);
  g::charge(3);
  if (paused()) return leave(sp);
  add16(rec + FLIGHT_COUNTDOWN, 0xFFFFu);
  g::charge(5);
  if (g::rds16(rec + FLIGHT_COUNTDOWN) > 0) {
    // Drift while the countdown runs.
    g::pc(0x80071364u);
    add16(rec + FLIGHT_DRAW_DELAY, 0xFFFFu);
    g::charge(3);
    for (u32 k = 0; k < 3; ++k) {
      const u32 p = g::rd32(rec + FLIGHT_DRIFT);
      const fs e = cvt(g::rds32(p + 4 * k));
      const u32 f = rec + FLIGHT_FPOS + 4 * k;
      g::wrf(f, g::rdf(f) + e);
      g::charge(6);
    }
    drift_destination(rec);
    return leave(sp);
  }
  // Kind dispatch.
  g::pc(0x800712C0u);
  const s32 i = s16(u16(g::rd16(rec + REC_KIND) - 6));
  g::charge(5);
  if (u32(i) >= 6) return release(rec, sp);
  const u32 word = g::rd32(kCountdownTable + 4 * u32(i));
  g::charge(5);
  if (block_of(word, &h, &site)) return launch_block_at(h, site);
  if (word == 0x80071350u || word == 0x80071354u) return release(rec, sp);
  g::jump(word);  // any other table word: the core's computed jump
}
