// The aimed spawn command: finds the anchor by its id, works out the target
// point, takes the direction from the start point to it and has the spawner
// create a record of the selected kind pair there, owned by the anchor.
#include "guest/aimed_spawn_command/aimed_spawn_command.h"
#include "guest/object_pool/part_search.h"
#include "guest/pose_maths/pose_maths.h"

using namespace aimed_spawn_command;
using g::fs;

namespace {

enum : u32 { FRAME = 72, SLOT_P = 24, SLOT_Q = 36, SLOT_D = 48, SLOT_S0 = 60, SLOT_S1 = 64, SLOT_RA = 68 };

// The record whose point is the mode-2 target, or 0 when none: from the
// record at index `start` along the pool's list, the first part of track n,
// passing over the first records of objects (kind 1) and stopping at the
// stop bit, a foreign kind or the list's end.
u32 find_part(s32 start, s32 n) {
  static constexpr object_pool::part_walk kWalk{.pass_pc = 0,
                                                .pass = 0,
                                                .pass_loop = 0,
                                                .in_pool = 6,
                                                .in_pool_loop = 0,
                                                .kind = 6,
                                                .not_object = 0,
                                                .wrong = 0,
                                                .part = 0,
                                                .next_loop = 4,
                                                .none = -1,
                                                .wrong_kind = -1};
  const s32 i = object_pool::walk_part_chain(start, n, kWalk);
  return i < 0 ? 0 : object_pool::record(i);
}

// The target of the block into q; false when the command ends here.
bool target(u32 block, u32 anchor, u32 q) {
  const s32 mode = g::rds32(block + SC_MODE);
  g::charge(6);
  if (mode == 0) {
    for (u32 i = 0; i < 3; ++i) g::wr32(q + 4 * i, g::rd32(block + SC_ARGS + 4 * i));
    g::charge(6);
    return true;
  }
  if (mode == 1) {
    g::pc(0x800E4D20u);
    pose_maths::place_offset({.offset = block + SC_ARGS,
                              .base = anchor + OBJ_WORLD_MATRIX,
                              .base_pos = anchor + OBJ_WORLD_POS,
                              .scale = kOffsetScale,
                              .out = q,
                              .charge = 30,
                              .axis_pc = 0,
                              .axis_step = 0,
                              .counted_loop = false});
    return true;
  }
  if (mode != 2) return false;
  const s32 n = g::rds32(block + SC_ARGS);
  const s32 kind = g::rds16(anchor + REC_KIND);
  g::charge(8);
  u32 rec = 0;
  if (kind == 1) {
    rec = n == 0 ? anchor : find_part(object_pool::next_index(anchor), n);
  } else if (kind == 2) {
    const s32 o = g::rds16(anchor + PART_OWNER);
    if (!object_pool::in_pool(o)) return false;  // no owner record
    const u32 owner = object_pool::record(o);
    rec = n == 0 ? owner : find_part(object_pool::next_index(owner), n);
  }
  if (rec == 0) return false;
  for (u32 i = 0; i < 3; ++i) g::wr32(q + 4 * i, g::rd32(rec + PART_POS + 4 * i));
  g::charge(6);
  return true;
}

}  // namespace

// a1 = &parameter block; v0 = 1.
GUEST_ROUTINE(800E4BC8, 800E5084) {
  gx::frame fr(FRAME, SLOT_RA);
  fr.keep(g::S0, SLOT_S0);
  fr.keep(g::S1, SLOT_S1);
  const u32 block = g::r(g::A1);
  g::r(g::S0, block);
  const u32 sp = fr.sp();
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + SLOT_P + 4 * i, g::rd32(block + SC_FROM + 4 * i));
  g::charge(12);
  g::pc(0x800E4C00u);
  if (!gx::call1(kFindObject, 0x800E4C00u, u32(s32(g::rds16(block + SC_ANCHOR))))) return;
  const s32 t = s16(g::r(g::V0));
  g::charge(4);
  if (object_pool::in_pool(t)) {
    const u32 anchor = object_pool::record(t);
    g::r(g::S1, anchor);
    if (target(block, anchor, sp + SLOT_Q)) {
      g::pc(0x800E4F80u);
      for (u32 i = 0; i < 3; ++i) {
        const s32 d = s32(g::rd32(sp + SLOT_Q + 4 * i) - g::rd32(sp + SLOT_P + 4 * i));
        g::wrf(sp + SLOT_D + 4 * i, fs::cvt(d));
      }
      const u32 sel = g::rd32(block + SC_SELECT);
      g::charge(16);
      if (sel < 6) {
        const u32 entry = g::rd32(kCaseTable + 4 * sel);
        g::charge(5);
        u32 kind_a, kind_b;
        switch (entry) {
          case kCases[0]:
            g::pc(kCases[0]);
            kind_a = (gx::io_rd16(kDipSwitches) & kDipKindBit) ? 11 : 13;
            kind_b = 18;
            g::charge(8);
            break;
          case kCases[1]:
            kind_a = 12;
            kind_b = 19;
            break;
          case kCases[2]:
            kind_a = 44;
            kind_b = 44;
            break;
          case kCases[3]:
            kind_a = 45;
            kind_b = 45;
            break;
          case kCases[4]:
            kind_a = 46;
            kind_b = 46;
            break;
          case kCases[5]:
            kind_a = 47;
            kind_b = 47;
            break;
          default:
            g::jump(entry);  // not a case entry of this command: the core traps
            return;
        }
        g::charge(3);
        g::pc(0x800E5060u);
        if (!gx::call6(kOrientedSpawner, 0x800E5060u, sp + SLOT_Q, sp + SLOT_D, 0, anchor, kind_a, kind_b)) return;
      }
    }
  }
  g::pc(0x800E5068u);
  g::r(g::V0, 1);
  fr.restore(g::S0, SLOT_S0);
  fr.restore(g::S1, SLOT_S1);
  g::charge(5);
  fr.pop();
  g::ret();
}
