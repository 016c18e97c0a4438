// Audio output: the stereo fold with the game volume and clamping, the WAV
// capture (its header valid while the file grows, its final sizes), the mix
// settings from the environment, the catch-up of the chip in blocks, and the
// SDL device in queue mode on the dummy driver.
#include "sound/audio_out.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/testing/small_fs.h"
#include "core/testing/temp_dir.h"
#include "sound/alsa_errors.h"
#include "sound/h8_board.h"
#include "sound/h8_host.h"
#include "sound/k9t4.h"
#include "sound/sound_hooks.h"

namespace {

u32 le32(const std::string& s, size_t at) {
  return u32(u8(s[at])) | u32(u8(s[at + 1])) << 8 | u32(u8(s[at + 2])) << 16 | u32(u8(s[at + 3])) << 24;
}
s16 le16s(const std::string& s, size_t at) { return s16(u16(u8(s[at]) | u8(s[at + 1]) << 8)); }

class AudioOut : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* v : {"VDL_WAV", "VDL_MUSIC_VOL", "VDL_FX_VOL", "VDL_VOICE_VOL", "VDL_MUSIC_VOICES"}) unsetenv(v);
    vdl_audio_forget();
    setenv("VDL_WAV", "capture.wav", 1);
  }
  void TearDown() override {
    audio_svc = audio_services_default();
    vdl_audio_forget();
    unsetenv("VDL_WAV");
    unsetenv("SDL_AUDIODRIVER");
    TempDirTest::TearDown();
  }
  // Pushes n frames all equal to (fl, fr, rl, rr).
  void push(int n, s16 fl, s16 fr, s16 rl, s16 rr) {
    std::vector<s16> f;
    for (int i = 0; i < n; ++i) f.insert(f.end(), {fl, fr, rl, rr});
    vdl_audio_push(f.data(), n);
  }
  std::string capture() {
    wav_close();
    return slurp("capture.wav");
  }
  // The capture while it is written: under its temporary name beside
  // capture.wav, which stays as it was until the capture ends.
  static std::string growing() {
    std::string found;
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename().string().rfind("capture.wav.", 0) == 0) found = e.path().string();
    EXPECT_FALSE(found.empty());
    EXPECT_FALSE(std::filesystem::exists("capture.wav"));
    return found.empty() ? std::string() : slurp(found);
  }
};

TEST_F(AudioOut, FoldsToStereoWithVolumeAndClamp) {
  const struct {
    int volume;
    s16 fl, fr, rl, rr;
    s16 left, right;
  } rows[] = {
      {100, 100, -200, 50, 1, 150, -199},
      {50, 100, -200, 50, 1, 75, -99},  // truncated toward zero
      {0, 30000, -30000, 1, 1, 0, 0},
      {100, 32767, -32768, 32767, -32768, 32767, -32768},
      {150, 100, 0, 0, 0, 100, 0},                     // the volume is a percentage of at most 100
      {-20, 100, -200, 50, 1, 0, 0},                   // and of at least 0
      {100, 32000, -32000, 768, -769, 32767, -32768},  // sums of 32768 and -32769: one past each end
      {100, 32000, -32000, 767, -768, 32767, -32768},  // sums on each end
  };
  for (const auto& r : rows) {
    vdl_audio_volume(r.volume);
    push(1, r.fl, r.fr, r.rl, r.rr);
  }
  const std::string w = capture();
  ASSERT_EQ(w.size(), 44u + 4 * std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(le16s(w, 44 + 4 * i), rows[i].left) << i;
    EXPECT_EQ(le16s(w, 46 + 4 * i), rows[i].right) << i;
  }
}

