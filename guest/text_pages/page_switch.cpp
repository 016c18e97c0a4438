// The page request: a switch over the page index (a table of the program's
// data holds the eleven case bodies), each case calling its page's worker,
// and the workers, which draw their page only when it is not the one shown:
// clear the visible area, then draw the page's blocks in order.
#include "guest/text_pages/text_pages.h"

using namespace text_pages;

namespace {

// The common end of the switch: the return address back from the frame,
// the return with the frame's release in its delay slot.
void epilogue() {
  g::pc(kPageEpilogue);
  const u32 sp = g::r(g::SP);
  g::r(g::RA, g::rd32(sp + 16));
  g::r(g::SP, sp + 24);
  gx::exit_stretch(kPageEpilogue, kPageEpilogue + 12);
  g::ret();
}

// A case body: the worker of page index i, then the common end.
void run_case(u32 i) {
  if (!g::call(kWorkers[i].routine, case_body(i))) return;
  if (i + 1 == kPages) {
    epilogue();
    return;
  }
  g::jump(kPageEpilogue);
}

// A page worker: nothing when page p is on screen; else the clear and the
// page's blocks. Each block is 4 words (its address's two moves and the
// draw's jal pair); the split of the 12 other words is an estimate, and so
// are the places it puts the calls at: 2 for the frame, the select's pair
// (the page number moved in its delay slot), 2 for its test, the clear's
// pair, 2 for the frame's close and 2 to return.
void worker(s32 p) {
  const page_worker& w = kWorkers[p - 1];
  gx::frame fr(24, 16);
  const u32 at = w.routine;
  g::r(g::A0, u32(p));
  g::charge(2);
  if (!g::call(kPageSelect, at + 8)) return;
  g::pc(at + 16);
  g::charge(2);
  if (g::r(g::V0) == 0) {
    if (!g::call(kPageClear, at + 24)) return;
    for (u32 b = 0; b < w.n_blocks; ++b) {
      g::r(g::A0, w.blocks[b]);
      g::charge(2);
      if (!g::call(kBlockDraw, at + 40 + 16 * b)) return;
    }
  } else {
    gx::skips(2 + 4 * int(w.n_blocks));  // the clear and the blocks
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

// a0 = page index 0-10: the case body of the index from the switch table;
// any other index (negative ones included) goes straight to the end.
GUEST_ROUTINE(8002673C, 80026760) {
  gx::frame fr(24, 16);
  const u32 index = g::r(g::A0);
  g::charge(3);
  if (index >= kPages) {
    g::jump(kPageEpilogue);
    return;
  }
  g::pc(0x8002674Cu);
  const u32 target = g::rd32(kPageSwitchTable + 4 * index);
  g::charge(5);
  // Every case body is a routine of its own; any other word of the table
  // goes to the core's jump, which reports it.
  g::jump(target);
}

GUEST_ROUTINE(80026764, 80026770) { run_case(0); }
GUEST_ROUTINE(80026774, 80026780) { run_case(1); }
GUEST_ROUTINE(80026784, 80026790) { run_case(2); }
GUEST_ROUTINE(80026794, 800267A0) { run_case(3); }
GUEST_ROUTINE(800267A4, 800267B0) { run_case(4); }
GUEST_ROUTINE(800267B4, 800267C0) { run_case(5); }
GUEST_ROUTINE(800267C4, 800267D0) { run_case(6); }
GUEST_ROUTINE(800267D4, 800267E0) { run_case(7); }
GUEST_ROUTINE(800267E4, 800267F0) { run_case(8); }
GUEST_ROUTINE(800267F4, 80026800) { run_case(9); }
// The last case body runs into the common end, which is entered by the
// other case bodies and the out-of-range path.
GUEST_ROUTINE(80026804, 80026818, 0x8002680C) {
  if (pc == kPageEpilogue) {
    epilogue();
    return;
  }
  run_case(10);
}

GUEST_ROUTINE(8002681C, 80026858) { worker(1); }
GUEST_ROUTINE(8002685C, 800268A8) { worker(2); }
GUEST_ROUTINE(800268AC, 800268F8) { worker(3); }
GUEST_ROUTINE(800268FC, 80026938) { worker(4); }
GUEST_ROUTINE(8002693C, 80026978) { worker(5); }
GUEST_ROUTINE(8002697C, 800269B8) { worker(6); }
GUEST_ROUTINE(800269BC, 80026A38) { worker(7); }
GUEST_ROUTINE(80026A3C, 80026A78) { worker(8); }
GUEST_ROUTINE(80026A7C, 80026AB8) { worker(9); }
GUEST_ROUTINE(80026ABC, 80026AF8) { worker(10); }
GUEST_ROUTINE(80026AFC, 80026B38) { worker(11); }
