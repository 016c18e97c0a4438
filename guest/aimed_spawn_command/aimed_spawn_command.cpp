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

// The words of the target's steps, each with its share of the words of the
// range no step names (the routine says how many): the mode's load and the
// mode-0 test 8, mode 0's stores and jump 11, the mode-1 test 3, mode 1's
// placement and jump 123 (the three axes' 30 each and 33), the mode-2 test
// 3, mode 2's steps 63 (its reads 11, the kind-1 test 3 and side 5, the
// kind-2 test 3 and side 8, the walk's pass 21, the record's test 2, the
// stores 8).
constexpr int kMode0 = 11, kMode1 = 30 * 3 + 33, kKind1 = 5, kKind2 = 8, kWalk = 21, kFound = 2 + 8;
constexpr int kMode2 = 11 + 3 + kKind1 + 3 + kKind2 + kWalk + kFound;
constexpr int kTargetWords = 8 + kMode0 + 3 + kMode1 + 3 + kMode2;

// The record whose point is the mode-2 target, or 0 when none: from the
// record at index `start` along the pool's list, the first part of track n,
// passing over the first records of objects (kind 1) and stopping at the
// stop bit, a foreign kind or the list's end.
u32 find_part(s32 start, s32 n) {
  static constexpr object_pool::part_walk kPartWalk{.pass_pc = 0,
                                                    .pass = 0,
                                                    .pass_loop = 0,
                                                    .in_pool = 8,
                                                    .in_pool_loop = 0,
                                                    .kind = 8,
                                                    .not_object = 0,
                                                    .wrong = 0,
                                                    .part = 0,
                                                    .next_loop = 5,
                                                    .none = -1,
                                                    .wrong_kind = -1};
  static_assert(kWalk == 8 + 8 + 5, "the walk's pass");
  const s32 i = object_pool::walk_part_chain(start, n, kPartWalk);
  return i < 0 ? 0 : object_pool::record(i);
}

// The target of the block into q; false when the command ends here.
bool target(u32 block, u32 anchor, u32 q) {
  const s32 mode = g::rds32(block + SC_MODE);
  g::charge(8);
  if (mode == 0) {
    for (u32 i = 0; i < 3; ++i) g::wr32(q + 4 * i, g::rd32(block + SC_ARGS + 4 * i));
    g::charge(kMode0);
    gx::skips(3 + kMode1 + 3 + kMode2);  // the other modes
    return true;
  }
  gx::skips(kMode0);  // mode 0
  g::charge(3);
  if (mode == 1) {
    pose_maths::place_offset({.offset = block + SC_ARGS,
                              .base = anchor + OBJ_WORLD_MATRIX,
                              .base_pos = anchor + OBJ_WORLD_POS,
                              .scale = kOffsetScale,
                              .out = q,
                              .charge = 30,
                              .axis_pc = 0,
                              .axis_step = 0,
                              .counted_loop = false});
    g::charge(kMode1 - 30 * 3);
    gx::skips(3 + kMode2);  // mode 2
    return true;
  }
  gx::skips(kMode1);  // mode 1
  g::charge(3);
  if (mode != 2) {
    gx::skips(kMode2);  // mode 2
    return false;
  }
  const s32 n = g::rds32(block + SC_ARGS);
  const s32 kind = g::rds16(anchor + REC_KIND);
  g::charge(11 + 3);
  u32 rec = 0;
  u32 first = anchor;
  if (kind == 1) {
    g::charge(kKind1);
    gx::skips(3 + kKind2);  // the kind-2 test and side
  } else {
    g::charge(3);
    if (kind == 2) {
      gx::skips(kKind1);  // the kind-1 side
      const s32 o = g::rds16(anchor + PART_OWNER);
      g::charge(kKind2);
      if (!object_pool::in_pool(o)) {  // no owner record
        gx::skips(kWalk + kFound);     // the walk, the record's steps
        return false;
      }
      first = object_pool::record(o);
    } else {
      gx::skips(kKind1 + kKind2 + kWalk);  // the kinds' sides, the walk
      first = 0;
    }
  }
  if (first != 0) {
    if (n == 0) {
      rec = first;
      gx::skips(kWalk);  // the walk
    } else {
      rec = find_part(object_pool::next_index(first), n);
    }
  }
  g::charge(2);
  if (rec == 0) {
    gx::skips(kFound - 2);  // the stores
    return false;
  }
  for (u32 i = 0; i < 3; ++i) g::wr32(q + 4 * i, g::rd32(rec + PART_POS + 4 * i));
  g::charge(kFound - 2);
  return true;
}

}  // namespace

