// Random points over a shape of the program's data (a corner and two sides
// per item), and the scatter that makes sixteen records at such points,
// each with a random orientation and one of two kinds chosen at random.
#include "guest/spawning_steps/spawning_steps.h"

using namespace spawning_steps;

namespace {

constexpr u32 kPointsFrame = 104, kCorner = 16, kSideU = 32, kSideV = 48;
constexpr u32 kScatterFrame = 152, kPoints = 16, kAngles = 112;

s32 component(u32 vec, u32 c) { return g::rds32(vec + 4 * c); }

}  // namespace

// a0 = shape id, a1 = item, a2 = count, a3 = &count x three words. v0 = 0
// when the id has no items, else 1.
GUEST_ROUTINE(800F4D70, 800F4F18) {
  // The split of the range's words between the steps is an estimate: the
  // entry and the array's test 16, the item 5, the three unpacks 12, the
  // count's test 2, the divisor 3, a point's pass of 57 (each weight's call
  // and its quotient 8, each component 12 with its singles loaded straight
  // into the FPU, the step and the branch back 5), the result and the
  // frame's return 10 and the return. The places are plausible ones, laid
  // out by that split.
  constexpr int kPass = 8 + 8 + 3 * 12 + 5;
  const u32 id = g::r(g::A0), item = g::r(g::A1), out = g::r(g::A3);
  const s32 n = g::rs(g::A2);
  gx::frame fr(kPointsFrame, 88);
  fr.keep(g::S0, 72);
  fr.keep(g::S1, 76);
  fr.keep(g::S2, 80);
  fr.keep(g::S3, 84);
  const u32 sp = fr.sp();
  g::wr32(sp + 96, g::f(20).bits);
  g::wr32(sp + 100, g::f(22).bits);
  const auto leave = [&](u32 v0) {
    g::r(g::V0, v0);
    g::f(20, g::rdf(sp + 96));
    g::f(22, g::rdf(sp + 100));
    fr.restore(g::S0, 72);
    fr.restore(g::S1, 76);
    fr.restore(g::S2, 80);
    fr.restore(g::S3, 84);
    fr.pop();
    g::charge(10);
    g::ret();
  };

  g::charge(12);  // the frame
  g::pc(0x800F4DA0u);
  const u32 items = g::rd32(kShapeTable + kShapeEntrySize * (id - u32(kFirstShapeId)));
  g::charge(4);
  if (items == 0) {
    gx::skips(5 + 12 + 2 + 3 + kPass);  // steps 2 to 6
    return leave(0);
  }
  const u32 at = items + kItemSize * item;
  g::charge(5);
  if (!gx::call2(kUnpackVector, 0x800F4DCCu, at + ITEM_CORNER, sp + kCorner)) return;
  if (!gx::call2(kUnpackVector, 0x800F4DDCu, at + ITEM_SIDE_U, sp + kSideU)) return;
  if (!gx::call2(kUnpackVector, 0x800F4DECu, at + ITEM_SIDE_V, sp + kSideV)) return;
  g::charge(2);
  if (n <= 0) {
    gx::skips(3 + kPass);  // the divisor and the points
    return leave(1);
  }

  g::pc(0x800F4DFCu);
  const fs d = g::rdf(kWeightDivisor);
  g::f(20, d);
  g::charge(3);
  for (s32 i = 0; i < n; ++i) {
    const u32 pt = out + 12u * u32(i);
    if (!g::call(kRandomByte, 0x800F4E08u)) return;
    g::pc(0x800F4E10u);
    const fs u = fs::cvt(s32(g::r(g::V0) & 0xFFu)) / d;
    g::f(22, u);
    g::charge(6);
    if (!g::call(kRandomByte, 0x800F4E28u)) return;
    g::pc(0x800F4E30u);
    const fs v = fs::cvt(s32(g::r(g::V0) & 0xFFu)) / d;
    g::charge(6);
    for (u32 c = 0; c < 3; ++c) {
      const fs t = u * fs::cvt(component(sp + kSideU, c));
      const fs w = v * fs::cvt(component(sp + kSideV, c));
      const fs s = t + w;
      const fs p = fs::cvt(component(sp + kCorner, c)) + s;
      g::wr32(pt + 4 * c, u32(fs::trunc(p)));
      g::charge(12);
    }
    gx::pass_end(i + 1 < n, 5, kPass);
  }
  leave(1);
}

