// The per-frame handlers of the set-up mode and the screen-sequence mode: the
// order of a frame, the request countdown and its linked alignment, the
// scene case entries, the text screen, the paid start, and the screen
// sequence's exits to modes 10 and 14.
#include <map>
#include <sstream>

#include "guest/setup_mode/tests/setup_test.h"

using namespace setup_mode;

namespace {

// The stubs need distinct addresses so that the log shows which scene ran; scene 3, for example,
// is at 0x80700030.
constexpr u32 kScenes = 0x80700000u;  // scene n's routine at kScenes + 16 n
u32 scene_routine(u32 n) { return kScenes + 16 * n; }

// Runs one frame at a time with every called routine stubbed. A test chooses the scene, the case
// entry for it and the agreement code, then reads the log and the words the frame left.
class SetupFramesTest : public SetupTest {
 protected:
  s32 code = 0;
  int scene_calls = 0;
  s32 scene_seen = -1;

  void SetUp() override {
    SetupTest::SetUp();
    canary_records();
    code = 0;
    rec_all({kLinkReceive, kCoinsToCredits, kMusicSelect, kStopAllButCoin, kClearPage, kSetTextMode, kPayCredits,
             kRasterSplit, kStatusBands, kLinkSend, kStateStep, kDisplayBits, kEndSequence, kEndState8, kEndState4,
             kEndState0, kEndStateF8});
    // The stub reads the member when it is called, so a test can change code between frames
    // without recording the routine again.
    rec(kAgreement, [this] { g::r(g::V0, u32(code)); });
    // Every scene gets a routine and a valid case word, because a case word that names no case
    // ends the program at the trap.
    for (u32 n = 0; n < kSceneCount; ++n) {
      poke32(kSceneRoutines + 4 * n, scene_routine(n));
      rec(scene_routine(n));
      poke32(kSceneCases + 4 * n, 0x80017D38u);  // T := -1, ends all, no scene change
    }
    // The default case wants text mode 8. With 8 already current, no page clear or mode change
    // gets into the log.
    poke32(kScreenMode, 8);
    // Starts parked, so a frame neither raises a leave request nor drops a leave wish unless a
    // test sets another count.
    poke16(kCountdown, u16(-256));
    poke32(kStartPrice, 1);
  }
  // Case entry `entry` for scene `n`.
  void case_for(u32 n, u32 entry) { poke32(kSceneCases + 4 * n, entry); }
  // Clearing the log first makes positions and call counts refer to this one frame.
  bool frame() {
    log.clear();
    return run(kSetupFrame);
  }
  // Picks the end routines out of the log in the order they were called, so a test can compare
  // which ran and in what order without the rest of the frame.
  std::vector<u32> ends() const {
    std::vector<u32> v;
    for (const auto& c : log)
      for (u32 e : kEndRoutines)
        if (c.addr == e) v.push_back(e);
    return v;
  }
};

}  // namespace

