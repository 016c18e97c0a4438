// The ROM folder check, and a stand-in for unpacking the set's archives until
// the archive reader is built: it reads no archive and instead tells the user
// which files are missing and where they belong.
#include <cstdio>
#include <string>
#include <vector>

#include "rom/romzip.h"

namespace {

// Size of folder/name measured by seeking to the end, as 32 bits; 0 when the
// file cannot be opened.
int file_size32(const char* folder, const char* name, u32* size) {
  char path[1024];
  const int n = std::snprintf(path, sizeof path, "%s/%s", folder, name);
  if (n < 0 || size_t(n) >= sizeof path) return 0;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  long end = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) end = std::ftell(f);
  std::fclose(f);
  if (end < 0) return 0;
  *size = u32(end);
  return 1;
}

bool row_missing(const char* folder, const rom_file& row) {
  u32 size = 0;
  return !file_size32(folder, row.name, &size) || size != u32(row.size);
}

std::string size_text(u64 size) {
  char t[32];
  if (size && size % (1024 * 1024) == 0)
    std::snprintf(t, sizeof t, "%llu MB", (unsigned long long)(size / (1024 * 1024)));
  else if (size && size % 1024 == 0)
    std::snprintf(t, sizeof t, "%llu KB", (unsigned long long)(size / 1024));
  else
    std::snprintf(t, sizeof t, "%llu bytes", (unsigned long long)size);
  return t;
}

// The message naming the first `shown` of the missing rows, grouped by size
// in table order ("a.bin, b.bin (2 MB); c.bin (512 KB)"), and how many more.
std::string compose(const char* folder, const rom_file* chips, const std::vector<u32>& missing, size_t shown) {
  std::string m = "missing or the wrong size: ";
  std::vector<bool> listed(missing.size(), false);
  bool first_group = true;
  for (size_t i = 0; i < shown; ++i) {
    if (listed[i]) continue;
    const u32 size = u32(chips[missing[i]].size);
    if (!first_group) m += "; ";
    first_group = false;
    bool first_name = true;
    for (size_t j = i; j < shown; ++j) {
      if (listed[j] || u32(chips[missing[j]].size) != size) continue;
      listed[j] = true;
      if (!first_name) m += ", ";
      first_name = false;
      m += chips[missing[j]].name;
    }
    m += " (" + size_text(chips[missing[i]].size) + ")";
  }
  if (shown < missing.size()) {
    m += (shown ? " and " : "") + std::to_string(missing.size() - shown) + (shown ? " more" : " files");
  }
  m += ". They belong in the \"";
  m += folder;
  m += "\" folder beside the program (or the set's archives in \"roms/\").";
  return m;
}

}  // namespace

const rom_file* eng_romzip_missing(const char* folder, const rom_file* chips, u32 count) {
  for (u32 i = 0; i < count; ++i)
    if (row_missing(folder, chips[i])) return &chips[i];
  return nullptr;
}

int eng_romzip_autosetup(const char* folder, const char*, const char* const*, u64, const rom_file* chips, u32 count,
                         char* msg, size_t msg_size) {
  if (msg && msg_size) msg[0] = 0;
  std::vector<u32> missing;
  for (u32 i = 0; i < count; ++i)
    if (row_missing(folder, chips[i])) missing.push_back(i);
  if (missing.empty()) return 1;
  if (!msg || !msg_size) return 0;

  // As many names as the buffer holds, the rest counted.
  std::string m;
  for (size_t shown = missing.size() + 1; shown-- > 0;) {
    m = compose(folder, chips, missing, shown);
    if (m.size() < msg_size) break;
  }
  std::snprintf(msg, msg_size, "%s", m.c_str());
  return 0;
}
