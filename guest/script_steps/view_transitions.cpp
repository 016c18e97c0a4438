// Script steps that move the two view parameters A and B toward goals kept in
// the object record: single set-ups, a hold, one step of both, a list of
// timed segments, and a resend of the values to the other cabinet.
#include "guest/script_steps/script_steps.h"

using namespace script_steps;
using g::fs;

namespace {

void done(u32 v0) {
  g::r(g::V0, v0);
  g::ret();
}

// Goal := float(value) / divisor; rate := (goal - current) / float(steps).
void set_goal(u32 rec, u32 goal_at, u32 rate_at, u32 value_at, s32 value, u32 divisor, s32 steps, u32 pc) {
  g::pc(pc);
  const fs goal = fs::cvt(value) / g::rdf(divisor);
  g::wrf(rec + goal_at, goal);
  const fs dist = goal - g::rdf(value_at);
  const fs rate = dist / fs::cvt(steps);
  g::wrf(rec + rate_at, rate);
}

// Set-up of one parameter from (a1 = goal as an integer, a2 = steps; 0 is one step).
void single_setup(u32 goal_at, u32 rate_at, u32 value_at, u32 divisor, u32 pc) {
  const u32 rec = g::r(g::A0);
  s32 n = g::rs(g::A2);
  g::charge(14);
  if (n == 0) {  // the one instruction the branch skips otherwise
    n = 1;
    g::charge(1);
  } else {
    gx::skips(1);  // the count's raise to 1
  }
  set_goal(rec, goal_at, rate_at, value_at, g::rs(g::A1), divisor, n, pc);
  done(1);
}

// One axis of a step: true when its rate was 0 (settled). Its words (an
// estimate of their split): four of the rate's test, four of the settled
// side, eight of the move (one of the two goal comparisons among them), two
// of the other comparison, four of the clamp.
bool step_axis(u32 rec, u32 value_at, u32 goal_at, u32 rate_at) {
  const fs zero = fs::of_bits(0);
  const fs r = g::rdf(rec + rate_at);
  g::charge(4);
  if (g::eq(r, zero)) {
    g::wrf(value_at, g::rdf(rec + goal_at));
    g::charge(4);
    gx::skips(8 + 2 + 4);  // the move, the other comparison and the clamp
    return true;
  }
  const fs v = g::rdf(value_at) + r;
  g::wrf(value_at, v);
  const fs goal = g::rdf(rec + goal_at);
  g::charge(8);
  gx::skips(4 + 2);  // the settled side and the other comparison
  if (g::lt(zero, r) ? g::lt(goal, v) : g::lt(v, goal)) {
    g::wrf(value_at, goal);
    g::wr32(rec + rate_at, 0);
    g::charge(4);
  } else {
    gx::skips(4);  // the clamp
  }
  return false;
}

}  // namespace

// Hold: both goals := the current values, both rates := 0.
GUEST_ROUTINE(800CB51C, 800CB538) {
  const u32 rec = g::r(g::A0);
  g::wr32(rec + in_block(VIEW_GOAL_A), g::rd32(kLayoutA));
  g::wr32(rec + in_block(VIEW_GOAL_B), g::rd32(kLayoutB));
  g::wr32(rec + in_block(VIEW_RATE_A), 0);
  g::wr32(rec + in_block(VIEW_RATE_B), 0);
  gx::exit_stretch(0x800CB51Cu, 0x800CB538u);
  done(1);
}

// One step of B, then A, toward their goals; sends both values; 1 when both
// rates were 0 on entry. Four words of the frame and the count before the
// axes, each axis's 22 (an estimate), and the places laid out from them.
GUEST_ROUTINE(800CB544, 800CB620) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::charge(4);
  g::pc(0x800CB554u);
  int settled = 0;
  if (step_axis(rec, kLayoutB, in_block(VIEW_GOAL_B), in_block(VIEW_RATE_B))) ++settled;
  g::pc(0x800CB5ACu);
  if (step_axis(rec, kLayoutA, in_block(VIEW_GOAL_A), in_block(VIEW_RATE_A))) ++settled;
  if (!g::call(kSendView, 0x800CB604u)) return;
  g::charge(4);
  fr.pop();
  done(settled == 2 ? 1 : 0);
}

