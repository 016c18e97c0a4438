// The fragment's detach test against the limit, and the projection value an
// object sets: the per-frame prologue, the scaling with its rounding toward
// zero, the zero result and the player record's bit that keep the default.
#include <gtest/gtest.h>

#include <cmath>

#include "guest/detach_and_projection/detach_and_projection.h"
#include "guest/testing/routine_test.h"

using namespace detach_and_projection;

namespace {

class HandlersTest : public GuestRoutineTest {};

constexpr u32 kRecord = 0x802F4DB0u + 696u * 5u;

// The limit is inclusive, and the attached routine has to run exactly once whether or not the
// fragment lets go.
TEST_F(HandlersTest, FragmentLetsGoAtOrBelowTheLimit) {
  struct detach_case {
    s32 x;
    float limit;
    bool detached;
  };
  // The word is converted to a single and compared with less-or-equal: -7 <= -6.5 detaches, while
  // -6 does not. A NaN limit compares false, so the fragment stays attached.
  const detach_case cases[] = {
      {99, 100.0f, true},
      {100, 100.0f, true},
      {101, 100.0f, false},
      {-5, -4.0f, true},
      {-4, -4.0f, true},
      {-3, -4.0f, false},
      {0, std::nanf(""), false},
      // A limit between two words: the word is converted, not the limit.
      {-7, -6.5f, true},
      {-6, -6.5f, false},
      {250, 250.75f, true},
      {251, 250.75f, false},
  };
  for (const auto& c : cases) {
    // gtest has already run SetUp once for the test. Running it again for each case keeps one
    // case's memory and call log out of the next, which the call count of 1 and calls()[0] below
    // depend on.
    SetUp();
    pokef(kDetachLimit, c.limit);
    poke32(kRecord + PIECE_POS, u32(c.x));
    poke16(kRecord + PIECE_ANCHOR, 42);
    auto anchor = std::make_shared<u16>(0);
    // The anchor is sampled inside the stub, so the check fails if the handler stores 0xFFFF only
    // after the call. The 0x99 left in v0 must reach the caller unchanged.
    stub(kAttachedPiece, [anchor](u32) {
      *anchor = g::rd16(kRecord + PIECE_ANCHOR);
      g::r(g::V0, 0x99);
    });
    g::r(g::A0, kRecord);
    ASSERT_TRUE(run(kDetachHandler));
    ASSERT_EQ(count(kAttachedPiece), 1);
    EXPECT_EQ(calls()[0].a[0], kRecord);
    EXPECT_EQ(*anchor, c.detached ? 0xFFFFu : 42u) << c.x;
    EXPECT_EQ(g::r(g::V0), 0x99u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(HandlersTest, ProjectionValueScaledTowardZero) {
  struct scale_case {
    s16 factor;
    u32 player_state;
    u16 value;
  };
  // The handler computes factor * 1440 / 8192, adding 8191 to negative products before the shift.
  // Factor 5 gives 7200, which shifts to 0 and falls back to 1440; 6 gives 8640, hence 1. For -6,
  // -8640 + 8191 = -449 shifts to -1, stored as 0xFFFF. The last three rows show that only bit 0
  // of the player state forces 1440.
  const scale_case cases[] = {
      {8192, 0, 1440},
      {4096, 0, 720},
      {-8192, 0, u16(-1440)},
      {1, 0, 1440},
      {5, 0, 1440},
      {-1, 0, 1440},
      {-5, 0, 1440},
      {6, 0, 1},
      {-6, 0, 0xFFFF},
      {16384, 1, 1440},
      {4096, 0xFFFFFFFEu, 720},
      {-16384, 3, 1440},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(player_record::kLocalIndex, 1);
    // Record 0 gets the opposite bit 0, so reading any record but the local one, index 1, gives a
    // wrong value in the rows where the bit matters.
    poke32(player_record::record(0) + PR_STATE, c.player_state ^ 1u);
    poke32(player_record::record(1) + PR_STATE, c.player_state);
    poke16(kRecord + PROJECTION_FACTOR, u16(c.factor));
    poke16(kProjectionParam, 0x1234);
    stub(prog::kObjectUpdate);
    g::r(g::A0, kRecord);
    ASSERT_TRUE(run(kProjectionHandler));
    EXPECT_EQ(peek16(kProjectionParam), c.value) << c.factor << " " << c.player_state;
    TearDown();
  }
}

TEST_F(HandlersTest, ProjectionPrologue) {
  struct prologue_case {
    s16 pause;
    u32 key;
    s16 skip;
    u32 state_after_update;  // what the update leaves in +24
    bool update;
    u32 state_end;
    u16 flags_end;
    bool projection_written;
  };
  const prologue_case cases[] = {
      {0, 1, 0, 0x00010001u, true, 0x00000001u, 0x0004, true},
      {0, 0, 0, 0x00010001u, false, 0x00000001u, 0x0004, true},  // no key: no update
      {0, 1, 3, 0x00010001u, false, 0x00000001u, 0x0004, true},  // skip once
      {0, 1, 0, 0x08010000u, true, 0x08000000u, 0x8004, false},  // removal: release, no value
      {0, 1, 0, 0xF7FFFFFFu, true, 0xF7FEFFFFu, 0x0004, true},   // only bit 16 cleared
      {0, 1, 0, 0xFFFFFFFFu, true, 0xFFFEFFFFu, 0x8004, false},
      {1, 1, 3, 0x08010000u, false, 0x08010000u, 0x0004, true},  // paused: only the value
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPause, u16(c.pause));
    poke32(kRecord + REC_DESCRIPTOR, c.key);
    poke16(kRecord + OBJ_SKIP_UPDATE, u16(c.skip));
    // Poked before the run: the stubbed update changes nothing, so this is also the word the
    // handler reads after the call.
    poke32(kRecord + OBJ_STATE_FLAGS, c.state_after_update);
    poke16(kRecord + 8, 0x0004);
    // 4096 * 1440 / 8192 = 720, which differs from both the default and the 0x1234 marker.
    poke16(kRecord + PROJECTION_FACTOR, 4096);
    poke16(kProjectionParam, 0x1234);
    stub(prog::kObjectUpdate);
    g::r(g::A0, kRecord);
    g::r(g::S0, 0xABCD);
    ASSERT_TRUE(run(kProjectionHandler));
    EXPECT_EQ(count(prog::kObjectUpdate), c.update ? 1 : 0) << c.key << " " << c.skip;
    if (c.update) {
      EXPECT_EQ(calls()[0].a[0], kRecord + 24);
    }
    EXPECT_EQ(peek32(kRecord + OBJ_STATE_FLAGS), c.state_end);
    // A running frame clears the skip word whatever its value, so 3 still skips one update only; a
    // paused frame leaves it alone.
    EXPECT_EQ(peek16(kRecord + OBJ_SKIP_UPDATE), c.pause ? u16(c.skip) : 0u);
    EXPECT_EQ(peek16(kRecord + 8), c.flags_end);
    EXPECT_EQ(peek16(kProjectionParam), c.projection_written ? 720u : 0x1234u);
    // The handler keeps the record in s0, so both the early release return and the normal one must
    // restore the caller's value.
    EXPECT_EQ(g::r(g::S0), 0xABCDu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
