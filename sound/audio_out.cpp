// Audio output: folds the PCM chip's blocks to stereo with the game volume
// and the voice chat, queues them on the SDL device with a quarter-second cap,
// and writes the optional WAV capture. The capture is written under a
// temporary name beside its file and takes the file's place when it ends
// (core/file_replace.h), so that what stood at the name (the user's own
// file, another name of one, a link) is untouched until then. Its header is
// rewritten as the file grows, so a capture cut off by a crash or a kill
// stays a valid file under the temporary name, and the capture stops cleanly
// before its 32-bit sizes would overflow.
#include "sound/audio_out.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/file_replace.h"
#include "core/file_notice.h"
#include "core/log.h"
#include "sound/alsa_errors.h"
#include "sound/k9t4.h"
#include "sound/sound_hooks.h"

namespace {

constexpr int kRate = 88200;
constexpr u32 kQueueCap = 88200;  // bytes: a quarter of a second
constexpr u32 kHeaderBytes = 44;
// The RIFF size field (frames x 4 + 36) must fit in 32 bits.
constexpr u32 kMaxFrames = (0xFFFFFFFFu - 36u) / 4u;
// The header's sizes are brought up to date after this many frames.
constexpr u32 kHeaderEvery = kRate;

SDL_AudioDeviceID dev;
int volume = 100;
file_stream wav_stream;
std::FILE* wav;  // the capture's temporary file while it is written (wav_stream.f)
u32 wav_frames;
u32 wav_synced;  // frames the header last declared
std::string wav_path;
bool speech_done;
bool push_started;
bool exit_hook;
s16 stereo[2 * 256];
u8 bytes[4 * 256];

void speech_setup() {
  if (speech_done) return;
  speech_done = true;
  g_k9t4_speech_mask = vdl_game.speech_mask;
  g_k9t4_speech_bank_lo = vdl_game.speech_bank_lo;
  g_k9t4_speech_bank_hi = vdl_game.speech_bank_hi;
}

// A decimal percentage 0..10000, or the default with a log line.
s32 gain_setting(const char* name) {
  const char* v = vdl_env(name);
  if (!v) return 100;
  char* end = nullptr;
  errno = 0;
  const long n = std::strtol(v, &end, 10);
  if (end == v || *end != 0 || errno != 0 || n < 0 || n > 10000) {
    vdl_log("[VDL] %s=%s is no percentage (0-10000): using 100\n", name, v);
    return 100;
  }
  return s32(n);
}

u32 mask_setting(const char* name, u32 def) {
  const char* v = vdl_env(name);
  if (!v) return def;
  char* end = nullptr;
  errno = 0;
  const unsigned long long n = std::strtoull(v, &end, 16);
  if (end == v || *end != 0 || errno != 0 || n > 0xFFFFFFFFull || v[0] == '-') {
    vdl_log("[VDL] %s=%s is no hexadecimal voice mask: using %X\n", name, v, unsigned(def));
    return def;
  }
  return u32(n);
}

void put32(u8* p, u32 v) {
  for (int i = 0; i < 4; ++i) p[i] = u8(v >> (8 * i));
}
void put16(u8* p, u16 v) {
  p[0] = u8(v);
  p[1] = u8(v >> 8);
}

// Writes the 44-byte header for `frames` at the start of the file and puts
// the write position back at the end of the data.
bool write_header(u32 frames) {
  u8 h[kHeaderBytes];
  std::memcpy(h, "RIFF", 4);
  put32(h + 4, frames * 4 + 36);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  put32(h + 16, 16);
  put16(h + 20, 1);
  put16(h + 22, 2);
  put32(h + 24, kRate);
  put32(h + 28, kRate * 4);
  put16(h + 32, 4);
  put16(h + 34, 16);
  std::memcpy(h + 36, "data", 4);
  put32(h + 40, frames * 4);
  bool ok = std::fflush(wav) == 0;
  ok = ok && std::fseek(wav, 0, SEEK_SET) == 0;
  ok = ok && std::fwrite(h, 1, sizeof h, wav) == sizeof h;
  ok = ok && std::fseek(wav, long(kHeaderBytes) + long(frames) * 4, SEEK_SET) == 0;
  ok = ok && std::fflush(wav) == 0;
  return ok;
}

// A capture that stopped reaching the disk is dropped: its temporary file
// goes (so that the disk has room for the saves of the run), whatever stood
// at its name stays as it was, and the console says so once, with the
// folder and the system's reason.
void tell_capture_ends() {
  const int err = errno ? errno : EIO;
  char folder[1200];
  vdl_file_folder(wav_path.c_str(), folder, sizeof folder);
  vdl_file_notice(wav_path.c_str(),
                  "[VDL] cannot write the sound capture %s in the folder %s (%s): the capture ends here and is "
                  "dropped, and %s is left as it was\n",
                  wav_path.c_str(), folder, std::strerror(err), wav_path.c_str());
  vdl_stream_drop(&wav_stream);
  wav = nullptr;
}

void wav_open() {
  const char* path = vdl_env("VDL_WAV");
  if (!path || !*path) return;
  wav_path = path;
  // What captures of runs that were killed left beside the file goes first.
  vdl_stream_clear_leftovers(path, "[VDL]");
  file_replace_outcome out;
  const int r = vdl_stream_begin(&wav_stream, path, 0, &out);
  if (r != REPLACE_OK) {
    char folder[1200];
    vdl_file_folder(path, folder, sizeof folder);
    char why[sizeof out.why + 8];
    vdl_replace_failure(r, &out, why, sizeof why);
    vdl_file_notice(path, "[VDL] cannot create the sound capture %s in the folder %s: %s\n", path, folder, why);
    return;
  }
  wav = wav_stream.f;
  wav_frames = 0;
  wav_synced = 0;
  if (!write_header(0)) {
    tell_capture_ends();
    return;
  }
  if (!exit_hook) {
    exit_hook = true;
    std::atexit(wav_close);
  }
}

void wav_append(int n) {
  u32 take = u32(n);
  if (take > kMaxFrames - wav_frames) take = kMaxFrames - wav_frames;
  for (u32 i = 0; i < take; ++i) {
    put16(bytes + 4 * i, u16(stereo[2 * i]));
    put16(bytes + 4 * i + 2, u16(stereo[2 * i + 1]));
  }
  errno = 0;
  if (take && std::fwrite(bytes, 4, take, wav) != take) {
    tell_capture_ends();
    return;
  }
  wav_frames += take;
  if (wav_frames >= kMaxFrames) {
    vdl_log("[VDL] sound capture %s is full (%u frames, the WAV size limit): capture ends here\n", wav_path.c_str(),
            unsigned(wav_frames));
    wav_close();
    return;
  }
  if (wav_frames - wav_synced >= kHeaderEvery) {
    errno = 0;
    if (!write_header(wav_frames)) {
      tell_capture_ends();
      return;
    }
    wav_synced = wav_frames;
  }
}

u32 sdl_queued_bytes(u32 dev) { return SDL_GetQueuedAudioSize(dev); }
int sdl_queue(u32 dev, const void* data, u32 bytes) { return SDL_QueueAudio(dev, data, bytes); }

inline s16 clamp16(s32 v) { return s16(v < -32768 ? -32768 : v > 32767 ? 32767 : v); }

}  // namespace

