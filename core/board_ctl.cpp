// The control block at 0x0D000000: lamp latch, DIP switches, the two players'
// serial input shifters and the link interrupt acknowledge.

#include "core/board.h"
#include "core/board_ctl.h"
#include "core/env.h"
#include "core/irq.h"
#include "core/log.h"
#include "online/link_chip.h"

u16 vdl_ctl_dsw = 0x00FF;
u8 vdl_ctl_leds;
u16 vdl_ctl_p1 = 0x0FFF, vdl_ctl_p2 = 0x0FFF;

namespace {

u16 shifter[2];  // player 1, player 2

// The DIP word is fixed before main: "VDL_DSW" as hexadecimal, low 16 bits.
__attribute__((constructor)) void ctl_dsw_env() {
  const char* s = vdl_env("VDL_DSW");
  if (!s) return;
  // Hexadecimal digits only: a sign, blanks or "0x" are no DIP word.
  u64 v = 0;
  if (!vdl_parse_hex(s, &v)) {
    vdl_log("[VDL] VDL_DSW: '%s' is not a hexadecimal number, keeping %04X\n", s, vdl_ctl_dsw);
    return;
  }
  vdl_ctl_dsw = u16(v);
}

}  // namespace

void vdl_ctl_reset() {
  vdl_ctl_leds = 0;
  vdl_ctl_p1 = vdl_ctl_p2 = 0x0FFF;
  shifter[0] = shifter[1] = 0;
}

int vdl_ctl_read(u32 phys, int size, u32* value) {
  if (size != 2) return 0;
  switch (phys) {
    case 0x0D000002u:
      *value = vdl_ctl_dsw | (vdl_irq_is(IRQ_RASTER) ? 0x0400u : 0u);
      return 1;
    case 0x0D000004u:
    case 0x0D000006u: {
      // Bit 11 of the latched input word comes out first; ones shift in.
      u16& s = shifter[(phys - 0x0D000004u) / 2];
      *value = (s & 0x0800u) ? 0xFFFFu : 0u;
      s = u16(s * 2 + 1);
      return 1;
    }
    default:
      return 0;
  }
}

int vdl_ctl_write(u32 phys, int size, u32 value) {
  switch (phys) {
    case 0x0D000000u:
      vdl_ctl_leds = u8(value);
      return 1;
    case 0x0D000004u:
    case 0x0D000006u:
      if (size != 2) return 0;
      shifter[(phys - 0x0D000004u) / 2] = phys == 0x0D000004u ? vdl_ctl_p1 : vdl_ctl_p2;
      return 1;
    case 0x0D000008u:
      vdl_link_ack();
      return 1;
    default:
      return 0;
  }
}
