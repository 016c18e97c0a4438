// The swinging part: the flag step and its stops, the swing toward the rest
// angle and its arrival, the settling wobble, the pose on the parent's or the
// root's frame, and the choice of draw builder.
#include <gtest/gtest.h>

#include "guest/object_parts/object_parts.h"
#include "guest/testing/fixture_values.h"
#include "guest/testing/routine_test.h"

using namespace object_parts;

namespace {

// Drives the swinging part one step at a time and compares its record, its draw call and its
// number of multiplies with worked values. State 2 swings the middle angle toward the rest angle;
// on arrival the state becomes 3, where the same two fields change meaning: the rate holds the
// wobble's amplitude and the speed its phase. After either one the offset and angles are posed on
// the parent's or the root's frame and the model is drawn. A released root or a root in frame
// state 0 stops the step before all of this.
const u32 kPart = pool_record(91), kRoot = pool_record(90), kParent = pool_record(92);
// The stack pointer while the routine runs, 88 bytes below the top; a draw builder's fifth
// argument is read from it at +16.
constexpr u32 kSp = 0x803F0000u - 88;

class SwingingPartTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kModelPacket);
    stub(kModelPacketAlt);
    stub(kModelPacketThird);
    // Cosines are read 0x4000 past the angle. Entry 0x4000 is thus the cosine of 0, which is one
    // in 14-bit fixed point, and 0x7C00 and 0xFC00 serve the wobble phases 0x3C00 and 0xBC00.
    sine_entry(0x4000, 0x4000);
    sine_entry(0x7C00, 0x0640);
    sine_entry(0xFC00, -0x0100);
    fill(kPart, kRecordSize, 0xDD);
    fill(kRoot, kRecordSize, 0xCC);
    fill(kParent, kRecordSize, 0xBB);
    poke16(kPart + REC_FLAGS, 0x0002);
    poke16(kRoot + REC_FLAGS, 0x0010);
    poke16(kParent + REC_FLAGS, 0x0020);
    poke16(kPart + PART_OWNER, 90);
    poke16(kPart + PART_PARENT, 92);
    poke16(kPart + PART_MODEL, 200);
    poke16(kRoot + OBJ_FRAME_STATE, 1);
    poke16(kRoot + OBJ_DRAW_FLAGS, 0);
    poke16(kRoot + OBJ_TRACK_SELECT, 0);
    poke32(kPart + SWINGING_PART_STATE, 0);
    for (u32 i = 0; i < 3; ++i) poke16(kPart + PART_ANGLES + 2 * i, 0);
    poke32(kPart + PART_OFFSET, 100);
    poke32(kPart + PART_OFFSET + 4, u32(-200));
    poke32(kPart + PART_OFFSET + 8, 60);
    frame(kParent + PART_POS, kParent + PART_MATRIX, 1000);
    frame(kRoot + OBJ_WORLD_POS, kRoot + OBJ_WORLD_MATRIX, 5000);
    pokef(kSwingScale, 1.0f / 16384.0f);
  }
  void sine_entry(u32 i, s16 v) { poke16(sine_table::kSineTable + 2 * i, u16(v)); }
  void frame(u32 t, u32 p, s32 x) {
    poke32(t, u32(x));
    poke32(t + 4, 2000);
    poke32(t + 8, 3000);
    const s16 m[9] = {0x2000, 0, 0x4000, 0, 0x4000, 0, 0x4000, 0, 0};
    for (u32 i = 0; i < 9; ++i) poke16(p + 2 * i, u16(m[i]));
  }
  // The default hold of 1 keeps the wobble still but does not stop the swing, so tests of the
  // swing can leave it out.
  bool step(s32 dir = -1, u32 hold = 1) {
    g::r(g::A0, u32(dir));
    g::r(g::A1, hold);
    g::r(g::A2, kPart);
    const bool ok = run(kSwingingPart);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    return ok;
  }
  s16 h(u32 off) { return s16(peek16(kPart + off)); }
  // The multiplies of a call that moves nothing (state 0): the pose's own.
  u32 pose_multiplies() {
    SetUp();
    // The counter is not reset between runs, so the cost of a step is the difference taken around
    // it.
    const u32 before = kq_n_mults;
    EXPECT_TRUE(step());
    const u32 n = kq_n_mults - before;
    TearDown();
    return n;
  }
};

