// The sound a player hears, on a whole run: the output recording ("VDL_WAV")
// of power-on and the attract cycle with a coin, checked after the known
// key-ons of the set's music and effect against what the sound data asks
// for, and for silence where no voice sounds.
//
// What the set's data asks for (tools/demo_set/sound_cpu_rom.cpp): one
// instrument, a 256-sample cycle of a sine of amplitude 100 (of 127),
// looping; the music on voice 0 (notes 48, 52, 55, 60, a rest, round
// again, 16 x 120 clock units a step), the effect on voice 1 (notes 60 and
// 67 of 8 x 107 units each, then off). The pitch of note n is the phase
// step of the driver's frequency table (read from the set's sound ROM): the
// chip advances one sample per 0x10000 of phase at 88,200 samples a second,
// so the tone is step x 88,200 / 65,536 / 256 Hz. The level: attenuation 0
// (no volume field, no envelope) plus the pan law's attenuations for the
// centre position (the law on the ROM's pan table: front left, front
// right, rear left, rear right = T[31] + T[32], 2 T[32], T[31], T[32] + T[31]
// with T the pan table), each turned into a chip volume by the level table.
// Each output of the chip is sample x 256 x volume / 256 / 8 (the chip's
// three buses summed and divided by 8), and the recording's left channel is
// front left + rear left, its right front right + rear right, at the full
// game volume.
//
// Tolerances: the pitch within 1 % (a semitone is 6 %), measured from the
// rising zero crossings over the window; the level (RMS over a window of
// whole frames) within 4 %: a window holds no whole number of cycles, the
// chip interpolates between the 8-bit samples and a voice's volume ramps
// up over its first samples. Silence is exact: no sample other than 0.
#include <cmath>

#include "core/descriptor.h"
#include "core/testing/whole_run.h"
#include "sound/sound_driver/sound_driver.h"

