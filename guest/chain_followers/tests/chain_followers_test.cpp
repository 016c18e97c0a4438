// The chain followers: the flags taken from spawner and followed record, the
// first frame's spread from the byte tables and the sine table, and the
// step's target direction, thrust, partner pull, integration, angles, key
// frames, half-scale matrix and blended draw.
#include <array>
#include <cmath>
#include <deque>

#include "guest/chain_followers/chain_followers.h"
#include "guest/drawn_records/drawn_records.h"
#include "guest/program_addresses.h"
#include "guest/testing/routine_test.h"

using namespace chain_followers;

namespace {

constexpr s32 kRecIdx = 10, kSpawnerIdx = 20, kFollowedIdx = 30, kPartnerIdx = 40;
const u32 kRec = object_pool::record(kRecIdx), kSpawner = object_pool::record(kSpawnerIdx),
          kFollowed = object_pool::record(kFollowedIdx), kPartner = object_pool::record(kPartnerIdx);
constexpr u32 kFrameSp = 0x803F0000u - 80;  // the step's frame

struct atan_call {
  float y, x;
  bool operator==(const atan_call&) const = default;
};

class ChainFollowersTest : public GuestRoutineTest {
 protected:
  std::vector<atan_call> atans;
  std::deque<float> atan_results;
  std::vector<s16> matrix{0x4000, -0x4000, -1, 1, 3, -3, 0x7FFF, -0x8000, 2};  // what the matrix builder writes
  std::vector<u32> weights;                                                    // the draw's fifth argument

  void SetUp() override {
    GuestRoutineTest::SetUp();
    atans.clear();
    atan_results.clear();
    weights.clear();
    stub(prog::kArctan, [this](u32) {
      atans.push_back({g::f(12).host(), g::f(14).host()});
      float r = 0;
      if (!atan_results.empty()) {
        r = atan_results.front();
        atan_results.pop_front();
      }
      g::f(0, g::fs::of_bits(f32_bits(r)));
    });
    stub(prog::kAngleMatrix, [this](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(matrix[i]));
    });
    stub(drawn_records::kBlendPacket, [this](u32) { weights.push_back(g::rd32(g::r(g::SP) + 16)); });
    // Step constants, each its own value, so that reading a neighbour's word
    // changes the result: distances divided by 3.5, thrust 8, partner axis 5,
    // partner pull 64 / s2 / 1.25 beyond 9 (a limit unlike the thrust) and
    // 0.375 below, a quarter of the velocity per step, damping 0.625;
    // pitch (a x 6) / 1.5 = 4a, unsigned from 32768; heading (a x 5) / 2.5
    // = 2a, unsigned from 2^31.
    pokef(kDirScale, 3.5f);
    pokef(kThrust, 8);
    pokef(kPartnerAxis, 5);
    pokef(kNearLimit, 9);
    pokef(kNearPull, 0.375f);
    pokef(kFarPullNum, 64);
    pokef(kFarPullDiv, 1.25f);
    pokef(kStepScale, 0.25f);
    pokef(kDamping, 0.625f);
    pokef(kPitchMul, 6);
    pokef(kPitchDiv, 1.5f);
    pokef(kPitchLimit, 32768);
    pokef(kHeadingMul, 5);
    pokef(kHeadingDiv, 2.5f);
    pokef(kHeadingLimit, 2147483648.0f);
    // The follower: member 2 of a chain, base model 100, following record
    // 30 at 8 below it (u = (0, -1, 0)); velocity (3, 2, 4); no partner.
    poke16(kRec + REC_FLAGS, 0x0001);
    poke16(kRec + PART_OWNER, kSpawnerIdx);
    poke16(kRec + PART_PARENT, kFollowedIdx);
    poke16(kRec + FOLLOWER_PARTNER, 0xFFFF);
    poke16(kRec + FOLLOWER_MEMBER, 2);
    poke16(kRec + PART_MODEL, 100);
    words(kRec + PART_POS, {100, 200, 300});
    words(kRec + FOLLOWER_WORK_POS, {1000, 2000, 3000});
    words(kRec + FOLLOWER_LAST_POS, {-1, -1, -1});
    velocity({3, 2, 4});
    words(kFollowed + PART_POS, {100, 192, 300});
    words(kFollowed + OBJ_WORLD_POS, {999, 999, 999});
    words(kSpawner + OBJ_WORLD_POS, {100, 200, 316});
    words(kSpawner + PART_POS, {777, 777, 777});
  }
  void words(u32 at, std::vector<s32> v) {
    for (u32 i = 0; i < v.size(); ++i) poke32(at + 4 * i, u32(v[i]));
  }
  void velocity(std::vector<float> v) {
    for (u32 i = 0; i < 3; ++i) pokef(kRec + FOLLOWER_VELOCITY + 4 * i, v[i]);
  }
  std::vector<s32> words_at(u32 at) { return {s32(peek32(at)), s32(peek32(at + 4)), s32(peek32(at + 8))}; }
  std::vector<float> velocity_at() {
    return {peekf(kRec + FOLLOWER_VELOCITY), peekf(kRec + FOLLOWER_VELOCITY + 4), peekf(kRec + FOLLOWER_VELOCITY + 8)};
  }
  s16 half(u32 at) { return s16(peek16(at)); }
  void go(u32 routine, float f20 = 1.0f) {
    g::r(g::A0, kRec);
    g::r(g::S0, 0x5050);
    g::f(20, g::fs::of_bits(f32_bits(f20)));
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::f(20).host(), f20);
  }
};

