// The six flight creators: the flight record and the kind-5 record they
// build, the drift vector chosen through each one's table, the
// target-player code, the positioned sound, the random turn of the kind-5
// matrix, the scaling blocks with their results, the cycling point table
// and the failed allocations.
#include "core/stop.h"
#include "guest/flights/tests/flight_test.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

using namespace flight_test;

namespace {
constexpr s32 kCallerIndex = 30, kLinkIndex = 31, kFirst = 40, kSecond = 41;
constexpr u32 kCaller = object_pool::kPool + object_pool::kRecordSize * 30;
constexpr u32 kLinked = object_pool::kPool + object_pool::kRecordSize * 31;
constexpr u32 kF = object_pool::kPool + object_pool::kRecordSize * 40;
constexpr u32 kS = object_pool::kPool + object_pool::kRecordSize * 41;
constexpr u32 kPoints = 0x80220000u;
constexpr u32 kSet = 0x80210000u;
constexpr u32 kArrivalWord = 0x80250000u;
constexpr u32 kP1 = 0x802F4060u, kP2 = 0x802F44D4u;

struct creator_info {
  u32 addr;
  u16 kind;
  u32 table, first, second, join;
  u16 cue;
  u32 consts;  // K0..K3 of selector 2
  bool linked_first;
};
constexpr creator_info kCreators[6] = {
    {0x80072A38u, 6, 0x8011B558u, 0x80072AF0u, 0x80072B00u, 0x80072B0Cu, 0x16, 0x802C0C98u, true},
    {0x80073268u, 7, 0x8011B570u, 0x80073320u, 0x80073330u, 0x8007333Cu, 0x30, 0x802C0CC8u, false},
    {0x80073AA4u, 7, 0x8011B588u, 0x80073B5Cu, 0x80073B6Cu, 0x80073B78u, 0x30, 0x802C0CF8u, false},
    {0x80074254u, 7, 0x8011B5A0u, 0x8007430Cu, 0x8007431Cu, 0x80074328u, 0x30, 0x802C0D28u, false},
    {0x800749FCu, 8, 0x8011B5B8u, 0x80074AB4u, 0x80074AC4u, 0x80074AD0u, 0x30, 0x802C0D58u, false},
    {0x80074F6Cu, 7, 0x8011B5D0u, 0x80075020u, 0x80075030u, 0x8007503Cu, 0x30, 0x802C0D68u, false},
};

class CreatorsTest : public FlightTest {
 protected:
  void SetUp() override {
    FlightTest::SetUp();
    fill(kF, object_pool::kRecordSize, 0xAA);
    fill(kS, object_pool::kRecordSize, 0xBB);
    stub_seq(object_pool::kAlloc, {u32(kFirst), u32(kSecond)});
    stub_ret(kSoundCodePick, 0x18001);
    stub(prog::kSoundRequest);
    stub_ret(prog::kRandomByte, 0x100 + 0x90);
    // The parent-frame conversion: the world position as floats (plus a
    // half, which the kind-5 position drops) and a local position.
    stub(kParentFrame, [](u32) {
      const u32 f = g::r(g::A1);
      for (u32 k = 0; k < 3; ++k) {
        g::wr32(f + FLIGHT_FPOS + 4 * k, f32(float(g::rds32(f + FLIGHT_POS + 4 * k)) + 0.5f));
        g::wr32(f + FLIGHT_POS + 4 * k, 77);
      }
    });
    poke32(prog::kSoundSet, kSet);
    poke16(kSet + 4, 1);
    poke16(kCaller + REC_INDEX, u16(kCallerIndex));
    poke16(kCaller + PART_OWNER, u16(kLinkIndex));
    poke32(kCaller + PART_POINT_TABLE, kPoints);
    for (u32 n = 0; n < 6; ++n)
      for (u32 k = 0; k < 3; ++k)
        poke16(kPoints + 6 * n + 2 * k, u16(s16(k == 2 ? -s32(10 * n + 3) : s32(10 * n + k + 1))));
    set3(kCaller + PART_POS, {1000, 2000, 3000});
    put9(kCaller + PART_MATRIX, {0x4000, 200, 300, -400, 0x4000, -600, 700, -800, 0x4000});
    poke32(kCaller + PART_ORDER_CODE, 0);
    set3(kCaller + PART_ORDER_POINT, {11, 22, 33});
    poke32(kCaller + PART_ORDER_WORD, kArrivalWord);
    poke16(kLinked + REC_INDEX, u16(kLinkIndex));
    poke16(kLinked + REC_ID, 0xFFF0);
    poke16(kLinked + OBJ_BOUND_INDEX, 0xFFFF);
    poke16(kLinked + OBJ_DRAW_FLAGS, 0x000C);
    poke32(kP1 + PR_FLAGS, kPlayer1Bit | kPlayerBit);
    poke32(kP2 + PR_FLAGS, kPlayer2Bit | kPlayerBit);
    for (const auto& c : kCreators) {
      poke32(c.table, c.first);
      poke32(c.table + 4, c.second);
      for (u32 i = 2; i < 6; ++i) poke32(c.table + 4 * i, c.join);
      for (u32 b = 0; b < 3; ++b) set3f(c.consts + 16 * b, {1.0e9f, 1.0f, 0.0f});
      pokef(c.consts + 12, 0.0f);
    }
  }
  bool create_with(const creator_info& c) { return run_on(c.addr, kCaller); }
};
}  // namespace

