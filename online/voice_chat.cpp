// Voice chat between the two linked players. The capture callback (SDL's
// audio thread) cleans the microphone and fills the capture ring under
// `cap_lock`; everything else runs on the main thread: once per emulated
// frame the tick encodes every complete 20 ms chunk behind the voice gate
// and decodes the partner's chunks from the jitter buffer into the playback
// ring, which the game's sound output drains at 88,200 Hz.
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <opus/opus.h>

#include "core/env.h"
#include "core/file_kind.h"
#include "core/file_replace.h"
#include "core/log.h"
#include "online/link.h"
#include "online/online_clock.h"
#include "online/voice_chat.h"
#include "online/voice_dsp.h"

namespace {

// The partner's voice counts as heard lately for VOICE_HEARD_MS after its
// last chunk, as talking for VOICE_TALKING_MS.
enum : u32 { VOICE_HEARD_MS = 3000, VOICE_TALKING_MS = 300 };

enum : int {
  // Both sample rings hold one second at 48 kHz. Equal read and write positions mean empty, so a
  // ring carries at most 47,999 samples.
  CAP_RING = 48000,
  PLAY_RING = 48000,
  OUTQ = 12,
  // Must stay a power of two: a chunk lives at `seq & (SLOTS - 1)`, and this mapping then runs on
  // evenly when the 16-bit number wraps from 65,535 to 0.
  SLOTS = 64,
  BLOCK_CHUNKS = 4,
};

// One encoded chunk waiting to be sent. `seq` counts every 20 ms stretch that went through the
// encoder, including those the gate held back, so numbers may jump within the queue.
struct voice_chunk {
  u16 seq;
  u8 len;
  u8 data[VOICE_CHUNK_BYTES];
};

// One jitter buffer entry. `seq` is kept beside the data because chunks 64 numbers apart share a
// slot.
struct voice_slot {
  u8 full;
  u16 seq;
  u8 len;
  u8 data[VOICE_CHUNK_BYTES];
};

// Settings.
bool enabled = true, muted, ptt, talk_key;
int volume = 100;

// Codec and devices.
OpusEncoder* enc;
OpusDecoder* dec;
SDL_mutex* cap_lock;
SDL_mutex* ref_lock;
SDL_AudioDeviceID cap_dev;
bool capturing, mic_denied, dsp_on = true, inited, active;
u32 active_ms;

// Capture side.
s16 cap[CAP_RING];
u8 cap_speech[CAP_RING];
int cap_w, cap_r;
// Counts down in chunks; the gate is open while it is above zero.
int gate_hold;
int level;
u16 tx_seq;
voice_chunk outq[OUTQ];
int out_w, out_r;
u32 first_queued_ms;
// Added to wherever capture runs, which is the audio thread for a real microphone, and read and
// zeroed on the main thread, hence atomic.
std::atomic<u64> dsp_ticks, dsp_samples;
u32 dsp_logged_ms;

// Receive side.
voice_slot slot[SLOTS];
bool playing;
u16 next_seq;
s16 play[PLAY_RING];
int play_w, play_r;
// Position between `play[play_r]` and the sample after it, in 65,536ths.
u32 play_frac;
u32 last_rx_ms, partner_voice_ms;
bool rx_seen, voice_seen;
int partner_level;
u32 n_sent, n_received, n_lost;

// Test files.
std::FILE* test_in;
double test_in_acc;
file_stream test_out_stream;
std::FILE* test_out;  // the output's temporary file (test_out_stream.f), in its file's place at exit
u32 test_out_samples;
bool test_close_registered;

// OUTQ is added before the modulo so that a wrapped queue doesn't give a negative count: out_w = 1
// and out_r = 10 give 3.
int out_count() { return (out_w - out_r + OUTQ) % OUTQ; }
int play_count() { return (play_w - play_r + PLAY_RING) % PLAY_RING; }
// Unsigned subtraction stays right when the millisecond clock wraps: from 0xFFFFFFF0 to 0x10 is 32
// ms.
u32 since(u32 then) { return online_ms() - then; }
bool partner_recent() { return rx_seen && since(last_rx_ms) < VOICE_TALKING_MS; }

void ref_lock_fn() { SDL_LockMutex(ref_lock); }
void ref_unlock_fn() { SDL_UnlockMutex(ref_lock); }

// Appends to the capture ring; the caller holds `cap_lock`.
void cap_append(const s16* s, int n, u8 speech) {
  for (int i = 0; i < n; ++i) {
    cap[cap_w] = s[i];
    cap_speech[cap_w] = speech;
    cap_w = (cap_w + 1) % CAP_RING;
    // The ring is full: the oldest sample goes, since equal positions would read as empty and lose
    // the whole second.
    if (cap_w == cap_r) cap_r = (cap_r + 1) % CAP_RING;
  }
}

// Receives the cleaned samples from `vdsp_capture` with their speech probability, stored per
// sample as 0 to 255. The gate asks for 128, so 0.5 (stored as 127) does not pass.
void cap_push(const s16* s, int n, float p) {
  const u8 speech = p < 0 ? 0 : p > 1 ? 255 : u8(p * 255);
  SDL_LockMutex(cap_lock);
  cap_append(s, n, speech);
  SDL_UnlockMutex(cap_lock);
}

void cap_callback(void*, Uint8* stream, int len) { vdl_voice_capture(reinterpret_cast<const s16*>(stream), len / 2); }

// Needs no lock, as the decoder that fills this ring and the mixer that drains it share the main
// thread. When full, it drops the oldest sample.
void play_append(const s16* s, int n) {
  for (int i = 0; i < n; ++i) {
    play[play_w] = s[i];
    play_w = (play_w + 1) % PLAY_RING;
    if (play_w == play_r) play_r = (play_r + 1) % PLAY_RING;
  }
}

void put_le16(u8* p, u32 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}
void put_le32(u8* p, u32 v) {
  put_le16(p, v);
  put_le16(p + 2, v >> 16);
}
u16 get_le16(const u8* p) { return u16(p[0] | (p[1] << 8)); }

// Rewrites the 44 header bytes with the sizes so far, then returns to the old write position.
// Without that return the next samples would overwrite the start of the file.
void wav_out_header() {
  if (!test_out) return;
  u8 h[44];
  std::memcpy(h, "RIFF", 4);
  put_le32(h + 4, 36 + 2 * test_out_samples);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put_le32(h + 16, 16);
  put_le16(h + 20, 1);
  put_le16(h + 22, 1);
  put_le32(h + 24, 48000);
  put_le32(h + 28, 96000);
  put_le16(h + 32, 2);
  put_le16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put_le32(h + 40, 2 * test_out_samples);
  const long at = std::ftell(test_out);
  std::fseek(test_out, 0, SEEK_SET);
  std::fwrite(h, 1, 44, test_out);
  std::fseek(test_out, at, SEEK_SET);
  std::fflush(test_out);
}

// Runs at exit. The header must be written before the stream is finished, because the sizes are
// only final now.
void test_close() {
  if (!test_out) return;
  wav_out_header();
  test_out = nullptr;
  file_replace_outcome out;
  const int r = vdl_stream_finish(&test_out_stream, 0, &out);
  if (r != REPLACE_OK) {
    char why[sizeof out.why + 8];
    vdl_replace_failure(r, &out, why, sizeof why);
    vdl_log("[VOICE] cannot write the voice output %s (%s)\n", test_out_stream.path, why);
  }
}

// `n` may not exceed VOICE_CHUNK, the size of `buf`; the decoder is given the same limit.
void test_out_write(const s16* s, int n) {
  u8 buf[2 * VOICE_CHUNK];
  for (int i = 0; i < n; ++i) put_le16(buf + 2 * i, u16(s[i]));
  std::fwrite(buf, 2, size_t(n), test_out);
  const u32 before = test_out_samples;
  test_out_samples += u32(n);
  // Refreshes the header each time the total crosses a multiple of 96,000 samples (2 s), for
  // example from 95,040 to 96,000.
  if (before / 96000 != test_out_samples / 96000) wav_out_header();
}

void clear_session_queues() {
  out_w = out_r = 0;
  playing = false;
  play_w = play_r = 0;
}

// On failure the session goes on without a microphone, so the partner can still be heard. The next
// activation tries again, because `cap_dev` is still 0.
void open_microphone() {
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    vdl_log("[VOICE] no microphone: %s\n", SDL_GetError());
    mic_denied = true;
    return;
  }
  SDL_AudioSpec want, have;
  SDL_zero(want);
  want.freq = 48000;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 480;
  want.callback = cap_callback;
  // The last argument, 0, allows no deviation from `want`: SDL converts if the device differs, so
  // the callback gets 16-bit mono at 48 kHz.
  cap_dev = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (!cap_dev) {
    vdl_log("[VOICE] no microphone: %s\n", SDL_GetError());
    mic_denied = true;
    return;
  }
  // SDL opens devices paused; the callback starts to run from here.
  SDL_PauseAudioDevice(cap_dev, 0);
  capturing = true;
  mic_denied = false;
  vdl_log("[VOICE] microphone on\n");
}

