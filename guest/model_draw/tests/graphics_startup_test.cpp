// Graphics start-up: the priority chip's driver calls in order (the bank
// branch both ways), the geometry chip's register words with the settings'
// old values, the set-up block's DMA, the waits, the projection, light and
// view values left behind; the table upload alone; one ready direct entry.
#include <gtest/gtest.h>

#include <vector>

#include "core/testing/board_wired.h"
#include "guest/interrupts/interrupts.h"
#include "guest/model_draw/model_draw.h"
#include "guest/testing/routine_test.h"

using namespace model_draw;
using render3d::kK4f6Status;

namespace {

constexpr u32 kLightRoutine = 0x8008F77Cu;  // what the table word names in these tests
constexpr u32 kDipSwitches = 0xAD000002u;

class GraphicsStartupTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 a : {0x80025610u, 0x800265A4u, 0x800266E0u, 0x800256A0u, 0x80025704u, 0x80025BE8u, 0x800259F0u,
                  kRotationSelect, kViewRotation, kLightRoutine})
      stub(a);
    stub_ret(0x8002668Cu, 1);
    poke32(kLightBuilder, kLightRoutine);
    poke32(kStartScale, 0x3F123456u);
    poke16(render3d::kSetupParam1, 0x1111);  // light power before the call
    poke16(render3d::kSetupParam2, 0x2222);  // ambient before the call
    fill(render3d::kParamBlock, 20, 0xA5);
    fill(render3d::kCameraOrigin, 12, 0xA5);
    poke16(render3d::kQueueMode, 1);
    poke16(render3d::kParamMark, 0);
  }
};

}  // namespace

