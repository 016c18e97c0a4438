// Drawn records that hang on a parent record: every frame the record is
// placed at its offset in the parent's frame and drawn; it falls back to the
// in-place draw when the parent goes. The parent watch waits for its
// parent's signal to start following, or gives up after 33 frames.
#include "guest/drawn_records/drawn_records.h"

namespace drawn_records {
namespace {

// A parent kind's block: its first word, the last word of the owner's
// remove-flag test (its branch's slot), of the detach-signal test where the
// member has one (else 0), the detach block the tests fall or branch into,
// and the keep block (the frame position, the branch to the transform and
// its slot).
struct kind_block {
  u32 first, flag_last, signal_last, detach, keep;
};

struct follower {
  bool signal_detaches;  // bit 0x0400 of the signal halfword detaches too
  u32 scale;             // element scale single
  u32 start;             // the frame, a1 := a0, the parent index's sign test (6 words)
  u32 no_parent;         // the in-place draw installed, then to the draw's jal (4 words)
  u32 parent_at;         // the parent's address (11 words)
  u32 release_test;      // the released flag's test (4 words), its detach block after it
  u32 kind_test;         // the kind's tests (8 words: kind 1, kind 2, others)
  kind_block kind1, kind2;
  u32 other_detach;  // the detach block of any other kind
  u32 transform;     // the carried position (94 words)
  u32 draw_site;     // the draw's jal; a0 := rec the word before, the exit after
};

// A detach block: the parent index := -1, the in-place draw installed, the
// branch to a0 := rec before the draw.
void detach_block(u32 first) { gx::stretch(first, first + 0x10); }

// A kind's whole block: its tests, its detach block and its keep block.
void skip_kind(const kind_block& kb) { gx::skips(kb.first, kb.keep + 8); }

void run_follower(const follower& fw) {
  const u32 transform_last = fw.transform + 0x174;
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::A1, rec);
  gx::stretch(fw.start, fw.start + 0x14);
  // An index outside the pool names no parent, as a negative one does.
  const s32 l = g::rds16(rec + SEQ_PARENT);
  const bool parentless = !object_pool::in_pool(l);
  if (parentless) {
    // No parent: from now on the in-place draw.
    g::r(g::V0, kSequenceDraw);
    g::wr32(rec + REC_HANDLER, kSequenceDraw);
    gx::stretch(fw.no_parent, fw.no_parent + 0x0C);
    gx::skips(fw.parent_at, fw.draw_site - 4);  // the parent's tests, the carried position
  } else {
    gx::skips(fw.no_parent, fw.no_parent + 0x0C);  // the draw installed without a parent
    const u32 par = record(l);
    gx::stretch(fw.parent_at, fw.parent_at + 0x28);
    gx::stretch(fw.release_test, fw.release_test + 0x0C);
    bool keep = false;
    bool hangs_on_nothing = false;  // a part whose owner lies outside the pool
    u32 m = 0, p = 0;
    u32 detach_at = fw.release_test + 0x10;
    if ((g::rd16(par + REC_FLAGS) & RECF_RELEASE) == 0) {
      gx::skips(fw.release_test + 0x10, fw.release_test + 0x20);  // the released parent's detach block
      const s16 kind = g::rds16(par + REC_KIND);
      // The kind's tests: kind 1 leaves at the first branch, kind 2 at the
      // second, any other kind runs on to the branch to its detach block.
      gx::stretch(fw.kind_test, fw.kind_test + (kind == 1 ? 0x0C : kind == 2 ? 0x14 : 0x1C));
      if (kind == 1 || kind == 2) gx::skips(fw.kind_test + (kind == 1 ? 0x10 : 0x18), fw.kind_test + 0x1C);
      detach_at = fw.other_detach;
      if (kind == 1 || kind == 2) {
        const kind_block& kb = kind == 1 ? fw.kind1 : fw.kind2;
        skip_kind(kind == 1 ? fw.kind2 : fw.kind1);          // the other kind's block
        gx::skips(fw.other_detach, fw.other_detach + 0x10);  // the other kinds' detach block
        u32 lnk = par;
        if (kind == 2 && !object_pool::in_pool(g::rds16(par + PART_OWNER))) {
          // The owner's index and its product, and no further.
          hangs_on_nothing = true;
          gx::stretch(kb.first, kb.first + 0x1C);
          gx::skips(kb.first + 0x20, kb.keep + 8);  // the owner's tests, the detach and keep blocks
        } else {
          if (kind == 2) lnk = record(g::rds16(par + PART_OWNER));
          keep = (g::rd32(lnk + OBJ_STATE_FLAGS) & OBJF_REMOVE) == 0;
          u32 last = kb.flag_last;
          if (keep && fw.signal_detaches) {
            keep = (g::rd16(lnk + DRAWN_SIGNALS) & DRAWN_SIGNAL_DETACH) == 0;
            last = kb.signal_last;
          }
          gx::stretch(kb.first, last);
          if (last + 4 < kb.detach) gx::skips(last + 4, kb.detach - 4);  // the detach signal's test
          if (keep) {
            gx::stretch(kb.keep, kb.keep + 8);
            gx::skips(kb.detach, kb.detach + 0x10);  // the detach block
          } else {
            gx::skips(kb.keep, kb.keep + 8);  // the keep block
          }
          detach_at = kb.detach;
          m = par + (kind == 1 ? OBJ_WORLD_MATRIX : PART_MATRIX);
          p = par + (kind == 1 ? OBJ_WORLD_POS : PART_POS);
        }
      } else {
        gx::skips(fw.kind1.first, fw.other_detach - 4);  // the two kinds' blocks
      }
    } else {
      gx::skips(fw.kind_test, fw.other_detach + 0x10);  // the kinds' tests and blocks
    }
    if (hangs_on_nothing) {
      // Neither carried nor let go: drawn where it is, its parent kept.
      gx::skips(fw.transform, transform_last);  // the carried position
    } else if (keep) {
      carry_position_at(rec, m, p, g::rdf(fw.scale), fw.transform);
    } else {
      // Detach: no parent from now on, the in-place draw.
      g::wr16(rec + SEQ_PARENT, 0xFFFFu);
      g::r(g::V0, kSequenceDraw);
      g::wr32(rec + REC_HANDLER, kSequenceDraw);
      detach_block(detach_at);
      gx::skips(fw.transform, transform_last);  // the carried position
    }
    // The paths with a parent reach the draw's jal through a0 := a1 (rec)
    // just before it; the no-parent branch lands on the jal itself, a0 still
    // rec.
    gx::stretch(fw.draw_site - 4, fw.draw_site - 4);
  }
  g::r(g::A0, rec);
  if (!g::call(kSequenceDraw, fw.draw_site)) return;
  g::pc(fw.draw_site + 8);
  fr.pop();
  gx::exit_stretch(fw.draw_site + 8, fw.draw_site + 0x14);
  g::ret();
}

}  // namespace
}  // namespace drawn_records

