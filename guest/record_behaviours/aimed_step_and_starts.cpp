// The aimed track step that on the track's last frame also takes the final
// track angles as the target angles and moves the offset point with them;
// and four start routines that set the track frame, its limit and the
// countdown, placing the record or mirroring its end bit.
#include "guest/record_behaviours/record_behaviours.h"

using namespace record_behaviours;

// Aimed track step with the offset point on the last frame. The split
// between the steps is an estimate: the frame 3, the end mirror 8, the
// search's steps (its set-up 2, each test 3, the search's own), the track's
// stack arguments 7, the last frame's test 5, its stores 15, the offset
// point what its steps charge (98), the step's sum 12 and the close 3; each
// step's estimate but the search's own holds its share of the 69 words of
// the range no step names (about 0.4 times its own; the offset point's
// charged with the stores before it). The step addresses and call sites are
// placed by these words, from the entry on.
GUEST_ROUTINE(800A2BBC, 800A3000) {
  constexpr int kOffsetPoint = 98, kLastStores = 15 + 6 + 41, kLastSum = 12 + 5;
  gx::frame fr(56, 52);
  g::charge(3 + 1);
  const u32 rec = g::r(g::A0);
  g::pc(0x800A2BCCu);
  end_mirror(rec);
  g::charge(3);  // the end mirror's share
  s32 target = -1;
  if (!aim_target(rec, 0x800A2C08u, 0x800A2C38u, {.lookup = 1, .block_test = 1, .link_test = 2, .index_test = 1},
                  &target))
    return;
  g::pc(0x800A2CB4u);
  const u32 sp = fr.sp();
  g::wr32(sp + 16, u32(s32(g::rds16(rec + PR_AIM_FRAME))));
  g::wr32(sp + 20, rec);
  g::wr32(sp + 24, rec + PR_ANGLES);
  g::charge(7 + 5);
  if (!gx::call4(kTrackPoseB, 0x800A2CF4u, u32(s32(g::rds16(rec + PR_TRACK_POS))), rec + PR_TRACK, slot_of(rec),
                 u32(s32(s16(target)))))
    return;
  g::pc(0x800A2CFCu);
  g::charge(5 + 2);
  if (g::rds16(rec + PR_TRACK_POS) == s32(g::rds16(rec + PR_TRACK_LEN)) - 1) {
    for (u32 k = 0; k < 12; k += 4) g::wr32(rec + PR_OFFSET_STEP + k, 0u - g::rd32(rec + PR_OFFSET_POINT + k));
    for (u32 k = 0; k < 6; k += 2) g::wr16(rec + PR_TARGET_ANGLES + k, g::rd16(rec + PR_ANGLES + k));
    g::charge(kLastStores);
    if (!offset_point(rec, sp + 32, kAimScale, kAimVector, 0x800A2E30u)) return;
    for (u32 k = 0; k < 12; k += 4)
      g::wr32(rec + PR_OFFSET_STEP + k, g::rd32(rec + PR_OFFSET_STEP + k) + g::rd32(rec + PR_OFFSET_POINT + k));
    g::charge(kLastSum);
  } else {
    gx::skips(kLastStores + kOffsetPoint + kLastSum);  // the last frame's offset point
  }
  g::charge(3 + 1);
  fr.pop();
  g::ret();
}

// Start at the last frame of the current track.
GUEST_ROUTINE(800A3004, 800A3018) {
  const u32 rec = g::r(g::A0);
  g::pc(0x800A3004u);
  g::wr16(rec + PR_TRACK_POS, u16(g::rd16(rec + PR_TRACK_LEN) - 1));
  g::wr16(rec + PR_COUNTDOWN, u16(-30));
  gx::exit_stretch(0x800A3004u, 0x800A3018u);
  g::ret();
}

// The same, then the end mirror.
GUEST_ROUTINE(800A301C, 800A3060) {
  const u32 rec = g::r(g::A0);
  g::pc(0x800A301Cu);
  g::wr16(rec + PR_TRACK_POS, u16(g::rd16(rec + PR_TRACK_LEN) - 1));
  g::wr16(rec + PR_COUNTDOWN, u16(-30));
  g::charge(8);  // the two stores and the mirror's slots (the split between the steps is an estimate)
  end_mirror(rec);
  g::ret();
}

// Restart the track from frame 0 with the idle object's frame count.
GUEST_ROUTINE(800A3064, 800A307C) {
  const u32 rec = g::r(g::A0);
  g::pc(0x800A3064u);
  g::wr16(rec + PR_TRACK_POS, 0);
  g::wr16(rec + PR_TRACK_LEN, g::rd16(g::rd32(rec + PR_IDLE_OBJECT) + 6));
  g::wr16(rec + PR_COUNTDOWN, u16(-30));
  gx::exit_stretch(0x800A3064u, 0x800A307Cu);
  g::ret();
}

// Place the record at frame 1 of its track (when it has one), then the end
// mirror. The steps are an estimate (only the range is given), in their
// order from the entry: the frame with s0 3, the record kept 1, the
// countdown's store 2, the track's test 3, the placement's moves and pair 6,
// the end mirror 8, the close 3 and the return's pair. The words of the
// range no step names are shared out over the steps, each charged where its
// step runs, so the placement's call stands where they lay it. The range
// laid is the one the routine is held to, up to the next routine's start
// (the alignment gap after the routine in it).
namespace {
constexpr gx::step kFrameOneSteps[] = {
    {.name = "frame", .fixed = 3},  // sp, ra, s0
    {.name = "record", .words = 1},      {.name = "countdown", .words = 2}, {.name = "track_test", .words = 3},
    {.name = "placement", .words = 6},   {.name = "mirror", .words = 8},    {.name = "close", .words = 3},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kFrameOne = gx::lay_out({.first = 0x800A3080u, .last = 0x800A310Cu}, kFrameOneSteps);
constexpr gx::laid<kFrameOne> frame_one;
}  // namespace

GUEST_ROUTINE(800A3080, 800A3100) {
  gx::frame fr(24, 16);
  frame_one.run("frame");
  const u32 rec = g::r(g::A0);
  frame_one.run("record");
  g::wr16(rec + PR_COUNTDOWN, u16(-30));
  frame_one.run("countdown");
  frame_one.run("track_test");
  if (g::rd16(rec + PR_TRACK_ID) != 0) {
    frame_one.lead("placement");
    if (!gx::call4(kTrackEval, frame_one.site("placement", 4), 1, rec + PR_TRACK, rec, rec + PR_ANGLES)) return;
  } else {
    frame_one.skip("placement");  // the placement's call with its moves
  }
  g::pc(frame_one.at("mirror"));
  frame_one.lead("mirror");
  end_mirror(rec);
  frame_one.run("close");
  fr.pop();
  g::ret();
}
