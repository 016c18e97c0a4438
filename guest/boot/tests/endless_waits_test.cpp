// The boot code's endless waits: the lamp failure signal of a bad program
// image or a failing RAM word, and the monitor's idle event loop. They pass
// tick points on every pass, so the emulation goes on (Count advances, frames
// are stepped) until the instruction limit ends the run; the lamp phases are
// watched at every tick.
#include <cstdio>
#include <deque>
#include <utility>
#include <vector>

#include "core/testing/board_wired.h"
#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;

namespace {

constexpr u32 kPhase = 66666666u;

int last_leds;
u32 last_change;

bool signal_value(int leds) { return leds == 0xCC || leds == 0x0F || leds == 0xF0 || leds == 0xFF; }

// Logs every lamp change seen at a tick and, for a change that ends a value
// of the failure signal, whether that value stood for one lamp phase. Tick
// points come at most 1000 instructions (500 Count ticks) apart, so each
// change is seen up to 500 Count ticks late.
void lamp_watch() {
  const int leds = vdl_ctl_leds;
  if (leds == last_leds) return;
  const u32 count = kq_cop0(C0_COUNT);
  std::fprintf(stderr, "lamps %02X\n", leds);
  if (signal_value(last_leds)) {
    const u32 length = count - last_change;
    if (length >= kPhase - 1000 && length <= kPhase + 1000)
      std::fprintf(stderr, "phase ok\n");
    else
      std::fprintf(stderr, "phase of %u Count ticks\n", length);
  }
  last_leds = leds;
  last_change = count;
}

class EndlessWait : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    kq_runtime_reset(1000);
    last_leds = -1;
    last_change = 0;
    put_monitor_tables(false);
    put_ranges({{0x80000000u, 0x803EFFFFu, 3, 0xF}});
    stub(kStepDone);
    stub(kRegister);
    stub(boot::ORDER32, [](u32) { g::r(g::V0, g::r(g::A0)); });
  }
  // Runs from `addr` with the lamp watch until the instruction limit.
  void run_until(u32 addr, u64 limit) {
    ins_limit = limit;
    vdl_present_hook = lamp_watch;
    run(addr);
    std::fprintf(stderr, "returned\n");
    std::exit(9);
  }
};

struct damage {
  const char* name;
  void (*change)(elf_spec& image);
};

// Every failed header check stops the boot before the caches and the RAM
// are touched: the signal starts within the first slice, and the RAM test's
// progress values never show.
TEST_F(EndlessWait, BadImageHeadersStopThePowerOnWithTheImageSignal) {
  const damage damages[] = {
      {"magic", [](elf_spec& s) { s.magic = 0x7F454C47u; }},   {"e_machine 0", [](elf_spec& s) { s.machine = 0; }},
      {"e_machine 3", [](elf_spec& s) { s.machine = 3; }},     {"64-bit class", [](elf_spec& s) { s.cls = 2; }},
      {"little-endian data", [](elf_spec& s) { s.data = 1; }}, {"e_phentsize", [](elf_spec& s) { s.phentsize = 0x38; }},
      {"e_phnum 0", [](elf_spec& s) { s.phnum = 0; }},         {"e_shentsize", [](elf_spec& s) { s.shentsize = 0x40; }},
  };
  for (const damage& d : damages) {
    SCOPED_TRACE(d.name);
    SetUp();
    elf_spec image = small_program();
    d.change(image);
    put_elf(image);
    EXPECT_EXIT(
        run_until(boot::RESET, 2000000), testing::ExitedWithCode(0),
        "^lamps CC\n(\\[H8\\][^\n]*\n)*\\[3D\\][^\n]*\n\\[VDL\\] how far the game got: frame 0, the game's main "
        "loop has not run yet\n\\[VDL\\] 200[0-9]{4} instructions");
  }
}

TEST_F(EndlessWait, ImageSignalAlternatesOnePhaseEach) {
  elf_spec image = small_program();
  image.phnum = 0;
  put_elf(image);
  EXPECT_EXIT(run_until(boot::RESET, 3 * 2 * u64(kPhase) + 100000), testing::ExitedWithCode(0),
              "^lamps CC\nlamps FF\nphase ok\nlamps CC\nphase ok\nlamps FF\nphase ok\n(\\[H8\\][^\n]*\n)*\\[3D\\]");
}

// A word whose upper half does not keep the pattern: code 0x00F0, signal
// 0xFF0F. A ROM word stands in for the failing RAM (writes there are lost).
TEST_F(EndlessWait, FailingRamWordSignalsItsCode) {
  rom32(0xBFC10000u, 0x00005555u);
  g::r(g::A0, 0xBFC10000u);
  g::r(g::A1, 8);
  EXPECT_EXIT(run_until(boot::RAM_TEST, 2 * 2 * u64(kPhase) + 100000), testing::ExitedWithCode(0),
              "^lamps 0F\nlamps FF\nphase ok\nlamps 0F\nphase ok\n(\\[H8\\][^\n]*\n)*\\[3D\\]");
}

