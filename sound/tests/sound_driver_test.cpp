// The sound driver on the sound CPU, with a synthetic sound ROM: start-up,
// the two timer interrupts and the tick, a sequence played into the chip
// (checked by the register writes the chip receives), the slot status and
// owners, fades, the reset handshake, the ring of raw chip writes, the
// variables and loops of the interpreter, sequences that overrun the
// driver's stacks and queues, and a second of sound through the whole path.
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/memory.h"
#include "sound/audio_out.h"
#include "sound/k9t4.h"
#include "sound/sound_driver/sound_driver.h"
#include "sound/tests/h8_test_board.h"
#include "sound/tests/sound_driver_rom.h"

using namespace h8test;
using namespace sdtest;

namespace {

std::vector<std::pair<u32, u16>>* g_writes;
void record16(void* user, u32 a, u16 v) {
  if (g_writes && a >= 0x280000 && a < 0x288000) g_writes->push_back({a, v});
  h8b::sub_wr16(user, a, v);
}

class SoundDriver : public H8Board {
 protected:
  void SetUp() override {
    unsetenv("VDL_WAV");
    vdl_audio_forget();
    rom_ = driver_rom();
  }
  void TearDown() override {
    g_writes = nullptr;
    H8Board::TearDown();
    vdl_audio_forget();
  }

  // Powers the board on with the ROM and starts the sound CPU; runs until
  // the driver's first tick.
  void boot(bool reset = true) {
    if (!dir_.empty()) scratch_dir_remove(dir_);
    dir_ = scratch_dir_make("sounddrv");
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(write_roms(dir_, nullptr, &rom_.b));
    std::vector<u8> wave(0x800000, 0);
    for (u32 i = 0; i < 0x20; ++i) wave[0x10000 + i] = u8(0x20 + 4 * i);
    ASSERT_TRUE(write_file(dir_ + "/" + vdl_game.wave_roms[0], wave));
    kq_runtime_reset(1000);
    kq_frame = 0;
    vdl_h8_untranslated = 0;
    now_ = 0;
    std::memset(vdl_shared_ram(), 0, 0x10000);
    testing::internal::CaptureStderr();
    vdl_h8_init(dir_.c_str());
    log_ = testing::internal::GetCapturedStderr();
    sub_routine(kSubEntry, test_start);
    sub_routine(kSubEntry + 0x40, test_idle);
    writes_.clear();
    g_writes = &writes_;
    h8b::sub.write16 = record16;
    start_sub();
    ASSERT_TRUE(run_until([] { return ram16(sd_ram::TICK_COUNT) != 0; }, 20));
    run_ms(1);
    if (!reset) return;
    // The main CPU's set-up resets the driver before it plays anything.
    poke8(sd_ram::RESET, 0x5A);
    ASSERT_TRUE(run_until([] { return ram16(sd_ram::RESET) == 0; }, 20));
    run_ms(1);
  }

  static u8 ram8(u32 a) { return vdl_shared_ram()[a - sd_ram::BASE]; }
  static u16 ram16(u32 a) { return be16_load(vdl_shared_ram() + (a - sd_ram::BASE)); }
  static void poke8(u32 a, u8 v) { vdl_shared_ram()[a - sd_ram::BASE] = v; }
  static void poke16(u32 a, u16 v) { be16_store(vdl_shared_ram() + (a - sd_ram::BASE), v); }
  u16 var(u32 n) const { return ram16(sd_ram::VARS + 2 * n); }
  u16 ticks() const { return ram16(sd_ram::TICK_COUNT); }
  // Runs n more driver ticks (each to its end).
  void run_driver_ticks(int n) {
    const u16 target = u16(ticks() + n);
    ASSERT_TRUE(run_until([&] { return s16(u16(ticks() - target)) >= 0; }, 12.0 * n + 20)) << "driver ticks stopped";
    run_ms(1);
  }
  void request(u32 slot, u16 seq) { poke16(sd_ram::SLOT_STATUS + 2 * slot, u16(0x4000 | seq)); }
  // The pan-envelope cases' sequence: one note on track 7's voice with
  // instrument 0, field 0x0E set to `pan_field` and field 0x03 to 2, played
  // on a freshly booted board.
  void play_pan_note(u8 pan_field) {
    rom_.sequence(0, 0x9000, {C_TRACK, 0x07,      0x01,    C_TRACK, 0x09,         0x40, C_FIELD, 0x80, 0x11,    0x02,
                              C_CLAIM, 0x80,      0x15,    0x01,    C_INSTRUMENT, 0x80, 0x00,    0x00, C_FIELD, 0x80,
                              0x0E,    pan_field, C_FIELD, 0x80,    0x03,         0x02, C_NOTE,  0x80, 0x30,    0xFF});
    boot();
    request(0, 0);
  }
  // Chip writes to one voice register (window offset) since the last clear.
  std::vector<u16> writes_to(u32 offset) const {
    std::vector<u16> r;
    for (const auto& w : writes_)
      if (w.first == sd_chip::WINDOW + offset) r.push_back(w.second);
    return r;
  }

  // Note 48 on voice 2 from channel 0 of slot 0, with one more channel field
  // set (an envelope number); returns after the note's first driver tick.
  void play_note(u8 field, u8 value) {
    rom_.sequence(0, 0x9000, {C_TRACK,      0x07,    0x01, C_TRACK, 0x09,   0x40,    C_FIELD, 0x80,  0x11,
                              0x02,         C_CLAIM, 0x80, 0x15,    0x01,   C_FIELD, 0x80,    field, value,
                              C_INSTRUMENT, 0x80,    0x00, 0x00,    C_NOTE, 0x80,    0x30,    0xFF});
    boot();
    request(0, 0);
    run_driver_ticks(2);
  }

  rom_image rom_;
  std::vector<std::pair<u32, u16>> writes_;
};

// One note on voice 5 from channel 0 of slot 0, released three steps later.
const std::initializer_list<u8> kOneNote = {
    C_TRACK,      0x07, 0x01,        // step multiplier 1
    C_TRACK,      0x09, 0x40,        // tempo 0x40: a step is a tick
    C_FIELD,      0x80, 0x11, 0x05,  // channel 0 plays voice 5
    C_CLAIM,      0x80, 0x15, 0x40,  // and claims it with priority 0x40
    C_INSTRUMENT, 0x80, 0x00, 0x00,  // instrument 0
    C_NOTE,       0x80, 0x30,        // note 48: the step ends
    0x82,                            // two steps without commands
    C_NOTE,       0x80, 0x7F,        // key-off
    C_END,
};

TEST_F(SoundDriver, StartUpFillsVectorsAndWorkAreas) {
  boot();
  EXPECT_EQ(ram16(sd_ram::FREQ_TABLE_ADDR), 0x7342);
  EXPECT_EQ(h8b::sub_onchip[sd_ctx::HOOKS + 4 - h8b::SUB_ONCHIP_BASE], 0x41);
  EXPECT_EQ(h8b::sub_onchip[sd_ctx::HOOKS + 5 - h8b::SUB_ONCHIP_BASE], 0xF4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(vdl_shared_ram() + 0x400)), "SND");
  EXPECT_EQ(ram8(sd_ram::IDENT_COUNT), 0xFF);
  EXPECT_EQ(ram16(sd_ram::PAN_MASK), 0xFFFF);
  EXPECT_EQ(ram8(sd_ram::SLOT_COUNT), 0x20);
  EXPECT_EQ(ram8(sd_ram::VOICE_COUNT), 0x20);
  EXPECT_EQ(ram8(sd_ram::UNUSED_90), 0x38);
  EXPECT_EQ(ram8(sd_ram::UNUSED_8E), 2);
  EXPECT_EQ(k9t4_read(&g_k9t4, K9T4_CONTROL), 0x0E9F);
  EXPECT_EQ(ram16(sd_ram::SLOT_STATUS), 0) << "the sequence table does not follow the header";
  // The clock runs at 0x40 per tick, both interrupts at 120 Hz.
  const u16 t0 = ram16(sd_ram::TIME);
  const u16 k0 = ticks();
  run_ms(1000);
  EXPECT_EQ(u16(ticks() - k0), 120);
  EXPECT_EQ(u16(ram16(sd_ram::TIME) - t0), 120 * 0x40);
  EXPECT_FALSE(h8b::sub.sleeping);
  // A ROM whose sequence table directly follows the header requests sequence 0.
  rom_.le16(sd_rom::HEADER, 0x800E);
  boot(false);
  EXPECT_EQ(ram16(sd_ram::SLOT_STATUS), 0x8000) << "sequence 0 started on slot 0";
}

TEST_F(SoundDriver, PlaysASequenceIntoTheChip) {
  rom_.sequence(0, 0x9000, kOneNote);
  boot();
  request(0, 0);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(sd_ram::SLOT_STATUS), 0x8000) << "started";
  EXPECT_EQ(ram16(sd_ram::SLOT_OWNER), 0x0100);
  writes_.clear();
  run_driver_ticks(1);  // the first step: the note
  const u32 v5 = 0x50;
  EXPECT_EQ(writes_to(v5 + sd_chip::START), std::vector<u16>{0x0000});
  EXPECT_EQ(writes_to(v5 + sd_chip::END), std::vector<u16>{0x0007});
  EXPECT_EQ(writes_to(v5 + sd_chip::LOOP), std::vector<u16>{0x0000});
  EXPECT_EQ(writes_to(v5 + sd_chip::BANK), std::vector<u16>{0x0001});
  EXPECT_EQ(writes_to(v5 + sd_chip::FLAGS), (std::vector<u16>{0x0000, 0x4002}));
  EXPECT_EQ(writes_to(v5 + sd_chip::FREQ), std::vector<u16>{0x1000});
  // Pan law A at the centre: L = 63, 64, 62, 63; levels 255 - L.
  EXPECT_EQ(writes_to(v5 + sd_chip::VOL_FRONT), std::vector<u16>{0xC0BF});
  EXPECT_EQ(writes_to(v5 + sd_chip::VOL_REAR), std::vector<u16>{0xC1C0});
  EXPECT_EQ(writes_to(0x404).size(), 1u) << "one key strobe per tick";
  EXPECT_TRUE(g_k9t4.voices[5].flags & K9T4_BUSY);
  EXPECT_EQ(g_k9t4.voices[5].frequency, 0x1000);
  EXPECT_EQ(ram16(sd_ram::VOICE_OWNER + 2 * 5), 0xA000) << "channel 0 of slot 0 holds voice 5";
  // The key-off comes four steps later (the wait byte's step and two more)
  // and silences the voice at once.
  writes_.clear();
  run_driver_ticks(4);
  EXPECT_EQ(writes_to(v5 + sd_chip::FLAGS), std::vector<u16>{0x0000});
  EXPECT_FALSE(g_k9t4.voices[5].flags & K9T4_BUSY);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(sd_ram::SLOT_STATUS), 0) << "the end command stops the slot";
  EXPECT_EQ(ram16(sd_ram::SLOT_OWNER), 0x0100);
  EXPECT_EQ(ram16(sd_ram::VOICE_OWNER + 2 * 5), 0) << "the voice is free again";
  EXPECT_FALSE(h8b::sub.sleeping);
}

// A note's delay puts its event 0x40 time units (a tick) per count after
// its step; an attenuation variable makes V[n]'s low byte the note's
// attenuation source in place of the track's.
TEST_F(SoundDriver, NoteDelayAndAttenuationVariable) {
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 5;
  auto due_with = [&](u8 delay) {
    rom_ = driver_rom();
    rom_.sequence(0, 0x9000, {C_TRACK, 0x07,    0x01, C_TRACK, 0x09,   0x40,         C_FIELD, 0x80, 0x11,
                              0x05,    C_CLAIM, 0x80, 0x15,    0x40,   C_INSTRUMENT, 0x80,    0x00, 0x00,
                              C_FIELD, 0x80,    0x08, delay,   C_NOTE, 0x80,         0x30,    0xFF});
    boot();
    request(0, 0);
    run_driver_ticks(6);
    EXPECT_TRUE(g_k9t4.voices[5].flags & K9T4_BUSY) << int(delay);
    return ram16(vr + sd_vc::QUEUE);  // the first event's due time
  };
  const u16 plain = due_with(0);
  EXPECT_EQ(u16(due_with(1) - plain), 0x40);
  EXPECT_EQ(u16(due_with(3) - plain), 0xC0);

  rom_ = driver_rom();
  rom_.sequence(0, 0x9000, {C_TRACK, 0x07,    0x01, C_TRACK, 0x09,   0x40,         C_FIELD, 0x80, 0x11,
                            0x05,    C_CLAIM, 0x80, 0x15,    0x40,   C_INSTRUMENT, 0x80,    0x00, 0x00,
                            C_FIELD, 0x80,    0x1C, 0x06,    C_NOTE, 0x80,         0x30,    0xFF});
  boot();
  poke16(sd_ram::VARS + 2 * 6, 0x7730);
  request(0, 0);
  run_driver_ticks(3);
  EXPECT_EQ(ram16(vr + sd_vc::ATT_SOURCE), u16(sd_ram::VARS + 2 * 6 + 1));
  // The centre's L = 63, 64, 62, 63 plus 0x30: levels 255 - 111 and so on.
  EXPECT_EQ(g_k9t4.voices[5].vol_front, 0x908F);
  EXPECT_EQ(g_k9t4.voices[5].vol_rear, 0x9190);
}

// Pan law B moves one position round front left, front right, rear right,
// rear left; the two outputs outside its quarter are silent. The test ROM's
// pan table is T[i] = i and its level table 255 - L, so a level pair reads
// back the attenuations: level 0 is attenuation 0xFF.
TEST_F(SoundDriver, PanLawBInEachQuarter) {
  struct row {
    u8 p, mask;       // pan position, high byte of the pan mask
    u16 front, rear;  // levels L0:L1 and L2:L3
  } rows[] = {
      {0x00, 0xFF, 0xDFE0, 0x0000},  // u 0x20, i 32: L0 T[32], L1 T[31]
      {0x30, 0xFF, 0x00EF, 0x00D0},  // u 0x50, i 16: L1 T[16], L3 T[47]
      {0x75, 0xFF, 0x0000, 0xD5EA},  // u 0x95, i 21: L3 T[21], L2 T[42]
      {0xC5, 0xFF, 0xE500, 0xDA00},  // u 0xE5, i 37: L2 T[37], L0 T[26]
      {0xE0, 0xFF, 0xFFC0, 0x0000},  // u wraps to 0x00, i 0: L0 T[0], L1 T[63]
      {0xC5, 0x3F, 0xDAE5, 0x0000},  // masked to 0x05: u 0x25, quarter 0
  };
  auto sequence = [&](u8 mode) {
    std::vector<u8> s = {C_TRACK, 0x07, 0x01, C_TRACK,      0x09, 0x40, C_FIELD, 0x80,    0x11, 0x05, C_CLAIM,
                         0x80,    0x15, 0x40, C_INSTRUMENT, 0x80, 0x00, 0x00,    C_FIELD, 0x80, 0x0E, mode};
    for (const row& r : rows) s.insert(s.end(), {C_FIELD, 0x80, 0x03, r.p, C_NOTE, 0x80, 0x30});
    // Mode 0x7D: the position comes from V[6] at every update.
    s.insert(s.end(), {C_FIELD, 0x80, 0x0E, 0x7D, C_FIELD, 0x80, 0x03, 0x06, C_NOTE, 0x80, 0x30, 0xFF});
    rom_.le16(kSeqTable, 0x9000);
    for (u32 i = 0; i < s.size(); ++i) rom_.b[0x9000 + i] = s[i];
  };
  auto play_rows = [&](const char* law) {
    for (const row& r : rows) {
      poke16(sd_ram::PAN_MASK, u16(r.mask << 8 | 0xFF));
      run_driver_ticks(1);
      EXPECT_EQ(g_k9t4.voices[5].vol_front, r.front) << law << " p " << int(r.p);
      EXPECT_EQ(g_k9t4.voices[5].vol_rear, r.rear) << law << " p " << int(r.p);
    }
    poke16(sd_ram::PAN_MASK, 0xFFFF);
  };

  sequence(0x7F);
  boot();
  request(0, 0);
  run_driver_ticks(1);
  play_rows("ROM table");
  // From the variable, its low byte only; a change shows at the next update.
  poke16(sd_ram::VARS + 2 * 6, 0x5A30);
  run_driver_ticks(1);
  EXPECT_EQ(g_k9t4.voices[5].vol_front, 0x00EF);
  EXPECT_EQ(g_k9t4.voices[5].vol_rear, 0x00D0);
  poke16(sd_ram::VARS + 2 * 6, 0x0075);
  run_driver_ticks(1);
  EXPECT_EQ(g_k9t4.voices[5].vol_front, 0x0000);
  EXPECT_EQ(g_k9t4.voices[5].vol_rear, 0xD5EA);

  // The same law on the RAM table (here 2i): p 0x30 gives L1 R[16] = 32 and
  // L3 R[47] = 94.
  rom_.be16(sd_rom::HOOK_DEFAULTS + 2 * 22, sd_at::PAN_LAW_B_RAM);
  boot();
  for (u32 i = 0; i < 64; ++i) poke8(sd_ram::PAN_RAM + i, u8(2 * i));
  request(0, 0);
  run_driver_ticks(2);
  run_driver_ticks(1);
  EXPECT_EQ(g_k9t4.voices[5].vol_front, 0x00DF);
  EXPECT_EQ(g_k9t4.voices[5].vol_rear, 0x00A1);
}

