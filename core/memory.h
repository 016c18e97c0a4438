// The board's guest memories and the main CPU's physical address decode.
// All memories hold guest byte order; physical = guest address AND 0x0FFFFFFF.
#pragma once
#include "core/types.h"

enum : u32 {
  VDL_RAM_SIZE = 0x1000000,
  VDL_BOOT_BUF = 0x800000,
  VDL_DATA_SIZE = 0x2000000,
  VDL_SHARED_SIZE = 0x10000,
  VDL_VRAM_BANK = 0x30000,
  VDL_VRAM_BANKS = 5,
};

extern u8 vdl_ram[VDL_RAM_SIZE];                     // main RAM, physical 0x00000000
extern u8 vdl_boot[VDL_BOOT_BUF];                    // boot ROM (boot_rom_size bytes used)
extern u8 vdl_data[VDL_DATA_SIZE];                   // data ROM, bank A then bank B
extern u8 shared_ram[VDL_SHARED_SIZE];               // shared with the sound sub-CPU
extern u8 vram_mem[VDL_VRAM_BANKS * VDL_VRAM_BANK];  // backup, link, text, palette, K5M1 regs

// Guest accesses outside the RAM fast path: size 1, 2 or 4, big-endian.
u32 kq_read(u32 addr, int size);
void kq_write(u32 addr, int size, u32 value);

// Plain memory behind the guest's reads from `addr` on: when main RAM, the
// boot ROM or the data ROM answers them (as g::rd8/rd16/rd32 and kq_read
// decide) with nothing else happening, the host pointer of addr's byte and,
// in *bytes, how many bytes from addr on that memory answers the same way,
// in host order (a read of n bytes inside them gives the n bytes there,
// most significant first). Elsewhere null and 0: device registers, the
// shared RAM (traced, replayed), the banks, the 29-bit boards' register
// space, and the data ROM while its read statistics are kept. For the ROMs
// it resets the FP mode as kq_read does.
const u8* kq_plain_bytes(u32 addr, u32* bytes);

// Host pointer of a bank byte for an address inside one of the five bank
// windows (only the start is checked), else null.
u8* vdl_vram_ptr(u32 phys);
u8* vdl_shared_ram();

// I/O trace ("VDL_IOLOG"): one line per device access. The trace is written
// under a temporary name; vdl_io_flush (the exit's work, and at exit())
// brings what was traced to the disk, the first time by putting the trace in
// its file's place, later by adding to it there.
void vdl_io_trace(const char* tag, u32 addr, int size, u32 value);
void vdl_io_flush();

// The replay region's counts (vdl_board.replay_take): device reads answered
// from a recording, and reads the recording did not hold. The exit summary
// reports them.
extern unsigned long vdl_env_hits, vdl_env_miss;
