// Reading settings files line by line: the three line-end conventions read
// the same, a line's length is counted whole however much of it is kept, and
// the notes about single lines stop at their limit with one count of the rest.
#include "core/text_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every line of the text as vdl_read_line gives it, with its full length.
std::vector<std::pair<std::string, size_t>> lines_of(const std::string& text, size_t size) {
  std::FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  std::vector<std::pair<std::string, size_t>> out;
  std::vector<char> buf(size);
  size_t len = 99;
  while (vdl_read_line(f, buf.data(), buf.size(), &len)) out.emplace_back(buf.data(), len);
  std::fclose(f);
  return out;
}

using Lines = std::vector<std::pair<std::string, size_t>>;

TEST(ReadLine, LineEndsOfEveryConventionAndLengthsCountedWhole) {
  const struct {
    const char* name;
    std::string text;
    size_t size;
    Lines want;
  } cases[] = {
      {"LF", "a=1\nbb=2\n", 16, {{"a=1", 3}, {"bb=2", 4}}},
      {"CR LF", "a=1\r\nbb=2\r\n", 16, {{"a=1", 3}, {"bb=2", 4}}},
      {"CR only", "a=1\rbb=2\r", 16, {{"a=1", 3}, {"bb=2", 4}}},
      {"mixed", "a=1\rbb=2\r\nc=3\n", 16, {{"a=1", 3}, {"bb=2", 4}, {"c=3", 3}}},
      {"no end at the end", "a=1\rbb=2", 16, {{"a=1", 3}, {"bb=2", 4}}},
      {"CR at the very end", "a=1\r", 16, {{"a=1", 3}}},
      // Two CRs are two line ends; CR CR LF an empty line between.
      {"empty lines", "\r\r\n\n", 16, {{"", 0}, {"", 0}, {"", 0}}},
      // A line longer than the buffer keeps its start; its length is whole,
      // and its tail never becomes a line of its own.
      {"long", "abcdefgh\rxy\n", 4, {{"abc", 8}, {"xy", 2}}},
      {"exactly the buffer", "abc\r\nd\n", 4, {{"abc", 3}, {"d", 1}}},
      {"one past the buffer", "abcd\rd\n", 4, {{"abc", 4}, {"d", 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(lines_of(c.text, c.size), c.want) << c.name;
  EXPECT_TRUE(lines_of("", 16).empty());
}

TEST(LineNotes, EachUpToTheLimitThenOneCount) {
  line_notes n = {.tag = "[T]", .file = "f.cfg", .limit = 2, .told = 0, .untold = 0};
  testing::internal::CaptureStderr();
  vdl_line_note(&n, 3, "first %s", "x");
  vdl_line_note(&n, 5, "second");
  vdl_line_note(&n, 8, "third");
  vdl_line_note(&n, 9, "fourth");
  vdl_line_notes_end(&n);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[T] f.cfg line 3: first x\n[T] f.cfg line 5: second\n"
            "[T] f.cfg: 2 more line(s) like these, not listed one by one\n");
  // Exactly on the limit nothing is left to count.
  line_notes m = {.tag = "[T]", .file = "f.cfg", .limit = 1, .told = 0, .untold = 0};
  testing::internal::CaptureStderr();
  vdl_line_note(&m, 1, "only");
  vdl_line_notes_end(&m);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[T] f.cfg line 1: only\n");
}

TEST(LineShown, PrintableKeptOthersMarkedAndCut) {
  char out[8];
  vdl_line_shown(out, sizeof out, "ab\x01\x1b\xff", 40);
  EXPECT_STREQ(out, "ab???");
  vdl_line_shown(out, sizeof out, "abcdefghij", 40);  // the buffer's size
  EXPECT_STREQ(out, "abcdefg");
  vdl_line_shown(out, sizeof out, "abcdefghij", 3);  // the count
  EXPECT_STREQ(out, "abc");
}

}  // namespace
