// The voice pass: once per tick, after the slot pass, each voice takes its
// due note event (only the last of several overdue ones acts), which copies
// the note's parameters, sets up the instrument's sample, and starts the
// note: envelopes, pan (static, from a variable, or an envelope) and LFO,
// then the key-on; active voices are updated and the chip's key strobe
// applies every key-on and key-off of the tick.
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace M = sd_ram;
namespace C = sd_ctx;
namespace V = sd_vc;

// Turns queued note events into chip register writes, with each voice's record in shared RAM as
// the state that links the steps. VOICE_PASS picks an event and passes it in ER4, with the voice
// in ER5, through a hook to NOTE_EVENT, which merges the event with its source channel's
// parameters. That may call INSTRUMENT_SETUP for the sample addresses and then, through another
// hook, NOTE_START, which chooses the per-tick routines for volume, pan and LFO and writes the
// chip's flags last. The update hook then runs for active voices, and a single strobe write closes
// the pass.
void sd_family_voice_pass() {}

namespace {

inline u32 vrec() { return er(5) & 0xFFFFFF; }
inline u16 rate(u8 b) { return rd16(sd_rom::RATES + 2 * u32(b)); }

// Starts the pan envelope of mode m at pan position p (note start).
void pan_envelope_start(u32 vr, u8 m, u8 p) {
  op(4);
  // Pan envelopes are numbered from 1, so position p selects table entry p - 1.
  const u16 env = sd::rd16le(sd::rom(u16(sd::header(sd_rom::HDR_PAN_ENV) + 2 * (u32(p) - 1))));
  op(1);
  const u8 d0 = rd8(sd::rom(env));
  u8 delay = d0 == 0 ? 1 : d0;
  br();
  // A first byte of 0xFF lets an envelope carry on across notes: if mode 0x79 or 0x7A and the
  // position match the last ones, the voice's envelope state is left untouched. Otherwise it
  // starts with delay 1, and 0x7E turns into 0x7A, 0x7C into 0x79. The new mode also goes to the
  // source channel, so a later note arriving with it and the same position takes the early return.
  if (d0 == 0xFF) {
    op(4);
    br();
    if ((m == 0x7A || m == 0x79) && rd8(vr + V::LAST_PAN) == p && rd8(vr + V::LAST_PAN_MODE) == m) return;
    delay = 1;
    br();
    if (m == 0x7E) m = 0x7A;
    if (m == 0x7C) m = 0x79;
    wr8(vr + V::PAN_MODE, m);
    op(2);
    wr8(sd::ram(rd16(vr + V::SOURCE)) + sd_ch::PAN_MODE, m);
  }
  // The two-position modes hold a second start byte, so their step data begins at env + 3 instead
  // of env + 2.
  const bool two = m == 0x79 || m == 0x7C;
  op(2);
  const u8 s1 = rd8(sd::rom(u16(env + 1)));
  u8 s2 = 0;
  u16 read = u16(env + 2);
  if (two) {
    s2 = rd8(sd::rom(u16(env + 2)));
    read = u16(env + 3);
  }
  wr8(vr + V::PANENV_DELAY, delay);
  wr16(vr + V::PANENV_READ, read);
  wr16(vr + V::PANENV_LOOP, read);
  wr16(vr + V::PANENV_POS1, u16(s1 << 8));
  wr16(vr + V::PANENV_POS2, u16(s2 << 8));
  wr16(vr + V::PAN_ROUTINE, two ? u16(sd_at::PAN_ENV_TWO) : u16(sd_at::PAN_ENV_ONE));
  // Stored after the mode change above, because the carry-on test compares against the changed
  // mode.
  wr8(vr + V::LAST_PAN_MODE, m);
  wr8(vr + V::LAST_PAN, p);
  op(12);
}

// Stores the pan law's four attenuations in the voice.
void store_pan(u32 vr) {
  for (u32 i = 0; i < 4; ++i) {
    op(2);
    // The pan law hook leaves its results in SCRATCH, so this must run before anything else reuses
    // those bytes.
    wr8(vr + V::PAN_L + i, rd8(C::SCRATCH + i));
  }
}

}  // namespace

