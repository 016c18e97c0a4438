// Fixture of the spawner tests: stubs for the pool allocator, the random
// byte, the arctangent, the angle matrix and the message queue that record
// what they were given (the message block is read while the queue runs),
// angle constants that pass the arctangent's result through unchanged, and
// parent records of kinds 1 and 2.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <optional>
#include <vector>

#include "guest/spawners/spawners.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/stale_records.h"
#include "guest/testing/world_angles.h"

namespace spawner_fixture {

using namespace spawners;
using vec3 = std::array<s32, 3>;
using mat9 = std::array<s16, 9>;

constexpr s32 kNewIndex = 9, kParentIndex = 4, kTagIndex = 6;
inline const u32 kNew = object_pool::record(kNewIndex);
inline const u32 kParent = object_pool::record(kParentIndex);
inline const u32 kTagRec = object_pool::record(kTagIndex);
constexpr u32 kPos = 0x80500000u, kDir = 0x80500010u;
constexpr vec3 kWorld = {0x01000010, -200, 300};
// row 0 = (0, 1, 0), row 1 = (-1, 0, 0), row 2 = (0, 0, 1).
constexpr mat9 kQuarter = {0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};
constexpr mat9 kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};

// The topic's thirteen angle blocks (multiplier, divisor, split), in
// address order.
inline constexpr u32 kAngleBlocks[13] = {0x802C0FB0u, 0x802C0FBCu, 0x802C0FCCu, 0x802C0FD8u, 0x802C0FE4u,
                                         0x802C0FF0u, 0x802C0FFCu, 0x802C1008u, 0x802C1014u, 0x802C1020u,
                                         0x802C1034u, 0x802C1040u, 0x802C104Cu};
// Block i given its own values (no multiplier or divisor of 1, a split that
// an answer of a few thousand may reach), so that a path reading another
// path's block, or a literal 1, changes the angle.
inline fixture::conv_consts own_block(u32 at) {
  u32 i = 0;
  while (kAngleBlocks[i] != at) ++i;
  return {1.25f + 0.25f * float(i), 0.5f + 0.0625f * float(i), 3000.0f + 700.0f * float(i)};
}
// The angle that the block at `at` makes of an arctangent's answer.
inline u16 own_angle(u32 at, float answer) { return fixture::conv_angle(answer, own_block(at)); }

struct message {
  u32 encoder, completion, flags;
  u16 kind;
  vec3 pos;
  std::array<u16, 4> halves;  // +16, +18, +20, +22
};

class SpawnerTest : public GuestRoutineTest {
 protected:
  std::vector<std::pair<float, float>> atan_args;  // (f12, f14)
  std::deque<float> atan_results;
  std::vector<message> messages;
  std::vector<guest_call_record> matrices;
  // The new record as the pool hands it out, with an earlier object's
  // leftovers in every field but its links; a case names every field the
  // spawner stores and checks the whole record.
  std::optional<fixture::record_image> want;

  void SetUp() override {
    GuestRoutineTest::SetUp();
    atan_args.clear();
    atan_results.clear();
    messages.clear();
    matrices.clear();
    stub(prog::kArctan, [this](u32) {
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      float r = 0.0f;
      if (!atan_results.empty()) r = atan_results.front(), atan_results.pop_front();
      g::f(0, fs::of_bits(f32_bits(r)));
    });
    stub(prog::kAngleMatrix, [this](u32) {
      matrices.push_back({0, {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)}, 0});
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(kIdentity[i] + s16(i)));
    });
    stub(kQueueMessage, [this](u32) {
      const u32 b = g::r(g::A1);
      message m{g::r(g::A0), g::r(g::A2), g::r(g::A3), g::rd16(b), {}, {}};
      for (u32 i = 0; i < 3; ++i) m.pos[i] = g::rds32(b + 4 + 4 * i);
      for (u32 i = 0; i < 4; ++i) m.halves[i] = g::rd16(b + 16 + 2 * i);
      messages.push_back(m);
    });
    stub_ret(object_pool::kAlloc, kNewIndex);
    // Every angle constant block of the topic: multiplier 1, divisor 1,
    // threshold 65536.
    for (u32 a : {0x802C0FB0u, 0x802C0FBCu, 0x802C0FCCu, 0x802C0FD8u, 0x802C0FE4u, 0x802C0FF0u, 0x802C0FFCu,
                  0x802C1008u, 0x802C1014u, 0x802C1020u, 0x802C1034u, 0x802C1040u, 0x802C104Cu}) {
      pokef(a, 1.0f);
      pokef(a + 4, 1.0f);
      pokef(a + 8, 65536.0f);
    }
    pokef(0x802C0FC8u, 1.0f / 16384);  // element scales
    pokef(0x802C102Cu, 1.0f / 16384);
    for (u32 i = 0; i < 3; ++i) poke32(kPos + 4 * i, u32(kWorld[i]));
    pokef(kDir, 3.0f);
    pokef(kDir + 4, 2.0f);
    pokef(kDir + 8, 4.0f);
    fixture::stale_record(kNewIndex);
    want.emplace(kNewIndex);
  }
  void parent(s16 kind, vec3 pos, mat9 m) {
    poke16(kParent + object_pool::REC_KIND, u16(kind));
    poke16(kParent + object_pool::REC_INDEX, kParentIndex);
    poke16(kParent + REC_ID, 0x0111);
    poke16(kParent + PART_OWNER, kTagIndex);
    poke16(kTagRec + REC_ID, 0x0222);
    const u32 p = kParent + (kind == 1 ? OBJ_WORLD_POS : PART_POS);
    const u32 mt = kParent + (kind == 1 ? OBJ_WORLD_MATRIX : PART_MATRIX);
    for (u32 i = 0; i < 3; ++i) poke32(p + 4 * i, u32(pos[i]));
    for (u32 i = 0; i < 9; ++i) poke16(mt + 2 * i, u16(m[i]));
  }
  // Writes every block's own values.
  void own_blocks() {
    for (u32 at : kAngleBlocks) {
      const fixture::conv_consts k = own_block(at);
      pokef(at, k.k1);
      pokef(at + 4, k.k2);
      pokef(at + 8, k.split);
    }
  }
  void kind_entry(u32 kind, u32 word0, u32 handler) {
    poke32(kKindTable + 8 * kind, word0);
    poke32(kKindTable + 8 * kind + 4, handler);
  }
  vec3 words(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  mat9 halves9(u32 a) {
    mat9 m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(a + 2 * i));
    return m;
  }
  // The header fields every spawner writes, and the world position, named
  // in the record's image; the case adds its own fields and checks it.
  fixture::record_image& expect_header(u16 flags, s16 parent_index) {
    want->w16(object_pool::REC_INDEX, kNewIndex).w16(object_pool::REC_FLAGS, flags).w16(object_pool::REC_KIND, 5);
    for (u32 off : {14u, 16u, 18u, 20u, 26u}) want->w16(off, 0);
    want->w16(SEQ_PARENT, u16(parent_index));
    for (u32 i = 0; i < 3; ++i) want->w32(SEQ_POS + 4 * i, u32(kWorld[i]));
    return *want;
  }
  // The matrix the angle-matrix stub builds, at `at`.
  void stub_matrix(u32 at) {
    for (u32 i = 0; i < 9; ++i) want->w16(at + 2 * i, u16(kIdentity[i] + s16(i)));
  }
};

}  // namespace spawner_fixture
