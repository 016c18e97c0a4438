// The display reset, the play-record starts, the game end, the game set-up
// and the game step, checked through the calls they make in order with their
// arguments and the play-record and link words they write.
#include <gtest/gtest.h>

#include "core/board_hooks.h"
#include "guest/game_setup/game_setup.h"
#include "guest/testing/routine_test.h"
#include "vr/front_end.h"

using namespace game_setup;

namespace {

// Runs the game's start, end, set-up and frame routines with their callees stubbed, then checks
// the calls and the words left in guest memory. Stubs append each call with its arguments to one
// list, which is compared whole with the expected sequence, so order, count and arguments are
// tested together. The fixture seeds the play record with a different value per word, and a helper
// sets the link inputs that the kind and link kind are worked out from. Where the order of a store
// and a call matters, a stub samples memory at the moment it is called. Tests with several rows
// run SetUp and TearDown for each row.
struct call6 {
  u32 addr, a0, a1, a2, a3, a4, a5;
  bool operator==(const call6& o) const {
    return addr == o.addr && a0 == o.a0 && a1 == o.a1 && a2 == o.a2 && a3 == o.a3 && a4 == o.a4 && a5 == o.a5;
  }
};
// Lets a failed comparison print the calls. Numbers come out in hexadecimal without a prefix, and
// the stream is put back to decimal so that later output is not affected.
std::ostream& operator<<(std::ostream& os, const call6& c) {
  return os << std::hex << "{" << c.addr << ": " << c.a0 << "," << c.a1 << "," << c.a2 << "," << c.a3 << "," << c.a4
            << "," << c.a5 << "}" << std::dec;
}

// Serves both as the expected sequence and as the list of addresses to stub. The set-up makes
// these ten calls itself instead of calling the display reset, so its test inserts the same table.
const std::vector<call6> kResetCalls = {
    {kSetWindow, 20, 2, 19, 8, 0, 0},        {kWindowAttr, 0xF000, 0, 0, 0, 0, 0},
    {kBufClear, 0, 0, 0, 0, 0, 0},           {kBufSetWindow, 17, 12, 16, 12, 0, 0},
    {kProjection, 0x5A0, 320, 240, 0, 0, 0}, {kProjection2, 0, 0, 0, 0, 0, 0},
    {kViewRotation, 0, 0, 0, 4, 0, 0},       {kSetViewOrigin, 0, 0, 0, 0, 0, 0},
    {kRotationSelect, 2, 0, 0, 0, 0, 0},     {kLightColour, 0xFFFFFF, 0, 0, 0, 0, 0}};

class GameStartTest : public GuestRoutineTest {
 protected:
  std::vector<call6> seen;
  // Every callee recorded with a0-a3 (only where the callee takes them) and
  // the two stack words of the projection call.
  void record(u32 addr, int nargs) {
    // Arguments beyond the callee's count stay 0, because those registers hold leftovers that
    // would make the comparison fail for no reason. The projection's fifth and sixth arguments are
    // read from the caller's stack at 16 and 20, above the space of the four register arguments.
    stub(addr, [this, addr, nargs](u32) {
      const u32 sp = g::r(g::SP);
      call6 c{addr, 0, 0, 0, 0, 0, 0};
      const u32 v[4] = {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)};
      if (nargs > 0) c.a0 = v[0];
      if (nargs > 1) c.a1 = v[1];
      if (nargs > 2) c.a2 = v[2];
      if (nargs > 3) c.a3 = v[3];
      if (addr == kProjection) c.a4 = g::rd32(sp + 16), c.a5 = g::rd32(sp + 20);
      seen.push_back(c);
    });
  }
  void record_display() {
    // Argument counts in the order of kResetCalls. The two tables are matched by index, so a call
    // added or moved in one must be added or moved in the other.
    const int n[10] = {4, 1, 0, 4, 4, 3, 4, 3, 1, 1};
    for (int i = 0; i < 10; ++i) record(kResetCalls[i].addr, n[i]);
  }
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // Tests call SetUp once per row on the same fixture object, so calls from the previous row
    // would otherwise stay in the list.
    seen.clear();
    // The cabinet's step before the player records, as start-up lends it.
    vdl_board.cabinet_prepare_player = qvdl_cabinet_prepare_player;
    // The side is a host variable outside guest memory. It is set here and again in TearDown, so a
    // row that chose side 2 cannot affect a later test.
    qvdl_cabinet_side = 1;
    // Play-record words with values that show which ones are written.
    for (u32 a = kRecFrames; a <= kRecEndPos; a += 4) poke32(a, 0x1110 + a - kRecFrames);
    poke32(kRecEndPos + 4, 0xCAFEF00Du);  // canary: the link state word follows
  }
  void TearDown() override {
    qvdl_cabinet_side = 1;
    GuestRoutineTest::TearDown();
  }
  // Sets the three inputs of the record starts. State 2 means linked and gives kind 2 when the
  // kind is not forced. A timeout above 0 gives a new game link kind 2; otherwise peer type 3
  // gives 1, type 4 gives 2 and other types 0.
  void link(u32 state, s32 timeout, u8 peer) {
    poke32(kLinkMode, state);
    poke32(kLinkTimeout, u32(timeout));
    poke8(kPeerFrameType, peer);
  }
};

}  // namespace

