// A part driven by its key-framed track that also makes its object's
// movement sound at the part's place while the object is posed and moving.
#include "guest/object_parts/object_parts.h"

using namespace object_parts;

GUEST_ROUTINE(800D7928, 800D79B4) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::charge(4);
  if (!g::call(kPartPoseChosen, 0x800D7938u)) return;  // drive and draw from the track (a0-a3 passed on)
  // The split of the 24 words up to the sound's call is an estimate: the
  // root's address and its pose mode's test 13, each further test 3, the two
  // moves 2.
  // A root index outside the pool names no root: no sound.
  const s32 root_index = g::rds16(part + PART_OWNER);
  const u32 root = object_pool::record(root_index);
  g::charge(13);
  int left = 13;  // the tests after this one, the moves and the call
  bool sound = object_pool::in_pool(root_index) && g::rds16(root + OBJ_FRAME_STATE) != 0;
  if (sound) {
    g::charge(3);
    left -= 3;
    sound = g::rds16(kPause) == 0;
  }
  if (sound) {
    g::charge(3);
    left -= 3;
    sound = g::rds16(part + PART_TRACK_STATE) != 0;
  }
  if (sound) {
    g::charge(3);
    left -= 3;
    sound = g::rds16(part + PART_MODEL) >= kFirstDrawnModel;
  }
  if (sound) {
    if (!gx::call2(kMovementSound, 0x800D79A0u, root + REC_BLOCK, part + PART_POS)) return;  // movement sound
  } else {
    gx::skips(left);  // the tests not made, the moves and the call
  }
  fr.restore(g::S0, 16);
  g::charge(2);
  fr.pop();
  g::ret();
}
