// The message exchange with the peer behind the message device: the closing
// message, a message with payload, a header-only message, and the release
// of a received message. Every message answers one peer message by its token.
#include "guest/message_device/message_device.h"

using namespace message_device;

// Closing message: answers the next peer message (answer flag 0, code
// 0x5963) and waits for the end of the send.
GUEST_ROUTINE(8008C798, 8008C8BC) {
  g::r(g::SP, g::r(g::SP) - 24);
  const u32 h = g::r(g::SP);
  const u32 t = take_token(0x8008C79Cu, true);
  build_header(h, t, 0, kCodeClose, 0, 0, false);
  // The split between the steps is an estimate: the header's build takes the
  // words the range holds beyond the others.
  g::charge(28);
  wait_sent(0x8008C844u);
  copy_header(h);
  gx::io_wr16(kTxLength, HDR_BYTES);
  gx::io_wr16(kTxControl, 1);
  g::charge(4);
  wait_sent(0x8008C89Cu);
  g::r(g::V0, 0);
  g::r(g::SP, g::r(g::SP) + 24);
  g::charge(3);
  g::ret();
}

// Message with payload: a0 token, a1 payload, a2 payload bytes, a3 code;
// answer flag 1; waits for the end of the send.
GUEST_ROUTINE(8008C914, 8008CA94) {
  const u32 token = g::r(g::A0), payload = g::r(g::A1), code = g::r(g::A3);
  const s32 bytes = g::rs(g::A2);
  g::r(g::SP, g::r(g::SP) - 24);
  const u32 h = g::r(g::SP);
  const s32 n = bytes / 2;  // truncating toward zero
  g::charge(4);
  // A negative count would make the sum walk on without end: only a positive
  // count of halfwords is summed (no caller passes a negative one).
  build_header(h, token, 1, code, payload, n > 0 ? u32(n) : 0u, true);
  // The split between the steps is an estimate: the header's build takes the
  // words the range holds beyond the others.
  g::charge(37);
  wait_sent(0x8008C9E0u);
  copy_header(h);
  gx::io_wr16(kTxLength, u32(bytes + 16));
  g::charge(2);
  copy_payload(payload, n > 0 ? u32(n) : 0u);
  gx::io_wr16(kTxControl, 1);
  g::charge(2);
  wait_sent(0x8008CA74u);
  g::r(g::V0, 0);
  g::r(g::SP, g::r(g::SP) + 24);
  g::charge(3);
  g::ret();
}

// Header-only message: a0 token, a1 code; answer flag 1; does not wait for
// the end of the send.
GUEST_ROUTINE(8008CA98, 8008CB60) {
  const u32 token = g::r(g::A0), code = g::r(g::A1);
  g::r(g::SP, g::r(g::SP) - 24);
  const u32 h = g::r(g::SP);
  build_header(h, token, 1, code, 0, 0, false);
  // The split between the steps is an estimate: the header's build takes the
  // words the range holds beyond the others.
  g::charge(16);
  wait_sent(0x8008CB04u);
  copy_header(h);
  gx::io_wr16(kTxLength, HDR_BYTES);
  gx::io_wr16(kTxControl, 1);
  g::r(g::V0, 0);
  g::r(g::SP, g::r(g::SP) + 24);
  g::charge(6);
  g::ret();
}

// Release of the received message.
GUEST_ROUTINE(8008D264, 8008D270) {
  gx::io_wr16(kRxFlag, 0);
  g::r(g::V0, 0);
  gx::exit_stretch(0x8008D264u, 0x8008D270u);  // the whole leaf
  g::ret();
}
