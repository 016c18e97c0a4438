// Script steps that place an object on an entry of the point table and move
// its fields over several passes along curves of the sine table: an eased
// fall of y to 0 with two overshoots, an eased turn of the heading, and a
// damped spring on a 16-bit field with its two setters.
#include "guest/script_steps/script_steps.h"

using namespace script_steps;

namespace {

void done(u32 v0) {
  g::r(g::V0, v0);
  g::ret();
}

// Copies point-table entry i into the position and angles, then keeps 24
// bits of each coordinate, sign-extended from bit 23. The split between the
// steps is an estimate: the frame's two words and the entry's three (one
// more for an entry past the first), then the copy's three moves and its
// call (`site`, laid out after them), the thirteen words of the coordinates
// and ra's reload.
void place(u32 site, int extra) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  const u32 i = g::rd32(rec + in_block(PLACEMENT_ENTRY)) + u32(extra);
  g::charge(extra != 0 ? 6 : 5);
  if (!gx::call3(kEntryCopy, site, i, rec + in_block(OBJ_LOCAL_POS), rec + in_block(OBJ_LOCAL_ANGLES))) return;
  for (u32 k = 0; k < 3; ++k) {
    const u32 at = rec + in_block(OBJ_LOCAL_POS) + 4 * k;
    g::wr32(at, u32(s32(g::rd32(at) << 8) >> 8));
  }
  g::charge(14);
  fr.pop();
  done(1);
}

}  // namespace

// Placement on point-table entry +0x50 + 12.
GUEST_ROUTINE(800CB390, 800CB3F8) { place(0x800CB3B4u, 12); }

// Placement on point-table entry +0x50.
GUEST_ROUTINE(800CB3FC, 800CB460) { place(0x800CB41Cu, 0); }

// y (+0xAC) from a2 to 0 over a1 passes along the sine, then two overshoots
// past 0 of eight passes each; N + 18 passes in all. Each of the five exits
// returns on its own. The split between the steps is an estimate: five words
// of the flag's test, six of the first pass and two of its return, six of the
// count's step and its sign's test, nineteen of the approach (the divide's
// trap one more, never run) and two of its return, fourteen of the first
// overshoot (its range test three of them), sixteen of the second (the
// same), eight of the end, each with its two of return.
GUEST_ROUTINE(800CB85C, 800CB9AC) {
  constexpr int kFirst = 6 + 2, kApproach = 19 + 1 + 2, kOver1 = 14 + 2, kOver2 = 16 + 2, kEnd = 8 + 2;
  const u32 rec = g::r(g::A0), n = g::r(g::A1), h = g::r(g::A2);
  const u32 flags = g::rd32(rec + in_block(OBJ_STATE_FLAGS));
  g::charge(5);
  if (!(flags & OBJF_WAITING)) {
    g::wr16(rec + in_block(OBJ_SCRIPT_WAIT), u16(n));
    g::wr32(rec + (in_block(OBJ_LOCAL_POS) + 4), h);
    g::wr32(rec + in_block(OBJ_STATE_FLAGS), flags | OBJF_WAITING);
    g::charge(6);
    gx::skips(6 + kApproach + kOver1 + kOver2 + kEnd);  // every later pass's steps
    done(0);
    return;
  }
  gx::skips(kFirst);  // the first pass
  const s32 c = s16(u16(g::rd16(rec + in_block(OBJ_SCRIPT_WAIT)) - 1));
  g::wr16(rec + in_block(OBJ_SCRIPT_WAIT), u16(c));
  g::charge(6);
  if (c >= 0) {
    const s32 p = gx::div_checked(u32(c) << 14, n - 1, 0x800CB8B0u, 38);
    const u32 k = u32(0x4000 - sine(u32(p)));
    g::wr32(rec + (in_block(OBJ_LOCAL_POS) + 4), h + u32(s32((0u - h) * k) >> 14));
    gx::host_multiplies(1);
    g::charge(3 * 1);
    g::charge(16);
    gx::skips(1 + kOver1 + kOver2 + kEnd);  // the divide's trap and the later steps
    done(0);
    return;
  }
  if (c >= -8) {
    g::wr32(rec + (in_block(OBJ_LOCAL_POS) + 4), u32(s32(25u * u32(sine(u32(c) << 12))) >> 10));
    g::charge(14);
    gx::skips(kApproach + kOver2 + kEnd);  // the other steps
    done(0);
    return;
  }
  g::charge(3);  // the first overshoot's range test
  if (c >= -16) {
    g::wr32(rec + (in_block(OBJ_LOCAL_POS) + 4), u32(s32(0u - 200u * u32(sine(u32(c) << 12))) >> 14));
    g::charge(16);
    gx::skips(kApproach + kOver1 - 3 + kEnd);  // the other steps
    done(0);
    return;
  }
  g::charge(3);  // the second overshoot's range test
  g::wr32(rec + in_block(OBJ_STATE_FLAGS), g::rd32(rec + in_block(OBJ_STATE_FLAGS)) & ~OBJF_WAITING);
  g::wr32(rec + (in_block(OBJ_LOCAL_POS) + 4), 0);
  g::charge(8);
  gx::skips(kApproach + kOver1 - 3 + kOver2 - 3);  // the other steps
  done(1);
}

