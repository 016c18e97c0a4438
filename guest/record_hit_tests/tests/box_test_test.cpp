// The hit box: the entry face of a ray through it, the exit face from
// inside, the limit that also starts the best crossing, a miss, the faces'
// own constants, and the kinds that end at once.
#include "guest/record_hit_tests/tests/hit_test_fixture.h"
#include "guest/testing/fixture_values.h"

using namespace hit_fixture;

namespace {

class BoxTest : public HitTest {
 protected:
  void SetUp() override {
    HitTest::SetUp();
    pokef(kBoxLimit, 1.0e6f);
    for (u32 k = 0; k < 6; ++k) {
      pokef(kBoxFaceConsts + 12 * k, -0.001f);
      pokef(kBoxFaceConsts + 12 * k + 4, 0.001f);
      pokef(kBoxFaceConsts + 12 * k + 8, 0.5f);
    }
    // A = (-10, -10, -10), B = (10, 10, 10), code 5.
    halves(kData, {-10, -10, -10, 10, 10, 10, 5});
  }
};

}  // namespace

TEST_F(BoxTest, LimitAndFaceConstantsDecide) {
  // t = 990 exactly at the limit passes the face but cannot beat the start.
  pokef(kBoxLimit, 990.0f);
  record(1, {1000, 0, 0});
  ray({0, 1, 2}, {1.0f, 0.0f, 0.0f});
  EXPECT_EQ(shoot(kBox), 0u);
  EXPECT_EQ(hit(), (vec3{0, 0, 0}));
  // A miss band around the x faces' denominators skips them; the ray then
  // meets nothing else.
  SetUp();
  pokef(kBoxFaceConsts + 12 * 1, -1000.0f);
  pokef(kBoxFaceConsts + 12 * 1 + 4, 1000.0f);
  record(1, {1000, 0, 0});
  ray({0, 1, 2}, {1.0f, 0.0f, 0.0f});
  EXPECT_EQ(shoot(kBox), 0x8005u) << "the far face still counts";
  EXPECT_EQ(hit(), (vec3{1010, 2, 3}));
  // The second face's own rounding addend.
  SetUp();
  pokef(kBoxFaceConsts + 12 * 1 + 8, 0.0f);
  record(1, {1000, 0, 0});
  ray({0, -3, -4}, {1.0f, 0.0f, 0.0f});
  EXPECT_EQ(shoot(kBox), 0x8005u);
  EXPECT_EQ(hit(), (vec3{990, -3, -4}));
}

