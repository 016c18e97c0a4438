// The camera projection of a world point: the difference to the camera
// origin turned into view space by the camera matrix and, for a point far
// enough in front of the camera, projected onto the screen plane. Drawing
// routines across the game place flat models and screen marks with it; two
// handlers of this topic carry their own copies with their own constants.
#include "guest/projected_models/projected_models.h"

namespace projected_models {

namespace {
// The low 24 bits of a difference, sign-extended from bit 23.
s32 wrap24(u32 d) { return s32(d << 8) >> 8; }

// View component c of the differences: the column c of the camera matrix,
// each element times S, then the products summed left to right.
fr view_component(const s32 d[3], u32 c, u32 k, int words) {
  const fs e0 = fs::cvt(g::rds16(kCameraMatrix + 2 * c)) * g::rdf(k);
  const fs e1 = fs::cvt(g::rds16(kCameraMatrix + 2 * (3 + c))) * g::rdf(k);
  const fs e2 = fs::cvt(g::rds16(kCameraMatrix + 2 * (6 + c))) * g::rdf(k);
  g::charge(words);
  const fs p0 = fs::cvt(d[0]) * e0;
  const fs p1 = fs::cvt(d[1]) * e1;
  const fs s01 = p0 + p1;
  const fs p2 = fs::cvt(d[2]) * e2;
  return s01 + p2;
}
}  // namespace

namespace {
// The names of the projection's steps, which every copy's layout shares.
constexpr gx::layout kProjectNames = projection_copy(0, 0);
using project_layout = gx::laid_member<kProjectNames>;
}  // namespace

s32 project(const gx::layout& copy, u32 pt, u32 out, u32 diffs, u32 k, s32* dout) {
  const project_layout lay{copy};
  // The point is read whole before the first result word is written: the
  // result may lie on the point.
  s32 d[3];
  for (u32 i = 0; i < 3; ++i) {
    d[i] = wrap24(g::rd32(pt + 4 * i) - g::rd32(kCameraOrigin + 4 * i));
    if (diffs) g::wr32(diffs + 4 * i, u32(d[i]));
  }
  if (dout)
    for (int i = 0; i < 3; ++i) dout[i] = d[i];
  lay.run("diffs");
  constexpr project_layout::id kViews[3] = {"view_0", "view_1", "view_2"};
  for (u32 c = 0; c < 3; ++c) g::wr32(out + 4 * c, u32(fs::trunc(view_component(d, c, k, lay.with(kViews[c])))));
  const s32 z = g::rds32(out + 8);
  lay.run("depth");
  if (z >= -199) {
    g::wr32(out + 12, u32(kNotProjected));
    lay.run("near");
    lay.skip("quotients", "done");  // the quotients, the bounds and the other results
    return kNotProjected;
  }
  lay.skip("near");  // the near result
  const fs fz = fs::cvt(z);
  const fs px = (fs::cvt(g::rds32(out)) * g::rdf(k + 4)) / fz;
  const fs py = (fs::cvt(g::rds32(out + 4)) * g::rdf(k + 4)) / fz;
  lay.run("quotients");
  lay.run("x_bound");
  if (g::lt(g::rdf(k + 8), px.abs())) {
    g::wr32(out + 12, u32(kNotProjected));
    lay.run("out_x");
    lay.skip("y_bound", "done");  // the y bound and the other results
    return kNotProjected;
  }
  lay.skip("out_x");  // the x bound's result
  lay.run("y_bound");
  if (g::lt(g::rdf(k + 8), py.abs())) {
    g::wr32(out + 12, u32(kNotProjected));
    lay.run("out_y");
    lay.skip("done");  // the projected result
    return kNotProjected;
  }
  lay.skip("out_y");  // the y bound's result
  g::wr32(out, u32(fs::trunc(px)));
  g::wr32(out + 4, u32(fs::trunc(py)));
  g::wr32(out + 12, u32(kProjected));
  lay.run("done");
  return kProjected;
}
// Its 20 words: the value and the low bound's test 14, the low bound's store
// and the jump past the high one 3, the high bound's test 2 and its store 1.
s32 depth_grade(s32 z, u32 k) {
  const fs v = ((fs::cvt(s32(0u - u32(z))) * g::rdf(k)) + g::rdf(k + 4)) - g::rdf(k + 8);
  s32 gv = fs::trunc(v);
  g::charge(14);
  if (gv < 23) {
    gv = 23;
    g::charge(3);
    gx::skips(2 + 1);  // the high bound
  } else {
    gx::skips(3);  // the low bound's store and jump
    g::charge(2);
    if (gv >= 62) {
      gv = 61;
      g::charge(1);
    } else {
      gx::skips(1);  // the high bound's store
    }
  }
  return gv;
}

}  // namespace projected_models

using namespace projected_models;

// Camera projection: a0 = world point (three words), a1 = four result words
// (x, y, view z, status); v0 = the status, 1 or -773.
// The frame and the result's move 2, the projection, the return 2: the
// projection's steps hold the 7 words of the range that no step names.
GUEST_ROUTINE(80064FAC, 800651E0) {
  constexpr int kProjectExtra = 7;
  static_assert(2 + kProjectWords + kProjectExtra + 2 == gx::words(0x80064FACu, 0x800651E0u));
  static constexpr gx::layout kCopy = projection_copy(0x80064FACu + 4u * 2u, kProjectExtra);
  const u32 pt = g::r(g::A0);
  const u32 out = g::r(g::A1);
  g::frame fr(16);
  g::r(g::A3, out);
  g::charge(2);
  s32 d[3];
  const s32 status = project(kCopy, pt, out, g::r(g::SP), kProjectionK, d);
  g::r(g::A2, u32(d[0]));
  g::r(g::A1, u32(d[1]));
  g::r(g::V1, u32(d[2]));
  g::r(g::V0, u32(status));
  fr.pop();
  g::ret();
}
