// Addresses shared by the sound driver's routines (the upper half of the
// sound CPU's program): its work areas in shared RAM, its context in on-chip
// RAM, the ROM tables it reads, the record layouts, the routine entries, and
// the small helpers through which every routine reaches them.
//
// Register contracts between the routines (the hook vectors let the ROM pick
// which routine serves which stage, so every stage keeps to these):
//   ER2  track record (command handlers, track step) or channel record / a
//        field of it (channel routines: the record is ER2 with its low five
//        bits cleared); R1 the governing status word (track step)
//   ER3  sequence position: bank in E3, 16-bit position in R3
//   ER4  the note event being acted on (note event hook)
//   ER5  the voice record (voice hooks; also kept in CURRENT_VOICE)
//   R0L  value / attenuation / pan position p; R0H the second pan position q
// Every 16-bit pointer into shared RAM becomes a bus address as 0x08xxxx, so
// a bad pointer from the sound data stays inside shared RAM.
#pragma once
#include "core/types.h"
#include "sound/h8_routine.h"

namespace sd_ram {
enum : u32 {
  BASE = 0x080000,
  SLOT_STATUS = 0x080100,  // 32 words
  SLOT_OWNER = 0x080140,   // 32 words: low 16 bits of the governing status word's address
  PAN_RAM = 0x080180,      // 64 bytes, pan law B's RAM table
  VARS = 0x080200,         // V[0..255], big-endian words
  IDENT = 0x080400,
  IDENT_COUNT = 0x0804FA,
  RING_READ = 0x0804FC,
  RING_WRITE = 0x0804FE,
  RING = 0x080500,  // 256 entries of offset, value
  RESET = 0x080580,
  VOICE_COUNT = 0x080582,
  SLOT_COUNT = 0x080584,
  FREQ_TABLE_ADDR = 0x080586,
  PAN_MASK = 0x08058A,
  UNUSED_8E = 0x08058E,
  UNUSED_90 = 0x080590,
  UNUSED_92 = 0x080592,
  TIME = 0x080594,
  TICK_DONE = 0x084054,
  TICK_COUNT = 0x084096,
  TIMING = 0x0870F0,  // two records of 8 bytes
  TRACKS = 0x089500,
  VOICE_OWNER = 0x089F00,
  CHANNELS = 0x08A000,
  VOICES = 0x08C000,
  VOICE_USE = 0x08D800,
  VOICE_CHAN = 0x08DC00,
  PRESETS = 0x08E000,
};
}  // namespace sd_ram

namespace sd_ctx {
enum : u32 {
  SCRATCH = 0xFFFDD0,  // 0xFFFDD0-0xFFFDD3: pan attenuations L0-L3 out of the pan laws
  EVENT_KIND = 0xFFFDD1,
  PRIORITY = 0xFFFDD2,
  SAVED_FLAGS = 0xFFFDD4,
  OWNER_ENTRY = 0xFFFDDA,
  WORK = 0xFFFDDC,  // voice number or attenuation being worked on
  MASK_ITER = 0xFFFDDE,
  SLOT = 0xFFFDE0,
  VOICE = 0xFFFDE1,
  COMMON = 0xFFFDE2,
  GUARD = 0xFFFDE3,
  CHAN_BLOCK = 0xFFFDE6,
  TRACK = 0xFFFDE8,
  TICK_TIME = 0xFFFDEA,
  PITCH_OFFSET = 0xFFFDEC,
  SEARCH = 0xFFFDEE,
  STATUS_ADDR = 0xFFFDF0,
  CMD = 0xFFFDF2,
  VAR_FORM = 0xFFFDF3,
  FADE_SPEED = 0xFFFDF6,
  DIM = 0xFFFDF7,
  RAND_A = 0xFFFDF8,
  CHIP_OFFSET = 0xFFFDFA,
  CURRENT_VOICE = 0xFFFDFC,
  SAVED_SP = 0xFFFDFE,
  CONT = 0xFFFE00,
  RAND_B = 0xFFFE02,
  PAN_MASK = 0xFFFE04,
  COMMON16 = 0xFFFE06,
  HOOKS = 0xFFFE10,     // 24 words
  COMMANDS = 0xFFFE40,  // 64 words
};
}  // namespace sd_ctx

