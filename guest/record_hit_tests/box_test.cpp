// Ray against the hit box of a kind-1 or kind-2 record: the box between the
// two corners of the first face entry, carried into the world by the
// record's matrix and position, tested face by face; the nearest crossing
// below the ray-parameter limit gives the hit point and the entry's code.
#include "guest/record_hit_tests/record_hit_tests.h"

using namespace record_hit_tests;
using g::lt;

namespace {

// Frame layout: the vector argument, the two world corners, the three edges.
enum : u32 { F_VEC = 16, F_P0 = 32, F_P1 = 48, F_E1 = 64, F_E2 = 80, F_E3 = 96 };

struct face_def {
  u32 corner;   // F_P0 or F_P1
  u32 u, v;     // edge slots
  bool negate;  // faces of the second corner run their edges backwards
};
constexpr face_def kFaces[6] = {
    {F_P0, F_E1, F_E2, false}, {F_P0, F_E3, F_E2, false}, {F_P0, F_E3, F_E1, false},
    {F_P1, F_E1, F_E2, true},  {F_P1, F_E3, F_E2, true},  {F_P1, F_E3, F_E1, true},
};

fr edge(u32 at, bool negate) { return fr(fs::cvt(negate ? s32(0u - g::rd32(at)) : g::rds32(at))); }

}  // namespace

// The split of the 1188 words between the steps is an estimate, where the
// call sites do not give it. Up to the first call at 0x800811A0 (43 words):
// the frame, the kept registers and the kind's test 20, the kind's fields
// and the face record's lower fractions 10, the first vector 9 and the
// call's moves 4. Between the calls, the words of each vector and its call's
// moves. After the last call (0x80081290-0x80082380, 1083 words besides the
// return's pair): the point relative to each corner 9, twice; each of the six
// faces 175 (its edges loaded into the face record and its limit set 51, the
// face test 98: the normal and the band 40, the ray parameter 14, the two
// edges 24 and 20; the hit point 14, the nearer hit's store 12); the answer
// 5; the reloads 10.
GUEST_ROUTINE(800810F4, 80082380) {
  constexpr int kEntry = 20, kFields = 10, kReloads = 10, kAnswer = 5;
  constexpr int kFaceSetup = 51, kFace = 40 + 14 + 24 + 20 + 14 + 12;
  static_assert(2 * 9 + 6 * (kFaceSetup + kFace) + kAnswer + kReloads == gx::words(0x80081290u, 0x80082378u));
  gx::frame fr(256, 252);
  const int kept[7] = {g::S6, g::S5, g::S4, g::S3, g::S2, g::S1, g::S0};
  for (int i = 0; i < 7; ++i) fr.keep(kept[i], 248 - 4 * u32(i));
  g::r(g::S6, g::r(g::A0));
  g::r(g::S2, g::r(g::A1));
  g::r(g::S4, g::r(g::A3));
  const u32 rec = g::r(g::A2);
  clear3(g::r(g::S4));
  const s16 kind = g::rds16(rec + object_pool::REC_KIND);
  record_volume vol;
  u32 v0 = 0;
  g::charge(kEntry);
  if (!volume_of(rec, kind, &vol)) {
    gx::skips(gx::words(0x800810F4u, 0x80082380u) - kEntry - kReloads - 2);  // all but the exit
  } else {
    g::charge(kFields);
    const u32 sp = fr.sp();
    g::r(g::S5, vol.data);
    g::r(g::S1, vol.position);
    g::r(g::S3, vol.matrix);
    const u32 vec = sp + F_VEC;
    // The vector argument, `words` words.
    auto put = [&](s32 x, s32 y, s32 z, int words) {
      g::wr32(vec, u32(x));
      g::wr32(vec + 4, u32(y));
      g::wr32(vec + 8, u32(z));
      g::charge(words);
    };
    // Between two calls, a vector's words are those up to the jal at `site`
    // less the call's `moves`.
    auto between = [](u32 after, u32 site, int moves) { return gx::words(after, site - 4) - moves; };
    auto face_half = [&](u32 off) { return s32(g::rds16(g::r(g::S5) + off)); };
    put(face_half(0), face_half(2), face_half(4), between(0x800810F4u, 0x800811A0u, 4) - kEntry - kFields);
    if (!gx::call4(kTransformPoint, 0x800811A0u, g::r(g::S3), vec, g::r(g::S1), sp + F_P0)) return;
    put(face_half(6), face_half(8), face_half(10), between(0x800811A8u, 0x800811E0u, 4));
    if (!gx::call4(kTransformPoint, 0x800811E0u, g::r(g::S3), vec, g::r(g::S1), sp + F_P1)) return;
    put(face_half(6) - face_half(0), 0, 0, between(0x800811E8u, 0x80081218u, 3));
    if (!gx::call3(kRowTimes, 0x80081218u, g::r(g::S3), vec, sp + F_E1)) return;
    put(0, face_half(8) - face_half(2), 0, between(0x80081220u, 0x80081250u, 3));
    if (!gx::call3(kRowTimes, 0x80081250u, g::r(g::S3), vec, sp + F_E2)) return;
    put(0, 0, face_half(10) - face_half(4), between(0x80081258u, 0x80081288u, 3));
    if (!gx::call3(kRowTimes, 0x80081288u, g::r(g::S3), vec, sp + F_E3)) return;

    const ray_dir d{g::r(g::S2)};
    const u32 out = g::r(g::S4);
    const fs limit0 = g::rdf(kBoxLimit);
    fs best = limit0;
    s32 dd[3] = {};
    // The face record: both lower fractions are 0.0 for the whole call.
    const fs lower = zero();
    fs u[3] = {}, v[3] = {};
    for (int k = 0; k < 6; ++k) {
      const face_def& f = kFaces[k];
      if (k == 0 || k == 3) {
        const u32 o = g::r(g::S6), c = sp + f.corner;
        for (u32 i = 0; i < 3; ++i) dd[i] = s32(g::rd32(o + 4 * i) - g::rd32(c + 4 * i));
        g::charge(9);
      }
      for (u32 i = 0; i < 3; ++i) u[i] = edge(sp + f.u + 4 * i, f.negate);
      for (u32 i = 0; i < 3; ++i) v[i] = edge(sp + f.v + 4 * i, f.negate);
      fs face_limit = best;
      g::charge(kFaceSetup);
      const u32 consts = kBoxFaceConsts + 12u * u32(k);
      fs t, h[3];
      if (!ray_meets_face(u, v, d, dd, consts, consts + 4, face_limit, lower, 40, t, h)) {
        gx::skips(14 + 12);  // the hit point and its store
        continue;
      }
      const fs add = g::rdf(consts + 8);
      s32 rr[3];
      for (u32 i = 0; i < 3; ++i) rr[i] = fs::trunc(h[i] + add);
      face_limit = t;
      g::charge(14);
      if (lt(face_limit, best)) {
        best = face_limit;
        const u32 c = sp + f.corner;
        for (u32 i = 0; i < 3; ++i) g::wr32(out + 4 * i, g::rd32(c + 4 * i) + u32(rr[i]));
        g::charge(12);
      } else {
        gx::skips(12);  // the nearer hit's store
      }
    }
    g::f(18, best);
    g::charge(kAnswer);
    if (lt(best, g::rdf(kBoxLimit))) v0 = hit_code(g::rds16(g::r(g::S5) + 12));
  }
  g::r(g::V0, v0);
  for (int i = 0; i < 7; ++i) fr.restore(kept[i], 248 - 4 * u32(i));
  g::charge(kReloads);
  fr.pop();
  g::ret();
}
