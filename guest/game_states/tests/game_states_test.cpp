// The four game states between plays: the latch rule of start, per-frame and
// end routines, the set-up of each state (calls in order with their
// arguments, link words, player-record flags and data blocks), the frame
// sequence, the pause and freeze handling, the timers and the fade.
#include <gtest/gtest.h>

#include <map>

#include "guest/game_states/game_states.h"
#include "guest/testing/routine_test.h"

using namespace game_states;

namespace {

// One recorded call of a stubbed routine. Equality covers the address and the argument list,
// length included, so an expected sequence matches only when order, callees and arguments all
// agree.
struct callv {
  u32 addr;
  std::vector<u32> args;
  bool operator==(const callv& o) const { return addr == o.addr && args == o.args; }
};
// Lets a failed comparison print calls as hex instead of raw bytes; the stream goes back to
// decimal at the end so that later numbers in the same message read normally.
std::ostream& operator<<(std::ostream& os, const callv& c) {
  os << std::hex << "{" << c.addr << ":";
  for (u32 a : c.args) os << " " << a;
  return os << "}" << std::dec;
}

// Every callee and how many of a0-a3 (then +16) it reads.
const std::map<u32, int> kCallees = {
    {kDisplayReset, 0},   {kDisplayBits, 2},  {kTileBlock, 5},     {kFrameEnd3d, 0},     {kSetSendSwitch, 1},
    {kFadeDown, 2},       {kFallDelayed, 3},  {kFadeUp, 2},        {kCountersReset, 0},  {kAutoUpdate, 1},
    {kDemoUpdate, 1},     {kDemoShotRay, 0},  {kPlayerUpdate, 1},  {kPlayerShotRay, 0},  {kPartnerUpdate, 1},
    {kInit, 0},           {kObjectPass, 0},   {kWindowPrint, 1},   {kLinkTrackReset, 0}, {kRecordInit, 4},
    {kRecordsUpdate, 0},  {kEmptyRoutine, 0}, {kLocalCounters, 0}, {kPlayGlobals, 0},    {kRecordDriver, 0},
    {kHookCaller, 0},     {kReset, 0},        {kStatsFrame, 0},    {kSelectSet, 1},      {kSoundOn, 0},
    {kResetGameState, 0}, {kReqStart, 1},     {kReqStep, 0},       {kStatusDisplay, 0},  {kStatusReset, 0},
};

// Records 0 and 1 written out as literal addresses, 0x474 bytes apart, so the expectations do not
// depend on the record() helper that the routines themselves use.
constexpr u32 kRec0 = 0x802F4060u, kRec1 = 0x802F44D4u;

class GameStatesTest : public GuestRoutineTest {
 protected:
  // Calls in the order made, filled by the stubs. frame() empties it first, so after a frame it
  // holds that frame's calls alone, while after a start routine it holds everything since SetUp or
  // the last clear.
  std::vector<callv> seen;
  std::vector<s16> pause_seen;  // the pause halfword as the record updates saw it
  // What the kReqStep stub leaves in v0; the linked frame must hand it back unchanged.
  s32 machine_result = 0;
  // Set this after SetUp, which puts it back to 1, and before the start routine runs, because the
  // record init stub copies it during that run.
  s16 init_lives = 1;  // the setting each record init leaves
  // Stubs every callee to log itself and imitate the few side effects that the states depend on,
  // then gives the shared words known values. Several tests call this again inside their loops, so
  // the members are reset here too and no case inherits the calls or settings of the one before.
  void SetUp() override {
    GuestRoutineTest::SetUp();
    seen.clear();
    pause_seen.clear();
    machine_result = 0;
    init_lives = 1;
    for (const auto& [addr, n] : kCallees) {
      // Plain copies, because C++17 does not allow a lambda to capture the names of a structured
      // binding.
      const u32 a = addr;
      const int nargs = n;
      stub(a, [this, a, nargs](u32) {
        callv c{a, {}};
        // The first four arguments travel in a0-a3 and the fifth on the caller's stack at sp + 16,
        // so they have to be read at the moment of the call.
        const u32 v[5] = {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), peek32(g::r(g::SP) + 16)};
        // Registers beyond the callee's own count may hold leftovers from earlier work; leaving
        // them out keeps them from upsetting the comparison.
        for (int i = 0; i < nargs; ++i) c.args.push_back(v[i]);
        seen.push_back(c);
        if (a == kAutoUpdate || a == kPlayerUpdate || a == kDemoUpdate || a == kPartnerUpdate || a == kRecordDriver)
          pause_seen.push_back(s16(peek16(kPause)));
        if (a == kReqStep) g::r(g::V0, u32(machine_result));
        // The play frame's routines may change the pause halfword; plays A
        // and B put it back.
        if (a == kObjectPass) poke16(kPause, u16(peek16(kPause) ^ 0x4000));
        // The sound set number is kept as state across calls: a start routine passes through 3 and
        // ends on the set it selects, and play B's frame later decides by this number whether to
        // call kSelectSet again.
        if (a == kSoundOn) poke32(kSoundSetNumber, 3);
        if (a == kSelectSet) poke32(kSoundSetNumber, g::r(g::A0));
        // Stands in for the record set-up and fills the fields that are read afterwards. The lives
        // value must be in place before play B's start looks at it, and 2400 is the full
        // countdown, at which play B's frame draws no block.
        if (a == kRecordInit) {
          const u32 rec = record(g::r(g::A0));
          poke32(rec + 0x358, g::r(g::A1));
          poke32(rec + PR_FLAGS, g::r(g::A2));
          poke16(rec + PR_LIVES, u16(init_lives));
          poke16(rec + PR_TIME_LIMIT, 2400);
        }
      });
    }
    // Equal stamps let the linked frame past its first test; a test that wants the refusal changes
    // one of them.
    poke32(kOwnStamp, 0x20261217u);
    poke32(kPeerStamp, 0x20261217u);
    // Index, link mode and timeout begin nonzero so that their clearing by a start routine can be
    // seen.
    poke32(kLocalIndex, 1);
    poke32(kLinkMode, 2);
    poke32(kLinkTimeout, 16);
    poke32(kSide, 0);
    // Bit 7 is clear here: the linked start must leave 0x43, while plays A and B must turn it into
    // 0xC3.
    poke8(kGameFlags, 0x43);
    // The two records carry different bits, so setting the frozen bit must show as an OR that
    // keeps the rest, not as a plain store.
    poke32(kRec0 + PR_FLAGS, 0x00000101u);
    poke32(kRec1 + PR_FLAGS, 0x80000001u);
  }
  std::vector<u32> addrs() const {
    std::vector<u32> v;
    for (const auto& c : seen) v.push_back(c.addr);
    return v;
  }
  // Picks out the calls to one routine, still in call order. The result is empty when there were
  // none, so a caller that indexes [0] relies on a recorded call.
  std::vector<callv> calls_to(u32 addr) const {
    std::vector<callv> v;
    for (const auto& c : seen)
      if (c.addr == addr) v.push_back(c);
    return v;
  }
  // Runs one frame routine with fresh logs and returns its v0 as a signed number.
  s32 frame(u32 routine) {
    seen.clear();
    pause_seen.clear();
    // A filler that is none of the expected results, so a routine that leaves v0 unset cannot pass
    // for 0, 1 or -1.
    g::r(g::V0, 0x5A5A5A5Au);
    EXPECT_TRUE(run(routine));
    // The stack pointer must be back at the top, which shows that each path popped the frame it
    // pushed.
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return g::rs(g::V0);
  }
};

