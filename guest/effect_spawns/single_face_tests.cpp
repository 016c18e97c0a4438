// The stand-alone ray tests against one face that the guest data reaches
// through code addresses: the rectangle spanned by two edges (with a lower
// limit per edge) and the right triangle of the two edges. A hit rounds the
// point of impact to integers and lowers the face's parameter limit.
#include "guest/model_ray_tests/model_ray_tests.h"

using namespace model_ray_tests;

namespace {

// a0 = origin offset, a1 = ray direction, a2 = face block, a3 = rounded hit
// offset; v0 = 1 on a hit. Only the routines' counts are given (145 and 151
// words), so the split between the steps is an estimate: the words that the
// shared steps leave short of the count (`inside_words`) are charged with the
// inside test, the step whose compares and reloads those steps count least.
void face_test(const face_consts& k, bool rectangle, int inside_words) {
  const u32 o = g::r(g::A0), d = g::r(g::A1), block = g::r(g::A2), out = g::r(g::A3);
  g::frame fr(16);  // the hit offset's local array
  for (u32 i = 0; i < 3; ++i) g::wr32(out + 4 * i, 0);
  g::charge(4);
  fs t;
  fs w[3];
  bool hit = ray_plane(o, d, block, k, t, w);
  if (hit) {
    for (u32 i = 0; i < 3; ++i) g::wrf(g::r(g::SP) + 4 * i, w[i]);
    hit = rectangle ? inside_rectangle(w, block) : inside_right_triangle(w, block);
    g::charge(inside_words);
  }
  if (hit) {
    round_hit(w, k.addend, out);
    g::wrf(block + FB_LIMIT, t);
    g::charge(2);
  }
  g::r(g::V0, hit ? 1 : 0);
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(8007D350, 8007D590) { face_test(kRectangleConsts, true, 20); }
GUEST_ROUTINE(8007D594, 8007D7EC) { face_test(kRightTriangleConsts, false, 26); }
