// A point in an object's frame: no frame (no reference, or a record of
// another kind than 1 and 2) gives the point; kind 1 and kind 2 frames
// (their own fields), rows of the matrix, the 32-bit wrap of the
// difference, truncation, and a result written over the point itself.
#include <gtest/gtest.h>

#include "guest/object_math/tests/object_math_test.h"
#include "guest/testing/fixture_values.h"

using namespace object_math_test;

namespace {

constexpr u32 kPoint = 0x80500000u, kOut = 0x80500010u;
constexpr u32 kQ15 = 0x38000000u;  // 2^-15
constexpr u32 kQ22 = 0x34800000u;  // 2^-22
// Rows (0, 1, 0), (0, 0, -1), (1, 0, 0): the result is (dy, -dz, dx).
constexpr mat3 kTurn = {0, 0x4000, 0, 0, 0, -0x4000, 0x4000, 0, 0};

class PointInFrameTest : public ObjectMathTest {};

}  // namespace

TEST_F(PointInFrameTest, ThePointMeasuredAlongTheObjectsAxes) {
  struct Case {
    const char* what;
    u32 ref;
    s16 kind;
    mat3 m;
    u32 k;
    vec3 position, point, want;
  } cases[] = {
      {"no reference", 0xFFFFFFFFu, 1, kIdentity, kQ14, {1, 2, 3}, {10, -20, 30}, {10, -20, 30}},
      {"a negative low halfword", 0x0001FFFFu, 1, kIdentity, kQ14, {1, 2, 3}, {10, -20, 30}, {10, -20, 30}},
      {"kind 0", 7, 0, kIdentity, kQ14, {1, 2, 3}, {10, -20, 30}, {10, -20, 30}},
      {"kind 5", 7, 5, kIdentity, kQ14, {1, 2, 3}, {10, -20, 30}, {10, -20, 30}},
      {"object", 7, 1, kIdentity, kQ14, {1, 2, 3}, {10, -20, 30}, {9, -22, 27}},
      {"part", 7, 2, kIdentity, kQ14, {1, 2, 3}, {10, -20, 30}, {9, -22, 27}},
      {"only the low halfword names the record",
       0xABCD0007u,
       2,
       kIdentity,
       kQ14,
       {1, 2, 3},
       {10, -20, 30},
       {9, -22, 27}},
      {"rows are the axes", 7, 1, kTurn, kQ14, {1, 2, 3}, {10, -20, 30}, {-22, -27, 9}},
      {"at the object's position", 7, 2, kTurn, kQ14, {5, 6, 7}, {5, 6, 7}, {0, 0, 0}},
      {"truncated toward zero", 7, 1, kIdentity, kQ15, {0, 0, 0}, {3, -3, 1}, {1, -1, 0}},
      {"a difference that wraps", 7, 1, kIdentity, kQ22, {-0x20, 0, 0}, {0x7FFFFFF0, 0, 0}, {-8388608, 0, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    const u32 q = rec(7);
    poke16(q + REC_KIND, u16(c.kind));
    poke32(kFrameScale, c.k);
    // The frame of the record's kind over different values in the other
    // one (a part's matrix ends in the first halfword of an object's position).
    const bool part = c.kind == 2;
    put3(q + (part ? OBJ_WORLD_POS : PART_POS), {999, 999, 999});
    put_matrix(q + (part ? OBJ_WORLD_MATRIX : PART_MATRIX), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    put3(q + (part ? PART_POS : OBJ_WORLD_POS), c.position);
    put_matrix(q + (part ? PART_MATRIX : OBJ_WORLD_MATRIX), c.m);
    put3(kPoint, c.point);
    fill(kOut, 16, 0xCC);
    g::r(g::A0, kPoint);
    g::r(g::A1, c.ref);
    g::r(g::A2, kOut);
    g::r(g::A3, 0x5555);
    ASSERT_TRUE(run(kPointInFrame)) << c.what;
    EXPECT_EQ(get3(kOut), c.want) << c.what;
    EXPECT_EQ(peek32(kOut + 12), 0xCCCCCCCCu) << c.what;
    EXPECT_EQ(get3(kPoint), c.point) << c.what;
    EXPECT_EQ(g::r(g::SP), kStackTop) << c.what;
    if (c.want != c.point || c.what == std::string("at the object's position")) {
      EXPECT_EQ(g::r(g::A3), q + (part ? PART_POS : OBJ_WORLD_POS)) << c.what;
    }
    TearDown();
  }
}

// The reference on both sides of the pool's end: the pool's last record is
// a frame as any other; past the pool or below it (-1 included) no record
// is named and the point is given back, although the records there are
// objects with a frame.
TEST_F(PointInFrameTest, AReferenceOutsideThePoolIsNoFrame) {
  for (s16 ref : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    poke32(kFrameScale, kQ14);
    for (s32 i : {399, 400, -1, -2}) {  // 0x7FFF lies past RAM
      poke16(rec(i) + REC_KIND, 1);
      put3(rec(i) + OBJ_WORLD_POS, {1, 2, 3});
      put_matrix(rec(i) + OBJ_WORLD_MATRIX, kTurn);
    }
    put3(kPoint, {10, -20, 30});
    g::r(g::A0, kPoint);
    g::r(g::A1, u32(s32(ref)));
    g::r(g::A2, kOut);
    ASSERT_TRUE(run(kPointInFrame)) << ref;
    EXPECT_EQ(get3(kOut), (ref == 399 ? vec3{-22, -27, 9} : vec3{10, -20, 30})) << ref;
    TearDown();
  }
}

TEST_F(PointInFrameTest, TheResultMayReplaceThePoint) {
  poke16(rec(3) + REC_KIND, 1);
  poke32(kFrameScale, kQ14);
  put3(rec(3) + OBJ_WORLD_POS, {1, 2, 3});
  put_matrix(rec(3) + OBJ_WORLD_MATRIX, kTurn);
  put3(kPoint, {10, -20, 30});
  g::r(g::A0, kPoint);
  g::r(g::A1, 3);
  g::r(g::A2, kPoint);
  ASSERT_TRUE(run(kPointInFrame));
  EXPECT_EQ(get3(kPoint), (vec3{-22, -27, 9}));
}

// On a frame with no zero, one or symmetric element and a scale that is no
// power of two, for an object and for a part (the other kind's fields a
// decoy): element j = ((d0 M[j][0] k + d1 M[j][1] k) + d2 M[j][2] k),
// truncated, d the point less the frame's position.
TEST_F(PointInFrameTest, TheAxesOfAFullFrame) {
  const float k = 3.0f / 65536;
  const std::array<s32, 3> d = fixture::kTrackOffset;
  for (s16 kind : {1, 2}) {
    SetUp();
    const u32 q = rec(7);
    poke16(q + REC_KIND, u16(kind));
    pokef(kFrameScale, k);
    const bool part = kind == 2;
    // The other kind's frame a decoy, written first: a part's matrix ends in
    // the first halfword of an object's position.
    fixture::put(q + (part ? OBJ_WORLD_MATRIX : PART_MATRIX), fixture::kFrameB);
    put3(q + (part ? OBJ_WORLD_POS : PART_POS), {fixture::kDecoyPos[0], fixture::kDecoyPos[1], fixture::kDecoyPos[2]});
    fixture::put(q + (part ? PART_MATRIX : OBJ_WORLD_MATRIX), fixture::kFrameA);
    put3(q + (part ? PART_POS : OBJ_WORLD_POS), {fixture::kFramePos[0], fixture::kFramePos[1], fixture::kFramePos[2]});
    const auto& P = fixture::kFramePos;
    put3(kPoint, {P[0] + d[0], P[1] + d[1], P[2] + d[2]});
    g::r(g::A0, kPoint);
    g::r(g::A1, 7);
    g::r(g::A2, kOut);
    ASSERT_TRUE(run(kPointInFrame));
    EXPECT_EQ(get3(kOut), fixture::along_rows(d, fixture::kFrameA, k)) << kind;
    TearDown();
  }
  SetUp();
}
