// The four pan laws: from one or two pan positions to the attenuations of
// the four outputs (front left, front right, rear left, rear right) in
// 0xFFFDD0-0xFFFDD3. Law A takes a left-right and a front-rear position
// (from the ROM's pan table, or linear); law B moves one position round the
// four outputs (from the RAM pan table or the ROM's).
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace C = sd_ctx;

void sd_family_pan_laws() {}

namespace {

inline u8 table(u32 base, s32 i) { return rd8(sd::rom(u32(s32(base) + i))); }
void out(const u8 (&l)[4]) {
  for (u32 i = 0; i < 4; ++i) {
    op(1);
    wr8(C::SCRATCH + i, l[i]);
  }
}

// Law B on table T: all silent but the quarter the position is in.
void law_b(u32 base) {
  const u8 p = rl(0);
  op(3);
  const u8 u = u8((p & rd8(C::PAN_MASK)) + 0x20);
  const u32 i = u & 0x3F;
  op(4);
  const u8 a = rd8(base + i);
  const u8 b = rd8(base + (i ^ 0x3F));
  u8 l[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  br();
  switch (u >> 6) {
    case 0:
      l[0] = a;
      l[1] = b;
      break;
    case 1:
      l[1] = a;
      l[3] = b;
      break;
    case 2:
      l[3] = a;
      l[2] = b;
      break;
    default:
      l[2] = a;
      l[0] = b;
      break;
  }
  out(l);
}

}  // namespace

SUB_ROUTINE(sd_at::PAN_LAW_A_TABLE, 0x5FE2) {
  const s32 p = s8(rl(0)), q = s8(rh(0));
  const s32 i = (p + 0x3F) >> 1, j = (q + 0x3F) >> 1;
  op(6);
  u8 l[4];
  l[0] = l[2] = table(sd_rom::PAN_TABLE, i);
  l[1] = l[3] = table(sd_rom::PAN_TABLE, i ^ 0x3F);
  op(6);
  const u8 pj = table(sd_rom::PAN_TABLE, j), pk = table(sd_rom::PAN_TABLE, j ^ 0x3F);
  l[2] = sd::sat8(u32(l[2]) + pj);
  l[3] = sd::sat8(u32(l[3]) + pj);
  l[0] = sd::sat8(u32(l[0]) + pk);
  l[1] = sd::sat8(u32(l[1]) + pk);
  out(l);
  co_return rts();
}

SUB_ROUTINE(sd_at::PAN_LAW_A_LINEAR, 0x606E) {
  const u8 p = rl(0), q = rh(0);
  u8 l[4] = {0, 0, 0, 0};
  op(4);
  br();
  if (!(p & 0x80)) {
    l[0] = l[2] = u8(4 * p);
  } else {
    l[1] = l[3] = u8(4 * u8(~p));
  }
  br();
  if (!(q & 0x80)) {
    l[2] = sd::sat8(u32(l[2]) + u8(4 * q));
    l[3] = sd::sat8(u32(l[3]) + u8(4 * q));
  } else {
    l[0] = sd::sat8(u32(l[0]) + u8(4 * u8(~q)));
    l[1] = sd::sat8(u32(l[1]) + u8(4 * u8(~q)));
  }
  out(l);
  co_return rts();
}

SUB_ROUTINE(sd_at::PAN_LAW_B_RAM, 0x60BC) {
  law_b(sd_ram::PAN_RAM);
  co_return rts();
}

SUB_ROUTINE(sd_at::PAN_LAW_B_ROM, 0x614E) {
  law_b(sd_rom::PAN_TABLE);
  co_return rts();
}
