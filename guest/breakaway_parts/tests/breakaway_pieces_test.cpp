// The breakaway pieces: the reset mark and the pair, the fixed offset and
// the calls of a normal frame, the break-off on a request or a negative
// model (one loose piece), the loose piece's fields, its angles from the
// world matrix on each path, and an empty pool.
#include "guest/breakaway_parts/breakaway_parts.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/stale_records.h"
#include "guest/testing/world_angles.h"

using namespace breakaway_parts;

namespace {

const u32 kRec = object_pool::record(50), kLinked = object_pool::record(6);
constexpr s32 kNewIndex = 77;
const u32 kNew = object_pool::record(kNewIndex);

struct Member {
  u32 routine;
  int n;
  s32 x, z;
  int k;
  u32 constants;
  s16 rate_x, rate_y, rate_z;
};
const Member kMembers[] = {
    {0x800F9B28u, 0, -5452, 3200, 22, 0x802C1E3Cu, 768, 16, 256},
    {0x800FA164u, 1, -5452, -3200, 20, 0x802C1E6Cu, -768, 16, 256},
    {0x800F8EBCu, 2, 5452, 3200, 26, 0x802C1DDCu, 768, -16, -256},
    {0x800F94F0u, 3, 5452, -3200, 24, 0x802C1E0Cu, -768, -16, -256},
};

class BreakawayPiecesTest : public GuestRoutineTest {
 protected:
  std::vector<std::pair<float, float>> atan_args;  // (f12, f14) of each arctangent call
  void prepare(const Member& m, u32 pair, s16 reset, s16 model, s32 alloc, std::vector<float> atans,
               const std::array<s16, 9>& mat) {
    atan_args.clear();
    stub(prog::kRotYXZ);
    stub(kPlacePart);
    stub_ret(kAlloc, u32(alloc));
    auto at = std::make_shared<size_t>(0);
    stub(kArctan, [this, at, atans](u32) {
      atan_args.push_back({g::f(12).host(), g::f(14).host()});
      g::f(0, g::fs::of_bits(f32_bits(atans[std::min(*at, atans.size() - 1)])));
      ++*at;
    });
    poke32(kStateFields, 0x00000005u | (pair << m.k));
    poke16(kRec + BREAK_STARTED, u16(reset));
    poke16(kRec + REC_FLAGS, 0x0001);
    poke16(kRec + PART_OWNER, 6);
    poke16(kRec + PART_MODEL, u16(model));
    poke16(kRec + PART_ANGLES + 4, 0x1234);
    for (u32 i = 0; i < 3; ++i) poke32(kRec + PART_POS + 4 * i, 1000 * (i + 1));
    for (u32 i = 0; i < 9; ++i) poke16(kRec + PART_MATRIX + 2 * i, u16(mat[i]));
    // Conversion triples: x2, x3, /4, each with the limit 32768.
    const float k[9] = {2, 1, 32768, 3, 1, 32768, 1, 4, 32768};
    for (u32 i = 0; i < 9; ++i) pokef(m.constants + 4 * i, k[i]);
    poke32(kLooseHandlers + 4u * u32(m.n), 0x800F88F8u + 0x100u * u32(m.n));
    for (u32 i = 0; i < 4; ++i) poke16(kLooseModels - 4 + 2 * i, u16(0xB00 + i));
    poke16(kLinked + OBJ_DRAW_FLAGS, 0x0020);
    poke32(kLinked + OBJ_WORLD_POS + 4, 0xAAAA0001u);
    poke32(kLinked + OBJ_ALT_HEIGHT, 0xBBBB0002u);
    poke32(kNew + 4, 0x11112222u);  // +4, +96 and the like are not written
    poke16(kNew + PIECE_ANGLES + 4, 0x5555);
    g::r(g::A0, kRec);
    g::r(g::S0, 0x5050);
    g::r(g::S1, 0x6060);
  }
};

const std::array<s16, 9> kLevel = {16384, 0, 100, 0, 16384, 0, 100, 0, 16384};

// The loose piece over the record's leftovers: every field the break-off
// stores, zeros included, for member m with the floor word it took, the
// angles x, y and the vector's x and z; the positions are prepare()'s
// 1000, 2000, 3000.
void loose_fields(fixture::record_image& w, const Member& m, u32 floor, u16 x, u16 y, s32 vx, s32 vz) {
  w.w32(REC_HANDLER, 0x800F88F8u + 0x100u * u32(m.n)).w16(REC_FLAGS, 0x4000).w16(REC_KIND, 4);
  w.w16(REC_INDEX, u16(kNewIndex));
  for (u32 i = 0; i < 4; ++i) w.w16(REC_WORK + 2 * i, 0);
  w.w16(PIECE_MODEL, u16(0xB00 + m.n));  // 0x802C4230 + 2(n - 2)
  w.w16(PIECE_LIFE, 90);
  w.w16(PIECE_ANGLES, x).w16(PIECE_ANGLES + 2, y).w16(PIECE_ANGLES + 4, 0);
  w.w32(PIECE_POS, 1000).w32(PIECE_POS + 4, 2000).w32(PIECE_POS + 8, 3000);
  w.w32(PIECE_FLOOR, floor);
  w.w32(PIECE_VEL, u32(vx)).w32(PIECE_VEL + 4, 0).w32(PIECE_VEL + 8, u32(vz));
  w.w16(PIECE_SPIN, u16(m.rate_x)).w16(PIECE_SPIN + 2, u16(m.rate_y)).w16(PIECE_SPIN + 4, u16(m.rate_z));
}

}  // namespace

