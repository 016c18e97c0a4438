// The host commands: the dispatcher takes the received request, looks its
// code up in the ROM's command table and runs the handler, or answers 401;
// the register handlers read and write one or all registers through the
// target's register routines, sized by its register table; the memory
// exchange writes bytes and answers with the bytes they replaced. A last
// routine sends a status-500 error frame of its own.
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

// The register table: 8-byte entries, word +0 the size; size 0 ends it.
u32 register_table(u32 d) { return g::rd32(g::rd32(d + MD_SERVICES) + CS_ITEMS); }
u32 size_of(u32 table, u32 i) { return g::rd32(table + 8 * i); }

// The number of registers before the terminating entry and their total size:
// the count and the sum cleared (2), a pass of 5 (the size's load and test,
// the sum, the count's step and the branch back) whose leaving pass runs the
// size's load and test (3).
void walk_table(u32 table, u32& count, u32& total) {
  count = 0;
  total = 0;
  g::charge(2);
  for (u32 s; (s = size_of(table, count)) != 0; ++count) {
    total += s;
    gx::loop_pass(5, 5);
  }
  g::charge(3);
  gx::skips(2);  // the rest of the leaving pass
}

// The registers before the terminating entry, counted on the host for the
// one-register commands' index guard: the program reads the entry of the
// index it is given without a walk, so the count costs no guest time.
u32 registers_in(u32 table) {
  u32 count = 0;
  while (size_of(table, count) != 0) ++count;
  return count;
}

struct request {
  u32 d, frame, port_rec, svc;
};

request take(u32 base) {
  request q;
  q.d = g::r(g::A0);
  q.frame = g::r(g::A1);
  q.port_rec = g::rd32(q.d + MD_PORT);
  q.svc = g::rd32(q.d + MD_SERVICES);
  g::pc(base);
  g::charge(10);
  return q;
}

// Calls the target's register routine at `slot` with (index, buffer); v0.
[[nodiscard]] bool register_call(u32 svc, u32 slot, u32 index, u32 buf, u32 site, s32& result) {
  g::r(g::A0, index);
  g::r(g::A1, buf);
  g::charge(2);
  if (!call_slot(svc + slot, site)) return false;
  result = g::rs(g::V0);
  return true;
}

}  // namespace

// The dispatcher, run by the event loop for a received request: takes the
// frame and runs the handler of its command code with (descriptor, frame).
// 29 words: the split between the steps is an estimate (only the range is
// given): the frame, the frame's and the code's loads and the code's test
// (7), the handler's load and test (3), the handler's arguments and the
// branch over the error (5, the call's pair besides), the error's arguments
// (4, its pair besides), the frame's release (4, the return's pair besides).
GUEST_ROUTINE(BFC05110, BFC05180) {
  g::pc(0xBFC05110u);
  const u32 ra = g::r(g::RA);
  g::frame fr(24);
  const u32 q = g::rd32(state(MS_RECEIVED));
  g::wr32(state(MS_RECEIVED), 0);
  const u32 code = g::rd8(q + MF_CODE);
  const u32 d = g::rd32(state(MS_DESCRIPTOR));
  g::charge(7);
  u32 handler = 0;
  if (code < COMMANDS) {
    handler = g::rd32(COMMAND_TABLE + 4 * code);
    g::charge(3);
  } else {
    gx::skips(3);  // the handler's load and test
  }
  if (handler != 0) {
    gx::skips(4 + 2);  // the error
    g::r(g::A0, d);
    g::r(g::A1, q);
    g::charge(3);
    g::pc(0xBFC05144u);
    if (!g::call_ptr(handler)) return;
    g::charge(2);
  } else {
    gx::skips(5 + 2);  // the handler's call
    g::charge(4);
    if (!send_error(g::rd32(d + MD_PORT), q, TEXT_NO_HANDLER, 401, 0xBFC05164u)) return;
  }
  fr.pop();
  g::charge(4);
  ret_from(ra);
}