// The expected order is receive, coins, agreement, case block, scene, send. The state end missing
// from the list is kEndStateF8, the one this case entry leaves out.
TEST_F(SetupFramesTest, AFrameReceivesConvertsRunsTheSceneAndSends) {
  scene(3);
  case_for(3, 0x80018140u);  // keeps the countdown, wants mode 8, all but one state end
  // The words from here to the wanted text mode hold stale values, to prove that the frame itself
  // resets or overwrites them.
  poke8(kOwnBlock + REC_KIND, 7);
  // All bits but the leave wish are set. Only kSoundBit may be gone afterwards, so it has to be
  // raised again in each frame that needs it.
  flags(0xFFFFFFFFu & ~kLeaveWish);
  poke16(kTextReset, 9);
  poke16(kEndRequest, 9);
  poke32(kWantedTextMode, 99);
  // Setting 1 and status 1 keep the silencing rule from acting, so no music or sound call appears
  // in the expected order.
  poke8(kDemoSetting, 1);
  poke8(kPeerBlock + REC_LINK, 1);
  code = 7;
  g::r(g::S0, 0x5050);
  ASSERT_TRUE(frame());
  EXPECT_EQ(order(), (std::vector<u32>{kLinkReceive, kCoinsToCredits, kAgreement, kEndState8, kEndState4, kEndState0,
                                       kEndSequence, scene_routine(3), kLinkSend}));
  EXPECT_EQ(peek8(kOwnBlock + REC_KIND), 0u);
  EXPECT_EQ(flags(), 0xFFFFFFFFu & ~kLeaveWish & ~kSoundBit);
  EXPECT_EQ(peek16(kTextReset), 0u);
  EXPECT_EQ(peek16(kEndRequest), 0u);
  EXPECT_EQ(peek32(kWantedTextMode), 8u);
  EXPECT_EQ(scene(), 3);
  EXPECT_EQ(g::r(g::S0), 0x5050u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// A frame silences when the setting is 0 or the other cabinet is busy. The last row has no demo
// sound to stop, so the enable word is cleared without the two stop calls.
TEST_F(SetupFramesTest, DemoSoundRuleOpensTheFrame) {
  struct Case {
    u8 setting, status;
    u16 demo;
    bool stop;
    u16 enable;
  } cases[] = {{1, 1, 2, false, 7}, {0, 1, 2, true, 0}, {1, 3, 2, true, 0}, {0, 0, 0, false, 0}};
  for (const auto& c : cases) {
    poke8(kDemoSetting, c.setting);
    poke8(kPeerBlock + REC_LINK, c.status);
    poke16(kDemoSound, c.demo);
    // 7 is a value the rule does not store, so finding it afterwards means the word was left
    // alone.
    poke16(kSoundEnable, 7);
    ASSERT_TRUE(frame());
    EXPECT_EQ(times(kMusicSelect), c.stop ? 1 : 0);
    EXPECT_EQ(times(kStopAllButCoin), c.stop ? 1 : 0);
    if (c.stop) {
      // The stop calls must come before the agreement code is asked for, which is before any case
      // block or scene runs.
      EXPECT_LT(at(kStopAllButCoin), at(kAgreement));
    }
    EXPECT_EQ(peek16(kSoundEnable), c.enable);
    EXPECT_EQ(peek16(kDemoSound), c.enable == 7 ? c.demo : 0u);
  }
}

// The count drops by one first. A count of -32 becomes -33, is idle, and is parked at -256 with
// the resync flag cleared; a wish then restarts it, ending the frame at 4. A count of 1 reaches 0
// and raises the leave request, as 2 instead of 1 if resync is set. The wish is dropped at 0 and
// below while the count is not idle.
TEST_F(SetupFramesTest, RequestCountdownParksRestartsAndRaisesTheLeaveRequest) {
  // The default case would overwrite the count with -1 and hide the result, so this scene needs an
  // entry that keeps it.
  case_for(5, 0x800181B4u);  // keeps the countdown
  scene(5);
  struct Case {
    s16 t;
    u32 wish;
    u16 resync;
    s16 want_t;
    u16 want_leave, want_resync;
    bool wish_after;
  } cases[] = {
      {-32, 0, 1, -256, 0, 0, false},          // parks, resync cleared
      {-32, kLeaveWish, 1, 4, 0, 0, true},     // restarts in the same frame
      {-31, kLeaveWish, 1, -32, 0, 1, false},  // -32 is not below -32: not parked, wish cleared
      {0, kLeaveWish, 1, -1, 0, 1, false},     // -1: wish cleared, no leave request
      {-256, kLeaveWish, 0, 4, 0, 0, true},   {1, kLeaveWish, 0, 0, 1, 0, false},    // leave request, wish cleared
      {1, kLeaveWish, 1, 0, 2, 1, false},     {-5, kLeaveWish, 0, -6, 0, 0, false},  // cleared while below 0
      {5, kLeaveWish, 0, 4, 0, 0, true},
  };
  for (const auto& c : cases) {
    poke16(kCountdown, u16(c.t));
    // Bit 0 is set along with the wish, to show that dropping the wish leaves other flags alone.
    flags(c.wish | 0x1);
    poke16(kResync, c.resync);
    ASSERT_TRUE(frame());
    EXPECT_EQ(countdown(), c.want_t) << c.t;
    EXPECT_EQ(peek16(kEndRequest), c.want_leave) << c.t;
    EXPECT_EQ(peek16(kResync), c.want_resync) << c.t;
    EXPECT_EQ(flags(), 0x1u | (c.wish_after ? kLeaveWish : 0u)) << c.t;
  }
}

// The wish set after frame 0 makes the count 4 in frame 1, then 3, 2, 1, and 0 in frame 5, where
// the request appears.
TEST_F(SetupFramesTest, AWishRaisedByASceneLeavesFiveFramesLater) {
  case_for(5, 0x800181B4u);
  scene(5);
  int leave_frame = -1;
  for (int f = 0; f < 8; ++f) {
    ASSERT_TRUE(frame());
    if (f == 0) flags(kLeaveWish);  // raised by the scene of frame 0
    // The leave request lasts one frame, since every frame clears it at its start; hence the check
    // inside the loop, which notes the first frame that shows it.
    if (peek16(kEndRequest) == 1 && leave_frame < 0) leave_frame = f;
  }
  EXPECT_EQ(leave_frame, 5);
}

// A wish of the other cabinet starts the count at 4 less the link delay, so that both reach 0
// together: delay 3 gives 1 and delay 0 gives 4. It counts only when the pair is linked and the
// peer status is 1; otherwise the count stays parked.
TEST_F(SetupFramesTest, LinkedCabinetsAlignTheirCountdowns) {
  case_for(5, 0x800181B4u);
  scene(5);
  struct Case {
    bool linked;
    u8 status;
    u16 delay;
    u32 peer_wish;
    s16 want_t;
  } cases[] = {
      {true, 1, 3, kLeaveWish, 1},     {true, 1, 0, kLeaveWish, 4}, {true, 2, 3, kLeaveWish, -256},
      {false, 1, 3, kLeaveWish, -256}, {true, 1, 3, 0, -256},
  };
  for (const auto& c : cases) {
    if (c.linked)
      link_up(1);
    else
      poke32(kPeerStamp, 1);
    poke8(kPeerBlock + REC_LINK, c.status);
    poke16(kLinkFrameAt, c.delay);
    peer_flags(c.peer_wish);
    // Parks the count again, because the row before may have left it running and a running count
    // would not restart.
    poke16(kCountdown, u16(-256));
    ASSERT_TRUE(frame());
    EXPECT_EQ(countdown(), c.want_t) << c.delay;
  }
  // Equal stamps with both cabinets on one side: not linked, no alignment.
  for (u32 side : {0u, 1u}) {
    // The sides add up to 0 or 2 here, while a linked pair needs a sum of 1.
    link_up(side);
    poke32(kPeerSide, side);
    poke8(kPeerBlock + REC_LINK, 1);
    poke16(kLinkFrameAt, 3);
    peer_flags(kLeaveWish);
    poke16(kCountdown, u16(-256));
    ASSERT_TRUE(frame());
    EXPECT_EQ(countdown(), -256) << side;
  }
  // Delay 3: the leave request comes in the next frame.
  link_up(0);
  poke8(kPeerBlock + REC_LINK, 1);
  poke16(kLinkFrameAt, 3);
  peer_flags(kLeaveWish);
  poke16(kCountdown, u16(-256));
  ASSERT_TRUE(frame());
  // The peer wish is withdrawn before the second frame. The count, by then at 1, still drops to 0
  // and raises the request, so a started countdown does not depend on the wish.
  peer_flags(0);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek16(kEndRequest), 1u);
}

// The flag needs a peer scene of 16 or more that differs from the local one. 15 is too low, 0x90
// is negative as a signed byte, and 16 against 16 is no difference. Counts of 3 and 2 are still
// above 0 after the step and are compared; a count of 1 reaches 0 and is not.
TEST_F(SetupFramesTest, DifferentScenesOnALinkedLeaveSetTheResyncFlag) {
  link_up();
  poke8(kPeerBlock + REC_LINK, 1);
  struct Case {
    s16 t;
    u8 local, peer;
    u16 want;
  } cases[] = {{3, 5, 16, 1}, {2, 5, 16, 1}, {3, 16, 16, 0}, {3, 5, 15, 0}, {3, 5, 0x90, 0}, {1, 5, 16, 0}};
  for (const auto& c : cases) {
    case_for(c.local, 0x800181B4u);
    scene(c.local);
    poke8(kPeerBlock + REC_SCENE, c.peer);
    poke16(kCountdown, u16(c.t));
    poke16(kResync, 0);
    ASSERT_TRUE(frame());
    EXPECT_EQ(peek16(kResync), c.want) << int(c.local) << " " << int(c.peer);
  }
}

// The scene byte is signed, so 0xFF and 0x80 are -1 and -128, and 42 is one past the table. The
// correction has to come before the case and routine lookups, which would otherwise read outside
// their 42 words.
TEST_F(SetupFramesTest, AnOutOfRangeSceneBecomesScene20InTheSameFrame) {
  case_for(20, 0x800181B4u);
  for (u8 s : {u8(0xFF), u8(42), u8(0x80)}) {
    scene(s);
    ASSERT_TRUE(frame());
    EXPECT_EQ(scene(), 20);
    EXPECT_EQ(times(scene_routine(20)), 1);
  }
  // Scene 41, the last of the table, stays.
  case_for(41, 0x800181B4u);
  scene(41);
  ASSERT_TRUE(frame());
  EXPECT_EQ(scene(), 41);
  EXPECT_EQ(times(scene_routine(41)), 1);
}

// Each row goes through one case entry from scene 3. A coin or a start input is ignored while
// paused, and a start needs credits that cover the price: 2 credits at price 2 move on and set the
// coin flag, 1 credit at price 2 does not.
TEST_F(SetupFramesTest, CaseEntriesChangeScenesOnCodesCoinsAndStarts) {
  struct Case {
    u32 entry;
    s32 code;
    s32 credits, price;
    u32 added;
    s16 pause;
    u16 input;
    s32 want_scene;
    // Some scene changes use up the coin flag and others keep it or set it for the next scene, so
    // it is checked apart from the scene.
    u32 want_added;
    // The entries below 0x80018050 force the count to -1, which blocks leave wishes until it has
    // run down to idle. The later ones leave it parked.
    s16 want_t;  // from an idle -256 that parks again
    s32 want_wanted;
  } cases[] = {
      {0x80017B14u, 5, 0, 1, 1, 0, 0, 10, 0, -1, 8},
      {0x80017B14u, 6, 0, 1, 1, 0, 0, 10, 0, -1, 8},
      {0x80017B14u, 3, 0, 1, 1, 0, 0, 3, 1, -1, 8},
      {0x80017BB0u, 0, 0, 1, 1, 0, 0, 20, 1, -1, 8},
      {0x80017C54u, 0, 0, 1, 1, 0, 0, 20, 1, -1, 8},
      {0x80017BC0u, 0, 0, 1, 1, 0, 0, 0, 0, -1, 8},
      {0x80017C64u, 0, 0, 1, 1, 0, 0, 10, 1, -1, 8},     // coin
      {0x80017C64u, 0, 2, 2, 0, 0, 0x80, 10, 1, -1, 8},  // start with credits
      {0x80017C64u, 0, 1, 2, 0, 0, 0x80, 3, 0, -1, 8},   // too few credits
      {0x80017C64u, 0, 2, 1, 1, 1, 0x80, 3, 1, -1, 8},   // paused
      {0x80017D38u, 5, 5, 1, 1, 0, 0x80, 3, 1, -1, 8},
      {0x80017DC0u, 6, 0, 1, 1, 0, 0, 8, 1, -1, 8},
      {0x80017DC0u, 5, 0, 1, 1, 0, 0, 14, 1, -1, 8},
      {0x80017DC0u, 5, 0, 1, 0, 0, 0, 3, 0, -1, 8},
      {0x80017DC0u, 2, 0, 1, 1, 0, 0, 20, 1, -1, 8},
      {0x80017FB8u, 5, 0, 1, 1, 0, 0, 3, 1, -1, 8},
      {0x80017FB8u, 4, 0, 1, 1, 0, 0, 0, 0, -1, 8},
      {0x80018050u, 5, 3, 1, 1, 0, 0, 10, 0, -256, 8},    // wants none: mode word stays 8
      {0x80018050u, 6, 0, 1, 1, 0, 0, 8, 1, -256, 8},     // no credits: scene 8 only
      {0x80018050u, 6, 1, 1, 1, 0, 0, 10, 0, -256, 8},    // one credit, price 1: above 0, scene 10
      {0x80018080u, 6, 3, 0, 1, 0, 0, 8, 1, -256, 8},     // free play: scene 8 only
      {0x800180F8u, 1, 0, 1, 1, 0, 0, 0, 1, -256, 2},     // coin: scene 0
      {0x80018140u, 1, 0, 1, 0, 0, 0x80, 3, 0, -256, 8},  // too few credits: no change
      {0x800181B4u, 1, 4, 1, 0, 0, 0x80, 0, 1, -256, 8},
  };
  for (const auto& c : cases) {
    case_for(3, c.entry);
    scene(3);
    code = c.code;
    poke32(kCredits, u32(c.credits));
    poke32(kStartPrice, u32(c.price));
    poke32(kCreditAdded, c.added);
    poke16(kPause, u16(c.pause));
    poke16(kSwitchNew, c.input);
    // Parked again for each row, since many entries set the count to -1 and the next row would
    // start from that.
    poke16(kCountdown, u16(-256));
    poke32(kScreenMode, 2);
    ASSERT_TRUE(frame());
    const std::string where = "entry " + std::to_string(c.entry) + " code " + std::to_string(c.code);
    EXPECT_EQ(scene(), c.want_scene) << where;
    EXPECT_EQ(peek32(kCreditAdded), c.want_added) << where;
    EXPECT_EQ(countdown(), c.want_t) << where;
    // These two entries want no text mode, stored as -1. For them the row's last column is not
    // used.
    EXPECT_EQ(peek32(kWantedTextMode),
              c.entry == 0x80018050u || c.entry == 0x80018080u ? 0xFFFFFFFFu : u32(c.want_wanted))
        << where;
    // The case block runs ahead of the scene, so the new scene's routine is called in the same
    // frame as the change.
    EXPECT_EQ(times(scene_routine(u32(c.want_scene))), 1) << where;
  }
}

// Each entry spares the activity its own scene uses. With code 6 the entry 0x80017DC0 first ends
// everything but state 8 and then ends that too, which is why kEndState8 comes last in that row.
TEST_F(SetupFramesTest, CaseEntriesEndAllButTheActivityTheirSceneRuns) {
  struct Case {
    u32 entry;
    s32 code;
    std::vector<u32> want;
  } cases[] = {
      {0x80017D38u, 0, {kEndState8, kEndState4, kEndState0, kEndStateF8, kEndSequence}},
      {0x80017DC0u, 5, {kEndState4, kEndState0, kEndStateF8, kEndSequence}},
      {0x80017DC0u, 6, {kEndState4, kEndState0, kEndStateF8, kEndSequence, kEndState8}},
      {0x80018050u, 0, {kEndState8, kEndState0, kEndStateF8, kEndSequence}},
      {0x80018080u, 0, {kEndState8, kEndState4, kEndState0, kEndStateF8}},
      {0x800180F8u, 0, {kEndState8, kEndState4, kEndStateF8, kEndSequence}},
      {0x80018140u, 0, {kEndState8, kEndState4, kEndState0, kEndSequence}},
      {0x800181A0u, 0, {kEndState8, kEndState4, kEndState0, kEndStateF8, kEndSequence}},
  };
  for (const auto& c : cases) {
    case_for(3, c.entry);
    scene(3);
    code = c.code;
    ASSERT_TRUE(frame());
    EXPECT_EQ(ends(), c.want) << std::hex << c.entry;
  }
  // The alternative screen set wants text mode 24.
  poke8(kScreenSetting, 1);
  case_for(3, 0x800181A0u);
  scene(3);
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kWantedTextMode), 24u);
  poke8(kScreenSetting, 2);  // only 1 selects it
  ASSERT_TRUE(frame());
  EXPECT_EQ(peek32(kWantedTextMode), 8u);
}

