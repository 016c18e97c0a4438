// Drawn records turned toward the viewer: the facing matrix (third row the
// direction to the view origin, first row a reference vector crossed with
// it, second row their cross product) that this handler and the blending
// facing handlers build, and the handler whose sequence frame moves on every
// unpaused frame.
#include "guest/drawn_records/drawn_records.h"

namespace drawn_records {

namespace {

void copy_halfwords(u32 d) {
  for (u32 i = 0; i < 9; ++i) g::wr16(d + 2 * i, g::rd16(kViewMatrix + 2 * i));
}

// A step of the facing matrix: the words `first`..`last` past the layout's
// direction step, by address or, for a caller that charges by count, by
// their count; either way with the extra cycles of the multiplies and
// divides it names.
void facing_step(const facing_layout* at, u32 first, u32 last, gx::in_stretch x = {}) {
  if (at->by_count)
    g::charge(gx::words(first, last) + 3 * x.multiplies + 35 * x.divides);
  else
    gx::stretch(at->direction + first, at->direction + last, x);
}

// The words `first`..`last` of a step this path leaves out.
void facing_skip(const facing_layout* at, u32 first, u32 last) {
  if (at->by_count)
    gx::skips(gx::words(first, last));
  else
    gx::skips(at->direction + first, at->direction + last);
}

// A 32-bit product of the cross product (a MULT), its cycles charged with
// the step that names it.
s32 product(s32 a, s32 b) { return s32(u32(a) * u32(b)); }

// The view matrix's copy in place of the facing matrix.
void fall_back(u32 d, const facing_layout* at) {
  copy_halfwords(d);
  facing_step(at, at->fallback, at->fallback + 0x44);
}

}  // namespace

void copy_view_matrix(u32 d) {
  copy_halfwords(d);
  g::charge(18);
}

void facing_matrix(u32 rec, u32 d, u32 fl, const facing_consts& k, const facing_layout* at) {
  using g::fs;
  const fs zero = fs::of_bits(0);
  // Direction to the view origin.
  const fs dx = fs::cvt(s32(g::rd32(kCameraOrigin) - g::rd32(rec + SEQ_POS)));
  const fs dy = fs::cvt(s32(g::rd32(kCameraOrigin + 4) - g::rd32(rec + SEQ_POS + 4)));
  const fs dz = fs::cvt(s32(g::rd32(kCameraOrigin + 8) - g::rd32(rec + SEQ_POS + 8)));
  g::wrf(fl, dx);
  g::wrf(fl + 4, dy);
  g::wrf(fl + 8, dz);
  fs q = dx * dx;
  q = q + dy * dy;
  q = q + dz * dz;
  facing_step(at, 0, 0x50);  // the direction
  const bool negative = g::lt(q, zero);
  const fs dist = negative ? zero : fs::sqrt(q);
  // The squared distance and its test: below 0 the branch over the root
  // with 0 in its slot, else the root.
  if (negative) {
    facing_step(at, 0x54, 0x84);
    facing_skip(at, 0x88, 0x88);  // the root
  } else {
    facing_step(at, 0x54, 0x7C);
    facing_step(at, 0x88, 0x88);
    facing_skip(at, 0x80, 0x84);  // the branch over the root
  }
  const fs a = dist * g::rdf(k.distance);
  const fs dir = g::rdf(k.direction);
  facing_step(at, 0x8C, 0xA4);  // the distance test
  if (!g::lt(dir, a)) {
    facing_skip(at, 0xA8, 0x26C);  // the three rows
    return fall_back(d, at);
  }
  const fs h = dir / a;
  const s32 wx = fs::trunc(g::rdf(fl) * h);
  g::wr16(d + 12, u16(wx));
  const s32 wy = fs::trunc(g::rdf(fl + 4) * h);
  g::wr16(d + 14, u16(wy));
  const s32 wz = fs::trunc(g::rdf(fl + 8) * h);
  g::wr16(d + 16, u16(wz));
  facing_step(at, 0xA8, 0xF0);  // the third row
  // The reference vector crossed with the direction.
  const fs u0 = g::rdf(kReference), u1 = g::rdf(kReference + 4), u2 = g::rdf(kReference + 8);
  const fs gz = fs::cvt(s16(wz));
  const fs t0 = u1 * gz;
  const fs gy = fs::cvt(s16(wy));
  const fs cx = t0 - gy * u2;
  g::wrf(fl, cx);
  const fs gx_ = fs::cvt(s16(wx));
  const fs t1 = u2 * gx_;
  const fs cy = t1 - gz * u0;
  g::wrf(fl + 4, cy);
  const fs t2 = u0 * gy;
  const fs cz = t2 - gx_ * u1;
  g::wrf(fl + 8, cz);
  fs r = cx * cx;
  r = r + cy * cy;
  r = r + cz * cz;
  const bool short_cross = g::lt(r, zero);
  const fs e = short_cross ? zero : fs::sqrt(r);
  // The cross product, its squared length and the test below 0: taken,
  // 0 in the branch's slot and over the root; not taken, the root.
  if (short_cross) {
    facing_step(at, 0xF4, 0x194);
    facing_skip(at, 0x198, 0x198);  // the root
    facing_step(at, 0x19C, 0x1B8);
  } else {
    facing_step(at, 0xF4, 0x1B8);
  }
  const fs b = e * g::rdf(k.cross);
  if (!g::lt(zero, b)) {
    facing_skip(at, 0x1BC, 0x26C);  // the first and second rows
    return fall_back(d, at);
  }
  const fs gg = g::rdf(k.row) / b;
  const s32 ax = s16(fs::trunc(g::rdf(fl) * gg));
  g::wr16(d, u16(ax));
  const s32 ay = s16(fs::trunc(g::rdf(fl + 4) * gg));
  g::wr16(d + 2, u16(ay));
  const s32 az = s16(fs::trunc(g::rdf(fl + 8) * gg));
  g::wr16(d + 4, u16(az));
  // The second row: the direction crossed with the first row, >> 14.
  const s32 vx = g::rds16(d + 12), vy = g::rds16(d + 14), vz = g::rds16(d + 16);
  g::wr16(d + 6, u16((product(az, vy) - product(ay, vz)) >> 14));
  g::wr16(d + 8, u16((product(vz, ax) - product(az, vx)) >> 14));
  g::wr16(d + 10, u16((product(vx, ay) - product(ax, vy)) >> 14));
  gx::host_multiplies(6);
  facing_step(at, 0x1BC, 0x26C, {.multiplies = 6});    // the first and second rows
  facing_skip(at, at->fallback, at->fallback + 0x44);  // the view matrix's copy
}

}  // namespace drawn_records

