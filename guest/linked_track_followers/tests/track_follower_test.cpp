// The track follower: the end test and its order, the track call, the pose in
// the linked record's frame, the blend of frames 0-29 (weights, clamps, the
// rebuilt rows and the fallbacks to the start orientation), draw and counter.
#include "guest/linked_track_followers/linked_track_followers.h"
#include "guest/spinning_parts/tests/spinning_test.h"
#include "guest/object_pool/object_pool.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/pool_bounds.h"

using namespace spt;
namespace ltf = linked_track_followers;
using object_pool::REC_KIND;
using ltf::FOLLOWER_BLEND_MATRIX;
using ltf::FOLLOWER_FRAME;
using ltf::PART_OWNER;
using ltf::PART_MODEL;
using ltf::FOLLOWER_START_MATRIX;
using ltf::FOLLOWER_START_POS;
using ltf::PART_TRACK_STATE;

namespace {

constexpr u32 kFollower = 0x800EF4ACu;
constexpr s32 kFolIndex = 30;
const u32 kFol = object_pool::record(kFolIndex);
constexpr mat9 kZero = {0, 0, 0, 0, 0, 0, 0, 0, 0};

class TrackFollowerTest : public SpinningTest {
 protected:
  vec3 track_off{100, 200, -300};
  std::array<u16, 3> track_ang{0, 0, 0};
  void SetUp() override {
    SpinningTest::SetUp();
    fill(kFol, 696, 0);
    stub(ltf::kTrackEval, [this](u32) {
      for (u32 k = 0; k < 3; ++k) g::wr32(g::r(g::A2) + 4 * k, u32(track_off[k]));
      for (u32 k = 0; k < 3; ++k) g::wr16(g::r(g::A3) + 2 * k, track_ang[k]);
    });
    pokef(ltf::kOffsetScale, 1.0f / 16384.0f);
    pokef(ltf::kBlendDivisor, 32.0f);
    pokef(ltf::kBlendUnit, 1.0f);
    pokef(ltf::kWeightCap, 1.0f);
    pokef(ltf::kOrientUnit, 1.0f);
    pokef(ltf::kRow3Length, 16384.0f);
    pokef(ltf::kRow2Length, 16384.0f);
    // Linked to the root record (kind 1) at (600, 1900, 3500), identity.
    poke16(kRoot + REC_KIND, 1);
    set_pos(kRoot + OBJ_WORLD_POS, {600, 1900, 3500});
    poke16(kFol + REC_FLAGS, 0x4000);
    poke16(kFol + PART_OWNER, kRootIndex);
    poke16(kFol + PART_MODEL, 200);
    poke16(kFol + (PART_TRACK_STATE + 2), 100);
    poke16(kFol + FOLLOWER_FRAME, 40);
  }
  void run_fol() {
    for (int r = g::S0; r <= g::S7; ++r) g::r(r, 0x1000u * u32(r));
    g::r(g::A0, kFol);
    ASSERT_TRUE(run(kFollower));
    for (int r = g::S0; r <= g::S7; ++r) EXPECT_EQ(g::r(r), 0x1000u * u32(r)) << r;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

TEST_F(TrackFollowerTest, EndTestTrackFirstThenTheLink) {
  struct end_case {
    s16 frame, frames, model, link;
    u16 link_flags;
    s16 kind;
    bool ends;
  };
  const end_case cases[] = {
      {3, 3, 200, kRootIndex, 0, 1, true},  // track out, with a model
      {2, 3, 200, kRootIndex, 0, 1, false},
      {3, 3, 128, kRootIndex, 0, 1, true},   // the first model number drawn
      {3, 3, 127, kRootIndex, 0, 1, false},  // no model: goes on past its track
      {5, 3, 127, -1, 0, 1, true},           // ... until its link goes
      {40, 100, 200, -1, 0, 1, true},
      {40, 100, 200, 399, 0, 1, false},  // the pool's last record (a copy of the root)
      {40, 100, 200, 400, 0, 1, true},   // past the pool's last record: none
      {40, 100, 200, kRootIndex, 0x8000, 1, true},
      {40, 100, 200, kRootIndex, 0, 0, true},
      {40, 100, 200, kRootIndex, 0, 3, true},
      {40, 100, 200, kRootIndex, 0x4000, 2, false},
  };
  for (const end_case& c : cases) {
    SetUp();
    poke16(kFol + FOLLOWER_FRAME, u16(c.frame));
    poke16(kFol + (PART_TRACK_STATE + 2), u16(c.frames));
    poke16(kFol + PART_MODEL, u16(c.model));
    poke16(kFol + PART_OWNER, u16(c.link));
    poke16(kRoot + REC_FLAGS, c.link_flags);
    poke16(kRoot + REC_KIND, u16(c.kind));
    poke32(kFol + PART_POS, 0xCAFEF00Du);
    if (c.link == 399) pool_bounds::copy_record(kRootIndex, 399);
    run_fol();
    SCOPED_TRACE(testing::Message() << c.frame << "/" << c.frames << " model " << c.model << " link " << c.link
                                    << " kind " << c.kind);
    EXPECT_EQ(peek16(kFol + REC_FLAGS), c.ends ? 0xC000 : 0x4000);
    EXPECT_EQ(calls().empty(), c.ends);
    EXPECT_EQ(peek16(kFol + FOLLOWER_FRAME), u16(c.frame + (c.ends ? 0 : 1)));
    if (c.ends) {
      EXPECT_EQ(peek32(kFol + PART_POS), 0xCAFEF00Du);
    }
    TearDown();
  }
}

TEST_F(TrackFollowerTest, FollowsTheLinkedFrameAfterTheBlend) {
  for (s16 kind : {s16(1), s16(2)}) {
    for (u16 pause : {u16(0), u16(1)}) {
      SetUp();
      poke16(kRoot + REC_KIND, u16(kind));
      poke16(kPause, pause);
      poke16(kFol + FOLLOWER_FRAME, 30);
      track_ang = {0, 0x1000, 0};
      if (kind == 1) {
        set_mat(kRoot + OBJ_WORLD_MATRIX, kCycle);
      } else {
        set_pos(kRoot + PART_POS, {600, 1900, 3500});
        set_mat(kRoot + PART_MATRIX, kCycle);
        set_mat(kRoot + OBJ_WORLD_MATRIX, kIdentity);  // the kind-1 frame, not read here
      }
      run_fol();
      SCOPED_TRACE(testing::Message() << "kind " << kind << " pause " << pause);
      // The cycle takes offset z into x, x into y, y into z.
      EXPECT_EQ(get_pos(kFol + PART_POS), (vec3{300, 2000, 3700}));
      const s16 s = sine_of(0x1000), c = sine_of(0x5000);
      EXPECT_EQ(get_mat(kFol + PART_MATRIX), (mat9{s16(-s), c, 0, 0, 0, 0x4000, c, s, 0}));
      ASSERT_EQ(count(ltf::kTrackEval), 1);
      const auto ev = calls_of(ltf::kTrackEval)[0];
      EXPECT_EQ(ev.a[0], 30u);
      EXPECT_EQ(ev.a[1], kFol + PART_TRACK_STATE);
      EXPECT_EQ(ev.a[2], kFol + PART_OFFSET);
      EXPECT_EQ(ev.a[3], kFol + PART_ANGLES);
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_EQ(draws[0].model, 200u);
      EXPECT_EQ(draws[0].pos, kFol + PART_POS);
      EXPECT_EQ(draws[0].mat, kFol + PART_MATRIX);
      EXPECT_EQ(peek16(kFol + FOLLOWER_FRAME), pause ? 30 : 31);
      TearDown();
    }
  }
}

// Start orientation S: row 0 (s00, 0, 0), row 1 unused garbage, row 2
// (0, 0, 0x4000). The track orientation O is the identity. Row 2 blends to
// (0, 0, 0x4000) whatever the weight; row 0 to (1 - c) x s00 + c x 0x4000,
// whose sign flips E's rows 1 and 0 (each normalised to 0x4000).
TEST_F(TrackFollowerTest, BlendWeightsClampsAndRebuiltRows) {
  struct blend_case {
    s16 frame;
    float divisor, cap;
    s16 s00;
    vec3 start, pos;
    s16 sign;
  };
  const blend_case cases[] = {
      {0, 32.0f, 1.0f, 0x2000, {1716, 2100, 0}, {1716, 2100, 0}, 1},        // w = 0: the start pose
      {16, 32.0f, 1.0f, 0x2000, {1716, 2100, 0}, {763, 2100, 3000}, 1},     // w = 15/16
      {16, 32.0f, 1.0f, -0x4000, {1716, 2100, 0}, {763, 2100, 3000}, 1},    // row 0: 14336
      {16, 32.0f, 0.25f, -0x4000, {1716, 2100, 0}, {763, 2100, 3000}, -1},  // capped at 1/4: -8192
      {24, 8.0f, 1.0f, 0x2000, {800, 2000, 3200}, {2300, 500, 3200}, 1},    // w = -15, c clamped to 0
      {29, 29.0f, 1.0f, 0x2000, {1716, 2100, 0}, {700, 2100, 3200}, 1},     // the last blended frame, w = 1
  };
  for (const blend_case& c : cases) {
    SetUp();
    pokef(ltf::kBlendDivisor, c.divisor);
    pokef(ltf::kWeightCap, c.cap);
    poke16(kFol + FOLLOWER_FRAME, u16(c.frame));
    set_pos(kFol + FOLLOWER_START_POS, c.start);
    set_mat(kFol + FOLLOWER_START_MATRIX, {c.s00, 0, 0, 0x1234, 0x0567, -0x0ABC, 0, 0, 0x4000});
    run_fol();
    SCOPED_TRACE(testing::Message() << "frame " << c.frame << " cap " << c.cap << " s00 " << c.s00);
    EXPECT_EQ(get_pos(kFol + PART_POS), c.pos);
    const s16 e = s16(c.sign * 0x4000);
    EXPECT_EQ(get_mat(kFol + FOLLOWER_BLEND_MATRIX), (mat9{e, 0, 0, 0, e, 0, 0, 0, 0x4000}));
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].mat, kFol + FOLLOWER_BLEND_MATRIX);
    EXPECT_EQ(draws[0].m, get_mat(kFol + FOLLOWER_BLEND_MATRIX));
    TearDown();
  }
}

TEST_F(TrackFollowerTest, RowLengthsScaleTheRebuiltRows) {
  pokef(ltf::kRow3Length, 8192.0f);
  poke16(kFol + FOLLOWER_FRAME, 0);
  set_mat(kFol + FOLLOWER_START_MATRIX, {0x4000, 0, 0, 7, 7, 7, 0, 0, 0x4000});
  run_fol();
  // Row 2 at half length; row 1 from the float rows at full length; row 0 their product.
  EXPECT_EQ(get_mat(kFol + FOLLOWER_BLEND_MATRIX), (mat9{0x2000, 0, 0, 0, 0x4000, 0, 0, 0, 0x2000}));
}

TEST_F(TrackFollowerTest, RowsWithoutLengthFallBackToTheStartOrientation) {
  const mat9 no_row2 = {0x4000, 0, 0, 0x1111, 0x2222, 0x3333, 0, 0, 0};
  const mat9 parallel = {0, 0, 0x2000, 0x1111, 0x2222, 0x3333, 0, 0, 0x4000};
  struct fallback_case {
    mat9 start, link;
  };
  const fallback_case cases[] = {
      {no_row2, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0}},  // both rows 2 zero
      {parallel, kIdentity},                             // frame 0: rows 0 and 2 of S, parallel
  };
  for (const fallback_case& c : cases) {
    SetUp();
    pokef(ltf::kRow3Length, 8192.0f);  // the row 2 stored first would show
    poke16(kFol + FOLLOWER_FRAME, 0);
    set_mat(kFol + FOLLOWER_START_MATRIX, c.start);
    set_mat(kRoot + OBJ_WORLD_MATRIX, c.link);
    run_fol();
    EXPECT_EQ(get_mat(kFol + FOLLOWER_BLEND_MATRIX), c.start);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].m, c.start);
    TearDown();
  }
}

