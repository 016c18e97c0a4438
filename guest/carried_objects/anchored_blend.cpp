// A track object tied to an anchor record: it may start from the anchor's
// pose, and its world pose is blended with the anchor's by a weight that
// eases in over the first frames of the track and out over the last, the
// blended matrix rebuilt as an orthonormal rotation.
#include "guest/carried_objects/carried_objects.h"

using namespace carried_objects;

namespace {

fs kb(u32 off) { return g::rdf(kBlendK + off); }  // off from 0x802C015C

// The anchor's local position and angles into the record.
void pose_copy(u32 rec, u32 anchor) {
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_LOCAL_POS + 4 * i, g::rd32(anchor + OBJ_LOCAL_POS + 4 * i));
  copy_halves(anchor + OBJ_LOCAL_ANGLES, rec + OBJ_LOCAL_ANGLES, 3);
  g::charge(14);
}

FS_SEQUENCED(curve);
fr curve(fs t, fs th, fs a, fs b, fs s) {
  const fs u = t + t;
  g::charge(12);
  if (g::le(th, t)) {
    fs d = a - u;
    d = d * d;
    d = b - d;
    d = d * th;
    return d + th;
  }
  return (u * u) * s;
}

// Row 1 or the third row of the blended matrix scaled to `len` over its own
// length n; false when n is not positive.
bool scaled_row(const fs v[3], fs len, u32 out) {
  const fs t0 = v[0] * v[0];
  fs q = t0 + v[1] * v[1];
  q = q + v[2] * v[2];
  const fs n = sqrt0(q);
  g::charge(14);
  if (g::le(n, zero())) return false;
  const fs s = len / n;
  for (u32 i = 0; i < 3; ++i) g::wr16(out + 2 * i, u16(fs::trunc(v[i] * s)));
  g::charge(12);
  return true;
}

}  // namespace