namespace {

using namespace whole_test;

constexpr double kRate = 88200.0;
constexpr double kFrameRate = 59.906;  // frames a second
constexpr double kSamplesPerFrame = kRate / kFrameRate;
constexpr double kAmplitude = 100.0 * 256.0;  // the sine's peak as the chip's sample

struct key_on {
  u32 frame, voice, freq;
};

// "[KEYON] f%u v%02d ... freq %04X" lines of the run's log.
std::vector<key_on> key_ons(const std::string& log) {
  std::vector<key_on> out;
  for (size_t at = log.find("[KEYON] f"); at != std::string::npos; at = log.find("[KEYON] f", at + 1)) {
    key_on k{};
    const size_t f = log.find(" freq ", at);
    if (std::sscanf(log.c_str() + at, "[KEYON] f%u v%u", &k.frame, &k.voice) == 2 && f != std::string::npos &&
        std::sscanf(log.c_str() + f, " freq %x", &k.freq) == 1)
      out.push_back(k);
  }
  return out;
}

// The set's sound ROM as the sound CPU reads it (the file holds each 16-bit
// word's bytes swapped).
struct sound_rom {
  std::string bytes;
  u8 at(u32 a) const { return u8(bytes[a ^ 1]); }
  u16 be16(u32 a) const { return u16(at(a) << 8 | at(a + 1)); }
  u32 step(u32 note) const { return be16(sd_rom::FREQUENCIES + 2 * note); }
  double hz(u32 note) const { return step(note) * kRate / 65536.0 / 256.0; }
  u32 level(u32 attenuation) const { return attenuation > 0xFF ? 0 : at(sd_rom::LEVELS + attenuation); }
  u32 pan(u32 i) const { return at(sd_rom::PAN_TABLE + i); }
};

struct recording {
  std::vector<s16> s;  // left, right, left, right, ...
  size_t frames() const { return s.size() / 2; }
  // Samples [first, end) of frame range [a, b) of the emulated frames.
  size_t first(double frame) const { return std::min(frames(), size_t(frame * kSamplesPerFrame)); }
  double rms(u32 a, u32 b, int ch) const {
    double sum = 0;
    const size_t i0 = first(a), i1 = first(b);
    for (size_t i = i0; i < i1; ++i) sum += double(s[2 * i + ch]) * s[2 * i + ch];
    return i1 > i0 ? std::sqrt(sum / double(i1 - i0)) : 0;
  }
  // Frequency from the rising zero crossings of the left channel.
  double pitch(u32 a, u32 b) const {
    double t0 = -1, t1 = -1;
    long n = 0;
    for (size_t i = first(a) + 1; i < first(b); ++i) {
      const double x0 = s[2 * (i - 1)], x1 = s[2 * i];
      if (x0 < 0 && x1 >= 0) {
        const double t = double(i - 1) + (-x0) / (x1 - x0);
        if (t0 < 0) t0 = t;
        t1 = t;
        ++n;
      }
    }
    return n > 1 ? double(n - 1) * kRate / (t1 - t0) : 0;
  }
  long nonzero(u32 a, u32 b) const {
    long n = 0;
    for (size_t i = first(a); i < first(b); ++i) n += s[2 * i] != 0 || s[2 * i + 1] != 0;
    return n;
  }
};

recording read_wav(const std::string& path) {
  const std::string d = slurp(path);
  recording r;
  if (d.size() < 44 || d.compare(0, 4, "RIFF") != 0) return r;
  const size_t n = (d.size() - 44) / 2;
  r.s.resize(n);
  for (size_t i = 0; i < n; ++i) r.s[i] = s16(u16(u8(d[44 + 2 * i]) | u8(d[45 + 2 * i]) << 8));
  return r;
}

TEST(WholeSound, KeyOnsOfTheMusicAndTheEffectSoundAtTheirPitchAndLevelAndSilenceBetween) {
  const whole_run r = run_whole("sound", 700, "K9T4_KEYLOG=1 VDL_WAV=sound.wav VDL_PRESS=1@600+6");
  expect_clean(r);
  sound_rom rom;
  rom.bytes = slurp(r.dir + "/extracted/" + vdl_game.chips[2].name);
  ASSERT_GT(rom.bytes.size(), size_t(sd_rom::FREQUENCIES + 256));
  const recording wav = read_wav(r.dir + "/sound.wav");
  ASSERT_GT(wav.frames(), size_t(650 * kSamplesPerFrame)) << "the recording is short";

  // The centre's chip volumes, from the pan table and the level table.
  const u32 t31 = rom.pan(31), t32 = rom.pan(32);
  const double fl = rom.level(t31 + t32), fr = rom.level(2 * t32), rl = rom.level(t31), rr = rom.level(t32 + t31);
  ASSERT_NE(fl + rl, fr + rr) << "the set's centre is not lopsided: a pan ignored would not show";
  const double left = kAmplitude * (fl + rl) / 256.0 / 8.0 / std::sqrt(2.0);
  const double right = kAmplitude * (fr + rr) / 256.0 / 8.0 / std::sqrt(2.0);

  // The key-ons the log shows, each checked against the note it stands
  // for: the music's stretch before the sound CPU's last restart (three
  // notes from frame 160) and the attract's effect (two notes from frame
  // 500). When both start moves with the power-on's length, which grows
  // with every page of the program image that the boot copies and with the
  // charges of the power-on's checks, so each first note is looked for in a
  // stretch of frames and the notes after it one note length apart. `len`
  // is the note's length in frames; `after`, when not 0, puts the note's
  // key-on exactly that many frames after the previous one's.
  struct known {
    u32 from, to, voice, note, len, after;
  };
  const known notes[] = {
      {160, 190, 0, 48, 15, 0}, {0, 0, 0, 52, 15, 15}, {0, 0, 0, 55, 15, 15},
      {500, 540, 1, 60, 6, 0},  {0, 0, 1, 67, 6, 6},
  };
  const std::vector<key_on> ons = key_ons(r.log);
  u32 effect_end = 0, music_last = 0, previous = 0;
  for (const known& k : notes) {
    const u32 from = k.after ? previous + k.after : k.from, to = k.after ? from : k.to;
    SCOPED_TRACE(testing::Message() << "note " << k.note << " of voice " << k.voice << " from frame " << from);
    const key_on* on = nullptr;
    for (const key_on& o : ons)
      if (!on && o.voice == k.voice && o.frame >= from && o.frame <= to) on = &o;
    ASSERT_NE(on, nullptr) << "no key-on";
    previous = on->frame;
    if (k.voice == 1) effect_end = on->frame + k.len + 2;  // the note's length and its release
    if (k.voice == 0) music_last = on->frame;
    EXPECT_EQ(on->freq, rom.step(k.note));
    // Measured over the note's frames after the first one (the volumes
    // ramp and the key-on lands within a frame) and before its last.
    const u32 a = on->frame + 1, b = on->frame + k.len - 1;
    const double hz = wav.pitch(a, b);
    EXPECT_NEAR(hz, rom.hz(k.note), rom.hz(k.note) * 0.01);
    EXPECT_NEAR(wav.rms(a, b, 0), left, left * 0.04);
    EXPECT_NEAR(wav.rms(a, b, 1), right, right * 0.04);
  }
  // No voice sounds between the music's last note of power-on, which the
  // sound CPU's last restart (its next key-on of voice 0) cuts off, and the
  // effect, nor between the effect's end and the coin.
  u32 restart = 0;
  for (const key_on& o : ons)
    if (!restart && o.voice == 0 && o.frame > music_last) restart = o.frame;
  ASSERT_NE(restart, 0u) << "no restart after the music";
  EXPECT_LT(restart, 500u);
  EXPECT_EQ(wav.nonzero(restart + 1, 500), 0);
  EXPECT_EQ(wav.nonzero(effect_end, 605), 0);
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

}  // namespace