TEST_F(BreakawayPiecesTest, PairAndModelDecide) {
  struct Case {
    u32 pair;
    s16 reset;
    s16 model;
    bool drawn, breaks;
  } cases[] = {
      {0, 0, 200, true, false},  {1, 0, 200, true, true},
      {1, 1, 200, true, false},                             // the reset mark clears the request first
      {1, -5, 200, true, false}, {0, 0, -1, true, true},    // a negative model breaks off
      {0, 0, 0, true, false},                               // model 0 is not negative
      {1, 0, -2, true, true},                               // both: one loose piece
      {2, 0, 200, false, false},                            // the broken-off bit alone: gone at once
      {3, 0, 200, false, false}, {3, 1, 200, true, false},  // the reset mark clears a done pair too
  };
  for (const auto& m : kMembers) {
    for (const auto& c : cases) {
      SetUp();
      prepare(m, c.pair, c.reset, c.model, kNewIndex, {100}, kLevel);
      ASSERT_TRUE(run(m.routine));
      const u32 pair_after = c.breaks ? 3 : c.reset ? 0 : c.pair;
      EXPECT_EQ(peek32(kStateFields), 0x00000005u | (pair_after << m.k)) << std::hex << m.routine << " " << c.pair;
      EXPECT_EQ(peek16(kRec + BREAK_STARTED), c.reset ? 1u : 0u);
      const bool gone = c.breaks || !c.drawn;
      EXPECT_EQ(peek16(kRec + REC_FLAGS), gone ? 0x8001u : 0x0001u);
      EXPECT_EQ(s16(peek16(kRec + PART_MODEL)), c.breaks ? -1 : c.model);
      std::vector<u32> order;
      if (c.drawn) order = {prog::kRotYXZ, kPlacePart};
      if (c.breaks) order.insert(order.end(), {kAlloc, kArctan});
      EXPECT_EQ(called_addrs(), order) << std::hex << m.routine << " " << c.pair;
      if (c.drawn) {
        EXPECT_EQ(s32(peek32(kRec + PART_OFFSET)), m.x);
        EXPECT_EQ(s32(peek32(kRec + PART_OFFSET + 4)), -1779);
        EXPECT_EQ(s32(peek32(kRec + PART_OFFSET + 8)), m.z);
        EXPECT_EQ(peek16(kRec + PART_ANGLES + 4), 0u);
        const auto rot = calls_of(prog::kRotYXZ)[0];
        EXPECT_EQ(rot.a[2], 0u);
        EXPECT_EQ(rot.a[3], kRec + PART_LOCAL_MATRIX);
        EXPECT_EQ(calls_of(kPlacePart)[0].a[0], kRec);
      }
      EXPECT_EQ(g::r(g::S0), 0x5050u);
      EXPECT_EQ(g::r(g::S1), 0x6060u);
      EXPECT_EQ(g::r(g::SP), kStackTop);
      TearDown();
    }
  }
}

