// A small ZIP writer for tests, the fuzzer and the benchmark: builds archives
// in memory with stored or deflated members, data descriptors, Zip64 records,
// extra fields in the local and the central headers (of different lengths, as
// real archivers write them), archive comments, the last part of a split
// archive, and deliberate faults (wrong CRC-32, sizes or signatures, other
// methods, the encrypted flag, bytes cut off).
#pragma once
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zw {

using bytes = std::vector<uint8_t>;

inline uint32_t crc(const bytes& b) { return uint32_t(crc32_z(0, b.data(), b.size())); }

inline bytes deflate_raw(const uint8_t* p, size_t n, int level = 6) {
  z_stream z{};
  deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  bytes out(deflateBound(&z, uLong(n)) + 16);
  z.next_in = const_cast<Bytef*>(p);
  z.avail_in = uInt(n);
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}
inline bytes deflate_raw(const bytes& b, int level = 6) { return deflate_raw(b.data(), b.size(), level); }

struct member {
  std::string name;
  bytes data;               // the contents
  uint16_t method = 8;      // 0 stored, 8 deflated; any other number stores `raw` (or the data) under it
  uint16_t flags = 0;       // bit 0: encrypted
  bool descriptor = false;  // sizes and CRC-32 after the data (flag bit 3), zeros in the local header
  bool zip64 = false;       // central sizes and offset as 0xFFFFFFFF with a Zip64 extra field
  int zip64_fields = 7;     // which of them: 1 uncompressed size, 2 compressed size, 4 local offset
  bool raw_given = false;   // `raw` holds the bytes as stored (the data is not compressed)
  bytes raw;
  int level = 6;
  // Faults written into the central directory.
  bool set_crc = false;
  uint32_t crc_value = 0;
  bool set_usize = false;
  uint64_t usize_value = 0;
  bool set_csize = false;
  uint64_t csize_value = 0;
  bool set_local_off = false;
  uint64_t local_off_value = 0;
  bool bad_local_signature = false;
  std::string local_name;  // a different name in the local header when set
  // Extra fields as written: in the local header, and in the central header
  // after the Zip64 field. Archivers write other fields, or other lengths of
  // the same fields, in the two places.
  bytes local_extra;
  bytes central_extra;
  int local_extra_len = -1;  // a different extra length in the local header (a fault) when 0 or more
};

// An extra field: its id, its length and its data.
inline bytes extra_field(uint16_t id, const bytes& data) {
  bytes b = {uint8_t(id), uint8_t(id >> 8), uint8_t(data.size()), uint8_t(data.size() >> 8)};
  b.insert(b.end(), data.begin(), data.end());
  return b;
}
// The extended timestamp field as the local header carries it (flags and
// three times) and as the central header does (flags and one time).
inline bytes timestamp_field(bool local) {
  bytes data = {7, 0x10, 0x32, 0x54, 0x65};
  if (local) data.insert(data.end(), {0x11, 0x32, 0x54, 0x65, 0x12, 0x32, 0x54, 0x65});
  return extra_field(0x5455, data);
}

inline void put16(bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
inline void put32(bytes& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}
inline void put64(bytes& b, uint64_t v) {
  put32(b, uint32_t(v));
  put32(b, uint32_t(v >> 32));
}

// Writes members one after the other (each is compressed as it is added, so
// only the archive itself is held), then the central directory and the end.
class writer {
 public:
  bytes out;

  // Returns the offset of the member's local header.
  uint64_t add(const member& m) {
    bytes stored;
    if (m.raw_given)
      stored = m.raw;
    else if (m.method == 8)
      stored = deflate_raw(m.data, m.level);
    else
      stored = m.data;
    entry e;
    e.m_name = m.name;
    e.flags = uint16_t(m.flags | (m.descriptor ? 8 : 0));
    e.method = m.method;
    e.crc = m.set_crc ? m.crc_value : crc(m.data);
    e.csize = m.set_csize ? m.csize_value : stored.size();
    e.usize = m.set_usize ? m.usize_value : m.data.size();
    e.local_off = m.set_local_off ? m.local_off_value : out.size();
    e.zip64 = m.zip64 ? m.zip64_fields : 0;
    e.extra = m.central_extra;
    const uint64_t at = out.size();
    const std::string& lname = m.local_name.empty() ? m.name : m.local_name;
    put32(out, m.bad_local_signature ? 0x04034b51u : 0x04034b50u);
    put16(out, 20);
    put16(out, e.flags);
    put16(out, e.method);
    put32(out, 0);  // time and date
    put32(out, m.descriptor ? 0 : e.crc);
    put32(out, m.descriptor ? 0 : uint32_t(stored.size()));
    put32(out, m.descriptor ? 0 : uint32_t(e.usize));
    put16(out, uint32_t(lname.size()));
    put16(out, m.local_extra_len >= 0 ? uint32_t(m.local_extra_len) : uint32_t(m.local_extra.size()));
    out.insert(out.end(), lname.begin(), lname.end());
    out.insert(out.end(), m.local_extra.begin(), m.local_extra.end());
    out.insert(out.end(), stored.begin(), stored.end());
    if (m.descriptor) {
      put32(out, 0x08074b50u);
      put32(out, e.crc);
      put32(out, uint32_t(e.csize));
      put32(out, uint32_t(e.usize));
    }
    entries_.push_back(e);
    return at;
  }

  // The disk number of the end records: 0 for a whole archive, the number of
  // the last part (counted from 0) in the last part of a split archive.
  uint32_t disk = 0;

  // Appends raw bytes (for archives stored inside this one at a known place).
  void append(const bytes& b) { out.insert(out.end(), b.begin(), b.end()); }

  // Central directory and end records. zip64_end adds the Zip64 end record
  // and its locator, with the classic record's fields set to 0xFFFF(FFFF).
  bytes finish(bool zip64_end = false, const std::string& comment = std::string(), int count_override = -1) {
    const uint64_t cd = out.size();
    for (const entry& e : entries_) {
      // The Zip64 field holds, in this order, the values whose 32-bit
      // fields are 0xFFFFFFFF.
      const int z = e.zip64;
      bytes extra;
      if (z) {
        put16(extra, 0x0001);
        put16(extra, 8 * uint32_t(((z & 1) != 0) + ((z & 2) != 0) + ((z & 4) != 0)));
        if (z & 1) put64(extra, e.usize);
        if (z & 2) put64(extra, e.csize);
        if (z & 4) put64(extra, e.local_off);
      }
      extra.insert(extra.end(), e.extra.begin(), e.extra.end());
      put32(out, 0x02014b50u);
      put16(out, 45);
      put16(out, 20);
      put16(out, e.flags);
      put16(out, e.method);
      put32(out, 0);
      put32(out, e.crc);
      put32(out, (z & 2) ? 0xFFFFFFFFu : uint32_t(e.csize));
      put32(out, (z & 1) ? 0xFFFFFFFFu : uint32_t(e.usize));
      put16(out, uint32_t(e.m_name.size()));
      put16(out, uint32_t(extra.size()));
      put16(out, 0);  // comment
      put16(out, 0);  // disk
      put16(out, 0);  // internal attributes
      put32(out, 0);  // external attributes
      put32(out, (z & 4) ? 0xFFFFFFFFu : uint32_t(e.local_off));
      out.insert(out.end(), e.m_name.begin(), e.m_name.end());
      out.insert(out.end(), extra.begin(), extra.end());
    }
    const uint64_t cd_size = out.size() - cd;
    const uint64_t count = count_override >= 0 ? uint64_t(count_override) : entries_.size();
    if (zip64_end) {
      const uint64_t z = out.size();
      put32(out, 0x06064b50u);
      put64(out, 44);
      put16(out, 45);
      put16(out, 45);
      put32(out, disk);
      put32(out, disk);
      put64(out, count);
      put64(out, count);
      put64(out, cd_size);
      put64(out, cd);
      put32(out, 0x07064b50u);
      put32(out, disk);
      put64(out, z);
      put32(out, disk + 1);
    }
    put32(out, 0x06054b50u);
    put16(out, zip64_end ? 0xFFFF : disk);
    put16(out, zip64_end ? 0xFFFF : disk);
    put16(out, zip64_end ? 0xFFFF : uint32_t(count));
    put16(out, zip64_end ? 0xFFFF : uint32_t(count));
    put32(out, zip64_end ? 0xFFFFFFFFu : uint32_t(cd_size));
    put32(out, zip64_end ? 0xFFFFFFFFu : uint32_t(cd));
    put16(out, uint32_t(comment.size()));
    out.insert(out.end(), comment.begin(), comment.end());
    return out;
  }

 private:
  struct entry {
    std::string m_name;
    uint16_t flags, method;
    uint32_t crc;
    uint64_t csize, usize, local_off;
    int zip64;  // the fields in the Zip64 extra field (0: none)
    bytes extra;
  };
  std::vector<entry> entries_;
};

// An archive of the given members with the default end records.
inline bytes archive(const std::vector<member>& ms, bool zip64_end = false) {
  writer w;
  for (const member& m : ms) w.add(m);
  return w.finish(zip64_end);
}

// The member after a change (for faults).
template <class F>
member with(member m, F change) {
  change(m);
  return m;
}

inline member stored(const std::string& name, const bytes& data) {
  member m;
  m.name = name;
  m.data = data;
  m.method = 0;
  return m;
}
inline member deflated(const std::string& name, const bytes& data) {
  member m;
  m.name = name;
  m.data = data;
  return m;
}

}  // namespace zw
