// Guest data of the system layer's start-up: its timer interrupt and status
// line, the check screens it runs at power-on, and the animated message line
// those screens share; plus the routines of the system layer's drivers and
// test screens that they call, and small call helpers.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace system_startup {

using gx::call1;
using gx::call2;
using gx::call3;
using gx::call4;
using gx::call5;

// ---- words of the start-up and the timer ---------------------------------------------------
using prog::kHandlerTable;  // 9 handler addresses, entry 8 = IP7 (timer)
constexpr u32 kHandlerCount = 9;
constexpr u32 kTimerEntry = kHandlerTable + 4 * 8;
constexpr u32 kTickCount = 0x802CF0E4u;   // timer interrupts taken so far
constexpr u32 kLampWord = 0x802C2E4Cu;    // lamp image, inverted every 16th tick
constexpr u32 kBannerFlag = 0x802BD1B0u;  // 1 = the timer prints the banner on row 1
using prog::kP1Pressed;                   // player-1 inputs newly pressed at the last read
using prog::kBusyEscape;                  // ends the sound status copy's busy wait early
constexpr u32 kBanner = 0x801DE020u;      // banner string

constexpr u32 kTimerHandler = 0x8011099Cu;
constexpr u32 kTimerPeriod = 0x0010E820u;    // in Count units (two instructions each)
constexpr u32 kStatusKeep = 0xFFFF40FEu;     // IE and IM0-IM5 off, the rest kept
constexpr u32 kStatusTimerOn = 0x00008001u;  // IM7 and IE

// ---- board registers -----------------------------------------------------------------------
constexpr u32 kLamps = 0xAD000000u;
using prog::kDipSwitches;
constexpr u16 kDipFullSequence = 0x0002u;  // switch 2 off: every check screen
using prog::kVblankAck;
constexpr u32 kK3p7Reg3C = 0xA100003Cu;
constexpr u32 kK3p7Reg44 = 0xA1000044u;
using prog::kK5m1LayerReg;
constexpr u32 kSoundReportA = 0xA4403000u;  // sound CPU's report halfwords in shared RAM
constexpr u32 kSoundReportB = 0xA4403018u;
constexpr u32 kSoundReportC = 0xA440301Au;
using prog::kDataRomBank0;

// ---- message line ----------------------------------------------------------------------------
constexpr u32 kMsgTick = 0x802BD1C0u;    // s32: steps counted
constexpr u32 kMsgShown = 0x802BD1C4u;   // 1 = the step prints
constexpr u32 kMsgDrawn = 0x802BD1C8u;   // 1 = a frame stands at the place
constexpr u32 kMsgNumber = 0x802BD1CCu;  // 0 idle sequence, else the run sequence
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
using prog::kWaitPress;
constexpr u32 kHardwareCheckStep = 0x80110200u;
constexpr u32 kMemoryTestStep = 0x80110220u;
constexpr u32 kSecondPassStep = 0x80110250u;
constexpr u32 kDataRomCheck = 0x80110288u;
constexpr u32 kSoundCheck = 0x8011069Cu;
constexpr u32 kTimerInstall = 0x80110968u;
constexpr u32 kMsgReset = 0x80110A60u;
using prog::kMsgShow;
using prog::kMsgHide;
using prog::kMsgQuery;
using prog::kMsgSelect;
using prog::kMsgPlace;
constexpr u32 kMsgMove = 0x80110BF4u;
using prog::kMsgStep;
constexpr u32 kAnimFrame = 0x80110E5Cu;
using prog::kPieceLine;

// ---- routines of the system layer's drivers and test screens --------------------------------
using prog::kClearText;
using prog::kPrintString;
using prog::kPrintHex4;
using prog::kPrintHexN;
using prog::kReadInputs;
using prog::kProbePorts;
using prog::kTextStartup;
using prog::kK5m1LayersOff;
using prog::kK5m1LayersOn;
using prog::kK5m1Setup;
using prog::kMemoryTestScreen;
using prog::kSecondPass;
using prog::kItem8Test;
using prog::kHalfwordSum;
using prog::kBringUp;
using prog::kSoundRun;
using prog::kSoundHold;
using prog::kInterruptCheck;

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
// tests). Its length in guest instructions is the delay: the set and the
// first decrement, then 100 passes of the test and its decrement (in the
// branch's delay slot), the last one leaving.
inline void busy_delay() {
  g::charge(2);
  gx::delay_loop(100, 2);
}

}  // namespace system_startup
