// The sound check screen, first of the power-on check screens: one memory
// test with the sound CPU held in reset, an animated opening page that waits
// for a button or runs out, then the sound CPU's start and handshake with its
// result; every result but success waits for a button.
#include "guest/system_startup/system_startup.h"

using namespace system_startup;

namespace {

constexpr u32 kOpeningTitle = 0x801DE09Cu;
constexpr u32 kOpeningLeft = 0x801DE03Cu;
constexpr u32 kOpeningRight = 0x801DE040u;
constexpr u32 kOpeningFooter = 0x802BDD80u;
constexpr u32 kCheckTitle = 0x801DE0B8u;
constexpr u32 kReportLabel = 0x801DE0D4u;
constexpr u32 kNoAnswer = 0x801DE0F0u;
constexpr u32 kBadReport = 0x801DE128u;
constexpr u32 kFail = 0x801DE080u;
constexpr u32 kPass = 0x801DE084u;
constexpr u32 kPrompt = 0x801DE088u;

constexpr u32 kOpeningPolls = 0x2AAA9u;  // the page gives up after one poll more

enum : s32 { kAnswered = -1, kNoAnswerInTime = 0, kReportBad = 2 };

// A string print whose last move sits in the call's delay slot.
[[nodiscard]] bool print_slot(u32 site, s32 col, s32 row, u32 attr, u32 text) {
  return gx::call_args(kPrintString, site, 3, u32(col), u32(row), attr, text);
}

}  // namespace

