// Random points over a shape and the sixteen-record scatter: the shape's
// entry by id, the weights from random bytes (low 8 bits) over the divisor,
// truncation toward zero, the kind chosen by bit 0x40, the angles from
// random bytes, and the stop at a full pool.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "guest/spawning_steps/spawning_steps.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/stale_records.h"

using namespace spawning_steps;

namespace {

using vec = std::array<s32, 3>;
constexpr u32 kItems = 0x80220000u;
constexpr u32 kEntry = kShapeTable + 12u * (0x7B6u - 128u);
constexpr u32 kOut = 0x80221000u;

class ScatterPointsTest : public GuestRoutineTest {
 protected:
  std::map<u32, vec> packed;  // what the unpacker gives per source address
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kEntry, kItems);
    pokef(kWeightDivisor, 4.0f);
    const u32 item1 = kItems + 28;
    packed = {{item1 + 1, {100, -200, 300}}, {item1 + 10, {10, 22, -30}}, {item1 + 19, {1, 2, 3}}};
    stub(kUnpackVector, [this](u32) {
      const auto it = packed.find(g::r(g::A0));
      const vec v = it == packed.end() ? vec{-1, -1, -1} : it->second;
      for (u32 c = 0; c < 3; ++c) g::wr32(g::r(g::A1) + 4 * c, u32(v[c]));
    });
    fill(kOut, 64, 0xEE);
  }
  vec out(u32 i) {
    return {s32(peek32(kOut + 12 * i)), s32(peek32(kOut + 12 * i + 4)), s32(peek32(kOut + 12 * i + 8))};
  }
  bool points(u32 id, u32 item, s32 n) {
    g::r(g::A0, id);
    g::r(g::A1, item);
    g::r(g::A2, u32(n));
    g::r(g::A3, kOut);
    return run(0x800F4D70u);
  }
};

TEST_F(ScatterPointsTest, EachPointIsTheCornerPlusTheWeightedSides) {
  // Weights r / 4: (2, 0x104) gives (0.5, 1.0), (0, 0) the corner itself,
  // (1, 0) a quarter of E1, whose y of 5.5 truncates toward zero.
  stub_seq(kRandomByte, {2, 0x104, 0, 0, 1, 0});
  g::r(g::S0, 0x50), g::r(g::S3, 0x53);
  g::f(20, fs::of_bits(0x12345678u)), g::f(22, fs::of_bits(0x9ABCDEF0u));
  ASSERT_TRUE(points(0x7B6, 1, 3));
  EXPECT_EQ(g::r(g::V0), 1u);
  EXPECT_EQ(out(0), (vec{106, -187, 288}));
  EXPECT_EQ(out(1), (vec{100, -200, 300}));
  EXPECT_EQ(out(2), (vec{102, -194, 292}));
  EXPECT_EQ(peek32(kOut + 36), 0xEEEEEEEEu);
  EXPECT_EQ(count(kRandomByte), 6);
  const auto u = calls_of(kUnpackVector);
  ASSERT_EQ(u.size(), 3u);
  const u32 sp = kStackTop - 104;
  EXPECT_EQ(u[0].a[0], kItems + 29);
  EXPECT_EQ(u[0].a[1], sp + 16);
  EXPECT_EQ(u[1].a[0], kItems + 38);
  EXPECT_EQ(u[1].a[1], sp + 32);
  EXPECT_EQ(u[2].a[0], kItems + 47);
  EXPECT_EQ(u[2].a[1], sp + 48);
  EXPECT_EQ(g::r(g::S0), 0x50u);
  EXPECT_EQ(g::r(g::S3), 0x53u);
  EXPECT_EQ(g::f(20).bits, 0x12345678u);
  EXPECT_EQ(g::f(22).bits, 0x9ABCDEF0u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Draws with bits above the low byte and bit 7 set, unlike each other:
// u = 0x81 / 4 = 32.25, v = 0xFE / 4 = 63.5; x = 100 + 322.5 + 63.5 = 486,
// y = -200 + 709.5 + 127 = 636.5 -> 636, z = 300 - 967.5 + 190.5 = -477.
TEST_F(ScatterPointsTest, WeightsTakeTheLowByteOfEachDrawInOrder) {
  stub_seq(kRandomByte, {0x381, 0x2FE});
  ASSERT_TRUE(points(0x7B6, 1, 1));
  EXPECT_EQ(out(0), (vec{486, 636, -477}));
  EXPECT_EQ(peek32(kOut + 12), 0xEEEEEEEEu);
}

TEST_F(ScatterPointsTest, NoShapeOrNoCount) {
  struct row {
    u32 id;
    s32 n;
    u32 v0;
    int unpacks;
  };
  const row rows[] = {
      {0x7B5, 3, 0, 0},  // its entry holds no item array
      {0x7B6, 0, 1, 3},
      {0x7B6, -1, 1, 3},
  };
  for (const auto& c : rows) {
    SetUp();
    stub_ret(kRandomByte, 7);
    ASSERT_TRUE(points(c.id, 1, c.n));
    EXPECT_EQ(g::r(g::V0), c.v0) << c.id << " " << c.n;
    EXPECT_EQ(count(kUnpackVector), c.unpacks);
    EXPECT_EQ(count(kRandomByte), 0);
    EXPECT_EQ(peek32(kOut), 0xEEEEEEEEu);
    TearDown();
  }
}

// ---- the scatter ------------------------------------------------------------------------------

class ScatterTest : public GuestRoutineTest {
 protected:
  std::vector<u32> batches;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kKindTable + 8 * 28, 0xDA7A0028u), poke32(kKindTable + 8 * 28 + 4, 0x800A0028u);
    poke32(kKindTable + 8 * 32, 0xDA7A0032u), poke32(kKindTable + 8 * 32 + 4, 0x800A0032u);
    stub(kScatterPoints, [this](u32) {
      const u32 b = g::r(g::A1);
      batches.push_back(b);
      for (u32 j = 0; j < 8; ++j)
        for (u32 c = 0; c < 3; ++c) g::wr32(g::r(g::A3) + 12 * j + 4 * c, 1000 * b + 10 * j + c);
      g::r(g::V0, 1);
    });
    stub(kAngleMatrix);
    for (s32 i = 10; i < 30; ++i) fill(record(i), 696, 0xEE);
  }
  bool go() { return run(0x800F4F1Cu); }
};

