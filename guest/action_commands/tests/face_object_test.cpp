// The face-object command: key not found, the 24-bit differences handed to
// the arctangent with their signs flipped, the horizontal distance, the
// split conversion into 16-bit angles and the cleared roll.
#include <gtest/gtest.h>

#include "guest/action_commands/action_commands.h"
#include "guest/testing/routine_test.h"

using namespace action_commands;

namespace {

constexpr u32 kCmd = 0x80200800u;
constexpr u32 kFace = 0x800C83B8u, kFind = 0x800B7398u, kPlace = 0x80033878u;

class FaceObjectTest : public GuestRoutineTest {
 protected:
  const u32 blk = block_of(1);
  std::vector<std::pair<u32, u32>> atan_args;
  std::vector<float> answers;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(blk + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(kCmd + 4, 0xC0FFEE01u);
    atan_args.clear();
    stub(prog::kArctan, [this](u32) {
      atan_args.push_back({g::f(12).bits, g::f(14).bits});
      g::f(0, g::fs::of_bits(f32_bits(answers[atan_args.size() - 1])));
    });
    // Yaw: x 4 / 1, split at 100; pitch: x 2 / 1, split at 100000.
    pokef(0x802C15C0u, 4.0f);
    pokef(0x802C15C4u, 1.0f);
    pokef(0x802C15C8u, 100.0f);
    pokef(0x802C15CCu, 2.0f);
    pokef(0x802C15D0u, 1.0f);
    pokef(0x802C15D4u, 100000.0f);
    poke16(blk + 0xE0, 0x1111);
    poke16(blk + 0xE2, 0x2222);
    poke16(blk + 0xE4, 0x3333);
  }
};

TEST_F(FaceObjectTest, KeyNotFoundOnlyMovesOn) {
  stub_ret(kFind, 0x0001FFFFu);  // low halfword negative
  g::r(g::A0, blk);
  ASSERT_TRUE(run(kFace));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kFind}));
  EXPECT_EQ(calls()[0].a[0], 0xC0FFEE01u);
  EXPECT_EQ(g::rd16(blk + 0xE0), 0x1111);
  EXPECT_EQ(g::rd16(blk + 0xE2), 0x2222);
  EXPECT_EQ(g::rd16(blk + 0xE4), 0x3333);
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 8);
  EXPECT_EQ(g::r(g::V0), kCmd + 8);
}

