// The whole power-on road on a synthetic boot ROM: reset, image check, RAM
// test, monitor start, board set-up, the event loop's first start that loads
// the ELF image, and the ERET into the program; variants of the image, the
// DIP switches and the range table; damaged segment tables; and programs that
// stop into the monitor and are resumed again and again.
#include <random>

#include "core/testing/board_wired.h"
#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;

namespace {

// What the program's first instruction sees.
struct entry_seen {
  int times = 0;
  u32 status = 0, epc = 0, k0 = 0, k1 = 0, sp = 0, gp = 0, ra = 0, fcsr = 0, compare = 0, cause = 0;
  int depth = 0;
  const void* host_frame = nullptr;
};
entry_seen seen;
int stops_wanted;  // times the program stops into the monitor before the run ends
int idle_calls;

void program_entry(u32) {
  int here = 0;
  ++seen.times;
  seen.status = g::mfc0(C0_STATUS);
  seen.epc = g::mfc0(C0_EPC);
  seen.k0 = g::r(g::K0);
  seen.k1 = g::r(g::K1);
  seen.sp = g::r(g::SP);
  seen.gp = g::r(g::GP);
  seen.ra = g::r(g::RA);
  seen.fcsr = g::cfc1();
  seen.compare = g::mfc0(C0_COMPARE);
  seen.cause = g::mfc0(C0_CAUSE);
  seen.depth = sh_n;
  seen.host_frame = &here;
  if (seen.times <= stops_wanted) {
    // Stop: hand the program to the monitor as an exception handler would.
    g::r(g::V0, 1);
    g::jump(boot::EXCEPTION_RETURN);
    return;
  }
  unwind_to_host();
}

// The idle routine of the runs that never post: the monitor would idle for
// ever.
void idle_routine(u32) {
  ++idle_calls;
  unwind_to_host();
}

// The idle routine of the runs that post event 0 (as a debugger's run
// command would), a stub's body: its calls return, up to the 1000th, which
// ends the run.
void idle_posting(u32) {
  ++idle_calls;
  g::wr32(boot::state(boot::MS_POSTED), g::rd32(boot::state(boot::MS_POSTED)) | 1u);
  if (idle_calls + 1 == 1000) kq_override(kIdle, idle_routine);
}

class PowerOn : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    kq_runtime_reset(1000);  // real slices: the devices advance at every tick
    seen = entry_seen{};
    stops_wanted = 0;
    idle_calls = 0;
    put_monitor_tables();
    put_ranges({{0x80000000u, 0x803EFFFFu, 3, 0xF}, {0xBFC00000u, 0xBFFFFFFFu, 1, 0x7}});
    stub(kStepDone);
    stub(kRegister);
    stub(boot::ORDER32, [](u32) { g::r(g::V0, g::r(g::A0)); });
    kq_override(kIdle, idle_routine);
  }
  void power_on(const elf_spec& image) {
    put_elf(image);
    kq_override(image.entry, program_entry);
    ASSERT_TRUE(run(boot::RESET));
  }
  u32 handler(u32 k) { return peek32(boot::HANDLERS + 4 * k); }
};