TEST_F(AudioOut, CaptureHeaderStaysValidWhileTheFileGrows) {
  // After every second of sound the header declares exactly what is on disk.
  for (int i = 0; i < 345; ++i) push(256, s16(i), 0, 0, 0);
  const std::string open_file = growing();
  const u32 frames = 345 * 256;
  ASSERT_EQ(open_file.size(), 44u + 4u * frames) << "the data up to the header's count is on disk";
  EXPECT_EQ(open_file.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(open_file, 4), frames * 4 + 36);
  EXPECT_EQ(le32(open_file, 40), frames * 4);
  push(100, 7, 7, 0, 0);
  const std::string w = capture();
  EXPECT_EQ(vdl_audio_wav_frames(), frames + 100);
  ASSERT_EQ(w.size(), 44u + 4u * (frames + 100));
  EXPECT_EQ(w.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(le32(w, 16), 16u);
  EXPECT_EQ(le32(w, 20), 0x00020001u);  // PCM, 2 channels
  EXPECT_EQ(le32(w, 24), 88200u);
  EXPECT_EQ(le32(w, 28), 352800u);
  EXPECT_EQ(le32(w, 32), 0x00100004u);  // block 4, 16 bits
  EXPECT_EQ(w.substr(36, 4), "data");
  EXPECT_EQ(le32(w, 4), (frames + 100) * 4 + 36);
  EXPECT_EQ(le32(w, 40), (frames + 100) * 4);
  EXPECT_EQ(le16s(w, 44 + 4 * 256), 1);
  EXPECT_EQ(le16s(w, w.size() - 4), 7);
}

// The header is rewritten when a second's frames have gone in since the
// last rewrite: not one frame before.
TEST_F(AudioOut, CaptureHeaderRewrittenAtExactlyASecond) {
  for (int i = 0; i < 344; ++i) push(256, 1, 0, 0, 0);
  push(135, 1, 0, 0, 0);
  std::string w = growing();
  ASSERT_GE(w.size(), 44u);
  EXPECT_EQ(le32(w, 40), 0u) << "one frame short of a second";
  push(1, 1, 0, 0, 0);
  w = growing();
  ASSERT_EQ(w.size(), 44u + 4u * 88200u) << "the data up to the header's count is on disk";
  EXPECT_EQ(le32(w, 4), 88200u * 4 + 36);
  EXPECT_EQ(le32(w, 40), 88200u * 4);
}

TEST_F(AudioOut, SettingsFromTheEnvironment) {
  setenv("VDL_MUSIC_VOL", "40", 1);
  setenv("VDL_FX_VOL", "loud", 1);
  setenv("VDL_VOICE_VOL", "-5", 1);
  setenv("VDL_MUSIC_VOICES", "zz", 1);
  testing::internal::CaptureStderr();
  push(1, 0, 0, 0, 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(g_k9t4_gain_music, 40);
  EXPECT_EQ(g_k9t4_gain_fx, 100);
  EXPECT_EQ(g_k9t4_gain_voice, 100);
  EXPECT_EQ(g_k9t4_music_mask, 0xFFFFu);
  EXPECT_NE(log.find("[VDL] VDL_FX_VOL=loud is no percentage (0-10000): using 100\n"), std::string::npos);
  EXPECT_NE(log.find("VDL_VOICE_VOL=-5"), std::string::npos);
  EXPECT_NE(log.find("VDL_MUSIC_VOICES=zz"), std::string::npos);
  EXPECT_EQ(g_k9t4_speech_mask, 0x80000000u) << "the speech voices come from the game descriptor";
  for (const char* v : {"VDL_MUSIC_VOL", "VDL_FX_VOL", "VDL_VOICE_VOL", "VDL_MUSIC_VOICES"}) unsetenv(v);
}

// A gain is a percentage from 0 to 10000 and a voice mask fits 32 bits;
// values one past either end fall back to the default.
TEST_F(AudioOut, SettingsOnBothSidesOfTheirBounds) {
  const struct {
    const char* gain;
    s32 gain_read;
    const char* mask;
    u32 mask_read;
  } rows[] = {
      {"0", 0, "FFFFFFFF", 0xFFFFFFFFu},
      {"10000", 10000, "100000000", 0xFFFFu},
      {"10001", 100, "0", 0},
      {"-1", 100, "-0", 0xFFFFu},
  };
  for (const auto& r : rows) {
    vdl_audio_forget();
    setenv("VDL_MUSIC_VOL", r.gain, 1);
    setenv("VDL_MUSIC_VOICES", r.mask, 1);
    testing::internal::CaptureStderr();
    push(1, 0, 0, 0, 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_k9t4_gain_music, r.gain_read) << r.gain;
    EXPECT_EQ(g_k9t4_music_mask, r.mask_read) << r.mask;
  }
  for (const char* v : {"VDL_MUSIC_VOL", "VDL_MUSIC_VOICES"}) unsetenv(v);
  g_k9t4_gain_music = 100;
  g_k9t4_music_mask = 0xFFFF;
}

TEST_F(AudioOut, NoCaptureWhenTheFileCannotBeCreated) {
  setenv("VDL_WAV", "no-such-folder/capture.wav", 1);
  testing::internal::CaptureStderr();
  push(4, 1, 1, 1, 1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[VDL] cannot create the sound capture no-such-folder/capture.wav"), std::string::npos);
  EXPECT_EQ(vdl_audio_wav_frames(), 0u);
}

TEST_F(AudioOut, CatchUpGeneratesBlocksOfAt256UpToMainTime) {
  k9t4_init(&g_k9t4, nullptr, 0);
  h8b::main_now = 1920ull * 600 + 1919;
  k9t4_catch_up();
  EXPECT_EQ(k9t4_done, 600u);
  EXPECT_EQ(vdl_audio_wav_frames(), 600u);
  k9t4_catch_up();
  EXPECT_EQ(k9t4_done, 600u) << "never ahead of the main CPU";
  h8b::main_now = 0;
}

// The run loop generates whole blocks only; what is left waits for the next
// access of the chip, and the exit report takes it out with the run's end.
TEST_F(AudioOut, TheRunLoopWaitsForAWholeBlockAndTheReportTakesTheRest) {
  k9t4_init(&g_k9t4, nullptr, 0);
  h8b::main_now = 1920ull * 255 + 1919;
  k9t4_catch_up_blocks();
  EXPECT_EQ(k9t4_done, 0u) << "255 due: less than a block waits";
  h8b::main_now = 1920ull * 256;
  k9t4_catch_up_blocks();
  EXPECT_EQ(k9t4_done, 256u);
  h8b::main_now = 1920ull * 300;
  k9t4_catch_up_blocks();
  EXPECT_EQ(k9t4_done, 256u);
  vdl_h8_report();
  EXPECT_EQ(k9t4_done, 300u) << "the run's last samples go out before its report";
  EXPECT_EQ(vdl_audio_wav_frames(), 300u);
  h8b::main_now = 0;
}

TEST_F(AudioOut, DeviceOnTheDummyDriverDropsButTheCaptureKeepsEverything) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  testing::internal::CaptureStderr();
  vdl_audio_open();
  vdl_audio_open();  // once only
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log.find("no audio"), std::string::npos) << log;
  // Two seconds pushed at once: the device's quarter-second cap drops most.
  for (int i = 0; i < 690; ++i) push(256, 1000, -1000, 0, 0);
  EXPECT_EQ(vdl_audio_wav_frames(), 690u * 256u);
}

// What the sound's start prints on a machine without a sound card: ALSA as
// the window library meets it before the handler is in place (the ALSA
// lines, counted), then the output's start ("[VDL] no audio device: ..."
// alone). In a process of its own, whose ALSA has no handler yet.
std::string alsa_without_a_card() {
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  testing::internal::CaptureStderr();
  const bool alsa = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  SDL_AudioSpec want{}, have{};
  want.freq = 88200;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 1024;
  const SDL_AudioDeviceID raw = alsa ? SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0) : 0;
  const std::string why = SDL_GetError();
  if (raw) SDL_CloseAudioDevice(raw);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  const std::string before = testing::internal::GetCapturedStderr();
  if (!alsa) return "no ALSA driver here: " + why;
  if (raw) return "a sound card here";
  testing::internal::CaptureStderr();
  vdl_audio_open();
  const std::string after = testing::internal::GetCapturedStderr();
  size_t lines = 0;
  for (size_t at = before.find("ALSA lib "); at != std::string::npos; at = before.find("ALSA lib ", at + 1)) ++lines;
  return "before: " + std::to_string(lines) + " ALSA lines; after: " + after;
}

