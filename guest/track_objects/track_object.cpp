// The per-frame core of the objects that move along a key-framed track: the
// release and skip gates, the object update, the frame step (one frame per
// call, or a speed that follows the other cabinet's value), then the start
// pass, the running pass, the world pose and the view class in turn.
#include "guest/track_objects/track_objects.h"

namespace track_objects {
namespace {

// The frame step of a peer-driven object: the speed follows the change of
// the other cabinet's value, in the direction of the previous step.
void peer_step(u32 rec, u32 mode) {
  g::pc(0x8003DD90u);
  const u16 p = g::rds32(kLinkTimeout) > 0 ? g::rd16(kLinkFrameAt) : u16(0);
  g::charge(8);
  if (mode & OBJF_START_ACTION) {
    g::wr16(rec + OBJ_PEER_LAST, p);
    g::wr16(rec + OBJ_FRAME_SPEED, 0);
    g::wr16(rec + OBJ_FRAME_PREV, g::rd16(rec + OBJ_TRACK_FRAME));
    g::wr16(rec + OBJ_FRAME_LAST, g::rd16(rec + OBJ_TRACK_FRAME));
    g::charge(8);
  }
  const s32 d = s32(g::rds16(rec + OBJ_FRAME_LAST)) - s32(g::rds16(rec + OBJ_FRAME_PREV));
  const u16 delta = u16(p - g::rd16(rec + OBJ_PEER_LAST));
  u16 speed = g::rd16(rec + OBJ_FRAME_SPEED);
  if (d > 0)
    speed = u16(speed + delta);
  else if (d < 0)
    speed = u16(speed - delta);
  g::wr16(rec + OBJ_FRAME_SPEED, speed);
  const u16 frame = u16(g::rd16(rec + OBJ_TRACK_FRAME) + speed);
  g::wr16(rec + OBJ_TRACK_FRAME, frame);
  g::wr16(rec + OBJ_FRAME_PREV, g::rd16(rec + OBJ_FRAME_LAST));
  g::wr16(rec + OBJ_FRAME_LAST, frame);
  if (s16(frame) <= 0) g::wr16(rec + OBJ_TRACK_FRAME, 1);
  g::wr16(rec + OBJ_PEER_LAST, p);
  g::charge(30);
}

}  // namespace
}  // namespace track_objects

using namespace track_objects;

// Track object: a0 = record.
GUEST_ROUTINE(8003DC9C, 80041304) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(kFrameSize, FR_RA);
  fr.keep(g::S1, 280);
  g::r(g::S1, rec);
  g::charge(24);
  // The exit 0x800412B8-0x80041304: the saved registers back, the frame
  // released and the return, whose jr ra and delay slot the entering call
  // charged.
  auto leave = [&] {
    g::pc(0x800412B8u);
    fr.restore(g::S1, 280);
    g::charge(20 - 2);
    fr.pop();
    g::ret();
  };

  g::pc(0x8003DCD8u);
  g::wr16(rec + OBJ_FRAME_STATE, 0);
  g::charge(3);
  if (!paused()) {
    g::pc(0x8003DCE8u);
    const u32 mode = g::rd32(rec + OBJ_STATE_FLAGS);
    g::charge(4);
    if (mode & OBJF_REMOVE) {
      const s16 comp = g::rds16(rec + OBJ_COMPANION);
      if (object_pool::in_pool(comp)) release_record(pool_record(comp));  // none outside the pool
      release_record(rec);
      g::charge(14);
      return leave();
    }
    if (g::rds16(rec + OBJ_SKIP_UPDATE) != 0) {
      g::wr16(rec + OBJ_SKIP_UPDATE, 0);
      g::charge(5);
      return leave();
    }
    g::charge(3);
    if (g::rd32(rec + REC_DESCRIPTOR) != 0) {
      g::r(g::A0, rec + OBJ_STATE_FLAGS);
      g::charge(3);
      if (!g::call(kObjectUpdate, 0x8003DD7Cu)) return;  // the generic object update
    }
  }
  g::pc(0x8003DD84u);
  if (g::rds16(rec + OBJ_TRACK_STATE) != 0) g::wr16(rec + OBJ_FRAME_STATE, 2);
  g::charge(4);

  // Frame step.
  const u32 mode = g::rd32(rec + OBJ_STATE_FLAGS);
  g::charge(3);
  if (mode & OBJF_LINK_FED) {
    peer_step(rec, mode);
  } else {
    g::pc(0x8003DE54u);
    g::charge(4);
    if (paused()) return leave();
    if (!(g::rd16(rec + OBJ_PART_CONTROL) & PARTC_HOLD) && !(mode & TRACKF_TRAIL))
      g::wr16(rec + OBJ_TRACK_FRAME, u16(g::rd16(rec + OBJ_TRACK_FRAME) + 1));
    g::charge(9);
  }

  // Start request, then the running pass.
  g::pc(0x8003DE8Cu);
  const bool start = (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_START_ACTION) != 0;
  g::charge(3);
  const u32 sp = fr.sp();
  if (start && !start_pass(rec, sp)) return;
  if (!running_pass(rec, sp, start)) return;
  if (!world_pose(rec)) return;
  if (!view_class(rec)) return;
  leave();
}
