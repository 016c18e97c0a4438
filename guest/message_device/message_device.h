// Guest data of the message-device service: the device's registers and the
// message layout (an 8-halfword header with a check halfword, then the
// payload), the routines of the module for their callers, and the receive
// and send steps that the module's routines repeat inline.
#pragma once
#include "guest/gx.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"

namespace message_device {

// ---- device registers (16-bit, uncached) -------------------------------------------------
constexpr u32 kTxLength = 0xAE008102u;     // 16 + payload bytes of the message to send
constexpr u32 kRxFlag = 0xAE008106u;       // non-zero while a peer message waits; 0 releases it
constexpr u32 kTxControl = 0xAE008108u;    // 1 starts a send; bit 0 reads 1 while one runs
constexpr u32 kRxCommand = 0xAE008200u;    // received halfword 0: the command
constexpr u32 kRxToken = 0xAE008202u;      // received halfword 1: the token
constexpr u32 kRxParams = 0xAE008204u;     // received halfwords 2 on
constexpr u32 kTxHeader = 0xAE00A400u;     // 8 header halfwords
constexpr u32 kTxPayload = 0xAE00A410u;    // payload halfwords
constexpr u32 kDispatchEnd = 0xAE00FFFAu;  // read at the end of every dispatch

// ---- message header ------------------------------------------------------------------------
enum : u32 { HDR_TOKEN = 0, HDR_ANSWER = 2, HDR_CODE = 4, HDR_CHECK = 8, HDR_BYTES = 16 };
constexpr u32 kCodeClose = 0x5963;
constexpr u32 kCodeDisplay = 0xA7B3;
constexpr u32 kCodeK4f6 = 0xA4F6;
constexpr u32 kCodeK8w2 = 0xA8E2;
constexpr u32 kSegmentBytes = 6656;  // at most one segment

// ---- the module's routines ------------------------------------------------------------------
constexpr u32 kDisplayTransfer = 0x8008C374u;  // the whole K7B3 display transfer
constexpr u32 kDisplayBlocks = 0x8008C3D8u;    // its blocks
constexpr u32 kPointAddress = 0x8008C560u;     // (x, y): v0 = K7B3 word address
constexpr u32 kSendClose = 0x8008C798u;        // answers the pending message with the closing one
constexpr u32 kSendPayload = 0x8008C914u;      // (token, payload, bytes, code), waits for the end
constexpr u32 kSendHeader = 0x8008CA98u;       // (token, code), does not wait
constexpr u32 kOpenDisplay = 0x8008D2D0u;      // opening handshake; v0 = the pending token
constexpr u32 kCloseTransfer = 0x8008D3A4u;
constexpr u32 kSendBlock = 0x8008D3C4u;     // (address, halfwords)
constexpr u32 kCommandTable = 0x80230D20u;  // six routine addresses
constexpr u32 kCommands = 6;

// ---- K7B3, K8W2, K4F6, K2R8 ------------------------------------------------------------------
using prog::kK7b3Bank;
using prog::kBankReadback;
using prog::kK8w2Data;
using prog::kK8w2Control;
using prog::kK8w2AddressHigh;
using prog::kK8w2AddrLow;
using prog::kK4f6Address;
using prog::kK4f6Flag;
using prog::kK4f6Data;
using text_layer::kK2r8Status;
using prog::kBankMode0;
using prog::kWaitBlankEnd;
using prog::kPacedRead;
constexpr u32 kDisplayReset = 0x80009F20u;

// ---- steps the routines repeat inline --------------------------------------------------------
// Waits until a peer message is pending (no time-out: every pass is a tick
// point), then reads its token; `release` writes 0 to the receive flag. The
// wait's passes are marked at the caller's place, so that two waits of one
// routine are two loops, not one.
inline u32 take_token(u32 at, bool release, const g::place& here = g::place()) {
  g::pc(at);
  while (gx::io_rd16(kRxFlag) == 0) gx::loop_pass(4, 4, here);
  g::charge(3);
  const u32 t = gx::io_rd16(kRxToken);
  g::charge(2);
  if (release) {
    gx::io_wr16(kRxFlag, 0);
    g::charge(2);
  }
  return t;
}
// Waits while a send is under way (its passes marked at the caller's place,
// as take_token's).
inline void wait_sent(u32 at, const g::place& here = g::place()) {
  g::pc(at);
  while (gx::io_rd16(kTxControl) & 1) gx::loop_pass(4, 4, here);
  g::charge(3);
}
// The 32-bit sum of n halfwords at a (each read once, zero-extended), a pass
// of six words each; a sum the program guards by a test of its count (two
// words) declares the pass left out when the count is 0.
inline u32 sum_halves(u32 a, u32 n, bool guarded = false) {
  if (guarded) {
    g::charge(2);
    if (n == 0) gx::skips(6);  // the sum's pass
  }
  u32 s = 0;
  for (u32 i = 0; i < n; ++i) {
    s += g::rd16(a + 2 * i);
    gx::counted_pass(i, n, 6);
  }
  return s;
}
// A header at h: token, answer flag, code, zero reserved words, and the check
// halfword that makes the 16-bit sum of header and payload 0 (the payload's
// `halves` halfwords at `payload` are read once for it, after the test of
// their count, where the message has a payload).
inline void build_header(u32 h, u32 token, u32 answer, u32 code, u32 payload, u32 halves, bool with_payload) {
  g::wr16(h + 0, u16(token));
  g::wr16(h + 2, u16(answer));
  g::wr16(h + 4, u16(code));
  g::wr16(h + 6, 0);
  g::wr16(h + 8, 0);
  g::wr16(h + 10, 0);
  g::wr16(h + 12, 0);
  g::wr16(h + 14, 0);
  g::charge(10);
  u32 s = sum_halves(h, 8);
  if (with_payload) s += sum_halves(payload, halves, true);
  g::wr16(h + HDR_CHECK, u16(0u - s));
  g::charge(3);
}
// The 8 header halfwords at h into the transmit buffer.
inline void copy_header(u32 h) {
  for (u32 i = 0; i < 8; ++i) {
    gx::io_wr16(kTxHeader + 2 * i, g::rd16(h + 2 * i));
    gx::counted_pass(i, 8, 5);
  }
}
// The payload halfwords, read again from their source, after the test of
// their count (two words).
inline void copy_payload(u32 payload, u32 halves) {
  g::charge(2);
  if (halves == 0) gx::skips(7);  // the copy's pass
  for (u32 i = 0; i < halves; ++i) {
    gx::io_wr16(kTxPayload + 2 * i, g::rd16(payload + 2 * i));
    gx::counted_pass(i, halves, 7);
  }
}

}  // namespace message_device
