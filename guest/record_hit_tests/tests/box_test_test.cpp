// The hit box: the entry face of a ray through it, the exit face from
// inside, the limit that also starts the best crossing, a miss, the faces'
// own constants, and the kinds that end at once.
#include "guest/record_hit_tests/tests/hit_test_fixture.h"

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

TEST_F(BoxTest, NearestFaceCrossingGivesThePoint) {
  struct Case {
    s16 kind;
    mat9 m;
    vec3 o;
    std::array<float, 3> d;
    u32 want;
    vec3 at;
  } cases[] = {
      {1, kIdentity, {0, 1, 2}, {1.0f, 0.0f, 0.0f}, 0x8005, {990, 1, 2}},      // enters at x = A.x
      {2, kIdentity, {2000, 1, 2}, {-1.0f, 0.0f, 0.0f}, 0x8005, {1010, 2, 3}}, // enters at x = B.x (-8.5, -7.5 truncated)
      {1, kIdentity, {1000, 1, 2}, {1.0f, 0.0f, 0.0f}, 0x8005, {1010, 2, 3}},  // from inside: the exit
      {1, kIdentity, {1003, 4, -500}, {0.0f, 0.0f, 1.0f}, 0x8005, {1003, 4, -10}},
      {1, kIdentity, {0, 10, 2}, {1.0f, 0.0f, 0.0f}, 0x8005, {990, 10, 2}},    // along an edge
      {1, kIdentity, {0, 50, 0}, {1.0f, 0.0f, 0.0f}, 0, {0, 0, 0}},
      {1, kIdentity, {0, 1, 2}, {-1.0f, 0.0f, 0.0f}, 0, {0, 0, 0}},           // box behind
      // Turned a quarter: model y runs along world -x, so the face y = A.y
      // lies at world x = 1010.
      {1, kQuarter, {2000, 1, 2}, {-1.0f, 0.0f, 0.0f}, 0x8005, {1010, 1, 2}},
      {3, kIdentity, {0, 1, 2}, {1.0f, 0.0f, 0.0f}, 0, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    record(c.kind, {1000, 0, 0}, c.m);
    ray(c.o, c.d);
    g::r(g::S5, 0x5555);
    EXPECT_EQ(shoot(kBox), c.want) << c.kind << " " << c.o[0] << " " << c.o[1] << " " << c.o[2];
    EXPECT_EQ(hit(), c.at);
    EXPECT_EQ(g::r(g::S5), 0x5555u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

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
