// What the tests of the tracked and the rigid part share: a root, a parent
// part and the part under test in the pool, a few sine table entries, and
// stubs of the track, draw, sound, arctangent and particle routines.
#pragma once
#include <gtest/gtest.h>

#include <array>

#include "guest/testing/routine_test.h"
#include "guest/tracked_model_parts/tracked_model_parts.h"

namespace part_fixture {

using namespace tracked_model_parts;
using matrix = std::array<s16, 9>;
using vec = std::array<s32, 3>;
constexpr matrix kIdentity = {16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
constexpr matrix kQuarter = {0, 16384, 0, -16384, 0, 0, 0, 0, 16384};  // a quarter turn about z
constexpr u32 kAtan2 = prog::kArctan;

class PartTest : public GuestRoutineTest {
 protected:
  static constexpr s32 kRoot = 8, kParent = 9, kPart = 10;
  const u32 root = object_pool::record(kRoot), parent = object_pool::record(kParent), part = object_pool::record(kPart);
  vec track_pos = {10, 20, 30};
  std::array<s16, 3> track_angles = {0, 0, 0};

  void SetUp() override {
    GuestRoutineTest::SetUp();
    track_pos = {10, 20, 30};
    track_angles = {0, 0, 0};
    sine(0, 0, 16384);
    pokef(kTrackScale, 1.0f / 16384.0f);
    stub(kTrackOpen, [](u32) { g::wr16(g::r(g::A2), 0xFFFF); });
    stub(kTrackEval, [this](u32) {
      for (u32 i = 0; i < 3; ++i) g::wr32(g::r(g::A2) + 4 * i, u32(track_pos[i]));
      for (u32 i = 0; i < 3; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(track_angles[i]));
    });
    stub(kModelPacket);
    stub(kModelPacketAlt);
    poke16(root + object_pool::REC_KIND, 1);
    poke16(parent + object_pool::REC_KIND, 2);
    poke16(part + object_pool::REC_KIND, 2);
    poke16(part + PART_OWNER, kRoot);
    poke16(part + PART_PARENT, kRoot);
    poke16(part + PART_MODEL, 300);
    poke16(part + PART_TRACK_STATE, 0xFFFF);  // an open track
    poke16(part + PART_NO, 4);
    poke16(part + PART_TRACK_MIRROR, 5);
    poke16(root + OBJ_FRAME_STATE, 2);
    poke32(root + OBJ_TRACK_BANK, 0x80200000u);
    poke16(root + OBJ_TRACK_FRAME, 17);
    put(root + OBJ_WORLD_POS, {1000, -2000, 30});
    write(root + OBJ_WORLD_MATRIX, kIdentity);
  }
  // Sine table: sin(a) and cos(a) = the entry a quarter turn on.
  void sine(u32 a, s16 s, s16 c) {
    poke16(prog::kSineTable + 2 * (a & 0xFFFF), u16(s));
    poke16(prog::kSineTable + 2 * ((a + 0x4000) & 0xFFFF), u16(c));
  }
  void put(u32 at, const vec& v) {
    for (u32 i = 0; i < 3; ++i) poke32(at + 4 * i, u32(v[i]));
  }
  vec get(u32 at) { return {s32(peek32(at)), s32(peek32(at + 4)), s32(peek32(at + 8))}; }
  static void write(u32 at, const matrix& m) {
    for (u32 i = 0; i < 9; ++i) g::wr16(at + 2 * i, u16(m[i]));
  }
  matrix read(u32 at) {
    matrix m{};
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(at + 2 * i));
    return m;
  }
  int draws() const { return count(kModelPacket) + count(kModelPacketAlt); }
};

}  // namespace part_fixture
