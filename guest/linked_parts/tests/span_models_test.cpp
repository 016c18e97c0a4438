// The span-model members: the part's pose and draw, point G, then the span
// model at the centroid of A, B and G, stretched along the longest span
// (ties to A, then G), with the stretch value clamped to +/-32767; the
// centroid's wrapping sum and truncating division; the span gates; and the
// gates of the two forms (with and without the rest pose).
#include <gtest/gtest.h>

#include "guest/linked_parts/tests/linked_parts_test.h"

using namespace lp_test;

namespace {

constexpr u32 kSp = 0x803F0000u - 176;  // the fixture's stack top less the frame
constexpr float kL = 128.0f, kK = 4096.0f, kU = 1.0f, kE = 16384.0f;

class SpanModelsTest : public LinkedPartsTest {
 protected:
  void SetUp() override {
    LinkedPartsTest::SetUp();
    lay_out();
    for (u32 base : {kScaleGSpan, kScaleRestSpan}) pokef(base, 0.37f);
    for (const auto& l : {kSpanG, kSpanRest}) literals(l, kL, kK, kU, kE);
    poke16(owner() + OBJ_MODEL, 400);
    put3(kPointSlot1, {30000, 5000, -2000});
    put3(kPointSlot3, {-12000, 800, 9000});
    fill(kPointSlot2 - 4, 20, 0xEE);
  }
  void literals(const span_literals& l, float lim, float k, float u, float e) {
    pokef(l.limit, lim);
    pokef(l.stretch, k);
    pokef(l.unit, u);
    pokef(l.diagonal, e);
  }
  // Point G comes out at (x, y, z): no translation or angles, the parent at
  // x and z, the owner's y (the parent's full orientation then only turns
  // the part's drawn matrix).
  void place_g(const vec3& gp) {
    track_move = {0, 0, 0};
    track_angles = {0, 0, 0};
    put_matrix(parent() + PART_MATRIX, kParentM);
    put3(parent() + PART_POS, {gp[0], 0, gp[2]});
    poke32(owner() + OBJ_WORLD_POS + 4, u32(gp[1]));
  }
  // The span draw against the host model.
  span_result expect_span(const vec3& a, const vec3& b, const vec3& gp, const mat3& base, float k = kK) {
    const span_result want = span_model(a, b, gp, base, kL, k, kU, kE);
    EXPECT_EQ(draws.size(), 2u);
    if (draws.size() != 2) return want;
    const draw_call& d = draws[1];
    EXPECT_EQ(d.addr, kModelPacket);
    EXPECT_EQ(d.model, 400);
    EXPECT_EQ(d.pos_at, kSp + 24);
    EXPECT_EQ(d.pos, want.centre);
    EXPECT_EQ(get3(kSp + 72), want.span);
    if (want.stretched) {
      EXPECT_EQ(d.m_at, kSp + 88);
      EXPECT_EQ(d.m, want.n);
    } else {
      EXPECT_EQ(d.m_at, owner() + OBJ_WORLD_MATRIX);
    }
    return want;
  }
};

TEST_F(SpanModelsTest, PartThenPointGThenTheStretchedSpanModel) {
  go(kSpanPart);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kTrackOpen, kTrackEval, kModelPacket, kModelPacket}));
  EXPECT_EQ(calls_of(kTrackOpen).at(0).a[3], kSp + 16);
  expect_pose({100000, -2000, 3000}, kParentM, 0.37f);
  EXPECT_EQ(draws[0].model, 200);
  const vec3 pos = get3(part() + PART_POS);
  const vec3 gp = {pos[0], 800, pos[2]};
  EXPECT_EQ(get3(kPointSlot2), gp);
  EXPECT_EQ(peek32(kPointSlot2 + 12), 0xEEEEEEEEu);
  EXPECT_TRUE(expect_span({30000, 5000, -2000}, {-12000, 800, 9000}, gp, kOwnerM).stretched);
}

