// The spinning twins, plain and view-scaled: flag merge and rest pose, the
// first call's rate and stamp reset, spin with ghost copies and their step
// signs, view scaling of the drawn positions, and the two nearest-sound rules.
#include <cmath>

#include "guest/spinning_parts/tests/spinning_test.h"
#include "guest/testing/fixture_values.h"

using namespace spt;

namespace {

struct twin {
  u32 routine;
  bool scaled, turned;  // view-scaled pair; second member (angle a a half turn)
  u32 mount_scale, main_scale, ghost_scale;
  vec3 offset;
};
constexpr twin kTwins[4] = {
    {0x800EACE0u, false, false, 0x802C1C10u, 0, 0, {0, 0x6400, 0x13100}},
    {0x800EB8F8u, false, true, 0x802C1C14u, 0, 0, {0, 0xA000, -0x13100}},
    {0x800EC638u, true, false, 0x802C1C18u, 0x802C1C1Cu, 0x802C1C20u, {0, 0x6400, 0x13100}},
    {0x800ED468u, true, true, 0x802C1C24u, 0x802C1C28u, 0x802C1C2Cu, {0, 0xA000, -0x13100}},
};
const float kNaN = std::nanf("");

class SpinningTwinsTest : public SpinningTest {
 protected:
  void SetUp() override {
    SpinningTest::SetUp();
    // Different values at each address so a routine reading another's shows.
    for (u32 a = 0x802C1C10u; a <= 0x802C1C2Cu; a += 4) pokef(a, 1.0f / 1024.0f);
    for (const twin& t : kTwins) {
      pokef(t.mount_scale, 1.0f / 16384.0f);
      if (t.scaled) {
        pokef(t.main_scale, 2.0f);
        pokef(t.ghost_scale, 0.5f);
      }
    }
    poke16(kPart + PART_ANGLE_Y, 0x1000);
    poke16(kRoot + SPIN_RATE, 0x100);
    poke32(kFrameCounter, 10);
    poke32(kSlotStamp, 10);
    pokef(kSlotDistance, 1.0e30f);
    // Stale angles and offsets from an earlier pose: the routine sets them each call.
    poke16(kPart + PART_ANGLES, 0x2345);
    poke16(kPart + PART_ANGLE_Z, 0x3456);
    set_pos(kPart + PART_OFFSET, {0x777, -0x888, 0x999});
  }
  u32 draw_addr(const twin& t) const { return t.scaled ? kModelPacketParam : kModelPacket; }
  mat9 pose(const twin& t, u32 b) const { return t.turned ? turned_matrix(b) : spin_matrix(b); }
};

TEST_F(SpinningTwinsTest, ReleaseAndRestPose) {
  for (const twin& t : kTwins) {
    SetUp();
    poke16(kPart + PART_PARENT, kMountIndex);
    poke16(kMount + REC_FLAGS, 0x8008);
    poke16(kPart + REC_FLAGS, 0x0001);
    run_part(t.routine);
    EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x8009) << std::hex << t.routine;
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(peek16(kPart + PART_ANGLE_Y), 0x1000);
    TearDown();

    SetUp();
    poke16(kRoot + OBJ_FRAME_STATE, 0);
    poke16(kPart + SPIN_FIRST, 0);
    poke32(kPart + PART_POS + 4, 77);
    poke32(kPart + PART_OFFSET + 8, 77);
    set_mat(kPart + SPIN_COPY_MATRIX, kCycle);
    run_part(t.routine);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(get_pos(kPart + PART_POS), (vec3{0, 0, 0}));
    EXPECT_EQ(get_pos(kPart + PART_OFFSET), (vec3{0, 0, 0}));
    EXPECT_EQ(get_mat(kPart + PART_MATRIX), kIdentity);
    EXPECT_EQ(get_mat(kPart + SPIN_COPY_MATRIX), kCycle);
    EXPECT_EQ(peek16(kPart + SPIN_FIRST), 0);
    EXPECT_EQ(peek16(kRoot + SPIN_RATE), 0x100);
    EXPECT_EQ(peek32(kSlotStamp), 10u);
    TearDown();
  }
}

