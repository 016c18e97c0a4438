// Tipping objects: once the large object routine has put its record into
// state 2, the object tips over about its x axis with a growing step until
// it lies at minus a quarter turn. Also a part's movement sound while its
// parent object is active.
#include "guest/swing_handlers/swing_handlers.h"

using namespace swing_handlers;
using g::fr;
using g::fs;

namespace {

// The frame keeps ra and the record's register (s0): 3 to open it, the two
// reloads at the return.
constexpr int kFrameOpen = 3, kFrameClose = 2;

void tipping(u32 base, u32 last, bool lowered) {
  gx::frame fr(32, 24);
  const u32 rec = g::r(g::A0);
  g::charge(kFrameOpen);
  if (!gx::call1(kSpawningAttachment, base + 0x14u, rec)) return;  // the large per-object routine
  g::charge(3);
  if (g::rds16(rec + OBJ_FRAME_STATE) != 2) {
    g::charge(kFrameClose);
    fr.pop();
    g::ret();
    return;
  }
  g::charge(3);
  if (g::rds16(rec + REC_WORK + 2) == 0) {
    g::wr16(rec + REC_WORK + 2, 1);
    if (lowered) {
      const fs y = fs::cvt(s32(g::rd32(rec + OBJ_LOCAL_POS + 4))) - g::rdf(kLowering);
      g::wr32(rec + OBJ_LOCAL_POS + 4, u32(fs::trunc(y)));
      g::charge(8);
    }
    g::wr16(rec + REC_WORK + 4, 0x444);
    g::charge(4);
  }
  g::charge(4);
  if (g::rds16(rec + REC_WORK + 2) > 0 && g::rds16(prog::kPause) == 0) {
    g::wr16(rec + REC_WORK + 2, u16(g::rd16(rec + REC_WORK + 2) + 1));
    const s16 n = g::rds16(rec + REC_WORK + 2);
    g::charge(5);
    if (lowered ? n >= 10 : n > 0) {
      g::wr16(rec + OBJ_LOCAL_ANGLES, u16(g::rd16(rec + OBJ_LOCAL_ANGLES) - g::rd16(rec + REC_WORK + 4)));
      if (g::rds16(rec + OBJ_LOCAL_ANGLES) < -16383) g::wr16(rec + OBJ_LOCAL_ANGLES, 0xC000);
      g::wr16(rec + REC_WORK + 4, u16(g::rd16(rec + REC_WORK + 4) + 64));
      g::charge(12);
    }
  }
  // The copies and the frame's close follow the rotation's call up to the
  // return: its site (an estimate, as no address inside the range is given)
  // stands that many words before the range's end.
  constexpr int kCopies = 2 * (3 + 3 + 9);
  const u32 rotation_site = last - 4u * u32(kCopies + kFrameClose + 2 + 1);
  if (!gx::call4(prog::kRotXYZ, rotation_site, u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLES))),
                 u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLE_Y))), u32(s32(g::rds16(rec + OBJ_LOCAL_ANGLE_Z))),
                 rec + OBJ_LOCAL_MATRIX))
    return;
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + OBJ_WORLD_POS + 4 * i, g::rd32(rec + OBJ_LOCAL_POS + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(rec + OBJ_WORLD_ANGLES + 2 * i, g::rd16(rec + OBJ_LOCAL_ANGLES + 2 * i));
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + OBJ_WORLD_MATRIX + 2 * i, g::rd16(rec + OBJ_LOCAL_MATRIX + 2 * i));
  g::charge(kCopies + kFrameClose);  // a load and a store for each copied field
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800D458C, 800D46E4) { tipping(0x800D458Cu, 0x800D46E4u, true); }
GUEST_ROUTINE(800D46E8, 800D4820) { tipping(0x800D46E8u, 0x800D4820u, false); }

// A part of a multi-part object, with the movement sound while its parent is
// active. The split between the steps is an estimate: three words of the
// frame, ten of the parent's address (its product by 696 as shifts and adds),
// four, three, three and four of the four tests, four of the sound's call
// (its two moves among them), two of the reloads.
GUEST_ROUTINE(800D4DC8, 800D4E54) {
  constexpr int kSoundCall = 4;
  gx::frame fr(24, 20);
  const u32 part = g::r(g::A0);
  g::charge(3);
  if (!gx::call1(kPartPose, 0x800D4DD8u, part)) return;  // the part's own routine
  const s32 index = g::rds16(part + PART_OWNER);
  g::charge(10 + 4);
  // An owner index past the pool names no owner: no sound. Each test that
  // fails leaves out the later ones and the sound's call.
  int later = 3 + 3 + 4 + kSoundCall;
  bool sound = object_pool::in_pool(index) && g::rds16(object_pool::record(index) + OBJ_FRAME_STATE) != 0;
  if (sound) {
    g::charge(3);
    later -= 3;
    sound = g::rds16(prog::kPause) == 0;
  }
  if (sound) {
    g::charge(3);
    later -= 3;
    sound = g::rds16(part + PART_TRACK_STATE) != 0;
  }
  if (sound) {
    g::charge(4);
    later -= 4;
    sound = g::rds16(part + PART_MODEL) >= 128;
  }
  if (sound) {
    if (!gx::call2(kMovementSound, 0x800D4E48u, object_pool::record(index) + object_pool::REC_BLOCK, part + PART_POS))
      return;  // the part's movement sound
  } else {
    gx::skips(later);  // the later tests and the sound's call
  }
  g::charge(2);
  fr.pop();
  g::ret();
}
