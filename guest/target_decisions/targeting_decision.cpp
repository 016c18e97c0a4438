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
GUEST_ROUTINE(800BFEF4, 800C0D18) {
  const u32 sel = g::r(g::A0);
  const u32 obj = g::r(g::A1);
  const u32 chance = g::r(g::A2);
  gx::frame fr(64, 56);
  g::charge(8);
  u32 result = 0;
  if ((g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) == 0) {
    u32 selection;
    g::charge(2);
    if ((sel & ~3u) == 0) {
      selection = ((sel & 1u) ? kPlayer1Bit : 0u) | ((sel & 2u) ? kPlayer2Bit : 0u);
      g::charge(6);
    } else {
      selection = selection_of(obj);
    }
    const u32 e = admitted(obj, selection, true);
    g::charge(2);
    if (e == 0) {
      if (!gx::call1(kEmptyDecision, 0x800C0070u, kNoTargetText)) return;
    } else {
      s32 t = e == 1 ? 0 : e == 2 ? 1 : preferred_or_toss(0x800C00D0u);
      if (t < 0) return;
      g::pc(0x800C0120u);
      const s32 v = draw_variant(chance, 0x800C0130u);
      if (v < 0) return;
      if (variant_aim(obj, u32(t), v, fr.sp(), kVariantSites[v]) == VARIANT_UNWIND) return;
      result = u32(t) + 1;
    }
  }
  g::pc(0x800C0CFCu);
  g::r(g::V0, result);
  g::charge(3);
  fr.pop();
  g::ret();
}
