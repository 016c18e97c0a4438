// The sound CPU's texts for the test screens: its free text as a fixed-width
// field, and the status, error and clock lines composed from the shared
// areas the sound program fills, in one line buffer; also the string copy
// and hexadecimal digit writer those lines are built from.
#include "guest/sound_interface/sound_interface.h"

using namespace sound_interface;

namespace {

constexpr u32 kLineSize = 256;  // the next variable follows the buffer
constexpr u32 kSharedEnd = 0x10000u;

// A writer into the line buffer that never goes past its last byte, which
// is kept for the terminating zero.
struct line {
  u32 pos = 0;
  void put(u32 c) {
    if (pos < kLineSize - 1) g::wr8(kLineBuffer + pos, u8(c));
    ++pos;
  }
  void end() { g::wr8(kLineBuffer + (pos < kLineSize - 1 ? pos : kLineSize - 1), 0); }
  // A zero-terminated string, without its zero.
  void copy(u32 s, u32 at) {
    for (;;) {
      g::pc(at);
      const u8 c = g::rd8(s++);
      // A pass of five words that tests its byte at its end, as the string
      // copy 0x8009D30C's does: the pass that meets the zero runs all of it.
      // Where the test stands is not given for these lines; read so, as an
      // estimate.
      g::charge(5);
      if (c == 0) {
        gx::pass_end(false, 0, 5);
        break;
      }
      put(c);
      gx::loop_pass(0, 5);
    }
    g::charge(3);
  }
  // A byte's two digits, high digit first: the step that writes them runs
  // them.
  template <class Lay>
  void hex_byte(Lay lay, typename Lay::id digits, u32 v) {
    g::pc(lay.at(digits));
    put(g::rd8(kHexDigits + ((v >> 4) & 0xFu)));
    put(g::rd8(kHexDigits + (v & 0xFu)));
    lay.run(digits);
  }
  // 56 halfwords of shared text, high byte first, zeros copied too.
  void shared_text(u32 offset, u32 at) {
    for (u32 i = 0; i < 56; ++i) {
      g::pc(at);
      const u32 h = gx::io_rd16(shared(offset + 2 * i));
      put(h >> 8);
      put(h & 0xFFu);
      gx::counted_pass(i, 56, 7);
    }
  }
};

}  // namespace

// The free text into a field of a1 bytes at a0: the text cut to a1 - 1
// characters, padded with blanks, and a zero.
// The split of the range's words between the steps is an estimate (only the
// range is given): the size's test 3, the copy's pass 14 (its test 2, the
// position's parity 2, an even position's read 4 or an odd one's byte 1,
// the store 1, the zero's test 2, the step and the branch back 2), the
// fill's test 2 and its pass 4, the closing zero 4 and the return. The
// passes and the return keep their words; the words of the range no step
// names are shared out over the size's test, the fill's test and the closing
// zero, so that a field without room charges only the steps it runs.
constexpr int kCopyPass = 14, kFillPass = 4;
constexpr gx::step kFreeTextSteps[] = {
    {.name = "size_test", .words = 3}, {.name = "copy_pass", .fixed = kCopyPass},
    {.name = "fill_test", .words = 2}, {.name = "fill_pass", .fixed = kFillPass},
    {.name = "closing", .words = 4},   {.name = "return", .fixed = 2},
};
constexpr gx::layout kFreeText = gx::lay_out({.first = 0x8009D220u, .last = 0x8009D2B4u}, kFreeTextSteps);

GUEST_ROUTINE(8009D220, 8009D2B4) {
  constexpr gx::laid<kFreeText> lay;
  const u32 d = g::r(g::A0);
  const s32 n = g::rs(g::A1);
  lay.run("size_test");
  if (n < 1) {  // no room even for the zero: nothing is written
    lay.skip("copy_pass", "closing");
    g::ret();
    return;
  }
  s32 i = 0;
  u32 h = 0;
  for (;;) {
    g::pc(lay.at("copy_pass"));
    g::charge(2);
    if (i >= n) {
      gx::skips(12);  // the pass after its test
      gx::pass_end(false, 0, kCopyPass);
      break;
    }
    u32 c = 0;
    g::charge(2);
    if ((i & 1) == 0) {
      // The area ends with shared RAM: a text running to its end stops there.
      h = SH_TEXT + u32(i) < kSharedEnd ? gx::io_rd16(shared(SH_TEXT + u32(i))) : 0u;
      c = h >> 8;
      g::charge(4);
      gx::skips(1);  // the odd position's byte
    } else {
      c = h & 0xFFu;
      g::charge(1);
      gx::skips(4);  // the even position's read
    }
    g::wr8(d + u32(i), u8(c));
    g::charge(1 + 2);
    if (c == 0) {
      gx::skips(2);  // the step and the branch back
      gx::pass_end(false, 0, kCopyPass);
      break;
    }
    ++i;
    gx::loop_pass(2, kCopyPass);
  }
  lay.run("fill_test");
  if (i >= n - 1) lay.skip("fill_pass");
  for (; i < n - 1; ++i) {
    g::pc(lay.at("fill_pass"));
    g::wr8(d + u32(i), 0x20);
    gx::pass_end(i + 1 < n - 1, kFillPass, kFillPass);
  }
  g::pc(lay.at("closing"));
  g::wr8(d + u32(n - 1), 0);
  lay.run("closing");
  g::ret();
}

