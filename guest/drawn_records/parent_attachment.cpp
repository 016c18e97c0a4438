// Set-ups of drawn records created near a parent: on the first frame with a
// parent and a positive sequence frame the record's position is expressed
// in the parent's frame as its local offset, and the follower takes over in
// the same frame. Without a parent the record becomes an in-place draw.
#include "guest/drawn_records/drawn_records.h"

namespace drawn_records {
namespace {

struct attachment {
  bool twin;  // keeps rec in s0; swaps the follower for the second one
  u32 scale;  // the scale single K
  u32 base;   // the first address of the shared steps (no parent test)
  int ra_slot;
};

void run_attachment(const attachment& at) {
  gx::frame fr(64, at.ra_slot);
  const u32 rec = g::r(g::A0);
  if (at.twin) {
    fr.keep(g::S0, 56);
    g::r(g::S0, rec);
  } else {
    g::r(g::A2, rec);
  }
  g::charge(at.twin ? 4 : 3);
  const u32 sp = fr.sp();
  const u32 off = at.base - 0x80086914u;  // the twin's steps lie further on
  const s16 p = g::rds16(rec + SEQ_PARENT);
  g::charge(3);
  if (!object_pool::in_pool(p)) {  // an index outside the pool names no parent, as a negative one
    g::r(g::V0, kSequenceDraw);
    g::wr32(rec + REC_HANDLER, kSequenceDraw);
    g::charge(3);
    if (!gx::call1(kSequenceDraw, 0x80086928u + off, rec)) return;
    g::charge(2);
  } else if (g::rds16(rec + SEQ_FRAME) <= 0) {
    g::charge(3);
    if (!gx::call1(kSequenceDraw, 0x80086944u + off, rec)) return;
    g::charge(2);
  } else {
    const u32 par = record(p);
    const s16 kind = g::rds16(par + REC_KIND);
    g::charge(17);
    u32 pp = sp + 16;
    if (kind == 1 || kind == 2) {
      const u32 m = par + (kind == 1 ? OBJ_WORLD_MATRIX : PART_MATRIX);
      pp = par + (kind == 1 ? OBJ_WORLD_POS : PART_POS);
      g::wr32(rec + REC_HANDLER, kFollower);
      // The working copy is the transpose: W[c][r] = m(3r + c).
      for (u32 c = 0; c < 3; ++c)
        for (u32 r = 0; r < 3; ++r) g::wr16(sp + 32 + 6 * c + 2 * r, g::rd16(m + 2 * (3 * r + c)));
      g::charge(22);
    } else {
      g::wr32(rec + REC_HANDLER, kSequenceDraw);
      g::wr32(sp + 24, 0);
      g::wr32(sp + 20, 0);
      g::wr32(sp + 16, 0);
      const u16 id[9] = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
      for (u32 i = 0; i < 9; ++i) g::wr16(sp + 32 + 2 * i, id[i]);
      g::charge(18);
    }
    // The difference from the parent's position.
    const u32 d0 = g::rd32(rec + SEQ_POS) - g::rd32(pp);
    const u32 d1 = g::rd32(rec + SEQ_POS + 4) - g::rd32(pp + 4);
    const u32 d2 = g::rd32(rec + SEQ_POS + 8) - g::rd32(pp + 8);
    g::wr32(sp + 16, d0);
    g::wr32(sp + 20, d1);
    g::wr32(sp + 24, d2);
    g::charge(12);
    // The local offset: row i of the parent's matrix times d, scaled by K.
    g::pc(0x80086AC8u + off);
    const g::fs k = g::rdf(at.scale);
    for (u32 i = 0; i < 3; ++i) {
      const g::fs a = g::fs::cvt(g::rds16(sp + 32 + 2 * i)) * k;
      const g::fs b = g::fs::cvt(g::rds16(sp + 38 + 2 * i)) * k;
      const g::fs c = g::fs::cvt(g::rds16(sp + 44 + 2 * i)) * k;
      const s32 e0 = i == 0 ? s32(d0) : g::rds32(sp + 16);
      const s32 e1 = i == 0 ? s32(d1) : g::rds32(sp + 20);
      const s32 e2 = i == 0 ? s32(d2) : g::rds32(sp + 24);
      g::fs x = g::fs::cvt(e0) * a;
      x = x + g::fs::cvt(e1) * b;
      x = x + g::fs::cvt(e2) * c;
      g::wr32(rec + SEQ_OFFSET + 4 * i, u32(g::fs::trunc(x)));
      g::charge(i == 0 ? 32 : i == 1 ? 28 : 25);
    }
    g::charge(1);
    if (!gx::call1(kFollower, 0x80086C10u + off, rec)) return;
  }
  if (at.twin) {
    // The follower stays the second one unless the hand-over detached.
    g::pc(0x80086F3Cu);
    g::charge(5);
    if (g::rd32(rec + REC_HANDLER) == kFollower) {
      g::wr32(rec + REC_HANDLER, kFollower2);
      g::charge(2);
    }
    fr.restore(g::S0, 56);
    g::charge(3);  // the return is charged with the call
  } else {
    g::pc(0x80086C18u);
    g::charge(2);  // the return is charged with the call
  }
  fr.pop();
  g::ret();
}

}  // namespace
}  // namespace drawn_records

using namespace drawn_records;

// Attachment set-up that leaves the follower: a0 = record.
GUEST_ROUTINE(80086908, 80086C24) { run_attachment({false, kAttachScale, 0x80086914u, 56}); }

// Attachment set-up that leaves the second follower: a0 = record.
GUEST_ROUTINE(80086C28, 80086F6C) { run_attachment({true, kAttach2Scale, 0x80086C38u, 60}); }