TEST_F(SwingingPartTest, PosedOnTheParentsOrTheRootsFrame) {
  for (bool on_root : {false, true}) {
    SetUp();
    if (on_root) poke16(kPart + PART_PARENT, 90);
    ASSERT_TRUE(step());
    // The part's 0x0002 gains the root's 0x0010 and the parent's 0x0020; when the root is itself
    // the parent, 0x0020 has no source.
    EXPECT_EQ(peek16(kPart + REC_FLAGS), on_root ? 0x0012 : 0x0032);
    EXPECT_EQ(s32(peek32(kPart + PART_POS)), on_root ? 5110 : 1110);  // 100 x 0.5 + 60 x 1 + x
    EXPECT_EQ(s32(peek32(kPart + PART_POS + 4)), 1800);
    EXPECT_EQ(s32(peek32(kPart + PART_POS + 8)), 3100);
    const s16 want[9] = {0x2000, 0, 0x4000, 0, 0x4000, 0, 0x4000, 0, 0};  // zero angles: the frame's own
    for (u32 i = 0; i < 9; ++i) EXPECT_EQ(h(PART_MATRIX + 2 * i), want[i]) << i;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kModelPacket}));
    TearDown();
  }
}

TEST_F(SwingingPartTest, TurnedByTheSwungAngle) {
  // b = 0x4000: rows (-P row 2, P row 1, P row 0).
  sine_entry(0x8000, 0);
  // For this quarter turn the sine comes from entry 0x4000 (one) and the cosine from entry 0x8000
  // (zero).
  poke16(kPart + PART_ANGLES + 2, 0x4000);
  ASSERT_TRUE(step());
  const s16 want[9] = {-0x4000, 0, 0, 0, 0x4000, 0, 0x2000, 0, 0x4000};
  for (u32 i = 0; i < 9; ++i) EXPECT_EQ(h(PART_MATRIX + 2 * i), want[i]) << i;
}

TEST_F(SwingingPartTest, TurnedOnEveryAxisOnEitherFrame) {
  // All three angles turn and the frames have no zero, one or mirrored
  // element: every term of the local rotation and of its product with the
  // frame shows. The parent's and the root's frames differ everywhere.
  for (bool on_root : {false, true}) {
    SetUp();
    fixture::fill_sine_table(sine_table::kSineTable);
    // The scale enters the position alone; the matrix is a fixed-point product, so the expected
    // matrix below is built without k.
    const float k = 3.0f / 65536.0f;
    pokef(kSwingScale, k);
    if (on_root) poke16(kPart + PART_PARENT, 90);
    const u32 t = on_root ? kRoot + OBJ_WORLD_POS : kParent + PART_POS;
    fixture::put(kParent + PART_MATRIX, fixture::kFrameA);
    fixture::put(kRoot + OBJ_WORLD_MATRIX, fixture::kFrameB);
    const auto& frame = on_root ? fixture::kFrameB : fixture::kFrameA;
    for (u32 i = 0; i < 3; ++i) poke16(kPart + PART_ANGLES + 2 * i, u16(fixture::kAngles[i]));
    const s32 l[3] = {1237, -2081, 733};
    for (u32 i = 0; i < 3; ++i) poke32(kPart + PART_OFFSET + 4 * i, u32(l[i]));
    poke32(kParent + PART_POS, u32(-1701));
    poke32(kRoot + OBJ_WORLD_POS, 4409);
    ASSERT_TRUE(step());
    EXPECT_EQ(fixture::words3(kPart + PART_POS),
              fixture::part_position({l[0], l[1], l[2]}, frame, fixture::words3(t), k))
        << on_root;
    const auto want = fixture::q14_product(
        fixture::part_rotation(fixture::kAngles[0], fixture::kAngles[1], fixture::kAngles[2]), frame);
    EXPECT_EQ(fixture::get_q14(kPart + PART_MATRIX), want) << on_root;
    TearDown();
  }
}

