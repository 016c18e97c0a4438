// Unpacking one archive member for one ROM row: the checks against the row,
// stored copy or raw inflate, the CRC-32, the conversion of a known
// alternative dump, and the write to a temporary file that the reader renames
// to the row's name only when everything held.
//
// Members are streamed in small pieces (inflate, checksum and write one piece
// while it is still in the cache), so that several workers can unpack side by
// side without holding whole members; only a member that must be converted is
// held whole, and one at a time.
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "rom/romzip_internal.h"

namespace {

constexpr size_t PIECE = 256 * 1024;
constexpr u64 FOUR_GIB = 1ull << 32;

// A whole member in memory is needed only for conversions; one at a time keeps
// the memory at the archive plus one member however many workers run.
std::mutex whole_lock;

u16 le16(const u8* p) { return u16(p[0] | p[1] << 8); }
u32 le32(const u8* p) { return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16 | u32(p[3]) << 24; }

// Where the produced bytes go: the running CRC-32, and either the temporary
// file or the whole-member buffer.
struct member_out {
  u32 crc;
  u64 n;
  FILE* f;
  int write_err;  // the system's error code of the first failed write, 0 none
  u8* whole;
};

void out_put(member_out* o, const u8* p, size_t n) {
  o->crc = u32(crc32_z(o->crc, p, n));
  if (o->whole) {
    std::memcpy(o->whole + o->n, p, n);
  } else if (o->f && !o->write_err) {
    if (std::fwrite(p, 1, n, o->f) != n) o->write_err = errno ? errno : EIO;
  }
  o->n += n;
}

// Inflates the stream piece by piece into the output. The stream must end and
// yield exactly `usize` bytes, as one inflate call with finish into a buffer
// of that size would demand. 1 ok, 0 damaged, -1 set-up failed.
int inflate_stream(const u8* src, u64 csize, u64 usize, member_out* o, u8* piece) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return -1;
  z.next_in = const_cast<Bytef*>(src);
  // A deflate stream never needs 4 GiB of input for less than 4 GiB of output.
  z.avail_in = uInt(csize > UINT_MAX ? UINT_MAX : csize);
  u64 produced = 0;
  int ok = 0;
  for (;;) {
    const u64 want = usize - produced;
    // With all bytes produced, one spare byte shows whether the stream goes on.
    const size_t room = want == 0 ? 1 : size_t(want < PIECE ? want : PIECE);
    z.next_out = piece;
    z.avail_out = uInt(room);
    const int r = inflate(&z, Z_NO_FLUSH);
    const size_t got = room - z.avail_out;
    if (got > want) break;  // longer than its header says
    if (got) out_put(o, piece, got);
    produced += got;
    if (r == Z_STREAM_END) {
      ok = produced == usize;
      break;
    }
    if (r != Z_OK) break;  // damaged, or the input ended before the stream
  }
  inflateEnd(&z);
  return ok;
}

void set_reason(unpack_job* j, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void set_reason(unpack_job* j, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(j->reason, sizeof j->reason, fmt, ap);
  va_end(ap);
  j->result = UNPACK_REASON;
}

const char* method_suffix(u32 method) {
  switch (method) {
    case 9:
      return " (Deflate64, 7-Zip's \"Ultra\")";
    case 12:
      return " (BZip2)";
    case 14:
      return " (LZMA)";
    default:
      return "";
  }
}

// Produces the member's bytes into the output: 1 ok, 0 damaged (reason set),
// -1 skipped without reason, -2 unsupported method (reason set).
int produce(unpack_job* j, const u8* src, const char* nm, int nl, member_out* o, u8* piece) {
  const zip_entry* e = j->e;
  if (e->method == 0 && e->csize == e->usize) {
    for (u64 at = 0; at < e->usize;) {
      const size_t n = size_t(e->usize - at < PIECE ? e->usize - at : PIECE);
      out_put(o, src + at, n);
      at += n;
    }
    return 1;
  }
  if (e->method == 8) {
    const int r = inflate_stream(src, e->csize, e->usize, o, piece);
    if (r < 0) return -1;
    if (r == 0) {
      set_reason(j, "\"%.*s\" in %s cannot be decompressed (the zip is damaged)", nl, nm, j->arc_short);
      return 0;
    }
    return 1;
  }
  set_reason(j,
             "\"%.*s\" in %s is compressed with method %u%s, which this program cannot read (re-zip it with "
             "ordinary Deflate or Store)",
             nl, nm, j->arc_short, e->method, method_suffix(e->method));
  return -2;
}

int write_all(FILE* f, const u8* p, u64 n) {
  while (n) {
    const size_t k = size_t(n < (1u << 30) ? n : (1u << 30));
    if (std::fwrite(p, 1, k, f) != k) return 0;
    p += k;
    n -= k;
  }
  return 1;
}

}  // namespace

