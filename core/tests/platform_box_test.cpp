// The error box's lines: a text broken so that no line is longer than the
// box takes, where nothing but the line breaks changes.
#include <gtest/gtest.h>

#include <string>

#include "core/platform.h"

namespace {

TEST(BoxLines, BreakAtBlanksAndInLongWordsOnly) {
  struct Case {
    const char* text;
    size_t columns;
    const char* lines;
  } cases[] = {
      // At the limit a line stays; one character more breaks it at its blank.
      {"abcde fghi", 10, "abcde fghi"},
      {"abcde fghij", 10, "abcde\nfghij"},
      // A blank right after a full line is the break.
      {"abcd efgh", 4, "abcd\nefgh"},
      // The last blank that keeps the line within the limit, each time.
      {"aaa bbb ccc ddd eee", 7, "aaa bbb\nccc ddd\neee"},
      {"aaa bbb ccc ddd eee", 8, "aaa bbb\nccc ddd\neee"},
      {"aaa bbb ccc ddd eee", 11, "aaa bbb ccc\nddd eee"},
      // The text's own line breaks stay, and each line is broken alone.
      {"ab cd\nef gh ij", 5, "ab cd\nef gh\nij"},
      {"one\n\ntwo", 3, "one\n\ntwo"},
      // A word longer than a line: after its last '/' in the line when that
      // keeps half a line or more, else at the line's end.
      {"see /home/user/folder/x.log", 10, "see\n/home/\nuser/\nfolder/\nx.log"},
      {"/a/bcdefghijkl", 10, "/a/bcdefgh\nijkl"},
      {"abcdefghij", 4, "abcd\nefgh\nij"},
      // Never inside a character of two bytes (an accented letter).
      {"abc\xC3\xA9"
       "def",
       4,
       "abc\n\xC3\xA9"
       "de\nf"},
      {"", 10, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(plat_box_lines(c.text, c.columns), c.lines) << c.text << " / " << c.columns;
}

// The start-up box's own lines at the box's width: the short one stays
// whole, the long ones break at their last blank within 64 characters (the
// Windows build's last line, which names its launcher file, is short too).
TEST(BoxLines, TheStartupBoxKeepsItsShortLines) {
  const char* text =
      "Startup failed. See vdl.log next to the executable.\n"
      "For VR, connect your headset and select an OpenXR runtime with OpenGL support (such as SteamVR).\n"
      "Use bash tools/play.sh --desktop (or ./vdl --desktop) to play without a headset.";
  EXPECT_EQ(plat_box_lines(text, PLAT_BOX_COLUMNS),
            "Startup failed. See vdl.log next to the executable.\n"
            "For VR, connect your headset and select an OpenXR runtime with\n"
            "OpenGL support (such as SteamVR).\n"
            "Use bash tools/play.sh --desktop (or ./vdl --desktop) to play\n"
            "without a headset.");
  EXPECT_EQ(plat_box_lines("Use Play Desktop.cmd to play without a headset.", PLAT_BOX_COLUMNS),
            "Use Play Desktop.cmd to play without a headset.");
}

}  // namespace
