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

// The words by stretch: the entry 10 (0x800D4F80-0x800D4FA4), the
// replacement 70, the forward motion 17, the vertical motion and floor test
// 33, the floor contact 82, the tilt settling 83, the angles 34, the
// approach 68, the zone test 28, the model's draw 72, the marker's placement
// 25, the heading 30, the marker's draw 13 and the exit 9. Inside a stretch
// the split of its words between its steps is an estimate.
constexpr int kEntry = 10, kReplace = 70, kForward = 17, kVertical = 33, kContact = 82, kSettle = 83, kAngles = 34,
              kApproach = 68, kZone = 28, kModel = 72, kPlace = 25, kHeading = 30, kMarker = 13, kExit = 9;
constexpr int kDrawing = kModel + kPlace + kHeading + kMarker;
constexpr int kUpdates = kReplace + kForward + kVertical + kContact + kSettle + kAngles + kApproach + kZone;
static_assert(kEntry + kUpdates + kDrawing + kExit == 574);
// The zone test and the link report (0x800D55B4-0x800D5620): the zone's
// test 3, the point and the argument 6, the zone call's pair, its answer's
// test 2, the flag and the payload 9, the report's four moves and its pair,
// which ends the stretch before the drawing; the words are an estimate.
constexpr gx::step kZoneReportSteps[] = {
    {.name = "zone_test", .words = 3},   {.name = "point", .words = 6},   {.name = "zone_call", .fixed = 2},
    {.name = "answer_test", .words = 2}, {.name = "payload", .words = 9}, {.name = "report_moves", .fixed = 4},
    {.name = "report_call", .fixed = 2},
};
constexpr gx::layout kZoneReport = gx::lay_out({.first = 0x800D55B4u, .last = 0x800D5620u}, kZoneReportSteps);
static_assert(gx::words(0x800D55B4u, 0x800D5620u) == kZone);
// The floor height: its two tests, the two fixed heights and the slope's.
constexpr int kFloorTest = 2, kFlat = 2, kSlopeTest = 3, kHigh = 2;

// The common exit: ra, s3-s0 and f20 back from the frame.
void leave(const gx::frame& fr) {
  g::pc(0x800D5854u);
  fr.restore(g::S3, 84);
  fr.restore(g::S2, 80);
  fr.restore(g::S1, 76);
  fr.restore(g::S0, 72);
  g::f(20, g::rdf(fr.sp() + 96));
  g::charge(kExit - 2);
  fr.pop();
  g::ret();
}

// The sound of this record's identifier at its position (13 words: the
// pick's move and pair 3, the chosen code's 4, the request's moves and pair
// 6, so that the request's call stands 10 words after the pick's); false
// while an unwind passes.
constexpr int kSound = 3 + 4 + 6;
bool sound(u32 rec, u32 code, u32 pick_site) {
  if (!gx::call1(kSoundCodePick, pick_site, code)) return false;  // the code to request
  g::pc(pick_site + 8);
  const u32 chosen = u32(s32(s16(u16(g::r(g::V0)))));
  g::charge(4);
  return gx::call4(kSoundRequest, pick_site + 0x28, chosen, rec + FLIGHT_POS, 0, g::rd32(rec + FLIGHT_OWNER));
}

bool sound_on() { return g::rds16(g::rd32(kSoundSet) + 4) != 0; }

// The floor (or the marker's) height under the forward coordinate z: the
// sides the path does not take declared; `slope` words on the slope.
s32 floor_rule(s32 z, u32 slope_at, u32 k, int slope) {
  g::charge(kFloorTest);
  if (z <= 0) {
    g::charge(kFlat);
    gx::skips(kSlopeTest + kHigh + slope);  // the slope's test and both other heights
    return kFloorFlat;
  }
  gx::skips(kFlat);  // the flat floor's height
  g::charge(kSlopeTest);
  if (kFloorSlopeEnd < z) {
    g::charge(kHigh);
    gx::skips(slope);  // the slope
    return kFloorHigh;
  }
  gx::skips(kHigh);  // the high floor's height
  g::pc(slope_at);
  const fs h = fs::cvt(z) * g::rdf(k);
  g::charge(slope);
  return s32(u32(fs::trunc(h)) + u32(kFloorSlopeBase));
}

