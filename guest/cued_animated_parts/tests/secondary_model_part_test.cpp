// The part with a secondary model: the flag merge and release, the rest
// pose, the track opened (mirrored) and evaluated, the pose on the root or
// on a mount, and the secondary: set up once, counted while unpaused, drawn
// when odd with the row-2 scale of counter bit 1, pulled along the line
// from the view origin, turned half a turn after each draw.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "guest/cued_animated_parts/cued_animated_parts.h"
#include "guest/testing/part_pose_checks.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

using namespace cued_animated_parts;

namespace {

using vec = std::array<s32, 3>;
using matrix = std::array<s16, 9>;
constexpr u32 kRoutine = 0x800F0810u;
const u32 kPart = object_pool::record(50), kRoot = object_pool::record(51), kMount = object_pool::record(52);
constexpr u32 kBank = 0x80230000u;
constexpr u32 kFrameSp = 0x803F0000u - 96;
// A turn that maps (x, y, z) to (x, -z, y) for row vectors.
const matrix kTurn = {16384, 0, 0, 0, 0, 16384, 0, -16384, 0};

class SecondaryModelPartTest : public GuestRoutineTest {
 protected:
  vec offset{0, 0, 0};
  std::array<s16, 3> angles{0, 0, 0};
  matrix product{1000, -1001, 1000, 1000, 1000, 1000, 1000, -1001, 1000};
  std::vector<matrix> drawn2;
  std::vector<vec> at2;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    drawn2.clear();
    at2.clear();
    poke16(kPart + 0x60, 51);
    poke16(kPart + 0x62, 51);
    poke16(kPart + 0x64, 300);
    poke16(kPart + 0x0E, 1);
    poke16(kPart + 0x120, 4);
    poke16(kPart + 0x122, 5);
    poke16(kRoot + 0x284, 2);
    poke16(kRoot + 0x11E, 0xFFF0);  // frame -16
    poke32(kRoot + 0x27C, kBank);
    set_vec(kRoot + 0xCC, {1000, 2000, 3000});
    set_matrix(kRoot + 0x248, kTurn);
    poke16(0xA02D3090u, 0);                    // sine of 0
    poke16(0xA02D3090u + 2 * 0x4000, 0x4000);  // cosine of 0
    const float singles[] = {1.0f / 16384, 1.0f / 16384, 256.0f, 0.5f, 0.25f, 2.0f};
    for (u32 i = 0; i < 6; ++i) pokef(0x802C1C80u + 4 * i, singles[i]);
    set_vec(prog::kCameraOrigin, {1000, 23376, 1976});
    stub(kTrackOpen);
    stub(kTrackEval, [this](u32) {
      for (u32 j = 0; j < 3; ++j) g::wr32(g::r(g::A2) + 4 * j, u32(offset[j]));
      for (u32 j = 0; j < 3; ++j) g::wr16(g::r(g::A3) + 2 * j, u16(angles[j]));
    });
    stub(kModelPacket);
    stub(prog::kAngleMatrix);
    stub(prog::kMatrixProduct, [this](u32) {
      for (u32 k = 0; k < 9; ++k) g::wr16(g::r(g::A2) + 2 * k, u16(product[k]));
    });
    stub(prog::kModelPacketParam, [this](u32) {
      matrix m;
      for (u32 k = 0; k < 9; ++k) m[k] = g::rds16(g::r(g::A2) + 2 * k);
      drawn2.push_back(m);
      const u32 p = g::r(g::A1);
      at2.push_back({g::rds32(p), g::rds32(p + 4), g::rds32(p + 8)});
    });
  }
  void set_vec(u32 a, vec v) {
    for (u32 j = 0; j < 3; ++j) poke32(a + 4 * j, u32(v[j]));
  }
  vec get_vec(u32 a) { return {s32(peek32(a)), s32(peek32(a + 4)), s32(peek32(a + 8))}; }
  void set_matrix(u32 a, const matrix& m) {
    for (u32 k = 0; k < 9; ++k) poke16(a + 2 * k, u16(m[k]));
  }
  matrix get_matrix(u32 a) {
    matrix m;
    for (u32 k = 0; k < 9; ++k) m[k] = s16(peek16(a + 2 * k));
    return m;
  }
  bool go() {
    g::r(g::A0, kPart);
    return run(kRoutine);
  }
};

