// The per-frame protocol with K3P7: frame start (ready and not ready, the
// projection words, the light packet), frame end (closing model, end blocks
// by K7B3 bank state) and frame synchronisation (the usual short path, the
// pause switch, and the recovery when the chip never answers).
#include <gtest/gtest.h>

#include <algorithm>

#include "guest/interrupts/interrupts.h"
#include "guest/render3d/render3d.h"
#include "guest/testing/routine_test.h"

using namespace render3d;

namespace {

constexpr u32 kParamConvert = 0x80029370u;
constexpr u32 kModelPacket = 0x80005C30u;
constexpr u32 kBankIs1 = 0x800266A0u;
constexpr u32 kBankIs2 = 0x800266B8u;
constexpr u32 kK7b3Stream = 0x80025E7Cu;
constexpr u32 kEmpty = 0x8000A2A0u;
constexpr u32 kFrameEnd = 0x80003998u;

using Transfers = std::vector<std::pair<u32, u32>>;

void count_vblanks() { g::wr32(interrupts::kVblankCounter, g::rd32(interrupts::kVblankCounter) + 1); }

class FrameProtocolTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(0x80000470u);
    stub_ret(kParamConvert, 186);
    stub(kModelPacket);
    stub_ret(kBankIs1, 0);
    stub_ret(kBankIs2, 0);
    stub(kK7b3Stream);
    stub_ret(kEmpty, 0xFFFFFFFFu);
    script_read(kDmaStatus, {1});
    script_read(kK4f6Status, {kPortReady});
    script_read(0xA682000Cu, {0});  // beam position: -1
    script_read(kDipSwitches, {0x00FF});
  }
  Transfers transfers() const {
    Transfers v;
    u32 src = 0, len = 0;
    for (const auto& w : chip_writes()) {
      if (w.addr == kDmaSource) src = w.value;
      if (w.addr == kDmaLength) len = w.value;
      if (w.addr == kDmaStart && w.value == 1) v.push_back({src, len});
    }
    return v;
  }
  // The vblank counter when the synchronisation's waits were over (its
  // call of the empty routine with the low half of the marker result).
  u32 counter_after_waits() const { return counter_at_last_; }
  void watch_last_marker() {
    stub(kEmpty, [this](u32) {
      if (g::r(g::A0) == 0xFFFF) counter_at_last_ = g::rd32(interrupts::kVblankCounter);
      g::r(g::V0, 0xFFFFFFFFu);
    });
  }
  u32 counter_at_last_ = 0;
  std::vector<u32> markers() const {
    std::vector<u32> v;
    for (const auto& c : calls())
      if (c.addr == kEmpty) v.push_back(c.a[0]);
    return v;
  }
};

}  // namespace

TEST_F(FrameProtocolTest, FrameStartDoesNothingWhileAFrameIsOpenOrClosed) {
  for (s16 mode : {1, 2}) {
    SetUp();
    poke16(kQueueMode, u16(mode));
    poke32(kWritePointer, kQueueStart + 20);
    ASSERT_TRUE(run(0x800035E8u));
    EXPECT_TRUE(chip_writes().empty());
    EXPECT_TRUE(routine_test::reads.empty());
    EXPECT_EQ(peek32(kWritePointer), kQueueStart + 20);
    TearDown();
  }
}

TEST_F(FrameProtocolTest, ChipNotReadySkipsTheFrame) {
  script_read(kK4f6Status, {0x808E});
  ASSERT_TRUE(run(0x800035E8u));
  EXPECT_EQ(peek16(kQueueMode), 2u);
  EXPECT_TRUE(chip_writes().empty());  // no handshake, no set-up words
  EXPECT_TRUE(calls().empty());
}

