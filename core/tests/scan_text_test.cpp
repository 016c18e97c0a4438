// The overflow-safe field readers: what each reads and how far it moves, a
// missing field that leaves the text alone, and numbers one past their
// field's range that saturate instead of wrapping.
#include "core/scan_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace {

TEST(ScanText, UnsignedFieldsReadTheirBaseAndSaturate) {
  const struct {
    const char* text;
    int base;
    int ok;
    u32 value;
    int used;  // characters read
  } cases[] = {
      {"4294967295,", 10, 1, 0xFFFFFFFFu, 10},  // the top of the range
      {"4294967296,", 10, 1, 0xFFFFFFFFu, 10},  // one past: saturated, not 0
      {"99999999999999999999999", 10, 1, 0xFFFFFFFFu, 23},
      {"-1", 10, 1, 0xFFFFFFFFu, 2},  // a negative text saturates too
      {"  17 ", 10, 1, 17, 4},
      {"0x1F:", 16, 1, 0x1F, 4},
      {"1f", 16, 1, 0x1F, 2},
      {"100000000", 16, 1, 0xFFFFFFFFu, 9},  // 2^32
      {"FFFFFFFF", 16, 1, 0xFFFFFFFFu, 8},
      {"19", 8, 1, 1, 1},  // 9 is no octal digit
      {"x1", 10, 0, 0xA5A5A5A5u, 0},
      {"", 10, 0, 0xA5A5A5A5u, 0},
  };
  for (const auto& c : cases) {
    const char* p = c.text;
    u32 v = 0xA5A5A5A5u;
    EXPECT_EQ(scan_u32(&p, c.base, &v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(p - c.text, c.used) << c.text;
  }
}

TEST(ScanText, SignedFieldsSaturateOnBothSides) {
  const struct {
    const char* text;
    int ok;
    s32 value;
    int used;
  } cases[] = {
      {"2147483647", 1, INT32_MAX, 10},
      {"2147483648", 1, INT32_MAX, 10},
      {"-2147483648", 1, INT32_MIN, 11},
      {"-2147483649", 1, INT32_MIN, 11},
      {" +42;", 1, 42, 4},
      {"-7x", 1, -7, 2},
      {"-", 0, 99, 0},
      {";5", 0, 99, 0},
  };
  for (const auto& c : cases) {
    const char* p = c.text;
    s32 v = 99;
    EXPECT_EQ(scan_s32(&p, &v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
    EXPECT_EQ(p - c.text, c.used) << c.text;
  }
  const struct {
    const char* text;
    int value;
  } atoi_cases[] = {{"  -12abc", -12}, {"abc", 0}, {"2147483648", INT_MAX}, {"-2147483649", INT_MIN}, {"", 0}};
  for (const auto& c : atoi_cases) EXPECT_EQ(scan_atoi(c.text), c.value) << c.text;
  EXPECT_EQ(scan_atoi(nullptr), 0);
}

TEST(ScanText, FloatsAndLiterals) {
  const char* p = "1.5e,2";
  float f = 0;
  ASSERT_EQ(scan_f32(&p, &f), 1);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(*p, 'e');  // an exponent without digits is not read
  EXPECT_EQ(scan_f32(&p, &f), 0);
  EXPECT_EQ(f, 1.5f);
  EXPECT_EQ(scan_lit(&p, ','), 0);
  EXPECT_EQ(*p, 'e');
  ++p;
  EXPECT_EQ(scan_lit(&p, ','), 1);
  EXPECT_EQ(*p, '2');
}

TEST(ScanText, WholeDecimalsOnly) {
  const struct {
    const char* text;
    int ok;
    u64 value;
  } cases[] = {
      {"18446744073709551615", 1, UINT64_MAX},  // the top of the range
      {"18446744073709551616", 1, UINT64_MAX},  // one past: saturated, not 0
      {"18446744073709551619", 1, UINT64_MAX},
      {"184467440737095516150", 1, UINT64_MAX},  // a digit more
      {" \t12\r\n", 1, 12},
      {"0", 1, 0},
      {"12x", 0, 7},
      {"1 2", 0, 7},
      {"+1", 0, 7},
      {"-1", 0, 7},
      {"", 0, 7},
      {"  ", 0, 7},
  };
  for (const auto& c : cases) {
    u64 v = 7;
    EXPECT_EQ(scan_decimal(c.text, &v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  u64 v = 7;
  EXPECT_EQ(scan_decimal(nullptr, &v), 0);
}

}  // namespace