// The voice update on voice 2: the pitch is the sum of the note's pitch,
// both modulator offsets, the global and the instrument's pitch offset, and
// the frequency lies between T[n] and T[n + 1] by the sum's low byte; the
// attenuation adds the envelope's high byte, the note's volume and the
// track's attenuation, each sum held at 0xFF, and a level whose pan
// attenuation plus it passes 0xFF is 0. Here T[0x30] = 0x1000, T[0x31] =
// 0x1300, T[0x32] = 0x2000, T[0x33] = 0x2400 and A[0xFF] = 0x5A, so that
// neither a missing term nor the level table's end can hide.
TEST_F(SoundDriver, VoiceUpdateSumsThePitchAndTheAttenuation) {
  rom_.be16(sd_rom::FREQUENCIES + 2 * 0x30, 0x1000);
  rom_.be16(sd_rom::FREQUENCIES + 2 * 0x31, 0x1300);
  rom_.be16(sd_rom::FREQUENCIES + 2 * 0x32, 0x2000);
  rom_.be16(sd_rom::FREQUENCIES + 2 * 0x33, 0x2400);
  rom_.b[sd_rom::LEVELS + 0xFF] = 0x5A;
  play_note(0x04, 0x40);  // note 0x30, fine 0x40
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  EXPECT_EQ(g_k9t4.voices[2].frequency, 0x10C0) << "0x1000 + 0x300 x 0x40 / 256";
  // 0x3040 + 0x0123 + 0xFF10 + 0x0011 + 0x0005 = 0x3089: 0x1000 + 0x300 x 0x89 / 256.
  poke16(vr + sd_vc::PENV_OFFSET, 0x0123);
  poke16(vr + sd_vc::LFO_OFFSET, 0xFF10);
  h8b::sub_onchip[u32(sd_ctx::PITCH_OFFSET) - h8b::SUB_ONCHIP_BASE] = 0x00;
  h8b::sub_onchip[u32(sd_ctx::PITCH_OFFSET) + 1 - h8b::SUB_ONCHIP_BASE] = 0x11;
  poke16(vr + sd_vc::PITCH_OFFSET, 0x0005);
  run_driver_ticks(1);
  EXPECT_EQ(g_k9t4.voices[2].frequency, 0x119B);

  // The static pan at the centre: L = 63, 64, 62, 63. The track's
  // attenuation is set again each tick from the byte its pointer names.
  const u32 track = sd::ram(ram16(vr + sd_vc::ATT_SOURCE)) - sd_trk::ATTENUATION;
  const u32 track_att = sd::ram(ram16(track + sd_trk::ATT_PTR));
  const struct {
    u8 env, volume, track;
    u16 front, rear;
  } rows[] = {
      {0x20, 0x10, 0x05, 0x8B8A, 0x8C8B},  // a = 0x35
      {0xF0, 0x20, 0x00, 0x0000, 0x0000},  // 0x110 held at 0xFF
      {0x80, 0x70, 0x20, 0x0000, 0x0000},  // 0xF0, then 0x110 held at 0xFF
      {0xA0, 0x20, 0x00, 0x5A00, 0x015A},  // a = 0xC0: L + a = 0xFF, 0x100, 0xFE, 0xFF
  };
  for (const auto& r : rows) {
    poke8(vr + sd_vc::ENV_ATT, r.env);
    poke8(vr + sd_vc::VOLUME, r.volume);
    poke8(track_att, r.track);
    run_driver_ticks(1);
    EXPECT_EQ(g_k9t4.voices[2].vol_front, r.front) << int(r.env) << " " << int(r.volume) << " " << int(r.track);
    EXPECT_EQ(g_k9t4.voices[2].vol_rear, r.rear) << int(r.env) << " " << int(r.volume) << " " << int(r.track);
  }
  poke8(track_att, 0);
}

// The pitch variable gives the note (its high byte) and the fine pitch (its
// low byte) at every update; a voice whose sample ended by itself (busy
// clear, key-off set) is no longer active.
TEST_F(SoundDriver, VoiceUpdateTakesThePitchVariableAndEndsWithTheSample) {
  rom_.be16(sd_rom::FREQUENCIES + 2 * 0x32, 0x2000);
  rom_.be16(sd_rom::FREQUENCIES + 2 * 0x33, 0x2400);
  poke16(sd_ram::VARS + 2 * 6, 0x3280);
  play_note(0x0F, 0x06);
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  poke16(sd_ram::VARS + 2 * 6, 0x3280);
  run_driver_ticks(1);
  EXPECT_EQ(ram8(vr + sd_vc::NOTE), 0x32);
  EXPECT_EQ(ram8(vr + sd_vc::FINE), 0x80);
  EXPECT_EQ(g_k9t4.voices[2].frequency, 0x2200);

  // Instrument 1 plays 0x10-0x14 once.
  rom_.sequence(0, 0x9000, {C_TRACK, 0x07, 0x01, C_TRACK,      0x09, 0x40, C_FIELD, 0x80,   0x11, 0x02, C_CLAIM,
                            0x80,    0x15, 0x01, C_INSTRUMENT, 0x80, 0x00, 0x01,    C_NOTE, 0x80, 0x30, 0xFF});
  boot();
  request(0, 0);
  run_driver_ticks(2);
  EXPECT_EQ(ram8(vr + sd_vc::ACTIVE), 0xFF);
  // The chip ends the sample within the tick; the next update finds busy
  // clear with the key-off bit (0x2000) and ends the voice, before the next
  // strobe clears that bit.
  run_driver_ticks(1);
  EXPECT_EQ(ram8(vr + sd_vc::ACTIVE), 0) << "ended by the chip";
}

// Pan law A from a variable (mode 0x40, V[6]: p its high byte, q its low
// byte), read again at every update. The pan table here is P[i] = 4i, so
// that sums pass 0xFF and saturate; the levels read back 255 - L.
TEST_F(SoundDriver, PanLawAOnBothFormsWithSignedPositionsAndSaturation) {
  struct row {
    u16 v;            // V[6]: p:q
    u16 front, rear;  // levels L0:L1 and L2:L3
  };
  rom_.sequence(0, 0x9000, {C_TRACK, 0x07, 0x01,    C_TRACK, 0x09,         0x40, C_FIELD, 0x80, 0x11,    0x05,
                            C_CLAIM, 0x80, 0x15,    0x40,    C_INSTRUMENT, 0x80, 0x00,    0x00, C_FIELD, 0x80,
                            0x0E,    0x40, C_FIELD, 0x80,    0x03,         0x06, C_NOTE,  0x80, 0x30,    0xFF});
  for (u32 i = 0; i < 64; ++i) rom_.b[sd_rom::PAN_TABLE + i] = u8(4 * i);
  auto play_rows = [&](const char* law, std::initializer_list<row> rows) {
    boot();
    request(0, 0);
    run_driver_ticks(2);
    for (const row& r : rows) {
      poke16(sd_ram::VARS + 2 * 6, r.v);
      run_driver_ticks(1);
      EXPECT_EQ(g_k9t4.voices[5].vol_front, r.front) << law << " V " << std::hex << r.v;
      EXPECT_EQ(g_k9t4.voices[5].vol_rear, r.rear) << law << " V " << std::hex << r.v;
    }
  };
  // Table form: i = (p + 63) >> 1 and j = (q + 63) >> 1, both signed.
  play_rows("table", {
                         // i 39, j 23: L0 156+160 and L1 96+160 saturate, L2 156+92, L3 96+92.
                         {0x10F0, 0x0000, 0x0743},
                         // i 0, j 63: L0 0+0, L1 252+0, L2 0+252, L3 252+252 saturates.
                         {0xC13F, 0xFF03, 0x0300},
                         // i 63, j 63: L0 252+0, L1 0+0, L2 252+252 saturates, L3 0+252.
                         {0x3F3F, 0x03FF, 0x0003},
                     });
  // Linear form: p >= 0 sets L0 = L2 = 4p (8 bits), else L1 = L3 = 4 NOT p;
  // q >= 0 adds 4q to L2 and L3, else 4 NOT q to L0 and L1, saturating.
  rom_.be16(sd_rom::HOOK_DEFAULTS + 2 * 23, sd_at::PAN_LAW_A_LINEAR);
  play_rows("linear", {
                          {0x1030, 0xBFFF, 0x003F},  // L 0x40, 0, 0x40 + 0xC0 saturates, 0xC0
                          {0xF0E8, 0xA367, 0xFFC3},  // L 0x5C, 0x3C + 0x5C, 0, 0x3C
                          {0x507F, 0xBFFF, 0x0003},  // 4p and 4q keep 8 bits: L 0x40, 0, 0xFF, 0xFC
                          {0x7F00, 0x03FF, 0x03FF},  // L 0xFC, 0, 0xFC, 0
                          {0x8080, 0x0300, 0xFF03},  // L 0xFC, 0xFC + 0xFC saturates, 0, 0xFC
                      });
}

TEST_F(SoundDriver, VolumeEnvelopeFallsHoldsAndReleases) {
  rom_.sequence(0, 0x9000, {C_TRACK,      0x07, 0x01, C_TRACK, 0x09,    0x40, C_FIELD, 0x80, 0x11, 0x02,
                            C_CLAIM,      0x80, 0x15, 0x01,    C_FIELD, 0x80, 0x06,    0x01,  // volume envelope 1
                            C_FIELD,      0x80, 0x09, 0x14,                                   // release after 20 ticks
                            C_INSTRUMENT, 0x80, 0x00, 0x00,    C_NOTE,  0x80, 0x30,    0xFF});
  boot();
  request(0, 0);
  run_driver_ticks(2);
  // Falls from 0xFF by R[0x10] = 0x1000 a tick: attenuation 0xEF, 0xDF, ...
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  EXPECT_EQ(ram8(vr + sd_vc::ENV_ATT), 0xEF);
  run_driver_ticks(15);
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0x0080) << "at its target";
  EXPECT_EQ(ram16(vr + sd_vc::VOL_ROUTINE), sd_at::VOL_ENV_HOLD);
  EXPECT_EQ(g_k9t4.voices[2].vol_front, 0xC0BF);
  // The release count runs in the ticks the envelope moved or held, not in
  // the one where its segment ended.
  run_driver_ticks(4);
  EXPECT_EQ(ram16(vr + sd_vc::VOL_ROUTINE), sd_at::VOL_ENV_HOLD) << "19 counted ticks";
  run_driver_ticks(1);
  EXPECT_EQ(ram16(vr + sd_vc::VOL_ROUTINE), sd_at::VOL_ENV_RISE) << "released after 20";
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0x0080);
  run_driver_ticks(31);
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0xF880);
  EXPECT_EQ(ram8(vr + sd_vc::ACTIVE), 0xFF);
  run_driver_ticks(1);
  EXPECT_EQ(ram8(vr + sd_vc::ACTIVE), 0) << "the envelope's end ends the note";
  EXPECT_FALSE(g_k9t4.voices[2].flags & K9T4_BUSY);
}

// Falls to targets other than 0, where the borrow cannot end the segment:
// one step reaches the target's high byte exactly, the next segment's step
// passes its target; each lands on the target x 256 + 0x80.
TEST_F(SoundDriver, VolumeEnvelopeFallsLandOnTheirTargets) {
  rom_.le16(kVolEnv + 2, 0x8A10);
  rom_.bytes(0x8A10, {0x10, 0x4F,  // step R[0x10] = 0x1000 down to 0x4F
                      0x08, 0x40,  // step R[0x08] = 0x0800 down to 0x40
                      0xFE, 0xFF});
  play_note(0x06, 0x02);  // volume envelope 2
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0xEFFF) << "from silence, one step";
  run_driver_ticks(9);
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0x5FFF);
  EXPECT_EQ(ram16(vr + sd_vc::VOL_ROUTINE), sd_at::VOL_ENV_FALL);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0x4F80) << "0x4FFF reaches 0x4F";
  EXPECT_EQ(ram8(vr + sd_vc::ENV_TARGET), 0x40);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0x4780) << "0x4780 is above 0x40: the fall goes on";
  EXPECT_EQ(ram16(vr + sd_vc::VOL_ROUTINE), sd_at::VOL_ENV_FALL);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0x4080) << "0x3F80 passes 0x40";
  EXPECT_EQ(ram16(vr + sd_vc::VOL_ROUTINE), sd_at::VOL_ENV_HOLD);
  run_driver_ticks(3);
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0x4080) << "held";
  EXPECT_EQ(ram8(vr + sd_vc::ACTIVE), 0xFF);
}

// Rises after a fall: one step passes its target, the next segment's step
// reaches its target's high byte exactly; either ends the segment there and
// the following one starts in the same tick.
TEST_F(SoundDriver, VolumeEnvelopeRisesLandOnTheirTargets) {
  rom_.le16(kVolEnv + 2, 0x8A10);
  rom_.bytes(0x8A10, {0x10, 0x20,  // step R[0x10] = 0x1000 down to 0x20
                      0x08, 0x2C,  // step R[0x08] = 0x0800 up to 0x2C
                      0x08, 0x3C,  // and up to 0x3C
                      0x04, 0x10,  // step R[0x04] = 0x0400 down to 0x10
                      0xFE, 0xFF});
  play_note(0x06, 0x02);  // volume envelope 2
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  run_driver_ticks(13);
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0x2080) << "0x1FFF passes 0x20";
  EXPECT_EQ(ram16(vr + sd_vc::VOL_ROUTINE), sd_at::VOL_ENV_RISE);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0x2880);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0x2C80) << "0x3080 passes 0x2C";
  EXPECT_EQ(ram8(vr + sd_vc::ENV_TARGET), 0x3C);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0x3480);
  EXPECT_EQ(ram16(vr + sd_vc::VOL_ROUTINE), sd_at::VOL_ENV_RISE);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0x3C80) << "0x3C80 reaches 0x3C";
  EXPECT_EQ(ram16(vr + sd_vc::VOL_ROUTINE), sd_at::VOL_ENV_FALL);
  EXPECT_EQ(ram8(vr + sd_vc::ENV_TARGET), 0x10);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(vr + sd_vc::ENV_ATT), 0x3880) << "the fall's first step";
}

// The pitch envelope on voice 2: a rate and a depth, then points (centre
// 0x64) that the envelope glides between as its phase runs, a rate and depth
// change (0xFD), a loop back to the point after it (0xFE), and an end.
class PitchEnvelope : public SoundDriver {
 protected:
  static constexpr u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  // Plays a note with pitch envelope 1, whose data is `env`; returns after
  // the envelope's first tick.
  void play(std::initializer_list<u8> env) {
    rom_.le16(0x8300, 0x8B00);
    rom_.bytes(0x8B00, env);
    play_note(0x07, 0x01);  // pitch envelope 1
  }
};

TEST_F(PitchEnvelope, GlidesBetweenPointsChangesRateAndLoops) {
  play({0x50, 0x90,          // rate, depth
        0x64, 0x7A, 0x50,    // points
        0xFD, 0xA0, 0x40,    // new rate and depth; the loop starts after them
        0x60, 0x68, 0xFE});  // points, loop
  struct Tick {
    u16 value, offset;
    u8 cur, phase, rate, depth;
  };
  // value = current x 256 + (next - current) x phase, signed; offset = the
  // value's distance from 0x6400, halved, times the depth / 256, one's
  // complemented below 0x6400.
  const Tick ticks[] = {
      {0x6AE0, 0x01EF, 0x64, 0x50, 0x50, 0x90},  // towards 0x7A
      {0x71C0, 0x03DE, 0x64, 0xA0, 0x50, 0x90},
      {0x78A0, 0x05CD, 0x64, 0xF0, 0x50, 0x90},
      {0x6F80, 0x033C, 0x7A, 0x40, 0x50, 0x90},  // the phase carried: at 0x7A, towards 0x50
      {0x6260, 0xFF8A, 0x7A, 0x90, 0x50, 0x90},  // below the centre
      {0x5540, 0xFBD9, 0x7A, 0xE0, 0x50, 0x90},
      {0x5300, 0xFDDF, 0x50, 0x30, 0xA0, 0x40},  // at 0x50; rate 0xA0, depth 0x40, towards 0x60
      {0x5D00, 0xFF1F, 0x50, 0xD0, 0xA0, 0x40},
      {0x6380, 0xFFEF, 0x60, 0x70, 0xA0, 0x40},
      {0x6780, 0x0070, 0x68, 0x10, 0xA0, 0x40},  // at 0x68, looped: towards 0x60
      {0x6280, 0xFFCF, 0x68, 0xB0, 0xA0, 0x40},
      {0x6280, 0xFFCF, 0x60, 0x50, 0xA0, 0x40},  // at 0x60, towards 0x68 again
      {0x6780, 0x0070, 0x60, 0xF0, 0xA0, 0x40},
      {0x6380, 0xFFEF, 0x68, 0x90, 0xA0, 0x40},
  };
  for (size_t t = 0; t < std::size(ticks); ++t) {
    const Tick& k = ticks[t];
    if (t) run_driver_ticks(1);
    EXPECT_EQ(ram16(vr + sd_vc::PENV_VALUE), k.value) << "tick " << t + 1;
    EXPECT_EQ(ram16(vr + sd_vc::PENV_OFFSET), k.offset) << "tick " << t + 1;
    EXPECT_EQ(ram8(vr + sd_vc::PENV_CUR), k.cur) << "tick " << t + 1;
    EXPECT_EQ(ram8(vr + sd_vc::PENV_PHASE), k.phase) << "tick " << t + 1;
    EXPECT_EQ(ram8(vr + sd_vc::PENV_RATE), k.rate) << "tick " << t + 1;
    EXPECT_EQ(ram8(vr + sd_vc::PENV_DEPTH), k.depth) << "tick " << t + 1;
  }
}

