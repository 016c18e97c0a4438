// Monitor frames on the serial line: 7-bit line bytes (bit 7 set) between
// two SYN bytes, 7 frame bytes to 8 line bytes. The receiver collects the
// line bytes of one frame across calls without blocking and, at the closing
// SYN, decodes the frame and checks its length and checksum; the sender
// encodes a frame and sends it byte by byte.
#include "core/log.h"
#include "guest/boot/boot_support.h"
#include "guest/gx.h"

using namespace boot;

namespace {

// The largest frame the receiver takes: the port's limit, but never more
// than the frame buffers the port's open routine sets up hold.
u32 receive_limit(u32 port_rec) {
  const u32 n = g::rd16(port_rec + PR_MAX);
  if (n <= FRAME_BUFFER_SIZE) return n;
  static bool told;
  if (!told) {
    told = true;
    vdl_log(
        "[VDL] boot ROM: the monitor port's largest frame of %u bytes does not fit its %u-byte buffers; "
        "frames are received up to %u bytes\n",
        n, FRAME_BUFFER_SIZE, FRAME_BUFFER_SIZE);
  }
  return FRAME_BUFFER_SIZE;
}

}  // namespace

// Receive, a0 = receive frame_record, a1 = a byte already taken (0 for none,
// negative for nothing): v0 = the frame buffer holding a checked frame, or 0.
GUEST_ROUTINE(BFC03188, BFC0339C) {
  g::pc(0xBFC03188u);
  const u32 ra = g::r(g::RA);
  g::frame fr(48);
  const u32 rec = g::r(g::A0);
  s32 b = g::rs(g::A1);
  const u32 port_rec = port();
  const u32 poll = g::rd32(port_rec + PR_POLL);
  const u32 most = (8 * receive_limit(port_rec) + 6) / 7;  // line bytes kept of one frame
  g::charge(16);
  gx::host_divides(1);  // by 7
  g::charge(35 * 1);
  auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    fr.pop();
    g::charge(10);
    ret_from(ra);
  };
  // The next byte from the line, or negative when it is quiet.
  auto next = [&](u32 site) -> bool {
    g::r(g::A0, 0);
    g::pc(site);
    if (!g::call_ptr(poll)) return false;
    b = g::rs(g::V0);
    return true;
  };

  u32 c = g::rd16(rec + FR_COUNT);
  g::charge(2);
  if (c == 0) {
    // Hunting for the opening SYN.
    while (b != s32(SYN)) {
      if (!next(0xBFC031C8u)) return;
      // The pass's words up to the byte's sign test, run by the pass that
      // leaves on a quiet line too (the SYN test, the poll's argument, the
      // test and its slot); the branch back after it. The split of the
      // pass's five words is an estimate.
      g::charge(3);
      if (b < 0) return leave(0);
      g::loop(2);
    }
    c = 1;
    b = 0;
  }
  const u32 raw = g::rd32(rec + FR_RAW);
  u32 w = raw + c - 1;
  g::charge(4);
  if (b == s32(SYN)) {
    --c;
  } else {
    for (;;) {
      g::pc(0xBFC03228u);
      if (b < 0) {
        g::wr16(rec + FR_COUNT, u16(c));  // the frame goes on at the next call
        return leave(0);
      }
      if (b == s32(SYN)) {
        --c;
        break;
      }
      if (c <= most && (b >= 0x80 || b == 0x03)) {
        ++c;
        g::wr8(w++, u8(b));
        g::charge(4);
      }
      if (!next(0xBFC03270u)) return;
      g::loop(8);
    }
  }
  if (c == 0) return leave(0);  // an empty frame

  // Decode the stored line bytes into the frame buffer.
  const u32 frame = g::rd32(rec + FR_FRAME);
  u32 out = frame, k = 0, carry = 0;
  for (u32 i = 0; i < c; ++i) {
    const u32 v = g::rd8(raw + i) & 0x7Fu;
    if (k == 0) {
      carry = v;
    } else {
      g::wr8(out++, u8((carry << k) | (v >> (7 - k))));
      carry = v & ((1u << (7 - k)) - 1);
    }
    if (++k == 8) k = 0;
    g::loop(12);
  }
  if (k == 1) g::wr8(out++, u8(carry << 1));
  const u32 m = out - frame;
  g::wr16(rec + FR_COUNT, 0);
  g::charge(6);

  g::r(g::A0, g::rd16(frame + MF_LENGTH));
  if (!g::call(ORDER16, 0xBFC03318u)) return;
  const u32 length = g::r(g::V0) & 0xFFFFu;
  g::charge(3);
  if (m != length + 8) return leave(0);
  g::r(g::A0, frame);
  g::r(g::A1, m);
  if (!g::call(CHECKSUM, 0xBFC03338u)) return;
  g::charge(3);
  if (g::r(g::V0) != g::rd8(frame + MF_CHECKSUM)) return leave(0);
  leave(frame);
}

// Send, a0 = frame, a1 = its length: SYN, the 7-bit coding of the bytes, SYN;
// a frame longer than the port's limit goes out as an empty pair of SYNs.
// 63 words: the split between the steps is an estimate (only the range is
// given): the frame, the arguments and the limit (12), the limit's test (2),
// the coding's set-up (2), a byte's pass (24: the byte, its line byte, the
// phase's and the carry's steps and the branch back 14, the seventh bit's
// test 2 and its line byte 4 with the carry's reset, each send's pair), the
// last line byte's test (2) and its line byte (3), the frame's release (5),
// each SYN's pair and the return's; the 5 words of the range beyond these
// are charged with the frame.
GUEST_ROUTINE(BFC033A0, BFC03498) {
  constexpr int kSeventh = 4 + 2, kPass = 14 + 2 + 2 + kSeventh, kLast = 3 + 2;
  g::pc(0xBFC033A0u);
  const u32 ra = g::r(g::RA);
  g::frame fr(48);
  const u32 frame = g::r(g::A0);
  const s32 n = g::rs(g::A1);
  const s32 limit = s32(g::rd16(port() + PR_MAX));
  g::charge(12 + 5);
  auto send = [&](u32 byte, u32 site) -> bool {
    g::r(g::A0, byte);
    return g::call(SERIAL_SEND, site);
  };
  if (!send(SYN, 0xBFC033C8u)) return;
  g::charge(2);
  if (limit >= n) {
    u32 k = 0, carry = 0;
    g::charge(2);
    if (n <= 0) gx::skips(kPass);  // no byte to code
    for (s32 i = 0; i < n; ++i) {
      const u32 byte = g::rd8(frame + u32(i));
      if (!send(0x80u | (carry << (7 - k)) | (byte >> (k + 1)), 0xBFC03410u)) return;
      ++k;
      carry = byte & ((1u << k) - 1);
      g::charge(2);
      if (k == 7) {
        g::charge(4);
        if (!send(0x80u | carry, 0xBFC03440u)) return;
        k = 0;
        carry = 0;
      } else {
        gx::skips(kSeventh);  // the seventh bit's line byte
      }
      gx::pass_end(i + 1 < n, 14, kPass);
    }
    g::charge(2);
    if (k > 0) {
      g::charge(3);
      if (!send(0x80u | (carry << (7 - k)), 0xBFC03468u)) return;
    } else {
      gx::skips(kLast);  // the last line byte
    }
  } else {
    gx::skips(2 + kPass + 2 + kLast);  // the coding
  }
  if (!send(SYN, 0xBFC03478u)) return;
  fr.pop();
  g::charge(5);
  ret_from(ra);
}
