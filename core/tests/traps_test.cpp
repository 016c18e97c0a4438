// Trap and division reports, the stop switch, integer multiply and divide
// into HI/LO with the counts of multiplies and divides they add to, and the
// 8-byte accesses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ostream>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/guest.h"
#include "core/memory.h"
#include "core/runtime.h"
#include "core/stop.h"

namespace {

// Calls the runtime's trap, divide, multiply and 8-byte access routines directly and compares the
// counters, HI/LO, guest memory and captured stderr with worked-out values. All of that state is
// process-wide, so the fixture clears the registers, the report counters and the stop switch
// before a test body runs. The multiply and divide counts are not cleared; the table tests compare
// them before and after a call. A stop would end the test program, so the tests that expect one
// run it in a child process or install a hook that throws.
class TrapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Even an empty value counts as set, so a switch inherited from the caller's environment would
    // end the process at the first trap report.
    unsetenv("VDL_STOP_ON_TRAP");
    std::memset(R.b, 0, sizeof R.b);
    // Tests expect absolute counts, such as 42 traps or 4 division reports, which hold only from a
    // zero start.
    kq_n_traps = 0;
    kq_n_div0 = 0;
    kq_n_fpe = 0;
    kq_frame = 0;
    kq_pc = 0;
  }
  void TearDown() override { unsetenv("VDL_STOP_ON_TRAP"); }
};

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Searching on from pos + 1 rather than past the match also counts overlapping matches.
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

TEST_F(TrapsTest, ReportLines) {
  // This gives the f3 in both lines; addresses are padded to eight digits, so 0x1C00 prints as
  // 0x00001C00.
  kq_frame = 3;
  testing::internal::CaptureStderr();
  kq_mips_trap(0x80001000, 0x1C00);
  kq_trap(0x80002000, 0x80002002, "jump to an address that is no known instruction");
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(log,
            "[TRAP] f3 at 0x80001000 -> 0x00001C00: trap instruction\n"
            "[TRAP] f3 at 0x80002000 -> 0x80002002: jump to an address that is no known instruction\n");
  EXPECT_EQ(kq_n_traps, 2u);
}

TEST_F(TrapsTest, OnlyFirstFortyTrapsAreLogged) {
  testing::internal::CaptureStderr();
  // Both kinds share one count.
  for (u32 i = 0; i < 42; ++i) {
    // The 40th report has i = 39, which is odd, so it is a trap instruction at 0x80001000 + 156 =
    // 0x8000109C. The 41st, at 0x800010A0, must leave no address in the log.
    if (i % 2)
      kq_mips_trap(0x80001000 + 4 * i, 0x1800);
    else
      kq_trap(0x80001000 + 4 * i, 0x80009002, "jump to an address that is no known instruction");
  }
  const std::string log = testing::internal::GetCapturedStderr();
  const std::string further = "[TRAP] (further traps counted, not printed)\n";
  EXPECT_EQ(count(log, "[TRAP] f0 at "), 40u);
  EXPECT_EQ(count(log, further), 1u);
  // The 40th is the last one logged, followed by the one closing line.
  EXPECT_NE(log.find("at 0x8000109C -> 0x00001800: trap instruction\n" + further), std::string::npos) << log;
  EXPECT_EQ(log.find("0x800010A0"), std::string::npos);
  EXPECT_EQ(kq_n_traps, 42u);
}

// lo and hi are the full 64-bit registers: each 32-bit result is sign-extended, for unsigned
// divides too. reports is the expected rise of kq_n_div0, which is 2 for one divide by zero.
struct div_case {
  const char* what;
  bool is_signed;
  u32 a, b;
  u64 lo, hi;
  u32 reports;
};
// GoogleTest finds this by argument type, so it must stay in the type's namespace; a failing case
// then shows its name.
void PrintTo(const div_case& k, std::ostream* os) { *os << k.what; }