TEST_F(GameStartTest, DisplayResetMakesItsTenCallsInOrder) {
  record_display();
  // Puts junk in the two stack argument slots of the routine's coming 32-byte frame. The zeros
  // expected for the projection can then only come from the routine's own stores.
  poke32(kStackTop - 32 + 16, 0x77777777u);
  poke32(kStackTop - 32 + 20, 0x66666666u);
  ASSERT_TRUE(run(kDisplayReset));
  EXPECT_EQ(seen, kResetCalls);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(g::r(g::RA), kHostSite + 8);
}

TEST_F(GameStartTest, RecordStartsSetKindAndLinkKind) {
  struct row {
    u32 routine, a0, state;
    s32 timeout;
    u8 peer;
    u32 kind, link_kind;
  };
  const row rows[] = {
      {kNewGameStart, 1, 0, 0, 0, 3, 0},   {kNewGameStart, 1, 2, 0, 3, 3, 1},  {kNewGameStart, 0, 2, 0, 4, 2, 2},
      {kNewGameStart, 0, 1, 0, 5, 1, 0},   {kNewGameStart, 0, 0, 16, 3, 1, 2}, {kNewGameStart, 0, 0, -1, 3, 1, 1},
      {kNewGameStart, 0, 0, 1, 3, 1, 2},  // a timeout of 1 is positive, -1 is not
      {kContinueStart, 0, 2, 16, 3, 4, 1}, {kContinueStart, 0, 0, 0, 5, 4, 0}, {kContinueStart, 0, 0, 0, 4, 4, 2},
  };
  // The second row has a forced kind of 3 although the link state is 2, with peer type 3 still
  // giving link kind 1. The first continuation row has a timeout of 16 but link kind 1, not 2,
  // because a continuation looks at the peer type alone.
  for (const row& r : rows) {
    SetUp();
    link(r.state, r.timeout, r.peer);
    g::r(g::A0, r.a0);
    ASSERT_TRUE(run(r.routine));
    EXPECT_EQ(peek32(kRecFrames), 0u);
    EXPECT_EQ(peek32(kRecKind), r.kind) << std::hex << r.routine << " " << r.a0 << " " << r.state;
    EXPECT_EQ(peek32(kRecLinkKind), r.link_kind) << std::hex << r.routine << " " << r.timeout << " " << int(r.peer);
    if (r.routine == kNewGameStart) {
      for (u32 a = kRecGameFrames; a <= kRecEndPos; a += 4) EXPECT_EQ(peek32(a), 0u) << std::hex << a;
    } else {
      // The game words run on; only the continuation count moves.
      EXPECT_EQ(peek32(kRecGameFrames), 0x111Cu);
      // The seed of this word is 0x1110 plus its offset of 16, so 0x1120, and one continuation
      // makes it 0x1121.
      EXPECT_EQ(peek32(kRecContinues), 0x1121u);
      EXPECT_EQ(peek32(kRecRatioCount), 0x1124u);
      EXPECT_EQ(peek32(kRecEndPos), 0x112Cu);
    }
    EXPECT_EQ(peek32(kLinkMode), r.state);
    TearDown();
  }
}

TEST_F(GameStartTest, ContinuationsCountUntilTheNextNewGame) {
  g::r(g::A0, 0);
  // This first start is needed because the seeded continuation count is not 0; without it the
  // three continuations would not end at 3.
  ASSERT_TRUE(run(kNewGameStart));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(run(kContinueStart));
  EXPECT_EQ(peek32(kRecContinues), 3u);
  g::r(g::A0, 0);
  ASSERT_TRUE(run(kNewGameStart));
  EXPECT_EQ(peek32(kRecContinues), 0u);
}

