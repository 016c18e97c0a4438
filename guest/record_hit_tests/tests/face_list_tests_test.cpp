// The face-list tests: a rectangle in the plane z = A.z, its inclusive
// bounds and ray-parameter limit, the first face in list order winning, and
// how many entries each size reads.
#include "guest/record_hit_tests/tests/hit_test_fixture.h"
#include "guest/testing/fixture_values.h"

using namespace hit_fixture;

namespace {

constexpr std::array<s16, 7> kFace = {0, 0, 100, 50, 40, 999, 3};  // z = 100, x 0..50, y 0..40
constexpr std::array<s16, 7> kAway = {5000, 0, 100, 5050, 40, 999, 9};
constexpr std::array<s16, 7> kNear = {0, 0, 50, 50, 40, 999, 4};  // the same rectangle at z = 50

class FaceListTest : public HitTest {
 protected:
  void SetUp() override {
    HitTest::SetUp();
    for (const face_consts& k : {kFaces1Consts, kFaces2Consts, kFaces8Consts}) {
      pokef(k.band_lo, -0.001f);
      pokef(k.band_hi, 0.001f);
      pokef(k.rounding, 0.5f);
      pokef(k.t_limit, 1.0e6f);
    }
  }
  void faces(std::vector<std::array<s16, 7>> list) {
    u32 at = kData;
    for (const auto& f : list)
      for (s16 h : f) poke16(at, u16(h)), at += 2;
  }
};

}  // namespace