// The loose piece of each member from leftovers: the pool hands out the
// record with the last object's fields in all but its links, so every field
// the break-off stores is named and every other byte (the link indices +96
// and +98 among them) keeps its leftover.
TEST_F(BreakawayPiecesTest, LoosePieceFields) {
  for (const auto& m : kMembers) {
    SetUp();
    prepare(m, 1, 0, 200, kNewIndex, {100}, kLevel);
    fixture::stale_record(kNewIndex);
    fixture::record_image want(kNewIndex);
    ASSERT_TRUE(run(m.routine));
    // The level matrix: x = 0 by the second row, y = 100 x 3, the vector
    // (-100) >> 8 = -1 and (-16384) >> 8 = -64; the linked record's bit 0x20
    // gives its +244.
    loose_fields(want, m, 0xBBBB0002u, 0, 300, -1, -64);
    SCOPED_TRACE(m.n);
    want.check();
    TearDown();
  }
  // Without bit 0x20 the loose piece takes +208.
  prepare(kMembers[2], 1, 0, 200, kNewIndex, {100}, kLevel);
  poke16(kLinked + OBJ_DRAW_FLAGS, 0xFFDF);
  fixture::stale_record(kNewIndex);
  fixture::record_image want(kNewIndex);
  ASSERT_TRUE(run(kMembers[2].routine));
  loose_fields(want, kMembers[2], 0xAAAA0001u, 0, 300, -1, -64);
  want.check();
}

// Angles from the world matrix: the vertical third row, the level second
// row (yaw only) and the general case (yaw, then pitch against h). The
// arctangent answers 100 (or the values given); the triples give 2a, 3a, a/4.
TEST_F(BreakawayPiecesTest, AnglesFromTheWorldMatrix) {
  struct Case {
    std::array<s16, 9> mat;
    std::vector<float> atans;
    std::vector<std::pair<float, float>> args;
    u16 x, y;
    s32 vx, vz;
  } cases[] = {
      // Third row vertical: x from the sign of m7, y = atan2(-m2, m0) x 2.
      {{16384, 0, 100, 0, 0, 0, 0, -16384, 0}, {100}, {{-100, 16384}}, 0xC000, 200, 0, 0},
      {{16384, 0, 100, 0, 0, 0, 0, 0, 0}, {100}, {{-100, 16384}}, 0x4000, 200, 0, 0},
      // The limit: 2 x 16384 = 32768 is not below it, 2 x 20000 is above it.
      {{16384, 0, 100, 0, 0, 0, 0, 5, 0}, {16384}, {{-100, 16384}}, 0x4000, 0, 0, 0},
      {{16384, 0, 100, 0, 0, 0, 0, 5, 0}, {20000}, {{-100, 16384}}, 0x4000, 7232, 0, 0},
      // Second row (0, 16384, 0): x = 0, y = atan2(m6, m8) x 3.
      {{16384, 0, 100, 0, 16384, 0, 100, 0, 16384}, {100}, {{100, 16384}}, 0, 300, -1, -64},
      {{16384, 0, 100, 0, 16384, 0, -100, 0, 16384}, {100}, {{-100, 16384}}, 0, 300, 0, -64},
      // Otherwise the pitch: atan2(-m7, h), h = sqrt(0 + 16384^2), then / 4.
      {{16384, 0, 100, 5, 16384, 0, 0, 300, -16384}, {100, 100}, {{0, -16384}, {-300, 16384}}, 25, 300, 0, 64},
      {{16384, 0, 100, 0, 0, 0, 0, 300, -16384}, {100, 100}, {{0, -16384}, {-300, 16384}}, 25, 300, 0, 64},  // m4 = 0
      {{16384, 0, 100, 0, 16384, 7, 0, 300, -16384}, {100, 100}, {{0, -16384}, {-300, 16384}}, 25, 300, 0, 64},
  };
  for (const auto& c : cases) {
    SetUp();
    prepare(kMembers[2], 1, 0, 200, kNewIndex, c.atans, c.mat);
    // Each path from leftovers: the whole record is checked.
    fixture::stale_record(kNewIndex);
    fixture::record_image want(kNewIndex);
    ASSERT_TRUE(run(kMembers[2].routine));
    SCOPED_TRACE(testing::Message() << c.mat[3] << " " << c.mat[7]);
    EXPECT_EQ(atan_args, c.args);
    loose_fields(want, kMembers[2], 0xBBBB0002u, c.x, c.y, c.vx, c.vz);
    want.check();
    TearDown();
  }
}

