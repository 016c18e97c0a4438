// The monitor's formatted output: a small printf-style engine ("%c", "%s",
// "%d", "%u", "%o", "%x" with flags, width and string precision) that hands
// every character to an output routine of its caller; the output routines
// that store into a buffer and that send to the host console through the
// link driver; and the entries that format into a buffer, to the console,
// and to the console before stopping for ever.
//
// The engine's description gives its range and its steps but no address
// inside it: each count of words of its steps is an estimate, written
// beside the step it charges; together they make its range (checked after
// the steps), and the addresses of its loop's top and of its outputs' calls
// follow from them in the order the steps lie. The other routines charge
// by their addresses.
#include "guest/boot/boot_support.h"
#include "guest/gx.h"

using namespace boot;

namespace {

bool digit(u32 c) { return c >= '0' && c <= '9'; }

// The engine's word `n` words from its start: where a step's estimates put
// it, in the order the steps lie.
constexpr u32 word_at(int n) { return 0xBFC051D0u + 4 * u32(n); }

// The engine's registers: the format, the address of the argument-pointer
// word, the output routine and its context, and the characters output.
struct engine {
  u32 fmt, argp, out, context, count;

  // One character to the output routine: the two moves, the jal pair,
  // count + 1; `at` the step's first word (words from the engine's start).
  static constexpr int PUT = 5;
  bool put(u32 c, int at) {
    g::r(g::A0, context);
    g::r(g::A1, c);
    g::charge(PUT - 3);  // the two moves
    g::pc(word_at(at + PUT - 3));
    if (!g::call_ptr(out)) return false;
    ++count;
    g::charge(1);
    return true;
  }

  // A padding loop of n characters c: its entry test, and the pass (the
  // output, the count down, the branch back), left out when n <= 0.
  static constexpr int PAD_TEST = 2, PAD_STEP = 3;
  static constexpr int kPad = PAD_TEST + PUT + PAD_STEP;
  bool pad(s32 n, u32 c, int at) {
    g::charge(PAD_TEST);
    if (n <= 0) {
      gx::skips(PUT + PAD_STEP);
      return true;
    }
    for (; n > 0; --n) {
      if (!put(c, at + PAD_TEST)) return false;
      gx::pass_end(n > 1, PAD_STEP, PUT + PAD_STEP);
    }
    return true;
  }

  // A decimal field's digits (width, precision): the digit test, and the
  // pass that adds a digit (width x 10 by shifts and an add, the next byte,
  // the branch); the pass that meets no digit leaves out the step.
  static constexpr int DIGIT_TEST = 4, DIGIT_STEP = 8;
  static constexpr int kField = DIGIT_TEST + DIGIT_STEP;
  void field(u32& c, s32& v) {
    for (;;) {
      g::charge(DIGIT_TEST);
      if (!digit(c)) {
        gx::skips(DIGIT_STEP);
        gx::pass_end(false, 0, kField);  // the width's loop and the precision's are two
        return;
      }
      v = s32(u32(v) * 10 + (c - '0'));
      c = g::rd8(fmt++);
      gx::loop_pass(DIGIT_STEP, kField);
    }
  }

