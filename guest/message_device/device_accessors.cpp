// Single steps of a message exchange, one routine each: take a token, copy
// the parameters, release, build the check halfword, fill the transmit
// buffer, start the send and wait for its end.
#include "guest/message_device/message_device.h"

using namespace message_device;

// a0 destination, a1 count (low 16 bits, signed): the received parameters.
// The split between the steps is an estimate: eight words up to the copy
// (the count's extension and test, the buffer's address), a pass of seven,
// four after it.
GUEST_ROUTINE(8008C5D0, 8008C618) {
  const u32 dst = g::r(g::A0);
  const s32 n = s16(g::r(g::A1));
  g::charge(8);
  if (n <= 0) gx::skips(7);  // the copy
  for (s32 i = 0; i < n; ++i) {
    g::wr16(dst + 2 * u32(i), gx::io_rd16(kRxParams + 2 * u32(i)));
    gx::counted_pass(u32(i), u32(n), 7);
  }
  g::charge(2);
  g::ret();
}

// Waits for a peer message; v0 = its token. The words around the wait and
// the read (the flag's and the token's addresses, the token's extension) are
// charged after them; their split is an estimate.
GUEST_ROUTINE(8008C61C, 8008C650) {
  const u32 t = take_token(0x8008C61Cu, false);
  g::r(g::V0, t);
  g::charge(7);
  g::ret();
}

// Releases the received message.
GUEST_ROUTINE(8008C654, 8008C660) {
  gx::io_wr16(kRxFlag, 0);
  gx::exit_stretch(0x8008C654u, 0x8008C660u);  // the whole leaf
  g::ret();
}

// a0 message, a1 count of halfwords (low 16 bits, signed), a2 payload bytes:
// fills the transmit buffer and writes the length.
// The split of the 33 words is an estimate (only the range is given): the
// arguments' moves 3, the wait's last pass 3, the count's extension and test
// 2, a pass of the copy 7, the length 4 and the return 2. The 12 words the
// steps leave of the range are shared out over the steps by their words (the
// return takes none), each charged at its step's start, so that an empty
// copy charges only the shares of the steps it runs.
constexpr gx::step kFillSteps[] = {
    {.name = "moves", .words = 3}, {.name = "wait", .words = 3},   {.name = "count", .words = 2},
    {.name = "copy", .words = 7},  {.name = "length", .words = 4}, {.name = "return", .fixed = 2},
};
constexpr gx::layout kFill = gx::lay_out({.first = 0x8008C664u, .last = 0x8008C6E4u}, kFillSteps);

GUEST_ROUTINE(8008C664, 8008C6E4) {
  constexpr gx::laid<kFill> lay;
  const u32 msg = g::r(g::A0), bytes = g::r(g::A2);
  const s32 n = s16(g::r(g::A1));
  lay.run("moves");
  lay.lead("wait");  // its share; the wait charges its own words
  wait_sent(lay.site("wait"));
  lay.run("count");
  if (n <= 0) lay.skip("copy");
  for (s32 i = 0; i < n; ++i) {
    gx::io_wr16(kTxHeader + 2 * u32(i), g::rd16(msg + 2 * u32(i)));
    gx::counted_pass(u32(i), u32(n), lay.with("copy"));
  }
  gx::io_wr16(kTxLength, bytes + 16);
  lay.run("length");
  g::ret();
}

// Starts the send.
GUEST_ROUTINE(8008C6E8, 8008C6FC) {
  gx::io_wr16(kTxControl, 1);
  gx::exit_stretch(0x8008C6E8u, 0x8008C6FCu);  // the whole leaf
  g::ret();
}

// Waits for the end of a send. The words around the wait (the register's
// address) are an estimate: the one before it, the rest after it.
GUEST_ROUTINE(8008C700, 8008C738) {
  g::charge(1);
  wait_sent(0x8008C704u);
  g::charge(9);
  g::ret();
}

// a0 check halfword, a1 the 8 header halfwords, a2 payload, a3 payload
// halfwords (unsigned): the check halfword that makes the 16-bit sum 0.
GUEST_ROUTINE(8008C73C, 8008C794) {
  const u32 check = g::r(g::A0), header = g::r(g::A1), payload = g::r(g::A2), n = g::r(g::A3);
  g::wr16(check, 0);
  g::charge(2);
  u32 s = sum_halves(header, 8);
  s += sum_halves(payload, n, true);
  g::wr16(check, u16(0u - s));
  // The split between the steps is an estimate: the store takes the word the
  // range holds beyond the others.
  g::charge(4 + 1);
  g::ret();
}
