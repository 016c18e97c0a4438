// The ROM archive reader's archive level: reads the ZIP structure of an
// archive held in memory (classic and Zip64 end records, central directory,
// Zip64 extra fields), matches each member to a row of the ROM table by name
// or by size and CRC-32, opens archives stored inside the archive (one level),
// and writes each usable member under its row's own name into the folder.
//
// Member names never form paths: a file is written only as "<folder>/<row
// name>", through a temporary file renamed when the member was sound.
//
// Members are unpacked in segments of the central directory: the members of
// one segment are unpacked side by side (each row's members in directory
// order by one worker), and their results are then applied in directory
// order, so the outcome is that of a walk over one member after the other.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "core/file_kind.h"
#include "core/log.h"
#include "rom/romzip_internal.h"

romzip_damage g_damage;

namespace {

constexpr int SEGMENT = 64;  // members unpacked side by side at most
constexpr int MAX_THREADS = 8;

int g_threads = 0;

u16 le16(const u8* p) { return u16(p[0] | p[1] << 8); }
u32 le32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }
u64 le64(const u8* p) { return u64(le32(p)) | u64(le32(p + 4)) << 32; }

int lower(int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// The member name (not terminated) equals the text, letter case ignored.
int name_is(const u8* name, size_t len, const char* text) {
  if (!text || std::strlen(text) != len) return 0;
  for (size_t i = 0; i < len; i++)
    if (lower(name[i]) != lower(u8(text[i]))) return 0;
  return 1;
}

const char* short_name(const char* label) {
  const char* s = label;
  for (const char* p = label; *p; p++)
    if (*p == '/' || *p == '\\') s = p + 1;
  return s;
}

void put_msg(char* msg, size_t msg_size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
void put_msg(char* msg, size_t msg_size, const char* fmt, ...) {
  if (!msg || !msg_size) return;
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(msg, msg_size, fmt, ap);
  va_end(ap);
}

int starts_with(const char* s, const char* prefix) { return std::strncmp(s, prefix, std::strlen(prefix)) == 0; }

// The message for a file of the folder that cannot be written: the file, the
// system's reason and what the user can do about it.
void cannot_write(char* msg, size_t msg_size, const char* folder, const char* name, int err, const rom_file* rows,
                  u32 count) {
  u64 bytes = 0;
  for (u32 i = 0; i < count; i++) bytes += rows[i].size;
  const unsigned long long mb = (bytes >> 20) + 1;
  const char* sep = name[0] ? "/" : "";
  if (err == ENOSPC || err == EDQUOT)
    put_msg(msg, msg_size,
            "cannot write %s%s%s (%s): free space on the disk of the folder \"%s\" (the unpacked files take about "
            "%llu MB), then start the game again",
            folder, sep, name, std::strerror(err), folder, mb);
  else if (err == EACCES || err == EPERM || err == EROFS)
    put_msg(msg, msg_size,
            "cannot write %s%s%s (%s): the game unpacks its ROM files into the folder \"%s\" beside it; make that "
            "folder writable, or copy the game into a folder of your own",
            folder, sep, name, std::strerror(err), folder);
  else
    put_msg(msg, msg_size, "cannot write %s%s%s (%s): check the folder \"%s\" and the disk it is on", folder, sep, name,
            std::strerror(err), folder);
}

// The row's file is in the folder with exactly the row's size.
int row_present(const char* folder, const rom_file* row) {
  char path[1100];
  const int n = std::snprintf(path, sizeof path, "%s/%s", folder, row->name);
  if (n < 0 || size_t(n) >= sizeof path) return 0;
  u64 size = 0;
  return romzip_file_size(path, &size) && size == row->size;
}

// Reads the central-directory header at *off; 0 when the walk must end there.
int cd_read(const u8* arc, u64 size, u64* off, zip_entry* e) {
  if (*off > size || size - *off < 46) return 0;
  const u8* h = arc + *off;
  if (le32(h) != 0x02014b50u) return 0;
  const u32 n = le16(h + 28), x = le16(h + 30), c = le16(h + 32);
  if (size - *off - 46 < u64(n) + x) return 0;
  e->name = h + 46;
  e->name_len = n;
  e->flags = le16(h + 8);
  e->method = le16(h + 10);
  e->crc = le32(h + 16);
  e->csize = le32(h + 20);
  e->usize = le32(h + 24);
  e->local_off = le32(h + 42);
  if (x >= 4) {
    const u8* ex = h + 46 + n;
    u32 pos = 0;
    while (x - pos >= 4) {
      const u32 id = le16(ex + pos), len = le16(ex + pos + 2);
      const u32 data = pos + 4;
      if (id == 0x0001) {
        const u8* q = ex + data;
        u32 rem = std::min(len, x - data);
        if (e->usize == 0xFFFFFFFFu && rem >= 8) e->usize = le64(q), q += 8, rem -= 8;
        if (e->csize == 0xFFFFFFFFu && rem >= 8) e->csize = le64(q), q += 8, rem -= 8;
        if (e->local_off == 0xFFFFFFFFu && rem >= 8) e->local_off = le64(q);
        break;
      }
      pos = data + len;
      if (pos > x) break;
    }
  }
  *off += 46 + u64(n) + x + c;
  return 1;
}

int is_folder(const zip_entry* e) {
  return e->name_len && (e->name[e->name_len - 1] == '/' || e->name[e->name_len - 1] == '\\');
}

int is_zip_name(const zip_entry* e) {
  const u8* n = e->name;
  const u32 l = e->name_len;
  return l >= 5 && n[l - 4] == '.' && lower(n[l - 3]) == 'z' && lower(n[l - 2]) == 'i' && lower(n[l - 1]) == 'p';
}

// The row the member stands for and the quality of the match (3 size and
// CRC-32, 2 preferred or third name, 1 table name beside a preferred one,
// 0 the name after its folders), or -1.
int match_row(const zip_entry* e, const rom_file* rows, u32 count, int* quality) {
  for (u32 i = 0; i < count; i++) {
    const rom_file& r = rows[i];
    if (e->usize == r.size && ((r.crc && e->crc == r.crc) || (r.alt_crc && e->crc == r.alt_crc))) {
      *quality = 3;
      return int(i);
    }
  }
  u32 base = 0;
  for (u32 i = 0; i < e->name_len; i++)
    if (e->name[i] == '/' || e->name[i] == '\\') base = i + 1;
  int noted = -1;
  for (u32 i = 0; i < count; i++) {
    const rom_file& r = rows[i];
    if (name_is(e->name, e->name_len, r.alt_name ? r.alt_name : r.name) || name_is(e->name, e->name_len, r.alt_name2)) {
      *quality = 2;
      return int(i);
    }
    if (r.alt_name && name_is(e->name, e->name_len, r.name)) {
      *quality = 1;
      return int(i);
    }
    if (noted < 0 && base > 0 &&
        (name_is(e->name + base, e->name_len - base, r.name) ||
         name_is(e->name + base, e->name_len - base, r.alt_name2)))
      noted = int(i);
  }
  *quality = 0;
  return noted;
}

struct candidate {
  zip_entry e;
  int row;
  int quality;
  int processed;
  unpack_job job;
};

struct extraction {
  const u8* arc;
  u64 size;
  const char* label;
  const char* short_name;
  const char* folder;
  const rom_file* rows;
  u32 count;
  int nested;
  int* state;
  u8* written;
  u8* overlap;  // per central-directory entry: its bytes overlap another member's
  u64 overlap_count;
  u64 files;  // members that are not folders
  char* msg;
  size_t msg_size;
  candidate* seg;
  int nseg;
  char arc_short[ROMZIP_NAME_SHOWN + 1];  // the short name as messages show it
  char note[sizeof g_damage.text];        // damage found that did not stop the extraction
};

void add_note(extraction* x, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void add_note(extraction* x, const char* fmt, ...) {
  char text[sizeof x->note];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  const size_t have = std::strlen(x->note), len = std::strlen(text);
  // A note that does not fit whole is left out; the first ones matter most.
  if (have + (have ? 2 : 0) + len >= sizeof x->note) return;
  if (have) std::memcpy(x->note + have, "; ", 2);
  std::memcpy(x->note + have + (have ? 2 : 0), text, len + 1);
}

struct span {
  u64 start, end, entry;
};

// Members whose local header and data overlap another member's are never
// unpacked: a sound archive has none, and a hostile one uses them to make one
// small stream count as many large members.
// The central-directory entries that may be unpacked: members that match a
// row, and archives inside a top-level archive.
int may_unpack(const extraction* x, const zip_entry* e) {
  if (is_folder(e)) return 0;
  int q;
  return match_row(e, x->rows, x->count, &q) >= 0 || (!x->nested && is_zip_name(e));
}

int mark_overlaps(extraction* x, u64 cd_off, u64 entries) {
  // Count first, so that what is held follows the entries really there, not
  // the count that the end record claims.
  u64 real = 0, wanted = 0, off = cd_off;
  zip_entry e;
  for (; real < entries && cd_read(x->arc, x->size, &off, &e); real++) {
    wanted += may_unpack(x, &e);
    x->files += !is_folder(&e);
  }
  x->overlap_count = real;
  x->overlap = static_cast<u8*>(std::calloc(size_t(real ? real : 1), 1));
  span* spans = static_cast<span*>(std::malloc(size_t(wanted ? wanted : 1) * sizeof(span)));
  if (!x->overlap || !spans) {
    std::free(spans);
    return 0;
  }
  u64 n = 0;
  off = cd_off;
  for (u64 i = 0; i < real && cd_read(x->arc, x->size, &off, &e); i++) {
    u64 data = 0;
    if (!may_unpack(x, &e) || zip_local_data(x->arc, x->size, &e, &data) != 1) continue;
    spans[n++] = span{e.local_off, data + e.csize, i};
  }
  std::sort(spans, spans + n, [](const span& a, const span& b) { return a.start < b.start; });
  u64 reach = 0, holder = 0;
  for (u64 i = 0; i < n; i++) {
    if (i > 0 && spans[i].start < reach) {
      x->overlap[spans[i].entry] = 1;
      x->overlap[holder] = 1;
    }
    if (i == 0 || spans[i].end > reach) {
      reach = spans[i].end;
      holder = spans[i].entry;
    }
  }
  std::free(spans);
  return 1;
}

void unpack_row(extraction* x, int row) {
  int s = x->state[row];
  for (int i = 0; i < x->nseg; i++) {
    candidate& c = x->seg[i];
    if (c.row != row || c.quality <= s) continue;
    romzip_unpack(&c.job);
    c.processed = 1;
    if (c.job.result == UNPACK_OK) s = c.quality;
    if (c.job.result == UNPACK_NOMEM || c.job.result == UNPACK_NOWRITE) break;
  }
}

void drop_temps(extraction* x, int from) {
  for (int i = from; i < x->nseg; i++)
    if (x->seg[i].processed && x->seg[i].job.result == UNPACK_OK)
      romzip_temp_drop(x->seg[i].job.temp_path, &x->seg[i].job.temp_fd);
}

// Before the row's file is written where this extraction has written nothing
// yet: whatever stands at its name is not the program's (the program's own
// file has the row's size and is never replaced), so it is moved aside first,
// with a line on the console and in the log. 1 to go on; 0 when it could not
// be moved, with the message that ends the search.
int keep_users_file(extraction* x, const rom_file* row, const char* path) {
  char what[200];
  const int k = romzip_file_problem(x->folder, row, what, sizeof what);
  if (k == ROMZIP_FILE_ABSENT) return 1;
  if (k == ROMZIP_FILE_GOOD) std::snprintf(what, sizeof what, "appeared while the archive was unpacked");
  char kept[1200];
  const int err = romzip_keep_aside(path, kept, sizeof kept);
  if (err) {
    put_msg(x->msg, x->msg_size,
            "cannot write %s (%s): the file there %s and could not be moved aside; move it out of the folder "
            "\"%s\", then start the game again",
            path, std::strerror(err), what, x->folder);
    return 0;
  }
  std::printf("  %s %s: kept as %s\n", path, what, kept);
  vdl_log("[ROM] %s %s: kept as %s before the game's file is unpacked there\n", path, what, kept);
  return 1;
}

// Unpacks the collected members and applies their results in directory
// order. 0 to go on, -1 on a failure that ends the whole search.
int run_segment(extraction* x) {
  if (!x->nseg) return 0;
  int rows[SEGMENT];
  int nrows = 0;
  u64 bytes = 0;
  for (int i = 0; i < x->nseg; i++) {
    candidate& c = x->seg[i];
    const rom_file* row = &x->rows[c.row];
    c.processed = 0;
    c.job.arc = x->arc;
    c.job.arc_size = x->size;
    c.job.arc_short = x->arc_short;
    c.job.e = &c.e;
    c.job.row = row;
    // The process id keeps two copies of the program unpacking into the same
    // folder from taking each other's temporary names. A path that does
    // not fit cannot be written; the unpacker then reports it like any other
    // file that cannot be created.
    romzip_temp_path(x->folder, row->name, c.job.temp_path, sizeof c.job.temp_path);
    c.job.temp_fd = -1;
    bytes += std::min<u64>(c.e.usize, row->size);
    int seen = 0;
    for (int k = 0; k < nrows; k++) seen |= rows[k] == c.row;
    if (!seen) rows[nrows++] = c.row;
  }

  int workers = g_threads > 0 ? g_threads : int(std::min(std::thread::hardware_concurrency(), unsigned(MAX_THREADS)));
  workers = std::max(1, std::min({workers, nrows, int(1 + bytes / (2u << 20))}));
  std::atomic<int> next{0};
  auto work = [&] {
    for (int k; (k = next.fetch_add(1)) < nrows;) unpack_row(x, rows[k]);
  };
  std::thread pool[MAX_THREADS];
  int started = 0;
  for (; started < workers - 1; started++) {
    try {
      pool[started] = std::thread(work);
    } catch (...) {
      break;  // fewer workers; the calling thread does the rest
    }
  }
  work();
  for (int k = 0; k < started; k++) pool[k].join();

  for (int i = 0; i < x->nseg; i++) {
    candidate& c = x->seg[i];
    unpack_job& j = c.job;
    const rom_file* row = &x->rows[c.row];
    if (c.quality <= x->state[c.row] || !c.processed) {
      if (c.processed && j.result == UNPACK_OK) romzip_temp_drop(j.temp_path, &j.temp_fd);
      continue;
    }
    if (j.result == UNPACK_REASON) {
      if (c.row < 256) {
        std::snprintf(g_why[c.row], sizeof g_why[c.row], "%s", j.reason);
        g_why_name_len[c.row] = u16(j.name_len);
        g_why_files[c.row] = x->files;
      }
      continue;
    }
    if (j.result == UNPACK_SKIP) continue;
    if (j.result == UNPACK_NOMEM) {
      put_msg(x->msg, x->msg_size, "out of memory");
      drop_temps(x, i + 1);
      return -1;
    }
    if (j.converted) {
      char nm[512];
      const int nl = romzip_clean_name(c.e.name, c.e.name_len, nm, sizeof nm);
      std::printf("  %.*s: the CRC32 %08X dump, converted to %08X (%s)\n", nl, nm, j.old_crc, j.new_crc, row->name);
    }
    char path[1100];
    const int pn = std::snprintf(path, sizeof path, "%s/%s", x->folder, row->name);
    int ok = j.result == UNPACK_OK && pn > 0 && size_t(pn) < sizeof path;
    if (ok && x->state[c.row] < 0 && !keep_users_file(x, row, path)) {
      romzip_temp_drop(j.temp_path, &j.temp_fd);
      drop_temps(x, i + 1);
      return -1;
    }
    // Renamed while its lock is held: no copy that clears leftovers takes
    // it in between.
    if (ok) ok = romzip_temp_place(j.temp_path, path, &j.temp_fd);
    if (!ok) {
      const int err = j.result == UNPACK_NOWRITE           ? j.write_err
                      : pn > 0 && size_t(pn) < sizeof path ? errno
                                                           : ENAMETOOLONG;
      if (j.result == UNPACK_OK) romzip_temp_drop(j.temp_path, &j.temp_fd);
      cannot_write(x->msg, x->msg_size, x->folder, row->name, err, x->rows, x->count);
      drop_temps(x, i + 1);
      return -1;
    }
    x->written[c.row] = 1;
    x->state[c.row] = c.quality;
  }
  x->nseg = 0;
  return 0;
}

// Opens an archive stored inside this one. A failure before the inner run
// skips the member, with a note of why when files stay missing; 0 to go on,
// -1 on a failure that ends the search.
int run_nested(extraction* x, const zip_entry* e, u64 entry) {
  char nm[512];
  const int nl = romzip_clean_name(e->name, e->name_len, nm, sizeof nm);
  const char* arc = x->arc_short;
  if (e->usize < 22) {
    add_note(x, "\"%.*s\" in %s is %llu bytes, too small to be a zip archive", nl, nm, arc,
             (unsigned long long)e->usize);
    return 0;
  }
  if (e->usize > 0x7FFFFFFFu) {
    add_note(x, "\"%.*s\" in %s is %llu bytes, more than an archive inside an archive may be; not opened", nl, nm, arc,
             (unsigned long long)e->usize);
    return 0;
  }
  if (e->flags & 1) {
    add_note(x, "\"%.*s\" in %s is encrypted (password-protected zip)", nl, nm, arc);
    return 0;
  }
  u64 data_off = 0;
  const int lh = zip_local_data(x->arc, x->size, e, &data_off);
  if (lh == 0 || (entry < x->overlap_count && x->overlap[entry])) {
    add_note(x, "\"%.*s\" in %s: the zip is damaged (bad local header)", nl, nm, arc);
    return 0;
  }
  if (lh < 0) {
    add_note(x, "\"%.*s\" in %s: the zip is truncated (an incomplete download or copy?)", nl, nm, arc);
    return 0;
  }
  const int stored = e->method == 0 && e->csize == e->usize;
  if (!stored && e->method != 8) {
    add_note(x,
             "\"%.*s\" in %s is compressed with method %u, which this program cannot read (re-zip it with "
             "ordinary Deflate or Store)",
             nl, nm, arc, e->method);
    return 0;
  }
  if (!stored) {
    // Deflate yields at most 1,032 bytes per input byte: a larger size is a
    // lie, and what this set can need bounds what is held in memory.
    if (e->usize / 1032 > e->csize + 1) {
      add_note(x, "\"%.*s\" in %s cannot be decompressed (the zip is damaged)", nl, nm, arc);
      return 0;
    }
    if (e->usize > romzip_archive_cap(x->rows, x->count)) {
      vdl_log("[ROM] %.*s inside %s: %llu bytes is more than this ROM set can need; not opened\n", nl, nm,
              x->short_name, (unsigned long long)e->usize);
      add_note(x, "\"%.*s\" in %s is far larger than this ROM set can be, so it is not opened", nl, nm, arc);
      return 0;
    }
  }
  const u8* inner = x->arc + data_off;
  u8* buf = nullptr;
  if (!stored) {
    buf = static_cast<u8*>(std::malloc(size_t(e->usize)));
    if (!buf) return 0;
    if (romzip_inflate_all(inner, e->csize, buf, e->usize) != 1) {
      std::free(buf);
      add_note(x, "\"%.*s\" in %s cannot be decompressed (the zip is damaged)", nl, nm, arc);
      return 0;
    }
    inner = buf;
  }
  if (u32(crc32_z(0, inner, size_t(e->usize))) != e->crc) {
    std::free(buf);
    add_note(x, "\"%.*s\" in %s fails its checksum (the zip is damaged)", nl, nm, arc);
    return 0;
  }
  const size_t ln = std::strlen(x->label) + 1 + size_t(nl) + 1;
  char* label = static_cast<char*>(std::malloc(ln));
  if (!label) {
    std::free(buf);
    return 0;
  }
  std::snprintf(label, ln, "%s/%.*s", x->label, nl, nm);
  std::printf("  reading %.*s inside %s\n", nl, nm, arc);
  char inner_msg[300];
  inner_msg[0] = 0;
  const int r = extract_mem(inner, e->usize, label, x->folder, x->rows, x->count, inner_msg, sizeof inner_msg, 1);
  std::free(label);
  std::free(buf);
  if (r < 0 && (starts_with(inner_msg, "cannot write") || starts_with(inner_msg, "out of memory"))) {
    put_msg(x->msg, x->msg_size, "%s", inner_msg);
    return -1;
  }
  // The inner archive's own damage goes on: it is what the user must mend.
  if (r < 0 && inner_msg[0]) add_note(x, "%s", inner_msg);
  if (r >= 0 && g_damage.text[0]) add_note(x, "%s", g_damage.text);
  for (u32 i = 0; i < x->count; i++) {
    if (!row_present(x->folder, &x->rows[i])) continue;
    if (x->state[i] != 99) x->written[i] = 1;
    x->state[i] = 99;
  }
  return 0;
}

int walk(extraction* x, u64 cd_off, u64 entries) {
  if (!mark_overlaps(x, cd_off, entries)) {
    put_msg(x->msg, x->msg_size, "out of memory");
    return -1;
  }
  u64 off = cd_off;
  zip_entry e;
  for (u64 i = 0; i < entries && cd_read(x->arc, x->size, &off, &e); i++) {
    if (is_folder(&e)) continue;
    int quality = 0;
    const int row = match_row(&e, x->rows, x->count, &quality);
    if (row < 0) {
      if (!is_zip_name(&e)) continue;
      if (x->nested) {
        char nm[512];
        const int nl = romzip_clean_name(e.name, e.name_len, nm, sizeof nm);
        add_note(x,
                 "%s holds the archive \"%.*s\", which is not opened (archives are opened one level deep only): "
                 "put it in the roms folder itself",
                 x->arc_short, nl, nm);
        continue;
      }
      if (run_segment(x) < 0 || run_nested(x, &e, i) < 0) return -1;
      continue;
    }
    if (quality <= x->state[row]) continue;
    candidate& c = x->seg[x->nseg++];
    c.e = e;
    c.row = row;
    c.quality = quality;
    c.job.overlaps = i < x->overlap_count && x->overlap[i];
    if (x->nseg == SEGMENT && run_segment(x) < 0) return -1;
  }
  return run_segment(x);
}

// The central directory ended before the count its end record gives (the
// walk ends there quietly, and the members read before count): what the
// archive looks like, for the note that names it when files stay missing.
void directory_note(extraction* x, u64 entries, u64 cd_off, u64 cd_size, u64 cd_end) {
  char label[ROMZIP_NAME_SHOWN + 1];
  romzip_clean_name(reinterpret_cast<const u8*>(x->label), u32(std::strlen(x->label)), label, sizeof label);
  const unsigned long long read = x->overlap_count;
  // Other data put before the archive moves everything by the same number
  // of bytes: the directory then begins that much later than its end record
  // says (where its size places it), and so does its first member's local
  // header.
  const u64 real = cd_size <= cd_end ? cd_end - cd_size : ~0ull;
  int moved = 0;
  if (real != ~0ull && real > cd_off && x->size - real >= 46 && le32(x->arc + real) == 0x02014b50u) {
    const u64 local = u64(le32(x->arc + real + 42)) + (real - cd_off);
    moved = local <= x->size - 4 && le32(x->arc + local) == 0x04034b50u;
  }
  if (read == 0 && cd_off >= x->size)
    add_note(x,
             "%s is damaged: its end record places the central directory at byte %llu, past the end of the file "
             "(%llu bytes)",
             label, (unsigned long long)cd_off, (unsigned long long)x->size);
  else if (read == 0 && moved)
    add_note(x,
             "%s has %llu bytes of other data before the zip archive (a self-extracting archive?), so its "
             "records cannot be found: take its files out with an archiver and zip them again",
             label, (unsigned long long)(real - cd_off));
  else if (read == 0)
    add_note(x, "%s is damaged: no central directory stands at byte %llu, where its end record places it", label,
             (unsigned long long)cd_off);
  else
    add_note(x, "%s is damaged: its central directory ends after %llu of its %llu entries", label, read,
             (unsigned long long)entries);
}

// A file that begins like a zip archive but holds no end record anywhere: the
// end of the archive is missing. (An end record further back than a comment
// can reach is no cut: data was added behind the archive.)
int cut_short(const u8* data, u64 size) {
  if (size < 4 || le32(data) != 0x04034b50u) return 0;
  for (u64 p = size - 4; p > 0; p--)
    if (le32(data + p) == 0x06054b50u) return 0;
  return 1;
}

// Size of an open regular file.
int stream_size(FILE* f, u64* size) {
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0) return 0;
  *size = u64(st.st_size);
  return 1;
}

}  // namespace

int romzip_file_size(const char* path, u64* size) {
  int err = 0;
  const char* kind = nullptr;
  FILE* f = vdl_open_regular(path, &err, &kind);
  if (!f) return 0;
  const int ok = stream_size(f, size);
  std::fclose(f);
  return ok;
}

void romzip_set_threads(int n) { g_threads = n < 0 ? 0 : std::min(n, MAX_THREADS); }

u64 romzip_archive_cap(const rom_file* rows, u32 count) {
  u64 cap = 64ull << 20;
  for (u32 i = 0; i < count; i++) {
    const u64 add = rows[i].size > (~0ull >> 3) ? (~0ull >> 3) : rows[i].size * 4;
    cap = cap > ~0ull - add ? ~0ull : cap + add;
  }
  return cap;
}

int extract_mem(const u8* data, u64 size, const char* label, const char* folder, const rom_file* rows, u32 count,
                char* msg, size_t msg_size, int nested) {
  extraction x{};
  x.arc = data;
  x.size = size;
  x.label = label;
  x.short_name = short_name(label);
  x.folder = folder;
  x.rows = rows;
  x.count = count;
  x.nested = nested;
  x.msg = msg;
  x.msg_size = msg_size;
  romzip_clean_name(reinterpret_cast<const u8*>(x.short_name), u32(std::strlen(x.short_name)), x.arc_short,
                    sizeof x.arc_short);
  x.state = static_cast<int*>(std::calloc(count ? count : 1, sizeof(int)));
  x.written = static_cast<u8*>(std::calloc(count ? count : 1, 1));
  x.seg = static_cast<candidate*>(std::calloc(SEGMENT, sizeof(candidate)));
  int result = -1;
  int unread = 0;
  if (!x.state || !x.written || !x.seg) {
    put_msg(msg, msg_size, "out of memory");
  } else {
    for (u32 i = 0; i < count; i++) x.state[i] = row_present(folder, &rows[i]) ? 99 : -1;
    // The end record: the first signature found going back from 22 bytes
    // before the end, over at most a whole 65,535-byte comment.
    u64 end = ~0ull;
    if (size >= 22) {
      const u64 lowest = size > 65558 ? size - 65558 : 0;
      for (u64 p = size - 22;; p--) {
        if (le32(data + p) == 0x06054b50u) {
          end = p;
          break;
        }
        if (p == lowest) break;
      }
    }
    if (end == ~0ull && cut_short(data, size)) {
      put_msg(msg, msg_size, "%s is damaged: the file is cut short (an incomplete download or copy?)", label);
    } else if (end == ~0ull) {
      put_msg(msg, msg_size, "%s is not a zip file (or is damaged)", label);
    } else {
      u64 entries = le16(data + end + 10);
      u64 cd_size = le32(data + end + 12);
      u64 cd_off = le32(data + end + 16);
      u64 cd_end = end;  // where the central directory should end: at the first end record
      // The disk of this end record and the disk where the central directory
      // begins: both 0 in a whole archive, higher in the last part of a
      // split one (0xFFFF: the Zip64 end record holds the number).
      u64 disk = le16(data + end + 4), cd_disk = le16(data + end + 6);
      if (disk == 0xFFFF) disk = 0;
      if (cd_disk == 0xFFFF) cd_disk = 0;
      if (end >= 20 && le32(data + end - 20) == 0x07064b50u) {
        const u64 z = le64(data + end - 20 + 8);
        if (z <= size && size - z >= 56 && le32(data + z) == 0x06064b50u) {
          entries = le64(data + z + 32);
          cd_size = le64(data + z + 40);
          cd_off = le64(data + z + 48);
          cd_end = z;
          disk = le32(data + z + 16);
          cd_disk = le32(data + z + 20);
        }
      }
      if (disk || cd_disk) {
        // Its members' offsets count from the first part, which is another
        // file: read here they would only look damaged.
        const char* dot = std::strrchr(x.short_name, '.');
        const int stem = int(dot ? dot - x.short_name : std::strlen(x.short_name));
        put_msg(msg, msg_size,
                "%s is one part of a split archive (made with zip -s): join the parts into one archive with "
                "\"zip -s 0 %s --out %.*s-whole.zip\" in their folder",
                label, x.short_name, stem, x.short_name);
      } else {
        std::error_code ec;
        std::filesystem::create_directory(folder, ec);
        if (ec && !std::filesystem::is_directory(folder)) {
          // Without the folder every file would fail for a reason that hides
          // this one.
          cannot_write(msg, msg_size, folder, "", ec.value() == EEXIST ? ENOTDIR : ec.value(), rows, count);
        } else if (walk(&x, cd_off, entries) == 0) {
          result = 0;
          for (u32 i = 0; i < count; i++) result += x.written[i];
          if (x.overlap_count < entries) {
            directory_note(&x, entries, cd_off, cd_size, cd_end);
            unread = x.overlap_count == 0;
          }
        }
      }
    }
  }
  std::free(x.state);
  std::free(x.written);
  std::free(x.seg);
  std::free(x.overlap);
  std::memcpy(g_damage.text, x.note, sizeof g_damage.text);
  g_damage.unread = unread;
  return result;
}

int eng_romzip_extract(const char* path, const char* folder, const rom_file* rows, u32 count, char* msg,
                       size_t msg_size) {
  g_damage.text[0] = 0;
  g_damage.unread = 0;
  int err = 0;
  const char* kind = nullptr;
  FILE* f = vdl_open_regular(path, &err, &kind);
  if (!f) {
    if (kind)
      put_msg(msg, msg_size, "cannot open %s: it is %s, not an archive file", path, kind);
    else if (err == EACCES || err == EPERM)
      put_msg(msg, msg_size, "cannot open %s (%s): make the file readable for your user", path, std::strerror(err));
    else
      put_msg(msg, msg_size, "cannot open %s (%s): check the file and the disk it is on", path, std::strerror(err));
    return -1;
  }
  u64 size = 0;
  const int sized = stream_size(f, &size);
  u8* buf = nullptr;
  int ok = sized;
  const char* why = "it is no regular file";
  const char* todo = "copy the archive again, or check the disk it is on";
  if (ok && size > romzip_archive_cap(rows, count)) {
    vdl_log("[ROM] %s: %llu bytes is more than this ROM set can need; not read\n", path, (unsigned long long)size);
    why = "it is far larger than this ROM set can be, so it is not read";
    todo = "this is not the game's archive";
    ok = 0;
  }
  if (ok && size > SIZE_MAX) ok = 0;
  if (ok) {
    buf = static_cast<u8*>(std::malloc(size_t(size ? size : 1)));
    if (!buf) {
      why = "out of memory for it";
      todo = "close other programs, then start the game again";
    }
  }
  if (ok && buf) {
    errno = 0;
    const size_t got = std::fread(buf, 1, size_t(size), f);
    if (got != size) {
      ok = 0;
      why = std::ferror(f) && errno ? std::strerror(errno) : "it became shorter while it was read";
    }
  } else if (ok) {
    ok = 0;
  }
  std::fclose(f);
  if (!ok) {
    std::free(buf);
    put_msg(msg, msg_size, "cannot read %s (%s): %s", path, why, todo);
    return -1;
  }
  const int r = extract_mem(buf, size, path, folder, rows, count, msg, msg_size, 0);
  std::free(buf);
  return r;
}
