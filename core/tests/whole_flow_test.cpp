// The game flow's steps after the ranking display, run whole: the attract
// cycle goes on through the two demonstration plays of the flow-step table
// (the timed game states 0x802CF000 and 0x802CEFF8 under their text-layer
// screens) and the screen sequence between them.
#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

// Flow record and the flow steps' words.
constexpr u32 kFlowHalf6 = 0x8033B1F6u;    // halfword +6: 4 from the marking wait step
constexpr u32 kStateResult = 0x802CE8F8u;  // the game state's last result
constexpr u32 kStepStarted = 0x802CE904u;  // 1 from every start routine
constexpr u32 kGameCycle = 0x802CEE34u;    // the second play's entry selector
constexpr u32 kAlternation = 0x802CEE38u;  // the sequence advance's alternation halfword
constexpr u32 kTextMode = 0x802CED28u;     // the text screen mode word
// The timed game states: latches and frame timers.
constexpr u32 kFirstLatch = 0x802CF000u, kFirstTimer = 0x802CEE58u;
constexpr u32 kSecondLatch = 0x802CEFF8u, kSecondTimer = 0x802CE91Cu;
// The panel strip: position, list, counted entries, total width.
constexpr u32 kStripPos = 0x802CE8E0u, kStripList = 0x802CE8E8u, kStripCount = 0x802CE8ECu, kStripTotal = 0x802CE8F0u;
constexpr u32 kSetStrip = 0x8022A860u;   // the set's strip list
constexpr u32 kPairTable = 0x8022A8D0u;  // the second play's node pairs
// Player records and the fields the plays set.
constexpr u32 kRecords = 0x802F4060u, kRecordSize = 1140;
constexpr u32 kNodeWord = 856, kPlayFlags = 0x370, kSettingValue = 0x3A0;
// The working block the first play's start routine resets, and its two
// companion halfwords.
constexpr u32 kWorkingBlock = 0x80230C90u, kBlockCompanions = 0x802C3150u;

// The strip's start (rows 2-5, from column 3 after its gap) drew its five
// printers' panels whole, each printer called with the panel's column, row
// 2 and its value, each over the right-hand cells of the one before: the
// cells of the set's marked entries stay in view (the set stores 0x3000
// plus the entry's number in each; a cell is entry + 91): the millions of
// 7,654,321 in large digits (entries 11 + 6 x 7 on, 2 x 3 at column 3) and
// of 6,543,210 in medium ones (71 + 4 x 6 on, 2 x 2 at column 5), the tens
// of 2,580 frames, 43 seconds (0x43E4 + 12 x 4 on, 3 x 4 at column 7), the
// name glyph of code 5 (0x421B + 4 x 5 on, 2 x 2 at column 10) and the
// lower left of code 29's (0x421B + 4 x 29 + 2, column 12, row 3), and the
// first mark of the mask 0x155, set (entry 795, column 12, row 2). The
// dump is taken 50 frames before the run's end, `steps` frames of the
// strip's step after its start (the step runs once a frame, 2 pixels):
// the step blanks or draws the entering column (columns 60-63 until the
// position reaches -672, then column 0, one more every 16 pixels) and
// blanks the leaving one (column 14 at -736, on from there), so fewer than
// 56 steps leave columns 3-13 as the start drew them.
void expect_strip_printers(const std::string& text, s32 steps) {
  ASSERT_EQ(text.size(), 0x20000u);
  ASSERT_GT(steps, 0);
  ASSERT_LT(steps, 56);
  const auto cell = [&](u32 col, u32 row) {
    const size_t at = 0x1E000 + 128 * row + 2 * col;
    return u32(u8(text[at])) << 8 | u8(text[at + 1]);
  };
  const auto tile = [](u32 entry) { return (0x3000u + entry + 91u) & 0xFFFFu; };
  struct block {
    u32 col, first, width, height;
  };
  const block kBlocks[] = {
      {3, 11 + 6 * 7, 2, 3}, {5, 71 + 4 * 6, 2, 2}, {7, 0x43E4 + 12 * 4, 3, 4}, {10, 0x421B + 4 * 5, 2, 2}};
  for (const block& b : kBlocks)
    for (u32 y = 0; y < b.height; ++y)
      for (u32 x = 0; x < b.width; ++x)
        EXPECT_EQ(cell(b.col + x, 2 + y), tile(b.first + b.width * y + x)) << b.col + x << "," << 2 + y;
  EXPECT_EQ(cell(12, 3), tile(0x421B + 4 * 29 + 2));
  EXPECT_EQ(cell(12, 2), tile(795));
}

