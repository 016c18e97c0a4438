// The I/O board's ROM data: its vector table, the JVS command table, the
// function list, the maker-command table, the warm-start signature, the
// eight maker bytes and the identification text. The program's code lives
// in the host; these are the words it reads from its ROM.
#include <cstring>

#include "sound/io_program/io_program.h"
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {

void w16(std::vector<u8>& rom, u32 at, u16 v) { be16_store(&rom[at], v); }

}  // namespace

void put_io_board_rom(std::vector<u8>& rom) {
  // Vectors (16-bit, one per source): reset; timer 0 compare match A (19);
  // serial channel 0 receive error (27) and byte received (28); every other
  // source the routine that only returns.
  for (u32 v = 0; v < 64; ++v) w16(rom, 2 * v, u16(iop_at::UNUSED_IRQ));
  w16(rom, 0, u16(iop_at::START));
  w16(rom, 2 * 19, u16(iop_at::TIMER_TICK));
  w16(rom, 2 * 27, u16(iop_at::RX_ERROR));
  w16(rom, 2 * 28, u16(iop_at::RX_BYTE));

  // Command table: handler by JVS command code, 0 = unknown. Maker
  // requests use code 0x70.
  const struct {
    u8 code;
    u16 handler;
  } commands[] = {
      {0x10, iop_at::CMD_IDENTIFY}, {0x11, iop_at::CMD_REVISION},  {0x12, iop_at::CMD_JVS_REV},
      {0x13, iop_at::CMD_COMM_VER}, {0x14, iop_at::CMD_FUNCTIONS}, {0x15, iop_at::CMD_BOARD_ID},
      {0x20, iop_at::CMD_SWITCHES}, {0x21, iop_at::CMD_COINS},     {0x25, iop_at::CMD_SCREEN},
      {0x30, iop_at::CMD_COIN_DEC}, {0x32, iop_at::CMD_OUTPUT},    {0x70, iop_at::CMD_MAKER},
  };
  for (const auto& c : commands) w16(rom, iop_rom::COMMANDS + 2 * c.code, c.handler);

  // Function list (plausible values, they come with a ROM set): one player
  // with 13 switches, one coin slot, a 10-bit screen position on one
  // channel, 8 general-purpose outputs; then the end mark.
  const u8 functions[] = {0x01, 1, 13, 0, 0x02, 1, 0, 0, 0x06, 10, 10, 1, 0x12, 8, 0, 0, 0x00, 0, 0, 0};
  std::memcpy(&rom[iop_rom::FUNCTIONS], functions, sizeof functions);

  // Maker sub-commands: 0x01 the RAM read and 0x18 the link watchdog, the
  // shapes the master sends; the others acknowledge.
  for (u32 i = 0; i < 64; ++i) w16(rom, iop_rom::MAKER + 2 * i, u16(iop_at::MK_ACK));
  w16(rom, iop_rom::MAKER + 2 * 0x01, u16(iop_at::MK_RAM_READ));
  w16(rom, iop_rom::MAKER + 2 * 0x02, u16(iop_at::MK_ROM_BYTES));
  w16(rom, iop_rom::MAKER + 2 * 0x03, u16(iop_at::MK_BOARD_IN));
  w16(rom, iop_rom::MAKER + 2 * 0x04, u16(iop_at::MK_RAM_TEST));
  w16(rom, iop_rom::MAKER + 2 * 0x18, u16(iop_at::MK_WATCHDOG));

  // Warm-start signature and the maker bytes (any distinct values).
  for (u32 i = 0; i < 10; ++i) w16(rom, iop_rom::SIGNATURE + 2 * i, u16(0x5A00 + 0x11 * i));
  for (u32 i = 0; i < 8; ++i) rom[iop_rom::MAKER_BYTES + i] = u8(0x30 + i);
  const char ident[] = "DEMO SET;I/O BOARD;Ver1.00;fixture";
  std::memcpy(&rom[iop_rom::IDENT], ident, sizeof ident);

  // The unused code space reads as 0xFF.
  for (u32 a = iop_at::FILL_FIRST; a <= iop_at::FILL_LAST + 1; ++a) rom[a] = 0xFF;
}

}  // namespace demo
