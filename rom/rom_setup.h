// ROM set-up: checks the "extracted" folder for every file of the ROM table,
// fills it from the user's archives when files are missing, tells the user
// what to do when that fails, and loads the main CPU's ROMs.
#pragma once
#include <cstddef>

#include "core/file_kind.h"
#include "core/types.h"

// The start-up box's text when the set cannot be used: room for the
// searched folders and the unpacked files' folder by their whole paths.
extern char vdl_rom_error[9 * VDL_PATH_MAX];

int vdl_rom_setup(const char* folder, const char* base);
int vdl_rom_read(const char* folder, const char* name, u8* buf, u32 len);
int vdl_rom_boot(const char* folder, u8* buf);
int vdl_rom_sub(const char* folder, u8* buf, u32 len);
int vdl_rom_io(const char* folder, u8* buf, u32 len);
int vdl_load_data(const char* folder);
// 1 when the boot ROM's program image passes the header checks of the boot
// code; otherwise logs what failed, fills vdl_rom_error and returns 0.
int vdl_program_image_ok(const u8* boot);
// Which ROM file the code at the guest address came from, in words for the
// user ("the code at pc 80115620 was loaded from the game program in the boot
// ROM files ..., at byte 0x... of each"): 1 when it lies in the boot ROM, the
// data ROM or a segment the boot code loaded from the program image; 0 (with
// a text that says so) when it lies elsewhere.
int vdl_rom_code_source(u32 pc, char* out, size_t size);

// This game's loaders (the descriptor's load_boot, load_sub, load_io).
int rom_boot(const char* folder, u8* buf);
int rom_sub(const char* folder, u8* buf, u32 len);
int rom_io(const char* folder, u8* buf, u32 len);
