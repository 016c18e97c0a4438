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
constexpr u32 kItems = 0x802BE150u;  // 20-byte records
enum : u32 { ITEM_BASE = 0, ITEM_SIZE = 4, ITEM_WIDTH = 8, ITEM_STEP = 12, ITEM_ACCESS = 16, ITEM_BYTES = 20 };
inline u32 item(u32 i) { return kItems + ITEM_BYTES * i; }
// An item's access record: four routine addresses.
enum : u32 { ACCESS_BEGIN = 0, ACCESS_READ = 4, ACCESS_WRITE = 8, ACCESS_END = 12 };

constexpr u32 kResults = 0x802D2F50u;  // 8-byte records
enum : u32 { RESULT_ONES = 0, RESULT_ZEROS = 2, RESULT_ADDRESS = 4, RESULT_BYTES = 8 };
inline u32 result(u32 i) { return kResults + RESULT_BYTES * i; }
// Non-zero when item i failed its short test.
inline u32 result_or(u32 i) {
  return g::rd16(result(i) + RESULT_ONES) | g::rd16(result(i) + RESULT_ZEROS) | g::rd32(result(i) + RESULT_ADDRESS);
}

constexpr u32 kNames = 0x802BE2A4u;     // 8-byte records: name, second string
constexpr u32 kNameEnds = 0x802BE32Cu;  // word per item: column before the second string
inline u32 name_word(u32 i) { return kNames + 8 * i; }
inline u32 second_word(u32 i) { return kNames + 8 * i + 4; }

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
constexpr u32 kAreaStart = 0x802D3030u;   // u32
constexpr u32 kAreaLength = 0x802D3034u;  // u32
constexpr u32 kDigitCursor = 0x802D3038u; // s32, 0..14
constexpr u32 kWordSum = 0x802D303Cu;     // u16
constexpr u32 kByteSum = 0x802D303Eu;     // u16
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
constexpr u32 kSourceCount = 9;      // sources the switches know
constexpr s32 kCheckBound = 0x7FFFF; // last iteration of the verify and wait loops

// ---- inputs and the text page --------------------------------------------------------------------
using prog::kP1Pressed;  // word: player-1 bits newly set at the last input read
constexpr u32 kTextPage = text_layer::kPage;    // 128 bytes a row
enum : u32 { ATTR_PASS = 0x4000, ATTR_FAIL = 0x2000, ATTR_MARK = 0x8000 };

// ---- chip registers --------------------------------------------------------------------------------
constexpr u32 kK4f6Status = 0xA2000000u;
constexpr u32 kK4f6Address = 0xA2000002u;
constexpr u32 kK4f6Flag = 0xA2000006u;
constexpr u32 kK4f6Data = 0xA2000008u;
constexpr u32 kK4f6Idle = 0x008Eu;      // the status with the flag clear
constexpr u32 kK3p7Port = 0xA2000000u;  // written: one K3P7 command word
constexpr u32 kK3p7Unclaimed = text_layer::kSplitFlag;
constexpr u32 kK3p7CounterReset = 0xA1000060u;
constexpr u32 kK8w2Data = 0xAC400000u;
constexpr u32 kK8w2Control = 0xAC400002u;
constexpr u32 kK8w2High = 0xAC400004u;
constexpr u32 kK8w2Low = 0xAC400006u;
using prog::kDipSwitches;

// ---- routines of this topic -------------------------------------------------------------------------
constexpr u32 kScreen = 0x801146D0u;      // the memory-test screen
constexpr u32 kScreenList = 0x8011474Cu;  // its list display: (-1 | item | 17)
constexpr u32 kSecondPass = 0x8011537Cu;
constexpr u32 kItem8Test = 0x801153DCu;
constexpr u32 kEngine = 0x80115580u;      // (item): failures found
constexpr u32 kSecondItem = 0x80115978u;  // (item, name row)
constexpr u32 kNextRow = 0x80115E0Cu;     // (row, item): name row of the next item
constexpr u32 kErrorLine = 0x80115E50u;   // (row, address, expected, found)
constexpr u32 kItem8Full = 0x80115F28u;
constexpr u32 kPageBreak = 0x80116AACu;   // empty
constexpr u32 kHalfwordSum = 0x80116AC0u;
constexpr u32 kByteSumRoutine = 0x80116AE8u;
constexpr u32 kInterruptCheck = 0x801191E0u;
constexpr u32 kClearSource = 0x8011934Cu;
constexpr u32 kVerifySource = 0x8011942Cu;
constexpr u32 kRaiseSource = 0x80119654u;
constexpr u32 kWaitSource = 0x80119754u;
constexpr u32 kResultMark = 0x8011980Cu;
constexpr u32 kK8w2FlagSet = 0x8011988Cu;    // address-high |= 0x8000
constexpr u32 kK8w2FlagClear = 0x80119870u;  // address-high &= 0x7FFF

// ---- routines of other topics ---------------------------------------------------------------------
constexpr u32 kK7b3Init = 0x80025610u;       // K7B3 initialisation
constexpr u32 kK7b3BankLow = 0x800256A0u;    // bank register := its bit 2
constexpr u32 kK7b3BankHigh = 0x80025704u;   // bank register := its bit 2 | 2
constexpr u32 kBlankEnd = 0x80025BE8u;       // waits for the end of a vertical blank
constexpr u32 kLineValue = 0x80025C54u;      // K2R8 position: line << 1 | in-vblank
constexpr u32 kWaitKey = 0x801101D0u;        // waits for a newly pressed player-1 input
constexpr u32 kMessageShow = 0x80110AA4u;
constexpr u32 kMessageHide = 0x80110AC0u;
constexpr u32 kMessageShown = 0x80110B24u;   // v0 = 1 while shown
constexpr u32 kMessageSelect = 0x80110B34u;  // a0 = message number
constexpr u32 kMessagePlace = 0x80110B5Cu;   // (column, row, attribute)
constexpr u32 kBarLine = 0x80111030u;        // (column, row, count, direction)
constexpr u32 kReadInputs = 0x80113204u;
constexpr u32 kClearPage = 0x801136B0u;
constexpr u32 kPrint = 0x80113804u;          // (column, row, attribute, string)
constexpr u32 kPrintRecords = 0x80113844u;   // (count, records)
constexpr u32 kPrintHex4 = 0x8011397Cu;      // (column, row, attribute, value)
constexpr u32 kPrintHex = 0x80113A88u;       // (column, row, attribute, value), fifth: digits
constexpr u32 kPrintDec = 0x80113AD4u;       // (column, row, attribute, value), fifth: digits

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
  return call_with(kPrint, site, u32(col), u32(row), attr, text);
}

using gx::delay_loop;

// Signed division of the program, with the compiler's checks after it
// (break 7 on a zero divisor, break 6 on the one overflowing quotient) and
// the six instructions that follow them. `at` is the division's address.
inline s32 divide(s32 a, s32 b, u32 at) {
  const s32 q = gx::div_checked(u32(a), u32(b), at, 36, at + 24);
  g::charge(6);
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
[[nodiscard]] inline bool raster_gate(const gate_sites& at) {
  if (!g::call(kLineValue, at.first)) return false;
  g::charge(3);
  if ((g::r(g::V0) & 0xFFFFu) < 520u) return true;
  if (!g::call(kBlankEnd, at.blank)) return false;
  g::charge(1);
  for (;;) {
    if (!g::call(kLineValue, at.again)) return false;
    g::charge(3);
    if ((g::r(g::V0) & 0xFFFFu) >= 20u) return true;
    g::loop(1);
  }
}

}  // namespace memory_tests
