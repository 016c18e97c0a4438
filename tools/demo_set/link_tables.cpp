// The cabinet link's tables: the cases that form the field byte of each
// packet sequence number (fields 0-7 the date-time stamp's nibbles, 8 the
// side setting, 9 the link setting), in field order; the object-transfer
// request and send machines' state handlers; the decoder table of the
// set-up frames; the opcode tables of the messages whose encoders take
// their opcode from the data; the view values' constants.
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
// of opcode c for 1 <= c < n: the two set-up messages.
constexpr u32 kSetupDecoders = 0x8023F6B0u;
constexpr u32 kSetupMessages[2] = {0x800B307Cu, 0x800B2C80u};

// The play table (0x8023F4D0, linked play) stays empty, so that the walk
// of a play frame ends at its first code: filled, it has the joining copy
// create and run the other's stage objects, among them the event command
// on zero operands, whose key 0 names a different object on each copy
// (README).

// Opcodes of the object action messages, which the program leaves to its
// data: the encoders take them from these tables and the decoders subtract
// a base from them, so this set numbers them after those bases, each
// opcode giving the receiving cabinet the code that the sender sent: the
// short message by code from 0x21 (codes 0-8; codes 9-11, which no sender
// passes, take code 0's); the long message's entries (codes 2, 3, 4, then
// 1) from 0x28, of which code 1, which no sender passes, shares code 2's
// (0x29 is the short message's code 8); the two table-coded pairs by code
// 3 and 4 after their bases 0x2D and 0x2F.
constexpr u32 kShortOpcodes = 0x80135AA0u;
constexpr u32 kLongOpcodes = 0x80135AACu;
constexpr u32 kFirstTableOpcodes = 0x80135AB0u;
constexpr u32 kSecondTableOpcodes = 0x80135AB4u;
constexpr u8 kShort[12] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x21, 0x21, 0x21};
constexpr u8 kLong[4] = {0x2A, 0x2B, 0x2C, 0x2A};
constexpr u8 kFirstTable[2] = {0x30, 0x31}, kSecondTable[2] = {0x32, 0x33};
// The value and colour-table messages' opcodes by set mask - 1 (and by
// kind), after their decoders' bases 0x60, 0x63 and 0x6B.
constexpr u32 kTimedOpcodes = 0x80135AB8u, kDirectOpcodes = 0x80135ABCu, kColourOpcodes = 0x80135AC0u;
constexpr u8 kTimed[3] = {0x61, 0x62, 0x63}, kDirect[3] = {0x64, 0x65, 0x66}, kColour[3] = {0x6C, 0x6D, 0x6E};

// The view values' message: the decoder's divisor undoes the encoder's
// scale (256, with the view parameters' constants), and the mean of the
// old and the new value divides their sum by two.
constexpr u32 kViewUnscale = 0x802C14C4u, kViewMeanDivisor = 0x802C14C8u;
constexpr float kViewUnit = 256.0f, kMeanOfTwo = 2.0f;
}  // namespace

void put_link_tables(guest_image& img) {
  for (u32 k = 0; k < 10; ++k) img.w32(kFieldTable + 4 * k, kFieldCases[k]);
  for (u32 k = 0; k < 4; ++k) img.w32(kReqHandlers + 4 * k, kReqStates[k]);
  // States 8-10 (which no handler stores here) idle.
  for (u32 k = 0; k < 11; ++k) img.w32(kSendHandlers + 4 * k, kSendStates[k < 8 ? k : 0]);
  img.w32(kSetupDecoders, 3);
  for (u32 c = 1; c < 3; ++c) img.w32(kSetupDecoders + 4 * c, kSetupMessages[c - 1]);
  img.bytes(kShortOpcodes, kShort, sizeof kShort);
  img.bytes(kLongOpcodes, kLong, sizeof kLong);
  img.bytes(kFirstTableOpcodes, kFirstTable, sizeof kFirstTable);
  img.bytes(kSecondTableOpcodes, kSecondTable, sizeof kSecondTable);
  img.bytes(kTimedOpcodes, kTimed, sizeof kTimed);
  img.bytes(kDirectOpcodes, kDirect, sizeof kDirect);
  img.bytes(kColourOpcodes, kColour, sizeof kColour);
  img.wf(kViewUnscale, kViewUnit);
  img.wf(kViewMeanDivisor, kMeanOfTwo);
}

}  // namespace demo