  // The next argument word: the pointer rounded up to a word, moved on,
  // the word read.
  static constexpr int NEXT_ARG = 6;
  u32 next_arg() {
    const u32 p = (g::rd32(argp) + 3) & ~3u;
    g::wr32(argp, p + 4);
    g::charge(NEXT_ARG);
    return g::rd32(p);
  }
};
constexpr int PUT = engine::PUT, kPad = engine::kPad, kField = engine::kField, NEXT_ARG = engine::NEXT_ARG;

// A conversion's fields as its parse leaves them.
struct conversion {
  s32 width = 0, precision = -1;
  u32 pad_char = ' ', nonneg_sign = 0;
  bool left = false;
};

// A conversion's set-up (the seven fields and the next byte), then its
// flag: the test for '-' and its taking; the tests for '+' and ' ' and the
// sign's taking; the test for '0' and its taking.
constexpr int SETUP = 9, MINUS_TEST = 3, MINUS = 5, PLUS_TEST = 3, SPACE_TEST = 3, SIGN_FLAG = 3;
constexpr int ZERO_TEST = 3, ZERO_FLAG = 3;
constexpr int kFlags = MINUS_TEST + MINUS + PLUS_TEST + SPACE_TEST + SIGN_FLAG;
void parse_flags(engine& e, u32& c, conversion& v) {
  c = g::rd8(e.fmt++);
  g::charge(SETUP + MINUS_TEST);
  if (c == '-') {
    v.left = true;
    c = g::rd8(e.fmt++);
    g::charge(MINUS);
    gx::skips(PLUS_TEST + SPACE_TEST + SIGN_FLAG);
  } else {
    gx::skips(MINUS);
    g::charge(PLUS_TEST);
    gx::step_if(c != '+', SPACE_TEST);
    if (c == '+' || c == ' ') {
      v.nonneg_sign = c;
      c = g::rd8(e.fmt++);
      g::charge(SIGN_FLAG);
    } else {
      gx::skips(SIGN_FLAG);
    }
  }
  g::charge(ZERO_TEST);
  if (c == '0') {
    v.pad_char = '0';
    c = g::rd8(e.fmt++);
    g::charge(ZERO_FLAG);
  } else {
    gx::skips(ZERO_FLAG);
  }
}

// The precision: the test for '.' and its skip, the test for a digit after
// it, precision := 0 and the field's digits.
constexpr int DOT_TEST = 3, DOT = 2, FIRST_DIGIT = 4, PRECISION_ZERO = 1;
constexpr int kPrecision = DOT_TEST + DOT + FIRST_DIGIT + PRECISION_ZERO + kField;
void parse_precision(engine& e, u32& c, conversion& v) {
  g::charge(DOT_TEST);
  if (c == '.') {
    c = g::rd8(e.fmt++);
    g::charge(DOT + FIRST_DIGIT);
    if (digit(c)) {
      v.precision = 0;
      g::charge(PRECISION_ZERO);
      e.field(c, v.precision);
    } else {
      gx::skips(PRECISION_ZERO + kField);
    }
  } else {
    gx::skips(DOT + FIRST_DIGIT + PRECISION_ZERO + kField);
  }
}

// A conversion's jump to the loop's branch back.
constexpr int TO_END = 2;

// "c": the argument word to the output routine.
constexpr int kChar = NEXT_ARG + PUT + TO_END;

// A number: the base of each number's conversion and its jump; the sign
// (cleared, the signed test, the negative test, the negation with '-', the
// non-negative sign); the digits' pass (the division and remainder, the
// digit's address, byte and store, the count, the branch back); the width
// less the digits and the sign; the padding's tests; a digit's pass
// besides its output (the index down, the byte, the branch back).
constexpr int BASE = 4, SIGN_CLEAR = 1, SIGNED_TEST = 3, NEGATIVE_TEST = 3, NEGATE = 4, NONNEG = 1;
constexpr int DIVIDE_PASS = 11, WIDTH_LESS = 3, WIDTH_SIGN = 1, SPACES_TEST = 5, SIGN_TEST = 2, ZEROS_TEST = 3;
constexpr int WIDTH_USED = 1, OUT_STEP = 4, LEFT_TEST = 2;
constexpr int kSign = SIGN_CLEAR + SIGNED_TEST + NEGATIVE_TEST + NEGATE + NONNEG;
constexpr int kNumber = 4 * BASE + NEXT_ARG + kSign + DIVIDE_PASS + WIDTH_LESS + WIDTH_SIGN + SPACES_TEST + kPad +
                        SIGN_TEST + PUT + ZEROS_TEST + kPad + WIDTH_USED + OUT_STEP + PUT + LEFT_TEST + kPad + TO_END;
bool convert_number(engine& e, u32 c, conversion& v, int at) {
  // Where its outputs lie.
  constexpr int kSpaces = 4 * BASE + NEXT_ARG + kSign + DIVIDE_PASS + WIDTH_LESS + WIDTH_SIGN + SPACES_TEST;
  constexpr int kSignPut = kSpaces + kPad + SIGN_TEST, kZeros = kSignPut + PUT + ZEROS_TEST;
  constexpr int kDigitPut = kZeros + kPad + WIDTH_USED, kLeftPad = kDigitPut + PUT + OUT_STEP + LEFT_TEST;
  g::charge(BASE);
  gx::skips(3 * BASE);  // the other bases
  const u32 base = c == 'o' ? 8 : c == 'x' ? 16 : 10;
  u32 value = e.next_arg();
  u32 sign = 0;
  g::charge(SIGN_CLEAR + SIGNED_TEST);
  if (c == 'd') {
    g::charge(NEGATIVE_TEST);
    if (s32(value) < 0) {
      value = 0u - value;
      sign = '-';
      g::charge(NEGATE);
      gx::skips(NONNEG);
    } else {
      sign = v.nonneg_sign;
      gx::skips(NEGATE);
      g::charge(NONNEG);
    }
  } else {
    gx::skips(NEGATIVE_TEST + NEGATE + NONNEG);
  }
  u8 digits[12];
  s32 n = 0;
  do {
    digits[n++] = g::rd8(DIGITS + value % base);
    value /= base;
    gx::host_divides(2);  // a division and a remainder
    gx::pass_end(value != 0, DIVIDE_PASS + 2 * 35, DIVIDE_PASS);
  } while (value != 0);
  s32 width = s32(u32(v.width) - u32(n) - (sign ? 1u : 0u));
  g::charge(WIDTH_LESS);
  gx::step_if(sign, WIDTH_SIGN);
  g::charge(SPACES_TEST);
  if (v.pad_char == ' ' && !v.left) {
    if (!e.pad(width, ' ', at + kSpaces)) return false;
  } else {
    gx::skips(kPad);
  }
  g::charge(SIGN_TEST);
  if (sign) {
    if (!e.put(sign, at + kSignPut)) return false;
  } else {
    gx::skips(PUT);
  }
  g::charge(ZEROS_TEST);
  if (v.pad_char == '0') {
    if (!e.pad(width, '0', at + kZeros)) return false;
    width = 0;
    g::charge(WIDTH_USED);
  } else {
    gx::skips(kPad + WIDTH_USED);
  }
  while (n > 0) {
    if (!e.put(digits[--n], at + kDigitPut)) return false;
    gx::pass_end(n > 0, OUT_STEP, OUT_STEP + PUT);
  }
  g::charge(LEFT_TEST);
  if (v.left) {
    if (!e.pad(width, ' ', at + kLeftPad)) return false;
  } else {
    gx::skips(kPad);
  }
  g::charge(TO_END);
  return true;
}

// A string: the precision's test and its set, the null test and the text,
// the test for a leading pad; the length's pass (the bound, the byte, the
// step) and the pad's test; the output's pass (the bound, the byte, the
// output, the step); the trailing pad's test with its count.
constexpr int PREC_TEST = 3, PREC_SET = 2, NULL_TEST = 2, NULL_TEXT_SET = 2, LEAD_TEST = 4, LEN_CLEAR = 1;
constexpr int BOUND = 3, BYTE = 4, STEP = 3, LEAD_PAD_TEST = 3, DONE_CLEAR = 1, TRAIL_TEST = 3;
constexpr int kString = PREC_TEST + PREC_SET + NEXT_ARG + NULL_TEST + NULL_TEXT_SET + LEAD_TEST + LEN_CLEAR + BOUND +
                        BYTE + STEP + LEAD_PAD_TEST + kPad + DONE_CLEAR + BOUND + BYTE + PUT + STEP + TRAIL_TEST +
                        kPad + TO_END;
bool convert_string(engine& e, conversion& v, int at) {
  // Where its outputs lie.
  constexpr int kLeadPad = PREC_TEST + PREC_SET + NEXT_ARG + NULL_TEST + NULL_TEXT_SET + LEAD_TEST + LEN_CLEAR + BOUND +
                           BYTE + STEP + LEAD_PAD_TEST;
  constexpr int kOutPut = kLeadPad + kPad + DONE_CLEAR + BOUND + BYTE, kTrailPad = kOutPut + PUT + STEP + TRAIL_TEST;
  g::charge(PREC_TEST);
  if (v.precision == -1) {
    v.precision = 0x7FFFFFFF;
    g::charge(PREC_SET);
  } else {
    gx::skips(PREC_SET);
  }
  u32 a = e.next_arg();
  g::charge(NULL_TEST);
  if (a == 0) {
    a = NULL_TEXT;
    g::charge(NULL_TEXT_SET);
  } else {
    gx::skips(NULL_TEXT_SET);
  }
  g::charge(LEAD_TEST);
  if (v.width > 0 && !v.left) {
    s32 len = 0;
    g::charge(LEN_CLEAR);
    for (;;) {
      g::charge(BOUND);
      if (len >= v.precision) {
        gx::skips(BYTE + STEP);
        break;
      }
      g::charge(BYTE);
      if (g::rd8(a + u32(len)) == 0) {
        gx::skips(STEP);
        break;
      }
      ++len;
      gx::loop_pass(STEP, BOUND + BYTE + STEP);
    }
    g::charge(LEAD_PAD_TEST);
    if (len < v.width) {
      if (!e.pad(v.width - len, ' ', at + kLeadPad)) return false;
    } else {
      gx::skips(kPad);
    }
  } else {
    gx::skips(LEN_CLEAR + BOUND + BYTE + STEP + LEAD_PAD_TEST + kPad);
  }
  s32 done = 0;
  g::charge(DONE_CLEAR);
  for (;;) {
    g::charge(BOUND);
    if (done >= v.precision) {
      gx::skips(BYTE + PUT + STEP);
      break;
    }
    const u32 b = g::rd8(a + u32(done));
    g::charge(BYTE);
    if (b == 0) {
      gx::skips(PUT + STEP);
      break;
    }
    if (!e.put(b, at + kOutPut)) return false;
    ++done;
    gx::loop_pass(STEP, BOUND + BYTE + PUT + STEP);
  }
  g::charge(TRAIL_TEST);
  if (v.left) {
    if (!e.pad(s32(u32(v.width) - u32(done)), ' ', at + kTrailPad)) return false;
  } else {
    gx::skips(kPad);
  }
  g::charge(TO_END);
  return true;
}

// Any other character: itself to the output routine.
constexpr int kOther = PUT;

// The engine's frame: the frame, the saves, the arguments kept, count = 0;
// and its exit: v0, the restores, the return.
constexpr int ENTRY = 16, EXIT = 16;
// The loop over the format: the byte and its test for zero (to the exit),
// the test for '%', a plain byte's output and the branch back (to the
// loop's top, with its delay slot).
constexpr int READ = 4, PERCENT = 3, BACK = 2;
// After a conversion's fields: the format ends inside it (to the exit);
// the conversion character's tests, in the order c, d, u, o, x, s (3 words
// each).
constexpr int END_TEST = 3, CASE_TEST = 3, CASES = 6;
constexpr int kDispatch = CASES * CASE_TEST + kChar + kNumber + kString + kOther;
constexpr int kConversion = SETUP + kFlags + ZERO_TEST + ZERO_FLAG + kField + kPrecision + END_TEST + kDispatch;
// The loop's whole pass: a plain byte's pass ends at the first branch back,
// a conversion's at the last.
constexpr int kPlainPass = READ + PERCENT + PUT + BACK;
constexpr int kLoop = kPlainPass + kConversion + BACK;
static_assert(ENTRY + kLoop + EXIT == 335, "the engine's range");
// Where the loop's steps lie: its top, a plain byte's output, and the
// conversion characters' cases after their tests.
constexpr int kLoopAt = ENTRY, kPlainPut = kLoopAt + READ + PERCENT;
constexpr int kCharAt =
    kLoopAt + kPlainPass + SETUP + kFlags + ZERO_TEST + ZERO_FLAG + kField + kPrecision + END_TEST + CASES * CASE_TEST;
constexpr int kNumberAt = kCharAt + kChar, kStringAt = kNumberAt + kNumber, kOtherAt = kStringAt + kString;

}  // namespace