// What a frame charges and declares left out, with a jal pair for each call
// it makes (every routine it calls is stubbed), each told on to the check.
class frame_words {
 public:
  // Puts its own hooks in front of the installed ones and passes each call on, so the existing
  // check still sees every word. Only one object may exist at a time: a second would save these
  // same hooks as the next ones, and they would call themselves without end.
  frame_words() {
    next_charge = g::charge_seen;
    next_left = gx::left_out_seen;
    words = 0;
    g::charge_seen = [](int n, const g::place& at) {
      words += n;
      if (next_charge) next_charge(n, at);
    };
    gx::left_out_seen = [](int n, u32 first, u32 last) {
      words += n;
      if (next_left) next_left(n, first, last);
    };
  }
  // Gives the previous hooks back even when an ASSERT leaves the test's block early.
  ~frame_words() {
    g::charge_seen = next_charge;
    gx::left_out_seen = next_left;
  }
  // Two words are added for each logged call, as a stub accounts for neither the jal nor its delay
  // slot.
  static s64 of(s64 calls) { return words + 2 * calls; }

 private:
  // Static because the hooks are plain function pointers and cannot carry an object; the
  // constructor sets the sum back to 0.
  static inline s64 words = 0;
  static inline void (*next_charge)(int, const g::place&) = nullptr;
  static inline void (*next_left)(int, u32, u32) = nullptr;
};

