// The part routines with 32 further models: release on their own field, the
// multi-part model routine first, then the block of 32 models unless the part
// is released or has no model (both read after that routine returns).
#include <gtest/gtest.h>

#include "guest/state_gated_parts/state_gated_parts.h"
#include "guest/state_gated_parts/tests/own_field_words.h"
#include "guest/testing/routine_test.h"

using namespace state_gated_parts;

namespace {

class FurtherModelPartsTest : public GuestRoutineTest {};

constexpr u32 kRecord = 0x802F4DB0u + 696u * 11u;
const u32 kBases[4] = {0xAAFu, 0xACFu, 0xAEFu, 0xB0Fu};

TEST_F(FurtherModelPartsTest, GateReleaseAndDrawnBlock) {
  struct part_case {
    int member;
    u32 word;
    s16 model_after;  // +100 as the multi-part routine leaves it
    u16 flags_after;  // +8 as the multi-part routine leaves it
    bool part_routine;
    bool block;
    u16 flags_end;
  };
  const part_case cases[] = {
      {0, 0x04000000u, 200, 0x0001, false, false, 0x8001},  // field 1
      {1, 0x02000000u, 200, 0x0001, false, false, 0x8001},  // field 2
      {3, 0xFFCFFFFFu, 128, 0x0001, true, true, 0x0001},    // others' fields ignored; 128 draws
      {2, 0, 127, 0x0001, true, false, 0x0001},             // 127 does not
      {2, 0, -1, 0x0001, true, false, 0x0001},
      {0, 0, 300, 0x8001, true, false, 0x8001},  // released by the merge
      {0, 0, 300, 0x4001, true, true, 0x4001},   // bit 14 alone is no release
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kStateFields, c.word);
    poke16(kRecord + 8, 0x0001);
    poke16(kRecord + PART_MODEL, 0x7777);
    const s16 model = c.model_after;
    const u16 flags = c.flags_after;
    stub(0x80047A20u, [model, flags](u32) {
      g::wr16(kRecord + PART_MODEL, u16(model));
      g::wr16(kRecord + 8, flags);
    });
    stub(0x8000453Cu);
    g::r(g::A0, kRecord);
    g::r(g::S0, 0x10);
    g::r(g::S1, 0x11);
    g::r(g::S2, 0x12);
    ASSERT_TRUE(run(kFurtherModelParts[c.member]));
    EXPECT_EQ(count(0x80047A20u), c.part_routine ? 1 : 0) << c.member << std::hex << " " << c.word;
    const auto draws = calls_of(0x8000453Cu);
    ASSERT_EQ(draws.size(), c.block ? 32u : 0u) << c.member;
    for (u32 i = 0; i < draws.size(); ++i) {
      EXPECT_EQ(draws[i].a[0], kBases[c.member] + i);
      EXPECT_EQ(draws[i].a[1], kRecord + 128);
      EXPECT_EQ(draws[i].a[2], kRecord + 188);
    }
    if (c.part_routine) {
      EXPECT_EQ(calls()[0].addr, 0x80047A20u);
    }
    EXPECT_EQ(peek16(kRecord + 8), c.flags_end) << c.member;
    EXPECT_EQ(g::r(g::S0), 0x10u);
    EXPECT_EQ(g::r(g::S1), 0x11u);
    EXPECT_EQ(g::r(g::S2), 0x12u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Every member on each bit of its own field (released, no call), on every
// other bit set and on a clear word (the part routine, then its own block
// of 32 models from its own base).
TEST_F(FurtherModelPartsTest, EachMemberReadsItsOwnFieldAndDrawsItsOwnBlock) {
  for (int member = 0; member < 4; ++member) {
    for (const auto& w : state_gated_test::own_field_words(state_gated_test::kGroupFields[member])) {
      SetUp();
      poke32(kStateFields, w.word);
      poke16(kRecord + 8, 0x0001);
      poke16(kRecord + PART_MODEL, 300);
      stub(0x80047A20u);
      stub(0x8000453Cu);
      g::r(g::A0, kRecord);
      ASSERT_TRUE(run(kFurtherModelParts[member]));
      EXPECT_EQ(peek16(kRecord + 8), w.released ? 0x8001 : 0x0001) << member << std::hex << " " << w.word;
      EXPECT_EQ(count(0x80047A20u), w.released ? 0 : 1) << member << std::hex << " " << w.word;
      const auto draws = calls_of(0x8000453Cu);
      ASSERT_EQ(draws.size(), w.released ? 0u : 32u) << member << std::hex << " " << w.word;
      for (u32 i = 0; i < draws.size(); ++i) EXPECT_EQ(draws[i].a[0], kBases[member] + i) << member;
      TearDown();
    }
  }
}

}  // namespace
