// The debugger's execution-control commands: they pass an array of
// three-word entries, a run mode with an address, one word, or a mode byte
// and two words to the target's routines. All answer with an empty reply;
// three of them answer before they act, so the debugger has its reply even
// when the routine does not come back.
#include "guest/boot/boot_support.h"
#include "guest/gx.h"

using namespace boot;

namespace {

// A handler's arguments and the records it uses.
struct request {
  u32 d, frame, port_rec, svc, payload, length;
};

request take(u32 base) {
  request q;
  q.d = g::r(g::A0);
  q.frame = g::r(g::A1);
  q.port_rec = g::rd32(q.d + MD_PORT);
  q.svc = g::rd32(q.d + MD_SERVICES);
  q.payload = q.frame + MF_PAYLOAD;
  q.length = 0;
  g::pc(base);
  g::charge(10);
  return q;
}

// The payload length's test (3); a wrong length answers 401 (the error's
// arguments 4, its call's pair besides) and leaves out the `rest` words of
// the handler's work. Only the handlers' ranges are given: the words of each
// step are an estimate, the same for the three handlers that use this; each
// handler's own work takes the rest of its range.
[[nodiscard]] bool wrong_length(const request& q, u32 want, u32 site, int rest, bool& failed) {
  g::charge(3);
  failed = q.length != want;
  if (!failed) {
    gx::skips(4 + 2);  // the error
    return true;
  }
  gx::skips(rest);
  g::charge(4);
  return send_error(q.port_rec, q.frame, TEXT_BAD_LENGTH, 401, site);
}

}  // namespace

// Entry array, a0 = descriptor, a1 = request of n three-word entries: the
// converted entries go to the target's load-record routine; the program's
// saved coprocessor-0 and FPU state is marked for writing back.
// 91 words: the split between the steps is an estimate (only the range is
// given): the frame and the records (17), the length's pair, the division
// (5), the length's check (5) and its 401's answer (7, the pair besides),
// the buffer (5), the loop's entry (4), a pass of 8 (the word's conversion
// with its pair, the store, the cursors' steps, the test and the branch
// back), the reply (5, the pair besides), the flag and the record routine's
// arguments (11, the pair besides), the frame's release (14, the return's
// pair besides). The steps the routine charges itself hold, in proportion to
// their words, the 31 words of the range no step names, and the calls' sites
// and the flag's place follow from the estimates in order.
GUEST_ROUTINE(BFC04390, BFC044F8) {
  constexpr int kPass = 8, kAnswer401 = 7 + 2, kAfterCheck = 5 + 4 + kPass + (5 + 2) + (11 + 2);
  const u32 ra = g::r(g::RA);
  request q = take(0xBFC04390u);
  g::frame fr(48);
  g::charge(7);  // the records' share
  const u32 sp_fixed = g::r(g::SP);
  auto leave = [&]() {
    g::r(g::SP, sp_fixed);
    g::r(g::V0, 0);
    fr.pop();
    g::charge(14);
    ret_from(ra);
  };
  if (!frame_length(q.frame, 0xBFC043D4u, q.length)) return;
  const u32 n = q.length / 12;
  gx::host_divides(1);
  g::charge(5 + 35 + 5);  // the division and its extra cycles, the length's check
  if (12 * n != q.length) {
    gx::skips(kAfterCheck);  // the entries, the reply and the record routine
    g::charge(kAnswer401 - 2);
    if (!send_error(q.port_rec, q.frame, TEXT_BAD_LENGTH, 401, 0xBFC04420u)) return;
    return leave();
  }
  gx::skips(kAnswer401);  // the 401's answer
  const u32 array = stack_buffer(12 * n);
  g::charge(5 + 4);
  if (n == 0) gx::skips(kPass);  // the loop not entered
  for (u32 i = 0; i < 3 * n; ++i) {
    u32 word;
    if (!order32(g::rd32(q.payload + 4 * i), 0xBFC0444Cu, word)) return;
    g::wr32(array + 4 * i, word);
    gx::pass_end(i + 1 < 3 * n, kPass - 2, kPass);
  }
  g::charge(5);
  if (!send_reply(q.port_rec, q.frame, 0, 0xBFC04480u)) return;
  g::pc(0xBFC04488u);
  g::wr8(state(MS_FLAGS), u8(g::rd8(state(MS_FLAGS)) | 1u));
  g::r(g::A0, array);
  g::r(g::A1, n);
  g::charge(11);
  if (!call_slot(q.svc + CS_RECORDS, 0xBFC044B4u)) return;
  leave();
}

