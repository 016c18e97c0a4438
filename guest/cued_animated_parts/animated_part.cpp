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
    g::charge(6);
    g::ret();
  };
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::pc(0x800EFFD0u);
  g::charge(8);
  u32 root = 0, mount = 0;
  if (!object_pool::part_links(part, &root, &mount)) return leave();  // hangs on nothing
  g::r(g::S1, root);
  g::r(g::S2, mount);
  if (spinning_parts::merge_flags(part, root, mount)) return leave();

  const s32 pose = g::rds16(root + OBJ_FRAME_STATE);
  g::charge(3);
  if (pose == POSE_REST) {
    spinning_parts::rest_pose(part);
    return leave();
  }
  if (pose == POSE_START) {
    const u32 entry = u32(pose_maths::track_number(part, root));
    g::charge(6);
    if (!gx::call4(kTrackOpen, 0x800F00B0u, g::rd32(root + OBJ_TRACK_BANK), entry, part + PART_TRACK_STATE,
                   fr.sp() + kScratch))
      return;
  }

  g::charge(3);
  if (g::rd16(part + PART_TRACK_STATE) != 0) {
    g::charge(5);
    if (g::rds16(part + PART_MODEL) < 128 && (g::rd16(part + PART_REQUESTS) & PARTREQ_SPAWN) == 0) goto sound;
    if (!gx::call4(kTrackEval, 0x800F0110u, u32(s32(g::rds16(root + OBJ_TRACK_FRAME))), part + PART_TRACK_STATE,
                   part + PART_OFFSET, part + PART_ANGLES))
      return;
    if (pose_maths::mirror_track(part, root)) g::charge(9);
    const spinning_parts::mount_frame m = spinning_parts::frame_of(root, mount);
    g::pc(0x800F0180u);
    spinning_parts::place(part, m, kOffsetScale);
    spinning_parts::rotate_into(g::rd16(part + PART_ANGLES), g::rd16(part + PART_ANGLE_Y), g::rd16(part + PART_ANGLE_Z),
                                m.matrix, part + PART_MATRIX);
    g::charge(3);
    if (g::rds16(part + PART_MODEL) >= 128) {
      if (!gx::call3(kModelPacket, 0x800F0430u, u32(s32(g::rds16(part + PART_MODEL))), part + PART_POS,
                     part + PART_MATRIX))
        return;
      if (object_pool::part_routine(part, {.read_pc = 0,
                                           .test_charge = 4,
                                           .idle_charge = 0,
                                           .taken_charge = 5,
                                           .call_charge = 0,
                                           .call_pc = 0x800F0470u,
                                           .address_mask = ~0u,
                                           .v0_copies = false}) == object_pool::ROUTINE_UNWIND)
        return;
    }
  }
  {
    const u32 req = g::rd16(part + PART_REQUESTS);
    g::charge(4);
    if (req & PARTREQ_SPAWN) {
      g::wr16(part + PART_REQUESTS, u16(req & ~PARTREQ_SPAWN));
      if (!gx::call3(kSpawnFollower, 0x800F04B0u, part, g::r(g::S1), g::r(g::S2))) return;
    }
  }

sound:
  if ((g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_SOUND_ON) == 0) {
    g::wr16(part + PART_FLAG_FRAMES, 0);
    g::wr16(part + PART_FLAG_SEEN, 0);
    g::charge(6);
    return leave();
  }
  g::charge(4);
  if (g::rds16(part + PART_FLAG_SEEN) != s32(DRAWF_SOUND_ON)) {
    // The sound point: a step ahead along the third row of the orientation.
    const u32 point = fr.sp() + kPoint;
    for (u32 k = 0; k < 3; ++k)
      g::wr32(point + 4 * k,
              g::rd32(part + PART_POS + 4 * k) + 4u * u32(s32(g::rds16(part + PART_MATRIX + 12 + 2 * k))));
    g::charge(15);
    const u32 local = g::rd32(player_record::kLocalIndex);
    g::pc(0x800F0560u);
    const fs near = distance_sq(point, player_record::record(local));
    const fs far = distance_sq(point, player_record::record(1u - local));
    const bool nearer = g::le(near, far);
    g::charge(6);
    if (nearer && g::rd16(g::rd32(kSoundSet) + 4) != 0) {
      if (!gx::call1(kSoundCodePick, 0x800F0680u, kSoundId)) return;
      const u32 code = u32(s32(s16(g::r(g::V0))));
      if (!gx::call4(kSoundRequest, 0x800F06A0u, code, fr.sp() + kPoint, 0, u32(s32(g::rds16(g::r(g::S1) + REC_ID)))))
        return;
    }
  }
  const u16 frames = u16(g::rd16(part + PART_FLAG_FRAMES) + 1);
  g::wr16(part + PART_FLAG_FRAMES, frames);
  if (s16(frames) < kSoundFrames) {
    g::wr16(part + PART_FLAG_SEEN, DRAWF_SOUND_ON);
  } else {
    g::wr16(root + OBJ_DRAW_FLAGS, u16(g::rd16(root + OBJ_DRAW_FLAGS) & ~DRAWF_SOUND_ON));
    g::wr16(part + PART_FLAG_SEEN, 0);
  }
  g::charge(10);
  leave();
}
