// A carried object that stays upright: while the track object runs on it,
// its carrier's matrix is replaced by one that keeps only the carrier's
// heading, so the object follows the carrier's position and heading but not
// its pitch and roll; the carrier's matrix is put back afterwards.
#include "guest/carried_objects/carried_objects.h"

using namespace carried_objects;

// Upright carried object: a0 = record. The split of its words between the
// steps is an estimate: the frame 12, the gates 30, the carrier's test 4 and
// its choice 10 (the part index's tests 6, either matrix 2), the heading
// block 271 (the matrix kept and read 217, either row 4, the arctangent's
// moves and pair 4, the angle's conversion 12, the heading's matrix 30), the
// core routine's step 8 (its move and pair among them), the matrix put back
// 30, the epilogue 10 and the return. The three call sites are placed by
// these words, laid out in this order.
constexpr u32 kUpdateSite = 0x80042618u + 4u * (12 + 28);  // the gates' update (track_gates)
constexpr u32 kArctanSite = 0x80042618u + 4u * (12 + 30 + 4 + 10 + 217 + 2 * 4 + 2);
constexpr u32 kCoreSite = kArctanSite + 4u * (2 + 12 + 30 + 3 + 1);
GUEST_ROUTINE(80042618, 80042BF8) {
  constexpr int kChoice = 10, kKept = 217, kRow = 4, kHeading = kKept + 2 * kRow + 4 + 12 + 30;
  constexpr int kPutBack = 30;
  const u32 rec = g::r(g::A0);
  gx::frame fr(88, 76);
  for (int r = g::S0; r <= g::S4; ++r) fr.keep(r, u32(56 + 4 * (r - g::S0)));
  g::wr32(fr.sp() + 80, g::f(20).bits);
  g::wr32(fr.sp() + 84, g::f(22).bits);
  g::r(g::S0, rec);
  g::charge(12);
  auto leave = [&] {
    for (int r = g::S0; r <= g::S4; ++r) fr.restore(r, u32(56 + 4 * (r - g::S0)));
    g::f(20, fs::of_bits(g::rd32(fr.sp() + 80)));
    g::f(22, fs::of_bits(g::rd32(fr.sp() + 84)));
    g::charge(10);
    fr.pop();
    g::ret();
  };

  // The track object's gates, made here before the carrier is touched.
  const gate_flow gate = track_gates(rec, kUpdateSite);
  if (gate == GATE_UNWIND) return;
  if (gate == GATE_LEAVE) {
    gx::skips(4 + kChoice + kHeading + 8 + kPutBack);  // all past the gates but the epilogue
    return leave();
  }

  // The carrier matrix.
  // An index outside the pool is none: no carrier, or the parent itself.
  const s32 p = object_pool::pool_index(g::rds16(rec + OBJ_PARENT_INDEX));
  u32 m = 0;
  g::charge(4);
  if (p >= 0) {
    const s32 q = object_pool::pool_index(g::rds16(rec + OBJ_PARENT_PART));
    m = (q == p || q < 0) ? pool_record(p) + OBJ_WORLD_MATRIX : pool_record(q) + PART_MATRIX;
    g::charge(kChoice - 2);
    gx::skips(2);  // the other matrix
  } else {
    gx::skips(kChoice);  // the choice
  }
  const u32 saved = fr.sp() + 16;
  if (m) {
    copy_halves(m, saved, 9);
    s32 e[9];
    read_matrix(m, e);
    fs y, x;
    u32 lit;
    g::charge(kKept);
    if (e[6] == 0 && e[8] == 0) {
      y = -cvt(e[2]);
      x = cvt(e[0]);
      lit = kUprightRow0;
    } else {
      y = cvt(e[6]);
      x = cvt(e[8]);
      lit = kUprightRow2;
    }
    g::charge(kRow);
    gx::skips(kRow);  // the other row
    if (!arctan(y, x, kArctanSite)) return;
    const u16 h = angle_at(g::f(0), lit, lit + 4, lit + 8);
    const u16 s = g::rd16(kSineTable + 2u * h);
    const u16 c = g::rd16(kSineTable + 2u * u16(h + 0x4000));
    const u16 heading[9] = {c, 0, u16(-s), 0, 0x4000, 0, s, 0, c};
    for (u32 i = 0; i < 9; ++i) g::wr16(m + 2 * i, heading[i]);
    g::charge(30);
  } else {
    gx::skips(kHeading);  // the heading
  }

  // The track object with the update held off.
  const u32 behaviour = g::rd32(rec + REC_DESCRIPTOR);
  g::wr32(rec + REC_DESCRIPTOR, 0);
  g::charge(3);
  if (!gx::call_args(kObjectStep, kCoreSite, 1, rec)) return;  // the track object
  g::wr32(rec + REC_DESCRIPTOR, behaviour);
  g::charge(2);
  if (m) {
    copy_halves(saved, m, 9);
    g::charge(kPutBack);
  } else {
    gx::skips(kPutBack);  // the matrix put back
  }
  leave();
}
