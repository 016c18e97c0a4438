// Test support for the boot ROM's routines: a fixture with the processor's
// power-on state, a synthetic boot ROM holding only the tables, descriptor
// and texts the boot code reads, a small big-endian MIPS ELF file as the
// program image, and stubs that end a run by unwinding to the test.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/board.h"
#include "core/descriptor.h"
#include "core/irq.h"
#include "core/memory.h"
#include "core/registry.h"
#include "core/stop.h"
#include "core/testing/guest_fixture.h"
#include "guest/boot/boot_support.h"
#include "guest/testing/charge_check.h"

namespace boot_test {

// ---- the synthetic boot ROM ------------------------------------------------------
// Where the test ROM keeps the records the descriptor names.
constexpr u32 kPort = 0xBFC07A00u;
constexpr u32 kServices = 0xBFC07A40u;
constexpr u32 kRanges = 0xBFC07A90u;  // header; entries follow at kRanges + 0x10
constexpr u32 kRangeEntries = kRanges + 0x10;
constexpr u32 kName = 0xBFC07C80u;
constexpr u32 kRxRecord = 0x803F0258u;
constexpr u32 kTxRecord = 0x803F0268u;
// Routine words the test ROM names for routines of other families; the tests
// stub them.
constexpr u32 kStepDone = 0xBFC01CA0u;  // cpu_services +0x24
constexpr u32 kRegister = 0xBFC01D64u;  // cpu_services +0x3C
constexpr u32 kIdle = 0xBFC02EF4u;      // cpu_services +0x1C
constexpr u32 kPoll = 0xBFC02FB0u;      // port_record +0x14
constexpr u32 kSend = 0xBFC033A0u;      // port_record +0x1C
constexpr u32 kReceive = 0xBFC03188u;   // port_record +0x20

inline u32 rom_offset(u32 guest) { return guest & 0x003FFFFFu; }
inline void rom8(u32 guest, u8 v) { vdl_boot[rom_offset(guest)] = v; }
inline void rom16(u32 guest, u16 v) { be16_store(vdl_boot + rom_offset(guest), v); }
inline void rom32(u32 guest, u32 v) { be32_store(vdl_boot + rom_offset(guest), v); }

struct range {
  u32 first, last, flags, widths;
};

inline void put_ranges(const std::vector<range>& ranges) {
  rom32(kRanges, u32(ranges.size()));
  rom32(kRanges + 4, kRangeEntries);
  for (size_t i = 0; i < ranges.size(); ++i) {
    const u32 e = kRangeEntries + 16 * u32(i);
    rom32(e + 0, ranges[i].first);
    rom32(e + 4, ranges[i].last);
    rom32(e + 8, ranges[i].flags);
    rom32(e + 12, ranges[i].widths);
  }
}

// The descriptor, port record, cpu_services, event and default-handler
// tables, with the boot ROM's own routines in the slots of their form.
inline void put_monitor_tables(bool idle_routine = true) {
  using namespace boot;
  rom32(DESCRIPTOR + 0x00, kName);
  rom32(DESCRIPTOR + MD_ORDER, 0);
  rom32(DESCRIPTOR + MD_SETUP, 0xBFC02C74u);
  rom32(DESCRIPTOR + MD_PORT, kPort);
  rom32(DESCRIPTOR + MD_SERVICES, kServices);
  rom32(DESCRIPTOR + MD_RANGES, kRanges);
  rom32(DESCRIPTOR + MD_RX, kRxRecord);
  rom32(DESCRIPTOR + MD_TX, kTxRecord);

  rom16(kPort + 4, 0x400);
  rom8(kPort + PR_FLAGS, 0);  // polled
  rom8(kPort + PR_LINE, 5);
  rom32(kPort + PR_OPEN, 0xBFC02DB0u);
  rom32(kPort + PR_POLL, kPoll);
  rom32(kPort + PR_SEND, kSend);
  rom32(kPort + PR_RECEIVE, kReceive);

  rom32(kServices + CS_INIT, 0xBFC0162Cu);
  rom32(kServices + CS_INSTALL, 0xBFC01730u);
  rom32(kServices + CS_IDLE, idle_routine ? kIdle : 0);
  rom32(kServices + CS_LOCK, 0xBFC00CD0u);
  rom32(kServices + CS_STEP_DONE, kStepDone);
  rom32(kServices + CS_UNLOCK, 0xBFC00CF8u);
  rom32(kServices + CS_REGISTER, kRegister);
  rom32(kServices + CS_MODE, 0xBFC01E28u);

  rom32(EVENT_TABLE + 0, 0xBFC03910u);  // event 0: resume the program
  rom32(EVENT_TABLE + 4 * 6, 0xBFC037D0u);

  static const u32 blocks[6] = {0xBFC015ECu, 0xBFC015F4u, 0xBFC015FCu, 0xBFC01604u, 0xBFC0160Cu, 0xBFC015ECu};
  for (u32 i = 0; i < 6; ++i) rom32(DEFAULT_EVENTS + 4 * i, blocks[i]);
  const char* name = "TEST BOARD";
  for (u32 i = 0; name[i]; ++i) rom8(kName + i, u8(name[i]));
}

// ---- the program image ---------------------------------------------------------------
struct segment {
  u32 type, offset, vaddr, filesz, memsz;
};

struct elf_spec {
  u32 entry = 0x80010000u;
  u32 magic = 0x7F454C46u;
  u8 cls = 1, data = 2, version = 1;
  u16 machine = 8;
  u32 phoff = 0x34;
  u32 shoff = 0;
  u32 flags = 0;
  u16 phentsize = 32;
  int phnum = -1;  // -1: the number of segments
  u16 shentsize = 40;
  u16 shnum = 0;
  std::vector<segment> segments;
};

constexpr u32 kImage = 0x20000u;  // ROM offset of the image

// The image's byte at file offset `o`: distinct values that show misplaced
// copies.
inline u8 image_byte(u32 o) { return u8((o * 7u + 3u) ^ (o >> 8)); }

inline void put_elf(const elf_spec& s) {
  u8* b = vdl_boot + kImage;
  const u32 room = vdl_game.boot_rom_size - kImage;
  // File data first, so that headers placed inside it stay intact.
  for (const segment& g : s.segments) {
    for (u32 i = 0; i < g.filesz && u64(g.offset) + i < room; ++i) b[g.offset + i] = image_byte(g.offset + i);
  }
  be32_store(b + 0, s.magic);
  b[4] = s.cls;
  b[5] = s.data;
  b[6] = s.version;
  be16_store(b + 16, 2);  // ET_EXEC
  be16_store(b + 18, s.machine);
  be32_store(b + 20, 1);
  be32_store(b + 24, s.entry);
  be32_store(b + 28, s.phoff);
  be32_store(b + 32, s.shoff);
  be32_store(b + 36, s.flags);
  be16_store(b + 40, 52);
  be16_store(b + 42, s.phentsize);
  be16_store(b + 44, u16(s.phnum < 0 ? int(s.segments.size()) : s.phnum));
  be16_store(b + 46, s.shentsize);
  be16_store(b + 48, s.shnum);
  for (size_t i = 0; i < s.segments.size(); ++i) {
    if (u64(s.phoff) + 32 * (i + 1) > room) break;
    u8* h = b + s.phoff + 32 * i;
    std::memset(h, 0, 32);
    be32_store(h + 0, s.segments[i].type);
    be32_store(h + 4, s.segments[i].offset);
    be32_store(h + 8, s.segments[i].vaddr);
    be32_store(h + 12, s.segments[i].vaddr);
    be32_store(h + 16, s.segments[i].filesz);
    be32_store(h + 20, s.segments[i].memsz);
  }
}

// A program of three segments; the second lies over the first, so its zeroed
// tail shows in RAM that the RAM test has cleared.
inline elf_spec small_program() {
  elf_spec s;
  s.segments = {{1, 0x100, 0x80010000u, 0x200, 0x200},
                {1, 0x400, 0x80010100u, 0x11, 0x40},  // zeroes a stretch of the first
                {1, 0x500, 0x80020000u, 0x41, 0x41}};
  return s;
}

// ---- the fixture --------------------------------------------------------------------------
class BootTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    std::memset(vdl_boot, 0, VDL_BOOT_BUF);
    ins_total = 0;
    ins_limit = ~0ull;
    vdl_ctl_dsw = 0x00FF;
    vdl_ctl_leds = 0;
    vdl_present_hook = nullptr;
    boot::cache_watch = nullptr;
    // The core's power-on state of the processor.
    kq_set_cop0(C0_STATUS, 0x00400004u);
    kq_set_cop0(C0_COMPARE, 0xFFFFFFFFu);
    kq_set_cop0(C0_PRID, 0x00002200u);
    kq_set_cop0(C0_CONFIG, 0x0002E270u);
    be32_store(R.b + R_FCR0, 0x00002200u);
    charge_check::arm(&calls());
  }
  void TearDown() override {
    charge_check::disarm();
    boot::cache_watch = nullptr;
    vdl_present_hook = nullptr;
    GuestTest::TearDown();
  }

  // Calls a routine with up to four arguments; false when it did not return.
  bool call(u32 addr, u32 a0 = 0, u32 a1 = 0, u32 a2 = 0, u32 a3 = 0) {
    g::r(g::A0, a0);
    g::r(g::A1, a1);
    g::r(g::A2, a2);
    g::r(g::A3, a3);
    return run(addr);
  }
  u32 v0() { return g::r(g::V0); }
  u32 state8(u32 field) { return peek8(boot::STATE + field); }
  u32 state32(u32 field) { return peek32(boot::STATE + field); }
};

