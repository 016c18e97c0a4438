// Script commands that step over themselves, wait for the frame counter, wait
// a number of frames or until the linked objects have ended, run shared
// routine 0x6D on both cabinets, and signal the other cabinet while flagging
// both player records.
#include <utility>

#include "guest/script_commands/script_commands.h"

using namespace script_commands;

namespace {

constexpr u32 kSharedCode = 0x6D;

// The skip commands: only the command pointer moves on. Four words
// straight: the load, the add, the return with the store in its delay slot.
void skip(u32 at) {
  g::pc(at);
  advance(g::r(g::A0), 4);
  gx::exit_stretch(at, at + 0xC);
  g::ret();
}

// Whether a live object linked to the one with id `id` is on the active list.
// A pass is 16 words: the index's test (2), the record's tests (12) and the
// next index (2); the pass that finds one leaves the next index out, the one
// that meets the list's end runs only the index's test.
bool linked_live(s16 id) {
  s32 i = object_pool::first_active();
  g::charge(3);
  for (;;) {
    g::charge(2);
    if (i < 0) {
      gx::skips(14);  // the record's tests and the next index
      return false;
    }
    const u32 rec = object_pool::record(i);
    const u32 b = rec + object_pool::REC_BLOCK;
    if (live(rec) && (g::rd32(b + in_block(OBJ_STATE_FLAGS)) & SF_LINKED) != 0 &&
        g::rds16(b + in_block(OBJ_BOUND_ID)) == id) {
      g::charge(12);
      gx::skips(2);  // the next index
      return true;
    }
    i = object_pool::next_index(rec);
    gx::loop_pass(14, 16);
  }
}

}  // namespace

GUEST_ROUTINE(800BA198, 800BA1A4) { skip(0x800BA198u); }
GUEST_ROUTINE(800BA1A8, 800BA1B4) { skip(0x800BA1A8u); }
GUEST_ROUTINE(800BA5FC, 800BA608) { skip(0x800BA5FCu); }

// Wait until the frame counter reaches the command's halfword T.
GUEST_ROUTINE(800BA1B8, 800BA1E8) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BA1B8u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  const s16 t = g::rds16(cmd);
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd + 4);
  // The split between the steps is an estimate: no addresses inside; the
  // command pointer's load sits in the test's delay slot.
  g::charge(9);
  if (g::rds16(b + in_block(OBJ_AGE)) >= t) {
    advance(b, 4);
    g::charge(2);
  } else {
    gx::skips(2);  // the advance: the command waits
  }
  g::ret();
}

// Wait N frames (0: none), or for N = -1 until no live object is linked to
// this one and the hold bit 0x10 is clear.
GUEST_ROUTINE(800BA850, 800BA9E0) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BA850u);
  const u32 w = g::rd32(b + in_block(OBJ_STATE_FLAGS));
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  // The split between the steps is an estimate, and so are the places it
  // lays them at (no addresses inside). The words of the range beyond the
  // steps charged below are charged with the walk's set-up (46 before the
  // walk's own 3).
  constexpr int first = 8, later = 4, count = 5, hold = 3, walk = 3 + 46 + 16, end = 8;
  g::charge(6);
  if ((w & SF_WAITING) == 0) {
    const s16 n = g::rds16(cmd);
    g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd + 4);
    g::wr16(b + in_block(OBJ_SCRIPT_WAIT), u16(n));
    g::charge(first);
    if (n == 0)
      advance(b, 4);
    else
      g::wr32(b + in_block(OBJ_STATE_FLAGS), w | SF_WAITING);
    gx::skips(later + count + hold + walk + end);  // step 2
    g::ret();
    return;
  }
  gx::skips(first);  // step 1
  const s16 c = g::rds16(b + in_block(OBJ_SCRIPT_WAIT));
  g::charge(later);
  if (c != -1) {
    const u16 left = u16(c - 1);
    g::wr16(b + in_block(OBJ_SCRIPT_WAIT), left);
    g::charge(count);
    gx::skips(hold + walk);  // step 2b
    if (left != 0) {
      gx::skips(end);  // the wait's end
      return g::ret();
    }
  } else {
    gx::skips(count);  // step 2a
    g::pc(0x800BA8ACu);
    g::charge(hold);
    if ((w & SF_LINKED_HOLD) != 0) {
      gx::skips(walk + end);  // the walk and the wait's end
      return g::ret();
    }
    g::charge(46);
    if (linked_live(g::rds16(b + in_block(REC_ID)))) {
      gx::skips(end);  // the wait's end
      return g::ret();
    }
  }
  g::pc(0x800BA9BCu);
  g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) & ~SF_WAITING);
  advance(b, 4);
  g::charge(8);
  g::ret();
}

