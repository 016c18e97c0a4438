// The cabinet awards' road on the demonstration set: in a game started after
// exactly twenty-three coins the handlers' road's gate brings in objects
// that set the point enable bit with the other-cabinet or the both-cabinets
// bit in their own script flags and award and show points, an aiming part
// that aims at this cabinet's player and a shooter whose flights launch
// into the timed flight. What the awards leave (the messages in the link
// queue's records, this cabinet's score), what the aim leaves in the part's
// record and the flights in flight are worked out from the commands' and
// the handlers' rules and the values the set gives them.
#include <string>
#include <vector>

#include "core/testing/whole_run.h"
#include "guest/link_messages/link_messages.h"

namespace {

using namespace whole_test;

// How many of the link queue's records hold a message that begins with
// `bytes` (a record keeps its last message after it is sent or dropped).
u32 queued(const whole_run& r, const std::vector<u8>& bytes) {
  u32 n = 0;
  for (u32 i = 0; i < u32(link_messages::kRecordCount); ++i) {
    const u32 at =
        (link_messages::kRecords + link_messages::kRecordSize * i + link_messages::MSG_PAYLOAD) & 0x003FFFFFu;
    bool same = true;
    for (size_t k = 0; k < bytes.size() && same; ++k) same = r.ram[at + k] == bytes[k];
    n += same ? 1 : 0;
  }
  return n;
}

TEST(WholeCabinetAwards, TwentyThreeCoinsAwardPointsToTheOtherCabinetAndToBothAimAPartAndLaunchTimedFlights) {
  const std::string coins = gate_coins(23);
  const whole_run r = run_whole("cabinet_awards", 2000, "VDL_PRESS=" + coins + pulls(1100, 1200, 12));
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);      // play
  EXPECT_EQ(r.word(0x802F3D24u), 23u);  // the bookkeeping's coins
  // The score event's encoder, the point display's message, the award by
  // step, the turn toward an aim, the timed flight.
  for (u32 routine : {0x800B128Cu, 0x800B1478u, 0x800B37C8u, 0x8004FB40u, 0x80070CBCu})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;

  // Player 1's record (the other cabinet's player here) carries the second
  // player set's bit (bit 1 of +880): bit 0 of every event's flags for it.
  ASSERT_NE(r.word(0x802F44D4u + 880) & 2u, 0u);

  // The other-cabinet awarder (id 1040), three passes: each a message 0x57
  // (flags 0x19: the points themselves 0x10, the shot confirmation 0x08 for
  // the action set-up byte's 0, the second set 0x01; the points 2000 =
  // 0x07D0) and, for the display, a message 0x5A (id 0x0410, part 0, 2000
  // / 1000) and no popup here; this cabinet's score takes none of them.
  const u32 other = live_record_by_id(r, 1040);
  ASSERT_NE(other, 0u);
  EXPECT_EQ(script_register(r, other, 4), 3u);
  EXPECT_EQ(queued(r, {0x57, 0x19, 0x07, 0xD0}), 3u);
  EXPECT_EQ(queued(r, {0x5A, 0x04, 0x10, 0x00, 0x02}), 3u);

  // The both-cabinets awarder (id 1041), one pass: the random byte 0 puts
  // player 0 (this cabinet's) first: 3000 points onto its score (R3 - R2)
  // and its own message 0x59 (0x0BB8, no run); then player 1: message 0x57
  // (0x19, 0x0BB8). The display: a message 0x5A (id 0x0411, 3). The award
  // by step: the fresh step byte 0 becomes 3 at the first award and stays
  // 3; player 0 scores the score table's word 3, 0 in this set (message
  // 0x59 with 0 points), player 1 gets message 0x57 with flags 0x09 (no
  // points bit) and the step 3 in one byte.
  const u32 both = live_record_by_id(r, 1041);
  ASSERT_NE(both, 0u);
  EXPECT_EQ(script_register(r, both, 3) - script_register(r, both, 2), 3000u);
  EXPECT_EQ(r.ram[(both + 24 + 339) & 0x003FFFFFu], 3u);
  EXPECT_EQ(queued(r, {0x59, 0x0B, 0xB8, 0x00}), 1u);
  EXPECT_EQ(queued(r, {0x57, 0x19, 0x0B, 0xB8}), 1u);
  EXPECT_EQ(queued(r, {0x5A, 0x04, 0x11, 0x00, 0x03}), 1u);
  EXPECT_EQ(queued(r, {0x59, 0x00, 0x00, 0x00}), 1u);
  EXPECT_EQ(queued(r, {0x57, 0x09, 0x03}), 1u);

  // The aiming part (handler 0x800D9E0C): the selected player 0 as its
  // target key, its weight up by 0.25 a frame to its limit 1.0.
  u32 parts = 0, flights = 0;
  for (u32 i = 0; i < kPoolRecords; ++i) {
    const u32 rec = kPool + kPoolRecordSize * i;
    if (r.word(rec) == 0x800D9E0Cu) {
      ++parts;
      EXPECT_EQ(r.half(rec + 524), 0u);
      EXPECT_EQ(r.word(rec + 24), 0x3F800000u);
    }
    // Flights in the timed flight, kind 11: each on the line from its
    // launcher's launch point (record 0, the stage script's object at the
    // world's origin) to the action's point (2048, -8192, 8192), which it
    // reaches in 25 frames: with f frames left it stands f / 25 of the way
    // back from that point.
    if (r.word(rec) == 0x80070CBCu && (r.half(rec + 8) & 0x8000u) == 0) {
      ++flights;
      EXPECT_EQ(r.half(rec + 10), 11u);
      EXPECT_EQ(r.sword(rec + 172), 0);
      const s32 f = s16(r.half(rec + 156));
      ASSERT_GE(f, 0);
      ASSERT_LT(f, 25);
      const s32 dest[3] = {2048, -8192, 8192};
      for (u32 k = 0; k < 3; ++k) {
        EXPECT_EQ(r.sword(rec + 48 + 4 * k), dest[k]) << k;
        EXPECT_NEAR(r.sword(rec + 120 + 4 * k), dest[k] * (25 - f) / 25, 2) << k << " " << f;
      }
    }
  }
  EXPECT_EQ(parts, 1u);
  EXPECT_GT(flights, 0u);
}

}  // namespace
