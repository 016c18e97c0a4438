// The chain followers' handlers: the first frame spreads the new follower
// around the spawn point and installs the step, which then steers it after
// the record it follows, pulls it toward its partner, turns it along its
// velocity and draws it blended between two key-frame models.
#include "guest/chain_followers/chain_followers.h"

#include "guest/drawn_records/drawn_records.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/object_pool/part_flags.h"

using g::fr;
using g::fs;

namespace chain_followers {
namespace {

using object_pool::record;

// The follower keeps its own flag bits and takes the others from its spawner
// and the record it follows (read after its own are stored, as either may be
// the follower itself). True when that brings in the release mark, and for
// a follower that hangs on nothing (an index outside the pool): it is left
// alone, its flags untouched.
bool take_flags(u32 rec) {
  u32 s, f;
  if (!object_pool::part_links(rec, &s, &f)) {
    gx::skips(16);  // the merge
    return true;
  }
  const u16 merged = object_pool::merge_part_flags(
      rec, s, f, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(16);
  return (merged & object_pool::RECF_RELEASE) != 0;
}

// A single turned into a 32-bit unsigned value, bit 31 set from the limit up:
// the limit's test, then 5 words on the split's side, 3 on the plain one.
constexpr int kConvert = 6 + 5 + 3;
u32 to_unsigned(fs y, fs limit) {
  g::charge(6);
  return pose_maths::unsigned_word(y, limit, {.split_charge = 5, .plain_charge = 3});
}

// A root of a sum of squares that is not negative: the test 2, then 1 word
// for a negative sum's zero or 2 for the root.
constexpr int kGuard = 2 + 1 + 2;
fs guarded_root(fs sum, fs zero) {
  g::charge(2);
  if (g::lt(sum, zero)) {
    g::charge(1);
    gx::skips(2);  // the root
    return zero;
  }
  g::charge(2);
  gx::skips(1);  // the zero
  return fs::sqrt(sum);
}

// f0 of the arctangent in 16-bit angle units.
u32 arctan_angle(u32 mul, u32 div, u32 limit) {
  const fs a = g::f(0);
  const fs t = a * g::rdf(mul);
  const fs y = t / g::rdf(div);
  return to_unsigned(y, g::rdf(limit));
}

fs vel(u32 rec, int c) { return g::rdf(rec + FOLLOWER_VELOCITY + 4u * u32(c)); }
void set_vel(u32 rec, int c, fs v) { g::wrf(rec + FOLLOWER_VELOCITY + 4u * u32(c), v); }

}  // namespace
}  // namespace chain_followers

using namespace chain_followers;

// Every later frame of a follower; a0 = the record. The words by the calls'
// sites: 295 up to the pitch's arctangent (0x8010618C), 29 up to the
// heading's (0x80106208), 50 up to the matrix (0x801062D8), 127 up to the
// draw (0x801064DC) and the exit 6. Inside them the split between the steps
// is an estimate, the calls' sites the only places; the steps' estimates
// hold the words of each stretch that no step names (42, 5, 15 and 15), each
// step its share: the frame 8, the last position 12, the direction's
// distances and length 36, the thrust 19, the partner's differences 34 and
// its pull's sum 15, the pace 15, the integration 38, the pitch's set-up 18;
// the pitch's conversion 2 more and its halving 8, the heading's arguments
// 5; the heading's conversion 5 more, its difference 13, its test 5, the
// matrix's arguments 4 more; the matrix's halving 52, the position 7, the
// pace's count 7, the pause test 4, the tick 7, the next key frame 7, the
// model's test 4 and the models 16.
GUEST_ROUTINE(80105CF0, 801064F8) {
  constexpr int kFrame = 8, kLastPos = 12, kPauseTest = 3;
  constexpr int kDistances = 36, kDirection = 4 + 2 + 2 + 2 + kDistances + kGuard + 3 + 6 + 3, kThrustWords = 19;
  constexpr int kDifferences = 34, kPullSum = 15;
  constexpr int kPartnerPull = kDifferences + 7 + kGuard + 3 + 4 + 6 + 3 + 2 + 4 + kPullSum,
                kPartner = 8 + kPartnerPull;
  constexpr int kPace = 15, kIntegration = 38, kPitchArgs = 18, kPitchSetUp = kPitchArgs + kGuard;
  constexpr int kUnpausedA =
      kDirection + 3 + kThrustWords + 4 + kPartner + kPace + kIntegration + kPitchSetUp;  // after the pause test
  constexpr int kPitchConvert = kConvert + 2, kHalving = 8, kHeadingArgs = 5;
  constexpr int kB = kPitchConvert + kHalving + kHeadingArgs;
  constexpr int kHeadingConvert = kConvert + 5, kDifference = 13, kStepTest = 5;
  constexpr int kHeadingStep = kDifference + kStepTest + 2 + 3, kMatrixArgs = 4 + 4;
  constexpr int kC = kHeadingConvert + kHeadingStep + kMatrixArgs;
  constexpr int kMatrixHalving = 52, kPosition = 7, kCount = 7, kTick = 7, kNextKey = 7, kModelTest = 4;
  constexpr int kModels = 16, kDivide = 1 + 8 + 2 + 4, kDraw = kModels + kDivide + 5;
  constexpr int kMemberTest = 3;
  constexpr int kD = kMatrixHalving + kPosition + kCount + 4 + kTick + kNextKey + kModelTest + kMemberTest + kDraw;
  constexpr int kUnpaused = kUnpausedA + 2 + kB + 2 + kHeadingConvert + kHeadingStep;  // all the pause skips
  static_assert(kFrame + 16 + kLastPos + kPauseTest + kUnpausedA == 295 && kB == 29 && kC == 50 && kD == 127);
  gx::frame fr(80, 68);
  fr.keep(g::S0, 64);
  g::wrf(fr.sp() + 72, g::f(20));
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(kFrame);
  const auto leave = [&] {
    g::pc(0x801064E4u);
    fr.restore(g::S0, 64);
    g::f(20, g::rdf(fr.sp() + 72));
    g::charge(4);
    fr.pop();
    g::ret();
  };
  if (take_flags(rec)) {
    gx::skips(kLastPos + kPauseTest + kUnpaused + kMatrixArgs + 2 + kD + 2);  // all after the flags
    return leave();
  }

  for (u32 i = 0; i < 3; ++i) g::wr32(rec + FOLLOWER_LAST_POS + 4 * i, g::rd32(rec + PART_POS + 4 * i));
  g::charge(kLastPos);

  const fs zero = fs::of_bits(0);
  g::charge(kPauseTest);
  if (g::rds16(prog::kPause) == 0) {
    // Unit vector toward the target: the spawner's world position when the
    // follower hangs on the spawner itself, else the followed record's drawn
    // position.
    const s16 si = g::rds16(rec + PART_OWNER), fi = g::rds16(rec + PART_PARENT);
    const u32 target = record(fi) + (fi == si ? u32(OBJ_WORLD_POS) : u32(PART_POS));
    g::charge(4 + 2 + 2);
    gx::skips(2);  // the other target's address
    fs d[3];
    for (u32 c = 0; c < 3; ++c) {
      const fs dist = fs::cvt(s32(g::rd32(target + 4 * c) - g::rd32(rec + PART_POS + 4 * c)));
      d[c] = dist / g::rdf(kDirScale);
    }
    const fs dx2 = d[0] * d[0];
    const fs dy2 = d[1] * d[1];
    const fs sxy = dx2 + dy2;
    const fs dz2 = d[2] * d[2];
    const fs sum = sxy + dz2;
    g::charge(kDistances);
    const fs len = guarded_root(sum, zero);
    fs u[3] = {zero, zero, zero};
    g::charge(3);
    if (!g::eq(len, zero)) {
      for (int c = 0; c < 3; ++c) u[c] = d[c] / len;
      g::charge(6);
      gx::skips(3);  // the zero vector
    } else {
      g::charge(3);
      gx::skips(6);  // the unit vector
    }

    // Thrust in the second half of the key-frame cycle.
    g::charge(3);
    if (g::rds16(rec + FOLLOWER_KEY_FRAME) >= 4) {
      for (int c = 0; c < 3; ++c) {
        const fs t = u[c] * g::rdf(kThrust);
        set_vel(rec, c, vel(rec, c) + t);
      }
      g::charge(kThrustWords);
    } else {
      gx::skips(kThrustWords);  // the thrust
    }

    // Pull toward a partner of this kind that is not being released.
    const s32 pi = g::rds16(rec + FOLLOWER_PARTNER);
    g::charge(4);
    if (object_pool::in_pool(pi)) {
      const u32 p = record(pi);
      g::charge(8);
      if ((g::rd16(p + REC_FLAGS) & object_pool::RECF_RELEASE) == 0 && g::rds16(p + REC_KIND) == KIND_CHAIN_FOLLOWER) {
        // Each difference over 12800 is a divide.
        fs r[3];
        for (u32 c = 0; c < 3; ++c) {
          const s32 diff = s32(g::rd32(p + PART_POS + 4 * c) - g::rd32(rec + PART_POS + 4 * c));
          r[c] = fs::cvt(diff / 12800);
        }
        gx::host_divides(3);
        g::charge(kDifferences + 3 * 35);
        const fs rx2 = r[0] * r[0];
        const fs ry2 = r[1] * r[1];
        const fs rxy = rx2 + ry2;
        const fs rz2 = r[2] * r[2];
        const fs s2 = rxy + rz2;
        g::charge(7);
        const fs l = guarded_root(s2, zero);
        g::charge(3);
        if (g::eq(l, zero)) {
          r[0] = g::rdf(kPartnerAxis);
          r[1] = zero;
          r[2] = zero;
          g::charge(4);
          gx::skips(6);  // the unit vector
        } else {
          for (int c = 0; c < 3; ++c) r[c] = r[c] / l;
          g::charge(6);
          gx::skips(4);  // the fixed axis
        }
        fs pull;
        g::charge(3);
        if (g::lt(s2, g::rdf(kNearLimit))) {
          pull = g::rdf(kNearPull);
          g::charge(2);
          gx::skips(4);  // the far pull
        } else {
          const fs t = g::rdf(kFarPullNum) / s2;
          pull = t / g::rdf(kFarPullDiv);
          g::charge(4);
          gx::skips(2);  // the near pull
        }
        for (int c = 0; c < 3; ++c) {
          const fs t = pull * r[c];
          set_vel(rec, c, vel(rec, c) + t);
        }
        g::charge(kPullSum);
      } else {
        gx::skips(kPartnerPull);  // the partner's pull
      }
    } else {
      gx::skips(kPartner);  // the partner's test and pull
    }

    // How far the velocity points toward the target: it sets the key-frame
    // pace below (kept in f20 across the calls).
    const fs ux = u[0] * vel(rec, 0);
    const fs uy = u[1] * vel(rec, 1);
    const fs uxy = ux + uy;
    const fs uz = u[2] * vel(rec, 2);
    g::f(20, uxy + uz);
    g::charge(kPace);

    // Integration, then damping.
    for (u32 c = 0; c < 3; ++c) {
      const u32 at = rec + FOLLOWER_WORK_POS + 4 * c;
      const fs step = vel(rec, int(c)) * g::rdf(kStepScale);
      g::wr32(at, g::rd32(at) + u32(fs::trunc(step)));
    }
    for (int c = 0; c < 3; ++c) set_vel(rec, c, vel(rec, c) * g::rdf(kDamping));
    g::charge(kIntegration);

    // Pitch from the velocity, stored at half its value.
    const fs vx = vel(rec, 0), vz = vel(rec, 2);
    const fs vx2 = vx * vx;
    const fs vz2 = vz * vz;
    const fs h2 = vx2 + vz2;
    const fs h = guarded_root(h2, zero);
    g::f(12, -vel(rec, 1));
    g::f(14, h);
    g::charge(kPitchArgs);
    if (!g::call(prog::kArctan, 0x8010618Cu)) return;
    g::pc(0x80106194u);
    g::wr16(rec + FOLLOWER_ANGLES, u16(arctan_angle(kPitchMul, kPitchDiv, kPitchLimit)));
    g::charge(kPitchConvert - kConvert);
    g::wr16(rec + FOLLOWER_ANGLES, u16(g::rds16(rec + FOLLOWER_ANGLES) / 2));
    g::charge(kHalving);

    // Heading: a twenty-fourth of the way toward the velocity's heading per
    // step, the target itself once that rounds to nothing (the division by
    // 24 a divide).
    g::f(12, vel(rec, 0));
    g::f(14, vel(rec, 2));
    g::charge(kHeadingArgs);
    if (!g::call(prog::kArctan, 0x80106208u)) return;
    g::pc(0x80106210u);
    const u32 t = arctan_angle(kHeadingMul, kHeadingDiv, kHeadingLimit);
    g::charge(kHeadingConvert - kConvert);
    const s16 cur = g::rds16(rec + FOLLOWER_ANGLES + 2);
    const s32 k = s32(s16(t - u32(s32(cur)))) / 24;
    gx::host_divides(1);
    g::charge(kDifference + 35 + kStepTest);
    if (k == 0) {
      g::wr16(rec + FOLLOWER_ANGLES + 2, u16(t));
      g::charge(2);
      gx::skips(3);  // the step by k
    } else {
      g::wr16(rec + FOLLOWER_ANGLES + 2, u16(cur + k));
      g::charge(3);
      gx::skips(2);  // the target's store
    }
  } else {
    gx::skips(kUnpaused);  // the steps of an unpaused frame
  }

  // Orientation at half scale (also while paused).
  g::charge(kMatrixArgs - 4);
  if (!gx::call4(prog::kAngleMatrix, 0x801062D8u, u32(s32(g::rds16(rec + FOLLOWER_ANGLES))),
                 u32(s32(g::rds16(rec + FOLLOWER_ANGLES + 2))), u32(s32(g::rds16(rec + FOLLOWER_ANGLES + 4))),
                 rec + PART_MATRIX))
    return;
  g::pc(0x801062E0u);
  for (u32 i = 0; i < 9; ++i) g::wr16(rec + PART_MATRIX + 2 * i, u16(g::rds16(rec + PART_MATRIX + 2 * i) / 2));
  g::charge(kMatrixHalving);

  for (u32 i = 0; i < 3; ++i) g::wr32(rec + PART_POS + 4 * i, g::rd32(rec + FOLLOWER_WORK_POS + 4 * i));
  g::charge(kPosition);

  // Key frames: two steps each while the velocity points toward the target,
  // one while it points away.
  const s32 n = g::lt(g::f(20), zero) ? 1 : 2;
  g::charge(kCount - 1);
  gx::skips(1);  // the other count's load
  g::charge(4);
  if (g::rds16(prog::kPause) == 0) {
    const s16 tick = s16(g::rds16(rec + FOLLOWER_FRAME_TICK) + 1);
    g::wr16(rec + FOLLOWER_FRAME_TICK, u16(tick));
    g::charge(kTick);
    if (tick >= n) {
      g::wr16(rec + FOLLOWER_FRAME_TICK, 0);
      g::wr16(rec + FOLLOWER_KEY_FRAME, u16((g::rds16(rec + FOLLOWER_KEY_FRAME) + 1) & 7));
      g::charge(kNextKey);
    } else {
      gx::skips(kNextKey);  // the next key frame
    }
  } else {
    gx::skips(kTick + kNextKey);  // the step count and the next key frame
  }

  const s32 base = g::rds16(rec + PART_MODEL);
  g::charge(kModelTest);
  if (base <= 0) {
    gx::skips(kMemberTest + kDraw + 2);  // the member's test and the draw
    return leave();
  }
  g::charge(kMemberTest);
  if (g::rds16(rec + FOLLOWER_MEMBER) < 2) {
    gx::skips(kDraw + 2);  // the draw
    return leave();
  }

  // The models of this key frame and the next, weighted by the steps spent:
  // the divide and its checks (their two breaks never run).
  const s32 kf = g::rds16(rec + FOLLOWER_KEY_FRAME);
  const s32 cur_model = s16(base + kf);
  const s32 next_model = s16(base + ((kf + 1) & 7));
  g::charge(kModels);
  g::div(u32(s32(g::rds16(rec + FOLLOWER_FRAME_TICK)) << 14), u32(n));
  g::charge(1 + 35 + 8);
  gx::skips(2);  // the checks' breaks
  const u32 weight = u32(s32(s16(g::lo())));
  g::charge(4);
  if (!gx::call5(drawn_records::kBlendPacket, 0x801064DCu, u32(next_model), u32(cur_model), rec + PART_POS,
                 rec + PART_MATRIX, weight))
    return;
  leave();
}

// The first frame of a follower; a0 = the record.
// The offset's truncations and stores charge 31: the words the range leaves
// the path that runs every step, an estimate (the truncations' rounding-mode
// words among them).
GUEST_ROUTINE(801064FC, 801066E0) {
  constexpr int kOffset = 31, kRest = 3 + 60 + kOffset + 8;  // what a follower that goes on runs
  const u32 rec = g::r(g::A0);
  const bool released = take_flags(rec);  // from the entry
  g::frame fr(48);
  g::charge(2);
  if (released) {
    gx::skips(kRest);
    fr.pop();
    g::ret();
    return;
  }
  g::wr32(rec + REC_HANDLER, kStep);
  g::charge(3);

  // Spread: r grows with the member number; the direction comes from the
  // member's elevation and azimuth bytes (its place laid out after the
  // flags, the frame and the handler's store).
  g::pc(0x80106550u);
  const s32 m = g::rds16(rec + FOLLOWER_MEMBER);
  const fs t0 = fs::cvt(m) * g::rdf(kSpreadStep);
  const fs r = t0 + g::rdf(kSpreadBase);
  const u32 e = g::rd8(kElevations + u32(m));
  const u32 z = g::rd8(kAzimuths + u32(m));
  const u32 elev = ((e << 8) & 0x7FFFu) - 0x4000u;
  const u32 azim = (z << 8) & 0xFFFFu;
  const auto sine = [](u32 angle) { return fs::cvt(g::rds16(prog::kSineTable + 2 * (angle & 0xFFFFu))); };
  const fs k = g::rdf(kSineScale);
  const fs se = sine(elev) * k;
  const fs sa = sine(azim) * k;
  const fs ce = sine(elev + 0x4000u) * k;
  const fs ca = sine(azim + 0x4000u) * k;
  const fs t = r * se;
  g::charge(60);
  const u32 wp = rec + FOLLOWER_WORK_POS;
  const fs dx = t * ca;
  g::wr32(wp, g::rd32(wp) + u32(fs::trunc(dx)));
  const fs dy = t * sa;
  g::wr32(wp + 4, g::rd32(wp + 4) + u32(fs::trunc(dy)));
  const fs dz = r * ce;
  g::wr32(wp + 8, g::rd32(wp + 8) + u32(fs::trunc(dz)));
  g::charge(kOffset);

  for (u32 i = 0; i < 3; ++i) g::wr16(rec + FOLLOWER_ANGLES + 2 * i, 0);
  for (u32 i = 0; i < 3; ++i) g::wr32(rec + FOLLOWER_VELOCITY + 4 * i, 0);
  g::charge(8);
  g::pc(0x801066D8u);
  fr.pop();
  g::ret();
}
