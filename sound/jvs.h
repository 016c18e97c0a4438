// The JVS frames that the sound CPU (master) and the I/O board (node) exchange
// over their serial channels 0: framing bytes, the escape rule, status and
// report codes, and the key bytes of the link-watchdog maker command.
#pragma once
#include "core/types.h"

enum : u8 {
  JVS_SYNC = 0xE0,
  JVS_ESCAPE = 0xD0,
  JVS_MASTER = 0x00,
  JVS_BROADCAST = 0xFF,
  JVS_UNASSIGNED = 0xFF,
};

// Status byte of a reply.
enum : u8 { JVS_STATUS_OK = 1, JVS_STATUS_UNKNOWN = 2, JVS_STATUS_CHECKSUM = 3, JVS_STATUS_OVERFLOW = 4 };
// Report byte of one command's answer.
enum : u8 { JVS_REPORT_OK = 1, JVS_REPORT_PARAM = 2, JVS_REPORT_DATA = 3 };

// First bytes of a request that the node treats on their own.
enum : u8 {
  JVS_CMD_RESET = 0xF0,
  JVS_RESET_ARG = 0xD9,
  JVS_CMD_SETADDR = 0xF1,
  JVS_CMD_COMMCHG = 0xF2,
  JVS_CMD_RESEND = 0x2F,
};

// The two key bytes that the link-watchdog maker command carries after its
// sub-command; master and node share them.
enum : u8 { JVS_WATCHDOG_KEY1 = 0x4C, JVS_WATCHDOG_KEY2 = 0x57 };