// The random byte 0x90 turns by (0x90 - 128) x 64 = 0x400: cosine c =
// entry 0x4400 (15000 here), sine s = entry 0x400 (6000). With the caller's
// matrix M = (0x4000, 200, 300 / -400, 0x4000, -600 / 700, -800, 0x4000):
// - the rows form (creators 0, 1, 5): row 0 = (c M0 + s M2) >> 14, row 1 =
//   (c M2 - s M0) >> 14, row 2 = -M1; e.g. (16384 x 15000 + 700 x 6000) >> 14
//   = 15256 and (700 x 15000 - 16384 x 6000) >> 14 = -5360;
// - creator 2: the product of (c, -s, 0 / -s, -c, 0 / 0, 0, -0x4000) with M;
// - creators 3 and 4: the product of (c, s, 0 / -s, c, 0 / 0, 0, 0x4000) with M;
//   e.g. (15000 x 16384 + 6000 x -400) >> 14 = 14853.
const mat9 kRowsForm = {15256, -110, 6274, -5360, -806, 14890, 400, -16384, 600};
const mat9 kTurned[6] = {
    kRowsForm,
    kRowsForm,
    {15146, -5817, 494, -5634, -15074, 439, -700, 800, -16384},
    {14853, 6183, 54, -6367, 14926, -660, 700, -800, 16384},
    {14853, 6183, 54, -6367, 14926, -660, 700, -800, 16384},
    kRowsForm,
};

// The offset point (1, 2, -3) of entry 0 through the caller's pose M, T =
// (1000, 2000, 3000): x = (16384 - 800 - 2100) >> 14 = 0, y = (200 + 32768 +
// 2400) >> 14 = 2, z = (300 - 1200 - 49152) >> 14 = -4, so the world point
// (1000, 2002, 2996); the stubbed parent-frame conversion gives it a half as
// floats and writes 77 over the integer position. The kind-5 record takes
// the floats truncated.
constexpr std::array<s32, 3> kWorldPoint = {1000, 2002, 2996};

