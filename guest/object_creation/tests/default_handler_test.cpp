// The default object handler: the pause, the state update and the local
// matrix; the world frame unbound, through the bound object's frame or the
// reference part's frame (each with its constants), the orientation angles
// of the new matrix (three cases), detaching; and the tail: the growth
// into a multi-part object and the watched flag.
#include <gtest/gtest.h>

#include "guest/object_creation/tests/creation_test.h"
#include "guest/testing/pool_bounds.h"

using namespace creation_test;

namespace {

// Three different records, so a frame or binding read from the wrong one changes the expected
// numbers.
constexpr s32 kSelf = 5, kBoundIdx = 8, kRefIdx = 9;
// The bits of -0.0f. Arctangent arguments are compared as bits, so a zero negated after its
// conversion to float is told apart from a plain zero, which a comparison of float values would
// not do.
constexpr u32 kNegZero = 0x80000000u;
u32 fb(s32 v) { return fs::cvt(v).bits; }

class DefaultHandlerTest : public CreationTest {
 protected:
  // Guest addresses of the three records; they depend only on the indices, so they stay valid when
  // a test calls SetUp again.
  const u32 obj = rec(kSelf), bound = rec(kBoundIdx), ref = rec(kRefIdx);
  // What the rotation stub writes as the object's local matrix. A test sets it after SetUp, which
  // puts the identity back.
  mat3 local_matrix = kIdentity;
  // Bits of f12 and f14 for each arctangent call, in call order. These calls are not in `made`, so
  // the call lists the tests compare leave them out.
  std::vector<std::pair<u32, u32>> arctans;
  s32 attach_result = -1;

  void SetUp() override {
    CreationTest::SetUp();
    arctans.clear();
    local_matrix = kIdentity;
    attach_result = -1;
    // Constants: K, then conversions n = 1..5 multiplying by n (bound
    // object's frame) or by 10 + n (reference part's frame).
    poke32(kBoundConstants, kQ14);
    // Twice the bound object's K, so a position taken through the wrong set is off by a factor of
    // two in its rotated part.
    poke32(kReferenceConstants, kQ13);
    for (u32 n = 0; n < 5; ++n) {
      pokef(kBoundConstants + 4 + 12 * n, float(n + 1));
      pokef(kReferenceConstants + 4 + 12 * n, float(n + 11));
      for (u32 base : {kBoundConstants, kReferenceConstants}) {
        pokef(base + 8 + 12 * n, 1.0f);
        poke32(base + 12 + 12 * n, 0x4F000000u);  // 2^31
      }
    }
    // Leftovers in every field, so that a field the handler should have stored cannot pass by
    // already being zero.
    fill(obj, 696, 0xA5);
    poke16(obj + REC_FLAGS, 0x4001);
    poke16(obj + REC_INDEX, kSelf);
    poke32(obj + OBJ_STATE_FLAGS, 0);
    poke16(obj + OBJ_PARENT_INDEX, 0xFFFF);
    poke16(obj + OBJ_PARENT_PART, kRefIdx);
    poke16(obj + OBJ_ANNOUNCE, 0x8123);
    put3(obj + OBJ_LOCAL_POS, {10, 20, 30});
    put3(obj + OBJ_WORLD_POS, {7, 8, 9});
    // Gives 0x0100, 0x8000 and 0xFF00: two of the three are negative as s16, which shows whether
    // the angles are sign-extended on their way to the rotation routine.
    for (u32 i = 0; i < 3; ++i) poke16(obj + OBJ_LOCAL_ANGLES + 2 * i, u16(0x0100 + 0x7F00 * i));
    for (u32 i = 0; i < 3; ++i) poke16(obj + OBJ_WORLD_ANGLES + 2 * i, u16(0x1111 * (i + 1)));
    put_matrix(obj + OBJ_WORLD_MATRIX, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    poke32(bound + OBJ_STATE_FLAGS, 0);
    put3(bound + OBJ_WORLD_POS, {1000, 2000, 3000});
    // Kind 2 is what the handler accepts as a reference part; the detaching cases use other kinds.
    poke16(ref + REC_KIND, 2);
    put3(ref + PART_POS, {-5, -6, -7});
    poke16(kPause, 0);
    keep(kObjectUpdate);
    keep(object_math::kRotYXZ, [this] {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(local_matrix[i]));
    });
    real_matmul();
    // Answers 100.5, 200.25 and 300.75 in turn, so an expected angle tells both which call it came
    // from and which conversion it took: the first answer through conversion 2 is 201, through the
    // reference set's 12 it is 1206.
    stub(object_math::kArctan, [this](u32) {
      const float results[3] = {100.5f, 200.25f, 300.75f};
      arctans.push_back({g::f(12).bits, g::f(14).bits});
      g::f(0, fs::of_bits(f32_bits(results[(arctans.size() - 1) % 3])));
    });
    // Sets a state bit of its own during the call. The handler's later flag update has to keep it,
    // so a state word read before the call and written back after it would fail the test.
    keep(kAttachParts, [this] {
      g::wr32(rec(kSelf) + OBJ_STATE_FLAGS, g::rd32(rec(kSelf) + OBJ_STATE_FLAGS) | 0x100);
      g::r(g::V0, u32(attach_result));
    });
  }
  void bind(s16 b, s16 r) {
    poke16(obj + OBJ_PARENT_INDEX, u16(b));
    poke16(obj + OBJ_PARENT_PART, u16(r));
  }
  // Runs the handler on the object with markers in s0 to s5, and checks that these and the stack
  // pointer come back unchanged.
  void handle() {
    for (int i = 0; i < 6; ++i) g::r(g::S0 + i, 0x500u + u32(i));
    g::r(g::A0, obj);
    ASSERT_TRUE(run(kDefaultHandler));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x500u + u32(i));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  std::array<u16, 3> angles(u32 at) { return {peek16(at), peek16(at + 2), peek16(at + 4)}; }
  std::vector<u32> called() {
    std::vector<u32> v;
    for (const auto& m : made) v.push_back(m.addr);
    return v;
  }
};

}  // namespace