// Words that run are charged and words that a path skips are declared left out, so their sum must
// be the same on every path through a block. For the entry 0x80017D38 it is (0x80017DC0 -
// 0x80017D38) / 4 = 34 words.
TEST_F(SetupFramesTest, EveryPathThroughACaseBlockAccountsForTheBlocksWords) {
  // A block runs from its entry to the next entry; the entries of the
  // common tail run on into its 34 words (0x800181F8-0x8001827C).
  constexpr s64 kTail = (0x8001827C - 0x800181F8) / 4 + 1;
  struct Case {
    u32 entry;
    s64 words;  // the block's, and the tail's where the block runs into it; 0: not by addresses alone
    s32 code;
    s32 credits, price;
    u32 added;
    s16 pause;
    u16 input;
    // Gives rows of different entries a common key in of_entry, for entries that run on into the
    // same block.
    u32 like = 0;  // the entry whose paths it accounts for the same words as (0: its own)
  } cases[] = {
      {0x80017D38u, (0x80017DC0 - 0x80017D38) / 4, 0, 0, 1, 0, 0, 0},
      {0x80017B14u, (0x80017BB0 - 0x80017B14) / 4, 5, 0, 1, 0, 0, 0},  // scene 10
      {0x80017B14u, (0x80017BB0 - 0x80017B14) / 4, 3, 0, 1, 0, 0, 0},  // no change
      {0x80017BC0u, (0x80017C54 - 0x80017BC0) / 4, 0, 0, 1, 0, 0, 0},
      {0x80017C64u, (0x80017D38 - 0x80017C64) / 4, 0, 0, 1, 1, 0, 0},             // coin
      {0x80017C64u, (0x80017D38 - 0x80017C64) / 4, 0, 2, 2, 0, 0, 0x80},          // start with credits
      {0x80017C64u, (0x80017D38 - 0x80017C64) / 4, 0, 1, 2, 0, 0, 0x80},          // too few credits
      {0x80017C64u, (0x80017D38 - 0x80017C64) / 4, 0, 2, 1, 1, 1, 0x80},          // paused
      {0x80017DC0u, (0x80017FB8 - 0x80017DC0) / 4, 6, 0, 1, 0, 0, 0},             // all ended, scene 8
      {0x80017DC0u, (0x80017FB8 - 0x80017DC0) / 4, 5, 0, 1, 1, 0, 0},             // coin
      {0x80017DC0u, (0x80017FB8 - 0x80017DC0) / 4, 5, 2, 1, 0, 0, 0x80},          // start with credits
      {0x80017DC0u, (0x80017FB8 - 0x80017DC0) / 4, 5, 0, 1, 0, 0, 0},             // no coin, no start
      {0x80017DC0u, (0x80017FB8 - 0x80017DC0) / 4, 5, 0, 1, 1, 1, 0},             // paused
      {0x80017FB8u, (0x80018050 - 0x80017FB8) / 4, 5, 0, 1, 0, 0, 0},             // no change
      {0x80017FB8u, (0x80018050 - 0x80017FB8) / 4, 4, 0, 1, 0, 0, 0},             // scene 0
      {0x80018050u, (0x80018080 - 0x80018050) / 4 + kTail, 5, 3, 1, 0, 0, 0},     // scene 10
      {0x80018050u, (0x80018080 - 0x80018050) / 4 + kTail, 6, 0, 1, 0, 0, 0},     // scene 8 only
      {0x80018080u, (0x800180F8 - 0x80018080) / 4 + kTail, 1, 0, 1, 1, 0, 0},     // coin
      {0x800180F8u, (0x80018140 - 0x800180F8) / 4 + kTail, 1, 2, 1, 0, 0, 0x80},  // start
      {0x80018140u, (0x800181A0 - 0x80018140) / 4 + kTail, 1, 0, 1, 0, 0, 0x80},  // no change
      {0x80018140u, (0x800181A0 - 0x80018140) / 4 + kTail, 1, 0, 1, 1, 1, 0},     // paused
      {0x800181B4u, (0x800181F8 - 0x800181B4) / 4 + kTail, 1, 0, 1, 0, 0, 0},
      // The 4-word entries run on in the block of 0x80017BC0 past its own
      // first 4 words: as many words as it. 0x800181A0 runs on in the block
      // of 0x800181B4: each of its paths accounts for the same words.
      {0x80017BB0u, 0, 0, 0, 1, 0, 0, 0, 0x80017BC0u},
      {0x80017C54u, 0, 0, 0, 1, 0, 0, 0, 0x80017BC0u},
      {0x800181A0u, 0, 1, 0, 1, 1, 0, 0},
      {0x800181A0u, 0, 6, 0, 1, 0, 0, 0},
  };
  // Taken from the first row as its total less its block's words. That row must therefore have a
  // word count of its own, and each later count is measured against it.
  s64 outside = -1;  // the frame's words outside the cases' blocks
  std::map<u32, s64> of_entry;
  int compared = 0;
  for (const auto& c : cases) {
    case_for(3, c.entry);
    scene(3);
    code = c.code;
    poke32(kCredits, u32(c.credits));
    poke32(kStartPrice, u32(c.price));
    poke32(kCreditAdded, c.added);
    poke16(kPause, u16(c.pause));
    poke16(kSwitchNew, c.input);
    poke16(kCountdown, u16(-256));
    // The current mode is the same in every row, so a mode change is either made and charged or
    // declared left out, and the words outside the blocks stay constant.
    poke32(kScreenMode, 2);
    s64 words = 0;
    {
      frame_words seen;
      ASSERT_TRUE(frame());
      // The log was cleared by frame(), so its size is the number of calls this frame made.
      words = frame_words::of(s64(log.size()));
    }
    std::ostringstream where;
    where << "entry " << std::hex << c.entry << std::dec << " code " << c.code;
    if (outside < 0) {
      outside = words - c.words;  // the first path: the others are held to it
    } else if (c.words > 0) {
      EXPECT_EQ(words - outside, c.words) << where.str();
      ++compared;
    }
    // The first row with a key stores its total, and each later row with that key must match it.
    // This also covers the rows whose own word count is 0.
    const auto [it, first] = of_entry.emplace(c.like != 0 ? c.like : c.entry, words);
    if (!first) {
      EXPECT_EQ(words, it->second) << where.str();
      ++compared;
    }
  }
  // Guards against rows that are silently skipped. Of 22 rows with a word count the first only
  // sets the base, which leaves 21; 14 rows repeat an earlier key. Both numbers must be adjusted
  // when a row is added.
  EXPECT_EQ(compared, 21 + 14);  // the paths held by addresses, and those held to another of their entry's
}

