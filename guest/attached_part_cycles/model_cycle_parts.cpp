// Attached parts whose model steps through 2714 .. 2711 on a shared
// frame-counted cycle (ramp in, hold, ramp back, rest), the step recorded in
// the owner as a model number or as a 2-bit code; and the start of a cycle.
#include <array>

#include "guest/attached_part_cycles/attached_part_cycles.h"
#include "guest/divide_checks.h"

using namespace attached_part_cycles;

namespace {

// How the twins keep the step in the owner.
enum class keep { model, code };

// The words of the steps, an estimate (only the ranges are given): the
// frame's opening 3, the owner and the cleared pose 14, the first call's
// test 2 and set-up (9 or 11), the owner's test 3, the cycle step, the
// step's record (3 or 14), the part's model (3 or 8), the two calls 9, the
// closing 3 and the return's pair. The cycle step: the length's test 4 and
// floor 2, then each phase: its counter's test 3, then its step (the
// operands 3 (first phase) or 2 (last phase), the divide with its checks
// (guest/divide_checks.h) and the quotient's store 3, or the hold's 3 and
// its store: 3), the counter's step 1 and (but the last) the jump to the
// step's use 2. The words of the range that no step names (7 of the model
// twin's, 3 of the code twin's) are shared out over the steps in proportion
// to their estimates.
constexpr int kDivide = gx::kCheckedQuotientWords;
constexpr std::array<gx::step, 15> cycle_part_steps(keep k) {
  const bool model = k == keep::model;
  return {{
      {.name = "frame", .words = 3},
      {.name = "pose", .words = 14},
      {.name = "first_test", .words = 2},
      {.name = "first_run", .words = model ? 9 : 11},
      {.name = "owner_test", .words = 3},
      {.name = "cycle_test", .words = 4},
      {.name = "length_floor", .words = 2},
      {.name = "first_phase", .words = 3 + 3 + kDivide + 3 + 1 + 2},
      {.name = "hold_phase", .words = 3 + 3 + 1 + 2},
      {.name = "last_phase", .words = 3 + 2 + kDivide + 3 + 1},
      {.name = "record", .words = model ? 3 : 14},
      {.name = "part_model", .words = model ? 3 : 8},
      {.name = "calls", .words = 9},
      {.name = "closing", .words = 3},
      {.name = "return_pair", .fixed = 2},
  }};
}
constexpr gx::layout kModelTwin =
    gx::lay_out({.first = 0x800F5C34u, .last = 0x800F5E00u}, cycle_part_steps(keep::model));
constexpr gx::layout kCodeTwin = gx::lay_out({.first = 0x800F5E1Cu, .last = 0x800F6020u}, cycle_part_steps(keep::code));
static_assert(gx::same_steps(kModelTwin, kCodeTwin));
using twin_layout = gx::laid_member<kModelTwin>;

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
s32 cycle_step(u32 at, const twin_layout& lay) {
  lay.run("cycle_test");
  if (g::rds16(kCycleLength) <= 0) {
    g::wr16(kCycleLength, 1);
    lay.run("length_floor");
  } else {
    lay.skip("length_floor");  // the length's floor
  }
  s32 a = 0;
  g::charge(3);
  if (const s32 n = g::rds16(kCycleFirst); n > 0) {
    const s32 len = g::rds16(kCycleLength);
    g::charge(3);
    a = gx::checked_quotient(u32(3 * (len - n)), len, at + 0x20, 36, at + 0x40);
    lay.lead("first_phase", 3);
    count_down(kCycleFirst, n);
    g::charge(2);
    lay.skip("hold_phase", "last_phase");  // the other phases
    return a;
  }
  gx::skips(lay.with("first_phase") - 3);  // the first phase's step
  g::charge(3);
  if (const s32 n = g::rds16(kCycleHold); n > 0) {
    a = 3;
    lay.lead("hold_phase", 3);
    count_down(kCycleHold, n);
    g::charge(2);
    lay.skip("last_phase");  // the last phase
    return a;
  }
  gx::skips(lay.with("hold_phase") - 3);  // the hold's step
  g::charge(3);
  if (const s32 n = g::rds16(kCycleLast); n > 0) {
    const s32 len = g::rds16(kCycleLength);
    g::charge(2);
    a = gx::checked_quotient(u32(3 * n), len, at + 0x80, 36, at + 0xA0);
    lay.lead("last_phase", 3);
    count_down(kCycleLast, n);
  } else {
    gx::skips(lay.with("last_phase") - 3);  // the last phase's step
  }
  return a;
}

// The twin's steps (their words above); the calls' sites and the
// divides' places stand at the code's own addresses.
void cycle_part(u32 at, keep k) {
  const twin_layout lay{k == keep::model ? kModelTwin : kCodeTwin};
  gx::frame fr(48, 44);
  fr.keep(g::S0, 40);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  lay.run("frame");
  const s32 owner_index = g::rds16(part + PART_OWNER);
  if (!object_pool::in_pool(owner_index)) {  // hangs on nothing: left alone
    lay.skip("pose", "calls");               // all but the closing
    fr.restore(g::S0, 40);
    fr.pop();
    lay.run("closing");
    g::ret();
    return;
  }
  const u32 owner = record(owner_index);
  for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
  lay.run("pose");

  lay.run("first_test");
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
    lay.run("first_run");
  } else {
    lay.skip("first_run");  // the first call's set-up
  }

  lay.run("owner_test");
  if (s32(g::rd32(owner + OBJ_STATE_FLAGS)) >= 0) {
    const s32 a = cycle_step(at + 0x7C, lay);
    if (k == keep::model) {
      g::wr16(owner + CYCLE_MODEL, u16(kCycleRest - a));
      lay.run("record");
    } else {
      const u32 c = u32(3 - a);
      g::wr16(owner + OBJ_TRACK_SELECT, u16(g::rd16(owner + OBJ_TRACK_SELECT) & 0x3FFFu));
      u32 w = g::rd16(owner + OBJ_TRACK_SELECT);
      if (c & 1u) w |= 0x8000u;
      if (c & 2u) w |= 0x4000u;
      g::wr16(owner + OBJ_TRACK_SELECT, u16(w));
      lay.run("record");
    }
  } else {
    lay.skip("cycle_test", "record");  // the step and its record
  }

  if (k == keep::model) {
    g::wr16(part + PART_MODEL, g::rd16(owner + CYCLE_MODEL));
    lay.run("part_model");
  } else {
    const u32 w = g::rd16(owner + OBJ_TRACK_SELECT);
    const u32 v = (w >> 15) | ((w & 0x4000u) ? 2u : 0u);
    g::wr16(part + PART_MODEL, u16(u32(kCycleHoldModel) + v));
    lay.run("part_model");
  }

  const u32 after = k == keep::model ? 0x800F5DD0u : 0x800F5FF0u;
  lay.lead("calls");  // the calls' share
  if (!gx::call4(kAngleMatrix, after + 0xC, u32(s32(g::rds16(part + PART_ANGLES))),
                 u32(s32(g::rds16(part + PART_ANGLES + 2))), u32(s32(g::rds16(part + PART_ANGLES + 4))),
                 part + PART_LOCAL_MATRIX))
    return;
  if (!gx::call1(kPlacePart, after + 0x18, g::r(g::S0))) return;
  fr.restore(g::S0, 40);
  fr.pop();
  lay.run("closing");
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
