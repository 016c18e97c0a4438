// What the name-entry tests share: the ranking tests' call log, a pool
// record at a known index, the sine table's quarter-turn entries and the
// state block cleared with canaries around it.
#pragma once
#include "guest/name_entry/name_entry.h"
#include "guest/rankings/tests/ranking_test.h"

class NameEntryTest : public RankTest {
 protected:
  static constexpr s32 kIndex = 7;
  const u32 rec = name_entry::record(kIndex);

  void SetUp() override {
    RankTest::SetUp();
    fill(name_entry::record(kIndex - 1), 3 * name_entry::kRecordSize, 0);
    fill(0x802CE958u, 0x30, 0);
    poke8(0x802CE957u, 0xC3);
    poke8(0x802CE97Eu, 0xC3);
    poke16(name_entry::kHitCell, 0xFFFF);
    for (u32 q = 0; q < 4; ++q) poke16(0x802D3090u + 2 * 0x4000 * q, u16(q == 1 ? 0x4000 : q == 3 ? 0xC000 : 0));
    logged(name_entry::kModelDrawPrefixed, 4);
    logged(name_entry::kModelDraw, 3);
    logged(rankings::kTileBlock, 1);
    logged(rankings::kFillTile, 1);
  }
  bool frame_of(u32 routine) {
    g::r(g::A0, rec);
    g::r(g::S0, 0x5151);
    const bool ok = run(routine);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), 0x5151u);
    return ok;
  }
  static u32 f32(float v) { return f32_bits(v); }
};