// ---- flags -------------------------------------------------------------------------------------------

TEST_F(ChainFollowersTest, FlagsKeepOwnBitsAndTakeTheOthersFromSpawnerAndFollowed) {
  struct Case {
    const char* what;
    u16 own, spawner, followed;
    s16 followed_idx;
    u16 expected;
  } cases[] = {
      {"own bits kept, others taken", 0xFFFF, 0x0010, 0x0100, kFollowedIdx, 0x4117},
      {"their own bits not taken", 0x0000, 0x4007, 0x4007, kFollowedIdx, 0x0000},
      {"following itself reads its flags after the store", 0xFFFF, 0x0000, 0x0000, kRecIdx, 0x4007},
      {"release mark from the spawner", 0x0003, 0x8000, 0x0000, kFollowedIdx, 0x8003},
      {"release mark from the followed", 0x0003, 0x0000, 0x8008, kFollowedIdx, 0x800B},
  };
  for (u32 routine : {kStep, kStart}) {
    for (const Case& c : cases) {
      SetUp();
      poke16(kRec + REC_FLAGS, c.own);
      poke16(kSpawner + REC_FLAGS, c.spawner);
      poke16(kFollowed + REC_FLAGS, c.followed);
      poke16(kRec + PART_PARENT, u16(c.followed_idx));
      poke32(kRec + REC_HANDLER, kStart);
      go(routine);
      EXPECT_EQ(peek16(kRec + REC_FLAGS), c.expected) << c.what;
      const bool released = (c.expected & 0x8000) != 0;
      // Released: nothing else of the record changes.
      EXPECT_EQ(peek32(kRec + REC_HANDLER), released || routine == kStep ? kStart : kStep) << c.what;
      EXPECT_EQ(words_at(kRec + FOLLOWER_LAST_POS),
                (released || routine == kStart ? std::vector<s32>{-1, -1, -1} : std::vector<s32>{100, 200, 300}))
          << c.what;
      if (released) {
        EXPECT_TRUE(calls().empty()) << c.what;
        EXPECT_EQ(words_at(kRec + FOLLOWER_WORK_POS), (std::vector<s32>{1000, 2000, 3000})) << c.what;
        EXPECT_EQ(velocity_at(), (std::vector<float>{3, 2, 4})) << c.what;
      }
      TearDown();
    }
  }
}

