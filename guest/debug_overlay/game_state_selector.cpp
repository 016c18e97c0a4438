// The game-state selector: a word picks one of 21 preset entries that fill
// six words of the game-state block; a step routine moves it on input edges
// and shows three columns of the entry, blinking every two frames.
#include "guest/debug_overlay/debug_overlay.h"

using namespace debug_overlay;

namespace {
bool print(u32 site, s32 col, s32 row, u32 text, u32 attr) {
  return gx::call4(kPrint, site, u32(col), u32(row), text, attr);
}
}  // namespace

// v0 = the selection word.
GUEST_ROUTINE(800CF700, 800CF708) {
  g::r(g::V0, g::rd32(kSelection));
  gx::exit_stretch(0x800CF700u, 0x800CF708u);
  g::ret();
}

// Apply entry a0 to the game-state block (words +0 and +4 plus one; +8 is
// only shown).
GUEST_ROUTINE(800CF70C, 800CF764) {
  const u32 e = kEntries + kEntrySize * g::r(g::A0);
  g::wr32(kLinkMode + 0x0C, g::rd32(e + 0) + 1);
  g::wr32(kLinkMode + 0x10, g::rd32(e + 4) + 1);
  g::wr32(kLinkMode + 0x1C, g::rd32(e + 12));
  g::wr32(kLinkMode + 0x20, g::rd32(e + 16));
  g::wr32(kLinkMode + 0x24, g::rd32(e + 20));
  g::wr32(kLinkMode + 0x28, g::rd32(e + 24));
  gx::exit_stretch(0x800CF70Cu, 0x800CF764u);
  g::ret();
}

// Reset: selection 0, entry 0 applied.
GUEST_ROUTINE(800CF768, 800CF788) {
  gx::frame fr(24, 16);
  g::wr32(kSelection, 0);
  gx::stretch(0x800CF768u, 0x800CF770u);  // the frame, selection := 0
  g::r(g::A0, 0);                         // in the jal's delay slot
  if (!g::call(kApplyEntry, 0x800CF774u)) return;
  fr.pop();
  gx::exit_stretch(0x800CF77Cu, 0x800CF788u);
  g::ret();
}

// Step on input edges (forward, then back), apply, and show the current
// entry at column a0, row a1.
GUEST_ROUTINE(800CF78C, 800CF938) {
  // The split between the steps is an estimate: the frame's stores and the
  // two moves 6 words; each step's two input tests 4 words each (the second
  // left out when the first finds its bit), its body 10 (the wrap's store,
  // 1 word forward and 2 back, left out when the selection stays in range);
  // the attribute's test 5 and its two arms 1 each; the prints 54; the
  // reloads 3. The calls stand where those words lay them, each after its
  // moves.
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  const s32 col = g::rs(g::A0), row = g::rs(g::A1);
  g::r(g::S0, u32(col));
  g::r(g::S1, u32(row));
  g::charge(6);
  // One step's input tests: the player's bit, then the switch's bit unless
  // the first was set.
  auto edge = [](u32 p1_bit, u32 switch_bit) {
    g::charge(4);
    if (g::rd16(kP1New) & p1_bit) {
      gx::skips(4);  // the switch's test
      return true;
    }
    g::charge(4);
    return (g::rd16(kSwitchNew) & switch_bit) != 0;
  };
  if (edge(0x20, 0x1000)) {
    u32 sel = g::rd32(kSelection) + 1;
    g::charge(6);
    if (sel >= 21) {
      sel = 0;
      g::charge(1);
    } else {
      gx::skips(1);  // the wrap's store
    }
    g::wr32(kSelection, sel);
    if (!gx::call_args(kApplyEntry, 0x800CF7E4u, 1, g::rd32(kSelection))) return;
  } else {
    gx::skips(10);  // the forward step's body
  }
  if (edge(0x10, 0x2000)) {
    s32 sel = g::rds32(kSelection) - 1;
    g::charge(5);
    if (sel < 0) {
      sel = 20;
      g::charge(2);
    } else {
      gx::skips(2);  // the wrap's value and store
    }
    g::wr32(kSelection, u32(sel));
    if (!gx::call_args(kApplyEntry, 0x800CF82Cu, 1, g::rd32(kSelection))) return;
  } else {
    gx::skips(10);  // the back step's body
  }
  const u32 attr = (g::rd32(kFrameCounter) & 2) ? ATTR_LABEL : ATTR_SELECTED;
  g::charge(6);
  gx::skips(1);  // the other attribute's arm
  const s32 c = g::rs(g::S0), r = g::rs(g::S1);
  auto entry = [] { return kEntries + kEntrySize * g::rd32(kSelection); };
  if (!print(0x800CF860u, c, r, kSelectorLabel1, ATTR_TEXT)) return;
  g::charge(8);
  if (!print(0x800CF898u, c + 6, r, g::rd32(kNames1 + 4 * g::rd32(entry() + 0)), attr)) return;
  if (!print(0x800CF8B0u, c + 9, r, kSelectorLabel2, ATTR_TEXT)) return;
  g::charge(8);
  if (!print(0x800CF8E8u, c + 14, r, g::rd32(kNames2 + 4 * g::rd32(entry() + 4)), attr)) return;
  g::charge(8);
  if (!print(0x800CF920u, c + 16, r, g::rd32(kNames3 + 4 * g::rd32(entry() + 8)), attr)) return;
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Show the selector's label at column a0, row a1.
GUEST_ROUTINE(800CF93C, 800CF95C) {
  gx::frame fr(24, 16);
  // The column and row pass on in a0 and a1; the label's address takes two
  // instructions, the second in the call's delay slot, the attribute one.
  g::r(g::A2, kSelectorLabel);
  g::r(g::A3, ATTR_TEXT);
  gx::stretch(0x800CF93Cu, 0x800CF948u);  // the frame, ra kept, the label's high half, the attribute
  if (!g::call(kPrint, 0x800CF94Cu)) return;
  fr.pop();
  gx::exit_stretch(0x800CF954u, 0x800CF95Cu);  // ra back; sp in the return's delay slot
  g::ret();
}

// Empty routine.
GUEST_ROUTINE(800CF960, 800CF964) {
  gx::exit_stretch(0x800CF960u, 0x800CF964u);
  g::ret();
}
