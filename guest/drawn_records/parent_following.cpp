// Drawn records that hang on a parent record: every frame the record is
// placed at its offset in the parent's frame and drawn; it falls back to the
// in-place draw when the parent goes. The parent watch waits for its
// parent's signal to start following, or gives up after 33 frames.
#include "guest/drawn_records/drawn_records.h"

namespace drawn_records {
namespace {

struct follower {
  bool signal_detaches;  // bit 0x0400 of the signal halfword detaches too
  u32 scale;             // element scale single
  u32 draw_site;         // the jal of the draw
};

void run_follower(const follower& fw) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::A1, rec);
  g::charge(6);  // the frame, a1 := a0, the parent index and its sign test
  // An index outside the pool names no parent, as a negative one does.
  const s32 l = g::rds16(rec + SEQ_PARENT);
  const bool parentless = !object_pool::in_pool(l);
  if (parentless) {
    // No parent: from now on the in-place draw.
    g::r(g::V0, kSequenceDraw);
    g::wr32(rec + REC_HANDLER, kSequenceDraw);
    g::charge(4);
  } else {
    const u32 par = record(l);
    g::charge(11 + 4);
    bool keep = false;
    bool hangs_on_nothing = false;  // a part whose owner lies outside the pool
    u32 m = 0, p = 0;
    if ((g::rd16(par + REC_FLAGS) & RECF_RELEASE) == 0) {
      const s16 kind = g::rds16(par + REC_KIND);
      g::charge(6);
      if (kind == 1) {
        g::charge(6);
        keep = (g::rd32(par + OBJ_STATE_FLAGS) & OBJF_REMOVE) == 0;
        if (keep && fw.signal_detaches) {
          keep = (g::rd16(par + DRAWN_SIGNALS) & DRAWN_SIGNAL_DETACH) == 0;
          g::charge(4);
        }
        m = par + OBJ_WORLD_MATRIX;
        p = par + OBJ_WORLD_POS;
      } else if (kind == 2 && !object_pool::in_pool(g::rds16(par + PART_OWNER))) {
        hangs_on_nothing = true;
        g::charge(4);
      } else if (kind == 2) {
        const u32 lnk = record(g::rds16(par + PART_OWNER));
        g::charge(16);
        keep = (g::rd32(lnk + OBJ_STATE_FLAGS) & OBJF_REMOVE) == 0;
        if (keep && fw.signal_detaches) {
          keep = (g::rd16(lnk + DRAWN_SIGNALS) & DRAWN_SIGNAL_DETACH) == 0;
          g::charge(4);
        }
        m = par + PART_MATRIX;
        p = par + PART_POS;
      }
    }
    if (hangs_on_nothing) {
      // Neither carried nor let go: drawn where it is, its parent kept.
      g::charge(3);
    } else if (keep) {
      g::charge(3);
      carry_position(rec, m, p, g::rdf(fw.scale));
    } else {
      // Detach: no parent from now on, the in-place draw.
      g::wr16(rec + SEQ_PARENT, 0xFFFFu);
      g::r(g::V0, kSequenceDraw);
      g::wr32(rec + REC_HANDLER, kSequenceDraw);
      g::charge(5);
    }
  }
  // The paths that reach the draw's jal through the instruction before it
  // move a1 (rec) into a0 there; the no-parent branch lands on the jal
  // itself, a0 still rec.
  if (!parentless) g::charge(1);
  g::r(g::A0, rec);
  if (!g::call(kSequenceDraw, fw.draw_site)) return;
  g::pc(fw.draw_site + 8);
  g::charge(2);  // the return is charged with the call
  fr.pop();
  g::ret();
}

}  // namespace
}  // namespace drawn_records

using namespace drawn_records;

// Follower: a0 = record.
GUEST_ROUTINE(80085B34, 80085E00) { run_follower({false, kFollowerScale, 0x80085DECu}); }

// Follower that also lets go on the parent's detach signal.
GUEST_ROUTINE(80086614, 80086904) { run_follower({true, kFollower2Scale, 0x800868F0u}); }

// Parent watch: a0 = record. Hands the record over to the follower on the
// parent's signal, releases it when the parent is missing or the wait runs
// out.
GUEST_ROUTINE(80085E04, 80085F18) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::A1, rec);
  g::charge(3);
  bool release = true;
  const s16 l = g::rds16(rec + SEQ_PARENT);
  g::charge(3);
  if (object_pool::in_pool(l)) {  // an index outside the pool names no parent
    const u32 par = record(l);
    g::charge(14);
    if ((g::rd16(par + REC_FLAGS) & RECF_RELEASE) == 0) {
      const s16 kind = g::rds16(par + REC_KIND);
      g::charge(6);
      bool known = true;
      u32 b = 0;
      if (kind == 1) {
        b = g::rd16(par + DRAWN_SIGNALS) & DRAWN_SIGNAL_FOLLOW;
        g::charge(4);
      } else if (kind == 2 && !object_pool::in_pool(g::rds16(par + PART_OWNER))) {
        // A part whose owner lies outside the pool hangs on nothing: the
        // record is neither handed over nor released, its wait as it stands.
        known = false;
        release = false;
        g::charge(4);
      } else if (kind == 2) {
        b = g::rd16(record(g::rds16(par + PART_OWNER)) + DRAWN_SIGNALS) & DRAWN_SIGNAL_FOLLOW;
        g::charge(14);
      } else {
        known = false;
      }
      if (known) {
        release = false;
        g::charge(2);
        if (b != 0) {
          g::r(g::V0, kFollower);
          g::wr32(rec + REC_HANDLER, kFollower);
          g::charge(3);
          if (!gx::call1(kFollower, 0x80085EC4u, rec)) return;
        } else {
          g::charge(3);
          if (!paused()) {
            const u16 c = u16(g::rd16(rec + SEQ_COUNTDOWN) + 1);
            g::wr16(rec + SEQ_COUNTDOWN, c);
            g::charge(5);
            release = s16(c) >= 33;
          }
        }
      }
    }
  }
  if (release) {
    mark_release(rec);
    g::charge(3);
  }
  g::pc(0x80085F0Cu);
  g::charge(2);  // the return is charged with the call
  fr.pop();
  g::ret();
}