// The phase carries only past 0xFF: rate 0x55 reaches 0xFF on the third
// tick and stays on its point. A value of 0xE400 lies 0x8000 from the
// centre, below it as a signed distance: its magnitude 0x8000 halves with
// bit 15 kept to 0xC000.
TEST_F(PitchEnvelope, PhaseAt0xFFAndADistanceOf0x8000) {
  play({0x55, 0x40, 0x64, 0x70, 0x68, 0xF0});
  struct Tick {
    u16 value;
    u8 cur, phase;
  };
  const Tick ticks[] = {
      {0x67FC, 0x64, 0x55},  // 0x6400 + 12 x 0x55
      {0x6BF8, 0x64, 0xAA},
      {0x6FF4, 0x64, 0xFF},  // 12 x 0xFF: no carry yet
      {0x6D60, 0x70, 0x54},  // carried: 0x7000 - 8 x 0x54
  };
  for (size_t t = 0; t < std::size(ticks); ++t) {
    if (t) run_driver_ticks(1);
    EXPECT_EQ(ram16(vr + sd_vc::PENV_VALUE), ticks[t].value) << "tick " << t + 1;
    EXPECT_EQ(ram8(vr + sd_vc::PENV_CUR), ticks[t].cur) << "tick " << t + 1;
    EXPECT_EQ(ram8(vr + sd_vc::PENV_PHASE), ticks[t].phase) << "tick " << t + 1;
  }
  rom_ = driver_rom();
  play({0x40, 0x40, 0xE4, 0xE4, 0xF0});
  EXPECT_EQ(ram16(vr + sd_vc::PENV_VALUE), 0xE400);
  EXPECT_EQ(ram16(vr + sd_vc::PENV_OFFSET), 0xCFFF) << "0xC000 x 0x40 / 256 = 0x3000, complemented";
}

// Any other command ends the envelope at its current point and clears the
// voice's envelope number; with a depth of 0 the offset is left as it is.
TEST_F(PitchEnvelope, EndsAtTheCurrentPointAndDepthZeroLeavesTheOffset) {
  play({0x80, 0x00, 0x70, 0x6A, 0xF3, 0x50});
  EXPECT_EQ(ram16(vr + sd_vc::PENV_VALUE), 0x6D00);
  poke16(vr + sd_vc::PENV_OFFSET, 0x1234);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(vr + sd_vc::PENV_VALUE), 0x6A00) << "ended at 0x6A";
  EXPECT_EQ(ram8(vr + sd_vc::PITCH_ENV), 0);
  EXPECT_EQ(ram8(vr + sd_vc::PITCH_ENV_HI), 0);
  EXPECT_EQ(ram16(vr + sd_vc::PENV_OFFSET), 0x1234);
  run_driver_ticks(2);
  EXPECT_EQ(ram16(vr + sd_vc::PENV_VALUE), 0x6A00);
  EXPECT_EQ(ram8(vr + sd_vc::PENV_PHASE), 0x00) << "no envelope runs";
}

// Portamento on voice 2: a note with speed 0 takes its pitch at once; with a
// speed the pitch glides toward note x 256 + fine by speed x (k + 1) / 2 a
// tick upward and speed x (k - 1) / 2 downward, k the signed high byte of
// the way left, so the glide slows near the note; a step that reaches or
// passes the note ends on it.
TEST_F(SoundDriver, PortamentoGlidesAndSlowsTowardTheNote) {
  rom_
      .sequence(
          0,
          0x9000, {C_TRACK, 0x07,    0x01, C_TRACK, 0x09,   0x40,         C_FIELD, 0x80, 0x11,
                   0x02,    C_CLAIM, 0x80, 0x15,    0x01,   C_INSTRUMENT, 0x80,    0x00, 0x00,
                   C_FIELD, 0x80,    0x04, 0x40,    C_NOTE, 0x80,         0x30,           // 0x3040 at once
                   0x84,    C_FIELD, 0x80, 0x0D,    0x20,   C_NOTE,       0x80,    0x33,  // up to 0x3340 at speed 0x20
                   0xA8,    C_FIELD, 0x80, 0x04,    0x14,   C_NOTE,       0x80,    0x31,  // down to 0x3114
                   0xFF});
  boot();
  request(0, 0);
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  std::vector<u16> path;
  for (int t = 0; t < 80; ++t) {
    run_driver_ticks(1);
    const u16 pitch = ram16(vr + sd_vc::PITCH);
    if (path.empty() || path.back() != pitch) path.push_back(pitch);
  }
  const std::vector<u16> want = {
      0x0000, 0x3040,
      // up: 0x0300 to go, k = 3, steps of 0x20 x 4 / 2 = 0x40, then 0x30, 0x20, 0x10
      0x3080, 0x30B0, 0x30E0, 0x3110, 0x3140, 0x3170, 0x3190, 0x31B0, 0x31D0, 0x31F0, 0x3210, 0x3230, 0x3250, 0x3260,
      0x3270, 0x3280, 0x3290, 0x32A0, 0x32B0, 0x32C0, 0x32D0, 0x32E0, 0x32F0, 0x3300, 0x3310, 0x3320, 0x3330, 0x3340,
      // down: -0x022C to go, k = -3, steps of 0x20 x -4 / 2 = -0x40, then -0x30, -0x20; the last passes
      0x3300, 0x32D0, 0x32A0, 0x3270, 0x3240, 0x3210, 0x31F0, 0x31D0, 0x31B0, 0x3190, 0x3170, 0x3150, 0x3130, 0x3114};
  EXPECT_EQ(path, want);
}

// Glides of two steps within one semitone (k = 0 up, k = -1 down): a step of
// speed x 1 / 2 up, or speed x -2 / 2 down. From 0x3040: speed 0x40 up to
// 0x3061 stops one short at 0x3060, then the next step passes and the pitch
// is the target; speed 0x20 down to 0x3040 stops one short at 0x3041 the
// same way; speed 0x42 up to 0x3060 and 0x21 down to 0x3040 pass their
// targets by one with the first step and stop on them.
TEST_F(SoundDriver, PortamentoStopsOneShortOrPassesByOne) {
  rom_.sequence(0, 0x9000,
                {C_TRACK, 0x07, 0x01,         C_TRACK, 0x09,    0x40, C_FIELD, 0x80, 0x11,   0x02, C_CLAIM, 0x80,
                 0x15,    0x01, C_INSTRUMENT, 0x80,    0x00,    0x00, C_FIELD, 0x80, 0x04,   0x40, C_NOTE,  0x80,
                 0x30,    0x88,  // 0x3040 at once
                 C_FIELD, 0x80, 0x0D,         0x40,    C_FIELD, 0x80, 0x04,    0x61, C_NOTE, 0x80, 0x30,    0x88,
                 C_FIELD, 0x80, 0x0D,         0x20,    C_FIELD, 0x80, 0x04,    0x40, C_NOTE, 0x80, 0x30,    0x88,
                 C_FIELD, 0x80, 0x0D,         0x42,    C_FIELD, 0x80, 0x04,    0x60, C_NOTE, 0x80, 0x30,    0x88,
                 C_FIELD, 0x80, 0x0D,         0x21,    C_FIELD, 0x80, 0x04,    0x40, C_NOTE, 0x80, 0x30,    0xFF});
  boot();
  request(0, 0);
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  std::vector<u16> path;
  for (int t = 0; t < 120; ++t) {
    run_driver_ticks(1);
    const u16 pitch = ram16(vr + sd_vc::PITCH);
    if (path.empty() || path.back() != pitch) path.push_back(pitch);
  }
  EXPECT_EQ(path, (std::vector<u16>{0x0000, 0x3040, 0x3060, 0x3061, 0x3041, 0x3040, 0x3060, 0x3040}));
}

// The LFO's sawtooth (shape 0x0C) on voice 2, from LFO record 2: a delay of
// two ticks, then every tick the speed and the depth move toward their
// targets (the depth passing its target, the speed reaching it), the phase's
// high byte advances by the speed and is the value, and the offset is
// depth x value / 4, or for a value from 0x80 the product with its magnitude
// one's complemented, / 4 with the top three bits set.
TEST_F(SoundDriver, LfoSawtoothAfterItsDelay) {
  rom_.bytes(0x8600, {0x00, 0x09, 0x11, 0x22, 0x33, 0x44, 0x05, 0x06});  // record 1, not used
  rom_.bytes(0x8608, {0x0C,                                              // sawtooth
                      0x02,                                              // delay
                      0x50, 0x20,                                        // speed, depth
                      0x70, 0x25,                                        // their targets
                      0x08, 0x02});                                      // their steps: R[8] = 0x0800, R[2] = 0x0200
  play_note(0x0C, 0x02);                                                 // LFO 2
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  EXPECT_EQ(ram8(vr + sd_vc::LFO_DELAY), 1) << "the first tick counted the delay down";
  EXPECT_EQ(ram16(vr + sd_vc::LFO_OFFSET), 0);
  struct Tick {
    u16 speed, depth;
    u8 value;
    u16 offset;
  };
  const Tick ticks[] = {
      {0x5000, 0x2000, 0x00, 0x0000},  // the delay's second tick
      {0x5800, 0x2200, 0x58, 0x02EC},  // 0x22 x 0x58 / 4
      {0x6000, 0x2400, 0xB8, 0xFD77},  // 0x24 x 0x48 = 0x0A20: ~ 0xF5DF, / 4 = 0x3D77, | 0xE000
      {0x6800, 0x2500, 0x20, 0x0128},  // the depth passes 0x25: 0x25 x 0x20 / 4
      {0x7000, 0x2500, 0x90, 0xFBF3},  // the speed reaches 0x70; 0x25 x 0x70 = 0x1030
      {0x7000, 0x2500, 0x00, 0x0000}, {0x7000, 0x2500, 0x70, 0x040C},
  };
  for (size_t t = 0; t < std::size(ticks); ++t) {
    const Tick& k = ticks[t];
    run_driver_ticks(1);
    EXPECT_EQ(ram16(vr + sd_vc::LFO_SPEED), k.speed) << "tick " << t + 2;
    EXPECT_EQ(ram16(vr + sd_vc::LFO_DEPTH), k.depth) << "tick " << t + 2;
    EXPECT_EQ(ram8(vr + sd_vc::LFO_PHASE), k.value) << "tick " << t + 2;
    EXPECT_EQ(ram16(vr + sd_vc::LFO_OFFSET), k.offset) << "tick " << t + 2;
  }
}

// A table shape (shape 1) on voice 2, without a delay, speed 0x28 and depth
// 0x10 at their targets: the point k is bits 5-8 of the phase, the slope byte
// at 0x6FA3 + 2 x (16 + k) with the base byte before it, f = (phase AND 0x1F)
// x 8, value = base +- f x 2 x (slope AND 0x7F) / 256 by the slope's bit 7.
TEST_F(SoundDriver, LfoTableShapeReadsItsPointsSlopesAndFractions) {
  const u32 shape1 = 0x6FA3 + 2 * 16;
  rom_.bytes(shape1 - 1, {0x10, 0x05,                                     // k = 0: base 0x10, up 5
                          0x30, 0x83,                                     // k = 1: base 0x30, down 3
                          0xC0, 0x10,                                     // k = 2: base 0xC0, up 16
                          0x00, 0x40,                                     // k = 3: base 0, up 64
                          0x77, 0x01,                                     // k = 4
                          0x22, 0x99});                                   // k = 5: base 0x22
  rom_.bytes(0x6FA3 + 2 * 32 - 1, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F, 0x7F});  // shape 2, not used
  rom_.bytes(0x8600, {0x00, 0x09, 0x11, 0x22, 0x33, 0x44, 0x05, 0x06});   // record 1, not used
  rom_.bytes(0x8608, {0x01, 0x00, 0x28, 0x10, 0x28, 0x10, 0x08, 0x02});
  play_note(0x0C, 0x02);
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  struct Tick {
    u16 phase_before;
    u16 offset;
  };
  const Tick ticks[] = {
      {0x0000, 0x0040},  // k 0, f 0: 0x10; 0x10 x 0x10 / 4
      {0x0028, 0x00BC},  // k 1, f 0x40: 0x40 x 2 x 3 / 256 = 1 down: 0x2F; 0x10 x 0x2F / 4
      {0x0050, 0xFF3F},  // k 2, f 0x80: 0x80 x 2 x 16 / 256 = 16 up: 0xD0, magnitude 0x30:
                         //   0x10 x 0x30 = 0x0300, ~ 0xFCFF, / 4 = 0x3F3F, | 0xE000
      {0x0078, 0x0180},  // k 3, f 0xC0: 0xC0 x 2 x 64 / 256 = 96: 0x60; 0x10 x 0x60 / 4
      {0x00A0, 0x0088},  // k 5, f 0: the base 0x22
  };
  // The note's first tick ran the LFO at phase 0.
  for (size_t t = 0; t < std::size(ticks); ++t) {
    const Tick& k = ticks[t];
    if (t) run_driver_ticks(1);
    EXPECT_EQ(ram16(vr + sd_vc::LFO_PHASE), u16(k.phase_before + 0x28)) << "tick " << t + 1;
    EXPECT_EQ(ram16(vr + sd_vc::LFO_OFFSET), k.offset) << "tick " << t + 1;
  }
}

// The three random shapes on voice 2, depth 0x10, with generator B's state
// set before the note (0x5500 but in the last row). Its step shifts left and brings in bit 14
// XOR bit 6; the draws (the state's high byte) are:
//   0x5500 -> 0xAA01 (0xAA) -> 0x5402 (0x54) -> 0xA805 (0xA8) -> 0x500A (0x50)
//   -> 0xA015 (0xA0) -> 0x402A (0x40).
// Each row is the phase and the offset after one tick, the first row after
// the note's first tick.
TEST_F(SoundDriver, LfoRandomShapesDrawFromGeneratorB) {
  struct Tick {
    u16 phase, offset;
  };
  struct Shape {
    u8 shape, speed;
    u16 state;
    std::vector<Tick> ticks;
  };
  const Shape shapes[] = {
      // 0x0D, glide: the high byte is the target, the low byte the position,
      // compared as signed values; a move that would reach or pass the target
      // draws a new one instead.
      {0x0D,
       0x2B,
       0x5500,
       {{0xAA00, 0x0000},    // equal: target 0xAA drawn, no output
        {0xAAD5, 0xFF53},    // 0 - 0x2B toward -0x56: 0xD5; 0x10 x 0x2B = 0x2B0, ~ 0xFD4F, / 4, | 0xE000
        {0x54D5, 0xFF53},    // -0x56 reaches the target: 0x54 drawn, the position stays
        {0x5400, 0x0000},    // up toward 0x54
        {0x542B, 0x00AC},    // 0x10 x 0x2B / 4
        {0xA82B, 0x00AC}}},  // 0x56 passes 0x54: 0xA8 drawn
      // The same glide with speed 0x2A, whose steps land on the targets:
      // landing on one draws the next as passing it does, upward too.
      {0x0D,
       0x2A,
       0x5500,
       {{0xAA00, 0x0000},
        {0xAAD6, 0xFF57},  // 0x10 x 0x2A = 0x2A0, ~ 0xFD5F, / 4, | 0xE000
        {0xAAAC, 0xFEAF},
        {0x54AC, 0xFEAF},  // -0x7E passes -0x56: 0x54 drawn
        {0x54D6, 0xFF57},
        {0x5400, 0x0000},
        {0x542A, 0x00A8},
        {0xA82A, 0x00A8}}},  // 0x54 reaches 0x54: 0xA8 drawn, the position stays
      // 0x0E, hold: the high byte counts ticks up to the speed, then a value
      // is drawn and the count starts again.
      {0x0E,
       0x03,
       0x5500,
       {{0x0100, 0x0000},
        {0x0200, 0x0000},
        {0x00AA, 0xFEA7},  // 0xAA: magnitude 0x56, 0x10 x 0x56 = 0x560, ~ 0xFA9F, / 4 = 0x3EA7
        {0x01AA, 0xFEA7},
        {0x02AA, 0xFEA7},
        {0x0054, 0x0150}}},  // 0x10 x 0x54 / 4
      // Above 0x0E, hold of random length: the high byte counts down; below 0
      // it restarts at a draw modulo the speed, then the value is drawn.
      {0x0F,
       0x07,
       0x5500,
       {{0x0254, 0x0150},  // 0xAA mod 7 = 2, value 0x54
        {0x0154, 0x0150},
        {0x0054, 0x0150},
        {0x0050, 0x0140},    // 0xA8 mod 7 = 0, value 0x50
        {0x0640, 0x0100}}},  // 0xA0 mod 7 = 6, value 0x40
      // A state of 0 steps to 0, which becomes 0x0100: the draw is 1.
      {0x0E, 0x03, 0x0000, {{0x0100, 0x0000}, {0x0200, 0x0000}, {0x0001, 0x0004}}},
  };
  for (const Shape& sh : shapes) {
    rom_ = driver_rom();
    rom_.bytes(0x8600, {0x00, 0x09, 0x11, 0x22, 0x33, 0x44, 0x05, 0x06});  // record 1, not used
    rom_.bytes(0x8608, {sh.shape, 0x00, sh.speed, 0x10, sh.speed, 0x10, 0x08, 0x02});
    rom_.sequence(0, 0x9000, {C_TRACK,      0x07,    0x01, C_TRACK, 0x09,   0x40,    C_FIELD, 0x80, 0x11,
                              0x02,         C_CLAIM, 0x80, 0x15,    0x01,   C_FIELD, 0x80,    0x0C, 0x02,
                              C_INSTRUMENT, 0x80,    0x00, 0x00,    C_NOTE, 0x80,    0x30,    0xFF});
    boot();
    h8b::sub_wr16(nullptr, sd_ctx::RAND_B, sh.state);
    request(0, 0);
    run_driver_ticks(2);
    const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
    for (size_t t = 0; t < sh.ticks.size(); ++t) {
      if (t) run_driver_ticks(1);
      EXPECT_EQ(ram16(vr + sd_vc::LFO_PHASE), sh.ticks[t].phase) << "shape " << int(sh.shape) << " tick " << t + 1;
      EXPECT_EQ(ram16(vr + sd_vc::LFO_OFFSET), sh.ticks[t].offset) << "shape " << int(sh.shape) << " tick " << t + 1;
    }
  }
}

