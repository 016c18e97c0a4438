// The placement of a light object on a carrier: the choice between riding
// on nothing, on the parent and on a part record; the world position through
// the carrier's matrix and scale; the world matrix call; the world angles in
// their vertical, level and general cases with each row of literals and the
// bound of the conversion; and the detachment when the carrier is gone.
#include <gtest/gtest.h>

#include "guest/light_objects/tests/light_test.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/world_angles.h"

using namespace light_test;

namespace {

// The literals of one variant. Each row is three consecutive singles, K1, K2 and the conversion's
// bound, so a row's address plus 4 and plus 8 reach the other two.
struct literals {
  u32 scale, vertical, yaw, pitch, roll;  // addresses of scale and each row's K1
};
// The two sets lie back to back: a scale and four rows of 12 bytes make 52 bytes, which takes the
// parent's 0x802C1410 to the part's 0x802C1444. A write beyond the last row of the parent's set
// would land in the part's scale.
constexpr literals kParentLit = {0x802C1410u, 0x802C1414u, 0x802C1420u, 0x802C142Cu, 0x802C1438u};
constexpr literals kPartLit = {0x802C1444u, 0x802C1448u, 0x802C1454u, 0x802C1460u, 0x802C146Cu};

// Runs the light body on one object whose carrier is record 3, or the part record of index 7 after
// ride_on_part. The base fixture records the routine calls and supplies the matrices and
// arctangent answers, so a test sets world_matrix, local_matrix or arctan_answers before run_body
// and reads the recorded arguments after it.
class AttachedTransformTest : public LightTest {
 protected:
  void SetUp() override {
    // Comes first because the pokes below write on top of the memory the base fixture prepares.
    LightTest::SetUp();
    // K1 differs per row and variant, K2 = 1, bound 32768.
    const float k1[2][4] = {{2, 3, 5, 7}, {11, 13, 17, 19}};
    // With K2 = 1 an angle is simply the answer times K1, and the eight K1 are distinct primes, so
    // a wrong row or variant shows in the result. An answer of 100 gives 300 through the parent's
    // yaw row but 1300 through the part's.
    const literals* lit[2] = {&kParentLit, &kPartLit};
    for (int v = 0; v < 2; ++v) {
      // 1/16384 turns a Q14 element into its real value: 0x4000 becomes 1.0.
      poke32(lit[v]->scale, f32(1.0f / 16384));
      const u32 rows[4] = {lit[v]->vertical, lit[v]->yaw, lit[v]->pitch, lit[v]->roll};
      for (int r = 0; r < 4; ++r) {
        poke32(rows[r], f32(k1[v][r]));
        poke32(rows[r] + 4, f32(1));
        poke32(rows[r] + 8, f32(32768));
      }
    }
    // By default the object rides on record 3 itself: the part index 0xFFFF reads as -1, which
    // names no part. The part record still gets kind 2, the kind a part must have to carry, so
    // ride_on_part only has to change the index.
    poke16(rec + OBJ_PARENT_INDEX, 3);
    poke16(rec + OBJ_PARENT_PART, 0xFFFF);
    poke16(part + REC_KIND, 2);
  }
  void run_body() {
    g::r(g::A0, rec);
    // A failed ASSERT leaves only this helper, not the test that called it. The stack check below
    // it holds the body to giving back the whole of its frame on every path the tests take.
    ASSERT_TRUE(run(kLightBody));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  void ride_on_part() { poke16(rec + OBJ_PARENT_PART, 7); }
  // The carrier matrix of the single product call. It returns 0 unless there was exactly one call,
  // so a match with a nonzero address also proves the count.
  u32 matmul_a0() {
    const auto c = calls_of(kMatrixProduct);
    return c.size() == 1 ? c[0].a[0] : 0;
  }
};

}  // namespace

// The parent index decides first: when it is negative there is no carrier, even with a valid part
// index such as 7. With a valid parent, a part index of 0 or more selects the part record, and a
// negative one, -5 as well as -1, selects the parent.
TEST_F(AttachedTransformTest, CarrierIsChosenByTheTwoIndices) {
  struct Case {
    s16 p, j;
    u32 matrix;  // the carrier matrix handed to the product; 0: no product
  } cases[] = {
      {-1, 7, 0},
      {-1, -1, 0},
      {-2, 3, 0},
      {3, -1, object_pool::record(3) + OBJ_WORLD_MATRIX},
      {3, 3, object_pool::record(3) + OBJ_WORLD_MATRIX},
      {3, -5, object_pool::record(3) + OBJ_WORLD_MATRIX},
      {3, 7, object_pool::record(7) + PART_MATRIX},
      {7, 3, object_pool::record(3) + PART_MATRIX},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh fixture, since matmul_a0 needs the calls of one run only and a
    // detachment would change the indices.
    SetUp();
    // Record 3 serves as the part in the cases {3, 3} and {7, 3}, and needs the part kind for
    // that; {3, 3} with the parent's own matrix shows which record wins when both indices agree.
    poke16(object_pool::record(3) + REC_KIND, 2);
    poke16(rec + OBJ_PARENT_INDEX, u16(c.p));
    poke16(rec + OBJ_PARENT_PART, u16(c.j));
    run_body();
    EXPECT_EQ(matmul_a0(), c.matrix) << c.p << " " << c.j;
    if (c.matrix) {
      // The product is D = A x B: the carrier's matrix is B, the object's local matrix A, and the
      // result goes to the object's world matrix.
      const auto m = calls_of(kMatrixProduct)[0];
      EXPECT_EQ(m.a[1], rec + OBJ_LOCAL_MATRIX);
      EXPECT_EQ(m.a[2], rec + OBJ_WORLD_MATRIX);
    }
    TearDown();
  }
}

// Both indices on both sides of the pool's end: the pool's last record
// carries as the object or as the part; a parent index past the pool (or
// negative) names no carrier, a part index past it names the object itself.
TEST_F(AttachedTransformTest, CarrierIndicesAtThePoolsEnd) {
  struct Case {
    s16 p, j;
    u32 matrix;  // 0: no product
  } cases[] = {
      {399, -1, object_pool::record(399) + OBJ_WORLD_MATRIX},
      {400, -1, 0},
      {0x7FFF, 3, 0},
      {-400, 3, 0},
      {3, 399, object_pool::record(399) + PART_MATRIX},
      {3, 400, object_pool::record(3) + OBJ_WORLD_MATRIX},
      {3, 0x7FFF, object_pool::record(3) + OBJ_WORLD_MATRIX},
  };
  for (const auto& c : cases) {
    SetUp();
    pool_bounds::fill_past_pool();
    // Record 399 must pass as either carrier: kind 2 lets it be a part, and clear state flags keep
    // it from counting as an ended parent.
    poke16(object_pool::record(399) + REC_KIND, 2);
    poke32(object_pool::record(399) + OBJ_STATE_FLAGS, 0);
    poke16(rec + OBJ_PARENT_INDEX, u16(c.p));
    poke16(rec + OBJ_PARENT_PART, u16(c.j));
    run_body();
    EXPECT_EQ(matmul_a0(), c.matrix) << c.p << " " << c.j;
    // Indices that name no carrier are left as they stand. A detachment would have set both to -1,
    // so this tells an index out of range from a carrier that is gone.
    EXPECT_EQ(s16(peek16(rec + OBJ_PARENT_INDEX)), c.p) << c.p << " " << c.j;
    EXPECT_EQ(s16(peek16(rec + OBJ_PARENT_PART)), c.j) << c.p << " " << c.j;
    TearDown();
  }
}

// The local position is a row vector times the matrix. In "rows" {10, -20, 30} meets the rows
// (0,1,0), (0,0,-1), (1,0,0) and gives {30, 10, 20}; the transposed product would give {-20, -30,
// 10}. In "toward zero" the factor is 0x4000/65536 = 0.25, so -11 becomes -2.75 and is stored as
// -2, where rounding down would give -3.
TEST_F(AttachedTransformTest, WorldPositionIsTheLocalOneThroughTheCarriersMatrix) {
  struct Case {
    const char* what;
    bool on_part;
    mat3 m;
    float scale;
    vec3 local, at, want;
  } cases[] = {
      {"identity", false, kIdentity, 1.0f / 16384, {10, -20, 30}, {1000, 2000, -3000}, {1010, 1980, -2970}},
      {"rows",
       false,
       {0, 0x4000, 0, 0, 0, -0x4000, 0x4000, 0, 0},
       1.0f / 16384,
       {10, -20, 30},
       {0, 0, 0},
       {30, 10, 20}},
      {"part", true, {0, 0x4000, 0, 0, 0, -0x4000, 0x4000, 0, 0}, 1.0f / 16384, {10, -20, 30}, {5, 5, 5}, {35, 15, 25}},
      {"scaled",
       true,
       {0x2000, 0, 0, 0, 0x2000, 0, 0, 0, -0x2000},
       1.0f / 16384,
       {100, 100, 100},
       {0, 0, 0},
       {50, 50, -50}},
      {"toward zero", false, kIdentity, 1.0f / 65536, {-11, 11, -3}, {0, 0, 0}, {-2, 2, 0}},
  };
  for (const auto& c : cases) {
    SetUp();
    if (c.on_part) ride_on_part();
    poke32(c.on_part ? kPartLit.scale : kParentLit.scale, f32(c.scale));
    // The other carrier's fields hold other values.
    put_matrix(object_pool::record(3) + OBJ_WORLD_MATRIX, c.on_part ? kIdentity : c.m);
    // 999 and 777 are decoy positions: reading the carrier that is not in use would move the
    // result by hundreds of units.
    set3(object_pool::record(3) + OBJ_WORLD_POS, c.on_part ? vec3{999, 999, 999} : c.at);
    put_matrix(part + PART_MATRIX, c.on_part ? c.m : kIdentity);
    set3(part + PART_POS, c.on_part ? c.at : vec3{777, 777, 777});
    set3(rec + OBJ_LOCAL_POS, c.local);
    run_body();
    EXPECT_EQ(get3(rec + OBJ_WORLD_POS), c.want) << c.what;
    EXPECT_EQ(get3(rec + OBJ_LOCAL_POS), c.local);
    TearDown();
  }
}

// The answers are consumed in the order yaw, pitch, roll, while the angles are stored as x, y, z:
// {10, 20, 30} through K1 of 3, 5 and 7 gives y = 30, x = 100, z = 210. The vertical and level
// cases ask for one arctangent and store a fixed x and a zero z; "upside down" has w7 = 0 too, but
// its negative w4 sends it through the general case. At the bound, 20000 x 2 = 40000 is stored as
// 40000 - 32768 = 7232.
TEST_F(AttachedTransformTest, WorldAnglesFromTheWorldMatrix) {
  struct Case {
    const char* what;
    bool on_part;
    mat3 w;
    std::vector<float> answers;
    std::array<u16, 3> want;
    int arctans;
  } cases[] = {
      {"vertical, down", false, {0x4000, 0, 0x100, 0, 0, 0, 0, -0x4000, 0}, {100}, {0xC000, 200, 0}, 1},
      {"vertical, w7 = 0", false, {0x4000, 0, 0, 0, 0, 0, 0, 0, 0}, {100}, {0x4000, 200, 0}, 1},
      {"vertical, part", true, {0x4000, 0, 0, 0, 0, 0, 0, 5, 0}, {-100}, {0x4000, u16(-1100), 0}, 1},
      {"vertical, bound", false, {0x4000, 0, 0, 0, 0, 0, 0, 5, 0}, {20000}, {0x4000, 40000 - 32768, 0}, 1},
      {"level", false, {0, 0, 0, 0, 0x4000, 0, 0x1000, 0, 0x3000}, {100}, {0, 300, 0}, 1},
      {"level, part", true, {0, 0, 0, 0, 1, 0, 0x1000, 0, 0x3000}, {100}, {0, 1300, 0}, 1},
      {"level, bound", false, {0, 0, 0, 0, 1, 0, 0x1000, 0, 0x3000}, {11000}, {0, 33000 - 32768, 0}, 1},
      {"upside down", false, {0x4000, 0, 0, 0, -0x4000, 0, 0, 0, -0x4000}, {10, 20, 30}, {100, 30, 210}, 3},
      {"general",
       false,
       {0x3000, 0x1000, -0x2000, 0x0800, 0x3800, 0x1000, 0x1000, -0x1400, 0x3400},
       {10, 20, -30},
       {100, 30, u16(-210)},
       3},
      {"general, part",
       true,
       {0x3000, 0x1000, -0x2000, 0x0800, 0x3800, 0x1000, 0x1000, -0x1400, 0x3400},
       {10, 20, 30},
       {340, 130, 570},
       3},
      {"general, bound",
       false,
       {0x3000, 0x1000, -0x2000, 0x0800, 0x3800, 0x1000, 0x1000, -0x1400, 0x3400},
       {20000, 7000, 5000},
       {35000 - 32768, 60000 - 32768, 35000 - 32768},
       3},
  };
  for (const auto& c : cases) {
    SetUp();
    if (c.on_part) ride_on_part();
    world_matrix = c.w;
    arctan_answers.assign(c.answers.begin(), c.answers.end());
    // Values that no case expects, so an angle the body fails to write, the zeros included, is
    // noticed.
    set_angles(rec + OBJ_WORLD_ANGLES, 0x1111, 0x2222, 0x3333);
    run_body();
    EXPECT_EQ(get_angles(rec + OBJ_WORLD_ANGLES), c.want) << c.what;
    ASSERT_EQ(int(arctan_args.size()), c.arctans) << c.what;
    const auto f = [&](int i) { return float(c.w[size_t(i)]); };
    // One arctangent with a nonzero x angle marks the vertical case, where x is 0x4000 or 0xC000;
    // the level case stores 0 there. The vertical yaw comes from the matrix's first row, the
    // others from its third. The float comparison takes -0 and 0 as equal.
    if (c.arctans == 1 && c.want[0] != 0) {
      EXPECT_EQ(arctan_args[0], (std::array<float, 2>{-f(2), f(0)})) << c.what;
    } else {
      EXPECT_EQ(arctan_args[0], (std::array<float, 2>{f(6), f(8)})) << c.what;
    }
    TearDown();
  }
}

// The pitch and roll arguments, worked in the guest's single precision.
TEST_F(AttachedTransformTest, PitchAndRollArgumentsFollowTheAxes) {
  const mat3 w = {0x3000, 0x1000, -0x2000, 0x0800, 0x3800, 0x1000, 0x1000, -0x1400, 0x3400};
  world_matrix = w;
  run_body();
  ASSERT_EQ(arctan_args.size(), 3u);
  using g::fs;
  // The steps below keep a fixed order and named intermediates because each single-precision
  // operation rounds and the arguments are compared bit by bit; regrouping a sum can change the
  // last bit.
  const auto f = [&](s32 i) { return fs::cvt(w[size_t(i)]); };
  const fs zero = fs::of_bits(0);
  const fs t0 = f(6);
  const fs t1 = t0 * f(6);
  const fs t2 = f(8);
  const fs h = fs::sqrt(t1 + t2 * f(8));
  EXPECT_EQ(f32(arctan_args[1][0]), (-f(7)).bits);
  EXPECT_EQ(f32(arctan_args[1][1]), h.bits);
  // With yaw and pitch taken from the third row z = (w6, w7, w8), the axes free of roll are X =
  // (w8, 0, -w6) and Y = z x X = (ya, yb, yc). Roll is the angle of the first row between them:
  // sinn is its product with Y, cosn its product with X, each divided by that axis's length.
  const s32 ya = -w[6] * w[7], yb = w[6] * w[6] + w[8] * w[8], yc = w[7] * -w[8];
  const fs t3 = f(8);
  const fs t4 = t3 * f(0);
  const fs t5 = t4 + f(1) * zero;
  const fs t6 = fs::cvt(-w[6]);
  const fs cosn = t5 + t6 * f(2);
  const fs t7 = fs::cvt(ya);
  const fs t8 = t7 * f(0);
  const fs t9 = fs::cvt(yb);
  const fs t10 = t8 + t9 * f(1);
  const fs t11 = fs::cvt(yc);
  const fs sinn = t10 + t11 * f(2);
  const fs t12 = f(8);
  // qa and qb are the squared lengths of X and Y. The added zero is the square of X's y component.
  const fs t13 = t12 * f(8) + zero;
  const fs t14 = fs::cvt(-w[6]);
  const fs qa = t13 + t14 * fs::cvt(-w[6]);
  const fs t15 = fs::cvt(ya);
  const fs t16 = t15 * fs::cvt(ya);
  const fs t17 = fs::cvt(yb);
  const fs t18 = t16 + t17 * fs::cvt(yb);
  const fs t19 = fs::cvt(yc);
  const fs qb = t18 + t19 * fs::cvt(yc);
  EXPECT_EQ(f32(arctan_args[2][0]), (sinn / fs::sqrt(qb)).bits);
  EXPECT_EQ(f32(arctan_args[2][1]), (cosn / fs::sqrt(qa)).bits);
}

// The parent's end bit is tested even while the object rides on a part; the part itself is judged
// by its kind alone.
TEST_F(AttachedTransformTest, AGoneCarrierLeavesTheObjectWhereItWas) {
  struct Case {
    const char* what;
    bool on_part, parent_ended, part_ended;
    s16 part_kind;
    bool detaches;
  } cases[] = {
      {"parent ended", false, true, false, 2, true},
      {"parent ended under a part", true, true, false, 2, true},
      {"part record of another kind", true, false, false, 1, true},
      {"the part's own end bit is not tested", true, false, true, 2, false},
      {"parent lives", false, false, false, 0, false},
  };
  for (const auto& c : cases) {
    SetUp();
    if (c.on_part) ride_on_part();
    // A living parent has bits 0 to 26 all set, which shows that none of them is taken for the end
    // bit.
    poke32(carrier + OBJ_STATE_FLAGS, c.parent_ended ? OBJF_REMOVE : 0x07FFFFFFu);
    poke32(part + OBJ_STATE_FLAGS, c.part_ended ? OBJF_REMOVE : 0);
    poke16(part + REC_KIND, u16(c.part_kind));
    set3(rec + OBJ_LOCAL_POS, {1, 2, 3});
    set_angles(rec + OBJ_LOCAL_ANGLES, 4, 5, 6);
    set3(rec + OBJ_WORLD_POS, {100, 200, 300});
    set_angles(rec + OBJ_WORLD_ANGLES, 0x400, 0x500, 0x600);
    const mat3 last = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    put_matrix(rec + OBJ_WORLD_MATRIX, last);
    // Differs from the last world matrix, so the check of OBJ_LOCAL_MATRIX below shows that the
    // detachment copies the world matrix there.
    local_matrix = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    run_body();
    if (c.detaches) {
      // Detaching turns the last world placement into the local one, so that the object, now
      // without a carrier, keeps its place; the product and the arctangents are left out for this
      // run.
      EXPECT_EQ(s16(peek16(rec + OBJ_PARENT_INDEX)), -1) << c.what;
      EXPECT_EQ(s16(peek16(rec + OBJ_PARENT_PART)), -1);
      EXPECT_EQ(get3(rec + OBJ_LOCAL_POS), (vec3{100, 200, 300}));
      EXPECT_EQ(get_angles(rec + OBJ_LOCAL_ANGLES), (std::array<u16, 3>{0x400, 0x500, 0x600}));
      EXPECT_EQ(get_matrix(rec + OBJ_LOCAL_MATRIX), last);
      EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{100, 200, 300}));
      EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), last);
      EXPECT_EQ(count(kMatrixProduct), 0);
      EXPECT_TRUE(arctan_args.empty());
    } else {
      EXPECT_EQ(count(kMatrixProduct), 1) << c.what;
    }
    TearDown();
  }
}

