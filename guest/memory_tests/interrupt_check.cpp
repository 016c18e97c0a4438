// The power-on check of five interrupt sources: each is cleared until its
// line in Cause drops, then raised and waited for, with pass and fail
// marks beside its name and a walking marker on row 27 while a line does
// not drop. Sources are cleared and raised through switches over tables of
// case addresses in the program's data.
#include "guest/memory_tests/memory_tests.h"

using namespace memory_tests;

namespace {

// The clear actions, in the order of the clear switch's cases.
enum : int { CLR_SOFT0, CLR_SOFT1, CLR_VBLANK, CLR_RASTER_SOUND, CLR_K3P7, CLR_LINK, CLR_TIMER, CLR_ACTIONS };
constexpr u32 kTimerCompare = 0x0010D880u;
constexpr u32 kTimerCount = 0x0010C8E0u;

// Writes of clear action k; `at` is the address of its first instruction.
void clear_action(int k, u32 at) {
  g::pc(at);
  switch (k) {
    case CLR_SOFT0:
      g::mtc0(C0_CAUSE, g::mfc0(C0_CAUSE) & 0xFFFFFEFFu);
      break;
    case CLR_SOFT1:
      g::mtc0(C0_CAUSE, g::mfc0(C0_CAUSE) & 0xFFFFFDFFu);
      break;
    case CLR_VBLANK:
      gx::io_wr16(0xAD00000Au, 0);
      break;
    case CLR_RASTER_SOUND:
      gx::io_wr16(0xA6820008u, 0x01FFu);
      g::pc(at + 12);
      gx::io_wr32(kK3p7Unclaimed, 0);
      g::pc(at + 20);
      gx::io_wr32(kK3p7Unclaimed, 1);
      g::pc(at + 28);
      gx::io_wr16(0xA4C3FF04u, 0);
      break;
    case CLR_K3P7:
      gx::io_wr16(0xA200000Eu, 1);
      g::pc(at + 8);
      gx::io_wr16(0xA200000Eu, 0);
      break;
    case CLR_LINK:
      gx::io_wr16(0xA6400002u, 15);
      g::pc(at + 12);
      gx::io_wr16(0xAD000008u, 0);
      break;
    default:
      g::pc(at + 8);
      g::mtc0(C0_COMPARE, kTimerCompare);
      break;
  }
}

// The Cause mask of source n (the line table's lookup is not guarded).
u32 cause_mask(u32 n) { return g::rd32(kLineMasks + 4 * (g::rd32(kSourceLines + 4 * n) & 7u)); }

// The verify step's own copies of the clear actions and its Cause test.
constexpr u32 kVerifyActions[CLR_ACTIONS] = {0x801194D0u, 0x801194E8u, 0x80119500u, 0x80119510u,
                                             0x80119540u, 0x80119558u, 0x80119574u};
constexpr s32 kVerifyActionCost[CLR_ACTIONS] = {6, 6, 4, 12, 6, 7, 4};
constexpr u32 kVerifyTest = 0x80119584u;

// The wait step's cases.
constexpr u32 kWaitReturn = 0x80119804u;
constexpr u32 kWaitStatusA = 0x801197BCu;  // DIP/status bit 0x0800
constexpr u32 kWaitStatusB = 0x801197DCu;  // bit 0x0400: the raster interrupt pending

}  // namespace

// ---- the screen ----------------------------------------------------------------------------------------