namespace sd_rom {
enum : u32 {
  HEADER = 0x8000,  // little-endian pointers, see the offsets below
  HDR_SEQUENCES = 0x00,
  HDR_INSTRUMENTS = 0x02,
  HDR_PITCH_ENV = 0x04,
  HDR_VOLUME_ENV = 0x06,
  HDR_PAN_ENV = 0x08,
  HDR_LFO = 0x0A,
  HDR_SPLIT = 0x0C,
  HOOK_DEFAULTS = 0x6F0A,
  COMMAND_DEFAULTS = 0x6F3C,
  LFO_SHAPES = 0x6FA3,
  RATES = 0x7102,
  PAN_TABLE = 0x7202,
  LEVELS = 0x7242,
  FREQUENCIES = 0x7342,
  IDENT = 0x40AA,
  EXTENSION_MARK = 0x5002,
  EXTENSION = 0x5100,
};
}  // namespace sd_rom

namespace sd_chip {
enum : u32 {
  WINDOW = 0x280000,
  VOL_FRONT = 0x0,
  VOL_REAR = 0x2,
  FREQ = 0x4,
  FLAGS = 0x6,
  BANK = 0x8,
  START = 0xA,
  END = 0xC,
  LOOP = 0xE,
  CONTROL = 0x280400,
  KEY_STROBE = 0x280404,
};
}  // namespace sd_chip

// track_rec fields
namespace sd_trk {
enum : u32 {
  NEXT = 0x00,
  TEMPO_LIST = 0x02,
  TEMPO_POS = 0x04,
  VOLUME = 0x06,
  MULT = 0x07,
  FRACTION = 0x08,
  TEMPO = 0x09,
  STATUS = 0x0A,
  RAMP = 0x0C,
  MODE = 0x0D,
  CLEARED = 0x0E,
  POS = 0x10,
  BANK = 0x12,
  CHORD = 0x13,
  CALL_DEPTH = 0x14,
  REPEAT_DEPTH = 0x15,
  FINAL_DEPTH = 0x16,
  NO_STEP = 0x17,
  FADE = 0x18,
  WAIT = 0x1A,
  FROM_VAR = 0x1B,
  VAR_PTR = 0x1C,
  ATT_PTR = 0x1E,
  ATTENUATION = 0x20,
  CALLS = 0x22,
  REPEATS = 0x34,
  FINALS = 0x44,
  SIZE = 0x50,
};
}  // namespace sd_trk

// chan_rec fields
namespace sd_ch {
enum : u32 {
  INSTRUMENT = 0x00,
  VOLUME = 0x02,
  PAN = 0x03,
  FINE = 0x04,
  NOTE = 0x05,
  VOL_ENV = 0x06,
  PITCH_ENV = 0x07,
  DELAY = 0x08,
  RELEASE = 0x09,
  START_OFFSET = 0x0A,
  TRANSPOSE = 0x0B,
  LFO = 0x0C,
  PORTAMENTO = 0x0D,
  PAN_MODE = 0x0E,
  PITCH_VAR = 0x0F,
  SPLIT = 0x10,
  VOICE = 0x11,
  TIES = 0x12,
  HELD = 0x13,
  LEADER = 0x14,
  VOICE_REC = 0x16,
  SOURCE = 0x18,
  LAST_VALUE = 0x1A,
  SELECTED = 0x1B,
  ATT_VAR = 0x1C,
  CUT = 0x1D,
  VOL_ENV_HI = 0x1E,
  PITCH_ENV_HI = 0x1F,
  SIZE = 0x20,
};
}  // namespace sd_ch

