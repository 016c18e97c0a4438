#include "core/testing/guest_fixture.h"

#include <cstring>
#include <map>

#include "core/irq.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "core/testing/kept_registers.h"

namespace {

std::map<u32, std::function<void(u32)>>& bodies() {
  static std::map<u32, std::function<void(u32)>> m;
  return m;
}
std::vector<guest_call_record>* recorder;

// The bytes below the stack top that each case starts with the pattern in
// (the rest of RAM starts zero), as a stack that calls ran on before.
constexpr u32 kStackLeftovers = 0x10000u;
constexpr u8 kStackPattern = 0xA5u;

// A counter's move since `at`. A case that set the counter back by hand to
// check it from zero has its moves counted from that zero.
u32 moved(u32 now, u32 at) { return now >= at ? now - at : now; }

void stub_trampoline(u32 pc) {
  if (recorder) {
    recorder->push_back(guest_call_record{.addr = pc,
                                          .a = {g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3)},
                                          .sp = g::r(g::SP),
                                          .ra = g::r(g::RA),
                                          .cycles = vdl_cycles_now(),
                                          .mults = kq_n_mults,
                                          .divides = kq_n_divides,
                                          .pc_at = kq_pc,
                                          .irq = kq_in_irq});
  }
  const int depth = sh_n - 1;  // the stub's call
  std::vector<guest_call_record>* const log = recorder;
  const size_t at = log ? log->size() - 1 : 0;
  auto it = bodies().find(pc);
  if (it != bodies().end() && it->second) it->second(pc);
  if (log && log == recorder && at < log->size()) {
    guest_call_record& r = (*log)[at];
    r.done = true;
    r.cycles_out = vdl_cycles_now();
    r.mults_out = kq_n_mults;
    r.divides_out = kq_n_divides;
    r.calls_out = u32(log->size());
  }
  g::ret();
  if (sh_target != depth) kept_registers::unwinding(sh_target);
}

}  // namespace

void GuestTest::SetUp() {
  // A table's row that sets the fixture up again ends the previous row's
  // count here.
  if (armed_) check_reports();
  armed_ = true;
  std::memset(R.b, 0, sizeof R.b);
  std::memset(vdl_ram, 0, VDL_RAM_SIZE);
  // The stack below the stack top holds what earlier calls left there, not
  // zeros: a frame slot that a routine reads before it sets it reads this.
  std::memset(vdl_ram + ((GuestTest::kStackTop - kStackLeftovers) & 0x00FFFFFFu), kStackPattern, kStackLeftovers);
  kq_runtime_reset(1 << 30);
  kq_pc = 0;
  kq_frame = 0;
  g::r(g::SP, kStackTop);
  kq_overrides_clear();
  bodies().clear();
  calls_.clear();
  recorder = &calls_;
  mark_reports(0, 0, 0);
  // Every case also holds each routine it runs to the registers the calling
  // convention keeps, from distinct values that the case may overwrite.
  kept_registers::arm(true);
}

void GuestTest::TearDown() {
  // A table's row that tears down is checked here; the framework's own
  // TearDown after it then checks only what came later.
  check_reports();
  kept_registers::disarm();
  mark_reports(0, 0, 0);
  armed_ = false;
  kq_overrides_clear();
  bodies().clear();
  recorder = nullptr;
}

void GuestTest::expect_reports(u32 traps, u32 div0, u32 fpe) {
  check_reports();
  mark_reports(traps, div0, fpe);
}

void GuestTest::mark_reports(u32 traps, u32 div0, u32 fpe) {
  traps_at_ = kq_n_traps;
  div0_at_ = kq_n_div0;
  fpe_at_ = kq_n_fpe;
  traps_want_ = traps;
  div0_want_ = div0;
  fpe_want_ = fpe;
}

void GuestTest::check_reports() {
  const u32 traps = moved(kq_n_traps, traps_at_);
  const u32 div0 = moved(kq_n_div0, div0_at_);
  const u32 fpe = moved(kq_n_fpe, fpe_at_);
  if (traps != traps_want_ || div0 != div0_want_ || fpe != fpe_want_) {
    ADD_FAILURE() << "runtime reports: " << traps << " traps or unfollowed jumps (" << traps_want_ << " declared), "
                  << div0 << " integer divisions by zero (" << div0_want_ << " declared), " << fpe << " FP exceptions ("
                  << fpe_want_ << " declared)";
  }
}

void GuestTest::stub(u32 addr, std::function<void(u32)> body) {
  bodies()[addr] = std::move(body);
  kq_override(addr, stub_trampoline);
}

void GuestTest::stub_ret(u32 addr, u32 v0) {
  stub(addr, [v0](u32) { g::r(g::V0, v0); });
}

std::vector<u32> GuestTest::called_addrs() const {
  std::vector<u32> v;
  for (const auto& c : calls_) v.push_back(c.addr);
  return v;
}

bool GuestTest::run(u32 addr) {
  kq_pc = kHostSite;
  const int before = sh_n;
  const bool ok = g::call(addr);
  return ok && sh_n == before;
}

void GuestTest::poke_bytes(u32 a, const std::vector<u8>& bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) g::wr8(a + u32(i), bytes[i]);
}

void GuestTest::poke_str(u32 a, const char* s) {
  do {
    g::wr8(a++, u8(*s));
  } while (*s++);
}

void GuestTest::fill(u32 a, u32 n, u8 canary) {
  for (u32 i = 0; i < n; ++i) g::wr8(a + i, canary);
}