// String copy a1 -> a0 with its zero; v0 = the address of the copied zero.
GUEST_ROUTINE(8009D30C, 8009D324) {
  u32 d = g::r(g::A0), s = g::r(g::A1);
  for (;;) {
    g::pc(0x8009D30Cu);
    const u8 c = g::rd8(s++);
    g::wr8(d, c);
    // Seven words: a pass of five that tests its byte at its end, then the
    // return. The pass that copies the zero runs all of it; the result is
    // set in the return's delay slot.
    g::charge(5);
    if (c == 0) break;
    ++d;
    gx::loop_pass(0, 5);
  }
  g::r(g::V0, d);
  g::ret();
}

// The a2 lowest hexadecimal digits of a1 at a0, most significant first, no
// zero; v0 = a0 + a2.
GUEST_ROUTINE(8009D328, 8009D360) {
  const u32 d = g::r(g::A0);
  s32 v = g::rs(g::A1);
  const s32 k = g::rs(g::A2);
  g::charge(3);
  // Three words, a pass of seven a digit, three and the return: no digit
  // leaves the pass out.
  if (k <= 0) gx::skips(7);
  for (s32 j = k - 1; j >= 0; --j) {
    g::pc(0x8009D340u);
    g::wr8(d + u32(j), g::rd8(kHexDigits + u32(v & 0xF)));
    v >>= 4;
    gx::pass_end(j > 0, 7, 7);
  }
  g::r(g::V0, d + u32(k));
  g::charge(3);
  g::ret();
}

// Clock line: year/month/day weekday hour:minute:second.
// The split of the range's words between the steps is an estimate (only the
// range is given): the line's address 3, each of the four reads 2, each
// byte's digits 8, the weekday's copy 8, the zero and the result 5 and the
// return. The copy and the return keep their words; the words of the range
// no step names (the separators' puts, the digits' shifts, the reads'
// addresses, the weekday's pointer) are shared out over the others by their
// words.
constexpr gx::step kClockLineSteps[] = {
    {.name = "start", .words = 3},        {.name = "year_read", .words = 2}, {.name = "year", .words = 8},
    {.name = "month_read", .words = 2},   {.name = "month", .words = 8},     {.name = "day", .words = 8},
    {.name = "weekday_read", .words = 2}, {.name = "weekday", .fixed = 8},   {.name = "hour", .words = 8},
    {.name = "minute_read", .words = 2},  {.name = "minute", .words = 8},    {.name = "second", .words = 8},
    {.name = "end", .words = 5},          {.name = "return", .fixed = 2},
};
constexpr gx::layout kClockLine = gx::lay_out({.first = 0x8009D364u, .last = 0x8009D574u}, kClockLineSteps);

GUEST_ROUTINE(8009D364, 8009D574) {
  constexpr gx::laid<kClockLine> lay;
  line l;
  lay.run("start");
  g::pc(lay.at("year_read"));
  const u32 year = gx::io_rd16(shared(SH_CLOCK));
  lay.run("year_read");
  l.hex_byte(lay, "year", year & 0xFFu);
  l.put('/');
  g::pc(lay.at("month_read"));
  const u32 md = gx::io_rd16(shared(SH_CLOCK + 2));
  lay.run("month_read");
  l.hex_byte(lay, "month", md >> 8);
  l.put('/');
  l.hex_byte(lay, "day", md & 0xFFu);
  l.put(' ');
  g::pc(lay.at("weekday_read"));
  const u32 wh = gx::io_rd16(shared(SH_CLOCK + 4));
  const s32 w = s8(u8(wh >> 8));
  lay.run("weekday_read");
  // Any signed weekday loads its pointer: a value past the seven names takes
  // the words that follow the table (the error messages), one below it the
  // word before.
  l.copy(g::rd32(kWeekdayNames + u32(4 * w)), lay.at("weekday"));
  l.put(' ');
  l.hex_byte(lay, "hour", wh & 0xFFu);
  l.put(':');
  g::pc(lay.at("minute_read"));
  const u32 ms = gx::io_rd16(shared(SH_CLOCK + 6));
  lay.run("minute_read");
  l.hex_byte(lay, "minute", ms >> 8);
  l.put(':');
  l.hex_byte(lay, "second", ms & 0xFFu);
  g::pc(lay.at("end"));
  l.end();
  g::r(g::V0, kLineBuffer);
  lay.run("end");
  g::ret();
}