TEST_F(DefaultHandlerTest, PausedItDoesNothing) {
  poke16(kPause, 1);
  // Both flags the tail acts on are set, so the unchanged record also shows that the pause skips
  // the tail.
  poke32(obj + OBJ_STATE_FLAGS, OBJF_ACTIVATE | OBJF_REMOVE);
  const std::vector<u8> before = bytes(obj, 696);
  handle();
  EXPECT_TRUE(made.empty());
  EXPECT_EQ(bytes(obj, 696), before);
}

TEST_F(DefaultHandlerTest, UnboundTheWorldFrameIsTheLocalFrame) {
  local_matrix = {11, 12, 13, 14, 15, 16, 17, 18, 19};
  // With no bound object the reference index 3 is not followed, and it is still stored after the
  // run.
  bind(-1, 3);
  handle();
  ASSERT_EQ(made.size(), 2u);
  // Only a0 matters to the update call; comparing the other arguments with themselves leaves them
  // unchecked.
  EXPECT_EQ(made[0], (call_rec{kObjectUpdate, obj + REC_BLOCK, made[0].a1, made[0].a2, made[0].a3}));
  // Angles arrive sign-extended: 0x8000 as 0xFFFF8000.
  EXPECT_EQ(made[1], (call_rec{object_math::kRotYXZ, 0x100, 0xFFFF8000u, 0xFFFFFF00u, obj + OBJ_LOCAL_MATRIX}));
  EXPECT_EQ(get3(obj + OBJ_WORLD_POS), (vec3{10, 20, 30}));
  EXPECT_EQ(angles(obj + OBJ_WORLD_ANGLES), (std::array<u16, 3>{0x0100, 0x8000, 0xFF00}));
  EXPECT_EQ(get_matrix(obj + OBJ_WORLD_MATRIX), local_matrix);
  // Unbound, the world angles are copies of the local ones, so no angle is worked out from a
  // matrix.
  EXPECT_TRUE(arctans.empty());
  EXPECT_EQ(peek16(obj + OBJ_PARENT_PART), u16(3));
}