// An owner or parent index outside the pool (400 and up, or negative) names
// no record: the part does nothing. Index 399, the pool's last record, is
// followed like any other.
TEST_F(SecondaryModelPartTest, OwnerOrMountOutsideThePoolLeavesThePartAlone) {
  struct index_case {
    s16 owner, mount;
    bool acts;
  };
  const index_case cases[] = {
      {399, 399, true},    {51, 399, true},     {400, 51, false}, {51, 400, false},
      {0x7FFF, 51, false}, {51, 0x7FFF, false}, {-2, 51, false},  {51, -2, false},
  };
  for (const auto& c : cases) {
    SetUp();
    pool_bounds::copy_record(51, 399);  // the root again as the pool's last record
    pool_bounds::fill_past_pool();
    poke16(kPart + PART_OWNER, u16(c.owner));
    poke16(kPart + PART_PARENT, u16(c.mount));
    poke16(kPart + REC_FLAGS, 0x0FFF);
    set_vec(kPart + PART_POS, {7, 8, 9});
    ASSERT_TRUE(go());
    if (c.acts) {
      EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x0007u) << c.owner << " " << c.mount;
      EXPECT_EQ(count(kTrackEval), 1) << c.owner << " " << c.mount;
    } else {
      EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x0FFFu) << c.owner << " " << c.mount;
      EXPECT_EQ(get_vec(kPart + PART_POS), (vec{7, 8, 9})) << c.owner << " " << c.mount;
      EXPECT_TRUE(calls().empty()) << c.owner << " " << c.mount;
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SecondaryModelPartTest, ThePartsPoseOnItsRootOrMount) {
  struct row {
    const char* what;
    s16 mount;
    s16 pose;
    u16 mirror;
    vec offset;
    std::array<s16, 3> angles;
    int opens;
    u32 entry;
    vec offset_after;
    std::array<s16, 3> angles_after;
    vec pos;
    matrix m;
  };
  const matrix kMountTurn = {0, 16384, 0, -16384, 0, 0, 0, 0, 16384};  // (x, y, z) -> (-y, x, z)
  const row rows[] = {
      {"evaluate on the root",
       51,
       2,
       0,
       {10, 20, 30},
       {0, 0, 0},
       0,
       0,
       {10, 20, 30},
       {0, 0, 0},
       {1010, 1970, 3020},
       kTurn},
      {"open, mirrored",
       51,
       1,
       2,
       {10, 20, 30},
       {0, -32768, 5},
       1,
       5,
       {-10, 20, 30},
       {0, -32768, -5},
       {990, 1970, 3020},
       kTurn},
      {"open", 51, 1, 0xFFFD, {10, 20, 30}, {0, 0, 0}, 1, 4, {10, 20, 30}, {0, 0, 0}, {1010, 1970, 3020}, kTurn},
      {"on a mount", 52, 2, 0, {10, 20, 30}, {0, 0, 0}, 0, 0, {10, 20, 30}, {0, 0, 0}, {-20, 10, 30}, kMountTurn},
  };
  for (const auto& c : rows) {
    SetUp();
    poke16(kPart + 0x62, u16(c.mount));
    set_vec(kMount + 0x80, {0, 0, 0});
    set_matrix(kMount + 0xBC, kMountTurn);
    poke16(kRoot + 0x284, u16(c.pose));
    poke16(kRoot + 0x28C, c.mirror);
    offset = c.offset;
    angles = c.angles;
    ASSERT_TRUE(go());
    ASSERT_EQ(count(kTrackOpen), c.opens) << c.what;
    if (c.opens) {
      const auto o = calls_of(kTrackOpen)[0];
      EXPECT_EQ(o.a[0], kBank);
      EXPECT_EQ(o.a[1], c.entry) << c.what;
      EXPECT_EQ(o.a[2], kPart + 0x124);
      EXPECT_EQ(o.a[3], kFrameSp + 16);
    }
    const auto e = calls_of(kTrackEval);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].a[0], 0xFFFFFFF0u);
    EXPECT_EQ(e[0].a[1], kPart + 0x124);
    EXPECT_EQ(e[0].a[2], kPart + 0x74);
    EXPECT_EQ(e[0].a[3], kPart + 0x6E);
    EXPECT_EQ(get_vec(kPart + 0x74), c.offset_after) << c.what;
    for (u32 j = 0; j < 3; ++j) EXPECT_EQ(s16(peek16(kPart + 0x6E + 2 * j)), c.angles_after[j]) << c.what;
    if (c.angles[2] == 0) {
      EXPECT_EQ(get_vec(kPart + 0x80), c.pos) << c.what;
      EXPECT_EQ(get_matrix(kPart + 0xBC), c.m) << c.what;
    }
    ASSERT_EQ(count(kModelPacket), 1);
    EXPECT_EQ(calls_of(kModelPacket)[0].a[0], 300u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Track angles that turn all three axes, mirrored or not, on the root's and
// on a mount's frame with no zero, one or mirrored element (different from
// each other) and a scale that is no power of two: every term of the pose.
TEST_F(SecondaryModelPartTest, ThePoseTurnedOnEveryAxisOnTheRootOrAMount) {
  const fixture::part_pose_layout L = {kPart, kRoot, kMount, 0x802C1C80u, 0x62,        51,   0x28C,
                                       0xCC,  0x248, 0x80,   0xBC,        0xA02D3090u, 0x80, 0xBC};
  const auto start = [this] {
    SetUp();
    set_vec(kMount + 0x80, {-3011, 25013, -9001});
    poke16(kPart + 0x62, 52);
    offset = fixture::kTrackOffset;
    angles = {fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]};
  };
  fixture::check_part_pose(
      L, start, [this] { return go(); }, [this] { TearDown(); });
}

