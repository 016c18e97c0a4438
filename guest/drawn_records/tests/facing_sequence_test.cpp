// The viewer-facing handler: its facing matrix (third row toward the view
// origin, first row the reference vector crossed with it, second row their
// cross product), the fall-backs to the view matrix, and the sequence frame
// that moves on every unpaused call.
#include "guest/drawn_records/tests/drawn_test.h"

using namespace drawn_test;

namespace {
class FacingSequenceTest : public DrawnTest {
 protected:
  void SetUp() override {
    DrawnTest::SetUp();
    pokef(kFacingConsts, 1.0f);           // distance
    pokef(kFacingConsts + 4, 16384.0f);   // direction
    pokef(kFacingConsts + 8, 1.0f);       // cross
    pokef(kFacingConsts + 12, 16384.0f);  // row
    put_matrix(kViewMatrix, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    set3(kRec + SEQ_POS, {100, 200, 300});
    set3(kCameraOrigin, {100, 200, 33068});
    poke32(kRec + SEQ_PARAM, 3);
    sequence({{0, 60}, {2, 61}, {4, -1}});
  }
  void reference(float x, float y, float z) {
    pokef(kReference, x);
    pokef(kReference + 4, y);
    pokef(kReference + 8, z);
  }
};
}  // namespace

TEST_F(FacingSequenceTest, FacingMatrixOrViewMatrix) {
  struct Case {
    vec3 camera;
    float ux, uy, uz;
    mat9 want;
  } cases[] = {
      {{100, 200, 33068}, 1, 0, 0, {0, -16384, 0, 16384, 0, 0, 0, 0, 16384}},
      {{100, 200, 300}, 1, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},    // at the view origin
      {{100, 200, 16684}, 1, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},  // too near
      {{100, 200, 33068}, 0, 0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},  // reference along the direction
  };
  for (const auto& c : cases) {
    SetUp();
    set3(kCameraOrigin, c.camera);
    reference(c.ux, c.uy, c.uz);
    frame(1);
    handle(kFacingSequence);
    ASSERT_EQ(draws.size(), 1u);
    const draw& d = draws[0];
    EXPECT_EQ(d.builder, kModelPacketParam);
    EXPECT_EQ(d.a[0], 60u);
    EXPECT_EQ(d.a[1], kRec + SEQ_POS);
    EXPECT_EQ(d.a[2], kStackTop - 72 + 16);
    EXPECT_EQ(d.a[3], 3u);
    EXPECT_EQ(d.matrix, c.want) << c.camera[2] << " " << c.uz;
    EXPECT_EQ(frame(), 2);
    TearDown();
  }
}

TEST_F(FacingSequenceTest, FrameMovesOnEveryUnpausedCall) {
  reference(1, 0, 0);
  frame(-1);
  std::vector<s32> shown;
  for (int call = 0; call < 7; ++call) {
    const size_t before = draws.size();
    handle(kFacingSequence);
    shown.push_back(draws.size() > before ? s32(draws.back().a[0]) : -1);
  }
  EXPECT_EQ(shown, (std::vector<s32>{-1, 60, 60, 61, 61, -1, -1}));
  EXPECT_EQ(frame(), 4);
  EXPECT_TRUE(released());
  poke16(kRec + REC_FLAGS, 0);
  frame(2);
  pause(true);
  handle(kFacingSequence);
  EXPECT_EQ(frame(), 2);
  EXPECT_EQ(s32(draws.back().a[0]), 61);
  // Paused while it waits for the first step: the frame stays, nothing drawn.
  const size_t before = draws.size();
  frame(-1);
  handle(kFacingSequence);
  EXPECT_EQ(frame(), -1);
  EXPECT_EQ(draws.size(), before);
}

// Every constant its own value (none 1), a direction and a reference vector
// with three non-zero components, so that every term of both cross products
// shows; the scaled distance on both sides of the direction constant (along
// z only: 8000 x 1.5 = 12000 is not above it, 8001 x 1.5 is).
TEST_F(FacingSequenceTest, FacingMatrixOnEveryAxisWithItsOwnConstants) {
  const facing_consts4 k{1.5f, 12000.0f, 0.75f, 15000.0f};
  const std::array<float, 3> u = {0.3125f, -0.6875f, 0.5625f};
  const mat9 view{1, 2, 3, 4, 5, 6, 7, 8, 9};
  const vec3 pos = {100, 200, 300};
  const vec3 cameras[] = {{6101, -3803, 8309}, {-2899, 5201, -6709}, {100, 200, 8300}, {100, 200, 8301}};
  for (const vec3& camera : cameras) {
    SetUp();
    pokef(kFacingConsts, k.distance);
    pokef(kFacingConsts + 4, k.direction);
    pokef(kFacingConsts + 8, k.cross);
    pokef(kFacingConsts + 12, k.row);
    reference(u[0], u[1], u[2]);
    set3(kCameraOrigin, camera);
    frame(1);
    handle(kFacingSequence);
    ASSERT_EQ(draws.size(), 1u);
    const mat9 want = expected_facing(camera, pos, u, k, view);
    EXPECT_EQ(draws[0].matrix, want) << camera[0] << " " << camera[2];
    EXPECT_EQ(want == view, camera[2] == 8300) << camera[2];  // only the one on the bound falls back
    TearDown();
  }
  SetUp();
}

// Each path's budget from the steps' addresses: the prologue and start test
// (10), the epilogue (4); waiting, the pause test (3) and the count (5); the
// direction (21), the distance with its root (12) and its test (7); the
// third row (19), the cross product and its length's test with the root
// (30 + 20), the first and second rows (45, six multiplies), or the view
// matrix's copy (18); the search's first word (1), a pass that moves on
// (13; its branch-likely never taken, the slot annulled), the pass that
// finds its step (11) or meets the end (3, then the release mark's 4); the
// frame advance (3 or 6) and the draw (3 and its jal pair).
TEST_F(FacingSequenceTest, EachPathRunsTheWordsOfItsSteps) {
  constexpr s32 kFacing = 21 + 12 + 7 + 19 + 50 + 45;
  constexpr s32 kDraw = 3 + 2;
  struct Case {
    s16 frame;
    bool paused;
    vec3 camera;
    bool along;  // the reference vector (0, 0, 1) along the direction, else (1, 0, 0)
    s32 instructions, stub_calls, extra;
  } cases[] = {
      {-1, false, {100, 200, 33068}, false, 10 + 5 + 4, 0, 0},
      {-1, true, {100, 200, 33068}, false, 10 + 3 + 4, 0, 0},
      {1, false, {100, 200, 33068}, false, 10 + kFacing + 1 + 11 + 6 + kDraw + 4, 1, 18},
      {1, true, {100, 200, 33068}, false, 10 + kFacing + 1 + 11 + 3 + kDraw + 4, 1, 18},
      {3, false, {100, 200, 33068}, false, 10 + kFacing + 1 + 13 + 11 + 6 + kDraw + 4, 1, 18},
      {4, false, {100, 200, 33068}, false, 10 + kFacing + 1 + 13 + 13 + 3 + 4 + 4, 0, 18},
      // At the view origin: the distance test fails.
      {1, false, {100, 200, 300}, false, 10 + 21 + 12 + 7 + 18 + 1 + 11 + 6 + kDraw + 4, 1, 0},
      // The reference along the direction: the cross product's test fails.
      {1, false, {100, 200, 33068}, true, 10 + 21 + 12 + 7 + 19 + 50 + 18 + 1 + 11 + 6 + kDraw + 4, 1, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    set3(kCameraOrigin, c.camera);
    reference(c.along ? 0.0f : 1.0f, 0, c.along ? 1.0f : 0.0f);
    frame(c.frame);
    pause(c.paused);
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(kFacingSequence), cost(c.instructions, c.stub_calls) + c.extra)
        << "frame " << c.frame << " paused " << c.paused << " camera z " << c.camera[2] << " along " << c.along;
    TearDown();
  }
}
