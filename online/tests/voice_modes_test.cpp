// Voice chat's clean-up settings, read once at start: which of the echo
// canceller and the noise suppressor run ("VDL_VOICE_DSP", its low two bits,
// a bad value keeping both on), and the synthetic echo ("VDL_VOICE_ECHO",
// gain and milliseconds, used only while the clean-up runs), and the voice
// gate's lower threshold once the clean-up has run a while. Each case starts
// voice chat in a child process of its own, since the settings are read once.
//
// The probe, the same in every case: the loudspeaker plays a constant 2,000
// for 1,765 output frames ending up 96,000 samples before the microphone,
// then a constant 4,000 right before it; the microphone hears a constant
// 1,000 for one 20 ms chunk, whose level (RMS) shows what reached the encoder:
//   1,000   the microphone unchanged (clean-up off, or no synthetic echo)
//   3,000   plus half the reference of the same times (gain 0.5, no delay)
//   5,000   plus all of it (gain 1)
//   2,000   plus half the reference of 2,000 ms before
// and the canceller, when it runs, takes a constant microphone well down:
// that shows it ran, and on what.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/testing/temp_dir.h"
#include "online/link.h"
#include "online/online_clock.h"
#include "online/voice_chat.h"
#include "online/voice_dsp.h"

namespace {

void set_or_clear(const char* name, const char* value) {
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

// A child's start: no audio device (no capture thread), the clock under the
// case's hand at *ms and *t48, the start-up log to "log.txt", voice chat
// started and on.
void start_child(u32* ms, s64* t48) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  online_clock_override(ms, t48);
  std::fflush(stderr);
  if (!std::freopen("log.txt", "wb", stderr)) std::_Exit(2);
  vdl_voice_init();
  vdl_voice_set_active(true);
  std::fflush(stderr);
}

// A child's end: the last chunk's level to "level.txt", then leave.
[[noreturn]] void end_with_level() {
  voice_status st;
  vdl_voice_get_status(&st);
  FILE* f = std::fopen("level.txt", "wb");
  std::fprintf(f, "%d\n", st.level);
  std::fclose(f);
  std::_Exit(0);
}

// The child: start voice chat under the settings, run the probe, write the
// chunk's level to "level.txt" and leave; the start-up log goes to "log.txt".
void run_probe(const char* dsp, const char* echo) {
  set_or_clear("VDL_VOICE_DSP", dsp);
  set_or_clear("VDL_VOICE_ECHO", echo);
  static u32 ms = 50000;
  static s64 t48 = 0;
  start_child(&ms, &t48);
  vdl_voice_set_push_to_talk(true);
  vdl_voice_talk_key(true);

  const s64 T = 1000000;
  // 1,765 frames give 961 reference samples from the play-out time on (the
  // queue ran empty, so 240 samples after now).
  const std::vector<s16> old_block(2 * 1765, 2000), new_block(2 * 1765, 4000);
  t48 = T - 96000;
  vdl_voice_played(old_block.data(), 1765, 0);  // T - 95,760 on
  t48 = T;
  vdl_voice_played(new_block.data(), 1765, 0);  // T + 240 on
  // The microphone chunk covers T + 241 .. T + 1,200.
  const std::vector<s16> mic(VOICE_CHUNK, 1000);
  t48 = T + 1201;
  vdl_voice_capture(mic.data(), VOICE_CHUNK);
  vdl_voice_tick();
  end_with_level();
}

// The child of a gate case: with the partner heard (a chunk of theirs just
// arrived), one chunk of a constant `value` (its level) comes from the
// microphone `since` ms after voice started; "talking.txt" gets whether the
// gate opened.
void run_gate(const char* dsp, u32 since, int value) {
  set_or_clear("VDL_VOICE_DSP", dsp);
  unsetenv("VDL_VOICE_ECHO");
  static u32 ms = 50000;
  static s64 t48 = 0;
  start_child(&ms, &t48);
  ms += since;
  const u8 block[] = {'V', 'C', 7, 0, 1, 0, 0, 1, 2, 0xFC, 0xFF};  // one chunk of two bytes
  vdl_voice_unpack(block, sizeof block);
  const std::vector<s16> mic(VOICE_CHUNK, s16(value));
  vdl_voice_capture(mic.data(), VOICE_CHUNK);
  vdl_voice_tick();
  voice_status st;
  vdl_voice_get_status(&st);
  FILE* f = std::fopen("talking.txt", "wb");
  std::fprintf(f, "%d %d %d\n", st.talking, st.partner_talking, st.level);
  std::fclose(f);
  std::_Exit(0);
}

// The child of a play-out case: the canceller off and a synthetic echo of
// gain 1 with no delay, so that a silent microphone chunk hears exactly the
// reference of its times. Blocks of 1,765 frames (961 reference samples) are
// played as `plays` lists them: the time now, the value, the frames still
// queued; then the chunk ends at `mic_end`. "level.txt" gets its level.
struct Play {
  s64 now;
  s16 value;
  int queued;
};
void run_played(const std::vector<Play>& plays, s64 mic_end) {
  setenv("VDL_VOICE_DSP", "2", 1);
  setenv("VDL_VOICE_ECHO", "1,0", 1);
  static u32 ms = 50000;
  static s64 t48 = 0;
  start_child(&ms, &t48);
  vdl_voice_set_push_to_talk(true);
  vdl_voice_talk_key(true);
  for (const Play& p : plays) {
    const std::vector<s16> block(2 * 1765, p.value);
    t48 = p.now;
    vdl_voice_played(block.data(), 1765, p.queued);
  }
  const std::vector<s16> mic(VOICE_CHUNK, 0);
  t48 = mic_end;
  vdl_voice_capture(mic.data(), VOICE_CHUNK);
  vdl_voice_tick();
  end_with_level();
}

class VoiceModes : public TempDirTest {
 protected:
  // The chunk's level; the start-up log in *log.
  int probe(const char* dsp, const char* echo, std::string* log) {
    std::remove("log.txt");
    std::remove("level.txt");
    EXPECT_EXIT(run_probe(dsp, echo), ::testing::ExitedWithCode(0), "");
    *log = slurp("log.txt");
    return std::atoi(slurp("level.txt").c_str());
  }
};

// A voice input file that is no regular file is never opened (a named pipe
// would hold the start for ever): the log says what it is and the microphone
// is used; the pipe stays.
TEST_F(VoiceModes, AVoiceInputThatIsNoFileIsSaidAndTheMicrophoneUsed) {
  ASSERT_EQ(mkfifo("pipe.wav", 0644), 0);
  EXPECT_EXIT(
      {
        setenv("VDL_VOICE_IN", "pipe.wav", 1);
        static u32 ms = 50000;
        static s64 t48 = 0;
        start_child(&ms, &t48);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_NE(
      slurp("log.txt").find(
          "[VOICE] the voice input pipe.wav is a named pipe (FIFO), not a regular file: the microphone is used\n"),
      std::string::npos)
      << slurp("log.txt");
  EXPECT_TRUE(std::filesystem::is_fifo("pipe.wav"));
}

// The canceller's first frames, before its filter has learnt anything, still
// take the constant down (its DC notch): of the 3,000 that enter it (the
// microphone and half the reference) a fifth or so is left, well under the
// microphone alone and well over what 1,000 entering would leave.
constexpr int kCancelled = -1;

TEST_F(VoiceModes, LowTwoBitsChooseTheCleanUpAndBadValuesKeepItOn) {
  const bool suppressor = vdsp_has_suppressor();
  const char* on = suppressor ? "; echo cancellation and noise suppression on)\n"
                              : "; echo cancellation and noise suppression on (echo cancellation only: built without "
                                "RNNoise))\n";
  const char* off = "; echo cancellation and noise suppression off)\n";
  const char* bad = "is not a number: echo cancellation and noise suppression stay on\n";
  struct Case {
    const char* dsp;
    int level;  // kCancelled: the canceller ran
    bool dsp_on, bad_value;
  };
  const Case cases[] = {
      {nullptr, kCancelled, true, false},  // unset: both
      {"0", 1000, false, false},          {"1", kCancelled, true, false},
      {"2", 3000, true, false},                                       // suppressor only: the microphone as it came
      {"3", kCancelled, true, false},     {"4", 1000, false, false},  // only the low two bits count
      {"5", kCancelled, true, false},     {"6", 3000, true, false},
      {"-2", 3000, true, false},  // ...11110: suppressor only
      {"-4", 1000, false, false},         {"x", kCancelled, true, true},
      {"2x", kCancelled, true, true},  // a number with more after it is no number
      {"0 ", kCancelled, true, true},     {"", kCancelled, true, true},
  };
  for (const Case& k : cases) {
    const std::string name = k.dsp ? std::string("\"") + k.dsp + "\"" : "unset";
    std::string log;
    const int level = probe(k.dsp, "0.5,0", &log);
    if (k.level == kCancelled) {
      EXPECT_GT(level, 300) << name;
      EXPECT_LT(level, 1000) << name;
    } else if (k.level == 3000 && suppressor) {
      EXPECT_NE(level, 1000) << name;  // the synthetic echo reached the suppressor
    } else {
      EXPECT_EQ(level, k.level) << name;
    }
    EXPECT_NE(log.find(k.dsp_on ? on : off), std::string::npos) << name << ": " << log;
    EXPECT_EQ(log.find(bad) != std::string::npos, k.bad_value) << name << ": " << log;
    EXPECT_EQ(
        log.find("VDL_VOICE_ECHO ignored: echo cancellation and noise suppression are off\n") != std::string::npos,
        !k.dsp_on)
        << name << ": " << log;
    EXPECT_EQ(log.find("[VOICE] synthetic echo: gain 0.50, delay 0 samples\n") != std::string::npos, k.dsp_on)
        << name << ": " << log;
  }
}

// The synthetic echo with the canceller off and no suppressor, so that the
// microphone reaches the encoder as the echo left it.
TEST_F(VoiceModes, SyntheticEchoTakesAGainAndADelayOfUpToTwoSeconds) {
  if (vdsp_has_suppressor()) GTEST_SKIP() << "the suppressor changes the microphone";
  const char* rejected = "is not \"gain,milliseconds\": no synthetic echo\n";
  struct Case {
    const char* echo;
    int level;
    const char* line;  // the log line it gives
  };
  const Case cases[] = {
      {"0.5,0", 3000, "[VOICE] synthetic echo: gain 0.50, delay 0 samples\n"},
      {"1,0", 5000, "[VOICE] synthetic echo: gain 1.00, delay 0 samples\n"},
      {"0.5,2000", 2000, "[VOICE] synthetic echo: gain 0.50, delay 96000 samples\n"},
      {"0.5,2001", 1000, rejected},
      {"0.5,-1", 1000, rejected},
      {"0.5", 1000, rejected},
      {"0.5,x", 1000, rejected},
      {"nan,0", 1000, rejected},
      {"inf,0", 1000, rejected},
      {"-0.25,0", 1000, "[VOICE] synthetic echo: gain -0.25, delay 0 samples\n"},  // taken, adds nothing
      {"0,0", 1000, "[VOICE] synthetic echo: gain 0.00, delay 0 samples\n"},
  };
  for (const Case& k : cases) {
    std::string log;
    EXPECT_EQ(probe("2", k.echo, &log), k.level) << k.echo;
    EXPECT_NE(log.find(k.line), std::string::npos) << k.echo << ": " << log;
  }
  std::string log;
  EXPECT_EQ(probe("2", nullptr, &log), 1000);
  EXPECT_EQ(log.find("synthetic echo"), std::string::npos) << log;
}

// While the partner is heard the open-mic gate opens above 1,040, or above
// 520 once the clean-up has run for 10,001 ms: the clean-up on (the canceller
// off, so that the level arrives as it was) at 10,000 and 10,001 ms, at 520
// and 521; the clean-up off keeps 1,040.
TEST_F(VoiceModes, GateThresholdHalvesAfterTenSecondsOfCleanUp) {
  if (vdsp_has_suppressor()) GTEST_SKIP() << "the suppressor changes the microphone";
  struct Case {
    const char* dsp;
    u32 since;
    int level;
    int talking;
  };
  const Case cases[] = {
      {"2", 10001, 521, 1},  {"2", 10001, 520, 0}, {"2", 10000, 521, 0},  {"2", 10000, 1041, 1},
      {"2", 10000, 1040, 0}, {"0", 10001, 521, 0}, {"0", 10001, 1041, 1},
  };
  for (const Case& k : cases) {
    std::remove("talking.txt");
    EXPECT_EXIT(run_gate(k.dsp, k.since, k.level), ::testing::ExitedWithCode(0), "");
    int talking = -1, partner = -1, level = -1;
    ASSERT_EQ(std::sscanf(slurp("talking.txt").c_str(), "%d %d %d", &talking, &partner, &level), 3);
    EXPECT_EQ(partner, 1) << k.dsp << " " << k.since;
    EXPECT_EQ(level, k.level) << k.dsp << " " << k.since;
    EXPECT_EQ(talking, k.talking) << k.dsp << " " << k.since << " level " << k.level;
  }
}

// A played block goes onto the reference timeline the output queue's delay
// later: q queued frames are q x 48,000 / 88,200 samples (1,764 frames:
// 960), an empty queue counts as 240. Its first sample is the previous
// block's last (0 at the start). The chunk covers T + 481 .. T + 1,440:
// reference 4,000 from T + 961 on is 480 of its samples, RMS 2,828 (at
// 962 on it would be 478, 2,822); from T + 241 on, 720, RMS 3,464.
// A block measured 39 samples after the previous one's end is placed where
// it was measured when the queue had run empty and right after the previous
// one otherwise. Its first sample lies 0.8375 frames in (961 x 1.8375 -
// 1,765), between the previous 4,000 and its own 2,000: 2,325. The chunk at
// T + 1,201 on then holds 39 silent samples, 2,325 and 920 x 2,000 (RMS
// 1,959), or 2,325 and 959 x 2,000 (RMS 2,000).
TEST_F(VoiceModes, PlayedBlocksArePlacedByTheOutputQueue) {
  if (vdsp_has_suppressor()) GTEST_SKIP() << "the suppressor changes the microphone";
  const s64 T = 1000000;
  struct Case {
    std::vector<Play> plays;
    s64 mic_end;
    int level;
  };
  const Case cases[] = {
      {{{T, 4000, 1764}}, T + 1441, 2828},
      {{{T, 4000, 0}}, T + 1441, 3464},
      {{{T, 4000, 1}}, T + 1441, 2828},  // one frame queued is no sample: T + 1 .. T + 960, 480 in the chunk
      {{{T, 4000, 0}, {T + 1000, 2000, 0}}, T + 2161, 1959},
      {{{T, 4000, 0}, {T + 1000, 2000, 441}}, T + 2161, 2000},
  };
  int n = 0;
  for (const Case& k : cases) {
    std::remove("level.txt");
    EXPECT_EXIT(run_played(k.plays, k.mic_end), ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(std::atoi(slurp("level.txt").c_str()), k.level) << "case " << n;
    ++n;
  }
}

}  // namespace