// Both new records with the last objects' leftovers in every field but the
// links; each image names every field its creator stores, zeros included,
// and the stubs' writes into the flight's position. Every other byte keeps
// its leftover.
s32 with_leftovers(s32 index, u8 seed) {
  fixture::stale_record(index, seed);
  return index;
}
struct creator_images {
  fixture::record_image f, s;
  creator_images() : f(with_leftovers(kFirst, 0x3C)), s(with_leftovers(kSecond, 0x71)) {}
  // The flight record of creator n with its drift vector and model.
  void flight(int n, const creator_info& c, u32 drift, u16 model) {
    f.w32(REC_HANDLER, kCarriedLaunch).w16(REC_FLAGS, 0x4000).w16(REC_KIND, c.kind).w16(REC_INDEX, kFirst);
    for (u32 k = 0; k < 4; ++k) f.w16(REC_WORK + 2 * k, 0);
    f.w32(FLIGHT_ARRIVAL, kArrivalWord).w32(FLIGHT_DRIFT, drift);
    f.w32(FLIGHT_DEST, 11).w32(FLIGHT_DEST + 4, 22).w32(FLIGHT_DEST + 8, 33).w32(FLIGHT_TARGET, 2);
    for (u32 k = 0; k < 3; ++k) {
      f.w32(FLIGHT_FPOS + 4 * k, f32(float(kWorldPoint[k]) + 0.5f)).w32(FLIGHT_POS + 4 * k, 77);
    }
    f.w16(FLIGHT_MODEL, model).w16(FLIGHT_PARENT, kLinkIndex).w16(FLIGHT_COUNTDOWN, 3).w16(FLIGHT_DRAW_DELAY, 3);
    if (n == 4) {  // the launch point in the record and the launcher
      f.w32(FLIGHT_LAUNCH_POINT, 1).w32(FLIGHT_LAUNCH_POINT + 4, 2).w32(FLIGHT_LAUNCH_POINT + 8, u32(-3));
      f.w16(FLIGHT_LAUNCHER, kCallerIndex);
    }
  }
  // The kind-5 record of creator n with its parent, sequence and matrix.
  void kind5(s16 parent, u32 table, const mat9& m) {
    s.w32(REC_HANDLER, kAttach2).w16(REC_FLAGS, 0x4000).w16(REC_KIND, 5).w16(REC_INDEX, kSecond);
    for (u32 k = 0; k < 4; ++k) s.w16(REC_WORK + 2 * k, 0);
    s.w16(SEQ_PARENT, u16(parent)).w16(SEQ_FRAME, 1).w32(SEQ_TABLE, table);
    for (u32 k = 0; k < 3; ++k) s.w32(SEQ_POS + 4 * k, u32(kWorldPoint[k]));
    for (u32 k = 0; k < 9; ++k) s.w16(SEQ_MATRIX + 2 * k, u16(m[k]));
  }
  void check() const {
    {
      SCOPED_TRACE("flight record");
      f.check();
    }
    SCOPED_TRACE("kind-5 record");
    s.check();
  }
};

TEST_F(CreatorsTest, RecordsCallsAndSoundOfEachCreator) {
  for (int n = 0; n < 6; ++n) {
    const creator_info& c = kCreators[n];
    SetUp();
    set_sine(0x4400, 15000);
    set_sine(0x0400, 6000);
    creator_images want;
    ASSERT_TRUE(create_with(c)) << n;
    SCOPED_TRACE(n);
    std::vector<u32> order = {object_pool::kAlloc, kPointTransform,     kSoundCodePick,   prog::kSoundRequest,
                              kParentFrame,        object_pool::kAlloc, prog::kRandomByte};
    if (n >= 2 && n <= 4) order.push_back(kMatrixProduct);
    EXPECT_EQ(called_addrs(), order) << n;
    // The point through the caller's pose (entry 0 of the point table).
    const auto t = calls_of(kPointTransform)[0];
    EXPECT_EQ(t.a[0], kCaller + PART_MATRIX);
    EXPECT_EQ(t.a[1], n == 4 ? kF + FLIGHT_LAUNCH_POINT : t.sp + 16);
    EXPECT_EQ(get3(t.a[1]), (std::array<s32, 3>{1, 2, -3}));
    EXPECT_EQ(t.a[2], kCaller + PART_POS);
    EXPECT_EQ(t.a[3], kF + FLIGHT_POS);
    EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], c.cue);
    const auto snd = calls_of(prog::kSoundRequest)[0];
    EXPECT_EQ(snd.a[0], 0xFFFF8001u);
    EXPECT_EQ(snd.a[1], kF + FLIGHT_POS);
    EXPECT_EQ(snd.a[2], 0u);
    EXPECT_EQ(snd.a[3], n == 5 ? 0x00010000u : 0xFFFFFFF0u);
    EXPECT_EQ(calls_of(kParentFrame)[0].a[0], kLinked);
    EXPECT_EQ(calls_of(kParentFrame)[0].a[1], kF);
    // The flight record and the kind-5 record at the world point, on the
    // unscaled path (selector 0).
    want.flight(n, c, kStillDrift, kModelPlain);
    want.kind5(c.linked_first ? kLinkIndex : kCallerIndex, kDescriptorPlain, kTurned[n]);
    want.check();
    TearDown();
  }
}

