// The aiming beam part: flag merge and release, the spin level and z angle
// (held while paused), the draw builder the root selects, the target code
// and the beam level, the muzzle point, the aim and the stretched beam
// matrix, and the fire countdown with the ground height of fire kind 38.
#include <array>

#include "guest/beam_parts/beam_parts.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/world_angles.h"

using namespace beam_parts;

namespace {

constexpr u32 kBeam = 0x800F7B28u;
const u32 kRec = object_pool::record(80), kRoot = object_pool::record(3), kParent = object_pool::record(4),
          kTarget = object_pool::record(9);
constexpr u32 kFire = 0x80125500u;

class BeamPartTest : public GuestRoutineTest {
 protected:
  std::vector<std::pair<float, float>> atan_args;
  std::vector<u32> block;  // the fire block as the fire routine saw it
  void prepare(bool active = true) {
    atan_args.clear();
    block.clear();
    stub_ret(targeting_parts::kFindObject, 9);
    auto at = std::make_shared<size_t>(0);
    stub(prog::kArctan, [this, at](u32) {
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      g::f(0, g::fs::of_bits(f32_bits(*at == 0 ? 100.0f : 200.0f)));
      ++*at;
    });
    stub(prog::kRotYXZ);
    stub(prog::kMatrixProduct);
    stub(prog::kModelPacket);
    stub(prog::kModelPacketAlt);
    stub(prog::kModelPacketThird);
    // The beam matrix: rows 0 and 1 at +-1.0, row 2 (2, -4, 8).
    stub(prog::kAngleMatrix, [](u32) {
      const s16 m[9] = {16384, -16384, 16384, -16384, 16384, 0, 2, -4, 8};
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(m[i]));
    });
    stub(kFire, [this](u32) {
      for (u32 i = 0; i < 8; ++i) block.push_back(g::rd32(g::r(g::A0) + 4 * i));
    });
    const float singles[] = {1.0f / 16384, 1, 1, 32768, 1, 1, 32768, 0.5f, 1000};
    for (u32 i = 0; i < 9; ++i) pokef(kBeamQ14 + 4 * i, singles[i]);
    poke16(kRec + PART_OWNER, 3);
    poke16(kRec + PART_PARENT, 3);
    poke16(kRec + PART_MODEL, 200);
    for (u32 i = 0; i < 9; i += 4) poke16(kRoot + OBJ_WORLD_MATRIX + 2 * i, 16384);
    // The world matrix the product leaves: row 2 along z.
    poke16(kRec + PART_MATRIX + 16, 16384);
    poke16(kRoot + OBJ_DRAW_FLAGS, 0x84);
    poke16(kRoot + OBJ_TARGET_ID, 0xFFFF);
    poke16(kRoot + OBJ_BOUND_INDEX, 0xFFFF);
    // Player 0 at (0, 400, 4717): 300 beyond the muzzle (0, 0, 4417) along z.
    poke32(player_record::kFlags0, 0x01008000u);
    poke32(player_record::kRecords + 4, 400);
    poke32(player_record::kRecords + 8, 4717);
    poke16(kRec + BEAM_LEVEL, 256);
    poke32(kRequestRoutines + 4 * 5, kFire);
    poke32(kRequestRoutines + 4 * 38, kFire);
    g::r(g::A0, kRec);
    g::r(g::A1, 4417);
    g::r(g::A2, active ? 1 : 0);
    g::r(g::S0, 0x5050);
    g::r(g::S1, 0x6060);
  }
  void object_target(s32 kind, u32 handler = kFiringHandler) {
    poke16(kRoot + OBJ_TARGET_ID, 7);
    poke32(kTarget + object_record::OBJ_STATE_FLAGS, 0x40);
    poke32(kTarget, handler);
    poke32(kTarget + TARGET_FIRE_KIND, u32(kind));
    poke32(kTarget + OBJ_WORLD_POS + 4, 400);
    poke32(kTarget + OBJ_WORLD_POS + 8, 4717);
  }
};

}  // namespace