TEST_F(SpinningTwinsTest, FirstCallSetsTheRateAndResetsTheStamp) {
  for (const twin& t : kTwins) {
    for (u16 first : {u16(0), u16(1)}) {
      SetUp();
      poke16(kPart + SPIN_FIRST, first);
      poke16(kRoot + SPIN_RATE, 0x7777);
      poke16(kPart + PART_MODEL, 127);  // silent: the stamp shows the reset
      run_part(t.routine);
      EXPECT_EQ(peek16(kPart + SPIN_FIRST), 1);
      EXPECT_EQ(peek16(kRoot + SPIN_RATE), first ? 0x7777 : 0x438) << std::hex << t.routine;
      EXPECT_EQ(peek32(kSlotStamp), first ? 10u : 9u);
      EXPECT_EQ(peek16(kPart + PART_ANGLE_Y), u16(0x1000 - (first ? 0x7777 : 0x438)));
      EXPECT_EQ(get_pos(kPart + PART_OFFSET), t.offset);
      EXPECT_EQ(peek16(kPart + PART_ANGLES), t.turned ? 0x8000 : 0);
      TearDown();
    }
  }
}

TEST_F(SpinningTwinsTest, SpinAndGhostCopies) {
  struct spin_case {
    bool turned;
    s16 rate;
    u16 pause;
    u32 frame;
    s16 model;
    u16 spin_after;
    std::vector<u32> angles;  // main copy, then the ghosts
  };
  const spin_case cases[] = {
      {false, 0x100, 0, 10, 200, 0x0F00, {0x0F00, 0x1090, 0x1220}},
      {false, -0x100, 0, 10, 200, 0x1100, {0x1100, 0x0F70, 0x0DE0}},  // negative rate: step -400
      {false, 0, 0, 10, 200, 0x1000, {0x1000, 0x1190, 0x1320}},
      {true, 0x100, 0, 10, 200, 0x0F00, {0x0F00, 0x0D70, 0x0BE0}},  // second member: -400 for > 0
      {true, -0x100, 0, 10, 200, 0x1100, {0x1100, 0x1290, 0x1420}},
      {true, 0, 0, 10, 128, 0x1000, {0x1000, 0x1190, 0x1320}},       // 0: +400 for both; 128 drawn
      {false, 0x100, 0, 11, 200, 0x0F00, {0x8F00, 0x9090, 0x9220}},  // odd: all copies half turned
      {false, 0x100, 1, 11, 200, 0x1000, {0x1000}},                  // paused: main copy only
      {true, 0x100, 0, 11, 127, 0x0F00, {}},                         // no model
  };
  for (const twin& t : kTwins) {
    for (const spin_case& c : cases) {
      if (c.turned != t.turned) continue;
      SetUp();
      poke16(kRoot + SPIN_RATE, u16(c.rate));
      poke16(kPause, c.pause);
      poke32(kFrameCounter, c.frame);
      poke32(kSlotStamp, c.frame);
      poke16(kPart + PART_MODEL, u16(c.model));
      set_mat(kPart + SPIN_COPY_MATRIX, kCycle);
      run_part(t.routine);
      SCOPED_TRACE(testing::Message() << std::hex << t.routine << " rate " << c.rate << " frame " << c.frame);
      EXPECT_EQ(peek16(kPart + PART_ANGLE_Y), c.spin_after);
      EXPECT_EQ(get_mat(kPart + PART_MATRIX), pose(t, c.angles.empty() ? 0x8F00 : c.angles[0]));
      ASSERT_EQ(draws.size(), c.angles.size());
      for (size_t k = 0; k < draws.size(); ++k) {
        EXPECT_EQ(calls()[k].addr, draw_addr(t)) << k;
        EXPECT_EQ(draws[k].model, u32(c.model)) << k;
        EXPECT_EQ(draws[k].mat, kPart + (k == 0 ? PART_MATRIX : SPIN_COPY_MATRIX)) << k;
        EXPECT_EQ(draws[k].m, pose(t, c.angles[k])) << k;
        if (t.scaled)
          EXPECT_EQ(draws[k].a3, 0x6000u) << k;
        else
          EXPECT_EQ(draws[k].pos, kPart + PART_POS) << k;
      }
      EXPECT_EQ(get_mat(kPart + SPIN_COPY_MATRIX), c.angles.size() == 3 ? pose(t, c.angles[2]) : kCycle);
      TearDown();
    }
  }
}

