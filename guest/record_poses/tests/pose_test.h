// What the pose-command tests share: this cabinet's record, a stubbed matrix
// builder that writes a chosen matrix, and pool records and placement
// entries laid out in guest memory.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "guest/record_poses/record_poses.h"
#include "guest/testing/routine_test.h"

class PoseTest : public GuestRoutineTest {
 protected:
  static constexpr u32 kRec = record_poses::kRecords;
  static constexpr u32 kRec1 = record_poses::kRecords + record_poses::kRecordSize;
  using matrix = std::array<s16, 9>;

  // A matrix with distinct entries of both signs.
  static constexpr matrix kM = {16384, -1200, 3000, 2500, 15000, -4100, -2900, 5100, 14000};

  // The matrix builder writes `m` at a3 and returns a3.
  void stub_rotation(matrix m = kM) {
    stub(record_poses::kAngleMatrix, [m](u32) {
      const u32 at = g::r(g::A3);
      for (u32 i = 0; i < 9; ++i) g::wr16(at + 2 * i, u16(m[i]));
      g::r(g::V0, at);
    });
  }

  void pose(u32 rec, std::array<s32, 3> p, std::array<s16, 3> a, u32 at = 0) {
    for (u32 i = 0; i < 3; ++i) poke32(rec + at + 4 * i, u32(p[i]));
    for (u32 i = 0; i < 3; ++i) poke16(rec + at + 12 + 2 * i, u16(a[i]));
  }
  std::array<s32, 3> words(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  std::array<s16, 3> halves(u32 a) { return {s16(peek16(a)), s16(peek16(a + 2)), s16(peek16(a + 4))}; }
  void words(u32 a, std::array<s32, 3> v) {
    for (u32 i = 0; i < 3; ++i) poke32(a + 4 * i, u32(v[i]));
  }

  // Pool record i: kind, flags, next index, and the kind-2 fields.
  void pool(s32 i, u16 flags, s16 kind, s16 next, s16 base = -1, s16 member = 0) {
    const u32 r = object_pool::record(i);
    poke16(r + object_record::REC_FLAGS, flags);
    poke16(r + object_record::REC_KIND, u16(kind));
    poke16(r + object_record::REC_NEXT, u16(next));
    poke16(r + object_record::PART_OWNER, u16(base));
    poke16(r + object_record::PART_NO, u16(member));
  }
};
