// The timed flight handler: a flying record that follows the line from its
// launcher record's launch point to its destination point, arriving after
// its flight frames, its elevation and heading taken from that line; without
// a launcher it flies free, slowed by a drag factor while it has no arrival
// routine. It spins and is drawn like every flying record.
#include "guest/flights/flights.h"

using namespace flights;

namespace {
// The split of the handler's words between its steps is an estimate held to
// the calls' sites, which the description gives: the steps' own words
// between them, each named with its step, and 22 words the steps' own
// operations leave over, charged on the line's way where each share stands
// (with the line's length and its square roots, between the two
// arctangents, after the second).

// The counts: the draw delay's and the frames' decrements and the arrival's
// test, eight words. Whether the flight has arrived.
constexpr int kWordsCounts = 8;
bool count_down(u32 rec) {
  add16(rec + FLIGHT_DRAW_DELAY, 0xFFFFu);
  add16(rec + FLIGHT_FRAMES, 0xFFFFu);
  g::charge(kWordsCounts);
  return (g::rd16(rec + FLIGHT_FRAMES) & 0x8000) != 0;
}

// The arrival: the release bit and the arrival word's test six; the arrival
// routine's word.
constexpr int kWordsArrivalTest = 6;
u32 arrival_word(u32 rec) {
  set_bits16(rec + REC_FLAGS, kReleaseBit);
  const u32 w = g::rd32(rec + FLIGHT_ARRIVAL);
  g::charge(kWordsArrivalTest);
  return w;
}

// The arrival routine's call: the stored velocity and kind 14, the call's
// pair, the result's test two and the kept record's fields ten. False while
// an unwind passes.
constexpr int kWordsArrivalStores = 14, kWordsResultTest = 2, kWordsKeep = 10;
constexpr int kWordsArrivalCall = kWordsArrivalStores + 2 + kWordsResultTest + kWordsKeep;
bool arrival_call(u32 rec, u32 w) {
  for (u32 k = 0; k < 3; ++k)
    g::wr32(rec + FLIGHT_ARRIVAL_VEL + 4 * k, u32(fs::trunc(g::rdf(rec + FLIGHT_VEL + 4 * k))));
  g::wr32(rec + FLIGHT_ARRIVAL_KIND, u32(s32(g::rds16(rec + REC_KIND))));
  g::r(g::A0, rec + FLIGHT_DEST);
  g::charge(kWordsArrivalStores);
  g::pc(0x80070D48u);
  if (!g::call_ptr(w)) return false;  // the arrival routine: 0 keeps the record
  g::pc(0x80070D50u);
  g::charge(kWordsResultTest);
  if (g::r(g::V0) != 0) gx::skips(kWordsKeep);  // the kept record's fields
  if (g::r(g::V0) == 0) {
    g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) & 0x7FFF));
    g::wr16(rec + FLIGHT_LAUNCHER, 0xFFFF);
    g::wr16(rec + FLIGHT_FRAMES, 240);
    g::wr32(rec + FLIGHT_ARRIVAL, 0);
    g::charge(kWordsKeep);
  }
  return true;
}