// The mode is set only if an entry wants one and it differs from the current mode. Wanting 8 with
// 8 current does nothing, and an entry that wants none does nothing even with 3 current.
TEST_F(SetupFramesTest, TheWantedTextModeIsSelectedBeforeTheScene) {
  struct Case {
    u32 entry;
    s32 current;
    bool change;
    u32 mode;
  } cases[] = {
      {0x80017D38u, 8, false, 0},
      {0x80017D38u, 3, true, 8},
      {0x800180F8u, 8, true, 2},
      {0x80018050u, 3, false, 0},
  };
  for (const auto& c : cases) {
    case_for(3, c.entry);
    scene(3);
    poke32(kScreenMode, u32(c.current));
    poke16(kTextReset, 0);
    ASSERT_TRUE(frame());
    EXPECT_EQ(peek16(kTextReset), c.change ? 1u : 0u);
    if (c.change) {
      // The page is cleared directly before the mode changes, and both happen ahead of the scene,
      // so that what the scene draws is not wiped.
      EXPECT_EQ(at(kClearPage) + 1, at(kSetTextMode));
      EXPECT_EQ(of(kSetTextMode)[0].args[0], c.mode);
      EXPECT_LT(at(kSetTextMode), at(scene_routine(3)));
    } else {
      EXPECT_EQ(times(kSetTextMode), 0);
      EXPECT_EQ(times(kClearPage), 0);
    }
  }
}