// The cycle's ranking display ends at frame 1,945 (scene 30). The first
// play's 7,200 counted frames follow, then the screen sequence of scenes
// 32-35, and the second play from about frame 9,640; the run ends within it.
TEST(WholeFlow, AfterTheRankingsTheCycleRunsBothDemonstrationPlaysOfTheFlowSteps) {
  const whole_run r = run_whole("demonstration plays", 9700, "VDL_TEXTDUMP=9650:strip-text.bin");
  expect_clean(r);
  EXPECT_EQ(r.sword(kTopMode), 11);
  const auto byte = [&](u32 a) { return r.ram.size() > (a & 0x3FFFFFu) ? r.ram[a & 0x3FFFFFu] : 0xFFu; };
  // In the second play's step (37), its game state running, the first's
  // ended after its full timer: the step ends on the frame whose decrement
  // reaches 0, and nothing counts it on after.
  EXPECT_EQ(byte(kSceneByte), 37u);
  EXPECT_EQ(r.word(kSecondLatch), 1u);
  EXPECT_EQ(r.word(kFirstLatch), 0u);
  EXPECT_EQ(r.sword(kFirstTimer), 0);
  EXPECT_EQ(r.word(kStepStarted), 1u);
  EXPECT_EQ(r.sword(kStateResult), 0);  // still running
  // The second play's screen: text mode 8; the game cycle count advanced
  // once (0 to 1) before its state started.
  EXPECT_EQ(r.word(kTextMode), 8u);
  EXPECT_EQ(r.word(kGameCycle), 1u);
  // The panel strip started on the set's list at -736 (side 0): the panel
  // entries' widths written back from the panel table (the printers' 2, 2,
  // 3, 2 and 1, the prompt 0x1B's 14; the gap keeps its 3), seven entries
  // counted, 27 columns in all; every unpaused frame of the step moves the
  // strip by 2 and counts the state's timer down by 1 from 3,600.
  EXPECT_EQ(r.word(kStripList), kSetStrip);
  constexpr s16 kWidths[7] = {3, 2, 2, 3, 2, 1, 14};
  for (u32 i = 0; i < 7; ++i) EXPECT_EQ(s16(r.half(kSetStrip + 4 * i)), kWidths[i]) << i;
  EXPECT_EQ(r.sword(kStripCount), 7);
  EXPECT_EQ(r.sword(kStripTotal), 27);
  const s32 counted = 3600 - r.sword(kSecondTimer);
  EXPECT_GT(counted, 0);
  EXPECT_LT(counted, 3600 - 31);  // before the fade to black
  EXPECT_EQ(r.sword(kStripPos), -736 + 2 * counted);
  // Side 0 at selector 1: entry (1 mod 3) = 1; the own record takes its
  // word 1 with play flags 0x8000, the other record word 0 with
  // 0x80008002. Each play's two nodes lead to each other, so a record's
  // node is one of its entry's two.
  const u32 own = kRecords, other = kRecords + kRecordSize;
  const u32 w0 = r.word(kPairTable + 8), w1 = r.word(kPairTable + 12);
  EXPECT_TRUE(r.word(own + kNodeWord) == w1 || r.word(own + kNodeWord) == w0);
  EXPECT_TRUE(r.word(other + kNodeWord) == w0 || r.word(other + kNodeWord) == w1);
  for (u32 k : {0u, 2u})
    for (u32 w : {0u, 4u}) {
      EXPECT_NE(r.word(own + kNodeWord), r.word(kPairTable + 8 * k + w));
      EXPECT_NE(r.word(other + kNodeWord), r.word(kPairTable + 8 * k + w));
    }
  EXPECT_EQ(r.word(own + kPlayFlags) & 0x80008002u, 0x00008000u);
  EXPECT_EQ(r.word(other + kPlayFlags) & 0x80008002u, 0x80008002u);
  EXPECT_EQ(s16(r.half(own + kSettingValue)), 4);  // written every frame of the second play
  // Between the plays, scenes 32-35: three advances of the screen sequence
  // in all (scenes 28, 32 and 34, none at step 16) flip the alternation
  // halfword 0, 1, 0, 1; the marking wait step of scene 33 left +6 at 4.
  EXPECT_EQ(r.half(kAlternation), 1u);
  EXPECT_EQ(r.half(kFlowHalf6), 4u);
  // Both plays' start and step routines and game states, the panel strip,
  // the raster line it programs (the raster interrupt's dispatch), the
  // players' updates of each play, and the credit panels of the 14-state
  // machine's states 8 and 6.
  for (u32 routine : {0x8001A680u, 0x8001A740u, 0x8001A7DCu, 0x8001A8F0u, 0x8001AD64u, 0x8001E340u, 0x8001E4B0u,
                      0x8001E660u, 0x8001E66Cu, 0x8001E82Cu, 0x80019AB0u, 0x80019C78u, 0x80000824u, 0x80027C2Cu,
                      0x80027D80u, 0x80027D24u, 0x80027A74u, 0x80027BE0u, 0x8001CF88u, 0x8001C9A8u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  // The plays' route nodes name start routines for the own record's hook
  // caller: the first play the working block's reset, which copies the 36
  // halfwords after the block (the set's 0x0A00 + 7i) into it (the set's
  // 0x0100 + 3i before) and sets its two companions to 0x035C and 0 (the
  // set's 0x0111, 0x0222 before); the other slots the routines with
  // nothing to do.
  for (u32 i = 0; i < 36; ++i) {
    EXPECT_EQ(r.half(kWorkingBlock + 2 * i), 0x0A00u + 7u * i) << i;
    EXPECT_EQ(r.half(kWorkingBlock + 72 + 2 * i), 0x0A00u + 7u * i) << i;
  }
  EXPECT_EQ(r.half(kBlockCompanions), 0x035Cu);
  EXPECT_EQ(r.half(kBlockCompanions + 2), 0u);
  for (u32 routine : {0x8008C330u, 0x8008C250u, 0x8008C258u, 0x8008C260u, 0x8008C268u, 0x8008C270u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  expect_strip_printers(slurp(r.dir + "/strip-text.bin"), counted - 50);
  for (u32 routine : {0x8009A1B0u, 0x8009A2FCu, 0x800217F4u, 0x80021598u, 0x8009A438u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// Settings byte 7 (the demonstration sound) on, from the kept backup: the
// set-up mode's demo-sound rule and the flow steps store 2 in the sound
// enable halfword instead of 0, and with the sound mode 2 the sound service
// sends the setting bytes at six tenths every frame. The backup comes from
// a first power-on on a new store (formatted, block 2 the defaults), its
// settings block changed as the edit page would leave it: cell 7 set, the
// block's sum in cell 255 (slots 3 and 63) and the file's sum of the bank.
TEST(WholeFlow, TheDemonstrationSoundSettingLetsTheAttractCycleAndThePlaysSound) {
  char tmpl[] = "/tmp/vdl-demo-sound-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string keep = std::string(tmpl) + "/kept.nv";
  const whole_run first = run_whole("new store", 260, "VDL_BACKUP=" + keep);
  expect_clean(first);
  std::string file = slurp(keep);
  ASSERT_EQ(file.size(), 8u + 65536u + 4u);
  auto cell_at = [](u32 slot, u32 k) { return size_t(8 + 512 * slot + 2 * k); };
  for (u32 slot : {3u, 63u}) {
    ASSERT_EQ(u8(file[cell_at(slot, 7) + 1]), 0u);  // the default: off
    file[cell_at(slot, 7) + 1] = 1;
    u32 sum = 0;
    for (u32 k = 0; k < 255; ++k) sum += u32(u8(file[cell_at(slot, k)])) << 8 | u8(file[cell_at(slot, k) + 1]);
    file[cell_at(slot, 255)] = char(sum >> 8 & 0xFF);
    file[cell_at(slot, 255) + 1] = char(sum & 0xFF);
  }
  u32 bank = 0;
  for (u32 i = 0; i < 65536; ++i) bank += u8(file[8 + i]);
  for (u32 b = 0; b < 4; ++b) file[8 + 65536 + b] = char(bank >> (24 - 8 * b) & 0xFF);
  {
    std::ofstream out(keep, std::ios::binary | std::ios::trunc);
    out << file;
  }
  // Into the first demonstration play (from frame 1,945): its start stops
  // all sounds (the enable halfword 1) and then takes the rule's value.
  const whole_run r = run_whole("demonstration sound", 2000, "VDL_BACKUP=" + keep);
  expect_clean(r);
  EXPECT_NE(r.log.find("[NV] backup RAM loaded from " + keep), std::string::npos);
  EXPECT_EQ(r.ram.size() > 0x2CEE07u ? r.ram[0x2CEE07u] : 0xFFu, 1u);
  EXPECT_EQ(r.ram.size() > (kSceneByte & 0x3FFFFFu) ? r.ram[kSceneByte & 0x3FFFFFu] : 0xFFu, 31u);
  EXPECT_EQ(s16(r.half(0x802CEFC4u)), 2);  // the sound enable halfword
  EXPECT_EQ(s16(r.half(0x802CE8B4u)), 2);  // the demo sound state
  EXPECT_TRUE(entered(r, 0x8009F17Cu));    // the service's setting step of sound mode 2
  // (Without the setting the same road leaves both at 0: the attract run of
  // whole_program_test.cpp.)
  if (!HasFailure()) shell_run("rm -rf " + first.dir + " " + r.dir + " " + tmpl);
}

}  // namespace
