// Blocks of guest memory to the peer: the display transfer's opening
// handshake, a block sent in acknowledged segments, and the closing message.
#include "guest/message_device/message_device.h"

using namespace message_device;

// Opening handshake: answers the peer's request with the opening message
// until the peer brings a new token; that message stays pending. v0 = its
// token.
// The split of the 53 words is an estimate (only the range is given): the
// frame 3, the first receive 7 (the wait's last pass 3, the token 2, the
// flag's clear 2) and the token's move 1; a pass of 14: the opening
// message's two argument moves and its pair 4, the receive 5 (the wait's
// last pass 3, the token 2), the test 2, the flag's clear and the jump back
// 3; the result's move and the reloads 3 and the return 2. The 23 words the
// steps leave of the range are shared out over the steps outside the pass
// by their words (the frame, the pass and the return take none), each
// charged at its step's start.
constexpr gx::step kOpeningSteps[] = {
    {.name = "frame", .fixed = 3},  // sp, ra, s0
    {.name = "receive", .words = 7},      {.name = "token", .words = 1},
    {.name = "opening", .fixed = 2},  // its two argument moves
    {.name = "opening_call", .fixed = 2}, {.name = "answer", .fixed = 5},
    {.name = "answer_test", .fixed = 2},  {.name = "release", .fixed = 3},
    {.name = "reloads", .words = 3},      {.name = "return", .fixed = 2},
};
constexpr gx::layout kOpening = gx::lay_out({.first = 0x8008D2D0u, .last = 0x8008D3A0u}, kOpeningSteps);

GUEST_ROUTINE(8008D2D0, 8008D3A0) {
  constexpr gx::laid<kOpening> lay;
  constexpr int kPass = lay.steps("opening", "release");
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  lay.run("frame");
  lay.lead("receive");  // its share; the receive charges its own words
  const u32 t = take_token(lay.site("receive"), true);
  lay.run("token");
  g::r(g::S0, t);
  for (;;) {
    if (!gx::call2(kSendHeader, lay.at("opening_call"), g::r(g::S0), kCodeDisplay)) return;
    const u32 n = take_token(lay.at("answer"), false);
    g::r(g::V0, n);
    lay.run("answer_test");
    if (n != (g::r(g::S0) & 0xFFFFu)) {
      lay.skip("release");
      gx::pass_end(false, 0, kPass);
      break;
    }
    gx::io_wr16(kRxFlag, 0);
    gx::loop_pass(lay.with("release"), kPass);
  }
  fr.restore(g::S0, 16);
  lay.run("reloads");
  fr.pop();
  g::ret();
}

// Closing message of a transfer.
GUEST_ROUTINE(8008D3A4, 8008D3C0) {
  gx::frame fr(24, 16);
  // The frame's words that no charge held (the count is the range's).
  g::charge(1);
  g::charge(1);
  if (!g::call(kSendClose, 0x8008D3ACu)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// a0 block, a1 halfwords: the block in segments of at most 6,656 bytes, each
// answering one peer message; a repeated token sends the segment again with
// the next segment number. The last peer message stays pending. v0 = 1 for
// an empty block, else 0.
// The split between the steps is an estimate: the start 6, the empty block's
// return 16 and its jr ra pair, the segments' set-up 12, a segment's pass 29,
// the return 17 and its pair. The steps outside the loop hold, in proportion to their
// words, the 26 words of the range no step names, and the segment loop's
// waits and call stand where those words put them.
GUEST_ROUTINE(8008D3C4, 8008D510) {
  constexpr int kStart = 6, kEmptyReturn = 16, kSetup = 12, kReturn = 17;
  // A segment's pass: the receive (7), the send (6), the receive of the
  // answer (5), its test (2), the advance (6), the loop's test (3).
  constexpr int kPass = 7 + 6 + 5 + 2 + 6 + 3;
  gx::frame fr(48, 40);
  for (int k = 0; k < 6; ++k) fr.keep(g::S0 + k, 16 + 4 * u32(k));
  const u32 total = g::r(g::A1) * 2;
  g::charge(kStart);
  if (total == 0) {
    g::r(g::V0, 1);
    for (int k = 0; k < 6; ++k) fr.restore(g::S0 + k, 16 + 4 * u32(k));
    g::charge(kEmptyReturn);
    gx::skips(kSetup + kPass + kReturn + 2);  // the segments and their return
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(kEmptyReturn + 2);  // the empty block's return
  u32 seg = total < 6657u ? total : kSegmentBytes;
  u32 done = 0, number = 0, source = g::r(g::A0);
  g::charge(kSetup);
  do {
    const u32 t = take_token(0x8008D454u, true);
    g::r(g::S0, source);
    g::r(g::S1, seg);
    g::r(g::S2, done);
    g::r(g::S3, number);
    g::r(g::S4, total);
    g::r(g::S5, t);
    if (!gx::call4(kSendPayload, 0x8008D480u, t, source, seg, number)) return;
    source = g::r(g::S0);
    seg = g::r(g::S1);
    done = g::r(g::S2);
    number = (g::r(g::S3) + 1) & 0xFFFFu;
    const u32 n = take_token(0x8008D488u, false);
    g::charge(2);
    if (n != (g::r(g::S5) & 0xFFFFu)) {
      done += seg;
      source += seg;
      if (done + seg >= total) seg = total - done;
      g::charge(6);
    } else {
      gx::skips(6);  // the advance
    }
    gx::pass_end(done < total, 3, kPass);
  } while (done < total);
  g::r(g::V0, 0);
  for (int k = 0; k < 6; ++k) fr.restore(g::S0 + k, 16 + 4 * u32(k));
  g::charge(kReturn);
  fr.pop();
  g::ret();
}
