// Bring-up of the sound sub-CPU at power-on: stop it, clear the RAM shared
// with it, restart it, post a request and poll for its answer while the
// message line's marker walks along a bar, post a second request, write
// its start parameters and judge two result words. Also the run-register
// stop and start, and a check screen around one bring-up.
#include "guest/sound_start/sound_start.h"

using namespace memory_tests;
using namespace sound_start;

// Run register := 1: the sub-CPU restarts from reset.
GUEST_ROUTINE(80117470, 80117480) {
  g::pc(0x80117470u);
  g::r(g::V0, 1);
  g::charge(2);  // the 1 and the register's address
  g::pc(0x80117478u);
  gx::io_wr16(kRunRegister, 1);
  g::charge(1);
  g::ret();
}

// Run register := 0: the sub-CPU stops.
GUEST_ROUTINE(80117484, 80117490) {
  g::charge(2);        // the two words before the return
  g::pc(0x80117490u);  // the store in the return's delay slot
  gx::io_wr16(kRunRegister, 0);
  g::ret();
}

// The bring-up. Result: -1 answered and both results pass, 2 answered but
// a result failed, 0 no answer within the poll limit. 199 words: the split
// between the steps is an estimate (only the range and the delays' and the
// clear's passes are given): the way to the first wait 60 (the frame 10, the
// stop 3, each delay's counter 1 and pass 4, the clear's set-up 6 and pass
// 5, the start 5, the request 16), a first wait's pass of 26 (the delay 5,
// the answer's test 3, the message query 4, the marker's place 12, the
// count and the limit 2), the no-answer return 19 and its pair, the second
// request 9, a second wait's pass of 10, the start parameters 44 (their
// set-up 6, 2 a word), the verdict 13 (the limit's test 5, each result's 4),
// the closing 14. The steps out of the waits' passes hold their share of the
// range's words no step names; the step addresses lie where these put them.
GUEST_ROUTINE(80116F60, 80117278) {
  constexpr int kFirstPass = 5 + 3 + 4 + 12 + 2, kSecondPass = 10;
  constexpr int kNoAnswer = 19, kSecondRequest = 9, kParameters = 6 + 2 * 19, kVerdict = 5 + 4 + 4, kClosing = 14;
  constexpr int kAfterWait = kSecondRequest + kSecondPass + kParameters + kVerdict + kClosing + 2;
  constexpr int kWay = 10 + 3 + 3 * (1 + 4) + 6 + 5 + 5 + 16;
  static_assert(kWay + kFirstPass + kNoAnswer + 2 + kAfterWait == gx::words(0x80116F60u, 0x80117278u));
  gx::frame fr(56, 52);
  g::charge(10);
  g::pc(0x80116F88u);
  gx::io_wr16(kRunRegister, 0);
  g::charge(3);
  g::charge(1);
  delay_loop(100, 4);

  g::charge(6);
  for (u32 k = 0; k < kSharedHalfwords; ++k) {
    g::pc(0x80116FC0u);
    gx::io_wr16(shared(2 * k), 0);
    gx::counted_pass(k, kSharedHalfwords, 5);
  }
  g::charge(1);
  delay_loop(100, 4);
  g::pc(0x80116FE8u);
  gx::io_wr16(kRunRegister, 1);
  g::charge(5);
  g::charge(1);
  delay_loop(100, 4);
  g::pc(0x80117010u);
  gx::io_wr16(shared(SH_REQUEST), kRequest);
  g::charge(16);

  // First wait: a poll every 4,096 delay passes, at most 0x18000 polls.
  u32 n = 0;
  for (;;) {
    g::charge(1);
    delay_loop(0x1000, 4);
    g::pc(0x80117064u);
    const u32 answer = gx::io_rd16(shared(SH_REQUEST));
    g::charge(3);
    if (answer == kAnswer) {
      gx::skips(kFirstPass - 8);  // the rest of the pass
      gx::pass_end(false, 0, kFirstPass);
      break;
    }
    if (!g::call(kMsgQuery, 0x80117070u)) return;  // v0 = 1 while the message line shows
    g::pc(0x80117078u);
    g::charge(2);
    if (g::r(g::V0) == 1) {
      g::charge(8);
      // The marker one column further every 3,072 polls.
      if (!call_with(kMsgPlace, 0x801170A0u, 4 + n / 3072, 27, ATTR_MARK)) return;
      g::charge(2);
    } else {
      gx::skips(12);  // the marker's place
    }
    ++n;
    gx::pass_end(n <= kPollLimit, 2, kFirstPass);
    if (n > kPollLimit) break;
  }

  g::pc(0x801170B8u);
  if (gx::io_rd16(shared(SH_REQUEST)) != kAnswer) {
    g::charge(kNoAnswer);
    gx::skips(kAfterWait);  // the rest of the routine
    g::r(g::V0, u32(VERDICT_NO_ANSWER));
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kNoAnswer + 2);  // the no-answer return and its pair
  g::charge(3);
  g::pc(0x80117118u);
  gx::io_wr16(shared(SH_CLEAR_A), 0);
  g::pc(0x8011711Cu);
  gx::io_wr16(shared(SH_CLEAR_B), 0);
  g::pc(0x80117124u);
  gx::io_wr16(shared(SH_REQUEST_2), kRequest);
  g::charge(kSecondRequest - 3);

  // Second wait: a read every 256 delay passes until the request word is
  // cleared, at most 0x18000 reads; running out goes on unreported.
  u32 m = 0;
  for (;;) {
    g::charge(1);
    delay_loop(0x100, 4);
    g::pc(0x80117144u);
    const u32 ack = gx::io_rd16(shared(SH_REQUEST_2));
    ++m;
    const bool again = !(ack == 0 || m > kPollLimit);
    gx::pass_end(again, 5, kSecondPass);
    if (!again) break;
  }
  g::r(g::A1, m);

  g::charge(6);  // the parameters' set-up
  u32 at = 0x80117170u;
  for (const start_parameter& p : kStartParameters) {
    g::pc(at);
    gx::io_wr16(shared(p.offset), p.value);
    g::charge(2);
    at += 8;
  }

  g::pc(0x80117208u);
  g::charge(5);
  s32 verdict;
  if (n == kPollLimit + 1) {
    verdict = VERDICT_NO_ANSWER;
    gx::skips(4 + 4);  // the two results' tests
  } else {
    g::pc(0x8011721Cu);
    g::charge(4);
    if (gx::io_rd16(shared(SH_RESULT_1)) != kPass) {
      verdict = VERDICT_RESULT_FAILED;
      gx::skips(4);  // the second result's test
    } else {
      g::pc(0x8011722Cu);
      g::charge(4);
      verdict = gx::io_rd16(shared(SH_RESULT_2)) == kPass ? VERDICT_PASS : VERDICT_RESULT_FAILED;
    }
  }
  g::r(g::V0, u32(verdict));
  g::charge(kClosing);
  fr.pop();
  g::ret();
}

