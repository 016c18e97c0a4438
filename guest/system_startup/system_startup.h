// Guest data of the system layer's start-up: its timer interrupt and status
// line, the check screens it runs at power-on, and the animated message line
// those screens share; plus the routines of the system layer's drivers and
// test screens that they call, and small call helpers.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace system_startup {

using gx::call4;
using gx::call5;

// ---- words of the start-up and the timer ---------------------------------------------------
using prog::kHandlerTable;  // 9 handler addresses, entry 8 = IP7 (timer)
constexpr u32 kHandlerCount = 9;
constexpr u32 kTimerEntry = kHandlerTable + 4 * 8;
constexpr u32 kTickCount = 0x802CF0E4u;   // timer interrupts taken so far
constexpr u32 kLampWord = 0x802C2E4Cu;    // lamp image, inverted every 16th tick
constexpr u32 kBannerFlag = 0x802BD1B0u;  // 1 = the timer prints the banner on row 1
using prog::kP1Pressed;   // player-1 inputs newly pressed at the last read
using prog::kBusyEscape;  // ends the sound status copy's busy wait early
constexpr u32 kBanner = 0x801DE020u;      // banner string

constexpr u32 kTimerHandler = 0x8011099Cu;
constexpr u32 kTimerPeriod = 0x0010E820u;  // in Count units (two instructions each)
constexpr u32 kStatusKeep = 0xFFFF40FEu;   // IE and IM0-IM5 off, the rest kept
constexpr u32 kStatusTimerOn = 0x00008001u;  // IM7 and IE

// ---- board registers -----------------------------------------------------------------------
constexpr u32 kLamps = 0xAD000000u;
using prog::kDipSwitches;
constexpr u16 kDipFullSequence = 0x0002u;  // switch 2 off: every check screen
constexpr u32 kVblankAck = 0xAD00000Au;
constexpr u32 kK3p7Reg3C = 0xA100003Cu;
constexpr u32 kK3p7Reg44 = 0xA1000044u;
constexpr u32 kK5m1Display = 0xA6A0803Eu;  // bit 2 shows the text layer
constexpr u32 kSoundReportA = 0xA4403000u;  // sound CPU's report halfwords in shared RAM
constexpr u32 kSoundReportB = 0xA4403018u;
constexpr u32 kSoundReportC = 0xA440301Au;
constexpr u32 kDataRomBank0 = 0xA8000000u;

// ---- message line ----------------------------------------------------------------------------
constexpr u32 kMsgTick = 0x802BD1C0u;       // s32: steps counted
constexpr u32 kMsgShown = 0x802BD1C4u;      // 1 = the step prints
constexpr u32 kMsgDrawn = 0x802BD1C8u;      // 1 = a frame stands at the place
constexpr u32 kMsgNumber = 0x802BD1CCu;     // 0 idle sequence, else the run sequence
constexpr u32 kMsgColumn = 0x802BD1D0u;
constexpr u32 kMsgRow = 0x802BD1D4u;
constexpr u32 kMsgAttribute = 0x802BD1D8u;
constexpr u32 kMsgLastFrame = 0x802BD1DCu;  // idle frame printed last

constexpr u32 kMsgBlankText = 0x801DE1C0u;
constexpr u32 kMsgIdleFrames = 0x801DE1DCu;  // 16 string addresses
constexpr u32 kMsgRunFrames = 0x801DE24Cu;   // 16 string addresses, also frame table 3
constexpr u32 kFrameTableA = 0x801DE298u;    // 8 string addresses each
constexpr u32 kFrameTableB = 0x801DE2B8u;
constexpr u32 kFrameTableC = 0x801DE2D8u;
constexpr u32 kFrameTableMasks = 0x801DE2F8u;  // 4 index masks
constexpr u32 kLinePieceText = 0x801DE308u;

// ---- routines of this topic -------------------------------------------------------------------
constexpr u32 kStartup = 0x80110010u;
constexpr u32 kInterruptsOff = 0x801100ECu;
constexpr u32 kTimerStart = 0x80110114u;
constexpr u32 kWaitPressLimited = 0x80110178u;
constexpr u32 kWaitPress = 0x801101D0u;
constexpr u32 kHardwareCheckStep = 0x80110200u;
constexpr u32 kMemoryTestStep = 0x80110220u;
constexpr u32 kSecondPassStep = 0x80110250u;
constexpr u32 kDataRomCheck = 0x80110288u;
constexpr u32 kSoundCheck = 0x8011069Cu;
constexpr u32 kTimerInstall = 0x80110968u;
constexpr u32 kMsgReset = 0x80110A60u;
constexpr u32 kMsgShow = 0x80110AA4u;
constexpr u32 kMsgHide = 0x80110AC0u;
constexpr u32 kMsgQuery = 0x80110B24u;
constexpr u32 kMsgSelect = 0x80110B34u;
constexpr u32 kMsgPlace = 0x80110B5Cu;
constexpr u32 kMsgMove = 0x80110BF4u;
constexpr u32 kMsgStep = 0x80110CD4u;
constexpr u32 kAnimFrame = 0x80110E5Cu;
constexpr u32 kPieceLine = 0x80111030u;

// ---- routines of the system layer's drivers and test screens --------------------------------
constexpr u32 kClearText = 0x801136B0u;    // clears the text page
constexpr u32 kPrintString = 0x80113804u;  // (column, row, attribute, string)
constexpr u32 kPrintHex4 = 0x8011397Cu;    // (column, row, attribute, value): 4 hex digits
constexpr u32 kPrintHexN = 0x80113A88u;    // as kPrintHex4, fifth argument the digit count
constexpr u32 kReadInputs = 0x80113204u;   // serial player inputs and newly-pressed words
constexpr u32 kProbeInputs = 0x801131C4u;  // probe of the two player ports
constexpr u32 kTextStartup = 0x80113680u;  // text-layer set-up
constexpr u32 kK5m1Off = 0x80113D8Cu;      // K5M1 display register := 0
constexpr u32 kK5m1On = 0x80113D78u;       // K5M1 display register := 7
constexpr u32 kK5m1Setup = 0x80113D10u;    // K5M1 registers and palette
constexpr u32 kMemoryTestScreen = 0x801146D0u;
constexpr u32 kSecondItemPass = 0x8011537Cu;
constexpr u32 kMemoryItem8 = 0x801153DCu;
constexpr u32 kChunkSum = 0x80116AC0u;     // (address, bytes): 16-bit sum of the halfwords
constexpr u32 kSoundStart = 0x80116F60u;   // sound CPU start and handshake: -1, 0 or 2
constexpr u32 kSoundRun = 0x80117470u;     // sound CPU started
constexpr u32 kSoundHold = 0x80117484u;    // sound CPU held in reset
constexpr u32 kHardwareCheck = 0x801191E0u;

// The system layer's string printer.
[[nodiscard]] inline bool print(u32 site, s32 col, s32 row, u32 attr, u32 text) {
  return call4(kPrintString, site, u32(col), u32(row), attr, text);
}
// Four hexadecimal digits of the value's low halfword.
[[nodiscard]] inline bool print_hex4(u32 site, s32 col, s32 row, u32 attr, u32 value) {
  return call4(kPrintHex4, site, u32(col), u32(row), attr, value);
}

// The system layer's busy delay: a counter set to 99 and decremented once,
// then tested and decremented while it is not negative (99 passes, 100
// tests). Its length in guest instructions is the delay.
inline void busy_delay() {
  g::charge(2);
  for (s32 n = 98; n >= 0; --n) g::loop(2);
  g::charge(2);
}

}  // namespace system_startup