// An empty pool: no loose piece, but the pair is done, the model -1 and the
// piece released.
TEST_F(BreakawayPiecesTest, EmptyPool) {
  for (s32 index : {-1, 400}) {
    SetUp();
    prepare(kMembers[0], 1, 0, 200, index, {100}, kLevel);
    ASSERT_TRUE(run(kMembers[0].routine));
    EXPECT_EQ(peek32(kStateFields), 0x00000005u | (3u << 22));
    EXPECT_EQ(peek16(kRec + PART_MODEL), 0xFFFFu);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), 0x8001u);
    EXPECT_EQ(count(kArctan), 0);
    TearDown();
  }
}

// Every member turns the world matrix that the place step writes into
// angles through its own three triples (each member's block different from
// the others', every value off 0 and 1), on each path: level (third row
// vertical), upright (second row on +y) and the general one on a matrix of
// primes, whose pitch asks against h = sqrt(m6^2 + m8^2) with both terms
// non-zero. The place step writes the world position and matrix in the
// call, so the loose piece must read them after it.
TEST_F(BreakawayPiecesTest, EachMemberThroughItsOwnTriples) {
  using fixture::conv_angle;
  using fixture::kAtanAnswers;
  const std::array<s32, 3> kPlaced = {-7919, 4073, 12011};
  struct Case {
    const char* name;
    fixture::q14_matrix mat;
  } cases[] = {{"level", fixture::kLevelFrame}, {"upright", fixture::kUprightFrame}, {"general", fixture::kFrameA}};
  for (const auto& m : kMembers) {
    for (const auto& c : cases) {
      SetUp();
      prepare(m, 1, 0, 200, kNewIndex, kAtanAnswers, kLevel);
      for (const auto& other : kMembers) {
        const auto k = fixture::row_one_consts(other.n);
        for (u32 t = 0; t < 3; ++t) {
          pokef(other.constants + 12 * t, k[t].k1);
          pokef(other.constants + 12 * t + 4, k[t].k2);
          pokef(other.constants + 12 * t + 8, k[t].split);
        }
      }
      stub(kPlacePart, [&](u32) {
        for (u32 i = 0; i < 3; ++i) poke32(kRec + PART_POS + 4 * i, u32(kPlaced[i]));
        fixture::put(kRec + PART_MATRIX, c.mat);
      });
      ASSERT_TRUE(run(m.routine));
      const auto k = fixture::row_one_consts(m.n);  // yaw (level), yaw, pitch
      const s32 m0 = c.mat[0], m2 = c.mat[2], m3 = c.mat[3], m4 = c.mat[4], m5 = c.mat[5], m6 = c.mat[6], m7 = c.mat[7],
                m8 = c.mat[8];
      std::vector<fixture::atan_args> asked;
      u16 x = 0, y = 0;
      if (m6 == 0 && m8 == 0) {
        x = m7 < 0 ? 0xC000 : 0x4000;
        asked.push_back({-float(m2), float(m0)});
        y = conv_angle(kAtanAnswers[0], k[0]);
      } else {
        asked.push_back({float(m6), float(m8)});
        y = conv_angle(kAtanAnswers[0], k[1]);
        if (!(m3 == 0 && m5 == 0 && m4 > 0)) {
          const float h = std::sqrt(float(m6) * float(m6) + float(m8) * float(m8));
          asked.push_back({-float(m7), h});
          x = conv_angle(kAtanAnswers[1], k[2]);
        }
      }
      EXPECT_EQ(fixture::asked(atan_args), asked) << std::hex << m.routine << " " << c.name;
      EXPECT_EQ(peek16(kNew + PIECE_ANGLES), x) << std::hex << m.routine << " " << c.name;
      EXPECT_EQ(peek16(kNew + PIECE_ANGLES + 2), y) << std::hex << m.routine << " " << c.name;
      EXPECT_EQ(peek16(kNew + PIECE_ANGLES + 4), 0u);
      // (-m6) >> 8 and (-m8) >> 8: 4001 >> 8 = 15, -13001 >> 8 = -51 (the shift rounds down).
      EXPECT_EQ(s32(peek32(kNew + PIECE_VEL)), m6 == 0 ? 0 : 15) << c.name;
      EXPECT_EQ(s32(peek32(kNew + PIECE_VEL + 8)), m8 == 0 ? 0 : -51) << c.name;
      for (u32 i = 0; i < 3; ++i) EXPECT_EQ(s32(peek32(kNew + PIECE_POS + 4 * i)), kPlaced[i]) << c.name;
      TearDown();
    }
  }
}