// The request is looked at after the scene returns, so a scene can raise it and have it served in
// the same frame. Paying and ending all activities come before the send.
TEST_F(SetupFramesTest, AStartRequestPaysAndSelectsMode14BeforeTheFrameIsSent) {
  scene(3);
  poke32(kStartPrice, 3);
  poke32(kTopMode, 11);
  // Replaces the scene's plain stub with one that behaves like a scene asking for a start.
  rec(scene_routine(3), [] { g::wr32(kStartRequest, 1); });
  ASSERT_TRUE(frame());
  const size_t s = size_t(at(scene_routine(3)));
  // Takes only the calls after the scene, so the comparison covers just the paid start and the
  // send.
  const std::vector<arg_call> tail(log.begin() + long(s) + 1, log.end());
  EXPECT_EQ(tail, (std::vector<arg_call>{{kPayCredits, {3, 0}},
                                         {kEndState8, {}},
                                         {kEndState4, {}},
                                         {kEndState0, {}},
                                         {kEndStateF8, {}},
                                         {kEndSequence, {}},
                                         {kRasterSplit, {0xFFFFFFFFu, 0}},
                                         {kStatusBands, {0}},
                                         {kLinkSend, {}}}));
  EXPECT_EQ(peek32(kTopMode), 14u);
  // The request word is still 1 after the start has been served; the set-up entry is what sets it
  // back to 0.
  EXPECT_EQ(peek32(kStartRequest), 1u);
}