TEST_F(FaceObjectTest, FacesTheFoundObject) {
  stub_ret(kFind, 0x7777000Bu);  // index 11
  poke16(blk + 0x8A, 0xFFFE);
  poke32(blk + 0xA8, 0x00000000u);
  poke32(blk + 0xAC, 0x00000010u);
  poke32(blk + 0xB0, 0xFF000000u);
  stub(kPlace, [](u32) {
    g::wr32(g::r(g::A2), 0x00800000u);      // dx wraps to -2^23
    g::wr32(g::r(g::A2) + 4, 0x00000013u);  // dy = 3
    g::wr32(g::r(g::A2) + 8, 0x00000004u);  // dz = 0x01000004 -> 4
  });
  answers = {30.0f, 60000.0f};
  g::r(g::A0, blk);
  ASSERT_TRUE(run(kFace));
  ASSERT_EQ(called_addrs(), (std::vector<u32>{kFind, kPlace, prog::kArctan, prog::kArctan}));
  EXPECT_EQ(calls()[1].a[0], block_of(11));
  EXPECT_EQ(calls()[1].a[1], 0xFFFFFFFEu);
  EXPECT_EQ(calls()[1].a[2], kStackTop - 48 + 16);
  EXPECT_EQ(calls()[1].a[3], kStackTop - 48 + 28);
  EXPECT_EQ(atan_args[0], (std::pair<u32, u32>{f32_bits(8388608.0f), f32_bits(-4.0f)}));
  // r = sqrt(2^46 + 16), rounded in single precision.
  EXPECT_EQ(atan_args[1].first, f32_bits(8388608.0f));
  EXPECT_EQ(atan_args[1].second, f32_bits(-3.0f));
  EXPECT_EQ(g::rd16(blk + 0xE2), u16(120 - 100));  // 30 * 4 = 120 >= 100: split
  EXPECT_EQ(g::rd16(blk + 0xE0), u16(120000 - 100000));
  EXPECT_EQ(g::rd16(blk + 0xE4), 0);
  EXPECT_EQ(g::rd32(blk + in_block(OBJ_SCRIPT_PC)), kCmd + 8);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Three differences of their own sizes and signs: dx = 0x108 - 0x105 = 3,
// dy = 0x00FFFFFC - 3 wraps to -7, dz = 0x24 - 0x20 = 4. The yaw gets
// (-3, -4); the horizontal distance is sqrt(3 x 3 + 4 x 4) = 5, dy playing no
// part in it, and the pitch gets (5, 7).
TEST_F(FaceObjectTest, EachDifferenceKeepsItsAxisAndSign) {
  stub_ret(kFind, 0x00000002u);
  poke16(blk + 0x8A, 0x0005);
  poke32(blk + 0xA8, 0x00000105u);
  poke32(blk + 0xAC, 0x00000003u);
  poke32(blk + 0xB0, 0x00000020u);
  stub(kPlace, [](u32) {
    g::wr32(g::r(g::A2), 0x00000108u);
    g::wr32(g::r(g::A2) + 4, 0x00FFFFFCu);
    g::wr32(g::r(g::A2) + 8, 0x00000024u);
  });
  answers = {30.0f, 60000.0f};
  g::r(g::A0, blk);
  ASSERT_TRUE(run(kFace));
  ASSERT_EQ(atan_args.size(), 2u);
  EXPECT_EQ(atan_args[0], (std::pair<u32, u32>{f32_bits(-3.0f), f32_bits(-4.0f)}));
  EXPECT_EQ(atan_args[1], (std::pair<u32, u32>{f32_bits(5.0f), f32_bits(7.0f)}));
  EXPECT_EQ(g::rd16(blk + 0xE2), u16(120 - 100));
  EXPECT_EQ(g::rd16(blk + 0xE0), u16(120000 - 100000));
  EXPECT_EQ(g::rd16(blk + 0xE4), 0);
}

TEST_F(FaceObjectTest, BelowTheSplitKeepsTheLowBits) {
  stub_ret(kFind, 0);
  stub(kPlace, [](u32) {
    for (u32 i = 0; i < 12; i += 4) g::wr32(g::r(g::A2) + i, 0);
  });
  answers = {-20.0f, 32768.5f};
  g::r(g::A0, blk);
  ASSERT_TRUE(run(kFace));
  EXPECT_EQ(atan_args[0], (std::pair<u32, u32>{0x80000000u, 0x80000000u}));
  EXPECT_EQ(atan_args[1], (std::pair<u32, u32>{0u, 0x80000000u}));
  EXPECT_EQ(g::rd16(blk + 0xE2), u16(-80));
  EXPECT_EQ(g::rd16(blk + 0xE0), u16(65537));
}

// Divisors of their own (none 1): the yaw 30 x 4 / 1.25 = 96 stays below its
// split of 100; the pitch 60000 x 2 / 0.625 = 192000 passes its split of
// 100000 by 92000, whose low half is 26464.
TEST_F(FaceObjectTest, EachAngleDividesByItsOwnDivisor) {
  stub_ret(kFind, 0);
  stub(kPlace, [](u32) {
    for (u32 i = 0; i < 12; i += 4) g::wr32(g::r(g::A2) + i, 0);
  });
  pokef(0x802C15C4u, 1.25f);
  pokef(0x802C15D0u, 0.625f);
  answers = {30.0f, 60000.0f};
  g::r(g::A0, blk);
  ASSERT_TRUE(run(kFace));
  EXPECT_EQ(g::rd16(blk + 0xE2), 96);
  EXPECT_EQ(g::rd16(blk + 0xE0), 26464);
}

}  // namespace
