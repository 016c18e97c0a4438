// What the track-pose tests share: a track evaluation stub that writes a
// chosen position and chosen angles, the float rotation builder modelled in
// Q14, aim-table entries laid out in guest memory, and simple aim constants
// (binary fractions) under which the steering's results are exact.
#pragma once
#include "guest/aimed_track_poses/aimed_track_poses.h"
#include "guest/attached_poses/tests/pose_test.h"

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