// Ends a run from inside the guest: a return to the host's call site unwinds
// every guest frame in between.
inline void unwind_to_host() { g::jr(0xFFFFFFF8u); }  // ra of the fixture's host calls

// ---- a program that takes an exception --------------------------------------------
// The routine at kExcProgram takes one exception at kExcPc the way the
// processor does (EPC, Cause.ExcCode, Status.EXL, an interrupt entry on the
// shadow stack) and enters the vector. When an ERET comes back to it, it
// keeps the registers as they are then and returns to its caller.
constexpr u32 kExcProgram = 0x80012340u;
constexpr u32 kExcPc = kExcProgram + 0x10;

enum class outcome { none, eret, unwound };
struct exception_run {
  u32 vector;
  u32 code;  // Cause.ExcCode
  outcome result;
  u64 regs[32];  // after the ERET
  u64 hi, lo;
  u32 status;
};
inline exception_run g_exc;

inline void program_with_exception(u32) {
  kq_pc = kExcPc;
  kq_set_cop0(C0_EPC, kExcPc);
  kq_set_cop0(C0_CAUSE, (kq_cop0(C0_CAUSE) & ~0x7Cu) | (g_exc.code << 2));
  kq_set_cop0(C0_STATUS, kq_cop0(C0_STATUS) | ST_EXL);
  const int mark = kq_call_push(KQ_IRQ_MARK);
  ++kq_in_irq;
  kq_jump(g_exc.vector, kExcPc);
  --kq_in_irq;
  if (sh_target != mark) {
    g_exc.result = outcome::unwound;  // a long jump passes on to an outer frame
    return;
  }
  sh_target = -1;
  g_exc.result = outcome::eret;
  for (int n = 0; n < 32; ++n) g_exc.regs[n] = g::r64(n);
  g_exc.hi = kq_hi();
  g_exc.lo = kq_lo();
  g_exc.status = kq_cop0(C0_STATUS);
  g::ret();
}

// Prepares the exception for a run of kExcProgram.
inline void arm_exception(u32 vector, u32 code) {
  g_exc = exception_run{};
  g_exc.vector = vector;
  g_exc.code = code;
  kq_override(kExcProgram, program_with_exception);
}

}  // namespace boot_test
