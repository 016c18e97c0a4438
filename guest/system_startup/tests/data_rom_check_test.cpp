// The data-ROM check screen: the chunks it sums, two or three passes, the
// pass and fail pages with their sums, the progress marker and the wait.
#include <gtest/gtest.h>

#include <cstring>

#include "guest/system_startup/tests/system_test.h"

using namespace system_startup;

namespace {

constexpr u32 kTitle = 0x801DE048u, kFirstLabel = 0x801DE068u, kSecondLabel = 0x801DE070u;
constexpr u32 kThirdLabel = 0x801DE078u, kFail = 0x801DE080u, kPass = 0x801DE084u, kPrompt = 0x801DE088u;

class DataRomCheckTest : public SystemTest {
 protected:
  void SetUp() override {
    SystemTest::SetUp();
    // A bank of varied halfwords, so that the sums exceed 16 bits.
    u32 x = 0x1234567u;
    for (u32 i = 0; i < 0x01000000u; i += 2) {
      x = x * 1103515245u + 12345u;
      be16_store(rom(kDataRomBank0 + i), u16(x >> 16));
    }
    // The chunk sum as its description gives it, over the ROM's bytes; the
    // n-th call (from 1) may change the ROM first.
    chunks.clear();
    record(kHalfwordSum, [this](u32) {
      const u32 addr = g::r(g::A0), bytes = g::r(g::A1);
      chunks.push_back({addr, bytes});
      if (change_at == chunks.size()) change();
      u32 sum = 0;
      for (u32 k = 0; k + 1 < bytes; k += 2) sum += be16_load(rom(addr + k));
      g::r(g::V0, sum & 0xFFFFu);
    });
    for (u32 r : {kPrintString, kPrintHex4, kPrintHexN, kMsgShow, kMsgPlace, kMsgSelect, kPieceLine, kMsgMove, kMsgHide,
                  kClearText})
      record(r);
    press_at(3);
    change_at = 0;
  }
  struct chunk {
    u32 addr, bytes;
  };
  std::vector<chunk> chunks;
  size_t change_at = 0;
  std::function<void()> change;

