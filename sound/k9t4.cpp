// The board's 32-voice PCM sound chip: the register window the sound CPU
// programs, the key strobe, sample generation at 88,200 Hz (fetch, loop
// modes, interpolation, volume ramps, the three buses and their gains) and
// the catch-up to the main CPU's time, with the key, voice and busy-time logs.
#include "sound/k9t4.h"

#include <cstring>

#include "core/descriptor.h"
#include "core/env.h"
#include "core/log.h"
#include "core/runtime.h"
#include "sound/audio_out.h"
#include "sound/h8_board.h"

// Register writes only change voice state; sound appears when the catch-up turns elapsed main-CPU
// time into the frames still missing after k9t4_done. Generation goes in blocks: busy voices add
// into one accumulator per bus, and the buses are then scaled and mixed into four-channel 16-bit
// frames. A write takes effect from the next generated frame, so frames due earlier must be
// generated before it. k9t4_init has to come first, because it supplies the wave pointer and the
// mu-law table that the voices read.
k9t4 g_k9t4;
s32 g_k9t4_gain_music = 100, g_k9t4_gain_fx = 100, g_k9t4_gain_voice = 100;
u32 g_k9t4_music_mask = 0xFFFF;
u32 g_k9t4_speech_mask;
u32 g_k9t4_speech_bank_lo, g_k9t4_speech_bank_hi;
u64 k9t4_done;

