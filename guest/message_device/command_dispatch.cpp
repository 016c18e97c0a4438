// The peer's commands: the dispatch through the command table, the answer
// to a memory-read request, and the command that runs the display transfer.
#include "guest/message_device/message_device.h"

using namespace message_device;

// Calls the routine of the pending message's command (0-5; others call
// nothing); v0 = the halfword at the device's last register.
// A call that calls runs all 23 words of the range; the words of each step
// are an estimate (the description gives no addresses inside the routine).
GUEST_ROUTINE(8008D274, 8008D2CC) {
  gx::frame fr(24, 16, gx::charged);
  const u32 k = gx::io_rd16(kRxCommand);
  g::charge(6);
  if (k < kCommands) {
    const u32 routine = g::rd32(kCommandTable + 4 * k);
    g::charge(4);
    g::pc(0x8008D2A4u);  // the jalr, after the frame, the command and the table load
    if (!g::call_ptr(routine)) return;
  } else {
    gx::skips(6);  // the table load and the call's jalr pair
  }
  g::r(g::V0, gx::io_rd16(kDispatchEnd));
  g::charge(6);
  fr.pop();
  g::ret();
}

// Memory read: answers the pending request (address high, address low,
// byte count) with the bytes asked for, at most 8,192; v0 = 0x80000001 when
// the count was cut, else 0. Does not wait for the end of the send.
GUEST_ROUTINE(8008CB64, 8008CD48) {
  g::r(g::SP, g::r(g::SP) - 24);
  const u32 h = g::r(g::SP);
  u32 result = 0;
  const u32 t = take_token(0x8008CB6Cu, false);
  const u32 high = gx::io_rd16(kRxParams);
  const u32 low = gx::io_rd16(kRxParams + 2);
  const u32 asked = gx::io_rd16(kRxParams + 4);
  gx::io_wr16(kRxFlag, 0);
  g::charge(8);
  const u32 address = (high << 16) | low;
  u32 count = asked;
  if (s16(count) >= 8193) {
    count = 8192;
    result = 0x80000001u;
    g::charge(2);
  } else {
    gx::skips(2);  // the cut
  }
  const s32 n = s16(count) / 2;
  const u32 halves = n > 0 ? u32(n) : 0u;
  g::charge(5);
  build_header(h, t, 0, asked, address, halves, true);
  // The split between the steps is an estimate: the header's build takes the
  // words the range holds beyond the others.
  g::charge(50);
  wait_sent(0x8008CC94u);
  copy_header(h);
  gx::io_wr16(kTxLength, count + 16);
  g::charge(2);
  copy_payload(address, halves);
  gx::io_wr16(kTxControl, 1);
  g::r(g::V0, result);
  g::r(g::SP, g::r(g::SP) + 24);
  g::charge(4);
  g::ret();
}

// Display transfer command.
GUEST_ROUTINE(8008CD4C, 8008CD68) {
  gx::frame fr(24, 16);
  // The frame's words that no charge held (the count is the range's).
  g::charge(1);
  g::charge(1);
  if (!g::call(kDisplayTransfer, 0x8008CD54u)) return;
  g::r(g::V0, 0);
  g::charge(2);
  fr.pop();
  g::ret();
}
