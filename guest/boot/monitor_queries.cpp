// The debugger's information commands: echo, identify (byte order and the
// target's name), the item list and the name list (with the program image in
// the boot ROM as the last name). Each answers with exactly one reply or
// error reply; a reply with more payload than the request is built in a
// buffer on the handler's stack under a copy of the request's header.
#include "guest/boot/boot_support.h"
#include "guest/gx.h"

using namespace boot;

namespace {

// Copies the request's 8 header bytes (two words) into a reply buffer.
void copy_header(u32 buf, u32 frame) {
  g::wr32(buf, g::rd32(frame));
  g::wr32(buf + 4, g::rd32(frame + 4));
  g::charge(4);
}

}  // namespace

// Echo, a0 = descriptor, a1 = request: an empty reply.
GUEST_ROUTINE(BFC03F68, BFC03F88) {
  g::pc(0xBFC03F68u);
  const u32 ra = g::r(g::RA);
  g::frame fr(24);
  const u32 d = g::r(g::A0), frame = g::r(g::A1);
  gx::stretch(0xBFC03F68u, 0xBFC03F70u);
  if (!send_reply(g::rd32(d + MD_PORT), frame, 0, 0xBFC03F74u)) return;
  g::r(g::V0, 0);
  fr.pop();
  gx::exit_stretch(0xBFC03F7Cu, 0xBFC03F88u);
  ret_from(ra);
}

// Identify, a0 = descriptor, a1 = request with one payload byte: the reply
// carries the byte-order flag (0 or 1) and the target's name.
// 62 words: the split between the steps is an estimate (only the range is
// given): the frame (8), the length's check with its answer, the name, the
// buffer, the flag and the arguments of the name's length, the copy and the
// reply (25, the three calls' pairs besides), the header (4), the frame's
// release (6, the return's pair besides).
GUEST_ROUTINE(BFC03F8C, BFC04080) {
  g::pc(0xBFC03F8Cu);
  const u32 ra = g::r(g::RA);
  g::frame fr(40);
  const u32 sp_fixed = g::r(g::SP);
  const u32 d = g::r(g::A0), frame = g::r(g::A1);
  const u32 port_rec = g::rd32(d + MD_PORT);
  g::charge(8);
  auto leave = [&]() {
    g::r(g::SP, sp_fixed);
    g::r(g::V0, 0);
    fr.pop();
    g::charge(6);
    ret_from(ra);
  };
  u32 n;
  if (!frame_length(frame, 0xBFC03FACu, n)) return;
  const checked c = check_request(n != 1, port_rec, frame, TEXT_BAD_LENGTH, 401, 0xBFC03FD0u, 25 + 6 + 4);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  const u32 name = g::rd32(d + MD_NAME);
  u32 len;
  g::charge(2);
  if (!length_of(name, 0xBFC03FD8u, len)) return;
  const u32 buf = stack_buffer(8 + len + 1);
  g::wr8(buf + MF_PAYLOAD, g::rd32(d + MD_ORDER) != 0 ? 1 : 0);
  g::charge(20);
  if (!copy(buf + MF_PAYLOAD + 1, name, len, 0xBFC04030u)) return;
  copy_header(buf, frame);
  g::charge(3);
  if (!send_reply(port_rec, buf, len + 1, 0xBFC04054u)) return;
  leave();
}

// Item list, a0 = descriptor, a1 = request: the number of items, then each
// item's code byte and zero-terminated name.
// 86 words: the split between the steps is an estimate (only the range is
// given): the frame and the list (12), its check with the 500 answer, the
// first walk's start (3) and pass of 10 (the entry's test 3, the length
// with its call's pair 7), the buffer, the count and the second walk's start
// (12), its pass of 19 (the test 3, the code byte, the length and the copy
// 12 with their calls' pairs), the header (4), the reply (5), the frame's
// release (10, the return's pair besides). A walk's last pass runs only the
// entry's test.
GUEST_ROUTINE(BFC04084, BFC041D8) {
  constexpr int kWalk1 = 10, kWalk2 = 19, kAfter = 3 + kWalk1 + 12 + kWalk2 + 4 + 5;
  g::pc(0xBFC04084u);
  const u32 ra = g::r(g::RA);
  g::frame fr(48);
  const u32 sp_fixed = g::r(g::SP);
  const u32 d = g::r(g::A0), frame = g::r(g::A1);
  const u32 port_rec = g::rd32(d + MD_PORT);
  const u32 list = g::rd32(g::rd32(d + MD_SERVICES) + CS_ITEMS);
  g::charge(12);
  auto leave = [&]() {
    g::r(g::SP, sp_fixed);
    g::r(g::V0, 0);
    fr.pop();
    g::charge(10);
    ret_from(ra);
  };
  const checked c = check_request(list == 0, port_rec, frame, TEXT_NO_ITEMS, 500, 0xBFC040D0u, kAfter);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  u32 k = 0, total = 0;
  g::charge(3);
  for (u32 e = list;; e += 8) {
    g::charge(3);
    if (g::rd32(e) == 0) {
      gx::skips(kWalk1 - 3);  // the pass's body
      break;
    }
    u32 len;
    if (!length_of(g::rd32(e + 4), 0xBFC040D8u, len)) return;
    total += len + 2;
    ++k;
    gx::loop_pass(5, kWalk1);
  }
  const u32 buf = stack_buffer(8 + total + 1);
  g::wr8(buf + MF_PAYLOAD, u8(k));
  u32 out = buf + MF_PAYLOAD + 1;
  g::charge(12);
  for (u32 e = list;; e += 8) {
    g::charge(3);
    if (g::rd32(e) == 0) {
      gx::skips(kWalk2 - 3);  // the pass's body
      break;
    }
    g::wr8(out++, g::rd8(e + 3));
    const u32 name = g::rd32(e + 4);
    u32 len;
    if (!length_of(name, 0xBFC040E0u, len)) return;
    if (!copy(out, name, len + 1, 0xBFC040E8u)) return;
    out += len + 1;
    gx::loop_pass(12, kWalk2);
  }
  copy_header(buf, frame);
  g::charge(3);
  if (!send_reply(port_rec, buf, total + 1, 0xBFC04130u)) return;
  leave();
}

