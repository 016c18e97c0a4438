// Variable and memory commands: arithmetic, logic and random numbers on the
// 256 shared variables (with the condition flags kept for the conditional
// jump), loads and stores between variables and any bus address, byte and
// word pokes into shared RAM (a few keys reach the chip's control register
// and the global pitch offset), and the pan-table commands.
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace M = sd_ram;
namespace C = sd_ctx;

void sd_family_variable_commands() {}

SUB_ROUTINE(sd_at::VARIABLE_OP, 0x4E72) {
  const u8 flags = sd::seq_byte();
  u8 dst = sd::seq_byte();
  br();
  if (flags & 0x40) {
    op(2);
    dst = rd8(sd::var_addr(dst) + 1);
  }
  u16 s;
  br();
  if (flags & 0x20) {
    s = (flags & 0x10) ? sd::seq_word() : sd::seq_byte();
  } else {
    u8 n = sd::seq_byte();
    br();
    if (flags & 0x10) {
      op(2);
      n = rd8(sd::var_addr(n) + 1);
    }
    op(2);
    s = rd16(sd::var_addr(n));
  }
  op(2);
  const u32 da = sd::var_addr(dst);
  const u16 d = rd16(da);
  op(2);
  u8 saved = rd8(C::SAVED_FLAGS);
  int carry = -1;  // -1 keeps the saved carry
  u16 res = d;
  switch (flags & 0x0F) {
    case 0:
      res = s;
      break;
    case 1: {
      const u32 sum = u32(d) + s;
      res = u16(sum);
      carry = sum > 0xFFFF;
      break;
    }
    case 2:
      res = u16(d - s);
      carry = d < s;
      break;
    case 3: {
      charge(24);
      const u32 p = u32(d) * s;
      carry = (p >> 16) != 0;
      res = carry ? u16(p >> 16) : u16(p);
      break;
    }
    case 4:
      charge(36);
      res = s == 0 ? 0xFFFF : u16(d / s);
      break;
    case 5:
      charge(36);
      res = s == 0 ? 0 : u16(d % s);
      break;
    case 6: {
      op(3);
      u16 st = sd::random_step(rd16(C::RAND_A));
      if (st == 0) st = 1;
      wr16(C::RAND_A, st);
      charge(36);
      res = s == 0 ? 0 : u16(st % s);
      break;
    }
    case 7:
      res = d & s;
      break;
    case 8:
      res = d | s;
      break;
    case 9:
      res = d ^ s;
      break;
    default:
      break;
  }
  wr16(da, res);
  saved = u8(saved & ~(CCR_N | CCR_Z | CCR_V));
  if (res & 0x8000) saved |= CCR_N;
  if (res == 0) saved |= CCR_Z;
  if (carry >= 0) saved = u8((saved & ~CCR_C) | (carry ? CCR_C : 0));
  op(2);
  wr8(C::SAVED_FLAGS, saved);
  co_return rts();
}

// Mode; variable; address: loads and stores between a variable and the bus.
SUB_ROUTINE(sd_at::MEMORY_OP, 0x5844) {
  const u8 mode = sd::seq_byte();
  br();
  if (mode >= 4 && mode <= 0x83) co_return rts();
  const u8 n = sd::seq_byte();
  const u32 a = sd::seq_address();
  const u32 v = sd::var_addr(n);
  op(3);
  switch (mode) {
    case 0:
      wr8(v, rd8(a));
      break;
    case 1:
      wr16(v, rd16(a));
      break;
    case 2:
      wr8(a, rd8(v));
      break;
    default:
      wr16(a, rd16(v));
      break;
  }
  co_return rts();
}

SUB_ROUTINE(sd_at::POKE_BYTE, 0x4906) {
  const u16 key = sd::seq_word();
  const u8 v = sd::seq_byte();
  u32 a = M::BASE + key;
  br();
  br();
  if (key == 0x5484 || key == 0x4484) a = M::SLOT_COUNT;
  if (key == 0x5482 || key == 0x4482) a = M::VOICE_COUNT;
  op(1);
  wr8(a, v);
  co_return rts();
}

SUB_ROUTINE(sd_at::POKE_WORD, 0x4948) {
  const u16 key = sd::seq_word();
  const u16 v = sd::seq_word();
  br();
  br();
  if (key == 0x2400) {
    op(3);
    wr16(sd_chip::CONTROL, u16((v & 0x0FFF) | 0x0E00));
  } else if (key == 0x00DC) {
    op(1);
    wr16(C::PITCH_OFFSET, v);
  } else {
    op(1);
    wr16(M::BASE + key, v);
  }
  co_return rts();
}

// 64 bytes into the RAM pan table; pan law B then uses it.
SUB_ROUTINE(sd_at::PAN_TABLE_LOAD, 0x57DE) {
  for (u32 i = 0; i < 64; ++i) {
    wr8(M::PAN_RAM + i, sd::seq_byte());
    op(1);
    co_await tick(0x57C0);
  }
  set16(C::HOOKS + 2 * HOOK_PAN_LAW_B, u16(sd_at::PAN_LAW_B_RAM));
  co_return rts();
}

// Meant to choose pan law A's form; as the program has it, the routine picks
// the handler and then loads hook 23's own vector in its place, so the hook
// keeps what it had and only the operand byte is consumed.
SUB_ROUTINE(sd_at::PAN_LAW_A_PICK, 0x57B8) {
  const u8 b = sd::seq_byte();
  br();
  u16 pick = b ? u16(sd_at::PAN_LAW_A_TABLE) : u16(sd_at::PAN_LAW_A_LINEAR);
  op(2);
  pick = rd16(C::HOOKS + 2 * HOOK_PAN_LAW_A);
  (void)pick;
  co_return rts();
}
