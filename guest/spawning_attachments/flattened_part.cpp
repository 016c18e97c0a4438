// A part's model drawn flattened onto a horizontal plane: the parent's
// horizontal placement and orientation with every vertical component taken
// out of the matrix, at the owner's height. No track is evaluated.
#include "guest/spawning_attachments/spawning_attachments.h"
#include "guest/object_pool/part_flags.h"

using namespace spawning_attachments;

// a0 = the part record.
GUEST_ROUTINE(80068310, 80068504) {
  gx::frame fr(48, 40);
  const u32 part = g::r(g::A0);
  g::charge(3);

  g::pc(0x8006831Cu);
  // A part that hangs on nothing is left alone, as a released part is.
  u32 owner = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &owner, &parent);
  const u16 flags =
      linked ? object_pool::merge_part_flags(
                   part, owner, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS})
             : u16(RECF_RELEASE);
  g::charge(28);
  if (flags & RECF_RELEASE) {
    fr.pop();
    g::ret();
    return;
  }

  g::pc(0x80068390u);
  g::charge(4);
  if (g::rds16(owner + OBJ_FRAME_STATE) == 0) {
    g::charge(4);
    if (g::rd32(owner + REC_HANDLER) != kAttachedPose) {
      reset_part(part);
      fr.pop();
      g::ret();
      return;
    }
  }
  g::pc(0x80068404u);
  g::charge(3);
  if (g::rds16(part + PART_MODEL) < 128) {
    fr.pop();
    g::ret();
    return;
  }
  g::charge(4);
  if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_NO_PART_DRAW) {
    fr.pop();
    g::ret();
    return;
  }

  g::pc(0x80068424u);
  const bool from_owner = parent == owner;
  const u32 pos = from_owner ? owner + OBJ_WORLD_POS : parent + PART_POS;
  const u32 m = from_owner ? owner + OBJ_WORLD_MATRIX : parent + PART_MATRIX;
  g::charge(6);
  // The middle column (the height each axis gives) taken out.
  const u32 d = part + PART_MATRIX;
  g::wr16(d, g::rd16(m));
  g::wr16(d + 2, 0);
  g::wr16(d + 4, g::rd16(m + 4));
  g::wr16(d + 6, g::rd16(m + 6));
  g::wr16(d + 8, 0);
  g::wr16(d + 10, g::rd16(m + 10));
  g::wr16(d + 12, g::rd16(m + 12));
  g::wr16(d + 14, 0);
  g::wr16(d + 16, g::rd16(m + 16));
  g::charge(15);
  g::charge(3);
  if (g::rds16(m + 8) < 0) {
    g::wr16(d, u16(0u - g::rd16(m)));
    g::wr16(d + 4, u16(0u - g::rd16(m + 4)));
    g::charge(6);
  }
  g::pc(0x800684A8u);
  g::wr32(part + PART_POS, g::rd32(pos));
  g::wr32(part + PART_POS + 4, g::rd32(owner + OBJ_WORLD_POS + 4));
  g::wr32(part + PART_POS + 8, g::rd32(pos + 8));
  g::charge(9);
  if (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) {
    g::wr32(part + PART_POS + 4, g::rd32(owner + OBJ_ALT_HEIGHT));
    g::charge(2);
  }
  if (!gx::call3(kModelPacket, 0x800684ECu, u32(g::rds16(part + PART_MODEL)), part + PART_POS, part + PART_MATRIX))
    return;
  g::pc(0x800684F4u);
  g::charge(2);
  fr.pop();
  g::ret();
}
