// Received names and texts as the log shows them: controls that a terminal
// or an editor would act on are written as "\xNN", everything else stays.
#include <gtest/gtest.h>

#include <string>

#include "core/types.h"
#include "net/log_text.h"

namespace {

std::string shown(const char* text, int size = 256) {
  char out[256];
  return net_log_text(text, out, size);
}

TEST(LogText, EscapesControlsDirectionMarksSeparatorsAndBrokenUtf8Only) {
  struct Case {
    const char* text;
    const char* logged;
  } cases[] = {
      {"ANNA", "ANNA"},
      {"Zo\xC3\xAB \xE2\x82\xAC", "Zo\xC3\xAB \xE2\x82\xAC"},  // UTF-8 letters and signs stay
      {"a\x9B"
       "b",
       "a\\x9Bb"},  // a raw C1 control
      {"a\x80"
       "b\x9F",
       "a\\x80b\\x9F"},  // the ends of the C1 range
      {"a\xA0"
       "b",
       "a\\xA0b"},  // a stray byte above it too
      {"a\xBF\xFF"
       "b",
       "a\\xBF\\xFFb"},  // a stray continuation byte, 0xFF
      {"a\xC2\x9B"
       "b",
       "a\\xC2\\x9Bb"},              // U+009B, UTF-8 encoded
      {"a\xC2\x80", "a\\xC2\\x80"},  // U+0080
      {"a\xC2\xA0", "a\xC2\xA0"},    // U+00A0 is no control
      {"\xE2\x80\xAE"
       "evil",
       "\\xE2\\x80\\xAEevil"},                                         // U+202E right-to-left override
      {"\xE2\x80\xAA\xE2\x80\xAD", "\\xE2\\x80\\xAA\\xE2\\x80\\xAD"},  // U+202A, U+202D
      {"\xE2\x80\xA9\xE2\x80\xAF", "\\xE2\\x80\\xA9\xE2\x80\xAF"},     // U+2029 paragraph separator; U+202F stays
      {"\xE2\x80\xA8"
       "x",
       "\\xE2\\x80\\xA8x"},                                            // U+2028 line separator
      {"\xE2\x80\x8E\xE2\x80\x8F", "\\xE2\\x80\\x8E\\xE2\\x80\\x8F"},  // U+200E, U+200F marks
      {"\xE2\x80\x8D\xE2\x80\x90", "\xE2\x80\x8D\xE2\x80\x90"},        // U+200D, U+2010 beside them
      {"\xD8\x9C"
       "x",
       "\\xD8\\x9Cx"},                                                   // U+061C Arabic letter mark
      {"\xD8\x9B\xD8\x9D", "\xD8\x9B\xD8\x9D"},                          // U+061B, U+061D beside it
      {"\xE2\x81\xA6x\xE2\x81\xA9", "\\xE2\\x81\\xA6x\\xE2\\x81\\xA9"},  // U+2066, U+2069 isolates
      {"\xE2\x81\xA5\xE2\x81\xAA", "\xE2\x81\xA5\xE2\x81\xAA"},          // U+2065, U+206A beside them
      {"\x1B[31mred", "\\x1B[31mred"},                                   // C0 controls and DEL
      {"a\x7F", "a\\x7F"},
      {"\xE0\x82\x9B", "\\xE0\\x82\\x9B"},           // an overlong form is no sequence
      {"NAME\xE2\x82", "NAME\\xE2\\x82"},            // a character cut after two of three bytes
      {"\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},    // a four-byte character stays
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // above U+10FFFF
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},           // a UTF-16 surrogate
      // Each form's first and last code point stays; the ones just past them do not.
      {"\xDF\xBF\xE0\xA0\x80", "\xDF\xBF\xE0\xA0\x80"},                  // U+07FF, U+0800
      {"\xC1\xBF", "\\xC1\\xBF"},                                        // U+007F as an overlong pair
      {"\xE0\x9F\xBF", "\\xE0\\x9F\\xBF"},                               // U+07FF as an overlong three
      {"\xEF\xBF\xBD\xF0\x90\x80\x80", "\xEF\xBF\xBD\xF0\x90\x80\x80"},  // U+FFFD, U+10000
      {"\xF0\x8F\xBF\xBF", "\\xF0\\x8F\\xBF\\xBF"},                      // U+FFFF as an overlong four
      {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},                          // U+10FFFF, the last one
      {"\xF5\x80\x80\x80", "\\xF5\\x80\\x80\\x80"},                      // no lead byte past 0xF4
      {"\xED\x9F\xBF\xEE\x80\x80", "\xED\x9F\xBF\xEE\x80\x80"},          // U+D7FF, U+E000 beside the surrogates
      {"\xED\xBF\xBF", "\\xED\\xBF\\xBF"},                               // the last surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.text), c.logged) << c.logged;
}

// Whatever bytes a name holds, what the log shows is valid UTF-8 with no
// control, mark or separator left: every byte value in every place of a
// short text, and every two-byte pair.
bool valid_plain_utf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const u8 b = u8(s[i]);
    int n = b < 0x80                   ? 1
            : (b >= 0xC2 && b <= 0xDF) ? 2
            : (b >= 0xE0 && b <= 0xEF) ? 3
            : (b >= 0xF0 && b <= 0xF4) ? 4
                                       : 0;
    if (n == 0 || i + size_t(n) > s.size()) return false;
    u32 cp = n == 1 ? b : b & (0x7F >> n);
    for (int k = 1; k < n; ++k) {
      const u8 c = u8(s[i + size_t(k)]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    const u32 min = n == 2 ? 0x80 : n == 3 ? 0x800 : n == 4 ? 0x10000 : 0;
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x61C || cp == 0x200E || cp == 0x200F || cp == 0x2028 ||
        cp == 0x2029 || (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069))
      return false;
    i += size_t(n);
  }
  return true;
}

TEST(LogText, AlwaysLeavesValidUtf8) {
  for (int a = 1; a < 256; ++a)
    for (int b = 1; b < 256; ++b) {
      const char text[] = {'x', char(a), char(b), char(0xE2), char(0x80), 0};
      ASSERT_TRUE(valid_plain_utf8(shown(text))) << a << " " << b;
    }
}

TEST(LogText, CutsAtAWholeEscapeOrCharacter) {
  EXPECT_EQ(shown("ab\x9B", 6), "ab");  // "ab\x9B" needs 6 bytes and the zero
  EXPECT_EQ(shown("ab\x9B", 7), "ab\\x9B");
  EXPECT_EQ(shown("a\xC3\xAB", 3), "a");  // the two bytes of one letter or none
  EXPECT_EQ(shown(nullptr), "");
  char out[1] = {'x'};
  net_log_text("abc", out, 1);
  EXPECT_EQ(out[0], 0);
}

}  // namespace
