// The test-mode gate: entering and leaving by the test switch and DIP switch
// 1 (with the sound CPU's start-up delay), the direct-entry preset, what the
// entry and the exit call and store, and the switch copies of every pass.
#include <gtest/gtest.h>

#include "guest/test_pages/tests/page_test.h"

using namespace test_pages;

namespace {

// Runs the entry, exit, preset and per-pass switch routines of the test mode with the routines
// they call recorded or stubbed. The switch routine reads the held switches and the DIP port,
// compares them with the mode word, and then runs the entry or the exit or leaves the mode alone.
// Its tests stub the entry and look at the decision, while the entry and exit are also run
// directly to check their call order, arguments and stored words. SetUp gives the words they
// should change other values first, so a missing store shows.
constexpr u32 kEntry = 0x8000FFDCu, kExit = 0x800100D8u, kPreset = 0x80010160u, kSwitches = 0x80010198u;
constexpr u32 kMode = 0x802CED8Cu, kSubRunning = 0x802CEFB0u, kDip = 0xAD000002u;
constexpr u32 kCheck = 0x8000FEB4u, kPending = 0x8000AD34u, kPass = 0x8000AD4Cu, kCredits = 0x8000AD40u,
              kTake = 0x8000AD94u, kW730 = 0x80002700u, kW734 = 0x800026F4u, kLayer = 0x80003220u,
              kFadeStop = 0x800918F4u, kDepth = 0x8009842Cu, kRaster = 0x80001584u, kFadeStart = 0x80091600u,
              kSoundStart = 0x8009FED4u, kChannelStop = 0x8009D9F0u, kAim = 0x80090C70u;

class TestModeSwitchTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    for (u32 a : {kCheck, kPass, kTake, kW730, kW734, kLayer, kFadeStop, kDepth, kRaster, kFadeStart, kSoundStart,
                  kChannelStop, kAim, screens::kClearPage, screens::kSetTextMode, screens::kBackdrop, kBlockWrite})
      record(a);
    // These two recorded calls also return values, 7 and 3, which later calls must receive as
    // their arguments.
    record(kPending, [](u32) { g::r(g::V0, 7); });
    record(kCredits, [](u32) { g::r(g::V0, 3); });
    poke32(kMode, 5);
    // High enough for the exit, which the switch test refuses at 2 and allows at 3.
    poke16(kSubRunning, 10);
    poke16(0x802CED90u, 1);
    poke16(0x802CEFBAu, 9);
    poke32(0x802CEFECu, 0x11223344u);
    poke8(setting(0x03), 0x77);
    poke8(setting(0x06), 0x77);
    // DIP switches read as 0 when on, so 0x00FF means that all eight are off.
    script_read(kDip, {0x00FF});
  }
  std::vector<u32> actions() const {
    std::vector<u32> v;
    for (const auto& r : recorded) v.push_back(r.addr);
    return v;
  }
  // A pass of the switch handling with the entry and exit stubbed.
  void pass(u16 now, u32 dip, u32 mode, s16 running) {
    stub(kEntry, [](u32) { g::wr32(kMode, 0x40); });
    poke16(kSwitchNow, now);
    script_read(kDip, {dip});
    poke32(kMode, mode);
    poke16(kSubRunning, u16(running));
    recorded.clear();
  }
};

// Shared by the released row of the switch test and the direct exit test. The text mode is set
// twice, with 1 and then 2, and the pending count is passed on before the credits are read.
const std::vector<u32> kExitCalls{screens::kClearPage,
                                  kW730,
                                  kW734,
                                  screens::kSetTextMode,
                                  screens::kSetTextMode,
                                  kPending,
                                  kPass,
                                  kCredits,
                                  kTake,
                                  kBlockWrite,
                                  kChannelStop,
                                  kAim};

}  // namespace

