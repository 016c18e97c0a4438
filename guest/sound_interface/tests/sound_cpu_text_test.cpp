// The free-text field, the string copy and hexadecimal digits, and the
// clock, status and error lines in the line buffer.
#include "guest/sound_interface/tests/sound_test.h"

#include <string>

using namespace sound_interface;

namespace {

constexpr u32 kField = 0x80100010u;

class SoundCpuTextTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    poke_str(kHexDigits, "0123456789ABCDEF");
    poke_str(kPrefixA, "SND ");
    poke_str(kPrefixB, "RUN");
    poke_str(kPrefixC, "OFF?");
    poke_str(kSuffixD, "/LOW");
    poke_str(kSuffixE, "/HIGH");
    poke_str(kSuffixF, "> ");
    const char* days[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    for (u32 i = 0; i < 7; ++i) {
      poke_str(0x80110000u + 16 * i, days[i]);
      poke32(kWeekdayNames + 4 * i, 0x80110000u + 16 * i);
    }
    for (u32 i = 0; i < 6; ++i) {
      poke_str(0x80120000u + 16 * i, ("E" + std::to_string(i)).c_str());
      poke32(kErrorMessages + 4 * i, 0x80120000u + 16 * i);
    }
    fill(kLineBuffer, 256, 0xCC);
    poke8(kLineBuffer + 256, 0x5A);
  }
  void text(u32 off, const std::string& s) {
    for (u32 i = 0; i < s.size(); ++i) shared_ram[off + i] = u8(s[i]);
  }
  std::string str(u32 a) {
    std::string s;
    for (u8 c; (c = peek8(a)) != 0; ++a) s += char(c);
    return s;
  }
  std::string line(u32 routine) {
    EXPECT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::V0), kLineBuffer);
    EXPECT_EQ(peek8(kLineBuffer + 256), 0x5A);
    return str(kLineBuffer);
  }
};

}  // namespace

TEST_F(SoundCpuTextTest, TheFreeTextBecomesAFixedWidthField) {
  struct Case {
    std::string text;
    s32 n;
    std::string want;
  };
  const std::vector<Case> cases = {
      {std::string("AB\0", 3), 8, "AB     "},
      {"ABCDEFGHIJ", 5, "ABCD"},
      {"ABCDEFGHIJ", 6, "ABCDE"},
      {"XYZ", 1, ""},
  };
  for (const Case& c : cases) {
    SetUp();
    text(SH_TEXT, c.text);
    fill(kField, 16, 0xEE);
    g::r(g::A0, kField);
    g::r(g::A1, u32(c.n));
    ASSERT_TRUE(run(0x8009D220u));
    EXPECT_EQ(str(kField), c.want);
    EXPECT_EQ(peek8(kField + u32(c.n)), 0xEE);
    TearDown();
  }
  fill(kField - 4, 8, 0xEE);
  g::r(g::A0, kField);
  g::r(g::A1, 0);
  ASSERT_TRUE(run(0x8009D220u));
  EXPECT_EQ(peek32(kField - 4), 0xEEEEEEEEu);
}

TEST_F(SoundCpuTextTest, EveryPassOfTheStringCopyIsCharged) {
  // Seven words, a loop and the return: the copy of the empty string runs
  // them all, each further byte one more pass of five.
  struct Case {
    const char* text;
    s32 words;
  } cases[] = {{"", 7}, {"A", 7 + 5}, {"AB", 7 + 2 * 5}};
  for (const auto& c : cases) {
    poke_str(0x80130000u, c.text);
    g::r(g::A0, kField);
    g::r(g::A1, 0x80130000u);
    EXPECT_EQ(spent(0x8009D30Cu), cost(c.words)) << '"' << c.text << '"';
  }
}

TEST_F(SoundCpuTextTest, StringCopyAndHexadecimalDigits) {
  poke_str(0x80130000u, "HELLO");
  fill(kField, 16, 0xEE);
  g::r(g::A0, kField);
  g::r(g::A1, 0x80130000u);
  ASSERT_TRUE(run(0x8009D30Cu));
  EXPECT_EQ(str(kField), "HELLO");
  EXPECT_EQ(g::r(g::V0), kField + 5);
  struct Case {
    u32 v;
    s32 k;
    std::string want;
  };
  for (const Case& c : {Case{0x1234, 4, "1234"}, Case{0x1234, 2, "34"}, Case{0xFFFFFFFFu, 10, "FFFFFFFFFF"},
                        Case{0x7FFFFFFFu, 9, "07FFFFFFF"}, Case{0x1234, 0, ""}}) {
    fill(kField, 16, 0);
    g::r(g::A0, kField);
    g::r(g::A1, c.v);
    g::r(g::A2, u32(c.k));
    ASSERT_TRUE(run(0x8009D328u));
    EXPECT_EQ(str(kField), c.want);
    EXPECT_EQ(g::r(g::V0), kField + u32(c.k));
  }
}

