// The parent-relative transform: the copy without a parent, the three angle
// cases at the top of the chain with their prints, the Q14 product's
// wrap-around, truncation of the rotated position, and a walk through one
// parent with a real recursive call.
#include <array>
#include <cmath>

#include "guest/script_commands/tests/script_test.h"
#include "guest/testing/world_angles.h"

using namespace script_commands;

namespace {

constexpr u32 kTransform = 0x800BC004u;
constexpr u32 kPrintHex = 0x800CFF4Cu, kPutChar = 0x800CFD0Cu;
constexpr u32 kS = 0x80260000u;  // the accumulated matrix the tests pass
using mat = std::array<s16, 9>;
constexpr mat kIdentity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};

class ParentTransformTest : public ScriptTest {
 protected:
  mat built{};                                     // what the angle-matrix builder writes
  std::vector<std::pair<float, float>> atan_args;  // (y, x)
  std::vector<float> atan_results;
  std::vector<u32> printed;
  std::vector<u32> yxz_args;

  void SetUp() override {
    ScriptTest::SetUp();
    built = kIdentity;
    atan_args.clear();
    atan_results = {150.0f, 30.0f, 170.0f};
    printed.clear();
    yxz_args.clear();
    stub(prog::kRotYXZ, [this](u32) {
      yxz_args = {g::r(g::A0), g::r(g::A1), g::r(g::A2)};
      put(g::r(g::A3), built);
    });
    stub(prog::kAngleMatrix, [](u32) { put(g::r(g::A3), kIdentity); });
    stub(prog::kArctan, [this](u32) {
      atan_args.push_back({bits_f32(kq_fpr(12)), bits_f32(kq_fpr(14))});
      const size_t k = atan_args.size() - 1;
      kq_set_fpr(0, f32_bits(k < atan_results.size() ? atan_results[k] : 0.0f));
    });
    stub(kPrintHex, [this](u32) {
      EXPECT_EQ(g::r(g::A1), 4u);
      printed.push_back(g::r(g::A0));
    });
    stub(kPutChar, [](u32) { EXPECT_EQ(g::r(g::A0), 10u); });
    // Position scales: top 1/16384, parent 1/32768 (halves); angle stores
    // K1 = 1, K2 = 1, K3 = 100 (values at or above 100 lose 100).
    pokef(0x802C1530u, 1.0f / 16384);
    pokef(0x802C1570u, 1.0f / 16384);
    for (u32 a = 0x802C1534u; a < 0x802C1570u; a += 12) {
      pokef(a, 1.0f);
      pokef(a + 4, 1.0f);
      pokef(a + 8, 100.0f);
    }
    put(kS, kIdentity);
  }
  static float bits_f32(u32 b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
  }
  static void put(u32 at, const mat& m) {
    for (u32 i = 0; i < 9; ++i) g::wr16(at + 2 * i, u16(m[i]));
  }
  void absolute(s32 x, s32 y, s32 z, u16 ax, u16 ay, u16 az) {
    g::wr32(self + 180, u32(x));
    g::wr32(self + 184, u32(y));
    g::wr32(self + 188, u32(z));
    g::wr16(self + 230, ax);
    g::wr16(self + 232, ay);
    g::wr16(self + 234, az);
  }
  std::vector<s32> rel_pos() {
    return {g::rds32(self + in_block(OBJ_LOCAL_POS)), g::rds32(self + in_block(OBJ_LOCAL_POS) + 4),
            g::rds32(self + in_block(OBJ_LOCAL_POS) + 8)};
  }
  std::vector<u16> rel_ang() {
    return {g::rd16(self + in_block(OBJ_LOCAL_ANGLES)), g::rd16(self + in_block(OBJ_LOCAL_ANGLES) + 2),
            g::rd16(self + in_block(OBJ_LOCAL_ANGLES) + 4)};
  }
  bool transform(u32 parent, u32 s) {
    g::r(g::A0, parent);
    g::r(g::A1, self);
    g::r(g::A2, s);
    for (int i = 0; i < 6; ++i) g::r(g::S0 + i, 0x5000u + u32(i));
    kq_set_fpr(20, 0x12345678u);
    kq_set_fpr(22, 0x9ABCDEF0u);
    const bool ok = run(kTransform);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x5000u + u32(i));
    EXPECT_EQ(kq_fpr(20), 0x12345678u);
    EXPECT_EQ(kq_fpr(22), 0x9ABCDEF0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
};

TEST_F(ParentTransformTest, WithoutParentOrMatrixTheRelativeFieldsCopyTheAbsolute) {
  absolute(-7, 0x7FFFFFFF, 3, 0x8000, 0xFFFF, 1);
  const u32 fcsr = kq_fcsr();
  ASSERT_TRUE(transform(0xFFFFFFFFu, 0));
  EXPECT_EQ(rel_pos(), (std::vector<s32>{-7, 0x7FFFFFFF, 3}));
  EXPECT_EQ(rel_ang(), (std::vector<u16>{0x8000, 0xFFFF, 1}));
  EXPECT_TRUE(called_addrs().empty());
  EXPECT_EQ(kq_fcsr(), fcsr);
}

TEST_F(ParentTransformTest, TopOfChainCases) {
  struct c_t {
    mat m;                    // the combined matrix (S is the identity)
    std::vector<u16> angles;  // x, y, z after the store
    size_t atans;
    std::pair<float, float> first;  // (y, x) of the first arctangent
  };
  const c_t cases[] = {
      {{0x100, 0x200, 0, 0, 0, 0x4000, 0x300, 0x400, 0}, {0x4000, 0, 50}, 1, {512.0f, 256.0f}},  // case A
      {{0x100, 0x200, 0, 0, 0, -0x4000, 0, 0, 0}, {0xC000, 0, 50}, 1, {512.0f, 256.0f}},
      {{0x100, 0x200, 0, 0, 0, 0, 0, 0, 0}, {0x4000, 0, 50}, 1, {512.0f, 256.0f}},
      {{0, 0, 0, 0, 0x4000, 0, 0x300, 0, 0x500}, {0, 50, 0}, 1, {768.0f, 1280.0f}},      // case B
      {{0, 0, 0, 0, -0x4000, 0, 0x300, 0, 0x500}, {30, 70, 50}, 3, {-0.0f, -16384.0f}},  // general
      {{0, 0, 0, 0x10, 0x4000, 1, 0, 0, 0}, {30, 70, 50}, 3, {-16.0f, 16384.0f}},
  };
  for (const auto& c : cases) {
    SetUp();
    built = c.m;
    g::wr32(self + in_block(OBJ_LOCAL_POS), 100);
    absolute(-5, 7, 16385, 0x8001, 0x0002, 0xFFFF);
    ASSERT_TRUE(transform(0xFFFFFFFFu, kS));
    EXPECT_EQ(yxz_args, (std::vector<u32>{0xFFFF8001u, 2, 0xFFFFFFFFu}));
    EXPECT_EQ(rel_pos(), (std::vector<s32>{95, 7, 16385}));
    EXPECT_EQ(rel_ang(), c.angles);
    ASSERT_EQ(atan_args.size(), c.atans);
    EXPECT_EQ(atan_args[0], c.first);
    EXPECT_EQ(printed,
              (std::vector<u32>{u32(s32(s16(c.angles[0]))), u32(s32(s16(c.angles[1]))), u32(s32(s16(c.angles[2])))}));
  }
}

TEST_F(ParentTransformTest, GeneralCaseTakesXFromTheRowLengthAndYFromRowZero) {
  built = {0x4000, 0, 0, 0x3000, 0x4000, 0x1000, 0, 0, 0x4000};
  ASSERT_TRUE(transform(0xFFFFFFFFu, kS));
  ASSERT_EQ(atan_args.size(), 3u);
  EXPECT_EQ(atan_args[0], (std::pair<float, float>{-12288.0f, 16384.0f}));
  EXPECT_EQ(atan_args[1], (std::pair<float, float>{4096.0f, 20480.0f}));  // sqrt(0x3000^2 + 0x4000^2)
  // Yc = (16384 * 16384) / 20480; Ys = (p * 16384) / sqrt(p^2 + q^2 + r^2).
  const float a = 16384.0f, b = -12288.0f, u = 4096.0f * 12288.0f, w = -4096.0f * 16384.0f;
  const float v = 16384.0f * 16384.0f + 12288.0f * 12288.0f;
  const float yc = (a * 16384.0f) / std::sqrt(a * a + b * b);
  const float ys = (u * 16384.0f) / std::sqrt((u * u + w * w) + v * v);
  EXPECT_EQ(atan_args[2].first, -ys);
  EXPECT_EQ(atan_args[2].second, yc);
}

TEST_F(ParentTransformTest, ProductKeepsTheLowWordBeforeTheShift) {
  built = {0x7FFF, 0x7FFF, 0x7FFF, 0, 0x4000, 0, 0, 0, 0x4000};
  put(kS, {0x7FFF, 0, 0, 0x7FFF, 0x4000, 0, 0x7FFF, 0, 0x4000});
  ASSERT_TRUE(transform(0xFFFFFFFFu, kS));
  const u32 m = kStackTop - 96 + 32;
  const s32 sum0 = s32(3u * 0x3FFF0001u);  // wraps past 32 bits
  EXPECT_EQ(g::rds16(m), s16(u16(u32(sum0 >> 14))));
  EXPECT_EQ(g::rds16(m + 2), s16(u16(u32((0x7FFF * 0x4000) >> 14))));
  EXPECT_EQ(g::rds16(m + 8), 0x4000);
}

// HI:LO keep the 64-bit sum of the last product formed in them: row 2 by
// column 1 of S. Row 2 (a, b, c) by column 1 (d, e, f):
//   0x7FFF * 0x7FF1 + 0x7001 * 0x7E03 + 0x6003 * 0x7D05
//   = 1073217551 + 924962307 + 786650895 = 2784830753 = 0xA5FD2521 (HI 0);
//   -0x7FFD * 0x7FF1 - 0x7003 * 0x7E03 - 0x6001 * 0x7D05
//   = -1073152045 - 925026825 - 786586885 = -2784765755
//   = 0xFFFFFFFF:5A03D8C5.
// The other columns of S and rows of the built matrix are small primes, so
// that their sums differ from these.
TEST_F(ParentTransformTest, HiLoHoldTheLastRowsSecondColumnSum) {
  struct Case {
    std::array<s16, 3> row2, col1;
    u32 hi, lo;
  } cases[] = {{{0x7FFF, 0x7001, 0x6003}, {0x7FF1, 0x7E03, 0x7D05}, 0u, 0xA5FD2521u},
               {{-0x7FFD, -0x7003, 0x6001}, {0x7FF1, 0x7E03, -0x7D05}, 0xFFFFFFFFu, 0x5A03D8C5u}};
  for (const auto& c : cases) {
    SetUp();
    mat s = {-5009, 0, 3011, 8009, 0, 10007, 14009, 0, -6011};
    built = {9001, -3001, 5003, 2003, 11003, -7001, 0, 0, 0};
    for (size_t k = 0; k < 3; ++k) {
      built[6 + k] = c.row2[k];
      s[3 * k + 1] = c.col1[k];
    }
    put(kS, s);
    kq_set_hi(0x1111111111111111u);
    kq_set_lo(0x2222222222222222u);
    ASSERT_TRUE(transform(0xFFFFFFFFu, kS));
    EXPECT_EQ(u32(kq_hi()), c.hi);
    EXPECT_EQ(u32(kq_lo()), c.lo);
    TearDown();
  }
  SetUp();
}

TEST_F(ParentTransformTest, OneParentWalkUndoesItsRotationAndPosition) {
  // Parent = record 5 with no parent, relative position (10, -20, 3), angles.
  const u32 p = block_of(5);
  g::wr16(p + 136, 0xFFFF);
  g::wr32(p + in_block(OBJ_LOCAL_POS), 10);
  g::wr32(p + in_block(OBJ_LOCAL_POS) + 4, u32(-20));
  g::wr32(p + in_block(OBJ_LOCAL_POS) + 8, 3);
  g::wr16(p + in_block(OBJ_LOCAL_ANGLES), 0x8000);
  g::wr16(p + in_block(OBJ_LOCAL_ANGLES) + 2, 0);
  g::wr16(p + in_block(OBJ_LOCAL_ANGLES) + 4, 1);
  g::wr32(self + in_block(OBJ_LOCAL_POS), 999);  // cleared by the first level
  absolute(100, 200, 300, 0, 0, 0);
  built = {0x100, 0x200, 0, 0, 0, 0x4000, 0, 0, 0};
  ASSERT_TRUE(transform(5, 0));
  const auto b = calls_of(prog::kAngleMatrix);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ((std::vector<u32>{b[0].a[0], b[0].a[1], b[0].a[2]}), (std::vector<u32>{0xFFFF8000u, 0, 0xFFFFFFFFu}));
  EXPECT_EQ(rel_pos(), (std::vector<s32>{90, 220, 297}));
  EXPECT_EQ(calls_of(prog::kRotYXZ).size(), 1u);
  EXPECT_EQ(printed.size(), 3u);
  // The top step ran one level deeper, its frame below the parent step's.
  EXPECT_EQ(calls_of(prog::kRotYXZ)[0].a[3], kStackTop - 96 - 96 + 32);
}

}  // namespace