// A one-position pan envelope (mode 0x7E) on voice 2, envelope 2 of the
// table: a delay, a start position, a segment upward by R[0x10] = 0x1000 a
// tick that passes 0xFF (positions count modulo 256), one downward by
// R[0x100 - 0xF8] = 0x0800, each ending on its target, then the end, which
// hands the voice back to the static pan.
TEST_F(SoundDriver, OnePositionPanEnvelopeMovesWrapsAndEnds) {
  rom_.le16(0x8500, 0x8C00);  // envelope 1, not used
  rom_.bytes(0x8C00, {0x01, 0x40, 0x80});
  rom_.le16(0x8502, 0x8C10);
  rom_.bytes(0x8C10, {0x02, 0xF0,  // delay 2, start at 0xF0
                      0x10, 0x20,  // up to 0x20
                      0xF8, 0x10,  // down to 0x10
                      0x80});      // end
  play_pan_note(0x7E);
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  std::vector<u16> path;
  int delayed = 0;
  for (int t = 0; t < 20 && ram16(vr + sd_vc::PAN_ROUTINE) != sd_at::PAN_STATIC; ++t) {
    run_driver_ticks(1);
    if (ram16(vr + sd_vc::PAN_ROUTINE) != sd_at::PAN_ENV_ONE) continue;
    const u16 at = ram16(vr + sd_vc::PANENV_POS1);
    if (path.empty() || path.back() != at) path.push_back(at);
    delayed += ram8(vr + sd_vc::PANENV_DELAY) != 0;
  }
  EXPECT_EQ(ram16(vr + sd_vc::PAN_ROUTINE), sd_at::PAN_STATIC);
  EXPECT_EQ(delayed, 1) << "the delay of 2: the start's tick counts 1, the next reads on";
  EXPECT_EQ(path, (std::vector<u16>{0xF000, 0x0000, 0x1000, 0x2000, 0x1800}));
  EXPECT_EQ(ram16(vr + sd_vc::PANENV_POS1), 0x1000) << "on its last target when it ended";
}

// A one-position pan envelope with a loop: 0x81 marks the place after the
// segment that follows it, 0x82 goes back there. Envelope 2: delay 1, start
// 0x10, loop mark, up to 0x30 by R[0x10] = 0x1000, then (the loop) down to
// 0x20 by R[8] = 0x0800 and up to 0x30 by 0x1000, and back.
TEST_F(SoundDriver, OnePositionPanEnvelopeLoopsBackToItsMark) {
  rom_.le16(0x8500, 0x8C00);  // envelope 1, not used
  rom_.bytes(0x8C00, {0x01, 0x40, 0x80});
  rom_.le16(0x8502, 0x8C10);
  rom_.bytes(0x8C10, {0x01, 0x10, 0x81, 0x10, 0x30, 0xF8, 0x20, 0x10, 0x30, 0x82});
  play_pan_note(0x7E);
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  std::vector<u16> path;
  for (int t = 0; t < 40 && path.size() < 11; ++t) {
    run_driver_ticks(1);
    if (ram16(vr + sd_vc::PAN_ROUTINE) == sd_at::PAN_ENV_ONE) path.push_back(ram16(vr + sd_vc::PANENV_POS1));
  }
  // Each tick: 0x1000 at the start, then the way up in two steps, down in
  // two, up in one, and from the loop the same three again.
  EXPECT_EQ(path,
            (std::vector<u16>{0x1000, 0x2000, 0x3000, 0x2800, 0x2000, 0x3000, 0x2800, 0x2000, 0x3000, 0x2800, 0x2000}));
}

// A one-position pan envelope whose steps miss their targets by one: R[5] =
// 0x0FFF over the way of 0x10 (0x1000) stops one short and arrives the tick
// after, up and then down; R[6] = 0x1001 passes the target by one and
// arrives at once, up and down. Each tick: the position's high byte and the
// target it moves to.
TEST_F(SoundDriver, OnePositionPanEnvelopeStepsOneShortAndOnePast) {
  rom_.be16(sd_rom::RATES + 2 * 5, 0x0FFF);
  rom_.be16(sd_rom::RATES + 2 * 6, 0x1001);
  rom_.le16(0x8500, 0x8C00);  // envelope 1, not used
  rom_.bytes(0x8C00, {0x01, 0x40, 0x80});
  rom_.le16(0x8502, 0x8C10);
  rom_.bytes(0x8C10, {0x01, 0x10, 0x05, 0x20, 0xFB, 0x10, 0x06, 0x20, 0xFA, 0x10, 0x80});
  play_pan_note(0x7E);
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  std::vector<std::pair<u8, u8>> path;
  for (int t = 0; t < 20 && ram16(vr + sd_vc::PAN_ROUTINE) != sd_at::PAN_STATIC; ++t) {
    run_driver_ticks(1);
    if (ram16(vr + sd_vc::PAN_ROUTINE) != sd_at::PAN_ENV_ONE) continue;
    path.push_back({u8(ram16(vr + sd_vc::PANENV_POS1) >> 8), ram8(vr + sd_vc::PANENV_TARGET1)});
  }
  const std::vector<std::pair<u8, u8>> want = {
      {0x10, 0x20}, {0x1F, 0x20},  // 0x1FFF: one short of 0x20
      {0x20, 0x10}, {0x11, 0x10},  // arrived; down from 0x20FF to 0x1100, one short of 0x10
      {0x10, 0x20},                // arrived
      {0x20, 0x10},                // one past: arrived in one step
  };
  EXPECT_EQ(path, want);
  EXPECT_EQ(ram16(vr + sd_vc::PAN_ROUTINE), sd_at::PAN_STATIC) << "one past downward too, then the end";
  EXPECT_EQ(ram16(vr + sd_vc::PANENV_POS1) >> 8, 0x10);
}

// A one-position pan envelope's chain (0x83) and re-read (0x84). Envelope 2:
// delay 1, start 0x10, loop mark (the loop position is the segment's rate
// byte after the mark, so the byte before it is that segment's target 0x18),
// up to 0x18 by R[8] = 0x0800, up to 0x30 by R[0x10] = 0x1000, 0x84 (the
// start position becomes 0x18, not the loop byte 0x10 nor the last target
// 0x30), up to 0x20 by 0x1000, 0x83 (the pan position 2 becomes 3 in the voice
// and in its channel, delay 3, start 0x40), the end.
TEST_F(SoundDriver, OnePositionPanEnvelopeChainsAndReReadsItsStart) {
  rom_.le16(0x8500, 0x8C00);  // envelope 1, not used
  rom_.bytes(0x8C00, {0x01, 0x40, 0x80});
  rom_.le16(0x8502, 0x8C10);
  rom_.bytes(0x8C10, {0x01, 0x10, 0x81, 0x08, 0x18, 0x10, 0x30, 0x84, 0x10, 0x20, 0x83, 0x03, 0x40, 0x80});
  play_pan_note(0x7E);
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  std::vector<u16> path;
  std::vector<u8> delays;
  int t = 0;
  for (; t < 20 && ram16(vr + sd_vc::PAN_ROUTINE) != sd_at::PAN_STATIC; ++t) {
    run_driver_ticks(1);
    if (ram16(vr + sd_vc::PAN_ROUTINE) != sd_at::PAN_ENV_ONE) continue;
    path.push_back(ram16(vr + sd_vc::PANENV_POS1));
    delays.push_back(ram8(vr + sd_vc::PANENV_DELAY));
  }
  // Ticks: the start (read on: the first segment), 0x1800 (on target, the
  // second segment), 0x2800, on 0x30 then 0x84 gives 0x1800 and the third
  // segment, on 0x20 then 0x83 gives 0x4000 with the delay of 3, which runs
  // down over three ticks before the end is read.
  EXPECT_EQ(path, (std::vector<u16>{0x1000, 0x1800, 0x2800, 0x1800, 0x4000, 0x4000, 0x4000}));
  EXPECT_EQ(delays, (std::vector<u8>{0, 0, 0, 0, 3, 2, 1}));
  EXPECT_EQ(ram16(vr + sd_vc::PAN_ROUTINE), sd_at::PAN_STATIC);
  EXPECT_EQ(ram8(vr + sd_vc::PAN), 3) << "the voice's pan position moved on";
  EXPECT_EQ(ram8(sd::ram(ram16(vr + sd_vc::SOURCE)) + sd_ch::PAN), 3) << "and its channel's";
}

// A chain's delay byte: 0 is a delay of 1, 0xFF none (the envelope reads on
// in the same tick); each chain moves the pan position on by one.
TEST_F(SoundDriver, OnePositionPanEnvelopeChainDelaysOf0And0xFF) {
  rom_.le16(0x8500, 0x8C00);  // envelope 1, not used
  rom_.bytes(0x8C00, {0x01, 0x40, 0x80});
  rom_.le16(0x8502, 0x8C10);
  rom_.bytes(0x8C10, {0x01, 0x10, 0x83, 0x00, 0x40, 0x83, 0xFF, 0x50, 0x83, 0x02, 0x60, 0x80});
  // A silent output (0xFF) plus an attenuation of 0 is 0xFF, not past it:
  // its level is A[0xFF], here not 0.
  rom_.b[sd_rom::LEVELS + 0xFF] = 0x5A;
  play_pan_note(0x7E);
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  std::vector<u16> path;
  std::vector<u8> delays;
  for (int t = 0; t < 20 && ram16(vr + sd_vc::PAN_ROUTINE) != sd_at::PAN_STATIC; ++t) {
    run_driver_ticks(1);
    if (ram16(vr + sd_vc::PAN_ROUTINE) != sd_at::PAN_ENV_ONE) continue;
    path.push_back(ram16(vr + sd_vc::PANENV_POS1));
    delays.push_back(ram8(vr + sd_vc::PANENV_DELAY));
    // Law B at 0x40 and at 0x60 (quarters 1 and 2): front left silent.
    EXPECT_EQ(g_k9t4.voices[2].vol_front >> 8, 0x5A) << t;
  }
  // The start's delay runs out at once: the first chain gives 0x4000 with a
  // delay of 1; after it the second chain (no delay) gives 0x5000 and the
  // third, read in the same tick, 0x6000 with a delay of 2.
  EXPECT_EQ(path, (std::vector<u16>{0x4000, 0x6000, 0x6000}));
  EXPECT_EQ(delays, (std::vector<u8>{1, 2, 1}));
  EXPECT_EQ(ram16(vr + sd_vc::PAN_ROUTINE), sd_at::PAN_STATIC);
  EXPECT_EQ(ram8(vr + sd_vc::PAN), 5) << "three chains from pan position 2";
}

// A two-position pan envelope (mode 0x7C) on voice 2, envelope 2: delay 1,
// start 0x10 and 0x20, then three segments, the end.
// - R[6] = 0x0600 to 0x13 and 0x2A: d1 = 3, d2 = 10, the second governs and
//   moves by 0x0600; the first by (0x60000 / 10 = 0x9999) x 3 / 256 = 0x01CC
//   (with 11 or 9 as the divisor 0x01A2 or 0x0200).
// - 0xFE: R[2] = 0x0200, the first down to 0x0E, the second up to 0x2D:
//   d1 = 5, d2 = 3, the first governs and moves by 0x0200; the second by
//   (0x20000 / 3 = 0xAAAA) x 5 / 256 = 0x0355, more than the step, so it
//   passes its target and swings about it until the first arrives.
// - 0x83, a segment here: R[0x100 - 0x83 = 0x7D] = 0x7D00, to 0x20 and 0x90
//   (-112): d1 = 18, d2 = 157, the second governs; the first moves by
//   (0x7D0000 / 157 = 52178) x 18 / 256 = 3668 = 0x0E54.
// On arrival both positions take their targets as high bytes and keep their
// low bytes.
TEST_F(SoundDriver, TwoPositionPanEnvelopeSharesTheStepByTheLongerWay) {
  rom_.le16(0x8500, 0x8C00);  // envelope 1, not used
  rom_.bytes(0x8C00, {0x01, 0x40, 0x50, 0x80});
  rom_.le16(0x8502, 0x8C10);
  rom_.bytes(0x8C10, {0x01, 0x10, 0x20, 0x06, 0x13, 0x2A, 0xFE, 0x0E, 0x2D, 0x83, 0x20, 0x90, 0x80});
  play_pan_note(0x7C);
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  struct At {
    u16 p1, p2, s1, s2;
    u8 dir;
    bool operator==(const At&) const = default;
  };
  std::vector<At> path;
  for (int t = 0; t < 20 && ram16(vr + sd_vc::PAN_ROUTINE) != sd_at::PAN_STATIC; ++t) {
    run_driver_ticks(1);
    if (ram16(vr + sd_vc::PAN_ROUTINE) != sd_at::PAN_ENV_TWO) continue;
    path.push_back({ram16(vr + sd_vc::PANENV_POS1), ram16(vr + sd_vc::PANENV_POS2), ram16(vr + sd_vc::PANENV_STEP1),
                    ram16(vr + sd_vc::PANENV_STEP2), ram8(vr + sd_vc::PANENV_DIR)});
  }
  const std::vector<At> want = {
      {0x1000, 0x2000, 0x01CC, 0x0600, 1},  // the start's tick reads the first segment
      {0x11CC, 0x2600, 0x01CC, 0x0600, 1}, {0x1398, 0x2A00, 0x0200, 0x0355, 0},  // 0x2C00 passed 0x2A: both on target
      {0x1198, 0x2D55, 0x0200, 0x0355, 0}, {0x0F98, 0x2A00, 0x0200, 0x0355, 0},  // the second swings back below 0x2D
      {0x0E98, 0x2D55, 0x0E54, 0x7D00, 1},                                       // 0x0D98 passed 0x0E
      {0x1CEC, 0xB055, 0x0E54, 0x7D00, 1},                                       // 0x2D55 - 0x7D00
  };
  ASSERT_EQ(path.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(path[i].p1, want[i].p1) << "tick " << i + 1;
    EXPECT_EQ(path[i].p2, want[i].p2) << "tick " << i + 1;
    EXPECT_EQ(path[i].s1, want[i].s1) << "tick " << i + 1;
    EXPECT_EQ(path[i].s2, want[i].s2) << "tick " << i + 1;
    EXPECT_EQ(path[i].dir, want[i].dir) << "tick " << i + 1;
  }
  // The second passes -112 x 256 by the next step: both take their targets
  // and the end hands the voice back to the static pan.
  EXPECT_EQ(ram16(vr + sd_vc::PAN_ROUTINE), sd_at::PAN_STATIC);
  EXPECT_EQ(ram16(vr + sd_vc::PANENV_POS1), 0x2040) << "0x1CEC + 0x0E54 = 0x2B40 on 0x20";
  EXPECT_EQ(ram16(vr + sd_vc::PANENV_POS2), 0x9055) << "0xB055 - 0x7D00 = 0x3355 on 0x90";
}

// Two positions with equal ways, then a second position that stays: envelope
// 2 from 0x10 and 0x20.
// - R[6] = 0x0600 to 0x17 and 0x27: d1 = d2 = 7, so the second governs
//   (d2 >= d1) and moves by 0x0600; the first by (0x60000 / 7 = 56173) x 7 /
//   256 = 0x05FF.
// - R[5], here 0x0523, to 0x1A and 0x27: d1 = 3, d2 = 0, the first governs;
//   the zero divisor leaves the dividend's low word 0x2300 as the quotient,
//   so the second's step is 0x2300 x 3 / 256 = 0x69 (it is on its target
//   and does not move).
TEST_F(SoundDriver, TwoPositionPanEnvelopeOnEqualWaysAndAZeroWay) {
  rom_.be16(sd_rom::RATES + 2 * 5, 0x0523);
  rom_.le16(0x8500, 0x8C00);  // envelope 1, not used
  rom_.bytes(0x8C00, {0x01, 0x40, 0x50, 0x80});
  rom_.le16(0x8502, 0x8C10);
  rom_.bytes(0x8C10, {0x01, 0x10, 0x20, 0x06, 0x17, 0x27, 0x05, 0x1A, 0x27, 0x80});
  play_pan_note(0x7C);
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  std::vector<std::vector<u16>> path;
  for (int t = 0; t < 20 && ram16(vr + sd_vc::PAN_ROUTINE) != sd_at::PAN_STATIC; ++t) {
    run_driver_ticks(1);
    if (ram16(vr + sd_vc::PAN_ROUTINE) != sd_at::PAN_ENV_TWO) continue;
    path.push_back({ram16(vr + sd_vc::PANENV_POS1), ram16(vr + sd_vc::PANENV_POS2), ram16(vr + sd_vc::PANENV_STEP1),
                    ram16(vr + sd_vc::PANENV_STEP2), ram8(vr + sd_vc::PANENV_DIR)});
  }
  const std::vector<std::vector<u16>> want = {
      {0x1000, 0x2000, 0x05FF, 0x0600, 1},
      {0x15FF, 0x2600, 0x05FF, 0x0600, 1},
      {0x17FE, 0x2700, 0x0523, 0x0069, 0},  // 0x2C00 passed 0x27; the first keeps 0xFE of 0x1BFE
  };
  EXPECT_EQ(path, want);
  EXPECT_EQ(ram16(vr + sd_vc::PAN_ROUTINE), sd_at::PAN_STATIC);
  EXPECT_EQ(ram16(vr + sd_vc::PANENV_POS1), 0x1A21) << "0x17FE + 0x0523 = 0x1D21 passed 0x1A in one step";
  EXPECT_EQ(ram16(vr + sd_vc::PANENV_POS2), 0x2700);
}

