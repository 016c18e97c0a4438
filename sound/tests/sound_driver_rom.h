// A synthetic sound ROM for the sound driver (vectors, hook and command
// lists, rate, pan, level and frequency tables, the sound-data header, two
// instruments and a volume envelope) and the part of the sound program the
// driver needs to run: a stack, the driver's start-up, the two 120 Hz
// timers and an idle loop. Shared by the driver's tests and benchmark.
#pragma once
#include <initializer_list>
#include <vector>

#include "sound/sound_driver/sound_driver.h"
#include "sound/tests/h8_test_board.h"

namespace sdtest {

using h8test::kSubEntry;

constexpr u32 kSeqTable = 0x8100, kInstruments = 0x8200, kVolEnv = 0x8400;
constexpr u64 kTick = 1411200;  // main-CPU ticks per driver tick (120 Hz)

// Command numbers of the test ROM's command list.
enum : u8 {
  C_END = 0,
  C_NOTE = 1,
  C_VOLUME = 2,
  C_NOTE_VAR = 3,
  C_FIELD = 4,
  C_CLAIM = 5,
  C_INSTRUMENT = 6,
  C_TRACK = 7,
  C_JUMP = 8,
  C_CALL = 9,
  C_REPEAT = 10,
  C_FINAL = 11,
  C_VAROP = 12,
  C_COND = 13,
  C_START = 14,
  C_POKE = 15,
};

struct rom_image {
  std::vector<u8> b = std::vector<u8>(0x80000, 0);
  void be16(u32 a, u16 v) {
    b[a] = u8(v >> 8);
    b[a + 1] = u8(v);
  }
  void le16(u32 a, u16 v) {
    b[a] = u8(v);
    b[a + 1] = u8(v >> 8);
  }
  void bytes(u32 a, std::initializer_list<u8> v) {
    for (u8 x : v) b[a++] = x;
  }
  void vector(int n, u32 at) {
    be16(4 * u32(n), u16(at >> 16));
    be16(4 * u32(n) + 2, u16(at));
  }
  // Sequence n at a bank-0 address.
  void sequence(u32 n, u16 at, std::initializer_list<u8> code) {
    le16(kSeqTable + 3 * n, at);
    b[kSeqTable + 3 * n + 2] = 0;
    bytes(at, code);
  }
};

inline rom_image driver_rom() {
  rom_image r;
  r.vector(0, kSubEntry);
  r.vector(26, sd_at::TIME_IRQ);
  r.vector(30, sd_at::TICK_IRQ);
  const u16 hooks[24] = {sd_at::RETURN_A,   sd_at::RETURN_A,      sd_at::SLOT_PASS,     sd_at::SEQUENCE_START,
                         sd_at::HAND_VOICE, sd_at::TRACK_STEP,    sd_at::VOICE_UPDATE,  sd_at::SEARCH_ROW,
                         sd_at::FREE_VOICE, sd_at::FREE_VOICE,    sd_at::HAND_VOICE,    sd_at::RETURN_B,
                         sd_at::NOTE_START, sd_at::PORTAMENTO,    sd_at::PAN_OUTPUT,    sd_at::PITCH_ENVELOPE,
                         sd_at::LFO_ENTRY,  sd_at::VOL_ENV_ENTRY, sd_at::NOTE_EVENT,    sd_at::VOICE_PASS,
                         sd_at::WANT_VOICE, sd_at::SAMPLE_CHAIN,  sd_at::PAN_LAW_B_ROM, sd_at::PAN_LAW_A_TABLE};
  for (u32 i = 0; i < 24; ++i) r.be16(sd_rom::HOOK_DEFAULTS + 2 * i, hooks[i]);
  const u16 commands[] = {sd_at::RETURN_END,  sd_at::NOTE,        sd_at::VOLUME,           sd_at::NOTE_VAR,
                          sd_at::FIELD_PLAIN, sd_at::FIELD_VOICE, sd_at::FIELD_INSTRUMENT, sd_at::SET_TRACK_BYTE,
                          sd_at::JUMP,        sd_at::CALL,        sd_at::REPEAT,           sd_at::FINAL_PASS,
                          sd_at::VARIABLE_OP, sd_at::CONDITIONAL, sd_at::START_SLOT,       sd_at::POKE_WORD};
  for (u32 i = 0; i < std::size(commands); ++i) r.be16(sd_rom::COMMAND_DEFAULTS + 2 * i, commands[i]);
  for (u32 i = 0; i < 128; ++i) r.be16(sd_rom::RATES + 2 * i, u16(i << 8));
  for (u32 i = 0; i < 64; ++i) r.b[sd_rom::PAN_TABLE + i] = u8(i);
  for (u32 i = 0; i < 256; ++i) r.b[sd_rom::LEVELS + i] = u8(255 - i);
  for (u32 n = 0; n < 258; ++n) r.be16(sd_rom::FREQUENCIES + 2 * n, u16(0x0400 + 0x40 * n));
  r.bytes(sd_rom::IDENT, {'S', 'N', 'D', 0});
  const u16 header[7] = {kSeqTable, kInstruments, 0x8300, kVolEnv, 0x8500, 0x8600, 0x8700};
  for (u32 i = 0; i < 7; ++i) r.le16(sd_rom::HEADER + 2 * i, header[i]);
  // Instrument 0: bank 1, looping 0-7; instrument 1: one shot 0x10-0x14.
  r.le16(kInstruments, 0x8800);
  r.le16(kInstruments + 2, 0x8810);
  const u16 i0[6] = {0x0000, 0x0001, 0x0002, 0x0000, 0x0007, 0x0000};
  const u16 i1[6] = {0x0000, 0x0001, 0x0000, 0x0010, 0x0014, 0x0000};
  for (u32 i = 0; i < 6; ++i) {
    r.le16(0x8800 + 2 * i, i0[i]);
    r.le16(0x8810 + 2 * i, i1[i]);
  }
  // Volume envelope 1: from silence down to 0, hold, up to 0xFF, end.
  r.le16(kVolEnv, 0x8A00);
  r.bytes(0x8A00, {0x10, 0x00, 0xFE, 0x08, 0xFF, 0xFF});
  return r;
}

// The sound program's part the driver needs: a stack, the driver's start-up,
// ITU channels 0 and 1 at 120 Hz (channel 0 at priority 1), interrupts on,
// and an idle loop.
inline h8r::task test_start(u32) {
  using namespace h8r;
  er(7, 0xFFFDC0);  // below the driver's context in on-chip RAM
  if (!co_await call(sd_at::STARTUP, kSubEntry + 8)) co_return;
  wr8(0xFFFF64, 0x03);
  wr8(0xFFFF66, 0x04);
  wr16(0xFFFF68, 0xBB18);
  wr8(0xFFFF6E, 0x03);
  wr8(0xFFFF70, 0x04);
  wr16(0xFFFF72, 0xBB18);
  wr8(0xFFFFF2, 0x03);
  wr8(0xFFFFF8, 0x04);
  wr8(0xFFFF60, 0x03);
  andc(0x3F);
  for (;;) co_await idle(kSubEntry + 0x40, 4);
}
inline h8r::task test_idle(u32) {
  for (;;) co_await h8r::idle(kSubEntry + 0x40, 4);
}

}  // namespace sdtest