TEST_F(GameStartTest, GameEndStoresThePositionThenFilesTheGame) {
  u32 pos_at_call = 0;
  // Reading the end position inside the filing stub shows that it was stored first. If the order
  // were reversed, the filing would run with the old position.
  stub(kFileGame, [&](u32) { pos_at_call = peek32(kRecEndPos); });
  g::r(g::A0, 0xFFFFFFFDu);  // stored unchanged, whatever it is
  ASSERT_TRUE(run(kGameEnd));
  EXPECT_EQ(pos_at_call, 0xFFFFFFFDu);
  EXPECT_EQ(called_addrs(), std::vector<u32>{kFileGame});
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(peek32(kRecRatioBase), 0x1128u);
}

TEST_F(GameStartTest, GameStepRunsTheFrameInOrderAndClaimsCoordinationWhileUnlinked) {
  const std::vector<u32> order = {kLinkReceive, kLocalFrame, kRecordDriver, kShots,    kHookCaller, kRecordsUpdate,
                                  kObjectPass,  kFrameEnd3d, kShotHit,      kLinkSend, kCoinStep};
  for (s32 timeout : {0, 16, 1}) {
    SetUp();
    for (u32 a : order) record(a, a == kCoinStep ? 1 : 0);
    // The top bit is clear in 0x35, so setting it gives 0xB5. Only a timeout of 0 does so; 16 and
    // 1 leave the byte alone.
    poke8(kGameFlags, 0x35);
    // The receive step sets the timeout word; the step tests it afterwards.
    stub(kLinkReceive, [&](u32) { poke32(kLinkTimeout, u32(timeout)); });
    // A leftover value in a0 that must not reach the last call, which is expected to get 0.
    g::r(g::A0, 0x99);
    ASSERT_TRUE(run(kGameStep));
    EXPECT_EQ(called_addrs(), order);
    EXPECT_EQ(seen.back(), (call6{kCoinStep, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(peek8(kGameFlags), timeout == 0 ? 0xB5 : 0x35) << timeout;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(GameStartTest, SetUpRunsTheWholeSequence) {
  struct row {
    int side;
    u32 state;
    s32 timeout;
    u32 route;
    u8 peer;
    u32 messages, kind, link_kind, route_seen;
    u8 flags_after;
  };
  const row rows[] = {
      {1, 2, 16, 0, 5, 1, 2, 2, 0, 0xC5},                                     // side 0 of a live link: coordinator
      {1, 2, 16, 1, 5, 1, 2, 2, 1, 0x45}, {1, 0, 0, 0, 5, 0, 1, 0, 0, 0x45},  // alone: bit left for the first step
      {1, 0, 0, 0, 4, 0, 1, 2, 0, 0x45},  {2, 1, 0, 0, 3, 0, 1, 1, 1, 0x45},  // right-hand cabinet takes route 1
      {2, 0, 0, 0, 3, 0, 1, 1, 0, 0x45},
  };
  for (const row& r : rows) {
    SetUp();
    qvdl_cabinet_side = r.side;
    link(r.state, r.timeout, r.peer);
    poke32(kSide, r.route);
    poke8(kGameFlags, 0x45);
    const std::pair<u32, int> callees[] = {
        {kSetSendSwitch, 1},  {kSeedRandom, 0}, {kDisplayBits, 2},   {kRasterSplit, 2},  {kBackdrop, 1},
        {kFadeDown, 2},       {kClearPage, 0},  {kSetTextMode, 1},   {kInit, 0},         {kResetGameState, 0},
        {kLinkTrackReset, 0}, {kPlayerInit, 1}, {kCountersReset, 0}, {kEmptyRoutine, 0}, {kStatusReset, 0},
        {kPlayGlobals, 0},    {kCoinDisarm, 0}};
    for (auto [a, n] : callees) record(a, n);
    record_display();
    u32 record_kind_at_seed = 0, mode_at_step = 0;
    // Replaces the plain recorder, so it has to add its own entry to the list. As the first call
    // after the play record is written, it can show that the kind was in place by then.
    stub(kSeedRandom, [&](u32) {
      record_kind_at_seed = peek32(kRecKind);
      seen.push_back({kSeedRandom, 0, 0, 0, 0, 0, 0});
    });
    stub(kGameStep, [&](u32) {
      mode_at_step = peek32(kTopMode);
      // The set-up stores mode 6 before the first game step and must not store it again
      // afterwards, or it would undo a mode change made during that step. The 9 has to survive
      // until the end.
      poke32(kTopMode, 9);  // what the game flow stores stands
      seen.push_back({kGameStep, 0, 0, 0, 0, 0, 0});
    });
    poke32(kTopMode, 2);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(run(kGameSetUp));
    const std::string log = testing::internal::GetCapturedStderr();

    std::vector<call6> want = {{kSetSendSwitch, r.messages, 0, 0, 0, 0, 0},
                               {kSeedRandom, 0, 0, 0, 0, 0, 0},
                               {kDisplayBits, 1, 1, 0, 0, 0, 0},
                               {kRasterSplit, 0xFFFFFFFFu, 0, 0, 0, 0, 0},
                               {kBackdrop, 0, 0, 0, 0, 0, 0},
                               {kFadeDown, 0x2000000u, 30, 0, 0, 0, 0},
                               {kClearPage, 0, 0, 0, 0, 0, 0},
                               {kSetTextMode, 2, 0, 0, 0, 0, 0}};
    want.insert(want.end(), kResetCalls.begin(), kResetCalls.end());
    for (u32 a : {kInit, kResetGameState, kLinkTrackReset}) want.push_back({a, 0, 0, 0, 0, 0, 0});
    // The player routine gets the route word as it stands after the cabinet hook has run. In the
    // fifth row the word starts at 0 and side 2 turns it into 1; in the last row link state 0
    // leaves it at 0.
    want.push_back({kPlayerInit, r.route_seen, 0, 0, 0, 0, 0});
    for (u32 a : {kCountersReset, kEmptyRoutine, kStatusReset, kPlayGlobals, kCoinDisarm, kGameStep})
      want.push_back({a, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(seen, want) << r.side << " " << r.state << " " << r.route;
    EXPECT_EQ(record_kind_at_seed, r.kind);
    EXPECT_EQ(peek32(kRecKind), r.kind);
    EXPECT_EQ(peek32(kRecLinkKind), r.link_kind);
    EXPECT_EQ(peek32(kRecContinues), 0u);
    // The game step is stubbed, so its own setting of the bit when the timeout is 0 does not
    // happen here. Only the set-up's change shows: 0x45 becomes 0xC5 in the first row.
    EXPECT_EQ(peek8(kGameFlags), r.flags_after);
    EXPECT_EQ(mode_at_step, kPlayMode);
    EXPECT_EQ(peek32(kTopMode), 9u);
    // Something is written to standard error exactly when the route was changed, so the rows that
    // keep their route must leave the log empty.
    EXPECT_EQ(log.empty(), r.route_seen == r.route);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(GameStartTest, SetUpClearsTheCoordinationBitOnSideOneOfALiveLink) {
  for (u32 a : {kSetSendSwitch, kSeedRandom, kDisplayBits, kRasterSplit, kBackdrop, kFadeDown, kClearPage, kSetTextMode,
                kInit, kResetGameState, kLinkTrackReset, kPlayerInit, kCountersReset, kEmptyRoutine, kStatusReset,
                kPlayGlobals, kCoinDisarm, kGameStep})
    stub(a);
  record_display();
  link(2, 16, 0);
  poke32(kSide, 1);
  poke8(kGameFlags, 0xFF);
  ASSERT_TRUE(run(kGameSetUp));
  EXPECT_EQ(peek8(kGameFlags), 0x7F);
  poke32(kSide, 0);
  poke8(kGameFlags, 0x00);
  ASSERT_TRUE(run(kGameSetUp));
  EXPECT_EQ(peek8(kGameFlags), 0x80);
  // Only a positive timeout word decides: 1 does, 0 and -1 leave the byte as it was.
  struct Case {
    s32 timeout;
    u32 side;
    u8 before, after;
  } cases[] = {{1, 1, 0xFF, 0x7F}, {1, 0, 0x00, 0x80}, {-1, 1, 0xFF, 0xFF}, {-1, 0, 0x00, 0x00}, {0, 1, 0xFF, 0xFF}};
  for (const auto& c : cases) {
    // The link state stays 2 in each case, so the bytes that do not change at -1 and 0 show that
    // the set-up decides by the timeout and not by the link state.
    link(2, c.timeout, 0);
    poke32(kSide, c.side);
    poke8(kGameFlags, c.before);
    ASSERT_TRUE(run(kGameSetUp));
    EXPECT_EQ(peek8(kGameFlags), c.after) << c.timeout << " " << c.side;
  }
}