// The five calls shared by the play frames. Plays B and C add their shot ray after them; the
// linked frame runs the same five after kStatsFrame.
const std::vector<u32> kPlayFrameTail = {kRecordDriver, kHookCaller, kRecordsUpdate, kObjectPass, kFrameEnd3d};

std::vector<u32> cat(std::vector<u32> a, const std::vector<u32>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST_F(GameStatesTest, StartsRunOncePerEntryAndFramesAnswerMinusOneWhenNotRunning) {
  struct State {
    u32 start, frame, end, latch;
  } states[] = {{kLinkedStart, kLinkedFrame, kLinkedEnd, kLinkedLatch},
                {kPlayAStart, kPlayAFrame, kPlayAEnd, kPlayALatch},
                {kPlayBStart, kPlayBFrame, kPlayBEnd, kPlayBLatch},
                {kPlayCStart, kPlayCFrame, kPlayCEnd, kStateLatch}};
  for (const auto& s : states) {
    SetUp();
    ASSERT_TRUE(run(s.start));
    EXPECT_EQ(peek32(s.latch), 1u);
    EXPECT_FALSE(seen.empty());
    // Twice: nothing.
    seen.clear();
    // Marker values: a second start that got past the latch would reload a timer with 7,200 or
    // 3,600, and the sum checked below would no longer be 15.
    poke32(kStateTimer, 5);
    poke32(kPlayBTimer, 5);
    poke32(kPlayCTimer, 5);
    ASSERT_TRUE(run(s.start));
    EXPECT_TRUE(seen.empty()) << std::hex << s.start;
    EXPECT_EQ(peek32(kStateTimer) + peek32(kPlayBTimer) + peek32(kPlayCTimer), 15u);

    ASSERT_TRUE(run(s.end));
    EXPECT_EQ(peek32(s.latch), 0u);
    EXPECT_EQ(addrs(), s.end == kLinkedEnd ? std::vector<u32>{kReset} : std::vector<u32>{});

    // A frame after the end touches nothing.
    fill(0x802CE900u, 0x800, 0x3C);
    // The block just filled includes latches, such as play A's at 0x802CF004, so this one has to
    // be zeroed again for the state to count as not running.
    poke32(s.latch, 0);
    std::vector<u8> before(0x800);
    for (u32 i = 0; i < 0x800; ++i) before[i] = peek8(0x802CE900u + i);
    EXPECT_EQ(frame(s.frame), -1);
    EXPECT_TRUE(seen.empty());
    for (u32 i = 0; i < 0x800; ++i) ASSERT_EQ(peek8(0x802CE900u + i), before[i]) << std::hex << i;
    TearDown();
  }
}

TEST_F(GameStatesTest, LinkedStateStartSuspendsBothRecordsAndOpensTheLink) {
  ASSERT_TRUE(run(kLinkedStart));
  EXPECT_EQ(seen, (std::vector<callv>{{kDisplayReset, {}},
                                      {kSelectSet, {1}},
                                      {kSetSendSwitch, {1}},
                                      {kPlayGlobals, {}},
                                      {kInit, {}},
                                      {kResetGameState, {}},
                                      {kLinkTrackReset, {}},
                                      {kReqStart, {0}}}));
  // 0x00000101 and 0x80000001 each gain 0x20000000 and lose nothing.
  EXPECT_EQ(peek32(kRec0 + PR_FLAGS), 0x20000101u);
  EXPECT_EQ(peek32(kRec1 + PR_FLAGS), 0xA0000001u);
  EXPECT_EQ(peek32(kLocalIndex), 0u);
  EXPECT_EQ(peek32(kLinkMode), 0u);
  EXPECT_EQ(peek32(kLinkTimeout), 0u);
  EXPECT_EQ(peek8(kGameFlags), 0x43u);
  // The first run began with bit 7 already clear, so it could not show the clearing. Now 0xC3 must
  // become 0x43, and the latch has to be reopened or the start would return at once.
  poke8(kGameFlags, 0xC3);
  poke32(kLinkedLatch, 0);
  ASSERT_TRUE(run(kLinkedStart));
  EXPECT_EQ(peek8(kGameFlags), 0x43u);
}

TEST_F(GameStatesTest, LinkedStateFrameStepsItsMachineWhileTheStampsMatch) {
  const std::vector<u32> sequence = {kStatsFrame, kRecordDriver, kHookCaller, kRecordsUpdate, kObjectPass, kFrameEnd3d};
  // Setting the latch directly is enough for the frame routine and keeps the start's calls out of
  // the log.
  poke32(kLinkedLatch, 1);
  // Zero and positive results take the same path; -2 adds the message print between the step and
  // the statistics screens, and the other calls still run.
  for (s32 result : {0, 3, -2}) {
    machine_result = result;
    EXPECT_EQ(frame(kLinkedFrame), result);
    std::vector<callv> expect{{kReqStep, {}}};
    if (result < 0) expect.push_back({kWindowPrint, {kStepMessage}});
    for (u32 a : sequence) expect.push_back({a, {}});
    EXPECT_EQ(seen, expect) << result;
  }
  poke32(kPeerStamp, 0x20261218u);
  EXPECT_EQ(frame(kLinkedFrame), -1);
  EXPECT_TRUE(seen.empty());
  // A stamp mismatch refuses the frame but does not end the state: the latch stays on, so a later
  // frame with equal stamps would run again.
  EXPECT_EQ(peek32(kLinkedLatch), 1u);
}

TEST_F(GameStatesTest, TimedPlaysSetUpTheirWordsLinkAndRecords) {
  // The side changes the flags but not the data: bit 1 goes to the other record on side 0 and to
  // the own record otherwise, while bit 31 marks the other record in all four cases. Side 7 must
  // act like side 1.
  struct Case {
    u32 start, side;
    u32 own_data, own_flags, other_data, other_flags;
  } cases[] = {
      {kPlayAStart, 0, kPlayAOwnData, 0x8000, kPlayAOtherData, 0x80008002u},
      {kPlayAStart, 1, kPlayAOwnData, 0x8002, kPlayAOtherData, 0x80008000u},
      {kPlayBStart, 0, kPlayBOwnData, 0x8000, kPlayBOtherData, 0x80008002u},
      {kPlayBStart, 7, kPlayBOwnData, 0x8002, kPlayBOtherData, 0x80008000u},
  };
  const std::vector<u32> common = {kCountersReset, kDisplayReset, kSetSendSwitch,  kSoundOn,
                                   kPlayGlobals,   kInit,         kResetGameState, kLinkTrackReset};
  for (const auto& c : cases) {
    SetUp();
    poke32(kSide, c.side);
    // As a signed halfword this is -2, so the saved 32-bit copy must be sign-extended to
    // 0xFFFFFFFE and not read 0x0000FFFE.
    poke16(kPause, 0xFFFE);
    poke32(kPlayAFreeze, 9);
    poke32(kPlayBFreeze, 9);
    poke16(kStatusMessage, 0x7777);
    ASSERT_TRUE(run(c.start));
    const bool a = c.start == kPlayAStart;
    std::vector<u32> order = a ? std::vector<u32>{kDisplayBits, kFallDelayed} : std::vector<u32>{kFadeDown};
    order = cat(order, common);
    if (!a) order = cat(order, {kEmptyRoutine, kStatusReset});
    order = cat(order, {kSelectSet, kRecordInit, kRecordInit});
    EXPECT_EQ(addrs(), order) << std::hex << c.start;
    if (a) {
      EXPECT_EQ(calls_to(kDisplayBits)[0].args, (std::vector<u32>{0, 1}));
      EXPECT_EQ(calls_to(kFallDelayed)[0].args, (std::vector<u32>{0x02000000u, 30, 3}));
    } else {
      EXPECT_EQ(calls_to(kFadeDown)[0].args, (std::vector<u32>{0x02000000u, 30}));
      EXPECT_EQ(peek16(kStatusMessage), 0u);
    }
    EXPECT_EQ(calls_to(kSetSendSwitch)[0].args, std::vector<u32>{0});
    EXPECT_EQ(calls_to(kSelectSet)[0].args, std::vector<u32>{a ? 0u : 2u});
    EXPECT_EQ(calls_to(kRecordInit), (std::vector<callv>{{kRecordInit, {0, c.own_data, c.own_flags, 0}},
                                                         {kRecordInit, {1, c.other_data, c.other_flags, 0}}}));
    EXPECT_EQ(peek32(a ? kStateTimer : kPlayBTimer), 7200u);
    EXPECT_EQ(peek32(a ? kPlayAFreeze : kPlayBFreeze), 0u);
    EXPECT_EQ(peek32(a ? kPauseCopy : kPlayBSavedPause), 0xFFFFFFFEu);
    EXPECT_EQ(peek32(kLocalIndex), 0u);
    EXPECT_EQ(peek32(kLinkMode), 0u);
    EXPECT_EQ(peek32(kLinkTimeout), 0u);
    EXPECT_EQ(peek8(kGameFlags), 0xC3u);
    // Play B turns the own record's setting 1 into 2.
    EXPECT_EQ(peek16(kRec0 + PR_LIVES), a ? 1u : 2u);
    EXPECT_EQ(peek16(kRec1 + PR_LIVES), 1u);
    TearDown();
  }
}

// Play B raises only a setting of exactly 1 to 2; 0, 3 and -1 stay.
TEST_F(GameStatesTest, PlayBRaisesOnlyASettingOfOne) {
  for (s16 lives : {s16(0), s16(1), s16(3), s16(-1)}) {
    SetUp();
    init_lives = lives;
    ASSERT_TRUE(run(kPlayBStart));
    EXPECT_EQ(s16(peek16(kRec0 + PR_LIVES)), lives == 1 ? 2 : lives) << lives;
    EXPECT_EQ(s16(peek16(kRec1 + PR_LIVES)), lives) << lives;
    TearDown();
  }
}

TEST_F(GameStatesTest, PlayCPicksItsDataPairBySelectorAndSide) {
  // Each value tells its place: 0x1002 is the first pointer of entry 2 and 0x2002 the second, so a
  // wrong entry or a swapped pair shows up in the failure.
  for (u32 k = 0; k < 3; ++k) {
    poke32(kPlayCPairs + 8 * k, 0x1000u + k);
    poke32(kPlayCPairs + 8 * k + 4, 0x2000u + k);
  }
  // The expected entry k is (selector + side) % 3 with a signed remainder, and a negative
  // remainder goes to entry 0. Selector 5 on side 1 gives 6 % 3 = 0; selector -1 on side 0 gives
  // -1, hence 0.
  struct Case {
    s32 selector;
    u32 side, k;
  } cases[] = {{0, 0, 0}, {2, 0, 2}, {2, 1, 0}, {1, 1, 2}, {5, 0, 2}, {5, 1, 0}, {-1, 0, 0}, {-4, 1, 0}, {-2, 0, 0}};
  for (const auto& c : cases) {
    SetUp();
    for (u32 k = 0; k < 3; ++k) {
      poke32(kPlayCPairs + 8 * k, 0x1000u + k);
      poke32(kPlayCPairs + 8 * k + 4, 0x2000u + k);
    }
    poke32(kGameCycle, u32(c.selector));
    poke32(kSide, c.side);
    const u32 divides = kq_n_divides;
    ASSERT_TRUE(run(kPlayCStart));
    // The selector's signed remainder by 3: one divide on either side.
    EXPECT_EQ(kq_n_divides - divides, 1u) << c.selector << " side " << c.side;
    // Side 0 gives the own record the second pointer of the pair and the other record the first;
    // side 1 swaps them, and flag bit 1 moves with the first pointer.
    const std::vector<callv> expect = c.side == 0
                                          ? std::vector<callv>{{kRecordInit, {0, 0x2000u + c.k, 0x8000, 0}},
                                                               {kRecordInit, {1, 0x1000u + c.k, 0x80008002u, 0}}}
                                          : std::vector<callv>{{kRecordInit, {0, 0x1000u + c.k, 0x8002, 0}},
                                                               {kRecordInit, {1, 0x2000u + c.k, 0x80008000u, 0}}};
    EXPECT_EQ(calls_to(kRecordInit), expect) << c.selector << " side " << c.side;
    EXPECT_EQ(peek32(kPlayCTimer), 3600u);
    EXPECT_EQ(calls_to(kFadeDown)[0].args, (std::vector<u32>{0x02000000u, 30}));
    EXPECT_EQ(calls_to(kSelectSet)[0].args, std::vector<u32>{2});
    EXPECT_EQ(peek32(kStateLatch), 1u);
    TearDown();
  }
}

TEST_F(GameStatesTest, PlayAFrameCountsUnpausedFramesWithTheFreezeMerged) {
  ASSERT_TRUE(run(kPlayAStart));  // own record 0, other record 1
  // First counted frame: no K5M1 call; then at 7,198 the bits go to (1, 1).
  EXPECT_EQ(frame(kPlayAFrame), 0);
  EXPECT_EQ(addrs(), cat({kAutoUpdate, kAutoUpdate}, kPlayFrameTail));
  EXPECT_EQ(calls_to(kAutoUpdate), (std::vector<callv>{{kAutoUpdate, {kRec0}}, {kAutoUpdate, {kRec1}}}));
  EXPECT_EQ(frame(kPlayAFrame), 0);
  EXPECT_EQ(peek32(kStateTimer), 7198u);
  // The bits switch in the frame that is entered with 7,198, which then counts down to 7,197, not
  // in the frame before that brings the timer to 7,198.
  EXPECT_EQ(frame(kPlayAFrame), 0);
  EXPECT_EQ(calls_to(kDisplayBits), (std::vector<callv>{{kDisplayBits, {1, 1}}}));
  EXPECT_EQ(peek32(kStateTimer), 7197u);

  // The freeze request: the frame runs paused, the pause comes back as it
  // was (the pool pass's change undone) and the frame still counts.
  poke32(kPlayAFreeze, 1);
  EXPECT_EQ(frame(kPlayAFrame), 0);
  EXPECT_EQ(pause_seen, (std::vector<s16>{1, 1, 1}));
  EXPECT_EQ(peek16(kPause), 0u);
  EXPECT_EQ(peek32(kStateTimer), 7196u);

  // Paused: the timer holds.
  poke32(kPlayAFreeze, 0);
  poke16(kPause, 0x0100);
  EXPECT_EQ(frame(kPlayAFrame), 0);
  EXPECT_EQ(peek16(kPause), 0x0100u);
  EXPECT_EQ(peek32(kPauseCopy), 0x100u);
  EXPECT_EQ(peek32(kStateTimer), 7196u);

  // Running out: 1 from 0 or less, and on every counted frame after.
  poke16(kPause, 0);
  // The result is judged after the count: 2 to 1 returns 0, 1 to 0 returns 1, and 0 to -1 returns
  // 1 again, as the timer does not stop at zero.
  poke32(kStateTimer, 2);
  EXPECT_EQ(frame(kPlayAFrame), 0);
  EXPECT_EQ(frame(kPlayAFrame), 1);
  EXPECT_EQ(frame(kPlayAFrame), 1);
  EXPECT_EQ(s32(peek32(kStateTimer)), -1);
}

TEST_F(GameStatesTest, PlayAPausedFromTheStartNeverSwitchesTheBits) {
  ASSERT_TRUE(run(kPlayAStart));
  // The pause holds the timer at 7,200, so it cannot come down to the 7,198 at which the bits
  // switch.
  poke16(kPause, 1);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(frame(kPlayAFrame), 0);
  EXPECT_EQ(peek32(kStateTimer), 7200u);
  EXPECT_TRUE(calls_to(kDisplayBits).empty());
}

TEST_F(GameStatesTest, PlayBFrameFollowsThePeerSoundSetAndDrawsTheFreezeBlock) {
  ASSERT_TRUE(run(kPlayBStart));  // sound set 2
  poke8(kLinkSetting, 0xFD);      // low bits 5: entry 1040
  // The order of the cases matters, because the sound set carries over. Peer type 3 makes a call
  // once and not again while it stays 3; type 0 then calls to go back to set 2. The block needs a
  // nonzero freeze and a countdown below 2,400, so 2,399 and -5 draw it and 2,400 does not.
  struct Case {
    u8 peer_type;
    u32 freeze;
    s16 countdown;
    bool sound_call, block;
  } cases[] = {{4, 0, 100, false, false},
               {3, 0, 100, true, false},
               {3, 1, 2400, false, false},
               {0, 1, 2399, true, true},
               {0, 1, -5, false, true}};
  for (const auto& c : cases) {
    poke8(kPeerFrameType, c.peer_type);
    poke32(kPlayBFreeze, c.freeze);
    poke16(kRec0 + PR_TIME_LIMIT, u16(c.countdown));
    const u32 before = peek32(kPlayBTimer);
    EXPECT_EQ(frame(kPlayBFrame), 0);
    std::vector<u32> order;
    if (c.sound_call) order.push_back(kSelectSet);
    order = cat(order, {kPlayerUpdate, kPartnerUpdate, kLocalCounters, kStatusDisplay});
    if (c.block) order.push_back(kTileBlock);
    order = cat(order, kPlayFrameTail);
    order.push_back(kPlayerShotRay);
    EXPECT_EQ(addrs(), order) << int(c.peer_type) << " " << c.freeze << " " << c.countdown;
    if (c.block) {
      EXPECT_EQ(calls_to(kTileBlock)[0].args, (std::vector<u32>{36, 26, 1040, 2, 2}));
    }
    EXPECT_EQ(calls_to(kPlayerUpdate)[0].args, std::vector<u32>{kRec0});
    EXPECT_EQ(calls_to(kPartnerUpdate)[0].args, std::vector<u32>{kRec1});
    // Three routines log the pause: the two record updates and the record driver. All must see the
    // freeze value, although the halfword reads 0 again after the frame.
    EXPECT_EQ(pause_seen, std::vector<s16>(3, s16(c.freeze)));
    EXPECT_EQ(peek16(kPause), 0u);
    // A freeze does not hold the timer; only a pause that was there on entry does, as the 0xFFFF
    // frame below shows by staying at 7,195.
    EXPECT_EQ(peek32(kPlayBTimer), before - 1);
  }
  EXPECT_EQ(peek32(kSoundSetNumber), 2u);
  poke16(kPause, 0xFFFF);
  EXPECT_EQ(frame(kPlayBFrame), 0);
  EXPECT_EQ(peek32(kPlayBTimer), 7195u);
  EXPECT_EQ(peek32(kPlayBSavedPause), 0xFFFFFFFFu);
  poke16(kPause, 0);
  poke32(kPlayBTimer, 1);
  EXPECT_EQ(frame(kPlayBFrame), 1);
}

TEST_F(GameStatesTest, PlayCFrameFadesToBlack31FramesBeforeItsEnd) {
  poke32(kLocalIndex, 0);
  ASSERT_TRUE(run(kPlayCStart));
  poke8(kPeerFrameType, 2);
  // The pool pass's stub flips bit 14 of the pause halfword, and play C does
  // not restore it: a frame entered with 0x4000 ends unpaused and counts,
  // one entered with 0 ends paused.
  poke16(kPause, 0x4000);
  EXPECT_EQ(frame(kPlayCFrame), 0);
  EXPECT_EQ(addrs(), cat(cat({kDemoUpdate, kAutoUpdate}, kPlayFrameTail), {kDemoShotRay}));
  EXPECT_EQ(calls_to(kDemoUpdate)[0].args, std::vector<u32>{kRec0});
  EXPECT_EQ(calls_to(kAutoUpdate)[0].args, std::vector<u32>{kRec1});
  // The init stub left 1 here, so the 4 is play C's own doing.
  EXPECT_EQ(peek16(kRec0 + PR_LIVES), 4u);
  EXPECT_EQ(peek32(kPlayCTimer), 3599u);
  EXPECT_EQ(peek16(kPause), 0u);

  // The fade is tied to counting down to 31, not to standing at it: 32 to 31 starts it, the paused
  // frame at 31 does not start it again, and 31 to 30 is past it.
  struct Step {
    bool paused;
    s32 result;
    s32 timer;
    size_t fades;
  } steps[] = {{false, 0, 32, 0}, {false, 0, 31, 1}, {true, 0, 31, 0}, {false, 0, 30, 0}};
  poke32(kPlayCTimer, 33);
  for (const auto& st : steps) {
    // The values look reversed because the stub flips bit 14 during the frame: 0 becomes 0x4000
    // and ends paused, 0x4000 becomes 0 and counts.
    poke16(kPause, st.paused ? 0 : 0x4000);
    EXPECT_EQ(frame(kPlayCFrame), st.result);
    EXPECT_EQ(s32(peek32(kPlayCTimer)), st.timer);
    EXPECT_EQ(calls_to(kFadeUp).size(), st.fades) << st.timer;
    if (st.fades) {
      EXPECT_EQ(calls_to(kFadeUp)[0].args, (std::vector<u32>{0x02000000u, 30}));
    }
  }
  // From 2 the three frames reach 1, 0 and -1, so the end is reported at zero and on the frame
  // after it.
  poke32(kPlayCTimer, 2);
  for (s32 expect : {0, 1, 1}) {
    poke16(kPause, 0x4000);
    EXPECT_EQ(frame(kPlayCFrame), expect);
  }
  EXPECT_EQ(s32(peek32(kPlayCTimer)), -1);
}