// Engine, a0 = format, a1 = address of the argument-pointer word, a2 = output
// routine, a3 = its context: v0 = the number of characters output. Each
// pass of its loop states its words from the loop's top and declares what
// of them its path leaves out; so does each inner loop.
GUEST_ROUTINE(BFC051D0, BFC05708) {
  g::pc(0xBFC051D0u);
  const u32 ra = g::r(g::RA);
  g::frame fr(80);
  engine e{.fmt = g::r(g::A0), .argp = g::r(g::A1), .out = g::r(g::A2), .context = g::r(g::A3), .count = 0};
  g::charge(ENTRY);
  auto leave = [&]() {
    g::r(g::V0, e.count);
    fr.pop();
    g::charge(EXIT - 2);
    ret_from(ra);
  };
  for (;;) {
    g::pc(word_at(kLoopAt));
    u32 c = g::rd8(e.fmt++);
    g::charge(READ);
    if (c == 0) {
      gx::skips(kLoop - READ);  // the rest of the pass
      return leave();
    }
    g::charge(PERCENT);
    if (c != '%') {
      if (!e.put(c, kPlainPut)) return;
      gx::loop_pass(BACK, kPlainPass);
      continue;
    }
    gx::skips(PUT + BACK);  // the plain byte's output and branch back
    conversion v;
    parse_flags(e, c, v);
    e.field(c, v.width);
    parse_precision(e, c, v);
    g::charge(END_TEST);
    if (c == 0) {  // the format ends inside a conversion
      gx::skips(kDispatch + BACK);
      return leave();
    }
    // The conversion character's tests up to the one that matches (all six
    // for any other character); the cases not taken are left out.
    const char* const order = "cduoxs";
    int tested = CASES;
    for (int i = 0; i < CASES; ++i)
      if (c == u32(u8(order[i]))) tested = i + 1;
    g::charge(tested * CASE_TEST);
    gx::skips((CASES - tested) * CASE_TEST);
    if (c == 'c') {
      gx::skips(kNumber + kString + kOther);
      if (!e.put(e.next_arg(), kCharAt + NEXT_ARG)) return;
      g::charge(TO_END);
    } else if (c == 'd' || c == 'u' || c == 'o' || c == 'x') {
      gx::skips(kChar + kString + kOther);
      if (!convert_number(e, c, v, kNumberAt)) return;
    } else if (c == 's') {
      gx::skips(kChar + kNumber + kOther);
      if (!convert_string(e, v, kStringAt)) return;
    } else {
      // Any other character stands for itself; the conversion is dropped.
      gx::skips(kChar + kNumber + kString);
      if (!e.put(c, kOtherAt)) return;
    }
    gx::loop_pass(BACK, kLoop);
  }
}