// One update of the spring: +0x6C toward the low 16 bits of +0x54 the short
// way round, velocity +0x50 damped by an eighth.
GUEST_ROUTINE(800CBA40, 800CBA78) {
  const u32 rec = g::r(g::A0);
  const u32 pos = g::rd16(rec + in_block(OBJ_COUNT16));
  const s32 e = s16(u16(g::rd32(rec + in_block(SPRING_TARGET)) - pos));
  const s32 v0 = g::rds32(rec + in_block(SPRING_VELOCITY));
  const u32 v = u32(v0 + (e >> 6) - (v0 >> 3));
  g::wr32(rec + in_block(SPRING_VELOCITY), v);
  g::wr16(rec + in_block(OBJ_COUNT16), u16(v + pos));
  gx::exit_stretch(0x800CBA40u, 0x800CBA78u);
  done(1);
}

// The heading +0xE2 to a1 (s16) over a2 passes, eased along half a cosine
// period; exactly on the target at the last pass. The split between the
// steps is an estimate: four words of the flag's test, ten of the first
// pass, thirty of the pass's steps besides the divide's five run words and
// its trap (never run), seven of the last pass's end, two of the return; ten
// of the thirty come before the divide, whose place is laid out after them.
GUEST_ROUTINE(800CBB24, 800CBC0C) {
  const u32 rec = g::r(g::A0), n = g::r(g::A2);
  g::charge(4);
  if (!(g::rd32(rec + in_block(OBJ_STATE_FLAGS)) & OBJF_WAITING)) {
    g::wr32(rec + in_block(OBJ_COMMAND_WORK), u32(s32(g::rds16(rec + in_block(OBJ_LOCAL_ANGLE_Y)))));
    g::wr32(rec + (in_block(OBJ_COMMAND_WORK) + 4), u32(s32(s16(u16(g::r(g::A1))))));
    g::wr16(rec + in_block(OBJ_SCRIPT_WAIT), u16(n));
    g::wr32(rec + in_block(OBJ_STATE_FLAGS), g::rd32(rec + in_block(OBJ_STATE_FLAGS)) | OBJF_WAITING);
    g::charge(10);
  } else {
    gx::skips(10);  // the first pass
  }
  gx::skips(1);  // the divide's trap
  const u32 start = g::rd32(rec + in_block(OBJ_COMMAND_WORK));
  const u32 d = g::rd32(rec + (in_block(OBJ_COMMAND_WORK) + 4)) - start;
  const u32 k = n - u32(s32(g::rds16(rec + in_block(OBJ_SCRIPT_WAIT)))) + 1;
  g::charge(10);
  const s32 p = gx::div_checked(k << 15, n, 0x800CBB84u, 40);
  const u32 f = u32(0x4000 - sine(u32(p) + 0x4000));
  g::wr16(rec + in_block(OBJ_LOCAL_ANGLE_Y), u16(start + u32(s32(d * f) >> 15)));
  gx::host_multiplies(1);
  g::charge(3 * 1);
  const s16 left = s16(u16(g::rd16(rec + in_block(OBJ_SCRIPT_WAIT)) - 1));
  g::wr16(rec + in_block(OBJ_SCRIPT_WAIT), u16(left));
  g::charge(20);
  if (left > 0) {
    gx::skips(7);  // the last pass's end
    done(0);
    return;
  }
  g::wr16(rec + in_block(OBJ_LOCAL_ANGLE_Y), u16(g::rd32(rec + (in_block(OBJ_COMMAND_WORK) + 4))));
  g::wr32(rec + in_block(OBJ_STATE_FLAGS), g::rd32(rec + in_block(OBJ_STATE_FLAGS)) & ~OBJF_WAITING);
  g::charge(7);
  done(1);
}

// +0x6C := the halfword at a1 and +0x6E := a2's low byte (0 for a2 = -1);
// a1 = -1 gives 0xFFFF and 0. The split between the steps is an estimate:
// three words of a1's test, three of the -1 side (its jump to the return
// among them), six of the other (one of them the zero for a2 = -1), two of
// the return.
GUEST_ROUTINE(800CBC10, 800CBC44) {
  const u32 rec = g::r(g::A0), a1 = g::r(g::A1), a2 = g::r(g::A2);
  g::charge(3);
  if (a1 == 0xFFFFFFFFu) {
    g::wr16(rec + in_block(OBJ_COUNT16), 0xFFFF);
    g::wr8(rec + in_block(OBJ_COUNT8), 0);
    g::charge(3);
    gx::skips(6);  // the other side
  } else {
    gx::skips(3);  // the -1 side
    g::wr16(rec + in_block(OBJ_COUNT16), g::rd16(a1));
    g::wr8(rec + in_block(OBJ_COUNT8), a2 == 0xFFFFFFFFu ? 0 : u8(a2));
    g::charge(5);
    if (a2 == 0xFFFFFFFFu)
      g::charge(1);
    else
      gx::skips(1);  // the zero for a2 = -1
  }
  done(1);
}

// +0x6C := +0x90.
GUEST_ROUTINE(800CBC48, 800CBC54) {
  const u32 rec = g::r(g::A0);
  g::wr16(rec + in_block(OBJ_COUNT16), g::rd16(rec + in_block(OBJ_AGE)));
  gx::exit_stretch(0x800CBC48u, 0x800CBC54u);
  done(1);
}
