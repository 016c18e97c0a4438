// The attached part: flags from its root and carrier, the release stop, the
// first-run values, the aim step, the placement on the root or a carrier
// part, the three draw builders and the event routine.
#include "guest/swings_and_aims/swings_and_aims.h"
#include "guest/testing/routine_test.h"

using namespace swings_and_aims;

namespace {

constexpr u32 kAttachedPart = 0x8010AEA0u;
constexpr u32 kEvent = 0x80700000u;
// The numbers match the link fields SetUp writes: the part's halfword +96 holds 21 and names the
// root, +98 holds 22 and names the carrier. Record 23 counts only in cases that put 23 in the
// root's halfword +160.
const u32 kPart = object_pool::record(20), kRoot = object_pool::record(21), kCarrier = object_pool::record(22),
          kRootParent = object_pool::record(23);

class AttachedPartTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(kXAimStep);
    stub(kRotYXZ, [](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, u16(0x0300 + i));
    });
    stub(kMatrixProduct);
    stub(kModelPacket);
    stub(kModelPacketAlt);
    stub(kModelPacketThird);
    // Comparing the whole halfword with 0 works because the cases that reach this stub start from
    // events 0x0001. A case that calls the routine with further bits set would fail here.
    stub(kEvent, [](u32) { EXPECT_EQ(g::rd16(g::r(g::A0) + 108), 0u); });  // the bit is taken first
    // With this scale a matrix halfword of 0x4000 is 1.0, 0x2000 is 0.5 and 0xC000 is -1.0.
    pokef(kPartScale, 1.0f / 16384);
    poke16(kPart + 96, 21);
    poke16(kPart + 98, 22);
    // Nonzero means the first-run values are already in place. A test that wants them written puts
    // 0 here, otherwise the offset below would be replaced.
    poke16(kPart + 14, 1);
    poke16(kPart + 100, 0x0123);
    // Read as a signed halfword this is -1, so the root has no parent unless a case names one.
    poke16(kRoot + 160, 0xFFFF);
    // Offset (100, 201, 300) on a carrier whose rows are (0, 1, 0), (0.5, 0, 0), (0, 0, -1).
    poke32(kPart + 116, 100);
    poke32(kPart + 120, 201);
    poke32(kPart + 124, 300);
    const u16 m[9] = {0, 0x4000, 0, 0x2000, 0, 0, 0, 0, 0xC000};
    for (u32 i = 0; i < 9; ++i) {
      poke16(kCarrier + 188 + 2 * i, m[i]);
      poke16(kRoot + 584 + 2 * i, m[i]);
    }
    const s32 q[3] = {-2000, 2000, 3000};
    for (u32 i = 0; i < 3; ++i) {
      poke32(kCarrier + 128 + 4 * i, u32(q[i]));
      // The root has the same matrix as the carrier but twice its position, so the resulting
      // position tells which of the two the part was placed on.
      poke32(kRoot + 204 + 4 * i, u32(q[i] * 2));
    }
  }
  bool go() {
    g::r(g::A0, kPart);
    return run(kAttachedPart);
  }
  std::vector<u32> pos() { return {peek32(kPart + 128), peek32(kPart + 132), peek32(kPart + 136)}; }
};

}  // namespace

