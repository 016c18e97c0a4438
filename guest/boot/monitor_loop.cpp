// The debug monitor's start and its event loop: handlers post events as bits
// of the monitor_state; the loop takes them over, runs the handler of the
// highest pending event from the ROM's event table and idles while nothing
// is pending. Its first start loads the game program and, with DIP switch
// 0x0004, posts the event whose handler starts it. A stopped program comes
// back to the loop's first instruction by the monitor's jump buffer.
#include "guest/boot/boot_support.h"
#include "guest/gx.h"

using namespace boot;

namespace {

// Inside the section that cpu_services +0x20 opens and +0x28 closes: takes
// the posted events over into the accepted ones. v0 = the accepted events.
[[nodiscard]] bool take_posted(u32 svc, u32 site) {
  if (!call_slot(svc + CS_LOCK, site)) return false;
  const u32 s = g::r(g::V0);
  const u32 accepted = g::rd32(state(MS_ACCEPTED)) | g::rd32(state(MS_POSTED));
  g::wr32(state(MS_ACCEPTED), accepted);
  g::wr32(state(MS_POSTED), 0);
  g::r(g::A0, s);
  g::charge(8);
  if (!call_slot(svc + CS_UNLOCK, site + 0x28)) return false;  // after the lock's pair and 8 words
  g::r(g::V0, accepted);
  return true;
}

}  // namespace

// Monitor start, entered by a jump from the reset.
// Its words before the board initialisation's call (the split is an
// estimate: the description gives no addresses inside the routine): the
// processor state (10), the clear's set-up (2) and its pass (3), the board
// routine's word and argument (6); the event loop's call follows at once.
GUEST_ROUTINE(BFC03740, BFC037CC) {
  g::pc(0xBFC03740u);
  const u32 status = g::mfc0(C0_STATUS);
  g::r(g::GP, MONITOR_GP);
  g::r(g::SP, MONITOR_SP);
  g::mtc0(C0_STATUS, status & 0xFFFF00F8u);
  g::ctc1(0x01000F00u);  // flush to zero; traps V, Z, O, U
  g::charge(10 + 2);
  g::pc(0xBFC03770u);
  for (u32 a = AREA; a < AREA_END; a += 4) {
    g::wr32(a, 0);
    gx::pass_end(a + 4 < AREA_END, 3, 3);  // sw, bne, the step in its delay slot
  }
  g::r(g::A0, STATE);
  g::charge(6);
  if (!call_slot(SETUP_WORD, 0xBFC03794u)) return;
  // The event loop never returns. A stopped program's long jump to its first
  // instruction unwinds to here and the loop is entered afresh.
  g::pc(0xBFC0379Cu);
  if (!call_resumable(EVENT_LOOP)) return;
  for (;;) g::loop(4);  // should it return
}

// Event loop: the highest pending event among 0-10 is handled first, and the
// scan starts again from the top after every handled event.
// 28 words, laid out as an estimate (the description gives only the range):
// the frame and the stores of s0 and ra (3), the start step's call at
// 0xBFC03CFC; the wait's call at 0xBFC03D04 (a0 in its delay slot), the
// mask's move (1); the scan's start n = 10 (1, 0xBFC03D10); a bit's test
// and its branch to the handler with the slot (4, 0xBFC03D14-0xBFC03D20),
// the step to the next bit and the branch back with the slot (3, to
// 0xBFC03D2C); past bit 0 the test of the mask with the slot (2) and the
// branch to the wait with the slot (2, to 0xBFC03D3C); the handler's
// argument (1), its call at 0xBFC03D44, the mask's move and test with the
// slot (3) and the branch to the wait with the slot (2, to 0xBFC03D5C).
GUEST_ROUTINE(BFC03CF0, BFC03D5C) {
  constexpr int kScanPass = 4 + 3;                         // 0xBFC03D14-0xBFC03D2C
  constexpr int kOverScan = 3 + 2 + 2;                     // 0xBFC03D24-0xBFC03D3C, run only when no bit is set
  constexpr int kRescan = 1 + kScanPass + 2;               // 0xBFC03D10-0xBFC03D34
  constexpr int kToWait = 2 + 1 + kRescan + 2;             // 0xBFC03D04-0xBFC03D3C
  constexpr int kHandled = 1 + 4 + kOverScan + 1 + 2 + 3;  // 0xBFC03D10-0xBFC03D54
  constexpr int kHandledToWait = 2 + 1 + kHandled + 2;     // 0xBFC03D04-0xBFC03D5C
  g::pc(0xBFC03CF0u);
  g::frame fr(24);
  g::charge(3);
  if (!g::call(START_STEP, 0xBFC03CFCu)) return;
  for (;;) {
    g::r(g::A0, 0xFFFFFFFFu);
    if (!g::call(WAIT_EVENTS, 0xBFC03D04u)) return;
    u32 mask = g::r(g::V0);
    g::charge(1);
    for (;;) {
      g::charge(1);
      s32 n = 10;
      bool pending = false;
      for (;;) {
        g::charge(4);
        if ((mask & (1u << n)) != 0) {
          pending = true;
          break;
        }
        --n;
        g::charge(3);
        if (n < 0) break;
        gx::loop_pass(0, kScanPass);
      }
      if (pending) {
        gx::skips(kOverScan);  // the branch to the handler: the rest of the scan and its end left out
        g::r(g::A0, mask);
        g::r(g::A1, u32(n));
        g::charge(1);
        if (!g::call(HANDLE_EVENT, 0xBFC03D44u)) return;
        mask = g::r(g::V0);
        g::charge(3);
        if (mask != 0) {
          gx::loop_pass(0, kHandled);  // the scan again from bit 10
          continue;
        }
        g::charge(2);
        gx::loop_pass(0, kHandledToWait);
        break;
      }
      // Past bit 0: scan again while anything is left.
      g::charge(2);
      if (mask != 0) {
        gx::loop_pass(0, kRescan);
        continue;
      }
      g::charge(2);
      gx::loop_pass(0, kToWait);
      break;
    }
  }
}