SUB_ROUTINE(sd_at::VOICE_PASS, 0x5A48) {
  set8(C::VOICE, 0);
  for (;;) {
    op(2);
    const u8 v = rd8(C::VOICE);
    br();
    if (v == rd8(M::VOICE_COUNT)) break;
    const u32 vr = sd::ram(0xC000 + V::SIZE * u32(v));
    set16(C::CHIP_OFFSET, u16(0x10 * u32(v)));
    set16(C::CURRENT_VOICE, u16(vr));
    op(3);
    // The indices run freely as bytes and equal values mean an empty queue; only the low three
    // bits of the read index select one of the eight 8-byte entries.
    u8 ri = rd8(vr + V::QUEUE_READ);
    br();
    if (rd8(vr + V::QUEUE_WRITE) != ri) {
      op(3);
      u32 ev = sd::ram(rd16(vr + V::QUEUE_NEXT));
      const u16 now = rd16(C::TICK_TIME);
      const u16 due = rd16(ev);
      br();
      // The signed 16-bit difference survives clock wrap-around: due 0xFFF0 at time 0x0010 gives
      // -32, which counts as overdue.
      if (due == now || s16(u16(due - now)) < 0) {
        u32 taken = ev;
        for (;;) {
          ri = u8(ri + 1);
          wr8(vr + V::QUEUE_READ, ri);
          ev = vr + V::QUEUE + 8 * (ri & 7u);
          wr16(vr + V::QUEUE_NEXT, u16(ev));
          op(6);
          br();
          if (rd8(vr + V::QUEUE_WRITE) == ri) break;
          op(2);
          br();
          // Only a strictly overdue successor replaces the taken event. With the time at 0x100 and
          // events at 0xC0, 0xE0 and 0x100, the first is dropped, the second acts and the third
          // waits for a later tick.
          if (s16(u16(rd16(ev) - rd16(C::TICK_TIME))) >= 0) break;
          taken = ev;
          co_await tick(0x5990);
        }
        er(5, vr);
        er(4, taken);
        if (!co_await sd::hook(HOOK_NOTE_EVENT, 0x59C0)) co_return;
      }
    }
    op(2);
    br();
    // Tested after the event, so a voice started in this tick is already updated in it and one
    // just silenced is not.
    if (rd8(vr + V::ACTIVE) != 0) {
      er(5, vr);
      if (!co_await sd::hook(HOOK_VOICE_UPDATE, 0x59D0)) co_return;
    }
    op(3);
    wr8(C::VOICE, u8(rd8(C::VOICE) + 1));
    co_await tick(0x5948);
  }
  set16(sd_chip::KEY_STROBE, 0);
  co_return rts();
}