TEST_F(CreatorsTest, KindFiveMatrixTurnedByTheRandomAngle) {
  for (int n = 0; n < 6; ++n) {
    SetUp();
    set_sine(0x4400, 15000);
    set_sine(0x0400, 6000);
    ASSERT_TRUE(create_with(kCreators[n]));
    EXPECT_EQ(get9(kS + SEQ_MATRIX), kTurned[n]) << n;
    if (n >= 2 && n <= 4) {
      const auto p = calls_of(kMatrixProduct)[0];
      EXPECT_EQ(p.a[0], kCaller + PART_MATRIX);
      EXPECT_EQ(p.a[1], p.sp + (n == 4 ? 16u : 32u));
      EXPECT_EQ(p.a[2], kS + SEQ_MATRIX);
    } else {
      EXPECT_EQ(count(kMatrixProduct), 0);
    }
    TearDown();
  }
  // Random byte 0: an eighth of a turn back (-0x2000): cosine = entry 0x2000,
  // sine = entry 0xE000; row 0 = (16384 x 11585 + 700 x -11585) >> 14 = 11090.
  SetUp();
  set_sine(0x2000, 11585);
  set_sine(0xE000, -11585);
  stub_ret(prog::kRandomByte, 0);
  ASSERT_TRUE(create_with(kCreators[0]));
  EXPECT_EQ(get9(kS + SEQ_MATRIX), (mat9{11090, 707, -11373, 12079, -425, 11797, 400, -16384, 600}));
}

// The rows form on a caller's matrix with no 0, 1 or symmetric pair
// (kFrameA), turned by c = 15000, s = 6000: row 0 = (c M0j + s M2j) >> 14,
// e.g. (9001 x 15000 + -4001 x 6000) >> 14 = 111009000 >> 14 = 6775;
// row 1 = (c M2j - s M0j) >> 14, e.g. (-4001 x 15000 - 9001 x 6000) >> 14 =
// -114021000 >> 14 = -6960; row 2 = -M1j.
TEST_F(CreatorsTest, RowsFormReadsEveryElementOfTheCallersMatrix) {
  for (int n : {0, 1, 5}) {
    SetUp();
    set_sine(0x4400, 15000);
    set_sine(0x0400, 6000);
    fixture::put(kCaller + PART_MATRIX, fixture::kFrameA);
    ASSERT_TRUE(create_with(kCreators[n]));
    EXPECT_EQ(get9(kS + SEQ_MATRIX), (mat9{6775, -548, 9341, -6960, 6598, 10070, -2003, -11003, 7001})) << n;
    TearDown();
  }
}

TEST_F(CreatorsTest, TargetPlayerCode) {
  struct Case {
    u16 cls;
    s16 ref;
    u32 w1, w2;
    u16 q1, q2;
    s32 code;
  } cases[] = {
      {0x000C, -1, kPlayer1Bit | kPlayerBit, kPlayer2Bit | kPlayerBit, 1, 2, 2},
      {0x0004, -1, kPlayer1Bit | kPlayerBit, kPlayer2Bit | kPlayerBit, 1, 2, 0},
      {0x0008, -1, kPlayer1Bit | kPlayer2Bit, kPlayer2Bit | kPlayerBit, 0, 0, 1},
      {0x000C, 5, kPlayer1Bit | kPlayerBit, kPlayer2Bit | kPlayerBit, 5, 6, 0},
      {0x000C, 5, kPlayer2Bit | kPlayerBit, kPlayer1Bit | kPlayerBit, 5, 5, 2},
      {0x000C, -2, kPlayer1Bit | kPlayerBit, kPlayer2Bit | kPlayerBit, 0xFFFE, 0xFFFF, 0},
      {0x0000, -1, kPlayer1Bit | kPlayerBit, kPlayer2Bit | kPlayerBit, 0, 0, -1},
      {0x0003, -1, 0xFFFF7FFFu, 0xFFFFFFFFu, 0, 0, -1},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kLinked + OBJ_DRAW_FLAGS, c.cls);
    poke16(kLinked + OBJ_BOUND_INDEX, u16(c.ref));
    poke32(kP1 + PR_FLAGS, c.w1);
    poke32(kP2 + PR_FLAGS, c.w2);
    poke16(kP1 + PR_POOL_INDEX, c.q1);
    poke16(kP2 + PR_POOL_INDEX, c.q2);
    ASSERT_TRUE(create_with(kCreators[2]));
    EXPECT_EQ(s32(peek32(kF + FLIGHT_TARGET)), c.code) << c.cls << " " << c.ref;
    TearDown();
  }
}