TEST_F(FrameProtocolTest, FrameStartOpensTheFrameWithTheLightPacket) {
  struct Case {
    u16 length;
    u16 high;
  } cases[] = {{0x4000, 0x0000}, {0xC000, 0xFFFF}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kLightLength, c.length);
    for (u32 i = 0; i < 9; ++i) poke16(kLightMatrix + 2 * i, u16(0x1000 + i));
    poke32(kParamLength, 186);
    poke16(kModelSum, 55);
    poke32(kWritePointer, kScratchPacket + 22);
    poke16(kPacketCount, 9);
    poke16(kSetupParam1, 0x0140);
    poke16(kSetupParam2, 0x0040);
    ASSERT_TRUE(run(0x800035E8u));

    EXPECT_EQ(writes_to(kK4f6Status),
              (std::vector<u32>{0x4001, 0x3103, 0x4101, 0x0006, 0x4701, 0x0140, 0x4801, 0x0040}));
    EXPECT_EQ(writes_to(kK3p7CounterReset), std::vector<u32>{0});  // the handshake
    EXPECT_EQ(transfers(), (Transfers{{kParamWords, 186}, {kQueueStart, 48}}));
    const std::vector<u16> packet = {0x0057, 0x003D, 0x0000, 0x0000, c.high, c.length, 0x0000, 0x0000,
                                     0x004A, 0x0055, 0x1000, 0x1001, 0x1002, 0x1003,   0x1004, 0x1005,
                                     0x1006, 0x1007, 0x1008, 0x0814, 0x003F, 0x0055,   0xFFFF, 0x003D};
    for (u32 i = 0; i < packet.size(); ++i) EXPECT_EQ(peek16(kQueueStart + 2 * i), packet[i]) << i;
    EXPECT_EQ(peek16(kQueueMode), 1u);
    EXPECT_EQ(peek16(kModelSum), 0u);
    EXPECT_EQ(peek16(kEndBlockSwitch), 1u);
    EXPECT_EQ(peek32(kWritePointer), kQueueStart);
    EXPECT_EQ(peek16(kPacketCount), 0u);
    EXPECT_EQ(peek16(kMatrixSlot), 2u);
    TearDown();
  }
}

TEST_F(FrameProtocolTest, AMarkedBlockIsConvertedOnTwoFrameStarts) {
  poke16(kParamMark, 2);
  std::vector<u32> lengths;
  for (int frame = 0; frame < 3; ++frame) {
    routine_test::writes.clear();
    poke16(kQueueMode, 0);
    ASSERT_TRUE(run(0x800035E8u));
    lengths.push_back(transfers().at(0).second);
  }
  const std::vector<u32> called = called_addrs();
  EXPECT_EQ(std::count(called.begin(), called.end(), kParamConvert), 2);
  for (const auto& c : calls()) {
    if (c.addr == kParamConvert) {
      EXPECT_EQ(c.a[0], kParamBlock);
      EXPECT_EQ(c.a[1], kParamWords);
    }
  }
  EXPECT_EQ(lengths, (std::vector<u32>{186, 186, 186}));
  EXPECT_EQ(peek16(kParamMark), 0u);
}

TEST_F(FrameProtocolTest, BeforeAnyConversionTheParameterTransferIsEmpty) {
  ASSERT_TRUE(run(0x800035E8u));
  EXPECT_EQ(transfers().at(0), (std::pair<u32, u32>{kParamWords, 0}));
}

TEST_F(FrameProtocolTest, FrameEndQueuesTheClosingModelAndSendsTheEndBlocks) {
  struct Case {
    const char* what;
    s16 mode;
    u16 end_switch;
    u32 bank1, bank2;
    Transfers sent;
    u16 sum;
    bool k7b3;
  } cases[] = {
      {"open frame, bank state 2", 1, 1, 0, 1, {{kQueueStart, 100}, {0x80202EF0u, 116}, {0x80202F68u, 88}}, 11, false},
      {"open frame, bank state 1", 1, 1, 1, 0, {{kQueueStart, 100}, {0x80202F68u, 88}}, 11, true},
      {"end-block switch off", 1, 0, 0, 1, {{kQueueStart, 100}, {0x80202F68u, 88}}, 10, false},
      {"idle queue", 0, 1, 0, 0, {{0x80202F68u, 88}}, 11, false},
      {"frame already closed", 2, 1, 1, 1, {}, 10, false},
  };
  for (const auto& c : cases) {
    SetUp();
    stub_ret(kBankIs1, c.bank1);
    stub_ret(kBankIs2, c.bank2);
    poke16(kQueueMode, u16(c.mode));
    poke32(kWritePointer, kQueueStart + 100);
    poke16(kEndBlockSwitch, c.end_switch);
    poke16(kModelSum, 10);
    ASSERT_TRUE(run(kFrameEnd)) << c.what;
    ASSERT_GE(calls().size(), 1u);
    const auto& model = calls()[0];
    EXPECT_EQ(model.addr, kModelPacket);
    EXPECT_EQ(model.a[0], 0x0D93u);
    EXPECT_EQ(model.a[1], 0u);
    EXPECT_EQ(model.a[2], u32(-928));
    EXPECT_EQ(model.a[3], 0u);
    for (u32 i = 0; i < 4; ++i)
      EXPECT_EQ(peek32(model.sp + 16 + 4 * i), (std::vector<u32>{0, 0xFFFF8000u, 0, 0x0800})[i]) << c.what;
    EXPECT_EQ(transfers(), c.sent) << c.what;
    EXPECT_EQ(peek16(kModelSum), c.sum) << c.what;
    EXPECT_EQ(peek16(kQueueMode), 2u) << c.what;
    const std::vector<u32> called = called_addrs();
    const bool streamed = std::count(called.begin(), called.end(), kK7b3Stream) == 1;
    EXPECT_EQ(streamed, c.k7b3) << c.what;
    for (const auto& call : calls()) {
      if (call.addr == kK7b3Stream) {
        EXPECT_EQ(call.a[0], 0x80202FC0u);
      }
    }
    TearDown();
  }
}

