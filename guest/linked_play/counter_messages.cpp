// Link messages 0x47-0x4A: the other cabinet advances one of an object's
// two counters (the 16-bit one or the 8-bit one) by one or by a signed
// amount, as an object script command did on this cabinet.
#include "guest/linked_play/linked_play.h"

using namespace linked_play;

namespace {

constexpr u32 kCountOne = 0x800B80B4u;  // (block, selector): +1, not on remote objects
constexpr u32 kCountBy = 0x800B80ECu;   // (block, selector, amount)

// Encoder: opcode, object id, and the amount byte when `amount`; straight
// through its words from `base` to `last` (the return's delay slot).
void encode(u32 op, bool amount, u32 base, u32 last) {
  const u32 a1 = g::r(g::A1);
  writer out{g::r(g::A0)};
  out.b(op);
  out.h(g::rd16(a1));
  if (amount) out.b(g::rd8(a1 + 2));
  gx::exit_stretch(base, last);
  give(out.p);
}

// Decoder of selector `sel`: finds the object and counts it. Its range is
// `words` long; the split between the steps is an estimate (the amount's
// read and sign extension taken as the 4 words by which the amount's
// decoders are the longer, beside the count's third argument).
void decode(u32 sel, bool amount, u32 at, int words) {
  g::pc(at);
  const u32 a0 = g::r(g::A0);
  const u32 n = amount ? 3 : 2;
  if (cut_off(a0, n)) {
    gx::skips(words - 2);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  reader in{a0};
  const u32 id = u32(in.sh());
  g::r(g::S0, amount ? u32(s32(s8(u8(in.b())))) : 0);
  // The calls stand where those words lay them: the lookup after the reads
  // and its move, the count after the answer's test and its moves.
  const int head = amount ? 12 : 8, moves = amount ? 3 : 2;
  const u32 lookup_site = at + 4 * u32(head + 1);
  const u32 count_site = lookup_site + 8 + 4 * u32(3 + moves);
  g::charge(head);
  if (!gx::call_args(kFindBlock, lookup_site, 1, id)) return;  // id lookup
  const u32 blk = g::r(g::V0);
  g::charge(3);
  if (blk != 0xFFFFFFFFu) {
    if (amount) {
      if (!gx::call_args(kCountBy, count_site, 3, blk, sel, g::r(g::S0))) return;
    } else {
      if (!gx::call_args(kCountOne, count_site, 2, blk, sel)) return;
    }
  } else {
    gx::skips(amount ? 5 : 4);  // the count's argument moves and call pair
  }
  g::r(g::V0, a0 + n);
  fr.restore(g::S0, 16);
  g::charge(4);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800AF5EC, 800AF610) { encode(0x47, false, 0x800AF5ECu, 0x800AF610u); }
GUEST_ROUTINE(800AF614, 800AF638) { encode(0x48, false, 0x800AF614u, 0x800AF638u); }
GUEST_ROUTINE(800AF63C, 800AF698) { decode(0, false, 0x800AF63Cu, 24); }
GUEST_ROUTINE(800AF69C, 800AF6F8) { decode(1, false, 0x800AF69Cu, 24); }
GUEST_ROUTINE(800AF6FC, 800AF72C) { encode(0x49, true, 0x800AF6FCu, 0x800AF72Cu); }
GUEST_ROUTINE(800AF730, 800AF760) { encode(0x4A, true, 0x800AF730u, 0x800AF760u); }
GUEST_ROUTINE(800AF764, 800AF7D4) { decode(0, true, 0x800AF764u, 29); }
GUEST_ROUTINE(800AF7D8, 800AF848) { decode(1, true, 0x800AF7D8u, 29); }
