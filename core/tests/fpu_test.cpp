// Guest single precision: host results, R4650 cause and flag bits, the FCSR
// update, and the "[FPE]" reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#include "core/memory.h"
#include "core/runtime.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

// Single-precision bit patterns used below.
constexpr u32 ONE = 0x3F800000, TWO = 0x40000000, THREE = 0x40400000, FOUR = 0x40800000, SIX = 0x40C00000;
constexpr u32 ZERO = 0x00000000, NEG_ZERO = 0x80000000, NEG_ONE = 0xBF800000;
constexpr u32 INF = 0x7F800000, NINF = 0xFF800000;
constexpr u32 DEFAULT_NAN = 0xFFC00000;
constexpr u32 SNAN = 0x7FC00000;    // bit 22 set: signalling on the R4650
constexpr u32 QNAN = 0x7F800001;    // bit 22 clear: quiet on the R4650
constexpr u32 DENORM = 0x00000001;  // 2^-149
constexpr u32 P2_M70 = 0x1C800000, P2_M70_NEXT = 0x1C800001, P2_M100 = 0x0D800000, P2_P100 = 0x71800000;
constexpr u32 P2_P40 = 0x53800000, P2_M125 = 0x01000000, ONE_HALF_M126 = 0x00C00000;
constexpr u32 P2_M30 = 0x30800000, P2_P30 = 0x4E800000, P2_M24 = 0x33800000, P2_P10 = 0x44800000;
constexpr u32 P2_M140 = 0x00000200;  // denormal
constexpr u32 BIG_3_5E9 = 0x4F509DC3, NBIG_3_5E9 = 0xCF509DC3;

// The FCSR the game runs with: flush bit, V, Z, O and U enabled.
constexpr u32 GAME = 0x01000F00;

const char* const kE = "unimplemented (E: denormal operand / conversion)";

class FpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VDL_STOP_ON_TRAP");
    kq_set_fcsr(0);
    kq_n_fpe = 0;
    kq_frame = 0;
    kq_pc = 0;
  }
  // Runs `op` with the FCSR set to `fcsr` and the error stream captured.
  template <class F>
  std::string logged(u32 fcsr, F op) {
    kq_set_fcsr(fcsr);
    testing::internal::CaptureStderr();
    op();
    return testing::internal::GetCapturedStderr();
  }
};

// The report's names for operation `op`, or "" for no report at all.
void expect_report(const std::string& log, char op, const char* names) {
  if (!names) {
    EXPECT_EQ(log, "");
    return;
  }
  const std::string want = std::string("(") + op + "): " + names + " -- the R4650 traps here";
  EXPECT_EQ(log.rfind("[FPE] f", 0), 0u) << log;
  EXPECT_NE(log.find(want), std::string::npos) << log << "\nwanted: " << want;
  EXPECT_EQ(log.find('\n'), log.size() - 1) << "exactly one line: " << log;
}

// The guest routines' form of an operation: inline, with its common case
// worked out on the spot (FOP2 for the rest).
u32 fop_inline(u32 a, u32 b, char op) {
  switch (op) {
    case '+':
      return kq_fop2<'+'>(a, b);
    case '-':
      return kq_fop2<'-'>(a, b);
    case '*':
      return kq_fop2<'*'>(a, b);
    default:
      return kq_fop2<'/'>(a, b);
  }
}

struct fop_case {
  const char* what;
  u32 a, b;
  char op;
  u32 fcsr_in, result, fcsr_out;
  const char* report;  // the names in the report, or null when nothing is reported
};
void PrintTo(const fop_case& k, std::ostream* os) { *os << k.what; }

