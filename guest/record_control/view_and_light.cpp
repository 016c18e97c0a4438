// The 3D scene seen from this cabinet's player record: its light setting,
// camera angles and position and the one-frame projection value handed to
// the 3D set-up; the record's light setting blended from one of two light
// slots; and the two slot setters that start a transition.
#include "guest/record_control/record_control.h"

using namespace record_control;

namespace {

void copy12(u32 dst, u32 src) {
  for (u32 w = 0; w < 12; w += 4) g::wr32(dst + w, g::rd32(src + w));
  g::charge(6);
}

// target + ((previous - target) x left) / length, the product at 32 bits.
u16 blend(s32 prev, s32 target, s32 left, s32 length) {
  g::mult(u32(prev - target), u32(left));
  g::div(g::lo(), u32(length));
  g::charge(46);
  return u16(u32(target) + g::lo());
}

// Slot setter: the current target becomes the previous one, the transition
// starts, and the first eight bytes of the new setting come in.
void set_slot(u32 target, u32 prev, u32 left, u32 length) {
  const u32 src = g::r(g::A0);
  const u32 frames = g::r(g::A1);
  copy12(prev, target);
  g::wr32(left, frames);
  g::wr32(length, frames);
  g::charge(2);
  for (u32 h = 0; h < 8; h += 2) g::wr16(target + h, g::rd16(src + h));
  // The copy's 8, and 8 words that no charge held (the count is the range's,
  // their place an estimate).
  g::charge(8 + 8);
}

}  // namespace

// View set-up: light colour, light, camera angles, camera position, projection.
GUEST_ROUTINE(800A15A0, 800A1644) {
  gx::frame fr(32, 24);
  const u32 s = g::rd32(kLightInUse);
  const u32 colour = (u32(g::rd8(s + 8)) << 16) | (u32(g::rd8(s + 9)) << 8) | g::rd8(s + 10);
  g::charge(9);
  if (!gx::call_args(kLightColour, 0x800A15C8u, 1, colour)) return;
  g::wr32(fr.sp() + 16, 4);
  g::wr32(fr.sp() + 20, u32(s32(g::rds16(s + 2))));
  // The two stores and the three loads of a0-a2 at 0x800A15D0-0x800A15E8,
  // a3 := 0 in the jal's delay slot.
  g::charge(4);
  if (!gx::call_args(kLightSetup, 0x800A15ECu, 3, u32(s32(g::rds16(s + 0))), u32(s32(g::rds16(s + 4))),
                     u32(s32(g::rds16(s + 6))), 0))
    return;
  const u32 rec = g::rd32(kViewInUse);
  g::charge(1);
  if (!gx::call4(kViewRotation, 0x800A1608u, u32(s32(g::rds16(rec + 12))), u32(s32(g::rds16(rec + 14))),
                 u32(s32(g::rds16(rec + 16))), 4))
    return;
  if (!gx::call_args(kSetViewOrigin, 0x800A161Cu, 3, g::rd32(rec + 0), g::rd32(rec + 4), g::rd32(rec + 8))) return;
  if (!gx::call_args(kProjection, 0x800A1628u, 1, u32(s32(g::rds16(kProjectionParam))))) return;
  g::wr16(kProjectionParam, u16(kViewDefault));
  g::charge(4);
  fr.pop();
  g::ret();
}

// Light blend of the record a0 from the slot that bit 0x2 of its +880 picks.
// The split between the steps is an estimate: the slot's choice takes the
// words the range holds beyond the others. The words of the steps: the
// pause's test (3), each slot's count (3 and its step 2), the choice (10),
// the copy with its return (6 + 2), the blend (each of its four values 8 and
// its store 4 or 6, the colour's copy 7) with the return (2).
GUEST_ROUTINE(800A1648, 800A1840) {
  constexpr int kBlend = 2 * (8 + 4) + 2 * (8 + 6) + 7 + 2;
  const u32 rec = g::r(g::A0);
  g::charge(3);
  if (g::rds16(kPause) == 0) {
    for (u32 left : {kSlot1Left, kSlot2Left}) {
      const s32 n = g::rds32(left);
      g::charge(3);
      if (n > 0) {
        g::wr32(left, u32(n - 1));
        g::charge(2);
      } else {
        gx::skips(2);  // the slot's count step
      }
    }
  } else {
    gx::skips(2 * (3 + 2));  // the slots' counts
  }
  const bool slot2 = (g::rd32(rec + PR_FLAGS) & kSecondSetBit) != 0;
  const u32 prev = slot2 ? kSlot2Prev : kSlot1Prev;
  const u32 target = slot2 ? kSlot2Target : kSlot1Target;
  const s32 length = g::rds32(slot2 ? kSlot2Length : kSlot1Length);
  const s32 left = g::rds32(slot2 ? kSlot2Left : kSlot1Left);
  g::charge(10 + 35);
  if (length <= 0 || left <= 0) {
    copy12(rec + PR_LIGHT, target);
    gx::skips(kBlend);  // the blend and its return
    g::ret();
    return;
  }
  gx::skips(6 + 2);  // the copy and its return
  for (u32 h : {0u, 2u}) {
    g::wr16(rec + PR_LIGHT + h, blend(g::rds16(prev + h), g::rds16(target + h), left, length));
    g::charge(4);
  }
  for (u32 h : {4u, 6u}) {
    const u16 t = g::rd16(target + h);
    const s32 d = s16(u16(g::rd16(prev + h) - t));  // the shorter way round
    g::wr16(rec + PR_LIGHT + h, blend(d + s32(t), s32(t), left, length));
    g::charge(6);
  }
  for (u32 b = 8; b < 11; ++b) g::wr8(rec + PR_LIGHT + b, g::rd8(target + b));
  g::charge(7);
  g::ret();
}

// Set light slot 1: a0 = power, ambient and the two angles, a1 = frames.
GUEST_ROUTINE(800A1844, 800A18A8) {
  g::pc(0x800A1844u);
  set_slot(kSlot1Target, kSlot1Prev, kSlot1Left, kSlot1Length);
  g::ret();
}

// Set light slot 2.
GUEST_ROUTINE(800A18AC, 800A1910) {
  g::pc(0x800A18ACu);
  set_slot(kSlot2Target, kSlot2Prev, kSlot2Left, kSlot2Length);
  g::ret();
}