audio_services audio_services_default() { return {sdl_queued_bytes, sdl_queue}; }
audio_services audio_svc = audio_services_default();

void vdl_audio_open() {
  speech_setup();
  if (dev) return;
  // Without a sound card the console gets the one line below, not ALSA's.
  vdl_alsa_errors_quiet();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    vdl_log("[VDL] no audio: %s\n", SDL_GetError());
    return;
  }
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = kRate;
  want.format = AUDIO_S16LSB;
  want.channels = 2;
  want.samples = 1024;
  want.callback = nullptr;
  dev = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (dev == 0) {
    vdl_log("[VDL] no audio device: %s\n", SDL_GetError());
    return;
  }
  SDL_PauseAudioDevice(dev, 0);
}

void vdl_audio_volume(int percent) { volume = percent < 0 ? 0 : percent > 100 ? 100 : percent; }

void vdl_audio_push(const s16* frames, int n) {
  if (!push_started) {
    push_started = true;
    speech_setup();
    g_k9t4_gain_music = gain_setting("VDL_MUSIC_VOL");
    g_k9t4_gain_fx = gain_setting("VDL_FX_VOL");
    g_k9t4_gain_voice = gain_setting("VDL_VOICE_VOL");
    g_k9t4_music_mask = mask_setting("VDL_MUSIC_VOICES", 0xFFFF);
    wav_open();
  }
  if (!dev && !wav) return;
  if (n < 0) n = 0;
  if (n > 256) n = 256;
  for (int i = 0; i < n; ++i) {
    const s16* f = frames + 4 * i;
    const s32 voice = vdl_sound_hooks->voice_mix();
    const s32 left = (s32(f[0]) + s32(f[2])) * volume / 100 + voice;
    const s32 right = (s32(f[1]) + s32(f[3])) * volume / 100 + voice;
    stereo[2 * i] = clamp16(left);
    stereo[2 * i + 1] = clamp16(right);
  }
  if (wav) wav_append(n);
  if (dev) {
    const u32 queued = audio_svc.queued_bytes(dev);
    if (queued > kQueueCap) return;
    vdl_sound_hooks->voice_played(stereo, n, int(queued / 4));
    audio_svc.queue(dev, stereo, u32(n) * 4);
  }
}

void wav_close() {
  if (!wav) return;
  errno = 0;
  if (!write_header(wav_frames)) {
    tell_capture_ends();
    return;
  }
  wav = nullptr;
  file_replace_outcome out;
  const int r = vdl_stream_finish(&wav_stream, 1, &out);
  if (r == REPLACE_OK) return;
  char folder[1200];
  vdl_file_folder(wav_path.c_str(), folder, sizeof folder);
  char why[sizeof out.why + 8];
  vdl_replace_failure(r, &out, why, sizeof why);
  if (r == REPLACE_WRITE_FAILED)
    vdl_file_notice(wav_path.c_str(),
                    "[VDL] cannot write the sound capture %s in the folder %s (%s): the capture is dropped, and %s is "
                    "left as it was\n",
                    wav_path.c_str(), folder, why, wav_path.c_str());
  else {
    char kept[sizeof out.temp + 200];
    vdl_replace_kept(&out, kept, sizeof kept);
    vdl_file_notice(wav_path.c_str(),
                    "[VDL] the sound capture cannot take the place of %s in the folder %s (%s): it %s\n",
                    wav_path.c_str(), folder, why, kept);
  }
}

void vdl_audio_forget() {
  wav_close();
  if (dev) {
    SDL_CloseAudioDevice(dev);
    dev = 0;
  }
  volume = 100;
  wav_frames = 0;
  wav_synced = 0;
  speech_done = false;
  push_started = false;
}

u32 vdl_audio_wav_frames() { return wav_frames; }
