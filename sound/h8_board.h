// State shared by the modules around the two H8 CPUs: the CPU records and
// their peripherals, the program ROMs and RAMs, the scheduler's clocks and
// lines, and the bus callbacks of the sound board and the I/O board.
#pragma once
#include <ctime>

#include "core/descriptor.h"
#include "core/types.h"
#include "sound/h8_cpu.h"
#include "sound/h8_periph.h"

namespace h8b {

enum : u32 {
  SUB_ROM_SIZE = 0x80000,
  IO_ROM_SIZE = 0x4000,
  IO_RAM_BASE = 0xC000,
  IO_RAM_SIZE = 0x3F80,
  SUB_ONCHIP_BASE = 0xFFFD10,
  SUB_ONCHIP_SIZE = 512,
};

// ---- the CPUs and what they run from (scheduling) ---------------------------------
extern h8_cpu sub, io;
extern h8_periph subp, iop;
extern u8 sub_rom[SUB_ROM_SIZE];
extern u8 io_rom[IO_ROM_SIZE];
extern u8 sub_ok, io_ok, sub_running;
extern u64 main_now;  // main-CPU time the sub-CPUs are being run to
extern u64 line_k;    // next line event
extern u8 irq1_pin;

// ---- sound board (sub_bus.cpp) --------------------------------------------------------
extern u8 sub_onchip[SUB_ONCHIP_SIZE];
extern u8 sub_p8, sub_pa, sub_pb;
// Source of the clock chip's local time; null: the host's clock. Returns 0
// when it has no time (the chip then reads zeros).
extern int (*rtc_clock)(std::tm* now);
u8 sub_rd8(void* user, u32 addr);
u16 sub_rd16(void* user, u32 addr);
void sub_wr8(void* user, u32 addr, u8 value);
void sub_wr16(void* user, u32 addr, u16 value);
u8 sub_port_in(void* user, int port);
void sub_port_out(void* user, int port, u8 pins, u8 mask);
void sub_sci_tx(void* user, int channel, u8 byte, s64 time);
u8 sub_sync_rx(void* user, int channel);
void rtc_select();
int swlog_on();
// Power-on state of the sound board's latches, ports and clock chip.
void sub_bus_reset();

// ---- I/O board (io_bus.cpp) --------------------------------------------------------------
extern u8 io_ram[IO_RAM_SIZE];
extern u8 io_out, io_aout;
extern int jvs_sense_init;
u8 io_rd8(void* user, u32 addr);
u16 io_rd16(void* user, u32 addr);
void io_wr8(void* user, u32 addr, u8 value);
void io_wr16(void* user, u32 addr, u16 value);
u8 io_port_in(void* user, int port);
void io_port_out(void* user, int port, u8 pins, u8 mask);
void io_sci_tx(void* user, int channel, u8 byte, s64 time);
u16 tirv5_adc(void* user, int channel);
// Power-on state of the I/O board: RAM zeroed, latches 0, and the register
// layout of the given board: this game's, or the alternative one when its
// `io_variant` is set (switch ports 0x6000-0x6003, the output latch at
// 0x6004, the rotary input at 0x6006/0x6007); `io_write_variant` keeps
// writes to 0x6003 as the analog-output byte.
void io_bus_reset(const game_descriptor& board);
// Whether the board in use has the alternative layout (and so the A/D input).
bool io_bus_variant();

// ---- power-on (h8_sched.cpp) ---------------------------------------------------------
// Both sub-CPUs, their buses and the PCM chip at power-on, from the ROMs in
// the folder, for the given board (kept by reference until the next
// power-on); vdl_h8_init passes this game's.
void h8_power_on(const char* folder, const game_descriptor& board);

}  // namespace h8b

// Rotary input of the reel (moved by the scripted inputs).
extern u16 vdl_rotary_in;
u8 vdl_h8_aout();

// Links every routine of the I/O board's program into the program.
void io_program_link();
// Links every routine of the sound CPU's system side into the program.
void sound_program_link();