  // ROM change between reads: from the given call of the chunk sum on,
  // the halfword at `offset` reads `value`.
  void unstable(size_t nth, u32 offset, u16 value) {
    change_at = nth;
    change = [offset, value] { be16_store(rom(kDataRomBank0 + offset), value); };
  }
  u16 rom_word(u32 offset) { return be16_load(rom(kDataRomBank0 + offset)); }
  // The ROM's 16-bit sum over the bytes that the check covers.
  u32 covered_sum() {
    u32 s = 0;
    for (u32 k = 0; k < 10; ++k)
      for (u32 i = 0; i + 1 < 0x199999u; i += 2) s += be16_load(rom(kDataRomBank0 + k * 0x199998u + i));
    return s;
  }
  std::vector<sys_call> calls_to(u32 addr) const {
    std::vector<sys_call> v;
    for (const auto& c : recorded)
      if (c.addr == addr) v.push_back(c);
    return v;
  }
};

TEST_F(DataRomCheckTest, AStableRomPassesAfterThreeReadsOfTenChunks) {
  // A difference in the last 16 bytes, which no chunk covers, is not seen.
  unstable(11, 0xFFFFF8u, u16(rom_word(0xFFFFF8u) ^ 0x8001u));
  const u32 sum = covered_sum();
  ASSERT_GT(sum, 0xFFFFu);  // the first sum is compared by its low half
  ASSERT_TRUE(run(kDataRomCheck));

  ASSERT_EQ(chunks.size(), 30u);
  for (u32 i = 0; i < 30; ++i) {
    EXPECT_EQ(chunks[i].addr, 0xA8000000u + (i % 10) * 0x199998u) << i;
    EXPECT_EQ(chunks[i].bytes, 0x199999u);
  }
  EXPECT_EQ(chunks.back().addr + chunks.back().bytes / 2 * 2, 0xA8FFFFF0u);

  EXPECT_EQ(strings(), (std::vector<sys_print>{{5, 10, 0, kTitle}, {33, 10, 0x4000, kPass}}));
  EXPECT_EQ(calls_to(kPrintHexN), (std::vector<sys_call>{{kPrintHexN, 26, 10, 0, 0, 1}}));
  EXPECT_TRUE(prints_of(kPrintHex4).empty());
  // Message line: shown, placed and started before the first sum; one
  // column on per chunk; hidden at the end, then the page cleared.
  const std::vector<u32> order = recorded_addrs();
  ASSERT_GE(order.size(), 8u);
  EXPECT_EQ(std::vector<u32>(order.begin() + 2, order.begin() + 7),
            (std::vector<u32>{kMsgShow, kMsgPlace, kMsgSelect, kPieceLine, kHalfwordSum}));
  EXPECT_EQ(prints_of(kMsgPlace), (std::vector<sys_print>{{5, 27, 0x8000, 0}}));
  EXPECT_EQ(prints_of(kMsgSelect), (std::vector<sys_print>{{0, 0, 0, 0}}));
  EXPECT_EQ(prints_of(kPieceLine), (std::vector<sys_print>{{5, 27, 30, 0}}));
  const auto moves = calls_to(kMsgMove);
  ASSERT_EQ(moves.size(), 30u);
  for (const auto& m : moves) {
    EXPECT_EQ(m.a0, 1u);
    EXPECT_EQ(m.a1, 0u);
  }
  EXPECT_EQ(order[order.size() - 2], kMsgHide);
  EXPECT_EQ(order.back(), kClearText);
  EXPECT_EQ(count(kReadInputs), 0);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(DataRomCheckTest, AMismatchShowsTheSumsAndWaitsForAPress) {
  struct Case {
    size_t changed_at;  // chunk-sum call (from 1) from which chunk 0 reads differently
    bool third_pass;
  } cases[] = {{11, false}, {20, true}, {21, true}};
  for (const auto& c : cases) {
    SetUp();
    const u16 old = rom_word(0x00ABCDEu);
    const u32 stable = covered_sum();
    const u16 changed = u16(old + 0x0101u);
    unstable(c.changed_at, 0x00ABCDEu, changed);
    ASSERT_TRUE(run(kDataRomCheck));

    const u32 lo = stable & 0xFFFFu, moved = (lo + 0x0101u) & 0xFFFFu;
    EXPECT_EQ(chunks.size(), c.third_pass ? 30u : 20u) << c.changed_at;
    EXPECT_EQ(calls_to(kMsgMove).size(), chunks.size());
    std::vector<sys_print> want_strings = {{5, 10, 0, kTitle}, {9, 11, 0, kFirstLabel}, {18, 11, 0, kSecondLabel}};
    std::vector<sys_print> want_hex = {{13, 11, 0, lo}};
    if (c.third_pass) {
      want_strings.push_back({27, 11, 0, kThirdLabel});
      want_hex.push_back({22, 11, 0x4000, lo});
      want_hex.push_back({31, 11, 0x2000, moved});
    } else {
      want_hex.push_back({22, 11, 0x2000, moved});
    }
    want_strings.push_back({33, 10, 0x2000, kFail});
    want_strings.push_back({11, 29, 0, kPrompt});
    EXPECT_EQ(strings(), want_strings) << c.changed_at;
    std::vector<sys_print> hex = prints_of(kPrintHex4);
    for (auto& h : hex) h.text &= 0xFFFFu;  // four digits of the low half
    EXPECT_EQ(hex, want_hex) << c.changed_at;
    // Run sequence selected before the fail string; the line stays shown
    // while the screen waits for a press (the third read brings it).
    EXPECT_EQ(calls_to(kMsgSelect).back().a0, 1u);
    EXPECT_EQ(count(kMsgHide), 0);
    EXPECT_EQ(count(kReadInputs), 3);
    EXPECT_EQ(recorded_addrs().back(), kClearText);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
