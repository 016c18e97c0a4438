// The readers of the set-up record pair: the link agreement code through its
// two case tables, the other cabinet's countdown, the end of running
// activities, the sound rule and silencing, and the start and leave requests.
#include "guest/setup_mode/tests/setup_test.h"

using namespace setup_mode;

namespace {

// Status 0 and 5 share the case that goes on to the phase table, and 1 and 4 share the case of
// code 5. Status 2 gives code 2, and 3 gives code 1. A status above 5 must never index this table.
constexpr u32 kStatusCaseWords[6] = {0x800173A4u, 0x8001742Cu, 0x80017434u, 0x8001743Cu, 0x8001742Cu, 0x800173A4u};
// Indexed by the peer phase less 1: phases 1 to 5 give codes 6, 7, 8, 11 and 9. The last case,
// phase 6, still looks at the peer scene before it gives 3 or 0.
constexpr u32 kPhaseCaseWords[6] = {0x800173E8u, 0x800173F0u, 0x800173F8u, 0x80017400u, 0x80017408u, 0x80017410u};

class LinkAgreementTest : public SetupTest {
 protected:
  // Both tables are written again here because tests below overwrite words in or beside them and
  // call SetUp for each row to get them back. The link_up at the end lets a test reach the status
  // lookup without setting stamps and sides itself.
  void SetUp() override {
    SetupTest::SetUp();
    canary_records();
    for (u32 i = 0; i < 6; ++i) poke32(kStatusCases + 4 * i, kStatusCaseWords[i]);
    for (u32 i = 0; i < 6; ++i) poke32(kPhaseCases + 4 * i, kPhaseCaseWords[i]);
    // Past the status table: the phase table, whose words would give other codes.
    link_up();
  }
  // A failed run is reported but does not stop the test, so the V0 returned then says nothing. The
  // read is signed, to compare with the s32 codes of the tables.
  s32 code() {
    EXPECT_TRUE(run(kAgreement));
    return g::rs(g::V0);
  }
};

}  // namespace