// Two positions whose governing one lands exactly on its targets, up and
// then down: envelope 2 from 0x10 and 0x20, R[6] = 0x0600 to 0x13 and 0x2C
// (d1 = 3, d2 = 12: the second governs; the first moves by (0x60000 / 12 =
// 0x8000) x 3 / 256 = 0x0180), back to 0x10 and 0x20 the same way; then
// R[5] = 0x0BFF to 0x13 and 0x2C, which stops at 0x2BFF, one short, and
// passes the target with the next step. Landing on the target ends the
// segment in the tick it gets there.
TEST_F(SoundDriver, TwoPositionPanEnvelopeLandsExactlyOrOneShort) {
  rom_.be16(sd_rom::RATES + 2 * 5, 0x0BFF);
  rom_.le16(0x8500, 0x8C00);  // envelope 1, not used
  rom_.bytes(0x8C00, {0x01, 0x40, 0x50, 0x80});
  rom_.le16(0x8502, 0x8C10);
  rom_.bytes(0x8C10, {0x01, 0x10, 0x20, 0x06, 0x13, 0x2C, 0x06, 0x10, 0x20, 0x05, 0x13, 0x2C, 0x80});
  play_pan_note(0x7C);
  const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  std::vector<std::vector<u16>> path;
  for (int t = 0; t < 20 && ram16(vr + sd_vc::PAN_ROUTINE) != sd_at::PAN_STATIC; ++t) {
    run_driver_ticks(1);
    if (ram16(vr + sd_vc::PAN_ROUTINE) != sd_at::PAN_ENV_TWO) continue;
    path.push_back({ram16(vr + sd_vc::PANENV_POS1), ram16(vr + sd_vc::PANENV_POS2), ram16(vr + sd_vc::PANENV_STEP1),
                    ram16(vr + sd_vc::PANENV_STEP2), ram8(vr + sd_vc::PANENV_DIR)});
  }
  // The last segment: (0xBFF00 / 12 = 0xFFEA) x 3 / 256 = 0x02FF for the
  // first, which passes 0x13 at 0x15FE while the second is still short.
  const std::vector<std::vector<u16>> want = {
      {0x1000, 0x2000, 0x0180, 0x0600, 1},
      {0x1180, 0x2600, 0x0180, 0x0600, 1},
      {0x1300, 0x2C00, 0x0180, 0x0600, 1},  // 0x2C00 on 0x2C: the way back is read
      {0x1180, 0x2600, 0x0180, 0x0600, 1},
      {0x1000, 0x2000, 0x02FF, 0x0BFF, 1},  // 0x2000 on 0x20: the last segment is read
      {0x12FF, 0x2BFF, 0x02FF, 0x0BFF, 1},  // one short
  };
  EXPECT_EQ(path, want);
  EXPECT_EQ(ram16(vr + sd_vc::PAN_ROUTINE), sd_at::PAN_STATIC);
  EXPECT_EQ(ram16(vr + sd_vc::PANENV_POS1), 0x13FE) << "0x15FE on 0x13";
  EXPECT_EQ(ram16(vr + sd_vc::PANENV_POS2), 0x2CFE) << "0x37FE passed 0x2C";
}

// Sample chains (instrument flags bit 5, here with linked looping so that the
// chip keeps playing and reports each pass of its loop) on voice 2, from
// instrument 2 at 0x8820: p starts at the record + 2.
class SampleChain : public SoundDriver {
 protected:
  static constexpr u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
  // Plays a note of instrument 2 whose record holds `rec`; returns after the
  // chain's first call.
  void play(std::initializer_list<u16> rec) {
    rom_.le16(kInstruments + 4, 0x8820);
    u32 at = 0x8820;
    for (u16 w : rec) rom_.le16(at, w), at += 2;
    rom_.sequence(0, 0x9000, {C_TRACK, 0x07, 0x01, C_TRACK,      0x09, 0x40, C_FIELD, 0x80,   0x11, 0x02, C_CLAIM,
                              0x80,    0x15, 0x01, C_INSTRUMENT, 0x80, 0x00, 0x02,    C_NOTE, 0x80, 0x30, 0xFF});
    boot();
    request(0, 0);
    for (int t = 0; t < 6 && ram8(vr + sd_vc::CHAIN_STATE) != 0x7F; ++t) run_driver_ticks(1);
    ASSERT_EQ(ram8(vr + sd_vc::CHAIN_STATE), 0x7F) << "the first call";
  }
  const k9t4_voice& chip = g_k9t4.voices[2];
};

// The first call reprograms the chip's start and loop from the words at
// p + 8 and p + 0x0C, adds 1 to the voice's word +0x06 when the word at
// p + 0x0A has bit 15, and steps p by 8. The next call, with the loop passed,
// finds bit 5 clear in the step's word at p + 2: the chip's flags, end and
// loop come from the words at p + 2, p + 6 and p + 8, p stays, and without
// bit 5 the chain is done.
TEST_F(SampleChain, FirstStepThenAPlainStep) {
  play({0x0000, 0x0001,  // pitch offset, bank
        0x0022,          // flags: a chain, linked looping
        0x0010, 0x0014,  // start, end
        0x0011,          // loop; p + 8: the chain's first start
        0x8102,          // p + 0x0A: bit 15; then the step's flags, bit 5 clear
        0x0012,          // p + 0x0C: the chain's first loop
        0x0017,          // the step's end
        0x0013});        // the step's loop
  EXPECT_EQ(chip.start, 0x0011);
  EXPECT_EQ(chip.loop, 0x0012);
  EXPECT_EQ(chip.end, 0x0014) << "the instrument's";
  EXPECT_EQ(ram16(vr + sd_vc::VOL_ENV), 0x0001) << "word +0x06 counted up";
  EXPECT_EQ(ram16(vr + sd_vc::CHAIN), 0x8822 + 8);
  run_driver_ticks(1);
  EXPECT_EQ(chip.end, 0x0017);
  EXPECT_EQ(chip.loop, 0x0013);
  EXPECT_EQ(chip.start, 0x0011);
  EXPECT_EQ(chip.flags & 0x00FF, 0x0002);
  EXPECT_EQ(ram16(vr + sd_vc::CHAIN), 0x8822 + 8) << "p stays";
  run_driver_ticks(3);
  EXPECT_EQ(chip.end, 0x0017);
  EXPECT_EQ(chip.loop, 0x0013);
  EXPECT_EQ(ram16(vr + sd_vc::CHAIN), 0x8822 + 8);
}

// A step whose flags word at p + 2 has bit 5 moves on: to the word at
// p + 0x0A when the word at p + 8 has bit 15 (else to p + 8); the chip's
// flags become that word with bit 0 taken from the new step's word at + 2,
// its start and loop the new step's words at + 0 and + 4, and p the new step.
// Those flags (ping-pong looping) pass no loop: the chain then waits.
TEST_F(SampleChain, AStepWithBit5JumpsToTheNextPiece) {
  const u16 piece[] = {0x0030, 0x8103, 0x0031, 0x0039, 0x0032};  // start, flags, loop, end, next
  for (u32 i = 0; i < std::size(piece); ++i) rom_.le16(0x8860 + 2 * i, piece[i]);
  play({0x0000, 0x0001, 0x0022, 0x0010, 0x0014,
        0x0011,    // the chain's first start
        0x0022,    // p + 0x0A: no bit 15; then the step's flags, bit 5 set, bit 0 clear
        0x0012,    // the chain's first loop
        0x0017,    // the step's end
        0x8000,    // the step's p + 8: bit 15, so
        0x8860});  // p + 0x0A is the next piece
  EXPECT_EQ(ram16(vr + sd_vc::VOL_ENV), 0x0000) << "no bit 15 at p + 0x0A";
  run_driver_ticks(1);
  EXPECT_EQ(chip.end, 0x0017);
  EXPECT_EQ(chip.start, 0x0030);
  EXPECT_EQ(chip.loop, 0x0031);
  EXPECT_EQ(chip.flags & 0x00FF, 0x0023) << "bit 0 from the next piece's flags";
  EXPECT_EQ(ram16(vr + sd_vc::CHAIN), 0x8860);
  run_driver_ticks(3);
  EXPECT_EQ(chip.end, 0x0017) << "no loop passed: the chain waits";
  EXPECT_EQ(chip.loop, 0x0031);
  EXPECT_EQ(ram16(vr + sd_vc::CHAIN), 0x8860);
}

TEST_F(SoundDriver, FadeOutStopsTheSlotAt0xD000) {
  rom_.sequence(0, 0x9000, {C_TRACK, 0x07, 0x01, C_TRACK, 0x09, 0x40, 0xFF, C_JUMP, 0x06, 0x90, 0x00});
  boot();
  poke8(0x080000, 0x10);  // the base attenuation the track points at
  request(0, 0);
  run_driver_ticks(2);
  const u32 tr = u32(sd_ram::TRACKS);
  EXPECT_EQ(ram8(tr + sd_trk::ATTENUATION), 0x10);
  poke16(sd_ram::SLOT_STATUS, u16(ram16(sd_ram::SLOT_STATUS) | 0x2000));
  run_driver_ticks(1);
  EXPECT_EQ(ram16(tr + sd_trk::FADE), 0xBC);
  EXPECT_EQ(ram8(tr + sd_trk::ATTENUATION), 0x10);
  run_driver_ticks(10);
  EXPECT_EQ(ram16(tr + sd_trk::FADE), 11 * 0xBC);
  EXPECT_EQ(ram8(tr + sd_trk::ATTENUATION), 0x10 + (11 * 0xBC >> 8));
  run_driver_ticks(272);
  EXPECT_NE(ram16(sd_ram::SLOT_STATUS) & 0x8000, 0) << "283 ticks: still playing";
  run_driver_ticks(1);
  EXPECT_EQ(ram16(sd_ram::SLOT_STATUS) & 0x8000, 0) << "the 284th tick stops it";
  run_driver_ticks(1);
  EXPECT_EQ(ram16(tr + sd_trk::STATUS), 0) << "its next step ended the sequence";
  // Dim adds its amount.
  request(0, 0);
  run_driver_ticks(2);
  poke16(sd_ram::SLOT_STATUS, u16(ram16(sd_ram::SLOT_STATUS) | 0x1000));
  run_driver_ticks(1);
  EXPECT_EQ(ram8(tr + sd_trk::ATTENUATION), 0x10 + 0x1C);
}

// A fade whose sum reaches 0xD000 stops the slot in that tick; one short of
// it adds its high byte to the attenuation, the sum held at 0xFF.
TEST_F(SoundDriver, FadeStopsOnReaching0xD000) {
  rom_.sequence(0, 0x9000, {C_TRACK, 0x07, 0x01, C_TRACK, 0x09, 0x40, 0xFF, C_JUMP, 0x06, 0x90, 0x00});
  boot();
  poke8(0x080000, 0x10);
  request(0, 0);
  run_driver_ticks(2);
  const u32 tr = u32(sd_ram::TRACKS);
  poke16(sd_ram::SLOT_STATUS, u16(ram16(sd_ram::SLOT_STATUS) | 0x2000));
  poke16(tr + sd_trk::FADE, 0xD000 - 0xBC - 1);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(tr + sd_trk::FADE), 0xCFFF);
  EXPECT_EQ(ram8(tr + sd_trk::ATTENUATION), 0xDF) << "0x10 + 0xCF";
  EXPECT_NE(ram16(sd_ram::SLOT_STATUS) & 0x8000, 0);
  poke8(0x080000, 0x31);  // 0x31 + 0xCF = 0x100: held at 0xFF
  poke16(tr + sd_trk::FADE, 0xD000 - 0xBC - 1);
  run_driver_ticks(1);
  EXPECT_EQ(ram8(tr + sd_trk::ATTENUATION), 0xFF);
  poke16(tr + sd_trk::FADE, 0xD000 - 0xBC);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(tr + sd_trk::FADE), 0xD000);
  EXPECT_EQ(ram16(sd_ram::SLOT_STATUS) & 0x8000, 0);
}

// Slots from the slot count on are not served: a start request there waits.
TEST_F(SoundDriver, SlotsPastTheSlotCountAreNotServed) {
  rom_.sequence(0, 0x9000, {C_TRACK, 0x07, 0x01, C_TRACK, 0x09, 0x40, 0xFF, C_JUMP, 0x06, 0x90, 0x00});
  boot();
  poke8(sd_ram::SLOT_COUNT, 2);
  request(1, 0);
  request(2, 0);
  run_driver_ticks(2);
  EXPECT_EQ(ram16(sd_ram::SLOT_STATUS + 2), 0x8000);
  EXPECT_EQ(ram16(sd_ram::SLOT_STATUS + 4), 0x4000);
}

int g_extension_calls;
h8r::task test_extension(u32) {
  ++g_extension_calls;
  co_return h8r::rts();
}

// The ROM's extension runs at every tick when its mark is 0x99AA, and not
// for another mark.
TEST_F(SoundDriver, ExtensionRunsOnlyUnderItsMark) {
  boot();
  sub_routine(sd_rom::EXTENSION, test_extension);
  const struct {
    u16 mark;
    int calls;
  } rows[] = {{0x99AA, 3}, {0x99AB, 0}, {0xAA99, 0}};
  for (const auto& r : rows) {
    h8b::sub_rom[sd_rom::EXTENSION_MARK] = u8(r.mark >> 8);
    h8b::sub_rom[sd_rom::EXTENSION_MARK + 1] = u8(r.mark);
    run_driver_ticks(1);
    g_extension_calls = 0;
    run_driver_ticks(3);
    EXPECT_EQ(g_extension_calls, r.calls) << std::hex << r.mark;
  }
  h8b::sub_rom[sd_rom::EXTENSION_MARK] = 0;
  h8b::sub_rom[sd_rom::EXTENSION_MARK + 1] = 0;
}

// The tempo modes, followed step by step in the track record as tempo,
// fraction and mode (one word each below: tempo << 16 | fraction << 8 |
// mode). A ramp multiplies the 8.8 tempo by factor / 128 at every step
// (0x90: x 1.125, 0x70: x 0.875); when the product passes 32 bits the tempo
// stays 0xFF, when it falls below 0x100 it stays 1, and the ramp ends (mode
// 0) with the fraction kept. A list counts its steps down in the mode and
// takes its tempos one after the other; 0xFF starts it again with the mode
// set to 0xFE.
TEST_F(SoundDriver, TempoRampsUpAndDownAndTheTempoList) {
  const struct {
    const char* what;
    std::vector<u8> setup;
    std::vector<u32> states;  // the first ones seen, each once
  } cases[] =
      {
          {"ramp up",
           {C_TRACK, 0x0C, 0x90, C_TRACK, 0x0D, 0xFF},
           {0x4800FF, 0x5100FF, 0x5B20FF, 0x6684FF, 0x7354FF, 0x81BEFF, 0x91F5FF, 0xA433FF, 0xB8B9FF, 0xCFD0FF,
            0xE9CAFF, 0xFFCA00}},  // 0xE9CA x 0x12000 = 0x107034000
          {"ramp down",
           {C_TRACK, 0x0C, 0x70, C_TRACK, 0x0D, 0xFF},
           {0x3800FF, 0x3100FF, 0x2AE0FF, 0x2584FF, 0x20D3FF, 0x1CB8FF, 0x1921FF, 0x15FCFF, 0x133CFF,
            0x10D4FF, 0x0EB9FF, 0x0CE1FF, 0x0B44FF, 0x09DBFF, 0x089FFF, 0x078BFF, 0x0699FF, 0x05C5FF,
            0x050CFF, 0x046AFF, 0x03DCFF, 0x0360FF, 0x02F4FF, 0x0295FF, 0x0242FF, 0x01F9FF, 0x01B9FF,
            0x0181FF, 0x0150FF, 0x0126FF, 0x0101FF, 0x010100}},  // 0x0101 x 0xE000 = 0xE0E000: below 0x1000000
          // 0x0110 x 0xF000 = 0xFF0000: just below; 0x0100 x 0x10000 = 0x1000000: on it.
          {"ramp to 0xFF00",
           {C_TRACK, 0x09, 0x01, C_TRACK, 0x08, 0x10, C_TRACK, 0x0C, 0x78, C_TRACK, 0x0D, 0xFF},
           {0x011000}},
          {"ramp at 0x10000", {C_TRACK, 0x09, 0x01, C_TRACK, 0x0C, 0x80, C_TRACK, 0x0D, 0xFF}, {0x0100FF}},
          {"list of 0x50, 0x60, 0xFF from 0x9100",
           {C_TRACK, 0x02, 0x91, C_TRACK, 0x03, 0x00, C_TRACK, 0x04, 0x91, C_TRACK, 0x05, 0x00, C_TRACK, 0x0D, 0x03},
           {0x500002, 0x600001, 0x5000FE, 0x6000FD, 0x5000FE, 0x6000FD}},
      };
  for (const auto& c : cases) {
    rom_ = driver_rom();
    std::vector<u8> seq = {C_TRACK, 0x07, 0x01, C_TRACK, 0x09, 0x40};
    seq.insert(seq.end(), c.setup.begin(), c.setup.end());
    for (int i = 0; i < 40; ++i) seq.push_back(0x81);
    seq.push_back(C_END);
    rom_.le16(kSeqTable, 0x9000);
    for (u32 i = 0; i < seq.size(); ++i) rom_.b[0x9000 + i] = seq[i];
    rom_.bytes(0x9100, {0x50, 0x60, 0xFF});
    boot();
    request(0, 0);
    const u32 tr = u32(sd_ram::TRACKS);
    std::vector<u32> seen;
    for (int t = 0; t < 60 && seen.size() < c.states.size(); ++t) {
      run_driver_ticks(1);
      const u32 st =
          u32(ram8(tr + sd_trk::TEMPO)) << 16 | u32(ram8(tr + sd_trk::FRACTION)) << 8 | ram8(tr + sd_trk::MODE);
      if (st != 0 && (seen.empty() || seen.back() != st)) seen.push_back(st);
    }
    EXPECT_EQ(seen, c.states) << c.what;
  }
}

