// Tests 4 and 5 of the device-test page: the chip frame of every run frame,
// the palette restored on leaving test 4, the title frame of test 5 and the
// extra chip frame when it is left, and the way back to the page's menu.
#include <gtest/gtest.h>

#include "guest/system_drivers/tests/drivers_test.h"

using namespace system_drivers;

namespace {

constexpr u32 kRunTest4 = 0x80112AC0u;
constexpr u32 kSetupTest5 = 0x80112C3Cu;
constexpr u32 kRunTest5 = 0x80112C80u;
constexpr u32 kBusyLoop = 0x10000 * 5;

class DeviceTestRunsTest : public DriversTest {
 protected:
  void SetUp() override {
    DriversTest::SetUp();
    for (u32 a : {kFrameStart, kSendBlock, kFrameEnd, kK8w2Write, kClearText, kPrintRecords, kTitleSetup, kTitleFrame})
      stub(a);
    stub_seq(kStableLine, {0xFFFF0100u, 0x0207u, 0x0208u});  // 256, 519, then 520
    poke32(kDeviceStep, 11);
  }
  void leave(u32 v) { stub_ret(kLeaveTest, v); }
  // The chip frame close: frame end, three position reads, K8W2 control.
  static std::vector<u32> close() { return {kFrameEnd, kStableLine, kStableLine, kStableLine, kK8w2Write}; }
  static std::vector<u32> cat(std::vector<std::vector<u32>> parts) {
    std::vector<u32> v;
    for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
    return v;
  }
  const guest_call_record& call_of(u32 addr) {
    for (const auto& c : calls())
      if (c.addr == addr) return c;
    static guest_call_record none{};
    ADD_FAILURE() << "no call of " << std::hex << addr;
    return none;
  }
};

}  // namespace

TEST_F(DeviceTestRunsTest, TestFourSendsItsBlockEveryFrameUntilLeft) {
  leave(0);
  poke16(kPlaneR + 2 * 0x7F00, 0x1111);
  poke16(kPaletteSave, 0x2222);
  ASSERT_TRUE(run(kRunTest4));
  EXPECT_EQ(called_addrs(), cat({{kLeaveTest, kFrameStart, kSendBlock}, close()}));
  EXPECT_EQ(call_of(kSendBlock).a[0], 0x802BD750u);
  EXPECT_EQ(call_of(kSendBlock).a[1], 98u);
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(peek32(kDeviceStep), 11u);
  EXPECT_EQ(peek16(kPlaneR + 2 * 0x7F00), 0x1111u);
  EXPECT_GE(charged(), 2 * kBusyLoop);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(DeviceTestRunsTest, LeavingTestFourRestoresTheSavedEntriesBeforeTheHeader) {
  leave(1);
  const u32 planes[] = {kPlaneR, kPlaneG, kPlaneB};
  for (u32 p = 0; p < 3; ++p) {
    for (u32 i = 0; i < 256; ++i) poke16(kPaletteSave + 0x200 * p + 2 * i, u16(0x1000 * (p + 1) + i));
    poke16(planes[p] + 2 * 0x7EFF, 0xEEEE);
  }
  stub(kPrintRecords, [&](u32) {
    for (u32 p = 0; p < 3; ++p)
      for (u32 i = 0; i < 256; ++i) ASSERT_EQ(peek16(planes[p] + 2 * (0x7F00 + i)), 0x1000 * (p + 1) + i);
  });
  ASSERT_TRUE(run(kRunTest4));
  EXPECT_EQ(called_addrs(), cat({{kLeaveTest, kFrameStart}, close(), {kClearText, kPrintRecords}}));
  EXPECT_EQ(call_of(kPrintRecords).a[0], 2u);
  EXPECT_EQ(call_of(kPrintRecords).a[1], kHeaderRecords);
  for (u32 p : planes) EXPECT_EQ(peek16(p + 2 * 0x7EFF), 0xEEEEu);
  EXPECT_EQ(peek32(kDeviceStep), 1u);
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_GE(charged(), kBusyLoop);
}

TEST_F(DeviceTestRunsTest, TestFiveSetUpPreparesTheTitleAndItsScreen) {
  ASSERT_TRUE(run(kSetupTest5));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kClearText, kTitleSetup, kPrintRecords}));
  EXPECT_EQ(call_of(kPrintRecords).a[0], 2u);
  EXPECT_EQ(call_of(kPrintRecords).a[1], 0x802BDA74u);
  EXPECT_EQ(peek32(kDeviceStep), 13u);
  EXPECT_EQ(g::r(g::V0), 0u);
}

