// The monitor's formatted output: a small printf-style engine ("%c", "%s",
// "%d", "%u", "%o", "%x" with flags, width and string precision) that hands
// every character to an output routine of its caller; the output routines
// that store into a buffer and that send to the host console through the
// link driver; and the entries that format into a buffer, to the console,
// and to the console before stopping for ever.
#include "guest/boot/boot_support.h"
#include "guest/gx.h"

using namespace boot;

namespace {

bool digit(u32 c) { return c >= '0' && c <= '9'; }

}  // namespace

// Engine, a0 = format, a1 = address of the argument-pointer word, a2 = output
// routine, a3 = its context: v0 = the number of characters output.
GUEST_ROUTINE(BFC051D0, BFC05708) {
  g::pc(0xBFC051D0u);
  const u32 ra = g::r(g::RA);
  g::frame fr(80);
  u32 fmt = g::r(g::A0);
  const u32 argp = g::r(g::A1), out = g::r(g::A2), context = g::r(g::A3);
  u32 count = 0;
  g::charge(16);
  auto leave = [&]() {
    g::r(g::V0, count);
    fr.pop();
    g::charge(14);
    ret_from(ra);
  };
  // One character to the output routine.
  auto put = [&](u32 c) -> bool {
    g::r(g::A0, context);
    g::r(g::A1, c);
    g::pc(0xBFC05230u);
    if (!g::call_ptr(out)) return false;
    ++count;
    return true;
  };
  auto pad = [&](s32 n, u32 c) -> bool {
    for (; n > 0; --n) {
      if (!put(c)) return false;
      g::loop(4);
    }
    return true;
  };
  // The next argument word; the pointer is rounded up to a word first.
  auto next_arg = [&]() -> u32 {
    const u32 p = (g::rd32(argp) + 3) & ~3u;
    g::wr32(argp, p + 4);
    g::charge(6);
    return g::rd32(p);
  };
  for (;;) {
    g::pc(0xBFC0520Cu);
    u32 c = g::rd8(fmt++);
    g::charge(4);
    if (c == 0) return leave();
    if (c != '%') {
      if (!put(c)) return;
      g::loop(3);
      continue;
    }
    s32 width = 0, precision = -1;
    u32 pad_char = ' ', nonneg_sign = 0;
    bool left = false;
    c = g::rd8(fmt++);
    if (c == '-') {
      left = true;
      c = g::rd8(fmt++);
    } else if (c == '+' || c == ' ') {
      nonneg_sign = c;
      c = g::rd8(fmt++);
    }
    if (c == '0') {
      pad_char = '0';
      c = g::rd8(fmt++);
    }
    for (; digit(c); c = g::rd8(fmt++)) {
      width = s32(u32(width) * 10 + (c - '0'));
      g::loop(6);
    }
    if (c == '.') {
      c = g::rd8(fmt++);
      if (digit(c)) {
        precision = 0;
        for (; digit(c); c = g::rd8(fmt++)) {
          precision = s32(u32(precision) * 10 + (c - '0'));
          g::loop(6);
        }
      }
    }
    g::charge(12);
    if (c == 0) return leave();  // the format ends inside a conversion
    if (c == 'c') {
      if (!put(next_arg())) return;
    } else if (c == 'd' || c == 'u' || c == 'o' || c == 'x') {
      const u32 base = c == 'o' ? 8 : c == 'x' ? 16 : 10;
      u32 v = next_arg();
      u32 sign = 0;
      if (c == 'd') {
        if (s32(v) < 0) {
          v = 0u - v;
          sign = '-';
        } else {
          sign = nonneg_sign;
        }
      }
      u8 digits[12];
      s32 n = 0;
      do {
        digits[n++] = g::rd8(DIGITS + v % base);
        v /= base;
        gx::host_divides(2);
        g::loop(80);  // a division and a remainder
      } while (v != 0);
      width = s32(u32(width) - u32(n) - (sign ? 1u : 0u));
      if (pad_char == ' ' && !left && !pad(width, ' ')) return;
      if (sign && !put(sign)) return;
      if (pad_char == '0') {
        if (!pad(width, '0')) return;
        width = 0;
      }
      while (n > 0) {
        if (!put(digits[--n])) return;
        g::loop(4);
      }
      if (left && !pad(width, ' ')) return;
    } else if (c == 's') {
      if (precision == -1) precision = 0x7FFFFFFF;
      u32 a = next_arg();
      if (a == 0) a = NULL_TEXT;
      if (width > 0 && !left) {
        s32 len = 0;
        while (len < precision && g::rd8(a + u32(len)) != 0) {
          ++len;
          g::loop(5);
        }
        if (len < width && !pad(width - len, ' ')) return;
      }
      s32 done = 0;
      for (u32 b; done < precision && (b = g::rd8(a + u32(done))) != 0; ++done) {
        if (!put(b)) return;
        g::loop(6);
      }
      if (left && !pad(s32(u32(width) - u32(done)), ' ')) return;
    } else {
      // Any other character stands for itself; the conversion is dropped.
      if (!put(c)) return;
    }
    g::loop(4);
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