TEST_F(SpanModelsTest, SpanCases) {
  const vec3 none = {0, 0, 0};
  struct {
    const char* name;
    vec3 a, b, gp;
    float k;
    mat3 base;
    vec3 centre, span;  // checked when the centre is not `none` / the span not `none`
    s16 n00;            // checked when not 0
    u32 fpe = 0;        // conversions out of the word's range, reported
  } cases[] = {
      {"three equal points", {500, 600, 700}, {500, 600, 700}, {500, 600, 700}, kK, kOwnerM, {500, 600, 700}, none, 0},
      {"tie goes to A before G", {256, 0, 0}, {0, 0, 0}, {-256, 0, 0}, kK, kOwnerM, none, {256, 0, 0}, 8192},
      {"tie goes to G before B", {0, 0, 0}, {-256, 0, 0}, {256, 0, 0}, kK, kOwnerM, none, {256, 0, 0}, 8192},
      {"tie goes to A before B", {256, 0, 0}, {-256, 0, 0}, {0, 0, 0}, kK, kOwnerM, none, {256, 0, 0}, 8192},
      // The longest span exactly the limit 128 is not stretched; 130 is: 130 * 4096 / 128 = 4160 on x.
      {"span at the limit", {128, 0, 0}, {-64, 0, 0}, {-64, 0, 0}, kK, kOwnerM, {0, 0, 0}, {128, 0, 0}, 0},
      {"span above the limit", {130, 0, 0}, {-65, 0, 0}, {-65, 0, 0}, kK, kOwnerM, {0, 0, 0}, {130, 0, 0}, 4160},
      {"B longest", {1, 0, 0}, {-9, 0, 0}, {2, 0, 0}, kK, kOwnerM, {-2, 0, 0}, {-7, 0, 0}, 0},
      {"stretch clamped high", {256, 0, 0}, {0, 0, 0}, {-256, 0, 0}, 16384.0f, kOwnerM, none, none, 32767},
      {"stretch clamped low", {256, 0, 0}, {0, 0, 0}, {-256, 0, 0}, -16384.0f, kOwnerM, none, none, -32767},
      {"quotient out of range", {256, 0, 0}, {0, 0, 0}, {-256, 0, 0}, 1e30f, kOwnerM, none, none, -32767, 1},
      {"negative sums truncate", {-4, -4, 0}, {0, 0, 0}, {0, 0, -5}, kK, kOwnerM, {-1, -1, -1}, none, 0},
      {"sums wrap",
       {0x7FFFFFFF, 0x7FFFFFFF, 3},
       {0x7FFFFFFF, 0x7FFFFFFF, 3},
       {2, 5, 3},
       kK,
       kOwnerM,
       {0, 1, 3},
       none,
       0},
      {"oblique span", {1200, -700, 350}, {-900, 400, -100}, {50, 900, -1250}, kK, kOwnerM, none, none, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    expect_reports(0, 0, c.fpe);
    put3(kPointSlot1, c.a);
    put3(kPointSlot3, c.b);
    place_g(c.gp);
    pokef(kSpanG.stretch, c.k);
    put_matrix(owner() + OBJ_WORLD_MATRIX, c.base);
    go(kSpanPart);
    EXPECT_EQ(get3(kPointSlot2), c.gp);
    const span_result r = expect_span(c.a, c.b, c.gp, c.base, c.k);
    if (c.centre != none) {
      EXPECT_EQ(r.centre, c.centre);
    }
    if (c.span != none) {
      EXPECT_EQ(r.span, c.span);
    }
    if (c.n00 != 0) {
      ASSERT_EQ(draws.size(), 2u);
      // Along x with a unit direction and the Q14 unit on the diagonal the
      // stretch is diag(n00, 0x4000, 0x4000); the base times it scales the
      // base's first column by n00 / 16384 (shifted, arithmetic) and keeps
      // the other two.
      const mat3& b = c.base;
      const auto col0 = [&](int i) { return s16((s32(b[size_t(3 * i)]) * c.n00) >> 14); };
      EXPECT_EQ(draws[1].m, (mat3{col0(0), b[1], b[2], col0(1), b[4], b[5], col0(2), b[7], b[8]}));
    }
    TearDown();
  }
}

// A negative limit stretches even three equal points; their span of length
// 0 gives the identity stretch, so the drawn orientation is the base's own
// (each element times 0x4000, shifted back by 14).
TEST_F(SpanModelsTest, ZeroSpanUnderANegativeLimitStretchesByTheIdentity) {
  pokef(kSpanG.limit, -1.0f);
  put3(kPointSlot1, {500, 600, 700});
  put3(kPointSlot3, {500, 600, 700});
  place_g({500, 600, 700});
  put_matrix(owner() + OBJ_WORLD_MATRIX, kOwnerM);
  go(kSpanPart);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].pos, (vec3{500, 600, 700}));
  EXPECT_EQ(draws[1].m_at, kSp + 88);
  EXPECT_EQ(draws[1].m, kOwnerM);
}

TEST_F(SpanModelsTest, SquaredLengthThatWrapsDrawsUnstretched) {
  // 40000^2 * 2 wraps to a negative word: length 0.
  put3(kPointSlot1, {40000, 40000, 0});
  put3(kPointSlot3, {-40000, -40000, 0});
  place_g({0, 0, 0});
  go(kSpanPart);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[1].m_at, owner() + OBJ_WORLD_MATRIX);
  EXPECT_EQ(draws[1].pos, (vec3{0, 0, 0}));
}

