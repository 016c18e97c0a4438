// Attached parts whose model steps through 2714 .. 2711 on a shared
// frame-counted cycle (ramp in, hold, ramp back, rest), the step recorded in
// the owner as a model number or as a 2-bit code; and the start of a cycle.
#include "guest/attached_part_cycles/attached_part_cycles.h"

using namespace attached_part_cycles;

namespace {

// How the twins keep the step in the owner.
enum class keep { model, code };

// The step of the running phase, 0 .. 3; the running counter falls by one
// unless the game is paused.
s32 cycle_step(u32 at) {
  g::pc(at);
  g::charge(4);
  if (g::rds16(kCycleLength) <= 0) {
    g::wr16(kCycleLength, 1);
    g::charge(2);
  }
  s32 a = 0;
  g::charge(3);
  if (const s32 n = g::rds16(kCycleFirst); n > 0) {
    const s32 len = g::rds16(kCycleLength);
    a = gx::div_checked(u32(3 * (len - n)), u32(len), at + 0x20, 10, at + 0x40);
    g::charge(3);
    if (g::rds16(kPause) == 0) {
      g::wr16(kCycleFirst, u16(n - 1));
      g::charge(1);
    }
    return a;
  }
  g::charge(3);
  if (const s32 n = g::rds16(kCycleHold); n > 0) {
    a = 3;
    g::charge(3);
    if (g::rds16(kPause) == 0) {
      g::wr16(kCycleHold, u16(n - 1));
      g::charge(1);
    }
    return a;
  }
  g::charge(3);
  if (const s32 n = g::rds16(kCycleLast); n > 0) {
    const s32 len = g::rds16(kCycleLength);
    a = gx::div_checked(u32(3 * n), u32(len), at + 0x80, 8, at + 0xA0);
    g::charge(3);
    if (g::rds16(kPause) == 0) {
      g::wr16(kCycleLast, u16(n - 1));
      g::charge(1);
    }
  }
  return a;
}

void cycle_part(u32 at, keep k) {
  gx::frame fr(48, 44);
  fr.keep(g::S0, 40);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::pc(at + 0xC);
  const s32 owner_index = g::rds16(part + PART_OWNER);
  if (!object_pool::in_pool(owner_index)) {  // hangs on nothing: left alone
    fr.restore(g::S0, 40);
    fr.pop();
    g::charge(3);
    g::ret();
    return;
  }
  const u32 owner = record(owner_index);
  for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
  for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
  g::charge(14);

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
    g::charge(k == keep::model ? 9 : 11);
  }

  g::charge(3);
  if (s32(g::rd32(owner + OBJ_STATE_FLAGS)) >= 0) {
    const s32 a = cycle_step(at + 0x60);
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
  g::pc(after);
  if (!gx::call4(kAngleMatrix, after + 0x10, u32(s32(g::rds16(part + PART_ANGLES))),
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
  g::pc(0x800F5E14u);
  g::ret();
}

GUEST_ROUTINE(800F5E1C, 800F6020) { cycle_part(0x800F5E1Cu, keep::code); }