TEST_F(CreatorsTest, SelectorDriftScalingPathAndResult) {
  struct Case {
    s32 selector;
    u32 local;
    u32 drift;
    bool scaled;
    u32 v0;
  } cases[] = {
      {0, 0, kStillDrift, false, 0x11E0},
      {1, 1, kStillDrift, false, 0x11E0},
      {2, 1, kStillDrift, true, kLinkIndex},
      {3, 0, kP1 + PR_OFFSET_STEP, true, kLinkIndex},
      {3, 1, kP1 + PR_OFFSET_STEP, false, 0x11E0},
      {4, 1, kP2 + PR_OFFSET_STEP, true, kLinkIndex},
      {4, 0, kP2 + PR_OFFSET_STEP, false, 0x11E0},
      {5, 0, kStillDrift, false, 1},
      {9, 1, kStillDrift, false, 1},
      {-7, 0, kStillDrift, false, 0x11E0},
  };
  for (int n = 0; n < 6; ++n) {
    for (const auto& c : cases) {
      SetUp();
      set_sine(0x4400, 15000);
      set_sine(0x0400, 6000);
      poke32(kCaller + PART_ORDER_CODE, u32(c.selector));
      poke32(player_record::kLocalIndex, c.local);
      g::r(g::V0, 0x5A5A5A5A);
      // Both records from leftovers, checked whole on each path: the drift
      // vector, the model, the sequence and the kind-5 parent by the
      // selector. The scaling block finds the record nearer than K0 = 1e9
      // and leaves the turned matrix as it is.
      creator_images want;
      ASSERT_TRUE(create_with(kCreators[n]));
      SCOPED_TRACE(testing::Message() << n << " " << c.selector);
      const bool linked = n == 0 || (c.scaled && n > 0);
      want.flight(n, kCreators[n], c.drift, c.scaled ? kModelScaled : kModelPlain);
      want.kind5(linked ? kLinkIndex : kCallerIndex,
                 c.scaled ? (n == 5 ? kDescriptorScaledB : kDescriptorScaled) : kDescriptorPlain, kTurned[n]);
      want.check();
      if (n == 2 || n == 3) {
        EXPECT_EQ(g::r(g::V0), c.v0) << n << " " << c.selector;
      } else if (n >= 4) {
        EXPECT_EQ(g::r(g::V0), c.scaled ? u32(kLinkIndex) : 1u) << n << " " << c.selector;
      }
      TearDown();
    }
  }
}