// Acts on the event at ER4 for the voice at ER5.
SUB_ROUTINE(sd_at::NOTE_EVENT, 0x5B9A) {
  // An event holds its due time at 0, a value at 2, the kind at 3, the source channel's address at
  // 4 and the attenuation source at 6.
  const u32 vr = vrec();
  const u32 ev = er(4) & 0xFFFFFF;
  op(3);
  wr16(vr + V::SOURCE, rd16(ev + 4));
  wr16(vr + V::ATT_SOURCE, rd16(ev + 6));
  op(2);
  const u8 value = rd8(ev + 2);
  const u8 kind_byte = rd8(ev + 3);
  u8 kind = kind_byte & 0x7F;
  if (kind > 3) kind = 0;
  br();
  // Kind 0 with value 0x7F is a note-off. It looks at the envelope number still held from the
  // earlier note, before the channel's is copied: without an envelope the voice stops at once,
  // otherwise the release count is set to 1 and the voice stays active.
  if (kind == 0 && value == 0x7F) {
    op(3);
    br();
    if (rd8(vr + V::VOL_ENV) == 0 && rd8(vr + V::VOL_ENV_HI) == 0) {
      wr16(sd::chip_reg(sd_chip::FLAGS), 0);
      wr8(vr + V::ACTIVE, 0);
    } else {
      set8(vr + V::RELEASE_COUNT, 1);
    }
    co_return rts();
  }
  op(2);
  const u32 src = sd::ram(rd16(vr + V::SOURCE));
  wr8(vr + V::VOL_ENV_HI, rd8(src + sd_ch::VOL_ENV_HI));
  wr8(vr + V::PITCH_ENV_HI, rd8(src + sd_ch::PITCH_ENV_HI));
  // Channel and voice records share these offsets, so changing either layout alone breaks the
  // copy.
  for (u32 i = 2; i <= 5; ++i) wr8(vr + i, rd8(src + i));
  op(8);
  bool setup_done = false;
  br();
  if (kind == 0) {
    // Bit 7 makes the value an instrument number: 0x85 sets up instrument 5 and bypasses the
    // channel's own instrument.
    if (value & 0x80) {
      r(0, value & 0x7F);
      if (!co_await call(sd_at::INSTRUMENT_SETUP, 0x5AB0)) co_return;
      setup_done = true;
    } else {
      wr8(vr + V::NOTE, value);
    }
  } else if (kind == 1) {
    wr8(vr + V::VOLUME, value);
  } else if (kind == 3) {
    set8(src + sd_ch::PAN_MODE, 0x7F);
    wr8(vr + V::PAN, value);
  }
  if (!setup_done) {
    op(2);
    // Must precede the setup calls, which add this offset to the sample start.
    wr16(vr + V::START_OFFSET, rd16(src + sd_ch::START_OFFSET));
    op(3);
    const u16 instr = rd16(src + sd_ch::INSTRUMENT);
    br();
    // Bit 15 forces one setup even if the voice already holds the instrument; 0x8005 is stored
    // back as 5, so the next note is not forced.
    if (instr & 0x8000) {
      wr16(src + sd_ch::INSTRUMENT, instr & 0x7FFF);
      r(0, instr & 0x7FFF);
      er(5, vr);
      if (!co_await call(sd_at::INSTRUMENT_SETUP, 0x5AE0)) co_return;
    } else if (instr == rd16(vr + V::INSTRUMENT)) {
      op(2);
      br();
      if (rd8(vr + V::CHAIN_STATE) != 0) {
        er(5, vr);
        if (!co_await call(sd_at::SAMPLE_REARM, 0x5AF0)) co_return;
      }
    } else {
      r(0, instr);
      er(5, vr);
      if (!co_await call(sd_at::INSTRUMENT_SETUP, 0x5B00)) co_return;
    }
  }
  {
    op(2);
    const u32 s = sd::ram(rd16(vr + V::SOURCE));
    for (u32 i = 6; i <= 9; ++i) wr8(vr + i, rd8(s + i));
    for (u32 i = 0x0C; i <= 0x0F; ++i) wr8(vr + i, rd8(s + i));
    op(8);
    op(3);
    // The sum wraps at 8 bits, so a transpose of 0xFF lowers the note by one: 60 becomes 59.
    wr8(vr + V::NOTE, u8(rd8(vr + V::NOTE) + rd8(vr + V::TRANSPOSE)));
    set8(vr + V::ACTIVE, 0xFF);
  }
  br();
  // Bit 7 of the kind changes the parameters without calling NOTE_START, so envelopes, pan and LFO
  // are not restarted.
  if (!(kind_byte & 0x80)) {
    er(5, vr);
    if (!co_await sd::hook(HOOK_NOTE_START, 0x5B80)) co_return;
  }
  co_return rts();
}