void close_microphone() {
  if (cap_dev) SDL_CloseAudioDevice(cap_dev);
  cap_dev = 0;
  capturing = false;
}

// The environment, read once at start-up.
void read_environment() {
  int mode = 3;
  if (const char* v = vdl_env("VDL_VOICE_DSP")) {
    char* end = nullptr;
    const long n = std::strtol(v, &end, 10);
    if (end == v || *end) {
      vdl_log("[VOICE] VDL_VOICE_DSP=%s is not a number: echo cancellation and noise suppression stay on\n", v);
    } else {
      // Only the low two bits count: 0 turns the clean-up off, 1 leaves echo cancellation alone, 2
      // noise suppression alone, 3 is both.
      mode = int(n & 3);
    }
  }
  dsp_on = mode != 0;
  // With `dsp_on` false the module is never initialised, so every other use of it in this file
  // checks the flag first.
  if (dsp_on) {
    vdsp_init();
    vdsp_set_lock(ref_lock_fn, ref_unlock_fn);
    vdsp_set_options((mode & 1) != 0, mode != 1);
  }
  if (const char* v = vdl_env("VDL_VOICE_ECHO")) {
    float gain = 0;
    int delay = 0;
    if (!dsp_on) {
      vdl_log("[VOICE] VDL_VOICE_ECHO ignored: echo cancellation and noise suppression are off\n");
    } else if (std::sscanf(v, "%f,%d", &gain, &delay) == 2 && std::isfinite(gain) && delay >= 0 && delay <= 2000) {
      const int samples = vdsp_test_echo(gain, delay);
      vdl_log("[VOICE] synthetic echo: gain %.2f, delay %d samples\n", double(gain), samples);
    } else {
      vdl_log("[VOICE] VDL_VOICE_ECHO=%s is not \"gain,milliseconds\": no synthetic echo\n", v);
    }
  }
  if (const char* v = vdl_env("VDL_VOICE_IN")) {
    int err = 0;
    const char* kind = nullptr;
    test_in = vdl_open_regular(v, &err, &kind);
    if (kind) {
      // Either failure below leaves the microphone in use. Reading starts at byte 44, which takes
      // the input to have a plain 44-byte WAV header.
      vdl_log("[VOICE] the voice input %s is %s, not a regular file: the microphone is used\n", v, kind);
    } else if (!test_in || std::fseek(test_in, 44, SEEK_SET) != 0) {
      vdl_log("[VOICE] cannot read the voice input %s: the microphone is used\n", v);
      if (test_in) std::fclose(test_in);
      test_in = nullptr;
    }
  }
  if (const char* v = vdl_env("VDL_VOICE_OUT")) vdl_voice_test_output(v);
}