// Read one register, request {index}: the reply carries its bytes. An index
// at or past the end of the register table, or a register larger than the
// 16-byte reply room, is refused as a malformed request.
// 66 words: the split between the steps is an estimate (only the range is
// given): the frame and the records (14), the length's pair, the length's
// check (3) and its 401's answer (kAnswer), the buffer (3), the index and
// its size (4), the read's arguments (2, the pair besides), the header's
// copies (5), the result's test (3) and the 500's answer (kAnswer), the
// reply's arguments (4, the pair besides), the frame's release (8, the
// return's pair besides). The steps the routine charges itself hold, in
// proportion to their words, the 10 words of the range no step names, and
// the calls' sites follow from the estimates.
GUEST_ROUTINE(BFC04B20, BFC04C24) {
  constexpr int kReply = 4 + 2, kAfterCheck = 3 + 4 + 2 + 2 + 5 + 3 + kAnswer + kReply;
  const u32 ra = g::r(g::RA);
  const request q = take(0xBFC04B20u);
  g::frame fr(56);
  g::charge(4);                      // the records' share
  const u32 buf = g::r(g::SP) + 24;  // 8-byte header and 16 register bytes
  auto leave = [&]() {
    g::r(g::V0, 0);
    fr.pop();
    g::charge(8);
    ret_from(ra);
  };
  u32 n;
  if (!frame_length(q.frame, 0xBFC04B58u, n)) return;
  const u32 i = g::rd8(q.frame + MF_PAYLOAD);
  const u32 table = register_table(q.d);
  const bool malformed = n != 1 || i >= registers_in(table) || size_of(table, i) > 16;
  checked c = check_request(malformed, q.port_rec, q.frame, TEXT_BAD_DATA, 401, 0xBFC04B7Cu, kAfterCheck);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  const u32 s = size_of(table, i);
  g::charge(3 + 4);
  s32 r;
  if (!register_call(q.svc, CS_REG_READ, i, buf + MF_PAYLOAD, 0xBFC04B90u, r)) return;
  g::wr32(buf, g::rd32(q.frame));
  g::wr32(buf + 4, g::rd32(q.frame + 4));
  g::charge(5);
  c = check_request(r < 0, q.port_rec, q.frame, TEXT_FAILED, 500, 0xBFC04BC8u, kReply);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  g::charge(kReply - 2);
  if (!send_reply(q.port_rec, buf, s, 0xBFC04BE0u)) return;
  leave();
}

// Read all registers: the reply carries every register of the table in
// order; a failing read answers 500 and sends none of them.
// 91 words: the split between the steps is an estimate (only the range is
// given): the frame and the records (18), the table (4), its walk
// (walk_table's 2 + 5), the buffer and the header's copies (14), the loop's entry
// (5), a pass of 12 (the read's arguments 2 and pair, the cursor's advance
// and the result's test 4, the index step, the next size's test and the
// branch back 4), the 500's answer (7, the pair besides), the reply's
// arguments (5, the pair besides), the frame's release (13, the return's pair
// besides). The steps outside the loop and the walk hold, in proportion to
// their words, the 28 words of the range no step names, the release no more
// than the words after the reply's call leave it.
GUEST_ROUTINE(BFC04C28, BFC04D90) {
  constexpr int kPass = 2 + 2 + 4 + 4, kReply = 5 + 2, kFailed = 7 + 2;
  const u32 ra = g::r(g::RA);
  const request q = take(0xBFC04C28u);
  g::frame fr(48);
  g::charge(8);  // the records' share
  const u32 sp_fixed = g::r(g::SP);
  auto leave = [&]() {
    g::r(g::SP, sp_fixed);
    g::r(g::V0, 0);
    fr.pop();
    g::charge(13);
    ret_from(ra);
  };
  const u32 table = register_table(q.d);
  g::charge(4);
  u32 count, total;
  walk_table(table, count, total);
  const u32 buf = stack_buffer(total + 8);
  g::wr32(buf, g::rd32(q.frame));
  g::wr32(buf + 4, g::rd32(q.frame + 4));
  u32 cursor = buf + MF_PAYLOAD;
  g::charge(14 + 5);
  if (count == 0) gx::skips(kPass);  // the loop not entered
  for (u32 i = 0; i < count; ++i) {
    s32 r;
    if (!register_call(q.svc, CS_REG_READ, i, cursor, 0xBFC04CE0u, r)) return;
    cursor += size_of(table, i);
    // The pass's words up to the result's test, run by the pass that leaves
    // on a failing call too.
    g::charge(4);
    if (r < 0) {
      gx::skips(4 + kReply);  // the rest of the pass, the reply
      g::charge(kFailed - 2);
      if (!send_error(q.port_rec, q.frame, TEXT_FAILED, 500, 0xBFC04D14u)) return;
      return leave();
    }
    gx::pass_end(i + 1 < count, 4, kPass);
  }
  gx::skips(kFailed);  // the 500's answer
  g::charge(kReply - 2);
  if (!send_reply(q.port_rec, buf, total, 0xBFC04D50u)) return;
  leave();
}

