// The debugger's memory commands: read, write and fill target memory. Each
// checks the request against its length and the port's frame limit, hands
// the access to the target's routine (the range-checked transfers) and
// answers with the data or the count that routine reports.
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

// The largest payload, from the port's largest frame.
u32 limit_of(u32 port_rec) { return u32(g::rd16(port_rec + PR_MAX)) - 8; }

}  // namespace

// Memory read, a0 = descriptor, a1 = request {address, access byte, -, count}:
// the reply carries the bytes the target routine read.
GUEST_ROUTINE(BFC04710, BFC04864) {
  g::pc(0xBFC04710u);
  const u32 ra = g::r(g::RA);
  g::frame fr(48);
  const u32 sp_fixed = g::r(g::SP);
  const u32 d = g::r(g::A0), frame = g::r(g::A1);
  const u32 port_rec = g::rd32(d + MD_PORT);
  const u32 svc = g::rd32(d + MD_SERVICES);
  const u32 payload = frame + MF_PAYLOAD;
  g::charge(10);
  auto leave = [&]() {
    g::r(g::SP, sp_fixed);
    g::r(g::V0, 0);
    fr.pop();
    g::charge(8);
    ret_from(ra);
  };
  u32 n;
  if (!frame_length(frame, 0xBFC04738u, n)) return;
  if (n != 12) {
    if (!send_error(port_rec, frame, TEXT_BAD_LENGTH, 401, 0xBFC04758u)) return;
    return leave();
  }
  u32 count, address;
  if (!order32(g::rd32(payload + 8), 0xBFC04768u, count)) return;
  if (!order32(g::rd32(payload), 0xBFC04774u, address)) return;
  const u32 access = g::rd8(payload + 4);
  g::charge(4);
  if (count >= limit_of(port_rec)) {
    if (!send_error(port_rec, frame, TEXT_BAD_COUNT, 401, 0xBFC047A0u)) return;
    return leave();
  }
  const u32 buf = stack_buffer(8 + count);
  g::r(g::A0, address);
  g::r(g::A1, buf + MF_PAYLOAD);
  g::r(g::A2, count);
  g::r(g::A3, access);
  g::charge(6);
  if (!call_slot(svc + CS_MEM_READ, 0xBFC047D0u)) return;
  const s32 got = g::rs(g::V0);
  g::wr32(buf, g::rd32(frame));
  g::wr32(buf + 4, g::rd32(frame + 4));
  g::charge(8);
  if (got < 0 || u32(got) > count) {
    if (!send_error(port_rec, frame, TEXT_FAILED, 500, 0xBFC0480Cu)) return;
    return leave();
  }
  if (!send_reply(port_rec, buf, u32(got), 0xBFC04828u)) return;
  leave();
}

// Memory write, a0 = descriptor, a1 = request {address, access byte, -, data}:
// the reply carries the count the target routine wrote.
GUEST_ROUTINE(BFC04868, BFC049B8) {
  g::pc(0xBFC04868u);
  const u32 ra = g::r(g::RA);
  g::frame fr(56);
  const u32 d = g::r(g::A0), frame = g::r(g::A1);
  const u32 port_rec = g::rd32(d + MD_PORT);
  const u32 svc = g::rd32(d + MD_SERVICES);
  const u32 payload = frame + MF_PAYLOAD;
  const u32 buf = g::r(g::SP) + 24;  // the 12-byte reply
  g::charge(10);
  auto leave = [&]() {
    g::r(g::V0, 0);
    fr.pop();
    g::charge(8);
    ret_from(ra);
  };
  u32 n;
  if (!frame_length(frame, 0xBFC0488Cu, n)) return;
  if (n < 13) {
    if (!send_error(port_rec, frame, TEXT_BAD_COUNT, 401, 0xBFC048ACu)) return;
    return leave();
  }
  u32 address;
  if (!order32(g::rd32(payload), 0xBFC048BCu, address)) return;
  const u32 data_length = n - 12;
  const u32 access = g::rd8(payload + 4);
  g::charge(4);
  if (data_length >= limit_of(port_rec)) {
    if (!send_error(port_rec, frame, TEXT_BAD_DATA, 401, 0xBFC048F0u)) return;
    return leave();
  }
  g::r(g::A0, address);
  g::r(g::A1, payload + 12);
  g::r(g::A2, data_length);
  g::r(g::A3, access);
  g::charge(5);
  if (!call_slot(svc + CS_MEM_WRITE, 0xBFC04918u)) return;
  const s32 done = g::rs(g::V0);
  g::wr32(buf, g::rd32(frame));
  g::wr32(buf + 4, g::rd32(frame + 4));
  u32 word;
  if (!order32(u32(done), 0xBFC04938u, word)) return;
  g::wr32(buf + MF_PAYLOAD, word);
  g::charge(6);
  if (done < 0 || u32(done) > data_length) {
    if (!send_error(port_rec, frame, TEXT_FAILED, 500, 0xBFC04968u)) return;
    return leave();
  }
  if (!send_reply(port_rec, buf, 4, 0xBFC04984u)) return;
  leave();
}

// Memory fill, a0 = descriptor, a1 = request {address, count, width code w,
// a pattern of 2^w bytes}: the reply carries the count the target filled. A
// width code above 3, or a pattern longer than the request carries, is
// refused as a malformed request.
GUEST_ROUTINE(BFC049BC, BFC04B1C) {
  g::pc(0xBFC049BCu);
  const u32 ra = g::r(g::RA);
  g::frame fr(48);
  const u32 d = g::r(g::A0), frame = g::r(g::A1);
  const u32 port_rec = g::rd32(d + MD_PORT);
  const u32 svc = g::rd32(d + MD_SERVICES);
  const u32 payload = frame + MF_PAYLOAD;
  g::charge(10);
  auto leave = [&]() {
    g::r(g::V0, 0);
    fr.pop();
    g::charge(8);
    ret_from(ra);
  };
  u32 n;
  if (!frame_length(frame, 0xBFC049E0u, n)) return;
  const u32 w = n >= 13 ? g::rd8(payload + 8) : 0;
  if (n < 13 || w > 3 || n < 9 + (1u << w)) {
    if (!send_error(port_rec, frame, TEXT_BAD_LENGTH, 401, 0xBFC04A00u)) return;
    return leave();
  }
  u32 address, count;
  if (!order32(g::rd32(payload), 0xBFC04A10u, address)) return;
  if (!order32(g::rd32(payload + 4), 0xBFC04A1Cu, count)) return;
  // The pattern, most significant byte first, carried from the low word
  // into the high word.
  u32 hi = 0, lo = 0;
  for (u32 i = 0; i < (1u << w); ++i) {
    hi = (hi << 8) | (lo >> 24);
    lo = (lo << 8) + g::rd8(payload + 9 + i);
    g::loop(9);
  }
  g::wr32(g::r(g::SP) + 16, w);  // the fifth argument
  g::r(g::A0, address);
  g::r(g::A1, count);
  g::r(g::A2, hi);
  g::r(g::A3, lo);
  g::charge(6);
  if (!call_slot(svc + CS_MEM_FILL, 0xBFC04A90u)) return;
  const s32 done = g::rs(g::V0);
  g::charge(4);
  if (done < 0 || u32(done) > count) {
    if (!send_error(port_rec, frame, TEXT_FAILED, 500, 0xBFC04AC0u)) return;
    return leave();
  }
  u32 word;
  if (!order32(u32(done), 0xBFC04AD0u, word)) return;
  g::wr32(payload, word);
  g::charge(2);
  if (!send_reply(port_rec, frame, 4, 0xBFC04AECu)) return;
  leave();
}
