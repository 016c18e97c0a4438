// Three small monitor routines run through the ROM's tables: the receive
// routine that takes a byte from the serial channel and sorts a complete
// frame (hand it to the event loop, or refuse it at once), the mode routine
// that resumes the loaded program through the run-mode routine, and the call
// of the first service-table entry.
#include "guest/boot/boot_support.h"
#include "guest/gx.h"

using namespace boot;

// 80 words: the split between the steps is an estimate (only the range is
// given): the frame and the poll (6, its pair besides), the byte's test (2),
// the receive's arguments (4, the pair besides), the frame's test (2), the
// type and the request (4), the reply test (3); the reply's arm: the request
// test (2), the stores (6), the branch to the end (2); the request test (3);
// the refusal (16 with its three calls' pairs, and the branch to the end 2);
// the request's arm (17: the stores 10, the reply-awaited tests 2 and 3, an
// event bit of one word each); the frame's release (5, the return's pair
// besides).
GUEST_ROUTINE(BFC037D0, BFC0390C) {
  constexpr int kReply = 2 + 6 + 2, kRefuse = 16 + 2, kRequest = 10 + 2 + 3 + 1 + 1;
  constexpr int kSort = 4 + 3 + kReply + 3 + kRefuse + kRequest;
  g::pc(0xBFC037D0u);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  auto leave = [&]() {
    fr.pop();
    g::charge(5);
    ret_from(ra);
  };
  const u32 port = g::rd32(descriptor() + MD_PORT);
  g::r(g::A0, 0);  // one look, no waiting
  g::charge(6);
  g::pc(0xBFC037E8u);
  if (!g::call_ptr(g::rd32(port + PR_POLL))) return;
  const u32 byte = g::r(g::V0);
  g::charge(2);
  if (s32(byte) < 0) {  // nothing received
    gx::skips(4 + 2 + 2 + kSort);
    return leave();
  }

  g::r(g::A0, g::rd32(descriptor() + MD_RX));
  g::r(g::A1, byte);
  g::charge(4);
  g::pc(0xBFC03808u);
  if (!g::call_ptr(g::rd32(port + PR_RECEIVE))) return;
  const u32 f = g::r(g::V0);
  g::charge(2);
  if (f == 0) {  // no complete frame yet
    gx::skips(kSort);
    return leave();
  }

  const u32 type = g::rd8(f + MF_TYPE);
  const u32 request = g::rd32(state(MS_REQUEST));
  g::charge(4 + 3);
  if (type & 0x80u) {                   // a reply
    gx::skips(3 + kRefuse + kRequest);  // the other sorts
    g::charge(2);
    if (request != 0) {
      g::wr32(state(MS_RECEIVED), f);
      g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) | 0x08u);
      g::charge(6);
    } else {
      gx::skips(6);  // the stores
    }
    g::charge(2);
    return leave();
  }
  gx::skips(kReply);
  g::charge(3);
  if (type != 2) {
    gx::skips(kRequest);
    // Refused at once with an empty error reply.
    g::wr8(f + MF_TYPE, u8(type | 0xC0u));
    g::r(g::A0, 0);
    g::charge(3);
    if (!g::call(ORDER16, 0xBFC03864u)) return;
    g::pc(0xBFC0386Cu);
    g::wr16(f + MF_LENGTH, u16(g::r(g::V0)));
    g::r(g::A0, f);
    g::r(g::A1, 8);
    g::charge(3);
    if (!g::call(CHECKSUM, 0xBFC03878u)) return;
    g::pc(0xBFC03880u);
    g::wr8(f + MF_CHECKSUM, u8(g::r(g::V0)));
    g::r(g::A0, f);
    g::r(g::A1, 8);
    g::charge(4);
    g::pc(0xBFC03890u);
    if (!g::call_ptr(g::rd32(port + PR_SEND))) return;
    g::charge(2);
    return leave();
  }
  // A request for the monitor's command dispatcher.
  gx::skips(kRefuse);
  g::wr32(state(MS_RECEIVED), f);
  g::charge(2);
  bool reply_awaited = false;
  if (request != 0) {
    g::charge(3);
    reply_awaited = (g::rd8(request + MF_TYPE) & 0x80u) != 0;
  } else {
    gx::skips(3);  // the request's type test
  }
  g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) | (reply_awaited ? 0x08u : 0x20u));
  g::charge(10 + 1);
  gx::skips(1);  // the other event bit
  leave();
}

// Resumes the program: mode 4, or 5 for a single step when options bit 1
// holds a step request; v0 = the run-mode routine's result.
GUEST_ROUTINE(BFC03910, BFC0394C) {
  g::pc(0xBFC03910u);
  const u32 ra = g::r(g::RA);
  g::frame fr(24);
  const u32 mode = 4u | ((g::rd8(state(MS_OPTIONS)) >> 1) & 1u);
  g::r(g::A0, mode);
  g::r(g::A1, 0);
  const u32 svc = g::rd32(descriptor() + MD_SERVICES);
  g::charge(9);  // 0xBFC03910-0xBFC03930
  g::pc(0xBFC03934u);
  if (!g::call_ptr(g::rd32(svc + CS_MODE))) return;
  fr.pop();
  g::charge(3);
  ret_from(ra);
}

// Calls service-table entry 0 with a0 = 0, a1 = -1; v0 = its result.
GUEST_ROUTINE(BFC03950, BFC03978) {
  g::pc(0xBFC03950u);
  const u32 ra = g::r(g::RA);
  g::frame fr(24);
  const u32 table = g::rd32(state(MS_SERVICES));
  g::r(g::A0, 0);
  g::r(g::A1, 0xFFFFFFFFu);
  gx::stretch(0xBFC03950u, 0xBFC03960u);
  g::pc(0xBFC03964u);
  if (!g::call_ptr(g::rd32(table))) return;
  fr.pop();
  gx::exit_stretch(0xBFC0396Cu, 0xBFC03978u);
  ret_from(ra);
}