namespace {

// The five angle conversions (vertical z, upright y, then z, x and y), each
// its own, and position scales of their own at the top and on a parent.
constexpr float kTopK = 3.0f / 65536, kParentK = 5.0f / 65536;
class FullParentTransformTest : public ParentTransformTest {
 protected:
  void SetUp() override {
    ParentTransformTest::SetUp();
    fixture::put_row_one_consts(0x802C1534u, fixture::row_one_consts(1));
    pokef(0x802C1530u, kTopK);
    pokef(0x802C1570u, kParentK);
    atan_results = fixture::kAtanAnswers;
  }
  static std::vector<s32> v3(const std::array<s32, 3>& a) { return {a[0], a[1], a[2]}; }
};

}  // namespace

// At the top of the chain on full matrices (no zero, one or symmetric
// element; the built one and the accumulated one differ in every element):
// the position moves by the absolute one times S with the top's own scale,
// the combined matrix is built x S, and the angles come out of its row 1
// through the conversion of each path; a vertical and an upright row 1
// (the accumulated matrix the identity there) through theirs.
TEST_F(FullParentTransformTest, TopOfChainTakesEveryTermAndEachConversion) {
  const fixture::q14_matrix vertical = {9001, -3001, 5003, 0, 0, -13001, -4001, 6007, 11003};
  struct Case {
    fixture::q14_matrix built, s;
  } cases[] = {{fixture::kFrameA, fixture::kFrameB},
               {fixture::kUprightFrame, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}},
               {vertical, {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}}};
  const std::array<s32, 3> abs = fixture::kTrackOffset;
  for (const auto& c : cases) {
    SetUp();
    for (size_t i = 0; i < 9; ++i) built[i] = c.built[i];
    fixture::put(kS, c.s);
    g::wr32(self + in_block(OBJ_LOCAL_POS), 100);
    absolute(abs[0], abs[1], abs[2], 0x8001, 0x0002, 0xFFFF);
    ASSERT_TRUE(transform(0xFFFFFFFFu, kS));
    const auto d = fixture::part_position(abs, c.s, {0, 0, 0}, kTopK);
    EXPECT_EQ(rel_pos(), (std::vector<s32>{100 + d[0], d[1], d[2]}));
    const auto m = fixture::q14_product(c.built, c.s);
    const auto want = fixture::row_one_angles(m, fixture::kAtanAnswers, fixture::row_one_consts(1), false);
    std::vector<fixture::atan_args> asked;
    for (const auto& [y, x] : atan_args) asked.push_back({y, x});
    EXPECT_EQ(asked, want.asked);
    EXPECT_EQ(rel_ang(), (std::vector<u16>{want.angles[0], want.angles[1], want.angles[2]}));
    TearDown();
  }
  SetUp();
}

