// The two player records of a new game: the local player always takes the
// first record; the player/route word chooses its character and, with the
// link mode, its first route node; the other record plays the other
// character, driven by the linked cabinet while the link is live.
#include "guest/play_records/play_records.h"

using namespace play_records;

GUEST_ROUTINE(80013058, 8001316C) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  const u32 arg = g::r(g::A0);
  g::r(g::S0, arg);
  g::wr32(kLocalIndex, 0);
  // The split of the 70 words between the steps is an estimate: each side
  // of the route indices' choice 2, the jump past the other side 2, the
  // link bit's set 2.
  u32 local_ix = arg, other_ix = 1u - arg;
  g::charge(10);
  if (g::rd32(kLinkMode) == 2) {
    local_ix = arg + 2u, other_ix = 3u - arg;
    g::charge(2);  // the jump past the other side
    gx::skips(2);  // the other side
  } else {
    gx::skips(4);  // the linked side and its jump
  }
  if (!g::call(kLinkEventsClear, 0x80013088u)) return;  // link event state cleared

  g::wr32(kAutoFireCount, 0);
  g::wr8(kGameFlags, u8(g::rd8(kGameFlags) & 0xF7u));
  g::wr32(kJumpCount, 0);
  g::wr32(kHint8Latch, 0);
  g::wr32(kEmptyGun, 0);
  g::wr32(kHint7Timer, 0);
  g::wr32(kHint8Count, 0);
  g::wr32(kPanelOn, 0);
  g::charge(12);
  if (!g::call(kSoundOn, 0x800130C0u)) return;  // sound requests on, sound set 3

  const u32 index = g::rd32(kLocalIndex);
  const u32 node = g::rd32(kRouteTable + 4u * local_ix);
  const u32 flags = kPlayerBit | (arg != 0 ? kSecondSetBit : 0u);
  g::charge(8);
  if (!gx::call4(kRecordInit, 0x800130F8u, index, node, flags, 0)) return;

  const u32 other = 1u - g::rd32(kLocalIndex);
  const u32 other_node = g::rd32(kRouteTable + 4u * other_ix);
  u32 other_flags = kSideBit | kPlayerBit | (arg == 0 ? kSecondSetBit : 0u);
  g::charge(13);
  if (g::rds32(kLinkTimeout) > 0) {
    other_flags |= kLinkDrivenBit;
    g::charge(2);
  } else {
    gx::skips(2);  // the link bit's set
  }
  if (!gx::call4(kRecordInit, 0x8001314Cu, other, other_node, other_flags, 0)) return;
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}
