// Guest data of the system layer's test pages: the page machine (state word,
// handler table, frame counter, menu cursor), the player-1 input words and
// the roles of their bits, the sum-check pages' words and tables, the
// device-test page's step word, step table and screens, the K4F6 register
// block; plus the calls into the system layer's text library and drivers
// that the pages share, and the two ways back to a menu.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace system_test_pages {

// ---- the page machine ----------------------------------------------------------------------------
constexpr u32 kPageState = 0x802D2900u;     // s32: state 1-9, index into kPageTable
constexpr u32 kPageTable = 0x802BD208u;     // 10 handler words (program data)
using prog::kTestTick;                      // frames since the entry
constexpr u32 kMenuCursor = 0x802D2904u;    // s32: highlighted test-menu item, 0-3
constexpr u32 kTitleRecords = 0x802BD230u;  // 3 text records
constexpr u32 kMenuRecords = 0x802BD260u;   // 4 text records, one per item
constexpr s32 kMenuItems = 4;

// Sound exchange of every loop frame.
constexpr u32 kSoundStatus = 0xA4403380u;     // shared RAM halfword; bit 0x40 read
constexpr u32 kSoundFrameWord = 0xA4403020u;  // shared RAM halfword; 0x4D0F every frame
using prog::kControlRegister;
constexpr u32 kSoundFrameCode = 0x4D0Fu;

// Busy loop of the loop's entry and exit: 65,536 passes of 5 instructions.
constexpr s32 kBusyPasses = 0x10000;
constexpr int kBusyPassCost = 5;
// The line register value at which the frame's line wait ends (line 260).
constexpr u32 kLineWaitEnd = 520;

// ---- player-1 input words and the roles of their bits ------------------------------------------
using prog::kP1Held;     // held word
using prog::kP1Pressed;  // newly-pressed word
enum : u32 {
  KEY_SELECT = 0x0008,    // newly pressed
  KEY_NEXT = 0x0040,      // newly pressed
  KEY_PREVIOUS = 0x0080,  // newly pressed
  KEY_MODIFIER = 0x0200,  // held
};
// Select newly pressed with the modifier held.
inline bool leave_pressed() {
  return (g::rd32(kP1Pressed) & KEY_SELECT) != 0 && (g::rd32(kP1Held) & KEY_MODIFIER) != 0;
}
// Select newly pressed with the modifier not held.
inline bool choose_pressed() {
  return (g::rd32(kP1Pressed) & KEY_SELECT) != 0 && (g::rd32(kP1Held) & KEY_MODIFIER) == 0;
}

// Text attributes of the pages.
enum : u32 { ATTR_PASS = 0x4000, ATTR_FAIL = 0x2000, ATTR_HIGHLIGHT = 0x2000, ATTR_MESSAGE = 0x8000 };

// ---- sum-check pages ----------------------------------------------------------------------------
constexpr u32 kK4f6SumCount = 0x802BD1F8u;  // s32 (program data)
constexpr u32 kK4f6SumTable = 0x802BD1FCu;  // address of {low, high} halfword pairs
constexpr u32 kRomSumCount = 0x802BD200u;   // s32 (program data)
constexpr u32 kRomSumTable = 0x802BD204u;   // address of {low-byte, high-byte} pairs
constexpr u32 kK4f6SumRecords = 0x802BD2A0u;
constexpr u32 kRomSumRecords = 0x802BD2C0u;
constexpr u32 kSumPassText = 0x801DE424u;
constexpr u32 kSumFailText = 0x801DE428u;
constexpr u32 kK4f6SumItem = 0x802D2908u;      // s32
constexpr u32 kK4f6SumPosition = 0x802D290Cu;  // s32: next K4F6 address
constexpr u32 kK4f6SumsLow = 0x802D2910u;      // u16[4]
constexpr u32 kK4f6SumsHigh = 0x802D2918u;     // u16[4]
constexpr u32 kRomSumItem = 0x802D2920u;       // s32
constexpr u32 kRomSumPosition = 0x802D2924u;   // s32: halfwords read so far
constexpr u32 kRomSumsLow = 0x802D2928u;       // u16[2]
constexpr u32 kRomSumsHigh = 0x802D292Cu;      // u16[2]
constexpr s32 kSumPassesPerFrame = 4096;
using prog::kDataRomBank0;
constexpr u32 kDataRom1 = 0xAA000000u;

// ---- device-test page ------------------------------------------------------------------------------
using prog::kDeviceStep;
constexpr u32 kSelection = 0x802D2930u;  // s32: device-test menu selection, 0-5
constexpr u32 kStepTable = 0x802BD86Cu;  // routine words indexed by the step word
constexpr u32 kItemTable = 0x802BD874u;  // 8-byte entries {set-up, run}
using prog::kHeaderRecords;
constexpr u32 kTest3Records = 0x802BDA34u;       // 2 text records
constexpr u32 kDeviceMenuRecords = 0x802BDA94u;  // 6 text records
constexpr s32 kDeviceMenuItems = 6;
enum : s32 {
  STEP_MENU = 1,
  STEP_TEST0 = 3,
  STEP_TEST1 = 5,
  STEP_TEST2 = 7,
  STEP_TEST3 = 9,
  STEP_TEST4 = 11,
  STEP_RAM_VIEW = 15
};