// One parent on a full matrix: the object's position is cleared, the
// parent's position times the parent's matrix (parent scale) taken off, then
// at the top the absolute position times that matrix (top scale) added.
TEST_F(FullParentTransformTest, OneParentOnAFullMatrixWithEachLevelsOwnScale) {
  const u32 p = block_of(5);
  g::wr16(p + 136, 0xFFFF);
  const std::array<s32, 3> pl = {4001, -2003, 1009}, abs = fixture::kTrackOffset;
  for (u32 k = 0; k < 3; ++k) g::wr32(p + in_block(OBJ_LOCAL_POS) + 4 * k, u32(pl[k]));
  stub(prog::kAngleMatrix, [](u32) { fixture::put(g::r(g::A3), fixture::kFrameA); });
  for (size_t i = 0; i < 9; ++i) built[i] = fixture::kFrameB[i];
  g::wr32(self + in_block(OBJ_LOCAL_POS), 999);
  absolute(abs[0], abs[1], abs[2], 0, 0, 0);
  ASSERT_TRUE(transform(5, 0));
  const auto off = fixture::part_position(pl, fixture::kFrameA, {0, 0, 0}, kParentK);
  const auto top = fixture::part_position(abs, fixture::kFrameA, {0, 0, 0}, kTopK);
  EXPECT_EQ(rel_pos(), (std::vector<s32>{top[0] - off[0], top[1] - off[1], top[2] - off[2]}));
}

