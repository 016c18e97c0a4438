// The two editing pages of the debug menu, each an installed routine over a
// variant-B item menu: page A edits a working copy of this cabinet's
// parameter block (written live, with a preview model), page B the
// depth-table setting (applied every step, the stored one on leaving);
// plus the item routines that step and show their values.
#include "guest/debug_overlay/debug_overlay.h"
#include "guest/program_addresses.h"

using namespace debug_overlay;

namespace {

using prog::kAnchoredModel;
using prog::kDepthFade;  // (curve, entries, colour, frames): depth-table transition
constexpr u32 kPageAStep = 0x800D2950u, kPageBStep = 0x800D2B40u;
constexpr s32 kPageCol = 1, kPageRow = 11, kPageWidth = 16;

// The second stored copies while bit 0x2 of this cabinet's record word +880 is set.
bool second_copy() {
  g::charge(8);
  return (g::rd32(own_record() + PR_FLAGS) & player_record::kSecondSetBit) != 0;
}
void copy12(u32 to, u32 from) {
  for (u32 k = 0; k < 12; k += 4) g::wr32(to + k, g::rd32(from + k));
  g::charge(6);
}

// A level step of 128 with the partner's limit.
void level_step(u32 partner) {
  const u32 at = g::r(g::A0);
  g::charge(4);
  if (g::r(g::A1) == 0) {
    g::wr16(at, u16(g::rd16(at) + 128));
    if (g::rds16(at) > 0x4000) g::wr16(at, 0x4000);
    if (g::rds16(at) + g::rds16(partner) > 0x4000) g::wr16(partner, u16(0x4000 - g::rds16(at)));
    g::charge(16);
  } else {
    g::wr16(at, u16(g::rd16(at) - 128));
    if (g::rds16(at) < 0) g::wr16(at, 0);
    g::charge(8);
  }
  g::ret();
}

// A value in hexadecimal at (a0, a1) followed by the letter H. Straight from
// `first` to `last`: the frame, s0 and s1 := a0 and a1 and the digits' five
// arguments up to the jal at `site`; the letter's arguments up to the jal at
// site + 0x18; the exit.
struct hex_show {
  u32 first, site, last;
  s32 digits;
};
void hex_h(const hex_show& h, u32 value) {
  gx::frame fr(32, 28);
  fr.keep(g::S0, 20);
  fr.keep(g::S1, 24);
  g::r(g::S0, g::r(g::A0));
  g::r(g::S1, g::r(g::A1));
  g::wr32(fr.sp() + 16, ATTR_NUMBER);
  gx::stretch(h.first, h.site - 4);
  g::r(g::A0, g::r(g::S0));
  g::r(g::A1, g::r(g::S1));
  g::r(g::A2, value);
  g::r(g::A3, u32(h.digits));
  if (!g::call(kPrintHex, h.site)) return;
  gx::stretch(h.site + 8, h.site + 0x14);
  g::r(g::A0, g::r(g::S0) + u32(h.digits));
  g::r(g::A1, g::r(g::S1));
  g::r(g::A2, 0x48);
  g::r(g::A3, ATTR_NUMBER);
  if (!g::call(kPutTile, h.site + 0x18)) return;
  fr.restore(g::S0, 20);
  fr.restore(g::S1, 24);
  fr.pop();
  gx::exit_stretch(h.site + 0x20, h.last);
  g::ret();
}

}  // namespace

