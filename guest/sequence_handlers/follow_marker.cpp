// The follow marker: a world point carried by its parent record (or fixed
// once it has none), projected onto the screen every frame and shown there
// by the rising screen marker for 30 frames, then released.
#include "guest/sequence_handlers/sequence_handlers.h"

using namespace sequence_handlers;

// Follow marker: a0 = record.
GUEST_ROUTINE(80089C78, 80089FAC) {
  gx::frame fr(48, 44);
  fr.keep(g::S0, 40);
  const u32 sp = fr.sp();
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(4);
  auto leave = [&] {
    g::pc(0x80089F9Cu);
    fr.restore(g::S0, 40);
    g::charge(3);  // the return is charged with the call
    fr.pop();
    g::ret();
  };
  g::charge(3);
  if (g::rds16(rec + SEQ_FRAME) <= 0) {
    mark_release(rec);
    g::charge(4);
    gx::skips(0x80089CA4u, 0x80089F98u);  // the parent, the projection and the draw
    return leave();
  }
  gx::skips(0x80089C94u, 0x80089CA0u);  // the release
  auto copy3 = [](u32 to, u32 from) {
    for (u32 i = 0; i < 3; ++i) g::wr32(to + 4 * i, g::rd32(from + 4 * i));
    g::charge(6);
  };
  // This layout's parent test: the kind test runs 4 of its 8 words for
  // kind 1 and 6 for kind 2; a removed parent leaves out the taken frame's
  // set-up (3 words of 8 for kind 1, 2 of 18 for kind 2).
  static constexpr parent_words kWords{13, 8, 4, 6, 8, 5, 18, 16};
  parent_frame pf{};
  const parent_state ps = test_parent(rec, &pf, kWords);
  if (ps == PARENT_OK) {
    carry_position(rec, pf.matrix, pf.position, g::rdf(kMarkerScale));
    g::charge(2);
    gx::skips(0x80089D6Cu, 0x80089D88u);  // the detach
    gx::skips(0x80089F0Cu, 0x80089F24u);  // the fixed position
  } else {
    if (ps == PARENT_LOST) {
      // Detach: the current position becomes the fixed one.
      g::wr16(rec + SEQ_PARENT, 0xFFFFu);
      copy3(rec + SEQ_OFFSET, rec + SEQ_POS);
      g::charge(2);
    } else {
      gx::skips(0x80089D6Cu, 0x80089D88u);  // the detach
    }
    gx::skips(0x80089D8Cu, 0x80089F08u);  // the carried position
    copy3(rec + SEQ_POS, rec + SEQ_OFFSET);
    g::charge(1);
  }
  // a0 is set by the last word of the position step, a1 in the call's slot.
  g::r(g::A0, rec + SEQ_POS);
  g::r(g::A1, sp + 16);
  if (!g::call(kCameraProject, 0x80089F28u)) return;
  g::pc(0x80089F30u);
  g::charge(3);
  if (g::rds32(sp + 28) >= 0) {
    // Off screen: only the count moves.
    g::charge(3);
    gx::skips(0x80089F54u, 0x80089F94u);  // the draw
    if (!paused()) {
      g::wr16(rec + SEQ_FRAME, u16(g::rd16(rec + SEQ_FRAME) - 1));
      g::charge(4);
    } else {
      gx::skips(0x80089F48u, 0x80089F50u);  // the count's decrement
      gx::skips(0x80089F98u, 0x80089F98u);  // and its store
    }
    return leave();
  }
  g::wr32(sp + 16, g::rd32(sp + 16) + u32(kScreenHalfWidth));
  g::wr32(sp + 20, u32(kScreenHalfHeight) - g::rd32(sp + 20));
  const s32 count = g::rds16(rec + SEQ_FRAME);
  g::wr32(sp + 32, u32(count));
  g::charge(12);
  gx::skips(0x80089F3Cu, 0x80089F50u);  // the off-screen count
  // While paused the marker is handed count + 1, which it takes back to count.
  if (paused()) {
    g::wr32(sp + 32, u32(count + 1));
    g::charge(1);
  } else {
    gx::skips(0x80089F84u, 0x80089F84u);  // the paused count's store
  }
  if (!gx::call2_in_slot(kScreenMarker, 0x80089F8Cu, sp + 32, sp + 16)) return;
  g::pc(0x80089F94u);
  g::wr16(rec + SEQ_FRAME, u16(g::rd32(sp + 32)));
  g::charge(2);
  leave();
}
