// A flat model that follows a point of another record: the record takes on
// the release and state flags of the two records it names, sits at the
// followed point plus a fixed offset and draws its model unrotated at the
// point's projected screen position, with a value graded by its distance.
// On linked cabinets one model is swapped by the other player's state.
#include "guest/projected_models/projected_models.h"
#include "guest/object_pool/part_flags.h"

using namespace projected_models;

namespace {
// The model drawn: on linked cabinets this side's model becomes the swapped
// one while the other player's flag word has its top two bits in the state
// that this cabinet's player index asks for.
// Its 22 words: the link's test 3, the candidate 5 (the side's test with
// one model in its delay slot 2, the other model 1, the compare 2), the
// swap's test 12 (the index's and the word's loads 6, the index's test 2,
// the compare on either side 2 each), the swapped model 2.
constexpr int kLinkedModelWords = 22;
s32 linked_model(s32 m) {
  g::charge(3);
  if (g::rd32(prog::kLinkMode) == 0) {
    gx::skips(kLinkedModelWords - 3);  // the swap
    return m;
  }
  const bool side0 = g::rd32(prog::kSide) == 0;
  const s32 candidate = side0 ? kSideModel0 : kSideModel1;
  g::charge(4);
  if (side0)
    gx::skips(1);  // the other side's model
  else
    g::charge(1);
  if (m != candidate) {
    gx::skips(12 + 2);  // the swap's test and the swapped model
    return m;
  }
  const u32 i = g::rd32(player_record::kLocalIndex);
  const u32 w =
      g::rd32(player_record::record(1u - i) + PR_FLAGS) & (player_record::kSideBit | player_record::kLinkDrivenBit);
  g::charge(10);
  gx::skips(2);  // the other side's compare
  if (i == 0 ? w == player_record::kSideBit : w == 0) {
    g::charge(2);
    return kSwappedModel;
  }
  gx::skips(2);  // the swapped model
  return m;
}
}  // namespace

// Linked-point model: a0 = record. The split of the 292 words is an
// estimate, the steps holding in proportion the 40 words that none of them
// names: the frame 2, the links 17, the flags and the release's test 14,
// the frame state's test 4, the position 21 with the followed part's
// address 2 more, the three tests 4 each, the result's address 5, the
// projection 131 with 26 of them, the grade 20, the model 22, the stack
// words 7, the draw's call 6, the last word 1 and the return 2.
GUEST_ROUTINE(800651E4, 80065670) {
  constexpr int kLinks = 17, kFlags = 14, kStateTest = 4, kPosition = 21, kTest = 4, kResult = 5, kStack = 7;
  constexpr int kProjectExtra = 26;
  constexpr int kDraw = kResult + kProjectWords + kProjectExtra + 20 + kLinkedModelWords + kStack + 6 + 1;
  constexpr int kTests = 3 * kTest, kFollow = kPosition + 2, kAfterFlags = kStateTest + kFollow + kTests + kDraw;
  static_assert(2 + kLinks + kFlags + kAfterFlags + 2 == gx::words(0x800651E4u, 0x80065670u));
  // The draw's jal past every step before it and its four moves.
  constexpr u32 kDrawSite = 0x800651E4u + 4u * (2 + kLinks + kFlags + kAfterFlags - 6 - 1 + 4);
  // The projection's copy, after the result's address.
  static constexpr gx::layout kCopy = projection_copy(
      0x800651E4u + 4u * u32(2 + kLinks + kFlags + kStateTest + kFollow + kTests + kResult), kProjectExtra);
  const u32 rec = g::r(g::A0);
  gx::frame fr(72, 64);
  g::charge(2);
  u32 a, b;
  if (!object_pool::part_links(rec, &a, &b)) {  // hangs on nothing: left alone
    gx::skips(kLinks + kFlags + kAfterFlags);   // the rest
    fr.pop();
    g::ret();
    return;
  }
  g::charge(kLinks);

  // Own bits 0x4007 kept, the others taken from the two records.
  const u16 f = object_pool::merge_part_flags(
      rec, a, b, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::r(g::V0, f);
  g::charge(kFlags);
  auto leave = [&](int left) {
    gx::skips(left);  // the steps after the test
    fr.pop();
    g::ret();
  };
  if (f & RECF_RELEASE) return leave(kAfterFlags);

  g::charge(kStateTest);
  if (g::rds16(a + OBJ_FRAME_STATE) == 0) return leave(kFollow + kTests + kDraw);
  const bool on_root = a == b;
  const u32 p = on_root ? a + OBJ_WORLD_POS : b + PART_POS;
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + PART_POS + 4 * i, g::rd32(p + 4 * i) + g::rd32(kFollowOffset + 4 * i));
  g::charge(kPosition);
  if (on_root)
    gx::skips(2);  // the followed part's address
  else
    g::charge(2);

  g::charge(kTest);
  if (g::rds16(a + OBJ_DRAW_SELECT) < 0) return leave(2 * kTest + kDraw);
  g::charge(kTest);
  if (g::rds16(rec + PART_MODEL) < kFirstModel) return leave(kTest + kDraw);
  g::charge(kTest);
  if (g::rds16(a + OBJ_TRACK_STATE) == 0) return leave(kDraw);

  const u32 res = fr.sp() + 32;
  g::charge(kResult);
  if (project(kCopy, rec + PART_POS, res, fr.sp() + 48, kLinkedProjK) >= 0)
    return leave(20 + kLinkedModelWords + kStack + 6 + 1);

  const s32 gv = depth_grade(g::rds32(res + 8), kLinkedGradeK);
  const s32 m = linked_model(g::rds16(rec + PART_MODEL));
  for (u32 i = 0; i < 3; ++i) g::wr32(fr.sp() + 16 + 4 * i, 0);
  g::wr32(fr.sp() + 28, u32(s32(s16(gv))));
  g::charge(kStack);
  if (!gx::call4(kModelDrawPrefixed, kDrawSite, u32(m), g::rd32(res), g::rd32(res + 4), g::rd32(res + 12))) return;
  g::charge(1);
  leave(0);
}
