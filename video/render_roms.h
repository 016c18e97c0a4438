// The renderer's own ROMs (point, tile-map and texture ROMs), loaded once at
// start-up by the render module and read by the polygon builder and the
// rasterisers.
#pragma once
#include "core/types.h"

extern u32* ptrom;         // 0x800100 words: four 8 MB pairs plus 256 spare, zero-filled
extern u8 ptrom_limit;     // times 2^23: the words the builder may address
extern u8* tmlrom;         // tile map, low file (4 MB)
extern u8* tmhrom;         // tile map, high file (2 MB)
extern u8* texrom;         // 32 MB of 8-bit texels
extern u32* tm_decoded;    // 0x200000 texel offsets
extern u8* tattr_decoded;  // 0x200000 tile attributes
extern int roms_ok;        // every renderer ROM file was read whole
