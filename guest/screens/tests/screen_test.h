// What the screens' tests share: a tile-entry table whose entry i holds i
// (so that a drawn cell shows the entry it came from as its word - 91), the
// real text and block routines of the text layer, and readers of the page.
#pragma once
#include <functional>
#include <ostream>
#include <utility>
#include <vector>

#include "guest/screens/screens.h"
#include "guest/testing/routine_test.h"
#include "guest/text_layer/tests/tilemap_view.h"

// A call's a0-a3 and its fifth argument word.
struct call5_record {
  u32 addr, a0, a1, a2, a3, a4;
  bool operator==(const call5_record& o) const {
    return addr == o.addr && a0 == o.a0 && a1 == o.a1 && a2 == o.a2 && a3 == o.a3 && a4 == o.a4;
  }
};
inline std::ostream& operator<<(std::ostream& os, const call5_record& r) {
  return os << std::hex << "{" << r.addr << ": " << r.a0 << ", " << r.a1 << ", " << r.a2 << ", " << r.a3 << ", " << r.a4
            << "}" << std::dec;
}

class ScreenTest : public GuestRoutineTest {
 protected:
  static constexpr u32 kEntries = 0x80600000u;
  static constexpr u32 kEntryCount = 0x5000;
  static constexpr u32 kCanary = 0xEEEE;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    recorded.clear();
    for (u32 i = 0; i < kEntryCount; ++i) poke32(kEntries + 4 * i, i);
    poke32(screens::kTileTable, kEntries);
  }
  // The entry a drawn cell came from; -1 for a cell still holding the canary
  // and -2 for a plain blank.
  int entry_at(s32 col, s32 row) {
    const u16 w = peek16(text_layer::cell(col, row));
    if (w == kCanary) return -1;
    if (w == screens::kBlankTile) return -2;
    return int(w) - 91;
  }
  // Canary words over rows [first, last] of the page, all 64 columns.
  void canary_rows(s32 first, s32 last) { fill(text_layer::cell(0, first), u32(last - first + 1) * 128, 0xEE); }
  void text_mode(s32 m) { poke32(screens::kScreenMode, u32(m)); }
  // Arguments a0-a3 and the fifth and sixth stack words of the caller.
  void args(u32 a0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
  }
  // A stub that keeps a0-a3 and the fifth argument word of every call.
  std::vector<call5_record> recorded;
  // The recorded calls as (routine, a0) pairs.
  std::vector<std::pair<u32, u32>> routines_a0() const {
    std::vector<std::pair<u32, u32>> v;
    for (const auto& r : recorded) v.push_back({r.addr, r.a0});
    return v;
  }
  void record(u32 addr, std::function<void(u32)> also = nullptr) {
    stub(addr, [this, also](u32 pc) {
      recorded.push_back({pc, g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(g::r(g::SP) + 16)});
      if (also) also(pc);
    });
  }
};
