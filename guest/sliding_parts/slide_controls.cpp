// The two sliding parts' handlers, initialisers and setters: each part keeps
// its move state in a field of the game-state word between frames, and the
// setters start a move and ask for the start sound.
#include "guest/sliding_parts/sliding_parts.h"

using namespace sliding_parts;

namespace {

struct slider {
  u32 handler, state_at, travel_at, keep, shift, field_mask, rate, sound_mode;
};
constexpr slider kFirst{0x800E8110u, kFirstState, kFirstTravel, kFirstKeep, 29, 7, 234, 2};
constexpr slider kSecond{0x800E83A0u, kSecondState, kSecondTravel, kSecondKeep, 27, 3, 281, 1};

// The handler's work: state field out, one step, state field back (the word
// read again after the step). False while an unwind passes.
bool step(const slider& p, u32 part, u32 site) {
  g::wr16(p.state_at, u16((g::rd32(kPartCommandWord) >> p.shift) & p.field_mask));
  g::charge(5);
  if (!gx::call5(kSlideStep, site, part, p.rate, p.sound_mode, p.state_at, p.travel_at)) return false;
  const u32 st = g::rd16(p.state_at);
  g::wr32(kPartCommandWord, (g::rd32(kPartCommandWord) & p.keep) | ((st & p.field_mask) << p.shift));
  g::charge(8);
  return true;
}

// `unheld`: the member's words of its frame and of the moves around its
// call that no other charge holds (its range's count less the others; where
// they sit is an estimate): those that the call's return address leaves
// room for before it, the rest after it.
constexpr int kStepBefore = 5 + 5;  // the state field's words and the call's moves
void handler(const slider& p, u32 at, u32 site, int unheld) {
  const int before = gx::words(at, site - 4) - kStepBefore;
  gx::frame fr(32, 28);
  g::charge(before);
  fr.keep(g::S0, 24);
  const u32 part = g::r(g::A0);
  if (!step(p, part, site)) return;
  fr.restore(g::S0, 24);
  g::charge(3 + unheld - before);
  fr.pop();
  g::ret();
}

void initialiser(const slider& p, u32 at, u32 field, s32 travel, u32 site, int unheld) {
  const int before = gx::words(at, site - 4) - 12 - kStepBefore;
  gx::frame fr(32, 28);
  g::charge(before);
  fr.keep(g::S0, 24);
  const u32 part = g::r(g::A0);
  g::wr16(kSoundTrigger, 0);
  g::wr32(kPartCommandWord, (g::rd32(kPartCommandWord) & p.keep) | field);
  g::wr16(p.travel_at, u16(travel));
  g::wr32(part + object_pool::REC_HANDLER, p.handler);
  g::charge(12);
  if (!step(p, part, site)) return;
  fr.restore(g::S0, 24);
  g::charge(3 + unheld - before);
  fr.pop();
  g::ret();
}

// A setter: the start sound when the travel can still move that way, then
// the new state; `tail` is what runs after the sound (the shorter copy
// runs less). An outward test compares with its limit, one word more than
// the test against 0.
void setter(const slider& p, bool outward, s32 limit, u32 field, int tail = 6) {
  const s32 t = g::rds16(p.travel_at);
  g::charge(outward ? 5 : 4);
  if (outward ? t < limit : t > 0) {
    g::wr16(kSoundTrigger, 1);
    g::charge(2);
  } else {
    gx::skips(2);  // the trigger's store
  }
  g::wr32(kPartCommandWord, (g::rd32(kPartCommandWord) & p.keep) | field);
  g::charge(tail);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800E8110, 800E8178) { handler(kFirst, 0x800E8110u, 0x800E8140u, 2); }
GUEST_ROUTINE(800E817C, 800E8210) { initialiser(kFirst, 0x800E817Cu, 0, 0, 0x800E81D8u, 1); }
GUEST_ROUTINE(800E8214, 800E82B4) { initialiser(kFirst, 0x800E8214u, 0x40000000u, 14080, 0x800E827Cu, 4); }
GUEST_ROUTINE(800E82B8, 800E82F0) { setter(kFirst, true, 14080, 0x20000000u); }
GUEST_ROUTINE(800E82F4, 800E8328) { setter(kFirst, false, 0, 0x60000000u); }
GUEST_ROUTINE(800E832C, 800E8364) { setter(kFirst, true, 11520, 0x80000000u); }
GUEST_ROUTINE(800E8368, 800E839C) { setter(kFirst, false, 0, 0xC0000000u); }
GUEST_ROUTINE(800E83A0, 800E8410) { handler(kSecond, 0x800E83A0u, 0x800E83D4u, 4); }
GUEST_ROUTINE(800E8414, 800E84B0) { initialiser(kSecond, 0x800E8414u, 0, 0, 0x800E8474u, 3); }
GUEST_ROUTINE(800E84B4, 800E855C) { initialiser(kSecond, 0x800E84B4u, 0x10000000u, 14080, 0x800E8520u, 6); }
GUEST_ROUTINE(800E8560, 800E8598) { setter(kSecond, true, 14080, 0x08000000u); }
// Sets both bits of the field: state 3 whatever it held.
GUEST_ROUTINE(800E859C, 800E85C4) { setter(kSecond, false, 0, 0x18000000u, 3); }
