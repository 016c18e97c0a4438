// First frame of a tumbling-copy record: two angles of the copy read off the
// record's orientation matrix with the arctangent, the copy's motion cleared,
// then the per-frame handler of the record's form installed and run at once.
#include "guest/record_setters/record_setters.h"
#include "guest/pose_maths/pose_maths.h"

using namespace record_setters;

namespace {

// The copy's fields: the COPY_* views of the layout.
constexpr u32 kParamWordB = 0x2000;
constexpr u16 kSpinRateB = 0xFE00;  // -512 a frame

// Program data of one form: four triples (scale, divisor, threshold) that
// turn an arctangent into a 16-bit angle.
struct form {
  u32 at;         // first instruction
  u32 constants;  // first of the twelve floats
  bool second;    // the four-place form
  u32 handler;
};

// The angle of the arctangent in f0 by the triple at `k`; its low half is
// stored.
u16 angle(u32 k) {
  return u16(pose_maths::angle_word(g::f(0), k, {.charge = 10, .split_charge = 0, .plain_charge = 0}));
}

FS_SEQUENCED(arctan);
// The arctangent of (y, x) into f0. False while an unwind passes.
bool arctan(u32 site, fs y, fs x) {
  g::f(12, y);
  g::f(14, x);
  g::charge(2);
  return g::call(kArctan, site);
}

s32 el(u32 rec, int i, int j) { return g::rds16(rec + SEQ_MATRIX + u32(6 * i + 2 * j)); }

// The split between the steps is an estimate: the frame, the store and the
// row's loads 8, the case's four tests 2 each (a path runs them up to the one
// that decides), case 1 16 and case 2 17 with their jumps to the end, the
// general case 108, the end 16 (the four-place form's 3 more: the spin
// rate's move and the draw parameter's store); and 119 words that the steps
// leave of either range (292, 295), charged with the general case. Only the
// range is given: the case's addresses and call sites below are placed by
// these words, in the order of the steps.
constexpr int kCaseTest = 2, kFlat = 4 + 10 + 2, kUpright = 4 + 10 + 1 + 2, kUnnamed = 119;
constexpr int kGeneral = 4 + 10 + 40 + 40 + 4 + 10 + kUnnamed;
void setup(const form& v) {
  gx::frame fr(32, 28);
  const u32 rec = g::r(g::A0);
  g::wr16(rec + COPY_TILT, 0);
  const s32 m10 = el(rec, 1, 0), m11 = el(rec, 1, 1), m12 = el(rec, 1, 2);
  g::charge(8);
  enum { general, flat, upright } kind = general;
  int tests = 1;
  if (m10 == 0) {
    tests = 2;
    if (m11 == 0) {
      kind = flat;
    } else {
      tests = 3;
      if (m12 == 0) {
        tests = 4;
        if (m11 >= 0) kind = upright;
      }
    }
  }
  g::charge(kCaseTest * tests);
  gx::skips(kCaseTest * (4 - tests));  // the tests after the one that decides
  gx::skips((kind == flat ? 0 : kFlat) + (kind == upright ? 0 : kUpright) + (kind == general ? 0 : kGeneral));

  if (kind == flat) {
    g::pc(v.at + 0x40);
    const fs t0 = fs::cvt(el(rec, 0, 1));
    if (!arctan(v.at + 0x48, t0, fs::cvt(el(rec, 0, 0)))) return;
    g::pc(v.at + 0x50);
    g::wr16(rec + COPY_HEADING, angle(v.constants));
    g::charge(2);  // the jump to the end
  } else if (kind == upright) {
    g::pc(v.at + 0x80);
    const fs t1 = fs::cvt(el(rec, 2, 0));
    if (!arctan(v.at + 0x88, t1, fs::cvt(el(rec, 2, 2)))) return;
    g::pc(v.at + 0x90);
    g::wr16(rec + COPY_TILT, angle(v.constants + 12));
    g::wr16(rec + COPY_HEADING, 0);
    g::charge(1 + 2);  // the heading's store, the jump to the end
  } else {
    g::pc(v.at + 0xC4);
    const fs t2 = -fs::cvt(m10);
    if (!arctan(v.at + 0xCC, t2, fs::cvt(m11))) return;
    g::pc(v.at + 0xD4);
    g::wr16(rec + COPY_HEADING, angle(v.constants + 24));

    // Row 0 against two directions across row 1, each normalised.
    const s32 r10 = el(rec, 1, 0), r11 = el(rec, 1, 1), r12 = el(rec, 1, 2);
    const s32 b0 = s32(u32(r10) * u32(r12));
    const s32 b1 = s32((0u - u32(r12)) * u32(r11));
    const s32 b2 = s32(u32(r11) * u32(r11) + u32(r10) * u32(r10));
    gx::host_multiplies(4);
    g::charge(3 * 4);
    const fs a0 = fs::cvt(r11), a1 = fs::cvt(s32(0u - u32(r10))), a2 = fs::of_bits(0);
    const fs fb0 = fs::cvt(b0), fb1 = fs::cvt(b1), fb2 = fs::cvt(b2);
    const fs m00 = fs::cvt(el(rec, 0, 0)), m01 = fs::cvt(el(rec, 0, 1)), m02 = fs::cvt(el(rec, 0, 2));
    g::charge(40 + kUnnamed);
    const fs t3 = m00 * a0;
    const fs t4 = t3 + m01 * a1;
    const fs pa = t4 + m02 * a2;
    const fs t5 = m00 * fb0;
    const fs t6 = t5 + m01 * fb1;
    const fs pb = t6 + m02 * fb2;
    const fs t7 = a0 * a0;
    const fs na = (t7 + a1 * a1) + a2;
    const fs p = pa / fs::sqrt(na);
    const fs t8 = fb0 * fb0;
    const fs t9 = t8 + fb1 * fb1;
    const fs nb = t9 + fb2 * fb2;
    const fs q = pb / fs::sqrt(nb);
    g::charge(40);
    if (!arctan(v.at + 0x420, -q, p)) return;
    g::pc(v.at + 0x428);
    g::wr16(rec + COPY_TILT, angle(v.constants + 48));
  }

  // The copy starts unturned and at rest.
  g::pc(v.at + 0x450);
  g::wr16(rec + COPY_SPIN, 0);
  g::wr16(rec + COPY_SPIN_RATE, v.second ? kSpinRateB : 0);
  g::wr32(rec + COPY_DROP, 0);
  g::wr32(rec + COPY_FALL, 0);
  g::charge(6);
  if (v.second) {  // the spin rate's move; the draw parameter
    g::wr32(rec + SEQ_PARAM, kParamWordB);
    g::charge(1 + 2);
  }
  g::wr32(rec + REC_HANDLER, v.handler);
  g::charge(3);
  const u32 site = v.at + (v.second ? 0x484 : 0x478);
  if (!gx::call1(v.handler, site, rec)) return;
  g::pc(site + 8);
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

// Set-up of the one-place form, a0 = the record.
GUEST_ROUTINE(8008B2A4, 8008B730) { setup({0x8008B2A4u, 0x802C10CCu, false, kTumblingA}); }

// Set-up of the four-place form, a0 = the record.
GUEST_ROUTINE(8008BB04, 8008BF9C) { setup({0x8008BB04u, 0x802C110Cu, true, kTumblingB}); }