TEST_F(SpinningTwinsTest, ViewScaledPositionsKeepTheDirectionFromTheViewOrigin) {
  struct scale_case {
    u32 routine;
    vec3 part, main, ghost;
  };
  const scale_case cases[] = {
      // p - O = (899, 27400, 80779): main x 2, ghosts x 0.5 truncated toward zero.
      {0x800EC638u, {1000, 27600, 81080}, {1899, 55000, 161859}, {550, 13900, 40690}},
      // p - O = (899, 42760, -75381): -37690.5 + 301 truncates up to -37389.
      {0x800ED468u, {1000, 42960, -75080}, {1899, 85720, -150461}, {550, 21580, -37389}},
  };
  for (const scale_case& c : cases) {
    SetUp();
    set_pos(kCameraOrigin, {101, 200, 301});
    run_part(c.routine);
    EXPECT_EQ(get_pos(kPart + PART_POS), c.part);
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].p, c.main);
    EXPECT_EQ(draws[1].p, c.ghost);
    EXPECT_EQ(draws[2].p, c.ghost);
    EXPECT_NE(draws[0].pos, kPart + PART_POS);
    EXPECT_EQ(draws[1].pos, draws[2].pos);
    TearDown();
  }
}

// The part sits at the root's position (3, 4, 12) (a zero mount matrix), the
// view origin at 0: squared distance 169.
TEST_F(SpinningTwinsTest, NearestSoundSlot) {
  const u32 kAtPart = kPart + PART_POS, kNone = 0;
  struct slot_case {
    bool scaled;
    u32 stamp;
    float dist;
    u16 pause;
    u32 cue_at;  // position handed to the cue, kNone for no cue
    u32 stamp_after;
    float dist_after;
    bool pos_recorded;
  };
  const slot_case cases[] = {
      {false, 9, 1.0f, 0, kNone, 10, 169.0f, true},         // first in the frame: records, silent
      {false, 10, 170.0f, 0, kAtPart, 10, 170.0f, false},   // strictly nearer: its own position
      {false, 10, 169.0f, 0, kSlotPos, 10, 169.0f, false},  // equal: the recorded position
      {false, 10, kNaN, 0, kSlotPos, 10, kNaN, false},      // no number: the recorded position
      {false, 10, 170.0f, 1, kAtPart, 10, 170.0f, false},   // also while paused
      {true, 9, 1.0f, 0, kAtPart, 10, 169.0f, false},       // first in the frame: requests, records
      {true, 10, 170.0f, 0, kAtPart, 10, 169.0f, false},    // strictly nearer: requests, records
      {true, 10, 169.0f, 0, kNone, 10, 169.0f, false},      // equal: silent
      {true, 10, kNaN, 1, kNone, 10, kNaN, false},          // no number: silent, paused too
  };
  for (const twin& t : kTwins) {
    for (const slot_case& c : cases) {
      if (c.scaled != t.scaled) continue;
      SetUp();
      set_mat(kRoot + OBJ_WORLD_MATRIX, {0, 0, 0, 0, 0, 0, 0, 0, 0});
      set_pos(kRoot + OBJ_WORLD_POS, {3, 4, 12});
      set_pos(kSlotPos, {-5, -6, -7});
      poke32(kSlotStamp, c.stamp);
      pokef(kSlotDistance, c.dist);
      poke16(kPause, c.pause);
      run_part(t.routine);
      SCOPED_TRACE(testing::Message() << std::hex << t.routine << " stamp " << c.stamp << " dist " << c.dist);
      ASSERT_EQ(count(kParamSound9C), c.cue_at == kNone ? 0 : 1);
      if (c.cue_at != kNone) {
        EXPECT_EQ(order.back(), kParamSound9C);
        EXPECT_EQ(calls_of(kParamSound9C)[0].a[0], kRoot + REC_BLOCK);
        EXPECT_EQ(calls_of(kParamSound9C)[0].a[1], c.cue_at);
      }
      EXPECT_EQ(peek32(kSlotStamp), c.stamp_after);
      if (std::isnan(c.dist_after))
        EXPECT_TRUE(std::isnan(peekf(kSlotDistance)));
      else
        EXPECT_EQ(peekf(kSlotDistance), c.dist_after);
      EXPECT_EQ(get_pos(kSlotPos), c.pos_recorded ? (vec3{3, 4, 12}) : (vec3{-5, -6, -7}));
      TearDown();
    }
  }
}