// Instrument R0 for the voice at ER5 (0x6E5A), or the same instrument's
// sample again (0x6EFA): the chip's start, end and loop, the chain position.
SUB_ROUTINE(sd_at::INSTRUMENT_SETUP, 0x6F06, sd_at::SAMPLE_REARM) {
  const u32 vr = vrec();
  // SAMPLE_REARM skips the table lookup and relies on the INSTR_REC and CHIP_FLAGS that an earlier
  // full setup left in the voice.
  if (entry != sd_at::SAMPLE_REARM) {
    const u16 n = r(0);
    wr16(vr + V::INSTRUMENT, n);
    op(4);
    const u16 rec = sd::rd16le(sd::rom(u16(sd::header(sd_rom::HDR_INSTRUMENTS) + 2 * u32(n))));
    wr16(vr + V::INSTR_REC, rec);
    wr16(vr + V::PITCH_OFFSET, sd::rd16le(sd::rom(rec)));
    // Bank and flags are only kept in the voice here; NOTE_START writes them to the chip.
    wr16(vr + V::CHIP_BANK, sd::rd16le(sd::rom(u16(rec + 2))));
    wr16(vr + V::CHIP_FLAGS, sd::rd16le(sd::rom(u16(rec + 4))));
    op(8);
  }
  op(3);
  const u16 rec = rd16(vr + V::INSTR_REC);
  const u16 flags = rd16(vr + V::CHIP_FLAGS);
  op(3);
  wr16(sd::chip_reg(sd_chip::START), u16(sd::rd16le(sd::rom(u16(rec + 6))) + rd8(vr + V::START_OFFSET)));
  op(2);
  wr16(sd::chip_reg(sd_chip::END), sd::rd16le(sd::rom(u16(rec + 8))));
  op(2);
  wr16(sd::chip_reg(sd_chip::LOOP), sd::rd16le(sd::rom(u16(rec + 0x0A))));
  wr16(vr + V::CHAIN, u16(rec + 2));
  br();
  wr8(vr + V::CHAIN_STATE, (flags & 0x20) ? 0xFF : 0x00);
  co_return rts();
}

