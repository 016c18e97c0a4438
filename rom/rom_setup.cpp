// STUB: replaced by the ROM set-up module.
#include "rom/rom_setup.h"
char vdl_rom_error[1024];
int vdl_rom_setup(const char*, const char*) { return 0; }
int vdl_rom_read(const char*, const char*, u8*, u32) { return 0; }
int vdl_rom_boot(const char*, u8*) { return 0; }
int vdl_rom_sub(const char*, u8*, u32) { return 0; }
int vdl_rom_io(const char*, u8*, u32) { return 0; }
int vdl_load_data(const char*) { return 0; }
int rom_boot(const char*, u8*) { return 0; }
int rom_sub(const char*, u8*, u32) { return 0; }
int rom_io(const char*, u8*, u32) { return 0; }