// Plays a list of segments {steps, B value, A value}, -1 ending it: one step
// of both parameters per pass. The split between the steps is an estimate:
// six words of the frame and the flag's test, three of the fresh start, six
// of the flag's set and the steps' test, eight of the segment's read, seven
// of the end (its own return among them), two of a zero count's raise,
// thirty-four of the two goals, the step's call with its argument's move,
// five of the steps' count, three of the return; the goals' 17 each, after
// their places, which are laid out from these estimates, word after word.
GUEST_ROUTINE(800CB624, 800CB754) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0), list = g::r(g::A1);
  g::charge(6);
  if (!(g::rd32(rec + in_block(OBJ_STATE_FLAGS)) & OBJF_WAITING)) {
    g::wr32(rec + in_block(OBJ_COMMAND_WORK), 0);
    g::wr32(rec + (in_block(OBJ_COMMAND_WORK) + 4), 0);
    g::charge(3);
  } else {
    gx::skips(3);  // the fresh start
  }
  g::wr32(rec + in_block(OBJ_STATE_FLAGS), g::rd32(rec + in_block(OBJ_STATE_FLAGS)) | OBJF_WAITING);
  g::charge(6);
  if (g::rd32(rec + (in_block(OBJ_COMMAND_WORK) + 4)) == 0) {
    u32 i = g::rd32(rec + in_block(OBJ_COMMAND_WORK));
    const s32 w = g::rds32(list + 4u * i);
    g::wr32(rec + in_block(OBJ_COMMAND_WORK), ++i);
    g::wr32(rec + (in_block(OBJ_COMMAND_WORK) + 4), u32(w));
    g::charge(8);
    if (w == -1) {
      g::wr32(rec + in_block(OBJ_STATE_FLAGS), g::rd32(rec + in_block(OBJ_STATE_FLAGS)) & ~OBJF_WAITING);
      g::charge(5);
      gx::skips(2 + 34 + 3 + 5 + 3);  // the segment's start, the step and the other return
      fr.pop();
      done(1);
      return;
    }
    gx::skips(7);  // the end
    if (w == 0) {
      g::wr32(rec + (in_block(OBJ_COMMAND_WORK) + 4), 1);
      g::charge(2);
    } else {
      gx::skips(2);  // a zero count's raise
    }
    const s32 vb = g::rds32(list + 4u * i);
    g::wr32(rec + in_block(OBJ_COMMAND_WORK), ++i);
    set_goal(rec, in_block(VIEW_GOAL_B), in_block(VIEW_RATE_B), kLayoutB, vb, kListDivisor,
             g::rds32(rec + (in_block(OBJ_COMMAND_WORK) + 4)), 0x800CB6A4u);
    g::charge(17);
    const s32 va = g::rds32(list + 4u * i);
    g::wr32(rec + in_block(OBJ_COMMAND_WORK), ++i);
    set_goal(rec, in_block(VIEW_GOAL_A), in_block(VIEW_RATE_A), kLayoutA, va, kListDivisor,
             g::rds32(rec + (in_block(OBJ_COMMAND_WORK) + 4)), 0x800CB6E8u);
    g::charge(17);
  } else {
    gx::skips(8 + 7 + 2 + 34);  // the segment's read, the end and the segment's start
  }
  g::r(g::A0, rec);
  g::charge(1);
  if (!g::call(kViewStep, 0x800CB730u)) return;
  g::wr32(rec + (in_block(OBJ_COMMAND_WORK) + 4), g::rd32(rec + (in_block(OBJ_COMMAND_WORK) + 4)) - 1);
  g::charge(5 + 1);
  fr.pop();
  done(0);
}

// Stops both rates and sends the current values on 32 passes. The split
// between the steps is an estimate: eight words up to the flag's test (the
// frame and the record's keeping among them), four of the set-up, three of
// the flag's set, six after the call (the record's reload, the count and its
// test), five of the completion, one after it (the return address's reload);
// the call's place laid out from them.
GUEST_ROUTINE(800CB758, 800CB7D0) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  g::charge(8);
  if (!(g::rd32(rec + in_block(OBJ_STATE_FLAGS)) & OBJF_WAITING)) {
    g::wr32(rec + in_block(VIEW_RATE_A), 0);
    g::wr32(rec + in_block(VIEW_RATE_B), 0);
    g::wr32(rec + in_block(OBJ_COMMAND_WORK), 0x20);
    g::charge(4);
  } else {
    gx::skips(4);  // the set-up
  }
  g::wr32(rec + in_block(OBJ_STATE_FLAGS), g::rd32(rec + in_block(OBJ_STATE_FLAGS)) | OBJF_WAITING);
  g::charge(3);
  if (!g::call(kSendView, 0x800CB794u)) return;
  const s32 left = g::rds32(rec + in_block(OBJ_COMMAND_WORK)) - 1;
  g::wr32(rec + in_block(OBJ_COMMAND_WORK), u32(left));
  g::charge(6);
  u32 v0 = 0;
  if (left <= 0) {
    g::wr32(rec + in_block(OBJ_STATE_FLAGS), g::rd32(rec + in_block(OBJ_STATE_FLAGS)) & ~OBJF_WAITING);
    g::charge(5);
    v0 = 1;
  } else {
    gx::skips(5);  // the completion
  }
  g::charge(1);
  fr.pop();
  done(v0);
}

// Goal and rate of A from (a1, a2).
GUEST_ROUTINE(800CB7D4, 800CB814) {
  single_setup(in_block(VIEW_GOAL_A), in_block(VIEW_RATE_A), kLayoutA, kDivisorA, 0x800CB7E0u);
}

// Goal and rate of B from (a1, a2).
GUEST_ROUTINE(800CB818, 800CB858) {
  single_setup(in_block(VIEW_GOAL_B), in_block(VIEW_RATE_B), kLayoutB, kDivisorB, 0x800CB824u);
}
