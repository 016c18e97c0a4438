// Guest data of the system layer's power-on self tests: the memory-test item
// table and its access records, the results, the screens' tables and
// strings, the checksum page's state and the interrupt check's tables; the
// routines of other topics that the tests call; and the host helpers that
// the families share (calls with arguments, delay loops, the raster gate).
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

namespace memory_tests {

// ---- memory-test items -----------------------------------------------------------------------------
constexpr u32 kItemCount = 17;
using prog::kTestItems;
enum : u32 { ITEM_BASE = 0, ITEM_SIZE = 4, ITEM_WIDTH = 8, ITEM_STEP = 12, ITEM_ACCESS = 16, ITEM_BYTES = 20 };
inline u32 item(u32 i) { return kTestItems + ITEM_BYTES * i; }
// An item's access record: four routine addresses.
enum : u32 { ACCESS_BEGIN = 0, ACCESS_READ = 4, ACCESS_WRITE = 8, ACCESS_END = 12 };

constexpr u32 kResults = 0x802D2F50u;  // 8-byte records
enum : u32 { RESULT_ONES = 0, RESULT_ZEROS = 2, RESULT_ADDRESS = 4, RESULT_BYTES = 8 };
inline u32 result(u32 i) { return kResults + RESULT_BYTES * i; }
// Non-zero when item i failed its short test.
inline u32 result_or(u32 i) {
  return g::rd16(result(i) + RESULT_ONES) | g::rd16(result(i) + RESULT_ZEROS) | g::rd32(result(i) + RESULT_ADDRESS);
}

using prog::kItemNames;
using prog::kItemNameEnds;
inline u32 name_word(u32 i) { return kItemNames + 8 * i; }
inline u32 second_word(u32 i) { return kItemNames + 8 * i + 4; }

// The first failure of item 8's full pattern test.
constexpr u32 kItem8Failed = 0x802BE370u;    // s32
constexpr u32 kItem8Address = 0x802BE374u;   // u32
constexpr u32 kItem8Expected = 0x802BE378u;  // u16
constexpr u32 kItem8Found = 0x802BE37Au;     // u16

// ---- the memory-test screen ---------------------------------------------------------------------------
constexpr u32 kPageErrors = 0x802BE380u;   // word: OR of the results shown on the page
constexpr u32 kRows = 0x801DEDBCu;         // 17 words: row of item i's line
constexpr u32 kBitMarks = 0x801DEE10u;     // 4 string addresses
constexpr u32 kPassMark = 0x801DEE00u;     // address bit passed
constexpr u32 kTestingMark = 0x801DEE20u;  // the item tested next
constexpr u32 kFailMark = 0x801DEE2Cu;     // address bit failed
constexpr u32 kSharedRecords[3] = {0x801DED00u, 0x801DED38u, 0x801DED70u};
constexpr u32 kPage1Records[3] = {0x801DED84u, 0x801DED98u, 0x801DEDACu};

// ---- the second pass -------------------------------------------------------------------------------
constexpr u32 kFirstPassFailed = 0x801DEE30u;
constexpr u32 kItem8Clean = 0x801DEE3Cu;
constexpr u32 kAborted = 0x801DEE48u;
constexpr u32 kFailedText = 0x801DEE4Cu;
constexpr u32 kPassedText = 0x801DEE54u;
constexpr u32 kErrorLabel = 0x802BE384u;

// ---- the checksum page -----------------------------------------------------------------------------
constexpr u32 kAreaStart = 0x802D3030u;       // u32
constexpr u32 kAreaLength = 0x802D3034u;      // u32
constexpr u32 kDigitCursor = 0x802D3038u;     // s32, 0..14
constexpr u32 kWordSum = 0x802D303Cu;         // u16
constexpr u32 kByteSum = 0x802D303Eu;         // u16
constexpr u32 kChecksumLabels = 0x802BE3E0u;  // five text records

// ---- the interrupt check ---------------------------------------------------------------------------
constexpr u32 kCheckSources = 0x802BF800u;  // 5 words: source number of entry i
constexpr u32 kCheckNames = 0x802BF7A4u;    // 5 string addresses
constexpr u32 kCheckPlaces = 0x802BF7C8u;   // 5 records: column, row
constexpr u32 kSourceLines = 0x802BF760u;   // word n: bits 0-2 the Cause line of source n
constexpr u32 kLineMasks = 0x802BF784u;     // word k: Cause mask of line k
constexpr u32 kClearCases = 0x801E2418u;
constexpr u32 kVerifyCases = 0x801E2460u;
constexpr u32 kRaiseCases = 0x801E2488u;
constexpr u32 kWaitCases = 0x801E24B0u;
constexpr u32 kCheckTitle = 0x801E23E8u;
constexpr u32 kNotDroppedMark = 0x801E23F8u;
constexpr u32 kCheckPassMark = 0x801E24D8u;
constexpr u32 kCheckFailMark = 0x801E24D4u;
constexpr u32 kDroppedText = 0x801E243Cu;
constexpr u32 kCheckPrompt = 0x801E2400u;
constexpr u32 kSourceCount = 9;       // sources the switches know
constexpr s32 kCheckBound = 0x7FFFF;  // last iteration of the verify and wait loops

// ---- inputs and the text page --------------------------------------------------------------------
using prog::kP1Pressed;  // word: player-1 bits newly set at the last input read
using prog::kTilemap;
enum : u32 { ATTR_PASS = 0x4000, ATTR_FAIL = 0x2000, ATTR_MARK = 0x8000 };

// ---- chip registers --------------------------------------------------------------------------------
using prog::kK4f6Status;
using prog::kK4f6Address;
using prog::kK4f6Flag;
using prog::kK4f6Data;
constexpr u32 kK4f6Idle = 0x008Eu;  // the status with the flag clear
using prog::kK3p7Unclaimed;
using prog::kK3p7CounterReset;
using prog::kK8w2Data;
using prog::kK8w2Control;
using prog::kK8w2AddressHigh;
using prog::kK8w2AddrLow;
using prog::kDipSwitches;

// ---- routines of this topic -------------------------------------------------------------------------
using prog::kMemoryTestScreen;
constexpr u32 kScreenList = 0x8011474Cu;  // its list display: (-1 | item | 17)
using prog::kSecondPass;
using prog::kItem8Test;
constexpr u32 kEngine = 0x80115580u;      // (item): failures found
constexpr u32 kSecondItem = 0x80115978u;  // (item, name row)
constexpr u32 kNextRow = 0x80115E0Cu;     // (row, item): name row of the next item
constexpr u32 kErrorLine = 0x80115E50u;   // (row, address, expected, found)
constexpr u32 kItem8Full = 0x80115F28u;
constexpr u32 kPageBreak = 0x80116AACu;  // empty
using prog::kHalfwordSum;
constexpr u32 kByteSumRoutine = 0x80116AE8u;
using prog::kInterruptCheck;
constexpr u32 kClearSource = 0x8011934Cu;
constexpr u32 kVerifySource = 0x8011942Cu;
constexpr u32 kRaiseSource = 0x80119654u;
constexpr u32 kWaitSource = 0x80119754u;
constexpr u32 kResultMark = 0x8011980Cu;
constexpr u32 kK8w2FlagSet = 0x8011988Cu;    // address-high |= 0x8000
constexpr u32 kK8w2FlagClear = 0x80119870u;  // address-high &= 0x7FFF

// ---- routines of other topics ---------------------------------------------------------------------
using prog::kK7b3Init;
using prog::kBankMode0;
using prog::kBankMode2;
using prog::kWaitBlankEnd;
using prog::kStableLine;
using prog::kWaitPress;
using prog::kMsgShow;
using prog::kMsgHide;
using prog::kMsgQuery;
using prog::kMsgSelect;
using prog::kMsgPlace;
using prog::kPieceLine;
using prog::kReadInputs;
using prog::kClearText;
using prog::kPrintString;
using prog::kPrintRecords;
using prog::kPrintHex4;
using prog::kPrintHexN;
using prog::kPrintDecN;

// ---- helpers -----------------------------------------------------------------------------------------
// A call with a0-a3 set; the moves of the arguments are charged by the
// caller with its own instructions.
[[nodiscard]] inline bool call_with(u32 routine, u32 site, u32 a0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0) {
  g::r(g::A0, a0);
  g::r(g::A1, a1);
  g::r(g::A2, a2);
  g::r(g::A3, a3);
  return g::call(routine, site);
}
// The same with a fifth argument in the caller's stack word at sp + 16.
[[nodiscard]] inline bool call_with5(u32 routine, u32 site, u32 a0, u32 a1, u32 a2, u32 a3, u32 a4) {
  g::wr32(g::r(g::SP) + 16, a4);
  return call_with(routine, site, a0, a1, a2, a3);
}
// A call through a routine address held in guest data (an access routine).
[[nodiscard]] inline bool call_ptr_with(u32 routine, u32 site, u32 a0, u32 a1 = 0) {
  g::r(g::A0, a0);
  g::r(g::A1, a1);
  g::pc(site);
  return g::call_ptr(routine);
}
[[nodiscard]] inline bool print(u32 site, s32 col, s32 row, u32 attr, u32 text) {
  return call_with(kPrintString, site, u32(col), u32(row), attr, text);
}

using gx::delay_loop;

// Signed division of the program, with the compiler's checks after it
// (break 7 on a zero divisor, break 6 on the one overflowing quotient): the
// division and the zero test before the break 7 at `at` + 8, five words
// from there up to the quotient's move at `at` + 24. `at` is the division's
// address.
inline s32 divide(s32 a, s32 b, u32 at) {
  const s32 q = gx::div_checked(u32(a), u32(b), at, 36 + 1, at + 24);
  g::charge(5);
  return q;
}

// The mask of an item's valid data bits: 0xFFFF for 16 bits, else
// (1 << width) - 1, the shift taken modulo 32.
inline u32 width_mask(s32 width) { return width == 16 ? 0xFFFFu : (1u << (u32(width) & 31u)) - 1u; }

// Raster gate of the memory tests: at line 260 or later (position 520) wait
// for the end of the vertical blank, then for line 10 (position 20). The
// three call sites are the routine's own.
struct gate_sites {
  u32 first, blank, again;
};
// Its words (an estimate): the first line's call and test 3; the wait's
// call and 1; a pass of 6, the line's call, its test 3 and the branch back 1.
[[nodiscard]] inline bool raster_gate(const gate_sites& at) {
  constexpr int kPass = 2 + 3 + 1;
  if (!g::call(kStableLine, at.first)) return false;
  g::charge(3);
  if ((g::r(g::V0) & 0xFFFFu) < 520u) {
    gx::skips(2 + 1 + kPass);  // the wait
    return true;
  }
  if (!g::call(kWaitBlankEnd, at.blank)) return false;
  g::charge(1);
  for (;;) {
    if (!g::call(kStableLine, at.again)) return false;
    g::charge(3);
    const bool done = (g::r(g::V0) & 0xFFFFu) >= 20u;
    if (done) gx::skips(1);  // the branch back
    gx::pass_end(!done, done ? 0 : 1, kPass);
    if (done) return true;
  }
}

}  // namespace memory_tests
