// What the ranking display's tests share: the ranking tests' call log with
// the drawing routines logged, the sequence words cleared and a record at a
// known pool index.
#pragma once
#include "guest/ranking_display/ranking_display.h"
#include "guest/rankings/tests/ranking_test.h"

class DisplayTest : public RankTest {
 protected:
  static constexpr s32 kIndex = 11;
  const u32 rec = ranking_display::record(kIndex);

  void SetUp() override {
    RankTest::SetUp();
    fill(ranking_display::record(kIndex), ranking_display::kRecordSize, 0);
    fill(0x802CE984u, 0x20, 0);
    poke32(ranking_display::kRunning, 0);
    logged(rankings::kTileBlock, 1);
    logged(rankings::kFillTile, 1);
    logged(ranking_display::kModelDrawPrefixed, 4);
    logged(ranking_display::kLightSetup, 2);
    logged(ranking_display::kYScrollWord);
    logged(ranking_display::kPutTile);
  }
  bool frame_of(u32 routine) {
    g::r(g::A0, rec);
    g::r(g::S0, 0x5151);
    const bool ok = run(routine);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), 0x5151u);
    return ok;
  }
  static logged_call model(u32 m, u32 x, u32 y, u32 z) {
    return {ranking_display::kModelDrawPrefixed, {m, x, y, z, 0, 0, 0, 0x4000}};
  }
  static logged_call rotation() { return {ranking_display::kLightSetup, {0, 0x4000, 0, 0, 4, 0x300}}; }
  static logged_call blank_row(s32 r, s32 h = 1) { return c5(rankings::kFillTile, 0, u32(r), 0x20, 40, u32(h)); }
};
