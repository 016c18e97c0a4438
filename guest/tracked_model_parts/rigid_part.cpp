// The per-frame routine of a part with no track of its own: it follows its
// root's and parent's flags, clears its local pose, takes its parent's world
// position and matrix as they stand, and is drawn.
#include "guest/tracked_model_parts/tracked_model_parts.h"
#include "guest/object_pool/part_flags.h"

using namespace tracked_model_parts;

// a0 = the part record.
GUEST_ROUTINE(800DE260, 800DE3C0) {
  gx::frame fr(24, 16);
  const u32 part = g::r(g::A0);
  g::charge(3);  // the frame (0x800DE260-0x800DE268)
  g::pc(0x800DE26Cu);
  // A part that hangs on nothing is left alone, like a released one.
  u32 root = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &root, &parent);
  g::charge(20);  // the links (0x800DE26C-0x800DE2B8)
  g::pc(0x800DE2BCu);
  if (!linked) {
    gx::skips(12 + 13 + 24 + 13);  // the flag merge and the rest up to the exit
  } else if (merge_flags(part, root, parent)) {
    g::charge(2);             // the flag merge's 12 words (0x800DE2BC-0x800DE2E8) with merge_flags' 10
    gx::skips(13 + 24 + 13);  // the pose, the copy and the draw (0x800DE2EC-0x800DE3B0)
  } else {
    g::charge(2);
    g::pc(0x800DE2ECu);
    for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, 0);
    for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
    g::charge(5);  // the local pose cleared (0x800DE2EC-0x800DE2FC)
    g::pc(0x800DE300u);
    const u32 pm = parent_matrix(part, root, parent), pp = parent_position(part, root, parent);
    g::charge(8);  // the source frame (0x800DE300-0x800DE31C)
    g::pc(0x800DE320u);
    copy3(part + PART_POS, pp);
    for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(pm + 2 * i));
    g::charge(18);  // with copy3's 6 the copy's 24 words (0x800DE320-0x800DE37C)
    g::pc(0x800DE380u);
    // The draw (0x800DE380-0x800DE3B0, 13 words): each builder's call is
    // taken to leave the other's four words out (an estimate: the step
    // places only the two jals).
    const bool alt = (g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) != 0;
    g::charge(4);
    gx::skips(4);
    if (!gx::call3(alt ? kModelPacketAlt : kModelPacket, alt ? 0x800DE394u : 0x800DE3ACu,
                   u32(g::rds16(part + PART_MODEL)), part + PART_POS, part + PART_MATRIX))
      return;
  }
  g::pc(0x800DE3B4u);
  fr.pop();
  g::charge(2);  // the exit (0x800DE3B4-0x800DE3C0) but its return's pair
  g::ret();
}
