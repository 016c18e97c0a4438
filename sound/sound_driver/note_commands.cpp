// Note commands: for each channel the command selects (and each follower of
// a selected leader) a note, volume, retrigger or pan event is queued on the
// channel's voice, time-stamped with the step's time plus the channel's
// delay, with its parameters taken from the channel or from the preset its
// split map picks for the note. A note command ends the step unless the
// track plays chords or has stepping switched off.
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace C = sd_ctx;
namespace T = sd_trk;
namespace H = sd_ch;

void sd_family_note_commands() {}

namespace {

inline u32 channel(u32 c) { return sd::ram(u32(rd16(C::CHAN_BLOCK)) + H::SIZE * c); }

}  // namespace

// Entries set the event kind and whether the values are variable numbers,
// then run the common part.
SUB_ROUTINE(sd_at::NOTE, 0x5164, sd_at::NOTE_VAR, sd_at::VOLUME, sd_at::VOLUME_VAR, sd_at::RETRIGGER,
            sd_at::RETRIGGER_VAR, sd_at::PAN, sd_at::PAN_VAR, sd_at::NOTE_COMMON) {
  if (entry != sd_at::NOTE_COMMON) {
    const u32 k = (entry - sd_at::NOTE) / 0x10;
    set8(C::EVENT_KIND, u8(k / 2));
    set8(C::VAR_FORM, (k & 1) ? 0xFF : 0x00);
    op(2);
  }
  const u32 tr = er(2) & 0xFFFFFF;
  const u8 mask = sd::seq_byte();
  op(2);
  const bool common = rd8(C::CMD) & 0x40;
  u8 common_value = 0;
  if (common) {
    common_value = sd::seq_byte();
    set8(C::COMMON, 0xFF);
  }
  op(2);
  br();
  if (rd8(tr + T::NO_STEP) & 0x80) {
    if (!common)
      for (u32 c = 0; c < 8; ++c)
        if (mask & (0x80 >> c)) sd::seq_byte();
    co_return rts();
  }
  for (u32 c = 0; c < 8; ++c) {
    const u32 ch = channel(c);
    wr8(ch + H::SELECTED, u8(mask << c));
    op(2);
    br();
    if (mask & (0x80 >> c)) {
      const u8 v = common ? common_value : sd::seq_byte();
      wr8(ch + H::LAST_VALUE, v);
      er(2, ch);
      rl(0, v);
      if (!co_await call(sd_at::POST_EVENT, 0x50A2)) co_return;
    }
    co_await tick(0x5080);
  }
  // Followers play their leader's value when the leader was selected and
  // they were not.
  for (u32 c = 0; c < 8; ++c) {
    const u32 ch = channel(c);
    op(3);
    br();
    if (!(rd8(ch + H::SELECTED) & 0x80)) {
      const u8 leader = rd8(ch + H::LEADER);
      br();
      if (leader >= 1 && leader <= 8) {
        const u32 lead = channel(leader - 1u);
        op(2);
        br();
        if (rd8(lead + H::SELECTED) & 0x80) {
          er(2, ch);
          rl(0, rd8(lead + H::LAST_VALUE));
          if (!co_await call(sd_at::POST_EVENT, 0x50F0)) co_return;
        }
      }
    }
    co_await tick(0x50C0);
  }
  op(2);
  br();
  if (rd8(tr + T::NO_STEP) != 0) co_return rts();
  op(2);
  const u8 chord = rd8(tr + T::CHORD);
  br();
  if (chord != 0) {
    wr8(tr + T::CHORD, u8(chord - 1));
    co_return rts();
  }
  // The step ends: past the fetch loop into the step's length.
  pop32();
  er(2, tr);
  co_await go(sd_at::STEP_LENGTH);
  co_return;
}

// Queues a note event on the channel's voice: R2 = channel, R0L = value.
SUB_ROUTINE(sd_at::POST_EVENT, 0x5256) {
  const u32 ch = er(2) & 0xFFFFE0;
  u8 x = rl(0);
  op(2);
  br();
  if (rd8(ch + H::HELD) == 0) co_return rts();
  op(2);
  br();
  if (rd8(C::VAR_FORM) != 0) {
    op(2);
    x = rd8(sd::var_addr(x) + 1);
  }
  op(2);
  br();
  if (rd8(ch + H::SPLIT) != 0) {
    er(2, ch);
    rl(0, x);
    if (!co_await call(sd_at::SPLIT_LOOKUP, 0x5190)) co_return;
  } else {
    wr16(ch + H::SOURCE, u16(ch));
  }
  op(2);
  const u8 kind = rd8(C::EVENT_KIND);
  br();
  if (kind == 2) wr8(ch + H::DELAY, x);
  op(3);
  const u32 vr = sd::ram(rd16(ch + H::VOICE_REC));
  const u8 wi = u8(rd8(vr + sd_vc::QUEUE_WRITE) + 1);
  wr8(vr + sd_vc::QUEUE_WRITE, wi);
  const u32 e = vr + sd_vc::QUEUE + 8 * (u32(wi - 1) & 7);
  wr8(e + 2, x);
  u8 k = kind;
  op(2);
  const u8 ties = rd8(ch + H::TIES);
  br();
  if (ties != 0) {
    wr8(ch + H::TIES, u8(ties - 1));
    k |= 0x80;
  }
  wr8(e + 3, k);
  op(2);
  wr16(e + 4, rd16(ch + H::SOURCE));
  op(2);
  const u8 att_var = rd8(ch + H::ATT_VAR);
  const u32 tr = sd::track_rec();
  br();
  wr16(e + 6, att_var == 0 ? u16(tr + T::ATTENUATION) : u16(sd::var_addr(att_var) + 1));
  op(3);
  u16 due = rd16(tr + T::NEXT);
  const u8 delay = rd8(ch + H::DELAY);
  br();
  if (delay != 0) due = u16(due + 0x40 * delay);
  wr16(e, due);
  co_return rts();
}

// Chooses the parameter source for the note in R0L from the channel's split
// map (R2 = channel); the scratch word 0xFFFDD0 is kept.
SUB_ROUTINE(sd_at::SPLIT_LOOKUP, 0x5306) {
  const u32 ch = er(2) & 0xFFFFE0;
  const u8 note = rl(0);
  op(2);
  const u16 scratch = rd16(C::SCRATCH);
  op(4);
  const u16 map = u16(sd::header(sd_rom::HDR_SPLIT) + 16 * (u32(rd8(ch + H::SPLIT)) - 1));
  u32 zone = 0;
  br();
  if ((map & 0xFF) != 0xFF) {
    for (zone = 0; zone < 7; ++zone) {
      op(2);
      br();
      if (rd8(sd::rom(u16(map + 2 + 2 * zone))) > note) break;
      co_await tick(0x5290);
    }
  }
  op(3);
  const u8 preset = rd8(sd::rom(u16(map + 1 + 2 * zone)));
  wr16(ch + H::SOURCE, preset == 0 ? u16(ch) : u16(0xE000 + 16 * u32(preset)));
  wr16(C::SCRATCH, scratch);
  co_return rts();
}