// The spawner and the followed record on both sides of the pool's end: the
// pool's last record gives its bits as any other; an index past the pool or
// below it (-1 included) names no record, and the follower is left alone
// (flags, handler and positions as they stand, nothing called), although
// the records there have bits to give.
TEST_F(ChainFollowersTest, ALinkOutsideThePoolLeavesTheFollowerAlone) {
  for (u32 routine : {kStep, kStart}) {
    for (u32 field : {u32(PART_OWNER), u32(PART_PARENT)}) {
      for (s16 index : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
        SetUp();
        for (s32 i : {399, 400, -1, -2}) poke16(object_pool::record(i) + REC_FLAGS, 0x0100);  // 0x7FFF lies past RAM
        poke16(kRec + field, u16(index));
        poke32(kRec + REC_HANDLER, kStart);
        go(routine);
        SCOPED_TRACE(testing::Message() << std::hex << routine << " " << field << std::dec << " " << index);
        const bool in_pool = index == 399;
        EXPECT_EQ(peek16(kRec + REC_FLAGS), in_pool ? 0x0101u : 0x0001u);
        if (!in_pool) {
          EXPECT_TRUE(calls().empty());
          EXPECT_EQ(peek32(kRec + REC_HANDLER), kStart);
          EXPECT_EQ(words_at(kRec + FOLLOWER_LAST_POS), (std::vector<s32>{-1, -1, -1}));
          EXPECT_EQ(words_at(kRec + FOLLOWER_WORK_POS), (std::vector<s32>{1000, 2000, 3000}));
        } else if (routine == kStep) {
          EXPECT_EQ(words_at(kRec + FOLLOWER_LAST_POS), (std::vector<s32>{100, 200, 300}));
        } else {
          EXPECT_EQ(peek32(kRec + REC_HANDLER), kStep);
        }
        TearDown();
      }
    }
  }
}

// ---- first frame -------------------------------------------------------------------------------------

