// A key-framed part that can run a hook once or come off its object: posed
// from its track on its parent's frame and drawn; on a detach request a
// falling piece takes over at the part's place with angles taken from the
// part's world matrix, and the part hides.
#include <initializer_list>

#include "guest/object_parts/object_parts.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/object_pool/part_flags.h"

using namespace object_parts;

namespace {

const fs kZero = fs::of_bits(0);

// An arctangent result turned into a 16-bit angle: (f0 x K1) / K2, the
// unsigned conversion against K3.
u16 angle_of(fs f0, u32 lit) {
  return u16(pose_maths::angle_word(f0, lit, {.charge = 10, .split_charge = 0, .plain_charge = 0}));
}

// f0 := atan2(y, x), the arctangent called at `site`.
using pose_maths::arctan;

fs guarded_root(fs v) { return g::lt(v, kZero) ? kZero : fs::sqrt(v); }

// The detach: a falling piece at the part's pose. False while an unwind passes.
bool detach(u32 part, u32 root) {
  g::pc(0x800D6DE8u);
  const s32 id = g::rds16(root + REC_ID);
  g::r(g::S2, u32(id));
  g::charge(2);
  if (!g::call(kAlloc, 0x800D6DECu)) return false;  // a pool record from the free list
  g::pc(0x800D6DF4u);
  const s32 index = g::rs(g::V0);
  g::charge(2);
  if (object_pool::in_pool(index)) {  // else a full pool (or an answer outside it)
    const u32 n = kPool + kRecordSize * u32(index);
    g::r(g::S1, n);
    g::wr16(n + REC_INDEX, u16(index));
    g::wr16(n + REC_FLAGS, 0x4000);
    g::wr16(n + REC_KIND, 4);
    for (u32 i = 0; i < 3; ++i) g::wr16(n + 0x0E + 2 * i, 0);
    g::wr16(n + PIECE_OWNER, u16(id));
    g::wr32(n + REC_HANDLER, kFallingPiece);
    g::wr16(n + PIECE_MODEL, u16(kPieceModel));
    for (u32 i = 0; i < 3; ++i) g::wr32(n + PIECE_POS + 4 * i, g::rd32(part + PART_POS + 4 * i));
    g::r(g::S6, n + PIECE_ANGLES);
    g::r(g::S5, n + PIECE_ANGLES + 2);
    g::r(g::S4, n + PIECE_ANGLES + 4);
    g::r(g::S2, part + PART_MATRIX);
    g::r(g::S3, part + PART_MATRIX + 6);
    g::wr16(n + PIECE_ANGLES, 0);
    g::charge(46);
    const u32 w = part + PART_MATRIX;
    const s32 w00 = g::rds16(w), w01 = g::rds16(w + 2), w02 = g::rds16(w + 4);
    const s32 w10 = g::rds16(w + 6), w11 = g::rds16(w + 8), w12 = g::rds16(w + 10);
    g::charge(6);
    bool general = true;
    if ((w00 | w01) == 0) {
      g::wr16(n + PIECE_ANGLES + 2, w02 < 0 ? 0x4000 : 0xC000);
      const fs y = -fs::cvt(g::rds16(w + 14));
      const fs x = -fs::cvt(g::rds16(w + 12));
      g::charge(10);
      if (!arctan(y, x, 0x800D6ED8u)) return false;
      g::pc(0x800D6EE0u);
      g::wr16(n + PIECE_ANGLES + 4, angle_of(g::f(0), kDetachTurnZ0));
      general = false;
    }
    if (general) {
      // y angle.
      g::pc(0x800D6F30u);
      const fs f01 = fs::cvt(w01), f00 = fs::cvt(w00);
      fs e = f01 * f01;
      const fs gg = f00 * f00;
      e = e + gg;
      const fs d = guarded_root(e);
      g::charge(14);
      if (!arctan(-fs::cvt(w02), d, 0x800D6F88u)) return false;
      g::pc(0x800D6F90u);
      g::wr16(n + PIECE_ANGLES + 2, angle_of(g::f(0), kDetachTurnY));
      // z angle.
      g::charge(6);
      if ((w10 | w12) == 0 && w11 > 0) {
        g::wr16(n + PIECE_ANGLES + 4, 0);
        general = false;
      } else {
        const fs y = fs::cvt(w01);
        if (!arctan(y, fs::cvt(w00), 0x800D7024u)) return false;
        g::pc(0x800D702Cu);
        g::wr16(n + PIECE_ANGLES + 4, angle_of(g::f(0), kDetachTurnZ));
      }
    }
    if (general) {
      // x angle.
      g::pc(0x800D7078u);
      const u32 p1 = (0u - u32(w00)) * u32(w02);
      const u32 p2 = u32(w02) * (0u - u32(w01));
      const u32 p3 = u32(w01) * u32(w01) + u32(w00) * u32(w00);
      gx::host_multiplies(4);
      g::charge(3 * 4);
      const fs ea = fs::cvt(s32(0u - u32(w01))), eb = fs::cvt(w00);
      const fs pa = fs::cvt(s32(p1)), pb = fs::cvt(s32(p2)), pc = fs::cvt(s32(p3));
      const fs m0 = fs::cvt(w10), m1 = fs::cvt(w11), m2 = fs::cvt(w12);
      fs cx = ea * m0;
      const fs c1 = eb * m1;
      cx = cx + c1;
      const fs c2 = m2 * kZero;
      cx = cx + c2;
      fs sx = pa * m0;
      const fs s1 = pb * m1;
      sx = sx + s1;
      const fs pm = pc * m2;
      fs la = ea * ea;
      const fs l1 = eb * eb;
      la = la + l1;
      la = la + kZero;
      sx = sx + pm;
      g::charge(60);
      bool go = !g::le(la, kZero);
      if (go) {
        cx = cx / guarded_root(la);
        fs lb = pa * pa;
        const fs b1 = pb * pb;
        lb = lb + b1;
        const fs b2 = pc * pc;
        lb = lb + b2;
        g::charge(20);
        go = !g::le(lb, kZero);
        if (go) {
          sx = sx / guarded_root(lb);
          g::charge(6);
          if (!arctan(sx, cx, 0x800D71BCu)) return false;
          g::pc(0x800D71C4u);
          g::wr16(n + PIECE_ANGLES, angle_of(g::f(0), kDetachTurnX));
        }
      }
    }
    // Velocity and spin.
    g::pc(0x800D7210u);
    for (u32 i = 0; i < 3; ++i) g::wr32(n + PIECE_VEL + 4 * i, 0);
    g::wr16(n + PIECE_SPIN, u16(u32(g::rd8(part + PART_POS + 3)) + 512u));
    g::wr16(n + PIECE_SPIN + 2, u16(256u - (g::rd32(part + PART_POS) & 0x1Fu)));
    g::wr16(n + PIECE_SPIN + 4, 0);
    g::charge(12);
  }
  // The part is finished.
  g::pc(0x800D7240u);
  g::wr16(part + REC_FLAGS, u16(g::rd16(part + REC_FLAGS) & 0xFFF9u));
  g::wr16(part + PART_MODEL, 0xFFFE);
  g::wr16(part + DETACH_FINISHED, u16(kFinished));
  g::charge(7);
  return true;
}

}  // namespace

