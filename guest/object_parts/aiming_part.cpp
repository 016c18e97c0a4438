// A key-framed part that aims: posed from its track on its parent's frame, it
// picks a target (a player or an object found by id), blends an aim point
// toward it, turns its drawn orientation toward that point by a weight that
// rises while a target is held, draws itself and runs its callback on request.
#include <initializer_list>

#include "guest/object_parts/object_parts.h"
#include "guest/object_pool/part_flags.h"
#include "guest/object_pool/part_routine.h"
#include "guest/target_choice/target_choice.h"

using namespace object_parts;

namespace {

const fs kZero = fs::of_bits(0);

void leave(const gx::frame& fr) {
  g::pc(0x800DA918u);
  fr.restore(g::S2, 96);
  fr.restore(g::S1, 92);
  fr.restore(g::S0, 88);
  g::charge(6);
  fr.pop();
  g::ret();
}

void copy3(u32 to, u32 from) {
  for (u32 i = 0; i < 3; ++i) g::wr32(to + 4 * i, g::rd32(from + 4 * i));
  g::charge(6);
}

void copy_world(u32 part) {
  for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(part + PART_AIM_MATRIX + 2 * i));
  g::charge(18);
}

// Phase 7: the target code, the target point copied where there is one.
// False while an unwind passes.
bool target_code(u32 part, u32 root, s32* code) {
  const s32 id = g::rds16(root + OBJ_TARGET_ID);
  g::charge(6);
  if (id >= 0) {
    if (!gx::call1(kFindObject, 0x800DA534u, u32(id))) return false;  // the object with that id
    g::pc(0x800DA53Cu);
    const s32 n = s16(u16(g::r(g::V0)));
    g::charge(3);
    // An index outside the pool is no record, as a failed lookup is.
    if (!object_pool::in_pool(n)) {
      *code = kNoTarget;
      return true;
    }
    const u32 obj = target_choice::targetable_object(n);
    g::charge(8);
    if (obj != 0) {
      copy3(part + PART_AIM_TARGET, obj + OBJ_WORLD_POS);
      *code = id + 2;
    } else {
      *code = -1;
    }
    return true;
  }
  *code = target_choice::admitted_player(root);
  g::charge(40);
  if (*code == 0 || *code == 1) copy3(part + PART_AIM_TARGET, player_record::record(u32(*code)));
  return true;
}

}  // namespace