// The stepped movement: the drift 15, the launcher's test two, the free
// flight (the float position's steps eight and the integer position's four
// for each component), the spin and the drag's test four, the drag five for
// each velocity component.
constexpr int kWordsDrift = 15, kWordsLauncherTest = 2;
constexpr int kWordsFreeFlightStep = 8, kWordsPositionStep = 4, kWordsSpin = 4, kWordsDragStep = 5;
constexpr int kWordsFreeFlight = 3 * (kWordsFreeFlightStep + kWordsPositionStep);
constexpr int kWordsDrag = 3 * kWordsDragStep;
constexpr int kWordsMovement = kWordsDrift + kWordsLauncherTest + kWordsFreeFlight + kWordsSpin + kWordsDrag;
void movement(u32 rec) {
  g::pc(0x80070D80u);
  drift_destination(rec);
  g::charge(kWordsLauncherTest);
  if (object_pool::in_pool(g::rds16(rec + FLIGHT_LAUNCHER))) gx::skips(kWordsFreeFlight);  // the free flight
  if (!object_pool::in_pool(g::rds16(rec + FLIGHT_LAUNCHER))) {  // no launcher: an index outside the pool names none
    for (u32 k = 0; k < 3; ++k) {
      const u32 p = g::rd32(rec + FLIGHT_DRIFT);
      const fs s = g::rdf(rec + FLIGHT_VEL + 4 * k) + cvt(g::rds32(p + 4 * k));
      const u32 f = rec + FLIGHT_FPOS + 4 * k;
      g::wrf(f, g::rdf(f) + s);
      g::charge(kWordsFreeFlightStep);
    }
    for (u32 k = 0; k < 3; ++k) {
      g::wr32(rec + FLIGHT_POS + 4 * k, u32(fs::trunc(g::rdf(rec + FLIGHT_FPOS + 4 * k))));
      g::charge(kWordsPositionStep);
    }
  }
  add16(rec + FLIGHT_SPIN, 0x800);
  g::charge(kWordsSpin);
  if (g::rd32(rec + FLIGHT_ARRIVAL) != 0) gx::skips(kWordsDrag);  // the drag
  if (g::rd32(rec + FLIGHT_ARRIVAL) == 0) {
    for (u32 k = 0; k < 3; ++k) {
      const u32 v = rec + FLIGHT_VEL + 4 * k;
      g::wrf(v, g::rdf(v) * g::rdf(kTimedDrag));
      g::charge(kWordsDragStep);
    }
  }
}

// The link check: a live launcher record places the record on its line.
// The link's index and the frames' sign three, the launcher record and its
// release bit eight, the dropped link three, the launch point, the line and
// the two angles 157. False while an unwind passes.
constexpr int kWordsLinkTests = 3, kWordsLinkLookup = 8, kWordsDrop = 3, kWordsFollow = 157;
constexpr int kWordsLink = kWordsLinkTests + kWordsLinkLookup + kWordsDrop + kWordsFollow;
bool follow_launcher(u32 rec, u32 sp) {
  g::pc(0x80070EA0u);
  const s16 li = g::rds16(rec + FLIGHT_LAUNCHER);
  g::charge(kWordsLinkTests);
  if (!object_pool::in_pool(li) || g::rds16(rec + FLIGHT_FRAMES) < 0) {
    gx::skips(kWordsLinkLookup + kWordsDrop + kWordsFollow);  // the launcher record, the drop, the line
    return true;
  }
  const u32 l = object_pool::record(li);
  g::charge(kWordsLinkLookup);
  if (g::rd16(l + REC_FLAGS) & kReleaseBit) {
    g::wr16(rec + FLIGHT_LAUNCHER, 0xFFFF);
    g::charge(kWordsDrop);
    gx::skips(kWordsFollow);  // the line to the launch point
    return true;
  }
  gx::skips(kWordsDrop);  // the dropped link
  if (!gx::call4(kPointTransform, 0x80070EE8u, l + PART_MATRIX, rec + FLIGHT_LAUNCH_POINT, l + PART_POS, sp + 16))
    return false;  // the launch point into the world
  g::pc(0x80070EF0u);
  for (u32 k = 0; k < 3; ++k) {
    const u32 d = g::rd32(sp + 16 + 4 * k) - g::rd32(rec + FLIGHT_DEST + 4 * k);
    g::wrf(sp + 32 + 4 * k, cvt(low24(d)));
    g::charge(7);
  }
  const fs dx = g::rdf(sp + 32), dy = g::rdf(sp + 36), dz = g::rdf(sp + 40);
  fs s = dx * dx;
  s = s + dy * dy;
  s = s + dz * dz;
  const fs dist = sqrt0(s);
  const fs k = (g::rdf(rec + FLIGHT_SPEED) * cvt(g::rds16(rec + FLIGHT_FRAMES))) / dist;
  g::charge(20 + 3);  // with 3 of the estimate's 22 words
  for (u32 j = 0; j < 3; ++j) {
    const fs p = g::rdf(sp + 32 + 4 * j) * k;
    g::wrf(rec + FLIGHT_FPOS + 4 * j, p + cvt(g::rds32(rec + FLIGHT_DEST + 4 * j)));
    g::charge(6);
  }
  for (u32 j = 0; j < 3; ++j) {
    g::wr32(rec + FLIGHT_POS + 4 * j, u32(fs::trunc(g::rdf(rec + FLIGHT_FPOS + 4 * j))));
    g::charge(4);
  }
  const fs m = (-g::rdf(rec + FLIGHT_SPEED)) / dist;
  for (u32 j = 0; j < 3; ++j) {
    g::wrf(rec + FLIGHT_VEL + 4 * j, g::rdf(sp + 32 + 4 * j) * m);
    g::charge(4);
  }
  fs h2 = dx * dx;
  h2 = h2 + dz * dz;
  const fs h = sqrt0(h2);
  g::charge(10);
  u16 a;
  if (!arctan_angle(g::rdf(sp + 36), h, kTimedElevation, 0x80071078u, &a)) return false;
  g::wr16(rec + FLIGHT_ANGLES, a);
  g::charge(7);  // of the estimate's 22 words
  if (!arctan_angle(-g::rdf(sp + 32), -g::rdf(sp + 40), kTimedHeading, 0x800710DCu, &a)) return false;
  g::wr16(rec + FLIGHT_HEADING, a);
  g::charge(12);  // the rest of the estimate's 22 words
  return true;
}