// The position is the local one as a row vector times the frame matrix, scaled by K, plus the
// frame's position. Through kTurn, (10, 20, 30) becomes (30, 10, 20), giving (1030, 2010, 3020) on
// the bound object. The reference set's doubled K makes it (60, 20, 40), and with (-5, -6, -7)
// that is (55, 14, 33). Angles drop their fraction: in the general case z is 100.5 * 3 = 301, x is
// 200.25 * 4 = 801 and y is 300.75 * 5 = 1503.
TEST_F(DefaultHandlerTest, BoundTheWorldFrameFollowsTheFrameItIsBoundTo) {
  struct Case {
    const char* what;
    s16 b, r;
    mat3 f, local;
    vec3 position;
    u32 frame_matrix;
    std::vector<std::pair<u32, u32>> arctans;
    std::array<u16, 3> angles;
  } cases[] = {
      // L x F = identity: case 2; y from arctan(0, 0x4000), conversion 2.
      {"bound object, no reference",
       kBoundIdx,
       -1,
       kTurn,
       kTurnBack,
       {1030, 2010, 3020},
       bound + OBJ_WORLD_MATRIX,
       {{0, fb(0x4000)}},
       {0, 201, 0}},
      {"reference equal to the bound object",
       kBoundIdx,
       kBoundIdx,
       kTurn,
       kTurnBack,
       {1030, 2010, 3020},
       bound + OBJ_WORLD_MATRIX,
       {{0, fb(0x4000)}},
       {0, 201, 0}},
      {"reference part, its own constants",
       kBoundIdx,
       kRefIdx,
       kTurn,
       kTurnBack,
       {55, 14, 33},
       ref + PART_MATRIX,
       {{0, fb(0x4000)}},
       {0, 1206, 0}},
      // Row 1 (0, 0, 0x4000): case 1; z from arctan(P01, P00).
      {"case 1",
       kBoundIdx,
       -1,
       {3, 4, 0, 0, 0, 0x4000, 0, 0, 0},
       kIdentity,
       {1000, 2000, 3020},
       bound + OBJ_WORLD_MATRIX,
       {{fb(4), fb(3)}},
       {0x4000, 0, 100}},
      // Row 1 (0, -0x4000, 0): the general case, z, x, then y.
      {"general",
       kBoundIdx,
       -1,
       {100, 0, 7, 0, -0x4000, 0, 1, 2, 3},
       kIdentity,
       {1000, 1980, 3000},
       bound + OBJ_WORLD_MATRIX,
       {{kNegZero, fb(-0x4000)}, {0, fb(0x4000)}, {fb(-7), fb(-100)}},
       {801, 1503, 301}},
  };
  for (const auto& c : cases) {
    // Restores the records and empties the call logs, so no case sees the results of the one
    // before.
    SetUp();
    bind(c.b, c.r);
    local_matrix = c.local;
    put_matrix(c.frame_matrix, c.f);
    handle();
    EXPECT_EQ(get3(obj + OBJ_WORLD_POS), c.position) << c.what;
    EXPECT_EQ(arctans, c.arctans) << c.what;
    EXPECT_EQ(angles(obj + OBJ_WORLD_ANGLES), c.angles) << c.what;
    mat3 product;
    for (u32 i = 0; i < 3; ++i)
      for (u32 j = 0; j < 3; ++j) {
        s32 sum = 0;
        // Local rows times frame columns; the other order gives a different matrix in most rows of
        // the table. The sum is shifted once at the end, as in the stub, so the rounding agrees.
        for (u32 k = 0; k < 3; ++k) sum += s32(c.local[3 * i + k]) * s32(c.f[3 * k + j]);
        product[3 * i + j] = s16(sum >> 14);
      }
    EXPECT_EQ(get_matrix(obj + OBJ_WORLD_MATRIX), product) << c.what;
    EXPECT_EQ(called(), (std::vector<u32>{kObjectUpdate, object_math::kRotYXZ, object_math::kMatrixProduct})) << c.what;
    EXPECT_EQ(made[2], (call_rec{object_math::kMatrixProduct, c.frame_matrix, obj + OBJ_LOCAL_MATRIX,
                                 obj + OBJ_WORLD_MATRIX, 0}))
        << c.what;
    EXPECT_EQ(peek16(obj + OBJ_PARENT_INDEX), u16(c.b)) << c.what;
    // Following a frame leaves the local position alone, so the next run starts from the same
    // offset.
    EXPECT_EQ(get3(obj + OBJ_LOCAL_POS), (vec3{10, 20, 30})) << c.what;
    TearDown();
  }
}

