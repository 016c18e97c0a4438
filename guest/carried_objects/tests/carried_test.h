// Shared fixture of the carried-object tests: the track-object fixture's
// records, stubs and literals, plus stubs for the Rz.Rx.Ry builder (exact
// for quarter turns), the three model-draw builders (arguments and fifth
// stack argument recorded) and, where a test asks, the track object itself.
#pragma once
#include <vector>

#include "guest/carried_objects/carried_objects.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/world_angles.h"
#include "guest/track_objects/tests/track_test.h"

namespace carried_test {

using namespace track_test;
using namespace carried_objects;

// Rz.Rx.Ry of three quarter-turn angles.
inline mat3 rot_zxy(u16 x, u16 y, u16 z) {
  s32 cx, sx, cy, sy, cz, sz;
  quarter(x, &cx, &sx);
  quarter(y, &cy, &sy);
  quarter(z, &cz, &sz);
  const mat3 rx = {0x4000, 0, 0, 0, s16(cx), s16(sx), 0, s16(-sx), s16(cx)};
  const mat3 ry = {s16(cy), 0, s16(-sy), 0, 0x4000, 0, s16(sy), 0, s16(cy)};
  const mat3 rz = {s16(cz), s16(sz), 0, s16(-sz), s16(cz), 0, 0, 0, 0x4000};
  return mat_mul(mat_mul(rz, rx), ry);
}

struct draw_call {
  u32 routine, model, pos, matrix, a3, fifth;
  bool operator==(const draw_call&) const = default;
};

class CarriedTest : public TrackTest {
 protected:
  void SetUp() override {
    TrackTest::SetUp();
    draws.clear();
    core_calls = 0;
    on_core = nullptr;
    stub(kAngleMatrix,
         [](u32) { put_matrix(g::r(g::A3), rot_zxy(u16(g::r(g::A0)), u16(g::r(g::A1)), u16(g::r(g::A2)))); });
    for (u32 r : {kModelPacket, kModelPacketThird, kModelPacketAlt})
      stub(r, [this, r](u32) {
        draws.push_back({r, g::r(g::A0), g::r(g::A1), g::r(g::A2), r == kModelPacketThird ? g::r(g::A3) : 0,
                         r == kModelPacketThird ? g::rd32(g::r(g::SP) + 16) : 0});
      });
  }
  // The track object replaced by a stub that records its calls.
  void stub_core() {
    stub(kObjectStep, [this](u32) {
      ++core_calls;
      EXPECT_EQ(g::r(g::A0), rec);
      if (on_core) on_core();
    });
  }
  bool run_handler(u32 addr, u32 a1 = 0) {
    g::r(g::A0, rec);
    g::r(g::A1, a1);
    g::r(g::S0, 0x5050);
    g::r(g::S1, 0x5151);
    const bool ok = run(addr);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::S1), 0x5151u);
    return ok;
  }

  std::vector<draw_call> draws;
  int core_calls = 0;
  std::function<void()> on_core;
};

}  // namespace carried_test