GUEST_ROUTINE(800D67CC, 800D7298) {
  gx::frame fr(104, 92);
  for (int r = g::S6; r >= g::S0; --r) fr.keep(r, 64 + 4 * u32(r - g::S0));
  g::wrf(fr.sp() + 100, g::f(22));
  g::wrf(fr.sp() + 96, g::f(20));
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::charge(12);
  g::pc(0x800D67FCu);
  // A part that hangs on nothing is left alone, as a released part is.
  u32 root = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &root, &parent);
  g::r(g::S2, root);
  g::r(g::S1, parent);
  const u16 flags =
      linked ? object_pool::merge_part_flags(
                   part, root, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS})
             : u16(RECF_RELEASE);
  g::charge(32);
  bool requests = false;
  if ((flags & RECF_RELEASE) == 0) {
    const s32 mode = g::rds16(root + OBJ_FRAME_STATE);
    g::charge(3);
    if (mode == 0) {
      rest_pose(part, 20);
    } else {
      if (mode == 1) {
        if (!open_track(part, root, fr.sp() + 16, 0x800D68FCu, 8)) return;
      }
      if (!pose_from_track(0x800D6910u,
                           {.position_pc = 0x800D6968u,
                            .orient_pc = 0x800D6AE0u,
                            .scale = kDetachScale,
                            .out = PART_MATRIX,
                            .charge = 6,
                            .rotation = pose_maths::ROTATION_MADD},
                           {.test = 3, .negations = 10}, part, root, parent))
        return;
      g::pc(0x800D6D60u);
      const s32 model = g::rds16(part + PART_MODEL);
      g::charge(3);
      if (model >= kFirstDrawnModel &&
          !gx::call3(kModelPacket, 0x800D6D74u, u32(model), part + PART_POS, part + PART_MATRIX))
        return;  // the part's model
      // The hook request.
      g::pc(0x800D6D7Cu);
      const u16 q = g::rd16(part + PART_REQUESTS);
      g::charge(6);
      if ((q & PARTREQ_ROUTINE) != 0 && g::rds16(part + DETACH_FINISHED) != kFinished) {
        g::wr16(part + PART_REQUESTS, u16(q & ~PARTREQ_ROUTINE));
        const u32 hook = g::rd32(part + PART_ROUTINE);
        g::charge(4);
        if (hook != 0) {
          g::r(g::A0, part);
          g::pc(0x800D6DA8u);
          if (!g::call_ptr(hook)) return;  // the part's hook
          g::pc(0x800D6DB0u);
          g::wr16(part + REC_FLAGS, u16(g::rd16(part + REC_FLAGS) & 0xFFF9u));
          g::wr16(part + PART_MODEL, 0xFFFE);
          g::wr16(part + DETACH_FINISHED, u16(kFinished));
          g::charge(8);
        }
      }
      requests = true;
    }
  }
  if (requests) {
    // The detach request.
    g::pc(0x800D6DCCu);
    g::charge(7);
    if ((g::rd16(part + PART_REQUESTS) & PARTREQ_SPAWN) != 0 && g::rds16(part + DETACH_FINISHED) != kFinished &&
        !detach(part, root))
      return;
    g::pc(0x800D725Cu);
    g::wr16(part + PART_REQUESTS, u16(g::rd16(part + PART_REQUESTS) & ~PARTREQ_SPAWN));
    g::charge(3);
  }
  g::pc(0x800D7268u);
  for (int r = g::S6; r >= g::S0; --r) fr.restore(r, 64 + 4 * u32(r - g::S0));
  g::f(22, g::rdf(fr.sp() + 100));
  g::f(20, g::rdf(fr.sp() + 96));
  g::charge(12);
  fr.pop();
  g::ret();
}
