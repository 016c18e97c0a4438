// STUB
#include "rom/romzip.h"
const rom_file* eng_romzip_missing(const char*, const rom_file* c, u32) { return c; }
int eng_romzip_autosetup(const char*, const char*, const char* const*, u64, const rom_file*, u32, char* m, size_t n) { if (n) m[0] = 0; return 0; }
