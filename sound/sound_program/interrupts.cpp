// The sound CPU's frame tick, raised on IRQ1 by the board's screen timing two
// or three times a frame: it releases the main loop's tick wait, measures the
// time since the last tick, publishes the clock and the inputs, counts the
// frame countdown down and stamps the status words. Also the handlers of the
// sources the program never enables, which only return.
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;
namespace RG = sp_reg;

void sp_family_interrupts() {}

SUB_ROUTINE(sp_at::IRQ_NONE_A, sp_at::IRQ_NONE_A) { co_return rte(); }
SUB_ROUTINE(sp_at::IRQ_NONE_B, sp_at::IRQ_NONE_B) { co_return rte(); }
SUB_ROUTINE(sp_at::IRQ_NONE_C, sp_at::IRQ_NONE_C) { co_return rte(); }
SUB_ROUTINE(sp_at::IRQ_NONE_D, sp_at::IRQ_NONE_D) { co_return rte(); }
SUB_ROUTINE(sp_at::IRQ_NONE_E, sp_at::IRQ_NONE_E) { co_return rte(); }

SUB_ROUTINE(sp_at::FRAME_TICK, 0x3FEF) {
  andc(u8(~CCR_UI));
  for (int n = 0; n <= 6; ++n) push32(er(n));

  const u16 since = stamp();
  op(2);
  wr16(M::FRAME_TIME, since);
  op(2);
  wr16(RG::TCNT2, 0);
  inc8(M::PASS_TICKS);

  op(2);
  br();
  if (rd8(M::PUBLISH_PLACE) == 0) {
    SP_CALL(sp_at::PUBLISH, 0x3F2A);
  }

  op(2);
  const u32 lowest = rd32(M::LOWEST_SP);
  op(1);
  br();
  if (sp() < lowest) {
    op(1);
    wr32(M::LOWEST_SP, sp());
  }

  op(2);
  const u16 count = rd16(M::COUNTDOWN);
  br();
  if (count != 0) {
    op(1);
    wr16(M::COUNTDOWN, u16(count - 1));
  }

  const u16 t = stamp();
  op(3);
  wr32(M::FRAME_STAMP, 0x01000000u | t);
  set8(M::TICK_MARK, 1);
  set8(M::TICK_WAIT, 0);

  for (int n = 6; n >= 0; --n) er(n, pop32());
  co_return rte();
}
