// What the part handlers do after the pose: the model draw (the second model
// when the object allows it, through the packet builder the object's flags
// pick) and the piece a part throws on request from its position, with a
// velocity from the object's angle and speeds and spins from low bits of the
// position, attached to a record the object names when that one qualifies.
#include "guest/aiming_parts/aiming_parts.h"

namespace aiming_parts {

namespace {

constexpr s16 kPieceLife = 90;
constexpr u16 kPieceTilt = 0xC000;

FS_SEQUENCED(throw_angle);
// The throw angle: (object angle * factor) / divisor.
fr throw_angle(u32 obj, fs factor, fs divisor) {
  return (fs::cvt(g::rds16(obj + OBJ_WORLD_ANGLE_Y)) * factor) / divisor;
}

// The piece at `d` hangs from `anchor` (index i) with its offset from `pos`.
void attach(const spawn_layout& S, u32 d, s32 i, u32 part, u32 pos) {
  g::wr16(d + PIECE_ANCHOR, u16(i));
  if (S.attached_routine) g::wr32(d + REC_HANDLER, S.attached_routine);
  for (u32 k = 0; k < 3; ++k)
    g::wr32(d + PIECE_OFFSET + 4 * k, g::rd32(part + PART_POS + 4 * k) - g::rd32(pos + 4 * k));
}

// A spawned piece: the words of the attachment its path leaves out.
flow left_out(int words) {
  gx::skips(words);
  return GO_ON;
}

}  // namespace

s32 choose_model(const records& rec, u32 pc, u32 end) {
  // The choice's words: the draw selector's test (3 with its delay slot),
  // the model's (4), the selector's sign (2), the second model's load, test
  // and branch-likely (3), whose delay slot takes the second model only
  // when the branch is taken. A path that draws nothing leaves out the rest
  // up to `end`, the first word after the draw.
  g::pc(pc);
  const int all = gx::words(pc, end - 4);
  const s32 o = g::rds16(rec.object + OBJ_DRAW_SELECT);
  if (o < 0) {
    g::charge(3);
    gx::skips(all - 3);  // the choice and the draw
    return -1;
  }
  s32 m = g::rds16(rec.part + PART_MODEL);
  if (m < kFirstModel) {
    g::charge(7);
    gx::skips(all - 7);  // the choice and the draw
    return -1;
  }
  g::charge(9);
  if (o > 0) {
    const s32 m2 = g::rds16(rec.part + PART_MODEL_ALT);
    g::charge(3);
    if (m2 >= kFirstModel) {
      m = m2;
      g::charge(1);
    } else {
      gx::skips(1);  // the annulled delay slot
    }
  } else {
    gx::skips(4);  // the second model's test
  }
  return m;
}

bool draw_part(const draw_sites& D, const records& rec, s32 m, u32 sp) {
  const u32 pos = rec.part + PART_POS, mat = rec.part + PART_MATRIX;
  g::pc(D.pc);
  if (!D.third_call) {
    // Two builders: the flag's test and a1's move in its delay slot (4),
    // then one builder's call (a0 set by the choice, a2 in the call's delay
    // slot), the first's with its branch to the end (2).
    g::r(g::A0, u32(m));
    g::r(g::A1, pos);
    g::r(g::A2, mat);
    g::charge(4);
    if (g::rd16(rec.object + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) {
      if (!g::call(kModelPacketAlt, D.alt_call)) return false;  // model packet, second kind
      g::charge(2);
      gx::skips(2);  // the other builder's call
      return true;
    }
    gx::skips(gx::words(D.alt_call, D.draw_call - 4));  // the second kind's call and branch
    return g::call(kModelPacket, D.draw_call);          // model packet
  }
  // Three builders, each test a load, a mask and a branch with its slot
  // (the first's slot sets a1): the second kind's call (a2 in its delay
  // slot) with its branch to the end; the third's fifth argument and a2,
  // its call (a3 in the delay slot) with its branch to the end; the first
  // kind's a1 and call (a2 in the delay slot). Each way declares the
  // others' words.
  const int test = gx::words(D.pc, D.alt_call - 4);
  const int alt = 2 + 2;
  const int third = gx::words(D.alt_call + 0x20, D.third_call + 0xC);
  const int plain = gx::words(D.draw_call - 4, D.draw_call + 4);
  g::r(g::A0, u32(m));
  g::r(g::A1, pos);
  g::r(g::A2, mat);
  g::charge(test);
  if (g::rd16(rec.object + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) {
    gx::skips(test + third + plain);                          // the third's test and both other builders
    if (!g::call(kModelPacketAlt, D.alt_call)) return false;  // model packet, second kind
    g::charge(2);
    return true;
  }
  g::charge(test);
  gx::skips(alt);  // the second kind's call and branch
  if (g::rd16(rec.object + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
    g::pc(D.third_call - 0x0C);
    g::wr32(sp + 16, 0x060E);
    g::r(g::A3, 15);
    g::charge(third - 4);
    gx::skips(plain);                                             // the first kind's call
    if (!g::call(kModelPacketThird, D.third_call)) return false;  // model packet, third kind
    g::charge(2);
    return true;
  }
  g::charge(plain - 2);
  gx::skips(third);                           // the third kind's call and branch
  return g::call(kModelPacket, D.draw_call);  // model packet
}

flow spawn_piece(const spawn_layout& S, const records& rec, u32 requests) {
  const u32 part = rec.part, obj = rec.object;
  g::pc(S.take);
  g::wr16(part + PART_REQUESTS, u16(requests & 0xFFFDu));
  g::charge(gx::words(S.take, S.alloc_call - 4));
  if (!g::call(kAlloc, S.alloc_call)) return UNWIND;  // pool allocation
  g::pc(S.alloc_call + 8);
  const s32 i = g::rs(g::V0);
  if (!object_pool::in_pool(i)) {  // no record: the pool is full (or the answer lies outside it)
    g::charge(gx::words(S.alloc_call + 8, S.address - 4));
    gx::skips(gx::words(S.address, S.end - 4));  // the piece's set-up and attachment
    return FINISH;
  }
  const u32 d = object_pool::record(i);
  g::r(g::S1, d);
  g::charge(gx::words(S.alloc_call + 8, S.fields - 4));

  g::pc(S.fields);
  g::wr16(d + REC_INDEX, u16(i));
  g::wr16(d + REC_FLAGS, 0x4000);
  g::wr16(d + REC_KIND, 4);
  for (u32 k = 0; k < 4; ++k) g::wr16(d + 14 + 2 * k, 0);
  if (S.free_routine) g::wr32(d + REC_HANDLER, S.free_routine);
  g::wr16(d + PIECE_MODEL, u16(g::rd32(part + PART_SPAWN_MODEL)));
  g::wr16(d + PIECE_LIFE, u16(kPieceLife));
  const bool high = (g::rd16(obj + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) != 0;
  g::wr32(d + PIECE_FLOOR, g::rd32(obj + (high ? OBJ_ALT_HEIGHT : OBJ_WORLD_POS + 4)));
  for (u32 k = 0; k < 3; ++k) g::wr32(d + PIECE_POS + 4 * k, g::rd32(part + PART_POS + 4 * k));
  g::wr16(d + PIECE_ANGLES, kPieceTilt);
  g::wr16(d + PIECE_ANGLES + 2, 0);
  g::wr16(d + PIECE_ANGLES + 4, u16((g::rd32(rec.parent + PART_POS) & 0x0FFFu) + 2432u));

  // The speed r in the horizontal plane, the direction from the object's angle.
  const s32 r = s32((g::rd32(part + PART_POS + 4) & 0x1Fu) + 128u);
  g::r(g::S0, u32(r));
  g::f(24, g::rdf(S.angle_factor));
  g::f(22, g::rdf(S.angle_divisor));
  g::f(12, throw_angle(obj, g::f(24), g::f(22)));
  g::charge(gx::words(S.fields, S.cos_call - 4));
  if (!g::call(kCos, S.cos_call)) return UNWIND;  // cosine
  g::pc(S.cos_call + 8);
  const fs c = -g::f(0);
  g::f(20, fs::cvt(g::rs(g::S0)));
  g::wr32(d + PIECE_VEL, u32(fs::trunc(c * g::f(20))));
  g::f(12, throw_angle(obj, g::f(24), g::f(22)));
  g::charge(gx::words(S.cos_call + 8, S.sin_call - 4));
  if (!g::call(kFloatSine, S.sin_call)) return UNWIND;  // sine
  g::pc(S.sin_call + 8);
  g::wr32(d + PIECE_VEL + 8, u32(fs::trunc(g::f(0) * g::f(20))));
  g::wr32(d + PIECE_VEL + 4, (g::rd32(part + PART_POS + 8) & 0x1FFu) + 256u);
  g::wr16(d + PIECE_SPIN, u16(g::rd8(part + PART_POS + 3) + 512u));
  g::wr16(d + PIECE_SPIN + 2, u16(0x100u - (g::rd32(part + PART_POS) & 0x1Fu)));
  g::wr16(d + PIECE_SPIN + 4, 0);
  g::wr16(d + PIECE_ANCHOR, 0xFFFF);
  g::charge(gx::words(S.sin_call + 8, S.attach - 4));

  // Attachment: to the first candidate when it is a live object record, or
  // to the second when it is a part record (the first's flag still counts).
  g::pc(S.attach);
  // An index outside the pool is none: no candidate, or the first itself.
  // Each path charges its own words and declares the other's; the split of
  // a path's tests between its record address and its flag, handler and
  // kind tests is an estimate.
  const int all = gx::words(S.attach, S.end - 4);
  const int pre = gx::words(S.attach, S.first - 4);  // the two candidates and their tests
  const s32 j = object_pool::pool_index(g::rds16(obj + OBJ_PARENT_INDEX));
  if (j < 0) {
    g::charge(3);
    return left_out(all - 3);  // the rest of the attachment
  }
  const s32 k = object_pool::pool_index(g::rds16(obj + OBJ_PARENT_PART));
  const u32 p = object_pool::record(j);
  if (k == j || k < 0) {
    int run = pre + gx::words(S.first, S.first_store - 4) - 10;  // P and its flag test
    g::charge(run);
    if (g::rd32(p + OBJ_STATE_FLAGS) & OBJF_REMOVE) return left_out(all - run);
    g::charge(5);  // the handler test
    run += 5;
    if (g::rd32(p + REC_HANDLER) == kDefaultHandler) return left_out(all - run);
    g::charge(5);  // the kind test
    run += 5;
    if (g::rds16(p + REC_KIND) != object_pool::KIND_OBJECT) return left_out(all - run);
    attach(S, d, j, part, p + OBJ_WORLD_POS);
    g::charge(gx::words(S.first_store, S.second - 4) + 1);  // with the last store before `end`
    return left_out(gx::words(S.second, S.end - 4) - 1);    // the second path
  }
  int run = pre + gx::words(S.second, S.second_store - 4) - 15;  // P's flag test
  g::charge(run);
  if (g::rd32(p + OBJ_STATE_FLAGS) & OBJF_REMOVE) return left_out(all - run);
  const u32 q = object_pool::record(k);
  g::charge(15);  // Q and its kind test
  run += 15;
  if (g::rds16(q + REC_KIND) != object_pool::KIND_PART) return left_out(all - run);
  attach(S, d, k, part, q + PART_POS);
  g::charge(gx::words(S.second_store, S.end - 4));
  return left_out(gx::words(S.first, S.second - 4));  // the first path
}

}  // namespace aiming_parts