// Output into a buffer, a0 = address of the write-position word, a1 = the
// character: stores its low byte and moves the position on.
GUEST_ROUTINE(BFC0570C, BFC05720) {
  g::pc(0xBFC0570Cu);
  const u32 pos = g::rd32(g::r(g::A0));
  g::wr8(pos, u8(g::r(g::A1)));
  g::wr32(g::r(g::A0), pos + 1);
  gx::exit_stretch(0xBFC0570Cu, 0xBFC05720u);
  g::ret();
}

// Format into a buffer, a0 = buffer, a1 = format, a2 = argument pointer:
// v0 = the characters written (no terminating zero). The write position and
// the argument pointer live in the caller's argument home words.
GUEST_ROUTINE(BFC05724, BFC05754) {
  g::pc(0xBFC05724u);
  const u32 ra = g::r(g::RA);
  const u32 home = g::r(g::SP);
  g::frame fr(24);
  g::wr32(home, g::r(g::A0));
  g::wr32(home + 8, g::r(g::A2));
  g::r(g::A0, g::r(g::A1));
  g::r(g::A1, home + 8);
  g::r(g::A2, PUT_BUFFER);
  g::r(g::A3, home);
  gx::stretch(0xBFC05724u, 0xBFC0573Cu);
  if (!g::call(FORMAT, 0xBFC05740u)) return;
  fr.pop();
  gx::exit_stretch(0xBFC05748u, 0xBFC05754u);
  ret_from(ra);
}

