// The cabinet link's tables: the cases that form the field byte of each
// packet sequence number (fields 0-7 the date-time stamp's nibbles, 8 the
// side setting, 9 the link setting), in field order; the object-transfer
// request and send machines' state handlers; the decoder table of the
// set-up frames; the opcode tables of the object action messages.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kFieldTable = 0x8011A970u;
constexpr u32 kFieldCases[10] = {0x8000C18Cu, 0x8000C198u, 0x8000C1A8u, 0x8000C1BCu, 0x8000C1CCu,
                                 0x8000C1E0u, 0x8000C1F4u, 0x8000C208u, 0x8000C218u, 0x8000C228u};
// The object-transfer request machine's handlers, by state 0-3.
constexpr u32 kReqHandlers = 0x8023FC90u;
constexpr u32 kReqStates[4] = {0x800C9344u, 0x800C9394u, 0x800C93FCu, 0x800C9444u};
// The object-transfer send machine's handlers, by state: idle, wait, then
// the steps of one transfer in order, the last one back to the wait.
constexpr u32 kSendHandlers = 0x8023FCA0u;
constexpr u32 kSendStates[8] = {0x800C94E4u, 0x800C94FCu, 0x800C956Cu, 0x800C9588u,
                                0x800C95E8u, 0x800C9630u, 0x800C9664u, 0x800C96ACu};

// The set-up frames' decoder table: word 0 the count n, word c the decoder
// of opcode c for 1 <= c < n: the two set-up messages. The play table
// (0x8023F4D0) stays empty: its object-creation messages (0x11-0x13, 0x35)
// name their objects by ids that the set's id tables do not hold, and the
// copy made without an entry stops on a script command with no handler.
constexpr u32 kSetupDecoders = 0x8023F6B0u;
constexpr u32 kSetupMessages[2] = {0x800B307Cu, 0x800B2C80u};

// Opcodes of the object action messages, which the program leaves to its
// data: the encoders take them from these tables and the decoders subtract
// a base from them, so this set numbers them after those bases: the short
// message by action kind from 0x21 (twelve kinds, the three short opcodes
// in turn), the long message's four table entries from 0x24, the two
// table-coded pairs after 0x2F.
constexpr u32 kShortOpcodes = 0x80135AA0u;
constexpr u32 kLongOpcodes = 0x80135AACu;
constexpr u32 kFirstTableOpcodes = 0x80135AB0u;
constexpr u32 kSecondTableOpcodes = 0x80135AB4u;
constexpr u8 kLong[4] = {0x24, 0x25, 0x26, 0x27};
constexpr u8 kFirstTable[2] = {0x30, 0x31}, kSecondTable[2] = {0x32, 0x33};
}  // namespace

void put_link_tables(guest_image& img) {
  for (u32 k = 0; k < 10; ++k) img.w32(kFieldTable + 4 * k, kFieldCases[k]);
  for (u32 k = 0; k < 4; ++k) img.w32(kReqHandlers + 4 * k, kReqStates[k]);
  // States 8-10 (which no handler stores here) idle.
  for (u32 k = 0; k < 11; ++k) img.w32(kSendHandlers + 4 * k, kSendStates[k < 8 ? k : 0]);
  img.w32(kSetupDecoders, 3);
  for (u32 c = 1; c < 3; ++c) img.w32(kSetupDecoders + 4 * c, kSetupMessages[c - 1]);
  for (u32 k = 0; k < 12; ++k) img.w8(kShortOpcodes + k, u8(0x21 + k % 3));
  img.bytes(kLongOpcodes, kLong, sizeof kLong);
  img.bytes(kFirstTableOpcodes, kFirstTable, sizeof kFirstTable);
  img.bytes(kSecondTableOpcodes, kSecondTable, sizeof kSecondTable);
}

}  // namespace demo
