// The cabinet link's tables: the cases that form the field byte of each
// packet sequence number (fields 0-7 the date-time stamp's nibbles, 8 the
// side setting, 9 the link setting), in field order; the object-transfer
// request and send machines' state handlers; the decoder tables of the
// set-up frames and of linked play; the opcode tables of the messages whose
// encoders take their opcode from the data; the view values' constants.
#include "tools/demo_set/demo_set.h"

namespace demo {

namespace {
constexpr u32 kFieldTable = 0x8011A970u;
constexpr u32 kFieldCases[10] = {0x8000C18Cu, 0x8000C198u, 0x8000C1A8u, 0x8000C1BCu, 0x8000C1CCu,
                                 0x8000C1E0u, 0x8000C1F4u, 0x8000C208u, 0x8000C218u, 0x8000C228u};
// The object-transfer request machine's handlers, by state 0-3.
constexpr u32 kReqHandlers = 0x8023FC90u;
constexpr u32 kReqStates[4] = {0x800C9344u, 0x800C9394u, 0x800C93FCu, 0x800C9444u};
// The object-transfer send machine's handlers, by state 0-10: idle, wait,
// then the steps of one transfer in order (the object states, the player
// block, the extra states, the pause and the 32-byte block, the 52-byte
// block, the view's save and the view and colour block), the last one back
// to the wait.
constexpr u32 kSendHandlers = 0x8023FCA0u;
constexpr u32 kSendStates[11] = {0x800C94E4u, 0x800C94FCu, 0x800C8F10u, 0x800C90BCu, 0x800C91BCu, 0x800C956Cu,
                                 0x800C9588u, 0x800C95E8u, 0x800C9630u, 0x800C9664u, 0x800C96ACu};

// The set-up frames' decoder table: word 0 the count n, word c the decoder
// of opcode c for 1 <= c < n: the two set-up messages.
constexpr u32 kSetupDecoders = 0x8023F6B0u;
constexpr u32 kSetupMessages[2] = {0x800B307Cu, 0x800B2C80u};

// The play table (linked play), the same form: the decoder of every opcode
// from 0x01 to 0x74, so n = 0x75 and no code the encoders write ends a
// frame's walk. Opcode 1 never comes in a play frame (the set-up frames
// carry it); it gets set-up message 1's decoder, so that every word below
// n is a decoder. Opcodes that share a decoder read the opcode back (for
// the record, the set, the mask, the form or the action code).
constexpr u32 kPlayDecoders = 0x8023F4D0u;
constexpr u32 kPlayCount = 0x75;
constexpr u32 kShortAction = 0x800ACE48u;                                // base 0x21
constexpr u32 kLongAction = 0x800AD214u, kLongActionHigh = 0x800AD544u;  // bases 0x28, 0x24
constexpr u32 kPlay[] = {
    0,
    0x800B307Cu,  // 0x01 set-up message 1
    0x800AB2E8u,  // 0x02 player block
    0x800AB444u,
    0x800AB444u,  // 0x03, 0x04 record value halfword
    0x800AB4ACu,
    0x800AB4ACu,  // 0x05, 0x06 record counter
    0x800AB52Cu,
    0x800AB52Cu,  // 0x07, 0x08 record command counter
    0x800AB6A4u,
    0x800AB6D8u,
    0x800AB718u,
    0x800AB754u,  // 0x09-0x0C player states
    0x800AB790u,
    0x800AB844u,
    0x800AB7E8u,  // 0x0D-0x0F
    0x800AB884u,  // 0x10 both records marked
    0x800AB974u,
    0x800ABA00u,
    0x800ABABCu,  // 0x11-0x13 object creation by id
    0x800ABE24u,
    0x800ABEC8u,
    0x800AC044u,  // 0x14-0x16 object states
    0x800AC0E8u,
    0x800AC360u,
    0x800AC620u,  // 0x17-0x19
    0x800AC8D0u,  // 0x1A remote object seen
    0x800AC940u,
    0x800ACAE4u,
    0x800ACA04u,  // 0x1B-0x1D object fields
    0x800ACBB0u,
    0x800ACCA0u,
    0x800ACD48u,  // 0x1E-0x20
    kShortAction,
    kShortAction,
    kShortAction,  // 0x21-0x29 short action, codes 0-8
    kShortAction,
    kShortAction,
    kShortAction,
    kShortAction,
    kShortAction,
    kShortAction,
    kLongAction,
    kLongAction,
    kLongAction,  // 0x2A-0x2C long action, codes 2-4
    kLongActionHigh,
    kLongActionHigh,  // 0x2D, 0x2E long action, codes 9, 10
    0x800ADAD0u,      // 0x2F action code 2
    0x800AD8BCu,
    0x800AD8BCu,  // 0x30, 0x31 first table, codes 3, 4
    0x800ADCECu,
    0x800ADCECu,  // 0x32, 0x33 second table, codes 3, 4
    0x800ADF00u,
    0x800AE0A0u,
    0x800AE204u,  // 0x34-0x36 tag, creation by kind, none
    0x800AE240u,
    0x800AE28Cu,
    0x800AE374u,  // 0x37-0x39 none, view parameters, view values
    0x800AE50Cu,
    0x800B2278u,  // 0x3A positioned sound, 0x3B sound parameter
    0x800AE6C4u,
    0x800AE7D8u,
    0x800AEA5Cu,  // 0x3C-0x40 bindings and parts
    0x800AECDCu,
    0x800AEF14u,
    0x800AF004u,
    0x800AF0FCu,
    0x800AF190u,  // 0x41-0x46 object copies
    0x800AF2A8u,
    0x800AF418u,
    0x800AF51Cu,
    0x800AF63Cu,
    0x800AF69Cu,
    0x800AF764u,
    0x800AF7D8u,  // 0x47-0x4A counters
    0x800AF8E0u,
    0x800AF8E0u,  // 0x4B, 0x4C object state, short and wide
    0x800AFB78u,
    0x800AFDB8u,  // 0x4D, 0x4E transferred objects
    0x800B0030u,
    0x800B0030u,  // 0x4F, 0x50
    0x800B01F4u,  // 0x51
    0x800B0280u,
    0x800B02E4u,
    0x800B0370u,  // 0x52-0x54 game-state blocks
    0x800B058Cu,
    0x800B0DC8u,  // 0x55 player set-up, 0x56 part states
    0x800B12E0u,
    0x800B1384u,
    0x800B1384u,  // 0x57-0x59 score events, points
    0x800B14B8u,  // 0x5A points shown at an object
    0x800B164Cu,
    0x800B164Cu,
    0x800B18C4u,
    0x800B18C4u,  // 0x5B-0x5E player copies by set
    0x800B19F8u,
    0x800B1A54u,  // 0x5F flash, 0x60 record callback
    0x800B1B1Cu,
    0x800B1B1Cu,
    0x800B1B1Cu,  // 0x61-0x63 timed values by set mask
    0x800B1C3Cu,
    0x800B1C3Cu,
    0x800B1C3Cu,  // 0x64-0x66 direct values by set mask
    0x800B1D04u,  // 0x67 object halfword
    0x800B1DDCu,
    0x800B1E98u,
    0x800B1F60u,
    0x800B2034u,  // 0x68-0x6B screen fades
    0x800B2100u,
    0x800B2100u,
    0x800B2100u,  // 0x6C-0x6E colour tables by mask
    0x800B2448u,  // 0x6F play counters
    0x800B2544u,
    0x800B25ACu,
    0x800B2620u,  // 0x70-0x74 game values
    0x800B26ACu,
    0x800B272Cu,
};
static_assert(sizeof kPlay / sizeof kPlay[0] == kPlayCount);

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
  for (u32 k = 0; k < 11; ++k) img.w32(kSendHandlers + 4 * k, kSendStates[k]);
  img.w32(kSetupDecoders, 3);
  for (u32 c = 1; c < 3; ++c) img.w32(kSetupDecoders + 4 * c, kSetupMessages[c - 1]);
  img.w32(kPlayDecoders, kPlayCount);
  for (u32 c = 1; c < kPlayCount; ++c) img.w32(kPlayDecoders + 4 * c, kPlay[c]);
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