int romzip_clean_name(const u8* name, u32 len, char* out, size_t out_size) {
  if (!out_size) return 0;
  const size_t shown = out_size - 1 < ROMZIP_NAME_SHOWN ? out_size - 1 : ROMZIP_NAME_SHOWN;
  // The beginning and the end of a long name, cut between characters (not
  // inside a UTF-8 sequence); the end holds the file's own name.
  size_t head = len, tail = 0;
  if (len > shown) {
    const size_t room = shown > 3 ? shown - 3 : 0;
    head = room / 2;
    tail = room - head;
    while (head > 0 && (name[head] & 0xC0) == 0x80) head--;
    while (tail > 0 && (name[len - tail] & 0xC0) == 0x80) tail--;
  }
  size_t n = 0;
  const auto put = [&](u8 c) { out[n++] = (c < 0x20 || c == 0x7F) ? '?' : char(c); };
  for (size_t i = 0; i < head; i++) put(name[i]);
  if (len > shown) {
    for (size_t i = 0; i < 3 && n < shown; i++) out[n++] = '.';
    for (size_t i = len - tail; i < len; i++) put(name[i]);
  }
  out[n] = 0;
  return int(n);
}

int zip_local_data(const u8* arc, u64 arc_size, const zip_entry* e, u64* data_off) {
  if (e->local_off > arc_size || arc_size - e->local_off < 30) return 0;
  const u8* lh = arc + e->local_off;
  if (le32(lh) != 0x04034b50u) return 0;
  const u64 off = e->local_off + 30 + le16(lh + 26) + le16(lh + 28);
  if (off > arc_size || e->csize > arc_size - off) return -1;
  *data_off = off;
  return 1;
}

int romzip_inflate_all(const u8* src, u64 src_size, u8* out, u64 out_size) {
  z_stream z{};
  if (inflateInit2(&z, -15) != Z_OK) return -1;
  z.next_in = const_cast<Bytef*>(src);
  z.avail_in = uInt(src_size > UINT_MAX ? UINT_MAX : src_size);
  z.next_out = out;
  z.avail_out = uInt(out_size);
  const int r = out_size > UINT_MAX ? Z_BUF_ERROR : inflate(&z, Z_FINISH);
  const int ok = r == Z_STREAM_END && z.total_out == out_size;
  inflateEnd(&z);
  return ok;
}

