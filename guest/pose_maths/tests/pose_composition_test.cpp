// A local pose placed in a base frame: the offset through the scaled base
// matrix onto the base position (rounding of every single-precision step),
// the local rotation's entries from the sine table (with the 32-bit wrap),
// the Q14 product with the base read whole or per element (a part that is
// its own base), the angles read from guest memory, and the tick points of
// the counted loop.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "guest/object_pool/record_layout.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/testing/routine_test.h"

namespace {

constexpr u32 kBase = 0x80500000u, kBasePos = 0x80500020u, kOffset = 0x80500040u, kOut = 0x80500060u;
constexpr u32 kAngles = 0x80500080u, kScale = 0x802C0300u;
constexpr std::array<s16, 9> kBaseMatrix = {16000, -2000, 300, -400, 15000, 2500, 600, -700, 14000};

class PoseCompositionTest : public GuestRoutineTest {
 protected:
  void put_matrix(u32 at, const std::array<s16, 9>& m) {
    for (u32 i = 0; i < 9; ++i) poke16(at + 2 * i, u16(m[i]));
  }
  std::array<s16, 9> matrix_at(u32 at) {
    std::array<s16, 9> m;
    for (u32 i = 0; i < 9; ++i) m[i] = s16(peek16(at + 2 * i));
    return m;
  }
  void put3(u32 at, const std::array<s32, 3>& v) {
    for (u32 i = 0; i < 3; ++i) poke32(at + 4 * i, u32(v[i]));
  }
  // Sine-table entries for the angles 0x1000, 0x2000, 0x3000 and their
  // cosines 0x5000, 0x6000, 0x7000.
  void sines(s16 sx, s16 cx, s16 sy, s16 cy, s16 sz, s16 cz) {
    const std::pair<u32, s16> e[] = {{0x1000, sx}, {0x5000, cx}, {0x2000, sy},
                                     {0x6000, cy}, {0x3000, sz}, {0x7000, cz}};
    for (const auto& [i, v] : e) poke16(prog::kSineTable + 2 * i, u16(v));
  }
  // The angles 0x1000, 0x2000, 0x3000 at kAngles, each with a sine and a
  // cosine of its own.
  void angles() {
    sines(1000, 2000, 3000, 4000, 5000, 6000);
    poke16(kAngles, 0x1000);
    poke16(kAngles + 2, 0x2000);
    poke16(kAngles + 4, 0x3000);
  }
};

TEST_F(PoseCompositionTest, PlaceOffsetRoundsEveryStepInOrder) {
  struct row {
    std::array<s32, 3> offset, pos;
    std::array<s16, 9> base;
    float scale;
    std::array<s32, 3> want;
  };
  const row rows[] = {
      {{100, -200, 300}, {1000, 2000, -3000}, kBaseMatrix, 0.25f, {466000, -850500, 929500}},
      {{123457, -98765, 4321}, {-7, 8, 9}, kBaseMatrix, 1.0f / 16384.0f, {123125, -105669, -9108}},
      // 16777217 rounds to 16777216 before the product; then + 3 * 3 rounds again.
      {{16777217, 3, -5}, {0, 0, 0}, {1, 0, 0, 3, 16384, 0, 0, 0, 16384}, 1.0f, {16777224, 49152, -81920}},
  };
  for (const row& r : rows) {
    SetUp();
    put_matrix(kBase, r.base);
    put3(kBasePos, r.pos);
    put3(kOffset, r.offset);
    pokef(kScale, r.scale);
    fill(kOut + 12, 4, 0xCC);
    const s32 before = kq_budget;
    pose_maths::place_offset({.offset = kOffset,
                              .base = kBase,
                              .base_pos = kBasePos,
                              .scale = kScale,
                              .out = kOut,
                              .charge = 7,
                              .axis_pc = 0,
                              .axis_step = 0,
                              .counted_loop = false});
    EXPECT_EQ(before - kq_budget, 3 * 7);
    EXPECT_EQ((std::array<s32, 3>{s32(peek32(kOut)), s32(peek32(kOut + 4)), s32(peek32(kOut + 8))}), r.want);
    EXPECT_EQ(peek32(kOut + 12), 0xCCCCCCCCu);
    TearDown();
  }
}

TEST_F(PoseCompositionTest, LocalRotationEntriesFromTheSineTable) {
  struct row {
    std::array<s16, 6> s;  // sx, cx, sy, cy, sz, cz
    std::array<s32, 9> want;
  };
  const row rows[] = {
      {{1000, 2000, 3000, 4000, 5000, 6000}, {1408, 1287, -367, -611, 732, 1000, 1173, 826, 488}},
      {{-32768, -32768, -32768, -32768, -32768, -32768},
       {-65536, -65536, -65536, -65536, 65536, -32768, -65536, -65536, 65536}},
      {{16384, 0, 0, 16384, 0, 16384}, {16384, 0, 0, 0, 0, 16384, 0, -16384, 0}},
  };
  for (const row& r : rows) {
    SetUp();
    sines(r.s[0], r.s[1], r.s[2], r.s[3], r.s[4], r.s[5]);
    poke16(kAngles, 0x1000);
    poke16(kAngles + 2, 0x2000);
    poke16(kAngles + 4, 0x3000);
    s32 got[9];
    pose_maths::local_rotation(kAngles, got, pose_maths::ROTATION_PLAIN);
    EXPECT_EQ((std::array<s32, 9>{got[0], got[1], got[2], got[3], got[4], got[5], got[6], got[7], got[8]}), r.want)
        << r.s[0];
    // The same angles at hand, above 16 bits: only their low 16 bits count.
    pose_maths::rotation_of(0x31000, 0xFFFF2000u, 0x3000, got, pose_maths::ROTATION_PLAIN);
    EXPECT_EQ(got[0], r.want[0]);
    EXPECT_EQ(got[6], r.want[6]);
    TearDown();
  }
}

TEST_F(PoseCompositionTest, MaddFormGivesTheSameEntriesAndLeavesHiLo) {
  // sx = 0x2000 and cz = 0x4000: p = sy / 2 and q = cy / 2, so that the two
  // sums differ; the first borrows from HI.
  const s32 sx = 8192, cx = 100, sy = 16384, cy = 32767, sz = -32768, cz = 16384;
  sines(s16(sx), s16(cx), s16(sy), s16(cy), s16(sz), s16(cz));
  poke16(kAngles, 0x1000);
  poke16(kAngles + 2, 0x2000);
  poke16(kAngles + 4, 0x3000);
  const s32 p = (sx * sy) >> 14, q = (sx * cy) >> 14;
  // MTLO of the first product, then the second added to HI:LO as 64 bits.
  u64 acc = (u64(0x12345678u) << 32 | u32(cz * p)) + u64(s64(sz) * s64(cy));
  const s32 r1 = s32(u32(acc)) >> 14;
  acc = ((acc & 0xFFFFFFFF00000000ull) | u32(sz * q)) + u64(s64(cz) * s64(sy));
  const s32 r6 = s32(u32(acc)) >> 14;
  for (auto form : {pose_maths::ROTATION_PLAIN, pose_maths::ROTATION_MADD}) {
    SCOPED_TRACE(int(form));
    gx::mthi(0x12345678u);
    gx::mtlo(0x0BADF00Du);
    s32 got[9];
    pose_maths::local_rotation(kAngles, got, form);
    EXPECT_EQ(got[1], r1);
    EXPECT_EQ(got[6], r6);
    EXPECT_EQ(got[0], s32(u32(cz * cy) - u32(sz * p)) >> 14);
    const bool madd = form == pose_maths::ROTATION_MADD;
    EXPECT_EQ(g::hi(), madd ? u32(acc >> 32) : 0x12345678u);
    EXPECT_EQ(g::lo(), madd ? u32(acc) : 0x0BADF00Du);
  }
  EXPECT_EQ(u32(acc >> 32), 0x12345677u);  // the borrow reached HI
}

TEST_F(PoseCompositionTest, RotateIntoReadsTheBaseWholeOrPerElement) {
  const s32 r[9] = {1408, 1287, -367, -611, 732, 1000, 1173, 826, 488};
  const std::array<s16, 9> product = {1330, 1022, -92, -578, 702, 954, 1143, 592, 564};
  struct row {
    bool own_base;
    pose_maths::base_reads reads;
    std::array<s16, 9> want;
  };
  const row rows[] = {
      {false, pose_maths::BASE_READ_FIRST, product},
      {false, pose_maths::BASE_READ_PER_ELEMENT, product},
      {true, pose_maths::BASE_READ_FIRST, product},
      // Rows 1 and 2 read the rows already written.
      {true, pose_maths::BASE_READ_PER_ELEMENT, {1330, 1022, -92, -31, 589, 969, 111, 82, 459}},
      {false, pose_maths::BASE_READ_PER_ROW, product},
      // A row's own elements read only their own column, which the row's
      // earlier stores leave alone: the same as per element.
      {true, pose_maths::BASE_READ_PER_ROW, {1330, 1022, -92, -31, 589, 969, 111, 82, 459}},
  };
  for (const row& c : rows) {
    SetUp();
    put_matrix(kBase, kBaseMatrix);
    const u32 out = c.own_base ? kBase : kOut;
    pose_maths::rotate_into(r, kBase, out, {.reads = c.reads, .element_loop = 0});
    EXPECT_EQ(matrix_at(out), c.want) << c.own_base << " " << int(c.reads);
    if (!c.own_base) {
      EXPECT_EQ(matrix_at(kBase), kBaseMatrix);
    }
    TearDown();
  }
}

TEST_F(PoseCompositionTest, ComposeRotationTicksOncePerElementInACountedLoop) {
  angles();
  put_matrix(kBase, kBaseMatrix);
  const s32 before = kq_budget;
  pose_maths::compose_rotation(kAngles, kBase, kOut,
                               {.rotation = pose_maths::ROTATION_PLAIN,
                                .product = {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 16}});
  EXPECT_EQ(before - kq_budget, 9 * 16);
  EXPECT_EQ(matrix_at(kOut), (std::array<s16, 9>{1330, 1022, -92, -578, 702, 954, 1143, 592, 564}));
}

// The builders count the products they form for the charge check and
// charge none of their cycles: fourteen for the rotation in either form (in
// the MADD form two of them are the MADDs), three per element of the
// product, each in its element's pass of a counted loop.
TEST_F(PoseCompositionTest, BuildersCountTheirProducts) {
  angles();
  put_matrix(kBase, kBaseMatrix);
  for (auto form : {pose_maths::ROTATION_PLAIN, pose_maths::ROTATION_MADD}) {
    SCOPED_TRACE(int(form));
    s32 r[9];
    const u32 mults = kq_n_mults;
    const s32 budget = kq_budget;
    pose_maths::local_rotation(kAngles, r, form);
    EXPECT_EQ(kq_n_mults - mults, 14u);
    pose_maths::rotate_into(r, kBase, kOut, {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 0});
    EXPECT_EQ(kq_n_mults - mults, 14u + 27u);
    EXPECT_EQ(kq_budget, budget);
  }
  // In a counted loop every pass carries its element's three.
  s32 r[9];
  pose_maths::local_rotation(kAngles, r, pose_maths::ROTATION_PLAIN);
  static u32 mults;
  static std::vector<u32> at_pass;
  mults = kq_n_mults;
  at_pass.clear();
  const auto seen = g::loop_seen;
  g::loop_seen = [](u32) { at_pass.push_back(kq_n_mults - mults); };
  pose_maths::rotate_into(r, kBase, kOut, {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 16});
  g::loop_seen = seen;
  EXPECT_EQ(at_pass, (std::vector<u32>{3, 6, 9, 12, 15, 18, 21, 24, 27}));
}

// The composition forms its rotation in the caller's form: the same matrix
// either way, LO left as row 2's MADD ends it only in the MADD form:
// sz q + cz sy with q = (sx cy) >> 14 = 244 (no carry reaches HI here).
TEST_F(PoseCompositionTest, ComposeRotationFormsItsRotationInTheCallersForm) {
  angles();
  for (auto form : {pose_maths::ROTATION_PLAIN, pose_maths::ROTATION_MADD}) {
    SCOPED_TRACE(int(form));
    put_matrix(kBase, kBaseMatrix);
    gx::mthi(0x0000ABCDu);
    gx::mtlo(0x0BADF00Du);
    pose_maths::compose_rotation(
        kAngles, kBase, kOut,
        {.rotation = form, .product = {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 0}});
    EXPECT_EQ(matrix_at(kOut), (std::array<s16, 9>{1330, 1022, -92, -578, 702, 954, 1143, 592, 564}));
    const bool madd = form == pose_maths::ROTATION_MADD;
    EXPECT_EQ(g::hi(), 0x0000ABCDu);
    EXPECT_EQ(g::lo(), madd ? u32(5000 * 244 + 6000 * 3000) : 0x0BADF00Du);
  }
}

TEST_F(PoseCompositionTest, TermByTermOrderGivesTheSameWordsAndItsOwnCharges) {
  put_matrix(kBase, kBaseMatrix);
  put3(kBasePos, {-7, 8, 9});
  put3(kOffset, {123457, -98765, 4321});
  pokef(kScale, 1.0f / 16384.0f);
  const s32 before = kq_budget;
  pose_maths::place_offset_term_by_term(kOffset, kBase, kBasePos, kScale, kOut, 16, 20);
  EXPECT_EQ(before - kq_budget, 16 + 3 * 20);
  EXPECT_EQ((std::array<s32, 3>{s32(peek32(kOut)), s32(peek32(kOut + 4)), s32(peek32(kOut + 8))}),
            (std::array<s32, 3>{123125, -105669, -9108}));
  // One axis on its own, the scale at hand.
  EXPECT_EQ(pose_maths::offset_axis(kOffset, kBase, 1, g::fs::of_bits(f32_bits(1.0f / 16384.0f)), kBasePos + 4),
            -105669);
}

TEST_F(PoseCompositionTest, MirrorTrackNegatesXOffsetAndYZAnglesOfAMirroredRootsPart) {
  using namespace object_record;
  constexpr u32 kPart = 0x802F4DB0u + 696u * 12u, kRoot = 0x802F4DB0u + 696u * 3u;
  struct row {
    u16 control;
    bool mirrored;
  };
  const row rows[] = {{PARTC_MIRRORED, true}, {0xFFFF, true}, {u16(~PARTC_MIRRORED), false}, {0, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.control);
    SetUp();
    poke16(kRoot + OBJ_PART_CONTROL, r.control);
    poke16(kPart + OBJ_PART_CONTROL, PARTC_MIRRORED);  // the part's own control does not count
    const std::array<s32, 3> offset = {0x12345, -7, 9};
    const std::array<s16, 3> angles = {0x1111, -0x2345, 0x1357};
    put3(kPart + PART_OFFSET, offset);
    for (u32 i = 0; i < 3; ++i) poke16(kPart + PART_ANGLES + 2 * i, u16(angles[i]));
    const s32 before = kq_budget;
    EXPECT_EQ(pose_maths::mirror_track(kPart, kRoot), r.mirrored);
    EXPECT_EQ(before, kq_budget);
    const s32 sign = r.mirrored ? -1 : 1;
    EXPECT_EQ(s32(peek32(kPart + PART_OFFSET)), sign * offset[0]);
    EXPECT_EQ(s32(peek32(kPart + PART_OFFSET + 4)), offset[1]);
    EXPECT_EQ(s32(peek32(kPart + PART_OFFSET + 8)), offset[2]);
    EXPECT_EQ(peek16(kPart + PART_ANGLES), 0x1111u);
    EXPECT_EQ(peek16(kPart + PART_ANGLES + 2), r.mirrored ? 0x2345u : u16(-0x2345));
    EXPECT_EQ(peek16(kPart + PART_ANGLES + 4), r.mirrored ? u16(-0x1357) : 0x1357u);
    TearDown();
  }
}

TEST_F(PoseCompositionTest, TrackNumberIsTheMirrorTrackWhileTheRootIsMirrored) {
  using namespace object_record;
  constexpr u32 kPart = 0x802F4DB0u + 696u * 12u, kRoot = 0x802F4DB0u + 696u * 3u;
  struct row {
    u16 control;
    s32 want;
  };
  const row rows[] = {{PARTC_MIRRORED, -300}, {0xFFFF, -300}, {u16(~PARTC_MIRRORED), 0x7123}, {0, 0x7123}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.control);
    poke16(kRoot + OBJ_PART_CONTROL, r.control);
    poke16(kPart + OBJ_PART_CONTROL, u16(~r.control));  // the part's own control does not count
    poke16(kPart + PART_NO, 0x7123);
    poke16(kPart + PART_TRACK_MIRROR, u16(-300));
    EXPECT_EQ(pose_maths::track_number(kPart, kRoot), r.want);
  }
}

