// ROM set-up and the main CPU's ROM loaders. The set's files must stand,
// unpacked and at their exact sizes, in one folder; when any is missing the
// archive reader is asked to fill it, and its message becomes the text of the
// start-up error box.
#include "rom/rom_setup.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "core/descriptor.h"
#include "core/file_kind.h"
#include "core/log.h"
#include "core/memory.h"
#include "rom/romzip.h"

char vdl_rom_error[9 * VDL_PATH_MAX];

namespace {

constexpr u32 kSubSize = 0x80000;     // sound sub-CPU program
constexpr u32 kIoSize = 0x40000;      // I/O-board program
constexpr u32 kDataHalf = 0x800000;   // one file of a data-ROM bank
constexpr u32 kDataBank = 0x1000000;  // one data-ROM bank

// "%s/%s" of folder and name; 0 when it does not fit.
int join(char* out, size_t size, const char* folder, const char* name) {
  const int n = std::snprintf(out, size, "%s/%s", folder, name);
  return n >= 0 && size_t(n) < size;
}

// Interleaves two halves byte by byte: out[2k] = even[k], out[2k+1] = odd[k].
void interleave(u8* out, const u8* even, const u8* odd, u32 half) {
  for (u32 k = 0; k < half; ++k) {
    out[2 * k] = even[k];
    out[2 * k + 1] = odd[k];
  }
}

// Opens a ROM file for reading when it is a regular file, never waiting on a
// named pipe or a device; otherwise logs under the tag that it cannot be
// read, with what stands there or the system's reason unless it is simply
// not there.
std::FILE* open_rom(const char* tag, const char* path) {
  int err = 0;
  const char* kind = nullptr;
  std::FILE* f = vdl_open_regular(path, &err, &kind);
  if (!f && kind)
    vdl_log("%s cannot read %s: it is %s, not a regular file\n", tag, path, kind);
  else if (!f && err != ENOENT)
    vdl_log("%s cannot read %s (%s)\n", tag, path, std::strerror(err));
  else if (!f)
    vdl_log("%s cannot read %s\n", tag, path);
  return f;
}

// Reads the first len bytes of folder/name for the data ROM; logs its own line.
int read_data_file(const char* folder, const char* name, u8* buf, u32 len) {
  char path[1024];
  if (!join(path, sizeof path, folder, name)) {
    vdl_log("[VDL] cannot read %s/%s\n", folder, name);
    return 0;
  }
  std::FILE* f = open_rom("[VDL]", path);
  if (!f) return 0;
  const size_t got = std::fread(buf, 1, len, f);
  std::fclose(f);
  if (got != len) {
    vdl_log("[VDL] cannot read %s\n", path);
    return 0;
  }
  return 1;
}

}  // namespace

int vdl_rom_setup(const char* folder, const char* base) {
  vdl_rom_error[0] = 0;
  const game_descriptor& g = vdl_game;
  eng_romzip_clear_leftovers(folder, g.chips, g.chip_count);
  const rom_file* missing = eng_romzip_missing(folder, g.chips, g.chip_count);
  if (!missing) return 1;

  const char* first_zip = g.zip_count ? g.zips[0] : "";
  vdl_log("[ROM] %s/%s missing: looking for %s (here, roms/, beside the program)\n", folder, missing->name, first_zip);
  if (char problem[200]; eng_romzip_describe(folder, missing, problem, sizeof problem))
    vdl_log("[ROM] %s/%s %s\n", folder, missing->name, problem);
  static char msg[7 * VDL_PATH_MAX];
  msg[0] = 0;
  if (eng_romzip_autosetup(folder, base, g.zips, g.zip_count, g.chips, g.chip_count, msg, sizeof msg)) {
    // The archives the files really came from, whatever their names.
    vdl_log("[ROM] unpacked %s into %s/\n", msg[0] ? msg : first_zip, folder);
    return 1;
  }
  if (std::strncmp(msg, "cannot write", 12) == 0 || std::strncmp(msg, "out of memory", 13) == 0) {
    // The archives were found and read: the files are not missing, they
    // could not be unpacked, and that is what the user must mend.
    vdl_log("[ROM] %s\n", msg);
    std::snprintf(vdl_rom_error, sizeof vdl_rom_error,
                  "%s could not unpack its ROM files into the \"%s\" folder.\n\n%s%s", g.title, folder, msg,
                  msg[0] == 'o' ? " while unpacking: close other programs, then start the game again." : ".");
    return 0;
  }
  vdl_log("[ROM] %s\n[ROM] Put %s in the roms/ folder beside the game.\n", msg, g.set_description);
  // The reason stands alone in its paragraph: most reasons end in a remark in
  // parentheses of their own.
  const int n = std::snprintf(vdl_rom_error, sizeof vdl_rom_error,
                              "%s needs its ROM %s (no game data is included).\n\nPut %s in the \"roms\" folder "
                              "next to the game, then start it again.\n\n%s",
                              g.title, g.zip_count > 1 ? "files" : "file", g.set_description, msg);
  // Every other way in: the set's second archive, the unpacked files
  // themselves, and where the list of files is.
  if (n > 0 && size_t(n) < sizeof vdl_rom_error) {
    char other[160] = "";
    // Only when the search found no archive of that name: a user who has it
    // needs no word to get it.
    if (g.zip_count > 1 && !eng_romzip_tried(g.zips[1]))
      std::snprintf(other, sizeof other, "The I/O board's program comes in %s: put it in the \"roms\" folder too. ",
                    g.zips[1]);
    // The folder by its full path (the program works in its own folder,
    // not in the one it was started from); none when it is no path the
    // system takes.
    char where[VDL_PATH_MAX + 4] = "";
    int w = 0;
    if (folder[0] == '/')
      w = std::snprintf(where, sizeof where, " (%s)", folder);
    else if (char cwd[VDL_PATH_MAX]; getcwd(cwd, sizeof cwd))
      w = std::snprintf(where, sizeof where, " (%s%s%s)", cwd, std::strcmp(cwd, "/") ? "/" : "", folder);
    if (w < 0 || size_t(w) >= sizeof where) where[0] = 0;
    std::snprintf(vdl_rom_error + n, sizeof vdl_rom_error - size_t(n),
                  "\n\n%sOr put the %u files themselves into the \"%s\" folder next to the game%s. "
                  "docs/ROM_CHECKSUMS.md lists them.",
                  other, unsigned(g.chip_count), folder, where);
  }
  return 0;
}