// Where the machine has no sound card, ALSA's default handler prints a line
// to the console for each step of its search for a device; the output's
// start keeps them off it and says in one line of its own that there is no
// device. The steps run in a new process of this test program, whose ALSA
// has no handler yet.
TEST_F(AudioOut, WithoutASoundCardTheConsoleGetsOneLineNotAlsas) {
  if (std::getenv("VDL_ALSA_STEPS")) {
    std::printf("<%s>\n", alsa_without_a_card().c_str());
    return;
  }
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string out;
  if (FILE* p = popen(("VDL_ALSA_STEPS=1 " + self +
                       " --gtest_filter=AudioOut.WithoutASoundCardTheConsoleGetsOneLineNotAlsas 2>/dev/null")
                          .c_str(),
                      "r")) {
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
  }
  const size_t from = out.find('<'), to = out.rfind('>');
  ASSERT_TRUE(from != std::string::npos && to != std::string::npos && from < to) << out;
  const std::string said = out.substr(from + 1, to - from - 1);
  if (said.rfind("before: ", 0) != 0) GTEST_SKIP() << said;
  EXPECT_EQ(said.rfind("before: 0 ", 0), std::string::npos) << said;  // the lines the handler keeps away
  const std::string after = said.substr(said.find("after: ") + 7);
  EXPECT_EQ(after.rfind("[VDL] no audio device: ALSA: ", 0), 0u) << said;
  EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 1) << said;
}

