// Attached parts whose model steps through 2714 .. 2711 on a shared
// frame-counted cycle (ramp in, hold, ramp back, rest), the step recorded in
// the owner as a model number or as a 2-bit code; and the start of a cycle.
#include "guest/attached_part_cycles/attached_part_cycles.h"
#include "guest/divide_checks.h"

using namespace attached_part_cycles;

namespace {

// How the twins keep the step in the owner.
enum class keep { model, code };

// The words of the steps, an estimate (only the ranges are given): the
// divide with its checks (guest/divide_checks.h); the operands 3 (first
// phase) and 2 (last phase).
constexpr int kDivide = gx::kCheckedQuotientWords;

// Each twin's steps hold their share of the range's words that no step
// names (7 words of the model twin's range, 3 of the code twin's), in
// proportion to the steps' estimates: the cleared pose, the first call's
// set-up, the phases and the calls (the largest shares of each twin).
struct shares {
  int pose, first_run, first_phase, hold_phase, last_phase, calls;
};
constexpr shares kModelShares{
    .pose = 1, .first_run = 1, .first_phase = 2, .hold_phase = 1, .last_phase = 1, .calls = 1};
constexpr shares kCodeShares{.pose = 1, .first_run = 0, .first_phase = 1, .hold_phase = 0, .last_phase = 1, .calls = 0};

// Each phase: its counter's test 3, then its step (the operands, the divide
// and the quotient's store 3, or the hold's 3 and its store: 3), the
// counter's step 1 and (but the last) the jump to the step's use 2, with
// the phase's share. The whole step: the length's test 4 and floor 2, the
// phases.
constexpr int first_phase(const shares& sh) { return 3 + 3 + kDivide + 3 + sh.first_phase + 1 + 2; }
constexpr int hold_phase(const shares& sh) { return 3 + 3 + sh.hold_phase + 1 + 2; }
constexpr int last_phase(const shares& sh) { return 3 + 2 + kDivide + 3 + sh.last_phase + 1; }
constexpr int cycle_words(const shares& sh) { return 4 + 2 + first_phase(sh) + hold_phase(sh) + last_phase(sh); }

// The counter of a phase one down unless the game is paused.
void count_down(u32 counter, s32 n) {
  if (g::rds16(kPause) == 0) {
    g::wr16(counter, u16(n - 1));
    g::charge(1);
  } else {
    gx::skips(1);  // the counter's store
  }
}

// The step of the running phase, 0 .. 3; the running counter falls by one
// unless the game is paused.
s32 cycle_step(u32 at, const shares& sh) {
  g::charge(4);
  if (g::rds16(kCycleLength) <= 0) {
    g::wr16(kCycleLength, 1);
    g::charge(2);
  } else {
    gx::skips(2);  // the length's floor
  }
  s32 a = 0;
  g::charge(3);
  if (const s32 n = g::rds16(kCycleFirst); n > 0) {
    const s32 len = g::rds16(kCycleLength);
    g::charge(3);
    a = gx::checked_quotient(u32(3 * (len - n)), len, at + 0x20, 36, at + 0x40);
    g::charge(3 + sh.first_phase);
    count_down(kCycleFirst, n);
    g::charge(2);
    gx::skips(hold_phase(sh) + last_phase(sh));  // the other phases
    return a;
  }
  gx::skips(first_phase(sh) - 3);  // the first phase's step
  g::charge(3);
  if (const s32 n = g::rds16(kCycleHold); n > 0) {
    a = 3;
    g::charge(3 + sh.hold_phase);
    count_down(kCycleHold, n);
    g::charge(2);
    gx::skips(last_phase(sh));  // the last phase
    return a;
  }
  gx::skips(hold_phase(sh) - 3);  // the hold's step
  g::charge(3);
  if (const s32 n = g::rds16(kCycleLast); n > 0) {
    const s32 len = g::rds16(kCycleLength);
    g::charge(2);
    a = gx::checked_quotient(u32(3 * n), len, at + 0x80, 36, at + 0xA0);
    g::charge(3 + sh.last_phase);
    count_down(kCycleLast, n);
  } else {
    gx::skips(last_phase(sh) - 3);  // the last phase's step
  }
  return a;
}

// The twin's words beside its cycle step: the frame's opening 3, the owner
// and the cleared pose 14, the first call's test 2 and set-up (9 or 11),
// the owner's test 3, the step's record (3 or 14), the part's model (3 or
// 8), the two calls 9, the closing 3, an estimate; the twin's shares added.
void cycle_part(u32 at, keep k) {
  const bool model = k == keep::model;
  const shares& sh = model ? kModelShares : kCodeShares;
  const int first_run = (model ? 9 : 11) + sh.first_run, record_step = model ? 3 : 14, part_model = model ? 3 : 8;
  const int pose = 14 + sh.pose, calls = 9 + sh.calls, step = cycle_words(sh);
  gx::frame fr(48, 44);
  fr.keep(g::S0, 40);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::charge(3);
  const s32 owner_index = g::rds16(part + PART_OWNER);
  if (!object_pool::in_pool(owner_index)) {                                         // hangs on nothing: left alone
    gx::skips(pose + 2 + first_run + 3 + step + record_step + part_model + calls);  // all but the closing
    fr.restore(g::S0, 40);
    fr.pop();
    g::charge(3);
    g::ret();
    return;
  }
  const u32 owner = record(owner_index);
  for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
  g::charge(pose);

  g::charge(2);
  if (g::rds16(part + CYCLE_PART_FIRST_RUN) == 0) {
    g::wr16(part + CYCLE_PART_FIRST_RUN, 1);
    if (k == keep::model)
      g::wr16(owner + CYCLE_MODEL, u16(kCycleRest));
    else
      g::wr16(owner + OBJ_TRACK_SELECT, u16(g::rd16(owner + OBJ_TRACK_SELECT) | 0xC000u));
    g::wr16(kCycleLength, 1);
    g::wr16(kCycleFirst, 0);
    g::wr16(kCycleHold, 0);
    g::wr16(kCycleLast, 0);
    g::charge(first_run);
  } else {
    gx::skips(first_run);  // the first call's set-up
  }

  g::charge(3);
  if (s32(g::rd32(owner + OBJ_STATE_FLAGS)) >= 0) {
    const s32 a = cycle_step(at + 0x7C, sh);
    if (k == keep::model) {
      g::wr16(owner + CYCLE_MODEL, u16(kCycleRest - a));
      g::charge(3);
    } else {
      const u32 c = u32(3 - a);
      g::wr16(owner + OBJ_TRACK_SELECT, u16(g::rd16(owner + OBJ_TRACK_SELECT) & 0x3FFFu));
      u32 w = g::rd16(owner + OBJ_TRACK_SELECT);
      if (c & 1u) w |= 0x8000u;
      if (c & 2u) w |= 0x4000u;
      g::wr16(owner + OBJ_TRACK_SELECT, u16(w));
      g::charge(14);
    }
  } else {
    gx::skips(step + record_step);  // the step and its record
  }

  if (k == keep::model) {
    g::wr16(part + PART_MODEL, g::rd16(owner + CYCLE_MODEL));
    g::charge(3);
  } else {
    const u32 w = g::rd16(owner + OBJ_TRACK_SELECT);
    const u32 v = (w >> 15) | ((w & 0x4000u) ? 2u : 0u);
    g::wr16(part + PART_MODEL, u16(u32(kCycleHoldModel) + v));
    g::charge(8);
  }

  const u32 after = k == keep::model ? 0x800F5DD0u : 0x800F5FF0u;
  g::charge(sh.calls);  // the calls' share
  if (!gx::call4(kAngleMatrix, after + 0xC, u32(s32(g::rds16(part + PART_ANGLES))),
                 u32(s32(g::rds16(part + PART_ANGLES + 2))), u32(s32(g::rds16(part + PART_ANGLES + 4))),
                 part + PART_LOCAL_MATRIX))
    return;
  if (!gx::call1(kPlacePart, after + 0x18, g::r(g::S0))) return;
  fr.restore(g::S0, 40);
  fr.pop();
  g::charge(3);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800F5C34, 800F5E00) { cycle_part(0x800F5C34u, keep::model); }

// a1 = cycle length and ramp count, a2 = hold count.
GUEST_ROUTINE(800F5E04, 800F5E18) {
  g::pc(0x800F5E04u);
  const u16 len = u16(g::r(g::A1)), hold = u16(g::r(g::A2));
  g::wr16(kCycleLength, len);
  g::wr16(kCycleFirst, len);
  g::wr16(kCycleLast, len);
  g::wr16(kCycleHold, hold);
  g::r(g::V0, 1);
  g::charge(4);
  g::ret();
}

GUEST_ROUTINE(800F5E1C, 800F6020) { cycle_part(0x800F5E1Cu, keep::code); }