using namespace drawn_records;

// Follower: a0 = record.
GUEST_ROUTINE(80085B34, 80085E00) {
  run_follower({.signal_detaches = false,
                .scale = kFollowerScale,
                .start = 0x80085B34u,
                .no_parent = 0x80085B4Cu,
                .parent_at = 0x80085B5Cu,
                .release_test = 0x80085B88u,
                .kind_test = 0x80085BACu,
                .kind1 = {.first = 0x80085BCCu,
                          .flag_last = 0x80085BDCu,
                          .signal_last = 0,
                          .detach = 0x80085BE0u,
                          .keep = 0x80085BF4u},
                .kind2 = {.first = 0x80085C00u,
                          .flag_last = 0x80085C38u,
                          .signal_last = 0,
                          .detach = 0x80085C3Cu,
                          .keep = 0x80085C50u},
                .other_detach = 0x80085C5Cu,
                .transform = 0x80085C70u,
                .draw_site = 0x80085DECu});
}

// Follower that also lets go on the parent's detach signal.
GUEST_ROUTINE(80086614, 80086904) {
  run_follower({.signal_detaches = true,
                .scale = kFollower2Scale,
                .start = 0x80086614u,
                .no_parent = 0x8008662Cu,
                .parent_at = 0x8008663Cu,
                .release_test = 0x80086668u,
                .kind_test = 0x8008668Cu,
                .kind1 = {.first = 0x800866ACu,
                          .flag_last = 0x800866BCu,
                          .signal_last = 0x800866CCu,
                          .detach = 0x800866D0u,
                          .keep = 0x800866E4u},
                .kind2 = {.first = 0x800866F0u,
                          .flag_last = 0x8008672Cu,
                          .signal_last = 0x8008673Cu,
                          .detach = 0x80086740u,
                          .keep = 0x80086754u},
                .other_detach = 0x80086760u,
                .transform = 0x80086774u,
                .draw_site = 0x800868F0u});
}

