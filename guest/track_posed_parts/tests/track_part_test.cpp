// The track-posed part: flag merge and release, the object's track state
// code, the mirror, the placement in the parent's frame, the rotation of the
// track angles, and the draw mode and scale choices of the packet builder.
#include <gtest/gtest.h>

#include "guest/testing/part_pose_checks.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"
#include "guest/track_posed_parts/track_posed_parts.h"

using namespace track_posed_parts;

namespace {

constexpr u32 kObj = 0x802F4DB0u + 696u * 4u;
constexpr u32 kPar = 0x802F4DB0u + 696u * 6u;
constexpr u32 kPart = 0x802F4DB0u + 696u * 8u;
constexpr u32 kScales = 0x80250000u;

class TrackPartTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // Sine table: a quarter turn is 1.0.
    poke16(prog::kSineTable + 2 * 0x4000, 0x4000);
    poke16(prog::kSineTable + 2 * 0xC000, u16(-0x4000));
    pokef(kOffsetScale, 1.0f / 16384.0f);
    poke16(kPart + PART_OWNER, 4);
    poke16(kPart + PART_PARENT, 4);
    poke16(kPart + PART_MODEL, 0x200);
    poke16(kPart + PART_NO, 7);
    poke16(kPart + PART_TRACK_MIRROR, 9);
    poke16(kObj + OBJ_FRAME_STATE, 2);
    poke16(kObj + OBJ_TRACK_FRAME, 33);
    poke32(kObj + OBJ_TRACK_BANK, 0x80260000u);
    // Object at (1000, 2000, 3000) with (0,1) = 1.0, (1,0) = 0.5, (2,2) = 1.0.
    put_frame(kObj + OBJ_WORLD_POS, kObj + OBJ_WORLD_MATRIX, {1000, 2000, 3000},
              {0, 0x4000, 0, 0x2000, 0, 0, 0, 0, 0x4000});
    // Parent part at (-10, -20, -30) with the identity.
    put_frame(kPar + PART_POS, kPar + PART_MATRIX, {-10, -20, -30}, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000});
    eval_offsets = {100, 200, -300};
    eval_angles = {0, 0, 0};
    stub(kTrackOpen);
    stub(kTrackEval, [this](u32) {
      for (u32 j = 0; j < 3; ++j) {
        g::wr32(g::r(g::A2) + 4 * j, u32(eval_offsets[j]));
        g::wr16(g::r(g::A3) + 2 * j, u16(eval_angles[j]));
      }
    });
    for (u32 b : {kModelPacket, kPacketSecond, kModelPacketParam})
      stub(b, [this](u32) {
        drawn_matrix.clear();
        for (u32 e = 0; e < 9; ++e) drawn_matrix.push_back(s16(g::rd16(g::r(g::A2) + 2 * e)));
      });
  }
  void put_frame(u32 pos, u32 mat, std::vector<s32> p, std::vector<s16> m) {
    for (u32 j = 0; j < 3; ++j) poke32(pos + 4 * j, u32(p[j]));
    for (u32 e = 0; e < 9; ++e) poke16(mat + 2 * e, u16(m[e]));
  }
  std::vector<s16> matrix() {
    std::vector<s16> v;
    for (u32 e = 0; e < 9; ++e) v.push_back(s16(peek16(kPart + PART_MATRIX + 2 * e)));
    return v;
  }
  std::vector<s32> position() {
    return {s32(peek32(kPart + PART_POS)), s32(peek32(kPart + PART_POS + 4)), s32(peek32(kPart + PART_POS + 8))};
  }
  void run_part(u32 mode) {
    g::r(g::A0, kPart);
    g::r(g::A1, mode);
    g::r(g::S0, 0x1000);
    g::r(g::S3, 0x1003);
    ASSERT_TRUE(run(kTrackPart));
    EXPECT_EQ(g::r(g::S0), 0x1000u);
    EXPECT_EQ(g::r(g::S3), 0x1003u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  std::vector<s32> eval_offsets;
  std::vector<s16> eval_angles;
  std::vector<s16> drawn_matrix;
};

// An owner or parent index outside the pool (400 and up, or negative) names
// no record: the part does nothing. Index 399, the pool's last record, is
// followed like any other.
TEST_F(TrackPartTest, OwnerOrParentOutsideThePoolLeavesThePartAlone) {
  struct index_case {
    s16 owner, parent;
    bool acts;
  };
  const index_case cases[] = {
      {399, 399, true},   {4, 399, true},     {400, 4, false}, {4, 400, false},
      {0x7FFF, 4, false}, {4, 0x7FFF, false}, {-2, 4, false},  {4, -2, false},
  };
  for (const auto& c : cases) {
    SetUp();
    pool_bounds::copy_record(4, 399);  // the object again as the pool's last record
    pool_bounds::fill_past_pool();
    poke16(kPart + PART_OWNER, u16(c.owner));
    poke16(kPart + PART_PARENT, u16(c.parent));
    poke16(kPart + 8, 0x0FFF);
    poke32(kPart + PART_POS, 0x12345678u);
    run_part(0);
    if (c.acts) {
      EXPECT_EQ(peek16(kPart + 8), 0x0007u) << c.owner << " " << c.parent;
      EXPECT_EQ(count(kTrackEval), 1) << c.owner << " " << c.parent;
    } else {
      EXPECT_EQ(peek16(kPart + 8), 0x0FFFu) << c.owner << " " << c.parent;
      EXPECT_EQ(peek32(kPart + PART_POS), 0x12345678u) << c.owner << " " << c.parent;
      EXPECT_TRUE(calls().empty()) << c.owner << " " << c.parent;
    }
    TearDown();
  }
}

TEST_F(TrackPartTest, ReleasedByObjectOrParentKeepsOnlyItsOwnBits) {
  struct flag_case {
    u16 part, obj, par, after;
  };
  const flag_case cases[] = {
      {0x7FFF, 0x8010, 0x0020, 0xC037},
      {0x0000, 0x0000, 0x8000, 0x8000},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPart + PART_PARENT, 6);
    poke16(kPart + 8, c.part);
    poke16(kObj + 8, c.obj);
    poke16(kPar + 8, c.par);
    poke32(kPart + PART_POS, 0x12345678u);
    run_part(0);
    EXPECT_EQ(peek16(kPart + 8), c.after);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(peek32(kPart + PART_POS), 0x12345678u);
    TearDown();
  }
}

