// The raised part: parent pose lifted by 0x2800 on world y (wrapping), the
// parent's matrix unchanged, zero angles, the owner mark in screen mode 3
// only, and nothing but the flags on a release.
#include <gtest/gtest.h>

#include <array>

#include "guest/sounding_attached_parts/sounding_attached_parts.h"
#include "guest/testing/routine_test.h"

using namespace sounding_attached_parts;

namespace {

// Records are 696 bytes apart, and the factor is the record's index in the pool. The owner and
// parent fields hold such indexes, so 71 and 72 written there lead to the two records below.
constexpr u32 kPart = 0x802F4DB0u + 696u * 70;
constexpr u32 kOwner = 0x802F4DB0u + 696u * 71;
constexpr u32 kParent = 0x802F4DB0u + 696u * 72;
constexpr u32 kRaisedPart = 0x800E4A84u;

class RaisedPartTest : public GuestRoutineTest {};

TEST_F(RaisedPartTest, Raise) {
  struct Case {
    bool on_owner;
    s32 y;
    u32 screen_mode;
    u16 owner_flags;
    s32 want_y;
  } cases[] = {
      {true, 200, 2, 0, 200 + 0x2800},
      {false, 200, 3, 0, 200 + 0x2800},
      {false, 0x7FFFE000, 3, 0, s32(0x80000800u)},  // wraps
      {true, 200, 3, 0x8000, 0},                    // released: nothing written
  };
  // Each case builds its records afresh, because a run overwrites the part's fields and may mark
  // the owner.
  for (const auto& c : cases) {
    SetUp();
    poke16(kPart + PART_OWNER, 71);
    poke16(kPart + PART_PARENT, c.on_owner ? 71 : 72);
    poke16(kOwner + REC_FLAGS, c.owner_flags);
    poke32(0x802CED28u, c.screen_mode);
    // The routine's script register R5 at its byte offset. The 5 tells an untouched word from the
    // mark of -1.
    poke32(kOwner + 104, 5);
    const u32 pos = c.on_owner ? kOwner + OBJ_WORLD_POS : kParent + PART_POS;
    const u32 mat = c.on_owner ? kOwner + OBJ_WORLD_MATRIX : kParent + PART_MATRIX;
    poke32(pos, 100);
    poke32(pos + 4, u32(c.y));
    poke32(pos + 8, 300);
    // Nine different values, from 0x0001 to 0x8001, so a swapped or skipped element shows, as
    // would any change to a halfword with its top bit set.
    for (u32 i = 0; i < 9; ++i) poke16(mat + 2 * i, u16(0x1000 * i + 1));
    // Non-zero leftovers: a posed part must have the offset and angles zeroed, or raised for y,
    // and a released part must still hold the 9s.
    for (u32 i = 0; i < 3; ++i) {
      poke32(kPart + PART_OFFSET + 4 * i, 9);
      poke16(kPart + PART_ANGLES + 2 * i, 9);
      poke32(kPart + PART_POS + 4 * i, 9);
    }
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(kRaisedPart));
    const bool released = c.owner_flags & 0x8000;
    // The mark needs both screen mode 3 and a part that is not released, since the routine tests
    // the release first.
    EXPECT_EQ(g::rds32(kOwner + 104), !released && c.screen_mode == 3 ? -1 : 5);
    if (released) {
      // The owner's release flag has been merged into the part's own flags, the one write a
      // released part gets.
      EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x8000u);
      EXPECT_EQ(peek32(kPart + PART_POS + 4), 9u);
      EXPECT_EQ(peek32(kPart + PART_OFFSET + 4), 9u);
    } else {
      EXPECT_EQ(peek32(kPart + PART_POS), 100u);
      // The sum wraps in 32 bits: 0x7FFFE000 + 0x2800 = 0x80000800, which reads back as negative.
      EXPECT_EQ(g::rds32(kPart + PART_POS + 4), c.want_y);
      EXPECT_EQ(peek32(kPart + PART_POS + 8), 300u);
      EXPECT_EQ(peek32(kPart + PART_OFFSET), 0u);
      EXPECT_EQ(peek32(kPart + PART_OFFSET + 4), 0x2800u);
      EXPECT_EQ(peek32(kPart + PART_OFFSET + 8), 0u);
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(kPart + PART_ANGLES + 2 * i), 0u);
      for (u32 i = 0; i < 9; ++i) EXPECT_EQ(peek16(kPart + PART_MATRIX + 2 * i), 0x1000 * i + 1);
    }
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

// An owner or parent index outside the pool names no record: the part is
// left alone, the screen-mode mark included.
TEST_F(RaisedPartTest, APartOnNoRecordIsLeftAlone) {
  // Each case breaks one link and keeps the other valid, once with a negative index and once with
  // one past the pool's end.
  const std::array<s16, 2> cases[] = {{-1, 72}, {71, -1}, {400, 72}, {71, 400}};
  for (const auto& [owner, parent] : cases) {
    SetUp();
    poke16(kPart + PART_OWNER, u16(owner));
    poke16(kPart + PART_PARENT, u16(parent));
    poke16(kPart + REC_FLAGS, 0x0001);
    // Mode 3, so that the owner's word would turn to -1 if the routine went on to its screen-mode
    // test.
    poke32(0x802CED28u, 3);
    poke32(kOwner + 104, 5);
    for (u32 i = 0; i < 3; ++i) {
      poke32(kPart + PART_OFFSET + 4 * i, 9);
      poke32(kPart + PART_POS + 4 * i, 9);
    }
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(kRaisedPart));
    // The routine treats the unlinked part as released only in a local value; the release bit must
    // not reach the record.
    EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x0001u) << owner << " " << parent;
    EXPECT_EQ(peek32(kOwner + 104), 5u);
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_EQ(peek32(kPart + PART_OFFSET + 4 * i), 9u) << owner << " " << parent;
      EXPECT_EQ(peek32(kPart + PART_POS + 4 * i), 9u);
    }
    TearDown();
  }
}

}  // namespace