// Shared routine 0x6D on both cabinets; retried while the link queue is full.
GUEST_ROUTINE(800BA158, 800BA194) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  g::charge(3);
  if (!gx::call2(kRunBoth, 0x800BA16Cu, b, kSharedCode)) return;  // send, then run the routine
  g::pc(0x800BA174u);
  g::charge(2);
  if (g::rs(g::V0) >= 0) {
    advance(b, 4);
    g::charge(3);
  } else {
    gx::skips(3);  // the advance (an estimate: no addresses inside)
  }
  fr.restore(g::S0, 16);
  g::charge(2);
  fr.pop();
  g::ret();
}

// Message 0x10 to the other cabinet, then bit 1 of halfword +890 in both
// player records; a remote object (bit 31) only advances.
GUEST_ROUTINE(800BA1EC, 800BA274) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  // The split between the steps is an estimate, and so are the places it
  // lays them at (no addresses inside): the frame's 3 words, 4 up to the
  // message; the last 9 words before the return are common to the paths
  // that advance.
  g::charge(3);
  g::pc(0x800BA1F8u);
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), g::rd32(b + in_block(OBJ_SCRIPT_PC)));
  g::charge(4);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & SF_REMOTE) == 0) {
    if (!gx::call4(kLinkQueue, 0x800BA218u, kEncodeSignal, 0, 0, kFlagsAcked32)) return;
    g::pc(0x800BA220u);
    g::charge(2);
    if (g::rs(g::V0) < 0) {
      fr.restore(g::S0, 16);
      g::charge(3);
      gx::skips(15);  // steps 4 and 5
      fr.pop();
      return g::ret();
    }
    gx::skips(3);  // the refused message's return
    if (!gx::call1(kReloadRequest, 0x800BA238u, player_record::record(0))) return;
    if (!gx::call1(kReloadRequest, 0x800BA244u, player_record::record(1))) return;
  } else {
    gx::skips(17);  // steps 3 and 4
  }
  g::pc(0x800BA24Cu);
  advance(b, 4);
  fr.restore(g::S0, 16);
  g::charge(9);
  fr.pop();
  g::ret();
}

// Wait a random number of frames between the command's two halfword bounds
// (either order), drawn on the first call; a drawn 0 does not wait.
GUEST_ROUTINE(800BA9E4, 800BAAAC) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  // The split between the steps is an estimate, and so are the places it
  // lays them at (no addresses inside): the frame's 4 words, the bit's test
  // 2, the draw from 0x800BA9FC, the count's step from 0x800BAA50; the last
  // 9 words before the return are common to every path.
  g::charge(4);
  g::pc(0x800BA9F4u);
  g::charge(2);
  bool done = false;
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & SF_WAITING) == 0) {
    gx::skips(10);  // the count's step
    const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
    g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd + 8);
    u32 lo = g::rd16(cmd + 4), hi = g::rd16(cmd + 6);
    g::charge(9);
    if (hi < lo) {
      std::swap(lo, hi);
      g::charge(3);
    } else {
      gx::skips(3);  // the bounds' exchange
    }
    if (!gx::call2(kRandomRange, 0x800BAA34u, lo, hi)) return;  // value from lo to hi
    g::pc(0x800BAA3Cu);
    const u16 n = u16(g::r(g::V0));
    g::wr16(b + in_block(OBJ_SCRIPT_WAIT), n);
    g::charge(5);
    if (n != 0)
      g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | SF_WAITING);
    else
      done = true;
  } else {
    gx::skips(21);  // the draw
    g::pc(0x800BAA50u);
    const u16 left = u16(g::rd16(b + in_block(OBJ_SCRIPT_WAIT)) - 1);
    g::wr16(b + in_block(OBJ_SCRIPT_WAIT), left);
    g::charge(6);
    if (left == 0) {
      g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) & ~SF_WAITING);
      done = true;
      g::charge(4);
    } else {
      gx::skips(4);  // the wait bit's clear
    }
  }
  if (done) {
    advance(b, 8);
    g::charge(3);
  } else {
    gx::skips(3);  // the advance
  }
  fr.restore(g::S0, 16);
  g::charge(9);
  fr.pop();
  g::ret();
}