// The test input replaces the microphone: one emulated frame of samples.
void feed_test_input() {
  // The fraction carries over: a frame gets 801 samples, and about every fourth one 802, so the
  // input keeps pace with the emulated clock.
  test_in_acc += 801.255299969953;  // 48,000 Hz / 59.906 Hz
  int count = int(test_in_acc);
  test_in_acc -= count;
  if (count > 1024) count = 1024;
  u8 raw[2 * 1024];
  const size_t got = std::fread(raw, 2, size_t(count), test_in);
  s16 s[1024];
  // Past the end of the file the input turns into silence, and capture goes on at the same rate.
  for (int i = 0; i < count; ++i) s[i] = size_t(i) < got ? s16(get_le16(raw + 2 * i)) : 0;
  vdl_voice_capture(s, count);
}

// Takes whole chunks from the capture ring, measures their loudness, moves the gate, encodes and
// queues. A remainder shorter than a chunk stays for the next tick.
void encode_chunks() {
  s16 pcm[VOICE_CHUNK];
  u8 bytes[VOICE_CHUNK_BYTES];
  SDL_LockMutex(cap_lock);
  while ((cap_w - cap_r + CAP_RING) % CAP_RING >= VOICE_CHUNK) {
    int speech = 0;
    for (int i = 0; i < VOICE_CHUNK; ++i) {
      pcm[i] = cap[cap_r];
      // The chunk takes its highest speech value, so a word that begins near its end still counts
      // as speech.
      if (cap_speech[cap_r] > speech) speech = cap_speech[cap_r];
      cap_r = (cap_r + 1) % CAP_RING;
    }
    // The lock is released while encoding, so the audio thread isn't kept waiting; the chunk is
    // already copied. It is taken again before the loop tests the ring.
    SDL_UnlockMutex(cap_lock);

    double sum = 0;
    for (int i = 0; i < VOICE_CHUNK; ++i) sum += double(pcm[i]) * pcm[i];
    level = int(std::sqrt(sum / double(VOICE_CHUNK)));

    if (ptt) {
      if (talk_key)
        gate_hold = 10;
      else if (gate_hold > 0)
        --gate_hold;
    } else {
      // The level needed is 260 while the partner is silent. While the partner is heard or
      // playback is queued it is 1040, or 520 once the clean-up has run for about 10 s in this
      // session.
      const int base = dsp_on && since(active_ms) >= 10001 ? 520 : 1040;
      const int threshold = partner_recent() || play_count() > VOICE_CHUNK ? base : 260;
      if (level > threshold && speech >= 128)
        gate_hold = 20;
      else if (gate_hold > 0)
        --gate_hold;
    }

    // Encoded even when the gate is shut, so the encoder's state follows the sound without gaps
    // and the recovery data in a packet describes the chunk numbered just before it.
    const int n = opus_encode(enc, pcm, VOICE_CHUNK, bytes, VOICE_CHUNK_BYTES);
    const u16 seq = tx_seq++;
    // Push-to-talk overrides mute, here as in the talking flags of `vdl_voice_pack` and
    // `vdl_voice_get_status`.
    if (n > 0 && gate_hold > 0 && (!muted || ptt)) {
      // A full queue, at 11 chunks, drops its oldest, so late sending costs old speech and not
      // delay.
      if ((out_w + 1) % OUTQ == out_r) out_r = (out_r + 1) % OUTQ;
      if (out_w == out_r) first_queued_ms = online_ms();
      voice_chunk& c = outq[out_w];
      c.seq = seq;
      c.len = u8(n);
      std::memcpy(c.data, bytes, size_t(n));
      out_w = (out_w + 1) % OUTQ;
    }
    SDL_LockMutex(cap_lock);
  }
  SDL_UnlockMutex(cap_lock);
}

