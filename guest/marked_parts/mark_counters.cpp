// The group counters: how many of a group's 32 parts are marked so far,
// written into a record for the game's progress display; a group whose field
// of the module state word is set counts as wholly marked.
#include "guest/marked_parts/marked_parts.h"

using namespace marked_parts;

namespace {

// The split of the 54 words is an estimate: the word's load and mask and the
// test with the full count in its delay slot 5, the count's clear 1, each
// byte's block 11 (its address, load and the bit's start 4, a bit's pass of
// 7: the shift, the mask, the add, the step, the bound's test, the branch back
// and its delay slot), the store 2 and the return 2.
constexpr int kBitPass = 7, kByteBlock = 4 + kBitPass;
void count_group(u32 start, u32 group) {
  g::pc(start);
  const u32 word = g::rd32(kStateFields) & group_mask(group);
  g::r(g::V0, word);
  g::charge(5);
  u32 count = 32;
  if (word == 0) {
    count = 0;
    g::charge(1);
    for (u32 b = 0; b < 4; ++b) {
      const u32 at = variant_byte(4 * group + b);
      g::pc(start + 0x18 + 0x2C * b);
      const u32 byte = g::rd8(at);
      g::r(g::A1, byte);
      g::charge(4);
      for (u32 bit = 0; bit < 8; ++bit) {
        g::r(g::A2, bit);
        if ((byte >> bit) & 1u) ++count;
        g::r(g::V1, count);
        gx::counted_pass(bit, 8, kBitPass);
      }
    }
  } else {
    gx::skips(1 + 4 * kByteBlock);  // the count of the bits
  }
  g::r(g::V1, count);
  g::pc(start + 0xC8);
  g::wr32(g::r(g::A0) + 88, count);
  g::charge(2);
  g::r(g::V0, 1);  // the return's delay slot
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800FAAC8, 800FAB9C) { count_group(0x800FAAC8u, 0); }
GUEST_ROUTINE(800FABA0, 800FAC74) { count_group(0x800FABA0u, 1); }
GUEST_ROUTINE(800FAC78, 800FAD4C) { count_group(0x800FAC78u, 2); }
GUEST_ROUTINE(800FAD50, 800FAE24) { count_group(0x800FAD50u, 3); }
