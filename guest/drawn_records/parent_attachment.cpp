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
  u32 start;  // the routine's first address (its prologue)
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
  gx::stretch(at.start, at.base - 4);
  const u32 sp = fr.sp();
  const u32 off = at.base - 0x80086914u;  // the twin's steps lie further on
  const s16 p = g::rds16(rec + SEQ_PARENT);
  gx::stretch(0x80086914u + off, 0x8008691Cu + off);  // the parent's test, its branch and empty slot
  // An index outside the pool names no parent, as a negative one.
  if (!object_pool::in_pool(p)) {
    g::r(g::V0, kSequenceDraw);
    gx::stretch(0x80086920u + off, 0x80086924u + off);
    g::wr32(rec + REC_HANDLER, kSequenceDraw);  // in the call's delay slot
    g::r(g::A0, rec);
    if (!g::call(kSequenceDraw, 0x80086928u + off)) return;
    gx::stretch(0x80086930u + off, 0x80086934u + off);  // the branch to the end
    gx::skips(0x80086938u + off, 0x80086C14u + off);    // the set-up with a parent
  } else {
    gx::skips(0x80086920u + off, 0x80086934u + off);    // the draw without a parent
    gx::stretch(0x80086938u + off, 0x80086940u + off);  // the counter's test, its branch and empty slot
    if (g::rds16(rec + SEQ_FRAME) <= 0) {
      g::r(g::A0, rec);  // in the call's delay slot
      if (!g::call(kSequenceDraw, 0x80086944u + off)) return;
      gx::stretch(0x8008694Cu + off, 0x80086950u + off);  // the branch to the end
      gx::skips(0x80086954u + off, 0x80086C14u + off);    // the offset and the hand-over
    } else {
      gx::skips(0x80086944u + off, 0x80086950u + off);  // the draw before the first frame
      const u32 par = record(p);
      const s16 kind = g::rds16(par + REC_KIND);
      // Kind 1 leaves at the first of the two kind tests (0x80086988).
      gx::stretch(0x80086954u + off, (kind == 1 ? 0x8008698Cu : 0x80086994u) + off);
      if (kind == 1) gx::skips(0x80086990u + off, 0x80086994u + off);  // the second kind test
      u32 pp = sp + 16;
      if (kind == 1 || kind == 2) {
        const u32 m = par + (kind == 1 ? OBJ_WORLD_MATRIX : PART_MATRIX);
        pp = par + (kind == 1 ? OBJ_WORLD_POS : PART_POS);
        g::wr32(rec + REC_HANDLER, kFollower);
        // The working copy is the transpose: W[c][r] = m(3r + c).
        for (u32 c = 0; c < 3; ++c)
          for (u32 r = 0; r < 3; ++r) g::wr16(sp + 32 + 6 * c + 2 * r, g::rd16(m + 2 * (3 * r + c)));
        if (kind == 1) {
          gx::stretch(0x800869F0u + off, 0x80086A44u + off);
          gx::skips(0x80086998u + off, 0x800869ECu + off);  // the second kind's copy
        } else {
          gx::stretch(0x80086998u + off, 0x800869ECu + off);
          gx::skips(0x800869F0u + off, 0x80086A44u + off);  // the first kind's copy
        }
        gx::skips(0x80086A48u + off, 0x80086A80u + off);  // the identity of the other kinds
      } else {
        g::wr32(rec + REC_HANDLER, kSequenceDraw);
        g::wr32(sp + 24, 0);
        g::wr32(sp + 20, 0);
        g::wr32(sp + 16, 0);
        const u16 id[9] = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
        for (u32 i = 0; i < 9; ++i) g::wr16(sp + 32 + 2 * i, id[i]);
        gx::stretch(0x80086A48u + off, 0x80086A80u + off);
        gx::skips(0x80086998u + off, 0x80086A44u + off);  // the two kinds' copies
      }
      // The difference from the parent's position.
      const u32 d0 = g::rd32(rec + SEQ_POS) - g::rd32(pp);
      const u32 d1 = g::rd32(rec + SEQ_POS + 4) - g::rd32(pp + 4);
      const u32 d2 = g::rd32(rec + SEQ_POS + 8) - g::rd32(pp + 8);
      g::wr32(sp + 16, d0);
      g::wr32(sp + 20, d1);
      g::wr32(sp + 24, d2);
      gx::stretch(0x80086A84u + off, 0x80086AB4u + off);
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
        const u32 row[3][2] = {{0x80086AB8u, 0x80086B34u}, {0x80086B38u, 0x80086BA4u}, {0x80086BA8u, 0x80086C0Cu}};
        gx::stretch(row[i][0] + off, row[i][1] + off);
      }
      g::r(g::A0, rec);  // in the call's delay slot
      if (!g::call(kFollower, 0x80086C10u + off)) return;
    }
  }
  if (at.twin) {
    // The follower stays the second one unless the hand-over detached.
    g::pc(0x80086F3Cu);
    gx::stretch(0x80086F3Cu, 0x80086F4Cu);
    if (g::rd32(rec + REC_HANDLER) == kFollower) {
      g::wr32(rec + REC_HANDLER, kFollower2);
      gx::stretch(0x80086F50u, 0x80086F58u);
    } else {
      gx::skips(0x80086F50u, 0x80086F58u);  // the swap
    }
    fr.restore(g::S0, 56);
    fr.pop();
    gx::exit_stretch(0x80086F5Cu, 0x80086F6Cu);
  } else {
    g::pc(0x80086C18u);
    fr.pop();
    gx::exit_stretch(0x80086C18u, 0x80086C24u);
  }
  g::ret();
}

}  // namespace
}  // namespace drawn_records

using namespace drawn_records;

// Attachment set-up that leaves the follower: a0 = record.
GUEST_ROUTINE(80086908, 80086C24) {
  run_attachment({.twin = false, .scale = kAttachScale, .start = 0x80086908u, .base = 0x80086914u, .ra_slot = 56});
}

// Attachment set-up that leaves the second follower: a0 = record.
GUEST_ROUTINE(80086C28, 80086F6C) {
  run_attachment({.twin = true, .scale = kAttach2Scale, .start = 0x80086C28u, .base = 0x80086C38u, .ra_slot = 60});
}
