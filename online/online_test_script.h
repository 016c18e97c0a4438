// The online test script: timed commands that drive an online session
// without anybody in a headset, from "VDL_NET_SCRIPT" or the optional file
// "online-test.txt" beside the program, and periodic status lines in the log.
// The parsers are here for the fuzz target and the tests.
#pragma once
#include <cstdio>

#include "core/types.h"

enum : int { TEST_ENTRIES_MAX = 128, TEST_COMMAND_MAX = 63, TEST_FILE_SCRIPT_MAX = 255 };

// One entry "N:command" or "tN:command".
struct test_entry {
  bool timed;  // N is milliseconds since the first call, else a session frame
  u32 at;
  char command[TEST_COMMAND_MAX + 1];
};

// Reads entries until the end of the text, a malformed entry (no digits, a
// number beyond 32 bits, no ":" after the number) or `max` entries. Returns
// the count; *malformed is set when reading stopped at a bad entry.
int test_script_parse(const char* text, test_entry* out, int max, bool* malformed);

// What "online-test.txt" holds.
struct test_file_settings {
  bool has_script;
  char script[TEST_FILE_SCRIPT_MAX + 1];
  bool status;
  char voice_out[300];  // a path inside the program's folder, or empty
};
// Reads the file line by line; lines that are no setting are logged and
// ignored.
void test_file_read(std::FILE* f, test_file_settings* out);
// A relative path that stays inside the working directory: not empty, not
// absolute, no drive letter, no ".." component.
bool test_path_inside(const char* path);
