// The halfword and byte sums, the checksum page's set-up, and its step:
// cursor moves, digit edits that wrap within the digit, sums on request
// and the values shown.
#include <gtest/gtest.h>

#include <cstring>

#include "core/descriptor.h"
#include "guest/memory_tests/tests/self_test.h"

using namespace memory_tests;

namespace {

constexpr u32 kWordSumRoutine = 0x80116AC0u, kSetUp = 0x80116B20u, kStep = 0x80116B7Cu;
constexpr u32 kArea = 0xA8040000u;  // data ROM

class ChecksumsTest : public SelfTest {
 protected:
  void SetUp() override {
    SelfTest::SetUp();
    system_stubs();
  }
  void area(std::vector<u16> halfwords, u32 at = kArea) {
    for (size_t k = 0; k < halfwords.size(); ++k) {
      if ((at & 0x0FFFFFFFu) >= 0x08000000u)
        rom16(at + 2 * u32(k), halfwords[k]);
      else
        poke16(at + 2 * u32(k), halfwords[k]);
    }
  }
  u32 sum(u32 routine, u32 a0, u32 a1) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    EXPECT_TRUE(run(routine));
    return g::r(g::V0);
  }
  void state(u32 start, u32 length, s32 cursor, u16 word = 0, u16 byte = 0) {
    poke32(kAreaStart, start);
    poke32(kAreaLength, length);
    poke32(kDigitCursor, u32(cursor));
    poke16(kWordSum, word);
    poke16(kByteSum, byte);
  }
  void step(u32 keys_pressed) {
    poke32(kP1Pressed, keys_pressed);
    ASSERT_TRUE(run(kStep));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

}  // namespace

TEST_F(ChecksumsTest, HalfwordAndByteSums) {
  struct Case {
    std::vector<u16> data;
    u32 length;
    u32 word, byte;
  } cases[] = {
      {{0x1234, 0xFFFF}, 4, 0x1233, 0x0244},
      {{0x1234, 0xFFFF}, 5, 0x1233, 0x0244},  // the odd byte is not summed
      {{0x1234, 0xFFFF}, 1, 0, 0},
      {{0x1234, 0xFFFF}, 0, 0, 0},
      {{0x8001, 0x8001, 0x8001}, 6, 0x8003, 0x0183},
  };
  for (const auto& c : cases) {
    SetUp();
    area(c.data);
    rom16(kArea + 2 * u32(c.data.size()), 0x7777);  // beyond the area
    EXPECT_EQ(sum(kWordSumRoutine, kArea, c.length), c.word) << c.length;
    EXPECT_EQ(sum(kByteSumRoutine, kArea, c.length), c.byte) << c.length;
    TearDown();
  }
  // 0x101 halfwords of 0xFFFF in RAM: sums beyond 16 bits keep their low half.
  SetUp();
  fill(0x80500000u, 0x202, 0xFF);
  EXPECT_EQ(sum(kWordSumRoutine, 0x80500000u, 0x202), 0xFEFFu);  // 0x100FEFF
  EXPECT_EQ(sum(kByteSumRoutine, 0x80500000u, 0x202), 0xFFFEu);  // 0x1FFFE
}

TEST_F(ChecksumsTest, SumsCostFiveAndNineAHalfword) {
  for (u32 n : {0u, 3u}) {
    SetUp();
    g::r(g::A0, kArea);
    g::r(g::A1, 2 * n);
    EXPECT_EQ(cost_of(kWordSumRoutine), s32(5 + 5 * n + 2));
    g::r(g::A0, kArea);
    g::r(g::A1, 2 * n);
    EXPECT_EQ(cost_of(kByteSumRoutine), s32(5 + 9 * n + 2));
    TearDown();
  }
}

TEST_F(ChecksumsTest, TheSetUpGivesTheStartValuesAndPrintsTheLabels) {
  state(1, 2, 3, 4, 5);
  ASSERT_TRUE(run(kSetUp));
  EXPECT_EQ(peek32(kAreaStart), 0xA8040000u);
  EXPECT_EQ(peek32(kAreaLength), 0x300u);
  EXPECT_EQ(peek32(kDigitCursor), 8u);
  EXPECT_EQ(peek16(kWordSum), 0);
  EXPECT_EQ(peek16(kByteSum), 0);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0].addr, kPrintRecords);
  EXPECT_EQ(calls()[0].a[0], 5u);
  EXPECT_EQ(calls()[0].a[1], kChecksumLabels);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(ChecksumsTest, AStepWithoutKeysShowsTheValues) {
  state(0xA8040000u, 0x300, 8);
  step(0);
  EXPECT_EQ(log, (std::vector<std::string>{"hex 6,7 0000 A8040000", "hex 26,7 0000 00000300", "hex 13,7 2000 0",
                                           "hex 18,11 0000 0000", "hex 18,12 0000 0000"}));
}