// The first run detaches, the second finds both indices at -1 and takes the local placement as the
// world one. The angle matrix is asked for in both runs, and the second call must get the angles
// taken over from the world ones.
TEST_F(AttachedTransformTest, AfterADetachmentTheObjectStaysAndItsMatrixIsRebuilt) {
  poke32(carrier + OBJ_STATE_FLAGS, OBJF_REMOVE);
  set3(rec + OBJ_WORLD_POS, {100, 200, 300});
  set_angles(rec + OBJ_WORLD_ANGLES, 0x400, 0x500, 0x600);
  put_matrix(rec + OBJ_WORLD_MATRIX, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  run_body();
  local_matrix = {0x4000, 0, 0, 0, 0, 0x4000, 0, -0x4000, 0};
  run_body();
  EXPECT_EQ(get3(rec + OBJ_WORLD_POS), (vec3{100, 200, 300}));
  EXPECT_EQ(get_angles(rec + OBJ_WORLD_ANGLES), (std::array<u16, 3>{0x400, 0x500, 0x600}));
  EXPECT_EQ(get_matrix(rec + OBJ_WORLD_MATRIX), local_matrix);
  const auto m = calls_of(kAngleMatrix);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ((std::array<u32, 4>{m[1].a[0], m[1].a[1], m[1].a[2], m[1].a[3]}),
            (std::array<u32, 4>{0x400, 0x500, 0x600, rec + OBJ_LOCAL_MATRIX}));
}

// On a full frame of either carrier (no zero, one or symmetric element),
// each variant with its own scale (the other's a decoy) and the other
// carrier's fields holding another frame: element j of the world position is
// ((l0 m[0][j] k + l1 m[1][j] k) + l2 m[2][j] k) + p[j], truncated.
TEST_F(AttachedTransformTest, WorldPositionOnAFullFrameWithItsOwnScale) {
  // Neither factor is the 4/65536 that the fixture sets, and they differ from each other, so a
  // scale from the wrong variant cannot give the expected position.
  const float k_parent = 3.0f / 65536, k_part = 5.0f / 65536;
  for (bool on_part : {false, true}) {
    SetUp();
    if (on_part) ride_on_part();
    poke32(kParentLit.scale, f32(k_parent));
    poke32(kPartLit.scale, f32(k_part));
    // The first pair of addresses is the carrier in use, the second the other carrier.
    fixture::put_holders(
        on_part ? part + PART_MATRIX : carrier + OBJ_WORLD_MATRIX, on_part ? part + PART_POS : carrier + OBJ_WORLD_POS,
        on_part ? carrier + OBJ_WORLD_MATRIX : part + PART_MATRIX, on_part ? carrier + OBJ_WORLD_POS : part + PART_POS);
    set3(rec + OBJ_LOCAL_POS, fixture::kTrackOffset);
    run_body();
    EXPECT_EQ(get3(rec + OBJ_WORLD_POS), fixture::part_position(fixture::kTrackOffset, fixture::kFrameA,
                                                                fixture::kFramePos, on_part ? k_part : k_parent))
        << on_part;
    TearDown();
  }
  // The loop ends with a TearDown and the framework calls one more after the test body, so the
  // fixture is set up again for it.
  SetUp();
}

// The world angles of a full matrix and of the level and upright ones, each
// variant through its own four conversions (no multiplier or divisor of 1,
// splits the answers' angles reach), the other variant's a decoy: every
// arctangent asked for and every angle stored as worked out step by step.
TEST_F(AttachedTransformTest, WorldAnglesThroughEachVariantsOwnConversions) {
  // Writes one variant's four rows; the vertical row takes the set's y_flat constants, as yaw has
  // a conversion of its own in that case.
  const auto put_set = [this](const literals& lit, const fixture::world_angle_consts& k) {
    const std::pair<u32, fixture::conv_consts> rows[] = {
        {lit.vertical, k.y_flat}, {lit.yaw, k.y}, {lit.pitch, k.x}, {lit.roll, k.z}};
    for (const auto& [at, c] : rows) {
      poke32(at, f32(c.k1));
      poke32(at + 4, f32(c.k2));
      poke32(at + 8, f32(c.split));
    }
  };
  const fixture::q14_matrix* frames[] = {&fixture::kFrameA, &fixture::kLevelFrame, &fixture::kUprightFrame};
  for (int f = 0; f < 3; ++f) {
    const fixture::q14_matrix* w = frames[f];
    for (bool on_part : {false, true}) {
      SetUp();
      if (on_part) ride_on_part();
      put_set(kParentLit, fixture::kAngleSetA);
      put_set(kPartLit, fixture::kAngleSetB);
      world_matrix = *w;
      arctan_answers.assign(fixture::kAtanAnswers.begin(), fixture::kAtanAnswers.end());
      set_angles(rec + OBJ_WORLD_ANGLES, 0x1111, 0x2222, 0x3333);
      run_body();
      // The expected list holds the arctangent arguments as well as the angles, so comparing it
      // with what was asked also checks the number and order of the calls.
      auto want = fixture::world_angles(*w, fixture::kAtanAnswers, on_part ? fixture::kAngleSetB : fixture::kAngleSetA);
      std::vector<fixture::atan_args> asked;
      for (const auto& a : arctan_args) asked.push_back({a[0], a[1]});
      EXPECT_EQ(asked, want.asked) << f << " " << on_part;
      EXPECT_EQ(get_angles(rec + OBJ_WORLD_ANGLES), want.angles) << on_part;
      TearDown();
    }
  }
  SetUp();
}
