// Ray against the faces of a record's face list: each entry names a
// rectangle in the plane z = A.z of the record's model space; the first face
// in list order that the ray crosses within the ray-parameter limit gives
// the hit point and the entry's code. Three sizes: one, two or eight faces.
#include "guest/record_hit_tests/record_hit_tests.h"

using namespace record_hit_tests;
using g::lt;

namespace {

enum : u32 { F_VEC = 16, F_P0 = 32, F_P1 = 48, F_P2 = 64 };

// `faces` entries tested; `early_add`: the rounding addend read once before
// the first face (kept in f20) rather than at the hit.
// The split between the steps is an estimate: the frame and its keeps 24,
// and `rest`, the words the member's range holds beyond the others, charged
// where every path runs: those the first corner's call at `site0` leaves
// room for before it, the others with the reloads. A face's
// pass: its three corners (8 and the call 6 each), the edges (36), the ray's
// test (30, 14, 24, 20), the step to the next face (4, where there is one);
// a hit's point and code 20.
void face_list_test(const face_consts& k, int faces, bool early_add, u32 frame_size, u32 start, u32 site0, int rest) {
  const int step = faces > 1 ? 4 : 0;
  const int pass = 3 * (8 + 6) + 36 + 30 + 14 + 24 + 20 + step;
  gx::frame fr(frame_size, int(frame_size) - 4);
  const int kept[9] = {g::FP, g::S7, g::S6, g::S5, g::S4, g::S3, g::S2, g::S1, g::S0};
  const int first = faces == 1 ? 1 : 0;  // the one-face test keeps no fp
  for (int i = first; i < 9; ++i) fr.keep(kept[i], frame_size - 8 - 4 * u32(i - first));
  const u32 f20_slot = frame_size - 48;
  if (early_add) {
    g::wr32(fr.sp() + f20_slot, g::f(20).bits);
    g::wr32(fr.sp() + 100, g::r(g::A0));  // a0 kept in the frame
  }
  g::r(g::S6, g::r(g::A0));
  g::r(g::S2, g::r(g::A1));
  g::r(g::S4, g::r(g::A3));
  const u32 rec = g::r(g::A2);
  clear3(g::r(g::S4));
  const s16 kind = g::rds16(rec + object_pool::REC_KIND);
  record_volume vol;
  u32 v0 = 0;
  const int early = gx::words(start, site0 - 4) - (8 + 4) - 24;
  g::charge(24 + early);
  if (!volume_of(rec, kind, &vol)) gx::skips(pass + 20);  // no face list
  if (volume_of(rec, kind, &vol)) {
    const u32 sp = fr.sp();
    g::r(g::S5, vol.data);
    g::r(g::S1, vol.position);
    g::r(g::S3, vol.matrix);
    if (early_add) g::f(20, g::rdf(k.rounding));
    if (faces > 1) g::r(g::FP, u32(faces - 1));
    const u32 vec = sp + F_VEC;
    for (;;) {
      const u32 e = g::r(g::S5);
      const s32 ax = g::rds16(e), ay = g::rds16(e + 2), az = g::rds16(e + 4);
      const s32 bx = g::rds16(e + 6), by = g::rds16(e + 8);
      const s32 pts[3][3] = {{ax, ay, az}, {bx, ay, az}, {ax, by, az}};
      const u32 outs[3] = {sp + F_P0, sp + F_P1, sp + F_P2};
      for (int n = 0; n < 3; ++n) {
        for (u32 i = 0; i < 3; ++i) g::wr32(vec + 4 * i, u32(pts[n][i]));
        g::charge(8);
        if (!gx::call4(kTransformPoint, site0 + 0x38u * u32(n), g::r(g::S3), vec, g::r(g::S1), outs[n])) return;
      }
      const u32 p0 = sp + F_P0;
      fs u[3], v[3];
      s32 w[3];
      for (u32 i = 0; i < 3; ++i) {
        u[i] = fs::cvt(s32(g::rd32(sp + F_P1 + 4 * i) - g::rd32(p0 + 4 * i)));
        v[i] = fs::cvt(s32(g::rd32(sp + F_P2 + 4 * i) - g::rd32(p0 + 4 * i)));
      }
      const u32 o = g::r(g::S6);
      for (u32 i = 0; i < 3; ++i) w[i] = s32(g::rd32(o + 4 * i) - g::rd32(p0 + 4 * i));
      const u32 out = g::r(g::S4);
      clear3(out);
      const fs limit = g::rdf(k.t_limit);
      const ray_dir d{g::r(g::S2)};
      const fs lower = zero();
      fs q[3];
      g::charge(36);
      fs t;
      const bool hit = ray_meets_face(u, v, d, w, k.band_lo, k.band_hi, limit, lower, 30, t, q);
      if (hit) {
        gx::skips(step);  // the step to the next face
        gx::pass_end(false, 0, pass);
        const fs add = early_add ? g::f(20) : g::rdf(k.rounding);
        for (u32 i = 0; i < 3; ++i) g::wr32(out + 4 * i, u32(fs::trunc(q[i] + add)) + g::rd32(p0 + 4 * i));
        v0 = hit_code(g::rds16(e + 12));
        g::charge(20);
        break;
      }
      if (faces == 1) {
        gx::pass_end(false, 0, pass);
        gx::skips(20);  // the hit
        break;
      }
      g::r(g::FP, g::r(g::FP) - 1);
      g::r(g::S5, e + 14);
      const bool more = g::rs(g::FP) >= 0;
      gx::pass_end(more, 4, pass);
      if (!more) {
        gx::skips(20);  // the hit
        break;
      }
    }
  }
  g::r(g::V0, v0);
  if (early_add) g::f(20, fs::of_bits(g::rd32(fr.sp() + f20_slot)));
  for (int i = first; i < 9; ++i) fr.restore(kept[i], frame_size - 8 - 4 * u32(i - first));
  g::charge(12 + rest - early);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(80082384, 80082804) { face_list_test(kFaces1Consts, 1, false, 200, 0x80082384u, 0x80082430u, 65); }
GUEST_ROUTINE(80082808, 80082CC8) { face_list_test(kFaces2Consts, 2, true, 224, 0x80082808u, 0x800828C0u, 77); }
GUEST_ROUTINE(80082CCC, 8008318C) { face_list_test(kFaces8Consts, 8, true, 224, 0x80082CCCu, 0x80082D84u, 77); }
