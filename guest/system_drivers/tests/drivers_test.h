// What the system-layer driver tests share: the tile page read back, the
// guest instructions a run charged, stubs that answer a sequence of results,
// and the test pages' frame counter.
#pragma once
#include <memory>
#include <vector>

#include "guest/system_drivers/system_drivers.h"
#include "guest/testing/routine_test.h"

class DriversTest : public GuestRoutineTest {
 protected:
  static constexpr u32 kFresh = 0x7777;  // on every tile before a print test

  void SetUp() override {
    GuestRoutineTest::SetUp();
    mark_ = kq_budget;
  }

  u16 tile(s32 col, s32 row) { return peek16(system_drivers::tile_addr(col, row)); }
  void fill_page(u16 word) {
    for (u32 i = 0; i < system_drivers::kPageTiles; ++i) poke16(system_drivers::kTilemap + 2 * i, word);
  }
  // The tiles of one row from `col` on.
  std::vector<u16> tiles(s32 col, s32 row, int n) {
    std::vector<u16> v;
    for (int i = 0; i < n; ++i) v.push_back(tile(col + i, row));
    return v;
  }

  // Guest instructions charged since SetUp or the last call (no tick happens
  // within the fixture's budget).
  s64 charged() {
    const s64 n = s64(mark_) - kq_budget;
    mark_ = kq_budget;
    return n;
  }

  // The fifth argument of a call made from the host.
  void arg5(u32 v) { poke32(kStackTop + 16, v); }

 private:
  s32 mark_ = 0;
};
