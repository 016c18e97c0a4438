// The player record an object belongs to, chosen by its player bit and the
// first record's half bit, and a per-player value from an entry of the
// game's data that holds one value for each half.
#include "guest/object_bodies/object_bodies.h"

using namespace object_bodies;

// (body): v0 = the object's player record.
GUEST_ROUTINE(800B5480, 800B54D4) {
  const u32 b = g::r(g::A0);
  g::pc(0x800B5484u);
  const u32 bit = (g::rd16(b + in_block(OBJ_DRAW_FLAGS)) >> 8) & 1u;
  const u32 half = (g::rd32(player_record::kFlags0) & player_record::kSecondSetBit) ? 1u : 0u;
  // The split between the steps is an estimate: 14 for the two bits and
  // their comparison, 3 for either record's address, 2 to return.
  g::charge(14 + 3);
  gx::skips(3);  // the other record's address
  g::r(g::V0, bit != half ? player_record::record(1) : player_record::record(0));
  g::ret();
}

// (record, entry or -1): v0 = the entry's value for the record's half.
GUEST_ROUTINE(800B54D8, 800B5510) {
  u32 e = g::r(g::A1);
  g::pc(0x800B54DCu);
  // The split between the steps is an estimate: 4 for the entry's test, 2
  // for the default entry, 4 for the flag's test, 2 for the read at +6 and
  // 1 for the one at +2, 2 to return.
  g::charge(4);
  if (e == 0xFFFFFFFFu) {
    e = kDefaultEntry;
    g::charge(2);
  } else {
    gx::skips(2);  // the default entry
  }
  const bool second = (g::rd32(g::r(g::A0) + PR_FLAGS) & player_record::kSecondSetBit) != 0;
  g::rz(g::V0, g::rd16(e + (second ? 6u : 2u)));
  g::charge(4);
  if (second) {
    g::charge(2);
    gx::skips(1);  // the read at +2
  } else {
    g::charge(1);
    gx::skips(2);  // the read at +6
  }
  g::ret();
}