// An unlinked pair gives 1 before status or phase count: the row with status 6, phase 6 and scene
// 16 is linked and also gives 1, since that status is out of range. With status 0 and phase 6 the
// scene decides: 16 and 41 give 3, 15 gives 0, and 0x90 is read as -112, so it gives 0 too.
TEST_F(LinkAgreementTest, TheCodeFollowsTheLinkTheStatusAndThePhase) {
  struct Case {
    u32 own, peer, side, peer_side;
    u8 status;
    u32 phase;
    u8 peer_scene;
    s32 want;
  } cases[] = {
      {1, 2, 0, 1, 1, 0, 0, 1},   // stamps differ
      {7, 7, 0, 0, 1, 0, 0, 1},   // both on side 0
      {7, 7, 1, 1, 1, 0, 0, 1},   // both on side 1
      {7, 7, 1, 0, 6, 6, 16, 1},  // status 6: no lookup
      {7, 7, 0, 1, 0xFF, 6, 16, 1},
      {7, 7, 0, 1, 1, 0, 0, 5},
      {7, 7, 0, 1, 2, 0, 0, 2},
      {7, 7, 0, 1, 3, 0, 0, 1},
      {7, 7, 0, 1, 4, 0, 0, 5},
      {7, 7, 0, 1, 0, 0, 16, 9},  // phase 0
      {7, 7, 0, 1, 0, 7, 16, 9},  // phase 7
      {7, 7, 0, 1, 0, 0xFFFFFFFFu, 16, 9},
      {7, 7, 0, 1, 0, 1, 0, 6},
      {7, 7, 0, 1, 0, 2, 0, 7},
      {7, 7, 0, 1, 0, 3, 0, 8},
      {7, 7, 0, 1, 0, 4, 0, 11},
      {7, 7, 0, 1, 5, 5, 0, 9},
      {7, 7, 0, 1, 0, 6, 16, 3},
      {7, 7, 0, 1, 0, 6, 41, 3},
      {7, 7, 0, 1, 0, 6, 15, 0},
      {7, 7, 0, 1, 0, 6, 0x90, 0},  // negative scene byte
  };
  // Each row sets all seven inputs, because memory carries over from the row before.
  for (const auto& c : cases) {
    poke32(kOwnStamp, c.own);
    poke32(kPeerStamp, c.peer);
    poke32(kSide, c.side);
    poke32(kPeerSide, c.peer_side);
    poke8(kPeerBlock + REC_LINK, c.status);
    poke32(kPeerBlock + REC_PHASE, c.phase);
    poke8(kPeerBlock + REC_SCENE, c.peer_scene);
    EXPECT_EQ(code(), c.want) << c.status << " " << c.phase << " " << int(c.peer_scene);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

// Each lookup reads only inside its six-word table: the word beside a table
// is given a case address that would change the code if it were read (the
// first phase word after the status table, the word after the phase table,
// the last status word before the phase table, the word before the status
// table).
TEST_F(LinkAgreementTest, TheLookupsReadNoWordBesideTheirTables) {
  // The value in want is the code for an index out of range, 1 for the status and 9 for the phase.
  // The last row is the counterpart: phase 6 uses index 5, the final word, and must still be
  // accepted.
  struct Case {
    const char* name;
    u8 status;
    u32 phase;
    u32 beside, word;
    s32 want;
  } cases[] = {
      {"status 6", 6, 1, kStatusCases + 24, 0x8001742Cu, 1},
      {"status 0xFF", 0xFF, 1, kStatusCases - 4, 0x8001742Cu, 1},
      {"phase 7", 0, 7, kPhaseCases + 24, 0x800173E8u, 9},
      {"phase 0", 0, 0, kPhaseCases - 4, 0x800173F0u, 9},
      {"phase 6, the last in the table", 0, 6, kPhaseCases + 24, 0x800173E8u, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back the table words the previous row replaced. The word at kStatusCases + 24 is the
    // first phase word and the one at kPhaseCases - 4 is the case of status 5, so a leftover would
    // falsify a later lookup.
    SetUp();
    poke32(kOwnStamp, 7);
    poke32(kPeerStamp, 7);
    poke32(kSide, 0);
    poke32(kPeerSide, 1);
    poke8(kPeerBlock + REC_LINK, c.status);
    poke32(kPeerBlock + REC_PHASE, c.phase);
    // Scene 15 is just under the limit of 16, so phase 6 gives 0. A read past the table would
    // reach the case of code 6 instead.
    poke8(kPeerBlock + REC_SCENE, 15);
    poke32(c.beside, c.word);
    EXPECT_EQ(code(), c.want);
  }
}

using LinkAgreementDeathTest = LinkAgreementTest;

// Status 2 selects the word at kStatusCases + 8, which now points between two cases. The exit
// check runs in a child process and needs both the exit code and the address in the error output.
// The DeathTest suffix makes googletest run this suite ahead of the ordinary ones.
TEST_F(LinkAgreementDeathTest, ACaseWordThatNamesNoCaseStopsAtTheCoresTrap) {
  poke8(kPeerBlock + REC_LINK, 2);
  poke32(kStatusCases + 8, 0x800173B0u);
  EXPECT_EXIT(run(kAgreement), ::testing::ExitedWithCode(EXIT_CAME_BACK), "0x800173B0");
}

// A delay of 5 or more gives -16, and 0xFFFF counts as a large delay, not as -1. A status other
// than 2, or phase 3, gives -15. Otherwise the result is count less delay, which may be negative:
// 100 - 4 = 96, but 2 - 4 = -2.
TEST_F(LinkAgreementTest, PeerCountdownIsTheOtherCountLessTheDelay) {
  struct Case {
    u16 delay;
    u8 status;
    u32 phase, count;
    s32 want;
  } cases[] = {
      {5, 2, 0, 100, -16}, {0xFFFF, 2, 0, 100, -16}, {0, 1, 0, 100, -15}, {0, 3, 0, 100, -15},
      {0, 2, 3, 100, -15}, {0, 2, 0, 100, 100},      {4, 2, 0, 100, 96},  {4, 2, 5, 2, -2},
  };
  for (const auto& c : cases) {
    poke16(kLinkFrameAt, c.delay);
    poke8(kPeerBlock + REC_LINK, c.status);
    poke32(kPeerBlock + REC_PHASE, c.phase);
    poke32(kPeerBlock + REC_COUNT, c.count);
    ASSERT_TRUE(run(kPeerCountdown));
    EXPECT_EQ(g::rs(g::V0), c.want) << c.delay << " " << int(c.status) << " " << c.phase;
  }
}

// The argument is compared with each end routine's address, so 0x12345678, which matches none,
// leaves nothing out, just as 0 does. The routines that remain keep the order of kEndRoutines.
TEST_F(LinkAgreementTest, EndingActivitiesLeavesOutTheNamedEndRoutine) {
  struct Case {
    u32 except;
    std::vector<u32> want;
  } cases[] = {
      {0, {kEndState8, kEndState4, kEndState0, kEndStateF8, kEndSequence}},
      {kEndSequence, {kEndState8, kEndState4, kEndState0, kEndStateF8}},
      {kEndState0, {kEndState8, kEndState4, kEndStateF8, kEndSequence}},
      {0x12345678u, {kEndState8, kEndState4, kEndState0, kEndStateF8, kEndSequence}},
  };
  for (const auto& c : cases) {
    SetUp();
    for (u32 a : kEndRoutines) rec(a);
    // S0 must survive the call, so it gets a value that a routine using it without restoring it
    // would lose.
    g::r(g::S0, 0x5050);
    g::r(g::A0, c.except);
    ASSERT_TRUE(run(kEndActivities));
    EXPECT_EQ(order(), c.want) << std::hex << c.except;
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Busy means status 2, 3 or 4, and then neither word is written. Otherwise a setting that is not
// zero, 0x80 as well as 1, stores 2, and 0 stores 0.
TEST_F(LinkAgreementTest, TheSoundRuleFollowsTheSettingUnlessTheOtherCabinetIsBusy) {
  struct Case {
    u8 status, setting;
    u16 want;  // 0xEEEE: nothing stored
  } cases[] = {
      {0, 1, 2}, {1, 0x80, 2}, {5, 1, 2}, {1, 0, 0}, {2, 1, 0xEEEE}, {3, 0, 0xEEEE}, {4, 1, 0xEEEE},
  };
  for (const auto& c : cases) {
    poke8(kPeerBlock + REC_LINK, c.status);
    poke8(kDemoSetting, c.setting);
    poke16(kSoundEnable, 0xEEEE);
    poke16(kDemoSound, 0xEEEE);
    ASSERT_TRUE(run(kDemoSoundRule));
    EXPECT_EQ(peek16(kSoundEnable), c.want) << int(c.status);
    EXPECT_EQ(peek16(kDemoSound), c.want) << int(c.status);
  }
}

// Silencing happens when the other cabinet is busy or the setting is 0. Music and sounds are
// stopped only if kDemoSound was set as well: status 4 with demo 0 clears the words but makes no
// call.
TEST_F(LinkAgreementTest, SilencingStopsMusicAndSoundsOnlyAfterDemoSound) {
  struct Case {
    u8 status, setting;
    u16 demo;
    bool silenced, stopped;
  } cases[] = {
      {1, 1, 2, false, false}, {0, 0, 2, true, true},  {3, 1, 2, true, true},
      {4, 1, 0, true, false},  {2, 0, 0, true, false},
  };
  for (const auto& c : cases) {
    SetUp();
    rec_all({kMusicSelect, kStopAllButCoin});
    poke8(kPeerBlock + REC_LINK, c.status);
    poke8(kDemoSetting, c.setting);
    poke16(kDemoSound, c.demo);
    poke16(kSoundEnable, 2);
    ASSERT_TRUE(run(kDemoSilence));
    if (c.stopped) {
      EXPECT_EQ(log, (std::vector<arg_call>{{kMusicSelect, {0xFFFFFFFFu}}, {kStopAllButCoin, {}}}));
    } else {
      EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(peek16(kSoundEnable), c.silenced ? 0u : 2u);
    EXPECT_EQ(peek16(kDemoSound), c.silenced ? 0u : c.demo);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(LinkAgreementTest, StartAndLeaveRequests) {
  ASSERT_TRUE(run(kRequestStart));
  EXPECT_EQ(peek32(kStartRequest), 1u);
  EXPECT_EQ(g::r(g::V0), 1u);

  // Idle starts at -33; -32 still counts as running. Both conditions are needed for the wish: -33
  // with input 0x80 is idle but raises nothing, and -32 with 0x100 is refused.
  struct Case {
    s16 countdown;
    u16 input;
    bool wish, idle;
  } cases[] = {
      {-33, 0x100, true, true}, {-256, 0xFFFF, true, true}, {-32, 0x100, false, false},
      {0, 0x100, false, false}, {-33, 0x80, false, true},   {4, 0, false, false},
  };
  for (const auto& c : cases) {
    // Two unrelated bits are set beforehand, to show that the wish is merged into the flag word
    // and does not replace it.
    flags(0x20000001u);
    poke16(kCountdown, u16(c.countdown));
    poke16(kSwitchNew, c.input);
    ASSERT_TRUE(run(kLeaveWishInput));
    EXPECT_EQ(flags(), 0x20000001u | (c.wish ? kLeaveWish : 0u)) << c.countdown;
    ASSERT_TRUE(run(kCountdownIdle));
    EXPECT_EQ(g::r(g::V0), c.idle ? 1u : 0u) << c.countdown;
  }
}