// The split of the 179 words is an estimate: the frame 3, the three calls,
// the banner's clear 2 and the page's clear, the opening page's prints 5
// each (their last move in the delay slot), the polls' clear 1, a poll's
// pass 26 (the read's call 2, the word's load and test 2, the count's step
// and the clock 3, the two frames' calls 7 each with the second clock 2
// between, the limit's test and the branch back 3), the check page 30 (the
// clear, the title 5, the show, the place 6, the select 6, the line 6, the
// start's call, the result's move 1), the report 13 (the label 5, the load
// 2, the digits 6), the result's test 2, the pass side 10 (its print, the
// hide's call, the jump past the fail side 2), the fail side 54 (its print
// 6, the tests of 0 and 2 2 each, no answer's print and the jump past the
// bad report 8, the bad report 24: its print 6, the words' loads 5, their
// print 7, the prompt 6; the select 6, the wait's pass 6), the clear's
// call, the banner and the reloads 6, the return 2. Each call stands where
// these words, both sides of every test laid in order, put it from the
// entry.
GUEST_ROUTINE(8011069C, 80110964) {
  constexpr int kPollPass = 26, kPassSide = 6 + 2 + 2, kNoAnswerSide = 6 + 2, kBadSide = 6 + 5 + 7 + 6;
  constexpr int kFailSide = 6 + 2 + kNoAnswerSide + 2 + kBadSide + 6 + 6;
  gx::frame fr(40, 32);
  g::wr32(fr.sp() + 28, g::r(g::S0));
  g::wr32(fr.sp() + 24, g::r(g::S1));
  g::charge(3);
  const auto restore = [&] {
    g::r(g::S0, g::rd32(fr.sp() + 28));
    g::r(g::S1, g::rd32(fr.sp() + 24));
  };

  if (!g::call(kSoundHold, 0x801106A8u)) return;  // sound CPU held in reset
  if (!g::call(kItem8Test, 0x801106B0u)) return;  // memory-test item 8 and its companion
  if (!g::call(kSoundRun, 0x801106B8u)) return;   // sound CPU started

  g::wr32(kBannerFlag, 0);
  g::charge(2);
  if (!g::call(kClearText, 0x801106C8u)) return;

  // Opening page.
  if (!print_slot(0x801106DCu, 7, 10, 0, kOpeningTitle)) return;
  if (!print_slot(0x801106F0u, 16, 19, 0, kOpeningLeft)) return;
  if (!print_slot(0x80110704u, 17, 19, 0x2000u, kOpeningRight)) return;
  if (!print_slot(0x80110718u, 25, 25, 0, kOpeningFooter)) return;

  g::r(g::S0, 0);  // polls
  g::charge(1);
  for (;;) {
    if (!g::call(kReadInputs, 0x80110724u)) return;
    const u32 pressed = g::rd32(kP1Pressed);
    g::charge(2);
    if (pressed != 0) {
      gx::skips(kPollPass - 4);  // the rest of the pass
      gx::pass_end(false, 0, kPollPass);
      break;
    }
    g::r(g::S0, g::r(g::S0) + 1);
    g::charge(3);
    if (!call5(kAnimFrame, 0x80110754u, 7, 10, 0x8000u, 1, u32(g::rds32(kTickCount) >> 2))) return;
    g::charge(2);
    if (!call5(kAnimFrame, 0x80110778u, 32, 10, 0x8400u, 2, u32(g::rds32(kTickCount) >> 2))) return;
    const bool again = g::r(g::S0) <= kOpeningPolls;
    gx::pass_end(again, 3, kPollPass);
    if (!again) break;
  }

  // Check page.
  if (!g::call(kClearText, 0x8011078Cu)) return;
  if (!print_slot(0x801107A0u, 6, 10, 0, kCheckTitle)) return;
  if (!g::call(kMsgShow, 0x801107A8u)) return;
  if (!call4(kMsgPlace, 0x801107C0u, 4, 27, 0x8000u, 0)) return;
  if (!call4(kMsgSelect, 0x801107D8u, 0, 0, 0, 0)) return;
  if (!call4(kPieceLine, 0x801107F0u, 4, 27, 32, 0)) return;  // the progress line
  if (!g::call(kBringUp, 0x801107F8u)) return;                // start and handshake
  g::r(g::S1, g::r(g::V0));
  const s32 result = g::rs(g::S1);
  g::charge(1);

  if (!print_slot(0x80110810u, 8, 12, 0, kReportLabel)) return;
  const u16 report = g::rd16(kSoundReportA);
  g::charge(2);
  if (!print_hex4(0x80110830u, 28, 12, 0, report)) return;

  g::charge(2);
  if (result == kAnswered) {
    gx::skips(kFailSide);  // the fail side
    if (!print(0x80110850u, 30, 14, 0x4000u, kPass)) return;
    if (!g::call(kMsgHide, 0x80110858u)) return;
    g::charge(2);  // the jump past the fail side
  } else {
    gx::skips(kPassSide);  // the pass side
    if (!print(0x80110878u, 30, 14, 0x2000u, kFail)) return;
    g::charge(2);
    if (result == kNoAnswerInTime) {
      gx::skips(2 + kBadSide);  // the bad report's test and side
      if (!print(0x80110898u, 7, 14, 0x2000u, kNoAnswer)) return;
      g::charge(2);  // the jump past the bad report
    } else {
      gx::skips(kNoAnswerSide);  // no answer's print and jump
      g::charge(2);
      if (result == kReportBad) {
        if (!print(0x801108C0u, 3, 14, 0, kBadReport)) return;
        const u32 high = g::rd16(kSoundReportB);
        const u32 low = g::rd16(kSoundReportC);
        g::charge(5);
        if (!call5(kPrintHexN, 0x801108F0u, 28, 14, 0x2000u, (high << 16) + low, 8)) return;
        if (!print(0x80110908u, 11, 29, 0, kPrompt)) return;
      } else {
        gx::skips(kBadSide);  // the bad report
      }
    }
    if (!call4(kMsgSelect, 0x80110920u, 1, 0, 0, 0)) return;
    // A pass of the wait: the read's call 2, the word's load 2, the branch
    // back and its delay slot 2 (run by the leaving pass too).
    for (;;) {
      if (!g::call(kReadInputs, 0x80110928u)) return;
      const u32 pressed = g::rd32(kP1Pressed);
      g::charge(2);
      gx::pass_end(pressed == 0, 2, 6);
      if (pressed != 0) break;
    }
  }

  if (!g::call(kClearText, 0x80110940u)) return;
  g::wr32(kBannerFlag, 1);
  restore();
  g::charge(6);
  fr.pop();
  g::ret();
}