// The binding's indices on both sides of the pool's end: the pool's last
// record is the frame, as the bound object or as the reference part; an
// index past the pool, or below 0 other than -1, is none: no bound object
// leaves the object unbound, no reference part leaves it on the bound
// object. The records past the pool would be followed too.
TEST_F(DefaultHandlerTest, BindingIndicesAtThePoolsEnd) {
  for (const auto& edge : pool_bounds::kIndexEdges) {
    for (bool as_ref : {false, true}) {
      SetUp();
      const s32 frame = as_ref ? kRefIdx : kBoundIdx;
      // Both records get a usable frame, so the index alone decides whether it is followed.
      pool_bounds::copy_record(frame, 399);
      pool_bounds::copy_record(frame, 400);
      if (as_ref)
        bind(kBoundIdx, edge.index);
      else
        bind(edge.index, -1);
      handle();
      // The matrix address expected in the product's a0; 0 stands for an unbound object, which
      // makes no product call.
      u32 want = 0;
      if (as_ref)
        want = edge.in_pool ? rec(399) + PART_MATRIX : bound + OBJ_WORLD_MATRIX;
      else if (edge.in_pool)
        want = rec(399) + OBJ_WORLD_MATRIX;
      ASSERT_EQ(made.size(), want ? 3u : 2u) << edge.index << " " << as_ref;
      if (want) {
        EXPECT_EQ(made[2].a0, want) << edge.index << " " << as_ref;
      } else {
        EXPECT_EQ(get3(obj + OBJ_WORLD_POS), (vec3{10, 20, 30})) << edge.index;
      }
      // An index outside the pool is ignored but stays stored, unlike a detached binding, which is
      // overwritten with -1.
      EXPECT_EQ(s16(peek16(obj + OBJ_PARENT_INDEX)), as_ref ? kBoundIdx : edge.index);
      TearDown();
    }
  }
}

