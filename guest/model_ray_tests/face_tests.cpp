// The unpacker of the packed 24-bit vectors of the model face table, and the
// face test of faces made of two triangles that share a corner, which the
// model ray test hands each record of its third face list.
#include "guest/model_ray_tests/model_ray_tests.h"

using namespace model_ray_tests;

// a0 = packed vector, a1 = three words; v0 = the wide flag.
GUEST_ROUTINE(8007DB24, 8007DBB8) {
  g::pc(0x8007DB24u);
  g::r(g::V0, unpack24(g::r(g::A0), g::r(g::A1)));
  gx::exit_stretch(0x8007DB24u, 0x8007DBB8u);
  g::ret();
}

// a0 = origin offset, a1 = ray direction, a2 = face block, a3 = rounded hit
// offset; v0 = 1 on a hit (the rounded hit and the parameter limit written).
// The split between the steps is an estimate: the cleared words 4, the
// ray-plane test 66, the first triangle 30 + 8, the second 10 + 8 + 20, the
// hit 16 or the miss 2 leave 39 words of the range's 205. The routine's own
// steps hold them as their shares, in proportion (the ray-plane test and
// the hit's rounding, shared with the single-face test, hold their own
// estimates): the cleared words 2, the first triangle 13 + 4, the second
// 4 + 4 + 9, the hit 2 and the miss 1.
GUEST_ROUTINE(8007D7F0, 8007DB20) {
  constexpr int kFirst = 30 + 13, kFirstSum = 8 + 4, kThird = 10 + 4, kFourth = 8 + 4, kSecondSum = 20 + 9;
  constexpr int kHit = 4 + 2 + 12, kMiss = 2 + 1;
  constexpr int kSecond = kThird + kFourth + kSecondSum;
  const u32 o = g::r(g::A0), d = g::r(g::A1), block = g::r(g::A2), out = g::r(g::A3);
  g::frame fr(16);  // the hit offset's local array
  // The steps' places are those their estimated words lay out: the
  // ray-plane test from 0x8007D808, the first triangle from 0x8007D910, the
  // second from 0x8007D9EC, the hit's store from 0x8007DAC8.
  g::charge(1);  // the frame's move
  g::pc(0x8007D7F4u);
  for (u32 i = 0; i < 3; ++i) g::wr32(out + 4 * i, 0);
  g::charge(3 + 2);
  fs t;
  fs w[3];
  u32 addend = 0;
  g::pc(0x8007D808u);
  if (ray_plane(o, d, block, kTwoTriangleConsts, t, w)) {
    for (u32 i = 0; i < 3; ++i) g::wrf(g::r(g::SP) + 4 * i, w[i]);
    // First triangle: edges 1 and 2, less-or-equal compares (a NaN fails it).
    g::pc(0x8007D910u);
    const fs su = dot(w, block, FB_EDGE1);
    const fs sv = dot(w, block, FB_EDGE2);
    const fs q1 = fb(block, 0) * fb(block, 0);
    const fs q2 = fb(block, 4) * fb(block, 4);
    const fs q12 = q1 + q2;
    const fs q3 = fb(block, 8) * fb(block, 8);
    const fs lv = length2(block, FB_EDGE2);
    const bool u_ok = g::le(zero(), su);
    const fs lu = q12 + q3;
    g::charge(kFirst);
    bool first = false;
    if (u_ok && g::le(zero(), sv)) {
      const fs a = lv * su;
      const fs b = lu * sv;
      const fs s = a + b;
      const fs c = lu * lv;
      g::charge(kFirstSum);
      first = g::le(s, c);
    } else {
      gx::skips(kFirstSum);  // the first triangle's sums
    }
    if (first) {
      addend = kTwoTriangleConsts.addend;
      gx::skips(kSecond);  // the second triangle
    } else {
      // Second triangle: edges 3 and 4 against the same plane point.
      g::pc(0x8007D9ECu);
      fs ws[3];
      for (u32 i = 0; i < 3; ++i) ws[i] = g::rdf(g::r(g::SP) + 4 * i);
      const fs sw = dot(ws, block, FB_EDGE3);
      g::charge(kThird);
      if (g::lt(sw, zero())) {
        gx::skips(kFourth + kSecondSum);  // edge 4 and the sums
      } else {
        const fs sx = dot(ws, block, FB_EDGE4);
        g::charge(kFourth);
        if (g::lt(sx, zero())) {
          gx::skips(kSecondSum);  // the sums
        } else {
          const fs l3 = length2(block, FB_EDGE3);
          const fs l4 = length2(block, FB_EDGE4);
          const fs a = l4 * sw;
          const fs b = l3 * sx;
          const fs s = a + b;
          const fs c = l3 * l4;
          g::charge(kSecondSum);
          if (g::le(s, c)) addend = kSecondTriangleAddend;
        }
      }
    }
  } else {
    gx::skips(kFirst + kFirstSum + kSecond);  // a miss at the plane: both triangles
  }
  if (addend) {
    g::pc(0x8007DAC8u);
    for (u32 i = 0; i < 3; ++i) w[i] = g::rdf(g::r(g::SP) + 4 * i);
    round_hit(w, addend, out);
    g::wrf(block + FB_LIMIT, t);
    g::r(g::V0, 1);
    g::charge(4 + 2);
    gx::skips(kMiss);  // the miss's result
  } else {
    g::r(g::V0, 0);
    g::charge(kMiss);
    gx::skips(kHit);  // the hit store
  }
  fr.pop();
  g::ret();
}