// Check screen: three lines of text and attempt number 0, one bring-up,
// the sub-CPU's status word and the verdict; then the page is cleared.
// 125 words: the split between the steps is an estimate (only the range is
// given), and so are the calls' sites it lays out; each step's estimate
// holds its share of the range's words no step names (a verdict's jump past
// the others' lines, 2, none).
GUEST_ROUTINE(8011727C, 8011746C) {
  constexpr int kPassLine = 4 + 2 + 2, kFailLine = 4 + 2 + 2, kNoAnswerLine = 4 + 2 + 2;
  constexpr int kCodeTest = 3, kCodeLines = kCodeTest + 4 + 2 + 14 + 2 + 4 + 2;
  gx::frame fr(48, 40);
  g::charge(6 + 3);
  if (!print(0x801172A0u, 9, 14, 0, kTextFirst)) return;
  g::charge(4);
  if (!print(0x801172B8u, 9, 15, 0, kTextSecond)) return;
  g::charge(4);
  if (!print(0x801172D0u, 9, 19, 0, kTextAttempt)) return;
  g::charge(8);
  if (!call_with5(kPrintDecN, 0x801172F8u, 21, 19, ATTR_PASS, 0, 2)) return;
  if (!g::call(kBringUp, 0x80117300u)) return;
  const s32 verdict = g::rs(g::V0);
  g::charge(7);
  if (!print(0x80117324u, 8, 18, 0, kTextStatus)) return;
  g::pc(0x8011732Cu);
  const u32 status = gx::io_rd16(shared(SH_STATUS));
  g::charge(7);
  if (!call_with(kPrintHex4, 0x80117348u, 28, 18, 0, status)) return;
  g::charge(3);
  if (verdict == VERDICT_PASS) {
    g::charge(4);
    if (!print(0x8011736Cu, 30, 15, ATTR_PASS, kTextPass)) return;
    g::charge(2);
    gx::skips(kFailLine + kNoAnswerLine + kCodeLines);  // the failure's lines
  } else {
    g::charge(4);
    if (!print(0x8011738Cu, 30, 15, ATTR_FAIL, kTextFail)) return;
    g::charge(2);
    gx::skips(kPassLine);  // the pass line
    if (verdict == VERDICT_NO_ANSWER) {
      g::charge(4);
      if (!print(0x801173ACu, 7, 16, ATTR_FAIL, kTextNoAnswer)) return;
      g::charge(2);
      gx::skips(kCodeLines);  // the code's lines
    } else {
      gx::skips(kNoAnswerLine);  // the no-answer line
      g::charge(kCodeTest);
    }
    if (verdict == VERDICT_RESULT_FAILED) {
      g::charge(4);
      if (!print(0x801173D8u, 3, 16, 0, kTextCode)) return;
      g::pc(0x801173E0u);
      const u32 code = (u32(gx::io_rd16(shared(SH_RESULT_1))) << 16) | gx::io_rd16(shared(SH_RESULT_2));
      g::charge(14);
      if (!call_with5(kPrintHexN, 0x80117418u, 28, 16, ATTR_FAIL, code, 8)) return;
      g::charge(4);
      if (!print(0x80117430u, 11, 29, 0, kTextLast)) return;
    } else if (verdict != VERDICT_NO_ANSWER) {
      gx::skips(kCodeLines - kCodeTest);  // the code's lines after their test
    }
  }
  if (!g::call(kClearText, 0x80117438u)) return;
  g::charge(10);
  fr.pop();
  g::ret();
}