// voice_rec fields
namespace sd_vc {
enum : u32 {
  INSTRUMENT = 0x00,
  VOLUME = 0x02,
  PAN = 0x03,
  FINE = 0x04,
  NOTE = 0x05,
  VOL_ENV = 0x06,
  PITCH_ENV = 0x07,
  RELEASE = 0x09,
  START_OFFSET = 0x0A,
  TRANSPOSE = 0x0B,
  LFO = 0x0C,
  PORTAMENTO = 0x0D,
  PAN_MODE = 0x0E,
  PITCH_VAR = 0x0F,
  INSTR_REC = 0x10,
  CHAIN = 0x12,
  CHIP_BANK = 0x14,
  ENV_STEP = 0x18,
  ENV_TARGET = 0x1A,
  ENV_SLOT = 0x1C,
  ENV_ATT = 0x1E,
  ENV_POS = 0x20,
  PENV_POS = 0x24,
  PENV_PHASE = 0x26,
  PENV_CUR = 0x27,
  PENV_LOOP = 0x28,
  PENV_VALUE = 0x2A,
  CHIP_FLAGS = 0x2C,
  RELEASE_COUNT = 0x2E,
  PENV_RATE = 0x2F,
  PENV_DEPTH = 0x30,
  PANENV_DELAY = 0x31,
  CHAIN_STATE = 0x32,
  QUEUE_WRITE = 0x34,
  QUEUE_READ = 0x35,
  QUEUE_NEXT = 0x36,
  ACTIVE = 0x38,
  VOL_ENV_HI = 0x3A,
  PITCH_ENV_HI = 0x3B,
  SOURCE = 0x3C,
  PANENV_LOOP = 0x3E,
  PENV_OFFSET = 0x40,
  PITCH = 0x42,
  LFO_OFFSET = 0x44,
  PITCH_OFFSET = 0x46,
  ATT_SOURCE = 0x48,
  LFO_SHAPE = 0x4C,
  LFO_SPEED_TARGET = 0x4D,
  LFO_DELAY = 0x4E,
  LFO_DEPTH_TARGET = 0x4F,
  LFO_SPEED_STEP = 0x50,
  LFO_DEPTH_STEP = 0x52,
  LFO_SPEED = 0x54,
  LFO_DEPTH = 0x56,
  LFO_PHASE = 0x58,
  LFO_ROUTINE = 0x5A,
  VOL_ROUTINE = 0x5C,
  PAN_VAR = 0x5E,
  PAN_ROUTINE = 0x60,
  PANENV_STEP1 = 0x62,
  PANENV_STEP2 = 0x64,
  PANENV_POS1 = 0x66,  // first position, 8.8
  PANENV_POS2 = 0x68,  // second position (two-position envelope) or the distance left, 8.8
  PANENV_READ = 0x6A,
  PANENV_TARGET1 = 0x6C,
  PANENV_TARGET2 = 0x6D,
  LAST_PAN_MODE = 0x6E,
  LAST_PAN = 0x6F,
  PAN_L = 0x70,  // four attenuations
  PANENV_DIR = 0x76,
  QUEUE = 0x80,
  SIZE = 0xC0,
};
}  // namespace sd_vc

