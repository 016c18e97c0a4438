// Fixture of the jointed parts' tests: a root record, a part on it, a
// second part (index 30) that can serve as the parent, and the routines of
// other topics stubbed. By default the whole sine table is in place and the
// root's and the parent part's frames have no zero, one or mirrored element
// and differ from each other; identity_frames() gives the cases worked out
// by hand the root at (1000, 2000, 3000) with the identity orientation, the
// parent part at (10, 20, 30) turned a quarter about z, and only the sine
// table's quarter turns.
#pragma once
#include "guest/jointed_part_poses/jointed_part_poses.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

namespace jointed_test {

using namespace jointed_part_poses;

constexpr s32 kRootIdx = 10, kPartIdx = 20, kParentIdx = 30;
const u32 kRoot = object_pool::record(kRootIdx), kPart = object_pool::record(kPartIdx),
          kParentPart = object_pool::record(kParentIdx);
constexpr u32 kBank = 0x80250000u;
const std::vector<s16> kIdentity{16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
const std::vector<s16> kQuarterZ{0, 16384, 0, -16384, 0, 0, 0, 0, 16384};
// The default frames' origins.
constexpr std::array<s32, 3> kRootAt = {40009, -12011, 7001}, kParentAt = {-3011, 25013, -9001};

class JointedTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    fixture::fill_sine_table(sine_table::entry(0));
    for (u32 i = 0; i < 3; ++i) {
      poke32(kRoot + OBJ_WORLD_POS + 4 * i, u32(kRootAt[i]));
      poke32(kParentPart + PART_POS + 4 * i, u32(kParentAt[i]));
    }
    fixture::put(kRoot + OBJ_WORLD_MATRIX, fixture::kFrameB);
    fixture::put(kParentPart + PART_MATRIX, fixture::kFrameA);
    poke32(kRoot + OBJ_TRACK_BANK, kBank);
    poke16(kRoot + OBJ_FRAME_STATE, 2);
    poke16(kRoot + REC_ID, 0x0321);
    poke16(kPart + PART_OWNER, u16(kRootIdx));
    poke16(kPart + PART_PARENT, u16(kRootIdx));
    poke16(kPart + PART_MODEL, 200);
  }
  // The frames the cases worked out by hand use (see the top).
  void identity_frames() {
    // sin 0 = 0, sin 0x4000 = 1, sin 0x8000 = 0, sin 0xC000 = -1, 0 elsewhere.
    for (u32 a = 0; a <= 0x10000u; ++a) poke16(sine_table::entry(a), 0);
    poke16(sine_table::entry(0x4000), 16384);
    poke16(sine_table::entry(0xC000), u16(-16384));
    poke32(kRoot + OBJ_WORLD_POS, 1000);
    poke32(kRoot + OBJ_WORLD_POS + 4, 2000);
    poke32(kRoot + OBJ_WORLD_POS + 8, 3000);
    matrix(kRoot + OBJ_WORLD_MATRIX, kIdentity);
    poke32(kParentPart + PART_POS, 10);
    poke32(kParentPart + PART_POS + 4, 20);
    poke32(kParentPart + PART_POS + 8, 30);
    matrix(kParentPart + PART_MATRIX, kQuarterZ);
  }
  void matrix(u32 at, const std::vector<s16>& v) {
    for (u32 i = 0; i < 9; ++i) poke16(at + 2 * i, u16(v[i]));
  }
  std::vector<s16> matrix_at(u32 at) {
    std::vector<s16> v;
    for (u32 i = 0; i < 9; ++i) v.push_back(s16(peek16(at + 2 * i)));
    return v;
  }
  std::vector<s32> words(u32 at) { return {s32(peek32(at)), s32(peek32(at + 4)), s32(peek32(at + 8))}; }
  std::vector<s16> halves(u32 at) { return {s16(peek16(at)), s16(peek16(at + 2)), s16(peek16(at + 4))}; }
  // The track evaluation answers the same offsets and angles at every frame
  // and records the frames it is asked for.
  std::vector<s32> frames;
  void track(std::vector<s32> offset, std::vector<s16> angles) {
    frames.clear();
    stub(prog::kTrackEval, [this, offset, angles](u32) {
      frames.push_back(s32(g::r(g::A0)));
      for (u32 i = 0; i < 3; ++i) {
        g::wr32(g::r(g::A2) + 4 * i, u32(offset[i]));
        g::wr16(g::r(g::A3) + 2 * i, u16(angles[i]));
      }
    });
  }
  void go(u32 routine) {
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

}  // namespace jointed_test
