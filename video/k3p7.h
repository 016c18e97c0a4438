// The K3P7 geometry chip: its ports (PIO packets, DMA, command stream,
// direct buffer), matrix and vector memories with their 2.14 fixed-point
// operations, state blocks, interrupt source 3 and the two display lists it
// fills. Runs on the emulation thread inside guest writes; takes no locks.
#pragma once
#include "core/types.h"
#include "video/built_frame.h"

enum : u32 {
  K3P7_MATRICES = 256,
  K3P7_VECTORS = 256,
  K3P7_LIGHT_INDEX = 0x8000,  // vector index of `light_vector`
  K3P7_DIRECT_WORDS = 28,
};

struct k3p7_chip {
  // Packet assembly and transfer ports.
  u16 pio_words[256];  // word 0 is the packet header
  s32 pio_count;
  u32 dma_source;
  u32 dma_length;
  u16 stream_words[256];  // word 0 is the state-block type
  s32 stream_count;

  // Registers latched by PIO register packets.
  s16 absolute_priority;
  s16 tx, ty;
  u16 scaling;
  s16 model_blend_factor;
  s16 light_power;
  s16 light_ambient;

  // Registers set by state blocks.
  s16 vp_offset_x, vp_offset_y;
  s16 vp_size_x, vp_size_y;  // viewport half-size, the centre of projection
  float clip_data[24];       // three rows of 8; value 23 is the focal length
  s32 clip_line;             // the row the next clip block fills

  // Geometry memories: 2.14 matrices (row-major) and 32-bit vectors. An
  // index that addresses nothing selects the scratch, cleared on selection.
  s16 matrices[K3P7_MATRICES][9];
  s32 vectors[K3P7_VECTORS][3];
  s32 light_vector[3];
  s16 spm[9];
  s32 spv[3];

  // Direct buffer.
  u16 direct_buf[K3P7_DIRECT_WORDS];
  s32 direct_pos;
  u8 direct_nonempty;
  s32 direct_open;
};

extern k3p7_chip k3p7;

// The two display lists; `vdl_render_cur` is the one being filled.
extern render_list vdl_render[2];
extern s32 vdl_render_cur;
// Entries dropped because the list being filled was full; the frame end
// logs and clears it.
extern unsigned long vdl_render_dropped;

// One 16-bit word into the packet assembler (also the DMA's sink).
void vdl_k3p7_pio(u16 word);
// 1 for the chip's DMA registers, the PIO reset and the stream ports.
int vdl_k3p7_owns(u32 phys);
// The K6H9 DMA of the board variant with the 29-bit bus: 1 when claimed.
int vdl_k6h9_write(u32 phys, u32 value);
// Power-on state: every register, memory and port zero, both lists empty,
// list 0 current, counters zero. For tests; the chip is static otherwise.
void vdl_k3p7_reset();