// The number must match as well as the slot: 6 and 70 both map to slot 6.
bool slot_holds(u16 seq) {
  const voice_slot& s = slot[seq & (SLOTS - 1)];
  return s.full && s.seq == seq;
}

// Tops playback up to at least 2,880 samples (60 ms), at most six rounds a tick. For each number
// it tries the chunk itself, then the recovery data in the following chunk, then Opus concealment
// if a chunk up to six ahead has arrived. Otherwise it waits.
void decode_chunks() {
  s16 pcm[VOICE_CHUNK];
  for (int round = 0; round < 6 && playing && play_count() <= 2879; ++round) {
    const u16 s = next_seq;
    int n;
    if (slot_holds(s)) {
      voice_slot& v = slot[s & (SLOTS - 1)];
      n = opus_decode(dec, v.data, v.len, pcm, VOICE_CHUNK, 0);
      v.full = 0;
    } else if (slot_holds(u16(s + 1))) {
      const voice_slot& v = slot[u16(s + 1) & (SLOTS - 1)];
      // The final 1 asks for the recovery data about the previous chunk. The slot stays full,
      // since the next round decodes the same packet for its own sound.
      n = opus_decode(dec, v.data, v.len, pcm, VOICE_CHUNK, 1);
      ++n_lost;
    } else {
      bool later = false;
      for (int k = 2; k <= 6 && !later; ++k) later = slot_holds(u16(s + k));
      if (!later) {
        // More than six chunks lost in a row while the partner goes on
        // talking: the chunks behind the gap would keep `last_rx_ms` fresh
        // and playback would wait for a pause. Go on at the next one instead.
        int ahead = 0;
        for (int k = 7; k < SLOTS && !ahead; ++k)
          if (slot_holds(u16(s + k))) ahead = k;
        if (ahead) {
          next_seq = u16(s + ahead);
          continue;
        }
        // Nothing has come for a quarter of a second, so the partner has paused. The next chunk to
        // arrive restarts playback at its own number, with a fresh decoder state.
        if (since(last_rx_ms) >= 251) {
          playing = false;
          opus_decoder_ctl(dec, OPUS_RESET_STATE);
        }
        break;
      }
      // A null packet makes Opus extrapolate from the sound before it.
      n = opus_decode(dec, nullptr, 0, pcm, VOICE_CHUNK, 0);
      ++n_lost;
    }
    if (n > 0) {
      play_append(pcm, n);
      long sum = 0;
      for (int i = 0; i < n; ++i) sum += std::labs(long(pcm[i]));
      // Mean absolute value, whereas `level` for the own voice is an RMS, so the two scales differ
      // slightly.
      partner_level = int(sum / n);
      if (test_out) test_out_write(pcm, n);
    }
    next_seq = u16(s + 1);
  }
  // Above 12,000 queued samples (250 ms), skips to the newest 2,880: adding 45,120 modulo 48,000
  // is the same as going back 2,880.
  if (play_count() > 12000) play_r = (play_w + 45120) % PLAY_RING;
}

