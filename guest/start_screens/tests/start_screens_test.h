// What the tests of the screens between plays share: every routine of other
// topics that they call stubbed and recorded with the arguments it takes
// (a0-a3, then the caller's stack words +16, +20, +24), scripted answers for
// the ones whose result the screens use, and the backdrop's expected calls.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

#include "guest/start_screens/start_screens.h"
#include "guest/testing/routine_test.h"

using namespace start_screens;

using call_list = std::vector<std::vector<u32>>;

class StartScreensTest : public GuestRoutineTest {
 protected:
  // Answers of the stubs.
  s32 code = 0;       // link-state code
  s32 shot = 0;       // aim step
  u32 area = 0;       // shot test
  s32 peer = 0;       // the other cabinet's countdown
  s32 closing_r = 0;  // closing countdown
  s32 adjust_r = 0;   // gun-adjustment screen
  std::deque<u32> randoms;
  call_list log;

  // Arguments each stubbed routine takes.
  const std::map<u32, int> arity{
      {kAimStep, 1},           {kViewVoice, 0},    {kSetViewOrigin, 3}, {kViewRotation, 4},     {kRotationSelect, 1},
      {kModelDraw, 7},         {kAgreement, 0},    {kPanelDraw, 3},     {kFillTile, 5},         {kTileBlock, 5},
      {kTileBlockMirrored, 5}, {kModelGroup, 4},   {kShotTest, 0},      {kPeerCountdown, 0},    {kSetTextMode, 1},
      {kK5m1Reg2A, 1},         {kLinkDecision, 1}, {kFadeUp, 2},        {kAdjustOpen, 0},       {kAdjustStep, 0},
      {kClearPage, 0},         {kMusicRelease, 0}, {kClosingArrow, 0},  {kClosingCountdown, 0}, {0x8009FF68u, 0},
      {0x80002FCCu, 1},        {0x800040D8u, 6},   {0x800041A0u, 3},    {0x800042E0u, 1},       {0x8009842Cu, 4},
      {0x800D0504u, 0},        {0x80001584u, 2},   {0x800CF618u, 1},    {0x80003220u, 2},       {0x80091600u, 2},
      {0x800A0140u, 1},        {0x800911B8u, 0},   {0x80030130u, 0},    {0x800B2E48u, 0},       {0x80004224u, 6},
      {0x80003998u, 0},        {0x800B2BBCu, 0},
  };

  void SetUp() override {
    GuestRoutineTest::SetUp();
    code = 0;
    shot = 0;
    area = 0;
    peer = 0;
    closing_r = 0;
    adjust_r = 0;
    randoms.clear();
    log.clear();
    for (const auto& [addr, n] : arity) record(addr, n);
  }

  // A routine of this topic that the test does not run: recorded without
  // arguments.
  void record_step(u32 addr) { record(addr, 0); }

  // The log restricted to some routines.
  call_list only(std::vector<u32> addrs) const {
    call_list v;
    for (const auto& c : log)
      if (std::find(addrs.begin(), addrs.end(), c[0]) != addrs.end()) v.push_back(c);
    return v;
  }
  // The log without the backdrop's calls.
  call_list screen() const {
    call_list v;
    for (const auto& c : log)
      if (c[0] != kSetViewOrigin && c[0] != kViewRotation && c[0] != kRotationSelect && c[0] != kModelDraw)
        v.push_back(c);
    return v;
  }

  // The backdrop's calls: the view and the back models, then (front) the
  // view again and the front model.
  static call_list backdrop(bool adjust, bool front) {
    const call_list view{{kSetViewOrigin, 0, 0, 0}, {kViewRotation, 0, 0, 0, 4}, {kRotationSelect, 4}};
    call_list v = view;
    v.push_back({kModelDraw, 3486, 0, 0, 0xFFFFF000u, 0, 0, 0});
    v.push_back({kModelDraw, 3010, 0, 704, 0x00FF8400u, 0, 0, 0});
    if (adjust) v.push_back({kModelDraw, 3011, 0, 160, 0x00FF8400u, 0, 0, 0});
    if (front) {
      v.insert(v.end(), view.begin(), view.end());
      v.push_back({kModelDraw, 3012, 368, 1456, 0x00FF7000u, 0, 0, 0});
    }
    return v;
  }
  call_list backdrop_calls() const {
    call_list v;
    for (const auto& c : log)
      if (c[0] == kSetViewOrigin || c[0] == kViewRotation || c[0] == kRotationSelect || c[0] == kModelDraw)
        v.push_back(c);
    return v;
  }

  // The cabinets linked or not, this cabinet on `side`.
  void link(bool on, u32 side) {
    poke32(kOwnStamp, 0x20261218u);
    poke32(kPeerStamp, on ? 0x20261218u : 0x20261219u);
    poke32(kSide, side);
    poke32(kPeerSide, side ? 0 : 1);
  }

  // Runs a routine and checks that sp came back.
  void frame(u32 addr) {
    ASSERT_TRUE(run(addr)) << std::hex << addr;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }

  // The multiplies and divides of one fresh frame of `addr` whose link code
  // `c` takes `body` from the body table at `table` (frame counter 40).
  struct counts {
    u32 multiplies, divides;
  };
  counts frame_counts(u32 addr, u32 table, s32 c, u32 body) {
    SetUp();
    code = c;
    poke32(table + 4 * u32(c - 1), body);
    poke32(kSequenceFrame, 40);
    const u32 mults = kq_n_mults, divides = kq_n_divides;
    frame(addr);
    const counts n{kq_n_mults - mults, kq_n_divides - divides};
    TearDown();
    return n;
  }

 private:
  void record(u32 addr, int n) {
    stub(addr, [this, addr, n](u32) {
      std::vector<u32> c{addr};
      const u32 a[4] = {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)};
      for (int i = 0; i < n; ++i) c.push_back(i < 4 ? a[i] : peek32(g::r(g::SP) + 16 + 4 * u32(i - 4)));
      log.push_back(c);
      answer(addr);
    });
  }
  void answer(u32 addr) {
    switch (addr) {
      case kAgreement:
        g::r(g::V0, u32(code));
        break;
      case kAimStep:
        g::r(g::V0, u32(shot));
        break;
      case kShotTest:
        g::r(g::V0, area);
        break;
      case kPeerCountdown:
        g::r(g::V0, u32(peer));
        break;
      case kClosingCountdown:
        g::r(g::V0, u32(closing_r));
        break;
      case kAdjustStep:
        g::r(g::V0, u32(adjust_r));
        break;
      case 0x800D0504u:
        g::r(g::V0, randoms.empty() ? 0u : randoms.front());
        if (!randoms.empty()) randoms.pop_front();
        break;
      default:
        g::r(g::V0, 0xBAD0BAD0u);
        break;  // no result: noise
    }
  }
};