// Every term of the pose and of the blend: track angles that turn all three
// axes, a linked and a start orientation with no zero, one or mirrored
// element, and blend constants that differ from each other and from 0 and 1
// (units Ke and Ko apart, so reading one for the other shows). Frames 3, 12
// and 20 give an orientation weight below 0, between 0 and the cap, and
// above the cap; frame 30 draws the track orientation. The expected values
// follow the routine's steps in single precision.
TEST_F(TrackFollowerTest, EveryTermOfThePoseAndTheBlend) {
  const float kq = 3.0f / 65536.0f, kd = 37.0f, ke = 1.25f, kc = 0.8125f, ko = 1.5f, kr3 = 12000.0f, kr2 = 9000.0f;
  const vec3 link_at = {40009, -12011, 7001}, start = {-3011, 25013, -9001}, off = {1237, -2081, 733};
  for (s16 n : {s16(3), s16(12), s16(20), s16(30)}) {
    SetUp();
    fixture::fill_sine_table(prog::kSineTable);
    pokef(ltf::kOffsetScale, kq);
    pokef(ltf::kBlendDivisor, kd);
    pokef(ltf::kBlendUnit, ke);
    pokef(ltf::kWeightCap, kc);
    pokef(ltf::kOrientUnit, ko);
    pokef(ltf::kRow3Length, kr3);
    pokef(ltf::kRow2Length, kr2);
    set_pos(kRoot + OBJ_WORLD_POS, link_at);
    fixture::put(kRoot + OBJ_WORLD_MATRIX, fixture::kFrameB);
    fixture::put(kFol + FOLLOWER_START_MATRIX, fixture::kFrameA);
    set_pos(kFol + FOLLOWER_START_POS, start);
    track_off = off;
    track_ang = {u16(fixture::kAngles[0]), u16(fixture::kAngles[1]), u16(fixture::kAngles[2])};
    poke16(kFol + FOLLOWER_FRAME, u16(n));
    run_fol();
    SCOPED_TRACE(testing::Message() << "frame " << n);

    const vec3 placed = fixture::part_position(off, fixture::kFrameB, link_at, kq);
    const auto o = fixture::q14_product(
        fixture::part_rotation(fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]), fixture::kFrameB);
    EXPECT_EQ(fixture::get_q14(kFol + PART_MATRIX), o);
    ASSERT_EQ(draws.size(), 1u);
    if (n >= 30) {
      EXPECT_EQ(get_pos(kFol + PART_POS), placed);
      EXPECT_EQ(draws[0].mat, kFol + PART_MATRIX);
      TearDown();
      continue;
    }
    const float u = ke - float(n) / kd;
    const float u4 = ((u * u) * u) * u;
    const float w = ke - u4, v = ke - w;
    vec3 pos;
    for (size_t j = 0; j < 3; ++j) pos[j] = s32(w * float(placed[j]) + v * float(start[j]));
    EXPECT_EQ(get_pos(kFol + PART_POS), pos);
    float c = w;
    if (0.0f > w) c = 0.0f;
    if (w > kc) c = kc;
    const float d = ko - c;
    float b[9] = {};
    for (size_t k : {0u, 1u, 2u, 6u, 7u, 8u}) b[k] = d * float(fixture::kFrameA[k]) + c * float(o[k]);
    const float l3 = std::sqrt((b[6] * b[6] + b[7] * b[7]) + b[8] * b[8]);
    const float g3 = kr3 / l3;
    fixture::q14_matrix e{};
    for (size_t j = 0; j < 3; ++j) e[6 + j] = s16(s32(b[6 + j] * g3));
    const float x = b[7] * b[2] - b[1] * b[8];
    const float y = b[8] * b[0] - b[2] * b[6];
    const float z = b[6] * b[1] - b[0] * b[7];
    const float g2 = kr2 / std::sqrt((x * x + y * y) + z * z);
    e[3] = s16(s32(x * g2));
    e[4] = s16(s32(y * g2));
    e[5] = s16(s32(z * g2));
    e[0] = s16((e[4] * e[8] - e[5] * e[7]) >> 14);
    e[1] = s16((e[6] * e[5] - e[3] * e[8]) >> 14);
    e[2] = s16((e[7] * e[3] - e[4] * e[6]) >> 14);
    EXPECT_EQ(fixture::get_q14(kFol + FOLLOWER_BLEND_MATRIX), e);
    EXPECT_EQ(draws[0].mat, kFol + FOLLOWER_BLEND_MATRIX);
    TearDown();
  }
}

}  // namespace
