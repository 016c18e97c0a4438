// Fixture of the sliding parts' tests: a root record at (1000, 2000, 3000)
// with a full orientation (fixture::kFrameB: no 0, no 0x4000, no element
// equal to its mirror), a part hanging on it, a second part that can serve
// as a parent with a matrix that differs from the root's in every element,
// matrix factors of their own for the three steps (1.5, 2.5 and 3.5 over
// 16384), the step's state table, a sound set with its object-sound switch
// on, and the draw and sound routines stubbed.
#pragma once
#include <array>
#include <vector>

#include "guest/sliding_parts/sliding_parts.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

namespace sliding_test {

using namespace sliding_parts;

constexpr s32 kRootIdx = 10, kPartIdx = 20, kParentIdx = 30;
const u32 kRoot = object_pool::record(kRootIdx), kPart = object_pool::record(kPartIdx),
          kParentPart = object_pool::record(kParentIdx);
constexpr u32 kSounds = 0x80210000u;  // the current sound set

class SlidingTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 a : {prog::kModelPacket, prog::kSoundRequest}) stub(a);
    stub_ret(prog::kSoundCodePick, 0x0001FFF0u);  // the chosen code: -16 in its low halfword
    pokef(kSlideScale, 1.5f / 16384);
    pokef(kTwoWayScale, 2.5f / 16384);
    pokef(kTwoStageScale, 3.5f / 16384);
    const u32 table[6] = {0x800E7A90u, 0x800E7CDCu, 0x800E7B40u, 0x800E7BD0u, 0x800E7CDCu, 0x800E7C58u};
    for (u32 i = 0; i < 6; ++i) poke32(kStateTable + 4 * i, table[i]);
    poke32(prog::kSoundSet, kSounds);
    poke16(kSounds + 4, 1);
    poke32(kRoot + OBJ_WORLD_POS, 1000);
    poke32(kRoot + OBJ_WORLD_POS + 4, 2000);
    poke32(kRoot + OBJ_WORLD_POS + 8, 3000);
    fixture::put(kRoot + OBJ_WORLD_MATRIX, fixture::kFrameB);
    poke16(kRoot + REC_ID, 0x0321);
    poke16(kPart + PART_OWNER, u16(kRootIdx));
    poke16(kPart + PART_PARENT, u16(kRootIdx));
    poke16(kPart + PART_MODEL, 200);
  }
  void matrix(u32 at, std::initializer_list<s16> v) {
    u32 i = 0;
    for (s16 x : v) poke16(at + 2 * i++, u16(x));
  }
  std::vector<s32> pos() {
    return {s32(peek32(kPart + PART_POS)), s32(peek32(kPart + PART_POS + 4)), s32(peek32(kPart + PART_POS + 8))};
  }
  // Where an offset (x, y, z) lies on the root with matrix factor k: the
  // offset as a row vector times the root's matrix scaled by k, plus the
  // root's position, in the step's single-precision order, truncated.
  static std::vector<s32> on_root(s32 x, s32 y, s32 z, float k) {
    const auto p = fixture::part_position({x, y, z}, fixture::kFrameB, {1000, 2000, 3000}, k);
    return {p[0], p[1], p[2]};
  }
  std::vector<s16> part_matrix() {
    std::vector<s16> v;
    for (u32 i = 0; i < 9; ++i) v.push_back(s16(peek16(kPart + PART_MATRIX + 2 * i)));
    return v;
  }
  // A part (index 30) on the root as the parent: position (10, 20, 30) and
  // a full matrix (no 0, no 0x4000, no element equal to its mirror), rows
  // (9001, -3001, 5003), (2003, 11003, -7001), (-4001, 6007, 13001).
  static constexpr std::array<s16, 9> kParentMatrix = {9001, -3001, 5003, 2003, 11003, -7001, -4001, 6007, 13001};
  void parent_part() {
    poke16(kPart + PART_PARENT, u16(kParentIdx));
    poke32(kParentPart + PART_POS, 10);
    poke32(kParentPart + PART_POS + 4, 20);
    poke32(kParentPart + PART_POS + 8, 30);
    for (u32 i = 0; i < 9; ++i) poke16(kParentPart + PART_MATRIX + 2 * i, u16(kParentMatrix[i]));
  }
  std::vector<s16> parent_matrix() const { return {kParentMatrix.begin(), kParentMatrix.end()}; }
};

}  // namespace sliding_test
