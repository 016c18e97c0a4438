// The three-way draw of the routines that know the third packet builder:
// bit 0x0200 of the root's draw flags wins, then bit 0x1000 of its second
// flag word (with 15 in a3 and 0x060E at sp+16), else the plain builder.
#include "guest/multipart_models/tests/part_test.h"

using namespace mpt;

namespace {

// Runs three routines through one table of draw flags and checks which packet builder each calls,
// with what arguments and from which call site. The routines differ in frame size and call
// addresses, so each variant carries its own. The frame size gives the stack pointer inside the
// routine, which the tests use to inspect its outgoing argument word and its scratch.
struct variant {
  u32 routine, frame, alt_site, third_site, draw_site;
};
constexpr variant kVariants[3] = {
    {0x80049DB8u, 128, 0x8004A3A4u, 0x8004A3D0u, 0x8004A3E4u},
    {0x8004A748u, 88, 0x8004AD40u, 0x8004AD6Cu, 0x8004AD80u},
    {0x8004B510u, 88, 0x8004BB64u, 0x8004BB90u, 0x8004BBA4u},
};

class ThirdBuilderTest : public PartTest {};

TEST_F(ThirdBuilderTest, ChoosesOneOfThreeBuilders) {
  struct builder_case {
    u16 flags, flags2, own290;
    s16 look, alt;
    u32 builder;  // 0: none
    s32 model;
  };
  // 0xEFFF sets every bit except 0x1000 and must still give the plain builder. The row with 0x1000
  // in own290 catches a routine that tests the part's record instead of the root's.
  const builder_case cases[] = {
      {0x0200, 0x1000, 4, 0, 300, kModelPacketAlt, 200},
      {0x0000, 0x1000, 4, 0, 300, kModelPacketThird, 200},
      {0x0000, 0x1000, 4, 1, 128, kModelPacketThird, 128},
      {0x0000, 0x0000, 4, 0, 300, kModelPacket, 200},
      {0x0000, 0xEFFF, 4, 0, 300, kModelPacket, 200},
      {0x0000, 0x0000, 0x1000, 0, 300, kModelPacket, 200},  // the part's +290 is its mirrored track
      {0x0000, 0x1000, 4, -1, 300, 0, 0},
  };
  for (const variant& v : kVariants) {
    for (const builder_case& k : cases) {
      SetUp();
      const u32 sp = kStackTop - v.frame;
      // Marks the stack where the routine's frame will lie, so a fifth argument stored at sp + 16
      // can be told from an untouched word.
      fill(sp, 32, 0xCC);
      poke16(kRoot + OBJ_DRAW_FLAGS, k.flags);
      poke16(kRoot + OBJ_TRACK_SELECT, k.flags2);
      poke16(kPart + PART_TRACK_MIRROR, k.own290);
      poke16(kRoot + OBJ_DRAW_SELECT, u16(k.look));
      poke16(kPart + PART_MODEL_ALT, u16(k.alt));
      track_off = {100, 20, -3};
      run_part(v.routine);
      if (!k.builder) {
        EXPECT_TRUE(packets.empty());
        EXPECT_EQ(peek32(sp + 16), 0xCCCCCCCCu);
        TearDown();
        continue;
      }
      ASSERT_EQ(packets.size(), 1u) << std::hex << v.routine << " " << k.flags << " " << k.flags2;
      const packet& p = packets[0];
      EXPECT_EQ(p.routine, k.builder);
      EXPECT_EQ(p.a[0], u32(k.model));
      EXPECT_EQ(p.a[1], kPart + PART_POS);
      EXPECT_EQ(p.a[2], kPart + PART_MATRIX);
      // The swinging routine 0x8004B510 lands here too: the root's frame 33 differs from the
      // cleared stored frame 0, so no swing is added to y.
      EXPECT_EQ(p.pos, (vec3{-70, 160, 67}));
      if (k.builder == kModelPacketThird) {
        EXPECT_EQ(p.a[3], 15u);
        EXPECT_EQ(p.arg5, 0x060Eu);
        EXPECT_EQ(p.ra, v.third_site + 8);
      } else {
        EXPECT_EQ(peek32(sp + 16), 0xCCCCCCCCu);
        EXPECT_EQ(p.ra, (k.builder == kModelPacket ? v.draw_site : v.alt_site) + 8);
      }
      TearDown();
    }
  }
}

TEST_F(ThirdBuilderTest, TrackOpenGetsTheScratchAtSp24) {
  for (const variant& v : kVariants) {
    SetUp();
    poke16(kRoot + OBJ_FRAME_STATE, 1);
    run_part(v.routine);
    ASSERT_EQ(count(kTrackOpen), 1);
    // The scratch lies above the fifth-argument word at sp + 16, so the two do not overlap.
    EXPECT_EQ(calls_of(kTrackOpen)[0].a[3], kStackTop - v.frame + 24);
    TearDown();
  }
}

}  // namespace
