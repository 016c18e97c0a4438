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
// 36 words: the split between the steps is an estimate (only the range is
// given): the frame and the request's load (6), its test (2), the reply
// flag's test (4), the length's argument (1, its call's pair besides), the
// clearing and the checksum's arguments (6), the checksum's store and the
// send's load and arguments (5), each call's pair besides, the frame's
// release (4, the return's pair besides).
GUEST_ROUTINE(BFC06924, BFC069B0) {
  g::pc(0xBFC06924u);
  const u32 ra = g::r(g::RA);
  g::frame fr(32);
  const u32 p = g::rd32(state(MS_REQUEST));
  g::charge(6 + 2);
  auto leave = [&]() {
    fr.pop();
    g::charge(4);
    ret_from(ra);
  };
  constexpr int kSend = 1 + 2 + 6 + 2 + 5 + 2;
  if (p == 0) {
    gx::skips(4 + kSend);  // the flag's test and the send
    return leave();
  }
  g::charge(4);
  if ((g::rd8(p + MF_TYPE) & 0x80u) != 0) {
    gx::skips(kSend);
    return leave();
  }
  u32 n;
  g::charge(1);
  if (!frame_length(p, 0xBFC06958u, n)) return;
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
  g::charge(5);
  if (!call_slot(port() + PR_SEND, 0xBFC06994u)) return;
  leave();
}

// Reply dispatch, a0 = descriptor, a1 = pending request, a2 = reply: v0 =
// the result of the reply routine of the request's type, or -1.
// 41 words: the split between the steps is an estimate (only the range is
// given): the frame and the request's test (6), the types' loads and test
// (4), the flags' load and 0x82 test (3); for 0x82 the type 6 test (2) and
// arm (2), the type 8 test (2) and the console reply (2, the call's pair
// besides); the 0x81 test (2), the handler's load and test (6) and call (1,
// the pair besides); the -1 (1); the frame's release (4, the return's pair
// besides).
GUEST_ROUTINE(BFC069B4, BFC06A54) {
  constexpr int kFlags = 3, k82 = 2 + 2 + 2 + 4, k81 = 2, kHandler = 6 + 1 + 2;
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
  // The -1 (1 word), or its word left out.
  auto refuse = [&]() {
    g::charge(1);
    leave(0xFFFFFFFFu);
  };
  if (p == 0) {
    gx::skips(4 + kFlags + k82 + k81 + kHandler);
    return refuse();
  }
  const u32 type = g::rd8(p + MF_CODE);
  g::charge(4);
  if (type != g::rd8(q + MF_CODE)) {
    gx::skips(kFlags + k82 + k81 + kHandler);
    return refuse();
  }
  const u32 flags = g::rd8(q + MF_TYPE);
  g::charge(3);
  if (flags == 0x82) {
    gx::skips(k81 + kHandler);  // the 0x81 side
    g::charge(2);
    if (type == 6) {
      g::wr32(state(MS_PENDING), 0);  // the notice is acknowledged
      g::charge(2);
      gx::skips(2 + 4 + 1);  // the type 8 test, the console reply and the -1
      return leave(0);
    }
    gx::skips(2);  // the type 6 arm
    g::charge(2);
    if (type != 8) {
      gx::skips(4);  // the console reply
      return refuse();
    }
    gx::skips(1);  // the -1
    g::r(g::A3, 0x82);
    g::charge(2);
    if (!g::call(CONSOLE_REPLY, 0xBFC06A10u)) return;
    return leave(g::r(g::V0));
  }
  gx::skips(k82);  // the 0x82 side
  g::charge(2);
  if (flags != 0x81) {
    gx::skips(kHandler);
    return refuse();
  }
  const u32 h = g::rd32(REPLY_TABLE + 4 * type);
  g::charge(6);
  if (h == 0) {
    gx::skips(1 + 2);  // the call
    return refuse();
  }
  gx::skips(1);  // the -1
  g::r(g::A3, 0x81);
  g::charge(1);
  g::pc(0xBFC06A38u);
  if (!g::call_ptr(h)) return;
  leave(g::r(g::V0));
}

