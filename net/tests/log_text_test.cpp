// Received names and texts as the log shows them: controls that a terminal
// or an editor would act on are written as "\xNN", everything else stays.
#include <gtest/gtest.h>

#include <string>

#include "net/log_text.h"

namespace {

std::string shown(const char* text, int size = 256) {
  char out[256];
  return net_log_text(text, out, size);
}

TEST(LogText, EscapesControlsAndDirectionOverridesOnly) {
  struct Case {
    const char* text;
    const char* logged;
  } cases[] = {
      {"ANNA", "ANNA"},
      {"Zo\xC3\xAB \xE2\x82\xAC", "Zo\xC3\xAB \xE2\x82\xAC"},  // UTF-8 letters and signs stay
      {"a\x9B" "b", "a\\x9Bb"},                                  // a raw C1 control
      {"a\x80" "b\x9F", "a\\x80b\\x9F"},                         // the ends of the C1 range
      {"a\xA0" "b", "a\xA0" "b"},                                // a stray byte above it stays
      {"a\xC2\x9B" "b", "a\\xC2\\x9Bb"},                         // U+009B, UTF-8 encoded
      {"a\xC2\x80", "a\\xC2\\x80"},                              // U+0080
      {"a\xC2\xA0", "a\xC2\xA0"},                                // U+00A0 is no control
      {"\xE2\x80\xAE" "evil", "\\xE2\\x80\\xAEevil"},            // U+202E right-to-left override
      {"\xE2\x80\xAA\xE2\x80\xAD", "\\xE2\\x80\\xAA\\xE2\\x80\\xAD"},  // U+202A, U+202D
      {"\xE2\x80\xA9\xE2\x80\xAF", "\xE2\x80\xA9\xE2\x80\xAF"},  // U+2029 and U+202F, either side
      {"\xE2\x81\xA6x\xE2\x81\xA9", "\\xE2\\x81\\xA6x\\xE2\\x81\\xA9"},  // U+2066, U+2069 isolates
      {"\xE2\x81\xA5\xE2\x81\xAA", "\xE2\x81\xA5\xE2\x81\xAA"},  // U+2065, U+206A beside them
      {"\x1B[31mred", "\\x1B[31mred"},                            // C0 controls and DEL
      {"a\x7F", "a\\x7F"},
      {"\xE0\x82\x9B", "\xE0\\x82\\x9B"},                         // an overlong form is no sequence
  };
  for (const Case& c : cases) EXPECT_EQ(shown(c.text), c.logged) << c.logged;
}

TEST(LogText, CutsAtAWholeEscapeOrCharacter) {
  EXPECT_EQ(shown("ab\x9B", 6), "ab");     // "ab\x9B" needs 6 bytes and the zero
  EXPECT_EQ(shown("ab\x9B", 7), "ab\\x9B");
  EXPECT_EQ(shown("a\xC3\xAB", 3), "a");   // the two bytes of one letter or none
  EXPECT_EQ(shown(nullptr), "");
  char out[1] = {'x'};
  net_log_text("abc", out, 1);
  EXPECT_EQ(out[0], 0);
}

}  // namespace