TEST_F(FrameProtocolTest, SynchronisationWithTheChipReady) {
  poke16(kQueueMode, 1);
  stub(kFrameEnd);
  ASSERT_TRUE(run(0x80003B34u));
  EXPECT_EQ(called_addrs().front(), kFrameEnd);  // a frame still open is ended first
  EXPECT_EQ(markers(), (std::vector<u32>{0x00FF0000u, 0x00FF0000u, 0x00FF0010u, 0x0000FFFFu}));
  EXPECT_EQ(chip_writes(), (std::vector<chip_write>{{0xAC400002u, 2, 0x8000}}));
  EXPECT_EQ(peek16(kQueueMode), 0u);
}

TEST_F(FrameProtocolTest, PauseSwitchHoldsTheSynchronisationForTwoBlanks) {
  short_slices();
  vdl_present_hook = count_vblanks;
  script_read(kDipSwitches, {0x01FF});
  watch_last_marker();
  poke16(kQueueMode, 2);
  ASSERT_TRUE(run(0x80003B34u));
  EXPECT_EQ(counter_after_waits(), 2u);
  EXPECT_EQ(peek16(kQueueMode), 0u);
}

TEST_F(FrameProtocolTest, ChipThatNeverAnswersGetsTheRecoverySequence) {
  short_slices();
  vdl_present_hook = count_vblanks;
  script_read(kK4f6Status, {0x808E});
  for (u32 i = 0; i < 20; ++i) poke16(0x8011A080u + 2 * i, u16(0xA000 + i));
  watch_last_marker();
  poke16(kQueueMode, 2);
  ASSERT_TRUE(run(0x80003B34u));
  EXPECT_EQ(counter_after_waits(), 6u);  // the handshake gave up at 6
  EXPECT_EQ(markers(), (std::vector<u32>{0x00FF0000u, 0x00FF0001u, 0x00FF0002u, 0x00FF0003u, 0x00FF0004u, 0x00FF0005u,
                                         0x00FF0006u, 0x00FF0000u, 0x00FF0010u, 0x0000FFFFu}));
  EXPECT_EQ(writes_to(0xAC800010u), (std::vector<u32>{2, 2, 3}));
  EXPECT_EQ(writes_to(0xAC800016u), (std::vector<u32>{0x0042, 0x23C0}));
  std::vector<u32> table;
  for (u32 i = 0; i < 20; ++i) table.push_back(0xA000 + i);
  EXPECT_EQ(writes_to(0xAC800012u), table);
  EXPECT_EQ(writes_to(0xAC400002u), std::vector<u32>{0x8000});
  EXPECT_EQ(peek16(kQueueMode), 0u);
}