TEST_F(TrackPartTest, TrackStateCodeZeroParksThePart) {
  poke16(kObj + OBJ_FRAME_STATE, 0);
  for (u32 o = 110; o < 140; o += 2) poke16(kPart + o, 0x5555);
  run_part(0);
  for (u32 o = 116; o < 140; o += 4) EXPECT_EQ(peek32(kPart + o), 0u) << o;
  EXPECT_EQ(matrix(), (std::vector<s16>{0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}));
  for (u32 o = 110; o < 116; o += 2) EXPECT_EQ(peek16(kPart + o), 0x5555u) << o;
  EXPECT_TRUE(calls().empty());
}

TEST_F(TrackPartTest, TrackOpenedOnCodeOneWithTheMirroredEntry) {
  struct open_case {
    s16 code;
    u16 mode_flags;
    int opens;
    u32 entry;
    // The mirrored entry and the object's frame, both signed halfwords
    // handed on sign-extended.
    s16 mirror_entry = 9, frame = 33;
    u32 eval_frame = 33;
  };
  const open_case cases[] = {{1, 0x0000, 1, 7},
                             {1, 0x0002, 1, 9},
                             {1, 0xFFFD, 1, 7},
                             {2, 0x0002, 0, 0},
                             {-1, 0, 0, 0},
                             {1, 0x0002, 1, 0xFFFFFFF7u, -9, -33, 0xFFFFFFDFu},
                             {2, 0x0000, 0, 0, 9, -0x8000, 0xFFFF8000u}};
  for (const auto& c : cases) {
    SetUp();
    poke16(kObj + OBJ_FRAME_STATE, u16(c.code));
    poke16(kObj + OBJ_PART_CONTROL, c.mode_flags);
    poke16(kPart + PART_TRACK_MIRROR, u16(c.mirror_entry));
    poke16(kObj + OBJ_TRACK_FRAME, u16(c.frame));
    run_part(0);
    ASSERT_EQ(count(kTrackOpen), c.opens) << c.code << " " << c.mode_flags;
    if (c.opens) {
      const auto o = calls_of(kTrackOpen)[0];
      EXPECT_EQ(o.a[0], 0x80260000u);
      EXPECT_EQ(o.a[1], c.entry);
      EXPECT_EQ(o.a[2], kPart + 292);
      EXPECT_EQ(o.a[3], o.sp + 16);
      EXPECT_EQ(called_addrs()[0], kTrackOpen);
    }
    ASSERT_EQ(count(kTrackEval), 1);
    const auto e = calls_of(kTrackEval)[0];
    EXPECT_EQ(e.a[0], c.eval_frame) << c.frame;
    EXPECT_EQ(e.a[1], kPart + 292);
    EXPECT_EQ(e.a[2], kPart + 116);
    EXPECT_EQ(e.a[3], kPart + 110);
    TearDown();
  }
}