// Two parents: the first level builds its undoing matrix F1 (the object's
// position cleared, the parent's position times F1 taken off), the second
// level's matrix is F2 x F1 (its parent's position times that taken off),
// and the top adds the absolute position times F2 x F1, each level with
// its own scale.
TEST_F(FullParentTransformTest, TwoParentsAccumulateTheirMatrices) {
  const u32 p5 = block_of(5), p6 = block_of(6);
  g::wr16(p5 + 136, 6);
  g::wr16(p6 + 136, 0xFFFF);
  const std::array<s32, 3> pl5 = {4001, -2003, 1009}, pl6 = {-3007, 5011, 2017}, abs = fixture::kTrackOffset;
  for (u32 k = 0; k < 3; ++k) {
    g::wr32(p5 + in_block(OBJ_LOCAL_POS) + 4 * k, u32(pl5[k]));
    g::wr32(p6 + in_block(OBJ_LOCAL_POS) + 4 * k, u32(pl6[k]));
  }
  int built_matrices = 0;
  stub(prog::kAngleMatrix, [&built_matrices](u32) {
    fixture::put(g::r(g::A3), built_matrices++ == 0 ? fixture::kFrameA : fixture::kFrameB);
  });
  g::wr32(self + in_block(OBJ_LOCAL_POS), 999);
  absolute(abs[0], abs[1], abs[2], 0, 0, 0);
  ASSERT_TRUE(transform(5, 0));
  ASSERT_EQ(built_matrices, 2);
  const auto both = fixture::q14_product(fixture::kFrameB, fixture::kFrameA);
  const auto off5 = fixture::part_position(pl5, fixture::kFrameA, {0, 0, 0}, kParentK);
  const auto off6 = fixture::part_position(pl6, both, {0, 0, 0}, kParentK);
  const auto top = fixture::part_position(abs, both, {0, 0, 0}, kTopK);
  std::vector<s32> want(3);
  for (size_t k = 0; k < 3; ++k) want[k] = s32(u32(-off5[k]) - u32(off6[k]) + u32(top[k]));
  EXPECT_EQ(rel_pos(), want);
  // The top frame sits two levels down, the accumulated matrix in the second level's frame.
  const u32 second = kStackTop - 96 - 96;
  EXPECT_EQ(fixture::get_q14(second + 32), both);
  EXPECT_EQ(calls_of(prog::kRotYXZ).at(0).a[3], second - 96 + 32);
}

// The angle stores take K3 off from K3 on: an answer of 100 on the bound
// gives 0, 99.5 below it 99, 101.5 above it 1 (row 1 upright: the y store).
TEST_F(ParentTransformTest, AngleStoreTakesTheBoundOffFromTheBoundOn) {
  for (const auto& [answer, y] : {std::pair<float, u16>{100.0f, 0}, {99.5f, 99}, {101.5f, 1}}) {
    SetUp();
    built = {0, 0, 0, 0, 0x4000, 0, 0x300, 0, 0x500};
    atan_results = {answer};
    ASSERT_TRUE(transform(0xFFFFFFFFu, kS));
    EXPECT_EQ(rel_ang(), (std::vector<u16>{0, y, 0})) << answer;
    TearDown();
  }
  SetUp();
}
