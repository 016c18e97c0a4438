// The layout parameter block: the layout mode with the time it was chosen,
// the two layout values and their glides, a 16-byte save record, and the two
// resets that start mode 0 or mode 2 and lay the figures out once.
#include "guest/placement_layout/placement_layout.h"

using namespace placement_layout;
using g::fr;
using g::fs;

namespace {

// The glide setters: speed 0.0 sets the value at once and stops its glide;
// otherwise the rate is |speed| towards the target, chosen from the value now.
void set_glide(u32 base, u32 value, u32 target, u32 rate) {
  // 37 words; the split between the steps is an estimate (only the range is
  // given): the zero and the test of the speed 4, the jump's two stores 3
  // and their return 2, A's load and compare 6, each side's rate 8, the
  // stores 4 and the return 2.
  const fs zero = fs::of_bits(0), t = g::f(12), speed = g::f(14);
  g::pc(base + 4u);
  g::f(0, zero);
  g::charge(4);
  if (g::eq(speed, zero)) {
    g::wrf(value, t);
    g::wrf(rate, zero);
    g::charge(3);
    gx::skips(6 + 8 + 8 + 4 + 2);  // the glide's steps and their return
    g::ret();
    return;
  }
  gx::skips(3 + 2);  // the jump's stores and their return
  const fs v = g::rdf(value);
  g::f(0, v);
  g::charge(6);
  const bool rising = g::lt(v, t);
  g::f(0, zero);
  const bool flip = rising ? g::lt(speed, zero) : g::lt(zero, speed);
  g::wrf(rate, flip ? -speed : speed);
  g::wrf(target, t);
  g::charge(8);
  gx::skips(8);  // the other side's rate
  g::charge(4);
  g::ret();
}

// Resets: mode and stamp, starting A and B, both glides stopped, one layout
// at phase 0, then the status display told the (unchanged) mode.
void reset(u32 base, s16 mode, u32 a_from, u32 b_from) {
  gx::frame fr(24, 16);
  // The split is an estimate: the frame 2, the stores and the singles 11, the
  // calls, then 1 word before the return, 2 where the mode is not 0 (its
  // range is one word longer).
  g::charge(2);
  g::pc(base + 8u);
  if (mode != 0) g::r(g::V0, u32(mode));
  g::wr16(kLayoutMode, u16(mode));
  g::wr32(kLayoutStamp, 0);
  g::wrf(kLayoutA, g::rdf(a_from));
  g::wrf(kLayoutB, g::rdf(b_from));
  g::f(0, g::rdf(b_from));
  const fs zero = fs::of_bits(0);
  g::f(12, zero);
  g::wrf(kRateB, zero);
  g::wrf(kRateA, zero);
  g::charge(11);
  if (!g::call(kLayout, base + 0x34u)) return;
  g::pc(base + 0x3Cu);
  if (!gx::call2(kStatusSetMode, base + 0x44u, u32(s32(g::rds16(kLayoutMode))), g::rd32(kLayoutStamp))) return;
  if (!g::call(kStatusNothing, base + 0x4Cu)) return;
  g::pc(base + 0x54u);
  g::charge(mode != 0 ? 2 : 1);
  fr.pop();
  g::ret();
}

}  // namespace

// Starting state of the straight rows.
GUEST_ROUTINE(80099470, 800994CC, 0x800994CCu) {
  if (gx::run_on(pc, 0x800994CCu, kResetRings)) return;
  reset(0x80099470u, 0, 0x802C1278u, 0x802C127Cu);
}

// Starting state of the mode-2 rings.
GUEST_ROUTINE(800994D0, 80099530, 0x80099530u) {
  if (gx::run_on(pc, 0x80099530u, kScene)) return;
  reset(0x800994D0u, 2, 0x802C1280u, 0x802C1284u);
}

// a0 = mode, a1 = stamp: a mode already in force keeps its stamp. The whole
// register is compared, so an a0 beyond the halfword range never matches.
GUEST_ROUTINE(8009A00C, 8009A024, 0x8009A024u) {
  if (gx::run_on(pc, 0x8009A024u, kViewParamTo)) return;
  g::pc(0x8009A00Cu);
  const u32 mode = u32(s32(g::rds16(kLayoutMode)));
  g::r(g::V0, mode);
  g::charge(3);
  if (g::r64(g::A0) != g::r64(g::V0)) {
    g::wr16(kLayoutMode, u16(g::r(g::A0)));
    g::wr32(kLayoutStamp, g::r(g::A1));
    g::charge(2);
  } else {
    gx::skips(2);  // the two stores: the path that stores runs all 7 words
  }
  g::pc(0x8009A020u);
  g::ret();
}

// f12 = target of A, f14 = speed.
GUEST_ROUTINE(8009A028, 8009A0B8, 0x8009A0B8u) {
  if (gx::run_on(pc, 0x8009A0B8u, kGlideB)) return;
  set_glide(0x8009A028u, kLayoutA, kTargetA, kRateA);
}

// f12 = target of B, f14 = speed.
GUEST_ROUTINE(8009A0BC, 8009A14C, 0x8009A14Cu) {
  if (gx::run_on(pc, 0x8009A14Cu, kSaveBlock)) return;
  set_glide(0x8009A0BCu, kLayoutB, kTargetB, kRateB);
}

// a0 = record: marker 2, mode, stamp, A, B. The last store is the return's
// delay slot, an entry that runs on into the restore.
GUEST_ROUTINE(8009A150, 8009A178, 0x8009A178u) {
  const u32 rec = g::r(g::A0);
  if (pc == 0x8009A178u) {
    g::wr16(rec + 2u, u16(g::r(g::V0)));
    g::charge(1);
    g::fall_into(kRestoreBlock);
    return;
  }
  g::pc(0x8009A150u);
  g::r(g::V0, 2);
  g::wr16(rec, 2);
  g::f(0, g::rdf(kLayoutA));
  g::wrf(rec + 8u, g::f(0));
  g::f(0, g::rdf(kLayoutB));
  g::wrf(rec + 12u, g::f(0));
  g::wr32(rec + 4u, g::rd32(kLayoutStamp));
  g::rz(g::V0, g::rd16(kLayoutMode));
  g::pc(0x8009A178u);
  g::wr16(rec + 2u, u16(g::r(g::V0)));  // in the return's delay slot
  gx::exit_stretch(0x8009A150u, 0x8009A178u);
  g::ret();
}

// a0 = record: A, B, stamp and mode back; the marker is the caller's test.
// Nothing follows before the alignment gap: an entry at the last delay slot
// comes back to its host caller without a guest return.
GUEST_ROUTINE(8009A17C, 8009A1A0, 0x8009A1A0u) {
  if (pc == 0x8009A1A0u) {
    g::charge(1);
    return;
  }
  const u32 rec = g::r(g::A0);
  g::pc(0x8009A17Cu);
  g::f(0, g::rdf(rec + 8u));
  g::wrf(kLayoutA, g::f(0));
  g::f(0, g::rdf(rec + 12u));
  g::wrf(kLayoutB, g::f(0));
  g::wr32(kLayoutStamp, g::rd32(rec + 4u));
  g::rz(g::V0, g::rd16(rec + 2u));
  g::wr16(kLayoutMode, u16(g::r(g::V0)));
  g::pc(0x8009A19Cu);
  gx::exit_stretch(0x8009A17Cu, 0x8009A1A0u);
  g::ret();
}
