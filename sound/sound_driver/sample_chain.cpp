// Sample chains: an instrument whose sample is a chain of pieces in the
// sound ROM reprograms the chip's start, end, loop and flags each time the
// chip reports that the sample passed its loop, walking 8-byte steps of
// little-endian words from the instrument record.
#include "sound/sound_driver/sound_driver.h"

using namespace h8r;
namespace V = sd_vc;

void sd_family_sample_chain() {}

SUB_ROUTINE(sd_at::SAMPLE_CHAIN, 0x66E0) {
  const u32 vr = er(5) & 0xFFFFFF;
  op(2);
  u16 p = rd16(vr + V::CHAIN);
  op(2);
  br();
  if (rd8(vr + V::CHAIN_STATE) == 0xFF) {
    set8(vr + V::CHAIN_STATE, 0x7F);
    op(2);
    wr16(sd::chip_reg(sd_chip::LOOP), sd::rd16le(sd::rom(u16(p + 0x0C))));
    op(2);
    wr16(sd::chip_reg(sd_chip::START), sd::rd16le(sd::rom(u16(p + 8))));
    br();
    if (sd::rd16le(sd::rom(u16(p + 0x0A))) & 0x8000) {
      op(3);
      wr16(vr + V::VOL_ENV, u16(rd16(vr + V::VOL_ENV) + 1));
    }
    wr16(vr + V::CHAIN, u16(p + 8));
    co_return rts();
  }
  op(2);
  br();
  if (!(rd16(sd::chip_reg(sd_chip::FLAGS)) & 0x0800)) co_return rts();
  op(2);
  wr16(sd::chip_reg(sd_chip::END), sd::rd16le(sd::rom(u16(p + 6))));
  const u16 w = sd::rd16le(sd::rom(u16(p + 2)));
  br();
  if (!(w & 0x20)) {
    op(2);
    wr16(sd::chip_reg(sd_chip::FLAGS), w);
    wr16(sd::chip_reg(sd_chip::END), sd::rd16le(sd::rom(u16(p + 6))));
    wr16(sd::chip_reg(sd_chip::LOOP), sd::rd16le(sd::rom(u16(p + 8))));
    co_return rts();
  }
  br();
  p = (sd::rd16le(sd::rom(u16(p + 8))) & 0x8000) ? sd::rd16le(sd::rom(u16(p + 0x0A))) : u16(p + 8);
  op(3);
  wr16(sd::chip_reg(sd_chip::FLAGS), u16((w & 0xFFFE) | (sd::rd16le(sd::rom(u16(p + 2))) & 1)));
  wr16(sd::chip_reg(sd_chip::LOOP), sd::rd16le(sd::rom(u16(p + 4))));
  wr16(sd::chip_reg(sd_chip::START), sd::rd16le(sd::rom(p)));
  wr16(vr + V::CHAIN, p);
  co_return rts();
}
