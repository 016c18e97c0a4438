// Behaviour entries of the player-record module: wrappers that mark a
// record, keep its record counter (advanced by the link lag for a record fed
// from the other cabinet) and hand on to a player-record routine, installers
// of the record's update routine, and the counters' largest value.
#include "guest/record_behaviours/record_behaviours.h"

using namespace record_behaviours;

namespace {

void mark(u32 rec) {
  g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) | kStateCounterBit);
  g::charge(4);
}

// Start wrapper: mark, then the member's start routine.
void start_wrapper(u32 member, u32 site) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  mark(rec);
  // a0 is still the record: the call moves nothing.
  if (!gx::call_args(member, site, 0, rec)) return;
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Per-frame wrapper: mark, advance the counter (by 832 a frame of link lag
// for a record fed from the other cabinet), then the member's routine. Only
// the ranges are given: the step addresses and call sites are placed by the
// words charged before them, from the entry on.
void frame_wrapper(u32 member, u32 base) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(3);  // the frame and s0's keep
  mark(rec);
  g::pc(base + 0x1C);
  g::charge(3);
  if ((g::rd32(rec + PR_FLAGS) & kLinkDrivenBit) != 0) {
    if (!g::call(kLinkAge, base + 0x2C)) return;  // frames of link lag
    g::pc(base + 0x34);
    const u32 n = g::r(g::V0);
    g::wr32(rec + PR_COUNTER, g::rd32(rec + PR_COUNTER) + kCounterStep * n);
    g::charge(8);
    gx::skips(5);  // the plain step
  } else {
    g::pc(base + 0x50);
    g::wr32(rec + PR_COUNTER, g::rd32(rec + PR_COUNTER) + kCounterStep);
    g::charge(5);
    gx::skips(2 + 8);  // the link lag's call and its step
  }
  if (!gx::call_args(member, base + 0x68, 1, rec)) return;
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Installer of the counting update routine: PR_BOB_LEAD from an object's word +4.
void install_count(u32 rec, u32 object_field) {
  mark(rec);
  g::wr16(rec + PR_BOB_LEAD, g::rd16(g::rd32(rec + object_field) + 6));
  g::wr32(rec + PR_UPDATE, kSwayDrawRise);
  g::charge(5);
  g::ret();
}

}  // namespace

// Keep the largest value (unsigned) handed here.
GUEST_ROUTINE(800A3D30, 800A3D48) {
  g::pc(0x800A3D30u);
  const u32 v = g::r(g::A0);
  g::charge(4);
  if (g::rd32(kLargestSeen) < v) {
    g::wr32(kLargestSeen, v);
    g::charge(1);
  } else {
    gx::skips(1);  // the store: the path that stores runs all 7 words
  }
  g::ret();
}

// The larger (unsigned) of the two records' counters.
GUEST_ROUTINE(800A3D4C, 800A3D6C) {
  g::pc(0x800A3D4Cu);
  const u32 a = g::rd32(kCounter0), b = g::rd32(kCounter1);
  g::r(g::V0, a < b ? b : a);
  g::charge(7);
  g::ret();
}

GUEST_ROUTINE(800A3D70, 800A3D98) {
  g::pc(0x800A3D70u);
  start_wrapper(kObjectStart1, 0x800A3D80u);
}

GUEST_ROUTINE(800A3D9C, 800A3E1C) { frame_wrapper(kObjectPose1, 0x800A3D9Cu); }

GUEST_ROUTINE(800A3E20, 800A3E48) {
  g::pc(0x800A3E20u);
  start_wrapper(kObjectStart2, 0x800A3E30u);
}

GUEST_ROUTINE(800A3E4C, 800A3ECC) { frame_wrapper(kObjectPose2, 0x800A3E4Cu); }

// Start of the plain counter: mark, counter 0x20000.
GUEST_ROUTINE(800A3ED0, 800A3EE8) {
  const u32 rec = g::r(g::A0);
  g::pc(0x800A3ED0u);
  mark(rec);
  g::wr32(rec + PR_COUNTER, 0x20000);
  g::charge(1);
  g::ret();
}

GUEST_ROUTINE(800A3EEC, 800A3F6C) { frame_wrapper(kTrackPosition, 0x800A3EECu); }

// Install the path update routine over a prepared work area.
GUEST_ROUTINE(800A3F70, 800A4010) {
  const u32 rec = g::r(g::A0);
  g::pc(0x800A3F70u);
  mark(rec);
  for (u32 off : {PR_BOB_PHASE, PR_BOB_TRAVEL, PR_BOB_PHASE_RATE, PR_BOB_TRAVEL_RATE, PR_BOB_LIFT, PR_BOB_LIFT_RATE})
    g::wr32(rec + off, 0);
  for (u32 k = 0; k < 12; k += 4) g::wr32(rec + PR_BOB_LAST_POS + k, g::rd32(rec + PR_POS + k));
  for (u32 off = PR_SWAY_OFFSET; off <= PR_SWAY_VELOCITY + 8; off += 4) g::wr32(rec + off, 0);
  for (u32 k = 0; k < 6; k += 2) g::wr16(rec + PR_SWAY_START_ANGLES + k, g::rd16(rec + PR_ANGLES + k));
  g::charge(24);
  g::wr16(rec + PR_BOB_LEAD, g::rd16(g::rd32(rec + PR_IDLE_OBJECT) + 6));
  g::wr16(rec + PR_BOB_RAMP, g::rd16(rec + PR_TRACK_LEN));
  g::wr16(rec + PR_TRACK_LEN, g::rd16(g::rd32(rec + PR_IDLE_OBJECT) + 10));
  g::wr16(rec + PR_TRACK_POS, 0);
  g::wr32(rec + PR_UPDATE, kSwayDrawRamp);
  g::charge(11);
  g::ret();
}

// Install the counting update routine; the largest-value word is cleared first.
GUEST_ROUTINE(800A4014, 800A4040) {
  const u32 rec = g::r(g::A0);
  g::pc(0x800A4014u);
  g::wr32(kLargestSeen, 0);
  g::charge(1);
  install_count(rec, PR_SEGMENT_OBJECT);
}

GUEST_ROUTINE(800A4044, 800A406C) {
  g::pc(0x800A4044u);
  install_count(g::r(g::A0), PR_IDLE_OBJECT);
}

GUEST_ROUTINE(800A4070, 800A4098) {
  g::pc(0x800A4070u);
  install_count(g::r(g::A0), PR_SEGMENT_OBJECT);
}

// Does nothing.
GUEST_ROUTINE(800A409C, 800A40A0) {
  g::pc(0x800A409Cu);
  g::ret();
}
