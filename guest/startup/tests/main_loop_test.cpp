// Main: the start-up sequence with and without the system layer, the frame
// loop's services in order with their marker arguments, the wait for a fresh
// vertical blank on every pass, and the exact cost of the wait.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/board.h"
#include "core/testing/board_wired.h"
#include "guest/interrupts/interrupts.h"
#include "guest/startup/startup.h"
#include "guest/testing/routine_test.h"

using namespace startup;

namespace {

constexpr u32 kWaitBranch = 0x80000600u;  // the wait loop's tick point
constexpr u32 kWaited = 0xAAAAAAAAu;      // event: a wait that ended with a vertical blank

const std::vector<u32> kStartupCalls = {
    0x800006D0u, 0x8009CCA8u, 0x8000ADC0u, 0x8000A2B0u, 0x800015C0u, 0x80002CE8u, 0x80008488u,
    0x8000C30Cu, 0x8009D184u, 0x8009FED4u, 0x80091958u, 0x8009858Cu, 0x80010308u, 0x80012420u,
    0x80023D58u, 0x80000740u, 0x800AAB70u, 0x800CFA78u, 0x800CFFD8u, 0x800A9D20u, 0x800B3EA0u,
};
const std::vector<u32> kFrameCalls = {
    0x8000BF38u, 0x800914D0u, 0x8009CF04u, 0x80098250u, 0x8000A960u, 0x8000AB10u, 0x800035E8u, 0x8000A2A0u, 0x80010198u,
    0x8000A370u, 0x8000A2A0u, 0x80003998u, 0x8009F268u, 0x80090990u, 0x8000A2A0u, 0x80003B34u, 0x8000A2A0u,
};

// Calls and vertical blanks in the order they happened.
std::vector<u32> g_events;

// The vertical blank, as a tick inside the wait loop sees it.
void vblank_at_wait() {
  if (kq_pc != kWaitBranch) return;
  g::wr32(interrupts::kVblankCounter, 1);
  g_events.push_back(kWaited);
}

class MainLoopTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    g_events.clear();
    vdl_ctl_dsw = 0x00FF;
    short_slices();
    vdl_present_hook = vblank_at_wait;
    for (u32 r : {0x80000458u, 0x80110010u}) log_stub(r);
    for (u32 r : kStartupCalls) log_stub(r);
    for (u32 r : kFrameCalls) log_stub(r);
  }
  void TearDown() override {
    vdl_ctl_dsw = 0x00FF;
    GuestRoutineTest::TearDown();
  }
  void log_stub(u32 addr, std::function<void(u32)> body = nullptr) {
    stub(addr, [body](u32 pc) {
      g_events.push_back(pc);
      if (body) body(pc);
    });
  }
  // Runs main until the n-th call of the frame loop's first service.
  void run_main_until_pass(int n) {
    stop_at_call(0x8000BF38u, n);
    ASSERT_TRUE(run(0x80000508u));
  }
  void stop_at_call(u32 addr, int nth) {
    auto count = std::make_shared<int>(0);
    log_stub(addr, [count, nth](u32) {
      if (++*count == nth) g::r(g::RA, kHostSite + 8);
    });
  }
  // The events of pass k (1-based): from the k-th wait to the next.
  static std::vector<u32> pass(int k) {
    std::vector<u32> v;
    int seen = 0;
    for (u32 e : g_events) {
      if (e == kWaited)
        ++seen;
      else if (seen == k)
        v.push_back(e);
    }
    return v;
  }
};

}  // namespace

TEST_F(MainLoopTest, StartUpRunsTheInitialisersInOrder) {
  struct Case {
    u16 dip;
    bool system_layer;
  } cases[] = {{0x00FF, true}, {0x00FD, false}};
  for (const auto& c : cases) {
    SetUp();
    vdl_ctl_dsw = c.dip;
    run_main_until_pass(1);
    std::vector<u32> want = {0x80000458u};
    if (c.system_layer) want.push_back(0x80110010u);
    want.insert(want.end(), kStartupCalls.begin(), kStartupCalls.end());
    want.push_back(kWaited);
    want.push_back(0x8000BF38u);
    EXPECT_EQ(g_events, want) << std::hex << c.dip;
    TearDown();
  }
}

