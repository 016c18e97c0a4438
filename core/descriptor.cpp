// This game's descriptor. The ROM file names say each file's role; the user's
// ROM set supplies the contents (no expected checksums are known here).
#include "core/descriptor.h"

namespace {

// The array carries no terminator, so its length travels separately as the literal 2 in vdl_game;
// adding an archive name means raising that count too.
const char* const zips[] = {"vandrel2.zip", "orsek_zqlio.zip"};

// Being u64, it makes each product below 64 bits wide, the type of rom_file::size.
constexpr u64 MB = 1024 * 1024;
// With crc and alt_crc at 0, an entry states a name and an exact size but no checksum. The ROM
// lists at the end of vdl_game repeat these names as separate strings, so a rename has to be made
// in both places. Dropping a row while keeping [22] still compiles and leaves a zeroed entry with
// a null name.
const rom_file chips[22] = {
    {"boot-odd.bin", 2 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"boot-even.bin", 2 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"sound-cpu.bin", 512 * 1024, nullptr, nullptr, 0, 0, nullptr},
    {"io-board.bin", 256 * 1024, nullptr, nullptr, 0, 0, nullptr},
    {"tilemap-high.bin", 2 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"tilemap-low.bin", 4 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"texture-0.bin", 8 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"texture-1.bin", 8 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"texture-2.bin", 8 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"texture-3.bin", 8 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"data-a-high.bin", 8 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"data-a-low.bin", 8 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"data-b-high.bin", 8 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"data-b-low.bin", 8 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"point-0-high.bin", 4 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"point-0-low.bin", 4 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"point-1-high.bin", 4 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"point-1-low.bin", 4 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"point-2-high.bin", 4 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"point-2-low.bin", 4 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"wave-high.bin", 8 * MB, nullptr, nullptr, 0, 0, nullptr},
    {"wave-low.bin", 8 * MB, nullptr, nullptr, 0, 0, nullptr},
};

}  // namespace

// Values are matched to fields by position alone, so a field added or moved in game_descriptor
// must be mirrored here; neighbouring u32 values would shift without a compile error. The clock
// ratios divide evenly: 169344000 * 200 / 1323 is 25600000, and 169344000 * 64 / 735 is 14745600.
// The boot size 0x400000 equals the two 2 MB boot files together. k4f6_status 0x008E reads back as
// 0x808E while the K4F6 flag is set. Three point pairs fill six names, leaving the last two null.
const game_descriptor vdl_game = {
    "Vandrel 2",
    "vdl",
    "Vandrel II",
    0,
    0,
    nullptr,
    "vandrel2",
    "vandrel2.zip (Vandrel II, US ZQL3 Ver. B)",
    zips,
    2,
    chips,
    22,
    1,
    0,
    0,
    0,
    169344000,
    200,
    1323,
    10,
    64,
    735,
    1920,
    {0x0400, 0x0800, 0x0800, 0x1000, 0x2000, 0, 0, 0, 0x8000},
    0,
    0x400000,
    nullptr,  // load_boot, load_sub, load_io: given by the ROM floor
    nullptr,
    nullptr,
    0x4000,
    0,
    1,
    0x008E,
    91,
    733,
    38,
    247,
    0,
    0,
    {"data-a-high.bin", "data-a-low.bin", "data-b-high.bin", "data-b-low.bin"},
    3,
    {"point-0-high.bin", "point-0-low.bin", "point-1-high.bin", "point-1-low.bin", "point-2-high.bin",
     "point-2-low.bin", nullptr, nullptr},
    {"tilemap-low.bin", "tilemap-high.bin", "texture-0.bin", "texture-1.bin", "texture-2.bin", "texture-3.bin"},
    {"wave-low.bin", "wave-high.bin"},
    0,
    0,
    0x80000000u,
    0,
    0,
};
