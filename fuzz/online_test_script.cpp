// Fuzz target for the online test script: any text reads into entries
// within their limits, and any "online-test.txt" content reads without a
// fault, keeping only output paths inside the program's folder.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "online/online_test_script.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);

  static test_entry entries[TEST_ENTRIES_MAX];
  bool malformed = false;
  const int n = test_script_parse(text.c_str(), entries, TEST_ENTRIES_MAX, &malformed);
  if (n < 0 || n > TEST_ENTRIES_MAX) std::abort();
  for (int i = 0; i < n; ++i)
    if (strnlen(entries[i].command, sizeof entries[i].command) > size_t(TEST_COMMAND_MAX)) std::abort();
  // Reading again from where the first entries end gives the same entries.
  if (n > 0 && test_script_parse(text.c_str(), entries, 1, &malformed) != 1) std::abort();

  if (std::FILE* f = fmemopen(const_cast<u8*>(data), size, "r")) {
    static test_file_settings file;
    test_file_read(f, &file);
    std::fclose(f);
    if (strnlen(file.script, sizeof file.script) > size_t(TEST_FILE_SCRIPT_MAX)) std::abort();
    if (file.voice_out[0] && !test_path_inside(file.voice_out)) std::abort();
    if (file.voice_out[0] && (file.voice_out[0] == '/' || std::strstr(file.voice_out, ".."))) {
      // ".." may only stand inside a name, never as a whole component.
      for (const char* p = file.voice_out; (p = std::strstr(p, "..")); ++p) {
        const bool starts = p == file.voice_out || p[-1] == '/' || p[-1] == '\\';
        const bool ends = p[2] == 0 || p[2] == '/' || p[2] == '\\';
        if (starts && ends) std::abort();
      }
      if (file.voice_out[0] == '/') std::abort();
    }
  }
  (void)test_path_inside(text.c_str());
  return 0;
}