// Logs after 30 s of audio and 30 s of time. For example, 1,440,000 samples are 3,000 pieces of 10
// ms; if they took 600 ms, it reports 0.200 ms.
void dsp_report() {
  if (dsp_samples.load() < 1440000 || since(dsp_logged_ms) < 30001) return;
  const double ms = double(dsp_ticks.load()) * 1000.0 / double(online_perf_freq());
  vdl_log("[VOICE] microphone clean-up: %.3f ms per 10 ms of audio\n", ms / (double(dsp_samples.load()) / 480.0));
  dsp_ticks = 0;
  dsp_samples = 0;
  dsp_logged_ms = online_ms();
}

}  // namespace

void vdl_voice_init() {
  if (inited) return;
  inited = true;
  int err = 0;
  enc = opus_encoder_create(48000, 1, OPUS_APPLICATION_VOIP, &err);
  if (enc) {
    opus_encoder_ctl(enc, OPUS_SET_BITRATE(20000));
    opus_encoder_ctl(enc, OPUS_SET_INBAND_FEC(1));
    opus_encoder_ctl(enc, OPUS_SET_PACKET_LOSS_PERC(10));
    opus_encoder_ctl(enc, OPUS_SET_COMPLEXITY(5));
    opus_encoder_ctl(enc, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE));
  }
  dec = opus_decoder_create(48000, 1, &err);
  // Both locks must exist before `read_environment`, which hands the `ref_lock` functions to the
  // clean-up module.
  cap_lock = SDL_CreateMutex();
  ref_lock = SDL_CreateMutex();
  dsp_logged_ms = online_ms();
  read_environment();
  // Without RNNoise the frames pass unchanged with speech probability 1:
  // the gate then listens to the level alone.
  const char* dsp = !dsp_on                 ? "off"
                    : vdsp_has_suppressor() ? "on"
                                            : "on (echo cancellation only: built without RNNoise)";
  vdl_log("[VOICE] %s (Opus %s; echo cancellation and noise suppression %s)\n",
          enc && dec ? "ready" : "codec unavailable", opus_get_version_string(), dsp);
}

// Stops packing at once, but a running session ends only at the next `vdl_voice_set_active` call,
// which checks this flag.
void vdl_voice_set_enabled(bool on) { enabled = on; }
void vdl_voice_set_muted(bool on) { muted = on; }

void vdl_voice_set_push_to_talk(bool on) {
  ptt = on;
  if (!on) talk_key = false;
}

void vdl_voice_talk_key(bool held) { talk_key = held; }
void vdl_voice_set_volume(int percent) { volume = percent < 0 ? 0 : percent > 200 ? 200 : percent; }