// Anchored track blend: a0 = record.
GUEST_ROUTINE(80043248, 80043A60) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(56, 52);
  fr.keep(g::S1, 48);
  fr.keep(g::S0, 44);
  g::r(g::S1, rec);
  g::charge(6);
  auto leave = [&] {
    g::pc(0x80043A50u);
    fr.restore(g::S1, 48);
    fr.restore(g::S0, 44);
    g::charge(4);
    fr.pop();
    g::ret();
  };

  // The track object's gates, and the start copy between them and its call.
  g::pc(0x8004325Cu);
  const gate_flow gate = track_gates(rec, 0x800432D4u);
  if (gate == GATE_UNWIND) return;
  if (gate == GATE_LEAVE) return leave();
  if (gate == GATE_ON) {
    g::pc(0x800432DCu);
    const u32 mode = g::rd32(rec + OBJ_STATE_FLAGS);
    const s16 ai = g::rds16(rec + ANCHOR_INDEX);
    g::charge(12);
    if (!(mode & OBJF_LINK_FED) && object_pool::in_pool(ai) && (mode & OBJF_START_ACTION) &&
        (g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_ANCHORED))
      pose_copy(rec, pool_record(ai));
  }

  // The track object with the update held off.
  g::pc(0x80043340u);
  const u32 behaviour = g::rd32(rec + REC_DESCRIPTOR);
  g::r(g::S0, behaviour);
  g::wr32(rec + REC_DESCRIPTOR, 0);
  g::charge(3);
  if (!gx::call_args(kObjectStep, 0x8004334Cu, 1, rec)) return;  // the track object
  g::pc(0x80043354u);
  g::wr32(rec + REC_DESCRIPTOR, g::r(g::S0));
  g::wrf(rec + ANCHOR_WEIGHT, kb(0x00));
  g::charge(5);

  // Preconditions and the ramp length.
  const s16 ai = g::rds16(rec + ANCHOR_INDEX);
  g::charge(4);
  // No anchor (an index outside the pool) or no open track: nothing to blend.
  if (!object_pool::in_pool(ai) || g::rds16(rec + OBJ_TRACK_STATE) == 0) return leave();
  const u32 anchor = pool_record(ai);
  g::charge(4);
  if (g::rds16(anchor + OBJ_TRACK_STATE) == 0) return leave();
  const s32 count = g::rds16(rec + OBJ_FRAME_COUNT);
  s32 ramp = count / 2;
  if (ramp >= 31) ramp = 30;
  g::charge(8);
  if (ramp <= 0) return leave();

  // Blend-in over the first frames.
  const s32 f = g::rds16(rec + OBJ_TRACK_FRAME);
  g::charge(4);
  if ((g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_ANCHORED) && f <= ramp) {
    if (f < 2) pose_copy(rec, anchor);
    const fs t0 = cvt(f);
    const fs t = t0 / cvt(ramp);
    g::wrf(rec + ANCHOR_WEIGHT, curve(t, kb(0x04), kb(0x08), kb(0x0C), kb(0x10)));
    g::charge(6);
  }
  // Blend-out over the last frames.
  const u16 sel = g::rd16(rec + OBJ_TRACK_SELECT);
  g::charge(4);
  if (sel & 0x4000) {
    const s32 rem = count - f - 1;
    g::charge(4);
    if (rem <= ramp) {
      if (f >= count - 1 && (sel & 0x8000)) pose_copy(rec, anchor);
      const fs t1 = cvt(rem);
      const fs t = t1 / cvt(ramp);
      g::wrf(rec + ANCHOR_WEIGHT, curve(t, kb(0x14), kb(0x18), kb(0x1C), kb(0x20)));
      g::charge(6);
    }
  }

  // Position blend.
  g::pc(0x800435A0u);
  const fs w = g::rdf(rec + ANCHOR_WEIGHT);
  const fs full = kb(0x24);
  g::charge(4);
  if (!g::lt(w, full)) return leave();
  const u32 a = anchor;  // the anchor index tested above
  for (u32 i = 0; i < 3; ++i) {
    const u32 at = rec + OBJ_WORLD_POS + 4 * i;
    const fs own = w * cvt(g::rds32(at));
    const fs t2 = full - w;
    const fs other = t2 * cvt(g::rds32(a + OBJ_WORLD_POS + 4 * i));
    g::wr32(at, u32(fs::trunc(own + other)));
    g::charge(14);
  }

  // Matrix blend: rows 0 and 1 blended, row 1 and the third row rebuilt
  // from them at fixed lengths, row 0 their integer cross product.
  const u32 wm = rec + OBJ_WORLD_MATRIX, saved = fr.sp() + 16;
  copy_halves(wm, saved, 9);
  fs wl = w;
  if (g::lt(w, zero()))
    wl = zero();
  else if (g::lt(kb(0x28), w))
    wl = kb(0x28);
  const fs wa = kb(0x2C) - wl;
  fs bl[6];
  for (u32 i = 0; i < 6; ++i) {
    const fs t3 = wa * cvt(g::rds16(a + OBJ_WORLD_MATRIX + 2 * i));
    bl[i] = t3 + wl * cvt(g::rds16(saved + 2 * i));
  }
  g::charge(60);
  auto anchor_matrix = [&] {
    copy_halves(a + OBJ_WORLD_MATRIX, wm, 9);
    g::charge(30);
    leave();
  };
  if (!scaled_row(bl + 3, kb(0x30), wm + 6)) return anchor_matrix();
  const fs t4 = bl[1] * bl[5];
  const fs t5 = t4 - bl[4] * bl[2];
  const fs t6 = bl[2] * bl[3];
  const fs t7 = t6 - bl[5] * bl[0];
  const fs t8 = bl[0] * bl[4];
  const fs c[3] = {t5, t7, t8 - bl[3] * bl[1]};
  g::charge(20);
  if (!scaled_row(c, kb(0x34), wm + 12)) return anchor_matrix();
  s32 r1[3], r2[3];
  for (u32 i = 0; i < 3; ++i) {
    r1[i] = g::rds16(wm + 6 + 2 * i);
    r2[i] = g::rds16(wm + 12 + 2 * i);
  }
  auto cross = [](s32 a1, s32 b2, s32 a2, s32 b1) { return u16(s32(u32(a1) * u32(b2) - u32(a2) * u32(b1)) >> 14); };
  g::wr16(wm, cross(r1[1], r2[2], r1[2], r2[1]));
  g::wr16(wm + 2, cross(r1[2], r2[0], r1[0], r2[2]));
  g::wr16(wm + 4, cross(r1[0], r2[1], r1[1], r2[0]));
  gx::host_multiplies(6);  // two products in each element of the cross
  g::charge(40 + 3 * 6);
  leave();
}
