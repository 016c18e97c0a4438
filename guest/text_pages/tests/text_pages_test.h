// What the text pages' tests share: page blocks and tile lines laid out in
// guest memory, and the cells of the tilemap.
#pragma once
#include <utility>
#include <vector>

#include "guest/testing/routine_test.h"
#include "guest/text_pages/text_pages.h"

class TextPagesTest : public GuestRoutineTest {
 protected:
  static constexpr u32 kData = 0x80300000u;
  static constexpr u16 kCanary = 0xEEEE;
  u32 next_ = kData;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    next_ = kData;
    for (u32 i = 0; i < 64 * 64; ++i) poke16(text_pages::kTilemap + 2 * i, kCanary);
  }
  // A tile line of halfwords; its address.
  u32 line(const std::vector<s32>& halfwords) {
    const u32 at = next_;
    for (s32 h : halfwords) {
      poke16(next_, u16(h));
      next_ += 2;
    }
    next_ = (next_ + 3) & ~3u;
    return at;
  }
  // A page block: origin, row step, then {repeat, line} pairs and the end.
  u32 block(s32 x, s32 y, s32 step, const std::vector<std::pair<s32, u32>>& lines) {
    const u32 at = next_;
    for (u32 w : {u32(x), u32(y), u32(step)}) {
      poke32(next_, w);
      next_ += 4;
    }
    for (const auto& l : lines) {
      poke32(next_, u32(l.first));
      poke32(next_ + 4, l.second);
      next_ += 8;
    }
    poke32(next_, 0xFFFFFFFFu);
    next_ += 4;
    return at;
  }
  u16 at(s32 col, s32 row) { return peek16(text_pages::cell(col, row)); }
  std::vector<u16> row_of(s32 col, s32 row, int n) {
    std::vector<u16> v;
    for (int i = 0; i < n; ++i) v.push_back(at(col + i, row));
    return v;
  }
  // How many cells differ from the canary.
  int cells_written() {
    int n = 0;
    for (u32 i = 0; i < 64 * 64; ++i) n += peek16(text_pages::kTilemap + 2 * i) != kCanary;
    return n;
  }
};
