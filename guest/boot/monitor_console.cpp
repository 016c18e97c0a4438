// Console and notice traffic with the host: the notice frame and the console
// output frame queued in the transmit buffer for event 2 to send, a console
// character written straight through the link driver, the registration of a
// console input buffer (a frame that is held, never sent), and the routines
// that read the host's console reply and store its console input.
#include "guest/boot/boot_support.h"

using namespace boot;

namespace {

// The byte count a console routine accepts: at most the payload limit; a
// negative count is taken as 0.
u32 accepted(s32 count) {
  const s32 limit = s32(payload_limit());
  if (count < 0) return 0;
  return count < limit ? u32(count) : u32(limit);
}

// The frame's type and code and its payload length (through the link's byte
// order).
[[nodiscard]] bool set_header(u32 buf, u32 type, u32 code, u32 length, u32 site) {
  g::wr8(buf + MF_TYPE, u8(type));
  g::wr8(buf + MF_CODE, u8(code));
  u32 v;
  if (!order16(length & 0xFFFFu, site, v)) return false;
  g::wr16(buf + MF_LENGTH, u16(v));
  g::charge(4);
  return true;
}

void post_send() {
  g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) | 4u);
  g::charge(4);
}

}  // namespace

// Queue the notice, a0 = byte value, a1 = halfword value: a frame of type 2,
// code 6 carrying (byte << 16) OR halfword; a pending event 0 is withdrawn.
GUEST_ROUTINE(BFC0592C, BFC059D8) {
  g::pc(0xBFC0592Cu);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 a0 = g::r(g::A0), a1 = g::r(g::A1);
  const u32 buf = tx_buffer();
  g::charge(8);
  auto leave = [&]() {
    fr.pop();
    g::charge(4);
    ret_from(ra);
  };
  if (buf == 0) return leave();
  g::wr32(state(MS_ACCEPTED), g::rd32(state(MS_ACCEPTED)) & ~1u);
  const u32 posted = g::rd32(state(MS_POSTED));
  g::wr32(state(MS_REQUEST), buf);
  g::wr32(state(MS_POSTED), posted & ~1u);
  g::charge(8);
  u32 word;
  if (!order32(((a0 & 0xFFu) << 16) | (a1 & 0xFFFFu), 0xBFC05980u, word)) return;
  g::wr32(buf + MF_PAYLOAD, word);
  if (!set_header(buf, 2, 6, 4, 0xBFC059A0u)) return;
  post_send();
  leave();
}

// A console character straight through the link, a0 = character:
// v0 = -(a0 AND 0xFF).
GUEST_ROUTINE(BFC059DC, BFC05A14) {
  g::pc(0xBFC059DCu);
  const u32 ra = g::r(g::RA);
  g::frame fr(24);
  const u32 c = g::r(g::A0) & 0xFFu;
  g::r(g::A0, c);
  g::charge(6);
  if (!call_slot(port() + PR_CONSOLE, 0xBFC059F4u)) return;
  g::r(g::V0, 0u - c);
  fr.pop();
  g::charge(4);
  ret_from(ra);
  g::charge(1);  // words no charge held (the count is the range's, their place an estimate)
}

// Queue console output, a0 = text, a1 = byte count: a frame of type 2, code
// 8 with at most the payload limit of bytes; v0 = the bytes queued, -1
// without a transmit buffer or text.
GUEST_ROUTINE(BFC05A18, BFC05AC4) {
  g::pc(0xBFC05A18u);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 text = g::r(g::A0);
  const s32 count = g::rs(g::A1);
  const u32 buf = tx_buffer();
  g::charge(8);
  auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    fr.pop();
    g::charge(5);
    ret_from(ra);
  };
  if (buf == 0 || text == 0) return leave(0xFFFFFFFFu);
  g::wr32(state(MS_REQUEST), buf);
  const u32 n = accepted(count);
  g::charge(8);
  if (!copy(buf + MF_PAYLOAD, text, n, 0xBFC05A70u)) return;
  if (!set_header(buf, 2, 8, n, 0xBFC05A94u)) return;
  post_send();
  leave(n);
}

// The host's reply to console output, a2 = reply frame: v0 = its first
// payload halfword.
GUEST_ROUTINE(BFC05AC8, BFC05AE4) {
  g::pc(0xBFC05AC8u);
  const u32 ra = g::r(g::RA);
  g::frame fr(24);
  g::charge(4);
  u32 v;
  if (!order16(g::rd16(g::r(g::A2) + MF_PAYLOAD), 0xBFC05AD0u, v)) return;
  g::r(g::V0, v);
  fr.pop();
  ret_from(ra);
}

// Register console input, a0 = destination, a1 = byte count: a held frame
// of type 0x82, code 8 recording both; v0 = the bytes accepted, -1 without a
// transmit buffer.
GUEST_ROUTINE(BFC05AE8, BFC05B98) {
  g::pc(0xBFC05AE8u);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 dest = g::r(g::A0);
  const s32 count = g::rs(g::A1);
  const u32 buf = tx_buffer();
  g::charge(8);
  auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    fr.pop();
    g::charge(5);
    ret_from(ra);
  };
  if (buf == 0) return leave(0xFFFFFFFFu);
  g::wr32(state(MS_REQUEST), buf);
  const u32 n = accepted(count);
  if (!set_header(buf, 0x82, 8, n, 0xBFC05B50u)) return;
  g::wr32(buf + MF_PAYLOAD, dest);  // in the monitor's order: this frame never travels
  post_send();
  leave(n);
}

// Store console input, a0 = descriptor, a1 = the registration frame, a2 =
// the host's input frame: the bytes (at most the registered count) go to the
// registered destination and the host frame goes back as the reply with the
// count stored; v0 = that count, -1 for a zero destination.
GUEST_ROUTINE(BFC05B9C, BFC05C38) {
  g::pc(0xBFC05B9Cu);
  const u32 ra = g::r(g::RA);
  g::frame fr(40);
  const u32 d = g::r(g::A0), reg = g::r(g::A1), host = g::r(g::A2);
  g::charge(8);
  auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    fr.pop();
    g::charge(6);
    ret_from(ra);
  };
  u32 r, h;
  if (!frame_length(reg, 0xBFC05BB8u, r)) return;
  if (!frame_length(host, 0xBFC05BC8u, h)) return;
  const u32 n = s32(h) < s32(r) ? h : r;
  const u32 dest = g::rd32(reg + MF_PAYLOAD);
  g::charge(4);
  if (dest == 0) return leave(0xFFFFFFFFu);
  if (!copy(dest, host + MF_PAYLOAD, n, 0xBFC05BECu)) return;
  u32 v;
  if (!order16(n, 0xBFC05BF8u, v)) return;
  g::wr16(host + MF_PAYLOAD, u16(v));
  g::r(g::A0, g::rd32(d + MD_PORT));
  g::r(g::A1, host);
  g::r(g::A2, 2);
  g::charge(4);
  if (!g::call(SEND_REPLY, 0xBFC05C10u)) return;
  leave(n);
}