TEST_F(BeamPartTest, ReleaseEndsTheFrame) {
  prepare();
  poke16(kParent + REC_FLAGS, 0x8000);
  poke16(kRec + PART_PARENT, 4);
  poke16(kRec + BEAM_SPIN, 512);
  ASSERT_TRUE(run(kBeam));
  EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x8000u);
  EXPECT_EQ(peek16(kRec + BEAM_SPIN), 512u);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(g::r(g::S0), 0x5050u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// A root or parent index outside the pool names no record: the part is
// left as it stands (no flag merge, the spin level held, nothing called),
// whatever the record such an index would name holds. The pool's last
// record is a record: its release mark comes in by the merge.
TEST_F(BeamPartTest, LinkIndicesOutsideThePoolLeaveThePartAsItStands) {
  struct edge_case {
    s16 index;
    bool in_pool;
  };
  const edge_case edges[] = {{399, true}, {400, false}, {0x7FFF, false}, {-1, false}, {-2, false}};
  for (const u32 field : {PART_OWNER, PART_PARENT}) {
    for (const edge_case& e : edges) {
      SCOPED_TRACE(testing::Message() << field << " " << e.index);
      SetUp();
      prepare();
      poke16(kRec + REC_FLAGS, 0x4003);
      for (const s32 i : {399, 400, -1, -2}) poke16(object_pool::record(i) + REC_FLAGS, 0x8010);
      poke16(kRec + field, u16(e.index));
      poke16(kRec + BEAM_SPIN, 512);
      ASSERT_TRUE(run(kBeam));
      EXPECT_EQ(peek16(kRec + REC_FLAGS), e.in_pool ? 0xC013u : 0x4003u);
      EXPECT_EQ(peek16(kRec + BEAM_SPIN), 512u);
      EXPECT_TRUE(calls().empty());
      EXPECT_EQ(g::r(g::S0), 0x5050u);
      EXPECT_EQ(g::r(g::S1), 0x6060u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

TEST_F(BeamPartTest, SpinLevel) {
  struct Case {
    bool active;
    s16 pause;
    u16 spin, spin_after;
    u16 angle_after;  // the z angle starts at 0xF000
  } cases[] = {
      {true, 0, 3584, 3840, 0xFF00}, {true, 0, 3840, 4096, 0x0000}, {true, 0, 4000, 4096, 0x0000},
      {false, 0, 256, 0, 0xF000},    {false, 0, 100, 0, 0xF000},    {false, 0, 4096, 3840, 0xFF00},
      {true, 1, 3584, 3584, 0xF000},  // paused: both hold
  };
  for (const auto& c : cases) {
    SetUp();
    prepare(c.active);
    poke16(prog::kPause, u16(c.pause));
    poke16(kRec + BEAM_SPIN, c.spin);
    poke16(kRec + PART_ANGLES + 4, 0xF000);
    ASSERT_TRUE(run(kBeam));
    EXPECT_EQ(peek16(kRec + BEAM_SPIN), c.spin_after) << c.spin;
    EXPECT_EQ(peek16(kRec + PART_ANGLES + 4), c.angle_after) << c.spin;
    const auto rot = calls_of(prog::kRotYXZ);
    ASSERT_EQ(rot.size(), 1u);
    EXPECT_EQ(rot[0].a[2], u32(s32(s16(c.angle_after))));
    EXPECT_EQ(rot[0].a[3], kRec + PART_LOCAL_MATRIX);
    const auto prod = calls_of(prog::kMatrixProduct)[0];
    EXPECT_EQ(prod.a[0], kRoot + OBJ_WORLD_MATRIX);
    EXPECT_EQ(prod.a[1], kRec + PART_LOCAL_MATRIX);
    EXPECT_EQ(prod.a[2], kRec + PART_MATRIX);
    TearDown();
  }
}

TEST_F(BeamPartTest, DrawBuilder) {
  struct Case {
    s16 model;
    u16 targeting, draw2;
    u32 builder;  // 0 = none
  } cases[] = {
      {200, 0x284, 0x1000, prog::kModelPacketAlt},
      {200, 0x084, 0x1000, prog::kModelPacketThird},
      {200, 0x084, 0x0000, prog::kModelPacket},
      {128, 0x084, 0xEFFF, prog::kModelPacket},
      {127, 0x284, 0x1000, 0},
      {-1, 0x084, 0x0000, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    prepare();
    poke16(kRec + PART_MODEL, u16(c.model));
    poke16(kRoot + OBJ_DRAW_FLAGS, c.targeting);
    poke16(kRoot + OBJ_TRACK_SELECT, c.draw2);
    u32 fifth = 0;
    stub(prog::kModelPacketThird, [&fifth](u32) { fifth = g::rd32(g::r(g::SP) + 16); });
    ASSERT_TRUE(run(kBeam));
    const auto all = called_addrs();
    std::vector<u32> builders;
    for (u32 a : all)
      if (a == prog::kModelPacketAlt || a == prog::kModelPacketThird || a == prog::kModelPacket) builders.push_back(a);
    // The beam itself is always the last packet.
    std::vector<u32> expect;
    if (c.builder) expect.push_back(c.builder);
    expect.push_back(prog::kModelPacket);
    EXPECT_EQ(builders, expect) << c.model << " " << c.targeting;
    if (c.builder) {
      const auto d = calls_of(c.builder)[0];
      EXPECT_EQ(d.a[0], u32(s32(c.model)));
      EXPECT_EQ(d.a[1], kRec + PART_POS);
      EXPECT_EQ(d.a[2], kRec + PART_MATRIX);
      if (c.builder == prog::kModelPacketThird) {
        EXPECT_EQ(d.a[3], 15u);
        EXPECT_EQ(fifth, 0x060Eu);
      }
    }
    TearDown();
  }
}

TEST_F(BeamPartTest, TargetCodeAndBeamLevel) {
  struct Case {
    u16 targeting;
    s16 id;
    u32 lookup, t_flags;
    u32 f1;  // player 1's flags (player 0 passes with mask 0x04)
    u16 level;
    s16 code;
    u16 level_after;
  } cases[] = {
      {0x84, -1, 0, 0, 0, 256, 0, 512},
      {0x84, -1, 0, 0, 0, 3900, 0, 4096},
      {0x8C, -1, 0, 0, 0x02008000u, 1000, -255, 0},  // both players: no usable target
      {0x88, -1, 0, 0, 0, 1000, -255, 0},            // none
      {0x04, -1, 0, 0, 0, 1000, -1, 744},            // targeting off: fades
      {0x04, -1, 0, 0, 0, 200, -1, 0},
      {0x80, 7, 0xFFFFFFFFu, 0x40, 0, 1000, -1, 744},  // failed lookup
      {0x80, 7, 9, 0xBF, 0, 1000, -255, 0},            // bit 0x40 clear
      {0x80, 7, 9, 0x40, 0, 1000, 9, 1256},
      {0x80, 7, 400, 0x40, 0, 1000, -1, 744},  // outside the pool: as a failed lookup
  };
  for (const auto& c : cases) {
    SetUp();
    prepare();
    stub_ret(targeting_parts::kFindObject, c.lookup);
    object_target(0);
    poke16(kRoot + OBJ_TARGET_ID, u16(c.id));
    poke32(kTarget + object_record::OBJ_STATE_FLAGS, c.t_flags);
    poke16(kRoot + OBJ_DRAW_FLAGS, c.targeting);
    poke32(player_record::kFlags1, c.f1);
    poke16(kRec + BEAM_LEVEL, c.level);
    ASSERT_TRUE(run(kBeam));
    EXPECT_EQ(s16(peek16(kRec + PART_TARGET_KEY)), c.code) << c.targeting << " " << c.id;
    EXPECT_EQ(peek16(kRec + BEAM_LEVEL), c.level_after) << c.targeting << " " << c.id;
    EXPECT_EQ(count(prog::kAngleMatrix), c.level_after ? 1 : 0);
    TearDown();
  }
}

// Muzzle (0, 0, 4417); to the target (0, 400, 4717): dx 0, dy 400, dz 300,
// hd 300, d 500, the length 250; level 512.
TEST_F(BeamPartTest, Beam) {
  for (s32 muzzle : {4417, -4417}) {
    SetUp();
    prepare();
    g::r(g::A1, u32(muzzle));
    if (muzzle < 0) poke32(player_record::kRecords + 8, u32(-4417 + 300));
    poke16(kRec + PART_ANGLES + 4, 0x0123);
    poke16(prog::kPause, 1);  // no spin change; the beam still follows
    ASSERT_TRUE(run(kBeam));
    EXPECT_EQ(s32(peek32(kRec + BEAM_MUZZLE + 8)), muzzle);
    EXPECT_EQ(peek32(kRec + BEAM_MUZZLE + 4), 0u);
    EXPECT_EQ(atan_args, (std::vector<std::pair<float, float>>{{-0.0f, -300.0f}, {400.0f, 300.0f}}));
    const auto turn = calls_of(prog::kAngleMatrix);
    ASSERT_EQ(turn.size(), 1u);
    EXPECT_EQ(turn[0].a[0], 200u);  // pitch
    EXPECT_EQ(turn[0].a[1], 100u);  // heading
    EXPECT_EQ(turn[0].a[2], 0x123u);
    EXPECT_EQ(turn[0].a[3], kRec + PART_LOCAL_MATRIX);
    const s16 beam[9] = {512, -512, 512, -512, 512, 0, 500, -1000, 2000};
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(s16(peek16(kRec + PART_LOCAL_MATRIX + 2 * i)), beam[i]) << i;
    const auto packets = calls_of(prog::kModelPacket);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1].a[0], 0x13D4u);
    EXPECT_EQ(packets[1].a[1], kRec + BEAM_MUZZLE);
    EXPECT_EQ(packets[1].a[2], kRec + PART_LOCAL_MATRIX);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::S1), 0x6060u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// A far target: the length stops at the greatest value (1000 -> row 2 x 1000).
TEST_F(BeamPartTest, BeamLengthLimit) {
  prepare();
  poke32(player_record::kRecords + 4, 4000);
  poke32(player_record::kRecords + 8, 4417 + 3000);  // d = 5000, 0.5 x d = 2500
  ASSERT_TRUE(run(kBeam));
  EXPECT_EQ(s16(peek16(kRec + PART_LOCAL_MATRIX + 12)), 2000);
  EXPECT_EQ(s16(peek16(kRec + PART_LOCAL_MATRIX + 14)), -4000);
  EXPECT_EQ(s16(peek16(kRec + PART_LOCAL_MATRIX + 16)), 8000);
}

TEST_F(BeamPartTest, FireCountdown) {
  struct Case {
    s32 kind;
    u32 handler;
    s16 pause;
    u16 countdown, after;
    bool fires;
  } cases[] = {
      {5, kFiringHandler, 0, 0, 1, true},      {5, kFiringHandler, 0, 3, 2, false},
      {5, kFiringHandler, 1, 0, 0, false},      // paused: holds
      {5, kFiringHandler, 1, 0xFFFF, 1, true},  // already below 0
      {1, kFiringHandler, 0, 0, 1, true},       // the first kind that fires
      {46, kFiringHandler, 0, 0, 1, true},      // the last
      {47, kFiringHandler, 0, 0, 0, false},    {0, kFiringHandler, 0, 0, 0, false},
      {5, 0x80070498u, 0, 0, 0, false},  // another handler: no fire kind
  };
  for (const auto& c : cases) {
    SetUp();
    prepare();
    object_target(c.kind, c.handler);
    // Every kind's routine is the fire stub, so only the kind's bounds decide.
    for (u32 k : {0u, 1u, 46u, 47u}) poke32(kRequestRoutines + 4 * k, kFire);
    poke16(prog::kPause, u16(c.pause));
    poke16(kRec + BEAM_COUNTDOWN, c.countdown);
    ASSERT_TRUE(run(kBeam));
    EXPECT_EQ(peek16(kRec + BEAM_COUNTDOWN), c.after) << c.kind << " " << c.countdown;
    ASSERT_EQ(count(kFire), c.fires ? 1 : 0) << c.kind << " " << c.countdown;
    if (c.fires) {
      EXPECT_EQ(block, (std::vector<u32>{0, 400, 4717, 0, 0, 0, 0xFFFFFFFFu, 0}));
      EXPECT_EQ(calls_of(kFire)[0].a[0], 0x803F0000u - 96 + 24);
    }
    EXPECT_EQ(count(prog::kAngleMatrix), 1);
    TearDown();
  }
}

// Fire kind 38: |2 dy| = 800 against |h| = |G - muzzle y|: doubled when not
// above it, else the aim point on the ground height along the line. The
// first height is the root's +0xD0, its own y, so the muzzle is put below or
// above it by the part's offset; dy is 400, dz 300 throughout.
TEST_F(BeamPartTest, GroundHeight) {
  struct Case {
    u16 targeting;
    s32 offset_y, ground_b;
    std::array<u32, 3> point;
    std::pair<float, float> second_atan;
  } cases[] = {
      {0x80, -800, 0, {0, 0, 4417 + 600}, {800, 600}},     // |h| = 800: doubled
      {0x80, 1000, 0, {0, 1800, 4417 + 600}, {800, 600}},  // h = -1000
      // h = -800: |h| equals |2 dy| with the other sign, still doubled (on the
      // line it would be dy -800, dz -600)
      {0x80, 800, 0, {0, 1600, 4417 + 600}, {800, 600}},
      // h = 799, just under: dz = 300 x 799 / 400 = 599.25, dy = 799
      {0x80, -799, 0, {0, 0, 4417 + 599}, {799, 599.25f}},
      {0x80, -100, 0, {0, 0, 4417 + 75}, {100, 75}},             // h = 100: dz = 300 x 100 / 400
      {0xA0, -800, -700, {0, u32(-700), 4417 + 75}, {100, 75}},  // bit 0x20: +0xF4, h = 100
  };
  for (const auto& c : cases) {
    SetUp();
    prepare();
    object_target(38);
    poke16(kRoot + OBJ_DRAW_FLAGS, c.targeting);
    poke32(kRec + PART_OFFSET + 4, u32(c.offset_y));
    poke32(kTarget + OBJ_WORLD_POS + 4, u32(c.offset_y + 400));
    poke32(kRoot + OBJ_ALT_HEIGHT, u32(c.ground_b));
    ASSERT_TRUE(run(kBeam));
    ASSERT_EQ(block.size(), 8u);
    EXPECT_EQ(block[0], c.point[0]);
    EXPECT_EQ(block[1], c.point[1]) << c.offset_y;
    EXPECT_EQ(block[2], c.point[2]) << c.offset_y;
    ASSERT_EQ(atan_args.size(), 2u);
    EXPECT_EQ(atan_args[1].first, c.second_atan.first);
    EXPECT_EQ(atan_args[1].second, c.second_atan.second);
    TearDown();
  }
}

// Every term at once: the part on its parent's frame of primes (the root's
// differs in every element), a world matrix of primes from the product, so
// that the muzzle takes all of row 2, the heading and pitch triples and the
// other singles all different and none 0 or 1, an angle matrix of primes
// stretched and scaled by the level; a near target (length below the
// greatest value) and a far one (past it). Expected values follow the
// described steps in single precision.
TEST_F(BeamPartTest, EveryTermOnPrimeFrames) {
  const float kSingles[9] = {0.00006f, 3.5f, 0.875f, 30000.0f, 5.25f, 1.75f, 25000.0f, 0.00075f, 1.75f};
  const std::array<s32, 3> kOffset = {1237, -2081, 733}, kParentPos = {5003, -7001, 9007},
                           kRootPos = {-3011, 8009, -1013};
  // 7000 x 4 = 28000 and 9000 x 3 = 27000: each conversion lies between the
  // two limits, so that either triple's limit read for the other shows.
  const std::vector<float> kAnswers = {7000.0f, 9000.0f};
  const auto& kWorld = fixture::kFrameB;   // what the product leaves as the part's world matrix
  const auto& kTurned = fixture::kFrameA;  // what the angle matrix builds
  constexpr s32 kMuzzle = 4417;
  const std::array<s32, 3> kTargets[] = {{8000, -6500, 8400}, {-9100, 15300, 2600}};
  for (const auto& target : kTargets) {
    SetUp();
    prepare();
    for (u32 i = 0; i < 9; ++i) pokef(kBeamQ14 + 4 * i, kSingles[i]);
    auto at = std::make_shared<size_t>(0);
    stub(prog::kArctan, [this, at, kAnswers](u32) {
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      g::f(0, g::fs::of_bits(f32_bits(kAnswers[std::min(*at, kAnswers.size() - 1)])));
      ++*at;
    });
    stub(prog::kMatrixProduct, [&](u32) { fixture::put(g::r(g::A2), kWorld); });
    stub(prog::kAngleMatrix, [&](u32) { fixture::put(g::r(g::A3), kTurned); });
    poke16(kRec + PART_PARENT, 4);
    fixture::put(kParent + PART_MATRIX, fixture::kFrameA);
    fixture::put(kRoot + OBJ_WORLD_MATRIX, fixture::kFrameB);
    for (u32 j = 0; j < 3; ++j) {
      poke32(kParent + PART_POS + 4 * j, u32(kParentPos[j]));
      poke32(kRoot + OBJ_WORLD_POS + 4 * j, u32(kRootPos[j]));
      poke32(kRec + PART_OFFSET + 4 * j, u32(kOffset[j]));
      poke32(player_record::kRecords + 4 * j, u32(target[j]));
    }
    poke16(kRec + BEAM_LEVEL, 1000);
    poke16(kRec + PART_ANGLES + 4, 0x0123);
    poke16(prog::kPause, 1);
    ASSERT_TRUE(run(kBeam));

    const auto pos = fixture::part_position(kOffset, fixture::kFrameA, kParentPos, kSingles[0]);
    EXPECT_EQ(fixture::words3(kRec + PART_POS), pos);
    EXPECT_EQ(calls_of(prog::kMatrixProduct)[0].a[0], kParent + PART_MATRIX);
    std::array<s32, 3> muzzle{};
    for (size_t j = 0; j < 3; ++j) muzzle[j] = pos[j] + (s32(u32(s32(kWorld[6 + j])) * u32(kMuzzle)) >> 14);
    EXPECT_EQ(fixture::words3(kRec + BEAM_MUZZLE), muzzle);
    EXPECT_EQ(peek16(kRec + BEAM_LEVEL), 1256u);
    const float dx = float(target[0] - muzzle[0]), dy = float(target[1] - muzzle[1]), dz = float(target[2] - muzzle[2]);
    const float qx = dx * dx, qz = dz * dz;
    const float hd = std::sqrt(qx + qz);
    EXPECT_EQ(fixture::asked(atan_args), (std::vector<fixture::atan_args>{{-dx, -dz}, {dy, hd}}));
    const s16 heading = s16(fixture::conv_angle(kAnswers[0], {kSingles[1], kSingles[2], kSingles[3]}));
    const s16 pitch = s16(fixture::conv_angle(kAnswers[1], {kSingles[4], kSingles[5], kSingles[6]}));
    const auto turn = calls_of(prog::kAngleMatrix);
    ASSERT_EQ(turn.size(), 1u);
    EXPECT_EQ(turn[0].a[0], u32(s32(pitch)));
    EXPECT_EQ(turn[0].a[1], u32(s32(heading)));
    EXPECT_EQ(turn[0].a[2], 0x123u);
    float sd = qx + dy * dy;
    sd = sd + qz;
    float len = std::sqrt(sd) * kSingles[7];
    if (kSingles[8] < len) len = kSingles[8];
    for (u32 i = 0; i < 9; ++i) {
      const s16 want = i >= 6 ? s16(s32(float(kTurned[i]) * len)) : s16(s32(u32(s32(kTurned[i])) * 1256u) >> 14);
      EXPECT_EQ(s16(peek16(kRec + PART_LOCAL_MATRIX + 2 * i)), want) << i << " " << target[0];
    }
    TearDown();
  }
}