// The model at its drawn orientation and the floor marker below it. An
// entry after the drawing's first word (the branches that set s1 in their
// delay slots) leaves that word out. The model draw's 72 words in their
// order: s1's set-up and 2 more, the orientation's moves and call 6, the
// drawing angle's 10, the three rows' 48, the model's moves and call 5.
void draw(const gx::frame& fr, u32 rec, bool first_word) {
  const u32 sp = fr.sp();
  const u32 m = sp + 40;
  g::r(g::S1, m);
  if (first_word) {
    g::pc(0x800D5624u);
    g::charge(3);
  } else {
    g::pc(0x800D5628u);
    g::charge(2);
    gx::skips(1);  // s1's set-up, done in the branch's delay slot
  }
  if (!gx::call4(kRotXYZ, 0x800D5640u, u32(s32(g::rds16(rec + FLIGHT_ANGLES))),
                 u32(s32(g::rds16(rec + FLIGHT_HEADING))), u32(s32(g::rds16(rec + FLIGHT_SPIN))), m))
    return;  // the orientation of the three angles
  g::pc(0x800D5648u);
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
  if (!gx::call3(kModelPacket, 0x800D573Cu, kDebrisModel, rec + FLIGHT_POS, m)) return;  // the debris model
  // The marker's place: 4 words of set-up, the floor rule (9 on the slope),
  // the height's test 3 and its clamp 2.
  g::pc(0x800D5744u);
  const s32 z = g::rds32(rec + FLIGHT_POS + 8);
  s32 tilt = kMarkerTilt;
  g::charge(4 - kFloorTest);
  const s32 u = floor_rule(z, 0x800D5770u, FLY_MARK_SLOPE, 9);
  s32 height = s32(u32(u) - u32(kFloorSlopeBase));
  g::charge(3);
  if (height < 0) {
    tilt = 0;
    height = 0;
    g::charge(2);
  } else {
    gx::skips(2);  // the clamp
  }
  g::r(g::S2, u32(height));
  g::r(g::S3, u32(tilt));
  // Heading from the drawn orientation's first row.
  g::pc(0x800D57A8u);
  g::f(12, fs::cvt(s32(0u - u32(s32(g::rds16(m + 4))))));
  g::f(14, fs::cvt(g::rds16(m)));
  g::charge(8);
  if (!g::call(kArctan, 0x800D57C8u)) return;  // angle of (f14, f12)
  g::pc(0x800D57D0u);
  static_assert(FLY_HEAD_DIV == FLY_HEAD_MUL + 4 && FLY_HEAD_WRAP == FLY_HEAD_MUL + 8);
  // 8 more on the threshold's path, 5 on the plain one.
  const u32 heading =
      pose_maths::angle_word(g::f(0), FLY_HEAD_MUL, {.charge = 7, .split_charge = 8, .plain_charge = 5});
  g::r(g::S1, heading);
  // The marker: the select's move in its delay slot, the three angle words
  // (5 words with the extensions), the draw.
  g::r(g::A0, 3);
  if (!g::call(kRotationSelect, 0x800D5820u)) return;  // angles to matrix: order 3
  g::pc(0x800D5828u);
  g::wr32(sp + 16, u32(s32(s16(u16(tilt)))));
  g::wr32(sp + 20, u32(s32(s16(u16(heading)))));
  g::wr32(sp + 24, 0);
  g::charge(5);
  if (!gx::call4(kModelDraw, 0x800D584Cu, kMarkerModel, g::rd32(rec + FLIGHT_POS), u32(height),
                 g::rd32(rec + FLIGHT_POS + 8)))
    return;  // the floor marker
  leave(fr);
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
  g::charge(kEntry);
  if (g::rds16(prog::kPause) != 0) {
    gx::skips(kUpdates);  // every update
    return draw(fr, rec, true);
  }

  // Zone reached last frame: a spinning sequence in its place. The zone's
  // test 3, the release mark 3, the allocation's test 2, the new record's
  // fields 36, its orientation 6, the sound's test 5 and the sound 13, in
  // this order (the calls where these words put them).
  g::charge(3);
  if ((g::rd32(rec + FLIGHT_STATE) & DEBRIS_ZONE_REACHED) != 0) {
    gx::skips(kUpdates - kReplace + kDrawing);  // the updates after it, the drawing
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | 0x8000u));
    g::charge(3);
    if (!g::call(kAlloc, 0x800D4FC0u)) return;  // a pool record from the free list
    g::pc(0x800D4FC8u);
    const s32 index = g::rs(g::V0);
    g::charge(2);
    if (!object_pool::in_pool(index)) {  // a full pool (or an answer outside it)
      gx::skips(kReplace - 10);          // the new record
      return leave(fr);
    }
    const u32 n = kPool + kRecordSize * u32(index);
    g::wr16(n + REC_INDEX, u16(index));
    g::wr16(n + REC_FLAGS, 0x4000);
    g::wr16(n + REC_KIND, u16(object_pool::KIND_TYPED));
    for (u32 i = 0; i < 3; ++i) g::wr16(n + 0x0E + 2 * i, 0);
    const fs spin = g::rdf(rec + FLIGHT_RATES) * g::rdf(FLY_SPIN_STEP);
    g::wr16(n + SEQ_SPIN, u16(u32(fs::trunc(spin))));
    g::wr32(n + REC_HANDLER, kSpinningSequence);
    g::wr16(n + SEQ_FRAME, 0);
    g::wr32(n + SEQ_TABLE, g::rd32(kHandOverTable));
    for (u32 i = 0; i < 3; ++i) g::wr32(n + SEQ_POS + 4 * i, g::rd32(rec + FLIGHT_POS + 4 * i));
    g::charge(36);
    if (!gx::call4(kRotXYZ, 0x800D5070u, u32(s32(g::rds16(rec + FLIGHT_ANGLES))),
                   u32(s32(g::rds16(rec + FLIGHT_HEADING))), u32(s32(g::rds16(rec + FLIGHT_SPIN))), n + SEQ_MATRIX))
      return;  // the sequence's orientation from the debris' angles
    g::pc(0x800D5078u);
    g::r(g::S0, g::rd32(rec + FLIGHT_OWNER));
    g::charge(5);
    if (sound_on()) {
      if (!sound(rec, kLandSound, 0x800D5090u)) return;
    } else {
      gx::skips(kSound);  // the sound
    }
    return leave(fr);
  }
  gx::skips(kReplace - 3);  // the replacement

  // Forward motion and the far limit: the step and its test 13, the release 4.
  g::pc(0x800D50C0u);
  const fs zf = fs::cvt(g::rds32(rec + FLIGHT_POS + 8)) + g::rdf(rec + DEBRIS_VEL_FWD);
  const s32 z = fs::trunc(zf);
  g::wr32(rec + FLIGHT_POS + 8, u32(z));
  g::charge(13);
  if (z < kFarLimit) {
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) | 0x8000u));
    g::charge(4);
    gx::skips(kUpdates - kReplace - kForward + kDrawing);  // the updates after it, the drawing
    return leave(fr);
  }
  gx::skips(4);  // the release

  // Vertical motion and the floor: the step 14, the floor rule (7 on the
  // slope), the test 3.
  g::pc(0x800D5104u);
  g::wrf(rec + DEBRIS_VEL_Y, g::rdf(rec + DEBRIS_VEL_Y) - g::rdf(FLY_GRAVITY));
  const fs yf = fs::cvt(g::rds32(rec + FLIGHT_POS + 4)) + g::rdf(rec + DEBRIS_VEL_Y);
  g::wr32(rec + FLIGHT_POS + 4, u32(fs::trunc(yf)));
  g::charge(14);
  const s32 d =
      s32(g::rd32(rec + FLIGHT_POS + 4) - u32(floor_rule(g::rds32(rec + FLIGHT_POS + 8), 0x800D5160u, FLY_SLOPE, 7)));
  g::charge(3);
  if (d <= 0) {
    // Floor contact: the loudness test 4, the sound's test 3 and the sound,
    // the position 4, the bounce 3 + 16, the spin kick 3 + 5, the tilt's
    // test 3 and its kick 3 + 6, up 4 or down 3, with the tilt's step 12, in
    // this order (the calls where these words put them).
    g::pc(0x800D5188u);
    g::charge(4);
    if (g::lt(g::rdf(rec + DEBRIS_VEL_Y), g::rdf(FLY_LOUD))) {
      g::charge(3);
      if (sound_on()) {
        if (!sound(rec, kContactSound, 0x800D51A8u)) return;
      } else {
        gx::skips(kSound);  // the sound
      }
    } else {
      gx::skips(3 + kSound);  // the sound's test and the sound
    }
    g::wr32(rec + FLIGHT_POS + 4, g::rd32(rec + FLIGHT_POS + 4) - u32(d));
    g::charge(4);
    u32 r;
    if (!random_byte(0x800D51E8u, &r)) return;
    const fs v = g::rdf(rec + DEBRIS_VEL_Y);
    const fs b0 = fs::cvt(s32(r)) * g::rdf(FLY_BOUNCE_MUL);
    const fs b1 = b0 / g::rdf(FLY_BOUNCE_DIV);
    const fs b2 = b1 + g::rdf(FLY_BOUNCE_BASE);
    g::wrf(rec + DEBRIS_VEL_Y, (-v) * b2);
    g::charge(16);
    if (!random_byte(0x800D5234u, &r)) return;
    g::wrf(rec + FLIGHT_RATES, g::rdf(rec + FLIGHT_RATES) + fs::cvt(s32(r) - 128));
    g::charge(5 + 3);
    if (g::eq(g::rdf(rec + DEBRIS_TILT_RATE), kZero)) {
      if (!random_byte(0x800D5260u, &r)) return;
      const fs t = fs::cvt((s32(r) - 128) * 2);
      g::wrf(rec + DEBRIS_TILT_RATE, t);
      g::charge(6);
      if (g::lt(kZero, t)) {
        g::wrf(rec + DEBRIS_TILT_RATE, t + g::rdf(FLY_KICK_UP));
        g::charge(4);
        gx::skips(3);  // the kick down
      } else {
        g::wrf(rec + DEBRIS_TILT_RATE, t - g::rdf(FLY_KICK_DOWN));
        g::charge(3);
        gx::skips(4);  // the kick up
      }
      const fs a = fs::cvt(g::rds16(rec + FLIGHT_SPIN)) + g::rdf(rec + DEBRIS_TILT_RATE);
      g::wr16(rec + FLIGHT_SPIN, u16(u32(fs::trunc(a))));
      g::charge(12);
    } else {
      gx::skips(3 + 6 + 4 + 3 + 12);  // the tilt's kick
    }
    // Tilt settling: the test 6, the half 7; the sign tests 3 each, each
    // side's step 21 with its rate's test 3, its two ways (2 and 3) and its
    // jump 2; the zero's jump 2.
    constexpr int kSide = 21 + 3 + 2 + 3 + 2;
    g::pc(0x800D52D0u);
    const fs vy = g::rdf(rec + DEBRIS_VEL_Y);
    const fs w = g::rdf(rec + DEBRIS_TILT_RATE);
    const s32 a = g::rds16(rec + FLIGHT_SPIN);
    g::charge(6);
    if (g::lt(g::rdf(FLY_SETTLE), vy)) {
      gx::skips(7);  // the half
      g::charge(3);
      if (a > 0) {
        gx::skips(3 + kSide + 2);  // the other sign's test and side, the zero's jump
        const fs p0 = w.abs() * g::rdf(FLY_SETTLE_W_POS);
        const fs p1 = vy * g::rdf(FLY_SETTLE_V_POS);
        const fs sum = p0 + p1;
        g::wr16(rec + FLIGHT_SPIN, u16(u32(fs::trunc(fs::cvt(a) - sum))));
        const fs w2 = g::rdf(rec + DEBRIS_TILT_RATE);
        g::charge(21 + 3);
        if (g::lt(kZero, w2)) {
          g::wrf(rec + DEBRIS_TILT_RATE, -w2.abs());
          g::charge(2);
          gx::skips(3);  // the scaled rate
        } else {
          g::wrf(rec + DEBRIS_TILT_RATE, w2.abs() * g::rdf(FLY_SETTLE_TILT));
          g::charge(3);
          gx::skips(2);  // the turned rate
        }
        g::charge(2);
      } else {
        gx::skips(kSide);  // the positive side
        g::charge(3);
        if (a < 0) {
          gx::skips(2);  // the zero's jump
          const fs p0 = w.abs() * g::rdf(FLY_SETTLE_W_NEG);
          const fs p1 = vy * g::rdf(FLY_SETTLE_V_NEG);
          const fs sum = p0 + p1;
          g::wr16(rec + FLIGHT_SPIN, u16(u32(fs::trunc(fs::cvt(a) + sum))));
          const fs w2 = g::rdf(rec + DEBRIS_TILT_RATE);
          g::charge(21 + 3);
          if (g::lt(w2, kZero)) {
            g::wrf(rec + DEBRIS_TILT_RATE, w2.abs());
            g::charge(2);
            gx::skips(3);  // the doubled rate
          } else {
            g::wrf(rec + DEBRIS_TILT_RATE, w2.abs() + w2.abs());
            g::charge(3);
            gx::skips(2);  // the positive rate
          }
          g::charge(2);
        } else {
          gx::skips(kSide);  // the negative side
          g::charge(2);
        }
      }
    } else {
      gx::skips(3 + kSide + 3 + kSide + 2);  // the settling's sides
      g::wr16(rec + FLIGHT_SPIN, u16(u32((a + (a < 0 ? 1 : 0)) >> 1)));
      g::wr32(rec + FLIGHT_RATES, g::rd32(FLY_SETTLED_SPIN));
      g::charge(7);
    }
    static_assert(6 + 7 + 3 + kSide + 3 + kSide + 2 == kSettle);
  } else {
    gx::skips(kContact + kSettle);  // the floor contact and the settling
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
    g::charge(kAngles);
  }

  // Approach to the target point: its test 3, the distance and its test 8,
  // the pull in x 29, the closeness test 3, the zone's test 3, the player's
  // test 10 and the pull in y 12.
  constexpr int kPullX = 29, kClose = 3, kArrival = 3, kPlayer = 10, kPullY = 12;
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
      g::charge(kPullX + kClose);
      if (g::lt(g::rdf(FLY_CLOSE), f)) {
        g::charge(kArrival);
        if (g::rd32(rec + FLIGHT_ARRIVAL) == 0) {
          gx::skips(kPlayer + kPullY + kZone);  // the pull in y, the zone test
          return draw(fr, rec, false);
        }
        const u32 pl = player_record::kRecords + player_record::kRecordSize * g::rd32(player_record::kLocalIndex);
        g::charge(kPlayer);
        if ((g::rd32(pl + PR_FLAGS) & kZoneMask) == kZoneWant) {
          const u32 y = g::rd32(rec + FLIGHT_POS + 4);
          const fs py = fs::cvt(s32(g::rd32(target + 4) - y)) * k;
          g::wr32(rec + FLIGHT_POS + 4, u32(fs::trunc(fs::cvt(s32(y)) + py)));
          g::wr32(rec + DEBRIS_VEL_Y, 0);
          g::charge(kPullY);
        } else {
          gx::skips(kPullY);  // the pull in y
        }
      } else {
        gx::skips(kArrival + kPlayer + kPullY);  // the zone's part of the approach
      }
    } else {
      gx::skips(kPullX + kClose + kArrival + kPlayer + kPullY);  // the pull
    }
  } else {
    gx::skips(kApproach - 3);  // the approach
  }
  static_assert(3 + 8 + kPullX + kClose + kArrival + kPlayer + kPullY == kApproach);

  // Zone test and the link report.
  constexpr gx::laid<kZoneReport> zone_report;
  g::pc(zone_report.at("zone_test"));
  const u32 zone = g::rd32(rec + FLIGHT_ARRIVAL);
  zone_report.run("zone_test");
  if (zone == 0) {
    zone_report.skip("point", "report_call");  // the zone test
    return draw(fr, rec, false);
  }
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + FLIGHT_DEST + 4 * i, g::rd32(rec + FLIGHT_POS + 4 * i));
  g::r(g::A0, rec + FLIGHT_DEST);
  zone_report.run("point");
  g::pc(zone_report.at("zone_call"));
  if (!g::call_ptr(zone)) return;  // the zone test the spawner named
  g::pc(zone_report.at("answer_test"));
  zone_report.run("answer_test");
  if (g::r(g::V0) == 0) {
    zone_report.skip("payload", "report_call");  // the flag and the report
    return draw(fr, rec, true);
  }
  g::wr32(rec + FLIGHT_STATE, g::rd32(rec + FLIGHT_STATE) | DEBRIS_ZONE_REACHED);
  const u32 ident = g::rd32(rec + FLIGHT_OWNER);
  const u32 sp = fr.sp();
  g::wr16(sp + 32, u16(ident >> 8));
  g::wr8(sp + 34, u8(ident));
  zone_report.run("payload");
  if (!gx::call4(kLinkQueue, zone_report.at("report_call"), kEncodeTargetHit, sp + 32, 0, kLinkFlags))
    return;  // report over the link
  draw(fr, rec, true);
}