namespace {

// The box's answer worked out from its steps: the corners and edges carried
// by the Q14 point and row transforms, then the six faces in their order,
// each with its own band and rounding addend, the nearest strictly smaller
// crossing below the limit giving the point.
struct box_answer {
  u32 code;
  vec3 at;
};
box_answer expected_box(const mat9& m, const vec3& pos, const std::array<s16, 7>& e, const vec3& o,
                        const std::array<float, 3>& d, float limit, const float consts[6][3]) {
  auto times = [&m](const std::array<s32, 3>& v, size_t j) {
    const s64 sum = s64(v[0]) * m[j] + s64(v[1]) * m[3 + j] + s64(v[2]) * m[6 + j];
    return s32(u32(sum)) >> 14;
  };
  vec3 p0{}, p1{}, e1{}, e2{}, e3{};
  for (size_t j = 0; j < 3; ++j) {
    p0[j] = times({e[0], e[1], e[2]}, j) + pos[j];
    p1[j] = times({e[3], e[4], e[5]}, j) + pos[j];
    e1[j] = times({e[3] - e[0], 0, 0}, j);
    e2[j] = times({0, e[4] - e[1], 0}, j);
    e3[j] = times({0, 0, e[5] - e[2]}, j);
  }
  struct face {
    const vec3* corner;
    const vec3 *u, *v;
    bool negate;
  };
  const face faces[6] = {{&p0, &e1, &e2, false}, {&p0, &e3, &e2, false}, {&p0, &e3, &e1, false},
                         {&p1, &e1, &e2, true},  {&p1, &e3, &e2, true},  {&p1, &e3, &e1, true}};
  float best = limit;
  box_answer out{0, {0, 0, 0}};
  for (size_t k = 0; k < 6; ++k) {
    const face& f = faces[k];
    float D[3], U[3], V[3];
    for (size_t i = 0; i < 3; ++i) {
      D[i] = float(s32(u32(o[i]) - u32((*f.corner)[i])));
      U[i] = float(f.negate ? s32(0u - u32((*f.u)[i])) : (*f.u)[i]);
      V[i] = float(f.negate ? s32(0u - u32((*f.v)[i])) : (*f.v)[i]);
    }
    const float nx = (U[1] * V[2]) - (U[2] * V[1]), ny = (U[2] * V[0]) - (U[0] * V[2]),
                nz = (U[0] * V[1]) - (U[1] * V[0]);
    const float den = ((nx * d[0]) + (ny * d[1])) + (nz * d[2]);
    if (consts[k][0] < den && den < consts[k][1]) continue;
    const float t = (((-nx) * D[0] - (ny * D[1])) - (nz * D[2])) / den;
    if (t < 0.0f || best < t) continue;
    const float h[3] = {(t * d[0]) + D[0], (t * d[1]) + D[1], (t * d[2]) + D[2]};
    const float su = ((h[0] * U[0]) + (h[1] * U[1])) + (h[2] * U[2]);
    const float qu = ((U[0] * U[0]) + (U[1] * U[1])) + (U[2] * U[2]);
    if (su < 0.0f * qu || qu < su) continue;
    const float sv = ((h[0] * V[0]) + (h[1] * V[1])) + (h[2] * V[2]);
    const float qv = ((V[0] * V[0]) + (V[1] * V[1])) + (V[2] * V[2]);
    if (sv < 0.0f * qv || qv < sv) continue;
    if (t < best) {
      best = t;
      for (size_t i = 0; i < 3; ++i) out.at[i] = s32(u32((*f.corner)[i]) + u32(s32(h[i] + consts[k][2])));
    }
  }
  if (best < limit) out.code = u32(s32(e[6])) | 0x8000u;
  return out;
}

}  // namespace