TEST_F(SecondaryModelPartTest, RestPoseReleaseAndUndrawnModels) {
  struct row {
    const char* what;
    u16 root_flags;
    s16 pose, model;
    bool rest, evaluated;
  };
  const row rows[] = {
      {"release mark of the root", 0x8000, 2, 300, false, false},
      {"rest pose", 0, 0, 300, true, false},
      {"model 127", 0, 2, 127, false, true},
      {"negative model", 0, 2, -300, false, true},
  };
  for (const auto& c : rows) {
    SetUp();
    poke16(kPart + 8, 0xFFFF);
    poke16(kRoot + 8, c.root_flags);
    poke16(kRoot + 0x284, u16(c.pose));
    poke16(kPart + 0x64, u16(c.model));
    poke16(kPart + 0x0E, 0);
    poke16(kPart + 0x10, 0);
    set_vec(kPart + 0x74, {7, 7, 7});
    set_vec(kPart + 0x80, {7, 7, 7});
    set_matrix(kPart + 0xBC, {7, 7, 7, 7, 7, 7, 7, 7, 7});
    poke16(kPart + 0x6E, 0x1234);
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(kPart + 8), u16(0x4007 | c.root_flags)) << c.what;
    EXPECT_EQ(count(kTrackEval), c.evaluated ? 1 : 0) << c.what;
    EXPECT_EQ(count(kModelPacket) + count(prog::kModelPacketParam), 0) << c.what;
    EXPECT_EQ(peek16(kPart + 0x0E), 0u) << c.what;  // the secondary is not set up
    EXPECT_EQ(peek16(kPart + 0x10), 0u) << c.what;
    if (c.rest) {
      EXPECT_EQ(get_vec(kPart + 0x74), (vec{0, 0, 0}));
      EXPECT_EQ(get_vec(kPart + 0x80), (vec{0, 0, 0}));
      EXPECT_EQ(get_matrix(kPart + 0xBC), (matrix{16384, 0, 0, 0, 16384, 0, 0, 0, 16384}));
      EXPECT_EQ(peek16(kPart + 0x6E), 0x1234u);
    } else if (!c.evaluated) {
      EXPECT_EQ(get_vec(kPart + 0x80), (vec{7, 7, 7})) << c.what;
    }
    TearDown();
  }
}

TEST_F(SecondaryModelPartTest, APartThatIsItsOwnRootTakesOnlyTheMountsBits) {
  poke16(kPart + 0x60, 50);
  poke16(kPart + 0x62, 52);
  poke16(kPart + 8, 0xFFFF);  // its own release mark goes before the merge
  poke16(kMount + 8, 0x0010);
  poke16(kPart + 0x284, 0);  // as the root: the rest pose
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(kPart + 8), 0x4017u);
  EXPECT_EQ(get_matrix(kPart + 0xBC), (matrix{16384, 0, 0, 0, 16384, 0, 0, 0, 16384}));
}

