// The six-step parts: the first run's reset, the resting rule, the eased
// step over the root's motion in mode 1 with its request taken and cleared,
// each twin's own scale, and the choice of the draw builder.
#include "guest/root_posed_parts/tests/root_posed_test.h"

using namespace root_posed_test;

namespace {

constexpr u32 kForward = 0x8010B220u, kBackward = 0x8010B720u;

class SixStepPartsTest : public RootPosedTest {
 protected:
  void started(u16 count) {
    poke16(kPart + STEP_STARTED, 1);
    poke16(kPart + STEP_COUNT, count);
  }
  void motion(s16 mode, u8 length, u8 frame) {
    poke16(kRoot + OBJ_TRACK_SELECT, u16(mode));
    poke8(kRoot + ROOT_MOTION_LENGTH, length);
    poke8(kRoot + ROOT_MOTION_FRAME, frame);
  }
  u16 angle() { return peek16(kPart + PART_ANGLE_Z); }
};

// Outside mode 1: 10923 x (count remainder 6), the remainder taking the count's sign.
TEST_F(SixStepPartsTest, RestingRule) {
  struct Case {
    s16 mode;
    u16 count, angle;
  } cases[] = {
      {0, 0, 0},      {0, 1, 0x2AAB},      {2, 5, 0xD557},       {0, 6, 0},
      {0, 7, 0x2AAB}, {0, 0xFFFF, 0xD555}, {-1, 0xFFF9, 0xD555}, {0x1000, 2, 0x5556},
  };
  for (u32 r : {kForward, kBackward}) {
    for (const Case& c : cases) {
      SetUp();
      started(c.count);
      motion(c.mode, 8, 4);
      poke32(kRoot + OBJ_STATE_FLAGS, STEP_REQUEST);
      go(r);
      EXPECT_EQ(angle(), c.angle) << std::hex << r << " " << c.count;
      EXPECT_EQ(peek16(kPart + STEP_COUNT), c.count);
      EXPECT_EQ(peek32(kRoot + OBJ_STATE_FLAGS), STEP_REQUEST);  // not taken outside mode 1
      TearDown();
    }
  }
}

// Mode 1: from step position k to k +- 1 along a half cosine over the motion.
TEST_F(SixStepPartsTest, EasedStep) {
  struct Case {
    u32 routine;
    u16 count;
    u8 length, frame;
    u16 angle;
  } cases[] = {
      {kForward, 1, 0, 0, 0},       // length 0 counts as 1; theta 0
      {kForward, 1, 0, 1, 0x2AAB},  // length 0 counts as 1: frame 1 is half a turn
      {kForward, 1, 1, 0, 0},
      {kForward, 1, 8, 8, 0x2AAB},        // half a turn: the whole step
      {kForward, 1, 8, 4, 5461},          // cos 0: half the step, rounded down
      {kBackward, 0xFFFF, 8, 4, 0xEAAA},  // -5461.5 rounded down: -5462
      {kBackward, 0xFFFF, 8, 8, 0xD555},
      {kForward, 0, 8, 0, 0xD555},  // k = -1
      {kForward, 0, 8, 8, 0},
      {kForward, 2, 12, 10, 0x2AAB},          // long motion: frames 0-10 hold the start
      {kForward, 2, 20, 20, 0x2AAB + 10794},  // theta 0x8E38: cos -16000 (table), A = 10794
      {kBackward, 0xFFFE, 20, 20, u16(-10923 - 10795)},
      {kForward, 2, 4, 8, 0x2AAB},  // a full turn: back to the start
      {kForward, 6, 8, 8, 2},       // six steps end at 2
  };
  for (const Case& c : cases) {
    SetUp();
    poke16(sine_table::entry(0xCE38), u16(-16000));
    started(c.count);
    motion(1, c.length, c.frame);
    go(c.routine);
    EXPECT_EQ(angle(), c.angle) << std::hex << c.routine << " " << c.count << " " << int(c.frame);
    TearDown();
  }
}

// The request in mode 1 is taken (only bit 1 cleared) and moves the count by one.
TEST_F(SixStepPartsTest, StepRequest) {
  struct Case {
    u32 routine;
    u16 count, after;
  } cases[] = {{kForward, 3, 4}, {kForward, 0xFFFF, 0}, {kBackward, 3, 2}, {kBackward, 0, 0xFFFF}};
  for (const Case& c : cases) {
    SetUp();
    started(c.count);
    motion(1, 8, 0);
    poke32(kRoot + OBJ_STATE_FLAGS, 0xF00000F3u);
    go(c.routine);
    EXPECT_EQ(peek16(kPart + STEP_COUNT), c.after);
    EXPECT_EQ(peek32(kRoot + OBJ_STATE_FLAGS), 0xF00000F1u);
    TearDown();
  }
}

// The first run clears count, offset and angles, then takes a pending request.
TEST_F(SixStepPartsTest, FirstRun) {
  for (u32 r : {kForward, kBackward}) {
    SetUp();
    poke16(kPart + STEP_COUNT, 9);
    fill(kPart + PART_ANGLES, 6 + 12, 0x5A);
    motion(1, 8, 8);
    poke32(kRoot + OBJ_STATE_FLAGS, STEP_REQUEST);
    go(r);
    EXPECT_EQ(peek16(kPart + STEP_STARTED), 1);
    EXPECT_EQ(peek16(kPart + STEP_COUNT), r == kForward ? 1 : 0xFFFF);
    EXPECT_EQ(words(kPart + PART_OFFSET), (std::vector<s32>{0, 0, 0}));
    EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{1000, 2000, 3000}));
    EXPECT_EQ(peek32(kRoot + OBJ_STATE_FLAGS), 0u);
    TearDown();
  }
}