using SetupFramesDeathTest = SetupFramesTest;

// The word points inside the block of 0x80017B14 but not at its entry. Running on from there would
// skip the start of the block, so the run has to end with that address in the message.
TEST_F(SetupFramesDeathTest, ACaseWordThatNamesNoCaseStopsAtTheCoresTrap) {
  scene(3);
  case_for(3, 0x80017B20u);
  EXPECT_EXIT(frame(), ::testing::ExitedWithCode(EXIT_CAME_BACK), "0x80017B20");
}

// ---- the screen-sequence mode ------------------------------------------------------------------

namespace {

// Reuses the stubs of the set-up frames and adds one for the sequence step, whose result the tests
// choose through step.
class SequenceFrameTest : public SetupFramesTest {
 protected:
  s32 step = 0;
  void SetUp() override {
    SetupFramesTest::SetUp();
    step = 0;
    rec(kSequenceStep, [this] { g::r(g::V0, u32(step)); });
    poke32(kTopMode, 13);
  }
  // Hides the frame() of the base class, which is not virtual: tests of this fixture run the
  // sequence handler, while code in the base class would still run the set-up frame.
  bool frame() {
    log.clear();
    return run(kSequenceFrame);
  }
};

}  // namespace

// A step result other than 0 selects mode 10, even while paused. Otherwise a coin or a start input
// with enough credits selects 14: 2 credits at price 2 do, and so does price 0 with none. A coin
// without enough credits selects 10 and skips the state step. In a paid start the record is sent
// before the payment, the reverse of the set-up frame.
TEST_F(SequenceFrameTest, ExitsOnTheSequencesEndCoinsAndStarts) {
  struct Case {
    s32 step;
    s16 pause;
    u32 added;
    s32 credits, price;
    u16 input;
    u32 want_mode;
    std::vector<u32> want;
  } cases[] = {
      {0, 0, 0, 0, 1, 0, 13, {kLinkReceive, kCoinsToCredits, kSequenceStep, kStateStep, kLinkSend}},
      {-1, 0, 0, 0, 1, 0, 10, {kLinkReceive, kCoinsToCredits, kSequenceStep, kStateStep, kLinkSend}},
      {1, 1, 1, 5, 1, 0x80, 10, {kLinkReceive, kCoinsToCredits, kSequenceStep, kStateStep, kLinkSend}},
      {0, 0, 1, 0, 1, 0, 10, {kLinkReceive, kCoinsToCredits, kSequenceStep, kLinkSend}},
      {0,
       0,
       0,
       0,
       0,
       0x80,
       14,
       {kLinkReceive, kCoinsToCredits, kSequenceStep, kLinkSend, kDisplayBits, kPayCredits, kEndSequence, kRasterSplit,
        kStatusBands}},
      {0,
       0,
       1,
       2,
       2,
       0,
       14,
       {kLinkReceive, kCoinsToCredits, kSequenceStep, kLinkSend, kDisplayBits, kPayCredits, kEndSequence, kRasterSplit,
        kStatusBands}},
      {0, 0, 0, 1, 2, 0x80, 13, {kLinkReceive, kCoinsToCredits, kSequenceStep, kStateStep, kLinkSend}},
  };
  for (const auto& c : cases) {
    step = c.step;
    poke16(kPause, u16(c.pause));
    poke32(kCreditAdded, c.added);
    poke32(kCredits, u32(c.credits));
    poke32(kStartPrice, u32(c.price));
    poke16(kSwitchNew, c.input);
    // The row before may have changed the mode, and a row that expects 13 must find it unchanged.
    poke32(kTopMode, 13);
    ASSERT_TRUE(frame());
    EXPECT_EQ(peek32(kTopMode), c.want_mode) << c.step << " " << c.added << " " << c.credits;
    EXPECT_EQ(order(), c.want) << c.step << " " << c.added << " " << c.credits;
    if (times(kPayCredits)) {
      EXPECT_EQ(of(kPayCredits)[0], (arg_call{kPayCredits, {u32(c.price), 0}}));
      EXPECT_EQ(of(kDisplayBits)[0], (arg_call{kDisplayBits, {0, 0}}));
    }
    if (times(kStateStep)) {
      EXPECT_EQ(of(kStateStep)[0].args[0], 10u);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

// The countdown runs before the leave input is read. From -32 the count parks, so an input in that
// same frame is accepted; from -31 it stops at -32, which is not idle, and the input is ignored.
TEST_F(SequenceFrameTest, RunsTheCountdownAndTheLeaveInputAsTheSetupModeDoes) {
  struct Case {
    s16 t;
    u16 input;
    s16 want_t;
    u16 want_leave;
    bool wish;
  } cases[] = {{1, 0, 0, 1, false},
               {-32, 0x100, -256, 0, true},
               {-256, 0x100, -256, 0, true},
               {-31, 0x100, -32, 0, false},
               {5, 0x100, 4, 0, false}};
  for (const auto& c : cases) {
    poke16(kCountdown, u16(c.t));
    poke16(kSwitchNew, c.input);
    flags(0);
    ASSERT_TRUE(frame());
    EXPECT_EQ(countdown(), c.want_t) << c.t;
    EXPECT_EQ(peek16(kEndRequest), c.want_leave) << c.t;
    EXPECT_EQ(flags(), c.wish ? kLeaveWish : 0u) << c.t;
  }
  // The wish raised here restarts the countdown at the next frame.
  poke16(kCountdown, u16(-256));
  poke16(kSwitchNew, 0x100);
  ASSERT_TRUE(frame());
  // The wish comes after this frame's countdown step, so the count is still parked here and
  // becomes 4 only in the next frame, although the input has been released by then.
  EXPECT_EQ(countdown(), -256);
  poke16(kSwitchNew, 0);
  ASSERT_TRUE(frame());
  EXPECT_EQ(countdown(), 4);
}
