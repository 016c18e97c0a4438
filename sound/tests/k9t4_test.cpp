// The PCM chip against literal per-sample expectations on synthetic wave
// data: loop modes, key-on and key-off, interpolation, mu-law and noise
// samples, volume ramps, the buses and their gains, and the 16-bit wrap of a
// full mix.
#include <gtest/gtest.h>

#include <vector>

#include "sound/k9t4.h"

namespace {

constexpr u32 kWaveSize = 0x30000;  // banks 0-2

class K9t4 : public ::testing::Test {
 protected:
  void SetUp() override {
    wave_.assign(kWaveSize, 0);
    for (u32 i = 0; i < 16; ++i) wave_[0x10000 + i] = u8(i + 1);  // bank 1: 1, 2, 3, ...
    for (u32 i = 0; i < 16; ++i) wave_[0x20000 + i] = u8(0x11 * (i + 1) & 0x7F);
    k9t4_init(&chip_, wave_.data(), kWaveSize);
    g_k9t4_gain_music = g_k9t4_gain_fx = g_k9t4_gain_voice = 100;
    g_k9t4_music_mask = 0xFFFF;
    g_k9t4_speech_mask = 0x80000000u;
    g_k9t4_speech_bank_lo = g_k9t4_speech_bank_hi = 0;
  }

  void reg(int v, int r, u16 value) { k9t4_write(&chip_, u32(v) * 8 + u32(r), value, 0xFFFF); }
  void strobe() { k9t4_write(&chip_, K9T4_KEY_STROBE, 0, 0xFFFF); }
  // Keys voice v on at full-scale volume 0x80 on every output, already ramped.
  void key_on(int v, u16 flags, u16 bank, u16 start, u16 end, u16 loop, u16 freq) {
    reg(v, 0, 0x8080);
    reg(v, 1, 0x8080);
    reg(v, 2, freq);
    reg(v, 4, bank);
    reg(v, 5, start);
    reg(v, 6, end);
    reg(v, 7, loop);
    reg(v, 3, u16(flags | K9T4_KEY_ON));
    strobe();
    for (u8& c : chip_.voices[v].cur) c = 0x80;
  }
  std::vector<s16> run(int n) {
    std::vector<s16> out(4 * size_t(n));
    k9t4_generate(&chip_, out.data(), n);
    return out;
  }
  // Front-left outputs of n samples.
  std::vector<s32> fl(int n) {
    const std::vector<s16> out = run(n);
    std::vector<s32> r;
    for (int i = 0; i < n; ++i) r.push_back(out[4 * size_t(i)]);
    return r;
  }