// Repeated calls with the same value change nothing. Starting needs `vdl_voice_init`, the enabled
// setting and both codec halves; if one is missing, a call with true ends a running session.
void vdl_voice_set_active(bool on) {
  const bool can = on && inited && enabled && enc && dec;
  if (can) {
    if (active) return;
    active = true;
    if (dsp_on) vdsp_reset();
    active_ms = online_ms();
    if (!cap_dev && !test_in) open_microphone();
    out_w = out_r = 0;
    gate_hold = 0;
    // Chunks left from an earlier session must not match the new numbers.
    for (voice_slot& s : slot) s.full = 0;
    playing = false;
    play_w = play_r = 0;
    return;
  }
  if (!active) return;
  active = false;
  close_microphone();
  clear_session_queues();
}

void vdl_voice_tick() {
  if (!inited) return;
  if (test_in && active) feed_test_input();
  if (!active) {
    SDL_LockMutex(cap_lock);
    // Discards what was captured outside a session, so it isn't sent when the next one starts.
    cap_r = cap_w;
    SDL_UnlockMutex(cap_lock);
    return;
  }
  encode_chunks();
  if (playing) decode_chunks();
  dsp_report();
}

void vdl_voice_capture(const s16* samples, int count) {
  // Before `vdl_voice_init` there is no lock, and samples are dropped.
  if (!cap_lock || count <= 0) return;
  if (!dsp_on) {
    SDL_LockMutex(cap_lock);
    // Without clean-up there is no speech estimate; 255 lets the level alone decide.
    cap_append(samples, count, 255);
    SDL_UnlockMutex(cap_lock);
    return;
  }
  const u64 t0 = online_perf();
  vdsp_capture(samples, count, online_t48(), cap_push);
  dsp_ticks += online_perf() - t0;
  dsp_samples += u64(count);
}

// The room `vdl_voice_pack` could use now. It is an upper estimate, since packing also stops at a
// jump in the chunk numbers. The holding rule must match the one there.
int vdl_voice_wanted_bytes() {
  if (!inited || !enabled) return 0;
  const int waiting = out_count();
  if (!active || waiting == 0) return VOICE_BLOCK_MIN;
  if (waiting == 1 && since(first_queued_ms) < 30 && gate_hold > 0) return VOICE_BLOCK_MIN;
  int size = VOICE_BLOCK_MIN;
  for (int i = 0; i < waiting && i < BLOCK_CHUNKS; ++i) size += 1 + outq[(out_r + i) % OUTQ].len;
  return size;
}

// Writes "VC", the length after the first four bytes, the talking flag, the first chunk number and
// the count, then each chunk as a length byte and its data. Without chunks the header still goes
// out and tells the partner that voice is present.
int vdl_voice_pack(u8* buffer, int room) {
  if (room < 9 || !inited || !enabled) return 0;
  const int waiting = out_count();
  buffer[0] = 'V';
  buffer[1] = 'C';
  buffer[4] = gate_hold > 0 && (ptt || !muted) ? 1 : 0;
  const u16 first = waiting ? outq[out_r].seq : 0;
  put_le16(buffer + 5, first);
  int size = VOICE_BLOCK_MIN;
  int taken = 0;
  // A lone chunk waits up to 30 ms for a second to share its block, but not once the gate has
  // shut, when no more will follow.
  const bool hold = waiting == 1 && since(first_queued_ms) < 30 && gate_hold > 0;
  if (active && waiting > 0 && !hold) {
    while (out_r != out_w && taken < BLOCK_CHUNKS) {
      const voice_chunk& c = outq[out_r];
      // Only the first number is sent, and the receiver counts up from it, so a block ends where
      // the numbers jump: 7, 8, 12 sends 7 and 8 now and 12 in a later block.
      if (c.seq != u16(first + taken) || size + 1 + c.len > room) break;
      buffer[size] = c.len;
      std::memcpy(buffer + size + 1, c.data, c.len);
      size += 1 + c.len;
      ++taken;
      out_r = (out_r + 1) % OUTQ;
    }
    n_sent += u32(taken);
    if (out_r != out_w) first_queued_ms = online_ms();
  }
  buffer[7] = u8(taken);
  put_le16(buffer + 2, u32(size - 4));
  return size;
}