// From 0xFFFF the part keeps 0x4007, then gains 0x0008 from the root and 0x0010 from the carrier,
// giving 0x401F. In the last row the part is its own root: 0x8FF7 is cut to 0x0007 before the
// root's flags are read, so only the carrier's 0x0020 is added. Reading the root first would bring
// back 0x8000 and stop the part.
TEST_F(AttachedPartTest, Flags) {
  struct Case {
    s16 root;
    u16 part, root_flags, carrier_flags, after;
    bool released;
  } cases[] = {
      {21, 0xFFFF, 0x0008, 0x0010, 0x401F, false},
      {21, 0x0001, 0x4000, 0x0000, 0x0001, false},  // an own bit is not taken from the links
      {21, 0x0006, 0x0000, 0x0000, 0x0006, false},
      {21, 0x0000, 0x8000, 0x0000, 0x8000, true},
      {21, 0x4000, 0x0000, 0x8020, 0xC020, true},
      {20, 0x8FF7, 0x0000, 0x0020, 0x0027, false},  // root names the part: its masked bits read back
  };
  for (const auto& c : cases) {
    // Each case needs the fixture's values and an empty call record again, since the previous run
    // changed the part and logged its calls.
    SetUp();
    poke16(kPart + 96, u16(c.root));
    poke16(kPart + 8, c.part);
    poke16(kRoot + 8, c.root_flags);
    poke16(kCarrier + 8, c.carrier_flags);
    // Starting at 0 makes this halfword show how far the run got: 1 after the first-run values,
    // still 0 if bit 0x8000 stopped the routine before them.
    poke16(kPart + 14, 0);
    ASSERT_TRUE(go());
    EXPECT_EQ(peek16(kPart + 8), c.after) << std::hex << c.part;
    EXPECT_EQ(peek16(kPart + 14), c.released ? 0u : 1u);
    EXPECT_EQ(called_addrs().empty(), c.released);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(AttachedPartTest, PlacedOnTheCarrierPart) {
  // A negative angle, to show that the halfword is sign-extended on its way to the rotation call:
  // 0xFFF0 arrives as 0xFFFFFFF0.
  poke16(kPart + 110, 0xFFF0);
  poke16(kPart + 112, 2);
  poke16(kPart + 114, 3);
  for (int i = 0; i < 3; ++i) g::r(g::S0 + i, 0x5A000000u + u32(i));
  ASSERT_TRUE(go());
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kXAimStep, kRotYXZ, kMatrixProduct, kModelPacket}));
  EXPECT_EQ(calls_of(kXAimStep)[0].a[0], kPart);
  EXPECT_EQ(calls_of(kXAimStep)[0].a[1], kRoot + 24);
  // (100.5, 100, -300) + the carrier part's position, truncated toward zero.
  EXPECT_EQ(pos(), (std::vector<u32>{u32(-1899), 2100, 2700}));
  const auto r = calls_of(kRotYXZ)[0];
  EXPECT_EQ(std::vector<u32>(r.a, r.a + 3), (std::vector<u32>{0xFFFFFFF0u, 2, 3}));
  // The local rotation is built in the routine's own frame: nine halfwords from +24 to +41, below
  // the saved s0 at +48.
  EXPECT_EQ(r.a[3], r.sp + 24);
  const auto p = calls_of(kMatrixProduct)[0];
  // The carrier's matrix comes first and the local one second; the result goes to the part's +188,
  // which the draw call then reads.
  EXPECT_EQ(std::vector<u32>(p.a, p.a + 3), (std::vector<u32>{kCarrier + 188, r.sp + 24, kPart + 188}));
  const auto d = calls_of(kModelPacket)[0];
  EXPECT_EQ(std::vector<u32>(d.a, d.a + 3), (std::vector<u32>{0x0123, kPart + 128, kPart + 188}));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x5A000000u + u32(i));
  EXPECT_EQ(g::r(g::SP), kStackTop);
  // The frame: 64 bytes, ra at +60, s2 +56, s1 +52, s0 +48.
  const u32 sp = calls_of(kXAimStep)[0].sp;
  EXPECT_EQ(sp, kStackTop - 64);
  // A MIPS call returns past its delay slot, hence the call site + 8.
  EXPECT_EQ(peek32(sp + 60), kHostSite + 8);
  EXPECT_EQ(peek32(sp + 56), 0x5A000002u);
  EXPECT_EQ(peek32(sp + 52), 0x5A000001u);
  EXPECT_EQ(peek32(sp + 48), 0x5A000000u);
}

// Pause leaves out just the aim step: the first-run values, the placement and the draw still
// happen. Offset and angle start out nonzero so that their reset shows.
TEST_F(AttachedPartTest, FirstRunOnTheRootWhilePaused) {
  poke16(kPart + 98, 21);  // hangs on the root itself
  poke16(kPart + 14, 0);
  poke16(kPart + 110, 0x1111);
  poke16(prog::kPause, 1);
  ASSERT_TRUE(go());
  EXPECT_EQ(peek16(kPart + 14), 1u);
  EXPECT_EQ(peek32(kPart + 116), 0u);
  EXPECT_EQ(peek32(kPart + 120), 6848u);
  EXPECT_EQ(peek32(kPart + 124), 0u);
  EXPECT_EQ(peek16(kPart + 110), 0u);
  // 6848 along the root's second row (0.5, 0, 0) plus its world position.
  EXPECT_EQ(pos(), (std::vector<u32>{u32(3424 - 4000), 4000, 6000}));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRotYXZ, kMatrixProduct, kModelPacket}));
  // A part hung on the root uses the root's matrix at +584 and position at +204, not the +188 and
  // +128 of a carrier part.
  EXPECT_EQ(calls_of(kMatrixProduct)[0].a[0], kRoot + 584);
}