TEST_F(ChecksumsTest, KeysMoveTheCursorAndEditTheSelectedDigit) {
  struct Case {
    const char* what;
    u32 start, length;
    s32 cursor;
    u32 keys;
    u32 new_start, new_length;
    s32 new_cursor;
    std::string digit;  // the selected digit's print
  } cases[] = {
      {"start digit 0 up", 0xA8040000u, 0x300, 8, 0x80, 0xA8040002u, 0x300, 8, "hex 13,7 2000 2"},
      {"start digit 0 up wraps", 0xA804000Eu, 0x300, 8, 0x80, 0xA8040000u, 0x300, 8, "hex 13,7 2000 0"},
      {"length digit 0 down wraps", 0xA8040000u, 0x300, 0, 0x40, 0xA8040000u, 0x30E, 0, "hex 33,7 2000 E"},
      {"length digit 2 up", 0xA8040000u, 0x300, 2, 0x80, 0xA8040000u, 0x400, 2, "hex 31,7 2000 4"},
      {"length digit 2 down", 0xA8040000u, 0x300, 2, 0x40, 0xA8040000u, 0x200, 2, "hex 31,7 2000 2"},
      {"length digit 7 up", 0xA8040000u, 0xF0000300u, 7, 0x80, 0xA8040000u, 0x00000300u, 7, "hex 26,7 2000 0"},
      {"start digit 6 down", 0xA8040000u, 0x300, 14, 0x40, 0xA7040000u, 0x300, 14, "hex 7,7 2000 7"},
      {"start digit 3 up, no carry", 0xA804F000u, 0x300, 11, 0x80, 0xA8040000u, 0x300, 11, "hex 10,7 2000 0"},
      {"left from 14 wraps to 0", 0xA8040000u, 0x300, 14, 0x20, 0xA8040000u, 0x300, 0, "hex 33,7 2000 0"},
      {"right from 0 wraps to 14", 0xA8040000u, 0x300, 0, 0x10, 0xA8040000u, 0x300, 14, "hex 7,7 2000 8"},
      {"left from 13 reaches 14", 0xA8040000u, 0x300, 13, 0x20, 0xA8040000u, 0x300, 14, "hex 7,7 2000 8"},
      {"right from 1 reaches 0", 0xA8040000u, 0x300, 1, 0x10, 0xA8040000u, 0x300, 0, "hex 33,7 2000 0"},
      {"left, then up on the new digit", 0xA8040000u, 0x300, 7, 0x20 | 0x80, 0xA8040002u, 0x300, 8, "hex 13,7 2000 2"},
      {"left and right cancel", 0xA8040000u, 0x300, 5, 0x30, 0xA8040000u, 0x300, 5, "hex 28,7 2000 0"},
      {"up and down cancel", 0xA8040000u, 0x4321, 3, 0xC0, 0xA8040000u, 0x4321, 3, "hex 30,7 2000 4"},
  };
  for (const auto& c : cases) {
    SetUp();
    state(c.start, c.length, c.cursor, 0x1111, 0x2222);
    step(c.keys);
    EXPECT_EQ(peek32(kAreaStart), c.new_start) << c.what;
    EXPECT_EQ(peek32(kAreaLength), c.new_length) << c.what;
    EXPECT_EQ(s32(peek32(kDigitCursor)), c.new_cursor) << c.what;
    EXPECT_EQ(peek16(kWordSum), 0x1111) << c.what;
    ASSERT_EQ(log.size(), 5u) << c.what;
    EXPECT_EQ(log[2], c.digit) << c.what;
    TearDown();
  }
}