namespace {

constexpr u32 kSecond = 88200;
constexpr u32 kStatBlocks = 20000;

// ---- debugging aids, each setting read once ------------------------------------------
int keylog = -1, voxlog = -1, voxstat = -1;
// A cache of -1 means not read yet, so changing the environment after the first call has no
// effect.
int flag(const char* name, int* cache) {
  if (*cache < 0) *cache = vdl_env_set(name) ? 1 : 0;
  return *cache;
}

// All in samples except runs; run is the current unbroken busy stretch and falls back to 0 when a
// block ends with the voice idle.
struct busy_stat {
  u64 total, run, longest;
  u32 runs;
};
busy_stat stats[32];
u64 stat_blocks;

// The step a grows by segment: entry 16 is 32 * 16 = 512, entry 17 is 32 * 18 = 576, entry 127 is
// 31232. The upper half holds -x - 32, so entry 128 is -32 and entry 255 is -31264.
void build_mulaw(s16* t) {
  s32 a = 0;
  for (int i = 0; i < 128; ++i) {
    t[i] = s16(32 * a);
    a += i < 16 ? 1 : i < 24 ? 2 : i < 48 ? 4 : i < 100 ? 8 : 16;
  }
  for (int i = 0; i < 128; ++i) t[128 + i] = s16(u16(~u16(t[i]) & 0xFFE0));
}

// The bus a voice adds to: 0 music, 1 effects, 2 speech.
inline int bus_of(const k9t4_voice& v, int n) {
  // Speech wins over the music mask, so a voice in both is scaled by the speech gain only.
  if (v.speech || ((g_k9t4_speech_mask >> n) & 1)) return 2;
  if ((g_k9t4_music_mask >> n) & 1) return 0;
  return 1;
}

void key_strobe(k9t4* c) {
  for (int n = 0; n < 32; ++n) {
    k9t4_voice& v = c->voices[n];
    // Key-on is handled before key-off, so a voice with both bits set is started and stopped in
    // the same strobe.
    if (v.flags & K9T4_KEY_ON) {
      v.position = (u32(v.bank & 0xFF) << 16) | v.start;
      // With the accumulator full, any nonzero frequency carries on the first output sample and
      // fetches the start address at once.
      v.phase = 0xFFFF;
      v.sample = v.previous = 0;
      std::memset(v.cur, 0, sizeof v.cur);
      // Clears busy, key-on and loop-passed, then sets busy; the key-off bit survives for the test
      // below.
      v.flags = u16((v.flags & 0x37FF) | K9T4_BUSY);
      const u32 b = v.bank & 0xFF;
      // Decided once per key-on, so later bank writes don't move a sounding voice to another bus.
      // An upper limit of 0 turns the range off.
      v.speech = (g_k9t4_speech_bank_hi != 0 && g_k9t4_speech_bank_lo <= b && b <= g_k9t4_speech_bank_hi) ? 1 : 0;
      if (flag("K9T4_KEYLOG", &keylog))
        vdl_log("[KEYON] f%u v%02d %02X:%04X-%04X loop %04X fl %04X vol %04X %04X freq %04X\n", kq_frame, n,
                unsigned(v.bank & 0xFF), unsigned(v.start), unsigned(v.end), unsigned(v.loop), unsigned(v.flags),
                unsigned(v.vol_front), unsigned(v.vol_rear), unsigned(v.frequency));
    }
    if (v.flags & K9T4_KEY_OFF) {
      v.flags &= 0x5FFF;
      v.phase = 0xFFFF;
    }
  }
}

// Runs one busy voice for n output samples, adding its four outputs into acc
// (4 per frame). Stops early when the voice ends (its last sample counts).
inline void run_voice(k9t4* c, k9t4_voice& v, s32* acc, int n) {
  const u16 freq = v.frequency;
  const u16 end = v.end, loop = v.loop, start = v.start;
  const u8* wave = c->wave;
  // Without a wave ROM the size is 0, so the fetch below yields zero bytes instead of reading
  // through a null pointer.
  const u32 wave_size = wave ? c->wave_size : 0;
  const u8 tfl = u8(v.vol_front >> 8), tfr = u8(v.vol_front), trl = u8(v.vol_rear >> 8), trr = u8(v.vol_rear);
  u32 phase = v.phase, pos = v.position;
  s32 smp = v.sample, prev = v.previous;
  u16 flags = v.flags;
  s32 cfl = v.cur[0], cfr = v.cur[1], crl = v.cur[2], crr = v.cur[3];
  const s32 sfl = (flags & K9T4_INV_FL) ? -1 : 1, sfr = (flags & K9T4_INV_FR) ? -1 : 1;
  const s32 srl = (flags & K9T4_INV_RL) ? -1 : 1, srr = sfr;
  const bool interp = !(flags & K9T4_NO_INTERP);
  for (int i = 0; i < n; ++i) {
    // Both terms fit in 16 bits, so at most one carry, and one fetch, happens per output sample. A
    // frequency of 0x8000 fetches on every second output, which is 44,100 Hz.
    const u32 s = phase + freq;
    bool ended = false;
    if (s & 0x10000) {
      prev = smp;
      if (flags & K9T4_NOISE) {
        const u16 old = c->noise;
        c->noise = u16((old >> 1) ^ ((old & 1) ? 0xFFF6 : 0));
        smp = s16(c->noise);
      } else {
        const u32 addr = pos & 0xFFFFFF;
        const u8 b = addr < wave_size ? wave[addr] : 0;
        smp = (flags & K9T4_MULAW) ? c->mulaw[b] : s32(s8(b)) * 256;
        // Only the low 16 bits are compared, and only for equality; a position that doesn't meet
        // the end address runs on into the next bank.
        const u16 at = u16(pos);
        // Back-and-forth looping: the turn steps away immediately, so the samples at end and loop
        // are each fetched once per turn. The link bit has no effect here.
        if ((flags & (K9T4_LOOP | K9T4_REVERSE)) == (K9T4_LOOP | K9T4_REVERSE)) {
          if (flags & K9T4_BACKWARDS) {
            if (at == loop) {
              flags &= u16(~K9T4_BACKWARDS);
              pos += 1;
            } else {
              pos -= 1;
            }
          } else if (at == end) {
            flags |= K9T4_BACKWARDS;
            pos -= 1;
          } else {
            pos += 1;
          }
        } else if (at == end) {
          if ((flags & (K9T4_LINK | K9T4_LOOP)) == (K9T4_LINK | K9T4_LOOP)) {
            // Linked looping takes its new bank from the start register, so start 0x0012 with loop
            // 0x3400 continues at 0x123400.
            pos = (u32(start) << 16) | loop;
            flags |= K9T4_LOOP_PASSED;
          } else if (flags & K9T4_LOOP) {
            pos = (pos & 0xFF0000) | loop;
            flags |= K9T4_LOOP_PASSED;
          } else {
            // Clears busy, key-off, noise and loop, then sets key-off again. The byte at the end
            // address is replaced by 0, so an interpolated voice finishes by moving toward
            // silence.
            flags = u16((flags & 0x5FED) | K9T4_KEY_OFF);
            smp = 0;
            ended = true;
          }
        } else {
          pos += (flags & K9T4_REVERSE) ? u32(-1) : 1u;
        }
      }
    }
    // True when bit 15 flips or the accumulator carries, so ramp speed follows pitch: at 0x8000
    // the volumes move one step per output, and at frequency 0 they stand still.
    if ((s ^ phase) & 0x18000) {
      cfl += (cfl < tfl) - (cfl > tfl);
      cfr += (cfr < tfr) - (cfr > tfr);
      crl += (crl < trl) - (crl > trl);
      crr += (crr < trr) - (crr > trr);
    }
    phase = s & 0xFFFF;
    s32 val = smp;
    // Runs from the previous sample toward the current one: 0 and 1000 at phase 0x8000 give 500.
    // The product needs 64 bits, since both factors can reach 65535.
    if (interp) val = s16(prev + s32((s64(smp - prev) * s64(phase)) >> 16));
    s32* o = acc + 4 * i;
    o[0] += (sfl * val * cfl) >> 8;
    o[1] += (sfr * val * cfr) >> 8;
    o[2] += (srl * val * crl) >> 8;
    o[3] += (srr * val * crr) >> 8;
    if (ended) break;
  }
  v.phase = phase;
  v.position = pos;
  v.sample = s16(smp);
  v.previous = s16(prev);
  v.flags = flags;
  v.cur[0] = u8(cfl);
  v.cur[1] = u8(cfr);
  v.cur[2] = u8(crl);
  v.cur[3] = u8(crr);
}

// Shared scratch space for one block, one row per bus, so two generations must not overlap.
s32 acc[3][4 * K9T4_BLOCK];

void generate_block(k9t4* c, s16* out, int n) {
  std::memset(acc[0], 0, sizeof(s32) * 4 * size_t(n));
  std::memset(acc[1], 0, sizeof(s32) * 4 * size_t(n));
  std::memset(acc[2], 0, sizeof(s32) * 4 * size_t(n));
  // Voices that play the wave ROM are independent of each other: each runs
  // the whole block at once. Noise voices share the chip's shift register, so
  // they run sample by sample in voice order (a noise voice never ends by
  // itself, so the set of them is fixed for the block).
  int noisy[32], n_noisy = 0;
  for (int k = 0; k < 32; ++k) {
    k9t4_voice& v = c->voices[k];
    if (!(v.flags & K9T4_BUSY)) continue;
    if (v.flags & K9T4_NOISE) {
      noisy[n_noisy++] = k;
      continue;
    }
    run_voice(c, v, acc[bus_of(v, k)], n);
  }
  // A lone noise voice has the shift register to itself and can run the whole block in one call.
  if (n_noisy == 1) {
    k9t4_voice& v = c->voices[noisy[0]];
    run_voice(c, v, acc[bus_of(v, noisy[0])], n);
  } else if (n_noisy > 1) {
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n_noisy; ++j) {
        k9t4_voice& v = c->voices[noisy[j]];
        run_voice(c, v, acc[bus_of(v, noisy[j])] + 4 * i, 1);
      }
  }
  const s64 gm = g_k9t4_gain_music, gf = g_k9t4_gain_fx, gv = g_k9t4_gain_voice;
  if (gm == 100 && gf == 100 && gv == 100) {
    // The sum is divided by 8 and its low 16 bits are kept, so it wraps rather than clamps: 262144
    // becomes -32768.
    for (int i = 0; i < 4 * n; ++i) out[i] = s16(u16(u32((acc[0][i] + acc[1][i] + acc[2][i]) >> 3)));
  } else {
    for (int i = 0; i < 4 * n; ++i) {
      const s64 sum = (gm * acc[0][i] + gf * acc[1][i] + gv * acc[2][i]) / 100;
      out[i] = s16(u16(u64(sum >> 3)));
    }
  }
}

