// The morph-in parts: the ramp's states and levels, the stubs' switch bits
// and lengths, the body's pose copy and blend, the blinking part's model and
// the animated part's eight models.
#include "guest/root_posed_parts/tests/root_posed_test.h"
#include "guest/testing/pool_bounds.h"

using namespace root_posed_test;

namespace {

constexpr u32 kBlinking = 0x8010C144u, kAnimated = 0x8010BED4u;

class MorphInPartsTest : public RootPosedTest {
 protected:
  void morph(s16 state, s16 ramp, u16 frames) {
    poke16(kPart + MORPH_STATE, u16(state));
    poke16(kPart + MORPH_RAMP, u16(ramp));
    poke16(kPart + MORPH_FRAMES, frames);
  }
  void expect_morph(s16 state, s16 ramp, u16 frames) {
    EXPECT_EQ(s16(peek16(kPart + MORPH_STATE)), state);
    EXPECT_EQ(s16(peek16(kPart + MORPH_RAMP)), ramp);
    EXPECT_EQ(peek16(kPart + MORPH_FRAMES), frames);
  }
  u32 ramp(u32 bit, u32 length) {
    g::r(g::A0, kPart);
    g::r(g::A1, bit);
    g::r(g::A2, length);
    EXPECT_TRUE(run(kRamp));
    return g::r(g::V0);
  }
};

TEST_F(MorphInPartsTest, RampStates) {
  struct Case {
    s16 state, ramp;
    u16 frames, switches;
    bool paused;
    s16 state_after, ramp_after;
    u16 frames_after;
    u32 level;
  } cases[] = {
      {0, 3, 9, 0xFFF7, false, 0, 3, 9, 0xFFFFFFFFu},  // bit 3 clear: waiting, nothing changes
      {0, 3, 9, 0x0008, false, 1, 0, 0, 7},            // seen: S[0]
      {0, 3, 9, 0x0008, true, 1, 0, 0, 7},             // seen while paused: the rise starts
      {1, 3, 9, 0, false, 1, 4, 9, 1234},              // S[4 x 16384 / 10] = S[6553]
      {1, 3, 9, 0, true, 1, 3, 9, 0xFFFFFFFBu},        // held: S[4915], sign-extended
      {1, 9, 9, 0, false, 2, 10, 0, 16384},            // reaches the length
      {2, 4, 9, 0, false, 2, 10, 10, 16384},           // risen: the counter runs
      {2, 4, 9, 0, true, 2, 10, 9, 16384},
      {2, 4, 0xFFFF, 0, false, 2, 10, 0, 16384},
      {5, 3, 9, 0xFFFF, false, 5, 3, 9, 0xFFFFFFFBu},  // no such state: nothing changes
      {5, -10, 9, 0, false, 5, -10, 9, 0xFFFFC000u},   // the counter read signed: S[-16384 & 0xFFFF]
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(sine_table::entry(0), 7);
    poke16(sine_table::entry(6553), 1234);
    poke16(sine_table::entry(4915), u16(-5));
    poke16(kPause, c.paused ? 1 : 0);
    poke16(kRoot + OBJ_TRACK_SELECT, c.switches);
    morph(c.state, c.ramp, c.frames);
    EXPECT_EQ(ramp(3, 10), c.level) << c.state << " " << c.ramp;
    expect_morph(c.state_after, c.ramp_after, c.frames_after);
    TearDown();
  }
}

// The switch halfword is read unsigned and shifted by the bit number modulo
// 32: bit 15 of 0x8008 is set, bit 16 is past the halfword, bit 35 is bit 3.
TEST_F(MorphInPartsTest, SwitchBitOfTheUnsignedHalfword) {
  struct Case {
    u32 bit;
    bool seen;
  } cases[] = {{15, true}, {16, false}, {31, false}, {35, true}, {36, false}};
  for (const Case& c : cases) {
    SetUp();
    poke16(sine_table::entry(0), 7);
    poke16(kRoot + OBJ_TRACK_SELECT, 0x8008);
    morph(0, 3, 9);
    EXPECT_EQ(ramp(c.bit, 10), c.seen ? 7u : 0xFFFFFFFFu) << c.bit;
    EXPECT_EQ(s16(peek16(kPart + MORPH_STATE)), c.seen ? 1 : 0);
    TearDown();
  }
}

// The root by the part's owner index: one outside the pool (400 and up, or
// negative) has no switches to read, so the part keeps waiting; the pool's
// last record (399) is read like any other.
TEST_F(MorphInPartsTest, OwnerOutsideThePoolKeepsWaiting) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SetUp();
    pool_bounds::copy_record(kRootIdx, 399);
    pool_bounds::fill_past_pool();
    poke16(object_pool::record(399) + OBJ_TRACK_SELECT, 0x0008);
    poke16(object_pool::record(400) + OBJ_TRACK_SELECT, 0x0008);  // would start the rise if read
    poke16(sine_table::entry(0), 7);
    poke16(kPart + PART_OWNER, u16(e.index));
    morph(0, 3, 9);
    EXPECT_EQ(ramp(3, 10), e.in_pool ? 7u : 0xFFFFFFFFu) << e.index;
    expect_morph(e.in_pool ? 1 : 0, e.in_pool ? 0 : 3, e.in_pool ? 0 : 9);
    TearDown();
  }
}

