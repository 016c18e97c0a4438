// The steps the screen-point objects share: the object update with the end
// test, and the draw of a model on the ray through a screen point.
#include "guest/screen_point_models/screen_point_models.h"

namespace screen_point_models {

step_result object_step(u32 rec, u32 site) {
  g::pc(site - 4 * (3 + 3 + 1));
  // Three words of each test, three of the call with its move.
  g::charge(3);
  if (g::rds16(rec + OBJ_SKIP_UPDATE) != 0) {
    gx::skips(3 + 3);  // the key's test and the update
  } else {
    g::charge(3);
    if (g::rd32(rec + REC_DESCRIPTOR) == 0) {
      gx::skips(3);  // the update
    } else if (!gx::call1(prog::kObjectUpdate, site, rec + OBJ_STATE_FLAGS)) {
      return STEP_UNWIND;
    }
  }
  g::pc(site + 8);
  g::wr32(rec + OBJ_STATE_FLAGS, g::rd32(rec + OBJ_STATE_FLAGS) & ~OBJF_ONE_FRAME);
  g::wr16(rec + OBJ_SKIP_UPDATE, 0);
  g::charge(8);
  if (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_REMOVE) {
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | RECF_RELEASE));
    g::charge(4);
    return STEP_ENDED;
  }
  gx::skips(4);  // the release and the jump to the return
  return STEP_ON;
}

namespace {

// Instructions of the product v * d, which the code forms with shifts and
// adds (an estimate, the fewest such steps): one shift for the depth 65536,
// three for 7 * 8192 and 3 * 65536 (a shift, a subtraction or an addition
// and a shift), five for 67 * 512 and 21 * 4096 (two shifts, two additions
// and a shift).
int product_steps(s32 d) {
  switch (d) {
    case 65536:
      return 1;
    case 34304:
    case 86016:
      return 5;
    default:
      return 3;
  }
}

}  // namespace

s32 screen_position(s32 v, s32 d) {
  const u32 n = 0u - u32(v) * u32(d);
  // n / 773 by the high word of the product with the magic number.
  g::mult(n, 0x54C807F3u);
  const s32 q = (s32(g::hi()) >> 8) - (s32(n) >> 31);
  g::charge(product_steps(d) + 9);
  return s32(0u - u32(q));
}

bool screen_draw(u32 sp, u32 site, s32 model, s32 x, s32 y, s32 d, s32 angle, u32 param, int arg_words) {
  const s32 px = screen_position(x, d);
  const s32 py = screen_position(y, d);
  g::wr32(sp + 16, 0);
  g::wr32(sp + 20, 0);
  g::wr32(sp + 24, u32(angle));
  g::wr32(sp + 28, param);
  g::charge(arg_words);
  return gx::call4(kModelDrawPrefixed, site, u32(model), u32(px), u32(py), 0u - u32(d));
}

s32 direction_angle(u32 direction) {
  const u32 n = direction & 7;
  g::charge(5);
  return s32(0u - (n << 29)) >> 16;
}

}  // namespace screen_point_models
