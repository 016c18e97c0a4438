// The replay of received blocks: the side chosen by the local record's side
// bit, the gauge climb, the music request with the current track forgotten,
// and the colour transition's fields from the colour pair.
#include <gtest/gtest.h>

#include "guest/object_transfers/object_transfers.h"
#include "guest/testing/routine_test.h"

using namespace object_transfers;

namespace {

// The music stub copies kMusicTrack at the moment of the request, so a test can see what the
// current track held then and not just after the routine ends.
class ReceivedBlocksTest : public GuestRoutineTest {
 protected:
  u32 track_seen = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kGaugeChange);
    stub(kSelectMusic, [this](u32) { track_seen = g::rd16(kMusicTrack); });
    stub(kRestoreView);
    stub(prog::kDepthFade);
  }
  // Gives the other record the complement of the flags, so a routine that read the wrong record
  // would see the opposite side bit. The index must be 0 or 1, since the other record is found as
  // 1 - index.
  void local(u32 index, u32 flags) {
    poke32(player_record::kLocalIndex, index);
    poke32(player_record::kRecords + player_record::kRecordSize * index + PR_FLAGS, flags);
    poke32(player_record::kRecords + player_record::kRecordSize * (1 - index) + PR_FLAGS, ~flags);
  }
};

}  // namespace

TEST_F(ReceivedBlocksTest, GameBlockClimbsTheGaugeOfThisSideAndRequestsTheTrackAnew) {
  // Side bit 0x2 clear selects f1, set selects f2, and bit 1 of the chosen byte decides the climb.
  // The second case has it only in f2 while side 0 reads f1 = 0xFD, so nothing climbs.
  struct Case {
    u32 index, flags;
    u8 f1, f2;
    u16 track;
    bool climb;
  } cases[] = {{0, 0x0, 0x02, 0x00, 0x0005, true},
               {0, 0x0, 0xFD, 0x02, 0xFFFF, false},
               {1, 0x2, 0x02, 0xFD, 0xFFFE, false},
               {1, 0x2, 0x00, 0x02, 0x8001, true}};
  for (const auto& c : cases) {
    SetUp();
    local(c.index, c.flags);
    poke8(kSideFlags1, c.f1);
    poke8(kSideFlags2, c.f2);
    poke16(kMusicTrack, c.track);
    ASSERT_TRUE(run(kAfterGameBlock));
    EXPECT_EQ(called_addrs(),
              c.climb ? (std::vector<u32>{kGaugeChange, kSelectMusic}) : std::vector<u32>{kSelectMusic});
    if (c.climb) {
      EXPECT_EQ(calls()[0].a[0], 2u);
    }
    // The track goes out sign-extended: 0x8001 is requested as 0xFFFF8001.
    EXPECT_EQ(calls().back().a[0], u32(s32(s16(c.track))));
    EXPECT_EQ(track_seen, 0xFFFFu);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(ReceivedBlocksTest, ViewBlockStartsTheTransitionOfThisSideAndReleasesTheRecord) {
  for (u32 side : {0u, 2u}) {
    SetUp();
    // Entry k differs from its neighbours only in the top nibble of its 24-bit colour, so the
    // result names the entry: 3 gives 0x3A0B0C, 15 gives 0xFA0B0C.
    for (u32 k = 0; k < 16; ++k) poke32(kColourTable + 4 * k, 0x00100000u * k + 0x0A0B0C);
    poke8(kColourPair1, 0x3A);
    poke8(kColourPair1 + 1, 0x80);
    poke8(kColourPair2, 0xF0);
    poke8(kColourPair2 + 1, 0xFF);
    local(0, side);
    poke32(kHoldFlag, 1);
    ASSERT_TRUE(run(kAfterViewBlock));
    ASSERT_EQ(called_addrs(), (std::vector<u32>{kRestoreView, prog::kDepthFade}));
    EXPECT_EQ(calls()[0].a[0], kViewBlock);
    const auto& t = calls()[1];
    if (side == 0) {
      // The pair's first byte splits in two: 0x3A passes its low nibble, 10, first and uses its
      // high nibble, 3, as the table index. The second byte, 0x80, passes unchanged.
      EXPECT_EQ((std::vector<u32>{t.a[0], t.a[1], t.a[2], t.a[3]}), (std::vector<u32>{10, 0x80, 0x003A0B0C, 0}));
    } else {
      EXPECT_EQ((std::vector<u32>{t.a[0], t.a[1], t.a[2], t.a[3]}), (std::vector<u32>{0, 0xFF, 0x00FA0B0C, 0}));
    }
    EXPECT_EQ(peek32(kHoldFlag), 0u);
    TearDown();
  }
}