// Write one register, request {index, the register's bytes}: an empty reply.
// An index at or past the end of the register table is refused like a
// payload of the wrong length.
// 50 words: the split between the steps is an estimate (only the range is
// given): the frame and the records (10), the length's pair, the length's
// checks (6: the short length 2, the index's size 2, their test 2; the
// answer shared, kAnswer), the write's arguments (2, the pair besides), the
// result's test (3) and the 500's answer (kAnswer), the reply's arguments (3,
// the pair besides), the frame's release (6, the return's pair besides).
GUEST_ROUTINE(BFC04D94, BFC04E58) {
  constexpr int kReply = 3 + 2, kAfterCheck = 2 + 2 + 3 + kAnswer + kReply;
  const u32 ra = g::r(g::RA);
  const request q = take(0xBFC04D94u);
  g::frame fr(40);
  auto leave = [&]() {
    g::r(g::V0, 0);
    fr.pop();
    g::charge(6);
    ret_from(ra);
  };
  u32 n;
  if (!frame_length(q.frame, 0xBFC04DBCu, n)) return;
  const u32 i = g::rd8(q.frame + MF_PAYLOAD);
  const u32 table = register_table(q.d);
  const bool bad = n < 2 || i >= registers_in(table) || n != size_of(table, i) + 1;
  g::charge(3);
  checked c = check_request(bad, q.port_rec, q.frame, TEXT_BAD_COUNT, 401, 0xBFC04DECu, kAfterCheck);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  s32 r;
  if (!register_call(q.svc, CS_REGISTER, i, q.frame + MF_PAYLOAD + 1, 0xBFC04DF4u, r)) return;
  c = check_request(r < 0, q.port_rec, q.frame, TEXT_FAILED, 500, 0xBFC04E18u, kReply);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  g::charge(3);
  if (!send_reply(q.port_rec, q.frame, 0, 0xBFC04E2Cu)) return;
  leave();
}

// Write all registers, request {every register's bytes in table order}: an
// empty reply; a failing write answers 500 and leaves the earlier ones
// written.
// 83 words: the split between the steps is an estimate (only the range is
// given): the frame and the records (15), the table (3), its walk
// (walk_table's 2 + 5), the length (1, the pair besides), the count's check (3) and
// its 401's answer (kAnswer), the loop's entry (5), a pass of 12 (the
// write's arguments 2 and pair, the cursor's advance and the result's test
// 4, the index step, the next size's test and the branch back 4), the 500's
// answer (6, the pair besides), the reply's arguments (5, the pair besides),
// the frame's release (12, the return's pair besides). The steps the routine
// charges itself hold, in proportion to their words, the 16 words of the
// range no step names, and the calls' sites follow from the estimates in
// order (the walk's 7 words before the length's call).
GUEST_ROUTINE(BFC04E5C, BFC04FA4) {
  constexpr int kPass = 2 + 2 + 4 + 4, kReply = 5 + 2, kFailed = 6 + 2;
  const u32 ra = g::r(g::RA);
  const request q = take(0xBFC04E5Cu);
  g::frame fr(48);
  g::charge(5);  // the records' share
  auto leave = [&]() {
    g::r(g::V0, 0);
    fr.pop();
    g::charge(12);
    ret_from(ra);
  };
  const u32 table = register_table(q.d);
  g::charge(3);
  u32 count, total;
  walk_table(table, count, total);
  u32 n;
  g::charge(1);
  if (!frame_length(q.frame, 0xBFC04EC4u, n)) return;
  const checked c =
      check_request(n != total, q.port_rec, q.frame, TEXT_BAD_COUNT, 401, 0xBFC04EE8u, 5 + kPass + kFailed + kReply);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  u32 cursor = q.frame + MF_PAYLOAD;
  g::charge(5);
  if (count == 0) gx::skips(kPass);  // the loop not entered
  for (u32 i = 0; i < count; ++i) {
    s32 r;
    if (!register_call(q.svc, CS_REGISTER, i, cursor, 0xBFC04F0Cu, r)) return;
    cursor += size_of(table, i);
    // The pass's words up to the result's test, run by the pass that leaves
    // on a failing call too.
    g::charge(4);
    if (r < 0) {
      gx::skips(4 + kReply);  // the rest of the pass, the reply
      g::charge(kFailed - 2);
      if (!send_error(q.port_rec, q.frame, TEXT_FAILED, 500, 0xBFC04F4Cu)) return;
      return leave();
    }
    gx::pass_end(i + 1 < count, 4, kPass);
  }
  gx::skips(kFailed);  // the 500's answer
  g::charge(kReply - 2);
  if (!send_reply(q.port_rec, q.frame, 0, 0xBFC04F68u)) return;
  leave();
}

