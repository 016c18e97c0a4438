// The script command that moves an object's position relative to its parent
// to a target point over a number of frames, at constant speed or eased
// along half a cosine wave; it waits on every frame of the move.
#include "guest/script_aiming/script_aiming.h"

using namespace script_aiming;

namespace {

constexpr u32 kEaseScale = 0x802C1574u;  // single-precision scale of the weight

}  // namespace

// The split of the 235 words between the steps is an estimate, each step's
// estimate holding its share of the range's words that no step names: the
// frame, the command's pointer and the waiting flag's test 6; the start 20
// and the flag's set 6; the direction's test 9; a linear axis 15 and the
// jump over the eased ones 3; the scale 3 and an eased axis 42; the count 6
// and the end of the move 9. The divides stand where these words, laid out
// in that order, put them: a linear axis's after its first 9 words, an
// eased axis's first.
GUEST_ROUTINE(800BE2D0, 800BE678) {
  constexpr int kStart = 20 + 6, kLinear = 3 * 15 + 3, kEased = 3 + 3 * 42, kCount = 6, kEnd = 9;
  constexpr u32 kLinearAxes = 0x800BE2D0u + 4u * (6 + kStart + 9);  // the first linear axis
  constexpr u32 kEasedAxes = kLinearAxes + 4u * (kLinear + 3);      // past the scale
  g::r(g::SP, g::r(g::SP) - 16u);
  const u32 b = g::r(g::A0);
  u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  g::charge(6);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & OBJF_WAITING) != 0) {
    gx::skips(kStart);  // the move's start
  } else {
    for (u32 i = 0; i < 3; ++i)
      g::wr32(b + in_block(OBJ_MOVE_START) + 4 * i, g::rd32(b + in_block(OBJ_LOCAL_POS) + 4 * i));
    const s16 c = g::rds16(cmd);
    g::wr16(b + in_block(OBJ_SCRIPT_WAIT), u16(c < 0 ? -s32(c) : s32(c)));
    g::charge(20);
    if (g::rds16(b + in_block(OBJ_SCRIPT_WAIT)) == 0) {     // nothing to move: the command stays
      gx::skips(6 + 9 + kLinear + kEased + kCount + kEnd);  // the rest
      g::r(g::SP, g::r(g::SP) + 16u);
      g::ret();
      return;
    }
    g::wr32(b + in_block(OBJ_STATE_FLAGS), g::rd32(b + in_block(OBJ_STATE_FLAGS)) | OBJF_WAITING);
    g::charge(6);
  }
  cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  const s16 c = g::rds16(cmd);
  const s32 n = g::rds16(b + in_block(OBJ_SCRIPT_WAIT));
  g::charge(9);
  if (c < 0) {
    gx::skips(kEased);  // the eased axes
    const s32 big_n = s16(-s32(c));
    for (u32 i = 0; i < 3; ++i) {
      const s32 s = s32(g::rd32(b + in_block(OBJ_MOVE_START) + 4 * i));
      const s32 t = s32(g::rd32(cmd + 4 + 4 * i));
      g::mult(u32(n), u32(s) - u32(t));
      const u32 d = g::lo();
      g::charge(12);
      const u32 at = kLinearAxes + 4u * (15 * i + 9);
      const s32 q = gx::div_checked(d, u32(big_n), at, 38, at + 0x18u);
      g::wr32(b + in_block(OBJ_LOCAL_POS) + 4 * i, u32(t) + u32(q));
      g::charge(3);
    }
    g::charge(3);
  } else {
    gx::skips(kLinear);  // the linear axes
    const s32 big_n = c;
    const g::fs k = g::rdf(kEaseScale);
    g::charge(3);
    for (u32 i = 0; i < 3; ++i) {
      const u32 at = kEasedAxes + 4u * (42 * i);
      const s32 a = gx::div_checked(u32(n << 15), u32(big_n), at, 40, at + 0x18u);
      const s32 h = g::rds16(prog::kSineTable + 2u * ((u32(a) + 0x4000u) & 0xFFFFu));
      const s32 w = 0x2000 - ((h + (h < 0 ? 1 : 0)) >> 1);
      g::charge(16);
      const s32 s = s32(g::rd32(b + in_block(OBJ_MOVE_START) + 4 * i));
      const s32 t = s32(g::rd32(cmd + 4 + 4 * i));
      const g::fs f = g::fs::cvt(w) * k;
      const g::fs gg = g::fs::cvt(s32(u32(s) - u32(t))) * f;
      const g::fs p = gg + g::fs::cvt(t);
      g::wr32(b + in_block(OBJ_LOCAL_POS) + 4 * i, u32(g::fs::trunc(p)));
      g::charge(21);
    }
  }
  const s16 left = s16(g::rd16(b + in_block(OBJ_SCRIPT_WAIT)) - 1u);
  g::wr16(b + in_block(OBJ_SCRIPT_WAIT), u16(left));
  g::charge(kCount);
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