// The owner on both sides of the pool's end at the break-off: the pool's
// last record is the linked record as any other (its floor word goes into
// the piece); an owner past the pool or below it (-1 included) names no
// record to break off from, so nothing is allocated and the part stays as
// it stands (pair, model and flags untouched), although the record past the
// pool holds a floor too.
TEST_F(BreakawayPiecesTest, AnOwnerOutsideThePoolBreaksNothingOff) {
  for (s16 owner : {s16(399), s16(400), s16(0x7FFF), s16(-1), s16(-2)}) {
    SetUp();
    prepare(kMembers[0], 1, 0, 200, kNewIndex, {100}, kLevel);
    for (s32 i : {399, 400, -1, -2}) {  // 0x7FFF lies past RAM
      poke16(object_pool::record(i) + OBJ_DRAW_FLAGS, 0x0020);
      poke32(object_pool::record(i) + OBJ_ALT_HEIGHT, 0xCCCC0000u + u32(i & 0xFFF));
    }
    poke16(kRec + PART_OWNER, u16(owner));
    const u32 state = peek32(kStateFields);
    ASSERT_TRUE(run(kMembers[0].routine));
    SCOPED_TRACE(owner);
    const bool in_pool = owner == 399;
    EXPECT_EQ(count(kAlloc), in_pool ? 1 : 0);
    EXPECT_EQ(peek16(kRec + PART_MODEL), in_pool ? 0xFFFFu : 200u);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), in_pool ? 0x8001u : 0x0001u);
    EXPECT_EQ(peek32(kStateFields), in_pool ? 0x00000005u | (3u << 22) : state);
    if (in_pool) {
      EXPECT_EQ(peek32(kNew + PIECE_FLOOR), 0xCCCC0000u + 399u);
    }
    TearDown();
  }
}