// Name list, a0 = descriptor, a1 = request: the number of names plus one,
// each zero-terminated name, then the name of the program image in the boot
// ROM: a 4-character prefix and the image's address in hexadecimal.
// 109 words: the split between the steps is an estimate (only the range is
// given): the frame and the list (12), its check with the 500 answer, the
// first walk's start (3) and pass of 9 (the entry's test 3, the length with
// its call's pair 6), the buffer, the count and the second walk's start
// (15), its pass of 14 (the test 3, the length and the copy 11 with their
// calls' pairs), the prefix (12), the digits' start (3) and pass of 9 (8,
// and one word for the letter or the digit arm it leaves out), the last
// zero (2), the header (4), the reply (5), the frame's release (10, the
// return's pair besides). A walk's last pass runs only the entry's test.
GUEST_ROUTINE(BFC041DC, BFC0438C) {
  constexpr int kWalk1 = 9, kWalk2 = 14, kDigit = 9;
  constexpr int kAfter = 3 + kWalk1 + 15 + kWalk2 + 12 + 3 + kDigit + 2 + 4 + 5;
  g::pc(0xBFC041DCu);
  const u32 ra = g::r(g::RA);
  g::frame fr(48);
  const u32 sp_fixed = g::r(g::SP);
  const u32 d = g::r(g::A0), frame = g::r(g::A1);
  const u32 port_rec = g::rd32(d + MD_PORT);
  const u32 list = g::rd32(g::rd32(d + MD_SERVICES) + CS_NAMES);
  g::charge(12);
  auto leave = [&]() {
    g::r(g::SP, sp_fixed);
    g::r(g::V0, 0);
    fr.pop();
    g::charge(10);
    ret_from(ra);
  };
  const checked c = check_request(list == 0, port_rec, frame, TEXT_NO_NAMES, 500, 0xBFC04228u, kAfter);
  if (c != checked::passed) return c == checked::answered ? leave() : void();
  u32 k = 0, total = 0;
  g::charge(3);
  for (u32 e = list;; e += 4) {
    g::charge(3);
    if (g::rd32(e) == 0) {
      gx::skips(kWalk1 - 3);  // the pass's body
      break;
    }
    u32 len;
    if (!length_of(g::rd32(e), 0xBFC04230u, len)) return;
    total += len + 1;
    ++k;
    gx::loop_pass(4, kWalk1);
  }
  const u32 buf = stack_buffer(8 + total + 14);
  g::wr8(buf + MF_PAYLOAD, u8(k + 1));
  u32 out = buf + MF_PAYLOAD + 1;
  g::charge(15);
  for (u32 e = list;; e += 4) {
    g::charge(3);
    if (g::rd32(e) == 0) {
      gx::skips(kWalk2 - 3);  // the pass's body
      break;
    }
    const u32 name = g::rd32(e);
    u32 len;
    if (!length_of(name, 0xBFC04238u, len)) return;
    if (!copy(out, name, len + 1, 0xBFC04240u)) return;
    out += len + 1;
    gx::loop_pass(7, kWalk2);
  }
  g::pc(0xBFC04278u);
  for (u32 i = 0; i < 4; ++i) g::wr8(out++, g::rd8(IMAGE_PREFIX + i));
  g::charge(12 + 3);
  for (s32 shift = 28; shift >= 0; shift -= 4) {
    const u32 digit = (IMAGE >> shift) & 0xFu;
    g::wr8(out++, u8(digit < 10 ? '0' + digit : 'A' + digit - 10));
    gx::skips(1);  // the other arm
    gx::pass_end(shift > 0, 8, kDigit);
  }
  g::wr8(out, 0);
  g::charge(2);
  copy_header(buf, frame);
  g::charge(3);
  if (!send_reply(port_rec, buf, total + 14, 0xBFC04278u)) return;
  leave();
}