TEST_F(SoundDriver, ResetHandshakeAndChipWriteRing) {
  rom_.sequence(0, 0x9000, kOneNote);
  boot();
  request(0, 0);
  run_driver_ticks(2);
  ASSERT_TRUE(g_k9t4.voices[5].flags & K9T4_BUSY);
  writes_.clear();
  // The last words of the track records and of the voice-use rows are
  // cleared too.
  poke16(sd_ram::TRACKS + 0xA00 - 2, 0x1234);
  poke16(sd_ram::VOICE_USE + 0x400 - 2, 0x5678);
  poke8(sd_ram::RESET, 0x5A);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(sd_ram::RESET), 0x0000);
  EXPECT_EQ(ram16(sd_ram::TRACKS + 0xA00 - 2), 0);
  EXPECT_EQ(ram16(sd_ram::VOICE_USE + 0x400 - 2), 0);
  for (u32 v = 0; v < 32; ++v) EXPECT_EQ(writes_to(0x10 * v + sd_chip::FLAGS), std::vector<u16>{0}) << v;
  EXPECT_EQ(ram16(sd_ram::SLOT_STATUS), 0);
  EXPECT_EQ(ram16(sd_ram::VOICES + sd_vc::SIZE * 5 + sd_vc::INSTRUMENT), 0xFFFF);
  EXPECT_EQ(ram16(sd_ram::VOICES + sd_vc::SIZE * 5 + sd_vc::QUEUE_NEXT), 0xC000 + sd_vc::SIZE * 5 + 0x80);
  // Raw writes, applied in order.
  writes_.clear();
  poke16(sd_ram::RING, 0x0024);
  poke16(sd_ram::RING + 2, 0x1234);
  poke16(sd_ram::RING + 4, 0x0024);
  poke16(sd_ram::RING + 6, 0x5678);
  poke8(sd_ram::RING_WRITE, 2);
  run_driver_ticks(1);
  EXPECT_EQ(writes_to(0x24), (std::vector<u16>{0x1234, 0x5678}));
  EXPECT_EQ(ram8(sd_ram::RING_READ), 2);
}

TEST_F(SoundDriver, VariablesLoopsAndConditions) {
  // V0 counts the repeat's passes, V1 the final pass's, V2..V5 the results of
  // division and modulo by zero and a multiplication with a high word.
  rom_.sequence(0, 0x9000,
                {
                    C_VAROP,  0x21, 0x00, 0x01,        // 0x9000: V0 += 1
                    C_REPEAT, 0x02, 0x00, 0x90, 0x00,  // 0x9004: twice more
                    C_VAROP,  0x21, 0x01, 0x01,        // 0x9009: V1 += 1
                    C_FINAL,  0x03, 0x16, 0x90, 0x00,  // 0x900D: on the third arrival to 0x9016
                    C_JUMP,   0x09, 0x90, 0x00,        // 0x9012
                    C_VAROP,  0x20, 0x02, 0x10,        // 0x9016: V2 := 0x10
                    C_VAROP,  0x24, 0x02, 0x00,        // 0x901A: V2 := V2 / 0
                    C_VAROP,  0x25, 0x03, 0x00,        // 0x901E: V3 := V3 mod 0
                    C_VAROP,  0x30, 0x04, 0x00, 0x30,  // 0x9022: V4 := 0x3000
                    C_VAROP,  0x33, 0x04, 0x00, 0x10,  // 0x9027: V4 := high word of V4 x 0x1000
                    C_COND,   0xA2, 0x05, 0x05, 0x3B, 0x90, 0x00, 0x36, 0x90, 0x00,  // 0x902C: 5 <= 5
                    C_VAROP,  0x30, 0x05, 0xEE, 0xEE,                                // 0x9036: (false) V5 := 0xEEEE
                    C_VAROP,  0x30, 0x05, 0x55, 0x00,                                // 0x903B: (true) V5 := 0x0055
                    C_END,
                });
  boot();
  request(0, 0);
  run_driver_ticks(3);
  EXPECT_EQ(var(0), 3) << "a repeat with count 2 plays its body three times";
  EXPECT_EQ(var(1), 3) << "the final pass jumps on its third arrival";
  EXPECT_EQ(var(2), 0xFFFF);
  EXPECT_EQ(var(3), 0);
  EXPECT_EQ(var(4), 0x0300);
  EXPECT_EQ(var(5), 0x0055);
  EXPECT_EQ(ram16(sd_ram::SLOT_STATUS), 0);
}

// At the end of its sequence a held voice is cut at once when bits 0-6 of
// the channel's cut byte say so, released when it has a volume envelope,
// and otherwise left to end by itself with its loop bit cleared.
TEST_F(SoundDriver, EndOfSequenceStopsEachVoiceItsWay) {
  const struct {
    u8 cut, envelope;
    const char* how;
  } rows[] = {{0x00, 0, "loop"}, {0x80, 0, "loop"}, {0x01, 0, "cut"}, {0x00, 1, "release"}};
  for (const auto& r : rows) {
    rom_ = driver_rom();
    rom_.sequence(0, 0x9000, {C_TRACK,      0x07, 0x01, C_TRACK, 0x09,   0x40, C_FIELD, 0x80,    0x11, 0x05, C_CLAIM,
                              0x80,         0x15, 0x40, C_FIELD, 0x80,   0x1D, r.cut,   C_FIELD, 0x80, 0x06, r.envelope,
                              C_INSTRUMENT, 0x80, 0x00, 0x00,    C_NOTE, 0x80, 0x30,    C_END});
    boot();
    request(0, 0);
    run_driver_ticks(2);
    ASSERT_TRUE(g_k9t4.voices[5].flags & K9T4_LOOP) << r.how;
    writes_.clear();
    run_driver_ticks(1);  // the end command
    const std::vector<u16> flags = writes_to(0x50 + sd_chip::FLAGS);
    const std::string how = r.how;
    if (how == "cut") {
      EXPECT_EQ(flags, std::vector<u16>{0x0000}) << int(r.cut);
    } else if (how == "loop") {
      ASSERT_EQ(flags.size(), 1u) << int(r.cut);
      EXPECT_EQ(flags[0] & (K9T4_BUSY | K9T4_LOOP), K9T4_BUSY) << int(r.cut);
    } else {
      EXPECT_TRUE(flags.empty());
      EXPECT_TRUE(g_k9t4.voices[5].flags & K9T4_LOOP) << "still looping while it fades";
      EXPECT_TRUE(g_k9t4.voices[5].flags & K9T4_BUSY);
    }
  }
}

// Channel 1 follows channel 0: it plays its leader's note when only the
// leader is selected, its own when both are, and the leader stays silent
// when only the follower is. Note n sounds at frequency 0x400 + 0x40 n.
TEST_F(SoundDriver, FollowerPlaysItsLeadersNote) {
  rom_.sequence(0, 0x9000,
                {C_TRACK,
                 0x07,
                 0x01,
                 C_TRACK,
                 0x09,
                 0x40,
                 C_FIELD,
                 0x80,
                 0x11,
                 0x05,
                 C_CLAIM,
                 0x80,
                 0x15,
                 0x40,  // channel 0: voice 5
                 C_FIELD,
                 0x40,
                 0x11,
                 0x06,
                 C_CLAIM,
                 0x40,
                 0x15,
                 0x40,  // channel 1: voice 6
                 C_INSTRUMENT | 0x40,
                 0xC0,
                 0x00,
                 0x00,
                 C_FIELD,
                 0x40,
                 0x14,
                 0x01,  // channel 1 follows channel 0
                 C_NOTE,
                 0x80,
                 0x30,  // step 1: the leader only
                 C_NOTE,
                 0xC0,
                 0x20,
                 0x24,  // step 2: both, each its own
                 C_NOTE,
                 0x40,
                 0x28,  // step 3: the follower only
                 0xFF});
  boot();
  request(0, 0);
  run_driver_ticks(1);
  const struct { u16 leader, follower; } steps[] = {{0x1000, 0x1000}, {0x0C00, 0x0D00}, {0x0C00, 0x0E00}};
  for (const auto& st : steps) {
    run_driver_ticks(1);
    EXPECT_EQ(g_k9t4.voices[5].frequency, st.leader);
    EXPECT_EQ(g_k9t4.voices[6].frequency, st.follower);
  }
}

// The leader numbers 1-8 name channels 0-7: channel 0 follows 8 (channel
// 7); with 9 it follows none.
TEST_F(SoundDriver, FollowerOfTheLastChannelAndOfNone) {
  rom_.sequence(0, 0x9000,
                {C_TRACK,
                 0x07,
                 0x01,
                 C_TRACK,
                 0x09,
                 0x40,
                 C_FIELD,
                 0x80,
                 0x11,
                 0x05,
                 C_CLAIM,
                 0x80,
                 0x15,
                 0x40,  // channel 0: voice 5
                 C_FIELD,
                 0x01,
                 0x11,
                 0x06,
                 C_CLAIM,
                 0x01,
                 0x15,
                 0x40,  // channel 7: voice 6
                 C_INSTRUMENT | 0x40,
                 0x81,
                 0x00,
                 0x00,
                 C_FIELD,
                 0x80,
                 0x14,
                 0x08,  // channel 0 follows channel 7
                 C_NOTE,
                 0x01,
                 0x30,  // step 1: the leader only
                 C_FIELD,
                 0x80,
                 0x14,
                 0x09,  // leader 9: none
                 C_NOTE,
                 0x01,
                 0x24,  // step 2: the leader only
                 0xFF});
  boot();
  request(0, 0);
  run_driver_ticks(2);
  EXPECT_EQ(g_k9t4.voices[6].frequency, 0x1000);
  EXPECT_EQ(g_k9t4.voices[5].frequency, 0x1000) << "followed channel 7";
  run_driver_ticks(1);
  EXPECT_EQ(g_k9t4.voices[6].frequency, 0x0D00);
  EXPECT_EQ(g_k9t4.voices[5].frequency, 0x1000) << "no leader: its own note goes on";
}

// Three slots want voice 5: slot 0 (channel 7) with priority 0x30, slots 1
// (channel 5) and 2 (channel 6) with 0x40 each, claimed in that order in
// one tick. The search takes the greatest priority and, of equal ones, the
// first slot's: slot 2's claim hands the voice back to slot 1. When slot 1
// ends, its column is cleared and slot 2 is the greatest; when slot 2 ends,
// slot 0 is left. Channel c of slot s is record 0xA000 + 0x20 (8 s + c).
TEST_F(SoundDriver, EqualPrioritiesGiveTheVoiceToTheFirstSlot) {
  rom_.sequence(0, 0x9000, {C_TRACK, 0x07, 0x01, C_TRACK,      0x09, 0x40, C_FIELD, 0x01,   0x11, 0x05, C_CLAIM,
                            0x01,    0x15, 0x30, C_INSTRUMENT, 0x01, 0x00, 0x00,    C_NOTE, 0x01, 0x30, 0xFF});
  rom_.sequence(1, 0x9100, {C_TRACK, 0x07, 0x01,         C_TRACK, 0x09, 0x40, C_FIELD, 0x04, 0x11, 0x05, C_CLAIM, 0x04,
                            0x15,    0x40, C_INSTRUMENT, 0x04,    0x00, 0x00, C_NOTE,  0x04, 0x30, 0x84, C_END});
  rom_.sequence(2, 0x9200, {C_TRACK, 0x07, 0x01,         C_TRACK, 0x09, 0x40, C_FIELD, 0x02, 0x11, 0x05, C_CLAIM, 0x02,
                            0x15,    0x40, C_INSTRUMENT, 0x02,    0x00, 0x00, C_NOTE,  0x02, 0x30, 0x8A, C_END});
  boot();
  request(0, 0);
  request(1, 1);
  request(2, 2);
  run_driver_ticks(3);
  const u32 row = sd_ram::VOICE_USE + 32 * 5;
  EXPECT_EQ(ram8(row), 0x30);
  EXPECT_EQ(ram8(row + 1), 0x40);
  EXPECT_EQ(ram8(row + 2), 0x40);
  EXPECT_EQ(ram16(sd_ram::VOICE_OWNER + 2 * 5), 0xA1A0) << "slot 1, the first of the two at 0x40";
  EXPECT_EQ(ram8(0x8A1A0 + sd_ch::HELD), 0xFF);
  EXPECT_EQ(ram8(0x8A2C0 + sd_ch::HELD), 0x00);
  ASSERT_TRUE(run_until([] { return !(ram16(sd_ram::SLOT_STATUS + 2) & 0x8000); }, 200));
  EXPECT_EQ(ram8(row + 1), 0x00);
  EXPECT_EQ(ram16(sd_ram::VOICE_OWNER + 2 * 5), 0xA2C0) << "slot 1 ended: slot 2";
  EXPECT_EQ(ram8(0x8A2C0 + sd_ch::HELD), 0xFF);
  ASSERT_TRUE(run_until([] { return !(ram16(sd_ram::SLOT_STATUS + 4) & 0x8000); }, 200));
  EXPECT_EQ(ram16(sd_ram::VOICE_OWNER + 2 * 5), 0xA0E0) << "slot 2 ended: slot 0";
  EXPECT_EQ(ram8(0x8A0E0 + sd_ch::HELD), 0xFF);
}

// The search runs over all 32 slots: slot 31 (channel 7) alone wanting
// voice 9 is found and handed the voice (record 0xA000 + 0x20 (8 x 31 + 7)),
// and the search word at 0xFFFDEE points at its byte of the row. When the
// slot ends, its column is cleared and the empty row leaves the search
// word as it was.
TEST_F(SoundDriver, TheLastSlotIsSearchedAndAnEmptyRowKeepsTheSearchWord) {
  rom_.sequence(1, 0x9100, {C_TRACK, 0x07, 0x01,         C_TRACK, 0x09, 0x40, C_FIELD, 0x01, 0x11, 0x09, C_CLAIM, 0x01,
                            0x15,    0x22, C_INSTRUMENT, 0x01,    0x00, 0x00, C_NOTE,  0x01, 0x30, 0x84, C_END});
  boot();
  request(31, 1);
  run_driver_ticks(3);
  auto search = [] {
    const u8* w = &h8b::sub_onchip[u32(sd_ctx::SEARCH) - u32(h8b::SUB_ONCHIP_BASE)];
    return u16(w[0] << 8 | w[1]);
  };
  const u16 at = u16(sd_ram::VOICE_USE + 32 * 9 + 31);
  EXPECT_EQ(ram16(sd_ram::VOICE_OWNER + 2 * 9), 0xBFE0);
  EXPECT_EQ(ram8(0x8BFE0 + sd_ch::HELD), 0xFF);
  EXPECT_EQ(search(), at);
  ASSERT_TRUE(run_until([] { return !(ram16(sd_ram::SLOT_STATUS + 62) & 0x8000); }, 200));
  EXPECT_EQ(ram16(sd_ram::VOICE_OWNER + 2 * 9), 0) << "nobody else wants it";
  EXPECT_EQ(search(), at);
}

// A ROM whose voice choice (hook 20) is the take routine, with hooks 8, 7
// and 4 plain returns: each claim takes the voice from whichever channel
// holds it (slot 0's channel 7, then slot 1's channel 5, then channel 7
// again), and that channel lets go; a claim by the holder itself keeps it
// held.
TEST_F(SoundDriver, AnEqualClaimTakesTheVoiceFromItsHolder) {
  rom_.be16(sd_rom::HOOK_DEFAULTS + 2 * 20, sd_at::TAKE_VOICE);
  for (u32 h : {4u, 7u, 8u}) rom_.be16(sd_rom::HOOK_DEFAULTS + 2 * h, sd_at::RETURN_A);
  rom_.sequence(0, 0x9000, {C_TRACK, 0x07, 0x01, C_TRACK,      0x09,   0x40, C_FIELD, 0x01,   0x11, 0x05, C_CLAIM,
                            0x01,    0x15, 0x40, C_INSTRUMENT, 0x01,   0x00, 0x00,    C_NOTE, 0x01, 0x30,  // step 1
                            C_CLAIM, 0x01, 0x15, 0x40,         C_NOTE, 0x01, 0x30,  // step 2: taken back
                            C_CLAIM, 0x01, 0x15, 0x40,         C_NOTE, 0x01, 0x30,  // step 3: claimed by the holder
                            0xFF});
  rom_.sequence(1, 0x9100, {C_TRACK, 0x07, 0x01, C_TRACK,      0x09, 0x40, C_FIELD, 0x04,   0x11, 0x05, C_CLAIM,
                            0x04,    0x15, 0x40, C_INSTRUMENT, 0x04, 0x00, 0x00,    C_NOTE, 0x04, 0x30, 0xFF});
  boot();
  request(0, 0);
  request(1, 1);
  const u32 owner = sd_ram::VOICE_OWNER + 2 * 5;
  ASSERT_TRUE(run_until([&] { return ram16(owner) == 0xA1A0; }, 100));
  EXPECT_EQ(ram8(0x8A1A0 + sd_ch::HELD), 0xFF);
  EXPECT_EQ(ram8(0x8A0E0 + sd_ch::HELD), 0x00) << "slot 0's channel let go";
  run_driver_ticks(1);
  EXPECT_EQ(ram16(owner), 0xA0E0);
  EXPECT_EQ(ram8(0x8A0E0 + sd_ch::HELD), 0xFF);
  EXPECT_EQ(ram8(0x8A1A0 + sd_ch::HELD), 0x00);
  run_driver_ticks(1);
  EXPECT_EQ(ram16(owner), 0xA0E0);
  EXPECT_EQ(ram8(0x8A0E0 + sd_ch::HELD), 0xFF) << "the holder's own claim";
}