// Returns 1 for a well-formed block, even one whose chunks are ignored, and 0 for anything else.
// `r` excludes the first four bytes, so a bare header has r = 4.
int vdl_voice_unpack(const u8* data, int room) {
  if (room < VOICE_BLOCK_MIN || data[0] != 'V' || data[1] != 'C') return 0;
  const int r = get_le16(data + 2);
  if (r < 4 || r + 4 > room) return 0;
  // Noted before the `active` check, so the partner's voice support is known even without a
  // session here.
  partner_voice_ms = online_ms();
  voice_seen = true;
  const int count = data[7];
  if (!active || count < 1 || r < 5) return 1;
  const u16 first = get_le16(data + 5);
  const int end = 4 + r;  // the block's bytes, all inside `room`
  int p = 8;
  for (int i = 0; i < count && p < end; ++i) {
    const int len = data[p];
    // A chunk longer than a slot, or one running past the block, ends the list.
    if (len == 0 || len > VOICE_CHUNK_BYTES || p + 1 + len > end) break;
    const u16 seq = u16(first + i);
    voice_slot& s = slot[seq & (SLOTS - 1)];
    s.full = 1;
    s.seq = seq;
    s.len = u8(len);
    std::memcpy(s.data, data + p + 1, size_t(len));
    ++n_received;
    if (!playing) {
      playing = true;
      next_seq = seq;
    }
    last_rx_ms = online_ms();
    rx_seen = true;
    p += 1 + len;
  }
  return 1;
}

// Returns one output sample by linear interpolation, or 0 when fewer than two samples are queued.
// Halfway between 100 and 200 it gives 150 before the volume.
int vdl_voice_mix() {
  if (!active || play_count() < 2) return 0;
  const int a = play[play_r];
  const int b = play[(play_r + 1) % PLAY_RING];
  const int out = a + int((s64(b - a) * s64(play_frac & 0xFFFF)) >> 16);
  // 48,000 / 88,200 of a sample in 65,536ths. A step is shorter than one sample, so a call moves
  // `play_r` by at most one.
  play_frac += 35665;
  while (play_frac >= 0x10000) {
    if (play_count() < 2) break;
    play_frac -= 0x10000;
    play_r = (play_r + 1) % PLAY_RING;
  }
  // Not limited to 16 bits: at 200 percent, 32,767 becomes 65,534.
  return out * volume / 100;
}

void vdl_voice_played(const s16* samples, int count, int queued_frames) {
  if (!active || !dsp_on) return;
  // Estimates when these samples will be heard, on the 48 kHz clock that also stamps the capture:
  // 882 queued frames add 480 samples (10 ms). An empty queue counts as 240 (5 ms).
  const s64 at = online_t48() + (queued_frames > 0 ? s64(queued_frames) * 48000 / 88200 : 240);
  vdsp_played(samples, count, at, queued_frames == 0);
}

void vdl_voice_get_status(voice_status* s) {
  std::memset(s, 0, sizeof *s);
  s->active = active;
  s->microphone = cap_dev != 0 || test_in != nullptr;
  if (active) {
    s->talking = gate_hold > 0 && (ptt || !muted);
    s->partner_talking = partner_recent();
  }
  s->partner_has_voice = voice_seen && since(partner_voice_ms) < VOICE_HEARD_MS;
  s->no_microphone = mic_denied;
  s->push_to_talk = ptt;
  s->level = level;
  s->partner_level = s->partner_talking ? partner_level : 0;
  s->sent = n_sent;
  s->received = n_received;
  s->concealed = n_lost;
}

void vdl_voice_test_output(const char* path) {
  if (test_out || !path) return;
  vdl_stream_clear_leftovers(path, "[VOICE]");
  file_replace_outcome out;
  const int r = vdl_stream_begin(&test_out_stream, path, 0, &out);
  if (r != REPLACE_OK) {
    char why[sizeof out.why + 8];
    vdl_replace_failure(r, &out, why, sizeof why);
    vdl_log("[VOICE] cannot write the voice output %s (%s)\n", path, why);
    return;
  }
  test_out = test_out_stream.f;
  test_out_samples = 0;
  // Reserves the header's place; the sizes are filled in by `wav_out_header` later.
  static const u8 zero[44] = {};
  std::fwrite(zero, 1, 44, test_out);
  if (!test_close_registered) {
    test_close_registered = true;
    std::atexit(test_close);
  }
}