// The pose of each track angle's quarter turn, on the object's frame and on
// the parent part's, mirrored and not: both frames full (no 0, no 0x4000, no
// mirrored pair, different in every element) and a position scale that is
// no power of two, so that the offset's terms, the angle each axis takes and
// the frame each case reads all show. Expected: the offset as a row vector
// through the frame (each element times the scale) plus the frame's origin,
// and the rotation of the angles times the frame, in Q14.
TEST_F(TrackPartTest, PoseInTheParentsFrame) {
  struct pose_case {
    u16 parent;
    u16 mode_flags;
    std::array<s16, 3> angles;
    std::array<s32, 3> offsets_after;
    std::array<s16, 3> angles_after;
  };
  const pose_case cases[] = {
      {4, 0, {0, 0, 0}, {100, 200, -300}, {0, 0, 0}},  // the object: its own matrix
      {6, 0, {0, 0, 0}, {100, 200, -300}, {0, 0, 0}},  // a parent part: its +128 and +188
      {6, 0, {0x4000, 0, 0}, {100, 200, -300}, {0x4000, 0, 0}},
      {6, 0, {0, 0x4000, 0}, {100, 200, -300}, {0, 0x4000, 0}},
      {4, 0, {0, 0, 0x4000}, {100, 200, -300}, {0, 0, 0x4000}},
      // Mirrored: offset x, angles y and z negated in the record.
      {6, 2, {0x4000, 0x4000, 0}, {-100, 200, -300}, {0x4000, -0x4000, 0}},
      {4, 2, {0, 0x4000, 0x4000}, {-100, 200, -300}, {0, -0x4000, -0x4000}},
  };
  const std::array<s32, 3> obj_at = {1000, 2000, 3000}, par_at = {-10, -20, -30};
  const float k = 3.0f / 65536.0f;
  for (const auto& c : cases) {
    SetUp();
    fixture::fill_sine_table(prog::kSineTable);
    pokef(kOffsetScale, k);
    fixture::put(kObj + OBJ_WORLD_MATRIX, fixture::kFrameB);
    fixture::put(kPar + PART_MATRIX, fixture::kFrameA);
    poke16(kPart + PART_PARENT, c.parent);
    poke16(kObj + OBJ_PART_CONTROL, c.mode_flags);
    eval_angles = {c.angles[0], c.angles[1], c.angles[2]};
    poke16(kPart + PART_MODEL, 5);
    run_part(0);
    const bool on_object = c.parent == 4;
    const fixture::q14_matrix& frame = on_object ? fixture::kFrameB : fixture::kFrameA;
    const auto pos = fixture::part_position(c.offsets_after, frame, on_object ? obj_at : par_at, k);
    const auto m =
        fixture::q14_product(fixture::part_rotation(c.angles_after[0], c.angles_after[1], c.angles_after[2]), frame);
    EXPECT_EQ(position(), (std::vector<s32>{pos[0], pos[1], pos[2]}))
        << c.parent << " " << c.angles[0] << " " << c.angles[1];
    EXPECT_EQ(fixture::get_q14(kPart + PART_MATRIX), m) << c.parent << " " << c.angles[0] << " " << c.angles[1];
    for (u32 j = 0; j < 3; ++j) {
      EXPECT_EQ(s32(peek32(kPart + 116 + 4 * j)), c.offsets_after[j]);
      EXPECT_EQ(s16(peek16(kPart + 110 + 2 * j)), c.angles_after[j]);
    }
    TearDown();
  }
}

// The pose turned on every axis, on the parent part's frame and on the
// object's (frames of primes that differ in every element, a position scale
// that is not a power of two), mirrored and not, with the whole sine table.
TEST_F(TrackPartTest, PoseOnEveryAxisOnPrimeFrames) {
  const fixture::part_pose_layout L = {kPart,
                                       kObj,
                                       kPar,
                                       kOffsetScale,
                                       PART_PARENT,
                                       4,
                                       OBJ_PART_CONTROL,
                                       OBJ_WORLD_POS,
                                       OBJ_WORLD_MATRIX,
                                       PART_POS,
                                       PART_MATRIX,
                                       prog::kSineTable,
                                       PART_POS,
                                       PART_MATRIX};
  const auto start = [&] {
    SetUp();
    poke16(kPart + PART_PARENT, 6);
    stub(kTrackEval, [](u32) { fixture::write_track_pose(); });
  };
  const auto go = [&] {
    g::r(g::A0, kPart);
    g::r(g::A1, 0);
    return run(kTrackPart);
  };
  fixture::check_part_pose(L, start, go, [this] { TearDown(); });
}

