// The two hit spheres: the centre carried by the record's matrix (offset
// sphere) or the record's own position for kinds 1, 2 and 12, the radius
// bound with its equality, the nearest point of the ray's line (also behind
// the origin), the kinds that end at once, and the kept registers.
#include "guest/record_hit_tests/tests/hit_test_fixture.h"

using namespace hit_fixture;

namespace {
constexpr vec3 kP = {1000, 2000, 3000};
using SphereTest = HitTest;
}  // namespace

TEST_F(SphereTest, OffsetSphereCarriesItsCentreIntoTheWorld) {
  struct Case {
    s16 kind;
    mat9 m;
    vec3 o;
    float dx;
    u32 want;
    vec3 at;
  } cases[] = {
      // Centre (10, 20, 30) + P = (1010, 2020, 3030); radius 5.
      {1, kIdentity, {0, 2020, 3033}, 2.0f, 0x8003, {1010, 2020, 3033}},
      {2, kIdentity, {0, 2020, 3035}, 1.0f, 0x8003, {1010, 2020, 3035}},  // exactly the radius
      {1, kIdentity, {0, 2020, 3036}, 1.0f, 0, {0, 0, 0}},
      {1, kIdentity, {5000, 2020, 3030}, 1.0f, 0x8003, {1010, 2020, 3030}},  // centre behind the origin
      // The quarter turn puts the centre at (-20, 10, 30) + P.
      {1, kQuarter, {0, 2010, 3030}, 1.0f, 0x8003, {980, 2010, 3030}},
      {1, kQuarter, {0, 2020, 3030}, 1.0f, 0, {0, 0, 0}},
      {3, kIdentity, {0, 2020, 3030}, 1.0f, 0, {0, 0, 0}},
      {12, kIdentity, {0, 2020, 3030}, 1.0f, 0, {0, 0, 0}},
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