// Status line: prefix (with the heartbeat for modes 0 and 1), a blank, the
// 112 characters of the status text.
// The split of the range's words between the steps is an estimate (only the
// range is given): the line's address 3, the mode's read and test 4, the
// prefix's address 1 for each of A and B, each prefix's copy 8, the
// heartbeat's digits 20, the text's pass 7, the zero and the result 5 and
// the return. The copies, the text's pass and the return keep their words;
// the words of the range no step names are shared out over the others by
// their words, so that a mode without the heartbeat charges only the steps
// it runs.
constexpr gx::step kStatusLineSteps[] = {
    {.name = "start", .words = 3},     {.name = "mode_test", .words = 4}, {.name = "address_a", .words = 1},
    {.name = "address_b", .words = 1}, {.name = "copy_ab", .fixed = 8},   {.name = "heartbeat", .words = 20},
    {.name = "copy_c", .fixed = 8},    {.name = "text_pass", .fixed = 7}, {.name = "end", .words = 5},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kStatusLine = gx::lay_out({.first = 0x8009D578u, .last = 0x8009D704u}, kStatusLineSteps);

GUEST_ROUTINE(8009D578, 8009D704) {
  constexpr gx::laid<kStatusLine> lay;
  line l;
  lay.run("start");
  g::pc(lay.at("mode_test"));
  const u32 mode = gx::io_rd16(shared(SH_STATUS_MODE));
  lay.run("mode_test");
  if (mode == 0 || mode == 1) {
    lay.run_if(mode == 0, "address_a");
    lay.run_if(mode == 1, "address_b");
    lay.skip("copy_c");  // prefix C's copy
    l.copy(mode == 0 ? kPrefixA : kPrefixB, lay.at("copy_ab"));
    g::pc(lay.at("heartbeat"));
    const u32 beat = gx::io_rd16(shared(SH_HEARTBEAT));
    for (int s = 12; s >= 0; s -= 4) l.put(g::rd8(kHexDigits + ((beat >> s) & 0xFu)));
    lay.run("heartbeat");
  } else {
    lay.skip("address_a", "heartbeat");  // prefix A's or B's address and copy, the heartbeat
    l.copy(kPrefixC, lay.at("copy_c"));
  }
  l.put(' ');
  l.shared_text(SH_STATUS_TEXT, lay.at("text_pass"));
  g::pc(lay.at("end"));
  l.end();
  g::r(g::V0, kLineBuffer);
  lay.run("end");
  g::ret();
}

// Error line: the code's message, a suffix by code and detail, then the 112
// characters of the error text.
// The split of the range's words between the steps is an estimate (only the
// range is given): the line's address 3, the code's read 4, the message's
// copy 8, the test for code 3 2, its detail's test 4 and the suffixes'
// addresses 1 each, the suffix's copy 8, the text's pass 7, the zero and the
// result 5 and the return. The copies, the text's pass and the return keep
// their words; the words of the range no step names are shared out over the
// others by their words, so that each code charges only the steps it runs.
constexpr gx::step kErrorLineSteps[] = {
    {.name = "start", .words = 3},     {.name = "code_read", .words = 4},   {.name = "message", .fixed = 8},
    {.name = "code_test", .words = 2}, {.name = "detail_test", .words = 4}, {.name = "suffix_d", .words = 1},
    {.name = "suffix_e", .words = 1},  {.name = "suffix_f", .words = 1},    {.name = "suffix", .fixed = 8},
    {.name = "text_pass", .fixed = 7}, {.name = "end", .words = 5},         {.name = "return", .fixed = 2},
};
constexpr gx::layout kErrorLine = gx::lay_out({.first = 0x8009D708u, .last = 0x8009D854u}, kErrorLineSteps);

GUEST_ROUTINE(8009D708, 8009D854) {
  constexpr gx::laid<kErrorLine> lay;
  line l;
  lay.run("start");
  g::pc(lay.at("code_read"));
  const u32 code = gx::io_rd16(shared(SH_ERROR_CODE));
  lay.run("code_read");
  // Any code loads its pointer: a code past the table's messages takes the
  // words that follow it.
  l.copy(g::rd32(kErrorMessages + 4u * code), lay.at("message"));
  u32 suffix = kSuffixF;
  lay.run("code_test");
  if (code == 3) {
    g::pc(lay.at("detail_test"));
    const bool low = gx::io_rd16(shared(SH_ERROR_DETAIL)) < 64;
    suffix = low ? kSuffixD : kSuffixE;
    lay.run("detail_test");
    lay.run_if(low, "suffix_d");
    lay.run_if(!low, "suffix_e");
    lay.skip("suffix_f");
  } else {
    lay.skip("detail_test", "suffix_e");  // the detail's test and its suffixes
    lay.run("suffix_f");
  }
  l.copy(suffix, lay.at("suffix"));
  l.shared_text(SH_ERROR_TEXT, lay.at("text_pass"));
  g::pc(lay.at("end"));
  l.end();
  g::r(g::V0, kLineBuffer);
  lay.run("end");
  g::ret();
}
