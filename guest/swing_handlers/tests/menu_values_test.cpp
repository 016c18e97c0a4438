// Menu value steppers and displays: the bounds of each field, the other
// bits kept, and the print calls with their columns and attributes.
#include "guest/swing_handlers/swing_handlers.h"
#include "guest/testing/routine_test.h"

using namespace swing_handlers;

namespace {

// Runs guest menu routines by address on one packed byte and checks what they store or print. The
// steppers take the byte's address and a direction and are judged by the byte afterwards. The
// displays take a print position and the same address and are judged by the log of stubbed print
// calls, together with the stack-passed attributes that the fixture collects.
constexpr u32 kByte = 0x80200010u;

class MenuValuesTest : public GuestRoutineTest {
 protected:
  std::vector<u32> fifth;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    fifth.clear();
    // The MIPS calling convention puts a fifth argument at sp + 16. It has to be read while the
    // stub runs, because the logged a[] values checked here cover only the four register
    // arguments.
    for (u32 a : {0x8000173Cu, 0x8000191Cu}) stub(a, [this](u32) { fifth.push_back(g::rd32(g::r(g::SP) + 16)); });
    stub(0x800016BCu);
  }
};

}  // namespace

TEST_F(MenuValuesTest, Steppers) {
  // Direction 0 steps up; 1 and 7 both step down. The first routine moves the low nibble up to
  // 0xB: 0x3A becomes 0x3B and then holds, while 0x3F, already past the bound, stays put going up
  // but still steps down to 0x3E. The second uses the whole byte and stops at 0 and 0xFF instead
  // of wrapping. The third moves the high nibble, so 0xE3 becomes 0xF3.
  struct Case {
    u32 routine, dir;
    u8 before, after;
  } cases[] = {
      {0x800D2EF4u, 0, 0x3A, 0x3B}, {0x800D2EF4u, 0, 0x3B, 0x3B}, {0x800D2EF4u, 0, 0x3F, 0x3F},
      {0x800D2EF4u, 1, 0x30, 0x30}, {0x800D2EF4u, 7, 0x3F, 0x3E}, {0x800D2F38u, 0, 0xFF, 0xFF},
      {0x800D2F38u, 1, 0x00, 0x00}, {0x800D2F38u, 0, 0x7F, 0x80}, {0x800D2F38u, 1, 0x80, 0x7F},
      {0x800D2F70u, 0, 0xE3, 0xF3}, {0x800D2F70u, 0, 0xF3, 0xF3}, {0x800D2F70u, 1, 0x03, 0x03},
      {0x800D2F70u, 1, 0x13, 0x03},
  };
  for (const auto& c : cases) {
    // Guard bytes on both sides show a store wider than one byte.
    poke8(kByte - 1, 0xAA);
    poke8(kByte, c.before);
    poke8(kByte + 1, 0xAA);
    g::r(g::A0, kByte);
    g::r(g::A1, c.dir);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(g::rd8(kByte), c.after) << std::hex << c.routine << " " << int(c.before);
    EXPECT_EQ(g::rd8(kByte - 1), 0xAAu);
    EXPECT_EQ(g::rd8(kByte + 1), 0xAAu);
  }
}

TEST_F(MenuValuesTest, Displays) {
  poke8(kByte, 0x5A);
  // Each entry names its own index, so the word printed later shows which one was read: 0x5A gives
  // 0x105, from the high nibble 5, not 0x10A.
  for (u32 i = 0; i < 16; ++i) poke32(0x80240CA4u + 4 * i, 0x100 + i);
  g::r(g::A0, 20);
  g::r(g::A1, 7);
  g::r(g::A2, kByte);
  ASSERT_TRUE(run(0x800D303Cu));
  const auto& c = calls();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].addr, 0x8000173Cu);
  EXPECT_EQ((std::vector<u32>{c[0].a[0], c[0].a[1], c[0].a[2], c[0].a[3]}), (std::vector<u32>{20, 7, 5, 2}));
  EXPECT_EQ(c[1].addr, 0x800016BCu);
  EXPECT_EQ((std::vector<u32>{c[1].a[0], c[1].a[1], c[1].a[2], c[1].a[3]}),
            (std::vector<u32>{22, 7, 0x802C4164u, 0xC000}));
  EXPECT_EQ(c[2].addr, 0x8000191Cu);
  EXPECT_EQ((std::vector<u32>{c[2].a[0], c[2].a[1], c[2].a[2], c[2].a[3]}), (std::vector<u32>{23, 7, 0x105, 6}));
  // Two entries for three calls: the middle routine gets its attribute in a[3], so its stub
  // records nothing here.
  EXPECT_EQ(fifth, (std::vector<u32>{0xC000, 0xC000}));
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // Empties the captured attributes, which would otherwise still hold the first display's two.
  SetUp();
  poke8(kByte, 0xF7);
  g::r(g::A0, 3);
  g::r(g::A1, 9);
  g::r(g::A2, kByte);
  ASSERT_TRUE(run(0x800D2FE4u));
  ASSERT_EQ(calls().size(), 2u);
  EXPECT_EQ(calls()[0].addr, 0x8000173Cu);
  EXPECT_EQ((std::vector<u32>{calls()[0].a[0], calls()[0].a[1], calls()[0].a[2], calls()[0].a[3]}),
            (std::vector<u32>{3, 9, 0xF7, 3}));
  EXPECT_EQ(calls()[1].addr, 0x800016BCu);
  EXPECT_EQ((std::vector<u32>{calls()[1].a[0], calls()[1].a[1], calls()[1].a[2], calls()[1].a[3]}),
            (std::vector<u32>{6, 9, 0x802C415Cu, 0xE000}));
  EXPECT_EQ(fifth, (std::vector<u32>{0xC000}));  // the decimal field's attribute
  EXPECT_EQ(g::r(g::SP), kStackTop);

  SetUp();
  poke8(kByte, 0xF7);
  g::r(g::A0, 3);
  g::r(g::A1, 9);
  g::r(g::A2, kByte);
  ASSERT_TRUE(run(0x800D2FB4u));
  ASSERT_EQ(calls().size(), 1u);
  // Only the low nibble of 0xF7 is printed.
  EXPECT_EQ((std::vector<u32>{calls()[0].a[0], calls()[0].a[1], calls()[0].a[2], calls()[0].a[3]}),
            (std::vector<u32>{3, 9, 7, 2}));
  EXPECT_EQ(fifth, (std::vector<u32>{0xC000}));
}