void romzip_unpack(unpack_job* j) {
  const zip_entry* e = j->e;
  const rom_file* row = j->row;
  char nm[512];
  const int nl = romzip_clean_name(e->name, e->name_len, nm, sizeof nm);
  j->name_len = nl;
  j->result = UNPACK_OK;
  j->reason[0] = 0;
  j->converted = 0;
  j->write_err = 0;
  j->temp_fd = -1;

  // Sizes of 4 GiB and more are refused here, before anything is inflated.
  if (e->usize != row->size || e->usize >= FOUR_GIB) {
    set_reason(j, "\"%.*s\" in %s is %llu bytes, not the %u bytes this game uses (a different or damaged dump)", nl, nm,
               j->arc_short, (unsigned long long)e->usize, u32(row->size));
    return;
  }
  if (e->flags & 1) {
    set_reason(j, "\"%.*s\" in %s is encrypted (password-protected zip)", nl, nm, j->arc_short);
    return;
  }
  u64 data_off = 0;
  const int lh = zip_local_data(j->arc, j->arc_size, e, &data_off);
  if (lh == 0 || j->overlaps) {
    set_reason(j, "\"%.*s\" in %s: the zip is damaged (bad local header)", nl, nm, j->arc_short);
    return;
  }
  if (lh < 0) {
    set_reason(j, "\"%.*s\" in %s: the zip is truncated (an incomplete download or copy?)", nl, nm, j->arc_short);
    return;
  }
  const u8* src = j->arc + data_off;

  // The header's CRC-32 must be the data's, so it tells beforehand whether
  // the member is the alternative dump that must be converted whole.
  const int convert = row->alt_crc && e->crc == row->alt_crc && e->crc != row->crc && row->convert;
  std::unique_lock<std::mutex> hold(whole_lock, std::defer_lock);
  member_out o{};
  int created = 0;  // the temporary file is this job's, to remove when unused
  if (convert) {
    hold.lock();
    o.whole = static_cast<u8*>(std::malloc(e->usize ? e->usize : 1));
    if (!o.whole) {
      j->result = UNPACK_NOMEM;
      return;
    }
  } else {
    o.f = romzip_temp_open(j->temp_path, sizeof j->temp_path, &o.write_err);
    created = o.f != nullptr;
    // A file that cannot be created is reported only if the member is sound
    // otherwise, as if it had been checked whole before the write.
  }
  u8* piece = static_cast<u8*>(std::malloc(PIECE));
  if (!piece) {
    if (o.f) std::fclose(o.f);
    if (o.f) std::remove(j->temp_path);
    std::free(o.whole);
    j->result = UNPACK_NOMEM;
    return;
  }

  const int made = produce(j, src, nm, nl, &o, piece);
  std::free(piece);
  if (made == 1 && o.crc != e->crc)
    set_reason(j, "\"%.*s\" in %s fails its checksum (the zip is damaged)", nl, nm, j->arc_short);
  else if (made < 0 && j->result == UNPACK_OK)
    j->result = UNPACK_SKIP;
  if (j->result == UNPACK_OK && row->crc && o.crc != row->crc && !(row->alt_crc && o.crc == row->alt_crc))
    set_reason(j,
               "\"%.*s\" in %s is not the expected dump (CRC32 %08X, expected %08X): a different version or a "
               "bad dump",
               nl, nm, j->arc_short, o.crc, row->crc);
  if (j->result == UNPACK_OK && convert) {
    row->convert(o.whole, e->usize);
    const u32 now = u32(crc32_z(0, o.whole, size_t(e->usize)));
    if (now == row->crc) {
      j->converted = 1;
      j->old_crc = o.crc;
      j->new_crc = now;
    } else {
      set_reason(j, "\"%.*s\" in %s could not be converted to the dump this game uses (CRC32 %08X)", nl, nm,
                 j->arc_short, row->crc);
    }
  }
  if (j->result == UNPACK_OK && convert) {
    o.f = romzip_temp_open(j->temp_path, sizeof j->temp_path, &o.write_err);
    created = o.f != nullptr;
    if (o.f && !write_all(o.f, o.whole, e->usize)) o.write_err = errno ? errno : EIO;
  }
  std::free(o.whole);
  // Its lock outlasts the close: the reader renames it to the row's name
  // later, and until then no copy that clears leftovers may take it.
  if (o.f && j->result == UNPACK_OK && !o.write_err) j->temp_fd = romzip_temp_hold(o.f, &o.write_err);
  if (o.f && std::fclose(o.f) != 0 && !o.write_err) o.write_err = errno ? errno : EIO;
  if (j->result == UNPACK_OK && o.write_err) {
    j->result = UNPACK_NOWRITE;
    j->write_err = o.write_err;
  }
  if (j->result != UNPACK_OK && created) romzip_temp_drop(j->temp_path, &j->temp_fd);
}
