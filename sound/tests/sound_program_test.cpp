// The sound CPU's system side from reset: the RAM test that spares the
// mailbox, identity and version, the start of the sound driver, the main
// loop's command word and the main CPU's sound interrupt, the trace, the
// halt request, the clock chip read and set, the volume chip, the mute
// output and the A/D inputs.
#include <vector>

#include "sound/tests/sound_board.h"

using namespace soundtest;
namespace M = sp_ram;

namespace {

std::vector<u8> sent1;  // bytes clocked out on serial channel 1
void capture_sync_tx(void*, int channel, u8 byte) {
  if (channel == 1) sent1.push_back(byte);
}

u16 adc_value(void*, int channel) { return u16(0x100 + 0x40 * channel); }

class SoundProgram : public SoundBoard {
 protected:
  void SetUp() override {
    boot();
    sent1.clear();
    h8b::subp.sync_tx = capture_sync_tx;
  }

  // Runs until the main loop turns.
  void start_and_run() {
    start_sub();
    ASSERT_TRUE(run_until([] { return m16(M::BUS_PROGRESS) >> 8 == 0x35; }, 4000));
    ASSERT_TRUE(run_passes(2));
  }
};

TEST_F(SoundProgram, StartUpKeepsTheMailboxAndSetsTheIdentity) {
  for (u32 a = 0x083000; a < 0x084000; a += 2) p16(a, u16(a));
  p16(M::COMMAND, 0x1234);
  p16(M::STARTS, 6);
  p8(0x081234, 0xAA);
  p8(0x08F000, 0xAA);
  start_and_run();
  EXPECT_EQ(m32(M::RAM_TEST), 0xFFFFFFFFu);
  EXPECT_EQ(m8(0x081234), 0) << "the RAM test leaves zeros outside the mailbox";
  EXPECT_EQ(m8(0x08F000), 0);
  EXPECT_EQ(m16(0x083F00), 0x3F00) << "a mailbox word nothing writes";
  EXPECT_EQ(m16(M::COMMAND), 0x1234);
  EXPECT_EQ(m16(M::STARTS), 7);
  EXPECT_EQ(m16(M::VERSION), 0x0102);
  EXPECT_EQ(m32(M::IDENT_WORDS), 0x12345678u);
  EXPECT_EQ(m32(M::IDENT_WORDS + 4), 0x9ABCDEF0u);
  EXPECT_EQ(text(M::IDENT_STRINGS), kSoundIdent);
  EXPECT_EQ(text(M::IDENT_STRINGS + 11), kSoundVersion);
  EXPECT_EQ(m8(M::IDENT_STRINGS + 16), 0);
  EXPECT_EQ(m32(M::DRIVER_START), sp_at::DRIVER_INIT);
  EXPECT_EQ(m32(M::CONST_8000), 0x8000u);
  EXPECT_EQ(g_driver_starts, 1);
  // Timers: channels 0-3 running; interrupts on in the main loop.
  EXPECT_EQ(h8b::subp.tstr & 0x1F, 0x0F);
  EXPECT_EQ(h8b::subp.itu[0].tier, 0x04);
  EXPECT_EQ(h8b::sub.ccr & (CCR_I | CCR_UI), 0);
  EXPECT_GT(n_irq[0][13], 2u) << "frame ticks";
  EXPECT_GT(n_irq[0][30], 2u) << "sound ticks";
  // Defaults of the services.
  EXPECT_EQ(m16(M::REPEAT_DELAY), 12);
  EXPECT_EQ(m16(M::UNITS_PER_COIN + 62), 1);
  EXPECT_EQ(m16(M::EXT_VALUES + 6), 0x20);
  EXPECT_EQ(m16(M::EXT_REQUEST), 0);
  EXPECT_EQ(m16(M::VOL_REQUEST), 0) << "the start-up volume send was served";
  EXPECT_EQ(m16(M::MAP_SWITCH), 0x0100);
  EXPECT_EQ(m32(M::PTR_SWITCH + 4), blk(1) + 0x50);
  EXPECT_EQ(m32(M::PTR_ANALOG + 4 * 7), blk(1) + 0x9E);
  EXPECT_EQ(m32(M::PTR_SCREEN), 0u) << "unmapped";
  EXPECT_EQ(m8(M::PUBLISH_PLACE), 0);
  EXPECT_EQ(m16(M::PUBLISHED), 0);
  EXPECT_EQ(vdl_h8_untranslated, 0u);

  // A restart counts again and keeps the command word.
  p16(M::COMMAND, 0x4321);
  start_sub();
  ASSERT_TRUE(run_until([] { return m16(M::STARTS) == 8; }, 500));
  EXPECT_EQ(m16(M::COMMAND), 0x4321);
}

TEST_F(SoundProgram, VersionWordForms) {
  struct row {
    const char* text;
    u16 word;
  } rows[] = {{"1.02", 0x0102}, {"12.34", 0x1234}, {"9.99", 0x0999}};
  for (const auto& r : rows) {
    std::vector<u8> rom = sound_rom_image();
    std::memcpy(&rom[0x3FE5], r.text, std::strlen(r.text) + 1);
    boot(true, sp_at::RESET, &rom);
    start_sub();
    ASSERT_TRUE(run_until([] { return m16(M::STARTS) == 1; }, 500));
    EXPECT_EQ(m16(M::VERSION), r.word) << r.text;
    EXPECT_EQ(text(M::IDENT_STRINGS + 11), r.text);
  }
}

TEST_F(SoundProgram, CommandWord) {
  start_and_run();
  struct row {
    u16 command, after;
    bool irq;
  } rows[] = {{0x3170, 0x7601, true}, {0x3163, 0x7601, false}, {0x7601, 0x7601, false}, {0x3164, 0x3164, false}};
  for (const auto& r : rows) {
    vdl_irq_set(IRQ_SUB, 0);
    p16(M::COMMAND, r.command);
    ASSERT_TRUE(run_passes(2));
    EXPECT_EQ(m16(M::COMMAND), r.after) << std::hex << r.command;
    EXPECT_EQ(vdl_irq_is(IRQ_SUB) != 0, r.irq) << std::hex << r.command;
  }
  // The interrupt is raised once: acknowledged, it stays low.
  vdl_h8_main_write(0x04C3FF04, 2, 0);
  ASSERT_TRUE(run_passes(3));
  EXPECT_EQ(vdl_irq_is(IRQ_SUB), 0);
}

TEST_F(SoundProgram, TraceOfOnePass) {
  start_and_run();
  p16(M::TRACE_REQUEST, SP_REQUEST);
  ASSERT_TRUE(run_passes(1));
  ASSERT_TRUE(run_until([] { return m16(M::TRACE_REQUEST) == 0 && m8(M::TRACE_ON) == 0; }, 100));
  // The traced pass polled the node: the frame sent (its first command),
  // the reply wait for node 1, the reply complete (its length), then the
  // end-of-pass record with the frame ticks of the pass.
  EXPECT_EQ(m16(M::TRACE_RING), 0x4020);
  EXPECT_EQ(m16(M::TRACE_RING + 4), 0x4101);
  EXPECT_EQ(m8(M::TRACE_RING + 8), 0x4A);
  EXPECT_EQ(m8(M::TRACE_RING + 0x0C), 0xFF);
  EXPECT_GE(m8(M::TRACE_RING + 0x0D), 1);
  EXPECT_GT(m16(M::TRACE_RING + 6), m16(M::TRACE_RING + 2)) << "time stamps rise";
  // An untraced pass writes only its end-of-pass record, at the ring's start.
  ASSERT_TRUE(run_passes(2));
  EXPECT_EQ(m8(M::TRACE_RING), 0xFF);
  EXPECT_EQ(m16(M::TRACE_RING + 4), 0x4101) << "the traced pass's records stay";
}

// Port A bit 5 shows bit 5 of the pass counter's low byte and P6 bit 2 bit 5
// of the reply-frame counter's; counts on both sides of bit 4 show which bit.
TEST_F(SoundProgram, StatusOutputsFollowBit5OfTheirCounters) {
  start_and_run();
  const struct {
    u16 count;  // stays within bit 5's value for a pass either way
    u8 bit;
  } rows[] = {{0x0028, 1}, {0x0018, 0}, {0x00E8, 1}, {0x00D8, 0}};
  for (const auto& r : rows) {
    p16(M::PASSES, r.count);
    ASSERT_TRUE(run_passes(1));
    EXPECT_EQ((h8b::subp.dr[10] >> 5) & 1, r.bit) << "passes " << std::hex << r.count;
    p16(M::FRAMES, r.count);
    ASSERT_TRUE(run_passes(1));
    EXPECT_EQ((h8b::subp.dr[6] >> 2) & 1, r.bit) << "frames " << std::hex << r.count;
  }
}

TEST_F(SoundProgram, HaltRequest) {
  start_and_run();
  p16(M::HALT, 0x4D03);
  run_ms(300);
  const u16 stopped = passes();
  EXPECT_EQ(m8(M::HALT + 1), 0);
  run_ms(100);
  EXPECT_EQ(passes(), stopped) << "the halt loop makes no more passes";
  EXPECT_FALSE(h8b::sub.sleeping);
}

TEST_F(SoundProgram, ClockRead) {
  struct row {
    int year, month, day, wday, hour, minute, second;
    u32 date, time, second_word;
  } rows[] = {
      {124, 2, 17, 0, 13, 45, 30, 0x20240317u, 0x0713u, 0x4530u},
      {169, 11, 31, 1, 0, 0, 0, 0x20691231u, 0x0100u, 0x0000u},
      {70, 0, 1, 4, 23, 59, 59, 0x19700101u, 0x0423u, 0x5959u},
  };
  start_and_run();
  for (const auto& r : rows) {
    g_clock.tm_year = r.year;
    g_clock.tm_mon = r.month;
    g_clock.tm_mday = r.day;
    g_clock.tm_wday = r.wday;
    g_clock.tm_hour = r.hour;
    g_clock.tm_min = r.minute;
    g_clock.tm_sec = r.second;
    ASSERT_TRUE(run_passes(9));
    EXPECT_EQ(m32(M::CLOCK_DATE), r.date) << std::hex << r.date;
    EXPECT_EQ(m16(M::CLOCK_TIME), r.time) << std::hex << r.date;
    EXPECT_EQ(m16(M::CLOCK_TIME + 2), r.second_word) << std::hex << r.date;
  }
  EXPECT_EQ(m8(M::CLOCK_STAMPS + 4), 0x12);
  // A month of 13 is discarded whole: the clock stays.
  const u32 before = m32(M::CLOCK_DATE);
  g_clock.tm_mon = 12;
  ASSERT_TRUE(run_passes(9));
  EXPECT_EQ(m32(M::CLOCK_DATE), before);
  g_clock = std::tm{};
  g_clock.tm_year = 124;
  g_clock.tm_mday = 1;
}

TEST_F(SoundProgram, ClockSet) {
  start_and_run();
  struct row {
    u8 data[8];
    u16 result;
    u8 status;
    size_t bytes;
  } rows[] = {
      {{0x20, 0x24, 0x03, 0x17, 0x07, 0x13, 0x45, 0x30}, 0, 0x15, 7},
      {{0x18, 0x24, 0x03, 0x17, 0x07, 0x13, 0x45, 0x30}, 0x4198, 0x16, 0},
      {{0x20, 0x24, 0x13, 0x17, 0x07, 0x13, 0x45, 0x30}, 0x4198, 0x16, 0},
      {{0x20, 0x24, 0x03, 0x17, 0x07, 0x13, 0x4A, 0x30}, 0x4198, 0x16, 0},
  };
  for (const auto& r : rows) {
    sent1.clear();
    for (u32 i = 0; i < 8; ++i) p8(M::CLOCK_SET_DATA + i, r.data[i]);
    p16(M::CLOCK_SET, SP_REQUEST);
    ASSERT_TRUE(run_until([] { return m16(M::CLOCK_SET) != SP_REQUEST; }, 500));
    EXPECT_EQ(m16(M::CLOCK_SET), r.result);
    EXPECT_EQ(m8(M::CLOCK_STAMPS + 0x0C), r.status);
    ASSERT_EQ(sent1.size(), r.bytes);
  }
  // The chip's layout, seconds first.
  const std::vector<u8> want = {0x30, 0x45, 0x13, 0x77, 0x31, 0x40, 0x02};
  sent1.clear();
  const u8 data[8] = {0x20, 0x24, 0x03, 0x17, 0x07, 0x13, 0x45, 0x30};
  for (u32 i = 0; i < 8; ++i) p8(M::CLOCK_SET_DATA + i, data[i]);
  p16(M::CLOCK_SET, SP_REQUEST);
  ASSERT_TRUE(run_until([] { return m16(M::CLOCK_SET) == 0; }, 500));
  EXPECT_EQ(sent1, want);
}

TEST_F(SoundProgram, VolumeSend) {
  start_and_run();
  struct row {
    s16 level0, trim0;
    u16 scale0;
    u8 extra;
    u8 byte0, extra_byte;
  } rows[] = {
      {0x50, 0, 0x100, 0xFF, 0x50, 0xFF},
      {0x50, -0x60, 0x100, 0x40, 0x00, 0x40},
      {0xFF, 0, 0x80, 0xFF, 0x7F, 0x7F},
      // Level + trim on each side of both clamps.
      {0xF0, 0x10, 0x100, 0x11, 0xFF, 0x11},  // 0x100
      {0xF0, 0x0E, 0x100, 0x22, 0xFE, 0x22},
      {0x01, -2, 0x100, 0x33, 0x00, 0x33},  // -1
      {0x02, -1, 0x100, 0x44, 0x01, 0x44},
      {0x200, 0, 0x100, 0xC5, 0xFF, 0xC5},
  };
  for (const auto& r : rows) {
    sent1.clear();
    p16(M::VOL_LEVELS, u16(r.level0));
    p16(M::VOL_TRIMS, u16(r.trim0));
    p16(M::VOL_SCALES, r.scale0);
    p16(M::VOL_EXTRA, r.extra);
    p16(M::VOL_REQUEST, SP_REQUEST);
    ASSERT_TRUE(run_until([] { return m16(M::VOL_REQUEST) == 0; }, 500));
    EXPECT_EQ(m8(M::VOL_BYTES), r.byte0);
    EXPECT_EQ(m8(M::VOL_BYTES + 4), r.extra_byte);
    ASSERT_EQ(sent1.size(), 14u);
    for (u32 i = 0; i < 7; ++i) EXPECT_EQ(sent1[2 * i], kVolumeAddresses[i]);
    u8 rev = 0;
    for (int b = 0; b < 8; ++b) rev = u8(rev | ((r.byte0 >> b) & 1) << (7 - b));
    EXPECT_EQ(sent1[1], rev);
  }
  // 0xC5 goes to the chip bit-reversed.
  EXPECT_EQ(sent1[9], 0xA3);
  EXPECT_EQ(h8b::subp.dr[8] & 1, 0) << "the latch pulse ends low";
}

// Every level takes its own trim and scale (a scale of 0xFF still scales);
// the three extra levels are the low bytes of their words, scaled by scale 0.
// The chip gets them bit-reversed after their addresses, in this order.
TEST_F(SoundProgram, EachVolumeLevelTakesItsOwnTrimAndScale) {
  start_and_run();
  const s16 levels[4] = {0x66, 0x40, 0x90, 0x30}, trims[4] = {2, 0x10, -0x20, 0};
  const u16 scales[4] = {0x80, 0xFF, 0xC0, 0x100}, extras[3] = {0x7720, 0x0090, 0x00FE};
  for (u32 k = 0; k < 4; ++k) {
    p16(M::VOL_LEVELS + 2 * k, u16(levels[k]));
    p16(M::VOL_TRIMS + 2 * k, u16(trims[k]));
    p16(M::VOL_SCALES + 2 * k, scales[k]);
  }
  for (u32 j = 0; j < 3; ++j) p16(M::VOL_EXTRA + 2 * j, extras[j]);
  sent1.clear();
  p16(M::VOL_REQUEST, SP_REQUEST);
  ASSERT_TRUE(run_until([] { return m16(M::VOL_REQUEST) == 0; }, 500));
  // 0x68 x 0x80 / 256 = 0x34; 0x50 x 0xFF / 256 = 0x4F; 0x70 x 0xC0 / 256 = 0x54;
  // 0x30 unscaled; extras 0x20, 0x90, 0xFE x 0x80 / 256.
  const u8 bytes[7] = {0x34, 0x4F, 0x54, 0x30, 0x10, 0x48, 0x7F};
  const u8 reversed[7] = {0x2C, 0xF2, 0x2A, 0x0C, 0x08, 0x12, 0xFE};
  ASSERT_EQ(sent1.size(), 14u);
  for (u32 i = 0; i < 7; ++i) {
    EXPECT_EQ(m8(M::VOL_BYTES + i), bytes[i]) << i;
    EXPECT_EQ(sent1[2 * i + 1], reversed[i]) << i;
  }
}

TEST_F(SoundProgram, MuteOutput) {
  start_and_run();
  for (const u16 v : {1, 0, 0x100}) {
    p16(M::MUTE_VALUE, v);
    p16(M::MUTE_REQUEST, SP_REQUEST);
    ASSERT_TRUE(run_passes(2));
    EXPECT_EQ(m16(M::MUTE_REQUEST), 0);
    EXPECT_EQ((h8b::sub_pb >> 4) & 1, v != 0 ? 1 : 0) << v;
  }
  // Another value than the request value is not served.
  p16(M::MUTE_VALUE, 0);
  p16(M::MUTE_REQUEST, 0x3164);
  ASSERT_TRUE(run_passes(2));
  EXPECT_EQ(m16(M::MUTE_REQUEST), 0x3164);
}

TEST_F(SoundProgram, AnalogInputsOnTheVerticalBlankTrigger) {
  h8b::subp.adc_in = adc_value;
  start_sub();
  run_frames_ms(100);
  ASSERT_TRUE(run_until([] { return m16(M::BUS_PROGRESS) >> 8 == 0x35; }, 4000));
  p16(M::AD_REQUEST, 0x3164);  // any non-zero value
  const u16 start = passes();
  const u64 t0 = now_;
  for (int n = 0; n < 200 && m16(M::AD_REQUEST) != 0; ++n) run_frames_ms(10);
  ASSERT_EQ(m16(M::AD_REQUEST), 0);
  EXPECT_EQ(m16(M::AD_RESULTS), u16((0x100 + 0x40 * 3) << 6));
  EXPECT_EQ(m16(M::AD_RESULTS + 2), u16((0x100 + 0x40 * 4) << 6));
  EXPECT_EQ(m16(M::AD_RESULTS + 4), u16((0x100 + 0x40 * 5) << 6));
  EXPECT_GE(now_ - t0, 2 * kFrameTicks) << "one conversion per end of vertical blank";
  EXPECT_GT(u16(passes() - start), 0);
}

}  // namespace
