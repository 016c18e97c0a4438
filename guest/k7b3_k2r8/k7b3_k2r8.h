// Guest data of the drivers of the priority chip K7B3 and of the raster waits
// on the scroll chip K2R8: register addresses, the word addresses of the
// K7B3 memories, the driver's routines, and the steps that several routines
// of the driver carry inline (the stable line read with its window test, the
// word-address selection).
//
// Instruction charges: a routine charges its own instructions less the two
// of its return (jr with its delay slot), which the caller's call charges
// together with the jal; a routine that calls others charges its own less
// two for each jal (the call charges them).
#pragma once
#include "guest/gx.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"

namespace k7b3_k2r8 {

// ---- K2R8 raster registers (16-bit reads) ---------------------------------------------------
using prog::kRasterPort;
using prog::kK2r8Status;
// The raster window of the paced transfers: lines 6..255.
constexpr u32 kWindowFirst = 6;
constexpr u32 kWindowLines = 250;

// ---- K7B3 registers (16 bits each) ----------------------------------------------------------
using prog::kK7b3Bank;
using prog::kBankReadback;
constexpr u32 kFlags = 0xAC000004u;       // bit 0: switch
constexpr u32 kChipStatus = 0xAC000006u;  // bit 3 busy, bit 1 stream port ready
constexpr u32 kSetupA = 0xAC000008u;
constexpr u32 kSetupB = 0xAC00000Au;
constexpr u32 kCounter1 = 0xAC00000Cu;
constexpr u32 kStreamPort = 0xAC00000Eu;
constexpr u32 kAddrLow = 0xAC000010u;
constexpr u32 kAddrHigh = 0xAC000012u;
constexpr u32 kDataPort = 0xAC000014u;
constexpr u32 kCounter2 = 0xAC00002Cu;

constexpr u32 kBankModeMask = 3;
constexpr u32 kPczHalfBit = 4;
constexpr u32 kBusyBit = 8;
constexpr u32 kStreamReadyBit = 2;
constexpr u32 kSetupAInit = 0x0047;
constexpr u32 kSetupBInit = 0xFFF2;
constexpr u32 kPresenceProbe = 0x02AA;
constexpr u32 kPresenceRest = 0x0060;
constexpr u32 kEntryHalfwords = 28;  // a stream entry; halfwords 2-27 are sent

// ---- K7B3 memory (word addresses) -------------------------------------------------------------
constexpr u32 kRegionA = 0;
constexpr u32 kRegionB = 0x100000u;
constexpr u32 kSram = 0x200000u;
constexpr u32 kSramWords = 0x18000u;  // the block of the upload and the pattern fill
constexpr u32 kPczHalf0 = 0x220000u;
constexpr u32 kPczHalf1 = 0x220100u;
constexpr u32 kPczEntries = 256;
constexpr u32 kRunWords = 64;              // a paced transfer waits for the window before each run
constexpr u32 kFillPattern = 0x8022A9A0u;  // 256 halfwords: 64 groups of 4

// ---- routines --------------------------------------------------------------------------------
using prog::kWaitBlankEnd;
using prog::kStableLine;
constexpr u32 kWaitWindow = 0x80025CC4u;
using prog::kK7b3Init;
using prog::kBankMode0;
constexpr u32 kBankMode1 = 0x800256D0u;
using prog::kBankMode2;
constexpr u32 kWordWrite = 0x80025738u;
constexpr u32 kWordRead = 0x80025784u;
using prog::kFlagSet;
constexpr u32 kCounter1By533 = 0x80025D44u;
constexpr u32 kCounter2By533 = 0x80025D84u;
constexpr u32 kCounter1By53 = 0x80025DC4u;
constexpr u32 kCounter2By53 = 0x80025E20u;
using prog::kStreamEntry;
constexpr u32 kPresence = 0x80025EF4u;
using prog::kIsMode0;
using prog::kIsMode1;
using prog::kIsMode2;
constexpr u32 kBankModeRead = 0x800266D0u;
using prog::kFlagClear;
constexpr u32 kBlockWrite = 0x800257C0u;
constexpr u32 kBlockRead = 0x80025830u;
constexpr u32 kPacedWrite = 0x800258A0u;
using prog::kPacedRead;
using prog::kK7b3Upload;
constexpr u32 kTableSearch = 0x80025AA4u;
using prog::kDepthCueLoad;
using prog::kPatternFill;
using prog::kRampLoad;
constexpr u32 kTestRegionA = 0x80025F34u;
constexpr u32 kTestRegionB = 0x800260A0u;
constexpr u32 kTestSram = 0x8002621Cu;
constexpr u32 kTestPcz = 0x80026398u;

// ---- steps carried inline by several routines -------------------------------------------------
// The stable line read: the K2R8 position register read twice, then again
// until two consecutive reads agree; the agreeing value. `at` is the address
// of its first read. 9 instructions when the first two reads agree,
// otherwise 11 and 9 for each further read (a tick point before each).
u16 stable_read(u32 at);
// Whether a position reading lies in the raster window (line 6..255).
inline bool in_window(u16 reading) { return u32(reading >> 1) - kWindowFirst < kWindowLines; }
// The raster-window wait inline: passes of the stable line read and the
// window test (6 instructions, a tick point when the test sends it round
// again) until a reading lies in the window.
void window_wait(u32 at);
// The words of one pass of the wait: the stable read's twenty, the test's six.
constexpr int kWindowWaitWords = 20 + 6;

// Word-address selection: the low half, then the high half. `at` is the
// address of the first store, the second's 8 bytes on.
inline void select_half(u32 at, u32 reg, u32 half) {
  g::pc(at);
  gx::io_wr16(reg, half);
}
inline void select(u32 at, u32 word_address) {
  select_half(at, kAddrLow, word_address & 0xFFFFu);
  select_half(at + 8, kAddrHigh, word_address >> 16);
}
// The same where `low_words` of the path are charged from the first store up
// to the second, where the routine charges its words by its places.
inline void select(u32 at, u32 word_address, int low_words) {
  select_half(at, kAddrLow, word_address & 0xFFFFu);
  g::charge(low_words);
  select_half(at + 8, kAddrHigh, word_address >> 16);
}

}  // namespace k7b3_k2r8