// The events a note command queues on channel 0's voice 2, one a step: a
// tie count of 2 marks the next two events' kind with bit 7; a retrigger
// (kind 2) makes its value the channel's delay before its own due time is
// taken, so it and the note after it are due 0x40 x 2 after their steps.
// Channel 1 claims voice 3 and then lets go of it (its field 0x13 cleared):
// its note queues nothing.
TEST_F(SoundDriver, NoteEventsCarryTiesAndTheRetriggerDelay) {
  constexpr u8 C_RETRIGGER = 16;
  rom_.be16(sd_rom::COMMAND_DEFAULTS + 2 * C_RETRIGGER, sd_at::RETRIGGER);
  rom_.sequence(0, 0x9000, {C_TRACK,     0x07, 0x01,    C_TRACK, 0x09,         0x40, C_FIELD, 0x80, 0x11,    0x02,
                            C_CLAIM,     0x80, 0x15,    0x01,    C_INSTRUMENT, 0x80, 0x00,    0x00, C_FIELD, 0x80,
                            0x12,        0x02, C_FIELD, 0x40,    0x11,         0x03, C_CLAIM, 0x40, 0x15,    0x01,
                            C_FIELD,     0x40, 0x13,    0x00,    C_NOTE,       0x80, 0x30,  // tied
                            C_RETRIGGER, 0x80, 0x02,                                        // tied
                            C_NOTE,      0x80, 0x31,    C_NOTE,  0x40,         0x32,        // channel 1 alone
                            0xFF});
  boot();
  const u32 v2 = sd_ram::VOICES + sd_vc::SIZE * 2, v3 = sd_ram::VOICES + sd_vc::SIZE * 3;
  const u8 w2 = ram8(v2 + sd_vc::QUEUE_WRITE), w3 = ram8(v3 + sd_vc::QUEUE_WRITE);
  request(0, 0);
  run_driver_ticks(7);
  ASSERT_EQ(u8(ram8(v2 + sd_vc::QUEUE_WRITE) - w2), 3);
  EXPECT_EQ(ram16(sd_ram::VOICE_OWNER + 2 * 3), 0xA020) << "channel 1 took voice 3";
  EXPECT_EQ(ram8(v3 + sd_vc::QUEUE_WRITE), w3) << "and let go of it";
  auto entry = [&](u32 i) { return v2 + sd_vc::QUEUE + 8 * ((w2 + i) & 7); };
  const struct {
    u8 value, kind;
    u16 after_first;  // due time after the first event's
  } want[] = {{0x30, 0x80, 0x0000}, {0x02, 0x82, 0x0040 + 0x80}, {0x31, 0x00, 0x0080 + 0x80}};
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(ram8(entry(i) + 2), want[i].value) << i;
    EXPECT_EQ(ram8(entry(i) + 3), want[i].kind) << i;
    EXPECT_EQ(u16(ram16(entry(i)) - ram16(entry(0))), want[i].after_first) << i;
  }
  EXPECT_EQ(ram8(0x8A000 + sd_ch::TIES), 0);
  EXPECT_EQ(ram8(0x8A000 + sd_ch::DELAY), 2);
}

// A chord count of 2 plays three notes in one step; with the no-step flag's
// bit 7 the notes are parsed (their values, one per selected channel, or
// the common one) but not played; with another non-zero flag they are
// played without ending the step. Channel 0 plays voice 2, channel 1 voice
// 3; each event's due time tells its step.
TEST_F(SoundDriver, ChordsAndTheNoStepFlag) {
  rom_.sequence(0, 0x9000,
                {C_TRACK,
                 0x07,
                 0x01,
                 C_TRACK,
                 0x09,
                 0x40,
                 C_FIELD,
                 0x80,
                 0x11,
                 0x02,
                 C_CLAIM,
                 0x80,
                 0x15,
                 0x01,
                 C_FIELD,
                 0x40,
                 0x11,
                 0x03,
                 C_CLAIM,
                 0x40,
                 0x15,
                 0x01,
                 C_INSTRUMENT | 0x40,
                 0xC0,
                 0x00,
                 0x00,
                 C_TRACK,
                 0x13,
                 0x02,
                 C_NOTE,
                 0x80,
                 0x30,
                 C_NOTE,
                 0x80,
                 0x31,
                 C_NOTE,
                 0x80,
                 0x32,  // step 1
                 C_NOTE,
                 0x80,
                 0x33,  // step 2
                 C_TRACK,
                 0x17,
                 0x80,
                 C_NOTE,
                 0xC0,
                 0x40,
                 0x41,
                 C_NOTE | 0x40,
                 0xC0,
                 0x42,  // parsed only
                 C_TRACK,
                 0x17,
                 0x01,
                 C_NOTE,
                 0x80,
                 0x34,
                 C_NOTE,
                 0x80,
                 0x35,  // step 3 goes on
                 C_TRACK,
                 0x17,
                 0x00,
                 C_NOTE,
                 0x80,
                 0x36,  // and ends
                 0xFF});
  boot();
  const u32 v2 = sd_ram::VOICES + sd_vc::SIZE * 2, v3 = sd_ram::VOICES + sd_vc::SIZE * 3;
  const u8 w2 = ram8(v2 + sd_vc::QUEUE_WRITE), w3 = ram8(v3 + sd_vc::QUEUE_WRITE);
  request(0, 0);
  run_driver_ticks(8);
  ASSERT_EQ(u8(ram8(v2 + sd_vc::QUEUE_WRITE) - w2), 7);
  EXPECT_EQ(ram8(v3 + sd_vc::QUEUE_WRITE), w3) << "channel 1's notes were not played";
  const struct {
    u8 value;
    u16 after_first;
  } want[] = {{0x30, 0x00}, {0x31, 0x00}, {0x32, 0x00}, {0x33, 0x40}, {0x34, 0x80}, {0x35, 0x80}, {0x36, 0x80}};
  const u32 first = v2 + sd_vc::QUEUE + 8 * (w2 & 7);
  for (u32 i = 0; i < 7; ++i) {
    const u32 e = v2 + sd_vc::QUEUE + 8 * ((w2 + i) & 7);
    EXPECT_EQ(ram8(e + 2), want[i].value) << i;
    EXPECT_EQ(u16(ram16(e) - ram16(first)), want[i].after_first) << i;
  }
  EXPECT_EQ(ram8(u32(sd_ram::TRACKS) + sd_trk::CHORD), 0);
}

// Split maps. The test ROM's map table is at 0x8700 (the header's +0x0C);
// map m is the 16 bytes at 0x8700 + 16 m and the channel's field 0x10 holds
// m + 1. Its first byte is not read; zone z is the pair at +1 + 2 z: preset
// number, then upper limit. Preset p is the parameter block at shared-RAM
// 0xE000 + 16 p; preset 0 is the channel itself (0xA000, channel 0 of slot
// 0). Each event's parameter source is read back from the voice's queue.
class SplitMap : public SoundDriver {
 protected:
  struct played {
    u8 value;
    u16 source;
  };
  // Plays one event per step on channel 0 (voice 2) with split field
  // `field`: `command` is C_NOTE, C_VOLUME or C_NOTE_VAR. At most eight
  // events (the voice's queue holds eight).
  std::vector<played> play(u8 field, u8 command, const std::vector<u8>& values,
                           const std::vector<std::pair<u32, u16>>& vars = {}) {
    std::vector<u8> code = {C_TRACK, 0x07, 0x01, C_TRACK,      0x09, 0x40, C_FIELD, 0x80,    0x11, 0x02, C_CLAIM,
                            0x80,    0x15, 0x01, C_INSTRUMENT, 0x80, 0x00, 0x00,    C_FIELD, 0x80, 0x10, field};
    for (u8 v : values) code.insert(code.end(), {command, 0x80, v});
    code.push_back(0xFF);
    rom_.le16(kSeqTable, 0x9000);
    rom_.b[kSeqTable + 2] = 0;
    for (u32 i = 0; i < code.size(); ++i) rom_.b[0x9000 + i] = code[i];
    boot();
    for (const auto& v : vars) poke16(sd_ram::VARS + 2 * v.first, v.second);
    request(0, 0);
    run_driver_ticks(int(values.size()) + 2);
    const u32 vr = sd_ram::VOICES + sd_vc::SIZE * 2;
    const u8 written = ram8(vr + sd_vc::QUEUE_WRITE);
    std::vector<played> r;
    for (u32 i = 0; i < values.size(); ++i) {
      const u32 e = vr + sd_vc::QUEUE + 8 * ((written - values.size() + i) & 7);
      r.push_back({ram8(e + 2), ram16(e + 4)});
    }
    return r;
  }
  // Writes map m's unread first byte and its eight zones.
  void map(u32 m, u8 first, std::initializer_list<std::pair<u8, u8>> zones) {
    u32 a = 0x8700 + 16 * m;
    rom_.b[a++] = first;
    for (const auto& z : zones) rom_.bytes(a, {z.first, z.second}), a += 2;
  }
  // Map 1 with a distinct preset and limit in every zone, between map 0 and
  // map 2, whose zones give other presets: a map read at another place or
  // stride, or a zone at another offset, gives another source.
  void three_maps() {
    map(0, 0x0E,
        {{0xB1, 0x7F},
         {0xB2, 0x7F},
         {0xB3, 0x7F},
         {0xB4, 0x7F},
         {0xB5, 0x7F},
         {0xB6, 0x7F},
         {0xB7, 0x7F},
         {0xB8, 0x7F}});
    map(1, 0x5A,
        {{0x21, 0x20},
         {0x00, 0x28},
         {0x43, 0x30},
         {0x54, 0x38},
         {0x65, 0x40},
         {0x76, 0x48},
         {0x87, 0x50},
         {0x98, 0x10}});
    map(2, 0x0F,
        {{0xC1, 0x80},
         {0xC2, 0xC0},
         {0xC3, 0xFF},
         {0xC4, 0xFF},
         {0xC5, 0xFF},
         {0xC6, 0xFF},
         {0xC7, 0xFF},
         {0xC8, 0xFF}});
  }
};

// The first zone whose limit is above the note is taken: each limit's note
// just below stays in the zone, the limit itself and the note above go to
// the next; past the seventh zone the eighth is taken although its limit
// (0x10) is below the note.
TEST_F(SplitMap, EachZoneUpToItsLimit) {
  const std::vector<played> want = {{0x00, 0xE210}, {0x1F, 0xE210}, {0x20, 0xA000}, {0x21, 0xA000}, {0x27, 0xA000},
                                    {0x28, 0xE430}, {0x29, 0xE430}, {0x2F, 0xE430}, {0x30, 0xE540}, {0x31, 0xE540},
                                    {0x37, 0xE540}, {0x38, 0xE650}, {0x39, 0xE650}, {0x3F, 0xE650}, {0x40, 0xE760},
                                    {0x41, 0xE760}, {0x47, 0xE760}, {0x48, 0xE870}, {0x49, 0xE870}, {0x4F, 0xE870},
                                    {0x50, 0xE980}, {0x51, 0xE980}, {0x7E, 0xE980}};
  for (size_t at = 0; at < want.size(); at += 8) {
    std::vector<u8> notes;
    for (size_t i = at; i < want.size() && i < at + 8; ++i) notes.push_back(want[i].value);
    rom_ = driver_rom();
    three_maps();
    const std::vector<played> got = play(0x02, C_NOTE, notes);
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].value, want[at + i].value);
      EXPECT_EQ(got[i].source, want[at + i].source) << "note " << std::hex << int(want[at + i].value);
    }
  }
}

// Limits and values at and above 0x80 compare unsigned (volume events take
// the same lookup with any byte); the value 0xFF is above no limit, so it
// runs past the zones of limit 0xFF to the eighth.
TEST_F(SplitMap, LimitsAbove0x7FCompareUnsigned) {
  three_maps();
  const std::vector<played> got = play(0x03, C_VOLUME, {0x7F, 0x80, 0xBF, 0xC0, 0xFE, 0xFF});
  const std::vector<played> want = {{0x7F, 0xEC10}, {0x80, 0xEC20}, {0xBF, 0xEC20},
                                    {0xC0, 0xEC30}, {0xFE, 0xEC30}, {0xFF, 0xEC80}};
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].value, want[i].value);
    EXPECT_EQ(got[i].source, want[i].source) << "value " << std::hex << int(want[i].value);
  }
}

// With variable numbers the lookup takes V[n]'s low byte: V[0x24] = 0x4820
// is note 0x20 (zone 1, the channel), where the number 0x24 would give zone
// 2 and the high byte 0x48 zone 6.
TEST_F(SplitMap, VariableNotesLookUpTheVariablesValue) {
  three_maps();
  const std::vector<played> got = play(0x02, C_NOTE_VAR, {0x24}, {{0x24, 0x4820}});
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].value, 0x20);
  EXPECT_EQ(got[0].source, 0xA000);
}

// A map whose address has the low byte 0xFF gives its first zone for every
// note; the next map, 16 bytes on (low byte 0x0F), is searched. The table
// starts at 0x86FF here.
TEST_F(SplitMap, AMapAtLowByte0xFFTakesItsFirstZone) {
  rom_.le16(sd_rom::HEADER + sd_rom::HDR_SPLIT, 0x86FF);
  rom_.bytes(0x86FF, {0x00, 0x2A, 0x10, 0x3B, 0x7F});  // map 0
  rom_.bytes(0x870F, {0x00, 0x4C, 0x10, 0x5D, 0x7F});  // map 1
  const std::vector<played> first = play(0x01, C_NOTE, {0x05, 0x30});
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].source, 0xE2A0);
  EXPECT_EQ(first[1].source, 0xE2A0) << "above the first limit, still the first zone";
  const std::vector<played> next = play(0x02, C_NOTE, {0x05, 0x30});
  ASSERT_EQ(next.size(), 2u);
  EXPECT_EQ(next[0].source, 0xE4C0);
  EXPECT_EQ(next[1].source, 0xE5D0);
}

// Every operation of the variable command on edges where a signed, a
// byte-wide or a direct reading would differ; all run in the first step.
TEST_F(SoundDriver, VariableOperations) {
  const struct {
    u8 dest;
    u16 d;
    u8 flags;             // operation and operand form
    std::vector<u8> src;  // source operand bytes
    u16 result;
  } rows[] = {
      {0x10, 0xFFF0, 0x31, {0x20, 0x00}, 0x0010},  // add, 16-bit immediate: wraps
      {0x11, 0x0005, 0x32, {0x07, 0x00}, 0xFFFE},  // subtract
      {0x12, 0x0100, 0x33, {0x00, 0x01}, 0x0001},  // product 0x10000: its high word
      {0x13, 0x00FF, 0x33, {0x01, 0x01}, 0xFFFF},  // product 0xFFFF: its low word
      {0x14, 0x8000, 0x34, {0x03, 0x00}, 0x2AAA},  // unsigned division
      {0x15, 0x8001, 0x35, {0x10, 0x00}, 0x0001},  // unsigned modulo
      {0x16, 0xF0F0, 0x37, {0x3C, 0x3C}, 0x3030}, {0x17, 0xF0F0, 0x38, {0x3C, 0x3C}, 0xFCFC},
      {0x18, 0xF0F0, 0x39, {0x3C, 0x3C}, 0xCCCC}, {0x19, 0x1234, 0x21, {0xFF}, 0x1333},  // one-byte immediate
      {0x1A, 0x000A, 0x02, {0x30}, 0x0007},                                              // source V[0x30] = 3
      {0x1B, 0x000A, 0x12, {0x31}, 0x0007},                                              // source V[V[0x31]] = V[0x30]
      {0x1C, 0x0035, 0x61, {0x05}, 0x0035},        // destination V[V[0x1C]] = V[0x35]
      {0x1D, 0x0000, 0x36, {0xE8, 0x03}, 521},     // random: 0xAA01 mod 1000
      {0x1E, 0x0000, 0x36, {0xE8, 0x03}, 506},     // then 0x5402 mod 1000
      {0x1F, 0x1111, 0x36, {0x00, 0x00}, 0x0000},  // random mod 0
  };
  std::vector<u8> seq = {C_TRACK, 0x07, 0x01, C_TRACK, 0x09, 0x40, C_VAROP, 0x30, 0x30, 0x03, 0x00,  // V[0x30] := 3
                         C_VAROP, 0x30, 0x31, 0x30,    0x00,                                         // V[0x31] := 0x30
                         C_VAROP, 0x30, 0x35, 100,     0x00};                                        // V[0x35] := 100
  for (const auto& r : rows) {
    seq.insert(seq.end(), {C_VAROP, 0x30, r.dest, u8(r.d), u8(r.d >> 8), C_VAROP, r.flags, r.dest});
    seq.insert(seq.end(), r.src.begin(), r.src.end());
  }
  // Chip control through its key (bits 12-15 cleared, 9-11 set), and a word
  // of shared RAM through any other key.
  seq.insert(seq.end(), {C_POKE, 0x00, 0x24, 0x34, 0xF1, C_POKE, 0x00, 0x03, 0xCD, 0xAB});
  // Loads and stores between a variable and the bus (bank 0x08: shared
  // RAM); modes 4-0x83 take only their mode byte.
  constexpr u8 C_MEMORY = 16, C_POKE_BYTE = 17;
  rom_.be16(sd_rom::COMMAND_DEFAULTS + 2 * C_MEMORY, sd_at::MEMORY_OP);
  rom_.be16(sd_rom::COMMAND_DEFAULTS + 2 * C_POKE_BYTE, sd_at::POKE_BYTE);
  seq.insert(seq.end(),
             {C_VAROP, 0x30, 0x20, 0x11, 0x11, C_MEMORY, 0x00, 0x20, 0x00, 0x03, 0x08,  // V20 high := 0xAB
              C_MEMORY, 0x01, 0x21, 0x00, 0x03, 0x08,                                   // V21 := 0xABCD
              C_VAROP, 0x30, 0x22, 0x78, 0x56, C_MEMORY, 0x02, 0x22, 0x02, 0x03, 0x08,  // 0x80302 := 0x56
              C_VAROP, 0x30, 0x23, 0xBC, 0x9A, C_MEMORY, 0x03, 0x23, 0x04, 0x03, 0x08,  // 0x80304 := 0x9ABC
              C_MEMORY, 0x04, C_VAROP, 0x30, 0x24, 0x42, 0x00, C_MEMORY, 0x83, C_VAROP, 0x30, 0x25, 0x43, 0x00, C_VAROP,
              0x30, 0x26, 0x57, 0x13, C_MEMORY, 0x84, 0x26, 0x06, 0x03, 0x08,  // 0x80306 := 0x1357
              // Byte pokes; four keys name the slot and voice counts.
              C_POKE_BYTE, 0x84, 0x54, 0x1F, C_POKE_BYTE, 0x84, 0x44, 0x1E, C_POKE_BYTE, 0x82, 0x54, 0x1F, C_POKE_BYTE,
              0x82, 0x44, 0x1E, C_POKE_BYTE, 0x10, 0x03, 0x77,
              // A call returns to the command after it.
              C_CALL, 0x00, 0x98, 0x00, C_VAROP, 0x30, 0x28, 0x02, 0x00, C_END});
  rom_.bytes(0x9800, {C_VAROP, 0x30, 0x27, 0x01, 0x00, C_END});
  rom_.le16(kSeqTable, 0x9000);
  for (u32 i = 0; i < seq.size(); ++i) rom_.b[0x9000 + i] = seq[i];
  boot();
  request(0, 0);
  run_driver_ticks(3);
  for (const auto& r : rows) EXPECT_EQ(var(r.dest), r.result) << std::hex << int(r.dest);
  EXPECT_EQ(var(0x35), 105) << "through the indirect destination";
  EXPECT_EQ(k9t4_read(&g_k9t4, K9T4_CONTROL), 0x0F34);
  EXPECT_EQ(var(0x20), 0xAB11);
  EXPECT_EQ(var(0x21), 0xABCD);
  EXPECT_EQ(ram8(0x080302), 0x56);
  EXPECT_EQ(ram16(0x080304), 0x9ABC);
  EXPECT_EQ(var(0x24), 0x42);
  EXPECT_EQ(var(0x25), 0x43);
  EXPECT_EQ(ram16(0x080306), 0x1357);
  EXPECT_EQ(ram8(sd_ram::SLOT_COUNT), 0x1E);
  EXPECT_EQ(ram8(sd_ram::VOICE_COUNT), 0x1E);
  for (u32 a : {0x084484u, 0x085484u, 0x084482u, 0x085482u}) EXPECT_EQ(ram8(a), 0) << std::hex << a;
  EXPECT_EQ(ram8(0x080310), 0x77);
  EXPECT_EQ(var(0x27), 1) << "the subroutine ran";
  EXPECT_EQ(var(0x28), 2) << "and returned";
  EXPECT_EQ(ram16(0x080300), 0xABCD);
}