// Division truncates toward zero: 7 by -2 gives -3, remainder 7 - 6 = 1, and -7 by 2 gives -3,
// remainder -1. The most negative value by -1 would be 2^31, which does not fit in a signed word,
// so the quotient wraps to 0x80000000; a plain C++ signed division is undefined there.
const div_case kDivCases[] = {
    {"most negative by -1", true, 0x80000000, 0xFFFFFFFF, 0xFFFFFFFF80000000ull, 0, 0},
    {"5 by -1", true, 5, 0xFFFFFFFF, 0xFFFFFFFFFFFFFFFBull, 0, 0},
    {"7 by -2 truncates", true, 7, 0xFFFFFFFE, 0xFFFFFFFFFFFFFFFDull, 1, 0},
    {"-7 by 2: negative remainder", true, 0xFFFFFFF9, 2, 0xFFFFFFFFFFFFFFFDull, 0xFFFFFFFFFFFFFFFFull, 0},
    {"signed by zero", true, 1234, 0, 0, 0, 2},
    {"unsigned 0xFFFFFFFF by 2", false, 0xFFFFFFFF, 2, 0x7FFFFFFF, 1, 0},
    {"unsigned quotient sign-extended", false, 0xFFFFFFFF, 1, 0xFFFFFFFFFFFFFFFFull, 0, 0},
    {"unsigned by 0xFFFFFFFF: no -1 case", false, 5, 0xFFFFFFFF, 0, 5, 0},
    {"unsigned remainder sign-extended", false, 0x80000001, 0x80000002, 0, 0xFFFFFFFF80000001ull, 0},
    {"unsigned by zero", false, 1234, 0, 0, 0, 2},
};

// TrapsTest already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class DivCase : public TrapsTest, public ::testing::WithParamInterface<div_case> {};

