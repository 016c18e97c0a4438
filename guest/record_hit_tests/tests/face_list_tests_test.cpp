// The face-list tests: a rectangle in the plane z = A.z, its inclusive
// bounds and ray-parameter limit, the first face in list order winning, and
// how many entries each size reads.
#include "guest/record_hit_tests/tests/hit_test_fixture.h"

using namespace hit_fixture;

namespace {

constexpr std::array<s16, 7> kFace = {0, 0, 100, 50, 40, 999, 3};   // z = 100, x 0..50, y 0..40
constexpr std::array<s16, 7> kAway = {5000, 0, 100, 5050, 40, 999, 9};
constexpr std::array<s16, 7> kNear = {0, 0, 50, 50, 40, 999, 4};    // the same rectangle at z = 50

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
      {{10, 20, 0}, -1.0f, 0, {0, 0, 0}},          // behind the origin
      {{10, 20, 100}, 1.0f, 0x8003, {10, 20, 100}},  // the origin on the face
      {{10, 20, 500}, 1.0f, 0, {0, 0, 0}},         // B.z has no part: no crossing at z = 100 ahead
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
  // Kind 3 ends at once; a code with bit 15 set sign-extends.
  record(3, {0, 0, 0});
  faces({kFace});
  ray({10, 20, 0}, {0.0f, 0.0f, 1.0f});
  EXPECT_EQ(shoot(kFaces1), 0u);
  record(1, {0, 0, 0});
  faces({{0, 0, 100, 50, 40, 999, s16(0x8003)}});
  EXPECT_EQ(shoot(kFaces1), 0xFFFF8003u);
}