TEST_F(TrackPartTest, DrawModeAndScaleChooseTheBuilder) {
  struct draw_case {
    s16 model;
    u32 mode;
    bool scaled;
    std::vector<s16> q;
    u32 builder;  // 0 = nothing drawn
    bool own_matrix;
    u32 a3;
  };
  const std::vector<s16> eq = {0x3000, 0x3000, 0x3000}, uneq = {0x2C00, 0x5000, -0x3000};
  const draw_case cases[] = {
      {127, 0, false, {}, 0, false, 0},
      {-1, 1, false, {}, 0, false, 0},
      {128, 0, false, {}, kModelPacket, true, 0},
      {128, 1, false, {}, kPacketSecond, true, 0},
      {300, 2, false, {}, kModelPacket, true, 0},
      {300, 3, false, {}, kPacketSecond, true, 0},
      {300, 0, true, eq, kModelPacketParam, true, 0x3000},
      {300, 1, true, eq, kPacketSecond, false, 0},
      {300, 0, true, uneq, kModelPacket, false, 0},
      {300, 1, true, uneq, kPacketSecond, false, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPart + PART_PARENT, 6);
    fixture::put(kPar + PART_MATRIX, fixture::kFrameA);  // no angles: the part's matrix W
    poke16(kPart + PART_MODEL, u16(c.model));
    if (c.scaled) {
      for (u32 j = 0; j < 3; ++j) poke16(kScales + 2 * j, u16(c.q[j]));
      poke32(kPart + TRACK_POSED_SCALE, kScales);
    }
    run_part(c.mode);
    const auto addrs = called_addrs();
    if (c.builder == 0) {
      EXPECT_EQ(addrs.size(), 1u) << c.model;
      TearDown();
      continue;
    }
    ASSERT_EQ(addrs.size(), 2u) << c.model << " " << c.mode;
    EXPECT_EQ(addrs[1], c.builder) << c.model << " " << c.mode;
    const auto& d = calls().back();
    EXPECT_EQ(d.a[0], u32(s32(c.model)));
    EXPECT_EQ(d.a[1], kPart + PART_POS);
    if (c.own_matrix) {
      EXPECT_EQ(d.a[2], kPart + PART_MATRIX);
    } else {
      EXPECT_EQ(d.a[2], d.sp + 24);
      // S[i][j] = (W[i][j] x q_i) >> 14, W = the parent's matrix.
      std::vector<s16> want;
      for (size_t e = 0; e < 9; ++e) want.push_back(s16((s32(fixture::kFrameA[e]) * c.q[e / 3]) >> 14));
      EXPECT_EQ(drawn_matrix, want);
    }
    if (c.builder == kModelPacketParam) {
      EXPECT_EQ(d.a[3], c.a3);
    }
    TearDown();
  }
}

// Each row of the drawn matrix is scaled by its own factor: S[i][j] =
// (W[i][j] x q_i) >> 14 with W read back from the part's matrix; track angles
// on all three axes give W elements off the diagonal, so a factor taken by
// column instead of row shows.
TEST_F(TrackPartTest, TheScaledMatrixScalesEachRowByItsFactor) {
  const s32 q[3] = {0x2000, 0x5000, -0x3000};
  for (u32 j = 0; j < 3; ++j) poke16(kScales + 2 * j, u16(q[j]));
  poke32(kPart + TRACK_POSED_SCALE, kScales);
  poke16(kPart + PART_PARENT, 6);
  poke16(kPart + PART_MODEL, 300);
  fixture::fill_sine_table(prog::kSineTable);
  eval_angles = {fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]};
  run_part(0);
  ASSERT_EQ(called_addrs().back(), kModelPacket);
  std::vector<s16> want;
  u32 off_diagonal = 0;
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) {
      const s32 w = s16(peek16(kPart + PART_MATRIX + 2 * (3 * i + j)));
      if (i != j && w != 0) ++off_diagonal;
      want.push_back(s16((w * q[i]) >> 14));
    }
  EXPECT_EQ(off_diagonal, 6u);
  EXPECT_EQ(drawn_matrix, want);
}

// The two record handlers pass draw mode 0 and 1: with unequal factors mode 0
// draws through the first builder, mode 1 through the second.
TEST_F(TrackPartTest, TheTwoHandlersPassTheirDrawModes) {
  for (const auto& [handler, builder] : {std::pair{0x800FDE54u, kModelPacket}, std::pair{0x800FDE74u, kPacketSecond}}) {
    SetUp();
    const s16 q[3] = {0x2000, 0x4000, -0x4000};
    for (u32 j = 0; j < 3; ++j) poke16(kScales + 2 * j, u16(q[j]));
    poke32(kPart + TRACK_POSED_SCALE, kScales);
    poke16(kPart + PART_PARENT, 6);
    poke16(kPart + PART_MODEL, 300);
    g::r(g::A0, kPart);
    g::r(g::A1, 0xFFFFFFFEu);  // replaced by the handler's mode
    ASSERT_TRUE(run(handler));
    EXPECT_EQ(called_addrs().back(), builder) << std::hex << handler;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
