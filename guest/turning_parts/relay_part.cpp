// A part that tracks its target with the tilt and the aiming of its parent,
// and serves its events after the draw: the parent's tilt decays frame by
// frame, and a pending event goes to the part's own handler (which sets the
// parent's tilt anew) or is relayed to the next record of the active list
// that can take it.
#include "guest/turning_parts/turning_parts.h"

using namespace turning_parts;

namespace {

// ra, s2, s1, s0, f26, f24, f22, f20; s0 = part, s1 = owner, s2 = parent.
constexpr pose_layout kPose = {208,
                               188,
                               {{g::S2, 184, false},
                                {g::S1, 180, false},
                                {g::S0, 176, false},
                                {26, 204, true},
                                {24, 200, true},
                                {22, 196, true},
                                {20, 192, true}},
                               7,
                               24,
                               g::S0,
                               g::S1,
                               g::S2,
                               0x802C05B8u,
                               0x80059194u,
                               0x800591BCu,
                               0x8005920Cu,
                               0x8005923Cu,
                               0x80059258u,
                               0x800592BCu,
                               0x800592E4u,
                               0x800592F4u,
                               0x80059308u,
                               0x8005933Cu,
                               0x80059354u,
                               0x800594CCu,
                               0x8005974Cu,
                               0x800592DCu,
                               0x80059300u,
                               0x8005A400u,
                               0x8005A428u,
                               false,
                               false};

constexpr target_layout kTarget = {{0x8005974Cu, 0x800597D0u, 0x802C05BCu, false, 1, true},
                                   0x800597D0u,
                                   0x800597E0u,
                                   0x800597E8u,
                                   0x80059908u,
                                   0x8005990Cu,
                                   0x80059978u,
                                   false};

constexpr aim_layout kAim = {0x802C05C0u, TILT_PARENT, WEIGHT_PARENT_FLAG, 0x80059984u, 0x8005998Cu,
                             0x800599F4u, 0x80059A18u, 0x80059A98u,        0x80059AC8u, 0x80059B58u,
                             0x80059B68u, 0x80059FDCu, 0x8005A080u,        0x8005A0E4u, 0x8005A1C8u,
                             0x8005A1FCu, 0x8005A170u, 0x8005A20Cu,        0x8005A238u, 0x8005A24Cu};

constexpr u32 kTiltStep = 200;      // the parent's tilt source falls by this per frame
constexpr u16 kEventTilt = 0x071C;  // and is set to this when an event is handled
constexpr u32 kEventCall = 0x8005A2A8u;

// The relay's words, 0x8005A2BC-0x8005A3FC (81). The search's pass runs
// from 0x8005A32C to its branch back at 0x8005A398 (29 words), the taker's
// branch at 0x8005A370 ending its first 19; the taker's branch goes back to
// the answer's test at 0x8005A2EC, 12 words after the start, so that each
// way from the start to an answer without a taker runs at most those 12. The
// split of the other words is an estimate: the anchor's test 3, the anchor
// record's next index 7, the running record's flag test 5 and its next index
// 2, each of the four answers without a taker (-1, -2 at a findable record,
// -3, -2 at the end of the list) 2, the answer's test 2, the taker's event
// 25; in the pass the
// record's address and flag test 9, the kind tests 3 and 3, the handler's
// test 4 and the next index 10; and the pending event's test 4 of its step's 9.
constexpr u32 kRelay = 0x8005A2BCu, kAnswer = 0x8005A2ECu, kPassStart = 0x8005A32Cu, kTakerBranch = 0x8005A370u,
              kPassBranch = 0x8005A398u;
constexpr int kAnchorTest = 3, kFromAnchor = 7, kRunningTest = 5, kFromRunning = 2, kNoTaker = 2, kAnswerTest = 2,
              kTakerEvent = 25;
constexpr int kPass = gx::words(kPassStart, kPassBranch + 4);
constexpr int kRecordTest = 9, kKindOne = 3, kKindTwo = 3, kHandlerTest = gx::words(kPassStart, kTakerBranch + 4) - 15;
constexpr int kNext = kPass - gx::words(kPassStart, kTakerBranch + 4);
static_assert(kAnchorTest + kFromAnchor + kRunningTest + kFromRunning + 4 * kNoTaker + kAnswerTest + kTakerEvent +
                      kPass ==
                  gx::words(kRelay, 0x8005A3FCu),
              "the relay's words");

// An answer without a taker: its own words; the other three answers and the
// taker's event are left out.
s32 no_taker(s32 answer) {
  g::charge(kNoTaker);
  gx::skips(3 * kNoTaker + kTakerEvent);
  return answer;
}

// The first record after the starting point that may take the event: its
// pool index, or -1, -2, -3 when there is none. The walk is the part chain's
// walk by routine, but its loop tests the next index at its foot and its
// taker's branch ticks before the answer's test, so it keeps its own steps
// instead of object_pool::walk_part_chain.
s32 find_taker(u32 part) {
  g::pc(kRelay);
  const s32 anchor = g::rds16(part + RELAY_ANCHOR);
  g::charge(kAnchorTest);
  s32 n;
  if (object_pool::in_pool(anchor)) {  // an anchor outside the pool is none
    n = object_pool::next_index(object_pool::record(anchor));
    g::charge(kFromAnchor);
    gx::skips(kRunningTest + kFromRunning);  // the running record's start
  } else {
    const u32 running = g::rd32(object_pool::kCurrentObject);
    g::charge(kRunningTest);
    if (!(g::rd16(running + REC_FLAGS) & RECF_FINDABLE)) {
      gx::skips(kFromAnchor + kFromRunning + kPass);  // the other start, the search
      return no_taker(-1);
    }
    n = object_pool::next_index(running);
    g::charge(kFromRunning);
    gx::skips(kFromAnchor);  // the anchor's start
  }
  if (n < 0) {
    gx::skips(kPass);  // the search
    return no_taker(-2);
  }
  g::pc(kPassStart);
  for (;;) {
    const u32 r = object_pool::record(n);
    g::charge(kRecordTest);
    if (g::rd16(r + REC_FLAGS) & RECF_FINDABLE) {
      gx::pass_end(false, 0, kPass);
      gx::skips(kPass - kRecordTest);  // the rest of the pass
      return no_taker(-2);
    }
    const s32 kind = g::rds16(r + REC_KIND);
    g::charge(kKindOne);
    if (kind != object_pool::KIND_OBJECT) {
      g::charge(kKindTwo);
      if (kind != object_pool::KIND_PART) {
        gx::pass_end(false, 0, kPass);
        gx::skips(kHandlerTest + kNext);  // the handler's test, the next index
        return no_taker(-3);
      }
      g::charge(kHandlerTest - 2);
      if (g::rd32(r + PART_ROUTINE) != 0) {
        g::pc(kTakerBranch);
        gx::pass_end(false, 2, kPass);  // the branch back to the answer's test
        g::tick();
        gx::skips(kNext + 4 * kNoTaker);  // the next index, the answers without a taker
        return n;
      }
      g::charge(2);
    } else {
      gx::skips(kKindTwo + kHandlerTest);  // the second kind's test, the handler's
    }
    n = object_pool::next_index(r);
    g::pc(kPassBranch);
    if (n < 0) {
      gx::pass_end(false, kNext, kPass);
      return no_taker(-2);
    }
    gx::loop_pass(kNext, kPass);  // on to the next record
    g::pc(kPassStart);
  }
}

// Steps after the draw: the tilt decay and the pending event. False while an
// unwind passes.
bool serve_event(const records& rec) {
  const u32 part = rec.part;
  g::pc(0x8005A254u);
  if (g::rds16(kPause) == 0) g::wr16(rec.parent + TURNING_TILT, u16(g::rd16(rec.parent + TURNING_TILT) - kTiltStep));
  if (g::rds16(rec.parent + TURNING_TILT) <= 0) g::wr16(rec.parent + TURNING_TILT, 0);
  g::charge(gx::words(0x8005A254u, 0x8005A274u));

  g::pc(0x8005A278u);
  const u32 h = g::rd16(part + PART_REQUESTS);
  constexpr int kPending = gx::words(0x8005A278u, 0x8005A298u), kHandler = gx::words(0x8005A29Cu, kRelay - 4);
  if (!(h & 1)) {
    g::charge(4);
    gx::skips(kPending - 4 + kHandler + gx::words(kRelay, 0x8005A3FCu));  // the event's steps
    return true;
  }
  g::wr16(part + PART_REQUESTS, u16(h & 0xFFFEu));
  g::charge(kPending);

  if (!(g::rd16(rec.owner + TURNING_SELECT) & TURNING_SELECT_OTHER)) {
    // The part's own handler, then the parent's tilt is set anew.
    gx::skips(gx::words(kRelay, 0x8005A3FCu));  // the relay
    g::pc(0x8005A29Cu);
    const u32 handler = g::rd32(part + PART_ROUTINE);
    g::charge(3);
    if (handler != 0) {
      // a0's move sits in the call's delay slot.
      g::pc(kEventCall);
      g::r(g::A0, part);
      if (!g::call_ptr(handler)) return false;  // the part's event handler
    } else {
      gx::skips(2);  // the call's pair
    }
    g::pc(0x8005A2B0u);
    g::r(g::V0, kEventTilt);
    g::wr16(g::r(g::S2) + TURNING_TILT, kEventTilt);
    g::charge(3);
    return true;
  }

  // Relayed: the taker gets the event and its data.
  gx::skips(kHandler);  // the part's own handler
  const s32 taker = find_taker(part);
  g::r(g::A0, u32(taker));
  g::pc(kAnswer);
  g::charge(kAnswerTest);
  if (taker < 0) return true;
  const u32 q = object_pool::record(taker);
  g::wr16(q + PART_REQUESTS, 1);
  // The order's words but its tag and parameter, which stay the taker's.
  static constexpr u32 kData[5] = {PART_ORDER_CODE, PART_ORDER_POINT, PART_ORDER_POINT + 4, PART_ORDER_POINT + 8,
                                   PART_ORDER_WORD};
  for (u32 at : kData) g::wr32(q + at, g::rd32(part + at));
  g::charge(kTakerEvent);
  return true;
}

}  // namespace

// a0 = part record.
GUEST_ROUTINE(80059194, 8005A428) { run_member(kPose, kTarget, kAim, serve_event); }
