// Fuzzes the backup-RAM file check: any byte string must be judged without
// reading outside it, and an accepted one must point at 64 KB inside it whose
// sum is the stored one.
#include <cstdlib>

#include "core/backup.h"

extern "C" int LLVMFuzzerTestOneInput(const u8* bytes, size_t len) {
  const u8* data = nullptr;
  if (vdl_backup_parse(bytes, len, &data)) {
    if (len < BACKUP_FILE || data != bytes + 8) std::abort();
    u32 sum = 0;
    for (u32 i = 0; i < BACKUP_DATA; ++i) sum += data[i];
    if (sum != be32_load(data + BACKUP_DATA)) std::abort();
  }
  return 0;
}