// On detaching, the world frame of the last run becomes the local frame and both indices become
// -1, so the object stays where it was. The bound object's end counts even when a reference part
// supplies the frame.
TEST_F(DefaultHandlerTest, AGoneBindingDetachesKeepingTheLastWorldFrame) {
  struct Case {
    const char* what;
    s16 b, r;
    u32 bound_state;
    s16 ref_kind;
  } cases[] = {
      {"bound object ended", kBoundIdx, -1, OBJF_REMOVE, 2},
      {"bound object ended, reference part", kBoundIdx, kRefIdx, OBJF_REMOVE | 1, 2},
      {"reference of kind 1", kBoundIdx, kRefIdx, 0, 1},
      {"reference of kind 5", kBoundIdx, kRefIdx, 0, 5},
  };
  for (const auto& c : cases) {
    SetUp();
    bind(c.b, c.r);
    poke32(bound + OBJ_STATE_FLAGS, c.bound_state);
    poke16(ref + REC_KIND, u16(c.ref_kind));
    // Differs from the stored world matrix 1 to 9, so the check below proves that the freshly
    // built local matrix was overwritten.
    local_matrix = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    handle();
    EXPECT_EQ(peek16(obj + OBJ_PARENT_INDEX), 0xFFFFu) << c.what;
    EXPECT_EQ(peek16(obj + OBJ_PARENT_PART), 0xFFFFu) << c.what;
    EXPECT_EQ(get3(obj + OBJ_LOCAL_POS), (vec3{7, 8, 9})) << c.what;
    EXPECT_EQ(angles(obj + OBJ_LOCAL_ANGLES), (std::array<u16, 3>{0x1111, 0x2222, 0x3333})) << c.what;
    EXPECT_EQ(get_matrix(obj + OBJ_LOCAL_MATRIX), (mat3{1, 2, 3, 4, 5, 6, 7, 8, 9})) << c.what;
    EXPECT_EQ(get3(obj + OBJ_WORLD_POS), (vec3{7, 8, 9})) << c.what;
    EXPECT_EQ(angles(obj + OBJ_WORLD_ANGLES), (std::array<u16, 3>{0x1111, 0x2222, 0x3333})) << c.what;
    EXPECT_EQ(get_matrix(obj + OBJ_WORLD_MATRIX), (mat3{1, 2, 3, 4, 5, 6, 7, 8, 9})) << c.what;
    // No matrix product: the handler detaches before it would compute a new world frame.
    EXPECT_EQ(called(), (std::vector<u32>{kObjectUpdate, object_math::kRotYXZ})) << c.what;
    TearDown();
  }
}

// Activation comes before the ended state: with both flags set the object is attached and its
// record flags stay 0x4001; only the ended object that is not activated gets bit 0x80. The result
// is judged as a halfword, so 0x8000 is a failure although it is positive as a word. Success
// clears an earlier failure flag, and neither outcome clears the activation flag.
TEST_F(DefaultHandlerTest, TheTailGrowsTheObjectOrMarksItWatched) {
  struct Case {
    const char* what;
    u32 state;
    s32 attach;
    u32 want_state;
    u16 want_flags;
    bool attached;
  } cases[] = {
      {"attachment fails", OBJF_ACTIVATE, -1, OBJF_ACTIVATE | 0x100 | OBJF_ATTACH_FAILED, 0x4001, true},
      {"only bit 15 of the result counts", OBJF_ACTIVATE | OBJF_ATTACH_FAILED, 0x8000,
       OBJF_ACTIVATE | 0x100 | OBJF_ATTACH_FAILED, 0x4001, true},
      {"attachment succeeds", OBJF_ACTIVATE | OBJF_ATTACH_FAILED | OBJF_REMOVE, 5,
       OBJF_ACTIVATE | 0x100 | OBJF_TARGETABLE | OBJF_REMOVE, 0x4001, true},
      {"ended, not activated", OBJF_REMOVE, 0, OBJF_REMOVE, 0x4081, false},
      {"neither", 0x00000040u, 0, 0x00000040u, 0x4001, false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(obj + OBJ_STATE_FLAGS, c.state);
    attach_result = c.attach;
    handle();
    EXPECT_EQ(peek32(obj + OBJ_STATE_FLAGS), c.want_state) << c.what;
    EXPECT_EQ(peek16(obj + REC_FLAGS), c.want_flags) << c.what;
    if (c.attached) {
      ASSERT_EQ(made.size(), 3u) << c.what;
      // The type is passed zero-extended, 0x8123 and not 0xFFFF8123, unlike the angles.
      EXPECT_EQ(made[2], (call_rec{kAttachParts, u32(kSelf), 0x8123, made[2].a2, made[2].a3})) << c.what;
    } else {
      EXPECT_EQ(made.size(), 2u) << c.what;
    }
    TearDown();
  }
}