void block_stats(const k9t4* c, int n) {
  // Expects k9t4_done to include this block already; the voice log prints when the block crosses a
  // whole second.
  const u64 before = k9t4_done - u64(n);
  if (flag("VDL_VOXLOG", &voxlog) && before / kSecond != k9t4_done / kSecond) {
    for (int k = 0; k < 32; ++k) {
      const k9t4_voice& v = c->voices[k];
      if (!(v.flags & K9T4_BUSY)) continue;
      vdl_log("[VOX] t%llu v%02d bank %04X start %04X end %04X loop %04X flg %04X frq %04X vol %04X %04X cur %d %d\n",
              (unsigned long long)(k9t4_done / kSecond), k, unsigned(v.bank), unsigned(v.start), unsigned(v.end),
              unsigned(v.loop), unsigned(v.flags), unsigned(v.frequency), unsigned(v.vol_front), unsigned(v.vol_rear),
              int(v.cur[0]), int(v.cur[1]));
    }
  }
  if (!flag("VDL_VOXSTAT", &voxstat)) return;
  for (int k = 0; k < 32; ++k) {
    busy_stat& s = stats[k];
    // Busy is sampled after the block, so a voice that ended inside it adds nothing for that
    // block.
    if (c->voices[k].flags & K9T4_BUSY) {
      if (s.run == 0) ++s.runs;
      s.total += u64(n);
      s.run += u64(n);
      if (s.run > s.longest) s.longest = s.run;
    } else {
      s.run = 0;
    }
  }
  if (++stat_blocks % kStatBlocks != 0) return;
  vdl_log("[VOXSTAT] after %.0f s:", double(k9t4_done) / kSecond);
  for (int k = 0; k < 32; ++k) {
    const busy_stat& s = stats[k];
    if (s.runs == 0) continue;
    vdl_log(" v%d busy %.1fs runs %u max %.2fs;", k, double(s.total) / kSecond, s.runs, double(s.longest) / kSecond);
  }
  vdl_log("\n");
}

}  // namespace