// The first poll leaves for the recovery once the beam reads 501 or more;
// at 500 it goes on polling the status, which then reads ready.
TEST_F(FrameProtocolTest, TheFirstPollEndsWhenTheBeamReaches501) {
  struct Case {
    s32 beam;
    std::vector<u32> status;
    std::vector<u32> markers;
  } cases[] = {
      {500, {0x808E, 0x008E}, {0x00FF0000u, 0x00FF0000u, 0x00FF0010u, 0x0000FFFFu}},
      // Not ready for the first five reads: step 6 sees bit 1, step 7
      // reloads the stream, step 8 sees bits 1-3, the handshake then ready.
      {501,
       {0x808E, 0x808E, 0x808E, 0x808E, 0x808E, 0x008E},
       {0x00FF0000u, 0x00FF0001u, 0x00FF0002u, 0x00FF0003u, 0x00FF0004u, 0x00FF0005u, 0x00FF0006u, 0x00FF0000u,
        0x00FF0010u, 0x0000FFFFu}},
  };
  for (const auto& c : cases) {
    SetUp();
    int beams = 0;
    // A second beam read would mean the bound was missed: the counter then
    // ends the poll, so that a wrong reading cannot spin.
    stub(0x800026B4u, [&](u32) {
      if (++beams == 2 && c.beam >= 501) g::wr32(interrupts::kVblankCounter, 2);
      g::r(g::V0, u32(c.beam));
    });
    script_read(kK4f6Status, c.status);
    poke16(kQueueMode, 2);
    ASSERT_TRUE(run(0x80003B34u));
    EXPECT_EQ(beams, 1) << c.beam;
    EXPECT_EQ(markers(), c.markers) << c.beam;
    EXPECT_EQ(peek16(kQueueMode), 0u);
    TearDown();
  }
}

// While paused after a ready chip, each beam reading of 511 or more writes
// 2 to the DMA length; the loop leaves at the second vertical blank.
TEST_F(FrameProtocolTest, ThePausedWaitWritesTheDmaLengthFromBeam511) {
  struct Case {
    s32 beam;
    std::vector<u32> writes;
  } cases[] = {{510, {}}, {511, {2, 2}}, {512, {2, 2}}};
  for (const auto& c : cases) {
    SetUp();
    script_read(kDipSwitches, {0x01FF});
    int beams = 0;
    stub(0x800026B4u, [&](u32) {
      ++beams;
      g::wr32(interrupts::kVblankCounter, g::rd32(interrupts::kVblankCounter) + 1);
      g::r(g::V0, u32(c.beam));
    });
    poke16(kQueueMode, 2);
    ASSERT_TRUE(run(0x80003B34u));
    EXPECT_EQ(beams, 2) << c.beam;
    EXPECT_EQ(writes_to(kDmaLength), c.writes) << c.beam;
    EXPECT_EQ(peek16(kQueueMode), 0u);
    TearDown();
  }
}

namespace {

// The vblank counter at each read of the K4F6 flag word: each handshake
// starts with that read.
std::vector<u32> flag_read_counters;
int read_watching_the_flag(u32 addr, int size, u32* value) {
  if (addr == kK4f6Flag) flag_read_counters.push_back(g::rd32(interrupts::kVblankCounter));
  return routine_test::on_read(addr, size, value);
}

}  // namespace

// Step 8 waits for status bits 1-3 until the vblank counter reaches 4, then
// runs the handshake (which polls on until 6); the handshake of step 10
// follows. The status keeps bit 1 (step 6 passes at once) and lacks one or
// two of bits 2 and 3 (step 8 never sees all three), and reads 0x808x, so
// the stream is reloaded. The counter is advanced by time, once per slice.
TEST_F(FrameProtocolTest, TheThirdWaitGivesUpAtFourVblanks) {
  for (u32 status : {0x8082u, 0x8086u, 0x808Au}) {
    SCOPED_TRACE(testing::Message() << std::hex << status);
    SetUp();
    short_slices();
    vdl_present_hook = count_vblanks;
    flag_read_counters.clear();
    gx::io_hook = {routine_test::on_write, read_watching_the_flag};
    script_read(kK4f6Status, {status});
    watch_last_marker();
    poke16(kQueueMode, 2);
    ASSERT_TRUE(run(0x80003B34u));
    // Step 8's handshake starts as the counter reaches 4; step 10's once the
    // first has given up at 6.
    ASSERT_EQ(flag_read_counters.size(), 2u);
    EXPECT_EQ(flag_read_counters[0], 4u);
    EXPECT_GE(flag_read_counters[1], 6u);
    EXPECT_EQ(writes_to(kK3p7CounterReset), (std::vector<u32>{0, 0}));
    EXPECT_EQ(markers(), (std::vector<u32>{0x00FF0000u, 0x00FF0001u, 0x00FF0002u, 0x00FF0003u, 0x00FF0004u, 0x00FF0005u,
                                           0x00FF0006u, 0x00FF0000u, 0x00FF0010u, 0x0000FFFFu}));
    EXPECT_EQ(writes_to(0xAC800016u), (std::vector<u32>{0x0042, 0x23C0}));
    EXPECT_EQ(counter_after_waits(), 6u);
    EXPECT_EQ(peek16(kQueueMode), 0u);
    TearDown();
  }
}

