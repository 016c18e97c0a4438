// Fixture of the guest routines' tests: the core's GuestTest (fresh registers
// and RAM, stubs, call records) plus what routine tests need beyond it: a
// log of chip writes, scripted chip reads, cleared video banks and data ROM
// helpers, a stub that returns straight to the test (to stop routines that
// never return), and the interrupt entry through the core's real tick.
#pragma once
#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "core/irq.h"
#include "core/memory.h"
#include "core/registry.h"
#include "core/stop.h"
#include "core/testing/guest_fixture.h"
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/testing/charge_check.h"

struct chip_write {
  u32 addr;
  int size;
  u32 value;
  bool operator==(const chip_write& o) const { return addr == o.addr && size == o.size && value == o.value; }
};
inline std::ostream& operator<<(std::ostream& os, const chip_write& w) {
  return os << std::hex << "{" << w.addr << ", " << w.size << ", " << w.value << "}" << std::dec;
}

namespace routine_test {
inline std::vector<chip_write> writes;
inline std::vector<u32> reads;                   // addresses of chip reads, in order
inline std::map<u32, std::deque<u32>> scripted;  // per address; the last value repeats
inline void on_write(u32 addr, int size, u32 value) { writes.push_back({addr, size, value}); }
inline int on_read(u32 addr, int, u32* value) {
  reads.push_back(addr);
  auto it = scripted.find(addr);
  if (it == scripted.end() || it->second.empty()) return 0;
  *value = it->second.front();
  if (it->second.size() > 1) it->second.pop_front();
  return 1;
}
// The block a routine taken alone finds its arguments in (take_alone).
inline constexpr u32 kAloneArgs = 0x80200000u, kAloneArgsEnd = 0x80210000u, kAloneArgWord = 0x80201000u;
}  // namespace routine_test

class GuestRoutineTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    std::memset(vram_mem, 0, sizeof vram_mem);
    ins_total = 0;
    ins_limit = ~0ull;
    vdl_present_hook = nullptr;
    routine_test::writes.clear();
    routine_test::reads.clear();
    routine_test::scripted.clear();
    gx::io_hook = {routine_test::on_write, routine_test::on_read};
    charge_check::arm(&calls());
  }
  void TearDown() override {
    charge_check::disarm();
    gx::io_hook = {nullptr, nullptr};
    vdl_present_hook = nullptr;
    GuestTest::TearDown();
  }

  // A routine taken alone, on any path its arguments lead it: every other
  // known routine answers at once, a0-a3 point into the block at
  // 0x80200000 (+0x100, +0x200, +0x300, +0x400), every word of which points
  // back into it (0x80201000), and the cabinets are in link mode 1.
  void take_alone(u32 addr) {
    for (u32 i = 0; i < kq_known_count; ++i)
      if (kq_known_routines[i].start != addr) stub(kq_known_routines[i].start);
    using routine_test::kAloneArgs;
    for (u32 a = kAloneArgs; a < routine_test::kAloneArgsEnd; a += 4) poke32(a, routine_test::kAloneArgWord);
    g::r(g::A0, kAloneArgs + 0x100);
    g::r(g::A1, kAloneArgs + 0x200);
    g::r(g::A2, kAloneArgs + 0x300);
    g::r(g::A3, kAloneArgs + 0x400);
    poke32(prog::kLinkMode, 1);
  }

  // Chip writes in order, and the values written to one register.
  const std::vector<chip_write>& chip_writes() const { return routine_test::writes; }
  std::vector<u32> writes_to(u32 addr) const {
    std::vector<u32> v;
    for (const auto& w : routine_test::writes)
      if (w.addr == addr) v.push_back(w.value);
    return v;
  }
  // How often a chip register was read.
  int reads_of(u32 addr) const { return int(std::count(routine_test::reads.begin(), routine_test::reads.end(), addr)); }
  // Each chip read of `addr` answers the next value; the last one repeats.
  void script_read(u32 addr, std::vector<u32> values) {
    routine_test::scripted[addr] = std::deque<u32>(values.begin(), values.end());
  }

  // A stub that records its call and, at its n-th call, returns straight to
  // the test's `run` (a guest return to the host call site), unwinding every
  // guest frame in between.
  void stop_at(u32 addr, int nth = 1) {
    auto count = std::make_shared<int>(0);
    stub(addr, [count, nth](u32) {
      if (++*count == nth) g::r(g::RA, kHostSite + 8);
    });
  }

  // The byte of the data ROM at a guest address (bank A at physical
  // 0x08000000, bank B at 0x0A000000, each mirrored 16 MB higher).
  static u8* rom(u32 addr) {
    const u32 p = addr & 0x0FFFFFFFu;
    return vdl_data + (p & 0x00FFFFFFu) + (p >= 0x0A000000u ? 0x01000000u : 0u);
  }
  static void rom16(u32 addr, u16 v) { be16_store(rom(addr), v); }
  static void rom32(u32 addr, u32 v) { be32_store(rom(addr), v); }

  // Slices of at most 1000 instructions from now on (the budget of GuestTest
  // never runs out), keeping the raised interrupt lines and Cause.
  static void short_slices() {
    const u32 sources = vdl_irq_sources();
    const u32 cause = kq_cop0(C0_CAUSE);
    kq_runtime_reset(1000);
    for (int i = 0; i < IRQ_SOURCES; ++i)
      if (sources & (1u << i)) vdl_irq_set(i, 1);
    kq_set_cop0(C0_CAUSE, cause);
  }
  // Takes a pending interrupt through the core's real entry: a tick at the
  // start of a fresh slice, so that no device time passes first.
  static void take_interrupt() {
    short_slices();
    kq_tick();
  }
};
