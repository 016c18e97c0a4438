// The part routines with four randomly marked groups: release on their own
// field; otherwise the multi-part model routine, then the four groups in
// order, each byte read just before its call and its result stored back.
#include <gtest/gtest.h>

#include "guest/state_gated_parts/state_gated_parts.h"
#include "guest/state_gated_parts/tests/own_field_words.h"
#include "guest/testing/routine_test.h"

using namespace state_gated_parts;

namespace {

class MarkedGroupPartsTest : public GuestRoutineTest {};

constexpr u32 kRecord = 0x802F4DB0u + 696u * 20u;

TEST_F(MarkedGroupPartsTest, GroupsHandedOverInOrder) {
  struct group_case {
    int member;
    u32 word;
    s16 model;
    u16 flags_after;
    bool part_routine;
    bool groups;
  };
  const group_case cases[] = {
      {0, 0x04000000u, 200, 0, false, false}, {3, 0x00200000u, 200, 0, false, false},
      {1, 0xFCFFFFFFu, 128, 0, true, true},   {2, 0, 127, 0, true, false},
      {2, 0, -200, 0, true, false},           {3, 0, 300, 0x8000, true, false},
      {0, 0, 0x7FFF, 0x0007, true, true},
  };
  for (const auto& c : cases) {
    SetUp();
    for (u32 k = 0; k < 16; ++k) poke8(kGameState + k, u8(0x10 + k));
    poke32(kStateFields, c.word);
    poke16(kRecord + 8, 0x0002);
    const s16 model = c.model;
    const u16 flags = c.flags_after;
    stub(0x80047A20u, [model, flags](u32) {
      g::wr16(kRecord + PART_MODEL, u16(model));
      g::wr16(kRecord + 8, flags);
    });
    // Each call answers byte | 0x100 | 0x80: only the low byte is stored.
    auto seen = std::make_shared<std::vector<u32>>();
    stub(kRandomMarking, [seen](u32) {
      seen->push_back(g::r(g::A3));
      // The previous group's byte is already stored when the next is read.
      g::r(g::V0, g::r(g::A3) | 0x180u);
    });
    g::r(g::A0, kRecord);
    g::r(g::S0, 0x30);
    g::r(g::S1, 0x31);
    g::r(g::S2, 0x32);
    g::r(g::S3, 0x33);
    ASSERT_TRUE(run(kMarkedGroupParts[c.member]));
    EXPECT_EQ(count(0x80047A20u), c.part_routine ? 1 : 0) << c.member;
    const auto marks = calls_of(kRandomMarking);
    ASSERT_EQ(marks.size(), c.groups ? 4u : 0u) << c.member;
    for (u32 i = 0; i < marks.size(); ++i) {
      const u32 k = 4 * u32(c.member) + i;
      EXPECT_EQ(marks[i].a[0], kRecord + 128);
      EXPECT_EQ(marks[i].a[1], kRecord + 188);
      EXPECT_EQ(marks[i].a[2], 0xAAFu + 8 * k);
      EXPECT_EQ(marks[i].a[3], 0x10u + k);
    }
    for (u32 k = 0; k < 16; ++k) {
      const bool mine = c.groups && k / 4 == u32(c.member);
      EXPECT_EQ(peek8(kGameState + k), mine ? u8(0x90 + k) : u8(0x10 + k)) << k;
    }
    if (!c.part_routine) {
      EXPECT_EQ(peek16(kRecord + 8), 0x8002);
    }
    EXPECT_EQ(g::r(g::S0), 0x30u) << c.member;
    EXPECT_EQ(g::r(g::S1), 0x31u) << c.member;
    EXPECT_EQ(g::r(g::S2), 0x32u) << c.member;
    EXPECT_EQ(g::r(g::S3), 0x33u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Every member on each bit of its own field (released, no call), on every
// other bit set and on a clear word (the part routine, then its own four
// groups).
TEST_F(MarkedGroupPartsTest, EachMemberReadsItsOwnFieldAndMarksItsOwnGroups) {
  for (int member = 0; member < 4; ++member) {
    for (const auto& w : state_gated_test::own_field_words(state_gated_test::kGroupFields[member])) {
      SetUp();
      for (u32 k = 0; k < 16; ++k) poke8(kGameState + k, u8(0x10 + k));
      poke32(kStateFields, w.word);
      poke16(kRecord + 8, 0x0002);
      poke16(kRecord + PART_MODEL, 300);
      stub(0x80047A20u);
      stub(kRandomMarking, [](u32) { g::r(g::V0, g::r(g::A3) | 0x80u); });
      g::r(g::A0, kRecord);
      ASSERT_TRUE(run(kMarkedGroupParts[member]));
      EXPECT_EQ(peek16(kRecord + 8), w.released ? 0x8002 : 0x0002) << member << std::hex << " " << w.word;
      EXPECT_EQ(count(0x80047A20u), w.released ? 0 : 1) << member << std::hex << " " << w.word;
      const auto marks = calls_of(kRandomMarking);
      ASSERT_EQ(marks.size(), w.released ? 0u : 4u) << member << std::hex << " " << w.word;
      for (u32 i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i].a[2], 0xAAFu + 8 * (4 * u32(member) + i)) << member;
      for (u32 k = 0; k < 16; ++k) {
        const bool mine = !w.released && k / 4 == u32(member);
        EXPECT_EQ(peek8(kGameState + k), mine ? u8(0x90 + k) : u8(0x10 + k)) << member << " " << k;
      }
      TearDown();
    }
  }
}

}  // namespace
