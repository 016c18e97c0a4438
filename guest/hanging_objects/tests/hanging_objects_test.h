// Fixture of the hanging objects' tests: an object record, a parent object
// and a carrier, the common update, matrix builders, arctangent and draw
// stubbed (the builders write chosen matrices, the arctangent answers 1, 2,
// 3 in turn), and the constants of one routine: factor 1/16384 on the parent
// path and 2/16384 on the carrier path, and triples whose conversions tell
// each angle apart.
#pragma once
#include <cstring>

#include "guest/hanging_objects/hanging_objects.h"
#include "guest/testing/routine_test.h"

namespace hanging_test {

using namespace hanging_objects;

constexpr s32 kRecIdx = 10, kParentIdx = 20, kCarrierIdx = 30;
const u32 kRec = object_pool::record(kRecIdx), kParent = object_pool::record(kParentIdx),
          kCarrier = object_pool::record(kCarrierIdx);
const std::vector<s16> kIdentity{16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
const std::vector<s16> kLocal{1, 2, 3, 4, 5, 6, 7, 8, 9};  // what the angle-matrix builder writes

inline float as_float(u32 b) {
  float f;
  std::memcpy(&f, &b, 4);
  return f;
}

// The triples: vertical heading, heading, pitch, roll. K1 differs per triple,
// K2 is 1 on the parent path and 2 on the carrier path, K3 1500.
constexpr float kK1[4] = {1000, 1100, 1200, 1300};

class HangingTest : public GuestRoutineTest {
 protected:
  u32 consts = 0;
  std::vector<s16> world;  // what the matrix product writes
  std::vector<std::pair<float, float>> atans;
  void setup(u32 constants) {
    consts = constants;
    atans.clear();
    world = kIdentity;
    for (u32 a : {prog::kObjectUpdate, prog::kModelPacket}) stub(a);
    stub(prog::kAngleMatrix, [](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(kLocal[i]));
    });
    stub(prog::kMatrixProduct, [this](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A2) + 2 * i, u16(world[i]));
    });
    stub(prog::kArctan, [this](u32) {
      atans.push_back({as_float(g::f(12).bits), as_float(g::f(14).bits)});
      g::f(0, g::fs::of_bits(f32_bits(float(atans.size()))));
    });
    for (u32 path = 0; path < 2; ++path) {
      const u32 base = consts + 52 * path;
      pokef(base, (path ? 2.0f : 1.0f) / 16384);
      for (u32 t = 0; t < 4; ++t) {
        pokef(base + 4 + 12 * t, kK1[t]);
        pokef(base + 8 + 12 * t, path ? 2.0f : 1.0f);
        pokef(base + 12 + 12 * t, 1500.0f);
      }
    }
    poke32(kRec + REC_DESCRIPTOR, 1);
    poke16(kRec + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(kRec + OBJ_PARENT_PART, 0xFFFF);
    poke16(kRec + OBJ_MODEL, 200);
    words(kRec + OBJ_LOCAL_POS, {10, 20, 30});
    poke32(kParent + OBJ_WORLD_POS, 100);
    poke32(kParent + OBJ_WORLD_POS + 8, u32(-50));
    poke16(kCarrier + object_pool::REC_KIND, 2);
    words(kCarrier + PART_POS, {-7, 8, 9});
  }
  void words(u32 at, std::vector<s32> v) {
    for (u32 i = 0; i < v.size(); ++i) poke32(at + 4 * i, u32(v[i]));
  }
  void halves(u32 at, std::vector<s16> v) {
    for (u32 i = 0; i < v.size(); ++i) poke16(at + 2 * i, u16(v[i]));
  }
  std::vector<s32> words_at(u32 at, u32 n = 3) {
    std::vector<s32> v;
    for (u32 i = 0; i < n; ++i) v.push_back(s32(peek32(at + 4 * i)));
    return v;
  }
  std::vector<s16> halves_at(u32 at, u32 n) {
    std::vector<s16> v;
    for (u32 i = 0; i < n; ++i) v.push_back(s16(peek16(at + 2 * i)));
    return v;
  }
  void go(u32 routine) {
    g::r(g::A0, kRec);
    g::r(g::S3, 0x3333);
    g::f(20, g::fs::of_bits(0x12345678u));
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S3), 0x3333u);
    EXPECT_EQ(g::f(20).bits, 0x12345678u);
  }
};

}  // namespace hanging_test