TEST_F(PowerOn, ReachesTheProgramEntryWithTheLoadedImageAndThePreparedState) {
  const elf_spec image = small_program();
  power_on(image);
  ASSERT_EQ(seen.times, 1);
  EXPECT_EQ(idle_calls, 0);

  // The context's state: the monitor's Status with interrupts on, ERET done.
  EXPECT_EQ(seen.status, 0xF4418001u);
  EXPECT_EQ(seen.epc, image.entry);
  EXPECT_EQ(seen.k0, 0xF4418003u);
  EXPECT_EQ(seen.k1, 0xF4410000u);
  EXPECT_EQ(seen.sp, 0u);  // the program sets up its own stack
  EXPECT_EQ(seen.gp, 0u);
  EXPECT_EQ(seen.fcsr, 0x01000F00u);
  EXPECT_EQ(seen.compare, 0x0043D11Cu);
  EXPECT_EQ(seen.cause & ~0xFC00u, 0u);
  EXPECT_EQ(vdl_ctl_leds, 0xC3);  // the port set-up's last lamp value

  // Segments: copied in order, the second's tail zeroed over the first.
  for (u32 i = 0; i < 0x200; ++i) {
    u8 want = image_byte(0x100 + i);
    if (i >= 0x100 && i < 0x111) want = image_byte(0x400 + i - 0x100);
    if (i >= 0x111 && i < 0x140) want = 0;
    ASSERT_EQ(peek8(0x80010000u + i), want) << "byte " << i;
  }
  for (u32 i = 0; i < 0x41; ++i) ASSERT_EQ(peek8(0x80020000u + i), image_byte(0x500 + i));
  EXPECT_EQ(peek8(0x80020041u), 0u);
  EXPECT_EQ(peek32(0x80010200u), 0u);

  // The monitor's state after its first start.
  EXPECT_EQ(state8(boot::MS_CODE), 0u);  // event 0 was being handled
  EXPECT_EQ(state8(boot::MS_OPTIONS), 0x04u);
  EXPECT_EQ(peek16(boot::state(boot::MS_LEVEL)), 0u);
  EXPECT_EQ(state8(boot::MS_FLAGS), 0u);
  EXPECT_EQ(state32(boot::MS_DESCRIPTOR), boot::DESCRIPTOR);
  EXPECT_EQ(state32(boot::MS_SERVICES), boot::SERVICE_TABLE);
  EXPECT_EQ(handler(31), 0u - boot::HEARTBEAT);
  EXPECT_EQ(handler(0), boot::ENTRY0_HANDLER);
  for (u32 k = 1; k < 31; ++k) EXPECT_EQ(handler(k), boot::DEFAULT_HANDLER);
  EXPECT_EQ(peek32(boot::JUMP_BUFFER + boot::JB_STATUS), 0xF4418000u);
  EXPECT_EQ(peek32(boot::JUMP_BUFFER + boot::JB_RA), boot::EVENT_LOOP);

  // The register service got the Status word with interrupts on.
  bool register_seen = false;
  for (const auto& c : calls()) {
    if (c.addr != kRegister) continue;
    register_seen = true;
    EXPECT_EQ(c.a[0], 40u);
  }
  EXPECT_TRUE(register_seen);
}

// Outcomes of the variants that do not stop the boot on the lamps.
enum class outcome { started, loaded_not_started, load_refused };

struct variant {
  const char* name;
  void (*change)(elf_spec& image);
  u16 dips;
  std::vector<range> ranges;
  outcome want;
};

const std::vector<range> kRam = {{0x80000000u, 0x803EFFFFu, 3, 0xF}};

TEST_F(PowerOn, VariantsOfImageSwitchesAndRangesGiveTheirOutcomes) {
  const variant variants[] = {
      {"good image", [](elf_spec&) {}, 0x00FF, kRam, outcome::started},
      {"e_machine 10", [](elf_spec& s) { s.machine = 10; }, 0x00FF, kRam, outcome::started},
      {"any version byte", [](elf_spec& s) { s.version = 0x5A; }, 0x00FF, kRam, outcome::started},
      {"no pattern test", [](elf_spec&) {}, 0x00FD, kRam, outcome::started},
      {"no start after load", [](elf_spec&) {}, 0x00FB, kRam, outcome::loaded_not_started},
      {"destination not writable",
       [](elf_spec&) {},
       0x00FF,
       {{0x80000000u, 0x803EFFFFu, 1, 0xF}},
       outcome::load_refused},
      {"destination in no range",
       [](elf_spec&) {},
       0x00FF,
       {{0x80100000u, 0x803EFFFFu, 3, 0xF}},
       outcome::load_refused},
      {"segment runs past its range", [](elf_spec& s) { s.segments[2].vaddr = 0x803EFFF0u; }, 0x00FF, kRam,
       outcome::load_refused},
      {"huge file size", [](elf_spec& s) { s.segments[0].filesz = 0xFFFFFFF0u; }, 0x00FF, kRam, outcome::load_refused},
      {"huge memory size", [](elf_spec& s) { s.segments[2].memsz = 0xFFFFFFFFu; }, 0x00FF, kRam, outcome::load_refused},
      // Word accesses only, and a range that ends two bytes into the last
      // segment's first word: nothing fits, the transfer ends there.
      {"range ending inside a word",
       [](elf_spec& s) {
         s.segments[1].filesz = 0x10;
         s.segments[2].filesz = 0x40;
         s.segments[2].memsz = 0x40;
       },
       0x00FF,
       {{0x80000000u, 0x80020002u, 3, 0x4}},
       outcome::load_refused},
      {"file offset past the image", [](elf_spec& s) { s.segments[0].offset = 0xFFFFFF00u; }, 0x00FF, kRam,
       outcome::started},
      {"header table past the image", [](elf_spec& s) { s.phoff = 0x7FFFFFF0u; }, 0x00FF, kRam, outcome::started},
      {"more headers than written", [](elf_spec& s) { s.phnum = 0x40; }, 0x00FF, kRam, outcome::started},
      {"no loadable segment",
       [](elf_spec& s) {
         for (auto& g : s.segments) g.type = 4;
       },
       0x00FF, kRam, outcome::started},
  };
  for (const variant& v : variants) {
    SCOPED_TRACE(v.name);
    SetUp();
    elf_spec image = small_program();
    // Data away from the header table, so that headers read past it are zero.
    image.segments[0].offset = 0x2000;
    image.segments[1].offset = 0x1000;
    image.segments[2].offset = 0x1100;
    v.change(image);
    vdl_ctl_dsw = v.dips;
    put_ranges(v.ranges);
    power_on(image);
    const bool loaded = (state8(boot::MS_OPTIONS) & 0x04u) != 0;
    switch (v.want) {
      case outcome::started:
        EXPECT_EQ(seen.times, 1);
        EXPECT_TRUE(loaded);
        break;
      case outcome::loaded_not_started:
        EXPECT_EQ(seen.times, 0);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(idle_calls, 1);
        EXPECT_EQ(state8(boot::MS_CODE), 0xFFu);
        break;
      case outcome::load_refused:
        EXPECT_EQ(seen.times, 0);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(idle_calls, 1);
        EXPECT_EQ(peek32(boot::CONTEXT + boot::PC_EPC), 0u);  // context not prepared
        break;
    }
    TearDown();
  }
}