// Routine entries.
namespace sd_at {
enum : u32 {
  RETURN_A = 0x3D34,
  TIME_IRQ = 0x3E2C,
  TICK_IRQ = 0x3E56,
  STARTUP = 0x3FF0,
  TICK = 0x416A,
  SLOT_PASS = 0x41F4,
  SLOT_ATTENUATION = 0x42CA,
  SEQUENCE_START = 0x4348,
  WANT_VOICE = 0x4526,
  TAKE_VOICE = 0x4574,
  FREE_VOICE = 0x45B4,
  SEARCH_ROW = 0x45E2,
  HAND_VOICE = 0x4616,
  CLEAR_CHANNEL = 0x4650,
  CHILD_SLOTS = 0x468E,
  TRACK_STEP = 0x4762,
  STEP_LENGTH = 0x4800,  // interior: the step's length and the next step's time
  RETURN_B = 0x48C4,
  POKE_BYTE = 0x48C6,
  POKE_WORD = 0x4908,
  SET_TRACK_BYTE = 0x494A,
  FIELD_PLAIN = 0x498A,
  FIELD_NOTHING = 0x4990,  // interior: the continuation that does nothing
  FIELD_ITERATOR = 0x4992,
  TRACK_TEMPO_STEP = 0x4A56,
  TRACK_OWN_VOLUME = 0x4A60,
  FIELD_PAN_7F = 0x4A6E,
  STEP_FROM_VAR = 0x4A84,
  ATT_FROM_VAR = 0x4AA0,
  TRACK_STOP_RAMP = 0x4AB6,
  TEMPO_RAMP = 0x4AC2,
  TEMPO_LIST = 0x4AEA,
  START_SLOT_VAR = 0x4B0A,
  START_SLOT = 0x4B2C,
  FIELD_SOURCE = 0x4B68,
  BLOCK_CHANNEL = 0x4B9E,
  BLOCK_PRESET = 0x4BB6,
  FIELD_PAN_7D = 0x4C04,
  FIELD_INSTRUMENT = 0x4C1A,
  INSTRUMENT_WORD = 0x4C38,
  VARIABLE_OP = 0x4D06,
  CONDITIONAL = 0x4E74,
  NOTE = 0x4FC4,
  NOTE_VAR = 0x4FD4,
  VOLUME = 0x4FE4,
  VOLUME_VAR = 0x4FF4,
  RETRIGGER = 0x5004,
  RETRIGGER_VAR = 0x5014,
  PAN = 0x5024,
  PAN_VAR = 0x5034,
  NOTE_COMMON = 0x5062,
  POST_EVENT = 0x5166,
  SPLIT_LOOKUP = 0x5258,
  CALL = 0x5308,
  RETURN_END = 0x5354,
  END_PATH = 0x5370,  // interior: the end of the sequence
  JUMP = 0x5524,
  REPEAT = 0x553C,
  FINAL_PASS = 0x55DC,
  FIELD_VOICE = 0x5676,
  FIELD_REINIT = 0x5738,
  FIELD_PAN_7E = 0x575C,
  FIELD_PAN_7C = 0x5772,
  FIELD_PAN_7B = 0x5788,
  PAN_LAW_A_PICK = 0x579E,
  PAN_TABLE_LOAD = 0x57BA,
  MEMORY_OP = 0x57E0,
  ENVELOPE_NUMBERS = 0x5846,
  VOICE_PASS = 0x5942,
  NOTE_EVENT = 0x5A4A,
  NOTE_START = 0x5B9C,
  PAN_LAW_A_TABLE = 0x5F16,
  PAN_LAW_A_LINEAR = 0x5FE4,
  PAN_LAW_B_RAM = 0x6070,
  PAN_LAW_B_ROM = 0x60BE,
  VOICE_UPDATE = 0x6150,
  PAN_STATIC = 0x62E2,
  NONE = 0x6396,
  LFO_ENTRY = 0x6398,
  LFO_RUN = 0x63A6,
  RANDOM_B = 0x652E,
  SAMPLE_CHAIN = 0x65DC,
  PORTAMENTO = 0x66E2,
  PITCH_ENVELOPE = 0x675E,
  PAN_OUTPUT = 0x688E,
  PAN_VAR_A = 0x689C,
  PAN_VAR_B = 0x68DC,
  PAN_ENV_ONE = 0x6916,
  PAN_ENV_TWO = 0x6A62,
  VOL_ENV_ENTRY = 0x6CFC,
  VOL_ENV_RISE = 0x6D0A,
  VOL_ENV_FALL = 0x6D2E,
  VOL_ENV_HOLD = 0x6D4A,
  VOL_ENV_SEGMENT = 0x6D94,
  INSTRUMENT_SETUP = 0x6E5A,
  SAMPLE_REARM = 0x6EFA,
};
}  // namespace sd_at

// Hook numbers.
enum : int {
  HOOK_START_B = 0,
  HOOK_START_A = 1,
  HOOK_SLOT_PASS = 2,
  HOOK_SEQUENCE_START = 3,
  HOOK_VOICE_REUSE = 4,
  HOOK_TRACK_STEP = 5,
  HOOK_VOICE_UPDATE = 6,
  HOOK_RELEASE_7 = 7,
  HOOK_RELEASE_8 = 8,
  HOOK_RELEASE_9 = 9,
  HOOK_RELEASE_10 = 10,
  HOOK_STOP_PREVIOUS = 11,
  HOOK_NOTE_START = 12,
  HOOK_MOD_13 = 13,
  HOOK_PAN_OUTPUT = 14,
  HOOK_MOD_15 = 15,
  HOOK_MOD_16 = 16,
  HOOK_MOD_17 = 17,
  HOOK_NOTE_EVENT = 18,
  HOOK_VOICE_PASS = 19,
  HOOK_VOICE_CHOICE = 20,
  HOOK_SAMPLE_CHAIN = 21,
  HOOK_PAN_LAW_B = 22,
  HOOK_PAN_LAW_A = 23,
};

