// Flow commands of the sequence interpreter: jump, call and return, repeat
// and final-pass loops on the track's own stacks, the conditional two-way
// jump on the shared variables, and the end of a sequence, which releases
// the slot's voices and stops the slot.
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace M = sd_ram;
namespace C = sd_ctx;
namespace T = sd_trk;

void sd_family_flow_commands() {}

namespace {

inline u32 trk() { return er(2) & 0xFFFFFF; }

inline void go_to(u32 target) { er(3, target & 0xFFFFFF); }

// A conditional operand: immediate (one byte or a little-endian word) or a
// variable, indirect when asked.
u16 operand(bool immediate, bool wide_or_indirect) {
  if (immediate) return wide_or_indirect ? sd::seq_word() : sd::seq_byte();
  u8 n = sd::seq_byte();
  op(3);
  if (wide_or_indirect) n = rd8(sd::var_addr(n) + 1);
  return rd16(sd::var_addr(n));
}

}  // namespace

SUB_ROUTINE(sd_at::JUMP, 0x553A) {
  go_to(sd::seq_address());
  co_return rts();
}

SUB_ROUTINE(sd_at::CALL, 0x5352) {
  const u32 tr = trk();
  const u32 target = sd::seq_address();
  op(2);
  const u8 depth = rd8(tr + T::CALL_DEPTH);
  const u32 e = tr + T::CALLS + 3 * u32(depth);
  op(4);
  wr16(e, r(3));
  wr8(e + 2, u8(er(3) >> 16));
  wr8(tr + T::CALL_DEPTH, u8(depth + 1));
  go_to(target);
  co_return rts();
}

// Return from a call, or at call depth 0 the end of the sequence. The end
// path leaves one extra return address behind: from a command it returns
// past the fetch loop to the slot pass; entered from the track step (the
// owner stopped), it returns past the slot pass to the tick.
SUB_ROUTINE(sd_at::RETURN_END, 0x5522, sd_at::END_PATH) {
  if (entry != sd_at::END_PATH) {
    const u32 tr = trk();
    op(2);
    const u8 depth = rd8(tr + T::CALL_DEPTH);
    br();
    if (depth != 0) {
      const u8 d = u8(depth - 1);
      wr8(tr + T::CALL_DEPTH, d);
      const u32 e = tr + T::CALLS + 3 * u32(d);
      op(4);
      const u16 pos = rd16(e);
      go_to((u32(rd8(e + 2)) << 16) | pos);
      co_return rts();
    }
  }
  // The end of the sequence.
  op(2);
  const u8 slot = rd8(C::SLOT);
  for (u32 v = 0; v < 32; ++v) {
    wr8(M::VOICE_USE + 32 * v + slot, 0);
    op(2);
    co_await tick(0x5380);
  }
  for (u32 c = 0; c < 8; ++c) {
    op(3);
    const u32 ch = sd::ram(u32(rd16(C::CHAN_BLOCK)) + sd_ch::SIZE * c);
    br();
    if (rd8(ch + sd_ch::HELD) != 0) {
      wr8(ch + sd_ch::HELD, 0);
      op(3);
      const u32 vr = sd::ram(rd16(ch + sd_ch::VOICE_REC));
      wr8(vr + sd_vc::QUEUE_WRITE, rd8(vr + sd_vc::QUEUE_READ));
      op(3);
      const u8 voice = rd8(ch + sd_ch::VOICE);
      const u32 flags = sd_chip::WINDOW + 0x10 * u32(voice) + sd_chip::FLAGS;
      br();
      if (rd8(ch + sd_ch::CUT) & 0x7F) {
        wr16(flags, 0);
      } else if (rd8(vr + sd_vc::VOL_ENV) != 0 || rd8(vr + sd_vc::VOL_ENV_HI) != 0) {
        op(2);
        wr8(vr + sd_vc::RELEASE_COUNT, 1);
      } else {
        op(2);
        wr16(flags, rd16(flags) & u16(~0x0002));
      }
      set16(C::WORK, voice);
      er(2, ch);
      if (!co_await sd::hook(HOOK_RELEASE_9, 0x5420)) co_return;
      if (!co_await sd::hook(HOOK_RELEASE_7, 0x5426)) co_return;
      op(1);
      br();
      if (rl(0) != 0) {
        if (!co_await sd::hook(HOOK_RELEASE_10, 0x542E)) co_return;
      }
    }
    co_await tick(0x53A0);
  }
  {
    op(3);
    const u32 status = sd::ram(rd16(C::STATUS_ADDR));
    wr16(status, rd16(status) & 0x7FFF);
    op(3);
    wr16(M::SLOT_OWNER + 2 * u32(rd8(C::SLOT)), 0x0100);
    op(2);
    wr16(sd::track_rec() + T::STATUS, 0);
  }
  pop32();
  co_return rts();
}

