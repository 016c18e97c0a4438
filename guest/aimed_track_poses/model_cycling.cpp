// The handler of a record posed and drawn by the carried-record pose step
// whose drawn model steps through a run of model numbers, a frame at a time:
// a flip-book animation that stands still while the game is paused.
#include "guest/aimed_track_poses/aimed_track_poses.h"

using namespace aimed_track_poses;
using namespace attached_poses;

// Pose and draw, then the model one step further along model_first ..
// model_last unless paused. 35 words, one call; the path that latches,
// advances and wraps runs them all. Only the range is given: the words of
// each step below are an estimate (the frame and the latch test 10, the
// latch's store 1, the reloads and the range test 5, the pause test 3, the
// step 7, the wrap's store 1, the frame's restores 4), as are the words each
// path leaves out.
GUEST_ROUTINE(8003DC10, 8003DC98) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(10);  // the frame and the first model's test, from the entry (an estimate, as the rest)
  if (g::rds16(rec + REC_MODEL_FIRST) == 0) {
    g::wr16(rec + REC_MODEL_FIRST, g::rd16(rec + OBJ_MODEL));
    g::charge(1);
  } else {
    gx::skips(1);
  }
  g::r(g::A0, rec);
  if (!g::call(kAttachedPose, 0x8003DC3Cu)) return;
  g::pc(0x8003DC44u);
  const s16 first = g::rds16(rec + REC_MODEL_FIRST), last = g::rds16(rec + OBJ_MODEL_LAST);
  g::charge(5);
  if (first >= last) {
    gx::skips(3 + 7 + 1);  // the pause test, the step, the wrap
  } else {
    g::charge(3);
    if (g::rds16(kPause) != 0) {
      gx::skips(7 + 1);  // the step, the wrap
    } else {
      const s16 m = s16(g::rd16(rec + OBJ_MODEL) + 1);
      g::wr16(rec + OBJ_MODEL, u16(m));
      g::charge(7);
      if (last < m) {
        g::wr16(rec + OBJ_MODEL, u16(first));
        g::charge(1);
      } else {
        gx::skips(1);
      }
    }
  }
  g::pc(0x8003DC84u);
  fr.restore(g::S0, 16);
  fr.pop();
  g::charge(4);
  g::ret();
}