TEST_F(ChainFollowersTest, StartSpreadsTheMemberAroundTheSpawnPoint) {
  // r = 2 m + 4; the sine scale 1/16384 reads the table's Q14 values.
  pokef(kSpreadStep, 2);
  pokef(kSpreadBase, 4);
  pokef(kSineScale, 1.0f / 16384);
  struct Case {
    const char* what;
    s16 member;
    u8 elevation, azimuth;
    std::vector<std::pair<u32, s16>> sines;  // table entries the case reads
    std::vector<s32> moved;
  } cases[] = {
      // θ = 0: t = r sθ = 0, so only z moves, by r cθ = 8 x 1.
      {"elevation 0x40",
       2,
       0x40,
       0x80,
       {{0x0000, 0}, {0x4000, 0x4000}, {0x8000, 0x1000}, {0xC000, -0x2000}},
       {0, 0, 8}},
      // θ = -0x4000: sθ from entry 0xC000 (-1), cθ from entry 0 (0.25);
      // φ = 0x100: sφ 0.5, cφ -0.25. t = -8: x -8 x -0.25, y -8 x 0.5, z 8 x 0.25.
      {"elevation 0x00",
       2,
       0x00,
       0x01,
       {{0xC000, -0x4000}, {0x0000, 0x1000}, {0x0100, 0x2000}, {0x4100, -0x1000}},
       {2, -4, 2}},
      {"elevation 0x80: bit 7 has no effect",
       2,
       0x80,
       0x01,
       {{0xC000, -0x4000}, {0x0000, 0x1000}, {0x0100, 0x2000}, {0x4100, -0x1000}},
       {2, -4, 2}},
      // θ = 0x3F00 (sθ 0.75, cθ 0.5), φ = 0xFF00 (sφ -0.125, cφ = entry 0x3F00
      // 0.75); r = 6, t = 4.5: x trunc 3.375, y trunc -0.5625 (toward 0), z 3.
      {"elevation and azimuth 0xFF", 1, 0xFF, 0xFF, {{0x3F00, 0x3000}, {0x7F00, 0x2000}, {0xFF00, -0x0800}}, {3, 0, 3}},
      {"elevation 0x7F", 1, 0x7F, 0xFF, {{0x3F00, 0x3000}, {0x7F00, 0x2000}, {0xFF00, -0x0800}}, {3, 0, 3}},
      // Member -1 reads the bytes just before the tables; r = 2, θ = 0 and
      // φ = 0x4000: z moves by 2.
      {"member -1", -1, 0x40, 0x40, {{0x0000, 0}, {0x4000, 0x4000}, {0x8000, -0x4000}}, {0, 0, 2}},
  };
  for (const Case& c : cases) {
    SetUp();
    pokef(kSpreadStep, 2);
    pokef(kSpreadBase, 4);
    pokef(kSineScale, 1.0f / 16384);
    poke16(kRec + FOLLOWER_MEMBER, u16(c.member));
    poke8(kElevations + u32(s32(c.member)), c.elevation);
    poke8(kAzimuths + u32(s32(c.member)), c.azimuth);
    for (auto [entry, value] : c.sines) poke16(prog::kSineTable + 2 * entry, u16(value));
    for (u32 i = 0; i < 3; ++i) poke16(kRec + FOLLOWER_ANGLES + 2 * i, 0x1111);
    go(kStart);
    EXPECT_EQ(peek32(kRec + REC_HANDLER), kStep) << c.what;
    EXPECT_EQ(words_at(kRec + FOLLOWER_WORK_POS),
              (std::vector<s32>{1000 + c.moved[0], 2000 + c.moved[1], 3000 + c.moved[2]}))
        << c.what;
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek16(kRec + FOLLOWER_ANGLES + 2 * i), 0u) << c.what;
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(peek32(kRec + FOLLOWER_VELOCITY + 4 * i), 0u) << c.what;
    EXPECT_EQ(words_at(kRec + PART_POS), (std::vector<s32>{100, 200, 300})) << c.what;
    EXPECT_EQ(words_at(kRec + FOLLOWER_LAST_POS), (std::vector<s32>{-1, -1, -1})) << c.what;
    EXPECT_TRUE(calls().empty()) << c.what;
    TearDown();
  }
}

// ---- the step ----------------------------------------------------------------------------------------

TEST_F(ChainFollowersTest, StepSteersIntegratesAndTurns) {
  // Key frame 4: thrust 8 along u = (0, -1, 0) makes the velocity (3, -6, 4);
  // the position moves by trunc(v / 4) = (0, -1, 1); damping 0.625 leaves
  // (1.875, -3.75, 2.5); the pitch's arctangent sees (3.75, 3.125) (3.125 =
  // sqrt(1.875^2 + 2.5^2)), the heading's (1.875, 2.5).
  poke16(kRec + FOLLOWER_KEY_FRAME, 4);
  atan_results = {3, 0};
  go(kStep);
  EXPECT_EQ(velocity_at(), (std::vector<float>{1.875f, -3.75f, 2.5f}));
  EXPECT_EQ(words_at(kRec + FOLLOWER_WORK_POS), (std::vector<s32>{1000, 1999, 3001}));
  EXPECT_EQ(words_at(kRec + PART_POS), (std::vector<s32>{1000, 1999, 3001}));
  EXPECT_EQ(words_at(kRec + FOLLOWER_LAST_POS), (std::vector<s32>{100, 200, 300}));
  EXPECT_EQ(atans, (std::vector<atan_call>{{3.75f, 3.125f}, {1.875f, 2.5f}}));
  EXPECT_EQ(half(kRec + FOLLOWER_ANGLES), 6);  // (3 x 6) / 1.5 = 12, halved
  EXPECT_EQ(called_addrs(),
            (std::vector<u32>{prog::kArctan, prog::kArctan, prog::kAngleMatrix, drawn_records::kBlendPacket}));
}

