// Guest data of the controls: the two players' serial input words, the
// switch words, coins and service credits, the pause flag, the real-time
// clock's registers and text, and the auto-repeat rule that the player
// inputs and the switches share.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace controls {

// ---- board control registers ------------------------------------------------------------------
using prog::kDipSwitches;
using prog::kP1Serial;
using prog::kP2Serial;

// ---- player inputs (u16 words, s32 hold counters) --------------------------------------------
constexpr u32 kP1Now = 0x802CEDA0u, kP1New = 0x802CED9Eu, kP1Repeat = 0x802CED92u, kP1Hold = 0x802CE7A8u;
constexpr u32 kP2Now = 0x802CED9Au, kP2New = 0x802CED9Cu, kP2Repeat = 0x802CED96u, kP2Hold = 0x802CE7ACu;

// ---- switches, coins and credits -------------------------------------------------------------
using prog::kSwitchHeld;
using prog::kSwitchNew;
using prog::kSwitchRepeat;
constexpr u32 kSwitchHold = 0x802CE7B0u;
using prog::kPendingCoins;
constexpr u32 kCoinSeen = 0x802CE7B8u;
constexpr u32 kCoinSpendPending = 0x802CE7BCu;
using prog::kServiceCredits;
using prog::kPause;  // s16
using prog::kTopMode;
constexpr s32 kTestMode = 0x40;

// What the sound supervisor copies from the sound CPU's reports each frame.
using prog::kSwitchReport;      // u16
using prog::kTestSwitchReport;  // s16: non-zero forces switch bit 0x0004
using prog::kCoinReport;        // s16: the coin count, -1 while the mailbox is busy
using prog::kSoundInit;         // s16: set by the sound system set-up

// Bookkeeping words (in the bookkeeping block at 0x802F3D20).
constexpr u32 kBookCoins = 0x802F3D24u;
constexpr u32 kBookService = 0x802F3D28u;
constexpr u32 kBookSwitch80 = 0x802F3D3Cu;

constexpr u32 kCoinSound = 0xAF;
constexpr u32 kCoinSoundPosition = 0x8022A3E0u;

// Switch bits.
enum : u32 {
  SW_TEST = 0x0004,
  SW_COUNTED = 0x0080,
  SW_PAUSE = 0x0200,
  SW_SERVICE = 0x4000,
};
constexpr u32 kDipPauseOff = 0x0080;  // DIP bit: set = switch bit 0x0200 does not pause

// Routines of the coin and switch handler's module and their neighbours.
using prog::kCoins;
using prog::kReadCredits;
using prog::kSpendCoins;
using prog::kSpendCredits;
constexpr u32 kBookkeepingFrame = 0x80012AACu;
using prog::kSoundSetup;
using prog::kSoundRequest;
constexpr u32 kCoinMailbox = 0x8009D2B8u;  // a0 = coins; v0 = 0 when taken, else a0
using prog::kPulseStep;

// ---- real-time clock ---------------------------------------------------------------------------
// Sixteen 16-bit registers; a digit in the low 4 bits.
constexpr u32 rtc_reg(u32 n) { return 0xAD000020u + 2u * n; }
enum : u32 { RTC_WEEKDAY = 12, RTC_READ = 13, RTC_CONTROL = 15 };
constexpr u32 kRtcText = 0x802C24A0u;       // 22 characters, then a byte no routine writes
constexpr u32 kWeekdayNames = 0x8022A3F0u;  // 7 entries of 4 bytes, 3 letters each
constexpr u32 kRtcRead = 0x8000ADECu;
constexpr u32 kRtcSet = 0x8000AF84u;

// The clock-setting screen.
constexpr u32 kClockEditText = 0x802CEDC0u;    // 23 bytes
constexpr u32 kClockField = 0x802CEDB0u;       // s32, 0-5
constexpr u32 kMonthDayOffsets = 0x8011A930u;  // 13 words

// ---- the auto-repeat rule ---------------------------------------------------------------------
// From a word held now and its newly pressed bits, the repeat word: everything
// held on the frame of a press, on the 30th frame after it and on every 4th
// frame from the 32nd while nothing new is pressed. The hold counter restarts
// on a press or when nothing is held and counts 1 a frame, unbounded.
// The split between its steps is an estimate: the counter's load and the
// first test (6); nothing held: the counter's reset and the jump (1 + 2); the
// press's test (2); a press: the word and the counter's reset and the jump (2
// + 2); the counter's tests (8) and the word (1); the counter's store (3).
inline u16 auto_repeat(u32 now, u32 fresh, u32 hold_word) {
  s32 n = g::rds32(hold_word);
  u32 repeat = 0;
  g::charge(6);
  if (now == 0) {
    n = 0;
    g::charge(1 + 2);
    gx::skips(2 + 4 + 8 + 1);  // the press's test and word, the counter's tests and word
  } else {
    gx::skips(1 + 2);  // nothing held's reset and jump
    g::charge(2);
    if (fresh != 0) {
      repeat = now;
      n = 0;
      g::charge(2 + 2);
      gx::skips(8 + 1);  // the counter's tests and word
    } else {
      gx::skips(2 + 2);  // the press's word, reset and jump
      g::charge(8);
      if (n == 30 || (n >= 31 && (n & 3) == 0)) {
        repeat = now;
        g::charge(1);
      } else {
        gx::skips(1);  // the repeat word
      }
    }
  }
  g::wr32(hold_word, u32(n) + 1u);
  g::charge(3);
  return u16(repeat);
}

}  // namespace controls
