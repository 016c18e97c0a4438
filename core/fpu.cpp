// Guest single-precision arithmetic. Results come from the host's IEEE single
// precision (round to nearest even, denormals kept); on top of that every
// operation works out the cause bits the R4650 would raise, keeps the guest's
// FCSR as the R4650 would (cause field, sticky flags) and reports the cases in
// which the real processor would trap. The guest always goes on with the
// host's result.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/log.h"
#include "core/runtime.h"

#if defined(__FAST_MATH__)
#error "guest floating point needs IEEE semantics: do not build with -ffast-math"
#endif
#if defined(__FLT_EVAL_METHOD__) && __FLT_EVAL_METHOD__ != 0
#error "guest floating point needs single-precision evaluation (SSE), not extended precision"
#endif

#if defined(__SSE__)
#include <xmmintrin.h>
#else
#include <cfenv>
#endif

u32 kq_n_fpe;
__thread u32 kq_fop_fcsr_be = KQ_FOP_NONE_BE;
kq_fcsr_pending_op kq_fcsr_pending = {0, 0, 0, KQ_FOP_NONE_BE};

namespace {

// Cause bits (FCSR 12-17), as plain unsigned values.
constexpr u32 C_I = FPC_I, C_U = FPC_U, C_O = FPC_O, C_Z = FPC_Z, C_V = FPC_V, C_E = FPC_E;
constexpr u32 kSign = 0x80000000u;
constexpr u32 kAbs = 0x7FFFFFFFu;
constexpr u32 kExp = 0x7F800000u;
constexpr u32 kFrac = 0x007FFFFFu;
constexpr u32 kQuiet = 0x00400000u;       // top fraction bit: set = signalling on the R4650
constexpr u32 kDefaultNaN = 0xFFC00000u;  // what the host's SSE unit gives for an invalid operation
constexpr u32 kCauseField = 0x0003F000u;  // FCSR bits 12-17
constexpr u32 kEnables = 0x00000F80u;     // FCSR bits 7-11
constexpr u32 kEnableV = 0x00000800u;
constexpr u32 kFlagsAll = 0x0000007Cu;  // FCSR bits 2-6
constexpr u32 kFlagsVI = 0x00000044u;   // invalid and inexact only
constexpr double kTiny = 0x1p-126;      // smallest normal single
constexpr u32 kFpeLogged = 40;

inline bool is_nan(u32 x) { return (x & kAbs) > kExp; }
inline bool is_inf(u32 x) { return (x & kAbs) == kExp; }
inline bool is_zero(u32 x) { return (x & kAbs) == 0; }
inline bool is_denormal(u32 x) { return (x & kExp) == 0 && (x & kFrac) != 0; }
// The R4650's convention, the reverse of the host's.
inline bool is_snan(u32 x) { return is_nan(x) && (x & kQuiet) != 0; }

// ---- host floating-point mode -----------------------------------------------------
// Guest results are right only in the host's default mode: round to nearest,
// no flush-to-zero, denormal inputs kept, exceptions masked. Nothing of ours
// changes it, but a library running on this thread could; the mode is checked
// at every operation here and put back when it was changed. The inline
// operations (kq_fop2) rely on the last check here until such code has run
// (kq_fop_fcsr_be).
#if defined(__SSE__)
constexpr unsigned kMxcsrControl = 0xFFC0u;  // DAZ, exception masks, rounding, FTZ
constexpr unsigned kMxcsrDefault = 0x1F80u;  // all masked, nearest, no flushing

[[gnu::noinline, gnu::cold]] void host_mode_restore(unsigned csr) {
  _mm_setcsr((csr & ~kMxcsrControl) | kMxcsrDefault);
  static bool told;
  if (!told) {
    told = true;
    vdl_log("[VDL] host floating-point mode %04X was changed; restored round-to-nearest without flushing\n", csr);
  }
}

inline void host_mode() {
  const unsigned csr = _mm_getcsr();
  if (__builtin_expect((csr & kMxcsrControl) != kMxcsrDefault, 0)) host_mode_restore(csr);
}

// Keeps the compiler from moving the arithmetic on these values above the
// mode check.
inline void after_mode(float& x) { asm volatile("" : "+x"(x)); }

// The host's default mode for the arithmetic of one scope, the caller's mode
// put back after it, unreported: for working out a cause on behalf of an
// operation that ran earlier, whatever code has run since.
struct default_mode_scope {
  unsigned saved = _mm_getcsr();
  bool changed = (saved & kMxcsrControl) != kMxcsrDefault;
  default_mode_scope() {
    if (changed) _mm_setcsr((saved & ~kMxcsrControl) | kMxcsrDefault);
  }
  ~default_mode_scope() {
    if (changed) _mm_setcsr(saved);
  }
};
#else
[[gnu::noinline, gnu::cold]] void host_mode_restore() {
  std::fesetround(FE_TONEAREST);
  static bool told;
  if (!told) {
    told = true;
    vdl_log("[VDL] host floating-point rounding was changed; restored round-to-nearest\n");
  }
}
inline void host_mode() {
  if (__builtin_expect(std::fegetround() != FE_TONEAREST, 0)) host_mode_restore();
}
inline void after_mode(float& x) { asm volatile("" : "+m"(x)); }

struct default_mode_scope {
  int saved = std::fegetround();
  default_mode_scope() {
    if (saved != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  }
  ~default_mode_scope() {
    if (saved != FE_TONEAREST) std::fesetround(saved);
  }
};
#endif

// The FCSR as R holds it, an inline operation's inexact cause bit perhaps not
// yet written: for the enables and the flags (which that bit never changes),
// and where the whole cause field is replaced.
inline u32 fcsr_raw() { return be32_load(R.b + R_FCSR); }

// Lets the inline operations run from the FCSR `fcsr` on when it has the
// inexact flag, inexact not enabled and no cause but inexact (the host's mode
// was checked by the operation that set it).
void fop_fast_arm(u32 fcsr) {
  kq_fop_fcsr_be =
      (fcsr & (kCauseField & ~C_I)) == 0 && (fcsr & 0x84u) == 0x04u ? __builtin_bswap32(fcsr & ~C_I) : KQ_FOP_NONE_BE;
  kq_fcsr_pending.base_be = kq_fop_fcsr_be;
}

// The common FCSR update once an operation's cause `c` is known: the cause
// field is replaced; without a trap the flags gain the causes (limited to
// `flags`); with a trap the flags stay and the report goes out.
void fcsr_update(u32 c, char op, u32 flags) {
  const u32 fcsr = fcsr_raw();  // the cause field is replaced
  const bool trap = (c & C_E) != 0 || ((c >> 5) & fcsr & kEnables) != 0;
  u32 next = (fcsr & ~kCauseField) | c;
  if (!trap) next |= (c >> 10) & flags;
  kq_set_fcsr(next);
  fop_fast_arm(next);
  if (trap) kq_fpe(c, next, op);
}

enum fop_kind { FOP_ADD, FOP_MUL, FOP_DIV };

// Cause of an operation on two numbers that are neither NaN nor denormal;
// `b` is already negated for a subtraction. `r` is the host's result.
u32 fop_cause(fop_kind kind, u32 a, u32 b, float fa, float fb, float r) {
  const u32 rb = f32_bits(r);
  const double da = fa, db = fb;
  switch (kind) {
    case FOP_ADD: {
      if (is_inf(a) && is_inf(b)) return ((a ^ b) & kSign) ? C_V : 0;
      if (is_inf(a) || is_inf(b)) return 0;
      if (is_inf(rb)) return C_O | C_I;
      // Exact error of the double sum (two-sum), so that any bit lost on the
      // way to the single result shows as inexact.
      const double u = da + db;
      const double bv = u - da;
      const double av = u - bv;
      const double err = (da - av) + (db - bv);
      u32 c = (err != 0.0 || double(r) != u) ? C_I : 0;
      if (u != 0.0 && std::fabs(u) < kTiny) c |= C_U;
      return c;
    }
    case FOP_MUL: {
      if ((is_zero(a) && is_inf(b)) || (is_inf(a) && is_zero(b))) return C_V;
      if (is_inf(a) || is_inf(b)) return 0;
      if (is_inf(rb)) return C_O | C_I;
      const double p = da * db;  // exact: 24 x 24 bits
      u32 c = double(r) != p ? C_I : 0;
      if (p != 0.0 && std::fabs(p) < kTiny) c |= C_U;
      return c;
    }
    case FOP_DIV:
      break;
  }
  if (is_zero(a) && is_zero(b)) return C_V;
  if (is_inf(a) && is_inf(b)) return C_V;
  if (is_zero(b)) return is_inf(a) ? 0 : C_Z;
  if (is_inf(a) || is_inf(b)) return 0;
  if (is_inf(rb)) return C_O | C_I;
  u32 c = double(r) * db != da ? C_I : 0;  // the product is exact in double
  const double q = da / db;
  if (q != 0.0 && std::fabs(q) < kTiny) c |= C_U;
  return c;
}

int compare_finish(u32 c, bool result) {
  fcsr_update(c, 'c', kFlagsAll);
  const u32 fcsr = fcsr_raw();
  const u32 next = result ? (fcsr | FCSR_C) : (fcsr & ~FCSR_C);
  kq_set_fcsr(next);
  if (kq_fop_fcsr_be != KQ_FOP_NONE_BE) fop_fast_arm(next);  // not after a report
  return result ? 1 : 0;
}

// Appends ", "-separated names to a fixed buffer, cutting off at its end.
void name_append(char* buf, size_t size, size_t* len, const char* name) {
  if (*len >= size - 1) return;
  const int n = std::snprintf(buf + *len, size - *len, "%s%s", *len ? ", " : "", name);
  if (n > 0) *len = std::min(size - 1, *len + size_t(n));
}

}  // namespace

u32 FOP2(u32 a, u32 b, char op) {
  host_mode();
  const fop_kind kind = op == '+' || op == '-' ? FOP_ADD : op == '*' ? FOP_MUL : FOP_DIV;
  // A subtraction is the addition of the negated second operand (the same
  // result in every rounding, signed zeros included); NaNs keep their sign.
  const u32 bn = op == '-' ? b ^ kSign : b;
  u32 r, c;
  if (is_nan(a) || is_nan(b)) {
    // The host's SSE unit passes a NaN operand on, quieted, the first one
    // when both are NaNs.
    r = (is_nan(a) ? a : b) | kQuiet;
    c = is_denormal(a) || is_denormal(b) ? C_E : is_snan(a) || is_snan(b) ? C_V : 0;
  } else {
    float fa = bits_f32(a), fb = bits_f32(bn);
    after_mode(fa);
    after_mode(fb);
    const float fr = kind == FOP_ADD ? fa + fb : kind == FOP_MUL ? fa * fb : fa / fb;
    r = f32_bits(fr);
    if (is_nan(r)) r = kDefaultNaN;
    c = is_denormal(a) || is_denormal(b) ? C_E : fop_cause(kind, a, bn, fa, fb, fr);
  }
  fcsr_update(c, op, kFlagsAll);
  return r;
}

void kq_fcsr_settle() {
  const u32 op = kq_fcsr_pending.op;
  kq_fcsr_pending.op = 0;
  const u32 fcsr = fcsr_raw();
  if (__builtin_bswap32(fcsr & ~C_I) != kq_fcsr_pending.base_be) return;  // written since by other means
  // The inline operations leave only ordinary operands and results here, so
  // the cause is inexact or nothing.
  const fop_kind kind = op == '+' || op == '-' ? FOP_ADD : op == '*' ? FOP_MUL : FOP_DIV;
  const u32 a = kq_fcsr_pending.a, bn = op == '-' ? kq_fcsr_pending.b ^ kSign : kq_fcsr_pending.b;
  u32 c;
  {
    const default_mode_scope mode;
    float fa = bits_f32(a), fb = bits_f32(bn);
    after_mode(fa);
    after_mode(fb);
    const float fr = kind == FOP_ADD ? fa + fb : kind == FOP_MUL ? fa * fb : fa / fb;
    c = fop_cause(kind, a, bn, fa, fb, fr) & C_I;
    asm volatile("" : "+r"(c));  // worked out before the caller's mode is back
  }
  kq_set_fcsr((fcsr & ~C_I) | c);
}

u32 kq_fp_cvt_s_w(u32 word) {
  host_mode();
  const s32 x = s32(word);
  float r = float(x);
  after_mode(r);
  // 2^31 can come out of the rounding, so compare in 64 bits.
  const u32 c = s64(r) != s64(x) ? C_I : 0;
  fcsr_update(c, 'w', kFlagsAll);
  return f32_bits(r);
}

u32 kq_fp_trunc_w_s(u32 bits) {
  host_mode();
  float x = bits_f32(bits);
  after_mode(x);
  u32 r, c;
  if (is_nan(bits) || x < -0x1p31f || x >= 0x1p31f) {
    r = 0x80000000u;
    c = (fcsr_raw() & kEnableV) ? C_V : C_E;
  } else {
    const s32 t = s32(x);  // truncates toward zero
    r = u32(t);
    c = is_denormal(bits) ? C_E : float(t) != x ? C_I : 0;
  }
  fcsr_update(c, 't', kFlagsVI);
  return r;
}

u32 kq_fp_sqrt(u32 bits) {
  host_mode();
  float x = bits_f32(bits);
  after_mode(x);
  const float r = std::sqrt(x);  // a NaN for negative operands
  u32 c;
  if (is_denormal(bits))
    c = C_E;
  else if (is_snan(bits))
    c = C_V;
  else if (is_nan(bits) || is_zero(bits) || is_inf(bits))
    c = 0;
  else if (bits & kSign)
    c = C_V;
  else
    c = double(r) * double(r) != double(x) ? C_I : 0;
  fcsr_update(c, 'q', kFlagsVI);
  return f32_bits(r);
}

int kq_fp_c_eq(u32 a, u32 b) {
  host_mode();
  float fa = bits_f32(a), fb = bits_f32(b);
  after_mode(fa);
  after_mode(fb);
  return compare_finish(is_snan(a) || is_snan(b) ? C_V : 0, fa == fb);
}

int kq_fp_c_lt(u32 a, u32 b) {
  host_mode();
  float fa = bits_f32(a), fb = bits_f32(b);
  after_mode(fa);
  after_mode(fb);
  return compare_finish(is_nan(a) || is_nan(b) ? C_V : 0, fa < fb);
}

int kq_fp_c_le(u32 a, u32 b) {
  host_mode();
  float fa = bits_f32(a), fb = bits_f32(b);
  after_mode(fa);
  after_mode(fb);
  return compare_finish(is_nan(a) || is_nan(b) ? C_V : 0, fa <= fb);
}

void kq_fpe(u32 cause, u32 fcsr, char op) {
  const u32 n = ++kq_n_fpe;
  if (n <= kFpeLogged) {
    static const char* const names[5] = {"inexact", "underflow", "overflow", "divide-by-zero", "invalid"};
    const u32 enabled = cause & (fcsr << 5);
    char text[192];
    size_t len = 0;
    text[0] = 0;
    for (int i = 0; i < 5; ++i) {
      if (enabled & (C_I << i)) name_append(text, sizeof text, &len, names[i]);
    }
    if (cause & C_E) name_append(text, sizeof text, &len, "unimplemented (E: denormal operand / conversion)");
    const char* remark = (enabled & C_Z) && op == '/' ? "other emulations of the board raise it too"
                                                      : "other emulations do not raise it and use the result";
    vdl_log("[FPE] f%u at 0x%08X (%c): %s -- the R4650 traps here and the game stops in the boot monitor; %s\n",
            kq_frame, kq_pc, op, text, remark);
    if (n == kFpeLogged) vdl_log("[FPE] (further FP exceptions counted, not printed)\n");
  }
  vdl_on_trap();
}