// Starts the note of the voice at ER5: envelopes, pan, LFO, key-on.
SUB_ROUTINE(sd_at::NOTE_START, 0x5F14) {
  const u32 vr = vrec();
  // Clears the flags before the voice is rebuilt; they are set again only at the very end.
  set16(sd::chip_reg(sd_chip::FLAGS), 0);
  // Pitch envelope.
  {
    op(3);
    // Two bytes form a number counted from 1, with 0 for no envelope: high 1 and low 2 give 0x102,
    // at table offset 0x202.
    const u32 e = u32(rd8(vr + V::PITCH_ENV_HI)) << 8 | rd8(vr + V::PITCH_ENV);
    br();
    if (e != 0) {
      op(4);
      const u16 env = sd::rd16le(sd::rom(u16(sd::header(sd_rom::HDR_PITCH_ENV) + 2 * (e - 1))));
      wr8(vr + V::PENV_RATE, rd8(sd::rom(env)));
      wr8(vr + V::PENV_DEPTH, rd8(sd::rom(u16(env + 1))));
      const u8 first = rd8(sd::rom(u16(env + 2)));
      wr8(vr + V::PENV_CUR, first);
      wr16(vr + V::PENV_LOOP, u16(env + 2));
      wr16(vr + V::PENV_POS, u16(env + 3));
      wr8(vr + V::PENV_PHASE, 0);
      wr16(vr + V::PENV_VALUE, u16(first << 8));
      op(12);
    }
  }
  // Volume envelope.
  {
    op(3);
    const u32 e = u32(rd8(vr + V::VOL_ENV_HI)) << 8 | rd8(vr + V::VOL_ENV);
    br();
    if (e != 0) {
      op(4);
      const u16 slot = u16(sd::header(sd_rom::HDR_VOLUME_ENV) + 2 * (e - 1));
      wr16(vr + V::ENV_SLOT, slot);
      op(2);
      // Reloading the count replaces the 1 that a note-off may have left.
      wr8(vr + V::RELEASE_COUNT, rd8(vr + V::RELEASE));
      const u16 env = sd::rd16le(sd::rom(slot));
      op(2);
      br();
      // A first byte below 0x80 starts from the full attenuation value; otherwise the segment call
      // begins with the level the voice already has.
      if (rd8(sd::rom(env)) < 0x80) set16(vr + V::ENV_ATT, 0xFFFF);
      wr16(vr + V::ENV_POS, env);
      er(5, vr);
      if (!co_await call(sd_at::VOL_ENV_SEGMENT, 0x5C40)) co_return;
    } else {
      set8(vr + V::ENV_ATT, 0);
      set16(vr + V::VOL_ROUTINE, u16(sd_at::NONE));
    }
  }
  set16(vr + V::PENV_OFFSET, 0);
  set16(vr + V::LFO_OFFSET, 0);
  // Pan.
  {
    op(3);
    const u8 m = rd8(vr + V::PAN_MODE);
    const u8 p = rd8(vr + V::PAN);
    const bool env = m == 0x79 || m == 0x7A || m == 0x7C || m == 0x7E;
    br();
    // Recording the other modes below 0x80 here makes the carry-on test fail after them, so an
    // envelope that follows starts afresh.
    if (m < 0x80 && !env) {
      wr8(vr + V::LAST_PAN_MODE, m);
      wr8(vr + V::LAST_PAN, p);
    }
    br();
    // Modes below 0x40 or from 0x80 use law A, 0x7F uses law B, and both are computed once per
    // note start. What reaches the final branch is 0x40 to 0x78 and 0x7B, where p is a variable
    // number.
    if (m < 0x40 || m >= 0x80) {
      rl(0, p);
      rh(0, m);
      if (!co_await sd::hook(HOOK_PAN_LAW_A, 0x5CA0)) co_return;
      store_pan(vr);
      set16(vr + V::PAN_ROUTINE, u16(sd_at::PAN_STATIC));
    } else if (env) {
      pan_envelope_start(vr, m, p);
    } else if (m == 0x7D) {
      set16(vr + V::PAN_VAR, u16(sd::var_addr(p)));
      set16(vr + V::PAN_ROUTINE, u16(sd_at::PAN_VAR_B));
    } else if (m == 0x7F) {
      rl(0, p);
      if (!co_await sd::hook(HOOK_PAN_LAW_B, 0x5D00)) co_return;
      store_pan(vr);
      set16(vr + V::PAN_ROUTINE, u16(sd_at::PAN_STATIC));
    } else {
      set16(vr + V::PAN_VAR, u16(sd::var_addr(p)));
      set16(vr + V::PAN_ROUTINE, u16(sd_at::PAN_VAR_A));
    }
  }
  // LFO.
  {
    op(2);
    const u8 n = rd8(vr + V::LFO);
    br();
    if (n != 0) {
      op(4);
      // Records are 8 bytes and numbered from 1, so LFO 3 lies 16 bytes into the table.
      const u16 rec = u16(sd::header(sd_rom::HDR_LFO) + 8 * (u32(n) - 1));
      u8 b[8];
      for (u32 i = 0; i < 8; ++i) b[i] = rd8(sd::rom(u16(rec + i)));
      wr8(vr + V::LFO_SHAPE, b[0]);
      wr8(vr + V::LFO_DELAY, b[1]);
      wr16(vr + V::LFO_SPEED, u16(b[2] << 8));
      wr16(vr + V::LFO_DEPTH, u16(b[3] << 8));
      wr8(vr + V::LFO_SPEED_TARGET, b[4]);
      wr8(vr + V::LFO_DEPTH_TARGET, b[5]);
      wr16(vr + V::LFO_SPEED_STEP, rate(b[6]));
      wr16(vr + V::LFO_DEPTH_STEP, rate(b[7]));
      wr16(vr + V::LFO_PHASE, 0);
      wr16(vr + V::LFO_ROUTINE, u16(sd_at::LFO_RUN));
      op(20);
    } else {
      set16(vr + V::LFO_ROUTINE, u16(sd_at::NONE));
    }
  }
  op(2);
  wr16(sd::chip_reg(sd_chip::BANK), rd16(vr + V::CHIP_BANK));
  op(3);
  // Written last, so bank, envelope and pan state are in place before the key-on bit is set.
  wr16(sd::chip_reg(sd_chip::FLAGS), u16(rd16(vr + V::CHIP_FLAGS) | 0x4000));
  co_return rts();
}