// The wave data is referenced, not copied, and must outlive the chip. The sample count is global,
// so initialising any chip restarts it.
void k9t4_init(k9t4* c, const u8* wave, u32 size) {
  std::memset(static_cast<void*>(c), 0, sizeof *c);
  c->wave = wave;
  c->wave_size = size;
  build_mulaw(c->mulaw);
  c->noise = 0x1234;
  k9t4_done = 0;
  std::memset(stats, 0, sizeof stats);
  stat_blocks = 0;
}

// Leaves the wave pointer, mu-law table, control word and sample count alone, so generation
// continues from the same point in time.
void k9t4_reset(k9t4* c) {
  std::memset(c->voices, 0, sizeof c->voices);
  c->noise = 0x1234;
}

u16 k9t4_read(const k9t4* c, u32 index) {
  if (index < K9T4_VOICE_REGS) {
    // Index 43, for example, is voice 5, register 3.
    const k9t4_voice& v = c->voices[index >> 3];
    switch (index & 7) {
      case 0:
        return v.vol_front;
      case 1:
        return v.vol_rear;
      case 2:
        return v.frequency;
      case 3:
        return v.flags;
      case 4:
        return v.bank;
      case 5:
        return v.start;
      case 6:
        return v.end;
      default:
        return v.loop;
    }
  }
  if (index == K9T4_CONTROL) return c->control;
  return 0;
}

void k9t4_write(k9t4* c, u32 index, u16 value, u16 mask) {
  // Value 0x1234 with mask 0xFF00 turns 0xABCD into 0x12CD.
  const auto merge = [&](u16& reg) { reg = u16((value & mask) | (reg & ~mask)); };
  if (index < K9T4_VOICE_REGS) {
    k9t4_voice& v = c->voices[index >> 3];
    switch (index & 7) {
      case 0:
        merge(v.vol_front);
        break;
      case 1:
        merge(v.vol_rear);
        break;
      case 2:
        merge(v.frequency);
        break;
      case 3:
        // This replaces the live busy bit too: writing it as 0 silences the voice without a
        // strobe, while key-on and key-off wait for one.
        merge(v.flags);
        break;
      case 4:
        merge(v.bank);
        break;
      case 5:
        merge(v.start);
        break;
      case 6:
        merge(v.end);
        break;
      default:
        merge(v.loop);
        break;
    }
  } else if (index == K9T4_CONTROL) {
    merge(c->control);
  } else if (index == K9T4_KEY_STROBE && mask == 0xFFFF) {
    key_strobe(c);
  }
}

void k9t4_generate(k9t4* c, s16* out, int n) {
  while (n > 0) {
    // The accumulators hold K9T4_BLOCK frames, so longer requests must be split.
    const int m = n < int(K9T4_BLOCK) ? n : int(K9T4_BLOCK);
    generate_block(c, out, m);
    out += 4 * m;
    n -= m;
  }
}

namespace {

inline u64 samples_due() {
  // A zero setting counts as 1 to avoid dividing by zero.
  const u32 per = vdl_game.pcm_ticks_per_sample ? vdl_game.pcm_ticks_per_sample : 1;
  return h8b::main_now / per;
}

}  // namespace

void k9t4_catch_up_blocks() {
  if (samples_due() >= k9t4_done + K9T4_BLOCK) k9t4_catch_up();
}

void k9t4_catch_up() {
  static s16 buf[4 * K9T4_BLOCK];
  const u64 target = samples_due();
  while (k9t4_done < target) {
    const u64 left = target - k9t4_done;
    const int n = left < K9T4_BLOCK ? int(left) : int(K9T4_BLOCK);
    k9t4_generate(&g_k9t4, buf, n);
    vdl_audio_push(buf, n);
    // Must advance before block_stats, which subtracts n to find where the block began.
    k9t4_done += u64(n);
    block_stats(&g_k9t4, n);
  }
}
