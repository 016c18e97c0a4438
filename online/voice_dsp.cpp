// The voice DSP front end: echo reference ring on a 48 kHz timeline, the two
// clock trackers, and per-frame echo cancellation and noise suppression.
// The microphone path runs in the audio capture callback: it allocates
// nothing and holds the reference lock only for the ring look-up.
#include <cmath>
#include <cstdlib>

#include <speex/speex_echo.h>
#ifdef VDL_HAVE_RNNOISE
// Some releases of the header declare their functions without C linkage.
extern "C" {
#include <rnnoise.h>
}
#endif

#include "online/voice_dsp.h"

namespace {

struct clock_track {
  s64 position;  // time expected for the next sample
  double drift;
  bool valid;
};

constexpr double kStep = 88200.0 / 48000.0;  // 1.8375 output frames per reference sample

SpeexEchoState* echo;
#ifdef VDL_HAVE_RNNOISE
DenoiseState* noise;
#endif
bool use_echo = true, use_noise = true;
void (*lock_fn)();
void (*unlock_fn)();

s16 ref[VDSP_RING];
s64 tag[VDSP_RING];
clock_track out_track, mic_track;
double phase;
int last_mono;

s16 pend[VDSP_FRAME];
int pend_n;
s64 pend_at;

float test_gain;
int test_delay;

void lock() {
  if (lock_fn) lock_fn();
}
void unlock() {
  if (unlock_fn) unlock_fn();
}

bool have_noise() {
#ifdef VDL_HAVE_RNNOISE
  return noise != nullptr;
#else
  return false;
#endif
}

s16 ref_at(s64 t) {
  const int i = int(t & (VDSP_RING - 1));
  return tag[i] == t ? ref[i] : 0;
}

int mono(const s16* s, int j) { return (int(s[2 * j]) + int(s[2 * j + 1])) / 2; }

void process_frame(vdsp_sink sink) {
  static s16 reference[VDSP_FRAME];
  static s16 out[VDSP_FRAME];
  lock();
  for (int k = 0; k < VDSP_FRAME; ++k) reference[k] = ref_at(pend_at + k);
  if (test_gain > 0) {
    for (int k = 0; k < VDSP_FRAME; ++k) {
      const double v = double(pend[k]) + std::lround(double(ref_at(pend_at - test_delay + k)) * double(test_gain));
      pend[k] = s16(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
    }
  }
  unlock();
  if (echo && use_echo)
    speex_echo_cancellation(echo, pend, reference, out);
  else
    for (int k = 0; k < VDSP_FRAME; ++k) out[k] = pend[k];
  float p = 1.0f;
#ifdef VDL_HAVE_RNNOISE
  if (noise && use_noise) {
    static float fin[VDSP_FRAME], fout[VDSP_FRAME];
    for (int k = 0; k < VDSP_FRAME; ++k) fin[k] = float(out[k]);
    p = rnnoise_process_frame(noise, fout, fin);
    for (int k = 0; k < VDSP_FRAME; ++k) {
      const float v = fout[k];
      out[k] = v > 32767.0f ? 32767 : v < -32768.0f ? -32768 : s16(std::lround(v));
    }
  }
#endif
  if (sink) sink(out, VDSP_FRAME, p);
}

}  // namespace

void vdsp_init() {
  if (echo) return;
  echo = speex_echo_state_init(VDSP_FRAME, VDSP_FILTER);
  int rate = VDSP_RATE;
  if (echo) speex_echo_ctl(echo, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
#ifdef VDL_HAVE_RNNOISE
  noise = rnnoise_create(nullptr);
#endif
}

void vdsp_reset() {
  if (echo) speex_echo_state_reset(echo);
#ifdef VDL_HAVE_RNNOISE
  if (noise) rnnoise_init(noise, nullptr);
#endif
  lock();
  out_track.valid = false;
  unlock();
  // The reference timeline starts over: so does the read position in the
  // output blocks (touched only by the main thread, which calls this).
  phase = 0;
  last_mono = 0;
  mic_track.valid = false;
  pend_n = 0;
}

void vdsp_set_options(bool e, bool n) {
  use_echo = e;
  use_noise = n;
}

void vdsp_set_lock(void (*l)(), void (*u)()) {
  lock_fn = l;
  unlock_fn = u;
}

int vdsp_test_echo(float gain, int delay_ms) {
  test_gain = gain;
  test_delay = delay_ms * 48000 / 1000;
  return test_delay;
}

bool vdsp_has_suppressor() { return have_noise(); }

void vdsp_played(const s16* s, int n, s64 t, bool gap) {
  if (n < 1) return;
  int e = 0;
  for (double x = phase; x < n; x += kStep) ++e;
  lock();
  const s64 d = t - out_track.position;
  if (!out_track.valid || std::llabs(d) >= 1201) {
    out_track.drift = 0;
    out_track.valid = true;
  } else if (gap && t > out_track.position + 24) {
    out_track.drift = 0;  // the output ran dry and restarts late
  } else {
    out_track.drift = out_track.drift * 0.99 + double(d) * 0.01;
    if (std::fabs(out_track.drift) > 288) {
      const s64 step = s64(out_track.drift * 0.125);
      out_track.position += step;
      out_track.drift -= double(step);
    }
    t = out_track.position;
  }
  out_track.position = t + e;
  double x = phase;
  for (int k = 0; k < e; ++k, x += kStep) {
    const int i = int(x);
    const double f = x - i;
    const int cur = mono(s, i);
    const int prev = i == 0 ? last_mono : mono(s, i - 1);
    const int value = int(double(prev) + double(cur - prev) * f);
    const int idx = int((t + k) & (VDSP_RING - 1));
    ref[idx] = s16(value);
    tag[idx] = t + k;
  }
  unlock();
  phase = phase + e * kStep - n;
  last_mono = mono(s, n - 1);
}

void vdsp_capture(const s16* samples, int n, s64 now, vdsp_sink sink) {
  if (n < 1) return;
  s64 t = now - n;
  const s64 d = t - mic_track.position;
  if (!mic_track.valid || std::llabs(d) >= 1201) {
    mic_track.drift = 0;
    mic_track.valid = true;
  } else {
    mic_track.drift = mic_track.drift * 0.95 + double(d) * 0.05;
    if (std::fabs(mic_track.drift) > 96) {
      const s64 step = s64(mic_track.drift * 0.125);
      mic_track.position += step;
      mic_track.drift -= double(step);
    }
    t = mic_track.position;
  }
  mic_track.position = t + n;
  for (int j = 0; j < n; ++j) {
    if (pend_n == 0) pend_at = t + j;
    pend[pend_n++] = samples[j];
    if (pend_n == VDSP_FRAME) {
      process_frame(sink);
      pend_n = 0;
    }
  }
}