// A rise of 10 frames: S[k x 16384 / 10] for k = 0 to 10.
TEST_F(MorphInPartsTest, RiseOfTenFrames) {
  const u32 at[] = {0, 1638, 3276, 4915, 6553, 8192, 9830, 11468, 13107, 14745, 16384};
  for (u32 i : at) poke16(sine_table::entry(i), u16(i + 1));
  poke16(kRoot + OBJ_TRACK_SELECT, 0x0020);
  std::vector<u32> levels, expected;
  for (int k = 0; k <= 10; ++k) {
    levels.push_back(ramp(5, 10));
    expected.push_back(at[k] + 1);
  }
  EXPECT_EQ(levels, expected);
  EXPECT_EQ(peek16(kPart + MORPH_STATE), 2);
}

// The seven stubs: the body with their switch bit and length, a0 kept.
TEST_F(MorphInPartsTest, Stubs) {
  struct Case {
    u32 routine, bit, length;
  } cases[] = {{0x8010C048u, 1, 18}, {0x8010C06Cu, 2, 20}, {0x8010C090u, 3, 24}, {0x8010C0B4u, 4, 16},
               {0x8010C0D8u, 5, 10}, {0x8010C0FCu, 6, 12}, {0x8010C120u, 7, 18}};
  for (const Case& c : cases) {
    SetUp();
    stub(kMorphBody);
    g::r(g::A0, kPart);
    EXPECT_EQ(spent(c.routine), cost(9, 1)) << std::hex << c.routine;
    ASSERT_EQ(count(kMorphBody), 1);
    const auto b = calls_of(kMorphBody)[0];
    EXPECT_EQ(b.a[0], kPart);
    EXPECT_EQ(b.a[1], c.bit);
    EXPECT_EQ(b.a[2], c.length);
    EXPECT_EQ(b.sp, kStackTop - 24);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
    // Into the body itself, so that the check holds the stub's words on
    // each side of its call: a waiting part of this stub's bit keeps its
    // pose current and is not drawn.
    SetUp();
    poke16(kRoot + OBJ_TRACK_SELECT, u16(~(1u << c.bit)));
    poke16(kPart + PART_MODEL, 0x200);
    poke16(kPart + PART_MODEL_ALT, 0x201);
    g::r(g::A0, kPart);
    ASSERT_TRUE(run(c.routine)) << std::hex << c.routine;
    EXPECT_EQ(peek16(kPart + MORPH_STATE), 0) << std::hex << c.routine;
    EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{1000, 2000, 3000}));
    EXPECT_EQ(drawn_with(), 0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The body: the pose copied every frame; the blend of +0x64 into +0x66 at
// the level once the switch was seen and both models are not negative.
TEST_F(MorphInPartsTest, BodyPoseAndBlend) {
  struct Case {
    bool on_part, seen;
    s16 first, second;
    bool drawn;
    s16 level = 5;  // the level of the first frame, S[0]
  } cases[] = {
      {false, false, 0x200, 0x201, false}, {false, true, 0x200, 0x201, true},
      {true, true, 0x200, 0, true},        {false, true, -1, 0x201, false},
      {false, true, 0x200, -1, false},     {false, true, 0x200, 0x201, true, 0},  // a level of 0 is drawn
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(sine_table::entry(0), u16(c.level));
    if (c.on_part) poke16(kPart + PART_PARENT, u16(kParentIdx));
    poke16(kRoot + OBJ_TRACK_SELECT, c.seen ? 0x0020 : 0xFFDF);
    poke16(kPart + PART_MODEL, u16(c.first));
    poke16(kPart + PART_MODEL_ALT, u16(c.second));
    fill(kPart + PART_ANGLES, 6 + 12, 0x5A);
    g::r(g::A0, kPart);
    g::r(g::A1, 5);
    g::r(g::A2, 10);
    ASSERT_TRUE(run(kMorphBody));
    EXPECT_EQ(halves(kPart + PART_ANGLES), (std::vector<s16>{0, 0, 0}));
    EXPECT_EQ(words(kPart + PART_OFFSET), (std::vector<s32>{0, 0, 0}));
    EXPECT_EQ(words(kPart + PART_POS),
              c.on_part ? (std::vector<s32>{10, 20, 30}) : (std::vector<s32>{1000, 2000, 3000}));
    EXPECT_EQ(matrix_at(kPart + PART_MATRIX), c.on_part ? kQuarterZ : kIdentity);
    EXPECT_EQ(peek16(kPart + MORPH_STATE), c.seen ? 1 : 0);
    ASSERT_EQ(drawn_with(), c.drawn ? kBlendPacket : 0u);
    if (c.drawn) {
      const auto d = calls_of(kBlendPacket)[0];
      EXPECT_EQ(d.a[0], u32(s32(c.first)));
      EXPECT_EQ(d.a[1], u32(s32(c.second)));
      EXPECT_EQ(d.a[2], kPart + PART_POS);
      EXPECT_EQ(d.a[3], kPart + PART_MATRIX);
      EXPECT_EQ(fifth, u32(c.level));
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// A release bit from the parent: the bit taken, nothing else (no ramp, no pose).
TEST_F(MorphInPartsTest, Release) {
  for (u32 r : {kMorphBody, kBlinking, kAnimated}) {
    SetUp();
    poke16(kPart + PART_PARENT, u16(kParentIdx));
    poke16(kParentPart + REC_FLAGS, 0x8000);
    poke16(kRoot + OBJ_TRACK_SELECT, 0xFFFF);
    morph(0, 0, 4);
    fill(kPart + PART_POS, 12, 0x5A);
    g::r(g::A1, 5);
    g::r(g::A2, 10);
    go(r);
    EXPECT_EQ(peek16(kPart + REC_FLAGS), 0x8000);
    expect_morph(0, 0, 4);
    EXPECT_EQ(peek32(kPart + PART_POS), 0x5A5A5A5Au);
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

// The blinking part (switch bit 8, 18 frames): the first model, or the next
// one for 16 frames out of 32 once the counter since the rise reaches 16.
TEST_F(MorphInPartsTest, BlinkingModel) {
  struct Case {
    s16 state;
    u16 frames_before;  // the ramp adds one when risen
    s16 first;
    u32 model;
  } cases[] = {
      {1, 40, 0x200, 0x200},         // rising: the counter is 0
      {2, 13, 0x200, 0x200},         // 14
      {2, 14, 0x200, 0x200},         // 15
      {2, 15, 0x200, 0x201},         // 16
      {2, 30, 0x200, 0x201},         // 31
      {2, 31, 0x200, 0x200},         // 32
      {2, 0xFFFE, 0x200, 0x201},     // 65535
      {2, 0xFFFF, 0x200, 0x200},     // wraps to 0
      {2, 15, 0x7FFF, 0xFFFF8000u},  // the sum's low 16 bits, sign-extended
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(kRoot + OBJ_TRACK_SELECT, 0x0100);
    morph(c.state, 17, c.frames_before);
    poke16(kPart + PART_MODEL, u16(c.first));
    poke16(kPart + PART_MODEL_ALT, 0x300);
    go(kBlinking);
    ASSERT_EQ(drawn_with(), kBlendPacket);
    EXPECT_EQ(calls_of(kBlendPacket)[0].a[0], c.model) << c.frames_before;
    EXPECT_EQ(calls_of(kBlendPacket)[0].a[1], 0x300u);
    TearDown();
  }
}

// The blinking part waits for bit 8 with a rise of 18 frames.
TEST_F(MorphInPartsTest, BlinkingSwitchAndLength) {
  struct Case {
    s16 state, ramp;
    u16 switches;
    s16 state_after;
  } cases[] = {{0, 0, 0xFEFF, 0}, {0, 0, 0x0100, 1}, {1, 16, 0, 1}, {1, 17, 0, 2}};
  for (const Case& c : cases) {
    SetUp();
    poke16(kRoot + OBJ_TRACK_SELECT, c.switches);
    morph(c.state, c.ramp, 0);
    go(kBlinking);
    EXPECT_EQ(s16(peek16(kPart + MORPH_STATE)), c.state_after);
    TearDown();
  }
}

// The animated part: +0x64 + ((counter >> 4) & 7), the counter held while paused.
TEST_F(MorphInPartsTest, AnimatedModels) {
  struct Case {
    u16 before;
    bool paused;
    s16 first;
    u16 after;
    u32 model;
  } cases[] = {
      {0, false, 0x200, 1, 0x200},
      {15, false, 0x200, 16, 0x201},
      {126, false, 0x200, 127, 0x207},
      {127, false, 0x200, 128, 0x200},
      {127, true, 0x200, 127, 0x207},
      {0xFFFF, false, 0x200, 0, 0x200},
      {0x70, false, 0x7FFA, 0x71, 0xFFFF8001u},
      {5, false, -1, 6, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(kPause, c.paused ? 1 : 0);
    poke16(kPart + MORPH_FRAMES, c.before);
    poke16(kPart + PART_MODEL, u16(c.first));
    fill(kPart + PART_OFFSET, 12, 0x5A);
    go(kAnimated);
    EXPECT_EQ(peek16(kPart + MORPH_FRAMES), c.after);
    EXPECT_EQ(words(kPart + PART_OFFSET), (std::vector<s32>{0, 0, 0}));
    EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{1000, 2000, 3000}));
    EXPECT_EQ(drawn_with(), c.model ? kModelPacket : 0u);
    if (c.model) {
      const auto d = calls_of(kModelPacket)[0];
      EXPECT_EQ(d.a[0], c.model) << c.before;
      EXPECT_EQ(d.a[1], kPart + PART_POS);
      EXPECT_EQ(d.a[2], kPart + PART_MATRIX);
    }
    TearDown();
  }
}

}  // namespace