const fop_case kFopCases[] = {
    // Divide by zero and the basic flags.
    {"1/0 game FCSR: cause Z, no flag", ONE, ZERO, '/', GAME, INF, GAME | 0x8000, "divide-by-zero"},
    {"-1/0 game FCSR", NEG_ONE, ZERO, '/', GAME, NINF, GAME | 0x8000, "divide-by-zero"},
    {"1/0 Z disabled: flag Z", ONE, ZERO, '/', 0, INF, 0x8000 | 0x20, nullptr},
    {"1/3 inexact not enabled", ONE, THREE, '/', 0, 0x3EAAAAAB, 0x1000 | 0x04, nullptr},
    {"6/3 exact", SIX, THREE, '/', 0, TWO, 0, nullptr},
    {"any other character divides", SIX, THREE, 'x', 0, TWO, 0, nullptr},
    {"0/5 exact", ZERO, SIX, '/', 0, ZERO, 0, nullptr},
    {"1/inf", ONE, INF, '/', 0, ZERO, 0, nullptr},
    // Invalid operations give the host's default NaN.
    {"inf-inf", INF, INF, '-', 0, DEFAULT_NAN, 0x10000 | 0x40, nullptr},
    {"inf+(-inf) game FCSR", INF, NINF, '+', GAME, DEFAULT_NAN, GAME | 0x10000, "invalid"},
    {"inf+inf", INF, INF, '+', 0, INF, 0, nullptr},
    {"inf-(-inf)", INF, NINF, '-', 0, INF, 0, nullptr},
    {"0*inf", ZERO, INF, '*', 0, DEFAULT_NAN, 0x10000 | 0x40, nullptr},
    {"-inf*0 game FCSR", NINF, ZERO, '*', GAME, DEFAULT_NAN, GAME | 0x10000, "invalid"},
    {"inf*2", INF, TWO, '*', GAME, INF, GAME, nullptr},
    {"0/0 game FCSR", ZERO, ZERO, '/', GAME, DEFAULT_NAN, GAME | 0x10000, "invalid"},
    {"inf/inf", INF, NINF, '/', 0, DEFAULT_NAN, 0x10000 | 0x40, nullptr},
    {"inf/0 raises nothing", INF, ZERO, '/', GAME, INF, GAME, nullptr},
    // Denormal operands: E whatever the enables, the host's (unflushed) result.
    {"denormal*1024 FCSR 0", DENORM, P2_P10, '*', 0, 0x00000400, 0x20000, kE},
    {"denormal*1024 game FCSR", DENORM, P2_P10, '*', GAME, 0x00000400, GAME | 0x20000, kE},
    {"1+denormal", ONE, DENORM, '+', GAME, ONE, GAME | 0x20000, kE},
    {"denormal/0", DENORM, ZERO, '/', GAME, INF, GAME | 0x20000, kE},
    {"denormal with a NaN", DENORM, SNAN, '+', 0, SNAN, 0x20000, kE},
    // Underflow and overflow.
    {"exact tiny product: U only", P2_M70, P2_M70, '*', 0, P2_M140, 0x2000 | 0x08, nullptr},
    {"rounded tiny product: U and I", P2_M70_NEXT, P2_M70, '*', 0, P2_M140, 0x3000 | 0x0C, nullptr},
    {"rounded tiny product game FCSR", P2_M70_NEXT, P2_M70, '*', GAME, P2_M140, GAME | 0x3000, "underflow"},
    {"product rounding to zero", P2_M100, P2_M100, '*', 0, ZERO, 0x3000 | 0x0C, nullptr},
    {"exact zero product", ZERO, P2_M70, '*', GAME, ZERO, GAME, nullptr},
    {"overflowing product", P2_P100, P2_P100, '*', GAME, INF, GAME | 0x5000, "overflow"},
    {"overflow, all enabled", P2_P100, P2_P100, '*', GAME | 0x80, INF, GAME | 0x80 | 0x5000, "inexact, overflow"},
    {"overflowing quotient", P2_P100, P2_M100, '/', 0, INF, 0x5000 | 0x14, nullptr},
    {"quotient rounding to zero", P2_M100, P2_P100, '/', 0, ZERO, 0x3000 | 0x0C, nullptr},
    {"exact tiny quotient", P2_M100, P2_P40, '/', 0, P2_M140, 0x2000 | 0x08, nullptr},
    {"exact tiny difference", P2_M125, ONE_HALF_M126, '-', 0, 0x00400000, 0x2000 | 0x08, nullptr},
    // Inexact sums: the rounding error must show however it arises.
    {"1+2^-30", ONE, P2_M30, '+', 0, ONE, 0x1004, nullptr},
    {"1+2^-24: double exact, single rounded", ONE, P2_M24, '+', 0, ONE, 0x1004, nullptr},
    {"2^30+2^-30: double rounded, single equal", P2_P30, P2_M30, '+', 0, P2_P30, 0x1004, nullptr},
    {"1e30+1", 0x7149F2CA, ONE, '+', 0, 0x7149F2CA, 0x1004, nullptr},
    {"1+1 exact", ONE, ONE, '+', 0, TWO, 0, nullptr},
    {"3-1", THREE, ONE, '-', 0, TWO, 0, nullptr},
    {"1-1 exact zero", ONE, ONE, '-', 0, ZERO, 0, nullptr},
    {"-0+0", NEG_ZERO, ZERO, '+', 0, ZERO, 0, nullptr},
    {"-0-0", NEG_ZERO, ZERO, '-', 0, NEG_ZERO, 0, nullptr},
    // The cause field is replaced, the flags, enables and C bit stay.
    {"old cause cleared, flags and C kept", ONE, ONE, '+', 0x0083F07C, TWO, 0x0080007C, nullptr},
    // NaN operands: passed on quieted, the first one when both are NaNs.
    {"signalling NaN operand", SNAN, ONE, '+', 0, SNAN, 0x10000 | 0x40, nullptr},
    {"signalling NaN game FCSR", ONE, SNAN, '*', GAME, SNAN, GAME | 0x10000, "invalid"},
    {"quiet NaN operand", QNAN, ONE, '+', GAME, 0x7FC00001, GAME, nullptr},
    {"quiet NaN subtrahend keeps its sign", ONE, 0xFF800005, '-', 0, 0xFFC00005, 0, nullptr},
    {"two NaNs: the first", QNAN, 0x7FA00000, '*', 0, 0x7FC00001, 0, nullptr},
    {"two NaNs, first in b order", 0x7FA00000, QNAN, '*', 0, 0x7FE00000, 0, nullptr},
    {"quiet then signalling NaN", QNAN, SNAN, '/', 0, 0x7FC00001, 0x10000 | 0x40, nullptr},
};

