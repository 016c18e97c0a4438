// Bursts at the ground point under a parent record, turned about the
// vertical axis by the view's y angle: a pair of view-scaled key-list
// records, or one plain key-list record.
#include "guest/keyed_drawn_spawns/keyed_drawn_spawns.h"

using namespace keyed_drawn_spawns;

namespace {

// Position (parent x, 0, parent z) and the matrix c 0 -s / 0 1 0 / s 0 c of
// the view's y angle.
void place_view_turned(u32 rec, u32 parent) {
  g::wr32(rec + SEQ_POS, g::rd32(parent + PART_POS));
  g::wr32(rec + SEQ_POS + 4, 0);
  g::wr32(rec + SEQ_POS + 8, g::rd32(parent + PART_POS + 8));
  const u32 theta = g::rd16(kViewAngleY);
  const s16 s = g::rds16(kSineTable + 2 * (theta & 0xFFFFu));
  const s16 c = g::rds16(kSineTable + 2 * ((theta + 0x4000u) & 0xFFFFu));
  const s16 m[9] = {c, 0, s16(-s), 0, 0x4000, 0, s, 0, c};
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + SEQ_MATRIX + 2 * i, u16(m[i]));
  g::charge(30);
}

}  // namespace

// a0 = parent record: two records with the view-scaled handler.
GUEST_ROUTINE(800E17D0, 800E19FC) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 parent = g::r(g::A0);
  g::r(g::S0, parent);
  g::charge(6);
  s32 index;
  u32 first;
  g::pc(0x800E17E8u);
  if (!allocate(0x800E17E8u, &index, &first)) return;
  if (first != 0) {
    g::r(g::S1, first);
    init_drawn(first, index, kViewScaledDraw, kKeyListWordB, 0x1333);
    place_view_turned(first, parent);
    u32 second;
    g::pc(0x800E18E8u);
    if (!allocate(0x800E18E8u, &index, &second)) return;
    if (second != 0) {
      init_drawn(second, index, kViewScaledDraw, kKeyListWordA, 0x1999);
      for (u32 i = 0; i < 3; ++i) g::wr32(second + SEQ_POS + 4 * i, g::rd32(first + SEQ_POS + 4 * i));
      for (u32 i = 0; i < 9; ++i) g::wr16(second + SEQ_MATRIX + 2 * i, g::rd16(first + SEQ_MATRIX + 2 * i));
      // The copies 24 words and 5 more of the second record's block (the
      // split of its 61 words after the call is an estimate).
      g::charge(29);
    } else {
      gx::skips(51);  // the second record's set-up and copies
    }
  } else {
    gx::skips(115);  // both records' set-ups and the second allocation
  }
  g::pc(0x800E19E4u);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  g::charge(5);
  fr.pop();
  g::ret();
}

// a0 = parent record: one record with the plain key-list handler.
GUEST_ROUTINE(800E1A00, 800E1B20) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 parent = g::r(g::A0);
  g::r(g::S0, parent);
  // The words before the allocation's call are the frame's three and the
  // parent's move, its return's five after the record's set-up.
  g::charge(4);
  s32 index;
  u32 rec;
  g::pc(0x800E1A10u);
  if (!allocate(0x800E1A10u, &index, &rec)) return;
  if (rec != 0) {
    init_drawn(rec, index, kSequenceDrawParam, kKeyListWordA, 0x2333);
    place_view_turned(rec, parent);
  } else {
    gx::skips(52);  // the record's set-up and placement
  }
  g::pc(0x800E1B10u);
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}
