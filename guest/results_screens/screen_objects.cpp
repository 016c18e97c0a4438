// The pool objects that run the area results screen (its step every frame,
// its close when the object ends, one of them also stepping the statistics
// phase once on request) and the object that keeps the area's caption of the
// in-game status display up until the player record or its end takes it down.
#include "guest/results_screens/results_screens.h"

using namespace results_screens;

namespace {

// The two area-screen objects: the common step, the close as the end action,
// else the results step. False when the routine has returned (ended or an
// unwind), true to go on with its body's rest. `body` is the words of the
// member's body from the results step's call to its return, which the end
// leaves out. The words are an estimate: the frame's 3 and the record's move
// lie in the common step's first 5 (its update's call at word 12), the
// record's move for the calls 1 after it, the close with its own exit 7
// (its call at word 28), the results step's call at word 35.
bool area_screen(const gx::frame& fr, u32 rec, u32 base, int body) {
  bool ended;
  if (!object_step(rec, base + 0x30u, ended)) return false;
  g::r(g::A0, rec);
  g::charge(1);
  if (ended) {
    gx::skips(body);  // the body
    if (!g::call(kAreaClose, base + 0x70u)) return false;
    fr.restore(g::S0, 16);
    g::charge(3);
    fr.pop();
    g::ret();
    return false;
  }
  gx::skips(2 + 3 + 2);  // the close with its own exit
  return g::call(kAreaStep, base + 0x8Cu);
}

}  // namespace

// Area results screen object: a0 = the pool record.
GUEST_ROUTINE(80104B14, 80104BB8) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, g::r(g::A0));
  if (!area_screen(fr, g::r(g::S0), 0x80104B14u, 2 + 3 + 2)) return;
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}

// The same, then request 0x20 steps the statistics phase once while the
// results step leaves the phase positive.
GUEST_ROUTINE(80104BBC, 80104C94) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  if (!area_screen(fr, rec, 0x80104BBCu, 2 + 3 + 3 + 3 + 4 + 3 + 2)) return;
  g::charge(3);
  if (g::rds16(rec + RESULTS_PHASE) > 0) {
    g::charge(3);
    if (g::rd16(rec + RESULTS_REQUESTS) & RQ_PHASE_STEP) {
      const u32 done = g::rd16(rec + RESULTS_DONE);
      g::charge(3);
      if ((done & RQ_PHASE_STEP) == 0) {
        g::wr16(rec + RESULTS_DONE, u16(done | RQ_PHASE_STEP));
        g::charge(2);
        if (!g::call(kStartFlash, 0x80104C7Cu)) return;
      } else {
        gx::skips(2 + 2);  // the mark and the phase step's call
      }
    } else {
      gx::skips(3 + 4);  // the done test, the mark and the call
    }
  } else {
    gx::skips(3 + 3 + 4);  // the request's tests, the mark and the call
  }
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Area caption object: a0 = the pool record. The split of the 76 words
// between the steps is an estimate: six of the frame and the record's move,
// the common step, three of the phase's load and the end's test; the end
// action's phase test two, its call and its jump two; two of the first run's
// test, the area index, its call, the phase's store and a jump; eight of the
// player word's test, its call, the phase's store; five of the end. The
// calls stand where these words put them: the update's at word 18, the end
// action's at word 39, the first run's at word 52, the later runs' at 67.
GUEST_ROUTINE(8010518C, 801052B8) {
  constexpr int kEnd = 2 + 3 + 2, kFirst = 6 + 3 + 2 + 2, kLater = 8 + 3 + 2;
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(6);
  bool ended;
  if (!object_step(rec, 0x801051D4u, ended)) return;
  const s16 phase = g::rds16(rec + RESULTS_PHASE);
  g::charge(3);
  if (ended) {
    gx::skips(2 + kFirst + kLater);  // the body
    // The caption set on the first run comes down with the object.
    g::charge(2);
    if (phase > 0) {
      if (!gx::call1(kSetCaption, 0x80105228u, 0xFFFFFFFFu)) return;
    } else {
      gx::skips(3);  // the caption's call
    }
    g::charge(2);
  } else {
    gx::skips(kEnd);  // the end action
    g::charge(2);
    if (phase == 0) {
      gx::skips(kLater);  // the later runs' step
      const s32 n = area_index();
      if (!gx::call1(kSetCaption, 0x8010525Cu, u32(n))) return;
      g::wr16(rec + RESULTS_PHASE, 1);
      g::charge(2 + 2);
    } else {
      gx::skips(kFirst);  // the first run's step
      g::charge(8);
      if (g::rd32(own_record() + PR_STATE) & kStateSegmentBit) {
        if (!gx::call1(kSetCaption, 0x80105298u, 0xFFFFFFFFu)) return;
        g::wr16(rec + RESULTS_PHASE, 0xFFFFu);
        g::charge(2);
      } else {
        gx::skips(3 + 2);  // the call and the store
      }
    }
  }
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}
