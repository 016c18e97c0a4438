// The player set-up message: when linked play starts, each cabinet sends the
// set-up state of both player records; the other cabinet sets its records up
// again with them, the sender's record 0 going to its record 1 and the
// sender's record 1 to its record 0.
#include "guest/link_control/link_control.h"

using namespace link_control;

namespace {

constexpr u32 kOp = 0x55;
constexpr u32 kOperands = 38;

// One entry of the received message.
struct entry {
  u32 key, start, state, track, mark_a, mark_b, setup, code;
};

entry read_entry(reader& in, s32* x, s32* y) {
  entry e{};
  e.key = in.h();
  e.start = in.h();
  e.state = u32(in.s24()) & 0x00FFFFFFu;
  e.track = in.h();
  e.mark_a = in.h();
  e.mark_b = in.h();
  e.setup = in.b();
  if (x) *x = in.s24();
  if (y) *y = in.s24();
  e.code = in.h();
  return e;
}

// Sets player record `index` up again from entry `e`: the set-up byte before
// the set-up routine, the rest after it so that the message's values stand.
bool apply(const entry& e, u32 index, u32 top, s32 x, s32 y, u32 site) {
  const u32 rec = kRecords + player_record::kRecordSize * index;
  g::wr8(rec + PR_PROGRESS, u8(e.setup));
  g::charge(4);
  // Turns the key into the word the record keeps at +856.
  if (!gx::call_args(kKeyEntry, site, 1, u32(s32(s16(u16(e.key)))))) return false;
  const u32 word = g::r(g::V0);
  const bool same = e.key == e.start;
  g::charge(6);
  // Player record set-up (index, word +856, state word, follow-up flag).
  if (!gx::call4(kRecordInit, site + 0x30, index, word, top | e.state, same ? 1 : 0)) return false;
  g::wr32(rec + PR_TIME_A, u32(x));
  g::wr32(rec + PR_TIME_B, u32(y));
  g::wr32(rec + PR_SEG_FRAMES, u32(s32(s16(u16(e.code)))));
  g::charge(8);
  if (s16(u16(e.track)) < -1) {
    gx::skips(2);  // the track position's store
    // The sender's record was following its track: step this one.
    if (!gx::call_args(kSegmentOpen, site + 0x5C, 1, rec)) return false;
  } else {
    g::wr16(rec + PR_TRACK_POS, u16(e.track));
    g::charge(2);
    gx::skips(3);  // the step's call with its move
  }
  g::charge(3);
  if (same) {
    g::wr16(rec + PR_MARK_A, u16(e.mark_a));
    g::wr16(rec + PR_MARK_B, u16(e.mark_b));
    g::charge(4);
  } else {
    gx::skips(4);  // the two marks' stores
  }
  return true;
}

}  // namespace

// Encoder: a1 = player set-up block (two 28-byte entries). v0 = a0 + 39.
GUEST_ROUTINE(800B03C4, 800B0588) {
  writer out{g::r(g::A0)};
  const u32 blk = g::r(g::A1);
  out.b(kOp);
  for (u32 k = 0; k < 2; ++k) {
    const u32 e = blk + 28 * k;
    out.h(g::rd16(e + 0));
    out.h(g::rd16(e + 2));
    out.w24(g::rd32(e + 4));
    out.h(g::rd16(e + 8));
    out.h(g::rd16(e + 10));
    out.h(g::rd16(e + 12));
    out.b(g::rd8(e + 14));
    if (k == 0) {
      out.w24(g::rd32(e + 16));
      out.w24(g::rd32(e + 20));
    }
    out.h(g::rd16(e + 24));
  }
  g::charge(112);
  give(out.p);
}

// Decoder: a0 = the first operand. v0 = a0 + 38. The split between the
// steps is an estimate: the frame and entry A's reads 93 words, entry B's
// 83, each record's set-up 39 (the track position's store 2 and the step's
// call 3, the marks' stores 4). The call sites are plausible ones, laid out
// by that split.
GUEST_ROUTINE(800B058C, 800B0998) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, kOperands)) {
    gx::skips(258);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(40, 32);
  reader in{a0};
  s32 x = 0, y = 0;
  const entry a = read_entry(in, &x, &y);
  g::charge(93);
  // The sender's record 0 becomes this cabinet's record 1 (driven by the
  // other cabinet: bits 31 and 30).
  if (!apply(a, 1, 0xC0000000u, x, y, 0x800B0714u)) return;
  in.p = a0 + 22;
  const entry b = read_entry(in, nullptr, nullptr);
  g::charge(83);
  // The sender's record 1 becomes record 0; both take the sender's own
  // counters.
  if (!apply(b, 0, 0x40000000u, x, y, 0x800B08FCu)) return;
  g::r(g::V0, a0 + kOperands);
  g::charge(4);
  fr.pop();
  g::ret();
}