TEST_F(ChainFollowersTest, TargetIsTheFollowedDrawnPositionOrTheSpawnersWorldPosition) {
  struct Case {
    const char* what;
    s16 followed;
    std::vector<s32> target;      // where the target is put (relative to the drawn position)
    std::vector<float> velocity;  // (3, 2, 4) after thrust 8 along u, damped by 0.625
  } cases[] = {
      {"another follower: its drawn position", kFollowedIdx, {}, {1.875f, -3.75f, 2.5f}},  // (3, -6, 4)
      {"the spawner: its world position", kSpawnerIdx, {}, {1.875f, 1.25f, 7.5f}},         // (3, 2, 12)
      {"on the target: no direction, no thrust", kFollowedIdx, {100, 200, 300}, {1.875f, 1.25f, 2.5f}},
      {"x axis", kFollowedIdx, {104, 200, 300}, {6.875f, 1.25f, 2.5f}},  // (11, 2, 4)
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(kRec + FOLLOWER_KEY_FRAME, 5);
    poke16(kRec + PART_PARENT, u16(c.followed));
    if (!c.target.empty()) words(kFollowed + PART_POS, c.target);
    go(kStep);
    EXPECT_EQ(velocity_at(), c.velocity) << c.what;
    TearDown();
  }
}

// Targets off every axis: the direction is worked in single precision from
// the distances over the divisor 3.5, in the step's order (the squares of x
// and y summed, then z's, the root, each distance over it), so that its
// rounding, carried through thrust 8 and damping 0.625 into the stored
// velocity, shows which divisor the distances were taken over.
TEST_F(ChainFollowersTest, TheDirectionIsWorkedFromTheDistancesOverTheirDivisor) {
  const std::array<s32, 3> offsets[] = {{5, -7, 11}, {-13, 17, 19}, {23, 29, -31}, {1, 2, 40}};
  for (const auto& o : offsets) {
    SetUp();
    poke16(kRec + FOLLOWER_KEY_FRAME, 4);
    words(kFollowed + PART_POS, {100 + o[0], 200 + o[1], 300 + o[2]});
    go(kStep);
    float d[3];
    for (int c = 0; c < 3; ++c) d[c] = float(o[c]) / 3.5f;
    const float sxy = d[0] * d[0] + d[1] * d[1];
    const float len = std::sqrt(sxy + d[2] * d[2]);
    const float v0[3] = {3, 2, 4};
    std::vector<float> want;
    for (int c = 0; c < 3; ++c) {
      const float t = (d[c] / len) * 8.0f;
      want.push_back((v0[c] + t) * 0.625f);
    }
    EXPECT_EQ(velocity_at(), want) << o[0] << " " << o[1] << " " << o[2];
    TearDown();
  }
}

