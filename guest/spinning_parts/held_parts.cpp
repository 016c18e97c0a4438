// Held parts: the two mounting points of the spinning twins, posed at an
// angle the root record keeps in a word instead of spinning, then placed,
// oriented and drawn by the common part placement.
#include "guest/spinning_parts/spinning_parts.h"

using namespace spinning_parts;

namespace {

struct held_member {
  u32 offset_y, offset_z, angle_a, root_word;
  int pose_words;  // the root record's address and the pose's stores
};

// One call: mounting offset and angles, the local rotation at +0xD0, then the
// placement routine. The root index is not tested by the program; one that
// names no pool record leaves the part as it is. The split between the steps
// is an estimate (only the ranges are given): the frame and the owner's load
// 5, the root record's address and the pose's stores the member's words (the
// second's angle a one more, its load), the calls' moves 5, the frame's end 3.
// The calls' sites are placed by these words.
void hold(const held_member& h, u32 call_rot, u32 call_place) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::charge(5);
  const s32 ri = g::rds16(part + PART_OWNER);
  if (in_pool(ri)) {
    const u32 root = object_pool::record(ri);
    g::wr32(part + PART_OFFSET, 0);
    g::wr32(part + PART_OFFSET + 4, h.offset_y);
    g::wr32(part + PART_OFFSET + 8, h.offset_z);
    g::wr16(part + PART_ANGLES, u16(h.angle_a));
    g::wr16(part + PART_ANGLE_Y, u16(g::rd32(root + h.root_word)));
    g::wr16(part + PART_ANGLE_Z, 0);
    g::charge(h.pose_words);
    if (!gx::call4(kRotYXZ, call_rot, u32(s32(g::rds16(part + PART_ANGLES))), u32(s32(g::rds16(part + PART_ANGLE_Y))),
                   0, part + SPIN_COPY_MATRIX))
      return;
    g::r(g::A0, g::r(g::S0));
    g::charge(1);
    if (!g::call(kPlacePart, call_place)) return;
  } else {
    gx::skips(h.pose_words + 5 + 2 + 2);  // the pose and the two calls
  }
  fr.restore(g::S0, 16);
  fr.pop();
  g::charge(3);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800EC514, 800EC5A0) { hold({0x6400, 0x13100, 0, SPIN_HOLD_ANGLE_1, 17}, 0x800EC57Cu, 0x800EC588u); }

GUEST_ROUTINE(800EC5A4, 800EC634) {
  hold({0xA000, u32(-0x13100), 0x8000, SPIN_HOLD_ANGLE_2, 18}, 0x800EC610u, 0x800EC61Cu);
}