TEST_F(ScatterTest, FiveFreeRecordsTakeTheFirstFivePoints) {
  stub_seq(object_pool::kAlloc, {10, 11, 12, 13, 14, 0xFFFFFFFFu});
  // Per record: the kind byte, then the three angle bytes.
  stub_seq(kRandomByte,
           {0x40, 1, 0x80, 0xFF, 0x3F, 0, 0x7F, 0x100, 0xC0, 2, 3, 4, 0x80, 5, 6, 7, 0xBF, 8, 9, 10, 0x40});
  // The five records with the last objects' leftovers in every field but
  // the links, each its own pattern.
  fixture::record_set want;
  for (s32 j = 0; j < 5; ++j) want.stale(10 + j, u8(0x3B + 0x29 * j));
  ASSERT_TRUE(go());
  EXPECT_EQ(batches, (std::vector<u32>{0}));
  EXPECT_EQ(count(kRandomByte), 21);  // the sixth record's kind byte is drawn before the pool fails
  const u32 data[5] = {0xDA7A0028u, 0xDA7A0032u, 0xDA7A0028u, 0xDA7A0032u, 0xDA7A0032u};
  for (u32 j = 0; j < 5; ++j) {
    SCOPED_TRACE(j);
    // Every field the scatter stores, zeros included; the rest keeps its
    // leftover, the matrix at +76 too (the stubbed angle matrix builds it).
    fixture::record_image& w = want.at(s32(10 + j));
    w.w16(12, 10 + j).w16(8, 0x4000).w16(10, 5);
    for (u32 o = 14; o <= 20; o += 2) w.w16(o, 0);
    w.w16(24, 0xFFFF).w16(26, 0).w32(28, data[j]).w32(0, data[j] - 0xDA7A0000u + 0x800A0000u);
    for (u32 c = 0; c < 3; ++c) w.w32(48 + 4 * c, 10 * j + c);
    w.check();
  }
  EXPECT_EQ(peek32(record(15)), 0xEEEEEEEEu);
  const auto m = calls_of(kAngleMatrix);
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].a[0], 0x100u);
  EXPECT_EQ(m[0].a[1], 0xFFFF8000u);  // byte 0x80: the angle -0x8000
  EXPECT_EQ(m[0].a[2], 0xFFFFFF00u);
  EXPECT_EQ(m[0].a[3], record(10) + 76);
  EXPECT_EQ(m[1].a[0], 0u);
  EXPECT_EQ(m[1].a[1], 0x7F00u);
  EXPECT_EQ(m[1].a[2], 0u);  // only the byte's low 8 bits turn
  EXPECT_EQ(m[4].a[3], record(14) + 76);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ScatterTest, ARoomyPoolTakesBothBatches) {
  std::vector<u32> idx;
  for (u32 i = 0; i < 16; ++i) idx.push_back(10 + i);
  stub_seq(object_pool::kAlloc, idx);
  stub_ret(kRandomByte, 0);
  ASSERT_TRUE(go());
  EXPECT_EQ(batches, (std::vector<u32>{0, 1}));
  EXPECT_EQ(count(kAngleMatrix), 16);
  EXPECT_EQ(peek32(record(25) + 48), 1070u);  // batch 1, point 7
  EXPECT_EQ(peek32(record(25) + 28), 0xDA7A0032u);
}

TEST_F(ScatterTest, AShapeWithoutItemsMakesNothing) {
  stub_ret(kScatterPoints, 0);
  stub_ret(object_pool::kAlloc, 10);
  stub_ret(kRandomByte, 0);
  ASSERT_TRUE(go());
  EXPECT_EQ(count(kScatterPoints), 1);
  EXPECT_EQ(count(object_pool::kAlloc), 0);
  EXPECT_EQ(count(kRandomByte), 0);
}

// The pool's last record (399) is filled; an index one past it (400) counts
// as a full pool: the scatter stops there and writes nothing past the pool.
TEST_F(ScatterTest, ThePoolsLastRecordIsFilledAndOnePastItStops) {
  pool_bounds::fill_past_pool();
  fill(record(399), 696, 0xEE);
  stub_seq(object_pool::kAlloc, {399, 400, 11});
  stub_ret(kRandomByte, 0);
  ASSERT_TRUE(go());
  EXPECT_EQ(count(object_pool::kAlloc), 2);
  EXPECT_EQ(count(kAngleMatrix), 1);
  EXPECT_EQ(peek16(record(399) + 12), 399u);
  EXPECT_EQ(peek32(record(399) + 28), 0xDA7A0032u);
  EXPECT_EQ(peek32(record(399) + 48), 0u);
  EXPECT_EQ(peek32(record(400)), 0x01010101u);
  EXPECT_EQ(peek32(record(400) + 8), 0x01010101u);
  EXPECT_EQ(peek32(record(400) + 48), 0x01010101u);
}

}  // namespace
