// Spawners of effect objects with a random orientation: one picks one of two
// kinds by a random bit (the effect of a world hit), one places the object
// in the frame of an optional parent object; each announces the object to
// the other cabinet. A wrapper picks the parent-frame spawner's kind by side.
#include "guest/spawners/spawners.h"

using namespace spawners;

namespace {

constexpr angle_consts kEffectHeading{0x802C1008u, 0x802C100Cu, 0x802C1010u};
constexpr angle_consts kFrameElevation{0x802C1014u, 0x802C1018u, 0x802C101Cu};
constexpr angle_consts kFrameHeading{0x802C1020u, 0x802C1024u, 0x802C1028u};
constexpr u32 kFrameElementScale = 0x802C102Cu;
const int kKept[5] = {g::S4, g::S3, g::S2, g::S1, g::S0};

// Three random bytes as angles at `angles`, +2, +4, and the matrix from them
// at the record's +76. False while an unwind passes.
bool random_orientation(u32 angles, u32 site) {
  for (u32 i = 0; i < 3; ++i) {
    if (!g::call(prog::kRandomByte, site + 0x14u * i)) return false;
    g::wr16(angles + 2 * i, u16((i == 2 ? g::r(g::V0) & 0xFFu : g::r(g::V0)) << 8));
    g::charge(3);
  }
  return gx::call4(prog::kAngleMatrix, site + 0x4Cu, u32(s32(g::rds16(angles))), u32(s32(g::rds16(angles + 2))),
                   u32(s32(g::rds16(angles + 4))), g::r(g::S0) + SEQ_MATRIX);
}

}  // namespace

// Effect of a world hit: kind 0x1C or 0x20, heading from the direction.
GUEST_ROUTINE(80083E2C, 8008401C) {
  gx::frame fr(72, 68);
  for (int i = 0; i < 5; ++i) fr.keep(kKept[i], 64 - 4 * u32(i));
  g::r(g::S2, g::r(g::A0));
  g::r(g::S4, g::r(g::A1));
  const u32 sp = fr.sp();
  g::charge(10);
  if (!g::call(prog::kRandomByte, 0x80083E54u)) return;
  g::r(g::S3, (g::r(g::V0) & 0x40u) ? 0x1Cu : 0x20u);
  g::charge(4);
  if (!g::call(object_pool::kAlloc, 0x80083E6Cu)) return;
  const s32 index = g::rs(g::V0);
  g::charge(2);
  if (!object_pool::in_pool(index)) gx::skips(95);  // the record's steps 4-9
  if (object_pool::in_pool(index)) {                // else a full pool (or an answer outside it)
    const u32 rec = object_pool::record(index);
    g::r(g::S0, rec);
    // The 10 words of the steps 4-9 that no step of the description places
    // (an estimate: the range's words less those of its named steps), 9
    // with the record's set-up and 1 with the message block.
    g::charge(9);
    header(rec, index, 0x4000);
    from_kind_table(rec, g::rs(g::S3));
    copy3(rec + SEQ_POS, g::r(g::S2));
    if (!random_orientation(sp + 16, 0x80083F00u)) return;
    message_block(sp + 24, u16(g::r(g::S3)), g::r(g::S0) + SEQ_POS, sp + 16, 0xFFFF);
    g::charge(1);
    if (!announce(sp + 24, 0x80083FA0u)) return;
    // The vector's loads and sign flips.
    g::charge(4);
    if (!heading(g::r(g::S4), 0x80083FC0u)) return;
    g::r(g::V0, u32(s32(s16(to_angle(g::f(0), kEffectHeading)))));
    g::charge(2);  // the result's shifts
  }
  for (int i = 0; i < 5; ++i) fr.restore(kKept[i], 64 - 4 * u32(i));
  g::charge(8);
  fr.pop();
  g::ret();
}

