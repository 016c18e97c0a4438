// The movement measure of an object's tracked point: the straight-line
// distance the point moved since the previous call, in the object's 24-bit
// coordinate units, kept in the object for the routine that tracks it.
#include "guest/link_control/link_control.h"

using namespace link_control;

namespace {

// Object block fields: the position of the last measure (OBJ_SOUNin_block(OBJ_SOUND_POS)) and the measure (OBJ_MOVED).
constexpr u32 kUnsignedLimit = 0x802C14D0u;  // float: threshold of the unsigned conversion

// A coordinate difference counts modulo 2^24, as a signed 24-bit value.
s32 diff24(u32 now, u32 before) { return s32((now - before) << 8) >> 8; }

}  // namespace

// a0 = object block, a1 = three words: the new position. The split between
// the steps is an estimate: the measure's part 49 words (the root's test 4
// and the root 1, the threshold's load and compare 5, the conversion below
// it 3 and above it 5, the store 1), the first call's store 2.
GUEST_ROUTINE(800B3AA0, 800B3BB4) {
  const u32 d = g::r(g::A0), pos = g::r(g::A1);
  const u32 x0 = g::rd32(d + in_block(OBJ_SOUND_POS)), y0 = g::rd32(d + in_block(OBJ_SOUND_POS) + 4),
            z0 = g::rd32(d + in_block(OBJ_SOUND_POS) + 8);
  g::charge(8);
  if ((x0 | y0 | z0) == 0) {
    g::wr32(d + in_block(OBJ_MOVED), 0);
    g::charge(2);
    gx::skips(49);  // the measure
  } else {
    gx::skips(2);  // the first call's store
    g::pc(0x800B3AC8u);
    const g::fs dx = g::fs::cvt(diff24(g::rd32(pos), x0));
    const g::fs dy = g::fs::cvt(diff24(g::rd32(pos + 4), y0));
    const g::fs dz = g::fs::cvt(diff24(g::rd32(pos + 8), z0));
    g::charge(24);
    g::pc(0x800B3B28u);
    const g::fs t0 = dx * dx;
    const g::fs t1 = t0 + dy * dy;
    const g::fs s = t1 + dz * dz;
    g::charge(6);
    g::pc(0x800B3B40u);
    g::fs dist = g::fs::of_bits(0);
    g::charge(4);
    if (!g::lt(s, g::fs::of_bits(0))) {
      dist = g::fs::sqrt(s);
      g::charge(1);
    } else {
      gx::skips(1);  // the root
    }
    g::pc(0x800B3B54u);
    const g::fs limit = g::rdf(kUnsignedLimit);
    u32 m;
    g::charge(5);
    if (g::lt(dist, limit)) {
      m = u32(g::fs::trunc(dist));
      g::charge(3);
      gx::skips(5);  // the conversion above the threshold
    } else {
      m = u32(g::fs::trunc(dist - limit)) | 0x80000000u;
      g::charge(5);
      gx::skips(3);  // the conversion below the threshold
    }
    g::wr32(d + in_block(OBJ_MOVED), m);
    g::charge(1);
  }
  const u32 x = g::rd32(pos), y = g::rd32(pos + 4), z = g::rd32(pos + 8);
  g::wr32(d + in_block(OBJ_SOUND_POS), x);
  g::wr32(d + in_block(OBJ_SOUND_POS) + 4, y);
  g::wr32(d + in_block(OBJ_SOUND_POS) + 8, z);
  g::r(g::V0, z);
  g::charge(9);
  g::ret();
}
