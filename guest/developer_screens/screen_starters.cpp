// Starters of other subsystems' screens with fixed or random parameters: a
// fixed ranking entry put into the table and its name entry opened, a random
// screen sequence, that sequence's state, and the step of the tuning menu.
#include "guest/developer_screens/developer_screens.h"

using namespace developer_screens;

// Ranking entry (300000, 6000, 50) into the table; the name entry at its place.
GUEST_ROUTINE(800CCE00, 800CCE6C) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame: the sp move, the ra store
  g::wr32(kTopMode, 0x17);
  g::wr32(kLinkTimeout, 16);
  g::wr32(kRankEntry + 8, 300000);
  g::wr32(kRankEntry + 12, 6000);
  g::wr8(kRankEntry + 16, 50);
  g::charge(12);
  if (!gx::call2(kRankInsert, 0x800CCE40u, kRankEntry, 1)) return;
  const u32 place = g::r(g::V0);
  if (!gx::call2(kNameEntrySet, 0x800CCE50u, 1, place)) return;
  if (!g::call(kNameEntryStart, 0x800CCE58u)) return;
  g::charge(2);  // the ra reload, the load's delay slot
  fr.pop();
  g::ret();
}

// A screen sequence with parameters (random bit, 1 + 20 x random byte / 256).
GUEST_ROUTINE(800CCE70, 800CCED8) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::wr32(kTopMode, 0x39);
  // The frame: the sp move, ra and s0 stored (3 words), and reloaded with the
  // load's delay slot (3); the mode's store 3; the count's product by shifts
  // and adds (an estimate, and so are the call sites placed by these words).
  g::charge(3 + 3);
  if (!g::call(kRandomByte, 0x800CCE88u)) return;
  g::r(g::S0, g::r(g::V0) & 1);
  if (!g::call(kRandomByte, 0x800CCE90u)) return;
  const u32 n = ((20u * g::r(g::V0)) >> 8) + 1;
  g::charge(6);
  if (!gx::call2(kSequenceParams, 0x800CCEB8u, g::r(g::S0), n)) return;
  if (!g::call(kSequenceStart, 0x800CCEC0u)) return;
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}

// v0 = the sequence's state: -1 none started, 0 running, 1 finished.
GUEST_ROUTINE(800CCEDC, 800CCEF8) {
  gx::frame fr(24, 16);
  g::charge(2);  // the frame: the sp move, the ra store
  if (!g::call(kSequenceStep, 0x800CCEE4u)) return;
  g::charge(2);  // the ra reload, the load's delay slot
  fr.pop();
  g::ret();
}

// One step of the four-item tuning menu at column 1, row 11.
GUEST_ROUTINE(800CCEFC, 800CCF38) {
  gx::frame fr(32, 24);
  g::wr32(fr.sp() + 20, kMenuItems);
  g::charge(2 + 3);  // the frame (the sp move, the ra store), the table's address and store
  if (!gx::call5(kMenuStep, 0x800CCF24u, 1, 11, 16, 4, 4)) return;
  g::charge(2);  // the ra reload, the load's delay slot
  fr.pop();
  g::ret();
}
