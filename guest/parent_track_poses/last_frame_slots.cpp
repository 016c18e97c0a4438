// The end pose of a track kept for later: the track's last frame evaluated
// into one of the four slots of the end-pose position and angle tables,
// with a copy of the angles beside them and the rest of the entry cleared.
#include "guest/parent_track_poses/parent_track_poses.h"

using namespace parent_track_poses;

// (track state, slot selector): v0 = the slot written (selector & 3).
GUEST_ROUTINE(80039530, 800395C8) {
  const u32 track = g::r(g::A0);
  const u32 slot = g::r(g::A1) & 3u;
  const gx::frame fr(32, 24);
  // The frame's words that no charge held (the count is the range's).
  g::charge(3);
  const s32 n = g::rds16(track + TRACK_FRAMES);
  const u32 pos = kEndPositions + kEndPositionSize * slot;
  const u32 ang = kEndAngles + kEndAngleSize * slot;
  g::charge(14);
  if (!track_eval(n - 1, track, pos, ang, 0x80039584u)) return;
  g::wr16(ang + 6, g::rd16(ang + 0));
  g::wr16(ang + 8, g::rd16(ang + 2));
  g::wr16(ang + 10, g::rd16(ang + 4));
  g::wr16(ang + 12, 0);
  g::wr16(ang + 14, 0);
  g::wr16(ang + 16, 0);
  g::r(g::V0, slot);
  g::charge(14);
  fr.pop();
  g::ret();
}
