// The test pages' K3P7 view: the view record of constants, the parameter
// block built in an aligned buffer of the routine's own frame, written back
// from the cache and sent by one DMA transfer that is done before the frame
// is released.
#include <gtest/gtest.h>

#include "guest/hardware_test_pages/tests/hardware_test.h"

using namespace hardware_test_pages;

namespace {

constexpr u32 kView = 0x80114608u;

class ViewDmaTest : public HardwareTest {};

}  // namespace

TEST_F(ViewDmaTest, TheBlockIsBuiltInTheFrameAndSentByOneTransfer) {
  struct Case {
    u32 sp;
    u32 offset;  // of the block in the frame
  } cases[] = {{kStackTop, 56}, {kStackTop - 8, 48}};
  for (const auto& c : cases) {
    SetUp();
    g::r(g::SP, c.sp);
    g::r(g::S0, 0x5050);
    g::r(g::S1, 0x6161);
    const u32 frame = c.sp - kViewFrame;
    const u32 b = frame + c.offset;
    std::vector<u32> record;
    stub(kViewWords, [&](u32) {
      const u32 rec = g::r(g::A0);
      record = {g::rd32(rec),      g::rd16(rec + 4),  g::rd16(rec + 6),  g::rd16(rec + 8), g::rd16(rec + 10),
                g::rd16(rec + 12), g::rd16(rec + 14), g::rd16(rec + 16), g::rd16(rec + 18)};
      for (u32 k = 0; k < 186; k += 2) g::wr16(g::r(g::A1) + k, u16(0x4000 + k));
      g::r(g::V0, 186);
    });
    stub(kCacheWriteBack);
    size_t writes_before_wait = 0;
    stub(kWaitDma, [&](u32) { writes_before_wait = chip_writes().size(); });
    EXPECT_EQ(spent(kView), cost(48, 3));

    EXPECT_EQ(called_addrs(), (std::vector<u32>{kViewWords, kCacheWriteBack, kWaitDma}));
    EXPECT_EQ(calls()[0].a[0], frame + 16);
    EXPECT_EQ(calls()[0].a[1], b);
    EXPECT_EQ(b % 16, 0u);
    EXPECT_LE(b + 186, frame + 248);  // below the saved registers
    EXPECT_EQ(record, (std::vector<u32>{0x3F860A92u, 320, 240, 1, 0, 0, 7, 0, 0}));
    EXPECT_EQ(calls()[1].a[0], b);
    EXPECT_EQ(calls()[1].a[1], 186u);
    EXPECT_EQ(chip_writes(), (std::vector<chip_write>{
                                 {kK3p7Unclaimed, 4, 0}, {kDmaSource, 4, b}, {kDmaLength, 4, 186}, {kDmaStart, 4, 1}}));
    EXPECT_EQ(writes_before_wait, 4u);
    EXPECT_EQ(peek16(b + 184), 0x40B8u);  // the block is left whole
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::S1), 0x6161u);
    EXPECT_EQ(g::r(g::SP), c.sp);
    TearDown();
  }
}