TEST_F(ChainFollowersTest, PartnerPull) {
  // Key frame 0 (no thrust), velocity (2, 4, 8): the stored velocity is
  // (v + g r) x 0.625. The partner at (+12799, 0, -51300): r = (0, 0, -4) by
  // truncated division by 12800, s2 = 16, unit (0, 0, -1); beyond the limit
  // g = 80 / 16 / 2.5 = 2: z (8 - 2) x 0.625 = 3.75; below it 0.75: z
  // (8 - 0.75) x 0.625 = 4.53125 (the near pull and the far divisor differ
  // from the damping and the direction's divisor). On top: r = (5, 0, 0),
  // x (2 + 0.75 x 5) x 0.625 = 3.59375. No pull: (2, 4, 8) x 0.625.
  struct Case {
    const char* what;
    s16 partner;
    s16 kind;
    u16 flags;
    std::vector<s32> offset;
    float near_limit;
    std::vector<float> velocity;
  } cases[] = {
      {"far", kPartnerIdx, 14, 0x0001, {12799, 0, -51300}, 8, {1.25f, 2.5f, 3.75f}},
      {"squared distance at the limit is far", kPartnerIdx, 14, 0x0001, {12799, 0, -51300}, 16, {1.25f, 2.5f, 3.75f}},
      {"near", kPartnerIdx, 14, 0x0001, {12799, 0, -51300}, 17, {1.25f, 2.5f, 4.53125f}},
      // -51200 is a whole -4 x 12800 (12801 would give -3); -12799 truncates
      // toward zero to 0 (not -1).
      {"far, a whole multiple", kPartnerIdx, 14, 0x0001, {-12799, 0, -51200}, 8, {1.25f, 2.5f, 3.75f}},
      {"near, a whole multiple", kPartnerIdx, 14, 0x0001, {-12799, 0, -51200}, 17, {1.25f, 2.5f, 4.53125f}},
      {"on top: x direction, near pull", kPartnerIdx, 14, 0x0001, {0, 0, 0}, 8, {3.59375f, 2.5f, 5}},
      {"no partner", -1, 14, 0x0001, {12799, 0, -51300}, 8, {1.25f, 2.5f, 5}},
      {"partner being released", kPartnerIdx, 14, 0x8001, {12799, 0, -51300}, 8, {1.25f, 2.5f, 5}},
      {"partner of another kind", kPartnerIdx, 13, 0x0001, {12799, 0, -51300}, 8, {1.25f, 2.5f, 5}},
      // The partner index on both sides of the pool's end: the pool's last
      // record pulls as any other; past the pool or below -1 it names none,
      // although the record there is a follower of this kind.
      {"the pool's last record", 399, 14, 0x0001, {12799, 0, -51300}, 8, {1.25f, 2.5f, 3.75f}},
      {"index past the pool", 400, 14, 0x0001, {12799, 0, -51300}, 8, {1.25f, 2.5f, 5}},
      {"the largest index", 0x7FFF, 14, 0x0001, {12799, 0, -51300}, 8, {1.25f, 2.5f, 5}},
      {"index below none", -2, 14, 0x0001, {12799, 0, -51300}, 8, {1.25f, 2.5f, 5}},
  };
  for (const Case& c : cases) {
    SetUp();
    words(kFollowed + PART_POS, {100, 200, 300});  // no thrust direction
    velocity({2, 4, 8});
    pokef(kNearPull, 0.75f);
    pokef(kFarPullNum, 80);
    pokef(kFarPullDiv, 2.5f);
    pokef(kNearLimit, c.near_limit);
    poke16(kRec + FOLLOWER_PARTNER, u16(c.partner));
    if (c.partner != 0x7FFF) {  // that record lies past RAM
      const u32 p = object_pool::record(c.partner);
      poke16(p + REC_KIND, u16(c.kind));
      poke16(p + REC_FLAGS, c.flags);
      words(p + PART_POS, {100 + c.offset[0], 200 + c.offset[1], 300 + c.offset[2]});
    }
    go(kStep);
    EXPECT_EQ(velocity_at(), c.velocity) << c.what;
    TearDown();
  }
}

TEST_F(ChainFollowersTest, PitchIsStoredAtHalfItsConvertedValue) {
  struct Case {
    float atan;
    u16 expected;
  } cases[] = {
      // (a x 6) / 1.5 = 4a, then halved.
      {0.75f, 0x0001},   // 3 -> 1
      {-0.75f, 0xFFFF},  // -3 -> -1
      {10000, 0x0E20},   // 40000 from the limit 32768 up: 7232, halved
      {8192, 0x0000},    // at the limit exactly: 0
      {-0.25f, 0x0000},  // -1 halved toward zero
  };
  for (const Case& c : cases) {
    SetUp();
    atan_results = {c.atan, 0};
    go(kStep);
    EXPECT_EQ(peek16(kRec + FOLLOWER_ANGLES), c.expected) << c.atan;
    TearDown();
  }
}

