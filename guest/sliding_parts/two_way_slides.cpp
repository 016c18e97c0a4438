// The sliding parts with two-way travel: a step that moves a travel between
// a start and an end value in either direction along the parent's third
// axis, and the two mirrored instances A and B with their handlers,
// initialisers and setters.
#include "guest/sliding_parts/sliding_parts.h"

using namespace sliding_parts;

// a0 = part, a1 = start, a2 = end, a3 = rate; fifth: &state, sixth: &travel.
// Only the draw's return address is given: the split of the 295 words
// before its jal is an estimate. The prologue 4, the links 12, the flag
// merge 12, the release's way out 3, the state selection 8, the hold and
// rest blocks 4 each, the two moves 59 each (the pause test 3, the growth
// term 9, the travel's update 31 and one compare of 6 for each direction, the
// arrival 2, the state's store 2), the offsets 10, the placement and draw
// 122; the epilogue's two words and the return after the draw.
GUEST_ROUTINE(800E85C8, 800E8A78) {
  constexpr int kExit = 3, kSelect = 8, kSet = 4, kMove = 59, kOffsets = 10, kPlaceDraw = 122;
  constexpr move_words kWays{.side = 6};
  const u32 state_at = gx::arg(4), travel_at = gx::arg(5);
  gx::frame fr(24, 20);
  g::charge(4);  // the sp move, the ra store and the two arguments' loads
  auto leave = [&] {
    g::charge(2);
    fr.pop();
    g::ret();
  };
  const u32 part = g::r(g::A0), start = g::r(g::A1), end = g::r(g::A2), k = g::r(g::A3);
  links l;
  g::pc(0x800E85E8u);
  const bool linked = part_links(part, l);
  if (!linked || tie_flags(part, l, true)) {
    if (!linked) gx::skips(12);  // the flag merge
    g::r(g::V0, 2);
    g::charge(kExit);
    gx::skips(kSelect + 2 * kSet + 2 * kMove + kOffsets + kPlaceDraw);  // the step, the placement and draw
    return leave();
  }
  gx::skips(kExit);  // the release's way out
  const s32 s = g::rds16(state_at);
  g::charge(kSelect);
  // One move block: the pause test, then the move and, on arrival, the new
  // state; true when it arrived.
  auto moved = [&](u32 o, u32 t, bool forward, u32 at) {
    g::charge(3);
    if (g::rds16(prog::kPause) != 0) {
      gx::skips(kMove - 3);  // the move
      return false;
    }
    if (move(travel_at, o, t, k, 8, forward, at, 31, 2, kWays)) {
      g::charge(2);
      return true;
    }
    gx::skips(2);  // the state's store
    return false;
  };
  if (s == 2) {
    g::wr16(travel_at, u16(end));
    g::wr16(state_at, 2);
    g::charge(kSet);
    gx::skips(2 * kMove + kSet);  // the moves and the rest block
  } else if (s == 1) {
    if (moved(start, end, true, 0x800E8680u)) g::wr16(state_at, 2);
    gx::skips(2 * kSet + kMove);  // the other blocks
  } else if (s == 3) {
    if (moved(end, start, false, 0x800E8740u)) g::wr16(state_at, 0);
    gx::skips(2 * kSet + kMove);  // the other blocks
  } else {
    g::wr16(travel_at, u16(start));
    g::wr16(state_at, 0);
    g::charge(kSet);
    gx::skips(2 * kMove + kSet);  // the moves and the hold block
  }
  g::wr32(part + PART_OFFSET, 0);
  g::wr32(part + PART_OFFSET + 4, 0);
  g::wr32(part + PART_OFFSET + 8, u32(s32(g::rds16(travel_at))));
  for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
  g::charge(kOffsets);
  if (!place_and_draw(part, l, kTwoWayScale, 0x800E8A64u)) return;
  leave();
}

namespace {

struct two_way {
  u32 handler, travel_at, keep, shift, end, rate;
};
constexpr two_way kA{0x800E8A7Cu, kTravelA, kKeepA, 25, 28160, 586};
constexpr two_way kB{0x800E8B9Cu, kTravelB, kKeepB, 23, u32(-28160), u32(-586)};

// Where a handler or initialiser lies: its first word, the jal of its step
// call and the return's delay slot. Each runs straight through its range,
// the words before the call (the frame, an initialiser's three stores, the
// state copy and the step's arguments) and after it (the state written
// back, the frame closed).
struct placed {
  u32 first, site, last;
};

// The handler's steps: the state field copied into the frame (sp + 24), one
// step, the copy written back into the word read again.
bool step(const two_way& p, u32 part, const gx::frame& fr, const placed& at) {
  const u32 copy = fr.sp() + 24;
  g::wr16(copy, u16((g::rd32(kPartCommandWord) >> p.shift) & 3u));
  g::r(g::A0, part);
  g::r(g::A1, 0);
  g::r(g::A2, p.end);
  g::r(g::A3, p.rate);
  g::wr32(fr.sp() + 16, copy);
  g::wr32(fr.sp() + 20, p.travel_at);
  gx::stretch(at.first, at.site - 4);
  if (!g::call(kTwoWayStep, at.site)) return false;
  g::pc(at.site + 8);
  g::wr32(kPartCommandWord, (g::rd32(kPartCommandWord) & p.keep) | ((g::rd16(copy) & 3u) << p.shift));
  return true;
}

void run(const two_way& p, bool init, const placed& at) {
  gx::frame fr(40, 36);
  fr.keep(g::S0, 32);
  const u32 part = g::r(g::A0);
  if (init) {
    g::wr32(kPartCommandWord, g::rd32(kPartCommandWord) & p.keep);
    g::wr16(p.travel_at, 0);
    g::wr32(part + object_pool::REC_HANDLER, p.handler);
  }
  if (!step(p, part, fr, at)) return;
  fr.restore(g::S0, 32);
  gx::exit_stretch(at.site + 8, at.last);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800E8A7C, 800E8AF4) { run(kA, false, {.first = 0x800E8A7Cu, .site = 0x800E8AB8u, .last = 0x800E8AF4u}); }
GUEST_ROUTINE(800E8AF8, 800E8B98) { run(kA, true, {.first = 0x800E8AF8u, .site = 0x800E8B5Cu, .last = 0x800E8B98u}); }
GUEST_ROUTINE(800E8B9C, 800E8C14) { run(kB, false, {.first = 0x800E8B9Cu, .site = 0x800E8BD8u, .last = 0x800E8C14u}); }
GUEST_ROUTINE(800E8C18, 800E8CB8) { run(kB, true, {.first = 0x800E8C18u, .site = 0x800E8C7Cu, .last = 0x800E8CB8u}); }
GUEST_ROUTINE(800E8CBC, 800E8CE0) { set_state(0x800E8CBCu, 0x800E8CE0u, kKeepA, 0x02000000u); }
GUEST_ROUTINE(800E8CE4, 800E8CFC) { set_state(0x800E8CE4u, 0x800E8CFCu, 0xFFFFFFFFu, 0x06000000u); }
GUEST_ROUTINE(800E8D00, 800E8D24) { set_state(0x800E8D00u, 0x800E8D24u, kKeepB, 0x00800000u); }
GUEST_ROUTINE(800E8D28, 800E8D40) { set_state(0x800E8D28u, 0x800E8D40u, 0xFFFFFFFFu, 0x01800000u); }
