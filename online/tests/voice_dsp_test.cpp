// The voice DSP front end: the echo reference resampled onto the 48 kHz
// timeline, the two clock trackers, the synthetic echo, and how much of a
// known echo the canceller removes.
//
// The reference is read back through the synthetic echo: with cancellation
// and suppression off, a silent microphone and gain 1 at delay 0, each
// cleaned frame is exactly the reference stored for its times.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "online/voice_dsp.h"

namespace {

std::vector<s16> frames_out;
std::vector<float> speech_out;

void sink(const s16* s, int n, float p) {
  frames_out.insert(frames_out.end(), s, s + n);
  speech_out.push_back(p);
}

// A stereo block at 88,200 Hz whose mono sample j is 100 (j + 1).
std::vector<s16> ramp(int n) {
  std::vector<s16> b(size_t(2 * n));
  for (int j = 0; j < n; ++j) {
    b[size_t(2 * j)] = s16(100 * (j + 1) + 1);
    b[size_t(2 * j + 1)] = s16(100 * (j + 1));  // (L + R) / 2 truncates to 100 (j + 1)
  }
  return b;
}

class VoiceDsp : public ::testing::Test {
 protected:
  void SetUp() override {
    vdsp_init();
    vdsp_reset();
    vdsp_set_options(false, false);
    vdsp_test_echo(1.0f, 0);
    frames_out.clear();
    speech_out.clear();
  }
  void TearDown() override { vdsp_test_echo(0, 0); }
  // The reference stored for the 480 times from t on, read by a silent
  // microphone frame (the microphone timeline re-synchronises on the first).
  std::vector<s16> reference_at(s64 t) {
    vdsp_reset_mic(t);
    frames_out.clear();
    const std::vector<s16> silence(VDSP_FRAME, 0);
    vdsp_capture(silence.data(), VDSP_FRAME, t + VDSP_FRAME, sink);
    return frames_out;
  }
  // A microphone timeline far from t, so that the next block re-synchronises.
  void vdsp_reset_mic(s64 t) {
    const std::vector<s16> silence(1, 0);
    vdsp_capture(silence.data(), 1, t - 100000, nullptr);
    frames_out.clear();
    // Complete the pending frame elsewhere in time, then start clean.
    const std::vector<s16> fill(VDSP_FRAME - 1, 0);
    vdsp_capture(fill.data(), VDSP_FRAME - 1, t - 100000 + VDSP_FRAME, nullptr);
  }
};

TEST_F(VoiceDsp, OutputBlocksAreResampledWithTheirPhaseCarriedOver) {
  const auto block = ramp(256);
  vdsp_played(block.data(), 256, 10000, false);
  auto r = reference_at(10000);
  ASSERT_EQ(r.size(), size_t(VDSP_FRAME));
  for (int k = 0; k < 140; ++k) EXPECT_NEAR(r[size_t(k)], std::trunc(183.75 * k), 1.0) << k;
  for (int k = 140; k < VDSP_FRAME; ++k) ASSERT_EQ(r[size_t(k)], 0) << k;  // never written

  // The next block starts at phase 1.25, right after the first on the timeline.
  vdsp_played(block.data(), 256, 10140, false);
  r = reference_at(10140);
  EXPECT_EQ(r[0], 125);  // between the block's samples 0 and 1 at 0.25
  EXPECT_NEAR(r[1], 125 + 183.75, 1.0);
}

TEST_F(VoiceDsp, OutputTimelineIsSmoothedUnlessFarOffOrRestartingLate) {
  const auto block = ramp(256);
  struct Case {
    s64 measured;  // of the second block, after the first block's end
    bool gap;
    s64 placed;
  };
  const Case cases[] = {
      {1200, false, 0},                                            // smoothed: right after the first block
      {1201, false, 1201}, {-1201, false, -1201}, {25, true, 25},  // ran dry and restarts late
      {24, true, 0},       {-25, true, 0},                         // ran dry but came early: smoothed like any other
      {300, false, 0},
  };
  s64 base = 100000;  // each case on its own stretch of the timeline
  for (const Case& k : cases) {
    base += 10000;
    vdsp_reset();
    vdsp_played(block.data(), 256, base, false);
    vdsp_played(block.data(), 256, base + 140 + k.measured, k.gap);
    const auto r = reference_at(base + 140 + k.placed);
    EXPECT_EQ(r[0], 125) << k.measured;
  }
}

// A stereo block of n frames whose mono samples are all v.
std::vector<s16> level(int n, s16 v) { return std::vector<s16>(size_t(2 * n), v); }

// Blocks of 256 frames measured a steady 1,200 off their expected times (under
// the 1,201 that re-synchronises). After k blocks the reference has
// ceil(256 k / 1.8375) = ceil(20480 k / 147) samples: 3762 for k = 27, 3901 for
// k = 28. The drift grows as 1200 (1 - 0.99^n) over the n smoothed blocks,
// 285.19 at n = 27 (no step) and 294.34 at n = 28, over 288: that block moves
// by 294.34 x 0.125 = 36.79, truncated 36, in the drift's direction. Blocks
// 0-26 hold 1000, block 27 3000, block 28 5000.
TEST_F(VoiceDsp, OutputDriftPastItsLimitMovesTheTimelineAnEighth) {
  for (const s64 off : {1200, -1200}) {
    const s64 t0 = off > 0 ? 3100000 : 3600000;  // far apart: reference_at re-synchronises
    vdsp_reset();
    for (int k = 0; k <= 28; ++k) {
      const auto block = level(256, s16(k < 27 ? 1000 : k == 27 ? 3000 : 5000));
      const s64 expected = (20480 * s64(k) + 146) / 147;
      vdsp_played(block.data(), 256, t0 + expected + (k ? off : 0), false);
    }
    auto r = reference_at(t0 + 3760);  // block 27 in step, right after block 26
    EXPECT_EQ(r[1], 1000) << off;
    EXPECT_EQ(r[3], 3000) << off;
    if (off > 0) {
      r = reference_at(t0 + 3901);  // block 28 from t0 + 3937: nothing between
      EXPECT_EQ(r[35], 0) << off;
      EXPECT_EQ(r[37], 5000) << off;
    } else {
      r = reference_at(t0 + 3860);  // block 28 from t0 + 3865, over block 27's end
      EXPECT_EQ(r[4], 3000) << off;
      EXPECT_EQ(r[6], 5000) << off;
    }
  }
}

// Microphone blocks of one frame each, the second and third measured a steady
// D late: the drift is 0.05 D, then 0.05 D x 0.95 + 0.05 D = 0.0975 D, over 96
// from D = 985 on (96.04; 984 gives 95.94). The third frame then moves by
// 96.04 x 0.125 = 12.005, truncated 12. The synthetic echo at gain 1 shows
// which reference times the frame covers: a block from t0 + 960 whose mono
// sample j is 30 j, so that its reference sample k >= 1 is 30 (1.8375 k - 1)
// truncated: 25 at k = 1, 80 at k = 2, 631 at k = 12, 686 at k = 13.
TEST_F(VoiceDsp, MicrophoneDriftPastItsLimitMovesTheFrameAnEighth) {
  std::vector<s16> block(2 * 883);  // mono sample j is 30 j
  for (int j = 0; j < 883; ++j) block[size_t(2 * j)] = block[size_t(2 * j + 1)] = s16(30 * j);
  struct Case {
    s64 late;
    int at;  // index in the third frame
    s16 heard;
  };
  const Case cases[] = {
      {985, 0, 631},                 // covers t0 + 972 on: reference 12 and 13
      {985, 1, 686},  {984, 1, 25},  // no step: covers t0 + 960 on
      {-985, 13, 25},                // covers t0 + 948 on: reference 1 at index 13
      {-985, 14, 80},
  };
  s64 t0 = 4000000;
  for (const Case& k : cases) {
    t0 += 10000;
    vdsp_reset();
    vdsp_played(block.data(), 883, t0 + 960, false);
    frames_out.clear();
    const std::vector<s16> silence(VDSP_FRAME, 0);
    for (int b = 0; b < 3; ++b) vdsp_capture(silence.data(), VDSP_FRAME, t0 + 480 * (b + 1) + (b ? k.late : 0), sink);
    ASSERT_EQ(frames_out.size(), size_t(3 * VDSP_FRAME));
    EXPECT_EQ(frames_out[size_t(2 * VDSP_FRAME + k.at)], k.heard) << k.late << " at " << k.at;
  }
}

// The synthetic echo is clamped to the sample range on both sides: reference
// 3000 from time 60000 on, -3000 from 70000 on.
TEST_F(VoiceDsp, SyntheticEchoIsClampedToTheSampleRange) {
  std::vector<s16> block(2 * 882);
  for (const s16 v : {s16(3000), s16(-3000)}) {
    for (int j = 0; j < 882; ++j) block[size_t(2 * j)] = block[size_t(2 * j + 1)] = v;
    vdsp_played(block.data(), 882, v > 0 ? 60000 : 70000, false);
  }
  struct Case {
    s64 at;
    s16 mic, heard;
  };
  const Case cases[] = {
      {60000, 30000, 32767},   {60000, 29767, 32767},   {60000, 29766, 32766},
      {70000, -30000, -32768}, {70000, -29768, -32768}, {70000, -29767, -32767},
  };
  for (const Case& k : cases) {
    vdsp_reset_mic(k.at);
    frames_out.clear();
    const std::vector<s16> mic(VDSP_FRAME, k.mic);
    vdsp_capture(mic.data(), VDSP_FRAME, k.at + VDSP_FRAME, sink);
    ASSERT_EQ(frames_out.size(), size_t(VDSP_FRAME));
    EXPECT_EQ(frames_out[5], k.heard) << k.mic;
  }
}

TEST_F(VoiceDsp, MicrophoneBlockMeasuredLateFollowsThePreviousOne) {
  // Reference 1000 for the times 20000-20239, 3000 from 20240 on.
  std::vector<s16> block(2 * 882);
  for (int j = 0; j < 882; ++j) block[size_t(2 * j)] = block[size_t(2 * j + 1)] = s16(j < 441 ? 1000 : 3000);
  vdsp_played(block.data(), 882, 20000, false);
  const std::vector<s16> silence(240, 0);
  vdsp_reset_mic(19760);
  frames_out.clear();
  vdsp_capture(silence.data(), 240, 20000, sink);       // 19760-19999
  vdsp_capture(silence.data(), 240, 20240 + 10, sink);  // 10 late: still 20000-20239
  ASSERT_EQ(frames_out.size(), size_t(VDSP_FRAME));
  EXPECT_EQ(frames_out[239], 0);
  EXPECT_EQ(frames_out[241], 1000);
  EXPECT_EQ(frames_out[479], 1000);  // time 20239, not 20249
}

TEST_F(VoiceDsp, SyntheticEchoAddsTheDelayedReferenceScaled) {
  EXPECT_EQ(vdsp_test_echo(0.5f, 120), 5760);
  std::vector<s16> block(2 * 882, 0);
  for (int j = 0; j < 882; ++j) block[size_t(2 * j)] = block[size_t(2 * j + 1)] = 2001;
  vdsp_played(block.data(), 882, 50000, false);
  vdsp_reset_mic(50000 + 5760);
  frames_out.clear();
  const std::vector<s16> mic(VDSP_FRAME, 7);
  vdsp_capture(mic.data(), VDSP_FRAME, 50000 + 5760 + VDSP_FRAME, sink);
  ASSERT_EQ(frames_out.size(), size_t(VDSP_FRAME));
  EXPECT_EQ(frames_out[0], 7);  // x = 0: interpolated from the silent sample before
  for (int k = 1; k < VDSP_FRAME; ++k) ASSERT_EQ(frames_out[size_t(k)], 7 + 1001) << k;  // 2001 x 0.5 rounds up
  EXPECT_FLOAT_EQ(speech_out.back(), 1.0f);  // no suppression: speech for sure
}

TEST_F(VoiceDsp, ReferenceOlderThanTheRingCountsAsSilence) {
  const auto block = ramp(256);
  vdsp_played(block.data(), 256, 10000, false);
  vdsp_reset();                                              // timeline re-synchronises on the next block
  vdsp_played(block.data(), 256, 10000 + VDSP_RING, false);  // same ring slots, newer times
  auto r = reference_at(10000);
  for (int k = 0; k < 140; ++k) ASSERT_EQ(r[size_t(k)], 0) << k;
  r = reference_at(10000 + VDSP_RING);
  EXPECT_NEAR(r[10], 1837.5, 1.0);
}

// The canceller on a known echo: the loudspeaker plays noise, the microphone
// hears it back at half strength 120 ms later and nothing else. The same run
// without the canceller gives the echo it has to remove.
TEST_F(VoiceDsp, CancellerRemovesMostOfAKnownEcho) {
  const int frames = 800;  // 8 s
  double energy[2] = {0, 0};
  for (int pass = 0; pass < 2; ++pass) {
    vdsp_reset();
    vdsp_set_options(pass == 1, false);
    vdsp_test_echo(0.5f, 120);
    frames_out.clear();
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0.0, 4000.0);
    const std::vector<s16> silence(VDSP_FRAME, 0);
    std::vector<s16> block(2 * 882);
    s64 t = 1000000;
    for (int n = 0; n < frames; ++n) {
      for (int j = 0; j < 882; ++j) {
        const double v = std::fmax(-32768.0, std::fmin(32767.0, noise(rng)));
        block[size_t(2 * j)] = block[size_t(2 * j + 1)] = s16(v);
      }
      vdsp_played(block.data(), 882, t, false);
      vdsp_capture(silence.data(), VDSP_FRAME, t + VDSP_FRAME, sink);
      t += VDSP_FRAME;
    }
    ASSERT_EQ(frames_out.size(), size_t(frames) * VDSP_FRAME);
    for (size_t i = frames_out.size() - 200 * VDSP_FRAME; i < frames_out.size(); ++i)
      energy[pass] += double(frames_out[i]) * frames_out[i];
  }
  ASSERT_GT(energy[0], 0.0);
  const double reduction_db = 10.0 * std::log10(energy[0] / std::fmax(energy[1], 1.0));
  std::printf("echo reduced by %.1f dB over the last 2 s\n", reduction_db);
  EXPECT_GE(reduction_db, 20.0);
}

}  // namespace
