// The script command that shows the object's point value where the object
// (or one of its parts) lies in this cabinet's view, and tells the other
// cabinet to show it too.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

GUEST_ROUTINE(800BDFB0, 800BE154) {
  // The split of the range's words between the steps is an estimate: the
  // entry 38 (29 of them words no step holds) and the part number's default
  // 1, the enable bit's test 3, the point value's test 4, the projection 18,
  // the sending test 4 with the both-cabinets bit's test 2 and the
  // other-cabinet bit's tests 2 on each side, the display's call 4, the
  // message 20, the command's step 3, the frame's reloads 3 and the return.
  gx::frame fr(56, 52);
  fr.keep(g::S0, 44);
  fr.keep(g::S1, 48);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  u32 part = g::rd8(g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 1);
  g::charge(9 + 29);
  if (part == 0xFFu) {
    part = 4;
    g::charge(1);
  } else {
    gx::skips(1);  // the default part number
  }
  g::r(g::S1, part);
  const u32 f = g::rd32(b + in_block(OBJ_STATE_FLAGS));
  g::charge(3);
  bool on = (f & 0x10000u) != 0;
  if (!on) {
    gx::skips(4);  // the point value's test
  } else {
    g::charge(4);
    on = g::rds16(b + in_block(OBJ_POINTS)) != -1;
  }
  if (!on) gx::skips(18 + 10 + 4 + 20);  // steps 4 to 7
  if (on) {
    const u32 sp = fr.sp();
    const u32 eye = player_record::local_record();
    g::wr32(sp + 16, sp + 24);
    g::charge(6);
    if (!gx::call4(kObjectEyeProject, 0x800BE090u, 0xFFFFFFFFu, part, eye, eye + 12)) return;
    g::wr32(sp + 24, g::rd32(sp + 24) - 320u);
    g::wr32(sp + 28, 240u - g::rd32(sp + 28));
    g::charge(6);
    const u32 flags = g::rd32(b + in_block(OBJ_STATE_FLAGS));
    bool show = false, send = false;
    g::charge(4);
    if (is_shared(flags)) {
      gx::skips(2);  // the other side's bit test
      g::charge(2);
      if (flags & 0x8000u) {
        gx::skips(2);  // the other-cabinet bit's test
        show = send = true;
      } else {
        g::charge(2);
        if (flags & 0x20000u)
          send = true;
        else
          show = true;
      }
    } else {
      gx::skips(4);  // the sending side's bit tests
      g::charge(2);
      show = (flags & 0x20000u) == 0;
    }
    if (show) {
      if (!gx::call2(kPointDisplay, 0x800BE0D8u, sp + 24, u32(s32(g::rds16(b + in_block(OBJ_POINTS)))))) return;
    } else {
      gx::skips(4);  // the display's call
    }
    if (!send) gx::skips(20);  // the message
    if (send) {
      const s32 v = g::rds16(b + in_block(OBJ_POINTS));
      // v / 1000 by the compiler's multiply: high word of v * 0x10624DD3, >> 6, +1 when negative.
      const s32 hi = s32((s64(v) * 0x10624DD3LL) >> 32);
      const s32 q = (hi >> 6) + (v < 0 ? 1 : 0);
      g::wr16(sp + 32, g::rd16(b + in_block(REC_ID)));
      g::wr8(sp + 34, u8(part));
      g::wr8(sp + 35, u8(q));
      gx::host_multiplies(1);
      g::charge(14 + 3);
      if (!gx::call4(kLinkQueue, 0x800BE128u, kEncodePoints, sp + 32, 0, kAcked)) return;
    }
  }
  g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 4u);
  g::charge(3 + 3);
  fr.restore(g::S0, 44);
  fr.restore(g::S1, 48);
  fr.pop();
  g::ret();
}
