// The routine pairs of the demonstration plays' route nodes: each node names
// two pairs {start routine, per-frame routine} (the node's words +44 and
// +52) that the record takes up. The own record's hook caller runs a start
// routine once, without arguments, on the first frame it stands in the
// record; the draw pass runs a per-frame routine every frame in place of the
// tile grid of the node's words +40 and +48 (kept here as the nodes have
// them). Which routines a set's nodes name comes with a ROM set; this
// set names the program's entry points that the routine tables of its data
// are meant for: the working block's reset starts the first play, and the
// routines with nothing to do fill the other slots. The mode setters are
// left out: run in the attract cycle, they would move the mode word off the
// set-up mode's frames.
#include <cstdio>
#include <cstdlib>

#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kNone = 0xFFFFFFFFu;
constexpr u32 kFirstPlayNodes[2] = {0x8014B638u, 0x8014B694u};
constexpr u32 kSecondPlayPairs = 0x8022A8D0u;  // three entries of two node addresses
constexpr u32 kNodeGridA = 40, kNodePairA = 44, kNodePairB = 52;

// The working block's reset and its data: the 36 halfwords the display
// transfer sends, their first values right after them, and the two
// companion halfwords. The block's own image holds other values, so that
// the reset shows.
constexpr u32 kBlockReset = 0x8008C330u;
constexpr u32 kBlock = 0x80230C90u, kBlockDefaults = 0x80230CD8u, kBlockHalfwords = 36;
constexpr u32 kBlockWordA = 0x802C3150u, kBlockWordB = 0x802C3152u;
constexpr u32 kEmpty[6] = {0x8008C250u, 0x8008C258u, 0x8008C260u, 0x8008C268u, 0x8008C270u, 0x8008C278u};

// A pair {start, per-frame} of two words.
u32 routine_pair(guest_image& img, u32 start, u32 frame) {
  const u32 at = img.alloc(8);
  img.w32(at, start);
  img.w32(at + 4, frame);
  return at;
}

// Names the start routines of one node's two pairs. Its per-frame
// routines stay: none in the first pair, where the node draws its tile grid,
// the node's own (a scene) in the second.
void name_starts(guest_image& img, u32 node, u32 start_a, u32 start_b) {
  const u32 old_b = img.r32(node + kNodePairB);
  if (img.r32(node + kNodePairA) != kNone || img.r32(node + kNodeGridA) == kNone) {
    std::fprintf(stderr, "demo set: the play node %08X names a first pair or no grid\n", node);
    std::abort();
  }
  img.w32(node + kNodePairA, routine_pair(img, start_a, kNone));
  img.w32(node + kNodePairB, routine_pair(img, start_b, old_b == kNone ? kNone : img.r32(old_b + 4)));
}
}  // namespace

void put_play_start_routines(guest_image& img) {
  // Block values 0x0100 + 3i in the image, first values 0x0A00 + 7i after
  // it; companions 0x0111 and 0x0222 until the reset.
  for (u32 i = 0; i < kBlockHalfwords; ++i) {
    img.w16(kBlock + 2 * i, u16(0x0100u + 3u * i));
    img.w16(kBlockDefaults + 2 * i, u16(0x0A00u + 7u * i));
  }
  img.w16(kBlockWordA, 0x0111u);
  img.w16(kBlockWordB, 0x0222u);

  // The first play's own record runs between its two nodes: the first
  // starts the reset and a routine with nothing to do, the second two
  // more. The second play's own record takes word 1 of its entry at side
  // 0, word 0 at side 1: the last one on the word-0 nodes.
  name_starts(img, kFirstPlayNodes[0], kBlockReset, kEmpty[0]);
  name_starts(img, kFirstPlayNodes[1], kEmpty[1], kEmpty[2]);
  for (u32 k = 0; k < 3; ++k) {
    name_starts(img, img.r32(kSecondPlayPairs + 8 * k + 4), kEmpty[3], kEmpty[4]);
    name_starts(img, img.r32(kSecondPlayPairs + 8 * k), kEmpty[5], kEmpty[0]);
  }
}

}  // namespace demo
