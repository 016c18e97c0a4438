// The fixture of the attached placement tests: a record hanging on parent
// record 5 or on node record 7, the constant blocks with multipliers that
// tell the triples apart, and stubs of every routine the placements call.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <utility>
#include <vector>

#include "guest/attached_placement/attached_placement.h"
#include "guest/testing/routine_test.h"

namespace placement_test {

using namespace attached_placement;
using mat9 = std::array<s16, 9>;

inline u32 pool(u32 i) { return 0x802F4DB0u + 696u * i; }
const u32 kRec = pool(2), kParent = pool(5), kNode = pool(7);
constexpr mat9 kIdentity = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
// Parent: x' = -y, y' = x, z' = z / 2 (scale 2^-14); the node's third
// column is tiny, so that its z lands between two integers.
constexpr mat9 kParentMatrix = {0, 16384, 0, -16384, 0, 0, 0, 0, 8192};
constexpr mat9 kNodeMatrix = {0, 16384, 0, -16384, 0, 0, 0, 0, 1};
constexpr float kQ14 = 1.0f / 16384.0f, kQ13 = 1.0f / 8192.0f;

class PlacementTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (u32 b : {kRollingBlock, kTurningBlock, kAimingBlock}) write_block(b);
    // The pose routine's sets: parent 2, 3, 5, 7 and node 13, 17, 19, 23.
    pokef(kPoseParentScale, kQ14);
    pokef(kPoseNodeScale, kQ13);
    write_triples(kPoseParentAngles, {2, 3, 5, 7});
    write_triples(kPoseNodeAngles, {13, 17, 19, 23});

    poke16(kRec + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(kRec + OBJ_PARENT_PART, 0xFFFF);
    poke32(kRec + REC_DESCRIPTOR, 1);
    for (u32 j = 0; j < 3; ++j) {
      poke32(kRec + OBJ_LOCAL_POS + 4 * j, 100 * (j + 1));
      poke32(kRec + OBJ_WORLD_POS + 4 * j, u32(-7 * s32(j + 1)));
      poke32(kParent + OBJ_WORLD_POS + 4 * j, 1000 * (j + 1));
      poke32(kNode + PART_POS + 4 * j, u32(-1000 * s32(j + 1)));
      poke16(kRec + OBJ_WORLD_ANGLES + 2 * j, u16(0x700 + j));
    }
    poke16(kRec + OBJ_LOCAL_ANGLES, 0x100);
    poke16(kRec + OBJ_LOCAL_ANGLES + 2, 0x1234);
    poke16(kRec + OBJ_LOCAL_ANGLES + 4, 0xFF00);
    for (u32 e = 0; e < 9; ++e) poke16(kRec + OBJ_WORLD_MATRIX + 2 * e, u16(0x70 + e));
    put(kParent + OBJ_WORLD_MATRIX, kParentMatrix);
    put(kNode + PART_MATRIX, kNodeMatrix);
    poke16(kNode + REC_KIND, 2);

    own = kIdentity;
    product = kIdentity;
    update_sets = 0;
    atan_args.clear();
    atan_results.clear();
    angle_args.clear();
    stub(prog::kObjectUpdate,
         [this](u32) { g::wr32(kRec + OBJ_STATE_FLAGS, g::rd32(kRec + OBJ_STATE_FLAGS) | update_sets); });
    stub(kAngleBlend);
    stub(prog::kAngleMatrix, [this](u32) {
      angle_args.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)});
      put(g::r(g::A3), own);
    });
    stub(prog::kMatrixProduct, [this](u32) { put(g::r(g::A2), product); });
    stub(prog::kArctan, [this](u32) {
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      float r = 1.0f;
      if (!atan_results.empty()) {
        r = atan_results.front();
        atan_results.pop_front();
      }
      g::f(0, g::fs::of_bits(f32_bits(r)));
    });
    stub(kTrackTarget);
    stub(kRollResponse);
    stub(kObjectSound);
  }

  // A transform's block: parent scale 2^-14 and triples 2, 3, 5, 7; the
  // yaw 11; node scale 2^-13 and triples 13, 17, 19, 23. Divisor 1 and a
  // threshold far above, so that an angle is its multiplier times the
  // arctangent.
  void write_block(u32 b) {
    pokef(b + BLK_PARENT_SCALE, kQ14);
    write_triples(triples_at(b + BLK_PARENT_ANGLES), {2, 3, 5, 7});
    write_triple(b + BLK_YAW, 11, 1, 1e9f);
    pokef(b + BLK_NODE_SCALE, kQ13);
    write_triples(triples_at(b + BLK_NODE_ANGLES), {13, 17, 19, 23});
  }
  void write_triple(u32 a, float m, float d, float k) {
    pokef(a, m);
    pokef(a + 4, d);
    pokef(a + 8, k);
  }
  void write_triples(const angle_triples& t, std::array<float, 4> m) {
    write_triple(t.flat, m[0], 1, 1e9f);
    write_triple(t.second, m[1], 1, 1e9f);
    write_triple(t.first, m[2], 1, 1e9f);
    write_triple(t.third, m[3], 1, 1e9f);
  }
  static void put(u32 a, const mat9& m) {
    for (u32 e = 0; e < 9; ++e) g::wr16(a + 2 * e, u16(m[e]));
  }
  mat9 get(u32 a) {
    mat9 m{};
    for (u32 e = 0; e < 9; ++e) m[e] = s16(peek16(a + 2 * e));
    return m;
  }
  std::array<s32, 3> words(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  std::array<u16, 3> halves(u32 a) { return {peek16(a), peek16(a + 2), peek16(a + 4)}; }
  void attach(s16 parent, s16 node) {
    poke16(kRec + OBJ_PARENT_INDEX, u16(parent));
    poke16(kRec + OBJ_PARENT_PART, u16(node));
  }
  void place(u32 routine) {
    g::r(g::A0, kRec);
    g::r(g::S0, 0x5050);
    g::r(g::S1, 0x5151);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::S1), 0x5151u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }

  mat9 own{}, product{};
  u32 update_sets = 0;
  std::vector<std::pair<float, float>> atan_args;
  std::deque<float> atan_results;
  std::vector<std::array<u32, 4>> angle_args;
};

}  // namespace placement_test