u32 fake_queued;
std::vector<u32> queued_blocks;
u32 fake_queued_bytes(u32) { return fake_queued; }
int fake_queue(u32, const void*, u32 bytes) {
  queued_blocks.push_back(bytes);
  return 0;
}

// A quarter of a second (88,200 bytes) may already wait: one byte more and
// the block is dropped.
TEST_F(AudioOut, QueueCapIsAQuarterOfASecond) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  testing::internal::CaptureStderr();
  vdl_audio_open();
  testing::internal::GetCapturedStderr();
  audio_svc.queued_bytes = fake_queued_bytes;
  audio_svc.queue = fake_queue;
  queued_blocks.clear();
  const struct {
    u32 queued;
    bool kept;
  } rows[] = {{0, true}, {88199, true}, {88200, true}, {88201, false}, {1000000, false}};
  for (const auto& r : rows) {
    queued_blocks.clear();
    fake_queued = r.queued;
    push(10, 1, 1, 1, 1);
    EXPECT_EQ(queued_blocks, r.kept ? std::vector<u32>{40} : std::vector<u32>{}) << r.queued;
  }
  EXPECT_EQ(vdl_audio_wav_frames(), 5u * 10u) << "the capture keeps every block";
}

// The voice chat's sample is added to both channels after the game volume,
// before the clamp; the device's block goes back to the voice chat with the
// frames still queued before it (a dropped block does not). With no hooks no
// voice is added.
std::vector<s32> voice_samples;
size_t voice_next;
std::vector<s16> played;
std::vector<int> played_queued;
const sound_hooks voice_hooks = {
    .coin_inject = [] { return 0; },
    .hold_start = [] { return 0; },
    .link_id = [] { return 0; },
    .voice_mix = [] { return int(voice_next < voice_samples.size() ? voice_samples[voice_next++] : 0); },
    .voice_played =
        [](const s16* samples, int count, int queued_frames) {
          played.insert(played.end(), samples, samples + 2 * count);
          played_queued.push_back(queued_frames);
        },
};

TEST_F(AudioOut, VoiceIsMixedIntoBothChannelsAndThePlayedBlockReported) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  testing::internal::CaptureStderr();
  vdl_audio_open();
  testing::internal::GetCapturedStderr();
  audio_svc.queued_bytes = fake_queued_bytes;
  audio_svc.queue = fake_queue;
  vdl_sound_set_hooks(&voice_hooks);
  voice_samples = {500, -700, 5000, -5000};
  voice_next = 0;
  played.clear();
  played_queued.clear();
  vdl_audio_volume(50);
  fake_queued = 4000;
  std::vector<s16> block = {100, -200, 50, 1, 100, -200, 50, 1, 30000, -30000, 30000, 0, -30000, 30000, -30000, 0};
  vdl_audio_push(block.data(), 4);
  // Left (100 + 50) * 50 / 100 = 75, right -199 * 50 / 100 = -99 (toward
  // zero); 60000 * 50 / 100 = 30000 and -30000 * 50 / 100 = -15000.
  const std::vector<s16> want = {575, 401, -625, -799, 32767, -10000, -32768, 10000};
  EXPECT_EQ(played, want);
  EXPECT_EQ(played_queued, std::vector<int>{1000});
  fake_queued = 88201;  // over the cap: dropped, not reported
  vdl_audio_push(block.data(), 1);
  EXPECT_EQ(played_queued, std::vector<int>{1000});
  vdl_sound_set_hooks(nullptr);
  played.clear();
  fake_queued = 0;
  vdl_audio_push(block.data(), 2);
  EXPECT_EQ(played, std::vector<s16>{}) << "no voice chat: nothing reported";
  const std::string w = capture();
  ASSERT_EQ(w.size(), 44u + 4 * 7);
  EXPECT_EQ(le16s(w, 44 + 4 * 5), 75) << "no voice added without hooks";
  EXPECT_EQ(le16s(w, 46 + 4 * 5), -99);
  vdl_audio_volume(100);
}

}  // namespace