namespace sd {

// A piece of one routine written as its own coroutine (a loop that must be
// able to suspend at its tick points): `co_await sd::part(piece(...))` runs
// it in place, within the routine's own instruction stream.
struct part_awaiter {
  h8r::task child;
  bool await_ready() const noexcept { return false; }
  std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
    child.h.promise().cont = parent;
    return child.h;
  }
  void await_resume() const noexcept {}
};
inline part_awaiter part(h8r::task t) { return part_awaiter{std::move(t)}; }

// Shared-RAM bus address of a driver pointer (upper part implied 0x08).
inline u32 ram(u32 p) { return sd_ram::BASE | (p & 0xFFFF); }
// Bank-0 ROM address of a 16-bit table pointer.
inline u32 rom(u32 p) { return p & 0xFFFF; }
// Little-endian 16-bit word read as two byte reads.
inline u16 rd16le(u32 a) {
  const u8 lo = h8r::rd8(a);
  return u16(lo | (h8r::rd8(a + 1) << 8));
}
inline u8 sat8(u32 v) { return u8(v > 0xFF ? 0xFF : v); }

// The current voice record and its chip registers.
inline u32 voice_rec() { return ram(h8r::rd16(sd_ctx::CURRENT_VOICE)); }
inline u32 chip_reg(u32 reg) { return sd_chip::WINDOW + (h8r::rd16(sd_ctx::CHIP_OFFSET) & 0xFFFF) + reg; }
inline u32 track_rec() { return ram(h8r::rd16(sd_ctx::TRACK)); }
// Address of a header pointer's target.
inline u16 header(u32 off) { return rd16le(sd_rom::HEADER + off); }
// V[n]'s word and its low byte's address.
inline u32 var_addr(u32 n) { return sd_ram::VARS + 2 * (n & 0xFF); }

// Calls hook n: the continuation is `ret` (an address inside the caller).
inline h8r::call_awaiter hook(int n, u32 ret) {
  h8r::op(3);
  return h8r::call(h8r::rd16(sd_ctx::HOOKS + 2 * u32(n)), ret);
}
// Jumps to hook n (no continuation of the caller).
inline h8r::go_awaiter hook_jump(int n) {
  h8r::op(2);
  return h8r::go(h8r::rd16(sd_ctx::HOOKS + 2 * u32(n)));
}

// The sequence stream at ER3: the next byte, advancing the position within
// its bank.
inline u8 seq_byte() {
  h8r::op(1);
  const u8 v = h8r::rd8(h8r::er(3) & 0xFFFFFF);
  h8r::r(3, u16(h8r::r(3) + 1));
  return v;
}
inline u16 seq_word() {
  const u8 lo = seq_byte();
  return u16(lo | (seq_byte() << 8));
}
// A 3-byte sequence address (little-endian position, bank).
inline u32 seq_address() {
  const u16 pos = seq_word();
  return (u32(seq_byte()) << 16) | pos;
}

// Random generator step (A and B): new bit = bit 14 XOR bit 6.
inline u16 random_step(u16 s) {
  const u16 bit = u16(((s >> 14) ^ (s >> 6)) & 1);
  return u16((s << 1) | bit);
}

}  // namespace sd

// Each family defines one of these so that linking the program pulls its
// registrations in.
void sd_family_startup();
void sd_family_tick();
void sd_family_track_step();
void sd_family_channel_commands();
void sd_family_note_commands();
void sd_family_track_commands();
void sd_family_flow_commands();
void sd_family_variable_commands();
void sd_family_voice_sharing();
void sd_family_voice_pass();
void sd_family_voice_update();
void sd_family_pan_laws();
void sd_family_volume_envelope();
void sd_family_pitch_modulators();
void sd_family_pan_envelopes();
void sd_family_sample_chain();

// Links every routine of the sound driver into the program.
void sound_driver_link();