TEST_F(FaceListTest, RectangleBoundsAreInclusive) {
  struct Case {
    vec3 o;
    float dz;
    u32 want;
    vec3 at;
  } cases[] = {
      {{10, 20, 0}, 1.0f, 0x8003, {10, 20, 100}},
      {{0, 0, 0}, 1.0f, 0x8003, {0, 0, 100}},      // corner A
      {{50, 40, 0}, 1.0f, 0x8003, {50, 40, 100}},  // corner (B.x, B.y)
      {{51, 20, 0}, 1.0f, 0, {0, 0, 0}},
      {{10, -1, 0}, 1.0f, 0, {0, 0, 0}},
      {{10, 20, 0}, -1.0f, 0, {0, 0, 0}},            // behind the origin
      {{10, 20, 100}, 1.0f, 0x8003, {10, 20, 100}},  // the origin on the face
      {{10, 20, 500}, 1.0f, 0, {0, 0, 0}},           // B.z has no part: no crossing at z = 100 ahead
  };
  for (u32 routine : {kFaces1, kFaces2, kFaces8}) {
    for (const auto& c : cases) {
      SetUp();
      record(2, {0, 0, 0});
      faces({kFace, kAway, kAway, kAway, kAway, kAway, kAway, kAway});
      ray(c.o, {0.0f, 0.0f, c.dz});
      g::r(g::FP, 0xF0F0);
      g::r(g::S7, 0x7777);
      EXPECT_EQ(shoot(routine), c.want) << std::hex << routine << std::dec << " " << c.o[0] << " " << c.o[1];
      EXPECT_EQ(hit(), c.at);
      EXPECT_EQ(g::r(g::FP), 0xF0F0u);
      EXPECT_EQ(g::r(g::S7), 0x7777u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
    }
  }
}

TEST_F(FaceListTest, FirstFaceInListOrderWinsAndEachSizeReadsItsCount) {
  struct Case {
    u32 routine;
    std::vector<std::array<s16, 7>> list;
    u32 want;
  } cases[] = {
      {kFaces2, {kFace, kNear}, 0x8003},  // the second is nearer, the first wins
      {kFaces2, {kAway, kNear}, 0x8004},
      {kFaces1, {kAway, kNear}, 0},
      {kFaces2, {kAway, kAway, kFace}, 0},
      {kFaces8, {kAway, kAway, kAway, kAway, kAway, kAway, kAway, kNear}, 0x8004},
      {kFaces8, {kAway, kAway, kAway, kAway, kAway, kAway, kAway, kAway, kFace}, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    record(1, {0, 0, 0});
    faces(c.list);
    ray({10, 20, 0}, {0.0f, 0.0f, 1.0f});
    EXPECT_EQ(shoot(c.routine), c.want) << c.list.size();
  }
  // Each size's own limit: t = 100 passes at 100, not below.
  for (const face_consts* k : {&kFaces1Consts, &kFaces2Consts, &kFaces8Consts}) {
    for (float limit : {100.0f, 99.5f}) {
      SetUp();
      pokef(k->t_limit, limit);
      record(1, {0, 0, 0});
      faces({kFace, kAway, kAway, kAway, kAway, kAway, kAway, kAway});
      ray({10, 20, 0}, {0.0f, 0.0f, 1.0f});
      const u32 routine = k == &kFaces1Consts ? kFaces1 : k == &kFaces2Consts ? kFaces2 : kFaces8;
      EXPECT_EQ(shoot(routine), limit == 100.0f ? 0x8003u : 0u) << limit;
    }
  }
  // Each size's own miss band, both edges strict: the normal of kFace is
  // (50, 0, 0) x (0, 40, 0) = (0, 0, 2000), so the ray (0, 0, 1) gives 2000.
  const struct {
    float lo, hi;
    bool hits;
  } bands[] = {
      {2000.0f, 3000.0f, true}, {1999.0f, 3000.0f, false}, {1000.0f, 2000.0f, true}, {1000.0f, 2001.0f, false}};
  for (const face_consts* k : {&kFaces1Consts, &kFaces2Consts, &kFaces8Consts}) {
    for (const auto& b : bands) {
      SetUp();
      pokef(k->band_lo, b.lo);
      pokef(k->band_hi, b.hi);
      record(1, {0, 0, 0});
      faces({kFace, kAway, kAway, kAway, kAway, kAway, kAway, kAway});
      ray({10, 20, 0}, {0.0f, 0.0f, 1.0f});
      const u32 routine = k == &kFaces1Consts ? kFaces1 : k == &kFaces2Consts ? kFaces2 : kFaces8;
      EXPECT_EQ(shoot(routine), b.hits ? 0x8003u : 0u) << b.lo << " " << b.hi;
    }
  }
  // Kind 3 ends at once; a code with bit 15 set sign-extends.
  record(3, {0, 0, 0});
  faces({kFace});
  ray({10, 20, 0}, {0.0f, 0.0f, 1.0f});
  EXPECT_EQ(shoot(kFaces1), 0u);
  record(1, {0, 0, 0});
  faces({{0, 0, 100, 50, 40, 999, s16(0x8003)}});
  EXPECT_EQ(shoot(kFaces1), 0xFFFF8003u);
}

// A rectangle turned about all three axes (a rotation with no 0, no 1 and no
// symmetric pair) at a position off the origin, oblique rays, and each size
// with its own band, rounding addend and limit. The expected point follows
// the steps: the three corners carried by the Q14 point transform, the
// crossing with the plane of the two edges, its bounds along each edge,
// then the crossing plus the addend truncated, plus the first corner.
TEST_F(FaceListTest, ObliqueRayThroughATurnedRectangle) {
  const mat9 m = fixture::part_rotation(fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]);
  const vec3 pos = {1000, 2000, -500};
  const std::array<s16, 7> face = {-30, -20, 40, 60, 50, 999, 6};
  struct size_case {
    u32 routine;
    const face_consts* k;
    float band_lo, band_hi, rounding, limit;
  };
  const size_case sizes[] = {
      {kFaces1, &kFaces1Consts, -0.0011f, 0.0013f, 0.125f, 4000.25f},
      {kFaces2, &kFaces2Consts, -0.0017f, 0.0019f, 0.375f, 3000.75f},
      {kFaces8, &kFaces8Consts, -0.0023f, 0.0029f, 0.625f, 2000.5f},
  };
  struct ray_case {
    vec3 o;
    std::array<float, 3> d;
  };
  const ray_case rays[] = {
      {{1253, 1744, 52}, {-0.73828125f, 0.75f, -1.5f}},
      {{1261, 1738, 49}, {-0.75f, 0.765625f, -1.515625f}},
  };
  auto times = [&m](const std::array<s32, 3>& v, const vec3& t) {
    vec3 r{};
    for (size_t j = 0; j < 3; ++j)
      r[j] = (s32(u32(s64(v[0]) * m[j] + s64(v[1]) * m[3 + j] + s64(v[2]) * m[6 + j])) >> 14) + t[j];
    return r;
  };
  const vec3 p0 = times({face[0], face[1], face[2]}, pos), p1 = times({face[3], face[1], face[2]}, pos),
             p2 = times({face[0], face[4], face[2]}, pos);
  for (const size_case& z : sizes) {
    for (const ray_case& r : rays) {
      SetUp();
      for (const size_case& y : sizes) {
        pokef(y.k->band_lo, y.band_lo);
        pokef(y.k->band_hi, y.band_hi);
        pokef(y.k->rounding, y.rounding);
        pokef(y.k->t_limit, y.limit);
      }
      record(1, pos, m);
      faces({face, kAway, kAway, kAway, kAway, kAway, kAway, kAway});
      ray(r.o, r.d);
      const auto& d = r.d;
      float u[3], v[3], w[3];
      for (size_t i = 0; i < 3; ++i) {
        u[i] = float(p1[i] - p0[i]);
        v[i] = float(p2[i] - p0[i]);
        w[i] = float(r.o[i] - p0[i]);
      }
      const float nx = (u[1] * v[2]) - (u[2] * v[1]), ny = (u[2] * v[0]) - (u[0] * v[2]),
                  nz = (u[0] * v[1]) - (u[1] * v[0]);
      const float det = ((nx * d[0]) + (ny * d[1])) + (nz * d[2]);
      ASSERT_FALSE(z.band_lo < det && det < z.band_hi);
      const float t = (((-nx) * w[0] - (ny * w[1])) - (nz * w[2])) / det;
      ASSERT_TRUE(t >= 0.0f && t <= z.limit);
      const float q[3] = {(t * d[0]) + w[0], (t * d[1]) + w[1], (t * d[2]) + w[2]};
      const float su = ((q[0] * u[0]) + (q[1] * u[1])) + (q[2] * u[2]),
                  lu = ((u[0] * u[0]) + (u[1] * u[1])) + (u[2] * u[2]);
      const float sv = ((q[0] * v[0]) + (q[1] * v[1])) + (q[2] * v[2]),
                  lv = ((v[0] * v[0]) + (v[1] * v[1])) + (v[2] * v[2]);
      ASSERT_TRUE(su >= 0.0f && su <= lu && sv >= 0.0f && sv <= lv) << "the ray must cross the rectangle";
      vec3 at{};
      for (size_t i = 0; i < 3; ++i) at[i] = s32(q[i] + z.rounding) + p0[i];
      EXPECT_EQ(shoot(z.routine), 0x8006u) << std::hex << z.routine;
      EXPECT_EQ(hit(), at) << std::hex << z.routine << std::dec << " " << r.o[0];
    }
  }
}