GUEST_ROUTINE(800D9E0C, 800DA930) {
  gx::frame fr(104, 100);
  fr.keep(g::S2, 96);
  fr.keep(g::S1, 92);
  fr.keep(g::S0, 88);
  const u32 sp = fr.sp();
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::pc(0x800D9E20u);
  u32 root, parent;
  if (!object_pool::part_links(part, &root, &parent)) return leave(fr);  // hangs on nothing: left alone
  g::r(g::S2, root);
  g::r(g::S1, parent);
  const u16 flags = object_pool::merge_part_flags(
      part, root, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(36);
  if (flags & RECF_RELEASE) return leave(fr);

  // Pose mode and track.
  const s32 mode = g::rds16(root + OBJ_FRAME_STATE);
  g::charge(3);
  if (mode == 0) {
    rest_pose(part);
    return leave(fr);
  }
  if (mode == 1) {
    if (!open_track(part, root, sp + 24, 0x800D9F24u)) return;
    g::pc(0x800D9F2Cu);
  }
  g::charge(6);
  if (g::rds16(part + PART_TRACK_STATE) != 0 && g::rds16(part + PART_MODEL) >= kFirstDrawnModel) {
    if (!pose_from_track(0x800D9F4Cu,
                         {.position_pc = 0x800D9F88u,
                          .orient_pc = 0x800DA118u,
                          .scale = AIM_SCALE,
                          .out = PART_AIM_MATRIX,
                          .charge = 6,
                          .rotation = pose_maths::ROTATION_MADD},
                         part, root, parent))
      return;
  }

  // Set-up on first use.
  g::pc(0x800DA398u);
  g::charge(3);
  if (g::rds16(part + PART_AIM_SETUP) == 0) {
    g::wr16(part + PART_AIM_SETUP, 1);
    g::wr16(part + PART_TARGET_KEY, u16(kNoTarget));
    g::wr32(part + PART_AIM_BLEND, g::rd32(AIM_T_SETUP));
    for (u32 o : std::initializer_list<u32>{PART_AIM_TARGET, PART_AIM_FROM, PART_AIM_TARGET + 4, PART_AIM_FROM + 4,
                                            PART_AIM_TARGET + 8, PART_AIM_FROM + 8, PART_AIM_WEIGHT})
      g::wr32(part + o, 0);
    for (u32 i = 0; i < 3; ++i)
      g::wrf(part + PART_AIM_DIR + 4 * i, fs::cvt(g::rds16(part + PART_AIM_MATRIX + 12 + 2 * i)));
    g::charge(26);
  }

  // Target choice.
  g::pc(0x800DA410u);
  g::charge(4);
  if ((g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_AIMING) == 0) {
    g::wr16(part + PART_TARGET_KEY, u16(kNoTarget));
  } else {
    s32 code;
    if (!target_code(part, root, &code)) return;
    g::pc(0x800DA5D0u);
    g::charge(4);
    if (code < 0) {
      g::wr16(part + PART_TARGET_KEY, u16(code));
    } else if (g::rds16(part + PART_TARGET_KEY) != code) {
      g::charge(6);
      if (g::eq(g::rdf(part + PART_AIM_WEIGHT), kZero)) {
        copy3(part + PART_AIM_FROM, part + PART_AIM_TARGET);
        g::wr32(part + PART_AIM_BLEND, g::rd32(AIM_T_SNAP));
      } else {
        copy3(part + PART_AIM_FROM, part + PART_AIM_POINT);
        g::wr32(part + PART_AIM_BLEND, 0);
      }
      g::wr16(part + PART_TARGET_KEY, u16(code));
    }
  }

  // Aim point.
  g::pc(0x800DA624u);
  {
    fs t = g::rdf(part + PART_AIM_BLEND) + g::rdf(AIM_T_STEP);
    const fs lim = g::rdf(AIM_T_MAX);
    if (g::lt(lim, t)) t = lim;
    g::wrf(part + PART_AIM_BLEND, t);
    const fs u = g::rdf(AIM_UNIT) - t;
    for (u32 i = 0; i < 3; ++i) {
      const fs a = u * fs::cvt(g::rds32(part + PART_AIM_FROM + 4 * i));
      const fs b = g::rdf(part + PART_AIM_BLEND) * fs::cvt(g::rds32(part + PART_AIM_TARGET + 4 * i));
      g::wr32(part + PART_AIM_POINT + 4 * i, u32(fs::trunc(a + b)));
      g::charge(12);
    }
    g::charge(10);
  }

  // Aim vector and weight.
  g::pc(0x800DA6C8u);
  {
    const fs dx = fs::cvt(s32(g::rd32(part + PART_POS) - g::rd32(part + PART_AIM_POINT)));
    const fs dy = fs::cvt(s32(g::rd32(part + PART_POS + 4) - (g::rd32(part + PART_AIM_POINT + 4) - u32(kAimLift))));
    const fs dz = fs::cvt(s32(g::rd32(part + PART_POS + 8) - g::rd32(part + PART_AIM_POINT + 8)));
    g::wrf(sp + 32, dx);
    g::wrf(sp + 36, dy);
    g::wrf(sp + 40, dz);
    const fs xx = dx * dx;
    const fs yy = dy * dy;
    const fs xy = xx + yy;
    const fs zz = dz * dz;
    const fs q = xy + zz;
    const fs len = g::lt(q, kZero) ? kZero : fs::sqrt(q);
    bool ok = false;
    g::charge(30);
    if (!g::le(len, kZero)) {
      const fs s = g::rdf(AIM_LENGTH) / len;
      g::wrf(part + PART_AIM_DIR, g::rdf(sp + 32) * s);
      g::wrf(part + PART_AIM_DIR + 4, g::rdf(sp + 36) * s);
      g::wrf(part + PART_AIM_DIR + 8, g::rdf(sp + 40) * s);
      ok = true;
      g::charge(16);
    }
    fs w;
    if (ok && g::rds16(part + PART_TARGET_KEY) != kNoTarget) {
      w = g::rdf(part + PART_AIM_WEIGHT) + g::rdf(AIM_W_UP);
      const fs lim = g::rdf(AIM_W_MAX);
      if (g::lt(lim, w)) w = lim;
    } else {
      w = g::rdf(part + PART_AIM_WEIGHT) - g::rdf(AIM_W_DOWN);
      if (g::lt(w, kZero)) w = kZero;
    }
    g::wrf(part + PART_AIM_WEIGHT, w);
    g::charge(12);
  }

  // Drawn orientation.
  g::pc(0x800DA810u);
  g::charge(4);
  if (g::eq(g::rdf(part + PART_AIM_WEIGHT), kZero)) {
    copy_world(part);
  } else {
    if (!gx::call4(kTurnToward, 0x800DA834u, part + PART_AIM_MATRIX, part + PART_AIM_DIR,
                   g::rd32(part + PART_AIM_WEIGHT), part + PART_MATRIX))
      return;  // turn toward the aim
    g::pc(0x800DA83Cu);
    g::charge(2);
    if (g::r(g::V0) == 0) copy_world(part);
  }

  // Draw.
  g::pc(0x800DA88Cu);
  const u32 model = u32(s32(g::rds16(part + PART_MODEL)));
  g::charge(6);
  if (g::rd16(root + OBJ_DRAW_FLAGS) & 0x200) {
    if (!gx::call3(kModelPacketAlt, 0x800DA8A0u, model, part + PART_POS, part + PART_MATRIX)) return;
  } else if (g::rd16(root + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
    g::wr32(sp + 16, 0x060E);
    if (!gx::call4(kModelPacketThird, 0x800DA8D0u, model, part + PART_POS, part + PART_MATRIX, 15)) return;
  } else {
    if (!gx::call3(kModelPacket, 0x800DA8E8u, model, part + PART_POS, part + PART_MATRIX)) return;
  }

  // Callback.
  if (object_pool::part_routine(part, {.read_pc = 0x800DA8F0u,
                                       .test_charge = 3,
                                       .idle_charge = 0,
                                       .taken_charge = 4,
                                       .call_charge = 0,
                                       .call_pc = 0x800DA910u,
                                       .address_mask = ~0u,
                                       .v0_copies = false}) == object_pool::ROUTINE_UNWIND)
    return;
  leave(fr);
}
