// Ray against a record's hit sphere: the ray hits when the sphere's centre
// lies within the radius of the ray's line, at the line's point nearest to
// the centre. One test carries a model-space centre into the world with the
// record's matrix; the other takes the record's position itself.
#include "guest/record_hit_tests/record_hit_tests.h"

using namespace record_hit_tests;
using g::le;

namespace {

// Squared distance test and nearest point, shared shape of both spheres:
// e = centre - origin (singles). Returns v0.
struct line_fit {
  bool hit;
  fs d2, w;
};
line_fit fit(const ray_dir& d, const fs e[3], fs rad) {
  const fs t0 = e[1] * d.z();
  const fs a = t0 - e[2] * d.y();
  const fs t1 = e[2] * d.x();
  const fs b = t1 - e[0] * d.z();
  const fs t2 = e[0] * d.y();
  const fs c = t2 - e[1] * d.x();
  const fs t3 = a * a;
  const fs t4 = t3 + b * b;
  const fs s = t4 + c * c;
  const fs t5 = d.x() * d.x();
  const fs t6 = t5 + d.y() * d.y();
  const fs d2 = t6 + d.z() * d.z();
  g::charge(40);
  if (!le(s, d2 * (rad * rad))) {
    gx::skips(8);  // the nearest point and the length's test
    return {false, d2, zero()};
  }
  const fs t7 = d.x() * e[0];
  const fs t8 = t7 + d.y() * e[1];
  const fs w = t8 + d.z() * e[2];
  g::charge(8);
  if (le(d2, zero())) return {false, d2, w};
  return {true, d2, w};
}

}  // namespace

// The words of a sphere's test after its set-up: the fit (40 + 8), the hit
// point (24).
constexpr int kFitWords = 40 + 8, kHitWords = 24;

// Offset sphere: centre (k0, k2, k4) in model space, radius k6, code k8. The
// split between the steps is an estimate: the frame and its keeps take the
// words the range holds beyond the others.
GUEST_ROUTINE(80080CE8, 80080F04) {
  gx::frame fr(96, 88);
  fr.keep(g::S3, 84);
  fr.keep(g::S2, 80);
  fr.keep(g::S1, 76);
  fr.keep(g::S0, 72);
  g::wr32(fr.sp() + 64, g::f(20).bits);
  g::r(g::S2, g::r(g::A0));
  g::r(g::S1, g::r(g::A1));
  g::r(g::S3, g::r(g::A3));
  const u32 rec = g::r(g::A2);
  clear3(g::r(g::S3));
  const s16 kind = g::rds16(rec + object_pool::REC_KIND);
  g::r(g::V1, u32(s32(kind)));
  record_volume vol;
  u32 v0 = 0;
  g::charge(16 + 20);
  if (!volume_of(rec, kind, &vol)) gx::skips(12 + 6 + kFitWords + kHitWords);  // no hit volume
  if (volume_of(rec, kind, &vol)) {
    const u32 desc = vol.data;
    g::r(g::S0, desc);
    const fs rad = half_f(desc + 6);
    g::f(20, rad);
    const u32 centre = fr.sp() + 16, world = fr.sp() + 32;
    for (u32 i = 0; i < 3; ++i) g::wr32(centre + 4 * i, u32(s32(g::rds16(desc + 2 * i))));
    g::charge(12);
    if (!gx::call4(kTransformPoint, 0x80080DB8u, vol.matrix, centre, vol.position, world)) return;
    const u32 o = g::r(g::S2);
    const ray_dir d{g::r(g::S1)};
    const fs e[3] = {fs::cvt(s32(g::rd32(world) - g::rd32(o))), fs::cvt(s32(g::rd32(world + 4) - g::rd32(o + 4))),
                     fs::cvt(s32(g::rd32(world + 8) - g::rd32(o + 8)))};
    const s16 code = g::rds16(g::r(g::S0) + 8);
    const line_fit lf = fit(d, e, g::f(20));
    if (lf.hit) {
      const fs t = lf.w / lf.d2;
      const u32 hit = g::r(g::S3);
      const fs t0 = d.x() * t;
      g::wr32(hit, u32(fs::trunc(t0 + word_f(o))));
      const fs t1 = d.y() * t;
      g::wr32(hit + 4, u32(fs::trunc(t1 + word_f(o + 4))));
      const fs t2 = d.z() * t;
      g::wr32(hit + 8, u32(fs::trunc(t2 + word_f(o + 8))));
      g::charge(kHitWords);
      v0 = hit_code(code);
    } else {
      gx::skips(kHitWords);  // the hit point
    }
  }
  g::r(g::V0, v0);
  g::f(20, fs::of_bits(g::rd32(fr.sp() + 64)));
  fr.restore(g::S3, 84);
  fr.restore(g::S2, 80);
  fr.restore(g::S1, 76);
  fr.restore(g::S0, 72);
  g::charge(8);
  fr.pop();
  g::ret();
}

