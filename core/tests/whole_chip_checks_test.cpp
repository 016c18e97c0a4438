// The power-on checks of the demonstration set's second form
// (`vdl_demo_set --chip-checks`): sixteen of the memory test's items test
// memories of the chips through their own access records, and the
// interrupt check checks the geometry chip's, the link's and the timer's
// interrupts besides the raster and the sound CPU.
#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

constexpr size_t kTilemapInDump = 0x1E000;  // the text layer's tile map in a VDL_TEXTDUMP dump
constexpr u32 kDumpFrame = 300;

TEST(WholeChipChecks, TheChipsMemoriesPassAndTheTimerAloneFailsTheInterruptCheck) {
  const whole_run r = run_whole("chip checks", kDumpFrame + 5,
                                "VDL_TEXTDUMP=" + std::to_string(kDumpFrame) + ":text.bin", "--chip-checks");
  expect_clean(r);

  // The memory test: items 14-16 are the K4F6 memory (through its address
  // and data registers), work RAM framed by the K7B3's begin and end, and
  // the K8W2's third RAM (through its chip address and data port, framed by
  // the K8W2's begin and end); items 6, 7 and 9-13 more stretches of that
  // RAM, each framed by two of the K8W2's routines without arguments; items
  // 0-5 words of the K7B3's memories (its two regions, its SRAM and the
  // second half of its PCZ table, 13 bits wide) through its word read and
  // write, framed by its address-line tests, its counters scaled, its bank
  // mode set to 1 and back, its bank mode read and its presence test; item
  // 8 plain work RAM framed by the interrupts turned off and back on (the
  // start-up, which waits on interrupt-driven frames, reaches the interrupt
  // check's screen below only with them on again). Each
  // item's result record (0x802D2F50 + 8 x item: the bits that failed the
  // walking one and the walking zero, the offsets that failed the address
  // lines) reads 0, and the error line of a failed item never ran.
  for (u32 item : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 15u, 16u}) {
    EXPECT_EQ(r.word(0x802D2F50u + 8 * item), 0u) << item;
    EXPECT_EQ(r.word(0x802D2F54u + 8 * item), 0u) << item;
  }
  EXPECT_FALSE(entered(r, 0x80115E50u));
  for (u32 routine : {0x80115424u, 0x8011545Cu, 0x80115474u, 0x8011548Cu, 0x801154D8u, 0x80115520u, 0x80115540u,
                      0x80115560u, 0x80119870u, 0x8011988Cu, 0x80119A14u, 0x801199D4u, 0x801198C4u, 0x801198A8u,
                      0x801198E0u, 0x801198F0u, 0x80119904u, 0x80119918u, 0x8011992Cu, 0x80119940u, 0x80119954u,
                      0x80119968u, 0x80119984u, 0x801199A0u, 0x8011997Cu, 0x801199BCu, 0x80025784u, 0x80025738u,
                      0x80025F34u, 0x800260A0u, 0x8002621Cu, 0x80026398u, 0x80025D44u, 0x80025D84u, 0x80025DC4u,
                      0x80025E20u, 0x800256D0u, 0x800256A0u, 0x800266D0u, 0x80025EF4u, 0x80000790u, 0x80000778u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;

  // The interrupt check's screen: each entry's name at column 6 of rows 8,
  // 10, ..., 16 and its mark at column 26: "OK" in attribute 0x4000 when the
  // source's line dropped once cleared and rose once raised, "NG" in
  // attribute 0x2000 when its raise was never seen. The link's raise writes
  // 0xFFFB to link register 1, which raises the link interrupt also while
  // the link is off; the geometry chip's sends the command 0x4F02 and its
  // two parameter words to the chip's programmed port. The timer's line,
  // due 4,000 counts after its raise, is taken and cleared by the system
  // layer's timer handler, enabled all along, before the wait sees it: the
  // timer fails, and the screen shows the prompt at column 11 of row 29 and
  // waits for player 1.
  const std::string text = slurp(r.dir + "/text.bin");
  ASSERT_EQ(text.size(), 0x20000u);
  auto row_text = [&](u32 col, u32 row, u32 n, u32 attr) {
    std::string s;
    for (u32 i = 0; i < n; ++i) {
      const size_t at = kTilemapInDump + 128 * row + 2 * (col + i);
      const u32 tile = u32(u8(text[at])) << 8 | u8(text[at + 1]);
      s += tile >= attr && tile < attr + 0x80 ? char(tile - attr) : '?';
    }
    return s;
  };
  EXPECT_EQ(row_text(5, 5, 14, 0), "INTERRUPT TEST");
  const struct {
    const char* name;
    bool passes;
  } entries[5] = {{"GEOMETRY", true}, {"LINK", true}, {"TIMER", false}, {"RASTER", true}, {"SOUND CPU", true}};
  for (u32 i = 0; i < 5; ++i) {
    const std::string name = entries[i].name;
    EXPECT_EQ(row_text(6, 8 + 2 * i, u32(name.size()), 0), name);
    EXPECT_EQ(row_text(26, 8 + 2 * i, 2, entries[i].passes ? 0x4000 : 0x2000), entries[i].passes ? "OK" : "NG") << name;
  }
  EXPECT_EQ(row_text(11, 29, 12, 0), "PUSH TRIGGER");
  // The clear and raise cases of the three sources, and the wait for player 1.
  for (u32 routine : {0x801193E0u, 0x801193FCu, 0x80119418u, 0x801196DCu, 0x801196FCu, 0x80119734u, 0x801101D0u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

}  // namespace
