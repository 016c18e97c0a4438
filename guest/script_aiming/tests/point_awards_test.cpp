// The set point value and point award commands: who is awarded in which
// order, with which routine and value, and the award step before each award.
#include <gtest/gtest.h>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/routine_test.h"
#include "guest/player_record.h"

using namespace script_aiming;

namespace {

// Runs the two point commands on one object block and checks the stored points, the flags, the
// award calls in order and the step byte left behind. SetUp gives the block its points, set-up
// byte and step and stubs the award, random and print routines. The helper go runs either command
// and checks the saved registers and the script pointer as well. The award test then filters the
// call log, where the order of the entries shows who was awarded first.
constexpr u32 kSetPoints = 0x800BE158u;
constexpr u32 kAward = 0x800BDA5Cu;
constexpr u32 kBlock = 0x80100018u;
constexpr u32 kCmd = 0x80120000u;
using player_record::kRecords;
constexpr u32 kP1 = 0x802F4060u + 1140u;

class PointAwardsTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
    poke16(kBlock + in_block(OBJ_DRAW_FLAGS), 0x4321);
    poke16(kBlock + in_block(OBJ_POINTS), 3000);
    // Two values share this byte: the awards receive 0xC0 as their fourth argument, and the low
    // part, 5, is the base for a restarted step, which is cut to 2.
    poke8(kBlock + in_block(OBJ_ACTION_SETUP), 0xC5);
    poke8(kBlock + in_block(OBJ_AWARD_STEP), 0xFF);
    // With local index 1 the awards for this cabinet go to kP1 and those for the other one to
    // kRecords.
    poke32(player_record::kLocalIndex, 1);
    stub_ret(prog::kRandomByte, 0x10);
    stub(kAwardValue);
    stub(kAwardStep);
    stub(kWindowPrint);
  }
  // The checks in here use EXPECT because ASSERT needs a function that returns void. The script
  // must move on by one word in every case, even when nobody is awarded.
  bool go(u32 routine) {
    g::r(g::A0, kBlock);
    g::r(g::S0, 0x5050);
    g::r(g::S1, 0x5151);
    const bool ok = run(routine);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::S1), 0x5151u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd + 4);
    return ok;
  }
};

TEST_F(PointAwardsTest, SetPointValue) {
  struct tcase {
    u32 word;
    u16 points, flags;
  };
  // Draw flag 0x4000 is what changes: 0x4321 becomes 0x0321. The third byte 0xFE clears it just as
  // 0x00 does, while the row with 0x01 keeps it.
  const tcase cases[] = {{0xFFFF0122u, 0xFFFF, 0x4321}, {0x00050022u, 5, 0x0321}, {0x0005FE22u, 5, 0x0321}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    SetUp();
    poke32(kCmd, c.word);
    ASSERT_TRUE(go(kSetPoints));
    EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_POINTS)), c.points);
    EXPECT_EQ(g::rd16(kBlock + in_block(OBJ_DRAW_FLAGS)), c.flags);
  }
}

