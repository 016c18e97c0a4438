// The aimed track step that on the track's last frame also takes the final
// track angles as the target angles and moves the offset point with them;
// and four start routines that set the track frame, its limit and the
// countdown, placing the record or mirroring its end bit.
#include "guest/record_behaviours/aim_target.h"

using namespace record_behaviours;

// Aimed track step with the offset point on the last frame. The steps'
// words are estimates (only the range is given), laid in their order from
// the entry: the frame with s0 3, the end mirror 8, the search's steps
// (aim_target.h), the track's stack arguments, moves and pair 13, the last
// frame's test 5, its stores 15, the offset point 98 (8 before its call,
// its pair, 88 after it), the step's sum 12, the close 3 and the return's
// pair; the 69 words of the range no step names shared out over them (the
// frame, the part search and the return's pair take none). The calls stand
// where these words lay them.
namespace {
constexpr gx::step kAimedStepSteps[] = {
    {.name = "frame", .fixed = 3},         {.name = "mirror", .words = 8},    {.name = "aim", .part = kAimSearchSteps},
    {.name = "track", .words = 7 + 4 + 2}, {.name = "last_test", .words = 5}, {.name = "stores", .words = 15},
    {.name = "offset", .words = 98},       {.name = "sum", .words = 12},      {.name = "close", .words = 3},
    {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kAimedStepLayout = gx::lay_out({.first = 0x800A2BBCu, .last = 0x800A3000u}, kAimedStepSteps);
constexpr gx::laid<kAimedStepLayout> aimed_step;
}  // namespace

GUEST_ROUTINE(800A2BBC, 800A3000) {
  gx::frame fr(56, 52);
  aimed_step.run("frame");
  const u32 rec = g::r(g::A0);
  g::pc(aimed_step.at("mirror"));
  aimed_step.lead("mirror");
  end_mirror(rec);
  s32 target = -1;
  if (!aim_target(aimed_step, rec, &target)) return;
  g::pc(aimed_step.at("track"));
  const u32 sp = fr.sp();
  g::wr32(sp + 16, u32(s32(g::rds16(rec + PR_AIM_FRAME))));
  g::wr32(sp + 20, rec);
  g::wr32(sp + 24, rec + PR_ANGLES);
  aimed_step.lead("track", 7);
  if (!gx::call4(kTrackPoseB, aimed_step.site("track", 11), u32(s32(g::rds16(rec + PR_TRACK_POS))), rec + PR_TRACK,
                 slot_of(rec), u32(s32(s16(target)))))
    return;
  g::pc(aimed_step.at("last_test"));
  aimed_step.run("last_test");
  if (g::rds16(rec + PR_TRACK_POS) == s32(g::rds16(rec + PR_TRACK_LEN)) - 1) {
    for (u32 k = 0; k < 12; k += 4) g::wr32(rec + PR_OFFSET_STEP + k, 0u - g::rd32(rec + PR_OFFSET_POINT + k));
    for (u32 k = 0; k < 6; k += 2) g::wr16(rec + PR_TARGET_ANGLES + k, g::rd16(rec + PR_ANGLES + k));
    aimed_step.run("stores");
    aimed_step.lead("offset");
    if (!offset_point(rec, sp + 32, kAimScale, kAimVector, aimed_step.site("offset", 8))) return;
    for (u32 k = 0; k < 12; k += 4)
      g::wr32(rec + PR_OFFSET_STEP + k, g::rd32(rec + PR_OFFSET_STEP + k) + g::rd32(rec + PR_OFFSET_POINT + k));
    aimed_step.run("sum");
  } else {
    aimed_step.skip("stores", "sum");  // the last frame's offset point
  }
  aimed_step.run("close");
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
