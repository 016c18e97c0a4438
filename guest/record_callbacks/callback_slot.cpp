// The per-frame callback slot of this cabinet's player record: a routine is
// registered in it for a number of frames (or stopped), and every routine
// that runs there ends by moving the record's position, and so the view, by
// its offset turned onto the record's axes.
#include "guest/record_callbacks/record_callbacks.h"
#include "guest/pose_maths/pose_maths.h"

namespace record_callbacks {

bool apply_offset(u32 rec, u32 matrix, u32 scale_at, u32 site, int tail) {
  g::r(g::A0, u32(g::rds16(rec + PR_ANGLES)));
  g::r(g::A1, u32(g::rds16(rec + PR_ANGLES + 2)));
  g::r(g::A2, u32(g::rds16(rec + PR_ANGLES + 4)));
  g::r(g::A3, matrix);
  if (!g::call(kAngleMatrix, site)) return false;
  g::pc(site + 8);
  g::charge(tail);
  const u32 m = g::r(g::V0);  // the matrix is read through the builder's result
  // The record's own position is the base: each axis adds its old word.
  pose_maths::place_offset({.offset = rec + PR_CB_OFFSET,
                            .base = m,
                            .base_pos = rec + PR_POS,
                            .scale = scale_at,
                            .out = rec + PR_POS,
                            .charge = 0,
                            .axis_pc = 0,
                            .axis_step = 0,
                            .counted_loop = false});
  return true;
}

}  // namespace record_callbacks

using namespace record_callbacks;

// Registers the routine a0 in the slot of this cabinet's record for a1
// frames, or stops the running one when a1 is not positive.
GUEST_ROUTINE(800A7840, 800A78A4) {
  const u32 routine = g::r(g::A0), frames = g::r(g::A1);
  const u32 rec = local_record();
  // The split between the two sides is an estimate: 7 words set the bit and
  // store the routine and the counts, 4 clear the bit; 8 of the words both
  // run stand before the test.
  g::charge(8);
  g::pc(0x800A7860u);
  if (s32(frames) > 0) {
    g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) | kStateCallbackBit);
    g::wr32(rec + PR_CALLBACK, routine);
    g::wr16(rec + PR_CALLBACK_COUNT, 0);
    g::wr16(rec + PR_CALLBACK_LIMIT, u16(frames));
    g::charge(12);
    gx::skips(4);  // the stop: the bit cleared
  } else {
    g::wr32(rec + PR_STATE, g::rd32(rec + PR_STATE) & ~kStateCallbackBit);
    g::charge(9);
    gx::skips(7);  // the registration: the bit set, the routine and the counts stored
  }
  g::ret();
}

// An empty routine: it returns at once.
GUEST_ROUTINE(800A78A8, 800A78AC) { g::ret(); }
