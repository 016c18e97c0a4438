// The position and angle read-out: every print in order with its column,
// row, value, digit count and attribute, the tables read from the frame
// copy, and the mode index with its fallback to 0.
#include "guest/view_tools/tests/tool_test.h"

using namespace view_tools;

namespace {

// Guest addresses for three 32-bit positions and three 16-bit angles, passed to the routine as its
// third and fourth arguments.
constexpr u32 kWords = 0x80500000u, kHalves = 0x80500020u;
using rows = std::vector<std::vector<u32>>;

class PositionReadoutTest : public ViewToolTest {
 protected:
  void SetUp() override {
    ViewToolTest::SetUp();
    for (u32 i = 0; i < 6; ++i) poke32(kReadoutLabels + 4 * i, 0x8011C100u + 0x10 * i);
    for (u32 i = 0; i < 4; ++i) poke32(kReadoutModes + 4 * i, 0x8011C200u + 0x10 * i);
    // Mode i gets attribute 0xA000 + 0x1000 * i, so mode 2 prints with 0xC000. Each table entry is
    // distinct, which lets a wrong index show up in the log.
    for (u32 i = 0; i < 4; ++i) poke32(kReadoutModeAttrs + 4 * i, 0xA000u + 0x1000 * i);
    poke32(kWords, 0x12345678u);
    poke32(kWords + 4, 1);
    poke32(kWords + 8, 0xFFFFFFFFu);
    // 0x8000 and 0xFFFF have the sign bit set, so the log must show them sign-extended, as
    // 0xFFFF8000 and 0xFFFFFFFF.
    poke16(kHalves, 0x8000);
    poke16(kHalves + 2, 0xFFFF);
    poke16(kHalves + 4, 0x0123);
    record_text();
  }
  bool readout(u32 col, u32 row, u32 mode) {
    log.clear();
    args(col, row, kWords, kHalves);
    // The mode is the fifth argument and so goes on the stack.
    stack_args({mode});
    return run(kPositionReadout);
  }
};

}  // namespace

TEST_F(PositionReadoutTest, SevenRowsOfNumbersSeparatorsAndLabels) {
  g::r(g::S4, 0x4444);
  ASSERT_TRUE(readout(30, 1, 2));
  const u32 sep = kReadoutSeparator;
  // The separator stays in column 36: six digits from column 30 end there, and so do four digits
  // from column 32.
  const rows want = {
      {kPrintHex, 30, 1, 0x12345678u, 6, 0xE000}, {kPrint, 36, 1, sep, 0xC000}, {kPrint, 37, 1, 0x8011C100u, 0xE000},
      {kPrintHex, 30, 2, 1, 6, 0xE000},           {kPrint, 36, 2, sep, 0xC000}, {kPrint, 37, 2, 0x8011C110u, 0xE000},
      {kPrintHex, 30, 3, 0xFFFFFFFFu, 6, 0xE000}, {kPrint, 36, 3, sep, 0xC000}, {kPrint, 37, 3, 0x8011C120u, 0xE000},
      {kPrintHex, 32, 4, 0xFFFF8000u, 4, 0xE000}, {kPrint, 36, 4, sep, 0xC000}, {kPrint, 37, 4, 0x8011C130u, 0xE000},
      {kPrintHex, 32, 5, 0xFFFFFFFFu, 4, 0xE000}, {kPrint, 36, 5, sep, 0xC000}, {kPrint, 37, 5, 0x8011C140u, 0xE000},
      {kPrintHex, 32, 6, 0x0123, 4, 0xE000},      {kPrint, 36, 6, sep, 0xC000}, {kPrint, 37, 6, 0x8011C150u, 0xE000},
      {kPrint, 32, 7, 0x8011C220u, 0xC000},
  };
  EXPECT_EQ(seen(), want);
  EXPECT_EQ(g::r(g::S4), 0x4444u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
  EXPECT_EQ(g::r(g::RA), kHostSite + 8);
}

TEST_F(PositionReadoutTest, TheModeIndexFallsBackToZero) {
  // Modes 4 and 7 lie past the four entries and 0xFFFFFFFF is -1 when signed, so both ends of the
  // index check are covered.
  struct Case {
    u32 mode, str, attr;
  } cases[] = {{0, 0x8011C200u, 0xA000}, {1, 0x8011C210u, 0xB000}, {3, 0x8011C230u, 0xD000},
               {4, 0x8011C200u, 0xA000}, {7, 0x8011C200u, 0xA000}, {0xFFFFFFFFu, 0x8011C200u, 0xA000}};
  for (const auto& c : cases) {
    ASSERT_TRUE(readout(5, 10, c.mode));
    // The mode line sits two columns right of and six rows below the given corner: (5, 10) gives
    // (7, 16).
    EXPECT_EQ(seen().back(), (std::vector<u32>{kPrint, 7, 16, c.str, c.attr})) << c.mode;
  }
}

TEST_F(PositionReadoutTest, TheTablesAreReadFromTheCopyMadeAtEntry) {
  // The first print changes the program's tables; the read-out goes on with
  // what it copied.
  record(kPrintHex, [this] {
    // Fourteen words are six labels, four mode strings and four attributes, so the loop relies on
    // the three tables being adjacent.
    for (u32 i = 0; i < 14; ++i) poke32(kReadoutLabels + 4 * i, 0xBAD00000u);
  });
  ASSERT_TRUE(readout(30, 1, 1));
  const rows got = seen();
  EXPECT_EQ(got[2], (std::vector<u32>{kPrint, 37, 1, 0x8011C100u, 0xE000}));
  // Each of the six rows logs three prints, so entry 17 is the last label and entry 18 the mode
  // line.
  EXPECT_EQ(got[17], (std::vector<u32>{kPrint, 37, 6, 0x8011C150u, 0xE000}));
  EXPECT_EQ(got[18], (std::vector<u32>{kPrint, 32, 7, 0x8011C210u, 0xB000}));
}