int vdl_rom_read(const char* folder, const char* name, u8* buf, u32 len) {
  char path[1024];
  if (!join(path, sizeof path, folder, name)) {
    vdl_log("[ROM] cannot read %s/%s\n", folder, name);
    return 0;
  }
  std::FILE* f = open_rom("[ROM]", path);
  if (!f) return 0;
  const size_t got = std::fread(buf, 1, len, f);
  std::fclose(f);
  if (got != len) {
    vdl_log("[ROM] %s: %zu of %zu bytes\n", path, got, size_t(len));
    return 0;
  }
  return 1;
}

// The descriptor stands in the runtime, below this floor: this game's loaders
// are given to it when the ROM floor is loaded, the way the guest routines
// register themselves (the descriptor is constant-initialised before any of
// this runs).
namespace {
[[maybe_unused]] const bool loaders_given = [] {
  vdl_game.load_boot = rom_boot;
  vdl_game.load_sub = rom_sub;
  vdl_game.load_io = rom_io;
  return true;
}();
}  // namespace

int vdl_rom_boot(const char* folder, u8* buf) { return vdl_game.load_boot ? vdl_game.load_boot(folder, buf) : 0; }

int vdl_rom_sub(const char* folder, u8* buf, u32 len) {
  return vdl_game.load_sub ? vdl_game.load_sub(folder, buf, len) : 0;
}

int vdl_rom_io(const char* folder, u8* buf, u32 len) {
  return vdl_game.load_io ? vdl_game.load_io(folder, buf, len) : 0;
}

// The boot ROM is split over two files: row 2's holds the even bytes, row 1's
// the odd bytes.
int rom_boot(const char* folder, u8* buf) {
  const u32 half = vdl_game.boot_rom_size / 2;
  u8* odd = static_cast<u8*>(std::malloc(half));
  u8* even = static_cast<u8*>(std::malloc(half));
  int ok = odd && even && vdl_rom_read(folder, vdl_game.chips[0].name, odd, half) &&
           vdl_rom_read(folder, vdl_game.chips[1].name, even, half);
  if (ok) interleave(buf, even, odd, half);
  std::free(odd);
  std::free(even);
  return ok;
}

// The sound CPU's program is stored with the bytes of every 16-bit word
// swapped; the H8 wants the high byte first.
int rom_sub(const char* folder, u8* buf, u32 len) {
  if (len < kSubSize) return 0;
  if (!vdl_rom_read(folder, vdl_game.chips[2].name, buf, kSubSize)) return 0;
  for (u32 i = 0; i < kSubSize; i += 2) {
    const u8 t = buf[i];
    buf[i] = buf[i + 1];
    buf[i + 1] = t;
  }
  return 1;
}

int rom_io(const char* folder, u8* buf, u32 len) {
  if (len > kIoSize) return 0;
  u8* tmp = static_cast<u8*>(std::malloc(kIoSize));
  const int ok = tmp && vdl_rom_read(folder, vdl_game.chips[3].name, tmp, kIoSize);
  if (ok) std::memcpy(buf, tmp, len);
  std::free(tmp);
  return ok;
}

// Two 16 MB banks, each a pair of 8 MB files holding its even and odd bytes.
int vdl_load_data(const char* folder) {
  u8* even = static_cast<u8*>(std::malloc(kDataHalf));
  u8* odd = static_cast<u8*>(std::malloc(kDataHalf));
  int ok = even && odd;
  if (!ok) vdl_log("[VDL] no memory for the data ROM\n");
  for (u32 bank = 0; ok && bank < 2; ++bank) {
    ok = read_data_file(folder, vdl_game.data_roms[2 * bank], even, kDataHalf) &&
         read_data_file(folder, vdl_game.data_roms[2 * bank + 1], odd, kDataHalf);
    if (ok) interleave(vdl_data + bank * kDataBank, even, odd, kDataHalf);
  }
  std::free(even);
  std::free(odd);
  return ok;
}
