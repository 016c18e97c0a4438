// The two tool set-ups: their calls in order with arguments, the start values
// under the record load, the held-bits override, the entry tables of the
// tagged blocks (limits, markers, missing blocks), the first group or track
// with the built-in fallback, and the mode word moved on in every case.
#include <gtest/gtest.h>

#include "guest/model_tools/tests/tool_test.h"

using namespace model_tools;

namespace {

// Runs the two set-up routines against stubbed callees and a fake set of ROM blocks, then checks
// the recorded calls and the guest memory they leave. The fixture's SetUp installs the stubs and
// default tables; a test then changes memory, a table or a search result, and setup() clears the
// log, pokes the mode word and runs the routine. The record-load stub writes its own values
// halfway through, so a check can tell what was computed before the load from what was read after
// it. Changes made before a call to SetUp may be overwritten by it, so the looping tests prepare
// each case afterwards.
constexpr u32 kFirstSetup = 0x8002CBFCu;
constexpr u32 kSecondSetup = 0x8002E7BCu;
constexpr u32 kGroupBlockRom = 0xA8100000u;
constexpr u32 kSpawnBlockRom = 0xA8200000u;
constexpr u32 kTrackBlockRom = 0xAA300000u;

class ToolSetupsTest : public ToolTest {
 protected:
  // Search results as the guest sees them: 0 means found, and any other value is returned as it
  // is. The stubs keep pointers to these fields, so a test can change them after SetUp without
  // stubbing again.
  u32 group_found = 0, spawn_found = 0, track_found = 0;
  bool load_saw_start_values = false;

  void SetUp() override {
    ToolTest::SetUp();
    group_found = spawn_found = track_found = 0;
    load_saw_start_values = false;
    for (const u32 a : {kClearPage, kProjection2, kBackdrop, kDepthFade, kInit, kObjectPass, kTrackOpen}) record(a);
    // Six arguments go to this routine and to the light set-up, a0-a3 and two on the stack, hence
    // the 2.
    record(kProjection, 2);
    record(kLightSetup, 2);
    // The returned 0x17 is what the first set-up must store, as a halfword, in kLeader.
    record(kSpawnGroup, 0, [](u32) { g::r(g::V0, 0x17); });
    // The record load: checks the start values are in place, then writes
    // values of its own.
    record(kRecordLoad, 0, [this](u32) {
      // kSlotB + 14 is the last of eight halfwords, so seeing 1 there shows that the slot loop had
      // finished before the load. Only the first set-up writes that table.
      load_saw_start_values = peek32(kStepSize) == 1024 && s32(peek32(kFirstModel)) == -1 &&
                              peek32(kSceneColour) == 64 && peek16(kSlotB + 14) == 1;
      poke32(kSceneColour, 0x112233);
      poke32(kFirstModel, 200);
      poke32(kLastModel, 300);
      poke32(kModelGroup, 2);
      poke8(kDepthCurve, 5);
      poke16(kDepthLength, 0x80);
      // These differ from the start values on purpose. Were the three words at kWait, kSlotReload
      // and kRepeatCountdown derived after the load, they would be 60 * 9 = 540, 0 and 4 instead
      // of 0, 1 and 0.
      poke16(kSlotA, 9);
      poke16(kSlotB, 0);
      poke16(kSlotC, 4);
    });
    search(kGroupSearch, kGroupResult, kGroupBlock, kGroupBlockRom, &group_found);
    // The spawn and track searches share one result word, while the group search has its own.
    search(kSpawnSearch, kSearchResult, kSpawnBlock, kSpawnBlockRom, &spawn_found);
    search(kTrackSearch, kSearchResult, kTrackBlock, kTrackBlockRom, &track_found);
    // 32, 24 and 28 are the block offsets at which the set-ups read each table's position. Spawn
    // entries have no marker, so their addresses are stored without the extra 2.
    table(kGroupBlockRom, 32, 3, -3);
    table(kSpawnBlockRom, 24, 2, 0);
    table(kTrackBlockRom, 28, 2, -2);
    rom32(kSpawnBlockRom + 16, 0xCAFEF00Du);
  }
  // A search stub: result 0 (found, block address stored) or 1.
  void search(u32 routine, u32 flag, u32 block_word, u32 block, u32* result) {
    // The pointer is captured by value but read when the guest calls, so the current result
    // counts. When nothing is found the block word stays untouched.
    record(routine, 0, [=](u32) {
      g::wr32(flag, *result);
      if (*result == 0) g::wr32(block_word, block);
      g::r(g::V0, *result);
    });
  }
  // Entry table of `n` entries 0x40 apart after a header of 4 + 4n bytes,
  // at block + 0x100; entry i starts with `marker` (none when 0).
  void table(u32 block, u32 word, s32 n, s16 marker) {
    rom32(block + word, 0x100);
    const u32 t = block + 0x100;
    rom32(t, u32(n));
    // A negative count writes no entries but still lands in the count word. The cap of 16 keeps
    // the offset words, which then end at 4 + 64 = 0x44, below the first entry at 0x80.
    for (s32 i = 0; i < n && i < 16; ++i) {
      const u32 off = 0x80 + 0x40 * u32(i);
      rom32(t + 4 + 4 * u32(i), off);
      if (marker != 0) rom16(t + off, u16(marker));
    }
  }
  // The address the set-up should store: entry 2 of the group block is 0xA8100000 + 0x100 + 0x80 +
  // 0x80, plus 2 to step past its marker, giving 0xA8100302.
  static u32 entry(u32 block, s32 i, bool marked) { return block + 0x100 + 0x80 + 0x40 * u32(i) + (marked ? 2 : 0); }
  bool setup(u32 routine, u32 mode = 7) {
    // Clearing here lets a test run a set-up several times and see just the latest run's calls.
    log.clear();
    poke32(kTopMode, mode);
    return run(routine);
  }
};

}  // namespace

