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
  if (!frame_length(frame, 0xBFC03FA4u, n)) return;
  if (n != 1) {
    if (!send_error(port_rec, frame, TEXT_BAD_LENGTH, 401, 0xBFC03FC4u)) return;
    return leave();
  }
  const u32 name = g::rd32(d + MD_NAME);
  u32 len;
  if (!length_of(name, 0xBFC03FD8u, len)) return;
  const u32 buf = stack_buffer(8 + len + 1);
  g::wr8(buf + MF_PAYLOAD, g::rd32(d + MD_ORDER) != 0 ? 1 : 0);
  g::charge(8);
  if (!copy(buf + MF_PAYLOAD + 1, name, len, 0xBFC0401Cu)) return;
  copy_header(buf, frame);
  if (!send_reply(port_rec, buf, len + 1, 0xBFC04058u)) return;
  leave();
}

// Item list, a0 = descriptor, a1 = request: the number of items, then each
// item's code byte and zero-terminated name.
GUEST_ROUTINE(BFC04084, BFC041D8) {
  g::pc(0xBFC04084u);
  const u32 ra = g::r(g::RA);
  g::frame fr(48);
  const u32 sp_fixed = g::r(g::SP);
  const u32 d = g::r(g::A0), frame = g::r(g::A1);
  const u32 port_rec = g::rd32(d + MD_PORT);
  const u32 list = g::rd32(g::rd32(d + MD_SERVICES) + CS_ITEMS);
  g::charge(10);
  auto leave = [&]() {
    g::r(g::SP, sp_fixed);
    g::r(g::V0, 0);
    fr.pop();
    g::charge(8);
    ret_from(ra);
  };
  if (list == 0) {
    if (!send_error(port_rec, frame, TEXT_NO_ITEMS, 500, 0xBFC040B4u)) return;
    return leave();
  }
  u32 k = 0, total = 0;
  for (u32 e = list; g::rd32(e) != 0; e += 8) {
    u32 len;
    if (!length_of(g::rd32(e + 4), 0xBFC040DCu, len)) return;
    total += len + 2;
    ++k;
    g::loop(8);
  }
  const u32 buf = stack_buffer(8 + total + 1);
  g::wr8(buf + MF_PAYLOAD, u8(k));
  u32 out = buf + MF_PAYLOAD + 1;
  g::charge(6);
  for (u32 e = list; g::rd32(e) != 0; e += 8) {
    g::wr8(out++, g::rd8(e + 3));
    const u32 name = g::rd32(e + 4);
    u32 len;
    if (!length_of(name, 0xBFC04140u, len)) return;
    if (!copy(out, name, len + 1, 0xBFC04154u)) return;
    out += len + 1;
    g::loop(12);
  }
  copy_header(buf, frame);
  if (!send_reply(port_rec, buf, total + 1, 0xBFC041A4u)) return;
  leave();
}

// Name list, a0 = descriptor, a1 = request: the number of names plus one,
// each zero-terminated name, then the name of the program image in the boot
// ROM: a 4-character prefix and the image's address in hexadecimal.
GUEST_ROUTINE(BFC041DC, BFC0438C) {
  g::pc(0xBFC041DCu);
  const u32 ra = g::r(g::RA);
  g::frame fr(48);
  const u32 sp_fixed = g::r(g::SP);
  const u32 d = g::r(g::A0), frame = g::r(g::A1);
  const u32 port_rec = g::rd32(d + MD_PORT);
  const u32 list = g::rd32(g::rd32(d + MD_SERVICES) + CS_NAMES);
  g::charge(10);
  auto leave = [&]() {
    g::r(g::SP, sp_fixed);
    g::r(g::V0, 0);
    fr.pop();
    g::charge(8);
    ret_from(ra);
  };
  if (list == 0) {
    if (!send_error(port_rec, frame, TEXT_NO_NAMES, 500, 0xBFC0420Cu)) return;
    return leave();
  }
  u32 k = 0, total = 0;
  for (u32 e = list; g::rd32(e) != 0; e += 4) {
    u32 len;
    if (!length_of(g::rd32(e), 0xBFC04230u, len)) return;
    total += len + 1;
    ++k;
    g::loop(7);
  }
  const u32 buf = stack_buffer(8 + total + 14);
  g::wr8(buf + MF_PAYLOAD, u8(k + 1));
  u32 out = buf + MF_PAYLOAD + 1;
  g::charge(6);
  for (u32 e = list; g::rd32(e) != 0; e += 4) {
    const u32 name = g::rd32(e);
    u32 len;
    if (!length_of(name, 0xBFC04290u, len)) return;
    if (!copy(out, name, len + 1, 0xBFC042A4u)) return;
    out += len + 1;
    g::loop(10);
  }
  g::pc(0xBFC042C0u);
  for (u32 i = 0; i < 4; ++i) g::wr8(out++, g::rd8(IMAGE_PREFIX + i));
  g::charge(8);
  for (s32 shift = 28; shift >= 0; shift -= 4) {
    const u32 digit = (IMAGE >> shift) & 0xFu;
    g::wr8(out++, u8(digit < 10 ? '0' + digit : 'A' + digit - 10));
    g::loop(8);
  }
  g::wr8(out, 0);
  copy_header(buf, frame);
  if (!send_reply(port_rec, buf, total + 14, 0xBFC0436Cu)) return;
  leave();
}
