// Channel commands: set a field of every channel a mask selects (one value
// for all, or one each, literal or from variables), each with its own
// follow-up (pan modes, parameter source, instrument, voice claim), the
// 16-bit instrument and envelope numbers, and block writes into a channel
// record or a parameter preset.
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace C = sd_ctx;
namespace H = sd_ch;

void sd_family_channel_commands() {}

namespace {

inline u32 channel(u32 c) { return sd::ram(u32(rd16(C::CHAN_BLOCK)) + H::SIZE * c); }
inline bool common_form() {
  op(2);
  return rd8(C::CMD) & 0x40;
}

// Block write of the 16-bit field mask's selected fields into a record:
// bit 15 a little-endian word for bytes 0-1, bits 14-0 bytes 2, 3, ...
task block_write(u32 rec) {
  const u16 fields = sd::seq_word();
  br();
  if (fields & 0x8000) {
    const u16 w = sd::seq_word();
    op(1);
    wr16(rec, w);
  }
  for (u32 b = 0; b < 15; ++b) {
    br();
    if (fields & (0x4000 >> b)) {
      const u8 v = sd::seq_byte();
      wr8(rec + 2 + b, v);
    }
    co_await tick(0x4BA8);
  }
}

// Sets the continuation and runs the iterator.
#define FIELD_HANDLER(AT, CONT_AT)      \
  SUB_ROUTINE(AT, AT + 7) {             \
    set16(C::CONT, u16(CONT_AT));       \
    co_await go(sd_at::FIELD_ITERATOR); \
    co_return;                          \
  }

// Continuation that sets the pan mode beside a pan position field.
#define PAN_MODE_CONT(AT, MODE)           \
  SUB_ROUTINE(AT, AT + 10) {              \
    op(2);                                \
    wr8((er(2) & 0xFFFFFF) + 0x0B, MODE); \
    co_return rts();                      \
  }

}  // namespace

// The channel-mask iterator: mask, offset (bit 7 = values are variable
// numbers), then one common value (command bit 6) or one per channel.
SUB_ROUTINE(sd_at::FIELD_ITERATOR, 0x4A54) {
  const u8 mask = sd::seq_byte();
  const u8 off = sd::seq_byte();
  const bool common = common_form();
  u8 common_value = 0;
  set8(C::COMMON, common ? 0xFF : 0x00);
  if (common) {
    common_value = sd::seq_byte();
    op(1);
    wr8(C::CMD, common_value);
  }
  set8(C::MASK_ITER, mask);
  for (u32 c = 0; c < 8; ++c) {
    br();
    if (mask & (0x80 >> c)) {
      u8 v = common ? common_value : sd::seq_byte();
      br();
      if (off & 0x80) {
        op(2);
        v = rd8(sd::var_addr(v) + 1);
      }
      const u32 ch = channel(c);
      const u32 f = ch + (off & 0x7F);
      wr8(f, v);
      br();
      if ((off & 0x7F) == 6) wr8(ch + H::VOL_ENV_HI, 0);
      br();
      if ((off & 0x7F) == 7) wr8(ch + H::PITCH_ENV_HI, 0);
      er(2, f);
      rl(0, v);
      op(3);
      if (!co_await call(rd16(C::CONT), 0x4A20)) co_return;
    }
    co_await tick(0x49C0);
  }
  co_return rts();
}

SUB_ROUTINE(sd_at::FIELD_PLAIN, 0x4991, sd_at::FIELD_NOTHING) {
  if (entry == sd_at::FIELD_NOTHING) co_return rts();
  set16(C::CONT, u16(sd_at::FIELD_NOTHING));
  co_await go(sd_at::FIELD_ITERATOR);
  co_return;
}

FIELD_HANDLER(sd_at::FIELD_PAN_7F, sd_at::FIELD_PAN_7F + 8)
PAN_MODE_CONT(sd_at::FIELD_PAN_7F + 8, 0x7F)
FIELD_HANDLER(sd_at::FIELD_PAN_7D, sd_at::FIELD_PAN_7D + 8)
PAN_MODE_CONT(sd_at::FIELD_PAN_7D + 8, 0x7D)
FIELD_HANDLER(sd_at::FIELD_PAN_7E, sd_at::FIELD_PAN_7E + 8)
PAN_MODE_CONT(sd_at::FIELD_PAN_7E + 8, 0x7E)
FIELD_HANDLER(sd_at::FIELD_PAN_7C, sd_at::FIELD_PAN_7C + 8)
PAN_MODE_CONT(sd_at::FIELD_PAN_7C + 8, 0x7C)
FIELD_HANDLER(sd_at::FIELD_PAN_7B, sd_at::FIELD_PAN_7B + 8)
PAN_MODE_CONT(sd_at::FIELD_PAN_7B + 8, 0x7B)

// Parameter source: the channel itself for 0, else preset n.
FIELD_HANDLER(sd_at::FIELD_SOURCE, sd_at::FIELD_SOURCE + 8)
SUB_ROUTINE(sd_at::FIELD_SOURCE + 8, sd_at::FIELD_SOURCE + 0x34) {
  const u32 f = er(2) & 0xFFFFFF;
  const u8 v = rl(0);
  op(3);
  br();
  wr16(f + 3, v == 0 ? u16(f) : u16(0xE000 + 16 * u32(v)));
  co_return rts();
}

