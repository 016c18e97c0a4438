// The backup-RAM file: bank 0 of video RAM (64 KB at physical 0x06000000)
// kept in "VDLBKUP1" files, loaded at power-on and written back whole, through
// a temporary file and a rename, only when it changed.
#pragma once
#include "core/types.h"

enum : u32 { BACKUP_DATA = 65536, BACKUP_FILE = 65548 };

void vdl_backup_load(int window);
void vdl_backup_save(int at_exit);
// The path in use, or null when the backup file is off.
const char* vdl_backup_path();
// Checks a whole file image: 1 with the 64 KB of data when it is a sound
// "VDLBKUP1" file.
int vdl_backup_parse(const u8* bytes, size_t len, const u8** data);
// Back to the state before power-on (no path, nothing saved).
void vdl_backup_reset();
// What a window tells the player about the file after the load (an unusable
// file kept aside, or a file that is not replaced), or null.
const char* vdl_backup_notice();