TEST_F(ChecksumsTest, SumKeysComputeBothSumsUnlessTheLengthIsZero) {
  struct Case {
    u32 keys, length;
    u16 word, byte;
  } cases[] = {{0x08, 4, 0x1233, 0x0244}, {0x100, 4, 0x1233, 0x0244}, {0x800, 4, 0x1233, 0x0244},
               {0x04, 4, 0x1111, 0x2222}, {0x08, 0, 0x1111, 0x2222},  {0x08, 1, 0x0000, 0x0000}};
  for (const auto& c : cases) {
    SetUp();
    area({0x1234, 0xFFFF});
    state(kArea, c.length, 8, 0x1111, 0x2222);
    step(c.keys);
    EXPECT_EQ(peek16(kWordSum), c.word) << c.keys << " " << c.length;
    EXPECT_EQ(peek16(kByteSum), c.byte) << c.keys << " " << c.length;
    EXPECT_EQ(log[3], "hex 18,11 0000 " + hex(c.word, 4));
    EXPECT_EQ(log[4], "hex 18,12 0000 " + hex(c.byte, 4));
    TearDown();
  }
  // A halfword more costs both loops' passes.
  auto cost = [this](u32 length) {
    SetUp();
    state(kArea, length, 8);
    poke32(kP1Pressed, 0x08);
    const s32 used = cost_of(kStep);
    TearDown();
    return used;
  };
  EXPECT_EQ(cost(0x302) - cost(0x300), 5 + 9);
}

// Areas that run past the end of a memory: the halfwords after it come from
// where the address map puts them (the data ROM's next mirror, the RAM after
// the boot ROM's end, nothing after bank B's last mirror), not from the host
// bytes that follow.
TEST_F(ChecksumsTest, SumsReadEachHalfwordWhereTheMapPutsItAcrossTheEndOfAMemory) {
  struct Case {
    const char* what;
    u32 start, length;
    u16 word, byte;
    u32 low;  // a2 of the byte sum: the low byte of the last halfword
  } cases[] = {
      // 0x1357 + 0x2468 + 0x0102 + 0x0A0B; 13+57+24+68+01+02+0A+0B
      {"bank A's end, two halfwords each side", 0xA8FFFFFCu, 8, 0x42CC, 0x010E, 0x0B},
      // 0x9A8B + 0x1357 + 0x2468 + 0x0102; 9A+8B+13+57+24+68+01+02
      {"bank A's end, one halfword after", 0xA8FFFFFAu, 8, 0xD34C, 0x021E, 0x02},
      // 0x2468 + 0x0102 + 0x0A0B + 0x3C3D; 24+68+01+02+0A+0B+3C+3D
      {"bank A's end, one halfword before", 0xA8FFFFFEu, 8, 0x6BB2, 0x011D, 0x3D},
      // 0x4142 + 0x4344 + 0x7001 + 0x0880; 41+42+43+44+70+01+08+80
      {"bank B's end to its mirror", 0xAAFFFFFCu, 8, 0xFD07, 0x0203, 0x80},
      // 0x4142 + 0x4344 + 0 + 0; 41+42+43+44
      {"bank B's last mirror to nothing", 0xABFFFFFCu, 8, 0x8486, 0x010A, 0x00},
      // 0x1112 + 0x1314 + 0 + 0 (the geometry chip's window reads 0); 11+12+13+14
      {"main RAM's end to the geometry chip's window", 0x80FFFFFCu, 8, 0x2426, 0x004A, 0x00},
      // 0x5152 + 0x5354 + 0x6162 + 0x6364; 51+52+53+54+61+62+63+64
      {"boot ROM's end to main RAM", 0xBFFFFFFCu, 8, 0x696C, 0x02D4, 0x64},
  };
  for (const auto& c : cases) {
    SetUp();
    rom16(0xA8FFFFFAu, 0x9A8B);
    rom16(0xA8FFFFFCu, 0x1357);
    rom16(0xA8FFFFFEu, 0x2468);
    area({0x0102, 0x0A0B, 0x3C3D}, 0xA8000000u);
    area({0x7001, 0x0880}, 0xAA000000u);
    rom16(0xAAFFFFFCu, 0x4142);
    rom16(0xAAFFFFFEu, 0x4344);
    u8* boot_end = vdl_boot + vdl_game.boot_rom_size;
    const u8 boot[4] = {0x51, 0x52, 0x53, 0x54};
    std::memcpy(boot_end - 4, boot, 4);
    poke16(0x80000000u, 0x6162);
    poke16(0x80000002u, 0x6364);
    poke16(0x80FFFFFCu, 0x1112);
    poke16(0x80FFFFFEu, 0x1314);
    EXPECT_EQ(sum(kWordSumRoutine, c.start, c.length), c.word) << c.what;
    EXPECT_EQ(sum(kByteSumRoutine, c.start, c.length), c.byte) << c.what;
    EXPECT_EQ(g::r(g::A2), c.low) << c.what;
    EXPECT_EQ(g::r(g::A0), c.start + c.length) << c.what;
    std::memset(boot_end - 4, 0, 4);
    TearDown();
  }
}