// Run mode, a0 = descriptor, a1 = request {flags byte, -, address}: the
// target's mode routine with (flags AND 3, address), then event 0.
GUEST_ROUTINE(BFC044FC, BFC045AC) {
  const u32 ra = g::r(g::RA);
  request q = take(0xBFC044FCu);
  g::frame fr(32);
  auto leave = [&]() {
    g::r(g::V0, 0);
    fr.pop();
    g::charge(6);
    ret_from(ra);
  };
  if (!frame_length(q.frame, 0xBFC04524u, q.length)) return;
  // 45 words: the reply, the conversion, the mode's call (6) and the event
  // (4), with the three calls' pairs.
  bool failed;
  if (!wrong_length(q, 8, 0xBFC04548u, 6 + 4 + 6, failed)) return;
  if (failed) return leave();
  if (!send_reply(q.port_rec, q.frame, 0, 0xBFC04550u)) return;
  const u32 mode = g::rd8(q.payload) & 3u;
  u32 address;
  if (!order32(g::rd32(q.payload + 4), 0xBFC04558u, address)) return;
  g::r(g::A0, mode);
  g::r(g::A1, address);
  g::charge(6);
  if (!call_slot(q.svc + CS_MODE, 0xBFC04578u)) return;
  g::pc(0xBFC04580u);
  g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) | 1u);
  g::charge(4);
  leave();
}

// One word, a0 = descriptor, a1 = request {value}: answered first, then the
// target's routine +0x44 with the value; v0 = -2.
GUEST_ROUTINE(BFC045B0, BFC04640) {
  const u32 ra = g::r(g::RA);
  request q = take(0xBFC045B0u);
  g::frame fr(32);
  auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    fr.pop();
    g::charge(6);
    ret_from(ra);
  };
  if (!frame_length(q.frame, 0xBFC045D8u, q.length)) return;
  // 37 words: the conversion, the reply and the word's call (2), with the
  // three calls' pairs.
  bool failed;
  if (!wrong_length(q, 4, 0xBFC045FCu, 2 + 6, failed)) return;
  if (failed) return leave(0);
  u32 value;
  if (!order32(g::rd32(q.payload), 0xBFC04604u, value)) return;
  if (!send_reply(q.port_rec, q.frame, 0, 0xBFC0460Cu)) return;
  g::r(g::A0, value);
  g::charge(2);
  if (!call_slot(q.svc + CS_WORD, 0xBFC0461Cu)) return;
  leave(0xFFFFFFFEu);
}

// Mode byte and two words, a0 = descriptor, a1 = request {flags, -, first,
// second}: the target's routine +0x48 with ((flags AND 0xC0) OR (1 when flags
// bit 0 is clear), first, second), answered afterwards.
GUEST_ROUTINE(BFC04644, BFC0470C) {
  const u32 ra = g::r(g::RA);
  request q = take(0xBFC04644u);
  g::frame fr(40);
  auto leave = [&]() {
    g::r(g::V0, 0);
    fr.pop();
    g::charge(6);
    ret_from(ra);
  };
  if (!frame_length(q.frame, 0xBFC0466Cu, q.length)) return;
  // 51 words: the mode and the arguments (14), with the four calls' pairs.
  bool failed;
  if (!wrong_length(q, 12, 0xBFC04690u, 14 + 8, failed)) return;
  if (failed) return leave();
  const u32 flags = g::rd8(q.payload);
  const u32 mode = (flags & 0x80u) | (flags & 0x40u) | ((flags & 1u) ^ 1u);
  u32 first, second;
  if (!order32(g::rd32(q.payload + 4), 0xBFC04698u, first)) return;
  if (!order32(g::rd32(q.payload + 8), 0xBFC046A0u, second)) return;
  g::r(g::A0, mode);
  g::r(g::A1, first);
  g::r(g::A2, second);
  g::charge(14);
  if (!call_slot(q.svc + CS_SYNC, 0xBFC046E0u)) return;
  if (!send_reply(q.port_rec, q.frame, 0, 0xBFC046E8u)) return;
  leave();
}
