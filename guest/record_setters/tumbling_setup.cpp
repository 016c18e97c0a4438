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
// turn an arctangent into a 16-bit angle, and the form's per-frame handler.
struct form {
  u32 constants;  // first of the twelve floats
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

// The split between the steps is an estimate (only the range is given): the
// frame, the store and the row's loads 8, the case's four tests 2 each (a
// path runs them up to the one that decides), case 1 16 and case 2 17 with
// their jumps to the end, the general case 108, the end 14 (the four-place
// form's 3 more: the spin rate's move and the draw parameter's store) and
// the return 2. The 119 words these leave of either range (292, 295) are
// shared out over the steps by their words (the calls' and the return's
// pairs take none): the cases are one path each, so each takes the share of
// its own steps, and none is charged the words of another's. The cases'
// places and call sites stand where that layout puts them.
constexpr gx::step kHeadSteps[] = {
    {.name = "head", .words = 8},
    {.name = "test_1", .words = 2},
    {.name = "test_2", .words = 2},
    {.name = "test_3", .words = 2},
    {.name = "test_4", .words = 2},
    {.name = "flat_atan", .words = 2},  // the arctangent's two moves
    {.name = "flat_call", .fixed = 2},
    {.name = "flat_angle", .words = 10},
    {.name = "flat_jump", .words = 2},
    {.name = "upright_atan", .words = 2},
    {.name = "upright_call", .fixed = 2},
    {.name = "upright_angle", .words = 10},
    {.name = "upright_heading", .words = 1},
    {.name = "upright_jump", .words = 2},
    {.name = "general_atan", .words = 2},
    {.name = "general_call", .fixed = 2},
    {.name = "general_angle", .words = 10},
    {.name = "general_rows", .words = 40},   // row 0 against the two directions
    {.name = "general_norms", .words = 40},  // the two normalised products
    {.name = "tilt_atan", .words = 2},
    {.name = "tilt_call", .fixed = 2},
    {.name = "tilt_angle", .words = 10},
    {.name = "end_clear", .words = 6},
};
constexpr gx::step kEndA[] = {
    {.name = "end_handler", .words = 3}, {.name = "end_move", .words = 1}, {.name = "end_call", .fixed = 2},
    {.name = "close", .words = 2},       {.name = "return", .fixed = 2},
};
constexpr gx::step kEndB[] = {
    {.name = "end_param", .words = 3},  // the spin rate's move, the draw parameter
    {.name = "end_handler", .words = 3}, {.name = "end_move", .words = 1}, {.name = "end_call", .fixed = 2},
    {.name = "close", .words = 2},       {.name = "return", .fixed = 2},
};
constexpr gx::step kSetupA[] = {{.name = "head_part", .part = kHeadSteps}, {.name = "end_part", .part = kEndA}};
constexpr gx::step kSetupB[] = {{.name = "head_part", .part = kHeadSteps}, {.name = "end_part", .part = kEndB}};
constexpr gx::layout kLayoutA = gx::lay_out({.first = 0x8008B2A4u, .last = 0x8008B730u}, kSetupA);
constexpr gx::layout kLayoutB = gx::lay_out({.first = 0x8008BB04u, .last = 0x8008BF9Cu}, kSetupB);

template <const gx::layout& L, bool kSecond>
void setup(const form& v) {
  constexpr gx::laid<L> lay;
  gx::frame fr(32, 28);
  const u32 rec = g::r(g::A0);
  g::wr16(rec + COPY_TILT, 0);
  const s32 m10 = el(rec, 1, 0), m11 = el(rec, 1, 1), m12 = el(rec, 1, 2);
  lay.run("head");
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
  // The tests up to the one that decides; those after it left out.
  lay.run("test_1");
  lay.run_if(tests >= 2, "test_2");
  lay.run_if(tests >= 3, "test_3");
  lay.run_if(tests >= 4, "test_4");
  if (kind != flat) lay.skip("flat_atan", "flat_jump");
  if (kind != upright) lay.skip("upright_atan", "upright_jump");
  if (kind != general) lay.skip("general_atan", "tilt_angle");

  if (kind == flat) {
    g::pc(lay.at("flat_atan"));
    lay.lead("flat_atan");
    const fs t0 = fs::cvt(el(rec, 0, 1));
    if (!arctan(lay.at("flat_call"), t0, fs::cvt(el(rec, 0, 0)))) return;
    g::pc(lay.at("flat_angle"));
    lay.lead("flat_angle");  // its share; the conversion charges its own words
    g::wr16(rec + COPY_HEADING, angle(v.constants));
    lay.run("flat_jump");
  } else if (kind == upright) {
    g::pc(lay.at("upright_atan"));
    lay.lead("upright_atan");
    const fs t1 = fs::cvt(el(rec, 2, 0));
    if (!arctan(lay.at("upright_call"), t1, fs::cvt(el(rec, 2, 2)))) return;
    g::pc(lay.at("upright_angle"));
    lay.lead("upright_angle");  // its share; the conversion charges its own words
    g::wr16(rec + COPY_TILT, angle(v.constants + 12));
    g::wr16(rec + COPY_HEADING, 0);
    lay.run("upright_heading");
    lay.run("upright_jump");
  } else {
    g::pc(lay.at("general_atan"));
    lay.lead("general_atan");
    const fs t2 = -fs::cvt(m10);
    if (!arctan(lay.at("general_call"), t2, fs::cvt(m11))) return;
    g::pc(lay.at("general_angle"));
    lay.lead("general_angle");  // its share; the conversion charges its own words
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
    lay.run("general_rows");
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
    lay.run("general_norms");
    lay.lead("tilt_atan");
    if (!arctan(lay.at("tilt_call"), -q, p)) return;
    g::pc(lay.at("tilt_angle"));
    lay.lead("tilt_angle");  // its share; the conversion charges its own words
    g::wr16(rec + COPY_TILT, angle(v.constants + 48));
  }

  // The copy starts unturned and at rest.
  g::pc(lay.at("end_clear"));
  g::wr16(rec + COPY_SPIN, 0);
  g::wr16(rec + COPY_SPIN_RATE, kSecond ? kSpinRateB : 0);
  g::wr32(rec + COPY_DROP, 0);
  g::wr32(rec + COPY_FALL, 0);
  lay.run("end_clear");
  if constexpr (kSecond) {  // the spin rate's move; the draw parameter
    g::wr32(rec + SEQ_PARAM, kParamWordB);
    lay.run("end_param");
  }
  g::wr32(rec + REC_HANDLER, v.handler);
  lay.run("end_handler");
  lay.lead("end_move");  // its share; the call charges its move
  if (!gx::call1(v.handler, lay.at("end_call"), rec)) return;
  g::pc(lay.at("close"));
  lay.run("close");
  fr.pop();
  g::ret();
}

}  // namespace

// Set-up of the one-place form, a0 = the record.
GUEST_ROUTINE(8008B2A4, 8008B730) { setup<kLayoutA, false>({.constants = 0x802C10CCu, .handler = kTumblingA}); }

// Set-up of the four-place form, a0 = the record.
GUEST_ROUTINE(8008BB04, 8008BF9C) { setup<kLayoutB, true>({.constants = 0x802C110Cu, .handler = kTumblingB}); }
