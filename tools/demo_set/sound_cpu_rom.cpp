// The sound CPU's ROM data: its vector table, the tables of the start-up,
// the bus master and the clock, the sound driver's hook and command lists,
// its frequency, level and pan tables, and the sound data: header, one
// music and one effect sequence, their instrument. The program's code lives
// in the host; these are the bytes it reads from its ROM.
#include <cmath>
#include <cstring>
#include <utility>

#include "sound/sound_driver/sound_driver.h"
#include "sound/sound_program/sound_program.h"
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {

// Where the sound data lies in bank 0 (the header's tables follow it at
// 0x8140 on), and the one wave the set has.
constexpr u16 kSequenceTable = 0x800E;  // right after the 14-byte header
constexpr u32 kSequenceEntries = (0x8140 - 0x800E) / 3;
constexpr u16 kInstrumentTable = 0x8140;
constexpr u16 kInstrument = 0x8300;
constexpr u16 kMusic = 0x8400, kEffect = 0x8480;
constexpr u16 kWaveBank = 1;
constexpr u32 kCycle = 256;              // samples in the wave's cycle
constexpr double kOutputRate = 88200.0;  // the chip's output samples a second

void w16(std::vector<u8>& rom, u32 at, u16 v) { be16_store(&rom[at], v); }
void w32(std::vector<u8>& rom, u32 at, u32 v) { be32_store(&rom[at], v); }
void w16le(std::vector<u8>& rom, u32 at, u16 v) {
  rom[at] = u8(v);
  rom[at + 1] = u8(v >> 8);
}

// Handlers of the interrupt sources the program serves (32-bit vectors):
// IRQ1 the frame tick, ITU channels 0 and 1 overflow, serial channel 0
// receive error, receive, transmit empty and transmit end.
void put_vectors(std::vector<u8>& rom) {
  for (u32 v = 0; v < 64; ++v) w32(rom, 4 * v, 0x3E28u);  // returns at once
  w32(rom, 0, sp_at::RESET);
  w32(rom, 4 * 13, 0x3F08u);
  w32(rom, 4 * 26, sd_at::TIME_IRQ);
  w32(rom, 4 * 30, sd_at::TICK_IRQ);
  w32(rom, 4 * 52, 0x34C2u);
  w32(rom, 4 * 53, 0x33C6u);
  w32(rom, 4 * 54, 0x3510u);
  w32(rom, 4 * 55, 0x352Au);
}

void put_program_tables(std::vector<u8>& rom) {
  // Clock limits (minimum, limit) of the eight request bytes: century,
  // year, month, day, weekday, hours, minutes, seconds.
  const u8 limits[16] = {19, 21, 0, 100, 1, 13, 1, 32, 0, 7, 0, 24, 0, 60, 0, 60};
  std::memcpy(&rom[sp_rom::CLOCK_LIMITS], limits, sizeof limits);
  // Addresses of the seven electronic-volume channels (plausible values).
  for (u32 i = 0; i < 7; ++i) rom[sp_rom::VOLUME_ADDRESSES + i] = u8(i);
  // Coin-mechanism input bits and meter bits (plausible values).
  const u8 bits[7] = {0, 1, 0, 1, 0, 1, 2};
  std::memcpy(&rom[sp_rom::METER_BITS_ALT], bits, sizeof bits);
  // No configuration words for the external device: the list is empty.
  w32(rom, sp_rom::CONFIG_WORDS, 0);
  // The JVS master's tables: the identification prefix of the maker's
  // boards and the board table (empty), the version and feature request.
  const char prefix[] = "DEMO SET;";
  std::memcpy(&rom[sp_rom::IDENT_PREFIX], prefix, sizeof prefix);
  w32(rom, sp_rom::IDENT_ENTRIES, 0);
  const u8 request[6] = {5, 0x11, 0x12, 0x13, 0x14, 0};
  std::memcpy(&rom[sp_rom::FEATURE_REQUEST], request, sizeof request);
  // Bus supervision steps: check, reset, test, start.
  w32(rom, sp_rom::SUPERVISION_STEPS + 0, sp_at::SUP_CHECK);
  w32(rom, sp_rom::SUPERVISION_STEPS + 4, sp_at::SUP_RESET);
  w32(rom, sp_rom::SUPERVISION_STEPS + 8, sp_at::SUP_TEST);
  w32(rom, sp_rom::SUPERVISION_STEPS + 12, sp_at::SUP_START);
  // Identity record: two words and the texts (plausible values).
  w32(rom, sp_rom::IDENT_RECORD, 0x44454D4Fu);
  w32(rom, sp_rom::IDENT_RECORD + 4, 0x00010002u);
  const char ident[] = "DEMO SOUND PROGRAM";
  std::memcpy(&rom[sp_rom::IDENT_TEXT], ident, sizeof ident);
  const char version[] = "1.02";
  std::memcpy(&rom[sp_rom::VERSION_TEXT], version, sizeof version);
}

void put_driver_tables(std::vector<u8>& rom) {
  // Hook defaults: the handler the program provides for each role (the
  // voice choice takes the channel's voice outright; the first modulator is
  // the portamento, which brings the voice's pitch to its note); hooks
  // without one get a routine that only returns.
  const u16 hooks[24] = {
      sd_at::RETURN_A,   sd_at::RETURN_B,     sd_at::SLOT_PASS,     sd_at::SEQUENCE_START,  sd_at::RETURN_A,
      sd_at::TRACK_STEP, sd_at::VOICE_UPDATE, sd_at::RETURN_A,      sd_at::RETURN_A,        sd_at::RETURN_A,
      sd_at::RETURN_A,   sd_at::RETURN_A,     sd_at::NOTE_START,    sd_at::PORTAMENTO,      sd_at::PAN_OUTPUT,
      sd_at::RETURN_A,   sd_at::RETURN_A,     sd_at::RETURN_A,      sd_at::NOTE_EVENT,      sd_at::VOICE_PASS,
      sd_at::TAKE_VOICE, sd_at::SAMPLE_CHAIN, sd_at::PAN_LAW_B_RAM, sd_at::PAN_LAW_A_TABLE,
  };
  for (u32 i = 0; i < 24; ++i) w16(rom, sd_rom::HOOK_DEFAULTS + 2 * i, hooks[i]);
  w16(rom, sd_rom::HOOK_DEFAULTS + 48, 0);
  // Command handlers by command number (the numbering is the set's own).
  const u16 commands[] = {
      sd_at::RETURN_END,       sd_at::NOTE,           sd_at::NOTE_VAR,      sd_at::VOLUME,
      sd_at::VOLUME_VAR,       sd_at::RETRIGGER,      sd_at::RETRIGGER_VAR, sd_at::PAN,
      sd_at::PAN_VAR,          sd_at::CALL,           sd_at::JUMP,          sd_at::REPEAT,
      sd_at::FINAL_PASS,       sd_at::VARIABLE_OP,    sd_at::CONDITIONAL,   sd_at::POKE_BYTE,
      sd_at::POKE_WORD,        sd_at::SET_TRACK_BYTE, sd_at::TEMPO_RAMP,    sd_at::TEMPO_LIST,
      sd_at::START_SLOT,       sd_at::FIELD_PLAIN,    sd_at::FIELD_VOICE,   sd_at::MEMORY_OP,
      sd_at::ENVELOPE_NUMBERS,
  };
  const u32 n = sizeof commands / sizeof commands[0];
  for (u32 i = 0; i < n; ++i) w16(rom, sd_rom::COMMAND_DEFAULTS + 2 * i, commands[i]);
  w16(rom, sd_rom::COMMAND_DEFAULTS + 2 * n, 0);
  // The driver's identification, ended by a byte whose low seven bits are 0.
  const char ident[] = "DEMO DRIVER";
  std::memcpy(&rom[sd_rom::IDENT], ident, sizeof ident);
  // Sound data header (little-endian pointers): the sequence table right
  // after the header, the other tables after it.
  w16le(rom, sd_rom::HEADER + sd_rom::HDR_SEQUENCES, kSequenceTable);
  for (u32 k = 1; k < 7; ++k) w16le(rom, sd_rom::HEADER + 2 * k, u16(0x8100 + 0x40 * k));
}

// The driver's pitch, level and pan tables (plausible values): the chip's
// phase step of each note for a wave cycle of kCycle samples at the
// output rate (equal temperament, note 69 at 440 Hz, limited to 16 bits),
// levels falling 6 dB every 16 attenuation steps, and a pan table that
// leaves the near side at full level and lowers the far one.
void put_pitch_and_level_tables(std::vector<u8>& rom) {
  for (u32 n = 0; n < 128; ++n) {
    const double hz = 440.0 * std::pow(2.0, (double(n) - 69.0) / 12.0);
    const double step = hz * kCycle / kOutputRate * 65536.0;
    w16(rom, sd_rom::FREQUENCIES + 2 * n, u16(std::lround(std::fmin(step, 65535.0))));
  }
  for (u32 a = 0; a < 256; ++a) rom[sd_rom::LEVELS + a] = u8(std::lround(255.0 * std::pow(2.0, -double(a) / 16.0)));
  for (u32 i = 0; i < 64; ++i) rom[sd_rom::PAN_TABLE + i] = u8(i <= 31 ? 0 : 8 * (i - 31));
}

// The sound data: the sequence table (entry 0 the music, which the driver
// starts on slot 0 at power-on because the table follows the header
// directly; every other entry the effect), instrument 0's record and the
// two sequences. The command bytes are indices into the command list above;
// a byte with bit 7 set waits.
enum : u8 {
  END = 0,
  NOTE = 1,
  JUMP = 10,
  SET_TRACK = 17,
  FIELD = 21,
  CLAIM_VOICE = 22,
  CH0 = 0x80,
  KEY_OFF = 0x7F,
};
void put_sound_data(std::vector<u8>& rom) {
  for (u32 n = 0; n < kSequenceEntries; ++n) {
    const u16 at = n == 0 ? kMusic : kEffect;
    w16le(rom, kSequenceTable + 3 * n, at);
    rom[kSequenceTable + 3 * n + 2] = 0;  // bank 0
  }
  w16le(rom, kInstrumentTable, kInstrument);
  // Instrument 0: no pitch offset, the wave's bank, looping 8-bit samples,
  // start, end and loop point of one cycle.
  const u16 instrument[6] = {0, kWaveBank, 0x0002, 0x0000, u16(kCycle - 1), 0x0000};
  for (u32 i = 0; i < 6; ++i) w16le(rom, kInstrument + 2 * i, instrument[i]);
  // A channel gets its voice (voice number, then the claim with priority
  // 0x10), instrument 0 with its changed bit, the centre pan position, the
  // step length (multiplier x tempo).
  auto head = [](u8 voice, u8 multiplier, u8 tempo) {
    return std::vector<u8>{FIELD, CH0,   0x11, voice, CLAIM_VOICE, CH0,       0x15, 0x10,       FIELD,     CH0,  0x00,
                           0x80,  FIELD, CH0,  0x03,  0x00,        SET_TRACK, 0x07, multiplier, SET_TRACK, 0x09, tempo};
  };
  // The music: voice 0, a C major arpeggio, a rest, round again.
  std::vector<u8> music = head(0, 16, 120);
  const u16 loop = u16(kMusic + music.size());
  for (u8 note : {48, 52, 55, 60}) music.insert(music.end(), {NOTE, CH0, note});
  music.insert(music.end(), {NOTE, CH0, KEY_OFF, 0x81, JUMP, u8(loop), u8(loop >> 8), 0});
  // The effect: voice 1, two rising notes, off, end: three steps of 856
  // clock units (the clock runs 7,680 a second), a third of a second in
  // all, so that shots fired every eight frames find the effects of the
  // last two still sounding.
  std::vector<u8> effect = head(1, 8, 107);
  effect.insert(effect.end(), {NOTE, CH0, 60, NOTE, CH0, 67, NOTE, CH0, KEY_OFF, END});
  std::memcpy(&rom[kMusic], music.data(), music.size());
  std::memcpy(&rom[kEffect], effect.data(), effect.size());
}

}  // namespace

// One cycle of a sine wave, 8-bit signed samples, at the instrument's place
// in the wave ROM (bank 1 of the low half).
void put_wave_rom(std::vector<u8>& wave_low) {
  for (u32 i = 0; i < kCycle; ++i)
    wave_low[u32(kWaveBank) << 16 | i] = u8(s8(std::lround(100.0 * std::sin(2.0 * M_PI * i / kCycle))));
}

void put_sound_cpu_rom(std::vector<u8>& rom) {
  put_vectors(rom);
  put_program_tables(rom);
  put_driver_tables(rom);
  put_pitch_and_level_tables(rom);
  put_sound_data(rom);
  // The file holds the bytes of every 16-bit word swapped.
  for (size_t i = 0; i + 1 < rom.size(); i += 2) std::swap(rom[i], rom[i + 1]);
}

}  // namespace demo
