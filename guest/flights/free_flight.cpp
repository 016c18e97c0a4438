// The free flight handler: each frame a flying record advances by its
// velocity and its drift, spins, slows down by a drag factor while it has no
// arrival routine and is drawn once its draw delay has run out; when its
// flight frames run out it is released or handed to its arrival routine.
#include "guest/flights/flights.h"

using namespace flights;

namespace {

// A float saturated to a word between the limits U (at `lim`) and L: the
// test against U 4 words, against L 3, the conversion 2.
constexpr int kSaturate = 4 + 3 + 2;
s32 saturate(fs x, u32 lim) {
  g::charge(4);
  if (g::lt(g::rdf(lim), x)) {
    gx::skips(3 + 2);  // the test against L, the conversion
    return 0x007FFFFF;
  }
  g::charge(3);
  if (g::lt(x, g::rdf(lim + 4))) {
    gx::skips(2);  // the conversion
    return s32(0xFF800001u);
  }
  g::charge(2);
  return fs::trunc(x);
}

}  // namespace

// a0 = the record.
// The split between the steps is an estimate: the frame 4 words; the pause's
// test 3; the counts 8; the arrival 51 (the mark and the routine's word 6,
// three saturations 9 each, the kind and the argument 6, the routine's call
// 2, its answer's test 2, the keep 8); the flight 90 from 0x8007099C (the
// drift 15, the position 27, three saturations, the spin and the routine's
// test 6, the drag 15); the draw's test 3 from 0x80070B70, its matrix 70
// and call 5; the end 3. The 56 words of the range that no step names lie
// before the draw's test: 29 among the pause's test, the counts and the
// arrival's steps before its call (from 0x80070830 to the call at
// 0x8007096C), 27 among the flight's steps (0x8007099C to 0x80070B70); each
// of those steps holds its share in proportion to its words (the second
// term of each below). So the calls land at the return addresses 0x80070974
// and 0x80070CA8.
GUEST_ROUTINE(80070820, 80070CB8) {
  constexpr int kPause = 3 + 2, kCounts = 8 + 5, kMark = 6 + 4, kArrivalSaturate = kSaturate + 5, kKind = 6 + 3;
  constexpr int kKeep = 8, kArrivalRest = 3 * kArrivalSaturate + kKind + 2 + 2 + kKeep, kArrival = kMark + kArrivalRest;
  constexpr int kDrift = 15 + 4, kPosition = 9 + 3, kFlightSaturate = kSaturate + 3, kSpin = 6 + 2, kDragStep = 5 + 1;
  constexpr int kDrag = 3 * kDragStep, kFlight = kDrift + 3 * kPosition + 3 * kFlightSaturate + kSpin + kDrag;
  constexpr int kDraw = 70 + 5;
  static_assert(4 * (kPause + kCounts + kMark + 3 * kArrivalSaturate + kKind) == 0x8007096C - 0x80070830);
  static_assert(4 * kFlight == 0x80070B70 - 0x8007099C);
  const u32 rec = g::r(g::A0);
  gx::frame fr(88, 84);
  fr.keep(g::S0, 80);
  g::r(g::S0, rec);
  g::charge(4);
  auto leave = [&] {
    g::pc(0x80070CA8u);
    fr.restore(g::S0, 80);
    g::charge(3);
    fr.pop();
    g::ret();
  };

  g::pc(0x80070830u);
  g::charge(kPause);
  if (!paused()) {
    add16(rec + FLIGHT_DRAW_DELAY, 0xFFFFu);
    add16(rec + FLIGHT_FRAMES, 0xFFFFu);
    g::charge(kCounts);
    if (g::rds16(rec + FLIGHT_FRAMES) < 0) {
      // Arrival: released unless the arrival routine keeps the record.
      gx::skips(kFlight + 3 + kDraw);  // the flight, the draw
      set_bits16(rec + REC_FLAGS, kReleaseBit);
      const u32 w = g::rd32(rec + FLIGHT_ARRIVAL);
      g::charge(kMark);
      if (w + 1 < 2) {
        gx::skips(kArrivalRest);  // the arrival routine's steps
        return leave();
      }
      for (u32 k = 0; k < 3; ++k) {
        g::charge(kArrivalSaturate - kSaturate);  // the saturation's share
        g::wr32(rec + FLIGHT_ARRIVAL_VEL + 4 * k, u32(saturate(g::rdf(rec + FLIGHT_VEL + 4 * k), kFreeLimits + 8 * k)));
      }
      g::wr32(rec + FLIGHT_ARRIVAL_KIND, u32(s32(g::rds16(rec + REC_KIND))));
      g::r(g::A0, rec + FLIGHT_DEST);
      g::charge(kKind);
      g::pc(0x8007096Cu);
      if (!g::call_ptr(w)) return;  // the arrival routine: 0 keeps the record
      g::pc(0x80070974u);
      g::charge(2);
      if (g::r(g::V0) == 0) {
        g::wr16(rec + REC_FLAGS, u16(g::rd16(rec + REC_FLAGS) & 0x7FFF));
        g::wr16(rec + FLIGHT_FRAMES, 240);
        g::wr32(rec + FLIGHT_ARRIVAL, 0);
        g::charge(kKeep);
      } else {
        gx::skips(kKeep);  // the keep
      }
      return leave();
    }
    // Flight.
    gx::skips(kArrival);  // the arrival
    g::pc(0x8007099Cu);
    g::charge(kDrift - 15);  // the drift's share
    drift_destination(rec);
    for (u32 k = 0; k < 3; ++k) {
      const u32 p = g::rd32(rec + FLIGHT_DRIFT);
      const fs e = cvt(g::rds32(p + 4 * k));
      const fs s = g::rdf(rec + FLIGHT_VEL + 4 * k) + e;
      const u32 f = rec + FLIGHT_FPOS + 4 * k;
      g::wrf(f, g::rdf(f) + s);
      g::charge(kPosition);
    }
    for (u32 k = 0; k < 3; ++k) {
      g::charge(kFlightSaturate - kSaturate);  // the saturation's share
      g::wr32(rec + FLIGHT_POS + 4 * k, u32(saturate(g::rdf(rec + FLIGHT_FPOS + 4 * k), kFreeLimits + 24 + 8 * k)));
    }
    add16(rec + FLIGHT_SPIN, 0x800);
    g::charge(kSpin);
    if (g::rd32(rec + FLIGHT_ARRIVAL) == 0) {
      for (u32 k = 0; k < 3; ++k) {
        const u32 v = rec + FLIGHT_VEL + 4 * k;
        g::wrf(v, g::rdf(v) * g::rdf(kFreeDrag));
        g::charge(kDragStep);
      }
    } else {
      gx::skips(kDrag);  // the drag
    }
  } else {
    gx::skips(kCounts + kArrival + kFlight);  // the counts, the arrival, the flight
  }
  // Draw once the draw delay has run out.
  g::pc(0x80070B70u);
  g::charge(3);
  if (g::rds16(rec + FLIGHT_DRAW_DELAY) > 0) {
    gx::skips(kDraw);  // the draw
    return leave();
  }
  g::wr16(rec + FLIGHT_DRAW_DELAY, 0);
  const u32 m = fr.sp() + 16;
  draw_matrix(rec, m);
  if (!draw_model(rec, m, 0x80070CA0u)) return;
  leave();
}
