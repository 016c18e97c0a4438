// The constant description of the game the board runs: names, the ROM set,
// the board's clock ratios, interrupt wiring, ROM loaders and file lists.
#pragma once
#include "core/types.h"

struct rom_file {
  const char* name;       // name in the unpacked folder and usual name in an archive
  u64 size;               // exact size in bytes (compared as 32 bits)
  const char* alt_name;   // preferred archive name when set
  const char* alt_name2;  // a third accepted name
  u32 crc;                // expected CRC-32, 0 = no expected value
  u32 alt_crc;            // CRC-32 of a known alternative dump, 0 = none
  void (*convert)(u8* buf, u64 size);
};

struct game_descriptor {
  const char* title;
  const char* prefix;
  const char* long_title;
  u32 depth_cue_table;
  u32 texel_offset_off;
  const void* reserved_ptr;
  const char* set_name;
  const char* set_description;
  const char* const* zips;
  u64 zip_count;
  const rom_file* chips;
  u32 chip_count;
  u32 chip_flag;
  u32 bus_29bit;
  u32 io_variant;
  u32 k3p7_ack_port;
  u32 master_clock;
  u32 pixel_num, pixel_den;
  u32 sub_ticks_per_state;
  u32 io_states_num, io_states_den;
  u32 pcm_ticks_per_sample;
  u32 irq_ip[9];
  u32 irq_ends_slice;
  u32 boot_rom_size;
  // The ROM loaders live in the ROM floor above the runtime, which gives them
  // to the descriptor when it is loaded (rom/rom_setup.cpp); until then they
  // are empty and a load fails.
  mutable int (*load_boot)(const char* folder, u8* buf);
  mutable int (*load_sub)(const char* folder, u8* buf, u32 len);
  mutable int (*load_io)(const char* folder, u8* buf, u32 len);
  u32 io_rom_size;
  u32 direct_off;
  u32 depth_default;
  u16 k4f6_status;
  u16 gun_x0, gun_x_span, gun_y0, gun_y_span;
  u8 io_extra_switches;
  u8 sub_port7;
  const char* data_roms[4];
  u32 point_pairs;
  const char* point_roms[8];
  const char* map_tex_roms[6];
  const char* wave_roms[2];
  u32 reserved_word;
  u32 io_write_variant;
  u32 speech_mask;
  u8 speech_bank_lo, speech_bank_hi;
};

extern const game_descriptor vdl_game;
