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
      {1200, false, 0},  // smoothed: right after the first block
      {1201, false, 1201},
      {-1201, false, -1201},
      {25, true, 25},  // ran dry and restarts late
      {24, true, 0},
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
  vdsp_reset();  // timeline re-synchronises on the next block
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