// Pitch and heading each scale their arctangent by their own multiplier and
// divisor, none equal to another constant of the step: pitch (4 x 5) / 2.5
// = 8, halved 4; heading (8 x 3) / 1.5 = 16, within a twenty-fourth of the
// heading 0 and so taken as it is. Either angle reading a neighbour's word
// for its multiplier or divisor gives another value.
TEST_F(ChainFollowersTest, PitchAndHeadingScaleByTheirOwnConstants) {
  pokef(kPitchMul, 5);
  pokef(kPitchDiv, 2.5f);
  pokef(kHeadingMul, 3);
  pokef(kHeadingDiv, 1.5f);
  poke16(kRec + FOLLOWER_ANGLES + 2, 0);
  atan_results = {4, 8};
  go(kStep);
  EXPECT_EQ(half(kRec + FOLLOWER_ANGLES), 4);
  EXPECT_EQ(half(kRec + FOLLOWER_ANGLES + 2), 16);
}

TEST_F(ChainFollowersTest, HeadingTurnsByATwentyFourthOfTheDifference) {
  struct Case {
    u16 current, target;
    u16 expected;
  } cases[] = {
      {0x0100, 0x0117, 0x0117},  // +23: takes the target
      {0x0100, 0x00E9, 0x00E9},  // -23
      {0x0100, 0x0118, 0x0101},  // +24: one step
      {0x0100, 0x012F, 0x0101},  // +47
      {0x0100, 0x0130, 0x0102},  // +48
      {0x0100, 0x00E8, 0x00FF},  // -24
      {0x0010, 0xFFF0, 0x000F},  // across the wrap: -32
      {0xFFF0, 0x0010, 0xFFF1},  // +32
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(kRec + FOLLOWER_ANGLES + 2, c.current);
    atan_results = {0, float(c.target) / 2};  // (a x 5) / 2.5 = the target
    go(kStep);
    EXPECT_EQ(peek16(kRec + FOLLOWER_ANGLES + 2), c.expected) << c.current << " " << c.target;
    TearDown();
  }
}

TEST_F(ChainFollowersTest, MatrixAtHalfScaleFromTheAngles) {
  poke16(prog::kPause, 1);
  poke16(kRec + FOLLOWER_ANGLES, 0x8001);
  poke16(kRec + FOLLOWER_ANGLES + 2, 2);
  poke16(kRec + FOLLOWER_ANGLES + 4, 0xFFFE);
  go(kStep);
  const auto m = calls_of(prog::kAngleMatrix).at(0);
  EXPECT_EQ(m.a[0], 0xFFFF8001u);
  EXPECT_EQ(m.a[1], 2u);
  EXPECT_EQ(m.a[2], 0xFFFFFFFEu);
  EXPECT_EQ(m.a[3], kRec + PART_MATRIX);
  const std::vector<s16> halved{0x2000, -0x2000, 0, 0, 1, -1, 0x3FFF, -0x4000, 1};
  for (u32 i = 0; i < 9; ++i) EXPECT_EQ(half(kRec + PART_MATRIX + 2 * i), halved[i]) << i;
}