TEST_F(SpanModelsTest, SpanGatesAndBuilders) {
  struct {
    const char* name;
    s16 span_model;
    u16 draw;
    std::vector<u32> draws;
  } cases[] = {
      {"span model 127", 127, 0, {kModelPacket}},
      {"negative span model", -1, 0, {kModelPacket}},
      {"span suppressed", 400, DRAWF_NO_PART_DRAW, {kModelPacket}},
      {"second builder for the part only", 400, DRAWF_ALT_BUILDER, {kModelPacketAlt, kModelPacket}},
      {"span model 128", 128, DRAWF_ALT_HEIGHT, {kModelPacket, kModelPacket}},
  };
  for (u32 routine : {kSpanPart, kRestSpanPart}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      SetUp();
      poke16(owner() + OBJ_MODEL, u16(c.span_model));
      poke16(owner() + OBJ_DRAW_FLAGS, c.draw);
      go(routine);
      std::vector<u32> got;
      for (const auto& d : draws) got.push_back(d.addr);
      EXPECT_EQ(got, c.draws);
      const vec3 pos = get3(part() + PART_POS);
      EXPECT_EQ(get3(kPointSlot2), (vec3{pos[0], (c.draw & DRAWF_ALT_HEIGHT) ? 0x12345 : 800, pos[2]}));
      TearDown();
    }
  }
}

TEST_F(SpanModelsTest, FormsDifferInTheirGates) {
  struct {
    const char* name;
    u32 routine;
    s16 display, model;
    std::vector<u32> calls;
    bool rest;
  } cases[] = {
      {"no rest pose: display -1 evaluates", kSpanPart, -1, 200, {kTrackOpen, kTrackEval}, false},
      {"no rest pose: display -2 evaluates", kSpanPart, -2, 200, {kTrackOpen, kTrackEval}, false},
      {"no rest pose: model 127 evaluates", kSpanPart, 0, 127, {kTrackOpen, kTrackEval}, false},
      {"rest pose: display -2 evaluates", kRestSpanPart, -2, 200, {kTrackOpen, kTrackEval}, false},
      {"rest pose: display -1 rests", kRestSpanPart, -1, 200, {kTrackOpen}, true},
      {"rest pose: model 127 rests", kRestSpanPart, 0, 127, {kTrackOpen}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    poke16(owner() + OBJ_DRAW_SELECT, u16(c.display));
    poke16(part() + PART_MODEL, u16(c.model));
    go(c.routine);
    EXPECT_EQ(called_addrs(), c.calls);
    if (c.rest) {
      EXPECT_EQ(get3(part() + PART_POS), (vec3{100000, -2000, 3000}));
      EXPECT_EQ(get_matrix(part() + PART_MATRIX), kParentM);
    } else {
      expect_pose({100000, -2000, 3000}, kParentM, 0.37f);
    }
    EXPECT_EQ(peek32(kPointSlot2), 0xEEEEEEEEu);
    TearDown();
  }
}

TEST_F(SpanModelsTest, RestFormUsesItsOwnLiterals) {
  pokef(kScaleRestSpan, 0.5f);
  literals(kSpanRest, 50.0f, 8192.0f, 1.0f, 16384.0f);
  go(kRestSpanPart);
  expect_pose({100000, -2000, 3000}, kParentM, 0.5f);
  const vec3 pos = get3(part() + PART_POS);
  const span_result want = span_model({30000, 5000, -2000}, {-12000, 800, 9000}, {pos[0], 800, pos[2]}, kOwnerM, 50.0f,
                                      8192.0f, 1.0f, 16384.0f);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_TRUE(want.stretched);
  EXPECT_EQ(draws[1].m, want.n);
}

// Both forms with every literal of their own (none 1 or a power of two and
// different from the other form's), on an oblique span, each form's part
// placed through its own scale.
TEST_F(SpanModelsTest, EachFormThroughAllFourOfItsOwnLiterals) {
  struct form {
    u32 routine;
    float scale, l, k, u, e;
  };
  const form forms[] = {{kSpanPart, 3.0f / 65536.0f, 128.0f, 3000.0f, 0.8125f, 15011.0f},
                        {kRestSpanPart, 5.0f / 65536.0f, 50.0f, 7000.0f, 1.1875f, 14009.0f}};
  for (const form& f : forms) {
    SetUp();
    pokef(kScaleGSpan, forms[0].scale);
    pokef(kScaleRestSpan, forms[1].scale);
    literals(kSpanG, forms[0].l, forms[0].k, forms[0].u, forms[0].e);
    literals(kSpanRest, forms[1].l, forms[1].k, forms[1].u, forms[1].e);
    put3(kPointSlot1, {1200, -700, 350});
    put3(kPointSlot3, {-900, 400, -100});
    put3(parent() + PART_POS, {50, -2000, -1250});  // G near A and B: no squared span wraps
    go(f.routine);
    expect_pose({50, -2000, -1250}, kParentM, f.scale);
    const vec3 pos = get3(part() + PART_POS);
    const span_result want =
        span_model({1200, -700, 350}, {-900, 400, -100}, {pos[0], 800, pos[2]}, kOwnerM, f.l, f.k, f.u, f.e);
    ASSERT_TRUE(want.stretched);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[1].pos, want.centre) << std::hex << f.routine;
    EXPECT_EQ(draws[1].m, want.n) << std::hex << f.routine;
    TearDown();
  }
}

}  // namespace
