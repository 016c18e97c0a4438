// The script command that hangs an object on a part of a parent object named
// by its id, tells the other cabinet, and keeps the object where it is by
// recomputing its position and angles relative to the new parent.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

GUEST_ROUTINE(800BCC30, 800BCD7C) {
  // The split of the range's words between the steps is an estimate: the
  // entry 30 (24 of them words no step holds), the parent's lookup 11, its
  // wait test 6, the part number 6, the binding's call 5, the sending test 5
  // and its message 8, the orientation's call 6, the command's step 3, the
  // frame's reloads 2 and the return.
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd);
  g::charge(6 + 24);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_LINK_FED) == 0) {
    const u32 p = g::rd32(cmd + 4);
    const s32 id = p == 0xFFFFFFFFu ? -1 : s32(g::rds16(p));
    g::charge(6);
    if (!gx::call1(prog::kFindObject, 0x800BCCC4u, u32(id))) return;  // object id -> pool index
    const s16 n = s16(g::r(g::V0));
    g::charge(2);
    if (object_pool::in_pool(n)) {  // an index outside the pool is no parent: nothing to wait for
      const u32 w = g::rd32(object_pool::record(n) + 24);
      g::charge(6);
      if ((w & 0x50u) == 0x10u) {       // the parent is not ready yet: wait
        gx::skips(6 + 5 + 13 + 6 + 3);  // the binding, the message, the orientation, the step
        g::charge(2);
        fr.restore(g::S0, 16);
        fr.pop();
        g::ret();
        return;
      }
    } else {
      gx::skips(6);  // the parent's wait test
    }
    const u32 c = g::rd32(b + in_block(OBJ_SCRIPT_PC));
    const s16 k = g::rds16(c);
    g::wr16(b + in_block(OBJ_PARENT_PART_NO), u16(k == -1 ? 0 : k));
    g::charge(6);
    if (!gx::call3(kBindByIndex, 0x800BCD10u, b, u32(s32(n)), u32(s32(g::rds16(b + in_block(OBJ_PARENT_PART_NO))))))
      return;
    g::charge(5);
    if (is_shared(g::rd32(b + in_block(OBJ_STATE_FLAGS)))) {
      if (!gx::call4(kLinkQueue, 0x800BCD3Cu, kEncodeAttach, b, 0, kAcked)) return;
      g::charge(2);
      if (s32(g::r(g::V0)) < 0) {  // the queue refused the message: try again next frame
        gx::skips(6 + 3);          // the orientation, the step
        g::charge(2);
        fr.restore(g::S0, 16);
        fr.pop();
        g::ret();
        return;
      }
    } else {
      gx::skips(8);  // the message and its answer's test
    }
    if (!gx::call4(kOrientation, 0x800BCD5Cu, b, u32(s32(g::rds16(b + in_block(OBJ_PARENT_PART)))),
                   b + in_block(OBJ_LOCAL_POS), b + in_block(OBJ_LOCAL_ANGLES)))
      return;
  } else {
    gx::skips(11 + 6 + 6 + 5 + 13 + 6);  // the lookup, the wait, the binding, the message, the orientation
  }
  g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 8u);
  g::charge(5);
  fr.restore(g::S0, 16);
  fr.pop();
  g::ret();
}