using namespace drawn_records;

// Camera-facing model sequence: a0 = record.
GUEST_ROUTINE(80087AB8, 80087E30) {
  gx::frame fr(72, 64);
  const u32 sp = fr.sp();
  const u32 rec = g::r(g::A0);
  g::r(g::T1, rec);
  const u32 seq = g::rd32(rec + SEQ_TABLE);
  const s16 f = g::rds16(rec + SEQ_FRAME);
  g::r(g::T2, seq);
  gx::stretch(0x80087AB8u, 0x80087ADCu);  // the prologue and the start test
  if (f < step_start(seq, 0)) {
    // Waiting: the pause test, the count in the branch's slot.
    if (!paused()) {
      g::wr16(rec + SEQ_FRAME, u16(f + 1));
      gx::stretch(0x80087AE0u, 0x80087AF0u);
    } else {
      gx::stretch(0x80087AE0u, 0x80087AE8u);
      gx::skips(0x80087AECu, 0x80087AF0u);  // the count
    }
    gx::skips(0x80087AF4u, 0x80087E20u);  // the facing matrix, the search and the draw
  } else {
    gx::skips(0x80087AE0u, 0x80087AF0u);  // the waiting frame's count
    const facing_layout at{.direction = 0x80087AF4u, .fallback = 0x280, .by_count = false};
    facing_matrix(rec, sp + 16, sp + 40, {kFacingConsts, kFacingConsts + 4, kFacingConsts + 8, kFacingConsts + 12},
                  &at);
    // The step search from step 0 (a0 := step 0 + 4 first). Its branch-likely
    // on F < f(n) is never taken (its slot annulled): step n + 1 is reached
    // only with F at or above f(n + 1).
    gx::stretch(0x80087DBCu, 0x80087DBCu);
    gx::skips(0x80087DDCu, 0x80087DDCu);  // the annulled slot
    s32 n = 0;
    for (;; ++n) {
      if (step_model(seq, n) < 0) break;
      gx::stretch(0x80087DC0u, 0x80087DD8u);
      const s16 fn = g::rds16(rec + SEQ_FRAME);
      if (fn < step_start(seq, n + 1)) break;
      gx::loop_stretch(0x80087DE0u, 0x80087DF4u);
    }
    if (step_model(seq, n) < 0) {
      mark_release(rec);
      // The model's test and its branch back to the end of the sequence.
      gx::loop_stretch(0x80087DC0u, 0x80087DC8u);
      gx::skips(0x80087DCCu, 0x80087DF4u);  // the rest of the pass
      gx::stretch(0x80087D64u, 0x80087D70u);
      gx::skips(0x80087DF8u, 0x80087E20u);  // the count and the draw
    } else {
      gx::stretch(0x80087DE0u, 0x80087DECu);  // the successor's test, taken
      gx::skips(0x80087DF0u, 0x80087DF4u);    // the branch back
      gx::skips(0x80087D64u, 0x80087D70u);    // the release mark
      g::r(g::T2, seq + 4u * u32(n));
      // The frame advance: the pause test, the count.
      if (!paused()) {
        count_frame(rec);
        gx::stretch(0x80087DF8u, 0x80087E0Cu);
      } else {
        gx::stretch(0x80087DF8u, 0x80087E00u);
        gx::skips(0x80087E04u, 0x80087E0Cu);  // the increment
      }
      g::r(g::A0, u32(s32(step_model(seq, n))));
      g::r(g::A1, rec + SEQ_POS);
      g::r(g::A3, u32(s32(g::rds16(rec + (SEQ_PARAM + 2)))));
      g::r(g::A2, sp + 16);  // in the call's delay slot
      gx::stretch(0x80087E10u, 0x80087E18u);
      if (!g::call(kModelPacketParam, 0x80087E1Cu)) return;
    }
  }
  g::pc(0x80087E24u);
  fr.pop();
  gx::exit_stretch(0x80087E24u, 0x80087E30u);
  g::ret();
}
