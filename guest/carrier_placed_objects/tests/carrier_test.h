// Fixture of the carrier-placed objects' tests: an object record, a parent
// object and a part record; the update, matrix builders, arctangent, chain
// allocation, random bytes and draw stubbed (the builders write chosen
// matrices, the arctangent answers 1, 2, 3, ... in turn), and one handler's
// 26 singles: position scale 1/16384 on the parent path and 2/16384 on the
// part path, triples whose multipliers tell the four angles apart, divisor
// 1 (parent) or 2 (part) and unsigned limit 30000.
#pragma once
#include <deque>

#include "guest/carrier_placed_objects/carrier_placed_objects.h"
#include "guest/testing/routine_test.h"

namespace carrier_test {

using namespace carrier_placed_objects;

constexpr s32 kRecIdx = 10, kParentIdx = 20, kPartIdx = 30;
const u32 kRec = object_pool::record(kRecIdx), kParent = object_pool::record(kParentIdx),
          kPart = object_pool::record(kPartIdx);
const std::vector<s16> kIdentity{16384, 0, 0, 0, 16384, 0, 0, 0, 16384};
const std::vector<s16> kLocal{1, 2, 3, 4, 5, 6, 7, 8, 9};  // what the angle-matrix builder writes
// The carrier's matrix: column 0 = (0, -1, 0), column 1 = (1, 0, 0), column 2 = (0, 0, 1).
const std::vector<s16> kCarrierMatrix{0, 0x4000, 0, -0x4000, 0, 0, 0, 0, 0x4000};

// The two handlers and where their singles lie.
struct handler {
  const char* name;
  u32 entry, consts;
};
const handler kHandlers[] = {{"chain spawner", kChainSpawner, 0x802C224Cu},
                             {"variant model", kVariantModel, 0x802C22B4u}};

// Multipliers of the gimbal heading, heading, pitch and roll triples.
constexpr float kMul[4] = {1000, 1100, 1200, 1300};

struct atan_call {
  u32 y, x;  // bits of f12 and f14
  bool operator==(const atan_call&) const = default;
};
inline atan_call at(float y, float x) { return {f32_bits(y), f32_bits(x)}; }

class CarrierTest : public GuestRoutineTest {
 protected:
  std::vector<s16> world;  // what the matrix product writes
  std::vector<atan_call> atans;
  std::deque<float> atan_results;  // empty: 1, 2, 3, ... by call
  bool update_removes = false;

  void setup(const handler& h) {
    atans.clear();
    atan_results.clear();
    update_removes = false;
    world = kIdentity;
    stub(prog::kObjectUpdate, [this](u32) {
      if (update_removes) g::wr32(g::r(g::A0), g::rd32(g::r(g::A0)) | OBJF_REMOVE);
    });
    stub(prog::kAngleMatrix, [](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(kLocal[i]));
    });
    stub(prog::kMatrixProduct, [this](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A2) + 2 * i, u16(world[i]));
    });
    stub(prog::kArctan, [this](u32) {
      atans.push_back({g::f(12).bits, g::f(14).bits});
      float r = float(atans.size());
      if (!atan_results.empty()) {
        r = atan_results.front();
        atan_results.pop_front();
      }
      g::f(0, g::fs::of_bits(f32_bits(r)));
    });
    stub_ret(object_pool::kAllocChain, 0xFFFFFFFFu);
    stub_ret(prog::kRandomByte, 0xFF);
    stub(prog::kModelPacket);
    for (u32 path = 0; path < 2; ++path) {
      const u32 base = h.consts + 52 * path;
      pokef(base, (path ? 2.0f : 1.0f) / 16384);
      for (u32 t = 0; t < 4; ++t) {
        pokef(base + 4 + 12 * t, kMul[t]);
        pokef(base + 8 + 12 * t, path ? 2.0f : 1.0f);
        pokef(base + 12 + 12 * t, 30000.0f);
      }
    }
    // No carrier; the chain already spawned (the other handler: variant 1).
    poke32(kRec + REC_DESCRIPTOR, 1);
    poke16(kRec + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(kRec + OBJ_PARENT_PART, 0xFFFF);
    poke16(kRec + OBJ_MODEL, 200);
    poke16(kRec + CHAIN_SPAWN_DONE, 1);
    words(kRec + OBJ_LOCAL_POS, {10, 20, 30});
    words(kRec + OBJ_WORLD_POS, {1, 2, 3});
    words(kRec + PLACED_PREV_POS, {-9, -9, -9});
    halves(kParent + OBJ_WORLD_MATRIX, kCarrierMatrix);
    words(kParent + OBJ_WORLD_POS, {100, 200, 300});
    poke16(kPart + REC_KIND, KIND_PART);
    halves(kPart + PART_MATRIX, kCarrierMatrix);
    words(kPart + PART_POS, {-7, 8, 9});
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
  // Runs the handler on the record; the registers it keeps come back.
  void go(u32 entry) {
    g::r(g::A0, kRec);
    for (int i = 0; i < 7; ++i) g::r(g::S0 + i, 0x1000u + u32(i));
    g::f(20, g::fs::of_bits(0x12345678u));
    g::f(22, g::fs::of_bits(0x9ABCDEF0u));
    ASSERT_TRUE(run(entry));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x1000u + u32(i));
    EXPECT_EQ(g::f(20).bits, 0x12345678u);
    EXPECT_EQ(g::f(22).bits, 0x9ABCDEF0u);
  }
};

}  // namespace carrier_test