// The draw gate three; the draw matrix and the model's call 75.
constexpr int kWordsGate = 3, kWordsDraw = 75;

// What the early ways leave: the pause the counts, the arrival and the
// movement; the arrival every step after it.
constexpr int kWordsArrival = kWordsArrivalTest + kWordsArrivalCall;
constexpr int kWordsAfterArrival = kWordsMovement + kWordsLink + kWordsGate + kWordsDraw;

}  // namespace

// a0 = the record.
GUEST_ROUTINE(80070CBC, 80071294) {
  const u32 rec = g::r(g::A0);
  gx::frame fr(96, 92);
  fr.keep(g::S0, 88);
  g::r(g::S0, rec);
  g::charge(4);
  const u32 sp = fr.sp();
  auto leave = [&] {
    g::pc(0x80071284u);
    fr.restore(g::S0, 88);
    g::charge(3);
    fr.pop();
    g::ret();
  };

  g::pc(0x80070CCCu);
  g::charge(3);
  if (paused()) gx::skips(kWordsCounts + kWordsArrival + kWordsMovement);  // the counts, arrival, movement
  if (!paused()) {
    if (count_down(rec)) {
      // Arrival: released unless the arrival routine keeps the record.
      const u32 w = arrival_word(rec);
      gx::skips(kWordsAfterArrival);  // every step after the arrival
      if (w + 1 < 2) {
        gx::skips(kWordsArrivalCall);  // the call and what follows it
        return leave();
      }
      if (!arrival_call(rec, w)) return;
      return leave();
    }
    gx::skips(kWordsArrival);  // the arrival
    movement(rec);
  }

  if (!follow_launcher(rec, sp)) return;

  // Draw gate and draw.
  g::pc(0x8007114Cu);
  g::charge(kWordsGate);
  if (g::rds16(rec + FLIGHT_DRAW_DELAY) > 0) {
    gx::skips(kWordsDraw);  // the draw
    return leave();
  }
  g::wr16(rec + FLIGHT_DRAW_DELAY, 0);
  draw_matrix(rec, sp + 16);
  if (!draw_model(rec, sp + 16, 0x8007127Cu)) return;
  leave();
}
