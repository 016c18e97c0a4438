// The light editor: the shares with their clamps and common limit, the two
// angles, the colour bytes within 0-255, and the selectors that cancel.
#include "guest/view_tools/tests/tool_test.h"

using namespace view_tools;

namespace {

constexpr u32 kRec = 0x802F43AAu;  // a player's light record: 2 modulo 4

// The fields in the record's order: four halfwords at offsets 0, 2, 4 and 6, then three colour
// bytes at 8, 9 and 10.
struct light {
  u16 a, b, d1, d2;
  u8 r, g, bl;
  bool operator==(const light& o) const {
    return a == o.a && b == o.b && d1 == o.d1 && d2 == o.d2 && r == o.r && g == o.g && bl == o.bl;
  }
};
std::ostream& operator<<(std::ostream& os, const light& l) {
  return os << std::hex << "{" << l.a << " " << l.b << " " << l.d1 << " " << l.d2 << " " << int(l.r) << " " << int(l.g)
            << " " << int(l.bl) << "}" << std::dec;
}

class LightEditorTest : public ViewToolTest {
 protected:
  // Writes the record, runs the editor once with the given buttons and reads the record back. The
  // byte at +11 and the halfword before the record are filled with markers and checked afterwards,
  // so a store wider than its field or off by one is caught in every case.
  light edit(const light& l, u32 buttons) {
    poke16(kRec, l.a);
    poke16(kRec + 2, l.b);
    poke16(kRec + 4, l.d1);
    poke16(kRec + 6, l.d2);
    poke8(kRec + 8, l.r);
    poke8(kRec + 9, l.g);
    poke8(kRec + 10, l.bl);
    poke8(kRec + 11, 0xEE);
    poke16(kRec - 2, 0xEEEE);
    args(kRec, buttons);
    EXPECT_TRUE(run(kLightEditor));
    EXPECT_EQ(peek8(kRec + 11), 0xEE);
    EXPECT_EQ(peek16(kRec - 2), 0xEEEE);
    return {peek16(kRec),    peek16(kRec + 2), peek16(kRec + 4), peek16(kRec + 6),
            peek8(kRec + 8), peek8(kRec + 9),  peek8(kRec + 10)};
  }
};

}  // namespace

TEST_F(LightEditorTest, EachSelectorStepsItsField) {
  // Both shares are far below the limit of 0x4000 and the colours are away from 0 and 255, so no
  // clamp disturbs the plain steps.
  const light base{0x1000, 0x1000, 0x0100, 0x0200, 100, 150, 200};
  // 0x80 steps up and 0x40 down; the selectors are 1 for a, 2 for b, 0x800 for red, 0x400 for
  // green and 4 for blue, and without one the pair turns d1. Shares move by 0x80, angles by 0x200
  // and colours by 4. Angles wrap in 16 bits: 0x0100 - 0x0200 gives 0xFF00.
  struct Case {
    light start;
    u32 buttons;
    light want;
  } cases[] = {
      {base, 0x081, {0x1080, 0x1000, 0x0100, 0x0200, 100, 150, 200}},
      {base, 0x041, {0x0F80, 0x1000, 0x0100, 0x0200, 100, 150, 200}},
      {base, 0x082, {0x1000, 0x1080, 0x0100, 0x0200, 100, 150, 200}},
      {base, 0x042, {0x1000, 0x0F80, 0x0100, 0x0200, 100, 150, 200}},
      {base, 0x080, {0x1000, 0x1000, 0x0300, 0x0200, 100, 150, 200}},
      {base, 0x040, {0x1000, 0x1000, 0xFF00, 0x0200, 100, 150, 200}},
      {base, 0x020, {0x1000, 0x1000, 0x0100, 0x0400, 100, 150, 200}},
      {base, 0x010, {0x1000, 0x1000, 0x0100, 0x0000, 100, 150, 200}},
      {base, 0x880, {0x1000, 0x1000, 0x0100, 0x0200, 104, 150, 200}},
      {base, 0x840, {0x1000, 0x1000, 0x0100, 0x0200, 96, 150, 200}},
      {base, 0x480, {0x1000, 0x1000, 0x0100, 0x0200, 100, 154, 200}},
      {base, 0x440, {0x1000, 0x1000, 0x0100, 0x0200, 100, 146, 200}},
      {base, 0x084, {0x1000, 0x1000, 0x0100, 0x0200, 100, 150, 204}},
      {base, 0x044, {0x1000, 0x1000, 0x0100, 0x0200, 100, 150, 196}},
      // D2 turns with 0x20 / 0x10 alongside the up/down pair.
      {base, 0x0A0, {0x1000, 0x1000, 0x0300, 0x0400, 100, 150, 200}},
      // Two selectors select nothing; a selector stops D2.
      {base, 0x083, base},
      {base, 0xC80, base},
      {base, 0x021, base},
      {base, 0x030, base},
      // Up and down together on one field.
      {base, 0x0C1, base},
  };
  for (const auto& c : cases) EXPECT_EQ(edit(c.start, c.buttons), c.want) << std::hex << c.buttons;
}

// The share being raised wins: 0x2000 + 0x80 = 0x2080, and the other is cut to 0x4000 - 0x2080 =
// 0x1F80. With up and down together the clamp comes between the steps, so they need not cancel:
// 0x3FC0 goes to 0x4000, which cuts b to 0, then to 0x3F80, and b is not given back.
TEST_F(LightEditorTest, SharesStayWithinTheirCommonLimit) {
  struct Case {
    u16 a, b;
    u32 buttons;
    u16 want_a, want_b;
  } cases[] = {
      {0x3FC0, 0x0000, 0x081, 0x4000, 0x0000}, {0x2000, 0x2000, 0x081, 0x2080, 0x1F80},
      {0x2000, 0x2000, 0x082, 0x1F80, 0x2080}, {0x0040, 0x0000, 0x041, 0x0000, 0x0000},
      {0x0000, 0x0040, 0x042, 0x0000, 0x0000}, {0x4000, 0x0000, 0x081, 0x4000, 0x0000},
      {0x7FC0, 0x0000, 0x081, 0x8040, 0x0000},  // outside the editor's range: passes the clamp
      {0x3FC0, 0x0100, 0x0C1, 0x3F80, 0x0000},  // up (clamped, B cut), then down
  };
  for (const auto& c : cases) {
    const light got = edit({c.a, c.b, 0, 0, 0, 0, 0}, c.buttons);
    EXPECT_EQ(got.a, c.want_a) << std::hex << c.a << " " << c.b << " " << c.buttons;
    EXPECT_EQ(got.b, c.want_b) << std::hex << c.a << " " << c.b << " " << c.buttons;
  }
}

// Unlike a share, a colour is not clamped: a step that would leave 0-255 is dropped whole. 251 + 4
// reaches 255, but 252 stays 252, and 3 stays 3 on the way down.
TEST_F(LightEditorTest, ColoursStayWithinTheirByte) {
  struct Case {
    u8 red;
    u32 buttons;
    u8 want;
  } cases[] = {{250, 0x880, 254}, {251, 0x880, 255}, {252, 0x880, 252}, {255, 0x880, 255},
               {3, 0x840, 3},     {4, 0x840, 0},     {0, 0x840, 0}};
  for (const auto& c : cases) EXPECT_EQ(edit({0, 0, 0, 0, c.red, 0, 0}, c.buttons).r, c.want) << int(c.red);
  // An angle has no such bound: 0xFF00 + 0x200 wraps to 0x0100.
  EXPECT_EQ(edit({0, 0, 0xFF00, 0, 0, 0, 0}, 0x080).d1, 0x0100);
}