// Any started value but 0, negative ones too, is a later run: count, offset
// and angles are kept; the resting rule turns count 9 to 3 sixths (0x8001).
TEST_F(SixStepPartsTest, LaterRunKeepsItsState) {
  for (u16 flag : {u16(0xFFFF), u16(2)}) {
    SetUp();
    started(9);
    poke16(kPart + STEP_STARTED, flag);
    for (u32 i = 0; i < 3; ++i) poke32(kPart + PART_OFFSET + 4 * i, 5 + i);
    poke16(kPart + PART_ANGLES, 0x0123);
    motion(0, 8, 8);
    go(kForward);
    EXPECT_EQ(peek16(kPart + STEP_STARTED), flag);
    EXPECT_EQ(peek16(kPart + STEP_COUNT), 9);
    EXPECT_EQ(words(kPart + PART_OFFSET), (std::vector<s32>{5, 6, 7}));
    EXPECT_EQ(peek16(kPart + PART_ANGLES), 0x0123);
    EXPECT_EQ(angle(), 0x8001);
    TearDown();
  }
}

// A release bit from the root stops everything: the request stays, nothing drawn.
TEST_F(SixStepPartsTest, Release) {
  started(3);
  motion(1, 8, 8);
  poke32(kRoot + OBJ_STATE_FLAGS, STEP_REQUEST);
  poke16(kRoot + REC_FLAGS, 0x8000);
  poke16(kPart + REC_FLAGS, 0x4003);
  fill(kPart + PART_POS, 12, 0x5A);
  go(kForward);
  EXPECT_EQ(peek16(kPart + REC_FLAGS), 0xC003);
  EXPECT_EQ(peek16(kPart + STEP_COUNT), 3);
  EXPECT_EQ(peek32(kRoot + OBJ_STATE_FLAGS), STEP_REQUEST);
  EXPECT_EQ(peek32(kPart + PART_POS), 0x5A5A5A5Au);
  EXPECT_TRUE(calls().empty());
}

