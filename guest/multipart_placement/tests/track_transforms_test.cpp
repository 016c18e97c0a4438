// The track-driven placing routines: flag merge, reset, track open and
// evaluation, mirror, world position and the in-line rotation, and the hold
// oscillation of the second routine.
#include "guest/multipart_placement/tests/placement_test.h"
#include "guest/testing/part_pose_checks.h"

using namespace plt;

namespace {

constexpr u32 kPlace = 0x80064108u, kPlaceHeld = 0x800646BCu;
constexpr u32 kRoutines[2] = {kPlace, kPlaceHeld};
constexpr u32 kScale[2] = {0x802C07DCu, 0x802C07E0u};
constexpr u32 kSp = 0x803F0000u - 80;

class TrackTransformsTest : public PlacementTest {
 protected:
  void SetUp() override {
    PlacementTest::SetUp();
    for (u32 a : kScale) pokef(a, 1.0f / 16384);
    stub_ret(kRandomByte, 0x41);
    poke16(kPart + OSC_FRAME, 33);  // no restart unless a case wants one
  }
};

TEST_F(TrackTransformsTest, FlagsResetAndTrackModes) {
  struct mode_case {
    u16 flags, obj_flags, parent_flags;
    s16 mode;
    u16 want_flags;
    int opens, evals;
  };
  const mode_case cases[] = {
      {0x4007, 0x0001, 0x0000, 2, 0x4001, 0, 1},  // bits 1 and 2 always end cleared
      {0x0000, 0x0010, 0x0100, 5, 0x0110, 0, 1}, {0x0001, 0x0000, 0x8000, 1, 0x8001, 0, 0},  // released: nothing else
      {0x0000, 0x0000, 0x0000, 1, 0x0000, 1, 1}, {0x0006, 0x0000, 0x0000, 0, 0x0000, 0, 0},  // reset
  };
  for (u32 routine : kRoutines) {
    for (const mode_case& k : cases) {
      SetUp();
      poke16(kPart + REC_FLAGS, k.flags);
      poke16(kObj + REC_FLAGS, k.obj_flags);
      poke16(kParent + REC_FLAGS, k.parent_flags);
      poke16(kObj + OBJ_FRAME_STATE, u16(k.mode));
      set_pos(kPart + PART_OFFSET, {1, 2, 3});
      set_pos(kPart + PART_POS, {4, 5, 6});
      poke16(kPart + OSC_FRAME, 20);
      track_pos = {7, 8, 9};
      const u32 mults = kq_n_mults;
      run_part(routine);
      // A placed part's orientation: the rotation's 14 products, then 3 for
      // each of the 9 elements of its product with the parent matrix.
      EXPECT_EQ(kq_n_mults - mults, k.evals ? 14u + 27u : 0u);
      EXPECT_EQ(peek16(kPart + REC_FLAGS), k.want_flags);
      EXPECT_EQ(count(kTrackOpen), k.opens);
      EXPECT_EQ(count(kTrackEval), k.evals);
      if (k.evals == 0) {
        EXPECT_EQ(peek16(kPart + OSC_FRAME), 20);  // no hold step either
      }
      if (k.mode == 0) {
        EXPECT_EQ(get_pos(kPart + PART_OFFSET), (vec3{0, 0, 0}));
        EXPECT_EQ(get_pos(kPart + PART_POS), (vec3{0, 0, 0}));
        for (u32 j = 0; j < 9; ++j) EXPECT_EQ(peek16(kPart + PART_MATRIX + 2 * j), 0x1110 + 0x101 * j);
      } else if (k.want_flags & 0x8000) {
        EXPECT_EQ(get_pos(kPart + PART_POS), (vec3{4, 5, 6}));
      }
      if (k.opens) {
        const auto open = calls_of(kTrackOpen)[0];
        EXPECT_EQ(open.a[0], kBank);
        EXPECT_EQ(open.a[1], 3u);
        EXPECT_EQ(open.a[2], kPart + PART_TRACK_STATE);
        EXPECT_EQ(open.a[3], kSp + 16);
      }
      if (k.evals) {
        const auto eval = calls_of(kTrackEval)[0];
        EXPECT_EQ(eval.a[0], 33u);
        EXPECT_EQ(eval.a[2], kPart + PART_OFFSET);
        EXPECT_EQ(eval.a[3], kPart + PART_ANGLES);
      }
      TearDown();
    }
  }
}

TEST_F(TrackTransformsTest, MirrorAndWorldPosition) {
  struct pos_case {
    bool mirror, on_obj;
    float scale;
    vec3 local, want_local, want_world;
  };
  const pos_case cases[] = {
      {false, false, 1.0f / 16384, {10, 20, 30}, {10, 20, 30}, {-70, 70, 100}},  // the parent's quarter turn
      {true, false, 1.0f / 16384, {10, 20, 30}, {-10, 20, 30}, {-70, 50, 100}},
      {false, true, 1.0f / 32768, {-5, 5, 7}, {-5, 5, 7}, {-2, 2, 3}},  // -2.5 -> -2, 2.5 -> 2, 3.5 -> 3
  };
  for (int r = 0; r < 2; ++r) {
    for (size_t c = 0; c < std::size(cases); ++c) {
      const pos_case& k = cases[c];
      SetUp();
      pokef(kScale[r], k.scale);
      pokef(kScale[1 - r], 1.0f);
      if (k.on_obj) {
        on_object();
        set_pos(kObj + OBJ_WORLD_POS, {0, 0, 0});
      }
      if (k.mirror) poke16(kObj + OBJ_PART_CONTROL, 0x0002);
      poke16(kObj + OBJ_FRAME_STATE, 1);
      track_pos = k.local;
      track_ang = {-32768, -32768, 7};
      run_part(kRoutines[r]);
      EXPECT_EQ(calls_of(kTrackOpen).at(0).a[1], k.mirror ? 4u : 3u);
      EXPECT_EQ(get_pos(kPart + PART_OFFSET), k.want_local) << c;
      EXPECT_EQ(get_pos(kPart + PART_POS), k.want_world) << c;
      EXPECT_EQ(angles(kPart), (std::array<s16, 3>{-32768, -32768, s16(k.mirror ? -7 : 7)}));
      TearDown();
    }
  }
}

// Track angles that turn all three axes, mirrored or not, on the object's
// frame and on a parent part's, each with no zero, one or symmetric element
// and different from the other, each routine with its own scale (no power
// of two; the other routine's a decoy): every term of the pose.
TEST_F(TrackTransformsTest, PoseTurnedOnEveryAxisOnEitherFrame) {
  for (int r = 0; r < 2; ++r) {
    const fixture::part_pose_layout L = {kPart,
                                         kObj,
                                         kParent,
                                         kScale[r],
                                         PART_PARENT,
                                         kObjIndex,
                                         OBJ_PART_CONTROL,
                                         OBJ_WORLD_POS,
                                         OBJ_WORLD_MATRIX,
                                         PART_POS,
                                         PART_MATRIX,
                                         kSineTable,
                                         PART_POS,
                                         PART_MATRIX};
    fixture::check_part_pose(
        L,
        [this, r] {
          SetUp();
          pokef(kScale[1 - r], 5.0f / 65536);
          poke16(kObj + OBJ_FRAME_STATE, 2);
          stub(kTrackEval, [](u32) { fixture::write_track_pose(); });
        },
        [this, r] {
          g::r(g::A0, kPart);
          return run(kRoutines[r]);
        },
        [this] { TearDown(); });
  }
}

TEST_F(TrackTransformsTest, SelfParentReadsItsPreviousPose) {
  poke16(kPart + PART_PARENT, kPartIndex);
  set_pos(kPart + PART_POS, {5, 6, 7});
  set_mat(kPart + PART_MATRIX, kIdentity);
  track_pos = {1, 2, 3};
  run_part(kPlace);
  EXPECT_EQ(get_pos(kPart + PART_POS), (vec3{6, 8, 10}));
  EXPECT_EQ(get_mat(kPart + PART_MATRIX), kIdentity);
}

TEST_F(TrackTransformsTest, RotationIsShiftedOnceAfterEachSum) {
  // sx 16384, cx 0; sy -3, cy 3; sz 2000, cz 2000: R00 = (6000 + 6000) >> 14
  // = 0 and R21 = (-6000 - 6000) >> 14 = -1, where shifting each product
  // first would give 1 and -2.
  poke16(kSineTable + 2 * 0x1000, u16(-3));
  poke16(kSineTable + 2 * 0x5000, 3);
  poke16(kSineTable + 2 * 0x2000, 2000);
  poke16(kSineTable + 2 * 0x6000, 2000);
  for (u32 routine : kRoutines) {
    set_mat(kObj + OBJ_WORLD_MATRIX, kIdentity);
    on_object();
    track_ang = {0x4000, 0x1000, 0x2000};
    run_part(routine);
    EXPECT_EQ(get_mat(kPart + PART_MATRIX), (mat9{0, 0, 0, 0, 0, 0x4000, 0, -1, 0}));
    // The same angles against the quarter turn: the rows of R pick its rows.
    set_mat(kObj + OBJ_WORLD_MATRIX, kQuarter);
    run_part(routine);
    EXPECT_EQ(get_mat(kPart + PART_MATRIX), (mat9{0, 0, 0, 0, 0, 0x4000, 1, 0, 0}));
  }
}

TEST_F(TrackTransformsTest, HoldOscillationOfTheSecondRoutine) {
  struct hold_case {
    s16 pause, seen;
    s32 want_y;
    u16 want_phase, want_step;
    bool random;
  };
  const hold_case cases[] = {
      {1, 20, 8, 0x0100, 0x0200, false},
      {0, 33, 8 + 0x12, 0x0300, 0x0200, false},
      {0, 20, 8, 0x0000, 896 + 1, true},
  };
  for (const hold_case& k : cases) {
    SetUp();
    poke16(kSineTable + 2 * 0x0300, 0x12FF);
    poke16(kPause, u16(k.pause));
    on_object();
    set_pos(kObj + OBJ_WORLD_POS, {0, 0, 0});
    poke16(kPart + OSC_FRAME, u16(k.seen));
    poke16(kPart + OSC_PHASE, 0x0100);
    poke16(kPart + OSC_STEP, 0x0200);
    track_pos = {7, 8, 9};
    run_part(kPlaceHeld);
    EXPECT_EQ(s32(peek32(kPart + PART_OFFSET + 4)), k.want_y);
    EXPECT_EQ(s32(peek32(kPart + PART_POS + 4)), k.want_y);  // it reaches the world position
    EXPECT_EQ(peek16(kPart + OSC_PHASE), k.want_phase);
    EXPECT_EQ(peek16(kPart + OSC_STEP), k.want_step);
    EXPECT_EQ(s16(peek16(kPart + OSC_FRAME)), k.pause ? k.seen : 33);
    EXPECT_EQ(count(kRandomByte), k.random ? 1 : 0);
    TearDown();
  }
  // The first routine has none.
  SetUp();
  poke16(kPart + OSC_FRAME, 20);
  run_part(kPlace);
  EXPECT_EQ(peek16(kPart + OSC_FRAME), 20);
  EXPECT_EQ(count(kRandomByte), 0);
}

}  // namespace