TEST_F(SpinningTwinsTest, FirstCallInAFrameAlreadyServedStartsTheSlotAgain) {
  for (const twin& t : kTwins) {
    SetUp();
    set_mat(kRoot + OBJ_WORLD_MATRIX, {0, 0, 0, 0, 0, 0, 0, 0, 0});
    set_pos(kRoot + OBJ_WORLD_POS, {3, 4, 12});
    poke16(kPart + SPIN_FIRST, 0);
    pokef(kSlotDistance, 1.0f);  // a nearer part already in this frame
    run_part(t.routine);
    EXPECT_EQ(count(kParamSound9C), t.scaled ? 1 : 0) << std::hex << t.routine;
    EXPECT_EQ(peek32(kSlotStamp), 10u);
    EXPECT_EQ(peekf(kSlotDistance), 169.0f);
    TearDown();
  }
}

// The pose on the root's own frame (both links name the root) and on a
// separate mount's, each a matrix with no zero, one or symmetric pair and a
// position that differs from the other's in every component, the real sine
// table, and a mount scale of each member's own (no power of two; every
// member's scales differ): the position is the offset row vector times the
// frame, scaled, plus the frame's origin; the main matrix is Rot(a, b, 0)
// times the frame, each ghost's the same with b a ghost step further on.
TEST_F(SpinningTwinsTest, PosedOnTheRootsOrTheMountsFrame) {
  for (const twin& t : kTwins) {
    for (const bool on_root : {true, false}) {
      SetUp();
      fixture::fill_sine_table(prog::kSineTable);
      for (u32 a = 0x802C1C10u; a <= 0x802C1C2Cu; a += 4) pokef(a, float(3 + (a - 0x802C1C10u) / 2) / 65536.0f);
      const float k = float(3 + (t.mount_scale - 0x802C1C10u) / 2) / 65536.0f;
      if (on_root) {
        fixture::put_holders(kRoot + OBJ_WORLD_MATRIX, kRoot + OBJ_WORLD_POS, kMount + PART_MATRIX, kMount + PART_POS);
      } else {
        poke16(kPart + PART_PARENT, kMountIndex);
        fixture::put_holders(kMount + PART_MATRIX, kMount + PART_POS, kRoot + OBJ_WORLD_MATRIX, kRoot + OBJ_WORLD_POS);
      }
      run_part(t.routine);
      SCOPED_TRACE(testing::Message() << std::hex << t.routine << " on root " << on_root);
      const s32 a = t.turned ? 0x8000 : 0, b = 0x0F00, step = t.turned ? -400 : 400;
      EXPECT_EQ(get_pos(kPart + PART_POS), fixture::part_position(t.offset, fixture::kFrameA, fixture::kFramePos, k));
      const auto posed = [&](s32 angle_b) {
        return fixture::q14_product(fixture::part_rotation(a, angle_b, 0), fixture::kFrameA);
      };
      EXPECT_EQ(get_mat(kPart + PART_MATRIX), posed(b));
      ASSERT_EQ(draws.size(), 3u);
      EXPECT_EQ(draws[0].m, posed(b));
      EXPECT_EQ(draws[1].m, posed(b + step));
      EXPECT_EQ(draws[2].m, posed(b + 2 * step));
      EXPECT_EQ(get_mat(kPart + SPIN_COPY_MATRIX), posed(b + 2 * step));
      EXPECT_EQ(peek16(kPart + PART_ANGLE_Y), u16(b));
      TearDown();
    }
  }
}

}  // namespace