// Bit 0x0200 in halfword +282 of the root or its parent picks ALT, and wins over bit 0x1000 in the
// root's +290, which picks THIRD. 0xFDFF and 0xEFFF set every bit except the deciding one. In the
// THIRD row record 23 has the bit, but with a parent index of -1 it must not be consulted.
TEST_F(AttachedPartTest, DrawBuilderAndEvent) {
  enum Builder { NONE, PLAIN, ALT, THIRD };
  struct Case {
    u16 model, root_aim, root_290;
    s16 root_parent;
    u16 parent_aim;
    u16 events;
    u32 routine;
    Builder builder;
    u16 events_after;
    bool event_called;
  } cases[] = {
      {0x0123, 0x0200, 0x1000, -1, 0, 0, 0, ALT, 0, false},
      {0x0123, 0x0000, 0x1000, 23, 0x0200, 0, 0, ALT, 0, false},  // the root's parent's bit
      {0x0123, 0xFDFF, 0x1000, -1, 0x0200, 0, 0, THIRD, 0, false},
      {0x0123, 0x0000, 0xEFFF, 23, 0xFDFF, 0, 0, PLAIN, 0, false},
      {0x0000, 0x0000, 0x0000, -1, 0, 0x0001, kEvent, PLAIN, 0, true},
      {0xFFFF, 0x0200, 0x1000, 23, 0x0200, 0x0001, kEvent, NONE, 0, true},  // not drawn; event still served
      {0x0123, 0x0000, 0x0000, -1, 0, 0x0003, 0, PLAIN, 0x0002, false},
      {0x0123, 0x0000, 0x0000, -1, 0, 0xFFFE, kEvent, PLAIN, 0xFFFE, false},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kPart + 100, c.model);
    poke16(kRoot + 282, c.root_aim);
    poke16(kRoot + 290, c.root_290);
    poke16(kRoot + 160, u16(c.root_parent));
    poke16(kRootParent + 282, c.parent_aim);
    poke16(kPart + 108, c.events);
    poke32(kPart + 88, c.routine);
    ASSERT_TRUE(go());
    const auto where = ::testing::Message() << std::hex << c.model << " " << c.root_aim << " " << c.events;
    EXPECT_EQ(count(kModelPacket), c.builder == PLAIN ? 1 : 0) << where;
    EXPECT_EQ(count(kModelPacketAlt), c.builder == ALT ? 1 : 0) << where;
    EXPECT_EQ(count(kModelPacketThird), c.builder == THIRD ? 1 : 0) << where;
    if (c.builder != NONE) {
      const u32 b = c.builder == PLAIN ? kModelPacket : c.builder == ALT ? kModelPacketAlt : kModelPacketThird;
      const auto d = calls_of(b).at(0);
      EXPECT_EQ(std::vector<u32>(d.a, d.a + 3), (std::vector<u32>{c.model, kPart + 128, kPart + 188}));
      if (c.builder == THIRD) {
        EXPECT_EQ(d.a[3], 15u);
        // The fifth argument: in the MIPS o32 convention it lies on the stack at +16, above the
        // home slots of a0 to a3.
        EXPECT_EQ(peek32(d.sp + 16), 0x060Eu);
      }
    }
    // Bit 0 is cleared even when no routine is set (0x0003 becomes 0x0002); the other bits stay,
    // and without bit 0 the routine is not called.
    EXPECT_EQ(peek16(kPart + 108), c.events_after) << where;
    EXPECT_EQ(count(kEvent), c.event_called ? 1 : 0) << where;
    if (c.event_called) {
      EXPECT_EQ(calls_of(kEvent)[0].a[0], kPart);
      // The event routine runs last, after any draw call.
      EXPECT_EQ(called_addrs().back(), kEvent);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// One bad index is enough, since the other link still names a valid record. The routine then
// leaves before the flags, the placement and the draw.
TEST_F(AttachedPartTest, LinkPastThePoolNamesNoRecord) {
  for (u32 field : {96u, 98u}) {
    SetUp();
    poke16(kPart + field, 400);
    poke16(kPart + 8, 0x0007);
    ASSERT_TRUE(go());
    EXPECT_TRUE(called_addrs().empty());
    EXPECT_EQ(peek16(kPart + 8), 0x0007u);
    // The fixture never writes the position, so zeros show that no placement took place.
    EXPECT_EQ(pos(), (std::vector<u32>{0, 0, 0}));
    TearDown();
  }
}