// Take the received frame: it ends the pending request whatever it holds;
// the result (-1 for an error reply or a mismatch) goes to a waiting caller.
// 75 words: the split between the steps is an estimate (only the range is
// given): the frame and the loads (10), the received frame's test (2), the
// stores, the flags and the arguments (8), the error test (3), the reply
// test (3), the console tests (2 for the request, 4 for each frame's
// halfword), the reply's and the console's calls (1, each its pair besides),
// the empty return (2, its pair besides), the cookie's load and test (3),
// the completion (12, the three calls' pairs besides), the frame's release
// (6, the return's pair besides).
GUEST_ROUTINE(BFC06A58, BFC06B80) {
  constexpr int kArms = 3 + 3 + 4, kComplete = 12 + 6;
  g::pc(0xBFC06A58u);
  const u32 ra = g::r(g::RA);
  g::frame fr(40);
  const u32 q = g::rd32(state(MS_RECEIVED));
  const u32 p = g::rd32(state(MS_REQUEST));
  const u32 d = descriptor();
  g::charge(10 + 2);
  auto leave = [&]() {
    fr.pop();
    g::charge(6);
    ret_from(ra);
  };
  if (q == 0) {
    gx::skips(8 + 3 + 3 + 10 + kArms + 3 + kComplete);  // all but the way out
    return leave();
  }
  g::wr32(state(MS_RECEIVED), 0);
  g::wr32(state(MS_REQUEST), 0);
  u32 r = 0xFFFFFFFFu;
  const u32 flags = g::rd8(q + MF_TYPE);
  g::charge(8 + 3);
  g::r(g::A0, d);
  g::r(g::A1, p);
  g::r(g::A2, q);
  if (flags & 0x40u) {
    // An error reply: the result stays -1.
    gx::skips(3 + 10 + kArms);  // the other tests and every arm
  } else {
    g::charge(3);
    if (flags & 0x80u) {
      gx::skips(10 + 3 + 4);  // the console tests and the other arms
      g::charge(1);
      if (!g::call(REPLY_DISPATCH, 0xBFC06AC4u)) return;
      r = g::r(g::V0);
    } else {
      gx::skips(3);  // the reply's arm
      g::charge(2);
      bool console = false;
      if (p == 0) {
        gx::skips(4 + 4);  // the halfwords' tests
      } else {
        g::charge(4);
        if (g::rd16(q + MF_TYPE) != 0x0208u) {
          gx::skips(4);  // the request's halfword
        } else {
          g::charge(4);
          console = g::rd16(p + MF_TYPE) == 0x8208u;
        }
      }
      if (console) {
        gx::skips(4);  // the empty return
        g::charge(1);
        if (!g::call(CONSOLE_STORE, 0xBFC06AECu)) return;
        r = g::r(g::V0);
      } else {
        gx::skips(3 + 3 + kComplete);  // the console's arm, the cookie and the completion
        g::r(g::A0, g::rd32(d + MD_PORT));
        g::r(g::A1, q);
        g::charge(2);
        if (!g::call(RETURN_EMPTY, 0xBFC06AF4u)) return;
        return leave();
      }
    }
  }
  const u32 cookie = g::rd32(state(MS_PENDING));
  g::charge(3);
  if (cookie == 0) {
    gx::skips(kComplete);
    return leave();
  }
  const u32 svc = g::rd32(d + MD_SERVICES);
  g::charge(2);
  if (!call_slot(svc + CS_LOCK, 0xBFC06B08u)) return;
  const u32 s = g::r(g::V0);
  g::wr32(state(MS_ACCEPTED), g::rd32(state(MS_ACCEPTED)) & 0xFFFFFFFEu);
  g::r(g::A0, s);
  g::charge(6);
  if (!call_slot(svc + CS_UNLOCK, 0xBFC06B28u)) return;
  g::pc(0xBFC06B30u);
  g::wr8(STATE + MS_CODE, 0);
  g::r(g::A0, cookie);
  g::r(g::A1, r);
  g::charge(4);
  if (!call_slot(svc + CS_COMPLETE, 0xBFC06B40u)) return;
  leave();
}