// Instrument number with the changed bit.
FIELD_HANDLER(sd_at::FIELD_INSTRUMENT, sd_at::FIELD_INSTRUMENT + 8)
SUB_ROUTINE(sd_at::FIELD_INSTRUMENT + 8, sd_at::FIELD_INSTRUMENT + 0x1C) {
  op(2);
  wr16(er(2) & 0xFFFFFF, u16(0x8000 | rl(0)));
  co_return rts();
}

// The channel's instrument is set up again at its next note.
FIELD_HANDLER(sd_at::FIELD_REINIT, sd_at::FIELD_REINIT + 8)
SUB_ROUTINE(sd_at::FIELD_REINIT + 8, sd_at::FIELD_REINIT + 0x22) {
  const u32 w = (er(2) & 0xFFFFFF) & ~0xFu;
  op(3);
  wr16(w, u16(rd16(w) | 0x8000));
  co_return rts();
}

// Voice claim: the stored value is the priority with which the current slot
// wants the channel's voice.
FIELD_HANDLER(sd_at::FIELD_VOICE, sd_at::FIELD_VOICE + 8)
SUB_ROUTINE(sd_at::FIELD_VOICE + 8, sd_at::FIELD_VOICE + 0xC0) {
  set8(C::PRIORITY, rl(0));
  if (!co_await sd::hook(HOOK_VOICE_CHOICE, 0x5690)) co_return;
  const u32 rec = er(2) & 0xFFFFE0;
  op(4);
  wr16(rec + H::VOICE_REC, u16(0xC000 + sd_vc::SIZE * u32(rd8(rec + H::VOICE))));
  if (!co_await sd::hook(HOOK_RELEASE_8, 0x56A8)) co_return;
  if (!co_await sd::hook(HOOK_RELEASE_7, 0x56AE)) co_return;
  op(2);
  br();
  if (rl(0) == rd8(C::PRIORITY)) {
    op(3);
    wr8(sd::ram(rd16(rec + H::VOICE_REC)) + sd_vc::LAST_PAN_MODE, 0);
    er(2, rec);
    if (!co_await sd::hook(HOOK_VOICE_REUSE, 0x56C6)) co_return;
  }
  co_return rts();
}

// 16-bit instrument words with the changed bit, or the words of variables.
SUB_ROUTINE(sd_at::INSTRUMENT_WORD, 0x4D04) {
  const u8 mask = sd::seq_byte();
  const u8 off = sd::seq_byte();
  const bool common = common_form();
  if (off & 0x80) {
    const u8 n = common ? sd::seq_byte() : 0;
    for (u32 c = 0; c < 8; ++c) {
      br();
      if (mask & (0x80 >> c)) {
        const u8 k = common ? n : sd::seq_byte();
        op(3);
        wr16(channel(c) + H::INSTRUMENT, rd16(sd::var_addr(k)));
      }
      co_await tick(0x4C60);
    }
    co_return rts();
  }
  u8 lo = 0, hi = 0;
  if (common) {
    lo = sd::seq_byte();
    hi = sd::seq_byte();
  }
  for (u32 c = 0; c < 8; ++c) {
    br();
    if (mask & (0x80 >> c)) {
      if (!common) {
        lo = sd::seq_byte();
        hi = sd::seq_byte();
      }
      op(2);
      wr16(channel(c) + (off & 0x7F), u16((hi | 0x80) << 8 | lo));
    }
    co_await tick(0x4CA0);
  }
  co_return rts();
}

// 16-bit volume or pitch envelope numbers.
SUB_ROUTINE(sd_at::ENVELOPE_NUMBERS, 0x5940) {
  const u8 mask = sd::seq_byte();
  const u8 off = sd::seq_byte();
  const bool var = off & 0x80;
  const bool common = common_form();
  const auto value = [&]() -> u16 {
    if (!var) return sd::seq_word();
    const u8 n = sd::seq_byte();
    op(2);
    (void)rd16(sd::var_addr(n));  // read and not used
    return u16(0x0200 + 2 * u32(n));
  };
  u16 cv = common ? value() : 0;
  for (u32 c = 0; c < 8; ++c) {
    br();
    if (mask & (0x80 >> c)) {
      const u16 v = common ? cv : value();
      const u32 ch = channel(c);
      op(2);
      br();
      if ((off & 0x7F) == 6) {
        wr8(ch + H::VOL_ENV, u8(v));
        wr8(ch + H::VOL_ENV_HI, u8(v >> 8));
      } else {
        wr8(ch + H::PITCH_ENV, u8(v));
        wr8(ch + H::PITCH_ENV_HI, u8(v >> 8));
      }
    }
    co_await tick(0x5880);
  }
  co_return rts();
}

SUB_ROUTINE(sd_at::BLOCK_CHANNEL, 0x4BB4) {
  const u8 n = sd::seq_byte();
  op(3);
  co_await sd::part(block_write(sd::ram(u32(rd16(C::CHAN_BLOCK)) + H::SIZE * (u32(n) - 1))));
  co_return rts();
}

SUB_ROUTINE(sd_at::BLOCK_PRESET, 0x4C02) {
  const u8 n = sd::seq_byte();
  op(2);
  co_await sd::part(block_write(sd_ram::PRESETS + 16 * u32(n)));
  co_return rts();
}