TEST_F(DeviceTestRunsTest, TestFiveDrawsATitleFrameAndOnLeavingOneMoreEmptyChipFrame) {
  leave(0);
  poke32(kDeviceStep, 13);
  ASSERT_TRUE(run(kRunTest5));
  EXPECT_EQ(called_addrs(), cat({{kFrameStart, kTitleFrame}, close(), {kLeaveTest}}));
  EXPECT_EQ(peek32(kDeviceStep), 13u);
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_GE(charged(), 2 * kBusyLoop);

  SetUp();
  leave(1);
  stub_seq(kStableLine, {520});
  ASSERT_TRUE(run(kRunTest5));
  EXPECT_EQ(called_addrs(),
            (std::vector<u32>{kFrameStart, kTitleFrame, kFrameEnd, kStableLine, kK8w2Write, kLeaveTest, kFrameStart,
                              kFrameEnd, kStableLine, kK8w2Write, kClearText, kPrintRecords}));
  EXPECT_EQ(call_of(kPrintRecords).a[1], kHeaderRecords);
  EXPECT_EQ(peek32(kDeviceStep), 1u);
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_GE(charged(), 3 * kBusyLoop);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Each busy loop is 65,536 passes of five guest instructions (327,680).
// Between the chip calls that bracket one, a run charges the loop, the
// return of the call before it (2), the moves of the next call's arguments
// (a0 and a1 of the block: 2) and that call (2). A loop one pass short or
// long is 5 off.
TEST_F(DeviceTestRunsTest, EveryBusyLoopIs65536PassesOfFive) {
  constexpr s64 kLoop = 0x10000 * 5;
  struct Case {
    u32 routine, leave;
    std::vector<std::pair<u32, s64>> marks;  // call, instructions since the last call (-1: not checked)
  } cases[] = {
      {kRunTest4, 0, {{kFrameStart, -1}, {kSendBlock, kLoop + 6}, {kFrameEnd, kLoop + 4}}},
      {kRunTest5, 0, {{kFrameStart, -1}, {kTitleFrame, kLoop + 4}, {kFrameEnd, kLoop + 4}}},
      {kRunTest5,
       1,
       {{kFrameStart, -1},
        {kTitleFrame, kLoop + 4},
        {kFrameEnd, kLoop + 4},
        {kFrameStart, -1},
        {kFrameEnd, kLoop + 4}}},
  };
  for (const auto& c : cases) {
    SetUp();
    leave(c.leave);
    std::vector<std::pair<u32, s64>> seen;
    for (u32 a : {kFrameStart, kSendBlock, kTitleFrame, kFrameEnd})
      stub(a, [this, a, &seen](u32) { seen.push_back({a, charged()}); });
    ASSERT_TRUE(run(c.routine));
    ASSERT_EQ(seen.size(), c.marks.size()) << std::hex << c.routine << " " << c.leave;
    for (size_t k = 0; k < seen.size(); ++k) {
      EXPECT_EQ(seen[k].first, c.marks[k].first) << k;
      if (c.marks[k].second >= 0) {
        EXPECT_EQ(seen[k].second, c.marks[k].second) << std::hex << c.routine << " " << c.leave << " " << k;
      }
    }
    TearDown();
  }
}
