// The waiting stage of a flight record that no parent carries: while its
// launch countdown runs it drifts; when the countdown runs out the kind's
// entry of a table in the program's data names the launch block, which
// installs the kind's flight handler and runs its first step at once.
#include "guest/flights/flights.h"

using namespace flights;

namespace {

// The routine's 91 words by the addresses its description gives: the
// frame, the pause test, the countdown, the kind's test and the table's
// jump 22 (2, 3, 5, 5 and 7), the empty word 0x800712F0, four launch blocks
// of 6 (the handler's two loads, the call with the store in its delay slot,
// the branch to the return and its empty delay slot), the release 4, the
// drift 36, the return 4 (ra back, sp back, the jr ra and its empty delay
// slot). A path entered at the start declares the words it does not run.
constexpr int kRange = 91;

// Return: ra back from the frame.
void leave(u32 sp) {
  g::pc(0x800713F4u);
  g::r(g::RA, g::rd32(sp + 16));
  g::r(g::SP, sp + 24);
  g::charge(2);
  g::ret();
}

// The launch block whose handler is `h` (its call at `site`), on the open
// frame; a0 = the record. `ran` is the words the path ran before it, for the
// path entered at the start; 0 for the block entered through the table.
void launch_block_at(u32 h, u32 site, int ran) {
  const u32 rec = g::r(g::A0), sp = g::r(g::SP);
  g::wr32(rec + REC_HANDLER, h);
  g::charge(2);
  if (ran > 0) gx::skips(kRange - ran - 6 - 4);
  if (!g::call(h, site)) return;  // the flight handler's first step
  g::charge(2);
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

void release(u32 rec, u32 sp, int ran) {
  g::pc(0x80071354u);
  set_bits16(rec + REC_FLAGS, kReleaseBit);
  g::charge(4);
  if (ran > 0) gx::skips(kRange - ran - 4 - 4);
  leave(sp);
}

}  // namespace

// a0 = the record. Interior entries: the launch blocks (and the empty
// instructions before them) and the release path, reached through the table.
GUEST_ROUTINE(80071298, 80071400, 0x800712F0u, 0x800712F4u, 0x80071308u, 0x8007130Cu, 0x80071320u, 0x80071324u,
              0x80071338u, 0x8007133Cu, 0x80071350u, 0x80071354u) {
  u32 h = 0, site = 0;
  if (pc != 0x80071298u) {
    if (block_of(pc, &h, &site)) return launch_block_at(h, site, 0);
    return release(g::r(g::A0), g::r(g::SP), 0);
  }
  const u32 rec = g::r(g::A0);
  gx::frame fr(24, 16);
  const u32 sp = fr.sp();
  g::charge(2);
  g::pc(0x800712A0u);
  g::charge(3);
  if (paused()) {
    gx::skips(kRange - 2 - 3 - 4);  // all but the frame, the test and the return
    return leave(sp);
  }
  add16(rec + FLIGHT_COUNTDOWN, 0xFFFFu);
  g::charge(5);
  if (g::rds16(rec + FLIGHT_COUNTDOWN) > 0) {
    gx::skips(5 + 7 + 1 + 4 * 6 + 4);  // the dispatch, the launch blocks, the release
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
  if (u32(i) >= 6) return release(rec, sp, 2 + 3 + 5 + 5);
  const u32 word = g::rd32(kCountdownTable + 4 * u32(i));
  g::charge(5);
  const bool known = block_of(word, &h, &site) || word == 0x80071350u || word == 0x80071354u;
  if (!known) {
    g::jump(word);  // any other table word: the core's computed jump
    return;
  }
  g::charge(2);  // the table's jump
  // A word naming the empty word before a block (or before the release)
  // runs it too.
  const int before = (word & 4u) == 0 ? 1 : 0;
  g::charge(before);
  if (h != 0) return launch_block_at(h, site, 22 + before);
  release(rec, sp, 22 + before);
}
