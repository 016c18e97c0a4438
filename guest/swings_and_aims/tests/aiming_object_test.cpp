// The aiming carried object: its own constants, the aim step (not while
// paused), the marker counter, and the choice among three draw builders by
// its own draw bit, its parent's, and the counter's marker bit.
#include "guest/swings_and_aims/tests/carried_fixture.h"

using namespace carried_test;

namespace {

class AimingObjectTest : public CarriedTest {
 protected:
  u16 counter_sets = 0;  // halfword +290 as the counter leaves it
  void SetUp() override {
    CarriedTest::SetUp();
    start(kAimingConsts);
    counter_sets = 0;
    stub(kYAimStep);
    stub(kBlinkTimer, [this](u32) { g::wr16(g::r(g::A0) + 290, counter_sets); });
    stub(kModelPacketAlt);
    stub(kModelPacketThird);
  }
  bool go() {
    g::r(g::A0, kRec);
    return run(0x80109D90u);
  }
};

}  // namespace

TEST_F(AimingObjectTest, PlacedThenAimedCountedAndDrawn) {
  carrier(kParent + 584, kParent + 204, -2000, 2000, 3000);
  canaries();
  ASSERT_TRUE(go());
  expect_canaries();
  expect_frame(calls_of(kObjectUpdate)[0].sp, 24, 8, 56, 64, 68);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kObjectUpdate, kAngleMatrix, kMatrixProduct, kArctan, kYAimStep,
                                              kBlinkTimer, kModelPacket}));
  EXPECT_EQ(words(kRec + 204), (std::vector<u32>{u32(-1899), 2100, 2700}));
  EXPECT_EQ(angles(), (std::vector<u32>{0, 0x20, 0}));
  EXPECT_EQ(calls_of(kYAimStep)[0].a[0], kRec);
  EXPECT_EQ(calls_of(kBlinkTimer)[0].a[0], kRec);
  EXPECT_EQ(calls_of(kBlinkTimer)[0].a[1], kRec + 14);
  const auto d = calls_of(kModelPacket)[0];
  EXPECT_EQ(std::vector<u32>(d.a, d.a + 3), (std::vector<u32>{0x155, kRec + 204, kRec + 584}));
  // On a link record: the second scale and the second constant set.
  SetUp();
  poke16(kRec + 162, 12);
  carrier(kLink + 188, kLink + 128, 1000, 2000, 3000);
  ASSERT_TRUE(go());
  EXPECT_EQ(words(kRec + 204), (std::vector<u32>{1201, 2200, 2400}));
  EXPECT_EQ(angles(), (std::vector<u32>{0, 0x60, 0}));
}

TEST_F(AimingObjectTest, BuilderChoice) {
  enum Path { PARENT, LINK, DETACH, FREE };
  enum Builder { PLAIN, ALT, THIRD };
  struct Case {
    u16 own, parent, link;
    Path path;
    u16 before, after;  // +290 before the counter and as it leaves it
    Builder builder;
  } cases[] = {
      {0x0200, 0, 0, PARENT, 0x1000, 0x1000, ALT},
      {0x0000, 0x0200, 0, PARENT, 0, 0, ALT},
      {0x0000, 0x0200, 0, LINK, 0, 0, ALT},  // the parent's bit, not the link record's
      {0x0000, 0, 0x0200, LINK, 0, 0, PLAIN},
      {0x0000, 0x0200, 0, DETACH, 0, 0, PLAIN},
      {0x0000, 0x0200, 0, FREE, 0, 0, PLAIN},
      {0x0000, 0, 0, PARENT, 0, 0x1000, THIRD},  // +290 as the counter left it
      {0x0000, 0, 0, PARENT, 0x1000, 0, PLAIN},
      {0xFDFF, 0, 0, PARENT, 0xEFFF, 0xEFFF, PLAIN},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kRec + 282, c.own);
    poke16(kParent + 282, c.parent);
    poke16(kLink + 282, c.link);
    poke16(kRec + 290, c.before);
    counter_sets = c.after;
    if (c.path == LINK) poke16(kRec + 162, 12);
    if (c.path == DETACH) poke32(kParent + 24, 0x08000000u);
    if (c.path == FREE) poke16(kRec + 160, 0xFFFF);
    canaries();
    ASSERT_TRUE(go());
    const auto where = ::testing::Message() << std::hex << c.own << " " << c.parent << " " << c.path;
    EXPECT_EQ(count(kModelPacket), c.builder == PLAIN ? 1 : 0) << where;
    EXPECT_EQ(count(kModelPacketAlt), c.builder == ALT ? 1 : 0) << where;
    EXPECT_EQ(count(kModelPacketThird), c.builder == THIRD ? 1 : 0) << where;
    const u32 b = c.builder == PLAIN ? kModelPacket : c.builder == ALT ? kModelPacketAlt : kModelPacketThird;
    const auto d = calls_of(b).at(0);
    EXPECT_EQ(std::vector<u32>(d.a, d.a + 3), (std::vector<u32>{0x155, kRec + 204, kRec + 584}));
    if (c.builder == THIRD) {
      EXPECT_EQ(d.a[3], 15u);
      EXPECT_EQ(peek32(d.sp + 16), 0x060Eu);
    }
    expect_canaries();
    TearDown();
  }
}

TEST_F(AimingObjectTest, PauseModelAndRemoval) {
  // Paused: no update and no aim step, even with the removal bit; counted and drawn.
  poke16(prog::kPause, 1);
  poke32(kRec + 24, 0x08000000u);
  ASSERT_TRUE(go());
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kAngleMatrix, kMatrixProduct, kArctan, kBlinkTimer, kModelPacket}));
  EXPECT_EQ(peek16(kRec + 8), 0u);
  // A negative model: aimed and counted, not drawn.
  SetUp();
  poke16(kRec + 640, 0x8000);
  ASSERT_TRUE(go());
  EXPECT_EQ(called_addrs(),
            (std::vector<u32>{kObjectUpdate, kAngleMatrix, kMatrixProduct, kArctan, kYAimStep, kBlinkTimer}));
  // Removed by its update: nothing after the update.
  SetUp();
  update_sets = 0x08000000u;
  ASSERT_TRUE(go());
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kObjectUpdate}));
  EXPECT_EQ(peek16(kRec + 8), 0x8000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Carried by the parent or through the link record: every step of the
// world angles through each path's own triples.
TEST_F(AimingObjectTest, EveryTermAndEveryTripleOfBothPaths) {
  check_every_triple([this] { return go(); });
}
