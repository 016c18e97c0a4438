// The two hit spheres: the centre carried by the record's matrix (offset
// sphere) or the record's own position for kinds 1, 2 and 12, the radius
// bound with its equality, the nearest point of the ray's line (also behind
// the origin), the kinds that end at once, and the kept registers.
#include "guest/record_hit_tests/tests/hit_test_fixture.h"
#include "guest/testing/fixture_values.h"

using namespace hit_fixture;

namespace {
constexpr vec3 kP = {1000, 2000, 3000};
using SphereTest = HitTest;
// The offset (10, 20, 30) as a row times the Q14 matrix, shifted down by 14,
// plus the position P.
vec3 centre(const mat9& m) {
  vec3 c{};
  for (size_t j = 0; j < 3; ++j) c[j] = kP[j] + ((10 * m[j] + 20 * m[3 + j] + 30 * m[6 + j]) >> 14);
  return c;
}
}  // namespace

TEST_F(SphereTest, OffsetSphereCarriesItsCentreIntoTheWorld) {
  // Two turns about all three axes (no 0, 1 or mirrored pair in either):
  // the centre C = P + (10, 20, 30) M; radius 5; rays along x, given by
  // their y and z offsets from C, meet the line's nearest point (C.x, y, z).
  const mat9 turned = fixture::part_rotation(fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]);
  const mat9 turned2 = fixture::part_rotation(fixture::kAngles2[0], fixture::kAngles2[1], fixture::kAngles2[2]);
  const vec3 c1 = centre(turned), c2 = centre(turned2);
  // The second turn's centre lies off every ray aimed at the first's.
  ASSERT_GT(std::abs(c2[1] - c1[1]) + std::abs(c2[2] - c1[2]), 10);
  struct Case {
    s16 kind;
    mat9 m;
    vec3 o;
    float dx;
    u32 want;
    vec3 at;
  } cases[] = {
      {1, turned, {0, c1[1], c1[2] + 3}, 2.0f, 0x8003, {c1[0], c1[1], c1[2] + 3}},
      {2, turned, {0, c1[1], c1[2] + 5}, 1.0f, 0x8003, {c1[0], c1[1], c1[2] + 5}},  // exactly the radius
      {1, turned, {0, c1[1], c1[2] + 6}, 1.0f, 0, {0, 0, 0}},
      {1, turned, {0, c1[1] - 5, c1[2]}, 1.0f, 0x8003, {c1[0], c1[1] - 5, c1[2]}},
      {1, turned, {0, c1[1] - 6, c1[2]}, 1.0f, 0, {0, 0, 0}},
      {1, turned, {5000, c1[1], c1[2]}, 1.0f, 0x8003, {c1[0], c1[1], c1[2]}},  // centre behind the origin
      {1, turned2, {0, c2[1] + 4, c2[2] - 3}, 1.0f, 0x8003, {c2[0], c2[1] + 4, c2[2] - 3}},
      {1, turned2, {0, c1[1], c1[2]}, 1.0f, 0, {0, 0, 0}},
      {3, turned, {0, c1[1], c1[2]}, 1.0f, 0, {0, 0, 0}},
      {12, turned, {0, c1[1], c1[2]}, 1.0f, 0, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    record(c.kind, kP, c.m);
    halves(kData, {10, 20, 30, 5, 3});
    ray(c.o, {c.dx, 0.0f, 0.0f});
    g::r(g::S0, 0x1010);
    g::r(g::S1, 0x1111);
    g::r(g::S2, 0x2222);
    g::r(g::S3, 0x3333);
    g::f(20, fs::of_bits(0x20202020u));
    EXPECT_EQ(shoot(kOffsetSphere), c.want) << c.kind << " " << c.o[1] << " " << c.o[2];
    EXPECT_EQ(hit(), c.at);
    EXPECT_EQ(g::r(g::S0), 0x1010u);
    EXPECT_EQ(g::r(g::S1), 0x1111u);
    EXPECT_EQ(g::r(g::S2), 0x2222u);
    EXPECT_EQ(g::r(g::S3), 0x3333u);
    EXPECT_EQ(g::f(20).bits, 0x20202020u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // A zero direction passes the distance bound and fails the length test;
  // a code with bit 15 set comes back negative.
  record(1, kP);
  halves(kData, {10, 20, 30, 5, s16(0xFFFE)});
  ray({0, 2020, 3030}, {0.0f, 0.0f, 0.0f});
  EXPECT_EQ(shoot(kOffsetSphere), 0u);
  ray({0, 2020, 3030}, {1.0f, 0.0f, 0.0f});
  EXPECT_EQ(shoot(kOffsetSphere), 0xFFFFFFFEu);
}

TEST_F(SphereTest, PositionSphereServesKindsOneTwoAndTwelve) {
  struct Case {
    s16 kind;
    vec3 o;
    float dx;
    u32 want;
    vec3 at;
  } cases[] = {
      {1, {0, 2003, 3004}, 1.0f, 0x8001, {1000, 2003, 3004}},  // 5 off: on the radius
      {2, {0, 2003, 3004}, 1.0f, 0x8001, {1000, 2003, 3004}},
      {12, {0, 2003, 3004}, 1.0f, 0x8001, {1000, 2003, 3004}},
      {12, {0, 2003, 3005}, 1.0f, 0, {0, 0, 0}},
      {1, {5000, 2000, 3000}, 1.0f, 0x8001, {1000, 2000, 3000}},  // behind the origin
      {1, {0, 2000, 3000}, 0.0f, 0, {0, 0, 0}},                   // zero direction
      {0, {0, 2000, 3000}, 1.0f, 0, {0, 0, 0}},
      {-1, {0, 2000, 3000}, 1.0f, 0, {0, 0, 0}},
      {3, {0, 2000, 3000}, 1.0f, 0, {0, 0, 0}},
      {13, {0, 2000, 3000}, 1.0f, 0, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    record(c.kind, kP);
    halves(kData, {5, 1});
    ray(c.o, {c.dx, 0.0f, 0.0f});
    EXPECT_EQ(shoot(kSphereHit), c.want) << c.kind << " " << c.o[2];
    EXPECT_EQ(hit(), c.at);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  // Radius 0 hits only a line through the position; code 0xFFF0 sign-extends.
  record(2, kP);
  halves(kData, {0, s16(0xFFF0)});
  ray({0, 2000, 3000}, {1.0f, 0.0f, 0.0f});
  EXPECT_EQ(shoot(kSphereHit), 0xFFFFFFF0u);
  ray({0, 2000, 3001}, {1.0f, 0.0f, 0.0f});
  EXPECT_EQ(shoot(kSphereHit), 0u);
}

namespace {

// The line fit of both spheres on an oblique ray (every component of the
// direction and of the offset to the centre non-zero, none 1), the radius on
// either side of the ray's distance, and the offset sphere's centre carried
// by a full matrix: every term of the cross product, the lengths and the
// nearest point shows.
TEST_F(SphereTest, ObliqueRaysOnBothSidesOfTheRadius) {
  const std::array<float, 3> d = {0.625f, -0.875f, 1.375f};
  const mat9 m = {9001, -3001, 5003, 2003, 11003, -7001, -4001, 6007, 13001};
  const std::array<s32, 3> centre = {10, -20, 30};
  for (bool offset : {false, true}) {
    for (s16 radius : {s16(6), s16(5)}) {
      SetUp();
      record(1, kP, m);
      vec3 c = kP;
      if (offset) {
        // The centre as a row vector times the matrix, shifted, plus the position.
        for (size_t j = 0; j < 3; ++j) {
          const s32 sum = centre[0] * m[j] + centre[1] * m[3 + j] + centre[2] * m[6 + j];
          c[j] = (sum >> 14) + kP[j];
        }
        halves(kData, {s16(centre[0]), s16(centre[1]), s16(centre[2]), radius, 3});
      } else {
        halves(kData, {radius, 1});
      }
      // 700 steps back along the ray, and (4, 4, 0) aside: 5.72 off the line.
      const vec3 o = {c[0] - 437 + 4, c[1] + 612 + 4, c[2] - 962};
      ray(o, d);
      const u32 got = shoot(offset ? kOffsetSphere : kSphereHit);
      const float e[3] = {float(c[0] - o[0]), float(c[1] - o[1]), float(c[2] - o[2])};
      const float a = e[1] * d[2] - e[2] * d[1];
      const float b = e[2] * d[0] - e[0] * d[2];
      const float cc = e[0] * d[1] - e[1] * d[0];
      const float s = (a * a + b * b) + cc * cc;
      const float d2 = (d[0] * d[0] + d[1] * d[1]) + d[2] * d[2];
      const float r = float(radius);
      const bool hits = s <= d2 * (r * r);
      EXPECT_EQ(hits, radius == 6) << offset;  // the fixture's intent: 6 reaches the line, 5 not
      EXPECT_EQ(got, hits ? (offset ? 0x8003u : 0x8001u) : 0u) << offset << " " << radius;
      vec3 want = {0, 0, 0};
      if (hits) {
        const float w = (d[0] * e[0] + d[1] * e[1]) + d[2] * e[2];
        for (size_t j = 0; j < 3; ++j) {
          if (offset) {
            const float t = w / d2;
            want[j] = s32(d[j] * t + float(o[j]));
          } else {
            want[j] = s32((d[j] * w) / d2 + float(o[j]));
          }
        }
      }
      EXPECT_EQ(hit(), want) << offset << " " << radius;
      TearDown();
    }
  }
}

}  // namespace
