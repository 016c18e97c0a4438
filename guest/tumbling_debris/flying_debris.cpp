// Flying debris: thrown forward under gravity, it bounces off the sloped floor
// with a sound, random restitution and spin kicks, settles its tilt, may be
// pulled toward a target point and, on reaching a player's zone, reports
// itself over the cabinet link and gives way to a spinning sequence. Every
// frame that keeps it draws its model and a marker on the floor below it.
#include "guest/tumbling_debris/tumbling_debris.h"
#include "guest/pose_maths/pose_maths.h"

using namespace tumbling_debris;

namespace {

constexpr u32 kFrame = 104;
const fs kZero = fs::of_bits(0);

// The common exit: ra, s3-s0 and f20 back from the frame.
void leave(const gx::frame& fr) {
  g::pc(0x800D5854u);
  fr.restore(g::S3, 84);
  fr.restore(g::S2, 80);
  fr.restore(g::S1, 76);
  fr.restore(g::S0, 72);
  g::f(20, g::rdf(fr.sp() + 96));
  g::charge(8);
  fr.pop();
  g::ret();
}

// The sound of this record's identifier at its position; false while an
// unwind passes.
bool sound(u32 rec, u32 code, u32 pick_site) {
  if (!gx::call1(kSoundCodePick, pick_site, code)) return false;  // the code to request
  g::pc(pick_site + 8);
  const u32 chosen = u32(s32(s16(u16(g::r(g::V0)))));
  g::charge(4);
  return gx::call4(kSoundRequest, pick_site + 0x18, chosen, rec + FLIGHT_POS, 0, g::rd32(rec + FLIGHT_OWNER));
}

bool sound_on() { return g::rds16(g::rd32(kSoundSet) + 4) != 0; }

// The model at its drawn orientation and the floor marker below it.
void draw(const gx::frame& fr, u32 rec) {
  const u32 sp = fr.sp();
  const u32 m = sp + 40;
  g::r(g::S1, m);
  g::pc(0x800D5628u);
  g::charge(6);
  if (!gx::call4(kRotXYZ, 0x800D5638u, u32(s32(g::rds16(rec + FLIGHT_ANGLES))),
                 u32(s32(g::rds16(rec + FLIGHT_HEADING))), u32(s32(g::rds16(rec + FLIGHT_SPIN))), m))
    return;  // the orientation of the three angles
  g::pc(0x800D5640u);
  const u32 angle = u32(s32(g::rds16(rec + DEBRIS_DRAW_ANGLE)));
  const u32 c = u32(cosine(angle));
  const u32 s = u32(sine(angle));
  g::charge(10);
  for (u32 row = 0; row < 3; ++row) {
    const u32 e1 = m + 6 * row + 2, e2 = e1 + 2;
    const u32 a = u32(s32(g::rds16(e1)));
    const u32 b = u32(s32(g::rds16(e2)));
    g::wr16(e2, u16(u32(s32(a * s + b * c) >> 14)));
    g::wr16(e1, u16(u32(s32(a * c - b * s) >> 14)));
    gx::host_multiplies(4);
    g::charge(3 * 4);
    g::charge(16);
  }
  g::r(g::S0, rec + FLIGHT_POS);
  if (!gx::call3(kModelPacket, 0x800D5738u, kDebrisModel, rec + FLIGHT_POS, m)) return;  // the debris model
  g::pc(0x800D5744u);
  const s32 z = g::rds32(rec + FLIGHT_POS + 8);
  s32 tilt = kMarkerTilt;
  s32 u;
  g::charge(5);
  if (z <= 0) {
    u = kFloorFlat;
    g::charge(3);
  } else if (kFloorSlopeEnd < z) {
    u = kFloorHigh;
    g::charge(5);
  } else {
    g::pc(0x800D5778u);
    const fs h = fs::cvt(z) * g::rdf(FLY_MARK_SLOPE);
    u = s32(u32(fs::trunc(h)) + u32(kFloorSlopeBase));
    g::charge(9);
  }
  s32 height = s32(u32(u) - u32(kFloorSlopeBase));
  g::charge(3);
  if (height < 0) {
    tilt = 0;
    height = 0;
    g::charge(2);
  }
  g::r(g::S2, u32(height));
  g::r(g::S3, u32(tilt));
  // Heading from the drawn orientation's first row.
  g::pc(0x800D57A8u);
  g::f(12, fs::cvt(s32(0u - u32(s32(g::rds16(m + 4))))));
  g::f(14, fs::cvt(g::rds16(m)));
  g::charge(8);
  if (!g::call(kArctan, 0x800D57C4u)) return;  // angle of (f14, f12)
  g::pc(0x800D57CCu);
  static_assert(FLY_HEAD_DIV == FLY_HEAD_MUL + 4 && FLY_HEAD_WRAP == FLY_HEAD_MUL + 8);
  // 8 more on the threshold's path, 5 on the plain one.
  const u32 heading =
      pose_maths::angle_word(g::f(0), FLY_HEAD_MUL, {.charge = 15, .split_charge = 3, .plain_charge = 0});
  g::r(g::S1, heading);
  if (!gx::call1(kRotationSelect, 0x800D5820u, 3)) return;  // angles to matrix: order 3
  g::pc(0x800D5828u);
  g::wr32(sp + 16, u32(s32(s16(u16(tilt)))));
  g::wr32(sp + 20, u32(s32(s16(u16(heading)))));
  g::wr32(sp + 24, 0);
  g::charge(7);
  if (!gx::call4(kModelDraw, 0x800D5848u, kMarkerModel, g::rd32(rec + FLIGHT_POS), u32(height),
                 g::rd32(rec + FLIGHT_POS + 8)))
    return;  // the floor marker
  leave(fr);
}

// The floor height under the forward coordinate z.
s32 floor_height(s32 z) {
  if (z <= 0) {
    g::charge(3);
    return kFloorFlat;
  }
  if (kFloorSlopeEnd < z) {
    g::charge(5);
    return kFloorHigh;
  }
  g::pc(0x800D5164u);
  const fs h = fs::cvt(z) * g::rdf(FLY_SLOPE);
  g::charge(9);
  return s32(u32(fs::trunc(h)) + u32(kFloorSlopeBase));
}

// A random byte from the shared seed; false while an unwind passes.
bool random_byte(u32 site, u32* r) {
  if (!g::call(kRandomByte, site)) return false;
  g::pc(site + 8);
  *r = g::r(g::V0) & 0xFFu;
  g::charge(1);
  return true;
}

}  // namespace

