// The renderer's own ROMs, loaded once at start-up from the unpacked ROM
// folder: the point ROM (model data, pairs of 16-bit files joined into 32-bit
// words), the two tile-map ROMs (decoded into texel offsets and attributes)
// and the texture ROM.
#include "video/render_roms.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/descriptor.h"
#include "core/file_kind.h"
#include "core/log.h"
#include "video/render.h"

// One entry point allocates the global buffers, reads the files into them through load and derives
// two tables from the raw map bytes. A failed read does not end the pass: the remaining files are
// still tried, so the log names each one that failed. Only a complete set raises roms_ok, which
// readers must test because the buffers can be non-null and still partly zero.
u32* ptrom;
u8 ptrom_limit = 1;
u8* tmlrom;
u8* tmhrom;
u8* texrom;
u32* tm_decoded;
u8* tattr_decoded;
int roms_ok;

namespace {

constexpr size_t MB = 1024 * 1024;
constexpr size_t PTROM_WORDS = 0x800100;
constexpr size_t PAIR_WORDS = 0x200000;  // 32-bit words per point-ROM pair
constexpr u32 MAX_PAIRS = 4;
constexpr size_t TML_BYTES = 4 * MB, TMH_BYTES = 2 * MB;
constexpr size_t TEX_FILE_BYTES = 8 * MB, TEX_FILES = 4;
constexpr size_t TILES = 0x200000;

// 1 when "folder/name" was opened and exactly `length` bytes were read.
int load(const char* folder, const char* name, u8* buffer, size_t length) {
  char path[4096];
  // snprintf returns the untruncated length, so n at or above the buffer size means a cut path,
  // which is not opened.
  const int n = std::snprintf(path, sizeof path, "%s/%s", folder, name ? name : "(unnamed)");
  int err = 0;
  const char* kind = nullptr;
  FILE* f = (name && n > 0 && n < int(sizeof path)) ? vdl_open_regular(path, &err, &kind) : nullptr;
  if (!f) {
    vdl_log("[3D] cannot read %s\n", path);
    return 0;
  }
  // A longer file passes too, with only its first `length` bytes used.
  const size_t got = std::fread(buffer, 1, length, f);
  std::fclose(f);
  if (got != length) {
    vdl_log("[3D] %s: %zu of %zu bytes\n", path, got, length);
    return 0;
  }
  return 1;
}

// A zero-filled buffer of `bytes`; one already allocated is cleared again.
template <class T>
bool zeroed(T*& p, size_t bytes) {
  // Clearing in place keeps the address, so pointers already given out by vdl_render_assets
  // survive a second init.
  if (!p)
    p = static_cast<T*>(std::calloc(1, bytes));
  else
    std::memset(p, 0, bytes);
  return p != nullptr;
}

inline u32 le16(const u8* p) { return u32(p[0]) | (u32(p[1]) << 8); }

}  // namespace

void vdl_render_init(const char* folder) {
  // Lowered first, so that the early return below leaves the ROMs marked as not loaded.
  roms_ok = 0;
  ptrom_limit = 1;
  if (!zeroed(ptrom, PTROM_WORDS * 4) || !zeroed(tmlrom, TML_BYTES) || !zeroed(tmhrom, TMH_BYTES) ||
      !zeroed(texrom, TEX_FILES * TEX_FILE_BYTES) || !zeroed(tm_decoded, TILES * 4) || !zeroed(tattr_decoded, TILES)) {
    vdl_log("[3D] no memory for the renderer ROMs\n");
    return;
  }
  bool ok = true;

  u8* high = static_cast<u8*>(std::malloc(PAIR_WORDS * 2));
  u8* low = static_cast<u8*>(std::malloc(PAIR_WORDS * 2));
  if (!high || !low) {
    vdl_log("[3D] no memory for the renderer ROMs\n");
    ok = false;
  } else {
    const u32 pairs = vdl_game.point_pairs < MAX_PAIRS ? vdl_game.point_pairs : MAX_PAIRS;
    for (u32 i = 0; i < pairs; ++i) {
      // Both halves are reused for each pair; without clearing, a missing file would leave the
      // previous pair's data in this one.
      std::memset(high, 0, PAIR_WORDS * 2);
      std::memset(low, 0, PAIR_WORDS * 2);
      // &= does not short-circuit, so load runs even after an earlier failure.
      ok &= load(folder, vdl_game.point_roms[2 * i], high, PAIR_WORDS * 2) != 0;
      ok &= load(folder, vdl_game.point_roms[2 * i + 1], low, PAIR_WORDS * 2) != 0;
      u32* out = ptrom + i * PAIR_WORDS;
      // High bytes 34 12 and low bytes 78 56 give 0x12345678.
      for (size_t j = 0; j < PAIR_WORDS; ++j) out[j] = (le16(high + 2 * j) << 16) | le16(low + 2 * j);
    }
  }
  std::free(high);
  std::free(low);

  ok &= load(folder, vdl_game.map_tex_roms[0], tmlrom, TML_BYTES) != 0;
  ok &= load(folder, vdl_game.map_tex_roms[1], tmhrom, TMH_BYTES) != 0;
  for (size_t k = 0; k < TEX_FILES; ++k)
    ok &= load(folder, vdl_game.map_tex_roms[2 + k], texrom + k * TEX_FILE_BYTES, TEX_FILE_BYTES) != 0;

  for (size_t j = 0; j < TILES; ++j) {
    // One byte serves two tiles, the even one in its upper four bits. The lowest of the four is
    // bit 16 of the tile number, the other three are the attribute: n = 5 with a low word of 2
    // gives tile 0x10002, offset 0x1000200 and attribute 2.
    const u8 h = tmhrom[j / 2];
    const u32 n = (j & 1) ? (h & 0xF) : (h >> 4);
    const u32 tile = (n & 1) * 65536 + le16(tmlrom + 2 * j);
    tm_decoded[j] = tile * 256;
    tattr_decoded[j] = u8(n >> 1);
  }

  roms_ok = ok;
  if (ok)
    vdl_log("[3D] point ROM, texture tiles and tile maps loaded (model table: 0 -> %06X, 1 -> %06X)\n", ptrom[0],
            ptrom[1]);
}

void vdl_render_assets(const u8** texture, const u32** tile_map, const u8** tile_attr) {
  *texture = roms_ok ? texrom : nullptr;
  *tile_map = tm_decoded;
  *tile_attr = tattr_decoded;
}