TEST_P(DivCase, HiLoAndReports) {
  const div_case& k = GetParam();
  // Non-zero patterns go in first, so an expected 0 in HI or LO proves that the divide wrote it.
  kq_set_hi(0x1111111111111111ull);
  kq_set_lo(0x2222222222222222ull);
  kq_pc = 0x80001234;
  const u32 mults = kq_n_mults, divides = kq_n_divides;
  testing::internal::CaptureStderr();
  if (k.is_signed)
    kq_div(k.a, k.b);
  else
    kq_divu(k.a, k.b);
  const std::string log = testing::internal::GetCapturedStderr();
  // One divide, by zero too; no multiply (the charge check reads the counts).
  EXPECT_EQ(kq_n_divides - divides, 1u);
  EXPECT_EQ(kq_n_mults - mults, 0u);
  EXPECT_EQ(kq_lo(), k.lo) << std::hex << kq_lo();
  EXPECT_EQ(kq_hi(), k.hi) << std::hex << kq_hi();
  EXPECT_EQ(kq_n_div0, k.reports);
  const std::string line =
      std::string("[VDL] ") + (k.is_signed ? "signed" : "unsigned") +
      " divide by zero at 80001234 (MIPS: the result is undefined, no exception); continuing with 0\n";
  // The whole log is compared, so a divide by a non-zero value must print nothing.
  EXPECT_EQ(log, k.reports ? line + line : "");
  EXPECT_EQ(kq_n_traps, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, DivCase, ::testing::ValuesIn(kDivCases),
                         [](const testing::TestParamInfo<div_case>& i) { return "case" + std::to_string(i.index); });

// Each call makes two reports, four in all: both unsigned ones and the first signed one are
// printed, the fourth is only counted. Unlike traps, no closing line follows.
TEST_F(TrapsTest, OnlyThreeDivisionReportsAreLogged) {
  testing::internal::CaptureStderr();
  kq_divu(1, 0);
  kq_div(1, 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(count(log, "\n"), 3u) << log;
  EXPECT_EQ(count(log, "unsigned divide by zero"), 2u);
  EXPECT_EQ(kq_n_div0, 4u);
}

// Getting as far as the count is itself the check, since a stop would end the process first.
TEST_F(TrapsTest, DivisionByZeroDoesNotStop) {
  setenv("VDL_STOP_ON_TRAP", "1", 1);
  testing::internal::CaptureStderr();
  kq_div(1, 0);
  kq_divu(1, 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(kq_n_div0, 4u);
}

struct mult_case {
  const char* what;
  bool is_signed;
  u32 a, b;
  u64 lo, hi;
};
void PrintTo(const mult_case& k, std::ostream* os) { *os << k.what; }

// The 64-bit product is split into words and each is sign-extended on its own. 0x7FFFFFFF * 2 is
// 0xFFFFFFFE, a positive product, yet LO becomes 0xFFFFFFFFFFFFFFFE because bit 31 is set, while
// HI stays 0.
const mult_case kMultCases[] = {
    {"-1 * 1", true, 0xFFFFFFFF, 1, 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFFFFFFFFFull},
    {"low word sign-extended", true, 0x7FFFFFFF, 2, 0xFFFFFFFFFFFFFFFEull, 0},
    {"most negative * 2", true, 0x80000000, 2, 0, 0xFFFFFFFFFFFFFFFFull},
    {"most negative squared", true, 0x80000000, 0x80000000, 0, 0x40000000},
    {"unsigned max squared", false, 0xFFFFFFFF, 0xFFFFFFFF, 1, 0xFFFFFFFFFFFFFFFEull},
    {"unsigned 0x80000000 * 2", false, 0x80000000, 2, 0, 1},
    {"unsigned low word sign-extended", false, 0x40000000, 2, 0xFFFFFFFF80000000ull, 0},
};

class MultCase : public TrapsTest, public ::testing::WithParamInterface<mult_case> {};

TEST_P(MultCase, HiLo) {
  const mult_case& k = GetParam();
  const u32 mults = kq_n_mults, divides = kq_n_divides;
  if (k.is_signed)
    kq_mult(k.a, k.b);
  else
    kq_multu(k.a, k.b);
  EXPECT_EQ(kq_n_mults - mults, 1u);
  EXPECT_EQ(kq_n_divides - divides, 0u);
  EXPECT_EQ(kq_lo(), k.lo) << std::hex << kq_lo();
  EXPECT_EQ(kq_hi(), k.hi) << std::hex << kq_hi();
}

INSTANTIATE_TEST_SUITE_P(Table, MultCase, ::testing::ValuesIn(kMultCases),
                         [](const testing::TestParamInfo<mult_case>& i) { return "case" + std::to_string(i.index); });

TEST_F(TrapsTest, EightByteAccessesAreBigEndianHighWordFirst) {
  // The 0xAA filler on both sides shows that the store changes exactly eight bytes.
  std::memset(vdl_ram + 0x1000, 0xAA, 16);
  // The address is a multiple of 4 but not of 8, so the access must not round it down.
  MWR8(0x80001004, 0x0123456789ABCDEFull);
  const u8 want[] = {0xAA, 0xAA, 0xAA, 0xAA, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0xAA, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(std::memcmp(vdl_ram + 0x1000, want, 16), 0);
  EXPECT_EQ(MRD8(0xA0001004), 0x0123456789ABCDEFull);  // KSEG1 aliases the same RAM
  // Unaligned: the bytes at the given address.
  EXPECT_EQ(MRD8(0x80001006), 0x456789ABCDEFAAAAull);
}

TEST_F(TrapsTest, EightByteAccessAtTheEndOfRamLeavesIt) {
  // The low word lies beyond main RAM: it goes through the board's decode,
  // where nothing answers, so it is dropped and reads 0.
  std::memset(vdl_ram + VDL_RAM_SIZE - 8, 0xAA, 8);
  MWR8(0x80FFFFFC, 0x1122334455667788ull);
  EXPECT_EQ(be32_load(vdl_ram + VDL_RAM_SIZE - 4), 0x11223344u);
  EXPECT_EQ(be32_load(vdl_ram + VDL_RAM_SIZE - 8), 0xAAAAAAAAu);
  EXPECT_EQ(MRD8(0x80FFFFFC), 0x1122334400000000ull);
}

// The stop switch is read at every report: without it the guest goes on,
// with it (any value) the process runs the exit summary and ends with 3.
// The exit summary may write files: the child runs in a fresh directory,
// removed afterwards.
class StopOnTrapTest : public TrapsTest {
 protected:
  void SetUp() override {
    TrapsTest::SetUp();
    std::string tmpl = testing::TempDir() + "vdl_traps_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs the string's own writable buffer.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // With an error code, a failed removal does not throw and the base cleanup still runs.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    TrapsTest::TearDown();
  }
  std::string dir_;
};

TEST_F(StopOnTrapTest, TrapExitsWithThree) {
  // EXPECT_EXIT runs this in a child, so the directory and environment changes never reach the
  // test program. Codes 99 and 0 keep a failed chdir and a missing stop apart from the expected 3.
  auto stop_after_trap = [&] {
    if (chdir(dir_.c_str()) != 0) std::exit(99);
    kq_mips_trap(0x80001000, 0x1C00);  // not set yet: returns
    setenv("VDL_STOP_ON_TRAP", "", 1);
    kq_mips_trap(0x80001008, 0x1400);
    std::exit(0);
  };
  EXPECT_EXIT(stop_after_trap(), ::testing::ExitedWithCode(3),
              "0x80001000 -> 0x00001C00: trap instruction\n(.|\n)*0x80001008 -> 0x00001400: trap instruction\n");
}

TEST_F(StopOnTrapTest, FpExceptionExitsWithThree) {
  auto stop_after_fpe = [&] {
    if (chdir(dir_.c_str()) != 0) std::exit(99);
    setenv("VDL_STOP_ON_TRAP", "1", 1);
    // Set before the divide, because on MIPS the enable bits in this register decide whether a
    // division by zero raises an exception.
    kq_set_fcsr(0x01000F00);
    FOP2(0x3F800000, 0, '/');
    std::exit(0);
  };
  EXPECT_EXIT(stop_after_fpe(), ::testing::ExitedWithCode(3), "\\[FPE\\] f0 at 0x00000000 \\(/\\): divide-by-zero");
}

// The test-only stop hook: every stop reaches it first with its exit code and
// reason, a hook that throws hands control back, and the process goes on;
// FP reports, which the program continues after, do not reach it.
struct stop_seen {
  int code;
  // An owned copy, so the text stays valid after the throw has unwound the function that passed
  // it.
  std::string reason;
};
void throw_stop(int code, const char* reason) { throw stop_seen{code, reason}; }

TEST_F(TrapsTest, StopHookHandsEveryStopBack) {
  struct stop_case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*stop)();
    int code;
    const char* reason;
  };
  const stop_case cases[] = {
      {"trap report", [] { kq_trap(0x80001000u, 0x80001002u, "routine not written yet"); }, EXIT_TRAP,
       "routine not written yet"},
      {"trap instruction", [] { kq_mips_trap(0x80001000u, 0x1C00u); }, EXIT_TRAP, "trap instruction"},
      {"shadow overflow", [] { kq_shadow_overflow(); }, EXIT_SHADOW_OVERFLOW, "shadow stack overflow"},
      {"came back", [] { kq_came_back(7); }, EXIT_CAME_BACK, "call frame 7 came back without a return"},
      {"instruction limit",
       [] {
         // Stepping 10 from 0 lands exactly on the limit, so reaching it is enough to stop.
         ins_total = 0;
         ins_limit = 10;
         vdl_host_step(10);
       },
       EXIT_OK, "instruction limit"},
  };
  vdl_stop_hook = throw_stop;
  for (const stop_case& c : cases) {
    testing::internal::CaptureStderr();
    try {
      c.stop();
      // Reached only if the stop returned; the failure is recorded and the loop goes on to end the
      // capture, which must happen before the next one starts.
      ADD_FAILURE() << c.name << ": the stop came back";
    } catch (const stop_seen& s) {
      EXPECT_EQ(s.code, c.code) << c.name;
      EXPECT_EQ(s.reason, c.reason) << c.name;
    }
    (void)testing::internal::GetCapturedStderr();
  }
  // SetUp does not restore the limit, so leaving it at 10 could stop later tests that step the
  // guest.
  ins_limit = ~0ull;
  testing::internal::CaptureStderr();
  // The throwing hook is still installed and no try surrounds this call, so a stop here would fail
  // the test.
  kq_fpe(0x10u << 12, 0x10u << 7, '/');  // an enabled divide-by-zero report
  (void)testing::internal::GetCapturedStderr();
  // The hook is global too; left in place, it would throw out of later tests.
  vdl_stop_hook = nullptr;
  EXPECT_EQ(kq_n_fpe, 1u);
}

}  // namespace
