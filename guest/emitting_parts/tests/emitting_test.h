// Fixture of the emitting-part tests: a part, its owner and a parent part in
// the pool, the track routines scripted, every callee recorded with what it
// saw (the drawn pose, the emitter's angles, the arctangent's arguments).
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <deque>
#include <vector>

#include "guest/emitting_parts/emitting_parts.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/world_angles.h"

namespace emitting_test {

using namespace emitting_parts;
using vec3 = std::array<s32, 3>;
using mat9 = std::array<s16, 9>;
using ang3 = std::array<s16, 3>;

constexpr u32 kPart = 0x802F4DB0u + 696u * 10;
constexpr u32 kOwner = 0x802F4DB0u + 696u * 11;
constexpr u32 kParent = 0x802F4DB0u + 696u * 12;
constexpr mat9 kIdentity{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};

struct drawn {
  u32 model, pos_addr, mat_addr;
  vec3 pos;
  mat9 mat;
};
struct emitted {
  u32 point_addr;
  vec3 point;
  ang3 angles;
  u32 id, strength;
};
struct atan_call {
  float y, x;
};

class EmittingTest : public GuestRoutineTest {
 protected:
  std::vector<drawn> draws;
  std::vector<emitted> emits;
  std::vector<atan_call> atans;
  std::deque<float> atan_results;
  vec3 track_offset{};
  ang3 track_angles{};

  static vec3 get3(u32 a) { return {g::rds32(a), g::rds32(a + 4), g::rds32(a + 8)}; }
  static void set3(u32 a, vec3 v) {
    for (u32 i = 0; i < 3; ++i) g::wr32(a + 4 * i, u32(v[i]));
  }
  static mat9 get9(u32 a) {
    mat9 m;
    for (u32 i = 0; i < 9; ++i) m[i] = g::rds16(a + 2 * i);
    return m;
  }
  static void set9(u32 a, mat9 m) {
    for (u32 i = 0; i < 9; ++i) g::wr16(a + 2 * i, u16(m[i]));
  }

  void SetUp() override {
    GuestRoutineTest::SetUp();
    draws.clear();
    emits.clear();
    atans.clear();
    atan_results.clear();
    track_offset = {};
    track_angles = {};
    stub(kTrackOpen, [](u32) { g::wr16(g::r(g::A2), 1); });  // an open track of format 1
    stub(kTrackEval, [this](u32) {
      set3(g::r(g::A2), track_offset);
      for (u32 i = 0; i < 3; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(track_angles[i]));
    });
    stub(kModelPacket, [this](u32) {
      draws.push_back({g::r(g::A0), g::r(g::A1), g::r(g::A2), get3(g::r(g::A1)), get9(g::r(g::A2))});
    });
    stub(kDustParticles, [this](u32) {
      const u32 a = g::r(g::A1);
      emits.push_back({g::r(g::A0), get3(g::r(g::A0)), {g::rds16(a), g::rds16(a + 2), g::rds16(a + 4)}, g::r(g::A2),
                       g::r(g::A3)});
    });
    stub(kArctan, [this](u32) {
      atans.push_back({bits_f32(g::f(12).bits), bits_f32(g::f(14).bits)});
      float r = 0;
      if (!atan_results.empty()) {
        r = atan_results.front();
        atan_results.pop_front();
      }
      g::f(0, g::fs::of_bits(f32_bits(r)));
    });
    for (u32 s : {kMovementSound, kMovementSoundByPlayer, kMovementMeasure, kPairedSpawn}) stub(s);
    // Sine table: sin 0 = 0, cos 0 = 1.
    poke16(prog::kSineTable + 2 * 0x4000, 0x4000);
    // The part: owner 11, parent 12, model 200, tracks 5 and 6, an open track.
    poke16(kPart + PART_OWNER, 11);
    poke16(kPart + PART_PARENT, 12);
    poke16(kPart + PART_MODEL, 200);
    poke16(kPart + PART_NO, 5);
    poke16(kPart + PART_TRACK_MIRROR, 6);
    poke16(kPart + PART_TRACK_STATE, 1);
    poke16(kOwner + OBJ_FRAME_STATE, 2);
    poke32(kOwner + OBJ_TRACK_BANK, 0x80170000u);
    poke16(kOwner + OWNER_OBJECT_ID, 0xFF85);  // -123
    set9(kOwner + OBJ_WORLD_MATRIX, kIdentity);
    set9(kParent + PART_MATRIX, kIdentity);
    // Every block: matrix scale 2^-14, conversions x 1 / 1 against 4096.
    for (u32 b : {kSpawningConsts, kMeasuredConsts, kLaggingConsts}) {
      pokef(b, 1.0f / 16384);
      for (int k = 1; k <= 5; ++k) {
        pokef(conversion(b, k), 1.0f);
        pokef(conversion(b, k) + 4, 1.0f);
        pokef(conversion(b, k) + 8, 4096.0f);
      }
    }
  }
  void run_part(u32 routine) {
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(routine)) << std::hex << routine;
  }

