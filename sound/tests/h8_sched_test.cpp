// Scheduling of the two H8 CPUs against main-CPU time: the IRQ1 line events,
// the control window's start and stop, the vertical-blank input, start-up
// with missing ROMs and the exit report.
#include "sound/k9t4.h"
#include "sound/tests/h8_test_board.h"

using namespace h8test;

namespace {

const game_descriptor& G = vdl_game;

// Main-CPU tick of pixel clock p (rounded up), pixel 0 being the start of
// vertical blank.
u64 tick_of(u64 p) { return (p * G.pixel_den + G.pixel_num - 1) / G.pixel_num; }
u64 line_tick(u64 k) { return tick_of(814 * k); }
u64 release_tick(u64 j) { return tick_of(36662 + 37476 * j); }

int entries;
s64 spins;
h8r::task idle_loop(u32) {
  ++entries;
  for (;;) {
    ++spins;
    h8r::charge(4);
    co_await h8r::tick(kSubEntry + 2);
  }
}

class H8Sched : public H8Board {
 protected:
  void SetUp() override {
    power_on(false, true);  // the sound CPU alone: long runs stay cheap
    entries = 0;
    spins = 0;
  }
};

TEST_F(H8Sched, Irq1RisesAtLines0And1And47OfTheFirstFrame) {
  std::vector<u64> rises, falls;
  u8 was = h8b::irq1_pin;
  const u64 frame = tick_of(814 * 525);
  while (now_ < frame) {
    run_ticks(500);
    if (h8b::irq1_pin != was) (h8b::irq1_pin ? rises : falls).push_back(now_);
    was = h8b::irq1_pin;
  }
  // Steps of 500 ticks: each change is seen in the step holding its event.
  auto step_of = [](u64 t) { return (t + 499) / 500 * 500; };
  ASSERT_EQ(rises.size(), 3u);
  EXPECT_EQ(rises[0], step_of(line_tick(45)));
  EXPECT_EQ(rises[1], step_of(line_tick(46)));
  EXPECT_EQ(rises[2], step_of(line_tick(92)));
  ASSERT_GE(falls.size(), 3u);
  EXPECT_EQ(falls[0], step_of(release_tick(0)));
  EXPECT_EQ(h8b::sub_p8 & 0x02, h8b::irq1_pin ? 0 : 0x02);
}

TEST_F(H8Sched, EventsAtNowAreApplied) {
  const u64 f = line_tick(45);
  vdl_h8_run(f - 1);
  EXPECT_EQ(h8b::irq1_pin, 0);
  vdl_h8_run(f);
  EXPECT_EQ(h8b::irq1_pin, 1);
  EXPECT_EQ(h8b::sub_p8 & 0x02, 0);
  vdl_h8_run(release_tick(0));
  EXPECT_EQ(h8b::irq1_pin, 0);
  EXPECT_EQ(h8b::sub_p8 & 0x02, 0x02);
}

TEST_F(H8Sched, LineEventGoesBeforeReleaseAtTheSameClock) {
  // Release 2441 and line event 112427 (screen line 32) share a pixel clock.
  ASSERT_EQ(814ull * 112427, 36662ull + 37476ull * 2441);
  const u64 f = line_tick(112427);
  vdl_h8_run(f - 1);
  EXPECT_EQ(h8b::irq1_pin, 1) << "line 31 asserted it";
  vdl_h8_run(f);
  EXPECT_EQ(h8b::irq1_pin, 0) << "asserted by line 32, then released";
}

// Releases that fall just before the lines on each side of the asserted
// block (screen lines 0-71; line event k is screen line (k + 480) mod 525):
//   j = 57:  36662 + 37476 x 57  = 2172794, between events 2669 and 2670 (2172566, 2173380);
//            2670 is screen line 3150 mod 525 = 0: asserted again.
//   j = 114: 4308926, between 5293 and 5294 (4308502, 4309316); 5294 is screen line 524:
//            low until 5295 (screen line 0).
//   j = 184: 6932246, between 8516 and 8517 (6932024, 6932838); 8517 is screen line 72: low.
//   j = 241: 9068378, between 11140 and 11141 (9067960, 9068774); 11141 is screen line 71.
TEST_F(H8Sched, Irq1IsAssertedFromScreenLine0ThroughLine71Only) {
  struct Case {
    u64 release, line;
    u8 pin;
  } cases[] = {{57, 2670, 1}, {114, 5294, 0}, {114, 5295, 1}, {184, 8517, 0}, {241, 11141, 1}};
  for (const Case& c : cases) {
    vdl_h8_run(release_tick(c.release));
    EXPECT_EQ(h8b::irq1_pin, 0) << "released by " << c.release;
    vdl_h8_run(line_tick(c.line) - 1);
    EXPECT_EQ(h8b::irq1_pin, 0) << c.line;
    vdl_h8_run(line_tick(c.line));
    EXPECT_EQ(h8b::irq1_pin, c.pin) << "line event " << c.line;
  }
}

TEST_F(H8Sched, StartStopAndRestart) {
  sub_routine(kSubEntry, idle_loop);
  run_ms(1);
  EXPECT_EQ(entries, 0) << "held until started";
  EXPECT_EQ(h8b::sub.states, s64(now_ / 10)) << "a held CPU keeps up without running";
  testing::internal::CaptureStderr();
  EXPECT_EQ(vdl_h8_main_write(0x04C3FF0A, 2, 0x0001), 1);
  run_ms(1);
  EXPECT_EQ(entries, 1);
  EXPECT_GT(spins, 0);
  // Run to the same moment, overshooting by at most the last pass.
  EXPECT_GE(h8b::sub.states, s64(now_ / 10));
  EXPECT_LT(h8b::sub.states, s64(now_ / 10) + 4);
  vdl_h8_main_write(0x04C3FF0A, 2, 0x0000);
  const s64 spun = spins;
  run_ms(1);
  EXPECT_EQ(spins, spun) << "stopped";
  vdl_h8_main_write(0x04C3FF0B, 1, 0x80);
  run_ms(1);
  EXPECT_EQ(entries, 2) << "every start is a reset";
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[H8] sub-CPU started (main frame 0)\n[H8] sub-CPU stopped\n[H8] sub-CPU started (main frame 0)\n");
}

TEST_F(H8Sched, StartWhileIrq1HighMarksThePinWithoutAnEdge) {
  sub_routine(kSubEntry, idle_loop);
  vdl_h8_run(line_tick(45));
  ASSERT_EQ(h8b::irq1_pin, 1);
  testing::internal::CaptureStderr();
  start_sub();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(h8b::subp.irq_pins & 0x02, 0x02);
  EXPECT_EQ(h8b::subp.isr & 0x02, 0);
}

TEST_F(H8Sched, ProgramWithoutRoutinesStopsCleanly) {
  sub_routine(kSubEntry, nullptr);  // nothing at the reset vector
  testing::internal::CaptureStderr();
  start_sub();
  run_ms(2);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[H8] sub-CPU: UNTRANSLATED code at 000100 -- the CPU stops here\n"), std::string::npos) << log;
  EXPECT_TRUE(h8b::sub.sleeping);
  EXPECT_EQ(h8b::sub.states, s64(now_ / 10)) << "its clock runs on";
}

TEST_F(H8Sched, ControlWindow) {
  for (u32 a = 0x04C3FF00; a < 0x04C3FF10; ++a) EXPECT_EQ(vdl_h8_main_write(a, 1, 0), 1) << std::hex << a;
  EXPECT_EQ(vdl_h8_main_write(0x04C3FEFF, 1, 0), 0);
  EXPECT_EQ(vdl_h8_main_write(0x04C3FF10, 2, 0), 0);
  // The sound CPU raises main-CPU source 2 through its own bus; word 2 of the
  // window lowers it.
  h8b::sub_wr16(nullptr, 0x300020, 0x3171);
  EXPECT_EQ(vdl_irq_is(IRQ_SUB), 0);
  h8b::sub_wr16(nullptr, 0x300020, 0x3170);
  EXPECT_EQ(vdl_irq_is(IRQ_SUB), 1);
  vdl_h8_main_write(0x04C3FF02, 2, 0);  // words 1 and 3 leave it
  vdl_h8_main_write(0x04C3FF06, 2, 0);
  EXPECT_EQ(vdl_irq_is(IRQ_SUB), 1);
  vdl_h8_main_write(0x04C3FF05, 1, 0);  // the second byte of word 2
  EXPECT_EQ(vdl_irq_is(IRQ_SUB), 0);
  h8b::sub_wr16(nullptr, 0x300020, 0x3171);
  h8b::sub_wr16(nullptr, 0x300020, 0x3170);
  vdl_h8_main_write(0x04C3FF04, 2, 0);
  EXPECT_EQ(vdl_irq_is(IRQ_SUB), 0);
}

// Word 5 starts the sound CPU on a value whose low 16 bits are not 0: bits
// above them alone stop it.
TEST_F(H8Sched, OnlyTheLow16BitsOfWord5Count) {
  sub_routine(kSubEntry, idle_loop);
  testing::internal::CaptureStderr();
  vdl_h8_main_write(0x04C3FF0A, 4, 0x00010000);
  EXPECT_EQ(h8b::sub_running, 0);
  vdl_h8_main_write(0x04C3FF0A, 4, 0x00018000);
  EXPECT_EQ(h8b::sub_running, 1);
  vdl_h8_main_write(0x04C3FF0A, 4, 0xFFFF0000);
  EXPECT_EQ(h8b::sub_running, 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[H8] sub-CPU stopped\n[H8] sub-CPU started (main frame 0)\n[H8] sub-CPU stopped\n");
  vdl_h8_main_write(0x04C3FF08, 2, 1);  // word 4: nothing
  EXPECT_EQ(h8b::sub_running, 0);
  vdl_h8_main_write(0x04C3FF0C, 2, 1);  // word 6: nothing
  EXPECT_EQ(h8b::sub_running, 0);
}

TEST_F(H8Sched, VerticalBlankInput) {
  vdl_h8_vblank(1);
  EXPECT_EQ(h8b::sub_pb & 0x80, 0x80);
  EXPECT_EQ(h8b::sub_port_in(nullptr, 11) & 0xC0, 0xC0);
  vdl_h8_vblank(0);
  EXPECT_EQ(h8b::sub_port_in(nullptr, 11) & 0xC0, 0x40);
  // Running, with the A/D converter's external trigger on: the end of
  // vertical blank starts a conversion.
  sub_routine(kSubEntry, idle_loop);
  testing::internal::CaptureStderr();
  start_sub();
  testing::internal::GetCapturedStderr();
  run_ms(0.1);
  h8b::subp.adcr = 0x80;
  vdl_h8_vblank(1);
  EXPECT_EQ(h8b::subp.adcsr & 0x20, 0);
  vdl_h8_vblank(0);
  EXPECT_EQ(h8b::subp.adcsr & 0x20, 0x20);
}

TEST_F(H8Sched, MissingRoms) {
  power_on(false, false);
  EXPECT_NE(log_.find("[H8] no zql1vera.3: no sub-CPU\n"), std::string::npos);
  EXPECT_NE(log_.find("[H8] no zqlioprog.ic3: no I/O board\n"), std::string::npos);
  EXPECT_NE(log_.find("/wave-low.bin: the K9T4 is silent\n"), std::string::npos);
  EXPECT_NE(log_.find("[H8] cannot read " + dir_ + "/wave-high.bin\n"), std::string::npos);
  vdl_h8_run(10 * kTicksPerMs);
  EXPECT_EQ(h8b::line_k, 0u) << "nothing to run: nothing happens";
  EXPECT_EQ(vdl_h8_main_write(0x04C3FF0A, 2, 1), 1);
  EXPECT_EQ(h8b::sub_running, 0);
}

// An empty wave file counts as missing; one byte is a wave ROM, the rest 0.
TEST_F(H8Sched, EmptyWaveFileIsMissingAndOneByteIsRead) {
  power_on(false, false);
  ASSERT_TRUE(write_file(dir_ + "/" + vdl_game.wave_roms[0], {}));
  ASSERT_TRUE(write_file(dir_ + "/" + vdl_game.wave_roms[1], {0x5A}));
  testing::internal::CaptureStderr();
  vdl_h8_init(dir_.c_str());
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[H8] cannot read " + dir_ + "/" + vdl_game.wave_roms[0] + ": the K9T4 is silent\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("cannot read " + dir_ + "/" + vdl_game.wave_roms[1]), std::string::npos) << log;
  ASSERT_NE(g_k9t4.wave, nullptr);
  EXPECT_EQ(g_k9t4.wave[0x800000], 0x5A);
  EXPECT_EQ(g_k9t4.wave[0x800001], 0x00);
}

TEST_F(H8Sched, ExitReport) {
  power_on(true, true);
  run_ms(40);
  ASSERT_GT(n_irq[1][19], 0u);
  testing::internal::CaptureStderr();
  vdl_h8_report();
  const std::string log = testing::internal::GetCapturedStderr();
  char want[200];
  std::snprintf(want, sizeof want, "[H8] sub-CPU: PC 000000 CCR 00, %lld states; interrupts:\n",
                (long long)h8b::sub.states);
  EXPECT_EQ(log.substr(0, log.find('\n') + 1), want);
  std::snprintf(want, sizeof want, "[H8] I/O board: PC %06X CCR %02X, %lld states; interrupts: 19:%lu\n",
                unsigned(h8b::io.pc), unsigned(h8b::io.ccr), (long long)h8b::io.states, (unsigned long)n_irq[1][19]);
  EXPECT_EQ(log.substr(log.find('\n') + 1), want);
}

}  // namespace

namespace {

class H8SchedLogs : public H8Sched {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(H8SchedLogs, TraceEveryNthFrame) {
  EXPECT_EXIT(
      {
        setenv("VDL_H8TRACE", "2", 1);
        H8Sched::SetUp();
        kq_frame = 3;
        vdl_h8_vblank(1);
        kq_frame = 4;
        vdl_h8_vblank(1);
        vdl_h8_vblank(0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "^\\[H8T\\] frame 4 sub PC 000000 ccr 00 \\(held\\) io PC 0000 sense 0 irq 13:0 26:0 53:0 io28:0\n$");
}

TEST_F(H8SchedLogs, BadTraceSettingIsIgnored) {
  for (const char* v : {"often", "-1"}) {
    EXPECT_EXIT(
        {
          setenv("VDL_H8TRACE", v, 1);
          H8Sched::SetUp();
          vdl_h8_vblank(1);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), std::string("^\\[H8\\] VDL_H8TRACE=") + v + " is no frame count: no trace\n$")
        << v;
  }
}

}  // namespace
