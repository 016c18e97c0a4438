// Callback-table routines that answer 1, predicates wrapping the aimed action
// step and two coded messages, and setters of single halfwords.
#include "guest/record_predicates/record_predicates.h"

using namespace record_predicates;

namespace {

constexpr u32 kAimedStep = 0x800C1EB0u;  // (block, command, count): v0 = 0 at the action's last frame

// Coded message `code` with a2's low halfword; 1 unless refused.
void coded_value(u32 site, u32 code) {
  gx::frame fr(24, 16);
  g::r(g::A1, code);
  g::r(g::A2, u32(s32(s16(u16(g::r(g::A2))))));
  g::charge(4);
  g::pc(site);
  if (!g::call(kRunBothArg)) return;
  answer(!(g::r(g::V0) & 0x80000000u));
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800CA728, 800CA72C) { answer_straight(true, {.first = 0x800CA728u, .last = 0x800CA72Cu}); }
GUEST_ROUTINE(800CA730, 800CA734) { answer_straight(true, {.first = 0x800CA730u, .last = 0x800CA734u}); }
GUEST_ROUTINE(800CA738, 800CA73C) { answer_straight(true, {.first = 0x800CA738u, .last = 0x800CA73Cu}); }
GUEST_ROUTINE(800CAA1C, 800CAA20) { answer_straight(true, {.first = 0x800CAA1Cu, .last = 0x800CAA20u}); }

// 1 for an object held out, else 1 exactly when the aimed action step
// reports the action's last frame.
// The split between the steps is an estimate: the frame and the bit's test
// 6 words, the held answer 2, the call's answer 3, the frame's close 1.
GUEST_ROUTINE(800CAD2C, 800CAD68) {
  gx::frame fr(24, 16);
  g::charge(6);
  if (g::rd32(g::r(g::A0)) & 0x80000000u) {
    g::r(g::V0, 1);
    g::charge(3);
    gx::skips(5);  // the call and its answer
    fr.pop();
    g::ret();
    return;
  }
  gx::skips(2);  // the held answer
  g::pc(0x800CAD48u);
  if (!g::call(kAimedStep)) return;
  answer(g::r(g::V0) == 0);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Game-state halfwords; v0 is left as it was.
GUEST_ROUTINE(800CAD6C, 800CAD78) {
  g::wr16(kLeads, u16(g::r(g::A0)));
  gx::exit_stretch(0x800CAD6Cu, 0x800CAD78u);
  g::ret();
}
GUEST_ROUTINE(800CADA8, 800CADB4) {
  g::wr16(kLeads + 2, u16(g::r(g::A0)));
  gx::exit_stretch(0x800CADA8u, 0x800CADB4u);
  g::ret();
}

GUEST_ROUTINE(800CAD7C, 800CADA4) { coded_value(0x800CAD8Cu, 105); }
GUEST_ROUTINE(800CADB8, 800CADE0) { coded_value(0x800CADC8u, 106); }

// OBJ_PARTNER_ID := the halfword at a1, or 0xFFFF for a1 = -1.
GUEST_ROUTINE(800CAE5C, 800CAE7C) {
  const u32 a1 = g::r(g::A1);
  g::wr16(g::r(g::A0) + in_block(OBJ_PARTNER_ID), a1 == 0xFFFFFFFFu ? u16(0xFFFF) : g::rd16(a1));
  g::r(g::V0, 1);
  g::charge(7);
  g::ret();
}