// K4F6 status and flag tests.
constexpr u32 kTest0Records = 0x802BD8C4u;  // 15 text records
constexpr u32 kTest1Records = 0x802BD9B4u;  // 2 text records
using prog::kMatchAttrs;
constexpr u32 kMatchTexts = 0x802BDB5Cu;  // 2 string words: match, mismatch
constexpr u32 kK4f6Expected = 0x008Eu;

// Register read-back test.
constexpr u32 kTest2Records = 0x802BD9D4u;      // 10 text records
constexpr u32 kReadbackExpected = 0x802BDB84u;  // 65 words, word i for register 0x40 + i - 1
constexpr u32 kReadbackMarks = 0x802BDB6Cu;     // 2 string words: match, mismatch
constexpr u32 kReadbackAttrs = 0x802BDB74u;     // 2 words: match, mismatch
constexpr u32 kFirstRegister = 0x40;
constexpr s32 kRegisters = 64;
constexpr s32 kReadbackPasses = 10;

// K4F6 RAM view.
constexpr u32 kViewAddress = 0x802D2938u;   // start address of the view
constexpr u32 kViewCursor = 0x802D293Cu;    // s32: digit 0-7 of the address
constexpr u32 kAddressSteps = 0x802BDD40u;  // 8 words
constexpr u32 kCursorMark = 0x801DEA84u;    // string

// Test-colour palette set-up.
constexpr u32 kTest4Records = 0x802BDA54u;  // 2 text records
constexpr u32 kTestColours = 0x801DE784u;   // 256 {red, green, blue} bytes
using prog::kPaletteSave;                   // 256 halfwords each
constexpr u32 kSavedGreen = 0x802D2B40u;
constexpr u32 kSavedBlue = 0x802D2D40u;
using prog::kPlaneTopR;
using prog::kPlaneTopG;
using prog::kPlaneTopB;
using prog::kK5m1LayerReg;

// ---- K4F6 register block ----------------------------------------------------------------------------
using prog::kK4f6Status;
constexpr u32 kK4f6Shift = 0xA2000004u;
using prog::kK4f6Flag;
constexpr u32 kK4f6High = 0xA200000Au;
constexpr u32 kK4f6Low = 0xA200000Cu;

// ---- routines of this topic ---------------------------------------------------------------------------
using prog::kSystemPagesEnter;
using prog::kSystemPagesRun;
using prog::kLeaveTest;
constexpr u32 kCursorStep = 0x801112F0u;  // (cursor word address, count)
constexpr u32 kMenuStart = 0x80111378u;
constexpr u32 kDevicePageSetup = 0x80111EB0u;
constexpr u32 kDevicePageStep = 0x80111EECu;
constexpr u32 kRegisterRead = 0x80112754u;  // a0 = register number
constexpr u32 kRamView = 0x801127CCu;       // (column, row, address, cursor)

// ---- routines of other topics that the pages call ----------------------------------------------------
// Text library.
using prog::kClearText;
using prog::kPrintString;
using prog::kPrintRecords;
using prog::kPrintBlinking;
using prog::kPrintHex4;
using prog::kPrintHex8;
// Message line.
using prog::kMsgShow;
using prog::kMsgHide;
using prog::kMsgSelect;
using prog::kMsgPlace;
using prog::kMsgStep;
using prog::kPieceLine;
// Drivers and set-ups.
using prog::kK5m1Setup;
using prog::kTextStartup;
using prog::kProbePorts;
using prog::kReadInputs;
using prog::kFrameStart;
using prog::kFrameEnd;
using prog::kK8w2Write;
using prog::kK4f6Ack;
using prog::kK3p7Setup;
using prog::kStableLine;
using prog::kWaitBlankEnd;
// Pages of other families.
constexpr u32 kPatternStart = 0x80113090u;
constexpr u32 kPatternStep = 0x801130B0u;
constexpr u32 kMemTestItem9 = 0x80116380u;  // prepares memory-test item 9 step by step
constexpr u32 kMemTestStep = 0x801163A0u;   // one step of the prepared memory test
constexpr u32 kK3p7Status1 = 0x80112D88u;   // test 3's five command-block steps
constexpr u32 kK3p7Status2 = 0x80112E38u;
constexpr u32 kK3p7Status3 = 0x80112EBCu;
constexpr u32 kK3p7Status4 = 0x80112F40u;
constexpr u32 kK3p7Status5 = 0x80112FC4u;

// ---- calls the pages share (false while an unwind passes) -------------------------------------------
// A call with the four argument registers set; charged one instruction per
// argument besides the call.
[[nodiscard]] inline bool call4(u32 target, u32 site, u32 a0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0, int args = 4) {
  return gx::call_args(target, site, args, a0, a1, a2, a3);
}
[[nodiscard]] bool clear_text(u32 site);
[[nodiscard]] bool print_records(u32 site, s32 count, u32 records);
[[nodiscard]] bool print_string(u32 site, s32 col, s32 row, u32 attr, u32 text);
[[nodiscard]] bool print_hex4(u32 site, s32 col, s32 row, u32 attr, u32 value);
// Back to the test menu: clear the text layer (call at `site`), print the
// three title records (call at `site2`), state 1.
[[nodiscard]] bool back_to_test_menu(u32 site, u32 site2);
// The device-test page's return path: clear the text layer (call at
// `site`), print the two header records (call at `site2`), step 1, v0 = 0.
[[nodiscard]] bool back_to_device_menu(u32 site, u32 site2);
// The leave test as a call; the answer in v0 and as the result in `leave`.
[[nodiscard]] bool leave_test(u32 site, bool* leave);

}  // namespace system_test_pages