// Start step, run at every entry of the loop: the first start (code byte 11)
// loads the program through the run-mode routine and posts event 0 when the
// DIP option asks for the start; a re-entry may withdraw event 0 and run the
// run-mode routine's single-step clean-up.
// 84 words: the split between the steps is an estimate (only the range is
// given): the frame, the services and the code byte with its test (14); the
// first start: the stores (8), the step routine (1, its pair besides), the
// mode's arguments (2, the pair besides), the result's test (2) and its
// branch to the end (2), the option bits' tests (4 and 3), the event (4),
// the branch to the end (2); the re-entry: the option bit's test (3), the
// events' test (6), the step routine with the branch to the end (3, its
// pair besides) or the withdrawal (10), the step routine (1) and the mode's
// arguments (2), the two pairs besides; the frame's release (5, the
// return's pair besides).
GUEST_ROUTINE(BFC03BA0, BFC03CEC) {
  constexpr int kFirst = 8 + 3 + 4 + 2 + 2 + 4 + 3 + 4 + 2;
  constexpr int kStop = 3 + 2, kWithdraw = 10 + 3 + 4, kReentry = 3 + 6 + kStop + kWithdraw;
  g::pc(0xBFC03BA0u);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 svc = services();
  const u32 code = g::rd8(state(MS_CODE));
  g::charge(14);
  auto leave = [&]() {
    fr.pop();
    g::charge(5);
    ret_from(ra);
  };
  if (code == 11) {
    gx::skips(kReentry);
    const u32 old = g::rd8(state(MS_OPTIONS));
    g::wr32(state(MS_SERVICES), SERVICE_TABLE);
    g::wr8(state(MS_OPTIONS), 0);
    g::wr8(state(MS_CODE), 0xFF);
    g::wr32(state(MS_ACCEPTED), 0);
    g::wr32(state(MS_POSTED), 0);
    g::charge(8 + 1);
    if (!call_slot(svc + CS_STEP_DONE, 0xBFC03BFCu)) return;
    g::r(g::A0, 0);
    g::r(g::A1, 0);
    g::charge(2);
    if (!call_slot(svc + CS_MODE, 0xBFC03C0Cu)) return;
    g::charge(2);
    if (g::r(g::V0) != 0) {
      gx::skips(4 + 3 + 4 + 2);  // the option bits and the event
      g::charge(2);
      return leave();
    }
    gx::skips(2);  // the result's branch to the end
    g::charge(4);
    if ((g::rd8(state(MS_OPTIONS)) & 0x04u) == 0) {
      gx::skips(3 + 4);  // the old bit's test and the event
    } else {
      g::charge(3);
      if ((old & 0x08u) != 0) {
        g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) | 0x1u);
        g::charge(4);
      } else {
        gx::skips(4);  // the event
      }
    }
    g::charge(2);
    return leave();
  }
  gx::skips(kFirst);
  g::pc(0xBFC03C14u);
  g::charge(3);
  bool stop = (g::rd8(state(MS_OPTIONS)) & 0x01u) == 0;
  if (stop) {
    gx::skips(6);  // the events' test
  } else {
    g::charge(6);
    stop = ((g::rd32(state(MS_ACCEPTED)) | g::rd32(state(MS_POSTED))) & 0xCu) != 0;
  }
  if (stop) {
    gx::skips(kWithdraw);
    g::charge(1);
    if (!call_slot(svc + CS_STEP_DONE, 0xBFC03C3Cu)) return;
    g::charge(2);
    return leave();
  }
  gx::skips(kStop);
  g::wr32(state(MS_ACCEPTED), g::rd32(state(MS_ACCEPTED)) & 0xFFFFFFFEu);
  g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) & 0xFFFFFFFEu);
  g::charge(10 + 1);
  if (!call_slot(svc + CS_STEP_DONE, 0xBFC03C64u)) return;
  g::r(g::A0, 8);
  g::r(g::A1, 0);
  g::charge(2);
  if (!call_slot(svc + CS_MODE, 0xBFC03C74u)) return;
  leave();
}

