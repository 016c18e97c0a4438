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

// The second stored copies while bit 0x2 of this cabinet's record word +880
// is set: the record's address and the bit's test, `words` of the caller's.
bool second_copy(int words) {
  g::charge(words);
  return (g::rd32(own_record() + PR_FLAGS) & player_record::kSecondSetBit) != 0;
}
void copy12(u32 to, u32 from) {
  for (u32 k = 0; k < 12; k += 4) g::wr32(to + k, g::rd32(from + k));
  g::charge(6);
}

// A level step of 128 with the partner's limit. The split between the steps
// is an estimate: the up arm 16 words (its limit's store 2, the partner's 3),
// the down arm 9 (its floor's store 1).
void level_step(u32 partner) {
  const u32 at = g::r(g::A0);
  g::charge(4);
  if (g::r(g::A1) == 0) {
    gx::skips(9);  // the down arm
    g::wr16(at, u16(g::rd16(at) + 128));
    g::charge(11);
    if (g::rds16(at) > 0x4000) {
      g::wr16(at, 0x4000);
      g::charge(2);
    } else {
      gx::skips(2);  // the limit's store
    }
    if (g::rds16(at) + g::rds16(partner) > 0x4000) {
      g::wr16(partner, u16(0x4000 - g::rds16(at)));
      g::charge(3);
    } else {
      gx::skips(3);  // the partner's store
    }
  } else {
    gx::skips(16);  // the up arm
    g::wr16(at, u16(g::rd16(at) - 128));
    g::charge(8);
    if (g::rds16(at) < 0) {
      g::wr16(at, 0);
      g::charge(1);
    } else {
      gx::skips(1);  // the floor's store
    }
  }
  g::ret();
}

// A value in hexadecimal at (a0, a1) followed by the letter H. The two
// routines that show one are laid out alike, each charged by its addresses:
// the frame and the print's arguments up to its jal, the tile's arguments
// up to the second jal 0x18 bytes later, the restores and the return.
struct hex_form {
  s32 digits;
  u32 first;       // the routine's first word
  u32 print_site;  // the jal of the digits' print
};
void hex_h(u32 value, const hex_form& form) {
  gx::frame fr(32, 28);
  fr.keep(g::S0, 20);
  fr.keep(g::S1, 24);
  g::r(g::S0, g::r(g::A0));
  g::r(g::S1, g::r(g::A1));
  g::wr32(g::r(g::SP) + 16, ATTR_NUMBER);
  g::r(g::A2, value);
  g::r(g::A3, u32(form.digits));
  gx::stretch(form.first, form.print_site - 4);
  if (!g::call(kPrintHex, form.print_site)) return;
  const u32 tile_site = form.print_site + 0x18;
  g::r(g::A0, g::r(g::S0) + u32(form.digits));
  g::r(g::A1, g::r(g::S1));
  g::r(g::A2, 0x48);
  g::r(g::A3, ATTR_NUMBER);
  gx::stretch(form.print_site + 8, tile_site - 4);
  if (!g::call(kPutTile, tile_site)) return;
  fr.restore(g::S0, 20);
  fr.restore(g::S1, 24);
  fr.pop();
  gx::exit_stretch(tile_site + 8, tile_site + 0x10);
  g::ret();
}

}  // namespace

// Page A step: title, menu step; on leave the page ends and is blanked,
// else the working copy goes live and the preview is drawn.
GUEST_ROUTINE(800D2950, 800D2A34) {
  // The split between the steps is an estimate: the frame's three words and
  // the step's two stack values 2; the leave arm 10 words (its branch over
  // the other arm 2), the live arm 25 (the live block's copy, the preview's
  // stack arguments and call); the calls stand where those words lay them.
  gx::frame fr(48, 40);
  g::charge(2 + 2);
  if (!gx::call4(kPrint, 0x800D2970u, 1, 10, kPageATitle, ATTR_TEXT)) return;
  if (!call6(kMenuBStep, 0x800D2990u, kPageCol, kPageRow, kPageWidth, 5, 7, kPageAItems)) return;
  g::charge(2);
  if (g::r(g::V0) != 0) {
    gx::skips(25);  // the live arm
    if (!g::call(kEndInstalled, 0x800D29A0u)) return;
    if (!gx::call4(kBlankBlock, 0x800D29B8u, 1, 10, 16, 5)) return;
    g::charge(2);
  } else {
    gx::skips(10);  // the leave arm
    copy12(g::rd32(kLightInUse), kParamCopy);
    const u32 sp = fr.sp();
    g::wr32(sp + 16, u32(s32(g::rds16(kParamCopy + 6))));
    g::wr32(sp + 20, 0);
    g::wr32(sp + 24, 4);
    g::wr32(sp + 28, u32(s32(g::rds16(kLevel2))));
    g::charge(13);
    if (!gx::call4(kAnchoredModel, 0x800D2A24u, u32(-180), 80, u32(s32(g::rds16(kLevel1))),
                   u32(s32(g::rds16(kParamCopy + 4)))))
      return;
  }
  g::charge(1);
  fr.pop();
  g::ret();
}

