// The placement that every carrier-placed object's handler runs each frame:
// the common update and removal test, the local matrix, the world position,
// matrix and angles in the frame of the parent or the part that carries it,
// the detach when the carrier goes, and the local values when it has none.
#include "guest/carrier_placed_objects/carrier_placed_objects.h"
#include "guest/object_pool/object_pool.h"
#include "guest/pose_maths/pose_maths.h"

using g::fr;
using g::fs;

namespace carrier_placed_objects {
namespace {

using object_pool::record;

s32 m(u32 rec, int i) { return g::rds16(rec + OBJ_WORLD_MATRIX + 2u * u32(i)); }
fr fm(u32 rec, int i) { return fs::cvt(m(rec, i)); }

// An index past the pool names no record, like a negative one.
s32 index_at(u32 at) {
  const s32 i = g::rds16(at);
  return i < object_pool::kRecords ? i : -1;
}

bool removed(u32 rec) { return (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) != 0; }

FS_SEQUENCED(arctan);
// f0 := the angle of (x, y); false while an unwind passes.
bool arctan(fs y, fs x, u32 site) {
  g::f(12, y);
  g::f(14, x);
  g::charge(2);
  return g::call(prog::kArctan, site);
}

// f0 in 16-bit angle units with the triple at k: multiplier, divisor, and
// the limit from which the value is taken as unsigned (bit 31 set).
u16 angle(u32 k) { return u16(pose_maths::angle_word(g::f(0), k, 10)); }

// World position: the local position as a row vector times the carrier's
// matrix x, scaled by K, plus the carrier's position q; axis by axis.
void transform(u32 rec, u32 x, u32 q, u32 k_at) {
  const fs k = g::rdf(k_at);
  for (u32 c = 0; c < 3; ++c) {
    const fs e0 = fs::cvt(g::rds16(x + 2 * c)) * k;
    const fs e1 = fs::cvt(g::rds16(x + 6 + 2 * c)) * k;
    const fs e2 = fs::cvt(g::rds16(x + 12 + 2 * c)) * k;
    const fs s0 = fs::cvt(g::rds32(rec + OBJ_LOCAL_POS)) * e0;
    const fs t1 = fs::cvt(g::rds32(rec + OBJ_LOCAL_POS + 4)) * e1;
    const fs s1 = s0 + t1;
    const fs t2 = fs::cvt(g::rds32(rec + OBJ_LOCAL_POS + 8)) * e2;
    const fs s2 = s1 + t2;
    const fs s = s2 + fs::cvt(g::rds32(q + 4 * c));
    g::wr32(rec + OBJ_WORLD_POS + 4 * c, u32(fs::trunc(s)));
    g::charge(30);
  }
}

// World angles from the world matrix M with the path's triples from k.
// False while an unwind passes.
bool world_angles(u32 rec, u32 k, const u32 site[4], u32 at, const int row_reg[3]) {
  g::pc(at);
  for (int i = 0; i < 3; ++i) g::r(row_reg[i], rec + OBJ_WORLD_MATRIX + 6u * u32(i));
  g::r(g::S4, rec + OBJ_WORLD_ANGLES);
  g::r(g::S5, rec + OBJ_WORLD_ANGLES + 2);
  g::r(g::S6, rec + OBJ_WORLD_ANGLES + 4);
  g::wr16(rec + OBJ_WORLD_ANGLES + 4, 0);
  g::charge(12);

  // Straight up or down: pitch a quarter turn, heading from row 0.
  if ((m(rec, 6) | m(rec, 8)) == 0) {
    g::wr16(rec + OBJ_WORLD_ANGLES, m(rec, 7) >= 0 ? 0x4000 : 0xC000);
    const fs m2 = fm(rec, 2);
    g::charge(10);
    if (!arctan(-m2, fm(rec, 0), site[0])) return false;
    g::wr16(rec + OBJ_WORLD_ANGLES + 2, angle(k));
    return true;
  }
  const fs m6 = fm(rec, 6);
  g::charge(8);
  if (!arctan(m6, fm(rec, 8), site[1])) return false;
  g::wr16(rec + OBJ_WORLD_ANGLES + 2, angle(k + 12));

  // Upright: no pitch, no roll.
  g::charge(8);
  if ((m(rec, 3) | m(rec, 5)) == 0 && m(rec, 4) > 0) {
    g::wr16(rec + OBJ_WORLD_ANGLES, 0);
    return true;
  }

  const fs zero = fs::of_bits(0);
  const fs a6 = fm(rec, 6);
  const fs h0 = a6 * fm(rec, 6);
  const fs a8 = fm(rec, 8);
  const fs h1 = a8 * fm(rec, 8);
  const fs h = h0 + h1;
  const fs len = g::lt(h, zero) ? zero : fs(fs::sqrt(h));
  const fs m7 = fm(rec, 7);
  g::charge(16);
  if (!arctan(-m7, len, site[2])) return false;
  g::wr16(rec + OBJ_WORLD_ANGLES, angle(k + 24));

  // Roll: row 0 against u = (M22, 0, -M20) and w = (-M20 M21, M20² + M22²,
  // -M22 M21), the integer products of the matrix halfwords.
  const u32 w6 = u32(m(rec, 6)), w7 = u32(m(rec, 7)), w8 = u32(m(rec, 8));
  const fs u0 = fs::cvt(s32(w8)), u2 = fs::cvt(s32(0u - w6));
  const fs v0 = fs::cvt(s32((0u - w6) * w7));
  const fs v1 = fs::cvt(s32(w6 * w6 + w8 * w8));
  const fs v2 = fs::cvt(s32((0u - w8) * w7));
  const fs r0 = fm(rec, 0), r1 = fm(rec, 1), r2 = fm(rec, 2);
  const fs p0 = u0 * r0;
  const fs p1 = zero * r1;
  const fs p01 = p0 + p1;
  const fs p2 = u2 * r2;
  const fs p = p01 + p2;
  const fs q0 = v0 * r0;
  const fs q1 = v1 * r1;
  const fs q01 = q0 + q1;
  const fs q2 = v2 * r2;
  const fs q = q01 + q2;
  const fs nu0 = u0 * u0;
  const fs nu1 = nu0 + zero;
  const fs nu2 = u2 * u2;
  const fs nu = nu1 + nu2;
  g::charge(50);
  if (g::le(nu, zero)) return true;
  const fs pn = p / (g::lt(nu, zero) ? zero : fs(fs::sqrt(nu)));
  const fs nw0 = v0 * v0;
  const fs nw1 = v1 * v1;
  const fs nw01 = nw0 + nw1;
  const fs nw2 = v2 * v2;
  const fs nw = nw01 + nw2;
  g::charge(20);
  if (g::le(nw, zero)) return true;
  const fs qn = q / (g::lt(nw, zero) ? zero : fs(fs::sqrt(nw)));
  if (!arctan(qn, pn, site[3])) return false;
  g::wr16(rec + OBJ_WORLD_ANGLES + 4, angle(k + 36));
  return true;
}

void copy_words(u32 to, u32 from, u32 n) {
  for (u32 i = 0; i < n; ++i) g::wr32(to + 4 * i, g::rd32(from + 4 * i));
}
void copy_halves(u32 to, u32 from, u32 n) {
  for (u32 i = 0; i < n; ++i) g::wr16(to + 2 * i, g::rd16(from + 2 * i));
}

}  // namespace

placed place(u32 rec, bool paused, const handler_data& d) {
  if (!paused) {
    g::pc(d.at_update);
    g::charge(6);
    if (g::rds16(rec + OBJ_SKIP_UPDATE) == 0 && g::rd32(rec + REC_DESCRIPTOR) != 0) {
      if (!gx::call1(prog::kObjectUpdate, d.update_site, rec + REC_BLOCK)) return placed::unwound;
    }
    g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & kNotAgain);
    g::wr16(rec + OBJ_SKIP_UPDATE, 0);
    g::charge(10);
    if (removed(rec)) {
      g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | object_pool::RECF_RELEASE));
      g::charge(5);
      return placed::removed;
    }
  }

  g::pc(d.at_local);
  if (!gx::call4(prog::kAngleMatrix, d.matrix_site, u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                 u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 2))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES + 4))),
                 rec + OBJ_LOCAL_MATRIX))
    return placed::unwound;

  g::pc(d.at_choice);
  const s32 parent = index_at(rec + OBJ_PARENT_INDEX);
  const s32 part = index_at(rec + OBJ_PARENT_PART);
  g::charge(8);
  enum { NONE, PARENT, PART, DETACH } path;
  if (parent < 0) {
    path = NONE;
  } else if (part == parent || part < 0) {
    g::pc(d.at_parent_test);
    g::charge(16);
    path = removed(record(parent)) ? DETACH : PARENT;
  } else {
    g::pc(d.at_part_test);
    g::charge(20);
    if (removed(record(parent))) path = DETACH;
    else path = g::rds16(record(part) + REC_KIND) == KIND_PART ? PART : DETACH;
  }

  if (path == NONE) {
    g::pc(d.at_none);
    copy_words(rec + OBJ_WORLD_POS, rec + OBJ_LOCAL_POS, 3);
    copy_halves(rec + OBJ_WORLD_ANGLES, rec + OBJ_LOCAL_ANGLES, 3);
    copy_halves(rec + OBJ_WORLD_MATRIX, rec + OBJ_LOCAL_MATRIX, 9);
    g::charge(30);
    return placed::done;
  }
  if (path == DETACH) {
    // The carrier is gone: keep the last world placement as the local one.
    g::pc(d.at_detach);
    g::wr16(rec + OBJ_PARENT_INDEX, 0xFFFF);
    g::wr16(rec + OBJ_PARENT_PART, 0xFFFF);
    copy_words(rec + OBJ_LOCAL_POS, rec + OBJ_WORLD_POS, 3);
    copy_halves(rec + OBJ_LOCAL_ANGLES, rec + OBJ_WORLD_ANGLES, 3);
    copy_halves(rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX, 9);
    g::charge(33);
    return placed::done;
  }
  const int c = path == PART ? 1 : 0;
  const u32 carrier = record(c ? part : parent);
  const u32 x = carrier + (c ? u32(PART_MATRIX) : u32(OBJ_WORLD_MATRIX));
  const u32 q = carrier + (c ? u32(PART_POS) : u32(OBJ_WORLD_POS));
  const u32 k = d.consts + (c ? 52u : 0u);
  g::pc(c ? d.at_part : d.at_parent);
  transform(rec, x, q, k);
  g::charge(4);
  if (!gx::call3(prog::kMatrixProduct, d.product_site[c], x, rec + OBJ_LOCAL_MATRIX, rec + OBJ_WORLD_MATRIX))
    return placed::unwound;
  if (!world_angles(rec, k + 4, d.atan_site[c], d.at_angles[c], d.row_reg)) return placed::unwound;
  return placed::done;
}

}  // namespace carrier_placed_objects