TEST_F(ChainFollowersTest, KeyFramesAndBlendedDraw) {
  // u = (0, -1, 0): the velocity's y sets the pace (after the thrust of
  // key frames 4-7): two steps per key frame while the dot product u.v is 0
  // or more, one while it is negative. Paused, f20 as the caller left it
  // decides.
  struct Case {
    const char* what;
    s16 pause;
    float vy, f20;
    s16 tick, key_frame;
    s16 tick_after, key_frame_after;
    u32 a0, a1, weight;
  } cases[] = {
      {"two steps, first", 0, -2, 1, 0, 2, 1, 2, 103, 102, 0x2000},
      {"two steps, second", 0, -2, 1, 1, 2, 0, 3, 104, 103, 0},
      {"dot product 0: two steps", 0, 0, 1, 0, 2, 1, 2, 103, 102, 0x2000},
      {"pointing away: one step", 0, 2, 1, 0, 3, 0, 4, 105, 104, 0},
      {"the thrust of key frame 4 counts", 0, 4, 1, 0, 4, 1, 4, 105, 104, 0x2000},
      {"key frame 7 wraps", 0, 20, 1, 0, 7, 0, 0, 101, 100, 0},
      {"paused, f20 negative", 1, 2, -1, 1, 5, 1, 5, 106, 105, 0x4000},
      {"paused, f20 positive", 1, 2, 1, 1, 5, 1, 5, 106, 105, 0x2000},
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(prog::kPause, u16(c.pause));
    velocity({0, c.vy, 0});
    poke16(kRec + FOLLOWER_FRAME_TICK, u16(c.tick));
    poke16(kRec + FOLLOWER_KEY_FRAME, u16(c.key_frame));
    go(kStep, c.f20);
    EXPECT_EQ(half(kRec + FOLLOWER_FRAME_TICK), c.tick_after) << c.what;
    EXPECT_EQ(half(kRec + FOLLOWER_KEY_FRAME), c.key_frame_after) << c.what;
    const auto d = calls_of(drawn_records::kBlendPacket);
    ASSERT_EQ(d.size(), 1u) << c.what;
    EXPECT_EQ(d[0].a[0], c.a0) << c.what;
    EXPECT_EQ(d[0].a[1], c.a1) << c.what;
    EXPECT_EQ(d[0].a[2], kRec + PART_POS) << c.what;
    EXPECT_EQ(d[0].a[3], kRec + PART_MATRIX) << c.what;
    EXPECT_EQ(weights, (std::vector<u32>{c.weight})) << c.what;
    EXPECT_EQ(d[0].sp, kFrameSp) << c.what;
    TearDown();
  }
}

TEST_F(ChainFollowersTest, PausedStepOnlyOrientsPublishesAndDraws) {
  poke16(prog::kPause, 1);
  poke16(kRec + FOLLOWER_KEY_FRAME, 4);
  poke16(kRec + FOLLOWER_ANGLES + 2, 0x1234);
  go(kStep);
  EXPECT_TRUE(atans.empty());
  EXPECT_EQ(velocity_at(), (std::vector<float>{3, 2, 4}));
  EXPECT_EQ(words_at(kRec + FOLLOWER_WORK_POS), (std::vector<s32>{1000, 2000, 3000}));
  EXPECT_EQ(words_at(kRec + PART_POS), (std::vector<s32>{1000, 2000, 3000}));
  EXPECT_EQ(words_at(kRec + FOLLOWER_LAST_POS), (std::vector<s32>{100, 200, 300}));
  EXPECT_EQ(peek16(kRec + FOLLOWER_ANGLES + 2), 0x1234u);
  EXPECT_EQ(count(drawn_records::kBlendPacket), 1);
}

TEST_F(ChainFollowersTest, DrawnOnlyWithABaseModelFromMemberTwoOn) {
  struct Case {
    s16 base, member;
    s16 key_frame;
    bool drawn;
    u32 a0, a1;
  } cases[] = {
      {0, 5, 0, false, 0, 0},   {-1, 5, 0, false, 0, 0},
      {100, 0, 0, false, 0, 0}, {100, 1, 0, false, 0, 0},
      {1, 2, 0, true, 2, 1},    {0x7FFF, 2, 1, true, 0xFFFF8001u, 0xFFFF8000u},  // model numbers cut to 16 bits
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(prog::kPause, 1);
    poke16(kRec + PART_MODEL, u16(c.base));
    poke16(kRec + FOLLOWER_MEMBER, u16(c.member));
    poke16(kRec + FOLLOWER_KEY_FRAME, u16(c.key_frame));
    go(kStep);
    const auto d = calls_of(drawn_records::kBlendPacket);
    ASSERT_EQ(d.size(), c.drawn ? 1u : 0u) << c.base << " " << c.member;
    if (c.drawn) {
      EXPECT_EQ(d[0].a[0], c.a0);
      EXPECT_EQ(d[0].a[1], c.a1);
    }
    EXPECT_EQ(words_at(kRec + PART_POS), (std::vector<s32>{1000, 2000, 3000}));
    TearDown();
  }
}

}  // namespace