TEST_F(CreatorsTest, ScalingByTheDistanceFromTheView) {
  // The kind-5 record at (1300, 2000, 3400), the view at (1000, 2000, 3000):
  // 500 away. Scale = 500 x K1 + K2, limited to K0 first, then K3.
  // Each element of the turned matrix (three forms, see kTurned) times the
  // scale in single precision, truncated, its low 16 bits kept: 6 x 15256 =
  // 91536 keeps 26000; 6 x -16384 = -98304 keeps -32768; 1e6 x -110 =
  // -110000000 keeps -30592; 1e6 x 15256 is beyond 2^31 and gives
  // 0x80000000, which keeps 0.
  struct Case {
    float k0, k1, k2, k3;
    float scale;     // 0: unscaled
    mat9 want[3];    // rows form, creator 2, creators 3 and 4
    u32 beyond = 0;  // products out of the word's range: one FP report each
  } cases[] = {
      {100.0f,
       0.01f,
       1.0f,
       0.5f,
       6.0f,
       {{26000, -660, -27892, -32160, -4836, 23804, 2400, -32768, 3600},
        {25340, 30634, 2964, 31732, -24908, 2634, -4200, 4800, -32768},
        {23582, -28438, 324, 27334, 24020, -3960, 4200, -4800, -32768}}},
      {500.0f, 0.01f, 1.0f, 0.5f, 0.0f, {kTurned[0], kTurned[2], kTurned[3]}},
      {4.0f,
       0.01f,
       1.0f,
       0.5f,
       4.0f,
       {{-4512, -440, 25096, -21440, -3224, -5976, 1600, 0, 2400},
        {-4952, -23268, 1976, -22536, 5240, 1756, -2800, 3200, 0},
        {-6124, 24732, 216, -25468, -5832, -2640, 2800, -3200, 0}}},
      {100.0f,
       0.001f,
       0.0f,
       0.75f,
       0.75f,
       {{11442, -82, 4705, -4020, -604, 11167, 300, -12288, 450},
        {11359, -4362, 370, -4225, -11305, 329, -525, 600, -12288},
        {11139, 4637, 40, -4775, 11194, -495, 525, -600, 12288}}},
      {100.0f,
       0.001f,
       0.0f,
       0.5f,
       0.5f,
       {{7628, -55, 3137, -2680, -403, 7445, 200, -8192, 300},
        {7573, -2908, 247, -2817, -7537, 219, -350, 400, -8192},
        {7426, 3091, 27, -3183, 7463, -330, 350, -400, 8192}}},
      {100.0f,
       0.01f,
       1.0f,
       1.0e6f,
       1.0e6f,
       {{0, -30592, 0, 0, 27264, 0, -31744, 0, 17920},
        {0, 0, -10368, 0, 0, -25664, -9984, 2048, 0},
        {0, 0, -1664, 0, 0, 13056, 9984, -2048, 0}},
       5},
  };
  const int form[6] = {0, 0, 1, 2, 2, 0};
  for (int n = 0; n < 6; ++n) {
    for (const auto& c : cases) {
      SetUp();
      expect_reports(0, 0, c.beyond);
      set_sine(0x4400, 15000);
      set_sine(0x0400, 6000);
      stub(kParentFrame, [this](u32) { set3f(kF + FLIGHT_FPOS, {1300.7f, 2000.0f, 3400.2f}); });
      set3(kCameraOrigin, {1000, 2000, 3000});
      poke32(kCaller + PART_ORDER_CODE, 3);
      poke32(player_record::kLocalIndex, 0);
      const u32 k = kCreators[n].consts + (n >= 4 ? 0 : 16);
      set3f(k, {c.k0, c.k1, c.k2});
      pokef(k + 12, c.k3);
      ASSERT_TRUE(create_with(kCreators[n]));
      EXPECT_EQ(get3(kS + SEQ_POS), (std::array<s32, 3>{1300, 2000, 3400}));
      EXPECT_EQ(peek16(kF + FLIGHT_MODEL), kModelScaled);
      EXPECT_EQ(get9(kS + SEQ_MATRIX), c.want[form[n]]) << n << " " << c.scale;
      TearDown();
    }
  }
}

