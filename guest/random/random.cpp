// The game's shared source of chance: a seeded byte generator (a linear
// congruential state whose bits 4-12 index a 512-byte table), a counter
// generator walking the same table, a 16-bit value in a range drawn from two
// seeded bytes, and the re-seeding of both from the frame counter.
#include "guest/random/random.h"

namespace random_gen {
namespace {

// One step of the seeded generator: the new state is stored, its bits 4-12
// pick the table byte.
u32 seeded_byte() {
  const u32 seed = g::rd32(kSeed) * 5u + 17u;
  g::wr32(kSeed, seed);
  return g::rd8(kAzimuths + ((seed >> 4) & kTableMask));
}

}  // namespace
}  // namespace random_gen

using namespace random_gen;

// Seeds both generators from the frame counter.
GUEST_ROUTINE(800D04F0, 800D0500) {
  const u32 frame = g::rd32(kFrameCounter);
  g::wr32(kSeed, frame);
  g::wr32(kCounter, frame);
  g::charge(3);
  g::ret();
}

// The next byte of the seeded generator.
GUEST_ROUTINE(800D0504, 800D0530) {
  g::r(g::V0, seeded_byte());
  g::charge(10);
  g::ret();
}

// The next byte of the counter generator.
GUEST_ROUTINE(800D0534, 800D0554) {
  const u32 counter = g::rd32(kCounter) + 1u;
  g::wr32(kCounter, counter);
  g::r(g::V0, g::rd8(kAzimuths + (counter & kTableMask)));
  g::charge(7);
  g::ret();
}

// A 16-bit value from a0 to a1 (their low halfwords): two seeded bytes make
// R (the first one the low byte), and low + R x span / 65536 is the value.
GUEST_ROUTINE(800D0558, 800D05D8) {
  const u32 low = g::r(g::A0), high = g::r(g::A1);
  const u32 b1 = seeded_byte();
  const u32 b2 = seeded_byte();
  const u32 r = b1 + 256u * b2;
  const u32 span = (high & 0xFFFFu) - (low & 0xFFFFu) + 1u;
  g::multu(r, span);
  const u32 p = g::lo();
  g::r(g::V0, (low + (p >> 16)) & 0xFFFFu);
  // The second term: words that no charge held (the count is the range's,
  // their place an estimate).
  g::charge(32 + 2);
  g::ret();
}