// Open page A: the working copy from the stored block, the step installed,
// the menu opened.
GUEST_ROUTINE(800D2A38, 800D2B3C) {
  // The split between the steps is an estimate: the frame's three words, the
  // record's address and the bit's test 20, each source's copy 15 (the other
  // left out), the menu's arguments 8.
  gx::frame fr(32, 24);
  g::charge(2);
  copy12(kParamCopy, second_copy(20) ? kStoredParam1 : kStoredParam0);
  g::charge(9);   // the copy's address words
  gx::skips(15);  // the other source's copy
  if (!gx::call_args(kInstallOverlay, 0x800D2AF0u, 1, kPageAStep)) return;
  if (!call6(kMenuBOpen, 0x800D2B24u, kPageCol, kPageRow, kPageWidth, 5, 7, kPageAItems)) return;
  g::charge(1);
  fr.pop();
  g::ret();
}

// Page B step: title, menu step; on leave the page ends, is blanked and the
// stored setting is taken; the setting is applied in both cases.
GUEST_ROUTINE(800D2B40, 800D2C28) {
  // The split between the steps is an estimate: the leave arm 21 words (the
  // record's address and the bit's test 11, each stored setting's address 1,
  // the other left out); the calls stand where those words lay them.
  gx::frame fr(32, 28);
  fr.keep(g::S0, 24);
  g::r(g::S0, kDepthCopy);
  g::charge(3);
  if (!gx::call4(kPrint, 0x800D2B5Cu, 1, 10, kPageBTitle, ATTR_TEXT)) return;
  if (!call6(kMenuBStep, 0x800D2B7Cu, kPageCol, kPageRow, kPageWidth, 3, 3, kPageBItems)) return;
  g::charge(2);
  if (g::r(g::V0) != 0) {
    if (!g::call(kEndInstalled, 0x800D2B8Cu)) return;
    if (!gx::call4(kBlankBlock, 0x800D2BA4u, 1, 10, 16, 3)) return;
    g::r(g::S0, second_copy(11) ? kStoredDepth1 : kStoredDepth0);
    g::charge(1);
    gx::skips(1);  // the other setting's address
  } else {
    gx::skips(21);  // the leave arm
  }
  const u32 b0 = g::rd8(g::r(g::S0)), b1 = g::rd8(g::r(g::S0) + 1);
  g::charge(8);
  if (!gx::call4(kDepthFade, 0x800D2C10u, b0 & 0xF, b1, g::rd32(kColourTable + 4 * (b0 >> 4)), 0)) return;
  fr.restore(g::S0, 24);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Open page B: the working copy from the stored setting, the step
// installed, the menu opened.
GUEST_ROUTINE(800D2C2C, 800D2CE8) {
  // The split between the steps is an estimate: the frame's three words, the
  // record's address and the bit's test 20, each source's copy 6 (the other
  // left out), the menu's arguments 8; the calls stand where those words
  // lay them.
  gx::frame fr(32, 24);
  g::charge(2);
  const u32 src = second_copy(20) ? kStoredDepth1 : kStoredDepth0;
  g::wr8(kDepthCopy, g::rd8(src));
  g::wr8(kDepthCopy + 1, g::rd8(src + 1));
  g::charge(6);
  gx::skips(6);  // the other source's copy
  if (!gx::call_args(kInstallOverlay, 0x800D2CB8u, 1, kPageBStep)) return;
  if (!call6(kMenuBOpen, 0x800D2CD8u, kPageCol, kPageRow, kPageWidth, 3, 3, kPageBItems)) return;
  g::charge(1);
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
  // The split between the steps is an estimate: the load and the direction's
  // branch 3 words, each direction's arm 5 (its limit's test 3, its store 2).
  const u32 at = g::r(g::A0);
  const u32 v = g::rd8(at);
  g::charge(3);
  const bool up = g::r(g::A1) == 0;
  const bool store = up ? v < 252 : v >= 4;
  g::charge(3);
  gx::skips(5);  // the other direction's arm
  if (store) {
    g::wr8(at, u8(up ? v + 4 : v - 4));
    g::charge(2);
  } else {
    gx::skips(2);  // the store
  }
  g::ret();
}

// A halfword as 4 hexadecimal digits and H.
GUEST_ROUTINE(800D2E44, 800D2E98) {
  hex_h(u32(s32(g::rds16(g::r(g::A2)))), {.digits = 4, .first = 0x800D2E44u, .print_site = 0x800D2E70u});
}
// A byte as 2 hexadecimal digits and H.
GUEST_ROUTINE(800D2E9C, 800D2EF0) {
  hex_h(g::rd8(g::r(g::A2)), {.digits = 2, .first = 0x800D2E9Cu, .print_site = 0x800D2EC8u});
}