TEST_F(MainLoopTest, GameStateIsZeroFromStartUpOnAndTextOutputGetsZero) {
  poke32(kTopMode, 9);
  poke32(kGameStateAux, 9);
  u32 state_before = 0, state_after = 0;
  log_stub(0x8009858Cu, [&](u32) { state_before = peek32(kTopMode); });
  log_stub(0x80010308u, [&](u32) { state_after = peek32(kTopMode) | peek32(kGameStateAux); });
  run_main_until_pass(1);
  EXPECT_EQ(state_before, 9u);
  EXPECT_EQ(state_after, 0u);
  for (const auto& c : calls()) {
    if (c.addr == 0x800CFA78u) {
      EXPECT_EQ(c.a[0], 0u);
    }
  }
}

TEST_F(MainLoopTest, EveryPassRunsTheServicesInOrderWithTheirMarkers) {
  // The k-th marker call returns 0x00AB0000 + k; main keeps the first of a
  // pass in s0 and hands it to the second. The switch handling and the
  // game-state handler leave other values in v0.
  auto marker_calls = std::make_shared<u32>(0);
  stub(0x8000A2A0u, [marker_calls](u32 pc) {
    g_events.push_back(pc);
    g::r(g::V0, 0x00AB0000u + ++*marker_calls);
  });
  log_stub(0x80010198u, [](u32) { g::r(g::V0, 0x00005555u); });
  log_stub(0x8000A370u, [](u32) { g::r(g::V0, 0x00006666u); });
  run_main_until_pass(3);
  for (int k = 1; k <= 2; ++k) EXPECT_EQ(pass(k), kFrameCalls) << "pass " << k;
  EXPECT_EQ(peek32(kFrameCounter), 3u);
  std::vector<u32> markers;
  for (const auto& c : calls())
    if (c.addr == 0x8000A2A0u) markers.push_back(c.a[0]);
  ASSERT_EQ(markers.size(), 8u);
  EXPECT_EQ(markers, (std::vector<u32>{0x00FFFFFFu, 0x00AB0001u, 0x00FF0000u, 0xFFFFFFFFu, 0x00FFFFFFu, 0x00AB0005u,
                                       0x00FF0000u, 0xFFFFFFFFu}));
  EXPECT_EQ(g::r(g::S0), 0x00AB0005u);
}

TEST_F(MainLoopTest, APassWaitsForABlankAfterItsOwnStart) {
  // A blank during the work of pass 1 leaves the counter at 1; pass 2 clears
  // it and still waits for the next one.
  log_stub(0x8009F268u, [](u32) { g::wr32(interrupts::kVblankCounter, 1); });
  run_main_until_pass(2);
  const std::vector<u32> p1 = pass(1);
  ASSERT_FALSE(p1.empty());
  EXPECT_EQ(p1.back(), 0x8000A2A0u);
  EXPECT_EQ(pass(2), std::vector<u32>{0x8000BF38u});
  EXPECT_EQ(std::count(g_events.begin(), g_events.end(), kWaited), 2);
}

TEST_F(MainLoopTest, TheWaitTicksWhereItsThreeCyclePassesWould) {
  // The last start-up call leaves the budget at B; the wait's first tick must
  // come when passes of three cycles have used it up: at -2, -1 or 0, B plus
  // a fixed cost earlier for every B. Budgets of 13-15 reach the wait with
  // too little left for the shortcut: their ticks come from plain passes and
  // set the phase the others must keep.
  // The run starts with the budget that leaves B at that call, so that no
  // guest time jumps inside main: the start-up's cost up to it is measured
  // once, by a run that stops there.
  s32 at_last = 0;
  TearDown();
  SetUp();
  log_stub(0x800B3EA0u, [&at_last](u32) {
    at_last = kq_budget;
    g::r(g::RA, kHostSite + 8);
  });
  const s32 start = kq_budget;
  ASSERT_TRUE(run(0x80000508u));
  TearDown();
  const s32 startup = start - at_last;
  ASSERT_GT(startup, 0);

  static s32 at_tick;
  std::vector<s32> used_mod3;
  std::vector<s32> seen;
  for (s32 b : {700, 701, 702, 6001, 13, 14, 15}) {
    SetUp();
    vdl_present_hook = [] {
      if (kq_pc != kWaitBranch) return;
      at_tick = kq_budget;
      g::wr32(interrupts::kVblankCounter, 1);
    };
    log_stub(0x800B3EA0u, [b](u32) { EXPECT_EQ(kq_budget, b); });
    kq_budget = b + startup;
    at_tick = 99;
    run_main_until_pass(1);
    EXPECT_GE(at_tick, -2) << b;
    EXPECT_LE(at_tick, 0) << b;
    used_mod3.push_back((b - at_tick) % 3);
    seen.push_back(at_tick);
    TearDown();
  }
  EXPECT_EQ(used_mod3, std::vector<s32>(7, used_mod3[0]));
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
}