TEST_F(SwingingPartTest, StopsAndDrawChoice) {
  struct dcase {
    const char* what;
    u16 root_flags, draw, draw2;
    s16 mode, model;
    std::vector<u32> calls;
    bool posed;
  };
  // Draw flag 0x0200 wins over track-select flag 0x1000. 0xFDFF sets every draw flag but 0x0200
  // and 0xEFFF every track-select flag but 0x1000, so no other bit can pick a builder. Models
  // below 128 are posed but not drawn.
  const dcase cases[] = {
      {"released root", 0x8000, 0, 0, 1, 200, {}, false},
      {"rest mode", 0, 0, 0, 0, 200, {}, false},
      {"second builder", 0, 0x0200, 0x1000, 1, 200, {kModelPacketAlt}, true},
      {"third builder", 0, 0xFDFF, 0x1000, 1, 200, {kModelPacketThird}, true},
      {"plain builder", 0, 0xFDFF, 0xEFFF, 1, 128, {kModelPacket}, true},
      {"model 127", 0, 0, 0, 1, 127, {}, true},
      {"negative model", 0, 0, 0, 1, -300, {}, true},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRoot + REC_FLAGS, c.root_flags);
    poke16(kRoot + OBJ_DRAW_FLAGS, c.draw);
    poke16(kRoot + OBJ_TRACK_SELECT, c.draw2);
    poke16(kRoot + OBJ_FRAME_STATE, u16(c.mode));
    poke16(kPart + PART_MODEL, u16(c.model));
    // State 2 makes the swing run in the posed cases, so an untouched ripple proves that the stop
    // came before the swing.
    poke32(kPart + SWINGING_PART_STATE, 2);
    poke16(kPart + SWINGING_PART_DRIVE, 1);
    ASSERT_TRUE(step());
    EXPECT_EQ(called_addrs(), c.calls) << c.what;
    // The angles swing from leftover fill here, yet x is still 1110: the position depends on the
    // offset and the base frame, not on the part's own angles.
    EXPECT_EQ(peek32(kPart + PART_POS), c.posed ? 1110u : 0xDDDDDDDDu) << c.what;
    EXPECT_EQ(peek16(kPart + SWINGING_PART_RIPPLE), c.posed ? 0 : 0xDDDD) << c.what;  // 0xDDDD + 8 is past 64
    if (!c.calls.empty()) {
      const auto d = calls()[0];
      EXPECT_EQ(d.a[0], u32(s32(c.model)));
      EXPECT_EQ(d.a[1], kPart + PART_POS);
      EXPECT_EQ(d.a[2], kPart + PART_MATRIX);
      if (d.addr == kModelPacketThird) {
        EXPECT_EQ(d.a[3], 0x0Fu);
        EXPECT_EQ(peek32(kSp + 16), 0x060Eu);
      }
    }
    TearDown();
  }
}

TEST_F(SwingingPartTest, SwingSteps) {
  struct scase {
    const char* what;
    s32 dir;
    s16 rest, b, rate, speed, drive;
    u16 ripple;
    // after
    s16 b_after, rate_after, speed_after, drive_after;
    u16 ripple_after;
    u32 state_after;
  };
  // The expected angles fit a step of the old speed plus the advanced ripple: 10 + 8 = 18. A
  // ripple of 56 + 8 reaches 64 and restarts at 0, leaving 10, and a speed of -5 counts as 1,
  // giving 9. The speed then gains the rate under a positive drive (10 to 14) or loses it, down to
  // 0 at the least; a negative drive is set to 0.
  const scase cases[] = {
      {"driven", -1, 0x1000, 0x2000, 4, 10, 2, 0, 0x2000 - 18, 4, 14, 2, 8, 2},
      {"slowing, ripple wraps", -1, 0x1000, 0x2000, 4, 10, 0, 56, 0x2000 - 10, 4, 6, 0, 0, 2},
      {"negative speed clamped", -1, 0x1000, 0x2000, 4, -5, 0, 0, 0x2000 - 9, 4, 0, 0, 8, 2},
      {"negative drive", -1, 0x1000, 0x2000, 4, 10, -3, 0x50, 0x2000 - 10, 4, 6, 0, 0, 2},
      {"arrives", -1, 0x1000, 0x1005, 4, 10, 1, 0, 0x1000, -18, 0, 1, 8, 3},
      {"no direction", 0, 0x1000, 0x2000, 4, 10, 1, 0, 0x1000, 0, 0, 1, 8, 3},
      {"arrives across the wrap", 1, 0x7FF0, 0x7FFA, 4, 10, 1, 0, 0x7FF0, 18, 0, 1, 8, 3},
      {"forward, short", 1, 0x1000, 0x0F00, 4, 10, 1, 0, 0x0F00 + 18, 4, 14, 1, 8, 2},
  };
  // A swing step multiplies twice beyond the pose: the step by the
  // direction and the arrival test's difference by it.
  const u32 pose = pose_multiplies();
  for (const auto& c : cases) {
    SetUp();
    poke32(kPart + SWINGING_PART_STATE, 2);
    poke16(kPart + SWINGING_PART_REST, u16(c.rest));
    poke16(kPart + PART_ANGLES + 2, u16(c.b));
    poke16(kPart + SWINGING_PART_RATE, u16(c.rate));
    poke16(kPart + SWINGING_PART_SPEED, u16(c.speed));
    poke16(kPart + SWINGING_PART_DRIVE, u16(c.drive));
    poke16(kPart + SWINGING_PART_RIPPLE, c.ripple);
    const u32 before = kq_n_mults;
    ASSERT_TRUE(step(c.dir));
    EXPECT_EQ(kq_n_mults - before, pose + 2) << c.what;
    // Arrival is the new angle's difference from rest, times the direction, being 0 or more; the
    // angle then snaps to rest. With direction 0 the product is 0, so it arrives at once. Across
    // the wrap, 0x7FFA + 18 = 0x800C is negative as an s16, and the difference from 0x7FF0 must be
    // taken in 16 bits to give 28.
    EXPECT_EQ(h(PART_ANGLES + 2), c.b_after) << c.what;
    // On arrival the rate becomes the signed step, -18 or 18, and the speed 0: the amplitude and
    // starting phase the wobble takes over.
    EXPECT_EQ(h(SWINGING_PART_RATE), c.rate_after) << c.what;
    EXPECT_EQ(h(SWINGING_PART_SPEED), c.speed_after) << c.what;
    EXPECT_EQ(h(SWINGING_PART_DRIVE), c.drive_after) << c.what;
    EXPECT_EQ(peek16(kPart + SWINGING_PART_RIPPLE), c.ripple_after) << c.what;
    EXPECT_EQ(peek32(kPart + SWINGING_PART_STATE), c.state_after) << c.what;
    TearDown();
  }
}

