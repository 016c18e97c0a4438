// The per-frame core of the objects that move along a key-framed track: the
// release and skip gates, the object update, the frame step (one frame per
// call, or a speed that follows the other cabinet's value), then the start
// pass, the running pass, the world pose and the view class in turn.
#include "guest/track_objects/track_objects.h"

namespace track_objects {
namespace {

// The routine's words before its start-request test (0x8003DE8C), laid out
// by the addresses of its phases: the entry and gates 0x8003DC9C-0x8003DD80
// (the object update's jal pair at 0x8003DD7C), the status of an open track
// 0x8003DD84-0x8003DD8C, the peer-driven step 0x8003DD90-0x8003DE50 (the
// test of bit 31 first) and the ordinary step 0x8003DE54-0x8003DE88. Inside
// each, the words of a step are an estimate.
enum : int {
  ENTRY = 27,          // the frame, the 17 saves, s1 := a0, and the status := 0
  PAUSE_TEST = 3,      // the pause read and its branch
  RELEASE_TEST = 4,    // mode_word read, the release bit's test
  RELEASE = 14,        // the companion's and the record's flags, the branch to the exit
  SKIP_TEST = 3,       // skip_once read and its branch
  SKIP = 2,            // the branch to the exit, the clear in its slot
  UPDATE_TEST = 2,     // the behaviour word's branch
  UPDATE = 3,          // a0 := record + 24 and the jal pair
  OPEN_STATUS = 3,     // the open track's status 2
  PEER_TEST = 3,       // mode_word read, the test of bit 31
  PEER_VALUE = 8,      // the peer value, 0 without a link (its read 1 of the 8)
  PEER_RESET = 8,      // the speed state reset on a start request
  PEER_STEP = 24,      // the speed, the frame, the previous and last frames
  PEER_ARM = 2,        // the speed's change in one direction
  PEER_CLAMP = 2,      // frame := 1
  ORDINARY_PAUSE = 4,  // the pause read and its branch to the exit
  ORDINARY_TEST = 7,   // the hold and trail tests
  ORDINARY_STEP = 3,   // frame += 1
};
static_assert(ENTRY + PAUSE_TEST + RELEASE_TEST + RELEASE + SKIP_TEST + SKIP + UPDATE_TEST + UPDATE ==
              gx::words(0x8003DC9Cu, 0x8003DD80u));
static_assert(OPEN_STATUS == gx::words(0x8003DD84u, 0x8003DD8Cu));
static_assert(PEER_TEST + PEER_VALUE + PEER_RESET + PEER_STEP + 2 * PEER_ARM + PEER_CLAMP ==
              gx::words(0x8003DD90u, 0x8003DE50u));
static_assert(ORDINARY_PAUSE + ORDINARY_TEST + ORDINARY_STEP == gx::words(0x8003DE54u, 0x8003DE88u));
// What a return at a gate leaves out: the rest of the routine up to its exit.
constexpr int kAfterGates = gx::words(0x8003DD84u, 0x800412B4u);
constexpr int kAfterFrameStep = gx::words(0x8003DE8Cu, 0x800412B4u);

// The frame step of a peer-driven object: the speed follows the change of
// the other cabinet's value, in the direction of the previous step.
void peer_step(u32 rec, u32 mode) {
  g::pc(0x8003DD90u + 4u * PEER_TEST);
  const bool linked = g::rds32(kLinkTimeout) > 0;
  const u16 p = linked ? g::rd16(kLinkFrameAt) : u16(0);
  if (linked) {
    g::charge(PEER_VALUE);
  } else {
    g::charge(PEER_VALUE - 1);
    gx::skips(1);  // the read of the peer value
  }
  if (mode & OBJF_START_ACTION) {
    g::wr16(rec + OBJ_PEER_LAST, p);
    g::wr16(rec + OBJ_FRAME_SPEED, 0);
    g::wr16(rec + OBJ_FRAME_PREV, g::rd16(rec + OBJ_TRACK_FRAME));
    g::wr16(rec + OBJ_FRAME_LAST, g::rd16(rec + OBJ_TRACK_FRAME));
    g::charge(PEER_RESET);
  } else {
    gx::skips(PEER_RESET);
  }
  const s32 d = s32(g::rds16(rec + OBJ_FRAME_LAST)) - s32(g::rds16(rec + OBJ_FRAME_PREV));
  const u16 delta = u16(p - g::rd16(rec + OBJ_PEER_LAST));
  u16 speed = g::rd16(rec + OBJ_FRAME_SPEED);
  if (d > 0) {
    speed = u16(speed + delta);
    g::charge(PEER_ARM);
    gx::skips(PEER_ARM);  // the other direction's arm
  } else if (d < 0) {
    speed = u16(speed - delta);
    g::charge(PEER_ARM);
    gx::skips(PEER_ARM);  // the other direction's arm
  } else {
    gx::skips(2 * PEER_ARM);  // both arms
  }
  g::wr16(rec + OBJ_FRAME_SPEED, speed);
  const u16 frame = u16(g::rd16(rec + OBJ_TRACK_FRAME) + speed);
  g::wr16(rec + OBJ_TRACK_FRAME, frame);
  g::wr16(rec + OBJ_FRAME_PREV, g::rd16(rec + OBJ_FRAME_LAST));
  g::wr16(rec + OBJ_FRAME_LAST, frame);
  if (s16(frame) <= 0) {
    g::wr16(rec + OBJ_TRACK_FRAME, 1);
    g::charge(PEER_CLAMP);
  } else {
    gx::skips(PEER_CLAMP);
  }
  g::wr16(rec + OBJ_PEER_LAST, p);
  g::charge(PEER_STEP);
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
  // The exit 0x800412B8-0x80041304: the saved registers back, the frame
  // released and the return, whose jr ra and delay slot the entering call
  // charged.
  auto leave = [&] {
    g::pc(0x800412B8u);
    fr.restore(g::S1, 280);
    g::charge(gx::words(0x800412B8u, 0x80041304u) - 2);
    fr.pop();
    g::ret();
  };

  g::wr16(rec + OBJ_FRAME_STATE, 0);
  g::charge(ENTRY + PAUSE_TEST);
  if (!paused()) {
    const u32 mode = g::rd32(rec + OBJ_STATE_FLAGS);
    g::charge(RELEASE_TEST);
    if (mode & OBJF_REMOVE) {
      const s16 comp = g::rds16(rec + OBJ_COMPANION);
      if (object_pool::in_pool(comp)) release_record(pool_record(comp));  // none outside the pool
      release_record(rec);
      g::charge(RELEASE);
      gx::skips(SKIP_TEST + SKIP + UPDATE_TEST + UPDATE + kAfterGates);
      return leave();
    }
    gx::skips(RELEASE);
    g::charge(SKIP_TEST);
    if (g::rds16(rec + OBJ_SKIP_UPDATE) != 0) {
      g::wr16(rec + OBJ_SKIP_UPDATE, 0);
      g::charge(SKIP);
      gx::skips(UPDATE_TEST + UPDATE + kAfterGates);
      return leave();
    }
    gx::skips(SKIP);
    g::charge(UPDATE_TEST);
    if (g::rd32(rec + REC_DESCRIPTOR) != 0) {
      g::r(g::A0, rec + OBJ_STATE_FLAGS);
      g::charge(UPDATE - 2);
      if (!g::call(kObjectUpdate, 0x8003DD7Cu)) return;  // the generic object update
    } else {
      gx::skips(UPDATE);
    }
  } else {
    gx::skips(RELEASE_TEST + RELEASE + SKIP_TEST + SKIP + UPDATE_TEST + UPDATE);
  }
  g::pc(0x8003DD84u);
  if (g::rds16(rec + OBJ_TRACK_STATE) != 0) g::wr16(rec + OBJ_FRAME_STATE, 2);
  g::charge(OPEN_STATUS);

  // Frame step.
  g::pc(0x8003DD90u);
  const u32 mode = g::rd32(rec + OBJ_STATE_FLAGS);
  g::charge(PEER_TEST);
  if (mode & OBJF_LINK_FED) {
    peer_step(rec, mode);
    gx::skips(ORDINARY_PAUSE + ORDINARY_TEST + ORDINARY_STEP);
  } else {
    gx::skips(PEER_VALUE + PEER_RESET + PEER_STEP + 2 * PEER_ARM + PEER_CLAMP);
    g::pc(0x8003DE54u);
    g::charge(ORDINARY_PAUSE);
    if (paused()) {
      gx::skips(ORDINARY_TEST + ORDINARY_STEP + kAfterFrameStep);
      return leave();
    }
    g::charge(ORDINARY_TEST);
    if (!(g::rd16(rec + OBJ_PART_CONTROL) & PARTC_HOLD) && !(mode & TRACKF_TRAIL)) {
      g::wr16(rec + OBJ_TRACK_FRAME, u16(g::rd16(rec + OBJ_TRACK_FRAME) + 1));
      g::charge(ORDINARY_STEP);
    } else {
      gx::skips(ORDINARY_STEP);
    }
  }

  // Start request, then the running pass.
  g::pc(0x8003DE8Cu);
  const bool start = (g::rd32(rec + OBJ_STATE_FLAGS) & OBJF_START_ACTION) != 0;
  g::charge(3);
  const u32 sp = fr.sp();
  // Without a start request the running pass is entered at 0x8003F4E8: the
  // start pass and its rebuild of the local matrix are left out.
  if (!start) gx::skips(gx::words(0x8003DE98u, 0x8003F4E4u));
  if (start && !start_pass(rec, sp)) return;
  if (!running_pass(rec, sp, start)) return;
  bool view_cleared = false;
  if (!world_pose(rec, view_cleared)) return;
  if (!view_class(rec, view_cleared)) return;
  leave();
}