// Eight points of item 0, then eight of item 1, of the shape 0x7B6; a record
// at each while the pool has room.
GUEST_ROUTINE(800F4F1C, 800F509C) {
  // The split of the range's words between the steps is an estimate: the
  // entry 10, a batch's pass of 75 (the points' call 6, its result's test 2,
  // a record's pass of 64, the batch's step and the branch back 3), the
  // frame's return 10 and the return. A record's pass: the entry's draw 2
  // and choice 5, the allocation 2 and its test 2, the fields 29, the three
  // angles' draws 5 each, the matrix's call 6, the step and the branch back
  // 3. The call sites are plausible ones, laid out by that split.
  constexpr int kRecordPass = 2 + 5 + 2 + 2 + 29 + 3 * 5 + 6 + 3, kBatchPass = 6 + 2 + kRecordPass + 3;
  gx::frame fr(kScatterFrame, 144);
  const int saved[6] = {g::S0, g::S1, g::S2, g::S3, g::S4, g::S5};
  for (int k = 0; k < 6; ++k) fr.keep(saved[k], 120 + 4 * u32(k));
  const u32 sp = fr.sp();
  const auto leave = [&] {
    for (int k = 0; k < 6; ++k) fr.restore(saved[k], 120 + 4 * u32(k));
    fr.pop();
    g::charge(10);
    g::ret();
  };
  g::charge(10);

  for (u32 b = 0; b < 2; ++b) {
    if (!gx::call4(kScatterPoints, 0x800F4F54u, u32(kScatterShape), b, kScatterBatch, sp + kPoints)) return;
    g::charge(2);
    if (g::r(g::V0) == 0) {
      gx::skips(kRecordPass + 3);  // the batch's records and its step
      return leave();
    }
    for (u32 j = 0; j < kScatterBatch; ++j) {
      if (!g::call(kRandomByte, 0x800F4F64u)) return;
      const u32 entry = kKindTable + 8u * ((g::r(g::V0) & 0x40u) ? kKindEntryA : kKindEntryB);
      g::charge(5);
      if (!g::call(kAlloc, 0x800F4F80u)) return;
      g::pc(0x800F4F88u);
      const s32 index = g::rs(g::V0);
      g::charge(2);
      // An index outside the pool counts as a full pool.
      if (!object_pool::in_pool(index)) {
        gx::skips(kRecordPass - 2 - 5 - 2 - 2 + 3);  // the rest of the record and the batch's step
        return leave();
      }
      const u32 rec = record(index);
      g::wr16(rec + object_pool::REC_INDEX, u16(index));
      g::wr16(rec + object_pool::REC_FLAGS, object_pool::RECF_DEFERRED);
      g::wr16(rec + object_pool::REC_KIND, u16(object_pool::KIND_TYPED));
      for (u32 o = 20; o >= 14; o -= 2) g::wr16(rec + o, 0);
      g::wr16(rec + SEQ_PARENT, 0xFFFF);
      g::wr16(rec + SEQ_FRAME, 0);
      g::wr32(rec + SEQ_TABLE, g::rd32(entry));
      g::wr32(rec + object_pool::REC_HANDLER, g::rd32(entry + 4));
      for (u32 c = 0; c < 3; ++c) g::wr32(rec + SEQ_POS + 4 * c, g::rd32(sp + kPoints + 12 * j + 4 * c));
      g::charge(29);
      for (u32 k = 0; k < 3; ++k) {
        if (!g::call(kRandomByte, 0x800F5004u + 20 * k)) return;
        g::wr16(sp + kAngles + 2 * k, u16(g::r(g::V0) << 8));
        g::charge(3);
      }
      const u32 ax = u32(s32(g::rds16(sp + kAngles))), ay = u32(s32(g::rds16(sp + kAngles + 2))),
                az = u32(s32(g::rds16(sp + kAngles + 4)));
      if (!gx::call4(kAngleMatrix, 0x800F5050u, ax, ay, az, record(index) + SEQ_MATRIX)) return;
      gx::pass_end(j + 1 < kScatterBatch, 3, kRecordPass);
    }
    gx::pass_end(b < 1, 3, kBatchPass);
  }
  leave();
}