namespace {

struct tick_seen {
  int ticks;
  u32 pc;
  s32 budget;
};
tick_seen g_tick;

}  // namespace

// The passes that fit in what is left of the slice read the area before the
// tick, the others after it. The call and the routine's first instructions
// take 7 of the budget; a loop pass that leaves 0 ends the slice, one that
// leaves 1 does not: 20 at the loop hold four halfword passes, 21 five;
// 18 two byte-sum passes, 19 three.
TEST_F(ChecksumsTest, ATickInsideTheSumComesAfterThePassesThatTheSliceHolds) {
  struct Case {
    u32 routine;
    s32 at_loop;  // budget when the loop starts
    u16 sum;      // before the tick 0x0101 a halfword, after it 0x0203
    u32 pc;
    s32 budget;  // at the tick
  } cases[] = {
      {kWordSumRoutine, 20, 4 * 0x0101 + 8 * 0x0203, 0x80116ACCu, 0},
      {kWordSumRoutine, 21, 5 * 0x0101 + 7 * 0x0203, 0x80116ACCu, -4},
      {kByteSumRoutine, 18, 2 * (0x01 + 0x01) + 10 * (0x02 + 0x03), 0x80116AFCu, 0},
      {kByteSumRoutine, 19, 3 * (0x01 + 0x01) + 9 * (0x02 + 0x03), 0x80116AFCu, -8},
  };
  for (const auto& c : cases) {
    SetUp();
    area(std::vector<u16>(12, 0x0101));
    g_tick = {};
    vdl_present_hook = [] {  // the first tick changes every halfword of the area
      if (g_tick.ticks++ == 0) {
        g_tick.pc = kq_pc;
        g_tick.budget = kq_budget;
        for (u32 k = 0; k < 12; ++k) rom16(kArea + 2 * k, 0x0203);
      }
    };
    kq_runtime_reset(c.at_loop + 7);
    EXPECT_EQ(sum(c.routine, kArea, 24), c.sum) << c.at_loop;
    EXPECT_EQ(g_tick.ticks, 1) << c.at_loop;
    EXPECT_EQ(g_tick.pc, c.pc) << c.at_loop;
    EXPECT_EQ(g_tick.budget, c.budget) << c.at_loop;
    TearDown();
  }
}