// The box A = (-10, -12, -8), B = (14, 9, 11) (each axis its own extent) at
// (1000, 0, 0) turned about all three axes (no 0, 1 or mirrored pair in the
// matrix), each ray given in the box's own frame and carried out by the
// matrix: the face it names is the one it meets (or misses), the point the
// one worked out from the steps.
TEST_F(BoxTest, NearestFaceCrossingGivesThePoint) {
  const mat9 turned = fixture::part_rotation(fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]);
  const mat9 turned2 = fixture::part_rotation(fixture::kAngles2[0], fixture::kAngles2[1], fixture::kAngles2[2]);
  const vec3 pos = {1000, 0, 0};
  struct Case {
    s16 kind;
    mat9 m;
    vec3 o;  // in the box's frame
    std::array<float, 3> d;
    u32 want;
  } cases[] = {
      {1, turned, {-1000, 1, 2}, {1.0f, 0.0f, 0.0f}, 0x8005},  // enters at x = A.x
      {2, turned, {1000, 1, 2}, {-1.0f, 0.0f, 0.0f}, 0x8005},  // enters at x = B.x
      {1, turned, {0, 1, 2}, {1.0f, 0.0f, 0.0f}, 0x8005},      // from inside: the exit
      {1, turned, {3, 4, -500}, {0.0f, 0.0f, 1.0f}, 0x8005},   // enters at z = A.z
      {1, turned, {-1000, 9, 2}, {1.0f, 0.0f, 0.0f}, 0x8005},  // along an edge
      {1, turned, {-1000, 50, 0}, {1.0f, 0.0f, 0.0f}, 0},
      {1, turned, {-1000, 1, 2}, {-1.0f, 0.0f, 0.0f}, 0},       // box behind
      {1, turned2, {1, 1000, 2}, {0.0f, -1.0f, 0.0f}, 0x8005},  // another turn: enters at y = B.y
      {3, turned, {-1000, 1, 2}, {1.0f, 0.0f, 0.0f}, 0},
  };
  float consts[6][3];
  for (u32 k = 0; k < 6; ++k) consts[k][0] = -0.001f, consts[k][1] = 0.001f, consts[k][2] = 0.5f;
  for (const auto& c : cases) {
    SetUp();
    const std::array<s16, 7> entry = {-10, -12, -8, 14, 9, 11, 5};
    halves(kData, {entry[0], entry[1], entry[2], entry[3], entry[4], entry[5], entry[6]});
    vec3 o{};
    std::array<float, 3> d{};
    for (size_t j = 0; j < 3; ++j) {
      o[j] = pos[j] + ((c.o[0] * c.m[j] + c.o[1] * c.m[3 + j] + c.o[2] * c.m[6 + j]) >> 14);
      d[j] = (c.d[0] * float(c.m[j]) + c.d[1] * float(c.m[3 + j]) + c.d[2] * float(c.m[6 + j])) / 16384.0f;
    }
    record(c.kind, pos, c.m);
    ray(o, d);
    const box_answer want =
        c.kind == 3 ? box_answer{0, {0, 0, 0}} : expected_box(c.m, pos, entry, o, d, 1.0e6f, consts);
    ASSERT_EQ(want.code, c.want) << c.o[0] << " " << c.o[1] << " " << c.o[2];
    g::r(g::S5, 0x5555);
    EXPECT_EQ(shoot(kBox), c.want) << c.kind << " " << c.o[0] << " " << c.o[1] << " " << c.o[2];
    EXPECT_EQ(hit(), want.at);
    EXPECT_EQ(g::r(g::S5), 0x5555u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

// A box turned about all three axes (a rotation with no 0, no 1 and no
// symmetric pair), corners that differ on every axis, oblique rays from all
// sides (each face's crossing the nearest for one of them), a limit that is
// no power of two, and faces that each have their own band and rounding
// addend.
TEST_F(BoxTest, ObliqueRayThroughATurnedBox) {
  const mat9 m = fixture::part_rotation(fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]);
  const std::array<s16, 7> entry = {-100, -120, -80, 140, 90, 110, 0x0123};
  const vec3 pos = {1000, 2000, -500};
  const float limit = 5000.5f;
  float consts[6][3];
  for (u32 k = 0; k < 6; ++k) {
    consts[k][0] = -0.001f * float(k + 1);
    consts[k][1] = 0.0015f * float(k + 1);
    consts[k][2] = 0.125f + 0.0625f * float(k);
  }
  struct Case {
    s16 kind;
    vec3 o;
    std::array<float, 3> d;
  } cases[] = {
      // Each ray's nearest crossing lies on another face, in the order 6, 3, 4, 1, 5, 2.
      {1, {-2000, 2500, -100}, {1.5f, -0.25f, -0.1875f}},       {2, {3000, 1500, -900}, {-1.5f, 0.375f, 0.3125f}},
      {1, {1100, 1900, 2500}, {-0.0390625f, 0.046875f, -1.5f}}, {2, {952, 2100, -3476}, {0.0390625f, -0.046875f, 1.5f}},
      {1, {1200, 4000, -700}, {-0.125f, -1.5f, 0.15625f}},      {2, {852, 0, -276}, {0.125f, 1.5f, -0.15625f}},
  };
  for (const auto& c : cases) {
    SetUp();
    pokef(kBoxLimit, limit);
    for (u32 k = 0; k < 6; ++k)
      for (u32 i = 0; i < 3; ++i) pokef(kBoxFaceConsts + 12 * k + 4 * i, consts[k][i]);
    halves(kData, {entry[0], entry[1], entry[2], entry[3], entry[4], entry[5], entry[6]});
    record(c.kind, pos, m);
    ray(c.o, c.d);
    const box_answer want = expected_box(m, pos, entry, c.o, c.d, limit, consts);
    ASSERT_NE(want.code, 0u) << "the ray must meet the box";
    EXPECT_EQ(shoot(kBox), want.code) << c.kind << " " << c.o[0];
    EXPECT_EQ(hit(), want.at) << c.kind << " " << c.o[0];
  }
}