SUB_ROUTINE(sd_at::REPEAT, 0x55DA) {
  const u32 tr = trk();
  const u32 here = er(3) & 0xFFFFFF;
  const u8 count = sd::seq_byte();
  const u32 target = sd::seq_address();
  op(2);
  const u8 depth = rd8(tr + T::REPEAT_DEPTH);
  br();
  if (depth != 0) {
    const u32 e = tr + T::REPEATS + 4 * u32(depth - 1);
    op(4);
    if (rd16(e + 2) == u16(here) && rd8(e + 1) == u8(here >> 16)) {
      const u8 left = u8(rd8(e) - 1);
      wr8(e, left);
      br();
      if (left != 0) {
        go_to(target);
      } else {
        wr8(tr + T::REPEAT_DEPTH, u8(depth - 1));
      }
      co_return rts();
    }
  }
  const u32 e = tr + T::REPEATS + 4 * u32(depth);
  op(4);
  wr8(e, count);
  wr8(e + 1, u8(here >> 16));
  wr16(e + 2, u16(here));
  wr8(tr + T::REPEAT_DEPTH, u8(depth + 1));
  go_to(target);
  co_return rts();
}

SUB_ROUTINE(sd_at::FINAL_PASS, 0x5674) {
  const u32 tr = trk();
  const u32 here = er(3) & 0xFFFFFF;
  const u8 count = sd::seq_byte();
  const u32 target = sd::seq_address();
  op(2);
  const u8 depth = rd8(tr + T::FINAL_DEPTH);
  br();
  if (depth != 0) {
    const u32 e = tr + T::FINALS + 4 * u32(depth - 1);
    op(4);
    if (rd16(e + 2) == u16(here) && rd8(e + 1) == u8(here >> 16)) {
      const u8 left = u8(rd8(e) - 1);
      wr8(e, left);
      br();
      if (left == 0) {
        wr8(tr + T::FINAL_DEPTH, u8(depth - 1));
        go_to(target);
      }
      co_return rts();
    }
  }
  const u32 e = tr + T::FINALS + 4 * u32(depth);
  op(4);
  wr8(e, u8(count - 1));
  wr8(e + 1, u8(here >> 16));
  wr16(e + 2, u16(here));
  wr8(tr + T::FINAL_DEPTH, u8(depth + 1));
  co_return rts();
}

SUB_ROUTINE(sd_at::CONDITIONAL, 0x4FC2) {
  const u8 flags = sd::seq_byte();
  const u16 a = operand(flags & 0x80, flags & 0x40);
  const u16 b = operand(flags & 0x20, flags & 0x10);
  const u32 yes = sd::seq_address();
  const u32 no = sd::seq_address();
  op(2);
  const u8 saved = rd8(C::SAVED_FLAGS);
  bool take;
  switch (flags & 0x0F) {
    case 0:
      take = b == a;
      break;
    case 1:
      take = b != a;
      break;
    case 2:
      take = b <= a;
      break;
    case 3:
      take = b >= a;
      break;
    case 4:
      take = b < a;
      break;
    case 5:
      take = b > a;
      break;
    case 6:
      take = !(saved & CCR_C);
      break;
    case 7:
      take = (saved & CCR_C) != 0;
      break;
    case 8:
      take = !(saved & CCR_Z);
      break;
    case 9:
      take = (saved & CCR_Z) != 0;
      break;
    default:
      take = false;
      break;
  }
  charge(8);
  go_to(take ? yes : no);
  co_return rts();
}
