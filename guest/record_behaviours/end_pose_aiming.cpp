// Behaviour routines that play a record's track with its end pose turned
// toward an object of the object pool: the start routines keep the watched
// id, the aim start frame and the track's end pose; the per-frame routine
// finds the record to aim at and evaluates the aimed track.
#include "guest/record_behaviours/aim_target.h"

using namespace record_behaviours;

namespace {

// Aim start: the watched id and the aim start frame from the object, and
// the end pose of the record's track kept in its slot.
void aim_start(u32 object_field, u32 site) {
  gx::frame fr(24, 16);
  const u32 rec = g::r(g::A0);
  const u32 object = g::rd32(rec + object_field);
  g::wr16(rec + PR_AIM_ID, g::rd16(g::rd32(object + AIM_ID_AT)));
  g::wr16(rec + PR_AIM_FRAME, g::rd16(object + AIM_FRAME));
  g::charge(10);
  if (!gx::call_args(kAimSetupB, site, 3, rec + PR_TRACK, slot_of(rec))) return;
  g::charge(1);  // the ra reload
  fr.pop();
  g::ret();
}

}  // namespace

// Aim start, object of the idle behaviour.
GUEST_ROUTINE(800A28FC, 800A2940) {
  g::pc(0x800A28FCu);
  aim_start(PR_IDLE_OBJECT, 0x800A2930u);
}

// Aim per-frame routine: the end mirror, the aim-target search, the aimed
// track. The steps' words are estimates (only the range is given), laid in
// their order from the entry: the frame with s0 3, the end mirror 8, the
// search's steps (aim_target.h), the track's stack arguments, moves and
// pair 13, the close 3 and the return's pair; the 65 words of the range no
// step names shared out over them (the frame, the part search and the
// return's pair take none). The calls stand where these words lay them.
namespace {
constexpr gx::step kAimFrameSteps[] = {
    {.name = "frame", .fixed = 3},         {.name = "mirror", .words = 8}, {.name = "aim", .part = kAimSearchSteps},
    {.name = "track", .words = 7 + 4 + 2}, {.name = "close", .words = 3},  {.name = "return_pair", .fixed = 2},
};
constexpr gx::layout kAimFrameLayout = gx::lay_out({.first = 0x800A2944u, .last = 0x800A2B70u}, kAimFrameSteps);
constexpr gx::laid<kAimFrameLayout> aim_frame;
}  // namespace

GUEST_ROUTINE(800A2944, 800A2B70) {
  gx::frame fr(32, 28);
  aim_frame.run("frame");
  const u32 rec = g::r(g::A0);
  g::pc(aim_frame.at("mirror"));
  aim_frame.lead("mirror");
  end_mirror(rec);
  s32 target = -1;
  if (!aim_target(aim_frame, rec, &target)) return;
  g::pc(aim_frame.at("track"));
  const u32 sp = fr.sp();
  g::wr32(sp + 16, u32(s32(g::rds16(rec + PR_AIM_FRAME))));
  g::wr32(sp + 20, rec);
  g::wr32(sp + 24, rec + PR_ANGLES);
  aim_frame.lead("track", 7);
  if (!gx::call4(kTrackPoseB, aim_frame.site("track", 11), u32(s32(g::rds16(rec + PR_TRACK_POS))), rec + PR_TRACK,
                 slot_of(rec), u32(s32(s16(target)))))
    return;
  aim_frame.run("close");
  fr.pop();
  g::ret();
}

// Aim start, object of the running segment.
GUEST_ROUTINE(800A2B74, 800A2BB8) {
  g::pc(0x800A2B74u);
  aim_start(PR_SEGMENT_OBJECT, 0x800A2BA8u);
}
