// The targeting decision of the object scripts: picks which admitted player
// an object aims at, draws one of three aim variants from its chance word,
// aims the current record's chain and tells the other cabinet the same aim.
#include "guest/target_decisions/target_decisions.h"

using namespace target_decisions;

namespace {
constexpr variant_sites kVariantSites[3] = {
    {0x800C0230u, 0x800C0268u, 0x800C0480u},
    {0x800C04D0u, 0x800C0508u, 0x800C0720u},
    {0x800C0770u, 0x800C0A70u, 0x800C0C90u},
};
}  // namespace

// a0 = selector (bits 0-1 choose the players when no other bit is set),
// a1 = object record, a2 = chance word. v0 = target number (player + 1), or 0.
// Its words, an estimate (only the range is given): the entry 8, the
// selector's test 2, the selection from the selector 6 or from the
// target-player bits 6, the two players' tests with their keys 20 and the
// test for none 2, the empty decision's call 3, the choice, the variant's
// draw, the three variants' aims (one copy each), the answer 1, the exit 3
// and the return 2; the 597 words the named steps leave short of the 906
// are charged with the variant's draw.
GUEST_ROUTINE(800BFEF4, 800C0D18) {
  constexpr int kSelection = 6, kEmpty = 3, kDraw = 597 + kDrawVariantWords;
  constexpr int kAims = kPreferredChoiceWords + kDraw + 3 * kVariantAimWords + 1;
  constexpr int kDecision = 2 + 2 * kSelection + 20 + 2 + kEmpty + kAims;
  const u32 sel = g::r(g::A0);
  const u32 obj = g::r(g::A1);
  const u32 chance = g::r(g::A2);
  gx::frame fr(64, 56);
  g::charge(8);
  u32 result = 0;
  if ((g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) != 0) gx::skips(kDecision);
  if ((g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) == 0) {
    u32 selection;
    g::charge(2);
    gx::skips(kSelection);  // the other way to the selection
    if ((sel & ~3u) == 0) {
      selection = ((sel & 1u) ? kPlayer1Bit : 0u) | ((sel & 2u) ? kPlayer2Bit : 0u);
      g::charge(6);
    } else {
      selection = selection_of(obj);
    }
    const u32 e = admitted(obj, selection, true);
    g::charge(2);
    if (e == 0) {
      gx::skips(kAims);
      if (!gx::call1(kEmptyDecision, 0x800C0070u, kNoTargetText)) return;
    } else {
      gx::skips(kEmpty);
      s32 t = preferred_choice(e, 0x800C00D0u);
      if (t < 0) return;
      g::pc(0x800C0120u);
      g::charge(597);
      const s32 v = draw_variant(chance, 0x800C0130u);
      if (v < 0) return;
      gx::skips(2 * kVariantAimWords);  // the other variants' aims
      if (variant_aim(obj, u32(t), v, fr.sp(), kVariantSites[v]) == VARIANT_UNWIND) return;
      result = u32(t) + 1;
      g::charge(1);
    }
  }
  g::pc(0x800C0CFCu);
  g::r(g::V0, result);
  g::charge(3);
  fr.pop();
  g::ret();
}