TEST_F(SoundCpuTextTest, ClockLine) {
  set_sh(0x3030, 0x1999);
  set_sh(0x3032, 0x0712);
  set_sh(0x3034, 0x0323);
  set_sh(0x3036, 0x5907);
  EXPECT_EQ(line(0x8009D364u), "99/07/12 WED 23:59:07");
  set_sh(0x3034, 0x0623);  // the table's last weekday
  EXPECT_EQ(line(0x8009D364u), "99/07/12 SAT 23:59:07");
  // Past the seven names the pointer is read from the words that follow
  // them: weekday 7 is the first error message's, 9 the third's. The byte is
  // signed: 0xFF reads the word before the table, 0x80 the word 128 below.
  set_sh(0x3034, 0x0700);
  EXPECT_EQ(line(0x8009D364u), "99/07/12 E0 00:59:07");
  set_sh(0x3034, 0x0901);
  EXPECT_EQ(line(0x8009D364u), "99/07/12 E2 01:59:07");
  poke_str(0x80130000u, "LOW");
  poke32(kWeekdayNames - 4, 0x80130000u);
  set_sh(0x3034, 0xFF02);
  EXPECT_EQ(line(0x8009D364u), "99/07/12 LOW 02:59:07");
  poke_str(0x80130010u, "FAR");
  poke32(kWeekdayNames - 512, 0x80130010u);
  set_sh(0x3034, 0x8003);
  EXPECT_EQ(line(0x8009D364u), "99/07/12 FAR 03:59:07");
}

TEST_F(SoundCpuTextTest, StatusLine) {
  set_sh(SH_HEARTBEAT, 0x12AF);
  text(SH_STATUS_TEXT, "READY");
  EXPECT_EQ(line(0x8009D578u), "SND 12AF READY");
  set_sh(SH_STATUS_MODE, 1);
  EXPECT_EQ(line(0x8009D578u), "RUN12AF READY");
  set_sh(SH_STATUS_MODE, 7);
  EXPECT_EQ(line(0x8009D578u), "OFF? READY");
  text(SH_STATUS_TEXT, std::string(112, 'x'));
  EXPECT_EQ(line(0x8009D578u), "OFF? " + std::string(112, 'x'));
  set_sh(SH_STATUS_TEXT, 0);
  EXPECT_EQ(line(0x8009D578u), "OFF? ");
}

TEST_F(SoundCpuTextTest, ErrorLine) {
  text(SH_ERROR_TEXT, "T");
  struct Case {
    u16 code, detail;
    std::string want;
  };
  // Codes past the six messages read the words after the table (unsigned:
  // 0xFFFF is the highest word, not one below the table).
  poke_str(0x80130000u, "SIX");
  poke32(kErrorMessages + 4 * 6, 0x80130000u);
  poke_str(0x80130010u, "TOP");
  poke32(kErrorMessages + 4 * 0xFFFFu, 0x80130010u);
  for (const Case& c : {Case{3, 63, "E3/LOWT"}, Case{3, 64, "E3/HIGHT"}, Case{2, 0, "E2> T"}, Case{5, 0, "E5> T"},
                        Case{6, 0, "SIX> T"}, Case{0xFFFF, 0, "TOP> T"}}) {
    set_sh(SH_ERROR_CODE, c.code);
    set_sh(SH_ERROR_DETAIL, c.detail);
    EXPECT_EQ(line(0x8009D708u), c.want);
  }
}

TEST_F(SoundCpuTextTest, ALongLineStopsAtTheBufferEnd) {
  std::string m(200, 'm');
  poke_str(0x80140000u, m.c_str());
  poke32(kErrorMessages + 4, 0x80140000u);
  set_sh(SH_ERROR_CODE, 1);
  text(SH_ERROR_TEXT, std::string(112, 't'));
  const std::string got = line(0x8009D708u);
  EXPECT_EQ(got.size(), 255u);
}