// a1 = &parameter block; v0 = 1.
// Before the call at 0x800E4C00 the frame and the start point 13 words; the
// anchor's test 5, the target; the direction 21, the selector's test 7, the
// jump 5 and the spawner's four moves; the six cases at their entries (13,
// 4, 2, 2, 2 words, the last 2 and the kinds' stores 2 that all share) and
// the call; the end 6. The estimates between the call and the first case
// hold their share of the 62 words there that no step names, in proportion
// to their words (the anchor's test 1, the target's steps 53, the direction
// 5, the selector's test 2, the jump 1).
GUEST_ROUTINE(800E4BC8, 800E5084) {
  constexpr int kCaseLen[6] = {13, 4, 2, 2, 2, 2}, kKindStores = 2, kCaseWords = 13 + 4 + 2 + 2 + 2 + 2 + kKindStores;
  constexpr int kSpawn = 5 + 4 + kCaseWords + 2, kAfterTarget = 21 + 7 + kSpawn;
  gx::frame fr(FRAME, SLOT_RA);
  fr.keep(g::S0, SLOT_S0);
  fr.keep(g::S1, SLOT_S1);
  const u32 block = g::r(g::A1);
  g::r(g::S0, block);
  const u32 sp = fr.sp();
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + SLOT_P + 4 * i, g::rd32(block + SC_FROM + 4 * i));
  g::charge(13);
  if (!gx::call1(kFindObject, 0x800E4C00u, u32(s32(g::rds16(block + SC_ANCHOR))))) return;
  const s32 t = s16(g::r(g::V0));
  g::charge(5);
  if (!object_pool::in_pool(t)) {
    gx::skips(kTargetWords + kAfterTarget);  // the target, the spawn
  } else {
    const u32 anchor = object_pool::record(t);
    g::r(g::S1, anchor);
    if (!target(block, anchor, sp + SLOT_Q)) {
      gx::skips(kAfterTarget);  // the direction, the spawn
    } else {
      for (u32 i = 0; i < 3; ++i) {
        const s32 d = s32(g::rd32(sp + SLOT_Q + 4 * i) - g::rd32(sp + SLOT_P + 4 * i));
        g::wrf(sp + SLOT_D + 4 * i, fs::cvt(d));
      }
      const u32 sel = g::rd32(block + SC_SELECT);
      g::charge(21 + 7);
      if (sel >= 6) {
        gx::skips(kSpawn);  // the spawn
      } else {
        const u32 entry = g::rd32(kCaseTable + 4 * sel);
        g::charge(5 + 4);
        u32 kind_a, kind_b;
        int c;
        switch (entry) {
          case kCases[0]:
            g::pc(kCases[0]);
            kind_a = (gx::io_rd16(kDipSwitches) & kDipKindBit) ? 11 : 13;
            kind_b = 18;
            c = 0;
            break;
          case kCases[1]:
            kind_a = 12;
            kind_b = 19;
            c = 1;
            break;
          case kCases[2]:
            kind_a = 44;
            kind_b = 44;
            c = 2;
            break;
          case kCases[3]:
            kind_a = 45;
            kind_b = 45;
            c = 3;
            break;
          case kCases[4]:
            kind_a = 46;
            kind_b = 46;
            c = 4;
            break;
          case kCases[5]:
            kind_a = 47;
            kind_b = 47;
            c = 5;
            break;
          default:
            g::jump(entry);  // not a case entry of this command: the core traps
            return;
        }
        g::charge(kCaseLen[c] + kKindStores);
        gx::skips(kCaseWords - kKindStores - kCaseLen[c]);  // the other cases
        g::pc(0x800E5060u);
        g::wr32(sp + 20, kind_b);
        g::wr32(sp + 16, kind_a);
        g::r(g::A0, sp + SLOT_Q);
        g::r(g::A1, sp + SLOT_D);
        g::r(g::A2, 0);
        g::r(g::A3, anchor);
        if (!g::call(kOrientedSpawner, 0x800E5060u)) return;
      }
    }
  }
  g::pc(0x800E5068u);
  g::r(g::V0, 1);
  fr.restore(g::S0, SLOT_S0);
  fr.restore(g::S1, SLOT_S1);
  g::charge(6);
  fr.pop();
  g::ret();
}