class FopCase : public FpuTest, public ::testing::WithParamInterface<fop_case> {};

TEST_P(FopCase, ResultFcsrAndReport) {
  const fop_case& k = GetParam();
  // FOP2 itself, then the inline form where the operation has one.
  const bool has_inline = k.op == '+' || k.op == '-' || k.op == '*' || k.op == '/';
  for (int form = 0; form < (has_inline ? 2 : 1); ++form) {
    SCOPED_TRACE(form ? "inline" : "FOP2");
    kq_n_fpe = 0;
    u32 r = 0;
    const std::string log = logged(k.fcsr_in, [&] { r = form ? fop_inline(k.a, k.b, k.op) : FOP2(k.a, k.b, k.op); });
    EXPECT_EQ(r, k.result) << std::hex << r;
    EXPECT_EQ(kq_fcsr(), k.fcsr_out) << std::hex << kq_fcsr();
    expect_report(log, k.op, k.report);
    EXPECT_EQ(kq_n_fpe, k.report ? 1u : 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, FopCase, ::testing::ValuesIn(kFopCases),
                         [](const testing::TestParamInfo<fop_case>& i) { return "case" + std::to_string(i.index); });

// Edge operands of the four operations, each run under every rounding mode
// (bits 0-1), with and without the flush bit (24), with no enables, the
// game's enables and all five: the operations round to nearest and keep
// denormals whatever those bits say, so result and cause never change with
// them; the enables decide only between sticky flags and a report.
constexpr u32 FLT_MAX_BITS = 0x7F7FFFFF, NFLT_MAX_BITS = 0xFF7FFFFF;
constexpr u32 MIN_NORMAL = 0x00800000, MIN_NORMAL_NEXT = 0x00800001, NMIN_NORMAL_NEXT = 0x80800001;
constexpr u32 MAX_DENORM = 0x007FFFFF, HALF = 0x3F000000, THIRD = 0x3EAAAAAB;
constexpr u32 ONE_M24 = 0x3F7FFFFF;  // 1 - 2^-24
constexpr u32 ONE_M23 = 0x3F7FFFFE;  // 1 - 2^-23
constexpr u32 ONE_P23 = 0x3F800001;  // 1 + 2^-23
constexpr u32 P2_P103 = 0x73000000, P2_P103_PREV = 0x72FFFFFF, P2_P127 = 0x7F000000;
constexpr u32 P2_M25 = 0x33000000, P2_M64 = 0x1F800000;
constexpr u32 C_I = 0x1000, C_U = 0x2000, C_O = 0x4000, C_Z = 0x8000, C_V = 0x10000, C_E = 0x20000;

struct edge_case {
  const char* what;
  u32 a, b;
  char op;
  u32 result, cause;
};
void PrintTo(const edge_case& k, std::ostream* os) { *os << k.what; }

const edge_case kEdgeCases[] = {
    // Ordinary operands and results, exact and rounded (ties to even).
    {"1.5+2.25 exact", 0x3FC00000, 0x40100000, '+', 0x40700000, 0},
    {"1+2^-24 ties to even", ONE, P2_M24, '+', ONE, C_I},
    {"1+1.5*2^-24 rounds up", ONE, 0x33C00000, '+', ONE_P23, C_I},
    {"1-2^-25 ties to even", ONE, P2_M25, '-', ONE, C_I},
    {"-1-2^-24 ties to even", NEG_ONE, P2_M24, '-', NEG_ONE, C_I},
    {"2^-30+1: the first operand lost", P2_M30, ONE, '+', ONE, C_I},
    {"2^-30-1: the first operand lost", P2_M30, ONE, '-', NEG_ONE, C_I},
    {"3-1 exact", THREE, ONE, '-', TWO, 0},
    {"3*(1/3) rounds to 1", THREE, THIRD, '*', ONE, C_I},
    {"-3*(1/3) rounds to -1", 0xC0400000, THIRD, '*', NEG_ONE, C_I},
    {"1.5*1.5 exact", 0x3FC00000, 0x3FC00000, '*', 0x40100000, 0},
    {"1/3", ONE, THREE, '/', THIRD, C_I},
    {"-1/10", NEG_ONE, 0x41200000, '/', 0xBDCCCCCD, C_I},
    {"6/3 exact", SIX, THREE, '/', TWO, 0},
    // Zero results.
    {"1-1", ONE, ONE, '-', ZERO, 0},
    {"-1+1", NEG_ONE, ONE, '+', ZERO, 0},
    {"-0-0", NEG_ZERO, ZERO, '-', NEG_ZERO, 0},
    {"0*-3", ZERO, 0xC0400000, '*', NEG_ZERO, 0},
    {"0/-1", ZERO, NEG_ONE, '/', NEG_ZERO, 0},
    // Around the smallest normal: U goes by the exact value, not by the
    // rounded result.
    {"(1-2^-24)*2^-126 rounds up to the smallest normal", ONE_M24, MIN_NORMAL, '*', MIN_NORMAL, C_U | C_I},
    {"(1-2^-23)*2^-126 exact denormal", ONE_M23, MIN_NORMAL, '*', MAX_DENORM, C_U},
    {"0.5*2^-125 is the smallest normal", HALF, P2_M125, '*', MIN_NORMAL, 0},
    {"2^-125/2 is the smallest normal", P2_M125, TWO, '/', MIN_NORMAL, 0},
    {"2^-124*0.5 is 2^-125 exact", 0x01800000, HALF, '*', P2_M125, 0},
    {"1.5*2^-125*(1+2^-23) ties to even, above the lowest binade", 0x01400000, ONE_P23, '*', 0x01400002, C_I},
    {"quotient ties up to the smallest normal", 0x00FFFFFF, TWO, '/', MIN_NORMAL, C_U | C_I},
    {"quotient just under the smallest normal", MIN_NORMAL, ONE_P23, '/', MAX_DENORM, C_U | C_I},
    {"difference of the two smallest normals", MIN_NORMAL_NEXT, MIN_NORMAL, '-', DENORM, C_U},
    {"2^-125-2^-126 is the smallest normal", P2_M125, MIN_NORMAL, '-', MIN_NORMAL, 0},
    {"sum just under the smallest normal", P2_M125, NMIN_NORMAL_NEXT, '+', MAX_DENORM, C_U},
    {"2^-64*2^-64 exact denormal", P2_M64, P2_M64, '*', 0x00200000, C_U},
    {"-2^-100*2^-100 rounds to -0", 0x8D800000, P2_M100, '*', NEG_ZERO, C_U | C_I},
    {"2^-126*0.5 exact denormal", MIN_NORMAL, HALF, '*', 0x00400000, C_U},
    // Around the largest finite value.
    {"max+2^103 ties up to infinity", FLT_MAX_BITS, P2_P103, '+', INF, C_O | C_I},
    {"max+(2^103 less an ulp) stays", FLT_MAX_BITS, P2_P103_PREV, '+', FLT_MAX_BITS, C_I},
    {"-max-2^103", NFLT_MAX_BITS, P2_P103, '-', NINF, C_O | C_I},
    {"2^127*2", P2_P127, TWO, '*', INF, C_O | C_I},
    {"max*1 exact", FLT_MAX_BITS, ONE, '*', FLT_MAX_BITS, 0},
    {"max*(1-2^-24)", FLT_MAX_BITS, ONE_M24, '*', 0x7F7FFFFE, C_I},
    {"max/0.5", FLT_MAX_BITS, HALF, '/', INF, C_O | C_I},
    {"max/2 exact", FLT_MAX_BITS, TWO, '/', 0x7EFFFFFF, 0},
    {"-max/(1-2^-24) is -2^128", NFLT_MAX_BITS, ONE_M24, '/', NINF, C_O | C_I},
    // Infinities.
    {"inf+1", INF, ONE, '+', INF, 0},
    {"1-inf", ONE, INF, '-', NINF, 0},
    {"inf-inf", INF, INF, '-', DEFAULT_NAN, C_V},
    {"-inf-(-inf)", NINF, NINF, '-', DEFAULT_NAN, C_V},
    {"-inf*-inf", NINF, NINF, '*', INF, 0},
    {"inf*0", INF, ZERO, '*', DEFAULT_NAN, C_V},
    {"-0*inf", NEG_ZERO, INF, '*', DEFAULT_NAN, C_V},
    {"inf/2", INF, TWO, '/', INF, 0},
    {"-2/inf", 0xC0000000, INF, '/', NEG_ZERO, 0},
    {"inf/inf", INF, INF, '/', DEFAULT_NAN, C_V},
    {"inf/-0", INF, NEG_ZERO, '/', NINF, 0},
    // Zero divisors.
    {"1/0", ONE, ZERO, '/', INF, C_Z},
    {"-1/-0", NEG_ONE, NEG_ZERO, '/', INF, C_Z},
    {"0/0", ZERO, ZERO, '/', DEFAULT_NAN, C_V},
    {"-0/0", NEG_ZERO, ZERO, '/', DEFAULT_NAN, C_V},
    // NaNs: bit 22 set is signalling on the R4650, the host's default NaN
    // among them.
    {"signalling NaN+1", SNAN, ONE, '+', SNAN, C_V},
    {"1-signalling NaN keeps its sign", ONE, SNAN, '-', SNAN, C_V},
    {"the host's default NaN signals", DEFAULT_NAN, ONE, '*', DEFAULT_NAN, C_V},
    {"quiet NaN*2", QNAN, TWO, '*', 0x7FC00001, 0},
    {"2/-quiet NaN", TWO, 0xFF800005, '/', 0xFFC00005, 0},
    {"inf*quiet NaN", INF, QNAN, '*', 0x7FC00001, 0},
    {"0*quiet NaN", ZERO, QNAN, '*', 0x7FC00001, 0},
    {"signalling NaN/0", SNAN, ZERO, '/', SNAN, C_V},
    {"quiet+signalling NaN: the first, V", QNAN, SNAN, '+', 0x7FC00001, C_V},
    {"two quiet NaNs: the first", QNAN, 0x7F800002, '-', 0x7FC00001, 0},
    // Denormal operands: E before anything else, the unflushed result.
    {"denormal*1024", DENORM, P2_P10, '*', 0x00000400, C_E},
    {"-denormal+denormal", 0x80000001, DENORM, '+', ZERO, C_E},
    {"largest denormal+smallest", MAX_DENORM, DENORM, '+', MIN_NORMAL, C_E},
    {"1/denormal overflows", ONE, DENORM, '/', INF, C_E},
    {"denormal/0", 0x00400000, ZERO, '/', INF, C_E},
    {"denormal*inf", 0x00400000, INF, '*', INF, C_E},
    {"0*denormal", ZERO, DENORM, '*', ZERO, C_E},
    {"denormal-denormal", DENORM, DENORM, '-', ZERO, C_E},
    {"denormal+signalling NaN", DENORM, SNAN, '+', SNAN, C_E},
    {"-largest denormal*2 is normal", 0x807FFFFF, TWO, '*', 0x80FFFFFE, C_E},
    {"denormal/denormal", 0x00000003, 0x00000003, '/', ONE, C_E},
};

class EdgeCase : public FpuTest, public ::testing::WithParamInterface<edge_case> {};

TEST_P(EdgeCase, SameUnderEveryRoundingFlushAndEnableSetting) {
  const edge_case& k = GetParam();
  for (u32 rounding = 0; rounding < 4; ++rounding)
    for (const u32 flush : {0u, 0x01000000u})
      for (const u32 enables : {0u, 0x00000F00u, 0x00000F80u})
        for (int form = 0; form < 3; ++form) {
          // FOP2 and the inline form from an FCSR with a stale cause field
          // to be replaced and the C bit to be kept; then the inline form
          // right after an inexact operation from an FCSR with the inexact
          // flag and no cause, where it may work the operation out itself.
          const bool primed = form == 2;
          const u32 fcsr_in = rounding | flush | enables | (rounding & 1) << 23 |
                              (primed ? 0x04u : 0x0003F000u | (rounding == 2 ? 0x04u : 0));
          if (primed) {
            kq_set_fcsr(fcsr_in);
            testing::internal::CaptureStderr();
            fop_inline(ONE, THREE, '/');
            testing::internal::GetCapturedStderr();
          }
          const bool trap = (k.cause & C_E) != 0 || (k.cause & (enables << 5)) != 0;
          const u32 fcsr_out = (fcsr_in & ~0x0003F000u) | k.cause | (trap ? 0 : (k.cause >> 10) & 0x7C);
          kq_n_fpe = 0;
          u32 r = 0;
          const std::string log =
              logged(fcsr_in, [&] { r = form ? fop_inline(k.a, k.b, k.op) : FOP2(k.a, k.b, k.op); });
          SCOPED_TRACE(testing::Message() << (form == 0   ? "FOP2"
                                              : form == 1 ? "inline"
                                                          : "inline, primed")
                                          << ", FCSR in 0x" << std::hex << fcsr_in);
          EXPECT_EQ(r, k.result) << std::hex << r;
          EXPECT_EQ(kq_fcsr(), fcsr_out) << std::hex << kq_fcsr();
          EXPECT_EQ(kq_n_fpe, trap ? 1u : 0u);
          EXPECT_EQ(log.empty(), !trap) << log;
        }
}

INSTANTIATE_TEST_SUITE_P(Table, EdgeCase, ::testing::ValuesIn(kEdgeCases),
                         [](const testing::TestParamInfo<edge_case>& i) { return "case" + std::to_string(i.index); });

TEST_F(FpuTest, DivideByZeroReportLine) {
  kq_frame = 7;
  kq_pc = 0x80012340;
  const std::string log = logged(GAME, [] { EXPECT_EQ(FOP2(ONE, ZERO, '/'), INF); });
  EXPECT_EQ(log,
            "[FPE] f7 at 0x80012340 (/): divide-by-zero -- the R4650 traps here and the game stops in the boot "
            "monitor; other emulations of the board raise it too\n");
}

TEST_F(FpuTest, ExactOperationClearsCauseButNotFlag) {
  kq_set_fcsr(0);
  EXPECT_EQ(FOP2(ONE, THREE, '/'), 0x3EAAAAABu);
  EXPECT_EQ(kq_fcsr(), 0x1004u);
  EXPECT_EQ(FOP2(ONE, ONE, '+'), TWO);
  EXPECT_EQ(kq_fcsr(), 0x0004u);
}

struct unary_case {
  const char* what;
  u32 x, fcsr_in, result, fcsr_out;
  const char* report;
};
void PrintTo(const unary_case& k, std::ostream* os) { *os << k.what; }

const unary_case kTruncCases[] = {
    {"3.5e9 with V enabled", BIG_3_5E9, 0x800, 0x80000000, 0x800 | 0x10000, "invalid"},
    {"3.5e9 with V disabled", BIG_3_5E9, 0, 0x80000000, 0x20000, kE},
    {"-3.5e9 with V enabled", NBIG_3_5E9, GAME, 0x80000000, GAME | 0x10000, "invalid"},
    {"2^31 is out of range", 0x4F000000, 0x800, 0x80000000, 0x800 | 0x10000, "invalid"},
    {"-2^31 is in range", 0xCF000000, 0x800, 0x80000000, 0x800, nullptr},
    {"NaN", QNAN, 0x800, 0x80000000, 0x800 | 0x10000, "invalid"},
    {"NaN with V disabled", SNAN, 0, 0x80000000, 0x20000, kE},
    {"2.5 truncates", 0x40200000, 0, 2, 0x1004, nullptr},
    {"-2.5 truncates toward zero", 0xC0200000, 0, 0xFFFFFFFE, 0x1004, nullptr},
    {"7 exact", 0x40E00000, GAME, 7, GAME, nullptr},
    {"negative denormal", 0x80000001, 0, 0, 0x20000, kE},
};

class TruncCase : public FpuTest, public ::testing::WithParamInterface<unary_case> {};

TEST_P(TruncCase, ResultFcsrAndReport) {
  const unary_case& k = GetParam();
  u32 r = 0;
  const std::string log = logged(k.fcsr_in, [&] { r = kq_fp_trunc_w_s(k.x); });
  EXPECT_EQ(r, k.result) << std::hex << r;
  EXPECT_EQ(kq_fcsr(), k.fcsr_out) << std::hex << kq_fcsr();
  expect_report(log, 't', k.report);
}

INSTANTIATE_TEST_SUITE_P(Table, TruncCase, ::testing::ValuesIn(kTruncCases),
                         [](const testing::TestParamInfo<unary_case>& i) { return "case" + std::to_string(i.index); });

const unary_case kSqrtCases[] = {
    {"sqrt(-1)", NEG_ONE, 0, DEFAULT_NAN, 0x10000 | 0x40, nullptr},
    {"sqrt(-1) game FCSR", NEG_ONE, GAME, DEFAULT_NAN, GAME | 0x10000, "invalid"},
    {"sqrt(-inf): NaN, no cause", NINF, GAME, DEFAULT_NAN, GAME, nullptr},
    {"sqrt(inf)", INF, GAME, INF, GAME, nullptr},
    {"sqrt(-0)", NEG_ZERO, GAME, NEG_ZERO, GAME, nullptr},
    {"sqrt(4) exact", FOUR, 0x0003F000, TWO, 0, nullptr},
    {"sqrt(2) inexact", TWO, 0, 0x3FB504F3, 0x1004, nullptr},
    {"signalling NaN", SNAN, 0, SNAN, 0x10000 | 0x40, nullptr},
    {"quiet NaN", QNAN, 0, 0x7FC00001, 0, nullptr},
    {"denormal", DENORM, 0, 0x1A3504F3, 0x20000, kE},
};

class SqrtCase : public FpuTest, public ::testing::WithParamInterface<unary_case> {};

TEST_P(SqrtCase, ResultFcsrAndReport) {
  const unary_case& k = GetParam();
  u32 r = 0;
  const std::string log = logged(k.fcsr_in, [&] { r = kq_fp_sqrt(k.x); });
  EXPECT_EQ(r, k.result) << std::hex << r;
  EXPECT_EQ(kq_fcsr(), k.fcsr_out) << std::hex << kq_fcsr();
  expect_report(log, 'q', k.report);
}

INSTANTIATE_TEST_SUITE_P(Table, SqrtCase, ::testing::ValuesIn(kSqrtCases),
                         [](const testing::TestParamInfo<unary_case>& i) { return "case" + std::to_string(i.index); });

const unary_case kCvtCases[] = {
    {"2^24+1 rounds", 16777217, 0, 0x4B800000, 0x1004, nullptr},
    {"2^31-1 rounds up to 2^31", 0x7FFFFFFF, 0, 0x4F000000, 0x1004, nullptr},
    {"-2^31 exact", 0x80000000, GAME, 0xCF000000, GAME, nullptr},
    {"-5 exact", 0xFFFFFFFB, 0x1000, 0xC0A00000, 0, nullptr},
    {"inexact enabled", 16777217, GAME | 0x80, 0x4B800000, GAME | 0x80 | 0x1000, "inexact"},
};

class CvtCase : public FpuTest, public ::testing::WithParamInterface<unary_case> {};

TEST_P(CvtCase, ResultFcsrAndReport) {
  const unary_case& k = GetParam();
  u32 r = 0;
  const std::string log = logged(k.fcsr_in, [&] { r = kq_fp_cvt_s_w(k.x); });
  EXPECT_EQ(r, k.result) << std::hex << r;
  EXPECT_EQ(kq_fcsr(), k.fcsr_out) << std::hex << kq_fcsr();
  expect_report(log, 'w', k.report);
}

INSTANTIATE_TEST_SUITE_P(Table, CvtCase, ::testing::ValuesIn(kCvtCases),
                         [](const testing::TestParamInfo<unary_case>& i) { return "case" + std::to_string(i.index); });

struct cmp_case {
  const char* what;
  char kind;  // '=' C.EQ.S, '<' C.LT.S, 'l' C.LE.S
  u32 a, b, fcsr_in;
  int result;
  u32 fcsr_out;
  const char* report;
};
void PrintTo(const cmp_case& k, std::ostream* os) { *os << k.what; }

const cmp_case kCmpCases[] = {
    {"LT with a quiet NaN: V, C clear", '<', QNAN, ONE, FCSR_C, 0, 0x10000 | 0x40, nullptr},
    {"EQ with a quiet NaN: no cause", '=', QNAN, ONE, FCSR_C, 0, 0, nullptr},
    {"LE with a quiet NaN", 'l', ONE, QNAN, 0, 0, 0x10000 | 0x40, nullptr},
    {"EQ with a signalling NaN", '=', ONE, SNAN, 0, 0, 0x10000 | 0x40, nullptr},
    {"LT with a quiet NaN, game FCSR", '<', ONE, QNAN, GAME, 0, GAME | 0x10000, "invalid"},
    {"EQ equal", '=', TWO, TWO, 0x0003F000, 1, FCSR_C, nullptr},
    {"EQ -0 and 0", '=', NEG_ZERO, ZERO, 0, 1, FCSR_C, nullptr},
    {"EQ denormal and 0 differ", '=', DENORM, ZERO, 0, 0, 0, nullptr},
    {"LT 1<2", '<', ONE, TWO, 0, 1, FCSR_C, nullptr},
    {"LT 1<1", '<', ONE, ONE, FCSR_C, 0, 0, nullptr},
    {"LE 1<=1", 'l', ONE, ONE, 0, 1, FCSR_C, nullptr},
    {"LE 2<=1", 'l', TWO, ONE, GAME | FCSR_C, 0, GAME, nullptr},
    {"LT -inf<inf", '<', NINF, INF, 0, 1, FCSR_C, nullptr},
};

class CmpCase : public FpuTest, public ::testing::WithParamInterface<cmp_case> {};

TEST_P(CmpCase, ConditionFcsrAndReport) {
  const cmp_case& k = GetParam();
  int r = -1;
  const std::string log = logged(k.fcsr_in, [&] {
    r = k.kind == '=' ? kq_fp_c_eq(k.a, k.b) : k.kind == '<' ? kq_fp_c_lt(k.a, k.b) : kq_fp_c_le(k.a, k.b);
  });
  EXPECT_EQ(r, k.result);
  EXPECT_EQ(kq_fcsr(), k.fcsr_out) << std::hex << kq_fcsr();
  expect_report(log, 'c', k.report);
}

INSTANTIATE_TEST_SUITE_P(Table, CmpCase, ::testing::ValuesIn(kCmpCases),
                         [](const testing::TestParamInfo<cmp_case>& i) { return "case" + std::to_string(i.index); });

TEST_F(FpuTest, ReportNamesOnlyEnabledCausesInOrder) {
  // Every cause, every enable; divide-by-zero on a multiply takes the other remark.
  std::string log = logged(0, [] { kq_fpe(0x1F000, 0x00000F80, '*'); });
  EXPECT_EQ(log,
            "[FPE] f0 at 0x00000000 (*): inexact, underflow, overflow, divide-by-zero, invalid -- the R4650 traps "
            "here and the game stops in the boot monitor; other emulations do not raise it and use the result\n");
  // Only the enabled ones are named; E is named whether or not anything is enabled.
  log = logged(0, [] { kq_fpe(0x1F000, 0x00000500, '/'); });
  EXPECT_NE(log.find("(/): underflow, divide-by-zero -- "), std::string::npos) << log;
  EXPECT_NE(log.find("raise it too\n"), std::string::npos) << log;
  log = logged(0, [] { kq_fpe(0x10000 | 0x20000, 0x00000800, 't'); });
  EXPECT_NE(log.find(std::string("(t): invalid, ") + kE + " -- "), std::string::npos) << log;
  // A division whose enabled cause is not divide-by-zero takes the other remark.
  log = logged(GAME, [] { FOP2(ZERO, ZERO, '/'); });
  EXPECT_NE(log.find("do not raise it and use the result\n"), std::string::npos) << log;
}

TEST_F(FpuTest, OnlyFirstFortyReportsAreLogged) {
  const std::string log = logged(GAME, [] {
    for (int i = 0; i < 42; ++i) FOP2(ONE, ZERO, '/');
  });
  size_t lines = 0, further = 0, pos = 0;
  while ((pos = log.find("[FPE] f", pos)) != std::string::npos) ++lines, ++pos;
  pos = 0;
  const std::string tail = "[FPE] (further FP exceptions counted, not printed)\n";
  while ((pos = log.find(tail, pos)) != std::string::npos) ++further, ++pos;
  EXPECT_EQ(lines, 40u);
  EXPECT_EQ(further, 1u);
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
  EXPECT_EQ(kq_n_fpe, 42u);
  EXPECT_EQ(kq_fcsr(), GAME | 0x8000);  // the flag never set while Z traps
}

// What comes between an inline operation and the next read of the FCSR:
// the read shows the operation's inexact cause (or none) unless the FCSR was
// written in between, by the guest or by clearing the register file, when
// it shows what was written.
enum between { READ_AT_ONCE, DEVICE_READ, FCSR_WRITTEN, REGISTERS_CLEARED, HOST_MODE_CHANGED };
struct between_case {
  const char* what;
  between step;
};
void PrintTo(const between_case& k, std::ostream* os) { *os << k.what; }

const between_case kBetweenCases[] = {
    {"read at once", READ_AT_ONCE},
    {"a device read between", DEVICE_READ},
    {"the FCSR written between", FCSR_WRITTEN},
    {"the register file cleared between", REGISTERS_CLEARED},
    {"the host's mode changed between", HOST_MODE_CHANGED},
};

class BetweenCase : public FpuTest, public ::testing::WithParamInterface<between_case> {};

TEST_P(BetweenCase, InlineCauseAtTheNextRead) {
  const between_case& k = GetParam();
  constexpr u32 FLAGGED = GAME | 0x04;  // the game's FCSR once something was inexact
  for (const bool inexact : {true, false}) {
    SCOPED_TRACE(inexact ? "1/3 after 6/3" : "6/3 after 1/3");
    // The first operation leaves the opposite cause and lets the inline form
    // work the second out itself.
    kq_set_fcsr(FLAGGED);
    EXPECT_EQ(fop_inline(inexact ? SIX : ONE, THREE, '/'), inexact ? TWO : THIRD);
    EXPECT_EQ(fop_inline(inexact ? ONE : SIX, THREE, '/'), inexact ? THIRD : TWO);
    const u32 caused = FLAGGED | (inexact ? C_I : 0);
    const u32 written = FLAGGED | (inexact ? 0 : C_I);  // the other cause, nothing else changed
    u32 want = caused;
#if defined(__SSE__)
    const unsigned saved = _mm_getcsr();
    const unsigned changed = (saved & ~0xFFC0u) | 0x1F80u | 0x8000u | 0x0040u | 0x6000u;  // FTZ, DAZ, toward zero
#endif
    switch (k.step) {
      case READ_AT_ONCE:
        break;
      case DEVICE_READ:
        kq_read(0x80001000u, 4);
        break;
      case FCSR_WRITTEN:
        kq_set_fcsr(written);
        want = written;
        break;
      case REGISTERS_CLEARED:
        std::memset(R.b, 0, sizeof R.b);
        want = 0;
        break;
      case HOST_MODE_CHANGED:
#if defined(__SSE__)
        _mm_setcsr(changed);
#endif
        break;
    }
    const u32 fcsr = kq_fcsr();
#if defined(__SSE__)
    const unsigned after = _mm_getcsr();
    _mm_setcsr(saved);
    if (k.step == HOST_MODE_CHANGED) {
      EXPECT_EQ(after, changed) << "the read leaves the host's mode as it found it";
    }
#endif
    EXPECT_EQ(fcsr, want) << std::hex << fcsr;
    EXPECT_EQ(kq_fcsr(), want) << "a second read";
    EXPECT_EQ(kq_n_fpe, 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, BetweenCase, ::testing::ValuesIn(kBetweenCases),
                         [](const testing::TestParamInfo<between_case>& i) {
                           return "case" + std::to_string(i.index);
                         });

#if defined(__SSE__)
// A changed host mode (flush-to-zero, denormals-are-zero, another rounding)
// must not change guest results.
TEST_F(FpuTest, HostModeIsPutBack) {
  const unsigned saved = _mm_getcsr();
  _mm_setcsr((saved & ~0xFFC0u) | 0x1F80u | 0x8000u | 0x0040u | 0x6000u);  // FTZ, DAZ, toward zero
  testing::internal::CaptureStderr();
  const u32 denormal_product = FOP2(DENORM, P2_P10, '*');
  const u32 two_thirds = FOP2(TWO, THREE, '/');
  const unsigned after = _mm_getcsr();
  const std::string log = testing::internal::GetCapturedStderr();
  _mm_setcsr(saved);
  EXPECT_EQ(denormal_product, 0x00000400u);
  EXPECT_EQ(two_thirds, 0x3F2AAAABu);
  EXPECT_EQ(after & 0xFFC0u, 0x1F80u);
  EXPECT_NE(log.find("restored round-to-nearest"), std::string::npos) << log;
}

// The inline form checks the mode once after code outside the guest has run
// (here a device access through the board's decode, which any device model
// may follow): a mode changed there is put back before its arithmetic
// (toward zero would give 0x3F2AAAAA).
TEST_F(FpuTest, InlineFormChecksTheHostModeAfterOtherCode) {
  const unsigned saved = _mm_getcsr();
  for (const bool write : {false, true}) {
    kq_set_fcsr(0x04);
    EXPECT_EQ(kq_fop2<'/'>(ONE, THREE), 0x3EAAAAABu);  // checked, and the inline form armed
    testing::internal::CaptureStderr();
    _mm_setcsr((saved & ~0xFFC0u) | 0x1F80u | 0x6000u);
    if (write)
      kq_write(0x80001000u, 4, 0);
    else
      kq_read(0x80001000u, 4);
    const u32 two_thirds = kq_fop2<'/'>(TWO, THREE);
    const unsigned after = _mm_getcsr();
    testing::internal::GetCapturedStderr();
    _mm_setcsr(saved);
    EXPECT_EQ(two_thirds, 0x3F2AAAABu) << write;
    EXPECT_EQ(after & 0xFFC0u, 0x1F80u) << write;
  }
}
#endif

}  // namespace
