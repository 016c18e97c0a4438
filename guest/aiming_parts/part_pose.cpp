// The pose of a multi-part model part, shared by its handlers: the part takes
// its flags from its object and parent, is reset or follows its key-framed
// track at the object's frame (mirrored with the object), and is placed in
// its parent's world transform: position by the parent matrix, orientation
// as the local rotation times the parent matrix.
#include "guest/aiming_parts/aiming_parts.h"

namespace aiming_parts {

namespace {

// Offsets and position zero, the rest orientation from guest data.
void reset(const pose_layout& L, u32 part) {
  g::pc(L.reset);
  static constexpr u32 kWords[6] = {PART_OFFSET + 8, PART_OFFSET + 4, PART_OFFSET, PART_POS + 8, PART_POS + 4, PART_POS};
  for (u32 w : kWords) g::wr32(part + w, 0);
  for (u32 k = 0; k < 9; ++k) g::wr16(part + PART_MATRIX + 2 * k, g::rd16(kRestMatrix + 2 * k));
  g::charge(span(L.reset, L.open));
}

// Column j of the position: the offset turned by the parent matrix (scaled
// by k), plus the parent's position word j.
s32 position(u32 part, u32 m, u32 p, u32 j, fs k) {
  const fs m0 = fs::cvt(elem(m, 0, j)) * k;
  const fs m1 = fs::cvt(elem(m, 1, j)) * k;
  const fs m2 = fs::cvt(elem(m, 2, j)) * k;
  fs s = fs::cvt(g::rds32(part + PART_OFFSET)) * m0;
  s = s + fs::cvt(g::rds32(part + PART_OFFSET + 4)) * m1;
  s = s + fs::cvt(g::rds32(part + PART_OFFSET + 8)) * m2;
  s = s + fs::cvt(g::rds32(p + 4 * j));
  return fs::trunc(s);
}

// Row r of the part matrix: row r of the local rotation times the parent
// matrix, element by element (the parent matrix is read afresh for each).
void matrix_row(u32 part, u32 m, u32 r, const s32 (&rot)[3]) {
  for (u32 j = 0; j < 3; ++j) {
    const s32 w = q14(mul(rot[0], elem(m, 0, j)) + mul(rot[1], elem(m, 1, j)) + mul(rot[2], elem(m, 2, j)));
    g::wr16(part + PART_MATRIX + 2 * (3 * r + j), u16(w));
  }
}

}  // namespace

gx::frame enter(const frame_layout& F, int part_reg, u32 start, u32 next) {
  g::pc(start);
  const gx::frame fr(F.size, int(F.ra_slot));
  for (int k = 0; k < F.nsaves; ++k) {
    const saved_reg& s = F.saves[k];
    g::wr32(fr.sp() + s.slot, s.fp ? g::f(s.reg).bits : g::r(s.reg));
  }
  g::r(part_reg, g::r(g::A0));
  g::charge(span(start, next));
  return fr;
}

void leave(const frame_layout& F, const gx::frame& fr, u32 ret, u32 last) {
  g::pc(ret);
  for (int k = 0; k < F.nsaves; ++k) {
    const saved_reg& s = F.saves[k];
    const u32 v = g::rd32(fr.sp() + s.slot);
    if (s.fp) g::f(s.reg, fs::of_bits(v));
    else g::r(s.reg, v);
  }
  g::charge(span(ret, last) + 1);
  fr.pop();
  g::ret();
}

flow pose(const pose_layout& L, records& rec, u32 sp) {
  const u32 part = rec.part;
  g::pc(L.records);
  rec.object = object_pool::record(g::rds16(part + PART_OWNER));
  rec.parent = object_pool::record(g::rds16(part + PART_PARENT));
  g::r(L.object_reg, rec.object);
  g::r(L.parent_reg, rec.parent);
  if (L.grandparent_reg >= 0) {
    g::charge(span(L.records, L.grandparent));
    g::pc(L.grandparent);
    g::r(L.grandparent_reg, object_pool::record(g::rds16(rec.parent + PART_PARENT)));
    g::charge(span(L.grandparent, L.merge));
  } else {
    g::charge(span(L.records, L.merge));
  }

  // The part keeps its bits 0x4007 and takes the others from object and parent.
  g::pc(L.merge);
  const u32 own = g::rd16(part + REC_FLAGS) & kOwnFlags;
  g::wr16(part + REC_FLAGS, u16(own));
  const u32 f = own | ((g::rd16(rec.object + REC_FLAGS) | g::rd16(rec.parent + REC_FLAGS)) & kSharedFlags);
  g::wr16(part + REC_FLAGS, u16(f));
  g::charge(span(L.merge, L.dispatch));
  if (f & kReleased) return FINISH;

  g::pc(L.dispatch);
  const s32 state = g::rds16(rec.object + OBJ_FRAME_STATE);
  if (state == 0) {
    g::charge(4);
    reset(L, part);
    return FINISH;
  }
  if (state == 1) {
    g::charge(5);
    g::pc(L.open);
    const bool mirrored = (g::rd16(rec.object + OBJ_PART_CONTROL) & PARTC_MIRRORED) != 0;
    const s32 track = g::rds16(part + (mirrored ? PART_TRACK_MIRROR : PART_NO));
    g::r(g::A0, g::rd32(rec.object + OBJ_TRACK_BANK));
    g::r(g::A1, u32(track));
    g::r(g::A2, part + PART_TRACK_STATE);
    g::r(g::A3, sp + L.open_out);
    g::charge(span(L.open, L.open_call) + 1 - (mirrored ? 0 : 1));
    if (!g::call(kTrackOpen, L.open_call)) return UNWIND;  // open the part's track
    if (L.clears_aim_ready) {
      g::pc(L.clear);
      if (g::rd16(rec.object + OBJ_DRAW_FLAGS) & AIM_CLEAR_READY) g::wr16(part + PART_AIM_READY, 0);
      g::charge(span(L.clear, L.eval));
    }
  } else {
    g::charge(6);
  }

  g::pc(L.eval);
  g::r(g::A0, u32(g::rds16(rec.object + OBJ_TRACK_FRAME)));
  g::r(g::A1, part + PART_TRACK_STATE);
  g::r(g::A2, part + PART_OFFSET);
  g::r(g::A3, part + PART_ANGLES);
  g::charge(span(L.eval, L.eval_call) + 1);
  if (!g::call(kTrackEval, L.eval_call)) return UNWIND;  // evaluate the track at the object's frame

  g::pc(L.mirror);
  if (g::rd16(rec.object + OBJ_PART_CONTROL) & PARTC_MIRRORED) {
    g::wr32(part + PART_OFFSET, 0u - g::rd32(part + PART_OFFSET));
    g::wr16(part + PART_ANGLES + 2, u16(0u - g::rd16(part + PART_ANGLES + 2)));
    g::wr16(part + PART_ANGLES + 4, u16(0u - g::rd16(part + PART_ANGLES + 4)));
    g::charge(span(L.mirror, L.parent));
  } else {
    g::charge(4);
  }
  return GO_ON;
}

void world_transform(const pose_layout& L, const records& rec) {
  const u32 part = rec.part;
  g::pc(L.parent);
  const bool on_object = rec.parent == rec.object;
  const u32 p = on_object ? rec.object + OBJ_WORLD_POS : rec.parent + PART_POS;
  const u32 m = on_object ? rec.object + OBJ_WORLD_MATRIX : rec.parent + PART_MATRIX;
  g::charge(span(L.parent, L.position));

  const fs k = g::rdf(L.scale);
  for (u32 j = 0; j < 3; ++j) {
    g::pc(L.position + 0x7C * j + 0x10);
    g::wr32(part + PART_POS + 4 * j, u32(position(part, m, p, j, k)));
  }
  g::charge(span(L.position, L.angles));

  g::pc(L.angles);
  const s32 ax = g::rds16(part + PART_ANGLES), ay = g::rds16(part + PART_ANGLES + 2),
            az = g::rds16(part + PART_ANGLES + 4);
  const s32 cx = cosine(u32(ax)), cy = cosine(u32(ay)), cz = cosine(u32(az));
  const s32 sx = sine(u32(ax)), sy = sine(u32(ay)), sz = sine(u32(az));
  g::charge(span(L.angles, L.matrix));

  // The local rotation row by row, each row turned into the parent's frame
  // before the next is formed.
  g::pc(L.matrix);
  const s32 t = q14(mul(sx, sy));
  const s32 row0[3] = {q14(mul(cy, cz) - mul(t, sz)), q14(mul(t, cz) + mul(cy, sz)), q14(0u - mul(cx, sy))};
  matrix_row(part, m, 0, row0);
  const s32 row1[3] = {q14(0u - mul(cx, sz)), q14(mul(cx, cz)), sx};
  matrix_row(part, m, 1, row1);
  const s32 u = q14(mul(sx, cy));
  const s32 row2[3] = {q14(mul(u, sz) + mul(sy, cz)), q14(mul(sy, sz) - mul(u, cz)), q14(mul(cx, cy))};
  matrix_row(part, m, 2, row2);
  g::charge(span(L.matrix, L.end));
}

}  // namespace aiming_parts
