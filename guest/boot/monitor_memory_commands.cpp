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

// Only the commands' ranges are given: the words of each step are an
// estimate, each check with its error answer as `check_request` counts it.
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
  // 86 words: the two conversions with their arguments (6), the access
  // byte and the limit (6), the buffer and the read's arguments (10), the
  // header's copy (8), the reply (5), each call's pair among them.
  constexpr int kConvert = 6 + 6, kRead = 10 + 2 + 8, kReply = 3 + 2;
  u32 n;
  if (!frame_length(frame, 0xBFC04738u, n)) return;
  checked c = check_request(n != 12, port_rec, frame, TEXT_BAD_LENGTH, 401, 0xBFC0475Cu,
                            kConvert + 3 + kAnswer + kRead + 3 + kAnswer + kReply);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  u32 count, address;
  g::charge(1);
  if (!order32(g::rd32(payload + 8), 0xBFC04764u, count)) return;
  g::charge(1);
  if (!order32(g::rd32(payload), 0xBFC04770u, address)) return;
  const u32 access = g::rd8(payload + 4);
  g::charge(6);
  c = check_request(count >= limit_of(port_rec), port_rec, frame, TEXT_BAD_COUNT, 401, 0xBFC047ACu,
                    kRead + 3 + kAnswer + kReply);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  const u32 buf = stack_buffer(8 + count);
  g::r(g::A0, address);
  g::r(g::A1, buf + MF_PAYLOAD);
  g::r(g::A2, count);
  g::r(g::A3, access);
  g::charge(10);
  if (!call_slot(svc + CS_MEM_READ, 0xBFC047C4u)) return;
  const s32 got = g::rs(g::V0);
  g::wr32(buf, g::rd32(frame));
  g::wr32(buf + 4, g::rd32(frame + 4));
  g::charge(8);
  c = check_request(got < 0 || u32(got) > count, port_rec, frame, TEXT_FAILED, 500, 0xBFC04808u, kReply);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  g::charge(3);
  if (!send_reply(port_rec, buf, u32(got), 0xBFC04810u)) return;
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
  // 85 words: the address's conversion with its argument (3), the length,
  // the access byte and the limit (6), the write's arguments (5), the
  // header's copy and the count's conversion and store (13), the reply (5),
  // each call's pair among them.
  constexpr int kConvert = 3 + 6, kWrite = 5 + 2 + 13 + 2, kReply = 3 + 2;
  u32 n;
  if (!frame_length(frame, 0xBFC04890u, n)) return;
  checked c = check_request(n < 13, port_rec, frame, TEXT_BAD_COUNT, 401, 0xBFC048B4u,
                            kConvert + 3 + kAnswer + kWrite + 3 + kAnswer + kReply);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  u32 address;
  g::charge(1);
  if (!order32(g::rd32(payload), 0xBFC048BCu, address)) return;
  const u32 data_length = n - 12;
  const u32 access = g::rd8(payload + 4);
  g::charge(6);
  c = check_request(data_length >= limit_of(port_rec), port_rec, frame, TEXT_BAD_DATA, 401, 0xBFC048F8u,
                    kWrite + 3 + kAnswer + kReply);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  g::r(g::A0, address);
  g::r(g::A1, payload + 12);
  g::r(g::A2, data_length);
  g::r(g::A3, access);
  g::charge(5);
  if (!call_slot(svc + CS_MEM_WRITE, 0xBFC04900u)) return;
  const s32 done = g::rs(g::V0);
  g::wr32(buf, g::rd32(frame));
  g::wr32(buf + 4, g::rd32(frame + 4));
  u32 word;
  g::charge(7);
  if (!order32(u32(done), 0xBFC04924u, word)) return;
  g::wr32(buf + MF_PAYLOAD, word);
  g::charge(6);
  c = check_request(done < 0 || u32(done) > data_length, port_rec, frame, TEXT_FAILED, 500, 0xBFC04960u, kReply);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  g::charge(3);
  if (!send_reply(port_rec, buf, 4, 0xBFC04968u)) return;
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
  // 89 words: the three tests of the length and the width (3 each, the
  // width's load and shift 3 besides) share one answer; the two conversions
  // with their arguments (6), the pattern's start (2) and pass (9), the
  // fifth argument and the fill's arguments (10, the call's pair besides),
  // its result (1), the count's conversion (3) and store (2), the reply (5).
  constexpr int kFill = 6 + 2 + 9 + 10 + 2 + 1 + 3 + kAnswer + 3 + 2 + 5;
  u32 n;
  if (!frame_length(frame, 0xBFC049E4u, n)) return;
  g::charge(3);
  if (n < 13) {
    gx::skips(3 + 3 + 3 + kFill);  // the width's tests and the fill
    g::charge(4);
    if (!send_error(port_rec, frame, TEXT_BAD_LENGTH, 401, 0xBFC04A2Cu)) return;
    return leave();
  }
  const u32 w = g::rd8(payload + 8);
  g::charge(3 + 3);
  if (w > 3) {
    gx::skips(3 + kFill);  // the pattern's test and the fill
    g::charge(4);
    if (!send_error(port_rec, frame, TEXT_BAD_LENGTH, 401, 0xBFC04A2Cu)) return;
    return leave();
  }
  checked c = check_request(n < 9 + (1u << w), port_rec, frame, TEXT_BAD_LENGTH, 401, 0xBFC04A2Cu, kFill);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  u32 address, count;
  g::charge(1);
  if (!order32(g::rd32(payload), 0xBFC04A34u, address)) return;
  g::charge(1);
  if (!order32(g::rd32(payload + 4), 0xBFC04A40u, count)) return;
  // The pattern, most significant byte first, carried from the low word
  // into the high word.
  u32 hi = 0, lo = 0;
  g::charge(2);
  for (u32 i = 0; i < (1u << w); ++i) {
    hi = (hi << 8) | (lo >> 24);
    lo = (lo << 8) + g::rd8(payload + 9 + i);
    gx::pass_end(i + 1 < (1u << w), 9, 9);
  }
  g::wr32(g::r(g::SP) + 16, w);  // the fifth argument
  g::r(g::A0, address);
  g::r(g::A1, count);
  g::r(g::A2, hi);
  g::r(g::A3, lo);
  g::charge(10);
  if (!call_slot(svc + CS_MEM_FILL, 0xBFC04A9Cu)) return;
  const s32 done = g::rs(g::V0);
  g::charge(1);
  c = check_request(done < 0 || u32(done) > count, port_rec, frame, TEXT_FAILED, 500, 0xBFC04AC4u, 3 + 2 + 5);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  u32 word;
  g::charge(1);
  if (!order32(u32(done), 0xBFC04ACCu, word)) return;
  g::wr32(payload, word);
  g::charge(2 + 3);  // the store, the reply's arguments
  if (!send_reply(port_rec, frame, 4, 0xBFC04AE8u)) return;
  leave();
}
