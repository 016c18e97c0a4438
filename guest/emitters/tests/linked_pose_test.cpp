// The world angles that the emitter reads back from its world matrix when it
// follows another record, and their conversion to 16-bit angles.
#include <gtest/gtest.h>

#include "guest/emitters/tests/emitter_test.h"
#include "guest/testing/world_angles.h"

using namespace emitters;

namespace {

class LinkedPoseTest : public EmitterTest {
 protected:
  // Triples with multiplier 2, divisor 1 and bound 100000.
  void constants(u32 lits) {
    pokef(lits, 1.0f / 16384.0f);
    for (u32 t = 0; t < 4; ++t) {
      pokef(lits + 4 + 12 * t, 2.0f);
      pokef(lits + 8 + 12 * t, 1.0f);
      pokef(lits + 12 + 12 * t, 100000.0f);
    }
  }
  // Follows the parent (or its part) whose matrix makes the world matrix `w`.
  void follow(bool part, const matrix& w) {
    constants(part ? kPartLits : kParentLits);
    poke16(em + OBJ_PARENT_INDEX, kParent);
    poke16(em + OBJ_PARENT_PART, part ? u16(kPart) : 0xFFFFu);
    poke16(record(kPart) + REC_KIND, 2);
    write(record(part ? kPart : kParent) + (part ? PART_MATRIX : OBJ_WORLD_MATRIX), w);
    stub(kAngleMatrix, [](u32) { write(g::r(g::A3), kIdentity); });
  }
};

TEST_F(LinkedPoseTest, AnglesOfTheWorldMatrix) {
  struct angle_case {
    const char* name;
    matrix w;
    std::vector<float> results;
    std::vector<atan_call> expect_atans;
    std::array<u16, 3> angles;
  };
  const angle_case cases[] = {
      {"row 2 upright", {0, -16384, 0, 16384, 0, 0, 0, 16384, 0}, {30000}, {{0, 0}}, {0x4000, 60000, 0}},
      {"row 2 downright", {3, 0, 5, 0, 0, 16384, 0, -16384, 0}, {60000}, {{-5, 3}}, {0xC000, 20000, 0}},
      {"level", kIdentity, {100}, {{0, 16384}}, {0, 200, 0}},
      // Upside down: the x angle from row 2, the z angle from row 0.
      {"upside down",
       {16384, 0, 0, 0, -16384, 0, 0, 0, -16384},
       {1, 2, 3},
       {{0, -16384}, {0, 16384}, {0, -16384}},
       {4, 2, 6}},
  };
  for (bool part : {false, true}) {
    for (const auto& c : cases) {
      SetUp();
      follow(part, c.w);
      put_angles(em + OBJ_WORLD_ANGLES, 0x1111, 0x2222, 0x3333);
      atan_results.assign(c.results.begin(), c.results.end());
      ASSERT_TRUE(go()) << c.name;
      ASSERT_EQ(atans.size(), c.expect_atans.size()) << c.name;
      for (size_t i = 0; i < atans.size(); ++i) {
        EXPECT_EQ(atans[i].y, c.expect_atans[i].y) << c.name << " " << i;
        EXPECT_EQ(atans[i].x, c.expect_atans[i].x) << c.name << " " << i;
      }
      // The angles are read back in the order y, x, z of the calls.
      std::array<u16, 3> want = c.angles;
      EXPECT_EQ(get_angles(em + OBJ_WORLD_ANGLES), want) << c.name;
      if (c.results.size() == 3) {
        EXPECT_EQ(peek32(kStackTop - kFrame + (part ? 44u : 36u)), em + OBJ_WORLD_ANGLES + 4) << c.name;
      }
      TearDown();
    }
  }
}

TEST_F(LinkedPoseTest, PositionThroughTheFollowedMatrixIsTruncated) {
  follow(false, {8192, 0, 0, 0, 8192, 0, 0, 0, -8192});
  put(record(kParent) + OBJ_WORLD_POS, {-1000, 5, 0});
  put(em + OBJ_LOCAL_POS, {-3, 7, 9});
  ASSERT_TRUE(go());
  // (-1.5, 3.5, -4.5) plus the parent's position, truncated toward zero.
  EXPECT_EQ(get(em + OBJ_WORLD_POS), (vec{-1001, 8, -4}));
}

// Both paths on a full frame (the other carrier's a decoy) with their own
// position scale and four triples each, different from the other path's:
// every term of the position and every step of the world angles.
TEST_F(LinkedPoseTest, EachPathThroughItsOwnScaleAndTriples) {
  for (bool part : {false, true}) {
    SetUp();
    follow(part, kIdentity);
    stub(kAngleMatrix, [](u32) { write(g::r(g::A3), fixture::kFrameB); });
    pokef(kParentLits, 3.0f / 65536.0f);
    pokef(kPartLits, 5.0f / 65536.0f);
    fixture::put_consts(kParentLits + 4, kParentLits + 16, kParentLits + 28, kParentLits + 40, fixture::kAngleSetA);
    fixture::put_consts(kPartLits + 4, kPartLits + 16, kPartLits + 28, kPartLits + 40, fixture::kAngleSetB);
    if (part)
      fixture::put_holders(record(kPart) + PART_MATRIX, record(kPart) + PART_POS, record(kParent) + OBJ_WORLD_MATRIX,
                           record(kParent) + OBJ_WORLD_POS);
    else
      fixture::put_holders(record(kParent) + OBJ_WORLD_MATRIX, record(kParent) + OBJ_WORLD_POS,
                           record(kPart) + PART_MATRIX, record(kPart) + PART_POS);
    put(em + OBJ_LOCAL_POS, {fixture::kTrackOffset[0], fixture::kTrackOffset[1], fixture::kTrackOffset[2]});
    atan_results.assign(fixture::kAtanAnswers.begin(), fixture::kAtanAnswers.end());
    ASSERT_TRUE(go()) << part;
    const auto pos = fixture::part_position(fixture::kTrackOffset, fixture::kFrameA, fixture::kFramePos,
                                            part ? 5.0f / 65536.0f : 3.0f / 65536.0f);
    EXPECT_EQ(get(em + OBJ_WORLD_POS), (vec{pos[0], pos[1], pos[2]})) << part;
    const matrix w = read(em + OBJ_WORLD_MATRIX);
    EXPECT_EQ(w, product(fixture::kFrameB, fixture::kFrameA)) << part;
    const auto want = fixture::world_angles(w, fixture::kAtanAnswers, part ? fixture::kAngleSetB : fixture::kAngleSetA);
    ASSERT_EQ(atans.size(), want.asked.size()) << part;
    for (size_t i = 0; i < atans.size(); ++i) {
      EXPECT_EQ(atans[i].y, want.asked[i].y) << part << " " << i;
      EXPECT_EQ(atans[i].x, want.asked[i].x) << part << " " << i;
    }
    EXPECT_EQ(get_angles(em + OBJ_WORLD_ANGLES), want.angles) << part;
    TearDown();
  }
}

}  // namespace