GUEST_ROUTINE(800D4F80, 800D5874) {
  gx::frame fr(kFrame, 88);
  fr.keep(g::S3, 84);
  fr.keep(g::S2, 80);
  fr.keep(g::S1, 76);
  fr.keep(g::S0, 72);
  g::wrf(fr.sp() + 96, g::f(20));
  const u32 rec = g::r(g::A0);
  g::r(g::S2, rec);
  g::pc(0x800D4FA0u);
  g::charge(11);
  if (g::rds16(prog::kPause) != 0) return draw(fr, rec);

  // Zone reached last frame: a spinning sequence in its place.
  g::charge(3);
  if ((g::rd32(rec + FLIGHT_STATE) & DEBRIS_ZONE_REACHED) != 0) {
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | 0x8000u));
    g::charge(3);
    if (!g::call(kAlloc, 0x800D4FC0u)) return;  // a pool record from the free list
    g::pc(0x800D4FC8u);
    const s32 index = g::rs(g::V0);
    g::charge(2);
    if (!object_pool::in_pool(index)) return leave(fr);  // a full pool (or an answer outside it)
    const u32 n = kPool + kRecordSize * u32(index);
    g::wr16(n + REC_INDEX, u16(index));
    g::wr16(n + REC_FLAGS, 0x4000);
    g::wr16(n + REC_KIND, u16(object_pool::KIND_TYPED));
    for (u32 i = 0; i < 3; ++i) g::wr16(n + 0x0E + 2 * i, 0);
    g::pc(0x800D5010u);
    const fs spin = g::rdf(rec + FLIGHT_RATES) * g::rdf(FLY_SPIN_STEP);
    g::wr16(n + SEQ_SPIN, u16(u32(fs::trunc(spin))));
    g::wr32(n + REC_HANDLER, kSpinningSequence);
    g::wr16(n + SEQ_FRAME, 0);
    g::wr32(n + SEQ_TABLE, g::rd32(kHandOverTable));
    for (u32 i = 0; i < 3; ++i) g::wr32(n + SEQ_POS + 4 * i, g::rd32(rec + FLIGHT_POS + 4 * i));
    g::charge(36);
    if (!gx::call4(kRotXYZ, 0x800D5080u, u32(s32(g::rds16(rec + FLIGHT_ANGLES))),
                   u32(s32(g::rds16(rec + FLIGHT_HEADING))), u32(s32(g::rds16(rec + FLIGHT_SPIN))), n + SEQ_MATRIX))
      return;  // the sequence's orientation from the debris' angles
    g::pc(0x800D5088u);
    g::r(g::S0, g::rd32(rec + FLIGHT_OWNER));
    g::charge(5);
    if (sound_on() && !sound(rec, kLandSound, 0x800D509Cu)) return;
    return leave(fr);
  }

  // Forward motion and the far limit.
  g::pc(0x800D50C0u);
  const fs zf = fs::cvt(g::rds32(rec + FLIGHT_POS + 8)) + g::rdf(rec + DEBRIS_VEL_FWD);
  const s32 z = fs::trunc(zf);
  g::wr32(rec + FLIGHT_POS + 8, u32(z));
  g::charge(9);
  if (z < kFarLimit) {
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | 0x8000u));
    g::charge(4);
    return leave(fr);
  }

  // Vertical motion and the floor.
  g::pc(0x800D5104u);
  g::wrf(rec + DEBRIS_VEL_Y, g::rdf(rec + DEBRIS_VEL_Y) - g::rdf(FLY_GRAVITY));
  const fs yf = fs::cvt(g::rds32(rec + FLIGHT_POS + 4)) + g::rdf(rec + DEBRIS_VEL_Y);
  g::wr32(rec + FLIGHT_POS + 4, u32(fs::trunc(yf)));
  g::charge(14);
  const s32 d = s32(g::rd32(rec + FLIGHT_POS + 4) - u32(floor_height(g::rds32(rec + FLIGHT_POS + 8))));
  g::charge(3);
  if (d <= 0) {
    // Floor contact.
    g::pc(0x800D5188u);
    g::charge(6);
    if (g::lt(g::rdf(rec + DEBRIS_VEL_Y), g::rdf(FLY_LOUD)) && sound_on() && !sound(rec, kContactSound, 0x800D51A8u))
      return;
    g::pc(0x800D51D0u);
    g::wr32(rec + FLIGHT_POS + 4, g::rd32(rec + FLIGHT_POS + 4) - u32(d));
    g::charge(4);
    u32 r;
    if (!random_byte(0x800D51E0u, &r)) return;
    const fs v = g::rdf(rec + DEBRIS_VEL_Y);
    const fs b0 = fs::cvt(s32(r)) * g::rdf(FLY_BOUNCE_MUL);
    const fs b1 = b0 / g::rdf(FLY_BOUNCE_DIV);
    const fs b2 = b1 + g::rdf(FLY_BOUNCE_BASE);
    g::wrf(rec + DEBRIS_VEL_Y, (-v) * b2);
    g::charge(14);
    if (!random_byte(0x800D5220u, &r)) return;
    g::wrf(rec + FLIGHT_RATES, g::rdf(rec + FLIGHT_RATES) + fs::cvt(s32(r) - 128));
    g::charge(7);
    if (g::eq(g::rdf(rec + DEBRIS_TILT_RATE), kZero)) {
      if (!random_byte(0x800D5250u, &r)) return;
      const fs t = fs::cvt((s32(r) - 128) * 2);
      g::wrf(rec + DEBRIS_TILT_RATE, t);
      g::charge(6);
      if (g::lt(kZero, t))
        g::wrf(rec + DEBRIS_TILT_RATE, t + g::rdf(FLY_KICK_UP));
      else
        g::wrf(rec + DEBRIS_TILT_RATE, t - g::rdf(FLY_KICK_DOWN));
      const fs a = fs::cvt(g::rds16(rec + FLIGHT_SPIN)) + g::rdf(rec + DEBRIS_TILT_RATE);
      g::wr16(rec + FLIGHT_SPIN, u16(u32(fs::trunc(a))));
      g::charge(12);
    }
    // Tilt settling.
    g::pc(0x800D52D0u);
    const fs vy = g::rdf(rec + DEBRIS_VEL_Y);
    const fs w = g::rdf(rec + DEBRIS_TILT_RATE);
    const s32 a = g::rds16(rec + FLIGHT_SPIN);
    g::charge(6);
    if (g::lt(g::rdf(FLY_SETTLE), vy)) {
      if (a > 0) {
        const fs p0 = w.abs() * g::rdf(FLY_SETTLE_W_POS);
        const fs p1 = vy * g::rdf(FLY_SETTLE_V_POS);
        const fs sum = p0 + p1;
        g::wr16(rec + FLIGHT_SPIN, u16(u32(fs::trunc(fs::cvt(a) - sum))));
        const fs w2 = g::rdf(rec + DEBRIS_TILT_RATE);
        if (g::lt(kZero, w2))
          g::wrf(rec + DEBRIS_TILT_RATE, -w2.abs());
        else
          g::wrf(rec + DEBRIS_TILT_RATE, w2.abs() * g::rdf(FLY_SETTLE_TILT));
        g::charge(24);
      } else if (a < 0) {
        const fs p0 = w.abs() * g::rdf(FLY_SETTLE_W_NEG);
        const fs p1 = vy * g::rdf(FLY_SETTLE_V_NEG);
        const fs sum = p0 + p1;
        g::wr16(rec + FLIGHT_SPIN, u16(u32(fs::trunc(fs::cvt(a) + sum))));
        const fs w2 = g::rdf(rec + DEBRIS_TILT_RATE);
        if (g::lt(w2, kZero))
          g::wrf(rec + DEBRIS_TILT_RATE, w2.abs());
        else
          g::wrf(rec + DEBRIS_TILT_RATE, w2.abs() + w2.abs());
        g::charge(26);
      } else {
        g::charge(3);
      }
    } else {
      g::wr16(rec + FLIGHT_SPIN, u16(u32((a + (a < 0 ? 1 : 0)) >> 1)));
      g::wr32(rec + FLIGHT_RATES, g::rd32(FLY_SETTLED_SPIN));
      g::charge(7);
    }
  } else {
    g::charge(1);
  }

  // Angles.
  g::pc(0x800D541Cu);
  {
    const fs p = g::rdf(rec + FLIGHT_RATES) * g::rdf(FLY_SPIN_X);
    g::wr16(rec + FLIGHT_ANGLES, u16(u32(fs::trunc(fs::cvt(g::rds16(rec + FLIGHT_ANGLES)) + p))));
    const fs q = g::rdf(rec + FLIGHT_RATES) * g::rdf(FLY_SPIN_DRAW);
    g::wr16(rec + DEBRIS_DRAW_ANGLE, u16(u32(fs::trunc(fs::cvt(g::rds16(rec + DEBRIS_DRAW_ANGLE)) + q))));
    const fs tz = fs::cvt(g::rds16(rec + FLIGHT_SPIN)) + g::rdf(rec + DEBRIS_TILT_RATE);
    g::wr16(rec + FLIGHT_SPIN, u16(u32(fs::trunc(tz))));
    g::charge(33);
  }

  // Approach to the target point.
  g::pc(0x800D54A4u);
  const u32 target = g::rd32(rec + FLIGHT_DRIFT);
  g::charge(3);
  if (target != 0) {
    const u32 dz = g::rd32(target + 8) - (g::rd32(rec + FLIGHT_POS + 8) - u32(kApproachShift));
    const fs f = fs::cvt(s32(dz));
    g::charge(8);
    if (g::lt(f, g::rdf(FLY_NEAR))) {
      const fs k = g::rdf(rec + DEBRIS_VEL_FWD) / f;
      const u32 x = g::rd32(rec + FLIGHT_POS);
      const fs px = fs::cvt(s32(g::rd32(target) - x)) * k;
      g::wr32(rec + FLIGHT_POS, u32(fs::trunc(fs::cvt(s32(x)) + px)));
      g::charge(16);
      if (g::lt(g::rdf(FLY_CLOSE), f)) {
        g::charge(3);
        if (g::rd32(rec + FLIGHT_ARRIVAL) == 0) return draw(fr, rec);
        const u32 pl = player_record::kRecords + player_record::kRecordSize * g::rd32(player_record::kLocalIndex);
        g::charge(10);
        if ((g::rd32(pl + PR_FLAGS) & kZoneMask) == kZoneWant) {
          const u32 y = g::rd32(rec + FLIGHT_POS + 4);
          const fs py = fs::cvt(s32(g::rd32(target + 4) - y)) * k;
          g::wr32(rec + FLIGHT_POS + 4, u32(fs::trunc(fs::cvt(s32(y)) + py)));
          g::wr32(rec + DEBRIS_VEL_Y, 0);
          g::charge(12);
        }
      }
    }
  }

  // Zone test and the link report.
  g::pc(0x800D55B4u);
  const u32 zone = g::rd32(rec + FLIGHT_ARRIVAL);
  g::charge(3);
  if (zone == 0) return draw(fr, rec);
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + FLIGHT_DEST + 4 * i, g::rd32(rec + FLIGHT_POS + 4 * i));
  g::r(g::A0, rec + FLIGHT_DEST);
  g::charge(8);
  g::pc(0x800D55D8u);
  if (!g::call_ptr(zone)) return;  // the zone test the spawner named
  g::pc(0x800D55E0u);
  g::charge(2);
  if (g::r(g::V0) == 0) return draw(fr, rec);
  g::wr32(rec + FLIGHT_STATE, g::rd32(rec + FLIGHT_STATE) | DEBRIS_ZONE_REACHED);
  const u32 ident = g::rd32(rec + FLIGHT_OWNER);
  const u32 sp = fr.sp();
  g::wr16(sp + 32, u16(ident >> 8));
  g::wr8(sp + 34, u8(ident));
  g::charge(10);
  if (!gx::call4(kLinkQueue, 0x800D5614u, kEncodeTargetHit, sp + 32, 0, kLinkFlags)) return;  // report over the link
  g::pc(0x800D561Cu);
  draw(fr, rec);
}