// The distance from the view off every axis: the kind-5 record at (1300,
// 2000, 3400), the view at (1000, 800, 3000), sqrt(300^2 + 1200^2 + 400^2)
// = 1300 away; the scale 1300 x 0.001 = 1.3 (held a little above 1.3 in
// single precision) lies between K3 = 0.5 and K0 = 100: each element of
// the rows form times 1.3, truncated (15256 x 1.3 = 19832.8, -110 x 1.3 =
// -143, ...).
TEST_F(CreatorsTest, ScalingDistanceOffEveryAxis) {
  set_sine(0x4400, 15000);
  set_sine(0x0400, 6000);
  stub(kParentFrame, [this](u32) { set3f(kF + FLIGHT_FPOS, {1300.7f, 2000.0f, 3400.2f}); });
  set3(kCameraOrigin, {1000, 800, 3000});
  poke32(kCaller + PART_ORDER_CODE, 3);
  poke32(player_record::kLocalIndex, 0);
  const u32 k = kCreators[0].consts + 16;
  set3f(k, {100.0f, 0.001f, 0.0f});
  pokef(k + 12, 0.5f);
  ASSERT_TRUE(create_with(kCreators[0]));
  EXPECT_EQ(get9(kS + SEQ_MATRIX), (mat9{19832, -143, 8156, -6968, -1047, 19357, 520, -21299, 780}));
}

TEST_F(CreatorsTest, SoundSwitchedOff) {
  poke16(kSet + 4, 0);
  ASSERT_TRUE(create_with(kCreators[1]));
  EXPECT_EQ(count(kSoundCodePick), 0);
  EXPECT_EQ(count(prog::kSoundRequest), 0);
  EXPECT_EQ(peek16(kF + FLIGHT_COUNTDOWN), 3);
  EXPECT_EQ(peek16(kF + FLIGHT_PARENT), kLinkIndex);
}

TEST_F(CreatorsTest, FailedAllocations) {
  for (int n = 0; n < 6; ++n) {
    SCOPED_TRACE(n);
    SetUp();
    poke32(kCaller + PART_POINT_ENTRY, 4);
    stub_seq(object_pool::kAlloc, {0xFFFFFFFFu});
    {
      const creator_images untouched;
      ASSERT_TRUE(create_with(kCreators[n]));
      untouched.check();
    }
    EXPECT_EQ(g::r(g::V0), 0xFFFFFFFEu);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{object_pool::kAlloc}));
    EXPECT_EQ(peek32(kCaller + PART_POINT_ENTRY), 4u);
    // The second allocation fails: the flight record stays as built, whole.
    SetUp();
    stub_seq(object_pool::kAlloc, {u32(kFirst), 0xFFFFFFFFu});
    creator_images want;
    ASSERT_TRUE(create_with(kCreators[n]));
    EXPECT_EQ(g::r(g::V0), 0xFFFFFFFEu);
    EXPECT_EQ(count(prog::kRandomByte), 0);
    want.flight(n, kCreators[n], kStillDrift, kModelPlain);
    want.check();
    TearDown();
  }
}

// The caller's owner on both sides of the pool's end: the pool's last
// record is the linked record as any other (the flight is made and placed
// in its frame); an owner past the pool or below it (-1 included) names no
// record, and the creator allocates nothing and answers as for a full pool
// (-1 doubled), although the records there look like the linked one.
TEST_F(CreatorsTest, ACallersOwnerOutsideThePoolMakesNothing) {
  for (s16 o : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    for (int n = 0; n < 6; ++n) {
      SCOPED_TRACE(testing::Message() << o << " creator " << n);
      SetUp();
      for (s32 i : {399, 400, -1, -2}) pool_bounds::copy_record(kLinkIndex, i);  // 0x7FFF lies past RAM
      poke16(object_pool::record(399) + REC_INDEX, 399);
      poke16(kCaller + PART_OWNER, u16(o));
      ASSERT_TRUE(create_with(kCreators[n]));
      if (o == 399) {
        EXPECT_EQ(peek32(kF + REC_HANDLER), kCarriedLaunch);
        EXPECT_EQ(s16(peek16(kF + FLIGHT_PARENT)), 399);
        EXPECT_EQ(calls_of(kParentFrame).at(0).a[0], object_pool::record(399));
      } else {
        EXPECT_EQ(g::r(g::V0), 0xFFFFFFFEu);
        EXPECT_TRUE(calls().empty());
        EXPECT_EQ(peek32(kF + REC_HANDLER), 0xAAAAAAAAu);
      }
      TearDown();
    }
  }
}