  // A fixture in which every term shows: the whole sine table, track angles
  // that turn all three axes, owner and parent frames with no zero, one or
  // mirrored element (different from each other), and each block its own
  // matrix scale and five conversions that differ from each other and from
  // the other blocks' (none with factor or divisor 1).
  static constexpr vec3 kOwnerAt = {40009, -12011, 7001}, kParentAt = {-3011, 25013, -9001};
  static constexpr u32 kBlocks[3] = {kSpawningConsts, kMeasuredConsts, kLaggingConsts};
  static float block_scale(int b) { return float(3 + 2 * b) / 65536.0f; }
  static fixture::conv_consts block_conv(int b, int k) {
    return {1.0f + 0.75f * float(5 * b + k), 0.5f + 0.125f * float(k) + 0.03125f * float(b),
            100.0f + 37.0f * float(k) + 11.0f * float(b)};
  }
  void every_term_shows() {
    fixture::fill_sine_table(prog::kSineTable);
    for (int b = 0; b < 3; ++b) {
      pokef(kBlocks[b], block_scale(b));
      for (int k = 1; k <= 5; ++k) {
        const auto c = block_conv(b, k);
        pokef(conversion(kBlocks[b], k), c.k1);
        pokef(conversion(kBlocks[b], k) + 4, c.k2);
        pokef(conversion(kBlocks[b], k) + 8, c.split);
      }
    }
    set9(kOwner + OBJ_WORLD_MATRIX, fixture::kFrameB);
    set9(kParent + PART_MATRIX, fixture::kFrameA);
    set3(kOwner + OBJ_WORLD_POS, kOwnerAt);
    set3(kParent + PART_POS, kParentAt);
    track_offset = fixture::kTrackOffset;
    track_angles = {fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]};
    atan_results = {50.5f, 60.25f, 70.75f};
  }

  // The pose the member stores on the owner's or the parent part's frame
  // with block b's matrix scale.
  static fixture::part_pose expected_pose(bool on_owner, bool mirrored, int b) {
    return fixture::expected_part_pose(mirrored, on_owner ? fixture::kFrameB : fixture::kFrameA,
                                       on_owner ? kOwnerAt : kParentAt, block_scale(b));
  }

  // The emitter's angles (x, y, z) from a part matrix through block b's
  // conversions, and the arctangents asked for, for arctangent answers in
  // turn: row 1 up or down (case A), row 1 on +y with row 0 flat (case B),
  // every other matrix (case C). With `no_z` the z angle is 0 and not asked.
  struct emit_steps {
    std::vector<fixture::atan_args> asked;
    ang3 angles;
  };
  static emit_steps expected_emit(const mat9& m, const std::vector<float>& answers, int b, bool no_z) {
    emit_steps out{{}, {0, 0, 0}};
    size_t next = 0;
    auto ask = [&](float y, float x) {
      out.asked.push_back({y, x});
      return next < answers.size() ? answers[next++] : 0.0f;
    };
    auto conv = [b](float v, int k) { return s16(fixture::conv_angle(v, block_conv(b, k))); };
    const s32 m00 = m[0], m01 = m[1], m02 = m[2], m10 = m[3], m11 = m[4], m12 = m[5], m20 = m[6], m22 = m[8];
    if (m10 == 0 && m11 == 0) {
      out.angles[0] = m12 >= 0 ? 0x4000 : s16(0xC000);
      if (!no_z) out.angles[2] = conv(ask(float(m01), float(m00)), 1);
      return out;
    }
    if (m10 == 0 && m11 > 0 && m12 == 0) {
      out.angles[1] = conv(ask(float(m20), float(m22)), 2);
      return out;
    }
    if (!no_z) out.angles[2] = conv(ask(-float(m10), float(m11)), 3);
    const float h = float(m10) * float(m10) + float(m11) * float(m11);
    out.angles[0] = conv(ask(float(m12), h < 0.0f ? 0.0f : std::sqrt(h)), 4);
    const float u0 = float(m11), u1 = float(-m10);
    const float w0 = float(s32(u32(m12) * u32(m10))), w1 = float(s32(u32(m11) * (0u - u32(m12))));
    const float w2 = float(s32(u32(m10) * u32(m10) + u32(m11) * u32(m11)));
    float a = (u0 * float(m00) + u1 * float(m01)) + 0.0f * float(m02);
    float bb = (w0 * float(m00) + w1 * float(m01)) + w2 * float(m02);
    const float big_u = (u0 * u0 + u1 * u1) + 0.0f;
    if (big_u <= 0.0f) return out;
    a = a / std::sqrt(big_u);
    const float big_w = (w0 * w0 + w1 * w1) + w2 * w2;
    if (big_w <= 0.0f) return out;
    bb = bb / std::sqrt(big_w);
    out.angles[1] = conv(ask(-bb, a), 5);
    return out;
  }
  // Runs `routine` (block b; `no_z`: no z angle) on the owner's and on the
  // parent part's frame, mirrored or not, in the fixture above, and checks
  // the drawn pose, the arctangents asked for and the emitter's angles.
  void check_every_term(u32 routine, int b, bool no_z) {
    for (bool on_owner : {false, true}) {
      for (bool mirrored : {false, true}) {
        SetUp();
        every_term_shows();
        if (on_owner) poke16(kPart + PART_PARENT, 11);
        poke16(kOwner + OBJ_PART_CONTROL, mirrored ? 0x0002 : 0xFFFD);
        run_part(routine);
        const auto want = expected_pose(on_owner, mirrored, b);
        ASSERT_EQ(draws.size(), 1u);
        EXPECT_EQ(draws[0].pos, want.pos) << on_owner << mirrored;
        EXPECT_EQ(draws[0].mat, want.matrix) << on_owner << mirrored;
        EXPECT_EQ(get9(kPart + PART_MATRIX), want.matrix) << on_owner << mirrored;
        const auto e = expected_emit(want.matrix, {50.5f, 60.25f, 70.75f}, b, no_z);
        ASSERT_EQ(atans.size(), e.asked.size()) << on_owner << mirrored;
        for (size_t i = 0; i < atans.size(); ++i) {
          EXPECT_EQ(atans[i].y, e.asked[i].y) << on_owner << mirrored << i;
          EXPECT_EQ(atans[i].x, e.asked[i].x) << on_owner << mirrored << i;
        }
        ASSERT_EQ(emits.size(), 1u);
        EXPECT_EQ(emits[0].angles, e.angles) << on_owner << mirrored;
        TearDown();
      }
    }
  }
};

}  // namespace emitting_test
