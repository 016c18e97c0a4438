// The object ray test: the fields of layouts 1 and 2 handed to the model ray
// test, other layouts refused, the hit point copied out, and the surface code
// in its base and indexed forms; the empty hit handler.
#include <gtest/gtest.h>

#include <utility>

#include "guest/model_ray_tests/model_ray_tests.h"
#include "guest/testing/routine_test.h"

using namespace model_ray_tests;

namespace {

constexpr u32 kOrigin = 0x80200000u, kDir = 0x80200010u, kHit = 0x80200020u, kTable = 0x80200040u;
const u32 kRec = object_pool::record(17);

class ObjectRayTest : public GuestRoutineTest {
 protected:
  u32 code = 0;            // what the model ray test answers
  std::vector<u32> stack;  // its stack words 1 and 2
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stack.clear();
    stub(kModelRayTest, [this](u32) {
      const u32 sp = g::r(g::SP);
      stack = {g::rd32(sp + 16), g::rd32(sp + 20)};
      const u32 res = g::rd32(sp + 20);
      for (u32 i = 0; i < 4; ++i) g::wr32(res + 4 * i, 0x1110u * (i + 1));
      g::r(g::V0, code);
    });
    fill(kHit, 16, 0xEE);
    poke16(kRec + 640, 0x8123);  // layout 1: a negative model number shows the sign extension
    poke32(kRec + 632, kTable);
    poke16(kRec + 100, 300);  // layout 2
    poke32(kRec + 84, kTable);
  }
  bool test(s16 kind) {
    poke16(kRec + 10, u16(kind));
    g::r(g::A0, kOrigin);
    g::r(g::A1, kDir);
    g::r(g::A2, kRec);
    g::r(g::A3, kHit);
    return run(kObjectRayTest);
  }
};

TEST_F(ObjectRayTest, EachLayoutHandsItsOwnFields) {
  code = 0;
  ASSERT_TRUE(test(1));
  ASSERT_EQ(count(kModelRayTest), 1);
  auto c = calls_of(kModelRayTest)[0];
  EXPECT_EQ(c.a[0], 0xFFFF8123u);
  EXPECT_EQ(c.a[1], kRec + 204);
  EXPECT_EQ(c.a[2], kRec + 584);
  EXPECT_EQ(c.a[3], kOrigin);
  EXPECT_EQ(stack[0], kDir);
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(peek32(kHit), 0xEEEEEEEEu);

  SetUp();
  ASSERT_TRUE(test(2));
  c = calls_of(kModelRayTest)[0];
  EXPECT_EQ(c.a[0], 300u);
  EXPECT_EQ(c.a[1], kRec + 128);
  EXPECT_EQ(c.a[2], kRec + 188);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  for (s16 kind : {0, 3, 5, -1}) {
    SetUp();
    g::r(g::V0, 0x5555);
    ASSERT_TRUE(test(kind));
    EXPECT_EQ(count(kModelRayTest), 0) << kind;
    EXPECT_EQ(g::r(g::V0), 0u) << kind;
    EXPECT_EQ(peek32(kHit), 0xEEEEEEEEu) << kind;
  }
}

TEST_F(ObjectRayTest, HitsBecomeSurfaceCodes) {
  struct code_case {
    s16 entry0;
    u32 hit;
    u32 v0;
  } cases[] = {
      {0x0040, 0x8000, 0x8040},            // base form, tag 0
      {0x0040, 0x8013, 0x8053},            // base plus tag
      {-5, 0x8002, 0xFFFFFFFDu | 0x8000},  // a negative base stays negative
      {-1, 0x8003, 0x8000 | 0x0303},       // indexed: low three bits of the tag
      {-1, 0x800B, 0x8000 | 0x0303},       // tags eight apart share a code
      {-1, 0x8007, 0x8000 | 0x0707},       // entry 8, the last one
      {-1, 0x8001, 0xFFFFF101u | 0x8000},  // a negative entry
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kTable, u16(c.entry0));
    for (u32 k = 0; k < 8; ++k) poke16(kTable + 2 + 2 * k, u16(0x0101 * k));
    poke16(kTable + 2 + 2 * 1, 0xF101);
    poke16(kTable + 18, 0x7777);  // entry 9: never read
    code = c.hit;
    ASSERT_TRUE(test(1));
    EXPECT_EQ(g::r(g::V0), c.v0) << std::hex << c.hit;
    EXPECT_EQ(peek32(kHit), 0x1110u);
    EXPECT_EQ(peek32(kHit + 4), 0x2220u);
    EXPECT_EQ(peek32(kHit + 8), 0x3330u);
    EXPECT_EQ(peek32(kHit + 12), 0xEEEEEEEEu);  // the distance is not passed on
  }
}

// Each layout reads the hit-code table its own record field names: layout 1
// the word at +632 (base 0x40 here), layout 2 the word at +84 (base 0x200);
// the hit 0x8003 gives tag 3.
TEST_F(ObjectRayTest, EachLayoutTakesItsOwnCodeTable) {
  constexpr u32 kTable2 = 0x80200080u;
  for (auto [kind, want] : {std::pair<s16, u32>{1, 0x8043u}, {2, 0x8203u}}) {
    SetUp();
    poke16(kTable, 0x0040);
    poke16(kTable2, 0x0200);
    poke32(kRec + 84, kTable2);
    code = 0x8003;
    ASSERT_TRUE(test(kind));
    EXPECT_EQ(g::r(g::V0), want) << kind;
    EXPECT_EQ(peek32(kHit + 8), 0x3330u) << kind;
    TearDown();
  }
}

TEST_F(ObjectRayTest, EmptyHitHandlerAnswersAMiss) {
  g::r(g::V0, 0x1234);
  g::r(g::A0, 0x8000);
  ASSERT_TRUE(run(kNoHitHandler));
  EXPECT_EQ(g::r(g::V0), 0u);
}

}  // namespace