TEST_F(TestModeSwitchTest, SwitchOrDipEntersReleaseLeavesOnceTheSoundCpuRuns) {
  // The running count matters only with both switches released: below 3 the pass ends before the
  // copies, even outside the test mode, and -1 counts as below. A held switch enters at count 0.
  struct Case {
    u16 now;
    u32 dip, mode;
    s16 running;
    u32 mode_after;
    bool entered, left, copied;
  } cases[] = {
      {0x0004, 0x00FF, 5, 0, 0x40, true, false, true},       // test switch, at once
      {0x0000, 0x00FE, 0x42, 0, 0x40, true, false, true},    // DIP switch 1, even from the settings mode
      {0x0004, 0x00FF, 0x40, 0, 0x40, false, false, true},   // already in
      {0x0000, 0x00FF, 0x40, 2, 0x40, false, false, false},  // released, sound CPU not ready: nothing at all
      {0x0000, 0x00FF, 0x40, 3, 2, false, true, true},       // released: out
      {0x0000, 0x00FF, 5, 3, 5, false, false, true},        {0x0000, 0x00FF, 5, -1, 5, false, false, false},
  };
  for (const auto& c : cases) {
    SetUp();
    int entries = 0;
    pass(c.now, c.dip, c.mode, c.running);
    // Must follow pass(), which installs its own stub for the entry; this one also counts the
    // calls.
    stub(kEntry, [&](u32) {
      ++entries;
      g::wr32(kMode, 0x40);
    });
    ASSERT_TRUE(run(kSwitches));
    EXPECT_EQ(peek32(kMode), c.mode_after) << std::hex << c.now << " " << c.dip << " " << c.mode;
    EXPECT_EQ(entries, c.entered ? 1 : 0);
    EXPECT_EQ(actions(), c.left ? kExitCalls : std::vector<u32>{});
    // The marker 0x77 survives only where the pass ended early. In the other rows the side switch
    // is released and DIP bit 0x40 is set, so both copies become 0.
    EXPECT_EQ(peek8(setting(0x03)), c.copied ? 0u : 0x77u);
    EXPECT_EQ(peek8(setting(0x06)), c.copied ? 0u : 0x77u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(TestModeSwitchTest, SwitchCopiesAndDirectEntry) {
  // The mode is already 0x40 and the test switch is held, so this pass neither enters nor leaves
  // and only the copies change.
  pass(0x0044, 0x00BF, 0x40, 0);  // side switch held, DIP bit 0x40 clear
  ASSERT_TRUE(run(kSwitches));
  EXPECT_EQ(peek8(setting(0x03)), 1u);
  EXPECT_EQ(peek8(setting(0x06)), 1u);

  SetUp();
  // Bit 0x4000 held along with the test switch selects the direct entry. The stubbed entry stores
  // only the mode, so the page and stack below come from the preset.
  pass(0x4004, 0x00FF, 5, 0);
  ASSERT_TRUE(run(kSwitches));
  EXPECT_EQ(page(), 12);
  EXPECT_EQ(depth(), 2);
  EXPECT_EQ(cursor(), 0);
  EXPECT_EQ(peek32(kPageStack), 0x00000002u);
  EXPECT_EQ(peek32(kPageStack + 4), 0x000A0002u);

  SetUp();
  // A stale cursor shows that the preset itself resets it to 0.
  poke16(kCursor, 9);
  ASSERT_TRUE(run(kPreset));
  EXPECT_EQ(page(), 12);
  EXPECT_EQ(depth(), 2);
  EXPECT_EQ(cursor(), 0);
  EXPECT_EQ(peek32(kPageStack + 4), 0x000A0002u);
}

TEST_F(TestModeSwitchTest, EntrySilencesBlanksAndResetsTheMenu) {
  poke16(kTestPage, 9);
  poke16(kCursor, 3);
  poke16(kIdle, 77);
  poke16(0x802CE7DCu, 4);
  // This byte follows the four that the entry copies to 0x802F3912, so its survival shows that the
  // copy stops in time.
  poke8(0x802F3916u, 0xCC);
  ASSERT_TRUE(run(kEntry));
  EXPECT_EQ(actions(),
            (std::vector<u32>{kCheck, kPending, kPass, kW730, kW734, screens::kClearPage, kLayer, screens::kSetTextMode,
                              kFadeStop, kDepth, screens::kBackdrop, kRaster, kFadeStart, kSoundStart, kAim}));
  EXPECT_EQ(recorded[2].a0, 7u);  // all pending coins passed on
  // Arguments taken from the record itself always match, so this line holds only the address and
  // the first two arguments.
  EXPECT_EQ(recorded[6], (call5_record{kLayer, 1, 1, recorded[6].a2, recorded[6].a3, recorded[6].a4}));
  EXPECT_EQ(recorded[7].a0, 1u);
  EXPECT_EQ(recorded[9], (call5_record{kDepth, 0, 0, 0, 0, recorded[9].a4}));
  EXPECT_EQ(recorded[11].a0, 0xFFFFFFFFu);
  EXPECT_EQ(recorded[11].a1, 0u);
  EXPECT_EQ(recorded[12].a0, 0u);
  EXPECT_EQ(recorded[12].a1, 1u);
  EXPECT_EQ(peek32(kMode), 0x40u);
  EXPECT_EQ(page(), 0);
  EXPECT_EQ(cursor(), 0);
  EXPECT_EQ(peek16(kIdle), 0u);
  EXPECT_EQ(peek16(0x802CE7DCu), 0u);
  EXPECT_EQ(peek16(0x802CED90u), 0u);
  EXPECT_EQ(peek16(0x802CEFBAu), 0u);
  EXPECT_EQ(peek8(0x802F3D12u), 5u);
  EXPECT_EQ(peek16(0x802F3910u), 4u);
  EXPECT_EQ(peek32(0x802F3912u), 0x11223344u);
  EXPECT_EQ(peek8(0x802F3916u), 0xCCu);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(TestModeSwitchTest, ExitTakesCreditsSavesAndRestartsTheSoundService) {
  ASSERT_TRUE(run(kExit));
  // The exact list fixes the positions that the indexes below rely on.
  EXPECT_EQ(actions(), kExitCalls);
  EXPECT_EQ(recorded[3].a0, 1u);
  EXPECT_EQ(recorded[4].a0, 2u);
  EXPECT_EQ(recorded[6].a0, 7u);
  EXPECT_EQ(recorded[8].a0, 3u);  // every credit taken
  EXPECT_EQ(recorded[9].a0, 2u);
  EXPECT_EQ(recorded[9].a1, kSettings);
  EXPECT_EQ(recorded[10].a0, 0u);
  EXPECT_EQ(peek16(0x802CED90u), 0u);
  // The exit leaves 1 here where the entry leaves 0; SetUp's 9 tells both apart from an untouched
  // word.
  EXPECT_EQ(peek16(0x802CEFBAu), 1u);
  // The switch routine stores mode 2 after a release; run by itself, the exit keeps SetUp's 5.
  EXPECT_EQ(peek32(kMode), 5u);  // the mode is the caller's
  EXPECT_EQ(g::r(g::SP), kStackTop);
}
