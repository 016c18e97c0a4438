// The model draw of the part handlers: which model (the second one only when
// the object allows it and it is drawable), no draw below model 128 or with
// the object's draw control negative, and the packet builder the object's
// flags pick.
#include "guest/aiming_parts/tests/aim_test.h"

using namespace aim_test;

namespace {

struct variant {
  u32 routine;
  bool third;                     // the handler has the third packet builder
  u32 draw_ra, alt_ra, third_ra;  // return addresses of the builders' calls
};
constexpr variant kVariants[] = {
    {0x80051B34u, false, 0x800531C4u, 0x800531B4u, 0},
    {0x800531F0u, false, 0x800539D4u, 0x800539C4u, 0},
    {0x80054140u, true, 0x800551ACu, 0x8005516Cu, 0x80055198u},
    {0x8005550Cu, true, 0x80056578u, 0x80056538u, 0x80056564u},
};

class PartDrawTest : public AimTest {
 protected:
  void SetUp() override {
    AimTest::SetUp();
    on_object();
    stub(kPlaneAngle, [](u32) { g::f(0, fs::of_bits(0)); });
  }
};

TEST_F(PartDrawTest, ModelAndBuilder) {
  struct draw_case {
    s16 look, model, alt;
    u16 aim_flags, draw_flags;
    s32 drawn;    // model, or -1
    int builder;  // 0 plain, 1 second kind, 2 third kind (1 plain without it)
  };
  const draw_case cases[] = {
      {0, 200, 300, 0, 0, 200, 0},           {1, 200, 300, 0, 0, 300, 0},      {1, 200, 100, 0, 0, 200, 0},
      {1, 200, 127, 0, 0, 200, 0},           {-1, 200, 300, 0, 0, -1, 0},      {1, 127, 300, 0, 0, -1, 0},
      {0, 128, 300, 0, 0, 128, 0},           {0, 200, 300, 0x0200, 0, 200, 1}, {0, 200, 300, 0, 0x1000, 200, 2},
      {0, 200, 300, 0x0200, 0x1000, 200, 1},
  };
  for (const variant& v : kVariants) {
    for (const draw_case& c : cases) {
      SetUp();
      poke16(kObject + OBJ_DRAW_SELECT, u16(c.look));
      poke16(kPart + PART_MODEL, u16(c.model));
      poke16(kPart + PART_MODEL_ALT, u16(c.alt));
      poke16(kObject + OBJ_DRAW_FLAGS, c.aim_flags);
      poke16(kObject + OBJ_TRACK_SELECT, c.draw_flags);
      run_part(v.routine);
      if (c.drawn < 0) {
        EXPECT_TRUE(packets.empty());
        continue;
      }
      ASSERT_EQ(packets.size(), 1u) << std::hex << v.routine;
      const packet& p = packets[0];
      const u32 want = c.builder == 1                ? kModelPacketAlt
                       : (c.builder == 2 && v.third) ? kModelPacketThird
                                                     : kModelPacket;
      EXPECT_EQ(p.routine, want) << std::hex << v.routine << " " << c.draw_flags;
      EXPECT_EQ(p.a[0], u32(c.drawn));
      EXPECT_EQ(p.a[1], kPart + PART_POS);
      EXPECT_EQ(p.a[2], kPart + PART_MATRIX);
      EXPECT_EQ(ras_of(want), std::vector<u32>{want == kModelPacket      ? v.draw_ra
                                               : want == kModelPacketAlt ? v.alt_ra
                                                                         : v.third_ra});
      if (want == kModelPacketThird) {
        EXPECT_EQ(p.a[3], 15u);
        EXPECT_EQ(p.arg5, 0x060Eu);
      }
    }
  }
}

}  // namespace