TEST_F(SecondaryModelPartTest, TheSecondaryEveryOtherCallWithAlternatingScale) {
  poke16(kPart + 0x0E, 0);
  poke16(kPart + 0x10, 0);
  poke16(kPart + 0xD4, 0x1234);  // overwritten by the set-up
  // Left-overs in the point and the other two angles: each overwritten too.
  poke32(kPart + 0x8C, 0x1357);
  poke32(kPart + 0x90, 0xFFFF2468u);
  poke32(kPart + 0x94, 0x0505);
  poke16(kPart + 0xD0, 0x0123);
  poke16(kPart + 0xD2, 0x0456);
  ASSERT_TRUE(go());  // counter 1: drawn, row 2 scaled by 2
  EXPECT_EQ(peek16(kPart + 0x0E), 1u);
  EXPECT_EQ(get_vec(kPart + 0x8C), (vec{0, 0, -21376}));
  const auto a = calls_of(prog::kAngleMatrix);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0].a[0], 0u);
  EXPECT_EQ(a[0].a[1], 0xFFFF8000u);
  EXPECT_EQ(a[0].a[2], 0u);
  EXPECT_EQ(a[0].a[3], kPart + 0xE4);
  const auto p = calls_of(prog::kMatrixProduct);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].a[0], kPart + 0xBC);
  EXPECT_EQ(p[0].a[1], kPart + 0xE4);
  EXPECT_EQ(p[0].a[2], kPart + 0xF8);
  ASSERT_EQ(drawn2.size(), 1u);
  // The point (0, 0, -21376) turned to (0, 21376, 0) from the part at
  // (1000, 2000, 3000), 1024 from the view origin along z, pulled 256 on.
  EXPECT_EQ(at2[0], (vec{1000, 23376, 3256}));
  EXPECT_EQ(drawn2[0], (matrix{500, -500, 500, 500, 500, 500, 2000, -2002, 2000}));
  const auto d = calls_of(prog::kModelPacketParam)[0];
  EXPECT_EQ(d.a[0], 0x11C2u);
  EXPECT_EQ(d.a[1], kPart + 0x98);
  EXPECT_EQ(d.a[2], kPart + 0xF8);
  EXPECT_EQ(d.a[3], 0x5FFFu);
  EXPECT_EQ(peekf(kFrameSp + 32), 1024.0f);
  EXPECT_EQ(peek16(kPart + 0xD4), 0x8000u);

  ASSERT_TRUE(go());  // counter 2: not drawn
  EXPECT_EQ(drawn2.size(), 1u);
  EXPECT_EQ(peek16(kPart + 0xD4), 0x8000u);

  ASSERT_TRUE(go());  // counter 3: drawn, row 2 scaled by 0.25, the z angle back to 0
  ASSERT_EQ(drawn2.size(), 2u);
  EXPECT_EQ(calls_of(prog::kAngleMatrix)[1].a[2], 0xFFFF8000u);
  EXPECT_EQ(drawn2[1], (matrix{500, -500, 500, 500, 500, 500, 250, -250, 250}));
  EXPECT_EQ(peek16(kPart + 0xD4), 0u);
  EXPECT_EQ(peek16(kPart + 0x10), 3u);
  EXPECT_EQ(count(kModelPacket), 3);
}

TEST_F(SecondaryModelPartTest, TheCounterAndThePause) {
  struct row {
    u16 counter;
    s16 pause;
    u16 after;
    bool drawn;
    u16 angle_after;
  };
  const row rows[] = {
      {0xFFFF, 0, 0, false, 0x4000},  // wraps to 0: even
      {3, 1, 3, true, 0x4000},        // paused on an odd count: drawn, nothing turns
      {4, 1, 4, false, 0x4000},
      {4, 0, 5, true, 0xC000},
  };
  for (const auto& c : rows) {
    SetUp();
    poke16(kPart + 0x10, c.counter);
    poke16(kPart + 0xD4, 0x4000);
    poke16(prog::kPause, u16(c.pause));
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(kPart + 0x10), c.after);
    EXPECT_EQ(drawn2.size(), c.drawn ? 1u : 0u) << c.counter << " " << c.pause;
    EXPECT_EQ(peek16(kPart + 0xD4), c.angle_after);
    if (c.drawn) {
      EXPECT_EQ(drawn2[0][6], (c.after & 2) ? 250 : 2000);
    }
    TearDown();
  }
}

