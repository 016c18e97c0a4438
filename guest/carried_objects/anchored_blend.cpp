// A track object tied to an anchor record: it may start from the anchor's
// pose, and its world pose is blended with the anchor's by a weight that
// eases in over the first frames of the track and out over the last, the
// blended matrix rebuilt as an orthonormal rotation.
#include "guest/carried_objects/carried_objects.h"

using namespace carried_objects;

namespace {

fs kb(u32 off) { return g::rdf(kBlendK + off); }  // off from 0x802C015C

// The words of the routine's steps (the split is an estimate, see below).
constexpr int kCopy = 14;                                     // a pose copy
constexpr int kCurveTest = 8, kUpper = 7, kLower = 2;         // the curve
constexpr int kCurve = kCurveTest + kUpper + kLower;          //
constexpr int kRootWay = 2, kRowSum = 12, kRowScale = 12;     // a scaled row
constexpr int kRow = kRowSum + 2 * kRootWay + 2 + kRowScale;  // (the length test 2)

// The anchor's local position and angles into the record.
void pose_copy(u32 rec, u32 anchor) {
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_LOCAL_POS + 4 * i, g::rd32(anchor + OBJ_LOCAL_POS + 4 * i));
  copy_halves(anchor + OBJ_LOCAL_ANGLES, rec + OBJ_LOCAL_ANGLES, 3);
  g::charge(kCopy);
}

FS_SEQUENCED(curve);
fr curve(fs t, fs th, fs a, fs b, fs s) {
  const fs u = t + t;
  g::charge(kCurveTest);
  if (g::le(th, t)) {
    g::charge(kUpper);
    gx::skips(kLower);  // the lower half
    fs d = a - u;
    d = d * d;
    d = b - d;
    d = d * th;
    return d + th;
  }
  g::charge(kLower);
  gx::skips(kUpper);  // the upper half
  return (u * u) * s;
}

// Row 1 or the third row of the blended matrix scaled to `len` over its own
// length n; false when n is not positive, the scaling left out.
bool scaled_row(const fs v[3], fs len, u32 out) {
  const fs t0 = v[0] * v[0];
  fs q = t0 + v[1] * v[1];
  q = q + v[2] * v[2];
  g::charge(kRowSum);
  const bool negative = g::lt(q, zero());
  const fs n = negative ? zero() : fs(fs::sqrt(q));
  g::charge(kRootWay + 2);
  gx::skips(kRootWay);  // the root's other way
  if (g::le(n, zero())) {
    gx::skips(kRowScale);  // the scaling
    return false;
  }
  const fs s = len / n;
  for (u32 i = 0; i < 3; ++i) g::wr16(out + 2 * i, u16(fs::trunc(v[i] * s)));
  g::charge(kRowScale);
  return true;
}

}  // namespace