// Object of a given kind in the frame of an optional kind-1 parent.
GUEST_ROUTINE(80084020, 80084594) {
  gx::frame fr(112, 108);
  for (int i = 0; i < 5; ++i) fr.keep(kKept[i], 104 - 4 * u32(i));
  g::r(g::S4, g::r(g::A0));
  g::r(g::S2, g::r(g::A1));
  g::r(g::S3, g::r(g::A2));
  g::r(g::S1, g::r(g::A3));
  const u32 sp = fr.sp();
  g::charge(12);
  if (!g::call(object_pool::kAlloc, 0x80084050u)) return;
  const s32 index = g::rs(g::V0);
  g::charge(2);
  // The record's side 324 words: its common steps 95, the parent's side 142
  // (its tests 4, the kind-1 frame 29, the other frame 12, the message, the
  // product and the offset 97), the side without a parent 44.
  if (!object_pool::in_pool(index)) gx::skips(324);  // the record's side
  if (object_pool::in_pool(index)) {                 // else a full pool (or an answer outside it)
    const u32 rec = object_pool::record(index);
    g::r(g::S0, rec);
    header(rec, index, 0x4000);
    // The two angles' stores 2, the vector's loads and sign flips 4, the
    // result's load 1, with one of the 43 words of the record's side that no
    // step of the description places (an estimate: the range's words less
    // those of its named steps); the other 42 after the random byte.
    g::charge(7 + 1);
    from_kind_table(rec, g::rs(g::S4));
    copy3(rec + SEQ_POS, g::r(g::S2));
    if (!random_orientation(sp + 16, 0x800840E0u)) return;
    if (!elevation(g::r(g::S3), 0x80084180u)) return;
    g::wr16(sp + 16, u16(to_angle(g::f(0), kFrameElevation)));
    if (!heading(g::r(g::S3), 0x800841D0u)) return;
    g::wr16(sp + 18, u16(to_angle(g::f(0), kFrameHeading)));
    if (!g::call(prog::kRandomByte, 0x80084218u)) return;
    g::wr16(sp + 20, u16(g::r(g::V0) << 8));
    g::charge(3 + 42);
    const u32 parent = g::r(g::S1);
    const u32 r = g::r(g::S0);
    const u32 local = sp + 40, o = sp + 24;
    if (parent != 0) {
      gx::skips(44);  // the side without a parent
      u16 tag = 0xFFFF;
      g::charge(4);
      if (g::rds16(parent + object_pool::REC_KIND) == 1) {
        gx::skips(12);  // the other frame
        tag = g::rd16(parent + REC_ID);
        g::wr16(r + SEQ_PARENT, g::rd16(parent + object_pool::REC_INDEX));
        g::charge(5);  // the tag's load, the index's copy, the jump over the other frame
        transposed(local, parent + OBJ_WORLD_MATRIX);
        copy3(o, parent + OBJ_WORLD_POS);
      } else {
        gx::skips(29);  // the kind-1 frame
        identity(local);
        for (u32 i = 0; i < 3; ++i) g::wr32(o + 4 * i, 0);
        g::charge(3);
      }
      message_block(sp + 64, u16(g::r(g::S4)), r + SEQ_POS, sp + 16, tag);
      if (!announce(sp + 64, 0x800843A0u)) return;
      const u32 r2 = g::r(g::S0);
      if (!gx::call3(prog::kMatrixProduct, 0x800843B8u, local, r2 + SEQ_MATRIX, r2 + SEQ_LOCAL_MATRIX)) return;
      const u32 r3 = g::r(g::S0);
      s32 d[3];
      for (u32 i = 0; i < 3; ++i) {
        d[i] = s32(g::rd32(r3 + SEQ_POS + 4 * i) - g::rd32(o + 4 * i));
        g::wr32(o + 4 * i, u32(d[i]));
      }
      g::charge(12);
      offset_in_frame(r3 + SEQ_OFFSET, d, local, kFrameElementScale);
    } else {
      gx::skips(142);  // the parent's side
      message_block(sp + 64, u16(g::r(g::S4)), r + SEQ_POS, sp + 16, 0xFFFF);
      if (!announce(sp + 64, 0x80084508u)) return;
      const u32 r2 = g::r(g::S0);
      copy3(r2 + SEQ_OFFSET, r2 + SEQ_POS);
      for (u32 i = 0; i < 9; ++i) g::wr16(r2 + SEQ_LOCAL_MATRIX + 2 * i, g::rd16(r2 + SEQ_MATRIX + 2 * i));
      g::charge(18);
    }
    g::r(g::V0, u32(s32(g::rds16(sp + 18))));
  }
  for (int i = 0; i < 5; ++i) fr.restore(kKept[i], 104 - 4 * u32(i));
  g::charge(8);
  fr.pop();
  g::ret();
}

// Kinds 0x24-0x27 by side and a random bit, then the parent-frame spawner.
GUEST_ROUTINE(800853C0, 8008545C) {
  gx::frame fr(32, 28, gx::charged);
  fr.keep(g::S2, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, g::r(g::A0));
  g::r(g::S1, g::r(g::A1));
  g::r(g::S2, g::r(g::A3));
  const s32 side = g::rds32(kSide);
  // The split between the steps is an estimate: the moves and the side's
  // test 7 words; side 0's block (its tag, its random byte's call, its kind
  // and the branch over side 1's block) 9, side 1's block 7.
  g::charge(7);
  gx::skips(side == 0 ? 7 : 9);  // the other side's block
  g::wr16(kSideTag, side == 0 ? kSideTag0 : kSideTag1);
  g::charge(2);
  if (!g::call(prog::kRandomByte, side == 0 ? 0x800853F8u : 0x80085418u)) return;
  const bool bit = (g::r(g::V0) & 0x40u) != 0;
  const u32 kind = side == 0 ? (bit ? 0x24u : 0x26u) : (bit ? 0x25u : 0x27u);
  g::charge(side == 0 ? 5 : 3);
  if (!gx::call4(kParentFrameSpawner, 0x8008543Cu, kind, g::r(g::S0), g::r(g::S1), g::r(g::S2))) return;
  fr.restore(g::S2, 24);
  fr.restore(g::S1, 20);
  fr.restore(g::S0, 16);
  fr.pop();
  g::ret();
}