// Each twin's own scale; the rotation of (0, 0, angle) at sp + 24 and R x P.
TEST_F(SixStepPartsTest, PlacementAndFrame) {
  for (u32 r : {kForward, kBackward}) {
    SetUp();
    started(1);
    poke16(kPart + PART_PARENT, u16(kParentIdx));
    set_words(kPart + PART_OFFSET, {100, 200, 300});
    poke32(kStepScale, r == kForward ? kOneOver16384 : 0);
    poke32(kStepBackScale, r == kForward ? 0 : kOneOver16384);
    for (int i = 0; i < 3; ++i) g::r(g::S0 + i, 0x50505050u + u32(i));
    std::vector<u32> slots;
    stub(kRotYXZ, [&](u32) {
      for (u32 off : {60u, 56u, 52u, 48u}) slots.push_back(peek32(g::r(g::SP) + off));
    });
    go(r);
    EXPECT_EQ(words(kPart + PART_POS), (std::vector<s32>{-190, 120, 330}));
    EXPECT_EQ(slots, (std::vector<u32>{kHostSite + 8, 0x50505052u, 0x50505051u, 0x50505050u}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x50505050u + u32(i));
    const auto rot = calls_of(kRotYXZ)[0];
    EXPECT_EQ(rot.a[2], 0x2AABu);
    EXPECT_EQ(rot.a[3], kStackTop - 64 + 24);
    const auto prod = calls_of(kMatrixProduct)[0];
    EXPECT_EQ(prod.a[0], kParentPart + PART_MATRIX);
    EXPECT_EQ(prod.a[1], kStackTop - 64 + 24);
    EXPECT_EQ(prod.a[2], kPart + PART_MATRIX);
    TearDown();
  }
}

// The builder: bit 9 of the root's or the linked record's draw flags first,
// then bit 12 of the mode, else the plain one; negative models not drawn.
TEST_F(SixStepPartsTest, DrawBuilder) {
  struct Case {
    u16 root_draw;
    s16 linked;
    u16 linked_draw, mode;
    s16 model;
    u32 builder;
  } cases[] = {
      {0, -1, 0x0200, 0, 0x123, kModelPacket},
      {0x0200, -1, 0, 0, 0x123, kModelPacketAlt},
      {0, 30, 0x0200, 0, 0x123, kModelPacketAlt},
      {0, 30, 0x01FF, 0, 0x123, kModelPacket},
      {0, 400, 0, 0, 0x123, kModelPacket},  // no such record
      {0, -1, 0, 0x1000, 0x123, kModelPacketThird},
      {0x0200, -1, 0, 0x1000, 0x123, kModelPacketAlt},
      {0, -1, 0, 0, 0, kModelPacket},
      {0x0200, -1, 0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    started(0);
    poke16(kRoot + OBJ_DRAW_FLAGS, c.root_draw);
    poke16(kRoot + OBJ_PARENT_INDEX, u16(c.linked));
    poke16(kParentPart + OBJ_DRAW_FLAGS, c.linked_draw);
    poke16(object_pool::record(-1) + OBJ_DRAW_FLAGS, 0x0200);  // what an unchecked -1 would read
    poke16(kRoot + OBJ_TRACK_SELECT, c.mode);
    poke16(kPart + PART_MODEL, u16(c.model));
    go(kForward);
    EXPECT_EQ(drawn_with(), c.builder) << c.root_draw << " " << c.linked << " " << c.mode;
    EXPECT_EQ(count(kMatrixProduct), 1);
    if (c.builder) {
      ASSERT_EQ(count(c.builder), 1);
      const auto d = calls_of(c.builder)[0];
      EXPECT_EQ(d.a[0], u32(s32(c.model)));
      EXPECT_EQ(d.a[1], kPart + PART_POS);
      EXPECT_EQ(d.a[2], kPart + PART_MATRIX);
      if (c.builder == kModelPacketThird) {
        EXPECT_EQ(d.a[3], 15u);
        EXPECT_EQ(fifth, 0x060Eu);
      }
    }
    TearDown();
  }
}

// The linked record the root names counts from index 0 to the pool's last
// record, 399; -1 and 400 name none, whatever lies at their addresses.
TEST_F(SixStepPartsTest, LinkedIndexOnBothSidesOfThePoolsBounds) {
  struct Case {
    s16 linked;
    u32 builder;
  } cases[] = {{-1, kModelPacket}, {0, kModelPacketAlt}, {399, kModelPacketAlt}, {400, kModelPacket}};
  for (u32 r : {kForward, kBackward}) {
    for (const Case& c : cases) {
      SetUp();
      started(0);
      poke16(kRoot + OBJ_PARENT_INDEX, u16(c.linked));
      poke16(object_pool::record(c.linked) + OBJ_DRAW_FLAGS, 0x0200);
      poke16(kPart + PART_MODEL, 0x123);
      go(r);
      EXPECT_EQ(drawn_with(), c.builder) << std::hex << r << std::dec << " " << c.linked;
      TearDown();
    }
  }
}

}  // namespace
