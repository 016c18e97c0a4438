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
// steps is an estimate (only the range is given): the frame 4 (sp, ra, s1,
// s0) and the record's move 2, the gates 30 (their own split), the start
// copy's tests 12, each pose copy 14, the core call's block 3 with its move
// and pair 3 and the restore 5, the preconditions 4 and 4, the ramp 7 and
// its limit 1, the blend-in's test 4, its copy's test 2, the ramp's
// division 6 for each curve, a curve 17 (its test 8 and its halves 7 and
// 2), the blend-out's tests 4 and 4 and its copy's test 4, the position
// test 4 and its axes 42, the saved matrix 3, the limit's tests 3 and 4
// with their stores 3 and 1, the blend 49, a scaled row 30 (its sums 12,
// its root 2 either way, its length test 2 and its scaling 12), the third
// row's direction 20, row 0's cross 40, the anchor's matrix 30 (one block
// for both rows), the end 4 and the return's pair. The 76 words the steps
// leave of the range are shared out over them by their words (the core
// call's pair and the frame take none), so that a path charges only the
// shares of the steps it runs; the call sites stand where that layout puts
// them.
constexpr gx::step kBlendSteps[] = {
    {.name = "frame", .fixed = 4},
    {.name = "record", .words = 2},
    {.name = "gates", .words = 30},
    {.name = "start_tests", .words = 12},
    {.name = "start_copy", .words = kCopy},
    {.name = "core", .words = 3},
    {.name = "core_call", .fixed = 3},
    {.name = "restore", .words = 5},
    {.name = "pre", .words = 4},
    {.name = "anchor_test", .words = 4},
    {.name = "ramp", .words = 7},
    {.name = "ramp_limit", .words = 1},
    {.name = "in_test", .words = 4},
    {.name = "in_copy_test", .words = 2},
    {.name = "in_copy", .words = kCopy},
    {.name = "in_ramp", .words = 6},
    {.name = "in_curve", .words = kCurve},
    {.name = "out_test", .words = 4},
    {.name = "out_rem", .words = 4},
    {.name = "out_copy_test", .words = 4},
    {.name = "out_copy", .words = kCopy},
    {.name = "out_ramp", .words = 6},
    {.name = "out_curve", .words = kCurve},
    {.name = "pos_test", .words = 4},
    {.name = "axes", .words = 42},
    {.name = "saved", .words = 3},
    {.name = "limit_test", .words = 3},
    {.name = "limit_zero", .words = 3},
    {.name = "limit_top_test", .words = 4},
    {.name = "limit_top", .words = 1},
    {.name = "blend", .words = 49},
    {.name = "third_row", .words = kRow},
    {.name = "direction", .words = 20},
    {.name = "second_row", .words = kRow},
    {.name = "cross", .words = 40},
    {.name = "anchor_matrix", .words = 30},
    {.name = "end", .words = 4},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kBlend = gx::lay_out({.first = 0x80043248u, .last = 0x80043A60u}, kBlendSteps);

GUEST_ROUTINE(80043248, 80043A60) {
  constexpr gx::laid<kBlend> lay;
  const u32 rec = g::r(g::A0);
  gx::frame fr(56, 52);
  fr.keep(g::S1, 48);
  fr.keep(g::S0, 44);
  lay.run("frame");
  g::r(g::S1, rec);
  lay.run("record");
  auto leave = [&] {
    fr.restore(g::S1, 48);
    fr.restore(g::S0, 44);
    lay.run("end");
    fr.pop();
    g::ret();
  };

  // The track object's gates, and the start copy between them and its call.
  lay.lead("gates");  // its share; the gates charge their own words
  const gate_flow gate = track_gates(rec, lay.site("gates", 29));
  if (gate == GATE_UNWIND) return;
  if (gate == GATE_LEAVE) {
    lay.skip("start_tests", "anchor_matrix");  // all past the gates but the end
    return leave();
  }
  if (gate == GATE_ON) {
    const u32 mode = g::rd32(rec + OBJ_STATE_FLAGS);
    const s16 ai = g::rds16(rec + ANCHOR_INDEX);
    lay.run("start_tests");
    if (!(mode & OBJF_LINK_FED) && object_pool::in_pool(ai) && (mode & OBJF_START_ACTION) &&
        (g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_ANCHORED)) {
      lay.lead("start_copy");
      pose_copy(rec, pool_record(ai));
    } else {
      lay.skip("start_copy");
    }
  } else {
    lay.skip("start_tests", "start_copy");  // paused: the start copy's tests and copy
  }

  // The track object with the update held off.
  const u32 behaviour = g::rd32(rec + REC_DESCRIPTOR);
  g::r(g::S0, behaviour);
  g::wr32(rec + REC_DESCRIPTOR, 0);
  lay.run("core");
  if (!gx::call_args(kObjectStep, lay.at("core_call"), 1, rec)) return;  // the track object
  g::wr32(rec + REC_DESCRIPTOR, g::r(g::S0));
  g::wrf(rec + ANCHOR_WEIGHT, kb(0x00));
  lay.run("restore");

  // Preconditions and the ramp length.
  const s16 ai = g::rds16(rec + ANCHOR_INDEX);
  lay.run("pre");
  // No anchor (an index outside the pool) or no open track: nothing to blend.
  if (!object_pool::in_pool(ai) || g::rds16(rec + OBJ_TRACK_STATE) == 0) {
    lay.skip("anchor_test", "anchor_matrix");  // the anchor's test and all after it
    return leave();
  }
  const u32 anchor = pool_record(ai);
  lay.run("anchor_test");
  if (g::rds16(anchor + OBJ_TRACK_STATE) == 0) {
    lay.skip("ramp", "anchor_matrix");  // the blend
    return leave();
  }
  const s32 count = g::rds16(rec + OBJ_FRAME_COUNT);
  s32 ramp = count / 2;
  lay.run("ramp");
  if (ramp >= 31) {
    ramp = 30;
    lay.run("ramp_limit");
  } else {
    lay.skip("ramp_limit");
  }
  if (ramp <= 0) {
    lay.skip("in_test", "anchor_matrix");  // the blend
    return leave();
  }

  // Blend-in over the first frames.
  const s32 f = g::rds16(rec + OBJ_TRACK_FRAME);
  lay.run("in_test");
  if ((g::rd16(rec + OBJ_TRACK_SELECT) & TRACKSEL_ANCHORED) && f <= ramp) {
    lay.run("in_copy_test");
    if (f < 2) {
      lay.lead("in_copy");
      pose_copy(rec, anchor);
    } else {
      lay.skip("in_copy");
    }
    const fs t0 = cvt(f);
    const fs t = t0 / cvt(ramp);
    lay.run("in_ramp");
    lay.lead("in_curve");  // its share; the curve charges its own words
    g::wrf(rec + ANCHOR_WEIGHT, curve(t, kb(0x04), kb(0x08), kb(0x0C), kb(0x10)));
  } else {
    lay.skip("in_copy_test", "in_curve");  // the blend-in
  }
  // Blend-out over the last frames.
  const u16 sel = g::rd16(rec + OBJ_TRACK_SELECT);
  lay.run("out_test");
  if (sel & 0x4000) {
    const s32 rem = count - f - 1;
    lay.run("out_rem");
    if (rem <= ramp) {
      lay.run("out_copy_test");
      if (f >= count - 1 && (sel & 0x8000)) {
        lay.lead("out_copy");
        pose_copy(rec, anchor);
      } else {
        lay.skip("out_copy");
      }
      const fs t1 = cvt(rem);
      const fs t = t1 / cvt(ramp);
      lay.run("out_ramp");
      lay.lead("out_curve");  // its share; the curve charges its own words
      g::wrf(rec + ANCHOR_WEIGHT, curve(t, kb(0x14), kb(0x18), kb(0x1C), kb(0x20)));
    } else {
      lay.skip("out_copy_test", "out_curve");  // the blend-out
    }
  } else {
    lay.skip("out_rem", "out_curve");  // the blend-out
  }

  // Position blend.
  const fs w = g::rdf(rec + ANCHOR_WEIGHT);
  const fs full = kb(0x24);
  lay.run("pos_test");
  if (!g::lt(w, full)) {
    lay.skip("axes", "anchor_matrix");  // the position and matrix blends
    return leave();
  }
  const u32 a = anchor;  // the anchor index tested above
  for (u32 i = 0; i < 3; ++i) {
    const u32 at = rec + OBJ_WORLD_POS + 4 * i;
    const fs own = w * cvt(g::rds32(at));
    const fs t2 = full - w;
    const fs other = t2 * cvt(g::rds32(a + OBJ_WORLD_POS + 4 * i));
    g::wr32(at, u32(fs::trunc(own + other)));
  }
  lay.run("axes");

  // Matrix blend: rows 0 and 1 blended, row 1 and the third row rebuilt
  // from them at fixed lengths, row 0 their integer cross product.
  const u32 wm = rec + OBJ_WORLD_MATRIX, saved = fr.sp() + 16;
  copy_halves(wm, saved, 9);
  fs wl = w;
  lay.run("saved");
  lay.run("limit_test");
  if (g::lt(w, zero())) {
    wl = zero();
    lay.run("limit_zero");
    lay.skip("limit_top_test", "limit_top");  // the upper limit
  } else {
    lay.skip("limit_zero");  // the zero limit
    lay.run("limit_top_test");
    if (g::lt(kb(0x28), w)) {
      wl = kb(0x28);
      lay.run("limit_top");
    } else {
      lay.skip("limit_top");  // the upper limit's store
    }
  }
  const fs wa = kb(0x2C) - wl;
  fs bl[6];
  for (u32 i = 0; i < 6; ++i) {
    const fs t3 = wa * cvt(g::rds16(a + OBJ_WORLD_MATRIX + 2 * i));
    bl[i] = t3 + wl * cvt(g::rds16(saved + 2 * i));
  }
  lay.run("blend");
  auto anchor_matrix = [&](int rest) {
    copy_halves(a + OBJ_WORLD_MATRIX, wm, 9);
    lay.run("anchor_matrix");
    gx::skips(rest);  // the rows not built
    leave();
  };
  lay.lead("third_row");  // its share; the row charges its own words
  if (!scaled_row(bl + 3, kb(0x30), wm + 6)) return anchor_matrix(lay.steps("direction", "cross"));
  const fs t4 = bl[1] * bl[5];
  const fs t5 = t4 - bl[4] * bl[2];
  const fs t6 = bl[2] * bl[3];
  const fs t7 = t6 - bl[5] * bl[0];
  const fs t8 = bl[0] * bl[4];
  const fs c[3] = {t5, t7, t8 - bl[3] * bl[1]};
  lay.run("direction");
  lay.lead("second_row");  // its share; the row charges its own words
  if (!scaled_row(c, kb(0x34), wm + 12)) return anchor_matrix(lay.with("cross"));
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
  lay.run("cross");
  g::charge(3 * 6);           // the six products' extra cycles
  lay.skip("anchor_matrix");  // the anchor's matrix
  leave();
}