// Sphere around the record's position: radius and code from two halfwords;
// kinds 1, 2 and 12. The steps are an estimate (only the range is given),
// in their order from the entry: the frame 1, the answer's clear 3, the
// kind 4; the part's test 2 and its words 4 (with the jump past the other
// kinds), the test of a kind below 3 2, the object's test 2 and its words
// 4, the flight's test 2 and its words 2; the sphere's set-up 16, the fit,
// the hit point, the result 3 and the return's pair. The words of the range no step names
// are shared out over the steps, each charged where its step runs.
namespace {
constexpr gx::step kKindSphereSteps[] = {
    {.name = "frame", .fixed = 1},  // sp
    {.name = "clear", .words = 3},   {.name = "kind", .words = 4},        {.name = "part_test", .words = 2},
    {.name = "part", .words = 4},    {.name = "low_test", .words = 2},    {.name = "object_test", .words = 2},
    {.name = "object", .words = 4},  {.name = "flight_test", .words = 2}, {.name = "flight", .words = 2},
    {.name = "sphere", .words = 16}, {.name = "fit", .words = kFitWords}, {.name = "hit", .words = kHitWords},
    {.name = "result", .words = 3},  {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kKindSphere = gx::lay_out({.first = 0x80080F08u, .last = 0x800810F0u}, kKindSphereSteps);
constexpr gx::laid<kKindSphere> kind_sphere;
}  // namespace

GUEST_ROUTINE(80080F08, 800810F0) {
  g::frame fr(16);
  kind_sphere.run("frame");
  const u32 o = g::r(g::A0);
  const ray_dir d{g::r(g::A1)};
  const u32 rec = g::r(g::A2);
  const u32 q = g::r(g::A3);
  clear3(q);
  kind_sphere.run("clear");
  const s16 kind = g::rds16(rec + object_pool::REC_KIND);
  g::r(g::V1, u32(s32(kind)));
  kind_sphere.run("kind");
  u32 desc = 0, pos = 0;
  kind_sphere.run("part_test");
  if (kind == object_pool::KIND_PART) {
    desc = g::rd32(rec + PART_HIT_DATA);
    pos = rec + PART_POS;
    kind_sphere.run("part");
    kind_sphere.skip("low_test", "flight");  // the other kinds
  } else {
    kind_sphere.skip("part");
    g::pc(kind_sphere.at("low_test"));
    kind_sphere.run("low_test");
    if (kind < 3) {
      kind_sphere.run("object_test");
      if (kind == object_pool::KIND_OBJECT) {
        desc = g::rd32(rec + OBJ_HIT_DATA);
        pos = rec + OBJ_WORLD_POS;
        kind_sphere.run("object");
      } else {
        kind_sphere.skip("object");
      }
      kind_sphere.skip("flight_test", "flight");  // kind 12
    } else {
      kind_sphere.skip("object_test", "object");  // kind 1
      g::pc(kind_sphere.at("flight_test"));
      kind_sphere.run("flight_test");
      if (kind == 12) {
        desc = g::rd32(rec + FLIGHT_HIT_DATA);
        pos = rec + FLIGHT_POS;
        kind_sphere.run("flight");
      } else {
        kind_sphere.skip("flight");
      }
    }
  }
  u32 v0 = 0;
  if (pos == 0) kind_sphere.skip("sphere", "hit");  // no hit sphere
  if (pos != 0) {
    g::pc(kind_sphere.at("sphere"));
    g::r(g::A2, desc);
    g::r(g::T0, pos);
    const fs rad = half_f(desc);
    const fs e[3] = {fs::cvt(s32(g::rd32(pos) - g::rd32(o))), fs::cvt(s32(g::rd32(pos + 4) - g::rd32(o + 4))),
                     fs::cvt(s32(g::rd32(pos + 8) - g::rd32(o + 8)))};
    const s16 code = g::rds16(desc + 2);
    kind_sphere.run("sphere");
    kind_sphere.lead("fit");
    const line_fit lf = fit(d, e, rad);
    if (lf.hit) {
      const fs t0 = (d.x() * lf.w) / lf.d2;
      g::wr32(q, u32(fs::trunc(t0 + word_f(o))));
      const fs t1 = (d.y() * lf.w) / lf.d2;
      g::wr32(q + 4, u32(fs::trunc(t1 + word_f(o + 4))));
      const fs t2 = (d.z() * lf.w) / lf.d2;
      g::wr32(q + 8, u32(fs::trunc(t2 + word_f(o + 8))));
      kind_sphere.run("hit");
      v0 = hit_code(code);
    } else {
      kind_sphere.skip("hit");  // the hit point
    }
  }
  g::pc(kind_sphere.at("result"));
  g::r(g::V0, v0);
  kind_sphere.run("result");
  fr.pop();
  g::ret();
}
