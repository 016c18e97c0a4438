// The five steps of device test 3: each block sent before its status is
// read, the status line in the good or the other attribute (all 16 bits
// compared), step 1's PIO packets before its block, and step 5's DIP line.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <tuple>

#include "guest/system_drivers/tests/drivers_test.h"

using namespace system_drivers;

namespace {

constexpr u32 kGoodAttr = 0x802BDB54u, kBadAttr = 0x802BDB58u, kDipTexts = 0x802BDB64u;

struct StepCase {
  u32 routine, block, bytes, label_count, labels;
  s32 row;
};
constexpr StepCase kStepCases[] = {
    {0x80112D88u, 0x802BD3A0u, 22, 1, 0x802BDAF4u, 5},   {0x80112E38u, 0x802BD3B8u, 54, 1, 0x802BDB04u, 7},
    {0x80112EBCu, 0x802BD3F0u, 54, 1, 0x802BDB14u, 9},   {0x80112F40u, 0x802BD428u, 802, 1, 0x802BDB24u, 11},
    {0x80112FC4u, 0x802BD7B8u, 180, 2, 0x802BDB34u, 13},
};

class K3p7StatusStepsTest : public DriversTest {
 protected:
  void SetUp() override {
    DriversTest::SetUp();
    poke32(kGoodAttr, 0x4000);
    poke32(kBadAttr, 0x2000);
    poke32(kDipTexts, 0x80450000u);
    poke32(kDipTexts + 4, 0x80450010u);
    // The status is read only after the block has gone.
    stub(kSendBlock,
         [](u32) { EXPECT_EQ(std::count(routine_test::reads.begin(), routine_test::reads.end(), kK4f6Status), 0); });
    for (u32 a : {kPrintRecords, kPrintHex4, kPrintString}) stub(a);
  }
  std::vector<u32> args(const guest_call_record& c) { return {c.a[0], c.a[1], c.a[2], c.a[3]}; }
};

}  // namespace

TEST_F(K3p7StatusStepsTest, EachStepSendsItsBlockThenShowsTheStatusInItsAttribute) {
  for (const auto& s : kStepCases) {
    for (auto [status, attr] : {std::pair<u32, u32>{0x008E, 0x4000}, {0x808E, 0x2000}, {0x0000, 0x2000}}) {
      SetUp();
      script_read(kK4f6Status, {status});
      script_read(kDipSwitches, {0x00FF});
      charged();
      ASSERT_TRUE(run(s.routine));
      EXPECT_GE(charged(), 8192 * 4);
      ASSERT_GE(calls().size(), 3u);
      EXPECT_EQ(calls()[0].addr, kSendBlock);
      EXPECT_EQ(calls()[0].a[0], s.block);
      EXPECT_EQ(calls()[0].a[1], s.bytes);
      EXPECT_EQ(calls()[1].addr, kPrintRecords);
      EXPECT_EQ(calls()[1].a[0], s.label_count);
      EXPECT_EQ(calls()[1].a[1], s.labels);
      EXPECT_EQ(calls()[2].addr, kPrintHex4);
      EXPECT_EQ(args(calls()[2]), (std::vector<u32>{28, u32(s.row), attr, status})) << std::hex << s.routine;
      EXPECT_EQ(reads_of(kK4f6Status), 1);
      EXPECT_EQ(calls().size(), s.routine == 0x80112FC4u ? 4u : 3u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

TEST_F(K3p7StatusStepsTest, StepOneReadsTheFlagAndSetsTwoRegistersBeforeItsBlock) {
  script_read(kK4f6Status, {0x008E});
  stub(kSendBlock, [](u32) {
    EXPECT_EQ(routine_test::reads, (std::vector<u32>{kK4f6Flag}));
    EXPECT_EQ(routine_test::writes.size(), 4u);
  });
  ASSERT_TRUE(run(0x80112D88u));
  EXPECT_EQ(
      chip_writes(),
      (std::vector<chip_write>{
          {kK4f6Status, 2, 0x4001}, {kK4f6Status, 2, 0x2000}, {kK4f6Status, 2, 0x4101}, {kK4f6Status, 2, 0x0006}}));
  // The other steps neither read the flag nor write the port.
  SetUp();
  script_read(kK4f6Status, {0x008E});
  ASSERT_TRUE(run(0x80112E38u));
  EXPECT_EQ(reads_of(kK4f6Flag), 0);
  EXPECT_TRUE(chip_writes().empty());
}

TEST_F(K3p7StatusStepsTest, StepFivesDipLineFollowsRegisterBitEightOnly) {
  for (auto [dip, attr, text] : {std::tuple<u32, u32, u32>{0x00FF, 0x4000, 0x80450000u},
                                 {0x0100, 0x2000, 0x80450010u},
                                 {0xFEFF, 0x4000, 0x80450000u},
                                 {0x01C0, 0x2000, 0x80450010u}}) {
    SetUp();
    script_read(kK4f6Status, {0x008E});
    script_read(kDipSwitches, {dip});
    ASSERT_TRUE(run(0x80112FC4u));
    ASSERT_EQ(calls().size(), 4u);
    EXPECT_EQ(calls()[3].addr, kPrintString);
    EXPECT_EQ(args(calls()[3]), (std::vector<u32>{28, 14, attr, text})) << std::hex << dip;
    TearDown();
  }
}

// The busy loop between a block and its status read: 8,192 passes of four
// guest instructions (the counter runs from 0x1FFF down to -1), 32,768 in
// all, and 9 around it: the counter's load before it, the status read, the
// label call's arguments and the call after it. A loop one pass short or
// long is 4 off.
TEST_F(K3p7StatusStepsTest, BusyLoopBetweenBlockAndStatusIs8192PassesOfFour) {
  for (const auto& s : kStepCases) {
    SetUp();
    script_read(kK4f6Status, {0x008E});
    script_read(kDipSwitches, {0});
    s64 between = -1;
    stub(kSendBlock, [this](u32) { charged(); });
    stub(kPrintRecords, [this, &between](u32) { between = charged(); });
    ASSERT_TRUE(run(s.routine));
    EXPECT_EQ(between, 32768 + 9) << std::hex << s.routine;
    TearDown();
  }
}

// Steps 2-4 fill the 33 words up to the next step's start and run them
// straight but for the busy loop: 29 words once, the loop's 4 on each of
// its 8,192 passes, with the three calls.
TEST_F(K3p7StatusStepsTest, PlainStepsRunTheirWordsOnceAndTheLoopsPasses) {
  for (u32 routine : {0x80112E38u, 0x80112EBCu, 0x80112F40u}) {
    for (u32 status : {0x008Eu, 0x808Eu}) {
      SetUp();
      script_read(kK4f6Status, {status});
      EXPECT_EQ(spent(routine), cost(33 - 4 + 8192 * 4, 3)) << std::hex << routine << " " << status;
      TearDown();
    }
  }
}