TEST_F(PoseCompositionTest, RestPoseClearsOffsetAndPositionAndTakesTheRestMatrix) {
  using namespace object_record;
  constexpr u32 kPart = 0x802F4DB0u + 696u * 12u, kRest = 0x80500100u;
  const std::array<s16, 9> identity = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
  for (auto order : {pose_maths::WORDS_DOWN, pose_maths::WORDS_UP, pose_maths::WORDS_PAIRED}) {
    for (u32 matrix : {kRest, 0u}) {
      SCOPED_TRACE(testing::Message() << int(order) << " " << matrix);
      SetUp();
      fill(kPart + PART_OFFSET - 4, 12 * 2 + 8, 0xCC);
      fill(kPart + PART_MATRIX - 2, 18 + 4, 0xCC);
      put_matrix(kRest, kBaseMatrix);
      pose_maths::rest_pose(kPart, order, matrix);
      for (u32 i = 0; i < 3; ++i) {
        EXPECT_EQ(peek32(kPart + PART_OFFSET + 4 * i), 0u);
        EXPECT_EQ(peek32(kPart + PART_POS + 4 * i), 0u);
      }
      EXPECT_EQ(peek32(kPart + PART_OFFSET - 4), 0xCCCCCCCCu);
      EXPECT_EQ(peek32(kPart + PART_POS + 12), 0xCCCCCCCCu);
      EXPECT_EQ(matrix_at(kPart + PART_MATRIX), matrix ? kBaseMatrix : identity);
      EXPECT_EQ(peek16(kPart + PART_MATRIX - 2), 0xCCCCu);
      EXPECT_EQ(peek16(kPart + PART_MATRIX + 18), 0xCCCCu);
      EXPECT_EQ(matrix_at(kRest), kBaseMatrix);
      TearDown();
    }
  }
}