TEST_F(ToolSetupsTest, TheSequenceToolSetUpRunsItsStepsInOrder) {
  // S0 and S3 are the first and last of the four registers the routine saves, so checking both
  // covers the ends of the save area.
  g::r(g::S0, 0xA0);
  g::r(g::S3, 0xA3);
  ASSERT_TRUE(setup(kFirstSetup));
  EXPECT_EQ(routines(), (std::vector<u32>{kClearPage, kProjection, kProjection2, kLightSetup, kRecordLoad, kBackdrop,
                                          kDepthFade, kInit, kGroupSearch, kSpawnSearch, kSpawnGroup, kObjectPass}));
  EXPECT_EQ(calls_of(kProjection)[0].args, (std::vector<u32>{1440, 320, 240, 0, 0, 0}));
  // The set-up passes three arguments, but the stub records a3 as well; the projection call before
  // it has 0 as its fourth argument.
  EXPECT_EQ(calls_of(kProjection2)[0].args, (std::vector<u32>{0, 0, 0, 0}));
  EXPECT_EQ(calls_of(kLightSetup)[0].args, (std::vector<u32>{0x2000, 0, 0, 0, 4, 0x2000}));
  EXPECT_TRUE(load_saw_start_values);
  // Only a0 is compared, since the call passes one argument. The colour is the loaded one, not the
  // start value 64.
  EXPECT_EQ(calls_of(kBackdrop)[0].args[0], 0x112233u);
  EXPECT_EQ(calls_of(kDepthFade)[0].args, (std::vector<u32>{5, 0x80, 0x112233, 1}));
  EXPECT_EQ(calls_of(kSpawnGroup)[0].args[0], entry(kSpawnBlockRom, 0, false));
  EXPECT_EQ(peek16(kLeader), 0x17u);
  EXPECT_EQ(peek32(kTopMode), 8u);
  EXPECT_EQ(g::r(g::S0), 0xA0u);
  EXPECT_EQ(g::r(g::S3), 0xA3u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // Start values.
  EXPECT_EQ(peek32(kToolViewOrigin + 4), 4800u);
  EXPECT_EQ(peek32(kToolViewOrigin + 8), 64000u);
  EXPECT_EQ(peek32(kStepSize), 1024u);
  // Derived from the tables before the load: always 0, 1, 0.
  EXPECT_EQ(peek32(kWait), 0u);
  EXPECT_EQ(peek32(kSlotReload), 1u);
  EXPECT_EQ(peek32(kRepeatCountdown), 0u);
  // The tables.
  EXPECT_EQ(peek32(kSpawnBlockWord), 0xCAFEF00Du);
  EXPECT_EQ(peek32(kSlotCount), 2u);
  EXPECT_EQ(peek32(kSpawnLists + 4), entry(kSpawnBlockRom, 1, false));
  EXPECT_EQ(peek32(kGroupCount), 3u);
  EXPECT_EQ(peek32(kGroupTable + 8), entry(kGroupBlockRom, 2, true));
  EXPECT_EQ(peek32(kGroupResult), 0u);
  EXPECT_EQ(peek32(kModelGroup), 2u);
  EXPECT_EQ(peek32(kFirstModel), 200u);
}

TEST_F(ToolSetupsTest, BothHeldBitsOverrideTheRecordsModelsAndCurve) {
  // The test is (held & 3) == 3, so 0xFFF passes with its other bits ignored, while either bit
  // alone leaves the record's values in place.
  struct Case {
    u16 held;
    bool override_;
  } cases[] = {{0x003, true}, {0xFFF, true}, {0x001, false}, {0x002, false}};
  for (const auto& c : cases) {
    poke16(kHeld, c.held);
    ASSERT_TRUE(setup(kFirstSetup));
    EXPECT_EQ(s32(peek32(kFirstModel)), c.override_ ? -1 : 200) << c.held;
    EXPECT_EQ(s32(peek32(kLastModel)), c.override_ ? -1 : 300) << c.held;
    EXPECT_EQ(s32(peek32(kModelGroup)), c.override_ ? -1 : 2) << c.held;
    // The override replaces the curve and its length but not the colour, which still comes from
    // the record.
    EXPECT_EQ(calls_of(kDepthFade)[0].args,
              (std::vector<u32>{c.override_ ? 3u : 5u, c.override_ ? 0u : 0x80u, 0x112233, 1}));
  }
}

TEST_F(ToolSetupsTest, EntryTablesTakeEightAtMostAndCheckMarkers) {
  // A count above 8 is cut to 8, but the limit is a signed test, so -1 is stored unchanged and no
  // entry is read. A wrong marker sets the result to 2 and still stores the count and addresses.
  // Any nonzero result then resets the model group to -1.
  struct Case {
    const char* what;
    s32 n;
    s16 marker;
    u32 found;
    u32 want_result, want_count;
    s32 want_group;
  } cases[] = {
      {"twelve entries", 12, -3, 0, 0, 8, 2},
      {"nine entries", 9, -3, 0, 0, 8, 2},
      {"eight entries", 8, -3, 0, 0, 8, 2},
      {"no entry", 0, -3, 0, 0, 0, 2},
      {"negative count", -1, -3, 0, 0, 0xFFFFFFFFu, 2},
      {"wrong marker", 3, -2, 0, 2, 3, -1},
      {"no block", 3, -3, 1, 1, 0x99, -1},
  };
  for (const auto& c : cases) {
    SetUp();
    // The filler shows which table words were written, and 0x99 survives only if the table was
    // never read.
    fill(kGroupTable, 32, 0xEE);
    poke32(kGroupCount, 0x99);
    table(kGroupBlockRom, 32, c.n, c.marker);
    group_found = c.found;
    ASSERT_TRUE(setup(kFirstSetup)) << c.what;
    EXPECT_EQ(peek32(kGroupResult), c.want_result) << c.what;
    EXPECT_EQ(peek32(kGroupCount), c.want_count) << c.what;
    EXPECT_EQ(s32(peek32(kModelGroup)), c.want_group) << c.what;
    // The n <= 0 check must come first: -1 converted to unsigned would pass the minimum as 8.
    const u32 stored = c.found || c.n <= 0 ? 0 : std::min<u32>(u32(c.n), 8);
    for (u32 i = 0; i < 8; ++i) {
      const u32 want = i < stored ? entry(kGroupBlockRom, s32(i), true) : 0xEEEEEEEEu;
      EXPECT_EQ(peek32(kGroupTable + 4 * i), want) << c.what << " " << i;
    }
    EXPECT_EQ(peek32(kTopMode), 8u) << c.what;
    TearDown();
  }
}

TEST_F(ToolSetupsTest, WithoutASpawnBlockNoGroupIsSpawned) {
  spawn_found = 1;
  // Leftover values that must survive, because a failed search skips the block word, the count and
  // the leader's store.
  poke32(kSpawnBlockWord, 0x1234);
  poke32(kSlotCount, 5);
  poke16(kLeader, 0x55);
  // Starting from 30 and ending at 31 shows that the mode word is incremented rather than set to a
  // constant.
  ASSERT_TRUE(setup(kFirstSetup, 30));
  EXPECT_TRUE(calls_of(kSpawnGroup).empty());
  EXPECT_EQ(peek32(kSearchResult), 1u);
  EXPECT_EQ(peek32(kSpawnBlockWord), 0x1234u);
  EXPECT_EQ(peek32(kSlotCount), 5u);
  EXPECT_EQ(peek16(kLeader), 0x55u);
  EXPECT_EQ(routines().back(), kObjectPass);
  EXPECT_EQ(peek32(kTopMode), 31u);
}

TEST_F(ToolSetupsTest, TheSecondModeOpensItsFirstTrackOrTheBuiltInBank) {
  struct Case {
    const char* what;
    u32 found;
    bool second_marked;
    // Banks in the order they are opened. With a bad second marker the first bank is opened before
    // the result is tested; the fallback then opens the built-in bank too and cuts the count from
    // 2 to 1.
    std::vector<u32> banks;
    u32 want_count;
  } cases[] = {
      {"all marked", 0, true, {entry(kTrackBlockRom, 0, true)}, 2},
      {"second entry unmarked", 0, false, {entry(kTrackBlockRom, 0, true), kBuiltInTrackBank}, 1},
      {"no block", 1, true, {kBuiltInTrackBank}, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    track_found = c.found;
    // 0xFFFD is -3, the group marker, where the track table wants -2. The unmarked address is used
    // because the marker itself is being overwritten.
    if (!c.second_marked) rom16(entry(kTrackBlockRom, 1, false), 0xFFFD);
    poke16(kTrackFrame, 0x4444);
    ASSERT_TRUE(setup(kSecondSetup)) << c.what;
    const auto opens = calls_of(kTrackOpen);
    ASSERT_EQ(opens.size(), c.banks.size()) << c.what;
    for (size_t i = 0; i < opens.size(); ++i)
      EXPECT_EQ(opens[i].args, (std::vector<u32>{c.banks[i], 0, kToolTrack, kTrackFrames})) << c.what;
    EXPECT_EQ(peek32(kTrackBankCount), c.want_count) << c.what;
    // The fallback overwrites the first table word, so it holds whichever bank was opened last.
    EXPECT_EQ(peek32(kTrackBanks), c.banks.back()) << c.what;
    EXPECT_EQ(peek16(kTrackFrame), 0u) << c.what;
    EXPECT_TRUE(calls_of(kSpawnGroup).empty());
    EXPECT_TRUE(calls_of(kSpawnSearch).empty());
    // The second mode's own start values.
    EXPECT_EQ(peek32(kToolViewOrigin + 4), 0u);
    EXPECT_EQ(peek32(kToolViewOrigin + 8), 0u);
    EXPECT_EQ(peek32(kToolPage), 4u);
    EXPECT_EQ(peek32(kTimerState), 2u);
    EXPECT_EQ(peek32(kBankRequest), 1u);
    EXPECT_EQ(peek32(kTopMode), 8u);
    EXPECT_EQ(routines().back(), kObjectPass);
    TearDown();
  }
}

// Every start value the two set-ups write, over canaries: the sequence tool
// clears its slot, point and recall fields and the five tap counters (not
// the byte after them); the second mode writes its own four words
// and leaves the sequence tool's fields as they were.
TEST_F(ToolSetupsTest, StartValuesOverCanaries) {
  constexpr u32 kCanary = 0x5A5A5A5Au;
  const u32 seq_words[] = {kToolPage,   kTimerState, kLastFrame,   kPlayControl, kPointP,
                           kPointP + 4, kPointP + 8, kPointRecall, kSelectedSlot};
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "sequence tool" : "second mode");
    SetUp();
    // The record load leaves the slot tables alone here.
    record(kRecordLoad);
    for (const u32 a : seq_words) poke32(a, kCanary);
    for (const u32 a : {kBankRequest, kTrackBankIndex, kViewRecall}) poke32(a, kCanary);
    // 0x30 bytes is the size of three tables of eight halfwords, 3 * 16.
    fill(kSlotA, 0x30, 0x5A);
    poke16(kTableToggle, 0x5A5A);
    fill(kPointAngles, 6, 0x5A);
    fill(kToolViewAngles, 6, 0x5A);
    fill(kTapCounters, 6, 0x5A);
    ASSERT_TRUE(setup(first ? kFirstSetup : kSecondSetup));
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(kToolViewAngles + 2 * i), 0u) << i;
    EXPECT_EQ(peek32(kViewRecall), 0u);
    for (u32 i = 0; i < 5; ++i) EXPECT_EQ(peek8(kTapCounters + i), 0u) << i;
    EXPECT_EQ(peek8(kTapCounters + 5), 0x5Au);
    if (first) {
      for (const u32 a : seq_words) EXPECT_EQ(peek32(a), 0u) << std::hex << a;
      for (u32 i = 0; i < 8; ++i) {
        EXPECT_EQ(peek16(kSlotA + 2 * i), 0u) << i;
        EXPECT_EQ(peek16(kSlotB + 2 * i), 1u) << i;
        EXPECT_EQ(peek16(kSlotC + 2 * i), 0u) << i;
      }
      EXPECT_EQ(peek16(kTableToggle), 0u);
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(kPointAngles + 2 * i), 0u) << i;
      EXPECT_EQ(peek32(kBankRequest), kCanary);
      EXPECT_EQ(peek32(kTrackBankIndex), kCanary);
    } else {
      EXPECT_EQ(peek32(kToolPage), 4u);
      EXPECT_EQ(peek32(kTimerState), 2u);
      EXPECT_EQ(peek32(kBankRequest), 1u);
      EXPECT_EQ(peek32(kTrackBankIndex), 0u);
      // kToolPage and kTimerState are left out although they are in seq_words, because the second
      // mode writes 4 and 2 there.
      for (const u32 a : {kLastFrame, kPlayControl, kPointP, kPointRecall, kSelectedSlot})
        EXPECT_EQ(peek32(a), kCanary) << std::hex << a;
      EXPECT_EQ(peek16(kSlotB + 14), 0x5A5Au);
      EXPECT_EQ(peek16(kTableToggle), 0x5A5Au);
    }
    TearDown();
  }
  // The loop ends on a TearDown and the framework runs another after the body, so this gives that
  // one a fixture to take down.
  SetUp();
}