// Wait for events: idles (calling the board's idle routine when there is
// one) while nothing is accepted or posted; v0 = the accepted events.
// 47 words: the split between the steps is an estimate (only the range is
// given): the frame (8), the pass of 13 from 0xBFC03A84 (the seven words
// before the idle call, its pair, four to the branch back's delay slot),
// the take-over (8, its two calls' pairs besides), the frame's release (12,
// the return's pair besides).
GUEST_ROUTINE(BFC03A64, BFC03B1C) {
  g::pc(0xBFC03A64u);
  const u32 ra = g::r(g::RA);
  g::frame fr(40);
  g::wr8(state(MS_CODE), 0xFF);
  const u32 svc = services();
  g::charge(8);
  for (;;) {
    g::pc(0xBFC03A84u);
    // The pending test opens the pass: the pass that finds events runs the
    // two loads, their OR and the branch with its delay slot (five of the
    // seven words before the idle call) and leaves.
    if ((g::rd32(state(MS_ACCEPTED)) | g::rd32(state(MS_POSTED))) != 0) {
      g::charge(5);
      gx::skips(13 - 5);  // the rest of the pass
      break;
    }
    g::charge(7);
    const u32 idle = g::rd32(svc + CS_IDLE);
    if (idle != 0) {
      g::pc(0xBFC03AA0u);
      if (!g::call_ptr(idle)) return;
    } else {
      gx::skips(2);  // the idle call's pair
    }
    gx::loop_pass(4, 13);
  }
  if (!take_posted(svc, 0xBFC03AB8u)) return;
  fr.pop();
  g::charge(12);
  ret_from(ra);
}

// Handle one event, a0 = accepted events, a1 = event number: clears it, runs
// its handler from the ROM's event table with the number in the code byte;
// v0 = the accepted events after the handler, 0 for a bad number.
// 58 words: the split between the steps is an estimate (only the range is
// given): the frame and the number's two tests (7), the bad number's 0 and
// release (3) with its return's pair, the services' load (4), the clearing
// (7), the code byte and the handler's load (5), its test (2), the take-over
// (8), the frame's release (8, the return's pair besides), each call's pair
// besides; the calls' sites follow from these in that order.
GUEST_ROUTINE(BFC0397C, BFC03A60) {
  g::pc(0xBFC0397Cu);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const s32 n = g::rs(g::A1);
  g::charge(7);
  if (n < 0 || n >= 12) {
    gx::skips(4 + 2 + 7 + 2 + 5 + 2 + 2 + 12 + 8 + 2);  // all after the bad number's return
    g::r(g::V0, 0);
    fr.pop();
    g::charge(3);
    g::ret();
    return;
  }
  gx::skips(3 + 2);  // the bad number's arm and its return's pair
  const u32 svc = services();
  g::charge(4);
  if (!call_slot(svc + CS_LOCK, 0xBFC039BCu)) return;
  const u32 s = g::r(g::V0);
  g::wr32(state(MS_ACCEPTED), g::rd32(state(MS_ACCEPTED)) & ~(1u << n));
  g::r(g::A0, s);
  g::charge(7);
  if (!call_slot(svc + CS_UNLOCK, 0xBFC039E0u)) return;
  g::pc(0xBFC039E8u);
  g::wr8(state(MS_CODE), u8(n));
  const u32 handler = g::rd32(EVENT_TABLE + 4 * u32(n));
  g::charge(5 + 2);
  if (handler != 0) {
    g::pc(0xBFC03A04u);
    if (!g::call_ptr(handler)) return;
  } else {
    gx::skips(2);  // the handler's call pair
  }
  if (!take_posted(svc, 0xBFC03A0Cu)) return;
  fr.pop();
  g::charge(8);
  ret_from(ra);
}

// Withdraws a pending event 0 from both event words.
GUEST_ROUTINE(BFC01F3C, BFC01F6C) {
  g::pc(0xBFC01F3Cu);
  g::wr32(state(MS_ACCEPTED), g::rd32(state(MS_ACCEPTED)) & 0xFFFFFFFEu);
  g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) & 0xFFFFFFFEu);
  g::r(g::V0, 0);
  gx::exit_stretch(0xBFC01F3Cu, 0xBFC01F6Cu);  // straight through to the next routine
  g::ret();
}
