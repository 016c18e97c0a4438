// A local pose placed in a base frame: the offset carried into world
// position words, and the local rotation of three angles turned into the
// base's orientation; a part's mirrored track values and its rest pose; the
// pose copies of an attached object. The part and attached-object routines
// share them.
#include <initializer_list>

#include "guest/gx.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/object_pool/record_layout.h"
#include "guest/sine_table/sine_table.h"

namespace pose_maths {

namespace {
// A 32-bit wrapping product, a MULT of the program's; the builders that form
// them count them for the charge check, the routines charge their cycles.
u32 mul(s32 a, s32 b) { return u32(a) * u32(b); }
// The cast to signed comes before the shift, so negative values round down: -1 gives -1, not 0.
// Two Q14 ones multiply to 0x10000000, which comes back as 0x4000.
s32 q14(u32 v) { return s32(v) >> 14; }
}  // namespace

// The output may be the base position itself, since word j is read before it is written and not
// read again. It must not overlap the offset, because each axis reads all three offset words
// afresh.
void place_offset(const offset_placement& p) {
  for (u32 j = 0; j < 3; ++j) {
    if (p.axis_pc != 0) g::pc(p.axis_pc + j * p.axis_step);
    g::wr32(p.out + 4 * j, u32(offset_axis(p.offset, p.base, j, g::rdf(p.scale), p.base_pos + 4 * j)));
    if (p.counted_loop)
      g::loop(p.charge);
    else
      g::charge(p.charge);
  }
}

// Rows of the base are 6 bytes apart, so this walks down column j. With offset (100, 0, 0),
// base[j] = 0x4000, a scale of 1/16384 and a base position of 50, the sum is 100 * 1 + 50 = 150.
s32 offset_axis(u32 offset, u32 base, u32 j, fs k, u32 base_pos_word) {
  const fs a = fs::cvt(g::rds16(base + 2 * j)) * k;
  const fs b = fs::cvt(g::rds16(base + 6 + 2 * j)) * k;
  const fs c = fs::cvt(g::rds16(base + 12 + 2 * j)) * k;
  fs s = fs::cvt(g::rds32(offset)) * a;
  s = s + fs::cvt(g::rds32(offset + 4)) * b;
  s = s + fs::cvt(g::rds32(offset + 8)) * c;
  s = s + fs::cvt(g::rds32(base_pos_word));
  return fs::trunc(s);
}

// The offset and the scale are read before the first store, so unlike place_offset this form still
// gives the right result when the output overwrites the offset.
void place_offset_term_by_term(u32 offset, u32 base, u32 base_pos, u32 scale, u32 out, int lead_charge, int charge) {
  const fs k = g::rdf(scale);
  const fs x = fs::cvt(g::rds32(offset)), y = fs::cvt(g::rds32(offset + 4)), z = fs::cvt(g::rds32(offset + 8));
  g::charge(lead_charge);
  for (u32 j = 0; j < 3; ++j) {
    const fs a = fs::cvt(g::rds16(base + 2 * j)) * k;
    const fs t0 = x * a;
    const fs b = fs::cvt(g::rds16(base + 6 + 2 * j)) * k;
    const fs t1 = y * b;
    const fs s01 = t0 + t1;
    const fs c = fs::cvt(g::rds16(base + 12 + 2 * j)) * k;
    const fs t2 = z * c;
    const fs s = s01 + t2;
    g::wr32(out + 4 * j, u32(fs::trunc(s + fs::cvt(g::rds32(base_pos + 4 * j)))));
    g::charge(charge);
  }
}

void local_rotation(u32 angles, s32 r[9], rotation_form form) {
  rotation_of(g::rd16(angles), g::rd16(angles + 2), g::rd16(angles + 4), r, form);
}

void rotation_of(u32 x, u32 y, u32 z, s32 r[9], rotation_form form) {
  using sine_table::cosine;
  using sine_table::sine;
  // Each declarator is evaluated completely before the next, which fixes the order of the table
  // reads; passing the calls as function arguments would not.
  const s32 sx = sine(x), cx = cosine(x), sy = sine(y), cy = cosine(y), sz = sine(z), cz = cosine(z);
  // Fourteen products: in the MADD form two of them are the multiply-adds,
  // which mad_lo counts.
  gx::host_multiplies(form == ROTATION_MADD ? 12 : 14);
  // Bringing p back to Q14 keeps the later products at Q28, so a sum of two stays near 2^29 at
  // most and fits 32 bits. The bits dropped here affect the result, so the shifts can't be merged.
  const s32 p = q14(mul(sx, sy));
  r[0] = q14(mul(cz, cy) - mul(sz, p));
  r[1] = q14(form == ROTATION_MADD ? gx::mad_lo(mul(cz, p), sz, cy) : mul(cz, p) + mul(sz, cy));
  // Negated before the shift, and the order matters: a product of 1 gives -1 here, but would give
  // 0 if shifted first.
  r[2] = q14(0u - mul(cx, sy));
  r[3] = q14(0u - mul(sz, cx));
  r[4] = q14(mul(cz, cx));
  r[5] = sx;
  const s32 q = q14(mul(sx, cy));
  r[6] = q14(form == ROTATION_MADD ? gx::mad_lo(mul(sz, q), cz, sy) : mul(sz, q) + mul(cz, sy));
  r[7] = q14(mul(sz, sy) - mul(cz, q));
  r[8] = q14(mul(cy, cx));
}

void rotate_into(const s32 r[9], u32 base, u32 out, const product_form& p) {
  const base_reads reads = p.reads;
  const int element_loop = p.element_loop;
  // Filled only for BASE_READ_FIRST; the other forms leave it unset and el reads guest memory
  // instead.
  s32 m[9];
  if (reads == BASE_READ_FIRST)
    for (u32 k = 0; k < 9; ++k) m[k] = g::rds16(base + 2 * k);
  auto el = [&](u32 k) { return reads == BASE_READ_FIRST ? m[k] : s32(g::rds16(base + 2 * k)); };
  for (u32 i = 0; i < 3; ++i) {
    s32 row[3];
    for (u32 j = 0; j < 3; ++j) {
      // Element (1, 2), for example, is r[3] base[2] + r[4] base[5] + r[5] base[8]. The sum is
      // unsigned, so an overflow wraps instead of being undefined.
      const u32 sum = (mul(r[3 * i], el(j)) + mul(r[3 * i + 1], el(3 + j))) + mul(r[3 * i + 2], el(6 + j));
      gx::host_multiplies(3);
      row[j] = q14(sum);
      if (reads != BASE_READ_PER_ROW) g::wr16(out + 6 * i + 2 * j, u16(u32(row[j])));
      if (element_loop != 0) g::loop(element_loop);
    }
    if (reads == BASE_READ_PER_ROW)
      for (u32 j = 0; j < 3; ++j) g::wr16(out + 6 * i + 2 * j, u16(u32(row[j])));
  }
}

// The angles are fully consumed into a host array before anything is stored, so the output may
// overlap them.
void compose_rotation(u32 angles, u32 base, u32 out, const composition& c) {
  s32 r[9];
  local_rotation(angles, r, c.rotation);
  rotate_into(r, base, out, c.product);
}

s32 track_number(u32 part, u32 root) {
  using namespace object_record;
  const bool mirrored = (g::rd16(root + OBJ_PART_CONTROL) & PARTC_MIRRORED) != 0;
  return g::rds16(part + (mirrored ? PART_TRACK_MIRROR : PART_NO));
}

// The negation is done in place, so a second call on the same values undoes the first; call it
// once per set of track values. Angle 0x4000 becomes 0xC000, while 0 and 0x8000 map to themselves.
bool mirror_track(u32 part, u32 root) {
  using namespace object_record;
  if (!(g::rd16(root + OBJ_PART_CONTROL) & PARTC_MIRRORED)) return false;
  g::wr32(part + PART_OFFSET, 0u - g::rd32(part + PART_OFFSET));
  g::wr16(part + PART_ANGLES + 2, u16(0u - g::rd16(part + PART_ANGLES + 2)));
  g::wr16(part + PART_ANGLES + 4, u16(0u - g::rd16(part + PART_ANGLES + 4)));
  return true;
}

void mirror_track_values(u32 part, u32 root, const mirror_words& w) {
  g::charge(w.test);
  if (mirror_track(part, root))
    g::charge(w.negations);
  else
    gx::skips(w.negations);  // the negations
}

void rest_pose(u32 part, word_order order, u32 matrix) {
  using namespace object_record;
  if (order == WORDS_PAIRED) {
    for (u32 i = 0; i < 3; ++i) {
      g::wr32(part + PART_OFFSET + 4 * i, 0);
      g::wr32(part + PART_POS + 4 * i, 0);
    }
  } else {
    for (u32 field : {PART_OFFSET, PART_POS})
      for (u32 i = 0; i < 3; ++i) g::wr32(part + field + 4 * (order == WORDS_DOWN ? 2 - i : i), 0);
  }
  // Indices 0, 4 and 8 are the diagonal, and 0x4000 is one in Q14.
  for (u32 k = 0; k < 9; ++k)
    g::wr16(part + PART_MATRIX + 2 * k, matrix ? g::rd16(matrix + 2 * k) : (k % 4 == 0 ? 0x4000 : 0));
}

// Without the matrix, the destination matrix keeps its former contents and may no longer match the
// copied angles.
void copy_pose(u32 rec, pose_way way, pose_matrix matrix) {
  using namespace object_record;
  const bool to_world = way == LOCAL_TO_WORLD;
  const u32 pos_to = to_world ? OBJ_WORLD_POS : OBJ_LOCAL_POS, pos_from = to_world ? OBJ_LOCAL_POS : OBJ_WORLD_POS;
  const u32 ang_to = to_world ? OBJ_WORLD_ANGLES : OBJ_LOCAL_ANGLES,
            ang_from = to_world ? OBJ_LOCAL_ANGLES : OBJ_WORLD_ANGLES;
  const u32 mat_to = to_world ? OBJ_WORLD_MATRIX : OBJ_LOCAL_MATRIX,
            mat_from = to_world ? OBJ_LOCAL_MATRIX : OBJ_WORLD_MATRIX;
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + pos_to + 4 * i, g::rd32(rec + pos_from + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + ang_to + 2 * i, g::rd16(rec + ang_from + 2 * i));
  if (matrix == POSE_WITH_MATRIX)
    for (u32 i = 0; i < 9; ++i) g::wr16(rec + mat_to + 2 * i, g::rd16(rec + mat_from + 2 * i));
}

// With both indices at -1, choose_carrier takes the free path next time and copies local over
// world. The local pose must therefore hold the world pose by then, or the object would jump to
// its old carrier-relative position.
void detach_pose(u32 rec, pose_matrix matrix) {
  g::wr16(rec + object_record::OBJ_PARENT_INDEX, 0xFFFF);
  g::wr16(rec + object_record::OBJ_PARENT_PART, 0xFFFF);
  copy_pose(rec, WORLD_TO_LOCAL, matrix);
}

}  // namespace pose_maths