// Page A step: title, menu step; on leave the page ends and is blanked,
// else the working copy goes live and the preview is drawn.
GUEST_ROUTINE(800D2950, 800D2A34) {
  gx::frame fr(48, 40);
  if (!gx::call4(kPrint, 0x800D2968u, 1, 10, kPageATitle, ATTR_TEXT)) return;
  if (!call6(kMenuBStep, 0x800D2988u, kPageCol, kPageRow, kPageWidth, 5, 7, kPageAItems)) return;
  g::charge(2);
  if (g::r(g::V0) != 0) {
    if (!g::call(kEndInstalled, 0x800D2998u)) return;
    if (!gx::call4(kBlankBlock, 0x800D29ACu, 1, 10, 16, 5)) return;
  } else {
    copy12(g::rd32(kLightInUse), kParamCopy);
    const u32 sp = fr.sp();
    g::wr32(sp + 16, u32(s32(g::rds16(kParamCopy + 6))));
    g::wr32(sp + 20, 0);
    g::wr32(sp + 24, 4);
    g::wr32(sp + 28, u32(s32(g::rds16(kLevel2))));
    g::charge(8);
    if (!gx::call4(kAnchoredModel, 0x800D2A1Cu, u32(-180), 80, u32(s32(g::rds16(kLevel1))),
                   u32(s32(g::rds16(kParamCopy + 4)))))
      return;
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

// Open page A: the working copy from the stored block, the step installed,
// the menu opened.
GUEST_ROUTINE(800D2A38, 800D2B3C) {
  gx::frame fr(32, 24);
  copy12(kParamCopy, second_copy() ? kStoredParam1 : kStoredParam0);
  if (!gx::call_args(kInstallOverlay, 0x800D2AF0u, 1, kPageAStep)) return;
  if (!call6(kMenuBOpen, 0x800D2B24u, kPageCol, kPageRow, kPageWidth, 5, 7, kPageAItems)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Page B step: title, menu step; on leave the page ends, is blanked and the
// stored setting is taken; the setting is applied in both cases.
GUEST_ROUTINE(800D2B40, 800D2C28) {
  gx::frame fr(32, 28);
  fr.keep(g::S0, 24);
  g::r(g::S0, kDepthCopy);
  g::charge(3);
  if (!gx::call4(kPrint, 0x800D2B5Cu, 1, 10, kPageBTitle, ATTR_TEXT)) return;
  if (!call6(kMenuBStep, 0x800D2B7Cu, kPageCol, kPageRow, kPageWidth, 3, 3, kPageBItems)) return;
  g::charge(2);
  if (g::r(g::V0) != 0) {
    if (!g::call(kEndInstalled, 0x800D2B8Cu)) return;
    if (!gx::call4(kBlankBlock, 0x800D2BA0u, 1, 10, 16, 3)) return;
    g::r(g::S0, second_copy() ? kStoredDepth1 : kStoredDepth0);
  }
  const u32 b0 = g::rd8(g::r(g::S0)), b1 = g::rd8(g::r(g::S0) + 1);
  g::charge(8);
  if (!gx::call4(kDepthFade, 0x800D2C0Cu, b0 & 0xF, b1, g::rd32(kColourTable + 4 * (b0 >> 4)), 0)) return;
  fr.restore(g::S0, 24);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Open page B: the working copy from the stored setting, the step
// installed, the menu opened.
GUEST_ROUTINE(800D2C2C, 800D2CE8) {
  gx::frame fr(32, 24);
  const u32 src = second_copy() ? kStoredDepth1 : kStoredDepth0;
  g::wr8(kDepthCopy, g::rd8(src));
  g::wr8(kDepthCopy + 1, g::rd8(src + 1));
  g::charge(6);
  if (!gx::call_args(kInstallOverlay, 0x800D2C9Cu, 1, kPageBStep)) return;
  if (!call6(kMenuBOpen, 0x800D2CD0u, kPageCol, kPageRow, kPageWidth, 3, 3, kPageBItems)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Level 1 step (partner level 2).
GUEST_ROUTINE(800D2CEC, 800D2D64) { level_step(kLevel2); }
// Level 2 step (partner level 1).
GUEST_ROUTINE(800D2D68, 800D2DE0) { level_step(kLevel1); }

// Angle step of 512, wrapping.
GUEST_ROUTINE(800D2DE4, 800D2E04) {
  const u32 at = g::r(g::A0);
  g::wr16(at, u16(g::rd16(at) + (g::r(g::A1) == 0 ? 512u : 0u - 512u)));
  g::charge(7);
  g::ret();
}

// Byte step of 4 within 0-255.
GUEST_ROUTINE(800D2E08, 800D2E40) {
  const u32 at = g::r(g::A0);
  const u32 v = g::rd8(at);
  g::charge(6);
  if (g::r(g::A1) == 0) {
    if (v < 252) g::wr8(at, u8(v + 4));
  } else if (v >= 4) {
    g::wr8(at, u8(v - 4));
  }
  g::charge(3);
  g::ret();
}

// A halfword as 4 hexadecimal digits and H.
GUEST_ROUTINE(800D2E44, 800D2E98) {
  hex_h({.first = 0x800D2E44u, .site = 0x800D2E70u, .last = 0x800D2E98u, .digits = 4}, u32(s32(g::rds16(g::r(g::A2)))));
}
// A byte as 2 hexadecimal digits and H.
GUEST_ROUTINE(800D2E9C, 800D2EF0) {
  hex_h({.first = 0x800D2E9Cu, .site = 0x800D2EC8u, .last = 0x800D2EF0u, .digits = 2}, g::rd8(g::r(g::A2)));
}