// Each allocator answer on both sides of the pool's end: the pool's last
// record becomes the flight (or the kind-5 record); an answer past the pool,
// or below 0 other than -1, is a full pool: the creator leaves with the
// answer doubled in v0 and writes nothing there, though the record past the
// pool lies in memory.
TEST_F(CreatorsTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    for (int n = 0; n < 6; ++n) {
      SCOPED_TRACE(testing::Message() << e.index << " creator " << n);
      SetUp();
      pool_bounds::fill_past_pool();
      fill(object_pool::record(399), object_pool::kRecordSize, 0xCC);
      stub_seq(object_pool::kAlloc, {u32(s32(e.index)), u32(kSecond)});
      ASSERT_TRUE(create_with(kCreators[n]));
      if (e.in_pool) {
        EXPECT_EQ(peek32(object_pool::record(399) + REC_HANDLER), kCarriedLaunch);
        EXPECT_EQ(peek32(kS + REC_HANDLER), kAttach2);
      } else {
        EXPECT_EQ(g::r(g::V0), u32(s32(e.index)) << 1);
        EXPECT_EQ(called_addrs(), (std::vector<u32>{object_pool::kAlloc}));
        EXPECT_EQ(peek32(object_pool::record(399) + REC_HANDLER), 0xCCCCCCCCu);
      }
      EXPECT_EQ(peek32(kF + REC_HANDLER), 0xAAAAAAAAu);
      SetUp();
      pool_bounds::fill_past_pool();
      fill(object_pool::record(399), object_pool::kRecordSize, 0xCC);
      stub_seq(object_pool::kAlloc, {u32(kFirst), u32(s32(e.index))});
      ASSERT_TRUE(create_with(kCreators[n]));
      EXPECT_EQ(peek32(kF + REC_HANDLER), kCarriedLaunch);
      if (e.in_pool) {
        EXPECT_EQ(peek32(object_pool::record(399) + REC_HANDLER), kAttach2);
        EXPECT_EQ(count(prog::kRandomByte), 1);
      } else {
        EXPECT_EQ(g::r(g::V0), u32(s32(e.index)) << 1);
        EXPECT_EQ(count(prog::kRandomByte), 0);
        EXPECT_EQ(peek32(object_pool::record(399) + REC_HANDLER), 0xCCCCCCCCu);
      }
      for (u32 o = 0; o < object_pool::kRecordSize; o += 4)
        ASSERT_EQ(peek32(object_pool::record(400) + o), 0x01010101u);
      TearDown();
    }
  }
}

TEST_F(CreatorsTest, CyclingPointTable) {
  struct Case {
    s32 entry;
    s32 used, after;
  } cases[] = {{-5, 0, 1}, {6, 0, 1}, {1000, 0, 1}, {5, 5, 6}, {2, 2, 3}, {0, 0, 1}};
  for (const auto& c : cases) {
    SetUp();
    poke32(kCaller + PART_POINT_ENTRY, u32(c.entry));
    ASSERT_TRUE(create_with(kCreators[5]));
    const auto t = calls_of(kPointTransform)[0];
    EXPECT_EQ(get3(t.a[1]), (std::array<s32, 3>{10 * c.used + 1, 10 * c.used + 2, -(10 * c.used + 3)})) << c.entry;
    EXPECT_EQ(s32(peek32(kCaller + PART_POINT_ENTRY)), c.after) << c.entry;
    TearDown();
  }
  // The other creators use entry 0 and leave the entry word alone.
  SetUp();
  poke32(kCaller + PART_POINT_ENTRY, 3);
  ASSERT_TRUE(create_with(kCreators[4]));
  EXPECT_EQ(get3(kF + FLIGHT_LAUNCH_POINT), (std::array<s32, 3>{1, 2, -3}));
  EXPECT_EQ(peek32(kCaller + PART_POINT_ENTRY), 3u);
}

TEST_F(CreatorsTest, TableWordOfNoInstructionTraps) {
  poke32(kCreators[3].table + 8, 0x00000010u);
  poke32(kCaller + PART_ORDER_CODE, 5);
  EXPECT_EXIT(create_with(kCreators[3]), testing::ExitedWithCode(EXIT_CAME_BACK), "\\[TRAP\\].*no known instruction");
}