// Damaged segment tables from a seeded generator: every one ends with the
// program started or the load refused, within guest memory.
TEST_F(PowerOn, DamagedSegmentTablesEndInAStartOrARefusal) {
  std::mt19937 rng(20240611u);
  const u32 picks[] = {0u, 1u, 3u, 4u, 0x20u, 0x41u, 0x1000u, 0x3FFFF0u, 0x7FFFFFFFu, 0xFFFFFFF0u, 0xFFFFFFFFu};
  auto any = [&]() -> u32 {
    const u32 r = rng();
    return (r & 3u) == 0 ? r : picks[(r >> 2) % (sizeof picks / sizeof picks[0])];
  };
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    SetUp();
    elf_spec image;
    const int n = 1 + int(rng() % 5);
    for (int i = 0; i < n; ++i) {
      segment g;
      g.type = any();
      g.offset = any();
      g.vaddr = (rng() & 1) ? 0x80010000u + (rng() & 0x3FFFFu) : any();
      g.filesz = (rng() & 1) ? rng() % 0x800u : any();
      g.memsz = (rng() & 1) ? g.filesz + rng() % 0x800u : any();
      image.segments.push_back(g);
    }
    power_on(image);
    EXPECT_TRUE(seen.times == 1 || idle_calls == 1);
    // The monitor's own records survive: the loader writes only inside the
    // writable range below the work area.
    EXPECT_EQ(state32(boot::MS_DESCRIPTOR), boot::DESCRIPTOR);
    EXPECT_EQ(peek32(boot::JUMP_BUFFER + boot::JB_RA), boot::EVENT_LOOP);
    TearDown();
  }
}

// A program that stops into the monitor is resumed from the monitor's event
// loop again and again; each cycle runs in the same host frame at the same
// shadow-stack depth.
const void* first_frame;
int first_depth;
bool stayed_level;

void level_watch_entry(u32 pc) {
  int here = 0;
  if (seen.times == 0) {
    first_frame = &here;
    first_depth = sh_n;
    stayed_level = true;
  } else if (&here != first_frame || sh_n != first_depth) {
    stayed_level = false;
  }
  program_entry(pc);
}

TEST_F(PowerOn, StopAndResumeCyclesKeepTheHostAndShadowStacksLevel) {
  stops_wanted = 50;
  stub(kIdle, idle_posting);
  const elf_spec image = small_program();
  put_elf(image);
  kq_override(image.entry, level_watch_entry);
  ASSERT_TRUE(run(boot::RESET));
  EXPECT_EQ(seen.times, stops_wanted + 1);
  EXPECT_TRUE(stayed_level);
  EXPECT_EQ(idle_calls, stops_wanted);
  // Every stop went through the monitor entry, every resume wrote the saved
  // state back and entered the program at its entry again.
  EXPECT_EQ(state8(boot::MS_FLAGS), 0u);
  EXPECT_EQ(peek16(boot::state(boot::MS_LEVEL)), 0u);
  EXPECT_EQ(seen.status, 0xF4418001u);
  EXPECT_EQ(seen.epc, image.entry);
}

}  // namespace
