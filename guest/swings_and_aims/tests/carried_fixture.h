// Fixture of the carried objects' tests: the record, its parent and a link
// record in a pool, the routines they call stubbed (the matrix product
// writes a world matrix the test chooses, the arctangent answers 1.0 and
// records its arguments), and constants that tell every conversion apart.
#pragma once
#include <functional>
#include <initializer_list>
#include "guest/swings_and_aims/swings_and_aims.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/world_angles.h"

namespace carried_test {

using namespace swings_and_aims;

inline const u32 kRec = object_pool::record(10), kParent = object_pool::record(11), kLink = object_pool::record(12);
constexpr u16 kIdentity[9] = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};

class CarriedTest : public GuestRoutineTest {
 protected:
  u32 consts = 0;
  u16 world[9] = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};  // what the product writes
  std::vector<std::pair<u32, u32>> atan_args;
  u32 update_sets = 0;  // bits the update call sets in word +24

  void start(u32 base) {
    consts = base;
    atan_args.clear();
    update_sets = 0;
    std::copy(kIdentity, kIdentity + 9, world);
    stub(kObjectUpdate, [this](u32) {
      const u32 b = g::r(g::A0);
      g::wr32(b, g::rd32(b) | update_sets);
    });
    stub(kAngleMatrix, [](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(0x0100 + i));
    });
    stub(kMatrixProduct, [this](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A2) + 2 * i, world[i]);
    });
    stub(kArctan, [this](u32) {
      atan_args.push_back({g::f(12).bits, g::f(14).bits});
      g::f(0, g::fs::of_bits(f32_bits(1.0f)));
    });
    stub(kModelPacket);
    // Scales 2^-14 and 2^-13 (parent, link); conversion j of the eight
    // answers 0x10 * (j + 1).
    pokef(base, 1.0f / 16384);
    pokef(base + 0x34, 1.0f / 8192);
    for (u32 j = 0; j < 8; ++j) {
      const u32 t = base + (j < 4 ? 4 : 0x38) + 12 * (j % 4);
      pokef(t, float(0x10 * (j + 1)));
      pokef(t + 4, 1.0f);
      pokef(t + 8, 1.0e9f);
    }
    // The record: carried by record 11, a kind-2 link record 12 at hand.
    poke32(kRec + 32, 0x1234);
    poke16(kRec + OBJ_PARENT_INDEX, 11);
    poke16(kRec + OBJ_PARENT_PART, 11);
    poke16(kRec + 640, 0x0155);
    for (u32 i = 0; i < 3; ++i) {
      poke32(kRec + OBJ_LOCAL_POS + 4 * i, 0x7000 + i);  // local position
      poke32(kRec + 204 + 4 * i, 0x3000 + i);            // last world position
      poke16(kRec + 248 + 2 * i, u16(0x0A00 + i));
      poke16(kRec + 254 + 2 * i, u16(0x0B00 + i));
    }
    for (u32 i = 0; i < 9; ++i) poke16(kRec + 584 + 2 * i, u16(0x0C00 + i));
    poke16(kLink + 10, 2);
  }
  // The carrier's matrix rows (0, 1, 0), (0.5, 0, 0), (0, 0, -1) and local
  // position (100, 201, 300): world = (100.5, 100, -300) + carrier position.
  void carrier(u32 matrix, u32 pos, s32 q0, s32 q1, s32 q2) {
    const u16 m[9] = {0, 0x4000, 0, 0x2000, 0, 0, 0, 0, 0xC000};
    for (u32 i = 0; i < 9; ++i) poke16(matrix + 2 * i, m[i]);
    poke32(pos, u32(q0));
    poke32(pos + 4, u32(q1));
    poke32(pos + 8, u32(q2));
    poke32(kRec + OBJ_LOCAL_POS, 100);
    poke32(kRec + OBJ_LOCAL_POS + 4, 201);
    poke32(kRec + 200, 300);
  }
  // Carried by the parent or through the link record, with world matrices
  // that have no zero, one or mirrored element (full, upright, row 1 on y),
  // the two paths' four triples (at the routine's constants + 4 and + 0x38)
  // all different, and arctangents that answer each call differently: every
  // step of the world angles, the z path's mixed terms among them. `go`
  // runs the routine; the fixture is started again for each case.
  void check_every_triple(const std::function<bool()>& go) {
    const u32 base = consts;
    for (bool via_link : {false, true}) {
      for (const auto* m : {&fixture::kFrameA, &fixture::kLevelFrame, &fixture::kUprightFrame}) {
        SetUp();
        const u32 p = base + 4, l = base + 0x38;
        fixture::put_consts(p, p + 12, p + 24, p + 36, fixture::kAngleSetA);
        fixture::put_consts(l, l + 12, l + 24, l + 36, fixture::kAngleSetB);
        for (u32 i = 0; i < 9; ++i) world[i] = u16((*m)[i]);
        stub(kArctan, fixture::answering_arctan(atan_args, fixture::kAtanAnswers));
        if (via_link) poke16(kRec + OBJ_PARENT_PART, 12);
        ASSERT_TRUE(go());
        const auto want =
            fixture::world_angles(*m, fixture::kAtanAnswers, via_link ? fixture::kAngleSetB : fixture::kAngleSetA);
        EXPECT_EQ(fixture::asked(atan_args), want.asked) << via_link;
        EXPECT_EQ(angles(), (std::vector<u32>{want.angles[0], want.angles[1], want.angles[2]})) << via_link;
        TearDown();
      }
    }
  }
  void set_world(std::initializer_list<u16> v) { std::copy(v.begin(), v.end(), world); }
  std::vector<u32> angles() { return {peek16(kRec + 254), peek16(kRec + 256), peek16(kRec + 258)}; }
  std::vector<u32> words(u32 a) { return {peek32(a), peek32(a + 4), peek32(a + 8)}; }
  std::vector<u32> halves(u32 a, u32 n) {
    std::vector<u32> v;
    for (u32 i = 0; i < n; ++i) v.push_back(peek16(a + 2 * i));
    return v;
  }
  static std::pair<u32, u32> args(float y, float x) { return {f32_bits(y), f32_bits(x)}; }
  // Callee-saved registers with canaries; checked after the run.
  void canaries() {
    for (int i = 0; i < 8; ++i) g::r(g::S0 + i, 0x5A000000u + u32(i));
    g::f(20, g::fs::of_bits(0x41200000u));
    g::f(22, g::fs::of_bits(0x41300000u));
  }
  // The frame the routine keeps them in, seen from a callee: s0 .. s(n-1)
  // from `s0_slot` up, ra, f20 and f22 at their slots.
  void expect_frame(u32 sp, u32 s0_slot, int n, u32 ra_slot, u32 f20_slot, u32 f22_slot) {
    for (int i = 0; i < n; ++i) EXPECT_EQ(peek32(sp + s0_slot + 4 * u32(i)), 0x5A000000u + u32(i)) << "s" << i;
    EXPECT_EQ(peek32(sp + ra_slot), kHostSite + 8);
    EXPECT_EQ(peek32(sp + f20_slot), 0x41200000u);
    EXPECT_EQ(peek32(sp + f22_slot), 0x41300000u);
    EXPECT_EQ(sp, kStackTop - (f22_slot + 4));
  }
  void expect_canaries() {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x5A000000u + u32(i)) << "s" << i;
    EXPECT_EQ(g::f(20).bits, 0x41200000u);
    EXPECT_EQ(g::f(22).bits, 0x41300000u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

}  // namespace carried_test