  std::vector<u8> wave_;
  k9t4 chip_;
};

// One sample v through a voice at volume 0x80 and the mix, gains 100.
s32 level(s32 v) { return ((v * 0x80) >> 8) >> 3; }
// A wave byte b (linear) through the same path.
s32 byte_out(s32 b) { return level(s32(s8(u8(b))) * 256); }

TEST_F(K9t4, LoopModesPlayTheirSamplesInOrder) {
  struct row {
    const char* name;
    u16 flags, bank, start, end, loop;
    std::vector<int> bytes;  // expected wave bytes, -1 = silence
    bool busy_after;
  };
  const row rows[] = {
      {"one shot ends and replaces its end sample", K9T4_NO_INTERP, 1, 0, 3, 0, {1, 2, 3, -1, -1, -1}, false},
      {"loop", K9T4_NO_INTERP | K9T4_LOOP, 1, 0, 3, 1, {1, 2, 3, 4, 2, 3, 4, 2, 3}, true},
      {"reverse one shot", K9T4_NO_INTERP | K9T4_REVERSE, 1, 5, 2, 0, {6, 5, 4, -1, -1}, false},
      {"bidirectional",
       K9T4_NO_INTERP | K9T4_LOOP | K9T4_REVERSE,
       1,
       0,
       4,
       1,
       {1, 2, 3, 4, 5, 4, 3, 2, 3, 4, 5, 4},
       true},
      {"linked loop continues in the start register's bank",
       K9T4_NO_INTERP | K9T4_LOOP | K9T4_LINK,
       1,
       2,
       2,
       1,
       {3, 0x22, 0x33, 0x22, 0x33},
       true},
      {"end equals start without loop", K9T4_NO_INTERP, 1, 4, 4, 0, {-1, -1}, false},
      {"beyond the wave ROM reads 0", K9T4_NO_INTERP | K9T4_LOOP, 9, 0, 2, 0, {0, 0, 0, 0}, true},
  };
  for (const row& r : rows) {
    SetUp();
    key_on(0, r.flags, r.bank, r.start, r.end, r.loop, 0xFFFF);
    const std::vector<s32> got = fl(int(r.bytes.size()));
    for (size_t i = 0; i < r.bytes.size(); ++i)
      EXPECT_EQ(got[i], r.bytes[i] < 0 ? 0 : byte_out(r.bytes[i])) << r.name << " sample " << i;
    EXPECT_EQ((chip_.voices[0].flags & K9T4_BUSY) != 0, r.busy_after) << r.name;
    if (!r.busy_after) {
      EXPECT_TRUE(chip_.voices[0].flags & K9T4_KEY_OFF) << r.name;
      EXPECT_EQ(chip_.voices[0].flags, r.flags | K9T4_KEY_OFF) << r.name << ": only busy and key-off change";
    }
    if (r.busy_after && (r.flags & K9T4_LOOP) && !(r.flags & K9T4_REVERSE)) {
      EXPECT_TRUE(chip_.voices[0].flags & K9T4_LOOP_PASSED) << r.name;
    }
  }
}

TEST_F(K9t4, FrequencyHalfFetchesAtOnceThenEverySecondSample) {
  key_on(0, K9T4_NO_INTERP | K9T4_LOOP, 1, 0, 15, 0, 0x8000);
  const std::vector<s32> got = fl(6);
  const int bytes[] = {1, 1, 2, 2, 3, 3};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(got[size_t(i)], byte_out(bytes[i])) << i;
}

TEST_F(K9t4, InterpolationBetweenPreviousAndCurrentSample) {
  wave_[0x10000] = 0x40;
  wave_[0x10001] = 0x20;
  wave_[0x10002] = 0xC0;
  key_on(0, K9T4_LOOP, 1, 0, 15, 0, 0x4000);
  // previous + ((sample - previous) x phase) >> 16 with the phase after the
  // step: 0x3FFF, 0x7FFF, 0xBFFF, 0xFFFF, then 0x3FFE ... toward 0x2000, then
  // 0x3FFD from 0x2000 toward -0x4000.
  const s32 v[] = {4095, 8191, 12287, 16383, 14336, 12288, 10240, 8192, 2049};
  const std::vector<s32> got = fl(9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(got[size_t(i)], level(v[i])) << i;
}

TEST_F(K9t4, MuLawAnchorsAndSamples) {
  const struct {
    int index;
    s16 value;
  } anchors[] = {{0, 0},       {1, 32},    {16, 512},   {24, 1024},    {48, 4096},   {100, 17408},
                 {127, 31232}, {128, -32}, {144, -544}, {228, -17440}, {255, -31264}};
  for (const auto& a : anchors) EXPECT_EQ(chip_.mulaw[a.index], a.value) << a.index;
  wave_[0x10000] = 100;
  wave_[0x10001] = 255;
  key_on(0, K9T4_NO_INTERP | K9T4_MULAW | K9T4_LOOP, 1, 0, 1, 0, 0xFFFF);
  const std::vector<s32> got = fl(3);
  EXPECT_EQ(got[0], level(17408));
  EXPECT_EQ(got[1], level(-31264));
  EXPECT_EQ(got[2], level(17408));
}

TEST_F(K9t4, NoiseStepsTheSharedRegisterInVoiceOrder) {
  key_on(3, K9T4_NO_INTERP | K9T4_NOISE, 1, 0, 0, 0, 0xFFFF);
  const std::vector<s32> got = fl(3);
  // 0x1234 >> 1 = 0x091A; 0x048D; (0x048D >> 1) ^ 0xFFF6 = 0xFDB0.
  EXPECT_EQ(got[0], level(0x091A));
  EXPECT_EQ(got[1], level(0x048D));
  EXPECT_EQ(got[2], level(s16(0xFDB0)));
  EXPECT_TRUE(chip_.voices[3].flags & K9T4_BUSY) << "a noise voice never ends by itself";
  // Two noise voices take turns on the register within each sample.
  SetUp();
  key_on(3, K9T4_NO_INTERP | K9T4_NOISE, 1, 0, 0, 0, 0xFFFF);
  key_on(20, K9T4_NO_INTERP | K9T4_NOISE | K9T4_INV_FL, 1, 0, 0, 0, 0xFFFF);
  const std::vector<s32> two = fl(2);
  EXPECT_EQ(two[0], (((0x091A * 0x80) >> 8) + ((-0x048D * 0x80) >> 8)) >> 3);
  EXPECT_EQ(two[1], (((s16(0xFDB0) * 0x80) >> 8) + ((-s16(0x7ED8) * 0x80) >> 8)) >> 3);
}

TEST_F(K9t4, KeyOnKeyOffAndTheStrobe) {
  reg(0, 3, K9T4_KEY_ON | K9T4_KEY_OFF | K9T4_LOOP);
  strobe();
  EXPECT_FALSE(chip_.voices[0].flags & K9T4_BUSY) << "key-on and key-off together";
  EXPECT_EQ(chip_.voices[0].flags & (K9T4_KEY_ON | K9T4_KEY_OFF), 0);
  reg(1, 3, K9T4_KEY_ON | K9T4_LOOP_PASSED);
  k9t4_write(&chip_, K9T4_KEY_STROBE, 0xFFFF, 0xFF00);
  EXPECT_FALSE(chip_.voices[1].flags & K9T4_BUSY) << "a byte write does not strobe";
  strobe();
  EXPECT_EQ(chip_.voices[1].flags, K9T4_BUSY) << "key-on and loop-passed cleared";
  EXPECT_EQ(chip_.voices[1].phase, 0xFFFFu);
  reg(1, 3, u16(chip_.voices[1].flags | K9T4_KEY_OFF));
  strobe();
  EXPECT_FALSE(chip_.voices[1].flags & K9T4_BUSY);
  // Byte writes reach only their half; unknown indexes read 0.
  k9t4_write(&chip_, 0, 0x0012, 0x00FF);
  k9t4_write(&chip_, 0, 0x3400, 0xFF00);
  EXPECT_EQ(k9t4_read(&chip_, 0), 0x3412);
  for (u32 index : {0x100u, 0x1FFu, 0x201u, 0x203u, 0x300u}) {
    k9t4_write(&chip_, index, 0xFFFF, 0xFFFF);
    EXPECT_EQ(k9t4_read(&chip_, index), 0) << std::hex << index;
  }
  k9t4_write(&chip_, K9T4_CONTROL, 0x0E9F, 0xFFFF);
  EXPECT_EQ(k9t4_read(&chip_, K9T4_CONTROL), 0x0E9F);
}

// Voice v's register r at index v x 8 + r: volume front, volume rear,
// frequency, flags, bank, start, end, loop, each read back as written; a
// write takes the bits of its mask only. Nothing reads past the voices.
TEST_F(K9t4, RegistersReadBackByVoiceAndIndex) {
  const u16 values[8] = {0x1101, 0x2202, 0x3303, 0x0123, 0x5505, 0x6606, 0x7707, 0x8808};
  for (int r = 0; r < 8; ++r) reg(5, r, values[r]);
  for (int r = 0; r < 8; ++r) {
    EXPECT_EQ(k9t4_read(&chip_, 5 * 8 + u32(r)), values[r]) << r;
    EXPECT_EQ(k9t4_read(&chip_, 4 * 8 + u32(r)), 0) << r;
    EXPECT_EQ(k9t4_read(&chip_, 6 * 8 + u32(r)), 0) << r;
  }
  EXPECT_EQ(chip_.voices[5].vol_front, 0x1101);
  EXPECT_EQ(chip_.voices[5].vol_rear, 0x2202);
  EXPECT_EQ(chip_.voices[5].frequency, 0x3303);
  EXPECT_EQ(chip_.voices[5].flags, 0x0123);
  EXPECT_EQ(chip_.voices[5].bank, 0x5505);
  EXPECT_EQ(chip_.voices[5].start, 0x6606);
  EXPECT_EQ(chip_.voices[5].end, 0x7707);
  EXPECT_EQ(chip_.voices[5].loop, 0x8808);
  k9t4_write(&chip_, 5 * 8 + 2, 0xABCD, 0xFF00);
  EXPECT_EQ(k9t4_read(&chip_, 5 * 8 + 2), 0xAB03);
  k9t4_write(&chip_, 5 * 8 + 6, 0xABCD, 0x00FF);
  EXPECT_EQ(k9t4_read(&chip_, 5 * 8 + 6), 0x77CD);
  reg(31, 7, 0x4242);
  EXPECT_EQ(k9t4_read(&chip_, 255), 0x4242);
  EXPECT_EQ(k9t4_read(&chip_, 256), 0);  // past the last voice
}

TEST_F(K9t4, VolumesRampOneStepPerPhaseCrossing) {
  reg(0, 0, 0x0300);  // front-left target 3
  reg(0, 2, 0x8000);
  reg(0, 4, 1);
  reg(0, 6, 15);
  wave_[0x10000] = 0x7F;
  wave_[0x10001] = 0x7F;
  reg(0, 3, K9T4_KEY_ON | K9T4_NO_INTERP | K9T4_LOOP);
  strobe();
  run(1);
  EXPECT_EQ(chip_.voices[0].cur[0], 1);
  run(1);
  EXPECT_EQ(chip_.voices[0].cur[0], 2);
  run(3);
  EXPECT_EQ(chip_.voices[0].cur[0], 3) << "stops at its target";
  EXPECT_EQ(chip_.voices[0].cur[1], 0);
  reg(0, 0, 0x0100);
  run(4);
  EXPECT_EQ(chip_.voices[0].cur[0], 1) << "moves down to a lower target";
}

// The ramp steps when bit 15 or bit 16 of the phase changes: at 0x8000 both
// alternate, at 0xFFFF only bit 16 changes (the phase walks down from
// 0xFFFF), at 0x4000 every second sample crosses one of them.
TEST_F(K9t4, VolumeRampFollowsPhaseBits15And16) {
  const struct {
    u16 freq;
    u8 cur[5];  // front-left volume after each sample, target 3
  } rows[] = {{0x8000, {1, 2, 3, 3, 3}}, {0xFFFF, {1, 2, 3, 3, 3}}, {0x4000, {1, 1, 2, 2, 3}}};
  for (const auto& r : rows) {
    SetUp();
    reg(0, 0, 0x0300);
    reg(0, 2, r.freq);
    reg(0, 4, 1);
    reg(0, 6, 15);
    reg(0, 3, K9T4_KEY_ON | K9T4_NO_INTERP | K9T4_LOOP);
    strobe();
    for (int i = 0; i < 5; ++i) {
      run(1);
      EXPECT_EQ(chip_.voices[0].cur[0], r.cur[i]) << std::hex << r.freq << " sample " << i;
    }
  }
}

// Negative values: each output is (v x volume) >> 8 rounded down, the bus
// sum times the gain / 100 truncated toward zero, then >> 3 rounded down.
// A mu-law byte 0x80 (-32) at volume 1 gives (-32 x 1) >> 8 = -1.
TEST_F(K9t4, NegativeValuesRoundDownThenTruncateTheGain) {
  const struct {
    s32 gain;
    s16 out;
  } rows[] = {{100, -1}, {50, 0}, {300, -1}};  // -1, -0.5 -> 0, -3 -> -1
  for (const auto& r : rows) {
    SetUp();
    wave_[0x10000] = 0x80;
    key_on(0, K9T4_NO_INTERP | K9T4_MULAW | K9T4_LOOP, 1, 0, 0, 0, 0xFFFF);
    reg(0, 0, 0x0101);
    for (u8& c : chip_.voices[0].cur) c = 1;
    g_k9t4_gain_music = r.gain;
    EXPECT_EQ(run(1)[0], r.out) << r.gain;
  }
}

// The wave ROM ends at its size: the last byte plays, the next reads 0.
TEST_F(K9t4, WaveRomEndsAtItsSize) {
  wave_.assign(kWaveSize + 1, 0);
  wave_[kWaveSize - 1] = 0x30;
  wave_[kWaveSize] = 0x55;  // past the end as the chip knows it
  k9t4_init(&chip_, wave_.data(), kWaveSize);
  key_on(0, K9T4_NO_INTERP | K9T4_LOOP, 2, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF);
  key_on(1, K9T4_NO_INTERP | K9T4_LOOP, 3, 0, 0, 0, 0xFFFF);
  const std::vector<s32> got = fl(2);
  EXPECT_EQ(got[0], byte_out(0x30));
  EXPECT_EQ(got[1], byte_out(0x30));
}

TEST_F(K9t4, BusesAndGains) {
  wave_[0x10000] = 0x40;
  for (int v : {0, 16, 31}) key_on(v, K9T4_NO_INTERP | K9T4_LOOP, 1, 0, 0, 0, 0xFFFF);
  g_k9t4_gain_music = 50;
  g_k9t4_gain_fx = 200;
  g_k9t4_gain_voice = 10;
  const s32 one = (0x4000 * 0x80) >> 8;
  EXPECT_EQ(fl(1)[0], ((50 * one + 200 * one + 10 * one) / 100) >> 3);
  // A bank inside the speech range makes any voice speech.
  SetUp();
  g_k9t4_gain_voice = 0;
  g_k9t4_speech_bank_lo = 1;
  g_k9t4_speech_bank_hi = 1;
  key_on(2, K9T4_NO_INTERP | K9T4_LOOP, 1, 0, 0, 0, 0xFFFF);
  EXPECT_EQ(chip_.voices[2].speech, 1);
  EXPECT_EQ(fl(1)[0], 0);
  // The range by the bank's low byte, both ends inside; no range while the
  // upper bank is 0.
  const struct {
    u32 lo, hi;
    u16 bank;
    u8 speech;
  } ranges[] = {{0, 0, 0, 0}, {2, 4, 1, 0}, {2, 4, 2, 1}, {2, 4, 4, 1}, {2, 4, 5, 0}, {2, 4, 0x0103, 1}};
  for (const auto& r : ranges) {
    g_k9t4_speech_bank_lo = r.lo;
    g_k9t4_speech_bank_hi = r.hi;
    key_on(2, K9T4_NO_INTERP | K9T4_LOOP, r.bank, 0, 0, 0, 0xFFFF);
    EXPECT_EQ(chip_.voices[2].speech, r.speech) << r.lo << "-" << r.hi << " bank " << r.bank;
  }
  // The speech mask goes before the music mask.
  SetUp();
  g_k9t4_gain_voice = 0;
  g_k9t4_speech_mask = 1;
  key_on(0, K9T4_NO_INTERP | K9T4_LOOP, 1, 0, 0, 0, 0xFFFF);
  EXPECT_EQ(fl(1)[0], 0) << "voice 0 is speech, though also in the music mask";
}

// Each output has its own volume: the front register's high byte is front
// left, its low byte front right, the rear register's the same for the rear.
// Wave byte 0x40 is 0x4000 = 16,384; (16,384 x vol) >> 8 >> 3 = 8 x vol.
TEST_F(K9t4, EachOutputRampsToAndPlaysAtItsOwnVolume) {
  wave_[0x10000] = 0x40;
  key_on(0, K9T4_NO_INTERP | K9T4_LOOP, 1, 0, 0, 0, 0xFFFF);
  reg(0, 0, 0x1020);
  reg(0, 1, 0x3050);
  const u8 ramped[4] = {0x10, 0x20, 0x30, 0x50};
  for (int k = 0; k < 4; ++k) chip_.voices[0].cur[k] = ramped[k];
  const std::vector<s16> out = run(1);
  EXPECT_EQ(out[0], 8 * 0x10);
  EXPECT_EQ(out[1], 8 * 0x20);
  EXPECT_EQ(out[2], 8 * 0x30);
  EXPECT_EQ(out[3], 8 * 0x50);

  // From 0, targets 3, 2, 1 and 4, one step per crossing at 0x8000.
  SetUp();
  reg(0, 0, 0x0302);
  reg(0, 1, 0x0104);
  reg(0, 2, 0x8000);
  reg(0, 4, 1);
  reg(0, 6, 15);
  reg(0, 3, K9T4_KEY_ON | K9T4_NO_INTERP | K9T4_LOOP);
  strobe();
  const u8 after[4][4] = {{1, 1, 1, 1}, {2, 2, 1, 2}, {3, 2, 1, 3}, {3, 2, 1, 4}};
  for (int i = 0; i < 4; ++i) {
    run(1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(chip_.voices[0].cur[k], after[i][k]) << "sample " << i << " output " << k;
  }
}

TEST_F(K9t4, InvertBitsPerOutput) {
  wave_[0x10000] = 0x40;
  key_on(0, K9T4_NO_INTERP | K9T4_LOOP | K9T4_INV_FL | K9T4_INV_RL, 1, 0, 0, 0, 0xFFFF);
  std::vector<s16> out = run(1);
  EXPECT_EQ(out[0], -level(0x4000));
  EXPECT_EQ(out[1], level(0x4000));
  EXPECT_EQ(out[2], -level(0x4000));
  EXPECT_EQ(out[3], level(0x4000));
  SetUp();
  wave_[0x10000] = 0x40;
  key_on(0, K9T4_NO_INTERP | K9T4_LOOP | K9T4_INV_FR, 1, 0, 0, 0, 0xFFFF);
  out = run(1);
  EXPECT_EQ(out[1], -level(0x4000)) << "front-right";
  EXPECT_EQ(out[3], -level(0x4000)) << "rear-right shares the bit";
}

TEST_F(K9t4, FullMixWrapsAt16Bits) {
  wave_[0x10000] = 0x7F;
  for (int v = 0; v < 32; ++v) {
    key_on(v, K9T4_NO_INTERP | K9T4_LOOP, 1, 0, 0, 0, 0xFFFF);
    for (u8& c : chip_.voices[v].cur) c = 0xFF;
    reg(v, 0, 0xFFFF);
    reg(v, 1, 0xFFFF);
  }
  const s32 sum = 32 * ((0x7F00 * 0xFF) >> 8);  // 1,036,320
  EXPECT_EQ(run(1)[0], s16(u16(u32(sum >> 3))));
  EXPECT_EQ(s16(u16(u32(sum >> 3))), -1532);
}

TEST_F(K9t4, LongBlocksMatchSampleBySample) {
  // Generating 600 frames at once equals 600 single frames.
  for (int v = 0; v < 4; ++v) key_on(v, K9T4_LOOP, 1, u16(v), 12, 1, u16(0x3000 + 0x1111 * v));
  key_on(30, K9T4_NOISE, 1, 0, 0, 0, 0x7000);
  key_on(31, K9T4_NOISE, 1, 0, 0, 0, 0x5000);
  k9t4 copy = chip_;
  const std::vector<s16> whole = run(600);
  chip_ = copy;
  for (int i = 0; i < 600; ++i) {
    const std::vector<s16> one = run(1);
    for (int k = 0; k < 4; ++k) ASSERT_EQ(one[size_t(k)], whole[4 * size_t(i) + size_t(k)]) << i;
  }
}

}  // namespace
