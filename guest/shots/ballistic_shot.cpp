// The per-frame handler of thrown projectiles: counts the frames against the
// record's two frame limits and hits its target player inside their windows,
// flies under gravity with the drift, bounces with damping at its landing
// height, spins, sounds and is drawn; a finished projectile is released the
// next frame and leaves the impact effect.
#include "guest/shots/shots.h"

using namespace shots;

namespace {

constexpr u32 kGravity = 0x802C0E18u, kBounce = 0x802C0E1Cu, kDamping = 0x802C0E20u;

// The target test: the target player (or either of both) is open to shots.
bool target_ready(u32 rec) {
  const s32 sel = g::rds32(rec + FLIGHT_TARGET);
  g::charge(8);
  if (sel == 0) return g::rd32(kRecords + PR_FLAGS) & player_record::kOpenToShotsBit;
  if (sel == 1) return g::rd32(kRecord1 + PR_FLAGS) & player_record::kOpenToShotsBit;
  if (sel == 2)
    return (g::rd32(kRecords + PR_FLAGS) & player_record::kOpenToShotsBit) ||
           (g::rd32(kRecord1 + PR_FLAGS) & player_record::kOpenToShotsBit);
  return false;
}

void finish(u32 rec) {
  g::wr32(rec + FLIGHT_STATE, g::rd32(rec + FLIGHT_STATE) | FLIGHT_FINISHED);
  g::charge(4);
}

// Event 12 on a player record open to shots whose hits are not held.
bool hit_player(u32 index, u32 site) {
  const u32 p = player_record::record(index);
  g::charge(6);
  if ((g::rd32(p + PR_FLAGS) & (player_record::kOpenToShotsBit | player_record::kHitsHeldBit)) !=
      player_record::kOpenToShotsBit) {
    gx::skips(4);  // the event's call
    return true;
  }
  return gx::call2(kPlayerHitEvent, site, p, 12);
}

// pos word := trunc(float(pos) + (velocity + float(drift))).
void step_axis(u32 rec, u32 k) {
  const fs v = g::rdf(rec + FLIGHT_VEL + 4 * k) + fs::cvt(g::rds32(g::rd32(rec + FLIGHT_DRIFT) + 4 * k));
  const fs p = fs::cvt(g::rds32(rec + FLIGHT_POS + 4 * k));
  g::wr32(rec + FLIGHT_POS + 4 * k, u32(fs::trunc(p + v)));
  g::charge(12);
}

void turn(u32 at, fs by) {
  g::wr16(at, u16(fs::trunc(fs::cvt(g::rds16(at)) + by)));
  g::charge(7);
}

}  // namespace

