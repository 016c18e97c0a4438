// What the track-pose tests share: a track evaluation stub that writes a
// chosen position and chosen angles, the float rotation builder modelled in
// Q14, aim-table entries laid out in guest memory, and simple aim constants
// (binary fractions) under which the steering's results are exact.
#pragma once
#include "guest/aimed_track_poses/aimed_track_poses.h"
#include "guest/attached_poses/tests/pose_test.h"
#include "guest/testing/world_angles.h"

class AimedTest : public PoseTest {
 public:
  struct aim_state {
    angles rest, aim, rate;
    bool operator==(const aim_state& o) const { return rest == o.rest && aim == o.aim && rate == o.rate; }
  };

 protected:
  static constexpr u32 kTrack = 0x80200000u;
  static constexpr u32 kOutPos = 0x80201000u, kOutAng = 0x80201020u, kBasePos = 0x80201040u, kBaseAng = 0x80201060u;
  vec track_pos{0, 0, 0};
  angles track_ang{0, 0, 0};

  void SetUp() override {
    PoseTest::SetUp();
    track_pos = {0, 0, 0};
    track_ang = {0, 0, 0};
    stub(aimed_track_poses::kTrackEval, [this](u32) {
      put(g::r(g::A2), track_pos);
      put(g::r(g::A3), track_ang);
    });
    stub(aimed_track_poses::kFloatRotation,
         [](u32) { write(g::r(g::A3), rotation_yx(g::rs(g::A0), g::rs(g::A1), g::rs(g::A2))); });
    poke16(kTrack + aimed_track_poses::TRACK_COUNT, 8);
    // The target angles' and the track poses' own angle triples.
    for (u32 first : {0x802BFD20u, 0x802BFD2Cu, 0x802BFD80u, 0x802BFD8Cu}) triple(first);
    for (u32 t = 0; t < 4; ++t) triple(0x802BFD50u + 12 * t);
    pokef(0x802BFD1Cu, 1.0f / 16384.0f);
    pokef(0x802BFD4Cu, 1.0f / 16384.0f);
  }

  // Damping 1/2, dead zone 100, radius 0, gain 1/4, unit 1, at `first`
  // (damping, dead zone, radius, gain, unit in that order).
  void simple_aim(u32 first, float radius = 0.0f) {
    pokef(first, 0.5f);
    pokef(first + 4, 100.0f);
    pokef(first + 8, radius);
    pokef(first + 12, 0.25f);
    pokef(first + 16, 1.0f);
  }

  // The aim constants (damping, dead zone, radius, gain, unit) of the full
  // cases: none 0 or 1, none a power of two.
  struct aim_consts {
    float kd, dead_zone, kr, kg, k1;
  };
  static constexpr aim_consts kFullAim = {0.375f, 100.0f, 37.25f, 0.625f, 1.25f};
  void full_aim(u32 first, const aim_consts& k = kFullAim) {
    pokef(first, k.kd);
    pokef(first + 4, k.dead_zone);
    pokef(first + 8, k.kr);
    pokef(first + 12, k.kg);
    pokef(first + 16, k.k1);
  }
  static void put_triple(u32 at, const fixture::conv_consts& c) {
    g::wr32(at, f32_bits(c.k1));
    g::wr32(at + 4, f32_bits(c.k2));
    g::wr32(at + 8, f32_bits(c.split));
  }
  // One frame of steering toward (tx, ty), worked from the described steps:
  // the rates damped, the error the short way, the acceleration beyond the
  // dead zone, the aim moved by the rates.
  static aim_state steered(aim_state e, u16 tx, u16 ty, const aim_consts& k) {
    e.rate[0] = s16(s32(float(e.rate[0]) * k.kd));
    e.rate[1] = s16(s32(float(e.rate[1]) * k.kd));
    const float ex = float(s16(u16(tx - u16(e.aim[0])))), ey = float(s16(u16(ty - u16(e.aim[1]))));
    const float sq = ex * ex;
    const float sum = sq + ey * ey;
    const float r = sum < 0.0f ? 0.0f : std::sqrt(sum);
    if (!(r <= k.dead_zone)) {
      const float ax = (ex - (ex * k.kr) / r) * k.kg;
      e.rate[0] = s16(s32(float(e.rate[0]) + ax));
      const float ay = (ey - (ey * k.kr) / r) * k.kg;
      e.rate[1] = s16(s32(float(e.rate[1]) + ay));
    }
    e.aim[0] = s16(u16(e.aim[0] + e.rate[0]));
    e.aim[1] = s16(u16(e.aim[1] + e.rate[1]));
    return e;
  }
  // The aim's offset eased into the track's angles after `start`.
  static angles eased(angles out, const aim_state& e, s32 frame, s32 start, s32 count, float k1) {
    if (!(start < frame)) return out;
    const float t = float(frame - start) / float(count - (start + 1));
    const float u = k1 - t;
    const float w = k1 - u * u;
    for (size_t i = 0; i < 3; ++i) out[i] = s16(s32(float(out[i]) + float(s32(e.aim[i]) - s32(e.rest[i])) * w));
    return out;
  }

  void put_state(u32 e, const aim_state& s) {
    put(e, s.rest);
    put(e + 6, s.aim);
    put(e + 12, s.rate);
  }
  aim_state get_state(u32 e) { return {get_angles(e), get_angles(e + 6), get_angles(e + 12)}; }
};

inline std::ostream& operator<<(std::ostream& os, const AimedTest::aim_state& s) {
  return os << "rest " << s.rest[0] << "," << s.rest[1] << "," << s.rest[2] << " aim " << s.aim[0] << "," << s.aim[1]
            << "," << s.aim[2] << " rate " << s.rate[0] << "," << s.rate[1] << "," << s.rate[2];
}
