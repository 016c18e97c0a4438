// The status page's prints and read-outs in order, and the two mode
// switches.
#include "guest/view_tools/tests/tool_test.h"

using namespace view_tools;

namespace {

using rows = std::vector<std::vector<u32>>;

class StatusPageTest : public ViewToolTest {
 protected:
  void SetUp() override {
    ViewToolTest::SetUp();
    record_text();
    // The viewpoint read-out is replaced by a logging stub, so the page test sees its four
    // arguments and none of its prints.
    record(kViewReadout);
    // The name is reached in two steps: the word here points to a record, and the word at offset 4
    // of that record is the string address.
    poke32(0x802D0090u, 0x80500000u);
    poke32(0x80500004u, 0x8011C444u);
    // 0xFFF9 is -7 as a signed halfword, so the decimal print must receive 0xFFFFFFF9.
    poke16(0x802D0100u, 0xFFF9);
  }
};

}  // namespace

TEST_F(StatusPageTest, FourLabelledValuesAndTwoViewpoints) {
  // The bits values 3 and 2 are both non-zero and differ in bit 0, so a plain non-zero test would
  // not tell the two row 4 strings apart.
  struct Case {
    u32 flag, bits, row1, row4;
  } cases[] = {{1, 3, 0x8011B104u, 0x8011B124u}, {0, 2, 0x8011B0FCu, 0x8011B12Cu}};
  for (const auto& c : cases) {
    log.clear();
    poke32(0x802D0088u, c.flag);
    poke32(0x802D00F4u, c.bits);
    ASSERT_TRUE(run(kStatusPage));
    const rows want = {
        {kPrint, 1, 1, 0x8011B0F4u, 0xF000},
        {kPrint, 6, 1, c.row1, 0xC000},
        {kPrint, 1, 2, 0x8011B10Cu, 0xF000},
        {kPrint, 7, 2, 0x8011C444u, 0xC000},
        {kPrint, 1, 3, 0x8011B114u, 0xF000},
        {kPrintDec, 7, 3, 0xFFFFFFF9u, 3, 0xC000},
        {kPrint, 1, 4, 0x8011B11Cu, 0xF000},
        {kPrint, 8, 4, c.row4, 0xC000},
        {kViewReadout, 1, 6, 0x8011B0FCu, 0x802D0098u},
        {kViewReadout, 1, 14, 0x8011B134u, 0x802D0070u},
    };
    EXPECT_EQ(seen(), want) << c.flag;
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(StatusPageTest, ModeSwitches) {
  poke32(controls::kTopMode, 7);
  ASSERT_TRUE(run(kModeTo30));
  EXPECT_EQ(peek32(controls::kTopMode), 30u);

  // Mode 3 needs bit 0x0100 among the newly pressed buttons. Holding it is not enough, and the
  // last case shows that the other eleven new bits do not help.
  struct Case {
    u16 pressed, held;
    u32 mode;
  } cases[] = {{0x0100, 0x0100, 3}, {0x0FFF, 0, 3}, {0x0000, 0x0100, 30}, {0x0EFF, 0x0FFF, 30}};
  for (const auto& c : cases) {
    // Set again for each case, since an earlier one may have left 3 here.
    poke32(controls::kTopMode, 30);
    poke16(controls::kP1New, c.pressed);
    poke16(controls::kP1Now, c.held);
    ASSERT_TRUE(run(kModeTo3));
    EXPECT_EQ(peek32(controls::kTopMode), c.mode) << c.pressed;
  }
}