GUEST_ROUTINE(80079154, 80079664) {
  // The split between the steps is an estimate, and the description gives
  // one call site, the release's at 0x800791A4: the frame 6 words, the
  // release, pause and finish tests 3 each, the finish's store 4 and the
  // release's second argument (its first in the call's delay slot) fill the
  // words up to it. After it the jump to the end 2, the frame count 10, the
  // limits 92 (their order 8, the window's test 6 and body 23, the second
  // limit's test 3 and body 16, the hits' test 4 and body 32); the flight
  // 41, the landing's test 6 and body 43, the turns 27, the sound 15, the
  // draw 17, the end 7. The 43 words that no step names are shared out over
  // the steps after the release's call by their estimates: the frame count
  // 2, the limits 17 (with their order), the flight 9, the landing 8, the
  // turns 5, the sound set's test 1, the draw 1. The other call sites stand
  // where these put them.
  enum {
    FINISHED = 4 + 1 + 2 + 2,
    WINDOW = 8 + 9 + 6,
    SECOND = 4 + 8 + 3 + 1,
    HITS = 2 * (6 + 10),
    LIMITS = 8 + 6 + 17 + WINDOW + 3 + SECOND + 4 + HITS,
    FLIGHT = 41 + 9,
    LANDING = 43 + 8,
    TURNS = 27 + 5,
    SOUND = 4 + 1 + 11,
    MOVES = 12 + LIMITS + FLIGHT + 6 + LANDING + TURNS + SOUND,
    DRAW = 17 + 1
  };
  constexpr u32 kPick = 0x800795DCu, kRequest = 0x800795FCu;
  const u32 rec = g::r(g::A0);
  gx::frame fr(64, 60);
  fr.keep(g::S2, 56);
  fr.keep(g::S1, 52);
  fr.keep(g::S0, 48);
  g::charge(6);
  auto done = [&] {
    fr.restore(g::S2, 56);
    fr.restore(g::S1, 52);
    fr.restore(g::S0, 48);
    g::charge(5);
    fr.pop();
    g::ret();
  };
  g::charge(3);
  if (g::rd16(rec + object_pool::REC_FLAGS) & kFlagRelease) {
    gx::skips(3 + 3 + FINISHED + MOVES + DRAW);  // every step
    return done();
  }
  g::charge(3);
  if (g::rds16(kPause) != 0) gx::skips(3 + FINISHED + MOVES);  // the frame's steps
  if (g::rds16(kPause) == 0) {
    g::charge(3);
    if (g::rd32(rec + FLIGHT_STATE) & FLIGHT_FINISHED) {
      g::wr16(rec + object_pool::REC_FLAGS, u16(g::rds16(rec + object_pool::REC_FLAGS) | 0x8000));
      g::charge(4);
      if (!gx::call2_in_slot(kImpactThrown, 0x800791A4u, rec, 0)) return;
      g::charge(2);             // the jump to the end
      gx::skips(MOVES + DRAW);  // the frame's steps and the draw
      return done();
    }
    gx::skips(FINISHED);  // the finished record's release
    const s16 c = s16(g::rd16(rec + FLIGHT_FRAMES) + 1);
    g::wr16(rec + FLIGHT_FRAMES, u16(c));
    bool hit = false;
    const s32 e1 = g::rds16(rec + FLIGHT_MODEL_FRAMES), e2 = g::rds16(rec + FLIGHT_MODEL_FRAME);
    g::charge(10 + 2);
    if (e2 <= 0) gx::skips(LIMITS);  // the limits
    if (e2 > 0) {
      const bool in_order = e1 <= e2;
      const s32 lo = in_order ? e1 : e2, hi = in_order ? e2 : e1;
      const int first = in_order ? 1 : 2;
      g::charge(8 + 6 + 17);
      // The window of three frames after the first limit: the test, then
      // the first limit's hit (its test 2, the finish, the hit and the jump
      // past the other 5) and the other's finish (its test 2, the finish).
      if (lo < c && c < lo + 4) {
        const bool ready = target_ready(rec);
        g::charge(2);
        if (ready && first == 1) {
          finish(rec);
          hit = true;
          g::charge(3);
          gx::skips(6);  // the other finish
        } else {
          gx::skips(7);  // the first limit's hit
          g::charge(2);
          if (!ready && first == 2) {
            finish(rec);
          } else {
            gx::skips(4);  // the finish
          }
        }
      } else {
        gx::skips(WINDOW);  // the window's body
      }
      // After the second limit: the test 3, the finish, the target's test
      // and the hit's test 3 and store 1.
      g::charge(3);
      if (hi < c) {
        finish(rec);
        const bool ready = target_ready(rec);
        g::charge(3);
        if (ready && first == 2) {
          hit = true;
          g::charge(1);
        } else {
          gx::skips(1);  // the hit's store
        }
      } else {
        gx::skips(SECOND);  // the second limit's body
      }
      g::charge(4);
      if (hit && (g::rd32(rec + FLIGHT_STATE) & FLIGHT_FINISHED)) {
        // Each player: the selection's test 6, the event's 10 (the record's
        // test 6 and the call).
        const u32 own = g::rd32(kLocalIndex);
        const s32 sel = g::rds32(rec + FLIGHT_TARGET);
        g::charge(6);
        if (sel == s32(own) || sel == 2) {
          if (!hit_player(own, 0x80079350u)) return;
        } else {
          gx::skips(10);  // this player's event
        }
        const s32 sel2 = g::rds32(rec + FLIGHT_TARGET);
        const u32 other = 1u - g::rd32(kLocalIndex);
        g::charge(6);
        if (sel2 == s32(other) || sel2 == 2) {
          if (!hit_player(other, 0x80079390u)) return;
        } else {
          gx::skips(10);  // this player's event
        }
      } else {
        gx::skips(HITS);  // the hits
      }
    }
    // Flight: gravity on the vertical velocity, the drift on every axis.
    step_axis(rec, 0);
    g::wrf(rec + FLIGHT_VEL + 4, g::rdf(rec + FLIGHT_VEL + 4) - g::rdf(kGravity));
    step_axis(rec, 1);
    step_axis(rec, 2);
    g::charge(5 + 9 + 6);  // with the landing's test
    // Landing: bounce with damping; without frame limits the flight ends.
    const fs zero = fs::of_bits(0);
    if (g::lt(g::rdf(rec + FLIGHT_VEL + 4), zero) &&
        s32(g::rd32(rec + FLIGHT_POS + 4) - g::rd32(rec + FLIGHT_ARRIVAL_BLOCK + 4)) <= 0) {
      g::wr32(rec + FLIGHT_POS + 4, g::rd32(rec + FLIGHT_ARRIVAL_BLOCK + 4));
      g::wrf(rec + FLIGHT_VEL + 4, (-g::rdf(rec + FLIGHT_VEL + 4)) * g::rdf(kBounce));
      g::wrf(rec + FLIGHT_VEL, g::rdf(rec + FLIGHT_VEL) * g::rdf(kDamping));
      g::wrf(rec + FLIGHT_VEL + 8, g::rdf(rec + FLIGHT_VEL + 8) * g::rdf(kDamping));
      const fs rate = g::rdf(rec + FLIGHT_RATES);
      turn(rec + FLIGHT_ANGLES, rate + rate);
      g::wrf(rec + FLIGHT_RATES, g::rdf(rec + FLIGHT_RATES) * g::rdf(kDamping));
      g::charge(30 + 8 + 2);  // with the limit's test
      if (g::rds16(rec + FLIGHT_MODEL_FRAME) <= 0) {
        finish(rec);
      } else {
        gx::skips(4);  // the finish
      }
    } else {
      gx::skips(LANDING);  // the landing's body
    }
    g::charge(6 + 5);
    for (u32 k = 0; k < 3; ++k) turn(rec + FLIGHT_ANGLES + 2 * k, g::rdf(rec + FLIGHT_RATES + 4 * k));
    g::charge(4 + 1);                                                // the sound set's test
    if (!sound_on()) gx::skips(1 + gx::words(kPick, kRequest + 4));  // the pick's move and the sound's calls
    if (sound_on() && !positioned_sound(0x31, rec + FLIGHT_POS, g::rd32(rec + FLIGHT_OWNER), kPick, kRequest)) return;
  }
  g::charge(6 + 1);
  if (!gx::call4(kRotXYZ, 0x80079630u, u32(s32(g::rds16(rec + FLIGHT_ANGLES))),
                 u32(s32(g::rds16(rec + FLIGHT_HEADING))), u32(s32(g::rds16(rec + FLIGHT_SPIN))), fr.sp() + 16))
    return;
  if (!gx::call3(kModelPacket, 0x80079644u, u32(s32(g::rds16(rec + FLIGHT_MODEL))), rec + FLIGHT_POS, fr.sp() + 16))
    return;
  done();
}
