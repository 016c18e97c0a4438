// Fixture of the hinged parts' tests: a root record, a part hung on it, a
// second part (index 30) that can serve as the parent, and the routines of
// other topics stubbed. By default the root's and the parent part's frames
// have no zero, one or mirrored element and differ from each other, and the
// two scales differ; identity_frames() gives the cases worked out by hand
// the root at (1000, 2000, 3000) with the identity orientation, the parent
// part at (10, 20, 30) turned a quarter about z, and both scales 2^-14 (a
// Q14 element becomes its value).
#pragma once
#include <vector>

#include "guest/hinged_parts/hinged_parts.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

namespace hinged_test {

using namespace hinged_parts;

constexpr s32 kRootIdx = 10, kPartIdx = 20, kParentIdx = 30;
const u32 kRoot = object_pool::record(kRootIdx), kPart = object_pool::record(kPartIdx),
          kParentPart = object_pool::record(kParentIdx);
const std::vector<s16> kIdentity{16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
const std::vector<s16> kQuarterZ{0, 16384, 0, -16384, 0, 0, 0, 0, 16384};
constexpr u32 kOneOver16384 = 0x38800000u;  // 2^-14
// The default frames' origins and the two scales (place, point).
constexpr std::array<s32, 3> kRootAt = {40009, -12011, 7001}, kParentAt = {-3011, 25013, -9001};
constexpr float kPlaceScaleValue = 3.0f / 65536.0f, kPointScaleValue = 5.0f / 65536.0f;
constexpr u32 kSoundSetRecord = 0x80250000u;

class HingedTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 i = 0; i < 3; ++i) {
      poke32(kRoot + OBJ_WORLD_POS + 4 * i, u32(kRootAt[i]));
      poke32(kParentPart + PART_POS + 4 * i, u32(kParentAt[i]));
    }
    fixture::put(kRoot + OBJ_WORLD_MATRIX, fixture::kFrameB);
    fixture::put(kParentPart + PART_MATRIX, fixture::kFrameA);
    poke16(kPart + PART_OWNER, u16(kRootIdx));
    poke16(kPart + PART_PARENT, u16(kRootIdx));
    poke16(kPart + PART_MODEL, 0x0123);
    pokef(kPlaceScale, kPlaceScaleValue);
    pokef(kPointScale, kPointScaleValue);
    poke32(kSoundSet, kSoundSetRecord);
    poke16(kSoundSetRecord + 4, 1);
  }
  // The frames the cases worked out by hand use (see the top).
  void identity_frames() {
    poke32(kRoot + OBJ_WORLD_POS, 1000);
    poke32(kRoot + OBJ_WORLD_POS + 4, 2000);
    poke32(kRoot + OBJ_WORLD_POS + 8, 3000);
    matrix(kRoot + OBJ_WORLD_MATRIX, kIdentity);
    poke32(kParentPart + PART_POS, 10);
    poke32(kParentPart + PART_POS + 4, 20);
    poke32(kParentPart + PART_POS + 8, 30);
    matrix(kParentPart + PART_MATRIX, kQuarterZ);
    poke32(kPlaceScale, kOneOver16384);
    poke32(kPointScale, kOneOver16384);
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
  void set_words(u32 at, std::vector<s32> v) {
    for (u32 i = 0; i < 3; ++i) poke32(at + 4 * i, u32(v[i]));
  }
  std::vector<s16> halves(u32 at) { return {s16(peek16(at)), s16(peek16(at + 2)), s16(peek16(at + 4))}; }
  void go(u32 routine, u32 a1 = 0) {
    g::r(g::A0, kPart);
    g::r(g::A1, a1);
    ASSERT_TRUE(run(routine)) << std::hex << routine;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

}  // namespace hinged_test