// Output to the host console, a1 = the character: the link driver's console
// routine when there is a link, else the character is dropped.
GUEST_ROUTINE(BFC0579C, BFC057C8) {
  g::pc(0xBFC0579Cu);
  const u32 ra = g::r(g::RA);
  g::frame fr(24);
  const u32 link = port();
  gx::stretch(0xBFC0579Cu, 0xBFC057B0u);
  if (link != 0) {
    g::r(g::A0, g::r(g::A1));
    if (!call_slot(link + PR_CONSOLE, 0xBFC057B4u)) return;
  } else {
    gx::skips(0xBFC057B4u, 0xBFC057B8u);  // the console call's pair
  }
  fr.pop();
  gx::exit_stretch(0xBFC057BCu, 0xBFC057C8u);
  ret_from(ra);
}

// Format to the console, a0 = format, a1 = argument pointer: v0 = count.
GUEST_ROUTINE(BFC057D0, BFC057F8) {
  g::pc(0xBFC057D0u);
  const u32 ra = g::r(g::RA);
  const u32 home = g::r(g::SP);
  g::frame fr(24);
  g::wr32(home + 4, g::r(g::A1));
  g::r(g::A1, home + 4);
  g::r(g::A2, PUT_CONSOLE);
  g::r(g::A3, 0);
  gx::stretch(0xBFC057D0u, 0xBFC057E0u);
  if (!g::call(FORMAT, 0xBFC057E4u)) return;
  fr.pop();
  gx::exit_stretch(0xBFC057ECu, 0xBFC057F8u);
  ret_from(ra);
}

