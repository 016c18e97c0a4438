// Three small monitor routines run through the ROM's tables: the receive
// routine that takes a byte from the serial channel and sorts a complete
// frame (hand it to the event loop, or refuse it at once), the mode routine
// that resumes the loaded program through the run-mode routine, and the call
// of the first service-table entry.
#include "guest/boot/boot_support.h"
#include "guest/gx.h"

using namespace boot;

GUEST_ROUTINE(BFC037D0, BFC0390C) {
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
  if (s32(byte) < 0) return leave();  // nothing received

  g::r(g::A0, g::rd32(descriptor() + MD_RX));
  g::r(g::A1, byte);
  g::charge(4);
  g::pc(0xBFC03808u);
  if (!g::call_ptr(g::rd32(port + PR_RECEIVE))) return;
  const u32 f = g::r(g::V0);
  g::charge(2);
  if (f == 0) return leave();  // no complete frame yet

  const u32 type = g::rd8(f + MF_TYPE);
  const u32 request = g::rd32(state(MS_REQUEST));
  g::charge(4);
  if (type & 0x80u) {  // a reply
    if (request != 0) {
      g::wr32(state(MS_RECEIVED), f);
      g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) | 0x08u);
      g::charge(6);
    }
    return leave();
  }
  if (type != 2) {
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
    return leave();
  }
  // A request for the monitor's command dispatcher.
  g::wr32(state(MS_RECEIVED), f);
  const bool reply_awaited = request != 0 && (g::rd8(request + MF_TYPE) & 0x80u) != 0;
  g::wr32(state(MS_POSTED), g::rd32(state(MS_POSTED)) | (reply_awaited ? 0x08u : 0x20u));
  g::charge(10);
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
