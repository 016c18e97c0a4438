// The sound CPU's main loop: one pass per frame tick at most, serving the
// input timers, the JVS bus, the input map and scan, the clock, volume, mute,
// external device and A/D requests, the status outputs, the halt request and
// last the main CPU's command word, whose answer tells the main CPU that the
// program runs (and can raise its sound interrupt).
#include "sound/sound_program/sound_program.h"

using namespace sprog;
namespace M = sp_ram;
namespace RG = sp_reg;

void sp_family_main_loop() {}

SUB_ROUTINE(sp_at::MAIN_LOOP, 0x03AB) {
  for (;;) {
    SP_CALL(sp_at::TICK_WAIT, 0x02A6);

    set8(M::PASS_TICKS, 0);
    set32(M::TRACE_POS, M::TRACE_RING);
    op(3);
    br();
    if (rd16(M::TRACE_REQUEST) == SP_REQUEST) {
      set16(M::TRACE_REQUEST, 0);
      set8(M::TRACE_ON, 1);
    }

    SP_CALL(sp_at::CREDITS_FIRST, 0x02C8);
    // The bus state routine: JSR @ERn through the 32-bit word.
    op(2);
    const u32 state = rd32(M::BUS_STATE);
    SP_CALL(state, 0x02D2);
    SP_CALL(sp_at::SUPERVISE, 0x02D8);
    SP_CALL(sp_at::CREDITS_SECOND, 0x02DE);
    SP_CALL(sp_at::MAP_REQUEST, 0x02E4);
    SP_CALL(sp_at::INPUT_SCAN, 0x02EA);

    op(2);
    const u8 n = u8((rd8(M::CLOCK_PASS) + 1) & 7);
    op(3);
    wr8(M::CLOCK_PASS, n);
    br();
    if (n == 0) {
      SP_CALL(sp_at::CLOCK_READ, 0x02FC);
    }

    SP_CALL(sp_at::VOL_REQUEST, 0x0302);
    SP_CALL(sp_at::MUTE_REQUEST, 0x0308);
    SP_CALL(sp_at::EXT_REQUEST, 0x030E);
    op(2);
    br();
    if (rd8(M::PUBLISH_PLACE) != 0) {
      SP_CALL(sp_at::PUBLISH, 0x031A);
    }
    SP_CALL(sp_at::AD_REQUEST, 0x0320);

    // Status outputs: port A bit 5 toggles every 32 passes, P6 bit 2 every
    // 32 JVS reply frames.
    op(2);
    br();
    if (rd8(M::PASSES + 1) & 0x20) {
      bset(RG::PADR, 5);
    } else {
      bclr(RG::PADR, 5);
    }
    op(2);
    br();
    if (rd8(M::FRAMES + 1) & 0x20) {
      bset(RG::P6DR, 2);
    } else {
      bclr(RG::P6DR, 2);
    }

    // Halt request: armed by 0x4D, counts passes down in the low byte.
    op(2);
    br();
    if (rd8(M::HALT) == 0x4D) {
      op(2);
      const u8 left = u8(rd8(M::HALT + 1) - 1);
      op(2);
      wr8(M::HALT + 1, left);
      br();
      if (left == 0) {
        for (;;) {
          op(2);
          wr8(M::HALT_PORT, 0);
          br();
          co_await tick(0x0362);
        }
      }
    }

    // The main CPU's command word.
    op(2);
    const u16 command = rd16(M::COMMAND);
    op(2);
    br();
    br();
    if (command == SP_RAISE) {
      set16(M::MAIN_IRQ, SP_RAISE);
      set16(M::COMMAND, SP_ANSWER);
    } else if (command == SP_REQUEST) {
      set16(M::COMMAND, SP_ANSWER);
    }

    // End of pass: the record of the frame ticks during the pass, written
    // whether or not the pass is traced.
    op(1);
    u32 pos = rd32(M::TRACE_POS);
    op(2);
    wr8(pos, 0xFF);
    op(2);
    wr8(pos + 1, rd8(M::PASS_TICKS));
    const u16 t = stamp();
    op(1);
    wr16(pos + 2, t);
    op(2);
    pos += 4;
    op(3);
    br();
    if (pos == M::TRACE_END) pos = M::TRACE_RING;
    op(1);
    wr32(M::TRACE_POS, pos);
    set8(M::TRACE_ON, 0);
    op(2);
    co_await tick(sp_at::MAIN_LOOP);
  }
}
