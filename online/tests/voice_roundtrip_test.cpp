// A voice round trip through files: a synthetic vowel with a syllable rhythm
// is read from the WAV test input, cleaned, gated and encoded, its voice
// blocks cross a channel that loses a tenth of them, and the partner side
// (the same module, which reads its own blocks back) decodes them with
// forward error correction and concealment into the WAV test output. The
// output must keep the input's loudness envelope and its vowel's formants.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/testing/temp_dir.h"
#include "online/online_clock.h"
#include "online/link.h"
#include "online/voice_chat.h"

namespace {

constexpr int kRate = 48000;

void put16(std::string* s, u32 v) {
  s->push_back(char(v & 0xFF));
  s->push_back(char((v >> 8) & 0xFF));
}
void put32(std::string* s, u32 v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

std::string wav(const std::vector<s16>& pcm) {
  std::string s = "RIFF";
  put32(&s, u32(36 + 2 * pcm.size()));
  s += "WAVEfmt ";
  put32(&s, 16);
  put16(&s, 1);
  put16(&s, 1);
  put32(&s, kRate);
  put32(&s, 2 * kRate);
  put16(&s, 2);
  put16(&s, 16);
  s += "data";
  put32(&s, u32(2 * pcm.size()));
  for (s16 v : pcm) put16(&s, u16(v));
  return s;
}

u32 le32(const std::string& s, size_t at) {
  return u32(u8(s[at])) | u32(u8(s[at + 1])) << 8 | u32(u8(s[at + 2])) << 16 | u32(u8(s[at + 3])) << 24;
}

// An "ah" on a 140 Hz voice: harmonics weighted by three formant peaks,
// syllables of 200 ms loud and 150 ms softer, 4 s long.
std::vector<s16> vowel() {
  const double f0 = 140.0, formant[3] = {700, 1220, 2600}, width[3] = {130, 150, 250}, gain[3] = {1.0, 0.6, 0.25};
  std::vector<double> amp;
  for (int h = 1; h * f0 < 4000; ++h) {
    double a = 0;
    for (int k = 0; k < 3; ++k) a += gain[k] / (1.0 + std::pow((h * f0 - formant[k]) / width[k], 2));
    amp.push_back(a);
  }
  std::vector<double> x(size_t(4 * kRate));
  double peak = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    double v = 0;
    for (size_t h = 0; h < amp.size(); ++h) v += amp[h] * std::sin(2 * M_PI * f0 * double(h + 1) * double(i) / kRate);
    x[i] = v;
    peak = std::fmax(peak, std::fabs(v));
  }
  std::vector<s16> out(x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = std::fmod(double(i) / kRate, 0.35);
    const double rise = t < 0.2 ? std::fmin(1.0, std::fmin(t, 0.2 - t) / 0.01) : 0.0;  // 10 ms edges
    out[i] = s16(std::lround(14000.0 * (0.4 + 0.6 * rise) * x[i] / peak));
  }
  return out;
}

// RMS of each 40 ms piece: the loudness rhythm of syllables.
constexpr size_t kPiece = 1920;
std::vector<double> envelope(const std::vector<s16>& s) {
  std::vector<double> e;
  for (size_t i = 0; i + kPiece <= s.size(); i += kPiece) {
    double sum = 0;
    for (size_t j = i; j < i + kPiece; ++j) sum += double(s[j]) * s[j];
    e.push_back(std::sqrt(sum / double(kPiece)));
  }
  return e;
}

// Correlation of a[i] with b[i + lag] over the stretch where both exist.
double correlation(const std::vector<double>& a, const std::vector<double>& b, int lag) {
  std::vector<std::pair<double, double>> p;
  for (size_t i = 0; i < a.size(); ++i) {
    const long j = long(i) + lag;
    if (j >= 0 && size_t(j) < b.size()) p.push_back({a[i], b[size_t(j)]});
  }
  double ma = 0, mb = 0;
  for (auto [x, y] : p) {
    ma += x;
    mb += y;
  }
  ma /= double(p.size());
  mb /= double(p.size());
  double sab = 0, saa = 0, sbb = 0;
  for (auto [x, y] : p) {
    sab += (x - ma) * (y - mb);
    saa += (x - ma) * (x - ma);
    sbb += (y - mb) * (y - mb);
  }
  return sab / std::sqrt(saa * sbb);
}

// Power of one frequency over a stretch (Goertzel).
double power_at(const std::vector<s16>& s, size_t from, size_t n, double hz) {
  const double w = 2 * M_PI * hz / kRate, c = 2 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (size_t i = from; i < from + n; ++i) {
    const double v = s[i] + c * s1 - s2;
    s2 = s1;
    s1 = v;
  }
  return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// One machine's frames: tick (test input -> capture -> gate -> encoder, and
// the decoder), its voice block over the lossy channel back into the same
// module, and the sound output pulling a frame's worth of samples.
void run_round_trip() {
  static u32 ms = 5000;
  static s64 t48 = 1000000;
  online_clock_override(&ms, &t48);
  vdl_voice_init();
  vdl_voice_set_active(true);
  std::mt19937 rng(99);
  double clock = ms;
  int lost = 0, blocks = 0;
  for (int frame = 0; frame < 4 * 60 + 90; ++frame) {
    vdl_voice_tick();
    u8 block[1012];
    const int n = vdl_voice_pack(block, 1012);
    if (n > 8) {
      ++blocks;
      if (rng() % 10 == 0)
        ++lost;
      else
        vdl_voice_unpack(block, n);
    }
    for (int i = 0; i < 1472; ++i) vdl_voice_mix();
    clock += 1000.0 / 59.906;
    ms = u32(clock);
    t48 += 801;
  }
  voice_status st;
  vdl_voice_get_status(&st);
  std::fprintf(stderr, "blocks %d lost %d sent %u received %u concealed %u\n", blocks, lost, st.sent, st.received,
               st.concealed);
  std::exit(0);  // the test output is finished at exit
}

class VoiceRoundTrip : public TempDirTest {};

TEST_F(VoiceRoundTrip, SyllablesSurviveALossyChannel) {
  const std::vector<s16> in = vowel();
  spit("in.wav", wav(in));
  setenv("VDL_VOICE_IN", "in.wav", 1);
  setenv("VDL_VOICE_OUT", "out.wav", 1);
  setenv("VDL_VOICE_DSP", "1", 1);  // echo cancellation on, no suppressor
  EXPECT_EXIT(run_round_trip(), ::testing::ExitedWithCode(0), "blocks [0-9]+ lost [1-9][0-9]* .* concealed [1-9]");
  unsetenv("VDL_VOICE_IN");
  unsetenv("VDL_VOICE_OUT");
  unsetenv("VDL_VOICE_DSP");

  const std::string out_file = slurp("out.wav");
  ASSERT_GT(out_file.size(), 44u);
  EXPECT_EQ(out_file.substr(0, 4), "RIFF");
  EXPECT_EQ(le32(out_file, 4), out_file.size() - 8);
  EXPECT_EQ(le32(out_file, 40), out_file.size() - 44);
  EXPECT_EQ(le32(out_file, 24), 48000u);
  std::vector<s16> out((out_file.size() - 44) / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = s16(u8(out_file[44 + 2 * i]) | (u8(out_file[45 + 2 * i]) << 8));
  // The partner's playback starts at the first chunk that arrives, and every
  // later chunk comes back, concealed ones included.
  ASSERT_GE(out.size() + 10 * 960, in.size());

  const auto ein = envelope(in), eout = envelope(out);
  double best = -1;
  int best_lag = 0;
  for (int lag = -5; lag <= 5; ++lag) {
    const double c = correlation(ein, eout, lag);
    if (c > best) {
      best = c;
      best_lag = lag;
    }
  }
  std::printf("envelope correlation %.3f at a lag of %d x 40 ms\n", best, best_lag);
  EXPECT_GT(best, 0.8);

  // Loudness kept within 3 dB, and the vowel's formant peaks in their order,
  // over 3 s that both have.
  const size_t n = 3 * kRate, from_in = best_lag < 0 ? size_t(-best_lag) * kPiece : 0;
  const size_t from_out = best_lag > 0 ? size_t(best_lag) * kPiece : 0;
  ASSERT_LE(from_in + n, in.size());
  ASSERT_LE(from_out + n, out.size());
  double pin = 0, pout = 0;
  for (size_t i = 0; i < n; ++i) {
    pin += double(in[from_in + i]) * in[from_in + i];
    pout += double(out[from_out + i]) * out[from_out + i];
  }
  EXPECT_NEAR(10 * std::log10(pout / pin), 0.0, 3.0);
  const double f[3] = {700, 1260, 2660};
  double hin[3], hout[3];
  for (int k = 0; k < 3; ++k) {
    hin[k] = power_at(in, from_in, n, f[k]);
    hout[k] = power_at(out, from_out, n, f[k]);
  }
  for (int k = 1; k < 3; ++k) {
    EXPECT_NEAR(10 * std::log10(hout[k] / hout[0]), 10 * std::log10(hin[k] / hin[0]), 6.0) << f[k];
  }
}

}  // namespace