// Anchored track blend: a0 = record. The split of its words between the
// steps is an estimate: the frame 6 and its end 4, the gates 30 (their own
// split), the start copy's tests 12, each pose copy 14, the core call's
// block 3 with its move and pair 3 and the restore 5, the preconditions 4
// and 4, the ramp 7 and its limit 1, the blend-in's test 4, its copy's test
// 2, the ramp's division 6 for each curve, a curve's test 8 and its halves 7
// and 2, the blend-out's tests 4 and 4 and its copy's test 4, the position
// test 4 and its axes 42, the saved matrix and the blend 49, the limit's
// tests 3 and 4 with their stores 3 and 1, a scaled row's sums 12, its root
// 2 either way, its length test 2 and its scaling 12, the third row's
// direction 20, the anchor's matrix 30 (one block for both rows), row 0's
// cross 40. The 76 words this layout leaves unnamed are charged with the
// matrix blend.
GUEST_ROUTINE(80043248, 80043A60) {
  constexpr int kShortfall = 76;
  constexpr int kStart = 12 + kCopy, kCore = 3 + 3 + 5;
  constexpr int kInCopy = 2 + kCopy, kOutCopy = 4 + kCopy, kRamp = 6 + kCurve;
  constexpr int kBlendIn = 4 + kInCopy + kRamp, kBlendOut = 4 + 4 + kOutCopy + kRamp;
  constexpr int kLimitZero = 3, kLimitTop = 4 + 1, kLimit = 3 + kLimitZero + kLimitTop;
  constexpr int kAnchorMatrix = 30, kCross = 40;
  constexpr int kMatrix = kShortfall + 49 + kLimit + kRow + 20 + kRow + kCross;
  constexpr int kBlend = 4 + 42 + kMatrix + kAnchorMatrix;
  constexpr int kAfterPre = 7 + 1 + kBlendIn + kBlendOut + kBlend;
  const u32 rec = g::r(g::A0);
  gx::frame fr(56, 52);
  fr.keep(g::S1, 48);
  fr.keep(g::S0, 44);
  g::r(g::S1, rec);
  g::charge(6);
  auto leave = [&] {
    fr.restore(g::S1, 48);
    fr.restore(g::S0, 44);
    g::charge(4);
    fr.pop();
    g::ret();
  };

  // The track object's gates, and the start copy between them and its call.
  const gate_flow gate = track_gates(rec, 0x800432D4u);
  if (gate == GATE_UNWIND) return;
  if (gate == GATE_LEAVE) {
    gx::skips(kStart + kCore + 4 + 4 + kAfterPre);  // all past the gates but the end
    return leave();
  }
  if (gate == GATE_ON) {
    const u32 mode = g::rd32(rec + OBJ_STATE_FLAGS);
    const s16 ai = g::rds16(rec + ANCHOR_INDEX);
    g::charge(12);
    if (!(mode & OBJF_LINK_FED) && object_pool::in_pool(ai) && (mode & OBJF_START_ACTION) &&
        (g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_ANCHORED))
      pose_copy(rec, pool_record(ai));
    else
      gx::skips(kCopy);  // the start copy
  } else {
    gx::skips(kStart);  // paused: the start copy's tests and copy
  }

  // The track object with the update held off.
  const u32 behaviour = g::rd32(rec + REC_DESCRIPTOR);
  g::r(g::S0, behaviour);
  g::wr32(rec + REC_DESCRIPTOR, 0);
  g::charge(3);
  if (!gx::call_args(kObjectStep, 0x8004334Cu, 1, rec)) return;  // the track object
  g::wr32(rec + REC_DESCRIPTOR, g::r(g::S0));
  g::wrf(rec + ANCHOR_WEIGHT, kb(0x00));
  g::charge(5);

  // Preconditions and the ramp length.
  const s16 ai = g::rds16(rec + ANCHOR_INDEX);
  g::charge(4);
  // No anchor (an index outside the pool) or no open track: nothing to blend.
  if (!object_pool::in_pool(ai) || g::rds16(rec + OBJ_TRACK_STATE) == 0) {
    gx::skips(4 + kAfterPre);  // the anchor's test and all after it
    return leave();
  }
  const u32 anchor = pool_record(ai);
  g::charge(4);
  if (g::rds16(anchor + OBJ_TRACK_STATE) == 0) {
    gx::skips(kAfterPre);  // the blend
    return leave();
  }
  const s32 count = g::rds16(rec + OBJ_FRAME_COUNT);
  s32 ramp = count / 2;
  g::charge(7);
  if (ramp >= 31) {
    ramp = 30;
    g::charge(1);
  } else {
    gx::skips(1);  // the limit
  }
  if (ramp <= 0) {
    gx::skips(kBlendIn + kBlendOut + kBlend);  // the blend
    return leave();
  }

  // Blend-in over the first frames.
  const s32 f = g::rds16(rec + OBJ_TRACK_FRAME);
  g::charge(4);
  if ((g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_ANCHORED) && f <= ramp) {
    g::charge(2);
    if (f < 2)
      pose_copy(rec, anchor);
    else
      gx::skips(kCopy);  // the copy
    const fs t0 = cvt(f);
    const fs t = t0 / cvt(ramp);
    g::charge(6);
    g::wrf(rec + ANCHOR_WEIGHT, curve(t, kb(0x04), kb(0x08), kb(0x0C), kb(0x10)));
  } else {
    gx::skips(kInCopy + kRamp);  // the blend-in
  }
  // Blend-out over the last frames.
  const u16 sel = g::rd16(rec + OBJ_TRACK_SELECT);
  g::charge(4);
  if (sel & 0x4000) {
    const s32 rem = count - f - 1;
    g::charge(4);
    if (rem <= ramp) {
      g::charge(4);
      if (f >= count - 1 && (sel & 0x8000))
        pose_copy(rec, anchor);
      else
        gx::skips(kCopy);  // the copy
      const fs t1 = cvt(rem);
      const fs t = t1 / cvt(ramp);
      g::charge(6);
      g::wrf(rec + ANCHOR_WEIGHT, curve(t, kb(0x14), kb(0x18), kb(0x1C), kb(0x20)));
    } else {
      gx::skips(kOutCopy + kRamp);  // the blend-out
    }
  } else {
    gx::skips(4 + kOutCopy + kRamp);  // the blend-out
  }

  // Position blend.
  const fs w = g::rdf(rec + ANCHOR_WEIGHT);
  const fs full = kb(0x24);
  g::charge(4);
  if (!g::lt(w, full)) {
    gx::skips(kBlend - 4);  // the position and matrix blends
    return leave();
  }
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
  g::charge(3);
  if (g::lt(w, zero())) {
    wl = zero();
    g::charge(kLimitZero);
    gx::skips(kLimitTop);  // the upper limit
  } else {
    gx::skips(kLimitZero);  // the zero limit
    g::charge(4);
    if (g::lt(kb(0x28), w)) {
      wl = kb(0x28);
      g::charge(1);
    } else {
      gx::skips(1);  // the upper limit's store
    }
  }
  const fs wa = kb(0x2C) - wl;
  fs bl[6];
  for (u32 i = 0; i < 6; ++i) {
    const fs t3 = wa * cvt(g::rds16(a + OBJ_WORLD_MATRIX + 2 * i));
    bl[i] = t3 + wl * cvt(g::rds16(saved + 2 * i));
  }
  g::charge(49 + kShortfall);
  auto anchor_matrix = [&](int rest) {
    copy_halves(a + OBJ_WORLD_MATRIX, wm, 9);
    g::charge(kAnchorMatrix);
    gx::skips(rest);  // the rows not built
    leave();
  };
  if (!scaled_row(bl + 3, kb(0x30), wm + 6)) return anchor_matrix(20 + kRow + kCross);
  const fs t4 = bl[1] * bl[5];
  const fs t5 = t4 - bl[4] * bl[2];
  const fs t6 = bl[2] * bl[3];
  const fs t7 = t6 - bl[5] * bl[0];
  const fs t8 = bl[0] * bl[4];
  const fs c[3] = {t5, t7, t8 - bl[3] * bl[1]};
  g::charge(20);
  if (!scaled_row(c, kb(0x34), wm + 12)) return anchor_matrix(kCross);
  s32 r1[3], r2[3];
  for (u32 i = 0; i < 3; ++i) {
    r1[i] = g::rds16(wm + 6 + 2 * i);
    r2[i] = g::rds16(wm + 12 + 2 * i);
  }
  auto cross = [](s32 a1, s32 b2, s32 a2, s32 b1) { return u16(s32(u32(a1) * u32(b2) - u32(a2) * u32(b1)) >> 14); };
  g::wr16(wm, cross(r1[1], r2[2], r1[2], r2[1]));
  g::wr16(wm + 2, cross(r1[2], r2[0], r1[0], r2[2]));
  g::wr16(wm + 4, cross(r1[0], r2[1], r1[1], r2[0]));
  gx::host_multiplies(6);     // two products in each element of the cross
  g::charge(kCross + 3 * 6);  // the six products' extra cycles with the words
  gx::skips(kAnchorMatrix);   // the anchor's matrix
  leave();
}