TEST_F(PoseCompositionTest, PoseCopiesBetweenLocalAndWorld) {
  using namespace object_record;
  constexpr u32 kRec = 0x802F4DB0u + 696u * 9u;
  struct row {
    bool detach, to_world, matrix;
  };
  const row rows[] = {
      {false, true, true}, {false, false, true}, {false, true, false}, {true, false, true}, {true, false, false},
  };
  for (const row& r : rows) {
    SetUp();
    fill(kRec, 696, 0xCC);
    for (u32 i = 0; i < 3; ++i) {
      poke32(kRec + OBJ_LOCAL_POS + 4 * i, 100 + i);
      poke32(kRec + OBJ_WORLD_POS + 4 * i, 200 + i);
      poke16(kRec + OBJ_LOCAL_ANGLES + 2 * i, u16(300 + i));
      poke16(kRec + OBJ_WORLD_ANGLES + 2 * i, u16(400 + i));
    }
    for (u32 i = 0; i < 9; ++i) {
      poke16(kRec + OBJ_LOCAL_MATRIX + 2 * i, u16(500 + i));
      poke16(kRec + OBJ_WORLD_MATRIX + 2 * i, u16(600 + i));
    }
    poke16(kRec + OBJ_PARENT_INDEX, 5);
    poke16(kRec + OBJ_PARENT_PART, 6);
    if (r.detach)
      pose_maths::detach_pose(kRec, r.matrix ? pose_maths::POSE_WITH_MATRIX : pose_maths::POSE_WITHOUT_MATRIX);
    else
      pose_maths::copy_pose(kRec, r.to_world ? pose_maths::LOCAL_TO_WORLD : pose_maths::WORLD_TO_LOCAL,
                            r.matrix ? pose_maths::POSE_WITH_MATRIX : pose_maths::POSE_WITHOUT_MATRIX);
    const bool to_world = r.to_world && !r.detach;
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_EQ(peek32(kRec + OBJ_LOCAL_POS + 4 * i), to_world ? 100 + i : 200 + i);
      EXPECT_EQ(peek32(kRec + OBJ_WORLD_POS + 4 * i), to_world ? 100 + i : 200 + i);
      EXPECT_EQ(peek16(kRec + OBJ_LOCAL_ANGLES + 2 * i), to_world ? 300 + i : 400 + i);
      EXPECT_EQ(peek16(kRec + OBJ_WORLD_ANGLES + 2 * i), to_world ? 300 + i : 400 + i);
    }
    for (u32 i = 0; i < 9; ++i) {
      EXPECT_EQ(peek16(kRec + OBJ_LOCAL_MATRIX + 2 * i), r.matrix && !to_world ? 600 + i : 500 + i);
      EXPECT_EQ(peek16(kRec + OBJ_WORLD_MATRIX + 2 * i), r.matrix && to_world ? 500 + i : 600 + i);
    }
    EXPECT_EQ(peek16(kRec + OBJ_PARENT_INDEX), r.detach ? 0xFFFFu : 5u);
    EXPECT_EQ(peek16(kRec + OBJ_PARENT_PART), r.detach ? 0xFFFFu : 6u);
    EXPECT_EQ(peek16(kRec + REC_FLAGS), 0xCCCCu);
    TearDown();
  }
}

}  // namespace