TEST_F(SecondaryModelPartTest, ASecondaryAtTheViewOriginTakesTheInvalidResult) {
  set_vec(prog::kCameraOrigin, {1000, 23376, 3000});
  poke16(kPart + 0x0E, 0);
  poke16(kPart + 0x10, 0);
  expect_reports(0, 0, 3);  // each of the three invalid coordinates' conversion
  ASSERT_TRUE(go());
  ASSERT_EQ(at2.size(), 1u);
  EXPECT_EQ(at2[0], (vec{s32(0x80000000u), s32(0x80000000u), s32(0x80000000u)}));
}

// The secondary on a part posed on a full mount frame with angles on all
// three axes, each single of its own (the secondary's scale not the part's,
// a pull, row scale and the two row-2 scales that are no powers of two), a
// view origin off every axis of the secondary, a product with no zero, one
// or symmetric element, counter bit 1 clear and set: the fixed point
// (0, 0, -21376) as a row vector times the part's matrix times the
// secondary's scale plus the part's position; that point moved by pull / |d|
// times d, d its difference from the view origin, |d| from ((dx dx + dy dy)
// + dz dz); rows 0 and 1 of the product scaled by the row scale, row 2 by the
// scale of counter bit 1, each truncated.
TEST_F(SecondaryModelPartTest, TheSecondaryOnAFullPartFrame) {
  const float part_k = 3.0f / 65536, second_k = 5.0f / 65536, pull = 300.5f, row_k = 0.625f, set_k = 0.375f,
              clear_k = 1.375f;
  for (const u16 counter : {u16(0), u16(2)}) {
    SetUp();
    fixture::fill_sine_table(0xA02D3090u);
    const float singles[] = {part_k, second_k, pull, row_k, set_k, clear_k};
    for (u32 i = 0; i < 6; ++i) pokef(0x802C1C80u + 4 * i, singles[i]);
    poke16(kPart + 0x62, 52);
    fixture::put(kMount + 0xBC, fixture::kFrameA);
    set_vec(kMount + 0x80, {-3011, 25013, -9001});
    offset = fixture::kTrackOffset;
    angles = {fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]};
    product = {1201, -2303, 3407, -4409, 5503, 6607, -7703, 8803, -9907};
    set_vec(prog::kCameraOrigin, {1237, -2000, 500});
    poke16(kPart + 0x0E, 0);
    poke16(kPart + 0x10, counter);
    ASSERT_TRUE(go());
    SCOPED_TRACE(testing::Message() << "counter " << counter);
    const auto pm = fixture::get_q14(kPart + 0xBC);
    const auto pp = get_vec(kPart + 0x80);
    const auto sec = fixture::part_position({0, 0, -21376}, pm, pp, second_k);
    float d[3];
    for (u32 j = 0; j < 3; ++j) d[j] = float(s32(u32(sec[j]) - peek32(prog::kCameraOrigin + 4 * j)));
    float dd = d[0] * d[0];
    dd = dd + d[1] * d[1];
    dd = dd + d[2] * d[2];
    const float f = pull / std::sqrt(dd);
    vec want;
    for (u32 j = 0; j < 3; ++j) want[j] = s32(float(sec[j]) + d[j] * f);
    ASSERT_EQ(at2.size(), 1u);
    EXPECT_EQ(at2[0], want);
    const float k4 = counter == 2 ? set_k : clear_k;
    matrix scaled;
    for (u32 k = 0; k < 9; ++k) scaled[k] = s16(s32(float(product[k]) * (k < 6 ? row_k : k4)));
    EXPECT_EQ(drawn2[0], scaled);
    TearDown();
  }
}

// The model bound: 127 draws nothing; 128, the first model drawn, gets its
// packet at the part's position and matrix, and the secondary follows.
TEST_F(SecondaryModelPartTest, ModelsAreDrawnFrom128On) {
  for (const s16 model : {s16(127), s16(128), s16(129)}) {
    SetUp();
    poke16(kPart + 0x64, u16(model));
    ASSERT_TRUE(go());
    const bool drawn = model >= 128;
    ASSERT_EQ(count(kModelPacket), drawn ? 1 : 0) << model;
    EXPECT_EQ(count(prog::kModelPacketParam), drawn ? 1 : 0) << model;
    if (drawn) {
      const auto m = calls_of(kModelPacket)[0];
      EXPECT_EQ(m.a[0], u32(model));
      EXPECT_EQ(m.a[1], kPart + 0x80);
      EXPECT_EQ(m.a[2], kPart + 0xBC);
    }
    TearDown();
  }
}

}  // namespace