TEST_F(SwingingPartTest, SettlingWobble) {
  struct wcase {
    const char* what;
    u32 state, hold;
    s16 pause, amp;
    u16 phase;
    s16 b_after, amp_after;
    u16 phase_after;
  };
  // The angle is rest plus amplitude times cosine, using the amplitude and phase from before the
  // step. The phase then gains 0x400, and on reaching 0x4000 or 0xC000 the amplitude is shifted
  // right once: 3 becomes 1, but -1 stays -1 and never dies out.
  const wcase cases[] = {
      {"phase 0", 3, 0, 0, 0x100, 0, 0x1100, 0x100, 0x400},
      {"zero crossing halves", 3, 0, 0, 0x100, 0x3C00, 0x1019, 0x80, 0x4000},  // 0x100 x 0x640 >> 14 = 25
      {"negative crossing", 3, 0, 0, 3, 0xBC00, 0x0FFF, 1, 0xC000},            // 3 x -0x100 >> 14 = -1
      {"negative amplitude stays -1", 3, 0, 0, -1, 0xBC00, 0x1000, -1, 0xC000},
      {"held", 3, 1, 0, 0x100, 0, 0x1234, 0x100, 0},
      {"paused", 3, 0, 1, 0x100, 0, 0x1234, 0x100, 0},
      {"other state", 5, 0, 0, 0x100, 0, 0x1234, 0x100, 0},
  };
  // The wobble's amplitude times the cosine is one multiply beyond the pose,
  // only where the wobble runs.
  const u32 pose = pose_multiplies();
  for (const auto& c : cases) {
    SetUp();
    poke32(kPart + SWINGING_PART_STATE, c.state);
    poke16(prog::kPause, u16(c.pause));
    poke16(kPart + SWINGING_PART_REST, 0x1000);
    poke16(kPart + PART_ANGLES + 2, 0x1234);
    poke16(kPart + SWINGING_PART_RATE, u16(c.amp));
    poke16(kPart + SWINGING_PART_SPEED, c.phase);
    const u32 before = kq_n_mults;
    ASSERT_TRUE(step(-1, c.hold));
    const bool wobbles = c.state == 3 && c.hold == 0 && c.pause == 0;
    EXPECT_EQ(kq_n_mults - before, pose + (wobbles ? 1u : 0u)) << c.what;
    EXPECT_EQ(h(PART_ANGLES + 2), c.b_after) << c.what;
    EXPECT_EQ(h(SWINGING_PART_RATE), c.amp_after) << c.what;
    EXPECT_EQ(peek16(kPart + SWINGING_PART_SPEED), c.phase_after) << c.what;
    EXPECT_EQ(peek32(kPart + SWINGING_PART_STATE), c.state) << c.what;
    // A held or paused part is still posed and drawn; just its wobble stands still.
    EXPECT_EQ(count(kModelPacket), 1) << c.what;
    TearDown();
  }
}

}  // namespace