// Format to the console, a0 = format, arguments from a1 on: the argument
// registers go into the caller's home words, so that all arguments lie as
// consecutive words after the format. v0 = count.
GUEST_ROUTINE(BFC057FC, BFC05838) {
  g::pc(0xBFC057FCu);
  const u32 ra = g::r(g::RA);
  const u32 home = g::r(g::SP);
  g::frame fr(32);
  for (int n = 0; n < 4; ++n) g::wr32(home + 4 * u32(n), g::r(g::A0 + n));
  const u32 pointer = g::r(g::SP) + 24;
  g::wr32(pointer, home + 4);
  g::r(g::A1, pointer);
  g::r(g::A2, PUT_CONSOLE);
  g::r(g::A3, 0);
  gx::stretch(0xBFC057FCu, 0xBFC0581Cu);
  if (!g::call(FORMAT, 0xBFC05820u)) return;
  fr.pop();
  gx::exit_stretch(0xBFC05828u, 0xBFC05838u);
  ret_from(ra);
}

// Format to the console, then stop for ever (at most three arguments after
// the format are passed on); the endless loop keeps its tick point.
GUEST_ROUTINE(BFC0583C, BFC05850) {
  g::pc(0xBFC0583Cu);
  g::frame fr(24);
  g::charge(2);
  if (!g::call(FORMAT_CONSOLE_VA, 0xBFC05844u)) return;
  for (;;) {
    g::pc(0xBFC0584Cu);
    g::loop(2);
  }
}
