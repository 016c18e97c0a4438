// Effects left at a parent's spawn points in turn: each call places the next
// point in the world, sounds there and adds a kind-5 effect turned by a
// random angle from the parent's orientation.
#include "guest/shots/shots.h"

using namespace shots;

namespace {

struct member {
  u32 entry;
  s32 entries;
  u32 sound;
};

constexpr u32 kSeq = 0x8014E6CCu;

void spawn(const member& m) {
  const u32 par = g::r(g::A0);
  gx::frame fr(72, 64);
  fr.keep(g::S1, 60);
  fr.keep(g::S0, 56);
  g::charge(4);
  const u32 point = fr.sp() + 32, w = fr.sp() + 16;
  next_offset(par, m.entries, point);
  if (!gx::call4(kPointTransform, m.entry + 0x78, par + PART_MATRIX, point, par + PART_POS, w)) return;
  // The split of the words between the steps is an estimate, and so are the
  // calls' sites it lays out: 4 test the sound set, 11 request the sound,
  // 108 fill and turn the new record.
  g::charge(4);
  if (sound_on()) {
    if (!positioned_sound(m.sound, w, 0x10000, m.entry + 0x94, m.entry + 0xB4)) return;
  } else {
    gx::skips(11);  // the code pick and the request
  }
  s32 ix;
  if (!allocate(m.entry + 0xBC, &ix)) return;
  if (ix < 0) gx::skips(108);  // the record's fields, the random draw, the turned matrix
  if (ix >= 0) {
    const u32 e = pool_record(ix);
    record_header(e, ix, 5);
    g::wr32(e + object_pool::REC_HANDLER, kAttach2);
    g::wr16(e + SEQ_PARENT, g::rd16(par + REC_INDEX));
    g::wr16(e + SEQ_FRAME, 1);
    g::wr32(e + SEQ_TABLE, kSeq);
    for (u32 k = 0; k < 3; ++k) g::wr32(e + SEQ_POS + 4 * k, g::rd32(w + 4 * k));
    g::charge(16);
    if (!g::call(kRandomByte, m.entry + 0x134)) return;
    turned_matrix(par + PART_MATRIX, e + SEQ_MATRIX, g::r(g::V0));
  }
  fr.restore(g::S1, 60);
  fr.restore(g::S0, 56);
  g::charge(4);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(80075BCC, 80075E5C) { spawn({0x80075BCCu, 6, 0x2D}); }
GUEST_ROUTINE(8007648C, 8007671C) { spawn({0x8007648Cu, 5, 0x30}); }
