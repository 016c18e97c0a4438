// The table of routine starts: its shape (order, alignment, program ranges,
// last addresses) and the lookup that the registry makes in it.
#include <gtest/gtest.h>

#include "core/registry.h"

namespace {

// The two stretches of guest code, first and last instruction.
constexpr u32 kRamFirst = 0x80000000u, kRamLast = 0x80119B1Cu;
constexpr u32 kRomFirst = 0xBFC00000u, kRomLast = 0xBFC06F9Cu;

bool in_ram(u32 a) { return a >= kRamFirst && a <= kRamLast; }
bool in_rom(u32 a) { return a >= kRomFirst && a <= kRomLast; }

TEST(KnownRoutines, TableIsOrderedAlignedAndInsideTheProgram) {
  ASSERT_GT(kq_known_count, 0u);
  u32 ram = 0, rom = 0;
  for (u32 i = 0; i < kq_known_count; ++i) {
    const kq_known_routine& k = kq_known_routines[i];
    SCOPED_TRACE(testing::Message() << std::hex << "start 0x" << k.start);
    EXPECT_EQ(k.start % 4, 0u);
    EXPECT_TRUE(in_ram(k.start) || in_rom(k.start));
    ram += in_ram(k.start);
    rom += in_rom(k.start);
    if (i + 1 < kq_known_count) {
      EXPECT_LT(k.start, kq_known_routines[i + 1].start);
    }
    if (k.last == 0) continue;
    EXPECT_EQ(k.last % 4, 0u);
    EXPECT_GE(k.last, k.start);
    EXPECT_EQ(in_ram(k.last), in_ram(k.start));  // never runs from one stretch into the other
    EXPECT_EQ(in_rom(k.last), in_rom(k.start));
    if (i + 1 < kq_known_count) {
      EXPECT_LT(k.last, kq_known_routines[i + 1].start);
    }
  }
  // The program has 2,752 routines in RAM and 201 in the boot ROM; the table
  // may miss some, never hold more.
  EXPECT_LE(ram, 2752u);
  EXPECT_LE(rom, 201u);
}

TEST(KnownRoutines, LookupFindsStartsAndRejectsOtherAddresses) {
  EXPECT_TRUE(kq_is_known_start(0xBFC00000u));
  EXPECT_TRUE(kq_is_known_start(0x80000180u));
  EXPECT_TRUE(kq_is_known_start(kq_known_routines[kq_known_count - 1].start));

  // The address after a routine's last instruction that is not the next
  // routine's start lies between routines.
  u32 between = 0;
  for (u32 i = 0; i + 1 < kq_known_count && !between; ++i) {
    const kq_known_routine& k = kq_known_routines[i];
    if (k.last != 0 && k.last + 4 < kq_known_routines[i + 1].start) between = k.last + 4;
  }
  ASSERT_NE(between, 0u);
  EXPECT_FALSE(kq_is_known_start(between));

  // Interior addresses, and addresses before the first or after the last start.
  EXPECT_FALSE(kq_is_known_start(0xBFC00004u));
  EXPECT_FALSE(kq_is_known_start(0x80000184u));
  EXPECT_FALSE(kq_is_known_start(0u));
  EXPECT_FALSE(kq_is_known_start(0xFFFFFFFCu));
}

}  // namespace