TEST_F(PointAwardsTest, WhoIsAwardedAndWithWhat) {
  struct award {
    u32 routine, player, value;
  };
  struct tcase {
    const char* what;
    u32 flags;
    s16 points;
    u8 step;
    u32 random;
    std::vector<award> awards;
    u8 step_after;
    bool printed;
  };
  // Before each award the step moves: 0 to 2 gain 3, 3 to 5 stay, and higher values restart from
  // the set-up base. With two awards this happens twice, so 0xFF gives 2 and then 5, and 1 gives 4
  // and stays there. Points of -1 select the step routine, other points the value routine; a
  // silent object uses the value routine with 0 instead.
  const tcase cases[] = {
      {"disabled", 0x00008020u, 3000, 0xFF, 0, {}, 0xFF, false},
      {"both, random low: 0 first, steps 2 then 5",
       0x00018020u,
       -1,
       0xFF,
       0x7F,
       {{kAwardStep, kRecords, 2}, {kAwardStep, kP1, 5}},
       5,
       true},
      {"both, random high: 1 first, step 4 kept",
       0x00018020u,
       -1,
       4,
       0x80,
       {{kAwardStep, kP1, 4}, {kAwardStep, kRecords, 4}},
       4,
       true},
      {"both, bit 7 clear under bit 8: 0 first",
       0x00018020u,
       -1,
       4,
       0x17F,
       {{kAwardStep, kRecords, 4}, {kAwardStep, kP1, 4}},
       4,
       true},
      {"both with a value",
       0x00018020u,
       3000,
       1,
       0x00,
       {{kAwardValue, kRecords, 3000}, {kAwardValue, kP1, 3000}},
       4,
       true},
      {"other cabinet", 0x00030020u, 3000, 0, 0, {{kAwardValue, kRecords, 3000}}, 3, false},
      {"this cabinet", 0x00010020u, -1, 7, 0, {{kAwardStep, kP1, 2}}, 2, false},
      {"step 6 restarts", 0x00010020u, -1, 6, 0, {{kAwardStep, kP1, 2}}, 2, false},
      {"step 5 is kept", 0x00010020u, -1, 5, 0, {{kAwardStep, kP1, 5}}, 5, false},
      {"step 3 is kept", 0x00010020u, -1, 3, 0, {{kAwardStep, kP1, 3}}, 3, false},
      {"step 2 becomes 5", 0x00010020u, -1, 2, 0, {{kAwardStep, kP1, 5}}, 5, false},
      {"silent, other cabinet: nothing", 0x00038010u, 3000, 0, 0, {}, 0, false},
      {"silent: value form with 0", 0x00018010u, -1, 0, 0, {{kAwardValue, kP1, 0}}, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    poke16(kBlock + in_block(OBJ_POINTS), u16(c.points));
    poke8(kBlock + in_block(OBJ_AWARD_STEP), c.step);
    // Replaces the answer set in SetUp. Only bit 7 picks the order: 0x7F and 0x17F start with
    // player 0, 0x80 with player 1.
    stub_ret(prog::kRandomByte, c.random);
    ASSERT_TRUE(go(kAward));
    std::vector<award> got;
    bool printed = false;
    for (const auto& k : calls()) {
      if (k.addr == kAwardValue || k.addr == kAwardStep) {
        // The third argument is the step for kAwardStep and the points for kAwardValue, so one
        // field serves both forms.
        got.push_back({k.addr, k.a[0], k.a[2]});
        EXPECT_EQ(k.a[1], 0x4000u);
        EXPECT_EQ(k.a[3], 0xC0u);
      }
      if (k.addr == kWindowPrint) {
        printed = true;
        EXPECT_EQ(k.a[0], 0x802C3D20u);
      }
    }
    // Stops here on a mismatch, since the loop below indexes the expected list by the number of
    // calls found.
    ASSERT_EQ(got.size(), c.awards.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].routine, c.awards[i].routine) << i;
      EXPECT_EQ(got[i].player, c.awards[i].player) << i;
      EXPECT_EQ(got[i].value, c.awards[i].value) << i;
    }
    EXPECT_EQ(g::rd8(kBlock + in_block(OBJ_AWARD_STEP)), c.step_after);
    EXPECT_EQ(printed, c.printed);
    TearDown();
  }
  // Step 6 restarts at the set-up base; a base of 1 stays 1 (only 2 and
  // more become 2).
  SetUp();
  poke32(kBlock + in_block(OBJ_STATE_FLAGS), 0x00010020u);
  poke16(kBlock + in_block(OBJ_POINTS), u16(-1));
  poke8(kBlock + in_block(OBJ_ACTION_SETUP), 0xC1);
  poke8(kBlock + in_block(OBJ_AWARD_STEP), 6);
  stub_ret(prog::kRandomByte, 0);
  ASSERT_TRUE(go(kAward));
  ASSERT_EQ(count(kAwardStep), 1);
  EXPECT_EQ(calls_of(kAwardStep)[0].a[2], 1u);
  EXPECT_EQ(g::rd8(kBlock + in_block(OBJ_AWARD_STEP)), 1);
}

}  // namespace