// A phase that starts at Count 0xFFFFFF00: its deadline wraps to 0x03F93FAA,
// and it ends only after Count has wrapped and passed that value.
TEST_F(EndlessWait, LampPhaseAcrossTheCountWrapLastsOnePhase) {
  rom32(0xBFC10000u, 0x5555AAAAu);  // the lower half fails: code 0x000F
  kq_set_cop0(C0_COUNT, 0xFFFFFF00u);
  g::r(g::A0, 0xBFC10000u);
  g::r(g::A1, 4);
  EXPECT_EXIT(run_until(boot::RAM_TEST, 2 * u64(kPhase) + 100000), testing::ExitedWithCode(0),
              "^lamps F0\nlamps FF\nphase ok\n(\\[H8\\][^\n]*\n)*\\[3D\\]");
}

// Count set by the test at every tick: a lamp phase ends at the first Count
// read above its deadline (start + 66,666,666), one below and on it keep the
// value; the next phase counts from the Count read that ended this one. A
// phase whose deadline wraps first needs Count at or below the deadline, then
// above it. The watch logs each lamp value with the Count set before it
// showed and ends the run (exit 3 when the log is the expected one).
std::deque<u32> count_script;
u32 count_set;
std::vector<std::pair<int, u32>> lamp_log, lamp_want;

void scripted_clock() {
  const int leds = vdl_ctl_leds;
  if (leds != last_leds) lamp_log.push_back({leds, count_set});
  last_leds = leds;
  if (count_script.empty()) {
    for (const auto& l : lamp_log) std::fprintf(stderr, "lamps %02X after Count %08X\n", l.first, l.second);
    std::exit(lamp_log == lamp_want ? 3 : 4);
  }
  count_set = count_script.front();
  count_script.pop_front();
  kq_set_cop0(C0_COUNT, count_set);
}

TEST_F(EndlessWait, LampPhaseEndsAtTheFirstCountAboveItsDeadline) {
  constexpr u32 kStart = 0x10000000u, kEnd = kStart + kPhase, kNext = kEnd + 1 + kPhase;
  constexpr u32 kWrapStart = 0xFFFFFF00u, kWrapEnd = 0x03F93FAAu;
  struct phase_case {
    const char* name;
    u32 start;
    std::vector<u32> counts;
    std::vector<std::pair<int, u32>> want;
  };
  const phase_case cases[] = {
      {"two phases",
       kStart,
       {kEnd - 1, kEnd, kEnd + 1, kEnd + 2, kNext - 1, kNext, kNext + 1, kNext + 2},
       {{0x0F, kStart}, {0xFF, kEnd + 1}, {0x0F, kNext + 1}}},
      {"deadline beyond the wrap",
       kWrapStart,
       {0xFFFFFFFFu, 0x00000010u, kWrapEnd, kWrapEnd + 1, kWrapEnd + 2},
       {{0x0F, kWrapStart}, {0xFF, kWrapEnd + 1}}},
  };
  for (const phase_case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          rom32(0xBFC10000u, 0x00005555u);  // the upper half fails: lamps 0F
          kq_set_cop0(C0_COUNT, c.start);
          count_set = c.start;
          count_script.assign(c.counts.begin(), c.counts.end());
          lamp_want = c.want;
          g::r(g::A0, 0xBFC10000u);
          g::r(g::A1, 4);
          ins_limit = 10000000;
          vdl_present_hook = scripted_clock;
          run(boot::RAM_TEST);
          std::exit(9);
        },
        testing::ExitedWithCode(3), "");
  }
}

// With nothing posted and no idle routine, the monitor spins in its wait
// for ever; the frames go on and the instruction limit ends the run.
TEST_F(EndlessWait, IdleMonitorKeepsTheEmulationRunning) {
  vdl_ctl_dsw = 0x00FB;  // do not start the program after loading
  put_elf(small_program());
  EXPECT_EXIT(
      {
        vdl_present_hook = [] {
          if (vdl_cycles_now() > 45000000 && g::rd8(boot::STATE) == 0xFF &&
              (g::rd8(boot::state(boot::MS_OPTIONS)) & 0x04u) != 0) {
            std::fprintf(stderr, "monitor waits with the program loaded\n");
            vdl_present_hook = nullptr;
          }
        };
        ins_limit = 50000000;
        run(boot::RESET);
        std::exit(9);
      },
      testing::ExitedWithCode(0),
      "monitor waits with the program loaded\n(.|\n)*\\[VDL\\] 500[0-9]{5} instructions, 1[0-9] frames");
}

}  // namespace
