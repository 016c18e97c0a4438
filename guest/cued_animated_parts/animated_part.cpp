// The animated part: follows its root's pose state, plays its track from the
// root's bank (mirrored with the root), takes its pose in the mount frame,
// draws, serves its callback and spawn requests, and gives sound 0xC2 ahead
// of itself when the root raises its sound flag and this cabinet's player is
// the nearer one.
#include "guest/cued_animated_parts/cued_animated_parts.h"
#include "guest/object_pool/part_routine.h"
#include "guest/pose_maths/pose_maths.h"

using namespace cued_animated_parts;
using spinning_parts::PART_ANGLES;
using object_record::PART_ANGLE_Z;
using spinning_parts::PART_MATRIX;
using spinning_parts::PART_MODEL;
using spinning_parts::PART_PARENT;
using spinning_parts::PART_OFFSET;
using spinning_parts::PART_POS;
using spinning_parts::PART_OWNER;
using object_record::PART_ANGLE_Y;

namespace {

// Frame layout: the sound point, a scratch halfword for the track's frame
// count, the callee-saved registers, ra.
constexpr u32 kFrameSize = 56, kRaSlot = 52, kPoint = 16, kScratch = 28, kS0 = 32, kS1 = 36, kS2 = 40;

// Squared distance of the point from a player record's position.
fr distance_sq(u32 point, u32 player) {
  fs d[3];
  for (u32 k = 0; k < 3; ++k)
    d[k] = fs::cvt(s32(g::rd32(point + 4 * k) - g::rd32(player + player_record::PR_POS + 4 * k)));
  const fs x2 = d[0] * d[0];
  const fs y2 = d[1] * d[1];
  const fs s = x2 + y2;
  g::charge(20);
  return s + d[2] * d[2];
}

}  // namespace

// The words of the steps (only the steps are given: the split is an
// estimate, and the 122 words the steps' own words leave of the 535 are
// charged with the pose in the mount frame, whose place and turn take 198).
constexpr int kEntry = 8, kMerge = 10, kRestTest = 2, kRest = 17, kStartTest = 2, kOpen = 5 + 1 + 6;
constexpr int kTrackTest = 3, kModelTest = 3, kSpawnBitTest = 2, kEval = 6, kMirrorTest = 3, kMirror = 9;
constexpr int kMountTest = 2, kMountSide = 2, kPose = 198 + 122, kDrawTest = 3, kDraw = 5, kRoutine = 4 + 5 + 2;
constexpr int kPlay =
    kEval + kMirrorTest + kMirror + kMountTest + 2 * kMountSide + kPose + kDrawTest + kDraw + kRoutine;
constexpr int kSpawnTest = 4, kSpawn = 1 + 5, kFlagTest = 3, kFlagOff = 5, kSeenTest = 3, kPointWords = 15;
constexpr int kNearTest = 3 + 3, kSound = 3 + 1 + 6, kCue = kPointWords + 2 * 20 + kNearTest + kSound;
constexpr int kFramesStep = 4 + 2, kFramesOn = 2, kFramesOff = 5, kLeave = 6 + 2;
constexpr int kAfterFlags = kRestTest + kRest + kStartTest + kOpen + kTrackTest + kModelTest + kSpawnBitTest + kPlay +
                            kSpawnTest + kSpawn + kFlagTest + kFlagOff + kSeenTest + kCue + kFramesStep + kFramesOn +
                            kFramesOff;
static_assert(kEntry + kMerge + kAfterFlags + kLeave == 535);
// What the sound flag's test leaves out when the flag is off, and what the
// part's steps after the pose state leave out on the rest pose's way.
constexpr int kCueOn = kSeenTest + kCue + kFramesStep + kFramesOn + kFramesOff;
constexpr int kAfterRest = kAfterFlags - kRestTest - kRest;

