// What the continue prompt's tests share: a log of the calls into other
// parts of the program with a0-a3 and the stack arguments, the picture data
// of the game program written with values that tell entries apart, and the
// flow-state block filled with distinct values.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <vector>

#include "guest/continue_flow/continue_flow.h"
#include "guest/testing/routine_test.h"

// One call: routine, a0-a3 and the fifth stack word.
struct flow_call {
  u32 addr, a0, a1, a2, a3, a4;
  bool operator==(const flow_call& o) const {
    return addr == o.addr && a0 == o.a0 && a1 == o.a1 && a2 == o.a2 && a3 == o.a3 && a4 == o.a4;
  }
};
inline std::ostream& operator<<(std::ostream& os, const flow_call& c) {
  return os << std::hex << "{" << c.addr << ": " << c.a0 << ", " << c.a1 << ", " << c.a2 << ", " << c.a3 << ", " << c.a4
            << "}" << std::dec;
}

class FlowTest : public GuestRoutineTest {
 protected:
  std::vector<flow_call> log;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    log.clear();
    // Slide table: a distinct column per entry, negative at the start.
    for (u32 i = 0; i < 18; ++i) poke32(continue_flow::kSlideTable + 4 * i, u32(s32(i) - 15));
    // Highlight colours: pair k = (0x00A0A0k0, 0x00B0B0k0).
    for (u32 k = 0; k < 3; ++k) {
      poke32(continue_flow::kHighlights + 8 * k, 0x00A0A000u + 0x10 * k);
      poke32(continue_flow::kHighlights + 8 * k + 4, 0x00B0B000u + 0x10 * k);
    }
  }
  // Logs the calls of a routine (a0-a3 and the fifth argument word).
  void log_calls(std::initializer_list<u32> addrs) {
    for (u32 a : addrs) stub(a, [this, a](u32) { log.push_back(now(a)); });
  }
  flow_call now(u32 a) { return {a, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(g::r(g::SP) + 16)}; }
  std::vector<u32> routines() const {
    std::vector<u32> v;
    for (const auto& c : log) v.push_back(c.addr);
    return v;
  }
  // The flow-state block and the words beside it, each with its own value.
  static constexpr u32 kBlockFirst = 0x802CE858u, kBlockEnd = 0x802CE8A8u;
  void fill_block() {
    for (u32 a = kBlockFirst; a < kBlockEnd; a += 4) poke32(a, 0x5A000000u | (a & 0xFFF));
  }
  static u32 block_value(u32 a) { return 0x5A000000u | (a & 0xFFF); }
  // The block's words other than `changed` still hold their fill values.
  void expect_block_kept(std::initializer_list<u32> changed) {
    for (u32 a = kBlockFirst; a < kBlockEnd; a += 4) {
      bool skip = false;
      for (u32 c : changed) skip |= c == a;
      if (!skip) {
        EXPECT_EQ(peek32(a), block_value(a)) << std::hex << a;
      }
    }
  }
  // Drawing calls as they are made.
  static flow_call block(s32 col, s32 row, u32 entry, s32 w, s32 h) {
    return {continue_flow::kTileBlock, u32(col), u32(row), entry, u32(w), u32(h)};
  }
  static flow_call fill(s32 col, s32 row, u32 tile, s32 w, s32 h) {
    return {continue_flow::kFillTile, u32(col), u32(row), tile, u32(w), u32(h)};
  }
  static flow_call colour(u32 entry, u32 rgb) { return {continue_flow::kPaletteEntry, 0x7F, entry, rgb, 0, 0}; }
  // Compares the calls without the fifth word where a routine has fewer
  // than five arguments (the word is then whatever the frame held).
  void expect_calls(const std::vector<flow_call>& want) {
    ASSERT_EQ(log.size(), want.size()) << testing::PrintToString(log);
    for (size_t i = 0; i < want.size(); ++i) {
      flow_call got = log[i];
      const u32 a = want[i].addr;
      if (a != continue_flow::kTileBlock && a != continue_flow::kFillTile && a != continue_flow::kFillEntry)
        got.a4 = want[i].a4;
      EXPECT_EQ(got, want[i]) << i;
    }
  }
};
