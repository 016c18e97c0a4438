// The script commands that set an object's point value and award it (or an
// amount chosen by the object's award step) to this cabinet's player, the
// other cabinet's player or both.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

namespace {

constexpr u32 kBothText = 0x802C3D20u;  // string printed after an award to both players

// The words of the routine's inline steps (an estimate, see the routine).
constexpr int kStepWords = 31;   // a step update
constexpr int kAwardWords = 28;  // an award call after its step update, both forms

// Advances the award step: 0-2 become 3-5, 3-5 stay, 6 and above restart at
// the set-up base (at most 2). Returns the new step.
u32 step_update(u32 b) {
  u32 x = g::rd8(b + in_block(OBJ_AWARD_STEP));
  g::charge(7);  // the load, the test against 3 and its branch
  if (x < 3) {
    x += 3;
    g::charge(5);          // the add and the branch to the store
    gx::skips(5 + 9 + 2);  // the test against 6, the restart and its clamp
  } else {
    g::charge(5);  // the test against 6 and its branch
    gx::skips(5);  // the add and its branch
    if (x >= 6) {
      x = g::rd8(b + in_block(OBJ_ACTION_SETUP)) & 0x0Fu;
      g::charge(9);  // the set-up byte, its mask and the test against 2
      if (x >= 2) {
        x = 2;
        g::charge(2);
      } else {
        gx::skips(2);  // the clamp
      }
    } else {
      gx::skips(9 + 2);  // the restart and its clamp
    }
  }
  g::wr8(b + in_block(OBJ_AWARD_STEP), u8(x));
  g::charge(3);  // the store and the step's mask
  return x & 0xFFu;
}

// One award to `player`: the step update, then the value or step-chosen award.
bool award(u32 b, u32 player, bool by_step, s16 value, u32 site) {
  const u32 x = step_update(b);
  g::r(g::A0, player);
  g::r(g::A1, g::rd16(b + in_block(OBJ_DRAW_FLAGS)) & 0x4000u);
  g::r(g::A3, g::rd8(b + in_block(OBJ_ACTION_SETUP)) & 0xC0u);
  g::r(g::A2, by_step ? x : u32(s32(value)));
  g::charge(21);  // the two fields, the player, the form's test, the value's move
  if (by_step) {
    g::charge(2);  // the branch over the value form's call
    gx::skips(3);  // the value form's move and call
  } else {
    gx::skips(5);  // the step form's move, call and branch
  }
  return g::call(by_step ? kAwardStep : kAwardValue, site);
}

}  // namespace

// Set point value: the option bit into +258 bit 0x4000, the value into +332.
GUEST_ROUTINE(800BE158, 800BE198) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BE158u);
  const u32 w = g::rd32(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
  const u16 f = g::rd16(b + in_block(OBJ_DRAW_FLAGS));
  g::wr16(b + in_block(OBJ_DRAW_FLAGS), (w & 0x100u) ? u16(f | 0x4000u) : u16(f & ~0x4000u));
  g::wr16(b + in_block(OBJ_POINTS), u16(w >> 16));
  // The split between the steps is an estimate: the flag bit and the point
  // value 13 words, the advance's load and add 2, the return 2.
  g::charge(13);
  const u32 next = g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4u;
  g::charge(2);
  g::r(g::V0, next);
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
  g::ret();
}

// Point award.
//
// The split of the 341 words between the steps is an estimate, each step's
// estimate holding its share of the range's words that no step names: the
// frame, the block and the enable bit's test 15; the point value, its -1
// test and this cabinet's index 10; the sending test 5 + 9; the
// both-cabinets test 5; both players 149 (the random byte 2 + 7, each
// player's record 5 and 7, two step updates of 31 and award calls of 28, the
// text 7, the branch to the end 3); one player 77 (the other-cabinet test 7,
// the other player 3, the record 5, an update and an award, the branch 3); a
// failed sending test's bit test 7 and its award 52 (an update, the call
// 21); the advance and the reloads 10. The calls stand where these words,
// laid out in that order, put them.
GUEST_ROUTINE(800BDA5C, 800BDFAC) {
  constexpr int kBoth = 2 + 7 + 5 + kStepWords + kAwardWords + 7 + kStepWords + kAwardWords + 7 + 3;
  constexpr int kOne = 7 + 3 + 5 + kStepWords + kAwardWords + 3;
  constexpr int kSent = 5 + kBoth + kOne;  // the both-cabinets test and its two sides
  constexpr int kUnsentCall = 21;          // the failed sending test's award call
  constexpr int kUnsent = 7 + kStepWords + kUnsentCall;
  constexpr int kEnabled = 10 + 5 + 9 + kSent + kUnsent;
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  const u32 f = g::rd32(b + in_block(OBJ_STATE_FLAGS));
  g::charge(15);
  if (f & 0x10000u) {
    const s16 v = g::rds16(b + in_block(OBJ_POINTS));
    const bool by_step = v == -1;
    const u32 local = g::rd32(player_record::kLocalIndex);
    g::charge(10 + 5);  // the value, its test, the index; the sending test's first half
    if (f & OBJF_SHARED)
      gx::skips(9);  // the second half of the sending test
    else
      g::charge(9);
    if (is_shared(f)) {
      gx::skips(kUnsent);
      g::charge(5);
      if (f & 0x8000u) {
        gx::skips(kOne);
        if (!g::call(prog::kRandomByte, 0x800BDB0Cu)) return;
        const u32 k = (g::r(g::V0) >> 7) & 1u;
        g::r(g::S1, k);
        g::charge(7 + 5);  // the bit and its keeping, the first record
        if (!award(b, player_record::record(k), by_step, v, 0x800BDC28u)) return;
        g::charge(7);  // the second record
        if (!award(b, player_record::record(1u - k), by_step, v, 0x800BDD30u)) return;
        g::charge(4);  // the string's address
        if (!gx::call1(kWindowPrint, 0x800BDD4Cu, kBothText)) return;
        g::charge(3);  // the branch to the end
      } else {
        gx::skips(kBoth);
        const bool other = (f & 0x20000u) != 0;
        const u32 p = other ? 1u - local : local;
        g::charge(7 + 5 + 3);  // the bit's test, the record, the branch to the end
        if (other)
          g::charge(3);
        else
          gx::skips(3);  // the other player's index
        if (!award(b, player_record::record(p), by_step, v, 0x800BDE8Cu)) return;
      }
    } else {
      gx::skips(kSent);
      g::charge(7);
      if ((f & 0x20000u) == 0) {
        // An object that does not tell the other cabinet awards only the value form.
        step_update(b);
        g::r(g::A0, player_record::record(local));
        g::r(g::A1, g::rd16(b + in_block(OBJ_DRAW_FLAGS)) & 0x4000u);
        g::r(g::A3, g::rd8(b + in_block(OBJ_ACTION_SETUP)) & 0xC0u);
        g::r(g::A2, by_step ? 0u : u32(s32(v)));
        g::charge(kUnsentCall - 3);  // the two fields, the player, the value's move and its -1 test
        if (by_step)
          g::charge(1);
        else
          gx::skips(1);  // the 0 of the step-chosen form
        if (!g::call(kAwardValue, 0x800BDF78u)) return;
      } else {
        gx::skips(kStepWords + kUnsentCall);  // the update and the award
      }
    }
  } else {
    gx::skips(kEnabled);
  }
  const u32 next = g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4u;
  g::wr32(b + in_block(OBJ_SCRIPT_PC), next);
  g::r(g::V0, next);
  g::charge(5 + 5);  // the advance, the reloads of ra, s0 and s1
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.pop();
  g::ret();
}
