// Resets the game-state block and the lookup state of the objects: the
// keyed-object ring, the count-down marker, the per-player status bytes,
// the current music track and the object-id cache.
#include "guest/object_bodies/object_bodies.h"

using namespace object_bodies;

namespace {

// A pass is 4 words (the store, the step, the branch back and its slot); one
// that goes round again runs them once more.
void clear_block_start() {
  for (u32 a = kGameState + 31;; --a) {
    g::wr8(a, 0);
    if (a == kGameState) break;
    gx::loop_pass(4, 4);
  }
  g::charge(4);
}

void set_block_fields() {
  for (u32 a = 0x802F4020u; a <= 0x802F4040u; a += 4) g::wr32(a, 0);
  g::wr16(0x802F4044u, 0);
  g::wr16(0x802F4046u, 0);
  g::wr8(kSideFlags1, 1);
  g::wr8(kSideFlags2, 1);
  g::wr16(0x802F4048u, 0);
  g::wr16(0x802F404Au, 0);
  g::wr16(kMusicTrack, 0xFFFF);
  g::wr8(0x802F404Eu, 0);
  g::charge(20);
}

}  // namespace

// The 32 bytes at the block's start, last to first.
// The split between the steps is an estimate: 3 for the two addresses, 4
// for a pass, 2 to return.
GUEST_ROUTINE(800B5514, 800B5534) {
  g::pc(0x800B5518u);
  g::charge(3);
  clear_block_start();
  g::ret();
}

// The block's fields from 0x802F4020 on.
GUEST_ROUTINE(800B5538, 800B558C) {
  set_block_fields();
  g::ret();
}

// The whole reset.
GUEST_ROUTINE(800B5590, 800B568C) {
  gx::frame fr(24, 16);
  g::wr32(kUnused38, 0xFFFFFFFFu);
  g::wr32(kUnused3C, 0xFFFFFFFFu);
  g::wr32(kMarkerCount, 0);
  g::wr32(kRingStart, 0);
  // With the words of its range the steps do not charge (21: the frame's,
  // the loops' set-up, the fields' addresses): the range runs straight but
  // for its loops, their place here is an estimate, and so is the call's
  // site placed by the words.
  g::charge(8 + 21);
  // A pass of the ring's loop is 5 words (the two stores, the step, the
  // branch back and its slot); one that goes round again runs them once
  // more.
  for (u32 n = 4; n-- > 0;) {
    g::wr32(ring_entry(n), 0);
    g::wr16(ring_entry(n) + 4, 0xFFFF);
    gx::pass_end(n > 0, 5, 5);
  }
  clear_block_start();
  set_block_fields();
  if (!g::call(kCacheEmpty, 0x800B5678u)) return;  // every id-cache entry empty
  g::charge(2);
  fr.pop();
  g::ret();
}