// Parent watch: a0 = record. Hands the record over to the follower on the
// parent's signal, releases it when the parent is missing or the wait runs
// out.
// Steps 1-9 at 0x80085E04, 0x80085E10, 0x80085E1C, 0x80085E58, 0x80085EB0,
// 0x80085ED4, 0x80085EE0, 0x80085F00 and 0x80085F0C: 3, 3, 15, 22, 9, 3, 8, 3
// and 4 words. The split of step 4 is an estimate: 5 words of the kind's read
// and tests, 4 of the first kind's signal, 13 of the second's.
GUEST_ROUTINE(80085E04, 80085F18) {
  constexpr int kParent = 15, kKind = 5, kFirst = 4, kSecond = 13, kHandOver = 9, kPause = 3, kCount = 8, kRelease = 3;
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::A1, rec);
  g::charge(3);
  bool release = true;
  const s16 l = g::rds16(rec + SEQ_PARENT);
  g::charge(3);
  if (object_pool::in_pool(l)) {  // an index outside the pool names no parent
    const u32 par = record(l);
    g::charge(kParent);  // the parent's address and its released flag's test (0x80085E1C-0x80085E54)
    if ((g::rd16(par + REC_FLAGS) & RECF_RELEASE) == 0) {
      const s16 kind = g::rds16(par + REC_KIND);
      g::charge(kKind);
      bool known = true;
      u32 b = 0;
      if (kind == 1) {
        b = g::rd16(par + DRAWN_SIGNALS) & DRAWN_SIGNAL_FOLLOW;
        g::charge(kFirst);
        gx::skips(kSecond);  // the second kind's signal
      } else if (kind == 2 && !object_pool::in_pool(g::rds16(par + PART_OWNER))) {
        // A part whose owner lies outside the pool hangs on nothing: the
        // record is neither handed over nor released, its wait as it stands.
        known = false;
        release = false;
        g::charge(4);
        gx::skips(kFirst + kSecond - 4 + kHandOver + kPause + kCount + kRelease);  // the signal and the rest
      } else if (kind == 2) {
        b = g::rd16(record(g::rds16(par + PART_OWNER)) + DRAWN_SIGNALS) & DRAWN_SIGNAL_FOLLOW;
        g::charge(kSecond);
        gx::skips(kFirst);  // the first kind's signal
      } else {
        known = false;
        gx::skips(kFirst + kSecond + kHandOver + kPause + kCount);  // the signals, the hand-over and the wait
      }
      if (known) {
        release = false;
        g::charge(2);
        if (b != 0) {
          gx::skips(kPause + kCount + kRelease);  // the wait and the release
          g::r(g::V0, kFollower);
          g::wr32(rec + REC_HANDLER, kFollower);
          g::charge(3);
          g::r(g::A0, rec);  // in the jal's delay slot
          if (!g::call(kFollower, 0x80085EC4u)) return;
          g::charge(2);  // the branch to the return
        } else {
          gx::skips(kHandOver - 2);  // the hand-over
          g::charge(kPause);
          if (!paused()) {
            const u16 c = u16(g::rd16(rec + SEQ_COUNTDOWN) + 1);
            g::wr16(rec + SEQ_COUNTDOWN, c);
            g::charge(kCount);  // the count and its test (0x80085EE0-0x80085EFC)
            release = s16(c) >= 33;
            if (!release) gx::skips(kRelease);  // the release mark
          } else {
            gx::skips(kCount + kRelease);  // the count and the release mark
          }
        }
      }
    } else {
      gx::skips(kKind + kFirst + kSecond + kHandOver + kPause + kCount);  // steps 4-7
    }
  } else {
    gx::skips(kParent + kKind + kFirst + kSecond + kHandOver + kPause + kCount);  // steps 3-7
  }
  if (release) {
    mark_release(rec);
    g::charge(kRelease);
  }
  g::pc(0x80085F0Cu);
  g::charge(2);  // the return is charged with the call
  fr.pop();
  g::ret();
}
