// The I/O board's program as a whole: the link of every family of routines,
// the return of the unused interrupt vectors, and the ROM's 0xFF fill, whose
// byte pairs decode as MOV.B #0xFF,R7L and run on to the end of the ROM.
#include "sound/h8_board.h"
#include "sound/io_program/io_program.h"

namespace {

// Returns from an interrupt nothing uses.
IO_ROUTINE(iop_at::UNUSED_IRQ, iop_at::UNUSED_IRQ) { co_return h8r::rte(); }

// Entered at any even address of the fill: R7L = 0xFF, instruction after
// instruction, until the PC leaves the ROM (and the CPU stops there).
h8r::task fill(u32 entry) {
  for (u32 pc = entry; pc <= iop_at::FILL_LAST; pc += 2) {
    h8r::op(1);
    h8r::rl(7, 0xFF);
    h8_logic_flags(h8r::cpu, 0xFF, 8);
    h8r::cpu->pc = pc + 2;
    co_await h8r::tick(pc + 2);
  }
  co_return;
}

struct fill_registrar {
  fill_registrar() {
    for (u32 a = iop_at::FILL_FIRST; a <= iop_at::FILL_LAST; a += 2) h8r::add(H8_IO, a, fill);
  }
} fill_entries;

}  // namespace

void io_program_link() {
  iop_family_startup();
  iop_family_main_loop();
  iop_family_switches();
  iop_family_coins();
  iop_family_watchdog();
  iop_family_jvs_node();
  iop_family_jvs_commands();
  iop_family_maker_commands();
}