// The split of the 106 words is an estimate (only the range is given): the
// frame with its five kept registers 7 and the title's arguments 5, the
// loop's set-up 4; a source's pass 47: its loads 6 with the name's call,
// the clear's and the verify's calls, the verify's test 2, the failed mark
// 5 with its call and the jump to the count 2, the raise's and the wait's
// calls, the second clear 2 and the result 3 with their calls, the
// result's test 2 with its mark 1, the count and the branch back 4; the
// outcome's test 2, the prompt 4 with its call and the press's, the text's
// clear, the close 12. The estimates name every word of the range.
constexpr gx::step kScreenSteps[] = {
    {.name = "frame", .fixed = 7},  // sp, ra, s0-s4
    {.name = "title", .words = 5},
    {.name = "title_call", .fixed = 2},
    {.name = "loop_setup", .words = 4},
    {.name = "reads", .words = 6},
    {.name = "name_call", .fixed = 2},
    {.name = "clear_move", .words = 1},
    {.name = "clear_call", .fixed = 2},
    {.name = "verify_move", .words = 1},
    {.name = "verify_call", .fixed = 2},
    {.name = "verify_test", .words = 2},
    {.name = "fail_mark", .words = 5},
    {.name = "fail_call", .fixed = 2},
    {.name = "fail_jump", .words = 2},
    {.name = "raise_move", .words = 1},
    {.name = "raise_call", .fixed = 2},
    {.name = "wait_move", .words = 1},
    {.name = "wait_call", .fixed = 2},
    {.name = "second_clear", .words = 2},
    {.name = "second_clear_call", .fixed = 2},
    {.name = "result", .words = 3},
    {.name = "result_call", .fixed = 2},
    {.name = "result_test", .words = 2},
    {.name = "result_mark", .words = 1},
    {.name = "pass_back", .words = 4},
    {.name = "outcome_test", .words = 2},
    {.name = "prompt", .words = 4},
    {.name = "prompt_call", .fixed = 2},
    {.name = "press_call", .fixed = 2},
    {.name = "clear_text_call", .fixed = 2},
    {.name = "close", .words = 12},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kScreen = gx::lay_out({.first = 0x801191E0u, .last = 0x80119348u}, kScreenSteps);

GUEST_ROUTINE(801191E0, 80119348) {
  constexpr gx::laid<kScreen> lay;
  constexpr int kPass = lay.steps("reads", "pass_back");
  gx::frame fr(40, 36);
  lay.run("frame");
  lay.run("title");
  if (!print(lay.at("title_call"), 5, 5, 0, kCheckTitle)) return;
  bool failed = false;
  lay.run("loop_setup");
  for (u32 i = 0; i < 5; ++i) {
    g::pc(lay.at("reads"));
    const u32 n = g::rd32(kCheckSources + 4 * i);
    const s32 col = g::rds32(kCheckPlaces + 8 * i);
    const s32 row = g::rds32(kCheckPlaces + 8 * i + 4);
    lay.run("reads");
    if (!print(lay.at("name_call"), col, row, 0, g::rd32(kCheckNames + 4 * i))) return;
    lay.run("clear_move");
    if (!call_with(kClearSource, lay.at("clear_call"), n)) return;
    lay.run("verify_move");
    if (!call_with(kVerifySource, lay.at("verify_call"), n)) return;
    g::pc(lay.at("verify_test"));
    lay.run("verify_test");
    if (g::r(g::V0) == 0) {
      failed = true;
      lay.run("fail_mark");
      if (!print(lay.at("fail_call"), col + 20, row, ATTR_FAIL, kNotDroppedMark)) return;
      lay.run("fail_jump");  // the jump to the count
      lay.skip("raise_move", "result_mark");
      gx::pass_end(i < 4, lay.with("pass_back"), kPass);
      continue;
    }
    lay.skip("fail_mark", "fail_jump");
    lay.run("raise_move");
    if (!call_with(kRaiseSource, lay.at("raise_call"), n)) return;
    lay.run("wait_move");
    if (!call_with(kWaitSource, lay.at("wait_call"), n)) return;
    const u32 count = g::r(g::V0);
    lay.run("second_clear");
    if (!call_with(kClearSource, lay.at("second_clear_call"), n)) return;
    lay.run("result");
    if (!call_with(kResultMark, lay.at("result_call"), count, u32(col + 20), u32(row))) return;
    g::pc(lay.at("result_test"));
    lay.run("result_test");
    if (g::r(g::V0) == 0) {
      failed = true;
      lay.run("result_mark");
    } else {
      lay.skip("result_mark");  // the failed mark
    }
    gx::pass_end(i < 4, lay.with("pass_back"), kPass);
  }
  g::pc(lay.at("outcome_test"));
  lay.run("outcome_test");
  if (failed) {
    lay.run("prompt");
    if (!print(lay.at("prompt_call"), 11, 29, 0, kCheckPrompt)) return;
    if (!g::call(kWaitPress, lay.at("press_call"))) return;  // a newly pressed player-1 input
  } else {
    lay.skip("prompt", "press_call");  // the prompt and the press
  }
  if (!g::call(kClearText, lay.at("clear_text_call"))) return;
  lay.run("close");
  fr.pop();
  g::ret();
}

// ---- the clear switch and its cases ---------------------------------------------------------------------

GUEST_ROUTINE(8011934C, 80119368) {
  const u32 n = g::r(g::A0);
  g::pc(0x8011934Cu);
  g::charge(3);
  if (n >= kSourceCount) {
    gx::skips(3);  // the case table's load (the shared return's two words stand for the jump's)
    g::ret();      // the shared return
    return;
  }
  g::pc(0x80119358u);
  const u32 target = g::rd32(kClearCases + 4 * n);
  g::charge(3);
  g::pc(0x80119364u);
  g::jr(target);  // a case below, or the shared return; anything else is the core's to report
}

GUEST_ROUTINE(8011936C, 80119380) {
  clear_action(CLR_SOFT0, 0x8011936Cu);
  g::charge(6);
  g::ret();
}
GUEST_ROUTINE(80119384, 80119398) {
  clear_action(CLR_SOFT1, 0x80119384u);
  g::charge(6);
  g::ret();
}
GUEST_ROUTINE(8011939C, 801193A8) {
  clear_action(CLR_VBLANK, 0x8011939Cu);
  g::charge(4);
  g::ret();
}
GUEST_ROUTINE(801193AC, 801193DC) {
  clear_action(CLR_RASTER_SOUND, 0x801193ACu);
  g::charge(13);
  g::ret();
}
GUEST_ROUTINE(801193E0, 801193F8) {
  clear_action(CLR_K3P7, 0x801193E0u);
  g::charge(7);
  g::ret();
}
GUEST_ROUTINE(801193FC, 80119414) {
  clear_action(CLR_LINK, 0x801193FCu);
  g::charge(7);
  g::ret();
}
// The timer case runs on into the switch's shared return (0x80119424).
GUEST_ROUTINE(80119418, 80119428, 0x80119424u) {
  // The case: Compare's value and its write, on into the return.
  if (pc != 0x80119424u) {
    clear_action(CLR_TIMER, 0x80119418u);
    gx::exit_stretch(0x80119418u, 0x80119428u);
  } else {
    gx::exit_stretch(0x80119424u, 0x80119428u);
  }
  g::ret();
}

// ---- clear and verify ---------------------------------------------------------------------------------

// Clears source a0 again and again until its Cause line reads 1: v0 = 1;
// after 524,288 iterations v0 = 0 with message 1 left showing.
// The split between the steps is an estimate. Before the loop, up to the
// dispatch 6 words before the clear actions at 0x801194D0 (laid out below):
// the frame 4, the message place's arguments 3, the message number's 1, the
// line's 4, the mask 8 and the calls' pairs; the 7 words those leave of the
// stretch are shared out over them by their words. A pass's 72: the
// dispatch 6 (the source's test 3, its word and the jump 3), the seven clear
// actions' 45 (0x801194D0-0x80119580), the Cause test 4 and the marker's
// step 17 (its arguments 5 and call, the count, its test and the branch back
// 10); when the line drops 13 (the text's arguments 2, the two calls, v0 and
// the close 7); on the time-out 16 (the argument and the call, v0 and the
// close 7, and 6 words up to the end that the steps do not name). In the
// order of the code: the words before the loop, the dispatch, the clear
// actions and the test at their addresses, the drop, the marker's step, the
// time-out; the call sites lie where these words put them.
constexpr gx::step kVerifyHeadSteps[] = {
    {.name = "frame", .fixed = 4},  // sp, ra, s0 (the source), s1 (the count)
    {.name = "place", .words = 3},       {.name = "place_call", .fixed = 2}, {.name = "select", .words = 1},
    {.name = "select_call", .fixed = 2}, {.name = "show_call", .fixed = 2},  {.name = "line", .words = 4},
    {.name = "line_call", .fixed = 2},   {.name = "mask", .words = 8},
};
constexpr gx::layout kVerifyHead = gx::lay_out({.first = 0x8011942Cu, .last = 0x801194B4u}, kVerifyHeadSteps);

GUEST_ROUTINE(8011942C, 80119650) {
  constexpr int kSource = 3, kDispatch = kSource + 3, kActions = 45, kTest = 4, kMarker = 5 + 2 + 10;
  constexpr int kDropped = 2 + 2 + 2 + 7, kTimedOut = 1 + 2 + 7 + 6;
  constexpr int kPass = kDispatch + kActions + kTest + kMarker;
  constexpr gx::laid<kVerifyHead> head;
  gx::frame fr(32, 28);
  const u32 n = g::r(g::A0);
  head.run("frame");
  head.run("place");
  if (!call_with(kMsgPlace, head.at("place_call"), 3, 27, ATTR_MARK)) return;
  head.run("select");
  if (!call_with(kMsgSelect, head.at("select_call"), 0)) return;
  if (!g::call(kMsgShow, head.at("show_call"))) return;
  head.run("line");
  if (!call_with(kPieceLine, head.at("line_call"), 4, 27, 32, 0)) return;
  g::pc(head.at("mask"));
  const u32 mask = cause_mask(n);
  head.run("mask");
  // The dispatch's 6 words end where the clear actions begin.
  static_assert(head.end("mask") + 4 * kDispatch == kVerifyActions[0]);
  for (s32 r = 0;; ++r) {
    g::pc(head.end("mask"));
    g::charge(kSource);
    if (n < kSourceCount) {
      const u32 target = g::rd32(kVerifyCases + 4 * n);
      g::charge(kDispatch - kSource);
      if (target != kVerifyTest) {
        int k = 0;
        while (k < CLR_ACTIONS && kVerifyActions[k] != target) ++k;
        if (k == CLR_ACTIONS) {
          g::charge(1);
          g::jr(target);  // no case of this switch: the core reports it
          return;
        }
        // The timer's action loads Compare's value (2 words) before the
        // write's place at its third word.
        const int before = k == CLR_TIMER ? 2 : 0;
        g::pc(target);
        g::charge(before);
        clear_action(k, target);
        g::charge(kVerifyActionCost[k] - before);
        gx::skips(kActions - kVerifyActionCost[k]);  // the other clear actions
      } else {
        gx::skips(kActions);  // the clear actions
      }
    } else {
      gx::skips(kDispatch - kSource + kActions);  // the source's word, the jump and the clear actions
    }
    g::pc(kVerifyTest);
    g::charge(kTest);
    const bool dropped = (g::mfc0(C0_CAUSE) & mask) == 0;
    if (dropped) {
      gx::skips(kMarker + kTimedOut);  // the marker's step, the time-out
      gx::pass_end(false, 2, kPass);
      if (!print(0x8011959Cu, 4, 27, 0, kDroppedText)) return;
      if (!g::call(kMsgHide, 0x801195A4u)) return;
      g::r(g::V0, 1);
      g::charge(7);
      fr.pop();
      g::ret();
      return;
    }
    g::charge(5);
    if (!call_with(kMsgPlace, 0x801195DCu, 3 + ((u32(r) >> 14) & 31u), 27, ATTR_MARK)) return;
    const bool again = r + 1 <= kCheckBound;
    gx::pass_end(again, 10, kPass);
    if (!again) break;
  }
  gx::skips(kDropped);  // the drop's text, the message's hide and its close
  g::charge(1);
  if (!call_with(kMsgSelect, 0x80119610u, 1)) return;
  g::r(g::V0, 0);
  g::charge(7 + 6);
  fr.pop();
  g::ret();
}

// ---- the raise switch and its cases ---------------------------------------------------------------------

GUEST_ROUTINE(80119654, 80119670) {
  const u32 n = g::r(g::A0);
  g::pc(0x80119654u);
  g::charge(3);
  if (n >= kSourceCount) {
    gx::skips(3);  // the case table's load (the shared return's two words stand for the jump's)
    g::ret();      // the shared return
    return;
  }
  g::pc(0x80119660u);
  const u32 target = g::rd32(kRaiseCases + 4 * n);
  g::charge(3);
  g::pc(0x8011966Cu);
  g::jr(target);  // a case below, or the shared return
}

GUEST_ROUTINE(80119674, 80119688) {
  g::pc(0x80119674u);
  g::mtc0(C0_CAUSE, g::mfc0(C0_CAUSE) | 0x100u);
  g::charge(6);
  g::ret();
}
GUEST_ROUTINE(8011968C, 801196A0) {
  g::pc(0x8011968Cu);
  g::mtc0(C0_CAUSE, g::mfc0(C0_CAUSE) | 0x200u);
  g::charge(6);
  g::ret();
}
// The raster interrupt at line 200.
GUEST_ROUTINE(801196A4, 801196C0) {
  g::pc(0x801196A8u);
  gx::io_wr16(0xA6820008u, 200);
  g::pc(0x801196B4u);
  gx::io_wr32(kK3p7Unclaimed, 1);
  g::charge(8);
  g::ret();
}
// The sound sub-CPU: request 0x3170 in the handshake word of the shared RAM.
GUEST_ROUTINE(801196C4, 801196D8) {
  g::pc(0x801196CCu);
  gx::io_wr16(0xA4403002u, 0x3170u);
  g::charge(6);
  g::ret();
}
// K3P7: command 0x4F02 and its two parameter words on the programmed port.
GUEST_ROUTINE(801196DC, 801196F8) {
  g::pc(0x801196E4u);
  gx::io_wr16(kK4f6Status, 0x4F02u);
  g::pc(0x801196ECu);
  gx::io_wr16(kK4f6Status, 1);
  g::pc(0x801196F0u);
  gx::io_wr16(kK4f6Status, 1);
  g::charge(8);
  g::ret();
}
// The K3J6 link interrupt: 0xFFFB to link register 1.
GUEST_ROUTINE(801196FC, 80119730) {
  g::pc(0x80119700u);
  gx::io_wr16(0xA640000Eu, 0);
  g::pc(0x80119708u);
  gx::io_wr16(0xA6400006u, 1);
  g::pc(0x8011970Cu);
  gx::io_wr16(0xA640000Au, 1);
  g::pc(0x80119718u);
  gx::io_wr16(0xA6400002u, 0xFFFBu);
  g::pc(0x80119720u);
  gx::io_wr16(0xA6400006u, 0);
  g::charge(14);
  g::ret();
}
// The timer, due 4,000 Count increments later; runs on into the shared
// return (0x8011974C).
GUEST_ROUTINE(80119734, 80119750, 0x8011974Cu) {
  if (pc != 0x8011974Cu) {
    g::pc(0x8011973Cu);
    g::mtc0(C0_COUNT, kTimerCount);
    g::pc(0x80119748u);
    g::mtc0(C0_COMPARE, kTimerCompare);
    gx::exit_stretch(0x80119734u, 0x80119750u);
  } else {
    gx::exit_stretch(0x8011974Cu, 0x80119750u);
  }
  g::ret();
}

// ---- the wait and the result mark -------------------------------------------------------------------------

// Counts iterations until source a0's Cause line reads 1 and its status
// case accepts it; at most 524,288.
// The split between the steps is an estimate: 10 before the loop, 2 after it
// (v0 and the branch to the return, laid out before the status cases, run by
// the ways out past the bound; the others branch to the return); a
// pass's 32: the line's test 4, the
// count 1 with the count's test and branch back 3, the case's dispatch 6 (the
// source's test 3, its word and the jump 3), status case A's 8 (the read, the
// bit and the branch to the return 5, then the count, its test and the branch
// back 3) and case B's 10, of which its pass runs 9 (5, then 4).
GUEST_ROUTINE(80119754, 80119808) {
  constexpr int kTest = 4, kCount = 1 + 3, kSource = 3, kDispatch = kSource + 3, kCaseA = 8, kCaseB = 10;
  constexpr int kLeaves = 5;  // a status case's read, bit and branch to the return
  constexpr int kPass = kTest + kCount + kDispatch + kCaseA + kCaseB;
  const u32 n = g::r(g::A0);
  g::charge(1);
  g::pc(0x80119758u);
  const u32 mask = cause_mask(n);
  g::charge(10 - 1);
  s32 count = 0;
  // The ways out: a count past the bound leaves through the loop's end (v0
  // and the branch to the return, 2 words); the other exits branch to the
  // return itself and pass over them.
  bool by_end = false;
  // The line's test, the count and the dispatch end two words (the way out
  // of the loop) before status case A.
  static_assert(0x8011977Cu + 4 * (kTest + kCount + kDispatch + 2) == kWaitStatusA);
  for (;;) {
    g::pc(0x8011977Cu);
    g::charge(kTest);
    if ((g::mfc0(C0_CAUSE) & mask) == 0) {
      ++count;
      gx::skips(kDispatch + kCaseA + kCaseB);  // the line is still 0
      const bool again = count <= kCheckBound;
      gx::pass_end(again, kCount, kPass);
      by_end = !again;
      if (!again) break;
      continue;
    }
    gx::skips(kCount);  // the count of a line still 0
    g::charge(kSource);
    if (n >= kSourceCount) {
      gx::skips(kDispatch - kSource + kCaseA + kCaseB);  // the case's word and jump, the cases
      gx::pass_end(false, 0, kPass);
      break;
    }
    const u32 target = g::rd32(kWaitCases + 4 * n);
    g::charge(kDispatch - kSource);
    if (target == kWaitReturn) {
      gx::skips(kCaseA + kCaseB);  // the status cases
      gx::pass_end(false, 0, kPass);
      break;
    }
    u32 bit;
    if (target == kWaitStatusA)
      bit = 0x0800u;
    else if (target == kWaitStatusB)
      bit = 0x0400u;
    else {
      g::jr(target);  // no case of this switch: the core reports it
      return;
    }
    const bool a = target == kWaitStatusA;
    const int other = a ? kCaseB : kCaseA, own = a ? kCaseA : kCaseB;
    gx::skips(other);  // the other status case
    g::pc(target + 4);
    const u32 status = gx::io_rd16(kDipSwitches);
    g::charge(kLeaves);
    if ((status & bit) == 0) {
      gx::skips(own - kLeaves);  // the case's count and branch back
      gx::pass_end(false, 0, kPass);
      break;
    }
    ++count;
    gx::skips(a ? 0 : 1);  // the word of case B its pass does not run
    const bool again = count <= kCheckBound;
    gx::pass_end(again, a ? 3 : 4, kPass);
    by_end = !again;
    if (!again) break;
  }
  g::r(g::V0, u32(count));
  gx::step_if(by_end, 2);  // v0 and the branch to the return
  g::ret();
}

// The result mark at (a1, a2): pass for a count up to 524,287 (v0 = 1),
// fail for more (v0 = 0).
GUEST_ROUTINE(8011980C, 8011986C) {
  gx::frame fr(24, 16, gx::charged);
  const s32 count = g::rs(g::A0);
  g::charge(5);
  const bool pass = count <= kCheckBound;
  if (!pass) {
    g::charge(3);
    if (!call_with(kPrintString, 0x80119834u, g::r(g::A1), g::r(g::A2), ATTR_FAIL, kCheckFailMark)) return;
    g::r(g::V0, 0);
    g::charge(2);  // the jump over the pass arm
    gx::skips(5);  // the pass arm
  } else {
    gx::skips(7);  // the fail arm
    g::charge(3);
    if (!call_with(kPrintString, 0x80119850u, g::r(g::A1), g::r(g::A2), ATTR_PASS, kCheckPassMark)) return;
    g::r(g::V0, 1);
  }
  g::charge(3);
  fr.pop();
  g::ret();
}
