// Spawner of an oriented object: a kind-5 record at a world position, turned
// along a direction (elevation, heading, a random roll), optionally tied to
// a parent object with its position in the parent's frame, and announced to
// the other cabinet; three wrappers pick the local and peer kinds by side.
#include <initializer_list>

#include "guest/spawners/spawners.h"

using namespace spawners;

namespace {

constexpr angle_consts kElevation{0x802C0FB0u, 0x802C0FB4u, 0x802C0FB8u};
constexpr angle_consts kHeadingK{0x802C0FBCu, 0x802C0FC0u, 0x802C0FC4u};
constexpr u32 kElementScale = 0x802C0FC8u;
// Frame of the spawner.
enum : u32 { F_ANGLES = 16, F_OFFSET = 24, F_MATRIX = 40, F_BLOCK = 64 };
const int kKept[6] = {g::S5, g::S4, g::S3, g::S2, g::S1, g::S0};

void finish(const gx::frame& fr) {
  for (int i = 0; i < 6; ++i) fr.restore(kKept[i], 108 - 4 * u32(i));
  g::charge(9);
  fr.pop();
  g::ret();
}

// The wrappers: the side tag, the two kinds, one call. A wrapper whose kinds
// differ by side loads them on each side (`kinds0`, `kinds1` words, each side
// passing over the other's). The words of its steps are estimates (its
// description gives only the range and the call's site), each holding its
// share of the range's words that no step names: the frame, the side's load
// and test `head`, each side's tag value one word (a side passes over the
// other's), the kinds, the DIP switch's test `dip` (side 0 only), the stack
// arguments' stores `stores`; the call stands at its site, after them.
struct wrapper_words {
  int head, kinds0, kinds1, dip, stores;
};
void wrapper(u32 local0, u32 peer0, u32 local1, u32 peer1, bool dip, u32 site, const wrapper_words& w) {
  gx::frame fr(32, 24);
  const s32 side = g::rds32(kSide);
  u32 local = local1, peer = peer1;
  g::charge(w.head);
  // Each side loads its own tag value (one word each, an estimate) and
  // passes over the other's.
  gx::skips(1);
  if (side == 0) {
    g::wr16(kSideTag, kSideTag0);
    local = local0;
    peer = peer0;
    g::charge(w.kinds0);
    if (dip) {
      if (!(gx::io_rd16(prog::kDipSwitches) & 0x40u)) local = 13;
      g::charge(w.dip);
    }
    gx::skips(w.kinds1);
  } else {
    g::wr16(kSideTag, kSideTag1);
    gx::skips(w.kinds0);
    if (dip) gx::skips(w.dip);  // the DIP switch's test
    g::charge(w.kinds1);
  }
  g::wr32(fr.sp() + 16, local);
  g::wr32(fr.sp() + 20, peer);
  g::charge(w.stores);
  if (!g::call(kOrientedSpawner, site)) return;
  g::r(g::V0, u32(s32(s16(g::r(g::V0)))));
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(80083298, 800838B4) {
  const u32 local_kind = gx::arg(4), peer_kind = gx::arg(5);
  gx::frame fr(120, 112);
  for (int i = 0; i < 6; ++i) fr.keep(kKept[i], 108 - 4 * u32(i));
  g::r(g::S2, g::r(g::A0));
  g::r(g::S3, g::r(g::A1));
  g::r(g::S4, local_kind);
  g::r(g::S5, peer_kind);
  g::r(g::S1, g::r(g::A3));
  g::charge(14);
  if (!g::call(object_pool::kAlloc, 0x800832D0u)) return;
  const s32 index = g::rs(g::V0);
  g::r(g::A0, u32(index));
  g::charge(2);
  // The record's side 363 words: its common steps 148 (with the default
  // handler's 6), the parent's side 171 (its tests 6, the kind-1 and the
  // kind-2 frame 30 each, the other frame 13, the message, the offset and
  // its place in the frame 92), the side without a parent 44.
  if (!object_pool::in_pool(index)) {  // a full pool (or an answer outside it)
    gx::skips(363);                    // the record's side
    finish(fr);
    return;
  }
  const u32 sp = fr.sp();
  const u32 rec = object_pool::record(index);
  g::r(g::S0, rec);
  header(rec, index, 0x4000);
  from_kind_table(rec, g::rs(g::S4));
  copy3(rec + SEQ_POS, g::r(g::S2));
  // The two angles' stores 2, the vector's loads and sign flips 4; the 62
  // words of the record's side that no step of the description places (an
  // estimate: the range's words less those of its named steps) are charged
  // after the matrix, where both sides go on.
  g::charge(6);
  // Elevation and heading of the direction, then a random roll.
  if (!elevation(g::r(g::S3), 0x80083388u)) return;
  g::wr16(sp + F_ANGLES, u16(to_angle(g::f(0), kElevation)));
  if (!heading(g::r(g::S3), 0x800833C8u)) return;
  g::wr16(sp + F_ANGLES + 2, u16(to_angle(g::f(0), kHeadingK)));
  if (!g::call(prog::kRandomByte, 0x80083408u)) return;
  const u32 roll = (g::r(g::V0) & 0xFFu) << 8;
  g::wr16(sp + F_ANGLES + 4, u16(roll));
  g::charge(4);
  if (!gx::call4(prog::kAngleMatrix, 0x80083430u, u32(s32(g::rds16(sp + F_ANGLES))),
                 u32(s32(g::rds16(sp + F_ANGLES + 2))), u32(s32(s16(roll))), g::r(g::S0) + SEQ_MATRIX))
    return;
  g::charge(62);
  const u32 r = g::r(g::S0);
  const u32 parent = g::r(g::S1);
  const u32 block = sp + F_BLOCK;
  if (parent == 0) {
    gx::skips(171);  // the parent's side
    message_block(block, u16(g::r(g::S5)), r + SEQ_POS, sp + F_ANGLES, 0xFFFF);
    if (!announce(block, 0x8008380Cu)) return;
    const u32 r2 = g::r(g::S0);
    copy3(r2 + SEQ_OFFSET, r2 + SEQ_POS);
    for (u32 i = 0; i < 9; ++i) g::wr16(r2 + SEQ_LOCAL_MATRIX + 2 * i, g::rd16(r2 + SEQ_MATRIX + 2 * i));
    g::charge(18);
  } else {
    gx::skips(44);  // the side without a parent
    const s16 kind = g::rds16(parent + object_pool::REC_KIND);
    u16 tag = 0xFFFF;
    u32 base;
    g::charge(6);
    if (kind == 1 || kind == 2) {
      gx::skips(30 + 13);  // the other kind's frame and the other frame
      if (g::rd32(r + object_pool::REC_HANDLER) == 0) {
        g::wr32(r + object_pool::REC_HANDLER, kFollower);
        g::charge(2);
      } else {
        gx::skips(2);  // the handler's address and store
      }
      // A kind-2 parent's tag is its owner's; an owner outside the pool
      // names none, and the announce goes without a tag.
      const s32 owner = kind == 1 ? 0 : g::rds16(parent + PART_OWNER);
      if (kind == 1) {
        tag = g::rd16(parent + REC_ID);
      } else if (object_pool::in_pool(owner)) {
        tag = g::rd16(object_pool::record(owner) + REC_ID);
      }
      g::wr16(r + SEQ_PARENT, g::rd16(parent + object_pool::REC_INDEX));
      transposed(sp + F_MATRIX, parent + (kind == 1 ? OBJ_WORLD_MATRIX : PART_MATRIX));
      base = parent + (kind == 1 ? OBJ_WORLD_POS : PART_POS);
      g::charge(10);
    } else {
      gx::skips(2 * 30);  // the kind-1 and the kind-2 frame
      for (u32 off : {8u, 4u, 0u}) g::wr32(sp + F_OFFSET + off, 0);
      base = sp + F_OFFSET;
      g::charge(4);  // the zero offset's stores and its base
      identity(sp + F_MATRIX);
    }
    message_block(block, u16(g::r(g::S5)), r + SEQ_POS, sp + F_ANGLES, tag);
    if (!announce(block, 0x80083718u)) return;
    const u32 r2 = g::r(g::S0);
    s32 d[3];
    for (u32 i = 0; i < 3; ++i) {
      d[i] = s32(g::rd32(r2 + SEQ_POS + 4 * i) - g::rd32(base + 4 * i));
      g::wr32(sp + F_OFFSET + 4 * i, u32(d[i]));
    }
    g::charge(12);
    offset_in_frame(r2 + SEQ_OFFSET, d, sp + F_MATRIX, kElementScale);
  }
  const u32 r3 = g::r(g::S0);
  // The default handler: its test 3 words, its address and store 2; the
  // result's load 1.
  if (g::rd32(r3 + object_pool::REC_HANDLER) == 0) {
    g::wr32(r3 + object_pool::REC_HANDLER, kSequenceDraw);
    g::charge(2);
  } else {
    gx::skips(2);
  }
  g::r(g::V0, u32(s32(g::rds16(sp + F_ANGLES + 2))));
  g::charge(4);
  finish(fr);
}

GUEST_ROUTINE(8008516C, 800851EC) {
  wrapper(11, 18, 12, 19, true, 0x800851D4u, {.head = 8, .kinds0 = 4, .kinds1 = 3, .dip = 5, .stores = 5});
}
GUEST_ROUTINE(800851F0, 8008523C) {
  wrapper(24, 24, 25, 25, false, 0x80085224u, {.head = 6, .kinds0 = 1, .kinds1 = 1, .dip = 0, .stores = 4});
}
GUEST_ROUTINE(80085240, 80085284) {
  wrapper(26, 27, 26, 27, false, 0x8008526Cu, {.head = 6, .kinds0 = 0, .kinds1 = 0, .dip = 0, .stores = 4});
}
