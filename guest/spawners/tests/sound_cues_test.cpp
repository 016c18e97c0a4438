// The sound cue: the jump table's blocks and their codes, the three silent
// returns (held game, cue out of range, gate off), the chosen code's low
// halfword reaching the request, the kept registers, and a table word that
// is no case block.
#include <gtest/gtest.h>

#include "guest/spawners/spawners.h"
#include "guest/testing/routine_test.h"

using namespace spawners;

namespace {

constexpr u32 kBlocks[6] = {0x800831D8u, 0x800831F0u, 0x80083208u, 0x80083220u, 0x80083238u, 0x80083250u};
constexpr u32 kCodes[6] = {0x3C, 0x41, 0x51, 0x46, 0x40, 0x47};
constexpr u32 kGate = 0x80520000u, kPoint = 0x80500000u;

class SoundCueTest : public GuestRoutineTest {
 protected:
  u32 chosen = 0;  // the chooser's answer; 0: the code + 0x100
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // Cue n is served by block (n + 2) mod 6: the table, not the cue, decides.
    for (u32 n = 0; n < 8; ++n) poke32(kCueTable + 4 * n, kBlocks[(n + 2) % 6]);
    poke32(prog::kSoundSet, kGate);
    poke16(kGate + 4, 1);
    chosen = 0;
    stub(kSoundChoose, [this](u32) { g::r(g::V0, chosen ? chosen : g::r(g::A0) + 0x100); });
    stub(prog::kSoundRequest);
  }
  void cue(u32 n, u32 owner) {
    g::r(g::A0, n);
    g::r(g::A1, kPoint);
    g::r(g::A2, owner);
    g::r(g::S0, 0x5000);
    g::r(g::S1, 0x5111);
    g::r(g::RA, 0x12345678);
    ASSERT_TRUE(run(kSoundCue));
    EXPECT_EQ(g::r(g::S0), 0x5000u);
    EXPECT_EQ(g::r(g::S1), 0x5111u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

}  // namespace

TEST_F(SoundCueTest, EachCueRequestsItsBlocksCodeAtThePoint) {
  for (u32 n = 0; n < 8; ++n) {
    SetUp();
    cue(n, 0xFFFF8001u);
    ASSERT_EQ(count(prog::kSoundRequest), 1) << n;
    const u32 code = kCodes[(n + 2) % 6];
    EXPECT_EQ(calls_of(kSoundChoose)[0].a[0], code);
    const auto req = calls_of(prog::kSoundRequest)[0];
    EXPECT_EQ(req.a[0], code + 0x100);
    EXPECT_EQ(req.a[1], kPoint);
    EXPECT_EQ(req.a[2], 0u);
    EXPECT_EQ(req.a[3], 0xFFFF8001u);
  }
  // A chosen code with bit 15 set in its low halfword arrives negative.
  SetUp();
  chosen = 0x00018047u;
  cue(0, 0);
  EXPECT_EQ(calls_of(prog::kSoundRequest)[0].a[0], 0xFFFF8047u);
}

TEST_F(SoundCueTest, HeldGameLargeCueAndClosedGateRequestNothing) {
  struct Case {
    u32 cue;
    u8 flags;
    s16 gate;
    bool plays;
  } cases[] = {
      {8, 0, 1, false},   {0xFFFFFFFFu, 0, 1, false}, {3, 0x08, 1, false},
      {3, 0xF7, 1, true}, {3, 0, 0, false},           {3, 0, -1, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke8(kGameFlags, c.flags);
    poke16(kGate + 4, u16(c.gate));
    cue(c.cue, 7);
    EXPECT_EQ(count(prog::kSoundRequest), c.plays ? 1 : 0) << c.cue << " " << int(c.flags) << " " << c.gate;
    EXPECT_EQ(count(kSoundChoose), c.plays ? 1 : 0);
  }
}

// Each path's instructions, from the routine's words: the start runs
// 0x80083190-0x800831D4 to its computed jump (18), or leaves at the flag
// test's branch (0x800831B4, 10) or at the bound's (0x800831C0, 13) for the
// epilogue 0x80083280-0x80083294 (6); a block takes its gate's 4 words, then
// the epilogue, or (all but the last) its jump pair and the call sequence
// 0x80083260-0x8008327C (8, two calls); the last block runs 0x80083250 on
// to the end (18).
TEST_F(SoundCueTest, EachPathSpendsTheWordsItRuns) {
  struct Case {
    u32 cue;
    u8 flags;
    s16 gate;
    s32 instructions, calls;
  } cases[] = {
      {0, 0x08, 1, 10 + 6, 0},       // held game
      {8, 0, 1, 13 + 6, 0},          // cue out of range
      {0, 0, 0, 18 + 4 + 6, 0},      // block 0x80083208, gate closed
      {0, 0, 1, 18 + 6 + 8 + 6, 2},  // block 0x80083208 requests
      {3, 0, 0, 18 + 4 + 6, 0},      // the last block, gate closed
      {3, 0, 1, 18 + 18, 2},         // the last block requests
  };
  for (const auto& c : cases) {
    SetUp();
    poke8(kGameFlags, c.flags);
    poke16(kGate + 4, u16(c.gate));
    g::r(g::A0, c.cue);
    g::r(g::A1, kPoint);
    g::r(g::A2, 7);
    EXPECT_EQ(spent(kSoundCue), cost(c.instructions, c.calls)) << c.cue << " " << int(c.flags) << " " << c.gate;
  }
}

using SoundCueDeathTest = SoundCueTest;
TEST_F(SoundCueDeathTest, ATableWordThatIsNoCaseBlockStopsAtTheCoresTrap) {
  poke32(kCueTable + 4 * 5, 0x00000200u);
  g::r(g::A0, 5);
  EXPECT_EXIT(run(kSoundCue), testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00000200: jump to an address that is no known instruction");
}
