// STUB: replaced by the backup-RAM module.
#include "core/backup.h"
void vdl_backup_load(int) {}
void vdl_backup_save(int) {}
const char* vdl_backup_path() { return nullptr; }
int vdl_backup_parse(const u8*, size_t, const u8**) { return 0; }
void vdl_backup_reset() {}
