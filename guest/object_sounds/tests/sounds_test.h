// Fixture of the object sound tests: the sound interface's routines stubbed
// and recorded (the position words and the fifth argument with them), a
// sound set with chosen switches, and records built in guest RAM.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "guest/object_sounds/object_sounds.h"
#include "guest/testing/routine_test.h"

namespace object_sounds {

struct request {
  u32 routine, code, x, y, z, delay, owner, param;
  bool operator==(const request& o) const {
    return routine == o.routine && code == o.code && x == o.x && y == o.y && z == o.z && delay == o.delay &&
           owner == o.owner && param == o.param;
  }
};
inline std::ostream& operator<<(std::ostream& os, const request& r) {
  return os << std::hex << "{" << r.routine << ", code " << r.code << ", " << r.x << ", " << r.y << ", " << r.z
            << ", delay " << r.delay << ", owner " << r.owner << ", param " << r.param << "}" << std::dec;
}

class SoundsTest : public GuestRoutineTest {
 protected:
  static constexpr u32 kSet = 0x80210000u, kRec = 0x80220000u, kPos = 0x80230000u;
  std::vector<request> requests;
  std::vector<u32> choices;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    requests.clear();
    choices.clear();
    // The channel choice answers the code with junk in the upper half.
    stub(kSoundCodePick, [this](u32) {
      choices.push_back(g::r(g::A0));
      g::r(g::V0, (g::r(g::A0) & 0xFFFFu) | 0x12340000u);
    });
    for (u32 r : {kSoundRequest, kRequestMod})
      stub(r, [this, r](u32) {
        const u32 p = g::r(g::A1);
        requests.push_back({r, g::r(g::A0), g::rd32(p), g::rd32(p + 4), g::rd32(p + 8), g::r(g::A2), g::r(g::A3),
                            r == kRequestMod ? g::rd32(g::r(g::SP) + 16) : 0u});
      });
    stub(kStopAll);
    switches(1, 1, 1);
  }
  void switches(s16 music, s16 record, s16 object) {
    poke16(kSet, u16(music));
    poke16(kSet + 2, u16(record));
    poke16(kSet + 4, u16(object));
    poke32(kSoundSet, kSet);
  }
  void position(u32 at, u32 x, u32 y, u32 z) {
    poke32(at, x);
    poke32(at + 4, y);
    poke32(at + 8, z);
  }
};

}  // namespace object_sounds