GUEST_ROUTINE(800EFFB4, 800F080C) {
  gx::frame fr(kFrameSize, kRaSlot);
  fr.keep(g::S0, kS0);
  fr.keep(g::S1, kS1);
  fr.keep(g::S2, kS2);
  auto leave = [&] {
    fr.restore(g::S0, kS0);
    fr.restore(g::S1, kS1);
    fr.restore(g::S2, kS2);
    fr.pop();
    g::charge(kLeave - 2);
    g::ret();
  };
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::charge(kEntry);
  u32 root = 0, mount = 0;
  if (!object_pool::part_links(part, &root, &mount)) {  // hangs on nothing
    gx::skips(kMerge + kAfterFlags);
    return leave();
  }
  g::r(g::S1, root);
  g::r(g::S2, mount);
  if (spinning_parts::merge_flags(part, root, mount)) {
    gx::skips(kAfterFlags);  // all after the flags
    return leave();
  }

  const s32 pose = g::rds16(root + OBJ_FRAME_STATE);
  g::charge(kRestTest);
  if (pose == POSE_REST) {
    spinning_parts::rest_pose(part);
    gx::skips(kAfterRest);  // the steps of a moving part
    return leave();
  }
  gx::skips(kRest);  // the rest pose
  g::charge(kStartTest);
  if (pose == POSE_START) {
    const u32 entry = u32(pose_maths::track_number(part, root));
    g::charge(5);
    gx::skips(1);  // the other entry's read
    if (!gx::call4(kTrackOpen, 0x800F0030u, g::rd32(root + OBJ_TRACK_BANK), entry, part + PART_TRACK_STATE,
                   fr.sp() + kScratch))
      return;
  } else {
    gx::skips(kOpen);  // the track's opening
  }

  g::charge(kTrackTest);
  if (g::rd16(part + PART_TRACK_STATE) != 0) {
    g::charge(kModelTest);
    bool idle = false;
    if (g::rds16(part + PART_MODEL) < 128) {
      g::charge(kSpawnBitTest);
      idle = (g::rd16(part + PART_REQUESTS) & PARTREQ_SPAWN) == 0;
    } else {
      gx::skips(kSpawnBitTest);  // the spawn bit's test
    }
    if (idle) {
      gx::skips(kPlay + kSpawnTest + kSpawn);  // the pose, the draw and the spawn
      goto sound;
    }
    if (!gx::call4(kTrackEval, 0x800F0060u, u32(s32(g::rds16(root + OBJ_TRACK_FRAME))), part + PART_TRACK_STATE,
                   part + PART_OFFSET, part + PART_ANGLES))
      return;
    g::charge(kMirrorTest);
    if (pose_maths::mirror_track(part, root)) {
      g::charge(kMirror);
    } else {
      gx::skips(kMirror);  // the mirror's negations
    }
    g::charge(kMountTest + kMountSide);
    gx::skips(kMountSide);  // the other record's frame
    const spinning_parts::mount_frame m = spinning_parts::frame_of(root, mount);
    spinning_parts::place(part, m, kOffsetScale);
    spinning_parts::rotate_into(g::rd16(part + PART_ANGLES), g::rd16(part + PART_ANGLE_Y), g::rd16(part + PART_ANGLE_Z),
                                m.matrix, part + PART_MATRIX);
    g::charge(122);
    g::charge(kDrawTest);
    if (g::rds16(part + PART_MODEL) >= 128) {
      if (!gx::call3(kModelPacket, 0x800F05C0u, u32(s32(g::rds16(part + PART_MODEL))), part + PART_POS,
                     part + PART_MATRIX))
        return;
      if (object_pool::part_routine(part, {.read_pc = 0,
                                           .test_charge = 4,
                                           .idle_charge = 0,
                                           .taken_charge = 5,
                                           .call_charge = 0,
                                           .call_pc = 0x800F05ECu,
                                           .address_mask = ~0u,
                                           .v0_copies = false}) == object_pool::ROUTINE_UNWIND)
        return;
    } else {
      gx::skips(kDraw + kRoutine);  // the draw and the part's routine
    }
  } else {
    gx::skips(kModelTest + kSpawnBitTest + kPlay);  // the track's play
  }
  {
    const u32 req = g::rd16(part + PART_REQUESTS);
    g::charge(kSpawnTest);
    if (req & PARTREQ_SPAWN) {
      g::wr16(part + PART_REQUESTS, u16(req & ~PARTREQ_SPAWN));
      g::charge(1);
      if (!gx::call3(kSpawnFollower, 0x800F0614u, part, g::r(g::S1), g::r(g::S2))) return;
    } else {
      gx::skips(kSpawn);  // the spawn
    }
  }

sound:
  g::charge(kFlagTest);
  if ((g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_SOUND_ON) == 0) {
    g::wr16(part + PART_FLAG_FRAMES, 0);
    g::wr16(part + PART_FLAG_SEEN, 0);
    g::charge(kFlagOff);
    gx::skips(kCueOn);  // the cue
    return leave();
  }
  gx::skips(kFlagOff);  // the cue's clearing
  g::charge(kSeenTest);
  if (g::rds16(part + PART_FLAG_SEEN) != s32(DRAWF_SOUND_ON)) {
    // The sound point: a step ahead along the third row of the orientation.
    const u32 point = fr.sp() + kPoint;
    for (u32 k = 0; k < 3; ++k)
      g::wr32(point + 4 * k,
              g::rd32(part + PART_POS + 4 * k) + 4u * u32(s32(g::rds16(part + PART_MATRIX + 12 + 2 * k))));
    g::charge(kPointWords);
    const u32 local = g::rd32(player_record::kLocalIndex);
    const fs near = distance_sq(point, player_record::record(local));
    const fs far = distance_sq(point, player_record::record(1u - local));
    const bool nearer = g::le(near, far);
    g::charge(3);
    bool cue = false;
    if (nearer) {
      g::charge(3);
      cue = g::rd16(g::rd32(kSoundSet) + 4) != 0;
    } else {
      gx::skips(3);  // the sound set's test
    }
    if (cue) {
      if (!gx::call1(kSoundCodePick, 0x800F0138u, kSoundId)) return;
      const u32 code = u32(s32(s16(g::r(g::V0))));
      g::charge(1);
      if (!gx::call4(kSoundRequest, 0x800F0154u, code, fr.sp() + kPoint, 0, u32(s32(g::rds16(g::r(g::S1) + REC_ID)))))
        return;
    } else {
      gx::skips(kSound);  // the sound
    }
  } else {
    gx::skips(kCue);  // the sound point, the distances and the sound
  }
  const u16 frames = u16(g::rd16(part + PART_FLAG_FRAMES) + 1);
  g::wr16(part + PART_FLAG_FRAMES, frames);
  g::charge(kFramesStep);
  if (s16(frames) < kSoundFrames) {
    g::wr16(part + PART_FLAG_SEEN, DRAWF_SOUND_ON);
    g::charge(kFramesOn);
    gx::skips(kFramesOff);  // the flag's end
  } else {
    g::wr16(root + OBJ_DRAW_FLAGS, u16(g::rd16(root + OBJ_DRAW_FLAGS) & ~DRAWF_SOUND_ON));
    g::wr16(part + PART_FLAG_SEEN, 0);
    g::charge(kFramesOff);
    gx::skips(kFramesOn);  // the seen mark
  }
  leave();
}
