// The targeting decision of the object scripts: picks which admitted player
// an object aims at, draws one of three aim variants from its chance word,
// aims the current record's chain and tells the other cabinet the same aim.
#include "guest/target_decisions/target_decisions.h"

using namespace target_decisions;

namespace {
// Only the range is given: the steps' words are estimates (below), each
// holding its share of the range's words that no step names, and the call
// sites are placed by them from the entry on.
constexpr u32 at(int words) { return 0x800BFEF4u + 4u * u32(words); }
// Each copy: the segment's test 7, the flag's test 4, the point from the
// position block 24, the point from the aim-point routine 22, the chain
// search 40, the arming 31, the block 20 and the message 13 beyond the
// estimates of the variant aim.
constexpr int kCopy = 234, kCopies = 189;
constexpr variant_copy kCopy0{.at = at(kCopies),
                              .segment = 7,
                              .flag = 4,
                              .block_point = 24,
                              .routine_point = 22,
                              .search = 40,
                              .arming = 31,
                              .block = 20,
                              .message = 13};
static_assert(copy_words(kCopy0) == kCopy);
constexpr variant_copy copy_of(int v) {
  variant_copy c = kCopy0;
  c.at = at(kCopies + v * kCopy);
  return c;
}
constexpr variant_copy kVariantCopies[3] = {copy_of(0), copy_of(1), copy_of(2)};
}  // namespace

// a0 = selector (bits 0-1 choose the players when no other bit is set),
// a1 = object record, a2 = chance word. v0 = target number (player + 1), or 0.
// Its words, an estimate: the entry 26, the selector's test 7, the selection
// from the selector 19 or from the target-player bits 19, the two players'
// tests with their keys 64 and the test for none 7, the empty decision's
// call 10, the choice 14, the variant's draw 23, the three variants' aims
// (234 each), the answer 3, the exit 10 and the return 2; the choice and the
// draw hold their own estimates, the other steps their share of the range's
// words no step names.
GUEST_ROUTINE(800BFEF4, 800C0D18) {
  constexpr int kSelection = 19, kPlayers = 64 + 7, kEmpty = 10;
  constexpr int kAims = kPreferredChoiceWords + kDrawVariantWords + 3 * kCopy + 3;
  constexpr int kDecision = 7 + 2 * kSelection + kPlayers + kEmpty + kAims;
  static_assert(26 + kDecision + 10 + 2 == gx::words(0x800BFEF4u, 0x800C0D18u));
  static_assert(at(kCopies) == at(26 + kDecision - kAims + kPreferredChoiceWords + kDrawVariantWords));
  const u32 sel = g::r(g::A0);
  const u32 obj = g::r(g::A1);
  const u32 chance = g::r(g::A2);
  gx::frame fr(64, 56);
  g::charge(26);
  u32 result = 0;
  if ((g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) != 0) gx::skips(kDecision);
  if ((g::rd32(obj + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) == 0) {
    u32 selection;
    g::charge(7);
    gx::skips(kSelection);  // the other way to the selection
    if ((sel & ~3u) == 0) {
      selection = ((sel & 1u) ? kPlayer1Bit : 0u) | ((sel & 2u) ? kPlayer2Bit : 0u);
      g::charge(19);
    } else {
      selection = selection_of(obj);
      g::charge(19 - 6);
    }
    const u32 e = admitted(obj, selection, true);
    g::charge(kPlayers - 20);
    if (e == 0) {
      gx::skips(kAims);
      g::charge(kEmpty - 3);
      if (!gx::call1(kEmptyDecision, at(150), kNoTargetText)) return;
    } else {
      gx::skips(kEmpty);
      s32 t = preferred_choice(e, at(162));
      if (t < 0) return;
      const s32 v = draw_variant(chance, at(166));
      if (v < 0) return;
      gx::skips(2 * kCopy);  // the other variants' aims
      if (variant_aim(obj, u32(t), v, fr.sp(), kVariantCopies[v]) == VARIANT_UNWIND) return;
      result = u32(t) + 1;
      g::charge(3);
    }
  }
  g::r(g::V0, result);
  g::charge(10);
  fr.pop();
  g::ret();
}
