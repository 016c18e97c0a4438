// The whole program on the demonstration ROM set: the real start-up, run
// headless for a bounded number of emulated frames (as many guest
// instructions as those frames take), with scripted inputs where a road
// needs them. Each run must end without a trap, an FP stop or a jump to no
// known instruction, and leave the game's own state words as the road
// demands; each prints how many routines of the RAM program it entered.
#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

TEST(WholeProgram, PowerOnWithDefaultSwitchesPassesTheChecksAndReachesTheMainLoop) {
  // The trace leaves out the serial inputs' and the sound CPU's busy waits.
  const whole_run r = run_whole("power-on", 260, "VDL_IOLOG=io.txt VDL_IOLOG_SKIP=D000000,4C3FF00");
  expect_clean(r);
  EXPECT_GE(r.frames(), 259u);
  // The last item's begin routine, the K8W2's data-port read without an
  // address (0x801199C4), read the port at its load (pc 0x801199C8) once
  // for each of the item's two runs: the memory-test screen's and the
  // second pass's.
  u32 port_reads = 0;
  {
    std::istringstream trace(slurp(r.dir + "/io.txt"));
    std::string line;
    while (std::getline(trace, line))
      if (line.find(" Rc AC400000 2 ") != std::string::npos && line.find(" pc 801199C8 ") != std::string::npos)
        ++port_reads;
  }
  EXPECT_EQ(port_reads, 2u);
  EXPECT_TRUE(entered(r, 0x801199C4u));
  // Every memory-test item passed (all three result fields zero).
  for (u32 i = 0; i < 17; ++i) {
    EXPECT_EQ(r.word(kMemoryResults + 8 * i), 0u) << "item " << i;
    EXPECT_EQ(r.word(kMemoryResults + 8 * i + 4), 0u) << "item " << i;
  }
  // The check screens ran: memory test and second pass, sound CPU start,
  // interrupt check; none waited for a button, so the main loop runs the
  // countdown mode (1) that waits for the sound CPU.
  for (u32 routine : {0x801146D0u, 0x80110200u, 0x801191E0u, 0x8000A2B0u, 0x80009A90u, 0x80009AD8u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  EXPECT_GT(r.word(kFrameCounter), 10u);
  EXPECT_EQ(r.sword(kTopMode), 1);
  std::printf("[WHOLE] main loop passes %u; %u routines in the RAM program\n", r.word(kFrameCounter),
              ram_program_routines());
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// After the countdown the set-up mode runs the attract cycle: the opening
// (scenes 20, 21), the flash (22, 23), the title (24-27) and the ranking
// display (28, 29), then the first demonstration play of the flow steps
// (scenes 30, 31: whole_flow_test.cpp follows the cycle on).
TEST(WholeProgram, AttractCycleRunsThroughItsScenesIntoTheFirstDemonstrationPlay) {
  const whole_run r = run_whole("attract", 2000);
  expect_clean(r);
  EXPECT_EQ(r.sword(kTopMode), 11);
  for (u32 routine :
       {0x80017664u, 0x800178D0u, 0x80018660u, 0x80018820u, 0x80018A60u, 0x80018B78u, 0x80018C48u, 0x80018EA0u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  // The ranking display: the sequence advance started it, the wait step
  // held the cycle while its director, scroll, model and row objects ran,
  // and it ended in its last phase (3) with its flag cleared.
  for (u32 routine : {0x8001ABC0u, 0x8001ACC4u, 0x80025444u, 0x80025144u, 0x80024D44u, 0x80024C34u, 0x80024F7Cu})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  EXPECT_EQ(r.word(0x802CE988u), 3u);
  EXPECT_EQ(r.word(0x802CEFFCu), 0u);
  // The wait step's end moved the flow to scene 30, whose start routine
  // began the game state 0x802CF000 and handed over to its step (31) in
  // the same frame; the state's timer counts down from 7,200.
  const u32 scene = r.ram.size() > (kSceneByte & 0x3FFFFFu) ? r.ram[kSceneByte & 0x3FFFFFu] : 0xFF;
  EXPECT_EQ(scene, 31u);
  EXPECT_EQ(r.word(0x802CF000u), 1u);
  const s32 timer = r.sword(0x802CEE58u);
  EXPECT_GT(timer, 7000);
  EXPECT_LT(timer, 7200);
  // The play's start stopped all sounds (the sound enable halfword 1) and
  // then set it from the demonstration sound setting, off: 0.
  EXPECT_EQ(s16(r.half(0x802CEFC4u)), 0);
  EXPECT_EQ(s16(r.half(0x802CE8B4u)), 0);
  EXPECT_EQ(r.sword(kCredits), 0);
  EXPECT_GT(r.word(kFrameCounter), 1700u);
  // The log's end says so: no game, no credit, in the attract cycle's mode,
  // and the play's two records, each given the lives of the settings (3).
  EXPECT_NE(r.log.find("[VDL] how far the game got: frame " + std::to_string(r.frames()) + ", " +
                       std::to_string(r.word(kFrameCounter)) +
                       " passes of the game's main loop, top-level mode 11, no game in play, 0 credits; players in "
                       "play: 1 (this cabinet's, 3 lives) and 2 (3 lives)\n"),
            std::string::npos)
      << r.log.substr(r.log.size() > 2000 ? r.log.size() - 2000 : 0);
  // The countdown handed over only once the sound CPU ran.
  EXPECT_GE(s16(r.half(kSoundRunning)), 1);
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

// Two coins through the I/O board (counted by the sound CPU, converted to
// credits), the start the overlay screen takes once both are in, the
// screen sequence's play-mode choice (its countdown runs out: single play),
// the single-play start screen, the game set-up and then the stage: the
// players' records on the route, the scenery drawn each frame, and the stage's
// objects in the pool, each running its type's handler.
TEST(WholeProgram, CoinsAndStartLeadThroughThePreGameScreensIntoARunningStage) {
  const whole_run r = run_whole("coins and start", 2100, "VDL_PRESS=1@600+6,1@640+6 VDL_POLYDUMP=f2000");
  expect_clean(r);
  // Both coins were taken by the start.
  EXPECT_EQ(r.word(0x802F3D2Cu), 2u);
  // Overlay screen, start request, the screen sequence's steps 0-3, game
  // set-up, the player set-up, the game step and the draw pass.
  for (u32 routine : {0x8001DE4Cu, 0x80019400u, 0x800210D0u, 0x8001F31Cu, 0x8001F384u, 0x8001FC54u, 0x8001FCCCu,
                      0x80012CB0u, 0x80013058u, 0x80013D44u, 0x800B63F0u, 0x80012EE4u, 0x80094D58u, 0x80092120u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  EXPECT_EQ(r.sword(kTopMode), 6);  // play
  // The panels the set leaves without a picture name the four empty panel
  // routines, which the panel drawer called for them: 13 and 15 (the
  // play-mode choice and the single-play start screen), 0 (the credit
  // screens' lines) and 12, all drawn before the game.
  for (u32 routine : {0x80009510u, 0x80009518u, 0x80009520u, 0x80009528u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  // The display lists reached the renderer: models and polygons drawn.
  const size_t at = r.log.rfind("[3D] ");
  ASSERT_NE(at, std::string::npos);
  unsigned long frames = 0, models = 0, immediate = 0, polys = 0;
  ASSERT_EQ(std::sscanf(r.log.c_str() + at, "[3D] %lu frames: %lu model entries, %lu immediate polygons, %lu polygons",
                        &frames, &models, &immediate, &polys),
            4);
  EXPECT_GT(models, 1000u);
  // The stage's own frames draw: the dump of stage frame 2,000 lists each
  // polygon the frame made ("[POLY] ...").
  long stage_polys = 0;
  for (size_t p = r.log.find("[POLY] "); p != std::string::npos; p = r.log.find("[POLY] ", p + 1)) ++stage_polys;
  EXPECT_GE(stage_polys, 20);
  // The stage's objects: the route node's stage script brought in its list
  // (list creation), each listed object activated itself as its multi-part
  // type and waits (activation, the type's head, the branch, the common
  // frame script's resume), and the heads run their types' handlers, one of
  // each family here.
  for (u32 routine : {0x800B56ECu, 0x800B9C4Cu, 0x800B59C0u, 0x800BA330u, 0x80031F94u, 0x800B79E4u, 0x800B7710u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
  for (u32 handler : {0x800E8AF8u, 0x8010D0D0u, 0x800D342Cu, 0x8010E2E4u, 0x80046938u, 0x80079C14u, 0x800886E8u,
                      0x800E50B0u, 0x800E9FE0u, 0x8010BED4u, 0x800F1D7Cu, 0x800450D8u})
    EXPECT_TRUE(entered(r, handler)) << std::hex << handler;
  // Objects of their own ran further script commands, one of each family
  // here.
  for (u32 command : {0x800C6350u, 0x800B7A48u, 0x800F75E8u, 0x800BCD80u, 0x800BA138u, 0x800CB2E0u, 0x800C0D1Cu})
    EXPECT_TRUE(entered(r, command)) << std::hex << command;
  // The pool's active list at the end holds the stage's live objects, each
  // with its own handler.
  u32 active = 0, live = 0;
  std::set<u32> handlers;
  for (s32 i = s16(r.half(kActiveHead)); i >= 0 && active <= kPoolRecords; ++active) {
    const u32 rec = kPool + kPoolRecordSize * u32(i);
    if ((r.half(rec + 8) & 0x8001u) == 0x0001u) {
      ++live;
      handlers.insert(r.word(rec));
    }
    i = s16(r.half(rec + 6));
  }
  EXPECT_LE(active, kPoolRecords);
  EXPECT_GE(live, 150u);
  EXPECT_GE(handlers.size(), 150u);
  std::printf("[WHOLE] stage objects: %u active records, %u live, %zu handlers\n", active, live, handlers.size());
  if (!HasFailure()) shell_run("rm -rf " + r.dir);
}

}  // namespace
