// Drawn records turned toward the viewer: the facing matrix (third row the
// direction to the view origin, first row a reference vector crossed with
// it, second row their cross product) that this handler and the blending
// facing handlers build, and the handler whose sequence frame moves on every
// unpaused frame.
#include "guest/drawn_records/drawn_records.h"

namespace drawn_records {

void copy_view_matrix(u32 d) {
  for (u32 i = 0; i < 9; ++i) g::wr16(d + 2 * i, g::rd16(kViewMatrix + 2 * i));
  g::charge(18);
}

void facing_matrix(u32 rec, u32 d, u32 fl, const facing_consts& k) {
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
  g::charge(35);
  const fs dist = g::lt(q, zero) ? zero : fs::sqrt(q);
  const fs a = dist * g::rdf(k.distance);
  const fs dir = g::rdf(k.direction);
  g::charge(8);
  if (!g::lt(dir, a)) return copy_view_matrix(d);
  const fs h = dir / a;
  const s32 wx = fs::trunc(g::rdf(fl) * h);
  g::wr16(d + 12, u16(wx));
  const s32 wy = fs::trunc(g::rdf(fl + 4) * h);
  g::wr16(d + 14, u16(wy));
  const s32 wz = fs::trunc(g::rdf(fl + 8) * h);
  g::wr16(d + 16, u16(wz));
  g::charge(19);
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
  g::charge(48);
  const fs e = g::lt(r, zero) ? zero : fs::sqrt(r);
  const fs b = e * g::rdf(k.cross);
  g::charge(8);
  if (!g::lt(zero, b)) return copy_view_matrix(d);
  const fs gg = g::rdf(k.row) / b;
  const s32 ax = s16(fs::trunc(g::rdf(fl) * gg));
  g::wr16(d, u16(ax));
  const s32 ay = s16(fs::trunc(g::rdf(fl + 4) * gg));
  g::wr16(d + 2, u16(ay));
  const s32 az = s16(fs::trunc(g::rdf(fl + 8) * gg));
  g::wr16(d + 4, u16(az));
  // The second row: the direction crossed with the first row, >> 14.
  const s32 vx = g::rds16(d + 12), vy = g::rds16(d + 14), vz = g::rds16(d + 16);
  g::wr16(d + 6, u16((mul32(az, vy) - mul32(ay, vz)) >> 14));
  g::wr16(d + 8, u16((mul32(vz, ax) - mul32(az, vx)) >> 14));
  g::wr16(d + 10, u16((mul32(vx, ay) - mul32(ax, vy)) >> 14));
  g::charge(64);
}

}  // namespace drawn_records

using namespace drawn_records;

// Camera-facing model sequence: a0 = record.
GUEST_ROUTINE(80087AB8, 80087E30) {
  gx::frame fr(72, 64);
  const u32 sp = fr.sp();
  const u32 rec = g::r(g::A0);
  g::r(g::T1, rec);
  g::charge(3);
  const u32 seq = g::rd32(rec + SEQ_TABLE);
  const s16 f = g::rds16(rec + SEQ_FRAME);
  g::r(g::T2, seq);
  g::charge(7);
  if (f < step_start(seq, 0)) {
    g::charge(4);
    if (!paused()) g::wr16(rec + SEQ_FRAME, u16(f + 1));
  } else {
    facing_matrix(rec, sp + 16, sp + 40, {kFacingConsts, kFacingConsts + 4, kFacingConsts + 8, kFacingConsts + 12});
    const s32 n = find_step(rec, seq);
    if (n < 0) {
      mark_release(rec);
      g::loop(4);  // the end lies before the search
    } else {
      g::r(g::T2, seq + 4u * u32(n));
      g::charge(4);
      if (!paused()) {
        count_frame(rec);
        g::charge(3);
      }
      g::charge(4);
      if (!gx::call4(kModelPacketParam, 0x80087E1Cu, u32(s32(step_model(seq, n))), rec + SEQ_POS, sp + 16,
                     u32(s32(g::rds16(rec + (SEQ_PARAM + 2))))))
        return;
    }
  }
  g::pc(0x80087E24u);
  g::charge(2);  // the return is charged with the call
  fr.pop();
  g::ret();
}