TEST_F(GraphicsStartupTest, CallsTheDriversInOrderAndLeavesTheStateForTheFirstFrame) {
  for (u32 bank_zero : {1u, 0u}) {
    SCOPED_TRACE(bank_zero);
    SetUp();
    stub_ret(0x8002668Cu, bank_zero);
    ASSERT_TRUE(run(0x80008488u));

    std::vector<u32> want = {0x80025610u, 0x800265A4u, 0x800266E0u, 0x8002668Cu};
    if (bank_zero) want.insert(want.end(), {0x800256A0u, 0x80025BE8u});
    want.insert(want.end(),
                {0x800259F0u, 0x80025704u, 0x80025704u, 0x80025BE8u, kRotationSelect, kLightRoutine, kViewRotation});
    ASSERT_EQ(called_addrs(), want);
    const auto& c = calls();
    const size_t upload = bank_zero ? 6 : 4;
    EXPECT_EQ(c[upload].a[0], kK7b3Table);
    EXPECT_EQ(c[upload + 4].a[0], 0u);  // entry 0 of the axis-order table
    const auto& light = c[upload + 5];
    EXPECT_EQ((std::vector<u32>{light.a[0], light.a[1], light.a[2], light.a[3]}),
              (std::vector<u32>{0, 0, 0, render3d::kLightMatrix}));
    const auto& view = c[upload + 6];
    EXPECT_EQ((std::vector<u32>{view.a[0], view.a[1], view.a[2], view.a[3]}), (std::vector<u32>{0, 0, 0, 4}));

    // K8W2, the command reset, the eight register words with the settings'
    // old values, then the set-up block by DMA.
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{
                                 {kK8w2AddressHigh, 2, 0x0300},
                                 {render3d::kK3p7CounterReset, 4, 0},
                                 {kK4f6Status, 2, 0x4001},
                                 {kK4f6Status, 2, 0x3103},
                                 {kK4f6Status, 2, 0x4101},
                                 {kK4f6Status, 2, 0x0006},
                                 {kK4f6Status, 2, 0x4701},
                                 {kK4f6Status, 2, 0x1111},
                                 {kK4f6Status, 2, 0x4801},
                                 {kK4f6Status, 2, 0x2222},
                                 {render3d::kDmaSource, 4, kSetupBlock},
                                 {render3d::kDmaLength, 4, kSetupBlockLength},
                                 {render3d::kDmaStart, 4, 1},
                             }));
    EXPECT_EQ(reads_of(render3d::kK4f6Flag), 1);

    EXPECT_EQ(peek32(render3d::kParamBlock), 0x3F123456u);
    for (u32 off = 4; off < 20; off += 2) {
      const u16 want_h = off == 4 ? 320 : off == 6 ? 240 : 0;
      EXPECT_EQ(peek16(render3d::kParamBlock + off), want_h) << off;
    }
    EXPECT_EQ(peek16(render3d::kParamMark), 2u);
    EXPECT_EQ(peek16(render3d::kLightLength), 0x4000u);
    EXPECT_EQ(peek16(render3d::kSetupParam1), 320u);
    EXPECT_EQ(peek16(render3d::kSetupParam2), 64u);
    for (u32 k = 0; k < 3; ++k) EXPECT_EQ(peek32(kCameraOrigin + 4 * k), 0u);
    EXPECT_EQ(peek16(render3d::kQueueMode), 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(GraphicsStartupTest, RegisterZeroFollowsDipSwitch8) {
  script_read(kDipSwitches, {0x00F7});
  ASSERT_TRUE(run(0x80008488u));
  EXPECT_EQ(writes_to(kK4f6Status)[1], 0x2000u);
}

TEST_F(GraphicsStartupTest, TheWaits) {
  struct Case {
    const char* name;
    s32 vblanks;              // the counter on entry
    std::vector<u32> status;  // K4F6 status reads
    std::vector<u32> dma;     // DMA status reads
    int status_reads, dma_reads;
  } cases[] = {
      // Ready at once: one read for each wait.
      {"ready", 0, {0x008E}, {1}, 2, 1},
      // The first wait gives up at once with 6 vertical blanks counted; the
      // second has no time-out.
      {"first wait times out", 6, {0x808E, 0x0000, 0x0000, 0x008E}, {1}, 4, 1},
      {"dma busy", 0, {0x008E}, {0, 0, 1}, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    poke32(interrupts::kVblankCounter, u32(c.vblanks));
    script_read(kK4f6Status, c.status);
    script_read(render3d::kDmaStatus, c.dma);
    ASSERT_TRUE(run(0x80008488u));
    EXPECT_EQ(reads_of(kK4f6Status), c.status_reads);
    EXPECT_EQ(reads_of(render3d::kDmaStatus), c.dma_reads);
    TearDown();
  }
}

TEST_F(GraphicsStartupTest, TheFirstWaitCountsVerticalBlanksUntilSix) {
  short_slices();
  script_read(kK4f6Status, {0x0000});
  // Every vertical blank the counter goes up; the status turns ready once
  // the first wait has given up.
  vdl_present_hook = [] {
    const u32 n = g::rd32(interrupts::kVblankCounter) + 1;
    g::wr32(interrupts::kVblankCounter, n);
    if (n == 6) routine_test::scripted[kK4f6Status] = {0x0000, 0x008E};
  };
  ASSERT_TRUE(run(0x80008488u));
  EXPECT_EQ(peek32(interrupts::kVblankCounter), 6u);
  EXPECT_EQ(peek16(render3d::kQueueMode), 0u);
}

TEST_F(GraphicsStartupTest, TableUploadAlone) {
  for (u32 bank_zero : {1u, 0u}) {
    SetUp();
    stub_ret(0x8002668Cu, bank_zero);
    g::r(g::A0, 0x80123400u);
    ASSERT_TRUE(run(0x80008438u));
    std::vector<u32> want = {0x8002668Cu};
    if (bank_zero) want.insert(want.end(), {0x800256A0u, 0x80025BE8u});
    want.insert(want.end(), {0x800259F0u, 0x80025704u});
    EXPECT_EQ(called_addrs(), want);
    EXPECT_EQ(calls()[want.size() - 2].a[0], 0x80123400u);
    EXPECT_TRUE(chip_writes().empty());
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(GraphicsStartupTest, OneReadyDirectEntryGoesOutWordByWord) {
  std::vector<chip_write> want = {{kK3p7IrqAck, 2, 6}};
  for (u32 i = 0; i < 28; ++i) {
    poke16(0x80120000u + 2 * i, u16(0x8001 + 0x0101 * i));
    want.push_back({kDirectPort, 2, u16(0x8001 + 0x0101 * i)});
  }
  want.push_back({kK3p7IrqAck, 2, 8});
  poke16(0x80120000u + 56, 0xDEAD);  // not part of the entry
  g::r(g::A0, 0x80120000u);
  ASSERT_TRUE(run(0x800086D0u));
  EXPECT_EQ(chip_writes(), want);
}

using GraphicsStartupDeathTest = GraphicsStartupTest;

TEST_F(GraphicsStartupDeathTest, ALightBuilderWordThatNamesNoRoutineStopsAtTheTrap) {
  poke32(kLightBuilder, 0x00001234u);
  EXPECT_EXIT(run(0x80008488u), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00001234: jump to an address that is no known instruction");
}
