// The fixed-pose handlers (their pose every call, then the placement) and
// the hinged handlers: set-up on a zero swing state with the reset of their
// own command field, the command each reads, the swing routine and the
// placement after it.
#include "guest/hinged_parts/tests/hinged_parts_test.h"

using namespace hinged_test;

namespace {

class PartHandlersTest : public HingedTest {
 protected:
  void SetUp() override {
    HingedTest::SetUp();
    for (u32 r : {kAttachedPartStep, kSwingOpen, kSwingMirror, kSwingFollow}) stub(r);
  }
};

TEST_F(PartHandlersTest, FixedPoses) {
  struct Case {
    u32 routine;
    std::vector<s32> offset;
    s16 az;
    s32 instructions;
  } cases[] = {
      {0x8010D0D0u, {-13696, 46720, 0}, 0x4C00, 16}, {0x8010D3CCu, {13696, 46720, 0}, -0x4C00, 16},
      {0x8010D40Cu, {13696, 46720, 0}, -0x4C00, 16}, {0x8010E084u, {0, 20480, -71680}, 0, 16},
      {0x8010E0C4u, {-26240, 24320, 0}, 0, 15},      {0x8010E100u, {26240, 24320, 0}, 0, 15},
  };
  for (const Case& c : cases) {
    SetUp();
    fill(kPart + PART_ANGLES, 6 + 12, 0x5A);
    g::r(g::A0, kPart);
    EXPECT_EQ(spent(c.routine), cost(c.instructions, 1)) << std::hex << c.routine;
    EXPECT_EQ(words(kPart + PART_OFFSET), c.offset);
    EXPECT_EQ(halves(kPart + PART_ANGLES), (std::vector<s16>{0, 0, c.az}));
    ASSERT_EQ(called_addrs(), (std::vector<u32>{kAttachedPartStep}));
    EXPECT_EQ(calls()[0].a[0], kPart);
    EXPECT_EQ(calls()[0].sp, kStackTop - 24);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

struct Hinged {
  u32 routine;
  u16 state;
  s16 angle;
  s32 x, point;
  u32 field, initial;
  int shift;
  u32 swing;
};
const Hinged kHinged[] = {
    {0x8010D110u, 0x11, 0x4C00, -13696, -15360, 0x00060000u, 0x00020000u, 17, kSwingFollow},
    {0x8010D224u, 0x01, 0, -13696, -44800, 0x00010000u, 0, 16, kSwingOpen},
    {0x8010D2F8u, 0x01, 0, -13696, -70400, 0x00008000u, 0, 15, kSwingOpen},
    {0x8010D44Cu, 0x01, 0, 13696, -44800, 0x00004000u, 0, 14, kSwingMirror},
    {0x8010D518u, 0x01, 0, 13696, -70400, 0x00002000u, 0, 13, kSwingMirror},
};

// First call: the pose, the second point's x, the swing state and the
// initial command (the other bits of the word kept), which the swing
// routine then gets; the placement last.
TEST_F(PartHandlersTest, SetUpOnTheFirstCall) {
  for (const Hinged& h : kHinged) {
    for (u32 word : {0xFFFFFFFFu, 0x00000000u}) {
      SetUp();
      poke32(kPartCommandWord, word);
      fill(kPart + PART_ANGLES, 6 + 12, 0x5A);
      fill(kPart + PART_POINT, 12, 0x5A);
      go(h.routine);
      EXPECT_EQ(peek16(kPart + HINGE_SWING), h.state);
      EXPECT_EQ(halves(kPart + PART_ANGLES), (std::vector<s16>{0, 0, h.angle}));
      EXPECT_EQ(words(kPart + PART_OFFSET), (std::vector<s32>{h.x, 46720, 0}));
      EXPECT_EQ(s32(peek32(kPart + PART_POINT)), h.point);
      EXPECT_EQ(peek32(kPart + PART_POINT + 4), 0x5A5A5A5Au);
      EXPECT_EQ(peek32(kPartCommandWord), (word & ~h.field) | h.initial) << std::hex << h.routine;
      ASSERT_EQ(called_addrs(), (std::vector<u32>{h.swing, kAttachedPartStep}));
      EXPECT_EQ(calls()[0].a[0], kPart);
      EXPECT_EQ(calls()[0].a[1], h.initial >> h.shift);
      EXPECT_EQ(calls()[1].a[0], kPart);
      TearDown();
    }
  }
}

// Later calls write nothing of the pose or the word and pass the handler's
// own field: set alone it reads as its value, cleared among all other bits as 0.
TEST_F(PartHandlersTest, LaterCallsReadTheirOwnField) {
  for (const Hinged& h : kHinged) {
    struct Case {
      u32 word, command;
    } cases[] = {{h.field, h.field >> h.shift}, {~h.field, 0}, {0xFFFDFFFFu, 2}};
    for (const Case& c : cases) {
      if (c.command == 2 && h.shift != 17) continue;
      SetUp();
      poke16(kPart + HINGE_SWING, 0x0101);
      poke32(kPartCommandWord, c.word);
      fill(kPart + PART_ANGLES, 6 + 12, 0x5A);
      fill(kPart + PART_POINT, 4, 0x5A);
      go(h.routine);
      EXPECT_EQ(peek16(kPart + HINGE_SWING), 0x0101);
      EXPECT_EQ(peek32(kPart + PART_OFFSET), 0x5A5A5A5Au);
      EXPECT_EQ(peek16(kPart + PART_ANGLES + 4), 0x5A5A);
      EXPECT_EQ(peek32(kPart + PART_POINT), 0x5A5A5A5Au);
      EXPECT_EQ(peek32(kPartCommandWord), c.word);
      ASSERT_EQ(called_addrs(), (std::vector<u32>{h.swing, kAttachedPartStep}));
      EXPECT_EQ(calls()[0].a[1], c.command) << std::hex << h.routine << " " << c.word;
      TearDown();
    }
  }
}

// The handler keeps ra at sp + 20 and s0 at sp + 16 of its 24 bytes.
TEST_F(PartHandlersTest, HingedFrame) {
  g::r(g::S0, 0x5050505Au);
  std::vector<u32> seen;
  stub(kSwingOpen, [&](u32) { seen = {g::r(g::SP), peek32(g::r(g::SP) + 20), peek32(g::r(g::SP) + 16)}; });
  go(0x8010D224u);
  EXPECT_EQ(seen, (std::vector<u32>{kStackTop - 24, kHostSite + 8, 0x5050505Au}));
  EXPECT_EQ(g::r(g::S0), 0x5050505Au);
}

}  // namespace
