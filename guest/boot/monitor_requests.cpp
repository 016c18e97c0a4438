// The monitor's own requests on the link: the pending request in the
// transmit buffer is sent when event 2 is served (a held frame with the reply
// flag never is); the host's answer, taken when event 3 is served, ends the
// pending request: a reply goes to the reply routine of the request's type,
// console input to the registered buffer, any other host frame back empty;
// and a caller waiting for the result gets it through the target's
// completion routine.
#include "guest/boot/boot_support.h"

using namespace boot;

// Send the pending request: bytes 1-3 cleared, the checksum set, the frame
// through the link's send routine.
GUEST_ROUTINE(BFC06924, BFC069B0) {
  g::pc(0xBFC06924u);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 p = g::rd32(state(MS_REQUEST));
  g::charge(6);
  auto leave = [&]() {
    fr.pop();
    g::charge(4);
    ret_from(ra);
  };
  if (p == 0 || (g::rd8(p + MF_TYPE) & 0x80u) != 0) return leave();
  u32 n;
  if (!frame_length(p, 0xBFC06950u, n)) return;
  n += 8;
  g::wr8(p + 1, 0);
  g::wr8(p + 2, 0);
  g::wr8(p + 3, 0);
  g::r(g::A0, p);
  g::r(g::A1, n);
  g::charge(6);
  if (!g::call(CHECKSUM, 0xBFC06978u)) return;
  g::pc(0xBFC06980u);
  g::wr8(p + MF_CHECKSUM, u8(g::r(g::V0)));
  g::r(g::A0, p);
  g::r(g::A1, n);
  g::charge(4);
  if (!call_slot(port() + PR_SEND, 0xBFC06998u)) return;
  leave();
}

// Reply dispatch, a0 = descriptor, a1 = pending request, a2 = reply: v0 =
// the result of the reply routine of the request's type, or -1.
GUEST_ROUTINE(BFC069B4, BFC06A54) {
  g::pc(0xBFC069B4u);
  const u32 ra = g::r(g::RA);
  g::frame fr(24);
  const u32 p = g::r(g::A1), q = g::r(g::A2);
  g::charge(6);
  auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    fr.pop();
    g::charge(4);
    ret_from(ra);
  };
  if (p == 0) return leave(0xFFFFFFFFu);
  const u32 type = g::rd8(p + MF_CODE);
  g::charge(4);
  if (type != g::rd8(q + MF_CODE)) return leave(0xFFFFFFFFu);
  const u32 flags = g::rd8(q + MF_TYPE);
  if (flags == 0x82) {
    if (type == 6) {
      g::wr32(state(MS_PENDING), 0);  // the notice is acknowledged
      return leave(0);
    }
    if (type != 8) return leave(0xFFFFFFFFu);
    g::r(g::A3, 0x82);
    g::charge(2);
    if (!g::call(CONSOLE_REPLY, 0xBFC06A10u)) return;
    return leave(g::r(g::V0));
  }
  if (flags != 0x81) return leave(0xFFFFFFFFu);
  const u32 h = g::rd32(REPLY_TABLE + 4 * type);
  g::charge(4);
  if (h == 0) return leave(0xFFFFFFFFu);
  g::r(g::A3, 0x81);
  g::pc(0xBFC06A38u);
  if (!g::call_ptr(h)) return;
  leave(g::r(g::V0));
}

// Take the received frame: it ends the pending request whatever it holds;
// the result (-1 for an error reply or a mismatch) goes to a waiting caller.
GUEST_ROUTINE(BFC06A58, BFC06B80) {
  g::pc(0xBFC06A58u);
  const u32 ra = g::r(g::RA);
  g::frame fr(40);
  const u32 q = g::rd32(state(MS_RECEIVED));
  const u32 p = g::rd32(state(MS_REQUEST));
  const u32 d = descriptor();
  g::charge(10);
  auto leave = [&]() {
    fr.pop();
    g::charge(6);
    ret_from(ra);
  };
  if (q == 0) return leave();
  g::wr32(state(MS_RECEIVED), 0);
  g::wr32(state(MS_REQUEST), 0);
  u32 r = 0xFFFFFFFFu;
  const u32 flags = g::rd8(q + MF_TYPE);
  g::charge(6);
  g::r(g::A0, d);
  g::r(g::A1, p);
  g::r(g::A2, q);
  if (flags & 0x40u) {
    // An error reply: the result stays -1.
  } else if (flags & 0x80u) {
    if (!g::call(REPLY_DISPATCH, 0xBFC06AB0u)) return;
    r = g::r(g::V0);
  } else if (p != 0 && g::rd16(q + MF_TYPE) == 0x0208u && g::rd16(p + MF_TYPE) == 0x8208u) {
    if (!g::call(CONSOLE_STORE, 0xBFC06AE8u)) return;
    r = g::r(g::V0);
  } else {
    g::r(g::A0, g::rd32(d + MD_PORT));
    g::r(g::A1, q);
    if (!g::call(RETURN_EMPTY, 0xBFC06B0Cu)) return;
    return leave();
  }
  const u32 cookie = g::rd32(state(MS_PENDING));
  g::charge(3);
  if (cookie == 0) return leave();
  const u32 svc = g::rd32(d + MD_SERVICES);
  if (!call_slot(svc + CS_LOCK, 0xBFC06B2Cu)) return;
  const u32 s = g::r(g::V0);
  g::wr32(state(MS_ACCEPTED), g::rd32(state(MS_ACCEPTED)) & 0xFFFFFFFEu);
  g::r(g::A0, s);
  g::charge(6);
  if (!call_slot(svc + CS_UNLOCK, 0xBFC06B44u)) return;
  g::pc(0xBFC06B4Cu);
  g::wr8(STATE + MS_CODE, 0);
  g::r(g::A0, cookie);
  g::r(g::A1, r);
  g::charge(4);
  if (!call_slot(svc + CS_COMPLETE, 0xBFC06B5Cu)) return;
  leave();
}
