// The settings block: every field's check (fixed or default fallback, the
// bit fields, the unchecked halfwords), the load's read of block 2 and the
// send of the sound levels.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

constexpr u32 kCheck = 0x8000FEB4u, kLoad = 0x80010308u, kSend = 0x8001033Cu;

class SettingsBlockTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    for (u32 i = 0; i < 22; ++i) poke8(default_of(i), u8(0xA0 + i));  // out of every range: shows the source
    poke8(setting(22), 0x5A);                                         // canary after the block
  }
};

}  // namespace

TEST_F(SettingsBlockTest, CheckReplacesOutOfRangeFields) {
  struct Case {
    u32 byte;
    u8 before, after;
  } cases[] = {
      {0x00, 9, 9},       {0x00, 10, 0xA0},   {0x00, 0, 0},       {0x01, 10, 0xA1},   {0x01, 0xFF, 0xA1},
      {0x02, 3, 1},       {0x02, 0xFE, 0},    {0x03, 2, 0},       {0x04, 10, 0xA4},   {0x04, 9, 9},
      {0x05, 4, 4},       {0x05, 5, 0xA5},    {0x06, 0x81, 1},    {0x07, 1, 1},       {0x07, 5, 1},
      {0x07, 2, 1},       {0x08, 64, 64},     {0x08, 65, 0xA8},   {0x09, 65, 0xA9},   {0x0A, 200, 0xAA},
      {0x0B, 65, 0xAB},   {0x10, 6, 6},       {0x10, 7, 1},       {0x10, 200, 1},     {0x11, 0xEE, 0xEE},
      {0x0C, 0xFF, 0xFF}, {0x0D, 0xFF, 0xFF}, {0x0E, 0x99, 0x99}, {0x12, 0xFF, 0xFF}, {0x15, 0xFF, 0xFF},
  };
  for (const auto& c : cases) {
    SetUp();
    poke8(setting(c.byte), c.before);
    ASSERT_TRUE(run(kCheck));
    EXPECT_EQ(peek8(setting(c.byte)), c.after) << std::hex << c.byte << " " << int(c.before);
    EXPECT_EQ(peek8(setting(22)), 0x5A);
    TearDown();
  }
}

// Every checked field out of its range at once: the longest path, each
// field replaced as alone, the unchecked ones kept.
TEST_F(SettingsBlockTest, CheckReplacesEveryFieldOutOfRangeAtOnce) {
  const u8 before[22] = {10,   0xFF, 0xFE, 3,    200,  5, 0x81, 2,    65,   0xFF, 100,
                         0x41, 0x99, 0x98, 0x97, 0x96, 7, 0xEE, 0x95, 0x94, 0x93, 0x92};
  const u8 after[22] = {0xA0, 0xA1, 0,    1,    0xA4, 0xA5, 1,    1,    0xA8, 0xA9, 0xAA,
                        0xAB, 0x99, 0x98, 0x97, 0x96, 1,    0xEE, 0x95, 0x94, 0x93, 0x92};
  for (u32 i = 0; i < 22; ++i) poke8(setting(i), before[i]);
  ASSERT_TRUE(run(kCheck));
  for (u32 i = 0; i < 22; ++i) EXPECT_EQ(peek8(setting(i)), after[i]) << std::hex << i;
  EXPECT_EQ(peek8(setting(22)), 0x5A);
}

TEST_F(SettingsBlockTest, LoadReadsBlockTwoWithDefaultsThenChecks) {
  record(0x800907D4u, [this](u32) {
    poke8(setting(0x07), 9);  // what the block held: out of range
    g::r(g::V0, 1);
  });
  ASSERT_TRUE(run(kLoad));
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0], (call5_record{0x800907D4u, 2, kSettings, 22, kDefaults, recorded[0].a4}));
  EXPECT_EQ(peek8(setting(0x07)), 1u);  // checked after the read
  EXPECT_EQ(g::r(g::SP), kStackTop);

  SetUp();
  record(0x8009D900u);
  ASSERT_TRUE(run(kSend));
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].a0, 0x802CEE08u);
}
