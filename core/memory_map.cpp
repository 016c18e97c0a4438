// STUB: replaced by the memory-map module.
#include "core/memory.h"
u8 vdl_ram[VDL_RAM_SIZE];
u8 vdl_boot[VDL_BOOT_BUF];
u8 vdl_data[VDL_DATA_SIZE];
u8 shared_ram[VDL_SHARED_SIZE];
u8 vram_mem[VDL_VRAM_BANKS * VDL_VRAM_BANK];
u32 kq_read(u32, int) { return 0; }
void kq_write(u32, int, u32) {}
u8* vdl_vram_ptr(u32) { return nullptr; }
u8* vdl_shared_ram() { return shared_ram; }