namespace {

// What stands at the capture's name before it starts: a second name of the
// user's file (a hard link) is given a capture of its own and the user's
// file keeps its text; a link is left as it is and nothing is written
// through it.
TEST_F(AudioOut, ACaptureNeverWritesIntoAnotherFile) {
  spit("notes.txt", "the player's notes");
  const struct {
    const char* name;
    void (*place)();
    bool captured;
  } cases[] = {
      {"hard link", [] { ASSERT_EQ(link("notes.txt", "capture.wav"), 0); }, true},
      {"link", [] { std::filesystem::create_symlink("notes.txt", "capture.wav"); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vdl_audio_forget();
    c.place();
    testing::internal::CaptureStderr();
    push(100, 5, 6, 0, 0);
    const std::string log = testing::internal::GetCapturedStderr();
    wav_close();
    EXPECT_EQ(slurp("notes.txt"), "the player's notes");
    if (c.captured) {
      const std::string w = slurp("capture.wav");
      ASSERT_EQ(w.size(), 44u + 4u * 100);
      EXPECT_EQ(le16s(w, 44), 5);
      EXPECT_EQ(log, "");
    } else {
      EXPECT_TRUE(std::filesystem::is_symlink("capture.wav"));
      EXPECT_NE(log.find("[VDL] cannot create the sound capture capture.wav in the folder "), std::string::npos);
      EXPECT_NE(log.find(": it is a link (to notes.txt), and links are not followed\n"), std::string::npos) << log;
    }
    std::filesystem::remove("capture.wav");
    EXPECT_EQ(folder_names("."), "notes.txt");
  }
}

// The capture's folder removed while the capture grows: the capture is
// lost with its temporary file, and the console names no file that is gone.
TEST_F(AudioOut, ACaptureWhoseFolderWentIsToldAsLost) {
  std::filesystem::create_directory("sub");
  setenv("VDL_WAV", "sub/capture.wav", 1);
  vdl_audio_forget();
  push(100, 5, 6, 0, 0);
  std::filesystem::remove_all("sub");
  testing::internal::CaptureStdout();
  wav_close();
  const std::string console = testing::internal::GetCapturedStdout();
  const std::string temp = "sub/capture.wav." + std::to_string(getpid()) + "-";
  EXPECT_NE(console.find("[VDL] the sound capture cannot take the place of sub/capture.wav in the folder "),
            std::string::npos)
      << console;
  EXPECT_NE(console.find("(No such file or directory): it is lost: its temporary file " + temp), std::string::npos)
      << console;
  EXPECT_NE(console.find(".tmp was removed during the run, with the folder sub\n"), std::string::npos) << console;
  EXPECT_EQ(console.find("stays in"), std::string::npos) << console;
}

// A disk that fills up while the capture grows: the capture is dropped with
// a line on the console, and the file that stood at its name stays whole.
TEST_F(AudioOut, ACaptureOnAFullDiskLeavesTheFileAtItsNameWhole) {
  std::filesystem::create_directory("disk");
  const std::string top = std::filesystem::current_path().string();
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (!small_fs_mount(top + "/disk", 256 * 1024)) {
          std::fprintf(stderr, "no mount here\n");
          std::exit(0);
        }
        spit("disk/capture.wav", "an older capture");
        setenv("VDL_WAV", "disk/capture.wav", 1);
        vdl_audio_forget();
        testing::internal::CaptureStdout();
        for (int i = 0; i < 1000; ++i) push(256, 1, 1, 0, 0);
        wav_close();
        const std::string console = testing::internal::GetCapturedStdout();
        const bool kept = slurp("disk/capture.wav") == "an older capture" && folder_names("disk") == "capture.wav";
        std::fprintf(stderr, "%skept %d\n", console.c_str(), kept ? 1 : 0);
        small_fs_unmount(top + "/disk");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "no mount here|\\(No space left on device\\): the capture ends here and is dropped, and disk/capture.wav is "
      "left as it was\nkept 1");
  GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
