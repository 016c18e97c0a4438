// The script command that moves an object's position relative to its parent
// to a target point over a number of frames, at constant speed or eased
// along half a cosine wave; it waits on every frame of the move.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

namespace {

constexpr u32 kEaseScale = 0x802C1574u;  // single-precision scale of the weight

}  // namespace

// The split of the 235 words between the steps is an estimate: the frame,
// the command's pointer and the waiting flag's test 78 (74 of them the
// range's words beyond the named steps, charged there); the start 14 and
// the flag's set 4; the direction's test 6; a linear axis 10 and the jump
// over the eased ones 2; the scale 2 and an eased axis 29; the count 4 and
// the end of the move 6.
GUEST_ROUTINE(800BE2D0, 800BE678) {
  constexpr int kStart = 14 + 4, kLinear = 3 * 10 + 2, kEased = 2 + 3 * 29, kCount = 4, kEnd = 6;
  g::r(g::SP, g::r(g::SP) - 16u);
  const u32 b = g::r(g::A0);
  u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::charge(4 + 74);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_WAITING) != 0) {
    gx::skips(kStart);  // the move's start
  } else {
    for (u32 i = 0; i < 3; ++i)
      g::wr32(b + in_block(OBJ_MOVE_START) + 4 * i, g::rd32(b + in_block(OBJ_LOCAL_POS) + 4 * i));
    const s16 c = g::rds16(cmd);
    g::wr16(b + in_block(OBJ_SCRIPT_WAIT), u16(c < 0 ? -s32(c) : s32(c)));
    g::charge(14);
    if (g::rds16(b + in_block(OBJ_SCRIPT_WAIT)) == 0) {     // nothing to move: the command stays
      gx::skips(4 + 6 + kLinear + kEased + kCount + kEnd);  // the rest
      g::r(g::SP, g::r(g::SP) + 16u);
      g::ret();
      return;
    }
    g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | OBJF_WAITING);
    g::charge(4);
  }
  cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  const s16 c = g::rds16(cmd);
  const s32 n = g::rds16(b + in_block(OBJ_SCRIPT_WAIT));
  g::charge(6);
  if (c < 0) {
    gx::skips(kEased);  // the eased axes
    const s32 big_n = s16(-s32(c));
    for (u32 i = 0; i < 3; ++i) {
      g::pc(0x800BE380u + 0x30u * i);
      const s32 s = s32(g::rd32(b + in_block(OBJ_MOVE_START) + 4 * i));
      const s32 t = s32(g::rd32(cmd + 4 + 4 * i));
      g::mult(u32(n), u32(s) - u32(t));
      const u32 d = g::lo();
      g::charge(8);
      const s32 q = gx::div_checked(d, u32(big_n), 0x800BE398u + 0x30u * i, 38, 0x800BE3B0u + 0x30u * i);
      g::wr32(b + in_block(OBJ_LOCAL_POS) + 4 * i, u32(t) + u32(q));
      g::charge(2);
    }
    g::charge(2);
  } else {
    gx::skips(kLinear);  // the linear axes
    const s32 big_n = c;
    const g::fs k = g::rdf(kEaseScale);
    g::charge(2);
    for (u32 i = 0; i < 3; ++i) {
      const s32 a = gx::div_checked(u32(n << 15), u32(big_n), 0x800BE480u + 0x60u * i, 40, 0x800BE498u + 0x60u * i);
      const s32 h = g::rds16(prog::kSineTable + 2u * ((u32(a) + 0x4000u) & 0xFFFFu));
      const s32 w = 0x2000 - ((h + (h < 0 ? 1 : 0)) >> 1);
      g::charge(10);
      const s32 s = s32(g::rd32(b + in_block(OBJ_MOVE_START) + 4 * i));
      const s32 t = s32(g::rd32(cmd + 4 + 4 * i));
      g::pc(0x800BE4C0u + 0x60u * i);
      const g::fs f = g::fs::cvt(w) * k;
      const g::fs gg = g::fs::cvt(s32(u32(s) - u32(t))) * f;
      const g::fs p = gg + g::fs::cvt(t);
      g::wr32(b + in_block(OBJ_LOCAL_POS) + 4 * i, u32(g::fs::trunc(p)));
      g::charge(14);
    }
  }
  const s16 left = s16(g::rd16(b + in_block(OBJ_SCRIPT_WAIT)) - 1u);
  g::wr16(b + in_block(OBJ_SCRIPT_WAIT), u16(left));
  g::charge(4);
  if (left < 0) {  // the target is reached: the script goes on
    g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) & 0xFFFFFEFFu);
    g::wr32(b + in_block(OBJ_SCRIPT_PC), g::rd32(b + in_block(OBJ_SCRIPT_PC)) + 16u);
    g::charge(kEnd);
  } else {
    gx::skips(kEnd);  // the end of the move
  }
  g::r(g::SP, g::r(g::SP) + 16u);
  g::ret();
}