// Memory exchange, request {address, new bytes}: the bytes are written and
// the reply carries the bytes they replaced.
// 90 words: the split between the steps is an estimate (only the range is
// given): the frame and the records (10), three checks with their answers
// (`check_request`), the address's conversion (1), the count and the buffer
// (11), each target call's arguments (4), the after-write call's (3), the
// copy's (3), the reply's (3), the frame's release (8, the return's pair
// besides), each call's pair besides.
GUEST_ROUTINE(BFC04FA8, BFC0510C) {
  constexpr int kReply = 3 + 2, kTail = 3 + 2 + 3 + 2 + kReply;
  constexpr int kWrite = 4 + 2, kRead = 4 + 2, kAfterRead = kWrite + 3 + kAnswer + kTail;
  const u32 ra = g::r(g::RA);
  const request q = take(0xBFC04FA8u);
  g::frame fr(48);
  const u32 sp_fixed = g::r(g::SP);
  auto leave = [&]() {
    g::r(g::SP, sp_fixed);
    g::r(g::V0, 0);
    fr.pop();
    g::charge(8);
    ret_from(ra);
  };
  u32 n;
  if (!frame_length(q.frame, 0xBFC04FD0u, n)) return;
  checked c = check_request(n < 5, q.port_rec, q.frame, TEXT_BAD_DATA, 401, 0xBFC04FF4u,
                            1 + 2 + 11 + kRead + 3 + kAnswer + kAfterRead);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  u32 a;
  g::charge(1);
  if (!order32(g::rd32(q.frame + MF_PAYLOAD), 0xBFC04FFCu, a)) return;
  const u32 k = n - 4;
  const u32 buf = stack_buffer(k);
  g::charge(11);
  auto target = [&](u32 slot, u32 buffer, u32 site, s32& result) -> bool {
    g::r(g::A0, a);
    g::r(g::A1, buffer);
    g::r(g::A2, k);
    g::r(g::A3, 7);
    g::charge(4);
    if (!call_slot(q.svc + slot, site)) return false;
    result = g::rs(g::V0);
    return true;
  };
  s32 got, put;
  if (!target(CS_MEM_READ, buf, 0xBFC05040u, got)) return;
  c = check_request(u32(got) != k, q.port_rec, q.frame, TEXT_FAILED, 500, 0xBFC05064u, kAfterRead);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  if (!target(CS_MEM_WRITE, q.frame + MF_PAYLOAD + 4, 0xBFC0506Cu, put)) return;
  c = check_request(put != got, q.port_rec, q.frame, TEXT_FAILED, 500, 0xBFC05090u, kTail);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  g::r(g::A0, 0xC0);
  g::r(g::A1, a);
  g::r(g::A2, k);
  g::charge(3);
  if (!call_slot(q.svc + CS_SYNC, 0xBFC05098u)) return;
  g::charge(3);
  if (!copy(q.frame + MF_PAYLOAD, buf, k, 0xBFC050ACu)) return;
  g::charge(3);
  if (!send_reply(q.port_rec, q.frame, k, 0xBFC050C0u)) return;
  leave();
}

// A status-500 error frame of the monitor's own, built in a buffer on the
// stack (its header cleared) that holds the whole message.
GUEST_ROUTINE(BFC05184, BFC051CC) {
  g::pc(0xBFC05184u);
  const u32 ra = g::r(g::RA);
  g::frame fr(24);
  const u32 sp_fixed = g::r(g::SP);
  // The message's length, read here only to size the buffer.
  u32 len = 0;
  while (len < 0xFFFFu && g::rd8(TEXT_FAILED + len) != 0) ++len;
  const u32 buf = stack_buffer(10 + len > 32 ? 10 + len : 32);
  for (u32 i = 0; i < 8; ++i) g::wr8(buf + i, 0);
  // 19 words: the split between the frame, the buffer and the header's
  // clearing and the error's arguments (10) is an estimate (only the range
  // is given).
  g::charge(10);
  if (!send_error(port(), buf, TEXT_FAILED, 500, 0xBFC051ACu)) return;
  g::r(g::SP, sp_fixed);
  fr.pop();
  g::charge(5);
  ret_from(ra);
}