// The first poll, with the beam never in the vertical blank, gives up once
// the vblank counter reads 2: the beam stub counts one blank per reading,
// so the poll reads it twice. The status then shows bit 1 (step 6 passes),
// reloads the stream (0x808x), shows bits 1-3 (step 8 passes) and reads
// ready at the closing handshake.
TEST_F(FrameProtocolTest, TheFirstPollGivesUpAtTwoVblanks) {
  int beams = 0;
  stub(0x800026B4u, [&](u32) {
    ++beams;
    g::wr32(interrupts::kVblankCounter, g::rd32(interrupts::kVblankCounter) + 1);
    g::r(g::V0, 0xFFFFFFFFu);
  });
  script_read(kK4f6Status, {0x808E, 0x808E, 0x808E, 0x808E, 0x808E, 0x808E, 0x008E});
  poke16(kQueueMode, 2);
  ASSERT_TRUE(run(0x80003B34u));
  EXPECT_EQ(beams, 2);
  EXPECT_EQ(markers(), (std::vector<u32>{0x00FF0000u, 0x00FF0001u, 0x00FF0002u, 0x00FF0003u, 0x00FF0004u, 0x00FF0005u,
                                         0x00FF0006u, 0x00FF0000u, 0x00FF0010u, 0x0000FFFFu}));
  EXPECT_EQ(writes_to(kK3p7CounterReset), std::vector<u32>{0});  // the closing handshake only
  EXPECT_EQ(peek16(kQueueMode), 0u);
}

// Step 6 waits for status bit 1 until the vblank counter reaches 2, then
// runs the handshake: with a status lacking bit 1 the first handshake
// starts at 2 (the first poll has just given up there), the second (step
// 8, already past 4) at 6.
TEST_F(FrameProtocolTest, TheSecondWaitGivesUpAtTwoVblanks) {
  short_slices();
  vdl_present_hook = count_vblanks;
  flag_read_counters.clear();
  gx::io_hook = {routine_test::on_write, read_watching_the_flag};
  script_read(kK4f6Status, {0x8080});
  watch_last_marker();
  poke16(kQueueMode, 2);
  ASSERT_TRUE(run(0x80003B34u));
  ASSERT_EQ(flag_read_counters.size(), 3u);
  EXPECT_EQ(flag_read_counters[0], 2u);
  EXPECT_EQ(flag_read_counters[1], 6u);
  EXPECT_EQ(writes_to(kK3p7CounterReset), (std::vector<u32>{0, 0, 0}));
  EXPECT_EQ(peek16(kQueueMode), 0u);
}

// Step 7 reloads the command stream unless the status, bits 0-3 aside,
// reads 0x0080: bit 4 and the high bits each count.
TEST_F(FrameProtocolTest, TheStreamReloadLooksAtEveryStatusBitAboveBitThree) {
  for (u32 status : {0x0082u, 0x0092u, 0x0182u, 0x8082u, 0x00C2u}) {
    SCOPED_TRACE(testing::Message() << std::hex << status);
    SetUp();
    short_slices();
    vdl_present_hook = count_vblanks;
    script_read(kK4f6Status, {status});
    poke16(kQueueMode, 2);
    ASSERT_TRUE(run(0x80003B34u));
    const bool reload = status != 0x0082u;
    EXPECT_EQ(writes_to(0xAC800016u), reload ? (std::vector<u32>{0x0042, 0x23C0}) : std::vector<u32>{});
    EXPECT_EQ(writes_to(0xAC800010u), reload ? (std::vector<u32>{2, 2, 3}) : std::vector<u32>{2});
    EXPECT_EQ(peek16(kQueueMode), 0u);
    TearDown();
  }
  SetUp();
}