// The instrument-word command's variable form (bit 7 of the offset byte):
// one variable number per selected channel, or with command bit 6 one for
// all, and each selected channel's instrument word takes that variable's
// word. Channels 0, 2, 5 and 7 (mask 0xA5) get V[0x40], V[0x42], V[0x45] and
// V[0x47], each its own number; channels 1, 3, 4 and 6 (mask 0x5A) all get
// V[0x4A]. A command after them runs from the byte after the last number.
TEST_F(SoundDriver, InstrumentWordsFromVariablesReachEveryChannelTheMaskSelects) {
  constexpr u8 C_INSTRUMENT_WORD = 16;
  rom_.be16(sd_rom::COMMAND_DEFAULTS + 2 * C_INSTRUMENT_WORD, sd_at::INSTRUMENT_WORD);
  std::vector<u8> seq = {C_TRACK, 0x07, 0x01, C_TRACK, 0x09, 0x40};
  for (u8 n = 0x40; n <= 0x4A; ++n) seq.insert(seq.end(), {C_VAROP, 0x30, n, n, u8(0x10 + n)});  // V[n] := (0x10 + n) n
  seq.insert(seq.end(), {C_INSTRUMENT_WORD, 0xA5, 0x80, 0x40, 0x42, 0x45, 0x47,  // one number per channel
                         C_INSTRUMENT_WORD | 0x40, 0x5A, 0xFF, 0x4A,             // one for all
                         C_VAROP, 0x30, 0x50, 0x34, 0x12,                        // V[0x50] := 0x1234
                         0x8F, C_END});
  rom_.le16(kSeqTable, 0x9000);
  for (u32 i = 0; i < seq.size(); ++i) rom_.b[0x9000 + i] = seq[i];
  boot();
  request(0, 0);
  run_driver_ticks(3);
  const u8 from[8] = {0x40, 0x4A, 0x42, 0x4A, 0x4A, 0x45, 0x4A, 0x47};
  for (u32 c = 0; c < 8; ++c)
    EXPECT_EQ(ram16(0x8A000 + sd_ch::SIZE * c + sd_ch::INSTRUMENT), u16((0x10 + from[c]) << 8 | from[c]))
        << "channel " << c;
  EXPECT_EQ(var(0x50), 0x1234) << "the command after the numbers";
}

// The flags a variable operation saves: N from bit 15 of the result, Z for
// 0, C as the operation gives it (here additions; C 0x01, Z 0x04, N 0x08).
// Generator A's zero state steps to 0 and becomes 1. The word-poke key 0x00DC
// reaches the global pitch offset instead of shared RAM.
TEST_F(SoundDriver, VariableFlagsGeneratorAFromZeroAndThePitchOffsetKey) {
  auto onchip = [](u32 a) { return h8b::sub_onchip[a - h8b::SUB_ONCHIP_BASE]; };
  const struct {
    u16 d;
    u8 flags;
  } rows[] = {{0x7FFF, 0x08}, {0x3FFF, 0x00}, {0xFFFF, 0x05}};
  for (const auto& r : rows) {
    rom_ = driver_rom();
    rom_.sequence(0, 0x9000,
                  {C_TRACK, 0x07, 0x01, C_TRACK, 0x09, 0x40, C_VAROP, 0x30, 0x10, u8(r.d), u8(r.d >> 8), C_VAROP, 0x31,
                   0x10, 0x01, 0x00, C_END});
    boot();
    request(0, 0);
    run_driver_ticks(3);
    EXPECT_EQ(var(0x10), u16(r.d + 1));
    EXPECT_EQ(onchip(sd_ctx::SAVED_FLAGS) & 0x0F, r.flags) << std::hex << r.d;
  }
  rom_ = driver_rom();
  rom_.sequence(0, 0x9000,
                {C_TRACK, 0x07, 0x01, C_TRACK, 0x09, 0x40, C_VAROP, 0x36, 0x40, 0x07, 0x00, C_POKE, 0xDC, 0x00, 0x23,
                 0x01, C_END});
  boot();
  h8b::sub_wr16(nullptr, sd_ctx::RAND_A, 0);
  request(0, 0);
  run_driver_ticks(3);
  EXPECT_EQ(var(0x40), 1) << "1 mod 7";
  EXPECT_EQ(onchip(sd_ctx::RAND_A), 0x00);
  EXPECT_EQ(onchip(sd_ctx::RAND_A + 1), 0x01);
  EXPECT_EQ(onchip(sd_ctx::PITCH_OFFSET), 0x01);
  EXPECT_EQ(onchip(sd_ctx::PITCH_OFFSET + 1), 0x23);
  EXPECT_EQ(ram16(0x0800DC), 0);
}

// The conditional jump on unsigned operands of each form, and on the flags
// the last variable operation saved. Each case leaves 1 (true) or 2 (false)
// in its own variable.
TEST_F(SoundDriver, ConditionalJumps) {
  const struct {
    std::vector<u8> pre;  // commands run before the condition
    u8 flags;
    std::vector<u8> left, right;
    u16 taken;  // 1 true, 2 false
  } rows[] = {
      {{}, 0xA0, {5}, {5}, 1},  // 0: b = a
      {{}, 0xA0, {5}, {6}, 2},
      {{}, 0xA1, {5}, {6}, 1},  // 1: b != a
      {{}, 0xA1, {5}, {5}, 2},
      {{}, 0xA2, {5}, {6}, 2},  // 2: b <= a
      {{}, 0xA2, {5}, {4}, 1},
      {{}, 0xA3, {5}, {4}, 2},  // 3: b >= a
      {{}, 0xA3, {5}, {5}, 1},
      {{}, 0xA4, {5}, {5}, 2},           // 4: b < a
      {{}, 0xE4, {0x00, 0x80}, {1}, 1},  // 1 < 0x8000 unsigned
      {{}, 0xB5, {1}, {0x00, 0x80}, 1},  // 5: b > a, 0x8000 > 1 unsigned
      {{}, 0xA5, {5}, {5}, 2},
      {{C_VAROP, 0x30, 0x40, 0xFF, 0xFF, C_VAROP, 0x21, 0x40, 0x01}, 0xA7, {0}, {0}, 1},  // 7: carry set
      {{C_VAROP, 0x30, 0x40, 0xFF, 0xFF, C_VAROP, 0x21, 0x40, 0x01}, 0xA6, {0}, {0}, 2},  // 6: carry clear
      {{C_VAROP, 0x30, 0x40, 0x05, 0x00, C_VAROP, 0x22, 0x40, 0x05}, 0xA9, {0}, {0}, 1},  // 9: zero set
      {{C_VAROP, 0x30, 0x40, 0x05, 0x00, C_VAROP, 0x22, 0x40, 0x04}, 0xA9, {0}, {0}, 2},
      {{C_VAROP, 0x30, 0x40, 0x05, 0x00, C_VAROP, 0x22, 0x40, 0x04}, 0xA8, {0}, {0}, 1},  // 8: zero clear
      {{C_VAROP, 0x30, 0x40, 0xFE, 0xFF, C_VAROP, 0x21, 0x40, 0x01}, 0xA7, {0}, {0}, 2},  // 0xFFFF: no carry
      {{C_VAROP, 0x30, 0x40, 0x05, 0x00, C_VAROP, 0x22, 0x40, 0x05}, 0xA7, {0}, {0}, 2},  // 5 - 5: no borrow
      {{C_VAROP, 0x30, 0x40, 0x05, 0x00, C_VAROP, 0x22, 0x40, 0x06}, 0xA7, {0}, {0}, 1},  // 5 - 6: borrow
      {{C_VAROP, 0x30, 0x40, 0xFF, 0xFF, C_VAROP, 0x21, 0x40, 0x01, C_VAROP, 0x22, 0x40, 0x00}, 0xA7, {0}, {0}, 2},
      // a clear carry is saved too
      {{C_VAROP, 0x30, 0x40, 0xFF, 0xFF, C_VAROP, 0x21, 0x40, 0x01, C_VAROP, 0x27, 0x40, 0x00}, 0xA7, {0}, {0}, 1},
      // AND keeps the carry
      {{C_VAROP, 0x30, 0x41, 0x07, 0x00}, 0x20, {0x41}, {7}, 1},     // left V[0x41] = 7
      {{C_VAROP, 0x30, 0x42, 0x41, 0x00}, 0x60, {0x42}, {7}, 1},     // left V[V[0x42]] = V[0x41]
      {{C_VAROP, 0x30, 0x43, 0x42, 0x00}, 0x90, {0x41}, {0x43}, 1},  // right V[V[0x43]] = V[0x42] = 0x41
  };
  std::vector<u8> seq = {C_TRACK, 0x07, 0x01, C_TRACK, 0x09, 0x40};
  u32 at = 0x9000;
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& r = rows[i];
    seq.insert(seq.end(), r.pre.begin(), r.pre.end());
    seq.insert(seq.end(), {C_COND, r.flags});
    seq.insert(seq.end(), r.left.begin(), r.left.end());
    seq.insert(seq.end(), r.right.begin(), r.right.end());
    const u32 t = at + u32(seq.size()) + 6, f = t + 8, next = f + 4;
    seq.insert(seq.end(), {u8(t), u8(t >> 8), 0x00, u8(f), u8(f >> 8), 0x00});
    seq.insert(seq.end(), {C_VAROP, 0x20, u8(0x50 + i), 0x01, C_JUMP, u8(next), u8(next >> 8), 0x00});
    seq.insert(seq.end(), {C_VAROP, 0x20, u8(0x50 + i), 0x02});
  }
  seq.push_back(C_END);
  rom_.le16(kSeqTable, u16(at));
  for (u32 i = 0; i < seq.size(); ++i) rom_.b[at + i] = seq[i];
  boot();
  request(0, 0);
  run_driver_ticks(3);
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(var(u32(0x50 + i)), rows[i].taken) << "case " << i;
}

TEST_F(SoundDriver, OverrunsStayInsideSharedRam) {
  // Ten nested calls (the stack has room for six), a voice number beyond
  // the chip, eleven notes on one voice in a step (the queue holds eight),
  // and a pitch offset and volume at their limits.
  rom_.sequence(0, 0x9000, {C_TRACK, 0x07, 0x01, C_TRACK, 0x09, 0x40, C_CALL, 0x00, 0xA0, 0x00, C_END});
  for (u32 d = 0; d < 10; ++d) {
    const u32 at = 0xA000 + 0x100 * d, next = at + 0x100;
    rom_.bytes(at, {C_CALL, u8(next), u8(next >> 8), 0x00, C_END});
  }
  rom_.bytes(0xAA00, {C_FIELD,        0x80, 0x11, 0xC8,  // channel 0: voice 200
                      C_CLAIM,        0x80, 0x15, 0x01,   C_FIELD,
                      0x40,           0x11, 0x07,  // channel 1: voice 7
                      C_CLAIM,        0x40, 0x15, 0x01,   C_INSTRUMENT | 0x40,
                      0xC0,           0x00, 0x00, C_POKE, 0xDC,
                      0x00,           0xFF, 0xFF,        // global pitch offset 0xFFFF
                      C_FIELD | 0x40, 0xC0, 0x0B, 0xFF,  // transpose 0xFF
                      C_FIELD | 0x40, 0xC0, 0x02, 0xFF,  // volume 0xFF
                      C_TRACK,        0x13, 0x0A,        // a chord of eleven notes
                      0x41,           0x40, 0x01, 0x41,   0x40,
                      0x02,           0x41, 0x40, 0x03,   0x41,
                      0x40,           0x04, 0x41, 0x40,   0x05,
                      0x41,           0x40, 0x06, 0x41,   0x40,
                      0x07,           0x41, 0x40, 0x08,   0x41,
                      0x40,           0x09, 0x41, 0x40,   0x0A,
                      0x41,           0x40, 0x0B, 0x41,   0x80,
                      0x30,  // a note on voice 200
                      0x81,           C_END});
  boot();
  request(0, 0);
  run_driver_ticks(2);
  EXPECT_EQ(ram8(u32(sd_ram::TRACKS) + sd_trk::CALL_DEPTH), 11);
  const u32 v7 = u32(sd_ram::VOICES) + u32(sd_vc::SIZE) * 7, v8 = v7 + u32(sd_vc::SIZE);
  EXPECT_EQ(ram8(v7 + sd_vc::QUEUE_WRITE), 11);
  EXPECT_EQ(ram8(v7 + sd_vc::QUEUE_READ), 11) << "all events taken";
  EXPECT_EQ(ram16(v8 + sd_vc::INSTRUMENT), 0xFFFF) << "the full queue stayed inside its own voice record";
  EXPECT_TRUE(g_k9t4.voices[7].flags & K9T4_BUSY);
  EXPECT_EQ(g_k9t4.voices[7].vol_front, 0) << "the attenuation saturates at silence";
  EXPECT_EQ(ram8(v7 + sd_vc::NOTE), 0x0A) << "note 0x0B transposed by 0xFF";
  run_driver_ticks(5);
  EXPECT_EQ(ram16(sd_ram::SLOT_STATUS), 0) << "the calls unwound and the sequence ended";
  EXPECT_FALSE(h8b::sub.sleeping);
  const u16 k = ticks();
  run_ms(50);
  EXPECT_NE(ticks(), k) << "the driver keeps ticking";
}

TEST_F(SoundDriver, OneSecondThroughTheWholeSoundPath) {
  const std::string dir = scratch_dir_make("sounddrvwav");
  ASSERT_FALSE(dir.empty());
  const std::string wav = dir + "/second.wav";
  setenv("VDL_WAV", wav.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  rom_.sequence(0, 0x9000, {C_TRACK, 0x07, 0x01, C_TRACK,      0x09, 0x40, C_FIELD, 0x80,   0x11, 0x00, C_CLAIM,
                            0x80,    0x15, 0x01, C_INSTRUMENT, 0x80, 0x00, 0x00,    C_NOTE, 0x80, 0x30, 0xFF});
  boot();
  testing::internal::CaptureStderr();
  vdl_audio_open();
  const std::string log = testing::internal::GetCapturedStderr();
  request(0, 0);
  run_ms(1000);
  wav_close();
  EXPECT_EQ(log.find("no audio"), std::string::npos) << log;
  std::FILE* f = std::fopen(wav.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<u8> data(44 + 4 * 100000);
  const size_t got = std::fread(data.data(), 1, data.size(), f);
  std::fclose(f);
  const size_t frames = (got - 44) / 4;
  EXPECT_EQ(frames, k9t4_done) << "every generated sample was captured";
  EXPECT_GE(frames, 88200u);
  int loud = 0;
  for (size_t i = 0; i < frames; ++i)
    if (s16(u16(data[44 + 4 * i] | data[45 + 4 * i] << 8)) != 0) ++loud;
  EXPECT_GT(loud, 80000) << "the note sounds for nearly the whole second";
  scratch_dir_remove(dir);
  unsetenv("VDL_WAV");
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
