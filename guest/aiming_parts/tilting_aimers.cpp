// Multi-part model parts that aim with a tilt: after its pose the part picks
// a target and moves its aim point toward it; the direction to the aim point,
// tilted by a fixed angle about the axis across the object's up row, becomes
// its aim vector while it faces the object's front; an aim weight ramps while
// the target is held and turns the part matrix toward the aim through the
// matrix blend. Then the part is drawn, runs its callback and throws a piece
// on request. Two handlers share the code, each with its own constants and
// tilt; the second ramps its weight only while its parent holds its target.
#include "guest/aiming_parts/aiming_parts.h"
#include "guest/object_pool/part_routine.h"

using namespace aiming_parts;

namespace {

// The twin's guest pcs: its code is the first handler's, shifted by one
// instruction less after the set-up's missing store, and more around its
// own aiming-state test.
constexpr u32 twin_pc(u32 pc) {
  if (pc == 0) return 0;
  if (pc < 0x80054710u) return pc + 0x13CCu;
  if (pc < 0x80054FF4u) return pc + 0x13C8u;
  if (pc < 0x80055014u) return pc + 0x13D0u;
  return pc + 0x13CCu;
}

struct aimer_layout {
  pose_layout pose;
  aim_layout aim;
  draw_sites draw;
  spawn_layout spawn;
  bool twin;
  u32 setup_blend, length;                                              // singles
  u32 axis_num, versine, tilt_scale, front_scale, w_up, w_max, w_down;  // singles
  u32 tilt_cos, tilt_sin;                                               // sine-table entries of the tilt angle
  u32 blend_call, callback_call;
  u32 at(u32 pc) const { return twin ? twin_pc(pc) : pc; }
};

constexpr pose_layout make_pose(bool t, u32 scale) {
  auto p = [t](u32 pc) { return t ? twin_pc(pc) : pc; };
  return {{224,
           200,
           {{g::S3, 196, false},
            {g::S2, 192, false},
            {g::S1, 188, false},
            {g::S0, 184, false},
            {26, 220, true},
            {24, 216, true},
            {22, 212, true},
            {20, 208, true}},
           8},
          g::S2,
          g::S3,
          g::S0,
          -1,
          24,
          scale,
          true,
          p(0x80054140u),
          p(0x8005416Cu),
          0,
          p(0x800541BCu),
          p(0x800541ECu),
          p(0x80054208u),
          p(0x8005426Cu),
          p(0x8005428Cu),
          p(0x80054294u),
          p(0x800542A4u),
          p(0x800542B0u),
          p(0x800542B8u),
          p(0x800542ECu),
          p(0x80054304u),
          p(0x8005447Cu),
          p(0x8005450Cu),
          p(0x800546FCu),
          p(0x800554DCu),
          p(0x80055508u),
          14,
          27};
}

constexpr aimer_layout make_aimer(bool t) {
  auto p = [t](u32 pc) { return t ? twin_pc(pc) : pc; };
  const u32 c = t ? 0x40u : 0u;  // the twin's constants lie 0x40 bytes higher
  return {make_pose(t, 0x802C045Cu + c),
          {p(0x80054784u), p(0x800547A0u), p(0x800548A8u), p(0x800548BCu), p(0x80054914u), p(0x80054990u),
           p(0x80054A34u), 0x802C0464u + c, 0x802C0468u + c, 0x802C046Cu + c, 0x802C0470u + c},
          {p(0x80055154u), p(0x80055164u), p(0x80055190u), p(0x800551A4u)},
          {p(0x800551D8u), p(0x800551E4u), p(0x8005521Cu), p(0x800552DCu), p(0x80055314u), p(0x80055364u),
           p(0x800554DCu), 0x802C0494u + c, 0x802C0498u + c, kFreePiece, kAttachedPiece, p(0x800551F8u), p(0x80055384u),
           p(0x800553E8u), p(0x80055428u), p(0x8005549Cu)},
          t,
          0x802C0460u + c,
          0x802C0474u + c,
          0x802C0478u + c,
          0x802C047Cu + c,
          0x802C0480u + c,
          0x802C0484u + c,
          0x802C0488u + c,
          0x802C048Cu + c,
          0x802C0490u + c,
          t ? 0xA02DAD90u : 0xA02DC090u,
          t ? 0xA02F2D90u : 0xA02D4090u,
          p(0x800550C8u),
          p(0x800551CCu)};
}

constexpr aimer_layout kAimer = make_aimer(false);
constexpr aimer_layout kTwin = make_aimer(true);

// Frame slots.
constexpr u32 kPosCopy = 32;  // three words
constexpr u32 kDir = 48;      // three singles
constexpr u32 kCross = 64;    // three words, later three singles
constexpr u32 kDiff = 80;     // three words
constexpr u32 kTurned = 92;   // three words
constexpr u32 kTilt = 104;    // nine halfwords

// First call: the aim fields start over, the aim vector against the part's
// second row.
void aim_setup(const aimer_layout& A, u32 part) {
  g::pc(A.at(0x800546FCu));
  if (g::rds16(part + PART_AIM_SETUP) != 0) {
    g::charge(3);
    gx::skips(gx::words(0x80054708u, 0x80054780u) - (A.twin ? 1 : 0));  // the set-up
    return;
  }
  g::wr16(part + PART_AIM_SETUP, 1);
  if (!A.twin) g::wr16(part + PART_AIM_HELD, 0);
  g::wr16(part + PART_TARGET_KEY, 0xFFFF);
  g::wrf(part + PART_AIM_BLEND, g::rdf(A.setup_blend));
  static constexpr u32 kZero[7] = {PART_AIM_TARGET,     PART_AIM_FROM,     PART_AIM_TARGET + 4, PART_AIM_FROM + 4,
                                   PART_AIM_TARGET + 8, PART_AIM_FROM + 8, PART_AIM_WEIGHT};
  for (u32 w : kZero) g::wr32(part + w, 0);
  for (u32 k = 0; k < 3; ++k)
    g::wrf(part + PART_AIM_DIR + 4 * k, fs::cvt(s32(0u - u32(g::rds16(part + PART_MATRIX + 6 + 2 * k)))));
  g::charge(gx::words(0x800546FCu, 0x80054780u) - (A.twin ? 1 : 0));
}

// The direction to the aim point scaled to a fixed length; false when the
// aim point lies on the part. f24 = the scale.
bool aim_direction(const aimer_layout& A, const records& rec, u32 sp) {
  const u32 part = rec.part;
  g::pc(A.at(0x80054A34u));
  for (u32 k = 0; k < 3; ++k) g::wr32(sp + kPosCopy + 4 * k, g::rd32(part + PART_POS + 4 * k));
  g::f(26, zero());
  for (u32 k = 0; k < 3; ++k)
    g::wrf(sp + kDir + 4 * k, fs::cvt(s32(g::rd32(part + PART_AIM_POINT + 4 * k) - g::rd32(part + PART_POS + 4 * k))));
  const fs dx = g::rdf(sp + kDir), dy = g::rdf(sp + kDir + 4), dz = g::rdf(sp + kDir + 8);
  const fs t3 = dx * dx;
  const fs t4 = t3 + (dy * dy);
  const fs len = length(t4 + (dz * dz));
  g::f(24, len);
  g::charge(gx::words(0x80054A34u, 0x80054AD0u));
  g::pc(A.at(0x80054AD4u));
  if (g::le(len, zero())) {
    g::r(A.twin ? g::V1 : g::V0, 0);
    g::charge(6);
    gx::skips(gx::words(0x80054AECu, 0x80054FD8u));  // the direction's scale and the tilted aim
    return false;
  }
  if (!A.twin) g::r(g::V0, 0);
  g::f(24, g::rdf(A.length) / len);
  for (u32 k = 0; k < 3; ++k) g::wrf(sp + kDir + 4 * k, g::rdf(sp + kDir + 4 * k) * g::f(24));
  g::r(g::V0, u32(elem(rec.object + OBJ_WORLD_MATRIX, 1, 1)));
  // The twin's test is a likely branch whose slot (the flag's clearing)
  // runs only on the way out.
  g::charge(gx::words(0x80054AD4u, 0x80054B20u) - (A.twin ? 1 : 0));
  if (A.twin) gx::skips(1);  // the annulled slot
  return true;
}

// The tilted direction: the difference to the aim point turned by the tilt
// about the axis across the object's up row; it becomes the aim vector when
// it faces the object's front. True when it did.
bool tilted_aim(const aimer_layout& A, const records& rec, u32 sp) {
  const u32 part = rec.part, om = rec.object + OBJ_WORLD_MATRIX;
  g::pc(A.at(0x80054B24u));
  const fs ux = g::rdf(sp + kDir), uy = g::rdf(sp + kDir + 4), uz = g::rdf(sp + kDir + 8);
  const fs r0 = fs::cvt(elem(om, 1, 0)), r1 = fs::cvt(elem(om, 1, 1)), r2 = fs::cvt(elem(om, 1, 2));
  const fs t3 = r1 * uz;
  const s32 cx = fs::trunc(t3 - (uy * r2));
  g::wr32(sp + kCross, u32(cx));
  const fs t4 = r2 * ux;
  const s32 cy = fs::trunc(t4 - (uz * r0));
  g::wr32(sp + kCross + 4, u32(cy));
  const fs t5 = r0 * uy;
  const s32 cz = fs::trunc(t5 - (ux * r1));
  g::wr32(sp + kCross + 8, u32(cz));
  g::charge(gx::words(0x80054B24u, 0x80054BC8u));

  g::pc(A.at(0x80054BCCu));
  for (u32 k = 0; k < 3; ++k)
    g::wr32(sp + kDiff + 4 * k, g::rd32(part + PART_AIM_POINT + 4 * k) - g::rd32(sp + kPosCopy + 4 * k));
  const fs fcx = fs::cvt(cx), fcy = fs::cvt(cy), fcz = fs::cvt(cz);
  const fs t6 = fcx * fcx;
  const fs t7 = t6 + (fcy * fcy);
  const fs m = fs::sqrt(t7 + (fcz * fcz));
  g::charge(gx::words(0x80054BCCu, 0x80054C4Cu));

  // The tilt: a fixed angle about the unit axis k = c / |c| (the axis-angle rotation).
  g::pc(A.at(0x80054C50u));
  const u32 t = sp + kTilt;
  // The test of m takes 3 of the identity's words (an estimate); the
  // rotation's way runs them and leaves the identity's stores and jump out.
  if (g::le(m, zero())) {
    store_identity(t);
    g::charge(gx::words(0x80054C50u, 0x80054C88u) + 1);
    gx::skips(gx::words(0x80054C8Cu, 0x80054DD0u));  // the rotation's elements
  } else {
    g::charge(3);
    gx::skips(gx::words(0x80054C50u, 0x80054C88u) - 3);  // the identity
    g::pc(A.at(0x80054C8Cu));
    const fs gain = g::rdf(A.axis_num) / m;
    const fs kx = fs::cvt(g::rds32(sp + kCross)) * gain;
    const fs ky = fs::cvt(g::rds32(sp + kCross + 4)) * gain;
    const fs kz = fs::cvt(g::rds32(sp + kCross + 8)) * gain;
    const fs co = fs::cvt(g::rds16(A.tilt_cos)), si = fs::cvt(g::rds16(A.tilt_sin));
    auto put = [t](u32 k, fs v) { g::wr16(t + 2 * k, u16(fs::trunc(v))); };
    const fs kxx = kx * kx;
    const fs v = g::rdf(A.versine) - co;
    put(0, (kxx * v) + co);
    const fs a = (kx * ky) * v, b = kz * si;
    put(1, a + b);
    const fs e = (kx * kz) * v, f = ky * si;
    put(2, e - f);
    put(3, a - b);
    put(4, ((ky * ky) * v) + co);
    const fs gg = (ky * kz) * v, h = kx * si;
    put(5, gg + h);
    put(6, e + f);
    put(7, gg - h);
    put(8, ((kz * kz) * v) + co);
    g::charge(gx::words(0x80054C8Cu, 0x80054DD4u));
  }

  // D turned by the tilt as a row vector.
  g::pc(A.at(0x80054DD8u));
  const fs scale = g::rdf(A.tilt_scale);
  const fs fdx = fs::cvt(g::rds32(sp + kDiff)), fdy = fs::cvt(g::rds32(sp + kDiff + 4)),
           fdz = fs::cvt(g::rds32(sp + kDiff + 8));
  for (u32 j = 0; j < 3; ++j) {
    const fs t0 = fs::cvt(elem(t, 0, j)) * scale, t1 = fs::cvt(elem(t, 1, j)) * scale,
             t2 = fs::cvt(elem(t, 2, j)) * scale;
    const fs t8 = fdx * t0;
    const fs t9 = t8 + (fdy * t1);
    g::wr32(sp + kTurned + 4 * j, u32(fs::trunc(t9 + (fdz * t2))));
  }
  g::charge(gx::words(0x80054DD8u, 0x80054F10u));

  // The front test against the object's third row.
  g::pc(A.at(0x80054F14u));
  for (u32 k = 0; k < 3; ++k) g::wrf(sp + kDir + 4 * k, fs::cvt(g::rds32(sp + kTurned + 4 * k)));
  const fs w0 = g::rdf(sp + kDir), w1 = g::rdf(sp + kDir + 4), w2 = g::rdf(sp + kDir + 8);
  const fs s = g::f(24);
  const fs t10 = fs::cvt(elem(om, 2, 0)) * w0;
  const fs t11 = t10 + (fs::cvt(elem(om, 2, 1)) * w1);
  const fs p = ((t11 + (fs::cvt(elem(om, 2, 2)) * w2)) * s) * g::rdf(A.front_scale);
  g::wrf(sp + kDir, w0 * s);
  g::wrf(sp + kDir + 4, w1 * s);
  g::wrf(sp + kDir + 8, w2 * s);
  g::charge(gx::words(0x80054F14u, 0x80054FA4u));
  g::pc(A.at(0x80054FA8u));
  const int flag = A.twin ? g::V1 : g::V0;
  // The test with the last store in its delay slot, then the aim vector's
  // stores with the flag set, or the flag cleared at 0x80054FD8.
  if (!g::lt(zero(), p)) {
    g::r(flag, 0);
    g::charge(4 + 1);
    gx::skips(gx::words(0x80054FB8u, 0x80054FD4u));  // the aim vector's stores
    return false;
  }
  for (u32 k = 0; k < 3; ++k) g::wrf(part + PART_AIM_DIR + 4 * k, g::rdf(sp + kDir + 4 * k));
  g::r(flag, 1);
  g::charge(gx::words(0x80054FA8u, 0x80054FD8u) - 1);
  gx::skips(1);  // the flag's clearing
  return true;
}

// Whether the weight rises: the first handler keeps its aiming state, the
// twin also needs its parent's.
bool holds_target(const aimer_layout& A, const records& rec, bool aimed) {
  const u32 part = rec.part;
  if (A.twin) {
    // 0x800563A4-0x800563C0: three tests, each branch with an empty slot.
    g::pc(0x800563A4u);
    g::charge(3);
    if (g::rds16(rec.parent + PART_AIM_HELD) == 0) {
      gx::skips(5);  // the flag's and the key's tests
      return false;
    }
    g::charge(2);
    if (!aimed) {
      gx::skips(3);  // the key's test
      return false;
    }
    g::charge(3);
    return g::rds16(part + PART_TARGET_KEY) >= 0;
  }
  // 0x80054FDC-0x80054FF0 and the clearing at 0x80055010; the weight's
  // ways declare each other's words.
  g::pc(0x80054FDCu);
  if (!aimed) {
    g::wr16(part + PART_AIM_HELD, 0);
    g::charge(2);      // the likely branch with its slot
    gx::skips(4 + 1);  // the key's test, the state's stores
    return false;
  }
  g::charge(4);  // the branch (its slot annulled), the key's test
  if (g::rds16(part + PART_TARGET_KEY) < 0) {
    g::pc(0x80055010u);
    g::wr16(part + PART_AIM_HELD, 0);
    g::charge(1);
    gx::skips(2);  // the likely slot, the state's setting
    return false;
  }
  g::pc(0x80054FF0u);
  g::wr16(part + PART_AIM_HELD, 1);
  g::charge(1);
  gx::skips(2);  // the likely slot, the state's clearing
  return true;
}

void aim_weight(const aimer_layout& A, u32 part, bool rise) {
  if (rise) {
    g::pc(A.at(0x80054FF4u));
    const fs a = g::rdf(part + PART_AIM_WEIGHT) + g::rdf(A.w_up);
    g::wrf(part + PART_AIM_WEIGHT, a);
    const fs max = g::rdf(A.w_max);
    if (g::lt(max, a)) g::wrf(part + PART_AIM_WEIGHT, max);
    g::charge(9);
    gx::skips(gx::words(0x80055014u, 0x80055030u));  // the fall
  } else {
    g::pc(A.at(0x80055014u));
    const fs a = g::rdf(part + PART_AIM_WEIGHT) - g::rdf(A.w_down);
    g::wrf(part + PART_AIM_WEIGHT, a);
    if (g::lt(a, zero())) g::wrf(part + PART_AIM_WEIGHT, zero());
    g::charge(gx::words(0x80055014u, 0x80055038u));
    gx::skips(gx::words(0x80054FF4u, 0x8005500Cu));  // the rise
  }
}

// While the weight is above 0, the part matrix turns toward the negated aim
// vector and the object's up row; kept when the blend succeeds.
bool matrix_turn(const aimer_layout& A, const records& rec, u32 sp) {
  const u32 part = rec.part, om = rec.object + OBJ_WORLD_MATRIX;
  g::pc(A.at(0x8005503Cu));
  g::r(g::A0, part + PART_MATRIX);
  const bool on = g::lt(zero(), g::rdf(part + PART_AIM_WEIGHT));
  g::charge(gx::words(0x8005503Cu, 0x80055054u));
  if (!on) {
    gx::skips(gx::words(0x80055058u, 0x8005511Cu));  // the blend toward the aim and its copy
    return true;
  }
  g::pc(A.at(0x80055058u));
  for (u32 k = 0; k < 3; ++k) g::wrf(sp + kDir + 4 * k, -g::rdf(part + PART_AIM_DIR + 4 * k));
  for (u32 k = 0; k < 3; ++k) g::wrf(sp + kCross + 4 * k, fs::cvt(elem(om, 1, k)));
  g::wr32(sp + 16, part + PART_AIM_MATRIX);
  g::charge(gx::words(0x80055058u, 0x800550C4u) - 4);
  if (!gx::call4(kMatrixBlend, A.blend_call, part + PART_MATRIX, sp + kDir, sp + kCross,
                 g::rd32(part + PART_AIM_WEIGHT)))
    return false;  // blend the matrix toward the aim
  g::pc(A.at(0x800550D0u));
  if (g::r(g::V0) == 0) {
    g::charge(2);
    gx::skips(gx::words(0x800550D8u, 0x8005511Cu));  // the copy
    return true;
  }
  for (u32 k = 0; k < 9; ++k) g::wr16(part + PART_MATRIX + 2 * k, g::rd16(part + PART_AIM_MATRIX + 2 * k));
  g::charge(gx::words(0x800550D0u, 0x8005511Cu));
  return true;
}

// The callback on request (bit 0 cleared first); the requests as they stand
// afterwards.
bool callback(const aimer_layout& A, u32 part, u32& f) {
  const object_pool::part_routine_flow rf = object_pool::part_routine(part, {.read_pc = A.at(0x800551ACu),
                                                                             .test_charge = 3,
                                                                             .idle_charge = 0,
                                                                             .taken_charge = 4,
                                                                             .call_charge = 1,
                                                                             .call_pc = A.callback_call,
                                                                             .address_mask = ~0u,
                                                                             .v0_copies = false});
  if (rf == object_pool::ROUTINE_UNWIND) return false;
  if (rf == object_pool::ROUTINE_SERVED) {
    g::pc(A.at(0x800551D4u));
    g::charge(1);
  } else {
    gx::skips(1);  // the requests' second read
  }
  f = g::rd16(part + PART_REQUESTS);
  return true;
}

void run(const aimer_layout& A) {
  const pose_layout& L = A.pose;
  records rec{g::r(g::A0), 0, 0};
  const gx::frame fr = enter(L.frame, L.part_reg, L.start, L.records);
  const u32 sp = fr.sp();
  const flow f = pose(L, rec, sp);
  if (f == UNWIND) return;
  if (f == GO_ON) {
    const u32 part = rec.part;
    world_transform(L, rec);
    aim_setup(A, part);
    if (choose_target(A.aim, rec) == UNWIND) return;
    blend_aim_point(A.aim, part);
    bool aimed = false;
    if (aim_direction(A, rec, sp)) aimed = tilted_aim(A, rec, sp);
    aim_weight(A, part, holds_target(A, rec, aimed));
    if (!matrix_turn(A, rec, sp)) return;

    const s32 m = choose_model(rec, A.at(0x80055120u), A.draw.draw_call + 8);
    if (m >= 0 && !draw_part(A.draw, rec, m, sp)) return;
    u32 requests;
    if (!callback(A, part, requests)) return;
    g::pc(A.at(0x800551D8u));
    if (requests & PARTREQ_SPAWN) {
      if (spawn_piece(A.spawn, rec, requests) == UNWIND) return;
    } else {
      g::charge(3);                                               // the request's test, its branch and the slot's mask
      gx::skips(gx::words(A.spawn.alloc_call, A.spawn.end - 4));  // the piece
    }
  }
  leave(L.frame, fr, L.ret, L.last);
}

}  // namespace

// a0 = part record.
GUEST_ROUTINE(80054140, 80055508) { run(kAimer); }

// a0 = part record; the twin, ramping its weight while its parent holds.
GUEST_ROUTINE(8005550C, 800568D4) { run(kTwin); }
