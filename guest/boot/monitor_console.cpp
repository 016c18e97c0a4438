// Console and notice traffic with the host: the notice frame and the console
// output frame queued in the transmit buffer for event 2 to send, a console
// character written straight through the link driver, the registration of a
// console input buffer (a frame that is held, never sent), and the routines
// that read the host's console reply and store its console input.
#include "guest/boot/boot_support.h"
#include "guest/gx.h"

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
// 44 words, two calls. Only the steps are given: the words of each are an
// estimate. Every path runs the frame and the buffer's test (8) and the
// frame's release (4, the return's pair besides); a buffer the pending,
// request and posted words (12), the payload's argument and store (6), the
// header (4, its length's call besides) and the posted event (4): the path
// with a buffer runs every word, the other leaves those out.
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
  if (buf == 0) {
    gx::skips(12 + 2 + 6 + 4 + 2 + 4);  // the queuing steps with the two calls' pairs
    return leave();
  }
  g::wr32(state(MS_ACCEPTED), g::rd32(state(MS_ACCEPTED)) & ~1u);
  const u32 posted = g::rd32(state(MS_POSTED));
  g::wr32(state(MS_REQUEST), buf);
  g::wr32(state(MS_POSTED), posted & ~1u);
  g::charge(12);
  u32 word;
  if (!order32(((a0 & 0xFFu) << 16) | (a1 & 0xFFFFu), 0xBFC0597Cu, word)) return;
  g::wr32(buf + MF_PAYLOAD, word);
  g::charge(6);
  if (!set_header(buf, 2, 6, 4, 0xBFC0599Cu)) return;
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
// 44 words, two calls. Only the steps are given: the words of each are an
// estimate. Every path runs the frame and the buffer's test (6) and the
// frame's release (5, the return's pair besides); a buffer the text's test
// (2); either missing the -1 (1); both the request's store with the payload
// limit and its test (8), the count's move when it is not above the limit
// (1), the copy's arguments and the header's moves (7, the copy's call
// besides), the header (4, its length's call besides) and the posted event
// (4).
GUEST_ROUTINE(BFC05A18, BFC05AC4) {
  g::pc(0xBFC05A18u);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 text = g::r(g::A0);
  const s32 count = g::rs(g::A1);
  const u32 buf = tx_buffer();
  g::charge(6);
  auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    fr.pop();
    g::charge(5);
    ret_from(ra);
  };
  constexpr int kQueued = 8 + 1 + 2 + 7 + 4 + 2 + 4;  // the queuing steps with the two calls' pairs
  if (buf == 0) {
    g::charge(1);
    gx::skips(2 + kQueued);
    return leave(0xFFFFFFFFu);
  }
  g::charge(2);
  if (text == 0) {
    g::charge(1);
    gx::skips(kQueued);
    return leave(0xFFFFFFFFu);
  }
  gx::skips(1);  // the -1
  g::wr32(state(MS_REQUEST), buf);
  const s32 limit = s32(payload_limit());
  const u32 n = accepted(count);
  g::charge(8);
  gx::step_if(count <= limit, 1);
  if (!copy(buf + MF_PAYLOAD, text, n, 0xBFC05A5Cu)) return;
  g::charge(7);
  if (!set_header(buf, 2, 8, n, 0xBFC05A80u)) return;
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
  if (!order16(g::rd16(g::r(g::A2) + MF_PAYLOAD), 0xBFC05AD8u, v)) return;
  g::r(g::V0, v);
  fr.pop();
  ret_from(ra);
}

// Register console input, a0 = destination, a1 = byte count: a held frame
// of type 0x82, code 8 recording both; v0 = the bytes accepted, -1 without a
// transmit buffer.
//
// 45 words, one call. Only the steps are given: the words of each are an
// estimate. Every path runs the frame and the buffer's test (8) and the
// frame's release (5, the return's pair besides); a missing buffer the -1
// (1); a buffer the request's store with the payload limit and its test
// (12), the count's move when it is not above the limit (1), the header
// (4, its length's call besides), the length's argument and the
// destination's store (6) and the posted event (4).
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
  if (buf == 0) {
    g::charge(1);
    gx::skips(12 + 1 + 4 + 2 + 6 + 4);  // the queuing steps and the length's call pair
    return leave(0xFFFFFFFFu);
  }
  gx::skips(1);  // the -1
  g::wr32(state(MS_REQUEST), buf);
  const s32 limit = s32(payload_limit());
  const u32 n = accepted(count);
  g::charge(12);
  gx::step_if(count <= limit, 1);
  if (!set_header(buf, 0x82, 8, n, 0xBFC05B3Cu)) return;
  g::wr32(buf + MF_PAYLOAD, dest);  // in the monitor's order: this frame never travels
  g::charge(6);
  post_send();
  leave(n);
}

// Store console input, a0 = descriptor, a1 = the registration frame, a2 =
// the host's input frame: the bytes (at most the registered count) go to the
// registered destination and the host frame goes back as the reply with the
// count stored; v0 = that count, -1 for a zero destination.
// 40 words, five calls. Only the steps are given: the words of each are an
// estimate. Every path runs the frame (8), the two lengths' calls, their
// masks and the count's test (5), the destination's load and test (3) and
// the frame's release (6, the return's pair besides); the count's move when
// the host's length is the smaller (1); a zero destination the -1 (1);
// another the copy, the count's store with the reply's arguments (4) and
// the reply, each call's pair besides.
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
  if (!frame_length(reg, 0xBFC05BBCu, r)) return;
  if (!frame_length(host, 0xBFC05BC4u, h)) return;
  const u32 n = s32(h) < s32(r) ? h : r;
  const u32 dest = g::rd32(reg + MF_PAYLOAD);
  g::charge(5 + 3);
  gx::step_if(s32(h) < s32(r), 1);
  if (dest == 0) {
    g::charge(1);
    gx::skips(2 + 2 + 4 + 2);  // the copy, the count's store and the reply, with the calls' pairs
    return leave(0xFFFFFFFFu);
  }
  gx::skips(1);  // the -1
  if (!copy(dest, host + MF_PAYLOAD, n, 0xBFC05BF0u)) return;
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
