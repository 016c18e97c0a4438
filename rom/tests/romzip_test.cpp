// The ROM archive reader on archives built here: members stored, deflated,
// with data descriptors and Zip64 records, in folders, under other names and
// inside inner archives; broken and hostile archives; and the search over the
// folders with its messages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/testing/gone_process.h"
#include "core/testing/held_child.h"
#include "core/testing/small_fs.h"
#include "core/testing/unprivileged.h"
#include "rom/romzip_internal.h"
#include "rom/tests/zip_writer.h"

namespace fs = std::filesystem;
using zw::bytes;

namespace {

bytes pattern(size_t n, uint32_t seed) {
  bytes b(n);
  for (size_t i = 0; i < n; i++) {
    seed = seed * 1103515245u + 12345u;
    b[i] = uint8_t((seed >> 16) % 7 + (i % 3) * 40);
  }
  return b;
}

bytes flipped(bytes b) {
  for (uint8_t& c : b) c ^= 0xFF;
  return b;
}

void flip_all(u8* buf, u64 size) {
  for (u64 i = 0; i < size; i++) buf[i] ^= 0xFF;
}
void convert_badly(u8* buf, u64) { buf[0] ^= 1; }

bytes read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}
void write_file(const std::string& path, const bytes& b) {
  std::ofstream f(path, std::ios::binary);
  f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// What a child sends back: its parts, each ended by kPartEnd.
constexpr char kPartEnd = '\x1e';
std::vector<std::string> parts_of(const std::string& text) {
  std::vector<std::string> parts;
  for (size_t at = 0, end; (end = text.find(kPartEnd, at)) != std::string::npos; at = end + 1)
    parts.push_back(text.substr(at, end - at));
  return parts;
}

std::vector<std::string> listing(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The contents the private table's rows expect, and the table itself.
enum { ALPHA, BETA, GAMMA, DELTA, EPSILON, ZETA, ETA, ROWS };
const bytes A = pattern(1000, 1), B = pattern(3000, 2), C = pattern(4096, 3), D = pattern(2048, 4),
            E = pattern(1500, 5), F = pattern(700, 6), G = pattern(900, 7);
const char* const ZIPS[] = {"vandrel2.zip", "orsek_zqlio.zip"};

// The text with the folder's full path and the "/" after it taken out, so
// that paths of the search read as relative to that folder.
std::string rel(std::string text, const std::string& folder) {
  const std::string prefix = folder + "/";
  for (size_t at; (at = text.find(prefix)) != std::string::npos;) text.erase(at, prefix.size());
  return text;
}

class RomzipTest : public ::testing::TestWithParam<int> {
 protected:
  rom_file rows[ROWS];
  std::string root, home;

  void SetUp() override {
    rows[ALPHA] = {"alpha.bin", 1000, nullptr, nullptr, 0, 0, nullptr};
    rows[BETA] = {"beta.bin", 3000, nullptr, nullptr, 0, 0, nullptr};
    rows[GAMMA] = {"gamma.bin", 4096, nullptr, nullptr, zw::crc(C), 0, nullptr};
    rows[DELTA] = {"delta.bin", 2048, nullptr, nullptr, zw::crc(D), zw::crc(flipped(D)), flip_all};
    rows[EPSILON] = {"epsilon.bin", 1500, nullptr, nullptr, zw::crc(E), zw::crc(flipped(E)), convert_badly};
    rows[ZETA] = {"zeta.bin", 700, nullptr, nullptr, 0, zw::crc(flipped(F)), nullptr};
    rows[ETA] = {"eta.bin", 900, "sub/eta-alt.bin", "eta2.bin", 0, 0, nullptr};
    char tmpl[] = "/tmp/romzip_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root = tmpl;
    home = fs::current_path().string();
    fs::current_path(root);
    unsetenv("APPIMAGE");
    std::memset(g_why, 0, sizeof g_why);
    romzip_set_threads(GetParam());
  }
  void TearDown() override {
    fs::current_path(home);
    std::error_code ec;
    fs::remove_all(root, ec);
    romzip_set_threads(0);
  }

  const bytes& content(int row) const {
    static const bytes* all[ROWS] = {&A, &B, &C, &D, &E, &F, &G};
    return *all[row];
  }

  int extract(const bytes& arc, char* msg, size_t msg_size, const char* label = "set.zip") {
    return extract_mem(arc.data(), arc.size(), label, "out", rows, ROWS, msg, msg_size, 0);
  }
};

// ---- One archive, one expected outcome ------------------------------------

struct outcome {
  int result;
  std::vector<std::pair<int, bytes>> files;  // rows written and their contents
  int why_row;                               // -1: no reason expected anywhere
  std::string why;
  std::string msg;
};

struct archive_case {
  const char* what;
  std::function<bytes()> build;
  outcome want;
};

std::string trailing(size_t n) { return std::string(n, 'x'); }

// The archive with its end record's offset of the central directory changed.
bytes with_cd_offset(bytes z, u32 at) {
  for (int i = 0; i < 4; i++) z[z.size() - 22 + 16 + i] = u8(at >> (8 * i));
  return z;
}

bytes with_tail(bytes b, size_t n) {
  b.insert(b.end(), n, 0x55);
  return b;
}

const std::string SPLIT =
    "set.zip is one part of a split archive (made with zip -s): join the parts into one archive "
    "with \"zip -s 0 set.zip --out set-whole.zip\" in their folder";
const std::string UNSUPPORTED = ", which this program cannot read (re-zip it with ordinary Deflate or Store)";

// The member behind another one (so that its offset is not 0), with the
// given fields in a Zip64 extra field.
bytes zip64_member(zw::member m, int fields) {
  m.zip64 = true;
  m.zip64_fields = fields;
  return zw::archive({zw::stored("x/pad.bin", bytes(37, 1)), m});
}

std::vector<archive_case> archive_cases() {
  using namespace zw;
  char notexp[160];
  std::snprintf(notexp, sizeof notexp,
                "\"gamma.bin\" in set.zip is not the expected dump (CRC32 %08X, expected %08X): a different version "
                "or a bad dump",
                zw::crc(pattern(4096, 9)), zw::crc(C));
  char noconv[120];
  std::snprintf(noconv, sizeof noconv,
                "\"eps-alt.bin\" in set.zip could not be converted to the dump this game uses (CRC32 %08X)",
                zw::crc(E));
  return {
      {"stored", [] { return archive({stored("alpha.bin", A)}); }, {1, {{ALPHA, A}}, -1, "", ""}},
      {"deflated", [] { return archive({deflated("beta.bin", B)}); }, {1, {{BETA, B}}, -1, "", ""}},
      {"deflated with a data descriptor",
       [] { return archive({with(deflated("beta.bin", B), [](member& m) { m.descriptor = true; })}); },
       {1, {{BETA, B}}, -1, "", ""}},
      {"stored with a data descriptor",
       [] { return archive({with(stored("alpha.bin", A), [](member& m) { m.descriptor = true; })}); },
       {1, {{ALPHA, A}}, -1, "", ""}},
      {"Zip64 extra field and end records",
       [] {
         return archive({with(deflated("alpha.bin", A), [](member& m) { m.zip64 = true; }),
                         with(stored("beta.bin", B), [](member& m) { m.zip64 = true; })},
                        true);
       },
       {2, {{ALPHA, A}, {BETA, B}}, -1, "", ""}},
      // Real archivers write extra fields in the local header (timestamps,
      // owners, Zip64 sizes), often longer than the central header's: the
      // data begins after the local header's own extra fields.
      {"stored behind local extra fields longer than the central ones",
       [] {
         return archive({with(stored("alpha.bin", A), [](member& m) {
           m.local_extra = timestamp_field(true);
           const bytes owner = extra_field(0x7875, {1, 4, 0xE8, 3, 0, 0, 4, 0xE8, 3, 0, 0});
           m.local_extra.insert(m.local_extra.end(), owner.begin(), owner.end());
           m.central_extra = timestamp_field(false);
         })});
       },
       {1, {{ALPHA, A}}, -1, "", ""}},
      {"deflated behind a local extra field, none in the central header",
       [] {
         return archive({with(deflated("beta.bin", B), [](member& m) { m.local_extra = timestamp_field(true); })});
       },
       {1, {{BETA, B}}, -1, "", ""}},
      {"Zip64 member whose local header carries its own Zip64 field",
       [] {
         return archive({with(deflated("gamma.bin", C),
                              [](member& m) {
                                m.zip64 = true;
                                bytes sizes;
                                zw::put64(sizes, C.size());
                                zw::put64(sizes, deflate_raw(C).size());
                                m.local_extra = extra_field(0x0001, sizes);
                              })},
                        true);
       },
       {1, {{GAMMA, C}}, -1, "", ""}},
      {"an archive inside behind a local extra field",
       [] {
         return archive({with(stored("vandrel2.zip", archive({deflated("beta.bin", B)})),
                              [](member& m) { m.local_extra = timestamp_field(true); })});
       },
       {1, {{BETA, B}}, -1, "", ""}},
      {"local extra length reaching past the end of the archive",
       [] { return archive({with(stored("alpha.bin", A), [](member& m) { m.local_extra_len = 0xFFFF; })}); },
       {0, {}, ALPHA, "\"alpha.bin\" in set.zip: the zip is truncated (an incomplete download or copy?)", ""}},
      // The Zip64 field holds only the values whose 32-bit fields are
      // 0xFFFFFFFF, in the order uncompressed size, compressed size, offset:
      // each case reads its values from other places in the field.
      {"Zip64 field with the uncompressed size only",
       [] { return zip64_member(deflated("beta.bin", B), 1); },
       {1, {{BETA, B}}, -1, "", ""}},
      {"Zip64 field with the compressed size only",
       [] { return zip64_member(deflated("beta.bin", B), 2); },
       {1, {{BETA, B}}, -1, "", ""}},
      {"Zip64 field with the offset only",
       [] { return zip64_member(deflated("beta.bin", B), 4); },
       {1, {{BETA, B}}, -1, "", ""}},
      {"Zip64 field with the uncompressed size and the offset",
       [] { return zip64_member(deflated("beta.bin", B), 5); },
       {1, {{BETA, B}}, -1, "", ""}},
      {"Zip64 field with both sizes, stored",
       [] { return zip64_member(stored("alpha.bin", A), 3); },
       {1, {{ALPHA, A}}, -1, "", ""}},
      {"folder entries skipped, name after the folder in another case",
       [] {
         return archive({stored("ROMS/", {}), stored("ROMS\\", {}), deflated("ROMS/ALPHA.BIN", A)});
       },
       {1, {{ALPHA, A}}, -1, "", ""}},
      {"exact name later replaces the name found in a folder",
       [] {
         return archive({deflated("old/alpha.bin", pattern(1000, 7)), stored("Alpha.Bin", A)});
       },
       {1, {{ALPHA, A}}, -1, "", ""}},
      {"a weaker match after a stronger one is not used",
       [] {
         return archive({stored("alpha.bin", A), deflated("old/alpha.bin", pattern(1000, 7))});
       },
       {1, {{ALPHA, A}}, -1, "", ""}},
      {"size and CRC-32 match under any name",
       [] { return archive({deflated("whatever/other-name.dat", C)}); },
       {1, {{GAMMA, C}}, -1, "", ""}},
      {"size and CRC-32 match replaces a name match",
       [] {
         return archive({deflated("gamma.bin", pattern(4096, 9)), deflated("elsewhere.rom", C)});
       },
       {1, {{GAMMA, C}}, GAMMA, notexp, ""}},
      {"preferred name", [] { return archive({deflated("SUB/ETA-ALT.BIN", G)}); }, {1, {{ETA, G}}, -1, "", ""}},
      {"third name", [] { return archive({deflated("eta2.bin", G)}); }, {1, {{ETA, G}}, -1, "", ""}},
      {"third name after a folder", [] { return archive({deflated("x/ETA2.bin", G)}); }, {1, {{ETA, G}}, -1, "", ""}},
      {"the preferred name after a folder is no match",
       [] { return archive({deflated("x/eta-alt.bin", G)}); },
       {0, {}, -1, "", ""}},
      {"table name beside a preferred one, replaced by the preferred one",
       [] {
         return archive({deflated("eta.bin", pattern(900, 8)), deflated("sub/eta-alt.bin", G)});
       },
       {1, {{ETA, G}}, -1, "", ""}},
      {"preferred name, then the table name is not used",
       [] {
         return archive({deflated("sub/eta-alt.bin", G), deflated("eta.bin", pattern(900, 8))});
       },
       {1, {{ETA, G}}, -1, "", ""}},
      {"alternative dump converted",
       [] { return archive({deflated("delta-old.bin", flipped(D))}); },
       {1, {{DELTA, D}}, -1, "", ""}},
      {"alternative dump whose conversion fails",
       [] { return archive({deflated("eps-alt.bin", flipped(E))}); },
       {0, {}, EPSILON, noconv, ""}},
      {"alternative dump without a conversion is kept as it is",
       [] { return archive({stored("zeta.bin", flipped(F))}); },
       {1, {{ZETA, flipped(F)}}, -1, "", ""}},
      {"not the expected dump",
       [] { return archive({deflated("gamma.bin", pattern(4096, 9))}); },
       {0, {}, GAMMA, notexp, ""}},
      {"other size",
       [] { return archive({stored("alpha.bin", pattern(999, 1))}); },
       {0,
        {},
        ALPHA,
        "\"alpha.bin\" in set.zip is 999 bytes, not the 1000 bytes this game uses (a different or damaged dump)",
        ""}},
      {"declared 4 GiB and more",
       [] {
         return archive({with(stored("alpha.bin", A), [](member& m) {
           m.zip64 = true;
           m.set_usize = true;
           m.usize_value = (1ull << 32) + 1000;
         })});
       },
       {0,
        {},
        ALPHA,
        "\"alpha.bin\" in set.zip is 4294968296 bytes, not the 1000 bytes this game uses (a different or damaged "
        "dump)",
        ""}},
      {"encrypted",
       [] { return archive({with(stored("alpha.bin", A), [](member& m) { m.flags = 1; })}); },
       {0, {}, ALPHA, "\"alpha.bin\" in set.zip is encrypted (password-protected zip)", ""}},
      {"method 14",
       [] { return archive({with(stored("alpha.bin", A), [](member& m) { m.method = 14; })}); },
       {0, {}, ALPHA, "\"alpha.bin\" in set.zip is compressed with method 14 (LZMA)" + UNSUPPORTED, ""}},
      {"method 9",
       [] { return archive({with(stored("alpha.bin", A), [](member& m) { m.method = 9; })}); },
       {0,
        {},
        ALPHA,
        "\"alpha.bin\" in set.zip is compressed with method 9 (Deflate64, 7-Zip's \"Ultra\")" + UNSUPPORTED,
        ""}},
      {"method 12",
       [] { return archive({with(stored("alpha.bin", A), [](member& m) { m.method = 12; })}); },
       {0, {}, ALPHA, "\"alpha.bin\" in set.zip is compressed with method 12 (BZip2)" + UNSUPPORTED, ""}},
      {"method 99",
       [] { return archive({with(stored("alpha.bin", A), [](member& m) { m.method = 99; })}); },
       {0, {}, ALPHA, "\"alpha.bin\" in set.zip is compressed with method 99" + UNSUPPORTED, ""}},
      {"stored with unequal sizes",
       [] {
         return archive({with(stored("alpha.bin", A), [](member& m) {
           m.raw_given = true;
           m.raw = bytes(A.begin(), A.begin() + 500);
         })});
       },
       {0, {}, ALPHA, "\"alpha.bin\" in set.zip is compressed with method 0" + UNSUPPORTED, ""}},
      {"bad CRC-32",
       [] {
         return archive({with(deflated("alpha.bin", A), [](member& m) {
           m.set_crc = true;
           m.crc_value = zw::crc(A) ^ 1;
         })});
       },
       {0, {}, ALPHA, "\"alpha.bin\" in set.zip fails its checksum (the zip is damaged)", ""}},
      {"damaged deflate stream",
       [] {
         return archive({with(deflated("alpha.bin", A), [](member& m) {
           m.raw_given = true;
           m.raw = bytes(300, 0xFF);
         })});
       },
       {0, {}, ALPHA, "\"alpha.bin\" in set.zip cannot be decompressed (the zip is damaged)", ""}},
      {"deflate stream longer than its header says",
       [] {
         bytes longer = A;
         longer.insert(longer.end(), 10, 7);
         return archive({with(deflated("alpha.bin", A), [&](member& m) {
           m.raw_given = true;
           m.raw = deflate_raw(longer);
         })});
       },
       {0, {}, ALPHA, "\"alpha.bin\" in set.zip cannot be decompressed (the zip is damaged)", ""}},
      {"deflate stream shorter than its header says",
       [] {
         return archive({with(deflated("alpha.bin", A), [](member& m) {
           m.raw_given = true;
           m.raw = deflate_raw(A.data(), 990);
         })});
       },
       {0, {}, ALPHA, "\"alpha.bin\" in set.zip cannot be decompressed (the zip is damaged)", ""}},
      {"deflate stream cut short",
       [] {
         return archive({with(deflated("alpha.bin", A), [](member& m) {
           m.raw_given = true;
           m.raw = deflate_raw(A);
           m.raw.resize(m.raw.size() / 2);
         })});
       },
       {0, {}, ALPHA, "\"alpha.bin\" in set.zip cannot be decompressed (the zip is damaged)", ""}},
      {"data past the end of the archive",
       [] {
         return archive({with(stored("alpha.bin", A), [](member& m) {
           m.set_csize = true;
           m.csize_value = 1u << 20;
         })});
       },
       {0, {}, ALPHA, "\"alpha.bin\" in set.zip: the zip is truncated (an incomplete download or copy?)", ""}},
      {"bad local header signature",
       [] { return archive({with(stored("alpha.bin", A), [](member& m) { m.bad_local_signature = true; })}); },
       {0, {}, ALPHA, "\"alpha.bin\" in set.zip: the zip is damaged (bad local header)", ""}},
      {"local header outside the archive",
       [] {
         return archive({with(stored("alpha.bin", A), [](member& m) {
           m.set_local_off = true;
           m.local_off_value = 0xFFFFFF00u;
         })});
       },
       {0, {}, ALPHA, "\"alpha.bin\" in set.zip: the zip is damaged (bad local header)", ""}},
      {"two members over the same bytes",
       [] {
         return archive({stored("alpha.bin", A), with(stored("x/alpha.bin", A), [](member& m) {
                           m.set_local_off = true;
                           m.local_off_value = 0;
                         })});
       },
       {0, {}, ALPHA, "\"x/alpha.bin\" in set.zip: the zip is damaged (bad local header)", ""}},
      {"control characters in a name are not printed",
       [] { return archive({with(stored("\x1b]0;x\x07 \x1f\x7f~.rom", C), [](member& m) { m.flags = 1; })}); },
       {0, {}, GAMMA, "\"?]0;x? ??~.rom\" in set.zip is encrypted (password-protected zip)", ""}},
      {"member names never leave the folder",
       [] {
         return archive({stored("../alpha.bin", A), stored("../../escaped.bin", B), stored("/tmp/beta.bin", B)});
       },
       {2, {{ALPHA, A}, {BETA, B}}, -1, "", ""}},
      {"central directory ending early",
       [] {
         zw::writer w;
         w.add(stored("alpha.bin", A));
         return w.finish(false, "", 5);
       },
       {1, {{ALPHA, A}}, -1, "", ""}},
      {"end record behind a 65,535-byte comment",
       [] {
         zw::writer w;
         w.add(stored("alpha.bin", A));
         return w.finish(false, trailing(65535));
       },
       {1, {{ALPHA, A}}, -1, "", ""}},
      {"end record at the edge of the search",
       [] { return with_tail(archive({stored("alpha.bin", A)}), 65536); },
       {1, {{ALPHA, A}}, -1, "", ""}},
      {"end record beyond the search",
       [] { return with_tail(archive({stored("alpha.bin", A)}), 65537); },
       {-1, {}, -1, "", "set.zip is not a zip file (or is damaged)"}},
      {"no end record", [] { return pattern(5000, 8); }, {-1, {}, -1, "", "set.zip is not a zip file (or is damaged)"}},
      {"shorter than an end record",
       [] { return bytes(21, 0); },
       {-1, {}, -1, "", "set.zip is not a zip file (or is damaged)"}},
      // "zip -s" writes the central directory and the end record into the
      // last part, with the member offsets counted from the first part.
      {"the last part of a split archive",
       [] {
         zw::writer w;
         w.add(stored("alpha.bin", A));
         w.disk = 2;
         return w.finish();
       },
       {-1, {}, -1, "", SPLIT}},
      {"the last part of a split archive with Zip64 end records",
       [] {
         zw::writer w;
         w.add(stored("alpha.bin", A));
         w.disk = 1;
         return w.finish(true);
       },
       {-1, {}, -1, "", SPLIT}},
      // An archive inside is known by a name of at least 5 characters
      // ending in ".zip": ".zip" alone is no name.
      {"a member named only \".zip\" is not opened",
       [] { return archive({stored(".zip", archive({stored("alpha.bin", A)}))}); },
       {0, {}, -1, "", ""}},
      {"a member named \"a.zip\" is opened",
       [] { return archive({stored("a.ZIP", archive({stored("alpha.bin", A)}))}); },
       {1, {{ALPHA, A}}, -1, "", ""}},
      {"Zip64 locator pointing outside keeps the classic record",
       [] {
         bytes z = archive({stored("alpha.bin", A)}, true);
         // The locator's offset of the Zip64 end record (20 + 22 bytes from the end).
         const size_t loc = z.size() - 22 - 20;
         for (int i = 0; i < 8; i++) z[loc + 8 + i] = 0xEE;
         return z;
       },
       // The classic record says 0xFFFF entries at 0xFFFFFFFF: the walk ends at once.
       {0, {}, -1, "", ""}},
  };
}

TEST_P(RomzipTest, ArchiveCases) {
  for (const archive_case& c : archive_cases()) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all("out", ec);
    std::memset(g_why, 0, sizeof g_why);
    char msg[300] = "";
    testing::internal::CaptureStdout();
    const int r = extract(c.build(), msg, sizeof msg);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(r, c.want.result);
    EXPECT_EQ(std::string(msg), c.want.msg);
    std::vector<std::string> names;
    for (const auto& [row, data] : c.want.files) {
      names.push_back(rows[row].name);
      EXPECT_EQ(read_file(std::string("out/") + rows[row].name), data) << rows[row].name;
    }
    std::sort(names.begin(), names.end());
    // Only the rows' own files, nothing half-written, nothing beside them.
    EXPECT_EQ(listing("out"), names);
    EXPECT_EQ(listing("."), c.want.result >= 0 ? std::vector<std::string>{"out"} : std::vector<std::string>{});
    for (int i = 0; i < ROWS; i++)
      EXPECT_EQ(std::string(g_why[i]), i == c.want.why_row ? c.want.why : "") << rows[i].name;
  }
}

// A name found after a folder goes to the first row that has it, whether as
// its table name or as its third name, not to a later one.
TEST_P(RomzipTest, NameAfterAFolderGoesToTheFirstRowThatHasIt) {
  const bytes data = pattern(10, 11);
  const rom_file table[] = {
      {"one.bin", 10, nullptr, "three.bin", 0, 0, nullptr},
      {"two.bin", 10, nullptr, "one.bin", 0, 0, nullptr},
      {"three.bin", 10, nullptr, nullptr, 0, 0, nullptr},
  };
  const struct {
    const char* member;
    const char* written;
  } cases[] = {{"dir/one.bin", "one.bin"}, {"dir/three.bin", "one.bin"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    std::error_code ec;
    fs::remove_all("out", ec);
    const bytes arc = zw::archive({zw::stored(c.member, data)});
    char msg[300] = "";
    EXPECT_EQ(extract_mem(arc.data(), arc.size(), "set.zip", "out", table, 3, msg, sizeof msg, 0), 1);
    EXPECT_EQ(listing("out"), std::vector<std::string>{c.written});
  }
}

// The central directory placed after the end record, so that the archive's
// end can cut a header: a header is read only when its 46 bytes, its name and
// its extra field all lie inside the archive. The bytes behind the archive's
// end are there in memory (the header's rest), but are no part of it.
TEST_P(RomzipTest, CentralHeaderCutByTheArchiveEnd) {
  zw::writer w;
  w.add(zw::with(zw::stored("alpha.bin", A), [](zw::member& m) { m.central_extra = zw::extra_field(0x5455, {}); }));
  const size_t local = w.out.size();
  const bytes whole = w.finish();
  const bytes cd(whole.begin() + long(local), whole.end() - 22);
  ASSERT_EQ(cd.size(), 46u + 9 + 4);
  bytes arc(whole.begin(), whole.begin() + long(local));
  bytes end(whole.end() - 22, whole.end());
  const u32 cd_off = u32(local + 22);
  for (int i = 0; i < 4; i++) end[16 + i] = u8(cd_off >> (8 * i));
  arc.insert(arc.end(), end.begin(), end.end());
  arc.insert(arc.end(), cd.begin(), cd.end());
  const struct {
    size_t cd_bytes;  // of the header inside the archive
    int written;
  } cases[] = {{45, 0}, {46, 0}, {46 + 9 + 3, 0}, {46 + 9 + 4, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cd_bytes);
    std::error_code ec;
    fs::remove_all("out", ec);
    char msg[300] = "";
    EXPECT_EQ(extract_mem(arc.data(), local + 22 + c.cd_bytes, "set.zip", "out", rows, ROWS, msg, sizeof msg, 0),
              c.written);
    EXPECT_EQ(std::string(msg), "");
    EXPECT_EQ(fs::exists("out/alpha.bin"), c.written == 1);
  }
}

// The end record and the central directory first, then the one member, so
// that its data ends the archive and a shorter size cuts its local header or
// its data.
TEST_P(RomzipTest, MemberAtTheArchiveEnd) {
  zw::writer w;
  w.add(zw::stored("alpha.bin", A));
  const size_t local = w.out.size();
  const bytes whole = w.finish();
  bytes end(whole.end() - 22, whole.end());
  bytes cd(whole.begin() + long(local), whole.end() - 22);
  const u32 cd_off = 22, local_off = u32(22 + cd.size());
  for (int i = 0; i < 4; i++) {
    end[16 + i] = u8(cd_off >> (8 * i));
    cd[42 + i] = u8(local_off >> (8 * i));
  }
  bytes arc = end;
  arc.insert(arc.end(), cd.begin(), cd.end());
  arc.insert(arc.end(), whole.begin(), whole.begin() + long(local));
  const std::string bad = "\"alpha.bin\" in set.zip: the zip is damaged (bad local header)";
  const std::string cut = "\"alpha.bin\" in set.zip: the zip is truncated (an incomplete download or copy?)";
  const struct {
    size_t size;
    int written;
    std::string why;
  } cases[] = {
      {arc.size(), 1, ""},  // the data's last byte is the archive's
      {arc.size() - 1, 0, cut},
      {local_off + 30u, 0, cut},  // the local header whole, its name cut
      {local_off + 29u, 0, bad},  // the local header cut
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::error_code ec;
    fs::remove_all("out", ec);
    std::memset(g_why, 0, sizeof g_why);
    char msg[300] = "";
    EXPECT_EQ(extract_mem(arc.data(), c.size, "set.zip", "out", rows, ROWS, msg, sizeof msg, 0), c.written);
    EXPECT_EQ(fs::exists("out/alpha.bin"), c.written == 1);
    EXPECT_EQ(std::string(g_why[ALPHA]), c.why);
  }
}

// A row whose alternative checksum is its own: a member with it is the
// expected dump and is written as it is, not converted.
TEST_P(RomzipTest, AlternativeChecksumEqualToTheRowsOwnIsNoConversion) {
  const rom_file table[] = {{"delta.bin", 2048, nullptr, nullptr, zw::crc(D), zw::crc(D), flip_all}};
  const bytes arc = zw::archive({zw::deflated("delta.bin", D)});
  char msg[300] = "";
  testing::internal::CaptureStdout();
  EXPECT_EQ(extract_mem(arc.data(), arc.size(), "set.zip", "out", table, 1, msg, sizeof msg, 0), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(read_file("out/delta.bin"), D);
  EXPECT_EQ(std::string(g_why[0]), "");
}

// The Zip64 end record may stand anywhere in the archive that holds its 56
// bytes, here at its very end behind the classic record.
TEST_P(RomzipTest, Zip64EndRecordAtTheArchiveEnd) {
  zw::writer w;
  w.add(zw::stored("alpha.bin", A));
  const bytes z = w.finish(true);
  const size_t records = z.size() - 22 - 20 - 56;  // where the Zip64 end record begins
  bytes arc(z.begin(), z.begin() + long(records));
  const bytes zip64_end(z.begin() + long(records), z.begin() + long(records) + 56);
  bytes locator(z.begin() + long(records) + 56, z.end() - 22);
  const u64 at = records + 20 + 22;
  for (int i = 0; i < 8; i++) locator[8 + i] = u8(at >> (8 * i));
  arc.insert(arc.end(), locator.begin(), locator.end());
  arc.insert(arc.end(), z.end() - 22, z.end());
  arc.insert(arc.end(), zip64_end.begin(), zip64_end.end());
  const struct {
    size_t size;
    int written;
  } cases[] = {{arc.size(), 1}, {arc.size() - 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::error_code ec;
    fs::remove_all("out", ec);
    char msg[300] = "";
    EXPECT_EQ(extract_mem(arc.data(), c.size, "set.zip", "out", rows, ROWS, msg, sizeof msg, 0), c.written);
    EXPECT_EQ(fs::exists("out/alpha.bin"), c.written == 1);
  }
}

TEST_P(RomzipTest, ConversionIsAnnounced) {
  char msg[300] = "";
  testing::internal::CaptureStdout();
  EXPECT_EQ(extract(zw::archive({zw::deflated("delta-old.bin", flipped(D))}), msg, sizeof msg), 1);
  const std::string out = testing::internal::GetCapturedStdout();
  char want[200];
  std::snprintf(want, sizeof want, "  delta-old.bin: the CRC32 %08X dump, converted to %08X (delta.bin)\n",
                zw::crc(flipped(D)), zw::crc(D));
  EXPECT_EQ(out, want);
}

TEST_P(RomzipTest, FilePresentAtItsSizeIsNeverReplaced) {
  fs::create_directory("out");
  const bytes mine = pattern(1000, 42);
  write_file("out/alpha.bin", mine);
  write_file("out/beta.bin", bytes(10, 1));  // wrong size: counts as missing
  char msg[300] = "";
  EXPECT_EQ(extract(zw::archive({zw::deflated("alpha.bin", A), zw::deflated("beta.bin", B)}), msg, sizeof msg), 1);
  EXPECT_EQ(read_file("out/alpha.bin"), mine);
  EXPECT_EQ(read_file("out/beta.bin"), B);
}

TEST_P(RomzipTest, FailedBetterMemberKeepsTheWeakerOneWritten) {
  char msg[300] = "";
  const bytes arc =
      zw::archive({zw::deflated("dir/alpha.bin", A), zw::with(zw::deflated("alpha.bin", A), [](zw::member& m) {
                     m.set_crc = true;
                     m.crc_value = 1;
                   })});
  EXPECT_EQ(extract(arc, msg, sizeof msg), 1);
  EXPECT_EQ(read_file("out/alpha.bin"), A);
  EXPECT_EQ(std::string(g_why[ALPHA]), "\"alpha.bin\" in set.zip fails its checksum (the zip is damaged)");
}

// ---- Archives inside the archive ------------------------------------------

TEST_P(RomzipTest, ArchivesInsideAreOpenedOneLevelDeep) {
  const bytes deepest = zw::archive({zw::stored("zeta.bin", F)});
  const bytes inner1 =
      zw::archive({zw::deflated("alpha.bin", A), zw::stored("beta.bin", B), zw::stored("deep.zip", deepest)});
  const bytes inner2 = zw::archive({zw::deflated("gamma.bin", C)});
  const bytes outer = zw::archive({zw::deflated("sets/vandrel2.zip", inner1), zw::stored("orsek_zqlio.ZIP", inner2),
                                   zw::stored("readme.txt", bytes(50, 'r'))});
  char msg[300] = "";
  testing::internal::CaptureStdout();
  EXPECT_EQ(extract(outer, msg, sizeof msg, "dl/all.zip"), 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "  reading sets/vandrel2.zip inside all.zip\n  reading orsek_zqlio.ZIP inside all.zip\n");
  EXPECT_EQ(read_file("out/alpha.bin"), A);
  EXPECT_EQ(read_file("out/beta.bin"), B);
  EXPECT_EQ(read_file("out/gamma.bin"), C);
  EXPECT_FALSE(fs::exists("out/zeta.bin"));
}

TEST_P(RomzipTest, InnerArchiveReasonsNameTheInnerArchive) {
  const bytes inner = zw::archive({zw::with(zw::stored("alpha.bin", A), [](zw::member& m) { m.flags = 1; })});
  char msg[300] = "";
  testing::internal::CaptureStdout();
  EXPECT_EQ(extract(zw::archive({zw::deflated("vandrel2.zip", inner)}), msg, sizeof msg), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string(g_why[ALPHA]), "\"alpha.bin\" in vandrel2.zip is encrypted (password-protected zip)");
}

TEST_P(RomzipTest, BrokenInnerArchivesAreSkippedQuietly) {
  const bytes inner = zw::archive({zw::stored("alpha.bin", A)});
  const std::vector<zw::member> broken = {
      zw::with(zw::deflated("bad-crc.zip", inner), [](zw::member& m) { m.set_crc = true, m.crc_value = 5; }),
      zw::with(zw::deflated("locked.zip", inner), [](zw::member& m) { m.flags = 1; }),
      zw::with(zw::stored("lzma.zip", inner), [](zw::member& m) { m.method = 14; }),
      zw::stored("tiny.zip", bytes(21, 0)),
      zw::with(zw::deflated("liar.zip", inner),
               [](zw::member& m) {  // says 2 GiB, holds a few bytes
                 m.set_usize = true;
                 m.usize_value = 0x7FFFFFFF;
               }),
      zw::with(zw::deflated("too-big.zip", inner),
               [](zw::member& m) {
                 m.set_usize = true;
                 m.usize_value = 0x80000000u;
               }),
      zw::stored("junk.zip", pattern(400, 3)),
  };
  for (const zw::member& m : broken) {
    SCOPED_TRACE(m.name);
    char msg[300] = "";
    testing::internal::CaptureStdout();
    EXPECT_EQ(extract(zw::archive({m}), msg, sizeof msg), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(msg), "");
    EXPECT_FALSE(fs::exists("out/alpha.bin"));
    if (m.name != "junk.zip") {
      EXPECT_EQ(out, "");
    }
  }
}

// The sizes an inner archive may claim, each at its bound and one past it.
// Deflate gives at most 1,032 bytes for each byte it reads (with two bytes of
// slack), and no inner archive is held that is larger than 64 MiB plus four
// times the set's files. A claim that passes both reaches the size check,
// which names the archive in the log; a claim refused before it is skipped
// without a word. Junk data: nothing claimed here is inflated.
TEST_P(RomzipTest, InnerArchiveSizeBoundsAtAndOnePast) {
  u64 cap = 64ull << 20;
  for (const rom_file& r : rows) cap += 4 * r.size;
  const u64 c = 65100;  // compressed bytes: 1,032 x 65,102 lies above the cap
  struct claim {
    const char* name;
    u64 csize, usize;
    bool named;
  };
  const claim claims[] = {
      {"ratio-at.zip", c, 1032 * (c + 2) - 1, true},
      {"ratio-past.zip", c, 1032 * (c + 2), false},
      {"cap-at.zip", c, cap, false},  // held: the junk fails to inflate
      {"cap-past.zip", c, cap + 1, true},
      {"largest.zip", 0x7FFFFFFFull / 1032 - 1, 0x7FFFFFFF, true},
  };
  for (const claim& k : claims) {
    SCOPED_TRACE(k.name);
    zw::member m = zw::deflated(k.name, {});
    m.raw_given = true;
    m.raw = bytes(size_t(k.csize), 0);
    m.set_usize = true;
    m.usize_value = k.usize;
    char msg[300] = "";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(extract(zw::archive({m}), msg, sizeof msg), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(std::string(msg), "");
    EXPECT_EQ(log, k.named ? "[ROM] " + std::string(k.name) + " inside set.zip: " + std::to_string(k.usize) +
                                 " bytes is more than this ROM set can need; not opened\n"
                           : "");
  }
  // The smallest archive, an end record alone (22 bytes), is opened; tiny.zip
  // above (21 bytes) is not.
  const bytes empty = zw::archive({});
  ASSERT_EQ(empty.size(), 22u);
  char msg[300] = "";
  testing::internal::CaptureStdout();
  EXPECT_EQ(extract(zw::archive({zw::stored("empty.zip", empty)}), msg, sizeof msg), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "  reading empty.zip inside set.zip\n");
}

TEST_P(RomzipTest, WriteFailuresEndTheExtraction) {
  write_file("out", bytes(3, 0));  // the folder's name is taken by a file
  char msg[300] = "";
  EXPECT_EQ(extract(zw::archive({zw::stored("alpha.bin", A)}), msg, sizeof msg), -1);
  EXPECT_EQ(std::string(msg), "cannot write out (Not a directory): check the folder \"out\" and the disk it is on");
  EXPECT_EQ(read_file("out"), bytes(3, 0));

  // Also from inside an inner archive, and the next archive member is not used.
  const bytes inner = zw::archive({zw::deflated("beta.bin", B)});
  testing::internal::CaptureStdout();
  EXPECT_EQ(extract(zw::archive({zw::stored("vandrel2.zip", inner)}), msg, sizeof msg), -1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string(msg), "cannot write out (Not a directory): check the folder \"out\" and the disk it is on");
}

// An archive that cannot be read names its cause and what to do.
TEST_P(RomzipTest, AnArchiveThatCannotBeReadSaysWhy) {
  { std::ofstream create("huge.zip", std::ios::binary); }
  fs::resize_file("huge.zip", romzip_archive_cap(rows, ROWS) + 1);  // a hole: nothing is written
  char msg[512] = "";
  testing::internal::CaptureStderr();
  EXPECT_EQ(eng_romzip_extract("huge.zip", "out", rows, ROWS, msg, sizeof msg), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(msg,
               "cannot read huge.zip (it is far larger than this ROM set can be, so it is not read): this is "
               "not the game's archive");
  ASSERT_EQ(mkfifo("pipe.zip", 0644), 0);
  EXPECT_EQ(eng_romzip_extract("pipe.zip", "out", rows, ROWS, msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "cannot open pipe.zip: it is a named pipe (FIFO), not an archive file");
  EXPECT_EQ(eng_romzip_extract("none.zip", "out", rows, ROWS, msg, sizeof msg), -1);
  EXPECT_STREQ(msg, "cannot open none.zip (No such file or directory): check the file and the disk it is on");
}

// A disk that fills while members are written: the message names the file,
// the system's reason and what to do, and the files written before stay.
// On a real full file system where this machine may mount one, else with a
// file size limit that makes the same write fail.
TEST_P(RomzipTest, FullDiskNamesTheFileTheReasonAndWhatToDo) {
  fs::create_directory("out");
  const bytes arc = zw::archive({zw::stored("alpha.bin", A), zw::deflated("beta.bin", B)});
  EXPECT_EXIT(
      {
        romzip_set_threads(1);  // alpha first, so that beta is the file that does not fit
        const bool mounted = small_fs_mount(root + "/out", 4096);
        if (!mounted) {
          std::signal(SIGXFSZ, SIG_IGN);
          rlimit lim;
          lim.rlim_cur = lim.rlim_max = 1000;
          setrlimit(RLIMIT_FSIZE, &lim);
        }
        char msg[512] = "";
        const int r = extract(arc, msg, sizeof msg);
        const bool kept = read_file("out/alpha.bin") == A && listing("out") == std::vector<std::string>{"alpha.bin"};
        std::fprintf(stderr, "%d %s; kept %d\n", r, msg, kept ? 1 : 0);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "-1 cannot write out/beta.bin \\(No space left on device\\): free space on the disk of the folder \"out\" "
      "\\(the unpacked files take about 1 MB\\), then start the game again; kept 1|"
      "-1 cannot write out/beta.bin \\(File too large\\): check the folder \"out\" and the disk it is on; kept 1");
}

TEST_P(RomzipTest, ManyMembersGiveTheSameResultAsOneAfterTheOther) {
  // Rows met several times, in every order of quality, across segments.
  std::vector<zw::member> ms;
  for (int i = 0; i < 90; i++) {
    const int k = i % 6;
    if (k == 0) ms.push_back(zw::deflated("a" + std::to_string(i) + "/alpha.bin", pattern(1000, 100 + i)));
    if (k == 1) ms.push_back(zw::deflated("beta.bin", i < 80 ? pattern(3000, 200 + i) : B));
    if (k == 2)
      ms.push_back(zw::with(zw::deflated("gamma.bin", C), [&](zw::member& m) {
        m.set_crc = i != 86;  // all but the last fail their checksum
        m.crc_value = i;
      }));
    if (k == 3) ms.push_back(zw::stored("x/zeta.bin", pattern(700, 300 + i)));
    if (k == 4) ms.push_back(zw::stored("epsilon.bin", bytes(3, 0)));
    if (k == 5) ms.push_back(zw::deflated("ALPHA.BIN", i == 47 ? A : pattern(999, 1)));
  }
  char msg[300] = "";
  EXPECT_EQ(extract(zw::archive(ms), msg, sizeof msg), 4);
  EXPECT_EQ(read_file("out/alpha.bin"), A);                  // quality 2 at member 47, never replaced
  EXPECT_EQ(read_file("out/beta.bin"), pattern(3000, 201));  // the first quality-2 member wins
  EXPECT_EQ(read_file("out/zeta.bin"), pattern(700, 303));   // the first quality-0 member
  EXPECT_EQ(listing("out"), (std::vector<std::string>{"alpha.bin", "beta.bin", "gamma.bin", "zeta.bin"}));
  EXPECT_EQ(read_file("out/gamma.bin"), C);
  EXPECT_EQ(std::string(g_why[EPSILON]),
            "\"epsilon.bin\" in set.zip is 3 bytes, not the 1500 bytes this game uses (a different or damaged dump)");
}

// ---- What stands in the folder before the unpack --------------------------

// Temporary files of the unpack left in the folder: only regular files of
// the unpack's own name form for one of the rows whose lock nobody holds are
// removed, each with a log line, whatever process number the name carries:
// one that is gone, this process's, or one of a process that runs (process
// 1, which always does, and this process's parent) that holds no lock on
// it; everything else of a like name stays.
TEST_P(RomzipTest, LeftoversOfAnUnpackCutShortAreRemovedWhenNobodyHoldsTheirLock) {
  const pid_t gone = gone_process();
  ASSERT_GT(gone, 0);
  const std::string dead = std::to_string(gone);
  const std::string own = std::to_string(long(getpid()));
  const std::string parent = std::to_string(long(getppid()));
  fs::create_directory("out");
  struct leftover {
    std::string name;
    char kind;  // 'f' regular file, 'l' link, 'p' named pipe
    bool removed;
  };
  const std::vector<leftover> cases = {
      {"alpha.bin.unpacking-" + dead + "-0", 'f', true},
      {"beta.bin.unpacking-" + dead + "-17", 'f', true},
      {"gamma.bin.unpacking-" + own + "-3", 'f', true},             // an earlier process with this one's id
      {"delta.bin.unpacking-1-0", 'f', true},                       // its process runs, and holds no lock
      {"zeta.bin.unpacking-" + parent + "-8", 'f', true},           // the same
      {"readme.txt.unpacking-" + dead + "-0", 'f', false},          // no row's name
      {"omega.bin.unpacking-" + dead + "-0", 'f', false},           // a row's length, no row's name
      {"alpha.unpacking-" + dead + "-0", 'f', false},               // the start of a row's name
      {"alpha.binx.unpacking-" + dead + "-0", 'f', false},          // a row's name and more
      {"eta.bin.unpacking-" + dead + "-4294967295", 'f', true},     // the unpack's largest number
      {"beta.bin.unpacking-" + dead + "-12345678901", 'f', false},  // 11 digits: none of the unpack's
      {"alpha.bin.unpacking-" + dead + "-0x", 'f', false},
      {"alpha.bin.unpacking--" + dead + "-0", 'f', false},
      {"alpha.bin.unpacking-0-0", 'f', false},
      {"alpha.bin.unpacking-" + dead + "-", 'f', false},
      {"alpha.bin.unpacking-99999999999-0", 'f', false},
      {"zeta.bin.unpacking-" + dead + "-1", 'l', false},
      {"eta.bin.unpacking-" + dead + "-2", 'p', false},
  };
  write_file("elsewhere.txt", bytes(5, 'e'));
  for (const leftover& c : cases) {
    const std::string path = "out/" + c.name;
    if (c.kind == 'f') write_file(path, bytes(1234, 7));
    if (c.kind == 'l') fs::create_symlink("../elsewhere.txt", path);
    if (c.kind == 'p') {
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    }
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(eng_romzip_clear_leftovers("out", rows, ROWS), 6);
  const std::string log = testing::internal::GetCapturedStderr();
  for (const leftover& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = "out/" + c.name;
    EXPECT_EQ(fs::exists(fs::symlink_status(path)), !c.removed);
    const size_t at = c.name.find(".unpacking-") + 11;
    const std::string pid = c.name.substr(at, c.name.find('-', at) - at);
    const std::string line = "[ROM] removed " + path + " (1234 bytes), left by an unpack that was cut short (process " +
                             pid + " that wrote it holds its lock no more)\n";
    EXPECT_EQ(log.find(line) != std::string::npos, c.removed) << log;
  }
  EXPECT_EQ(read_file("elsewhere.txt"), bytes(5, 'e'));
}

// A copy that runs in another process namespace, or on another machine that
// shares the folder, names its temporary files with numbers of its own,
// which may be free here: its files stay for as long as it holds them,
// because it holds their locks. Here a forked child is that copy; one of its
// files carries the number of a process that is gone, one this process's
// parent's. A file nobody holds, with the same gone number, goes. Once the
// child ends, its files go too.
TEST_P(RomzipTest, ALiveUnpacksTemporaryFilesStayWhateverTheirNumberSays) {
  const pid_t gone = gone_process();
  ASSERT_GT(gone, 0);
  const std::string dead = std::to_string(gone);
  const std::string parent = std::to_string(long(getppid()));
  fs::create_directory("out");
  const std::string held_dead = "out/alpha.bin.unpacking-" + dead + "-5";
  const std::string held_parent = "out/beta.bin.unpacking-" + parent + "-6";
  const std::string loose = "out/gamma.bin.unpacking-" + dead + "-7";
  held_child copy;
  ASSERT_EQ(copy.start([&] {
    // The other copy, still writing its two temporary files.
    int err = 0;
    std::FILE* a = romzip_temp_create(held_dead.c_str(), &err);
    std::FILE* b = romzip_temp_create(held_parent.c_str(), &err);
    return a && b && std::fputs("live unpack", a) >= 0 && std::fputs("live unpack", b) >= 0 && std::fflush(a) == 0 &&
           std::fflush(b) == 0;
  }),
            1);
  write_file(loose, bytes(9, 'k'));
  testing::internal::CaptureStderr();
  EXPECT_EQ(eng_romzip_clear_leftovers("out", rows, ROWS), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ROM] removed " + loose +
                                                        " (9 bytes), left by an unpack that was cut short (process " +
                                                        dead + " that wrote it holds its lock no more)\n");
  EXPECT_EQ(read_file(held_dead), bytes({'l', 'i', 'v', 'e', ' ', 'u', 'n', 'p', 'a', 'c', 'k'}));
  EXPECT_EQ(read_file(held_parent), read_file(held_dead));

  ASSERT_EQ(copy.end(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(eng_romzip_clear_leftovers("out", rows, ROWS), 2);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(listing("out"), std::vector<std::string>{});
}

// A member unpacked whole is closed before the reader renames it to its
// row's name, later, once the segment's members are all unpacked: its lock
// is held in between, so a copy that clears leftovers then (here this
// process, whose own number the name carries) leaves it alone. Renamed, the
// file is the row's, and its lock is let go of; a member dropped instead is
// removed before its lock goes.
TEST_P(RomzipTest, AnUnpackedMembersLockIsHeldUntilItIsRenamed) {
  fs::create_directory("out");
  const bytes arc = zw::archive({zw::stored("alpha.bin", A), zw::stored("beta.bin", B)});
  // The two members' entries, as the central directory gives them: stored,
  // one after the other, each after a local header of 30 bytes and its name.
  zip_entry e[2];
  unpack_job j[2];
  u64 at = 0;
  for (int k = 0; k < 2; k++) {
    const bytes& data = k == 0 ? A : B;
    const u32 name_len = 9 - u32(k);  // "alpha.bin", "beta.bin"
    e[k] = {.name = arc.data() + at + 30,
            .name_len = name_len,
            .flags = 0,
            .method = 0,
            .crc = zw::crc(data),
            .csize = data.size(),
            .usize = data.size(),
            .local_off = at};
    at += 30 + name_len + data.size();
    j[k] = {};
    j[k].arc = arc.data();
    j[k].arc_size = arc.size();
    j[k].arc_short = "set.zip";
    j[k].e = &e[k];
    j[k].row = &rows[k == 0 ? ALPHA : BETA];
    ASSERT_EQ(romzip_temp_path("out", j[k].row->name, j[k].temp_path, sizeof j[k].temp_path), 1);
    romzip_unpack(&j[k]);
    ASSERT_EQ(j[k].result, UNPACK_OK) << j[k].reason;
    EXPECT_GE(j[k].temp_fd, 0);
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(eng_romzip_clear_leftovers("out", rows, ROWS), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(read_file(j[0].temp_path), A);
  EXPECT_EQ(read_file(j[1].temp_path), B);
  ASSERT_EQ(romzip_temp_place(j[0].temp_path, "out/alpha.bin", &j[0].temp_fd), 1);
  EXPECT_EQ(j[0].temp_fd, -1);
  romzip_temp_drop(j[1].temp_path, &j[1].temp_fd);
  EXPECT_EQ(j[1].temp_fd, -1);
  EXPECT_EQ(read_file("out/alpha.bin"), A);
  EXPECT_EQ(listing("out"), std::vector<std::string>{"alpha.bin"});
}

// The unpack's temporary file is created new: a link or a file planted at
// its name is never written through or over.
TEST_P(RomzipTest, TemporaryFilesAreCreatedNewNeverThroughALink) {
  fs::create_directory("out");
  write_file("victim.txt", bytes(7, 'v'));
  char path[200];
  ASSERT_EQ(romzip_temp_path("out", "alpha.bin", path, sizeof path), 1);
  EXPECT_EQ(std::string(path).rfind("out/alpha.bin.unpacking-" + std::to_string(long(getpid())) + "-", 0), 0u) << path;
  fs::create_symlink("../victim.txt", path);
  int err = 0;
  EXPECT_EQ(romzip_temp_create(path, &err), nullptr);
  EXPECT_EQ(err, EEXIST);
  EXPECT_EQ(read_file("victim.txt"), bytes(7, 'v'));
  fs::remove(path);
  write_file(path, bytes(3, 'o'));
  EXPECT_EQ(romzip_temp_create(path, &err), nullptr);
  EXPECT_EQ(err, EEXIST);
  EXPECT_EQ(read_file(path), bytes(3, 'o'));
  char next[200];
  ASSERT_EQ(romzip_temp_path("out", "alpha.bin", next, sizeof next), 1);
  EXPECT_STRNE(next, path);
  std::FILE* f = romzip_temp_create(next, &err);
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(next)));
  // A path that does not fit is none.
  EXPECT_EQ(romzip_temp_path("out", "alpha.bin", path, 20), 0);
  EXPECT_STREQ(path, "");
}

// What stands at a row's name, in the words the messages use.
TEST_P(RomzipTest, WhatStandsAtARowsNameIsToldInWords) {
  fs::create_directory("out");
  write_file("out/alpha.bin", A);
  write_file("out/beta.bin", bytes(100, 1));
  ASSERT_EQ(mkfifo("out/gamma.bin", 0644), 0);
  fs::create_directory("out/delta.bin");
  fs::create_symlink("gone.bin", "out/epsilon.bin");
  write_file("out/zeta.bin", bytes(700, 2));
  fs::permissions("out/zeta.bin", fs::perms::none);
  const struct {
    int row;
    int kind;
    std::string words;
  } cases[] = {
      {ALPHA, ROMZIP_FILE_GOOD, ""},
      {BETA, ROMZIP_FILE_PROBLEM, "is 100 bytes, 3000 expected"},
      {GAMMA, ROMZIP_FILE_PROBLEM, "is a named pipe (FIFO)"},
      {DELTA, ROMZIP_FILE_PROBLEM, "is a folder"},
      {EPSILON, ROMZIP_FILE_PROBLEM, "is a link to a missing file"},
      {ZETA, ROMZIP_FILE_PROBLEM, "cannot be read: Permission denied"},
      {ETA, ROMZIP_FILE_ABSENT, ""},
  };
  std::string not_run;
  for (const auto& c : cases) {
    SCOPED_TRACE(rows[c.row].name);
    // The administrator reads any file: the unreadable file is looked at
    // by a user whom the permissions bind.
    if (c.row == ZETA) {
      ASSERT_EQ(unprivileged_give(root), 1);
      std::string said, why;
      if (!unprivileged_run(
              [&] {
                char words[200] = "x";
                const int kind = romzip_file_problem("out", &rows[ZETA], words, sizeof words);
                return std::to_string(kind) + " " + words;
              },
              &said, &why)) {
        not_run = why;
        continue;
      }
      EXPECT_EQ(said, std::to_string(c.kind) + " " + c.words);
      continue;
    }
    char words[200] = "x";
    EXPECT_EQ(romzip_file_problem("out", &rows[c.row], words, sizeof words), c.kind);
    EXPECT_EQ(std::string(words), c.words);
  }
  if (!not_run.empty())
    GTEST_SKIP() << "the unreadable file not looked at: no user whom the permissions bind: " << not_run;
}

// A name that something already stands at (a file or a link planted there)
// is skipped for the next one, as the backup's temporary names are; what
// stands there stays as it is.
TEST_P(RomzipTest, APlantedTemporaryNameIsSkipped) {
  fs::create_directory("out");
  write_file("victim.txt", bytes(7, 'v'));
  char path[200];
  ASSERT_EQ(romzip_temp_path("out", "alpha.bin", path, sizeof path), 1);
  const std::string planted = path;
  write_file(planted, bytes(3, 'o'));
  char second[200];
  ASSERT_EQ(romzip_temp_path("out", "alpha.bin", second, sizeof second), 1);
  fs::create_symlink("../victim.txt", second);
  // The path now names the next number along.
  const std::string base = planted.substr(0, planted.rfind('-') + 1);
  int err = -1;
  std::FILE* f = romzip_temp_open(path, sizeof path, &err);
  ASSERT_NE(f, nullptr) << err;
  std::fclose(f);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(std::string(path).rfind(base, 0), 0u) << path;
  EXPECT_NE(std::string(path), planted);
  EXPECT_NE(std::string(path), std::string(second));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
  EXPECT_EQ(read_file(planted), bytes(3, 'o'));
  EXPECT_TRUE(fs::is_symlink(second));
  EXPECT_EQ(read_file("victim.txt"), bytes(7, 'v'));
}

// A file at a row's name that the program did not write (another size, a
// named pipe, a folder, a file that cannot be read) is moved aside under a
// free name before the game's file takes its place, byte for byte and with a
// line on the console and in the log; a name taken by an earlier kept file
// is skipped, never replaced. The named pipe is never opened, so nothing
// waits on it.
TEST_P(RomzipTest, FilesOfTheUserAreKeptAsideBeforeTheGamesFileIsWritten) {
  fs::create_directory("out");
  const bytes mine = pattern(100, 77), older = pattern(40, 78);
  write_file("out/alpha.bin", mine);
  write_file("out/alpha.bin.kept-1", older);
  ASSERT_EQ(mkfifo("out/beta.bin", 0644), 0);
  fs::create_directory("out/gamma.bin");
  write_file("out/gamma.bin/inside.txt", bytes(3, 'i'));
  const bytes locked = pattern(50, 79);
  write_file("out/eta.bin", locked);
  fs::permissions("out/eta.bin", fs::perms::none);
  // The administrator reads any file: the unpack runs as a user whom the
  // permissions bind, so that eta.bin cannot be read.
  ASSERT_EQ(unprivileged_give(root), 1);
  std::string said, why;
  if (!unprivileged_run(
          [&] {
            char msg[300] = "";
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const int r = extract(zw::archive({zw::stored("alpha.bin", A), zw::deflated("beta.bin", B),
                                               zw::deflated("gamma.bin", C), zw::stored("eta.bin", G)}),
                                  msg, sizeof msg);
            const std::string out = testing::internal::GetCapturedStdout();
            const std::string log = testing::internal::GetCapturedStderr();
            return std::to_string(r) + kPartEnd + msg + kPartEnd + out + kPartEnd + log + kPartEnd;
          },
          &said, &why))
    GTEST_SKIP() << "no user whom the permissions bind: " << why;
  const std::vector<std::string> part = parts_of(said);
  ASSERT_EQ(part.size(), 4u) << said;
  EXPECT_EQ(part[0], "4");
  EXPECT_EQ(part[1], "");
  const std::string &out = part[2], &log = part[3];
  EXPECT_EQ(read_file("out/alpha.bin"), A);
  EXPECT_EQ(read_file("out/alpha.bin.kept-2"), mine);
  EXPECT_EQ(read_file("out/alpha.bin.kept-1"), older);
  EXPECT_EQ(read_file("out/beta.bin"), B);
  EXPECT_TRUE(fs::is_fifo("out/beta.bin.kept-1"));
  EXPECT_EQ(read_file("out/gamma.bin"), C);
  EXPECT_EQ(read_file("out/gamma.bin.kept-1/inside.txt"), bytes(3, 'i'));
  EXPECT_EQ(read_file("out/eta.bin"), G);
  fs::permissions("out/eta.bin.kept-1", fs::perms::owner_read);
  EXPECT_EQ(read_file("out/eta.bin.kept-1"), locked);
  EXPECT_EQ(listing("out"), (std::vector<std::string>{"alpha.bin", "alpha.bin.kept-1", "alpha.bin.kept-2", "beta.bin",
                                                      "beta.bin.kept-1", "eta.bin", "eta.bin.kept-1", "gamma.bin",
                                                      "gamma.bin.kept-1"}));
  for (const char* told : {"out/alpha.bin is 100 bytes, 1000 expected: kept as out/alpha.bin.kept-2",
                           "out/beta.bin is a named pipe (FIFO): kept as out/beta.bin.kept-1",
                           "out/gamma.bin is a folder: kept as out/gamma.bin.kept-1",
                           "out/eta.bin cannot be read: Permission denied: kept as out/eta.bin.kept-1"}) {
    EXPECT_NE(out.find("  " + std::string(told) + "\n"), std::string::npos) << out;
    EXPECT_NE(log.find("[ROM] " + std::string(told) + " before the game's file is unpacked there\n"), std::string::npos)
        << log;
  }
}

// What the archive reader found wrong without stopping, for the message
// when files stay missing: a central directory that ends early, lies past
// the end, or stands behind other data put before the archive (whose
// offsets then all miss), an archive two levels deep, and an archive inside
// that cannot be opened. A sound archive has none.
TEST_P(RomzipTest, DamageThatDoesNotStopTheUnpackIsNoted) {
  const bytes sound = zw::archive({zw::stored("alpha.bin", A)});
  bytes prefixed(5120, 0x20);
  prefixed.insert(prefixed.end(), sound.begin(), sound.end());
  const bytes locked_inner = zw::archive({zw::stored("beta.bin", B)});
  struct damage_case {
    const char* what;
    bytes arc;
    int result;
    std::string note;
    int unread;
  };
  const std::vector<damage_case> cases = {
      {"sound", sound, 1, "", 0},
      {"central directory ending early",
       [] {
         zw::writer w;
         w.add(zw::stored("alpha.bin", A));
         return w.finish(false, "", 5);
       }(),
       1, "set.zip is damaged: its central directory ends after 1 of its 5 entries", 0},
      {"central directory past the end", with_cd_offset(sound, u32(sound.size() + 1000)), 0,
       "set.zip is damaged: its end record places the central directory at byte " +
           std::to_string(sound.size() + 1000) + ", past the end of the file (" + std::to_string(sound.size()) +
           " bytes)",
       1},
      {"central directory not where the end record says", with_cd_offset(sound, 7), 0,
       "set.zip is damaged: no central directory stands at byte 7, where its end record places it", 1},
      {"5 KB of other data before the archive", prefixed, 0,
       "set.zip has 5120 bytes of other data before the zip archive (a self-extracting archive?), so its records "
       "cannot be found: take its files out with an archiver and zip them again",
       1},
      {"an archive two levels deep",
       zw::archive({zw::stored("outer/sets.zip", zw::archive({zw::stored("deep.zip", sound)}))}), 0,
       "sets.zip holds the archive \"deep.zip\", which is not opened (archives are opened one level deep only): put "
       "it in the roms folder itself",
       0},
      {"an inner archive failing its checksum",
       zw::archive(
           {zw::with(zw::deflated("vandrel2.zip", sound), [](zw::member& m) { m.set_crc = true, m.crc_value = 5; })}),
       0, "\"vandrel2.zip\" in set.zip fails its checksum (the zip is damaged)", 0},
      {"an inner archive that is no zip", zw::archive({zw::stored("vandrel2.zip", pattern(400, 3))}), 0,
       "set.zip/vandrel2.zip is not a zip file (or is damaged)", 0},
      {"damage inside an inner archive",
       zw::archive({zw::stored("vandrel2.zip", with_cd_offset(locked_inner, 9)), zw::stored("alpha.bin", A)}), 1,
       "set.zip/vandrel2.zip is damaged: no central directory stands at byte 9, where its end record places it", 0},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all("out", ec);
    char msg[300] = "";
    testing::internal::CaptureStdout();
    EXPECT_EQ(extract(c.arc, msg, sizeof msg), c.result);
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(msg, "");
    EXPECT_EQ(std::string(g_damage.text), c.note);
    EXPECT_EQ(g_damage.unread, c.unread);
  }
}

// Names of a few kilobytes are shortened in the middle, between characters,
// so that the reason after them stays whole: a member's name, and an inner
// archive's name that the reason names its member in.
TEST_P(RomzipTest, LongNamesAreShortenedInTheMiddleAndTheReasonStaysWhole) {
  const auto locked = [](const std::string& name, const bytes& data) {
    return zw::with(zw::stored(name, data), [](zw::member& m) { m.flags = 1; });
  };
  std::string accents;
  for (int i = 0; i < 1500; i++) accents += "\xC3\xA9";  // é
  std::string e24, e19;
  for (int i = 0; i < 24; i++) e24 += "\xC3\xA9";
  for (int i = 0; i < 19; i++) e19 += "\xC3\xA9";
  const struct {
    const char* what;
    bytes arc;
    std::string why;
  } cases[] = {
      {"a member name of 3 KB", zw::archive({locked(std::string(3000, 'A') + "/alpha.bin", A)}),
       "\"" + std::string(48, 'A') + "..." + std::string(39, 'A') +
           "/alpha.bin\" in set.zip is encrypted (password-protected zip)"},
      {"a name of two-byte characters, not cut inside one", zw::archive({locked(accents + "/alpha.bin", A)}),
       "\"" + e24 + "..." + e19 + "/alpha.bin\" in set.zip is encrypted (password-protected zip)"},
      {"an inner archive's name of 3 KB",
       zw::archive({zw::stored(std::string(3000, 'B') + ".zip", zw::archive({locked("alpha.bin", A)}))}),
       "\"alpha.bin\" in " + std::string(48, 'B') + "..." + std::string(45, 'B') +
           ".zip is encrypted (password-protected zip)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(g_why, 0, sizeof g_why);
    char msg[300] = "";
    testing::internal::CaptureStdout();
    EXPECT_EQ(extract(c.arc, msg, sizeof msg), 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::string(g_why[ALPHA]), c.why);
  }
}

// ---- The search -------------------------------------------------------------

class RomzipSearchTest : public RomzipTest {
 protected:
  int setup(char* msg, size_t n, const char* base = "", const char* const* zips = ZIPS, u64 nz = 2) {
    return eng_romzip_autosetup("out", base, zips, nz, rows, ROWS, msg, n);
  }
  std::string here(const std::string& text) const { return rel(text, root); }
  void put_set(const std::string& dir, const std::string& first, const std::string& second) {
    fs::create_directories(dir);
    write_file(dir + "/" + first,
               zw::archive({zw::stored("alpha.bin", A), zw::deflated("beta.bin", B), zw::deflated("gamma.bin", C),
                            zw::deflated("delta.bin", D), zw::deflated("epsilon.bin", E), zw::stored("eta.bin", G)}));
    write_file(dir + "/" + second, zw::archive({zw::deflated("zeta.bin", F)}));
  }
};

TEST_P(RomzipSearchTest, NothingToDoWhenEveryFileIsThere) {
  put_set("roms", "vandrel2.zip", "orsek_zqlio.zip");
  char msg[512];
  testing::internal::CaptureStdout();
  const int first = setup(msg, sizeof msg);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(first, 1);
  fs::remove_all("roms");
  EXPECT_EQ(eng_romzip_missing("out", rows, ROWS), nullptr);
  testing::internal::CaptureStdout();
  EXPECT_EQ(setup(msg, sizeof msg), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ROMs unpacked.\n");
}

TEST_P(RomzipSearchTest, MissingNamesTheFirstAbsentOrWrongSizedRow) {
  EXPECT_EQ(eng_romzip_missing("out", rows, ROWS), &rows[ALPHA]);
  fs::create_directory("out");
  write_file("out/alpha.bin", A);
  write_file("out/beta.bin", pattern(3001, 1));
  EXPECT_EQ(eng_romzip_missing("out", rows, ROWS), &rows[BETA]);
  fs::create_directory("out/gamma.bin");  // a folder is no file
  write_file("out/beta.bin", B);
  EXPECT_EQ(eng_romzip_missing("out", rows, ROWS), &rows[GAMMA]);
}

TEST_P(RomzipSearchTest, UnpacksFromTheRomsFolder) {
  put_set("roms", "vandrel2.zip", "orsek_zqlio.zip");
  char msg[512] = "x";
  testing::internal::CaptureStdout();
  EXPECT_EQ(setup(msg, sizeof msg), 1);
  EXPECT_EQ(here(testing::internal::GetCapturedStdout()),
            "Unpacking ROMs from roms/vandrel2.zip into out ...\n"
            "Unpacking ROMs from roms/orsek_zqlio.zip into out ...\n"
            "ROMs unpacked.\n");
  EXPECT_EQ(eng_romzip_missing("out", rows, ROWS), nullptr);
  // On success the message names the archives that gave files, by full path.
  EXPECT_EQ(std::string(msg), root + "/roms/vandrel2.zip, " + root + "/roms/orsek_zqlio.zip");
}

TEST_P(RomzipSearchTest, SecondPassTakesArchivesNamedLikeTheSet) {
  put_set("base/roms", "Vandrel2 (1).ZIP", "orsek_other.zip");
  write_file("base/roms/unrelated.zip", zw::archive({zw::stored("alpha.bin", A)}));
  char msg[512];
  testing::internal::CaptureStdout();
  EXPECT_EQ(setup(msg, sizeof msg, "base"), 1);
  const std::string out = here(testing::internal::GetCapturedStdout());
  EXPECT_NE(out.find("Unpacking ROMs from base/roms/Vandrel2 (1).ZIP into out ...\n"), std::string::npos);
  EXPECT_NE(out.find("Unpacking ROMs from base/roms/orsek_other.zip into out ...\n"), std::string::npos);
  EXPECT_EQ(out.find("unrelated"), std::string::npos);
}

TEST_P(RomzipSearchTest, PatternNamesAreSearchedByTheirPrefix) {
  put_set(".", "Extra-Set-2.zip", "extra-io.zip");
  const char* const zips[] = {"set.zip", "extra*"};
  char msg[512];
  testing::internal::CaptureStdout();
  EXPECT_EQ(setup(msg, sizeof msg, "", zips, 2), 1);
  testing::internal::GetCapturedStdout();
}

TEST_P(RomzipSearchTest, ArchiveNamesBeginWithTheStemAndEndInZip) {
  EXPECT_TRUE(name_ieq_zip("vandrel2.zip", "vandrel2"));
  EXPECT_TRUE(name_ieq_zip("VANDREL2-old.Zip", "vandrel2"));
  EXPECT_TRUE(name_ieq_zip("a.zip", ""));
  EXPECT_TRUE(name_ieq_zip(".zip", ""));
  EXPECT_FALSE(name_ieq_zip("zip", ""));
  EXPECT_FALSE(name_ieq_zip("vandrel.zip", "vandrel2"));
  EXPECT_FALSE(name_ieq_zip("vandrel2.zip.txt", "vandrel2"));
  EXPECT_FALSE(name_ieq_zip("vandrel2zip", "vandrel2"));
  // The stem and ".zip" may not share a character.
  EXPECT_FALSE(name_ieq_zip("set.zip", "set."));
  EXPECT_TRUE(name_ieq_zip("set..zip", "set."));
}

TEST_P(RomzipSearchTest, NoArchiveAnywhereNamesTheFileAndListsEveryFolderOnceByItsFullPath) {
  char msg[512];
  const std::string head = "still missing alpha.bin -- no vandrel2.zip found (looked in: ";
  EXPECT_EQ(setup(msg, sizeof msg, "/nowhere/game"), 0);
  EXPECT_EQ(std::string(msg), head + root + ", " + root + "/roms, /nowhere/game, /nowhere/game/roms)");
  // The program's folder that is also the start folder is listed once,
  // whatever path names it.
  fs::create_directory_symlink(root, "link");
  for (const std::string& base : {root, std::string("."), root + "/link", root + "/"}) {
    EXPECT_EQ(setup(msg, sizeof msg, base.c_str()), 0);
    EXPECT_EQ(std::string(msg), head + root + ", " + root + "/roms)") << base;
  }
  // A relative base is made full.
  EXPECT_EQ(setup(msg, sizeof msg, "game"), 0);
  EXPECT_EQ(std::string(msg), head + root + ", " + root + "/roms, " + root + "/game, " + root + "/game/roms)");
  // A folder that does not fit the message whole is left out.
  const size_t fits_one = head.size() + root.size() + 2;
  EXPECT_EQ(setup(msg, fits_one, "/nowhere/game"), 0);
  EXPECT_EQ(std::string(msg), head + root + ")");

  setenv("APPIMAGE", "/opt/app/Game.AppImage", 1);
  EXPECT_EQ(setup(msg, sizeof msg, ""), 0);
  EXPECT_EQ(std::string(msg), head + "/opt/app, /opt/app/roms, " + root + ", " + root + "/roms)");
  setenv("APPIMAGE", "/Game.AppImage", 1);
  EXPECT_EQ(setup(msg, sizeof msg, ""), 0);
  EXPECT_EQ(std::string(msg), head + "/, /roms, " + root + ", " + root + "/roms)");
  setenv("APPIMAGE", "Game.AppImage", 1);  // no folder part: not used
  EXPECT_EQ(setup(msg, sizeof msg, ""), 0);
  EXPECT_EQ(std::string(msg), head + root + ", " + root + "/roms)");
  // A name longer than the system takes: the folder is not cut short, and
  // the user hears that it was not searched.
  setenv("APPIMAGE", ("/" + std::string(1100, 'd') + "/Game.AppImage").c_str(), 1);
  testing::internal::CaptureStderr();
  EXPECT_EQ(setup(msg, sizeof msg, ""), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string(msg), head + root + ", " + root + "/roms; 2 folders not searched (the log names them))");
  EXPECT_NE(log.find("[ROM] /" + std::string(1100, 'd') +
                     "/roms is not searched: a name in its path is longer than the system takes\n"),
            std::string::npos)
      << log;
  unsetenv("APPIMAGE");
}

// The program's folder 4,000 characters deep (within what the system takes)
// is searched by its whole path and its archives are found; a start folder
// whose path start-up could not work out (deeper than the system takes) is
// named as not searched, with the reason, when files stay missing.
TEST_P(RomzipSearchTest, ALongFolderIsSearchedAndOneGivenUpOnIsNamed) {
  std::string deep = root;
  while (deep.size() < 4000 - 200) deep += "/" + std::string(200, 'd');
  deep += "/" + std::string(4000 - deep.size() - 1, 'e');
  ASSERT_EQ(deep.size(), 4000u);
  put_set(deep, "vandrel2.zip", "orsek_zqlio.zip");
  static char msg[20000];
  testing::internal::CaptureStdout();
  EXPECT_EQ(setup(msg, sizeof msg, deep.c_str()), 1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string(msg), deep + "/vandrel2.zip, " + deep + "/orsek_zqlio.zip");
  EXPECT_EQ(eng_romzip_missing("out", rows, ROWS), nullptr);
  fs::remove_all("out");
  fs::remove_all(root + "/" + std::string(200, 'd'));

  eng_romzip_start_err = ENAMETOOLONG;
  testing::internal::CaptureStderr();
  EXPECT_EQ(setup(msg, sizeof msg, "/nowhere/game"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[ROM] the folder the program was started from is not searched: its path is longer than the 4095 "
            "characters the system takes\n");
  EXPECT_EQ(std::string(msg),
            "still missing alpha.bin -- no vandrel2.zip found (looked in: /nowhere/game, /nowhere/game/roms; not "
            "searched: the folder the program was started from (its path is longer than the 4095 characters the "
            "system takes))");
  eng_romzip_start_err = 0;
}

// A folder and an archive's name in it that together make a path of 4,095
// characters, the most the system takes: the archive is tried and unpacks.
// One character more: the folder is given up on by name, the log saying
// with which archive's name and why, never the path cut short, and the
// message names what is missing from the archive that was tried. The archive is found by the second pass (a name that begins
// with the set's stem); the other one of the set stands beside it.
TEST_P(RomzipSearchTest, AFolderAndNameAtThePathLimitAreTriedAndOneMoreIsNamed) {
  std::string deep = root;
  while (deep.size() < 3900 - 200) deep += "/" + std::string(200, 'd');
  deep += "/" + std::string(3900 - deep.size() - 1, 'e');
  ASSERT_EQ(deep.size(), 3900u);
  static char msg[20000];
  for (const size_t path : {size_t(4095), size_t(4096)}) {
    SCOPED_TRACE(path);
    const std::string name = "vandrel2" + std::string(path - deep.size() - 1 - 12, 'x') + ".zip";
    ASSERT_EQ((deep + "/" + name).size(), path);
    put_set(deep, "orsek_zqlio.zip", "orsek_zqlio.zip");
    // Written by its name from the folder: the whole path may be more than
    // the system takes.
    fs::current_path(deep);
    write_file(name,
               zw::archive({zw::stored("alpha.bin", A), zw::deflated("beta.bin", B), zw::deflated("gamma.bin", C),
                            zw::deflated("delta.bin", D), zw::deflated("epsilon.bin", E), zw::stored("eta.bin", G)}));
    write_file("orsek_zqlio.zip", zw::archive({zw::deflated("zeta.bin", F)}));
    fs::current_path(root);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int found = setup(msg, sizeof msg, deep.c_str());
    const std::string log = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    const std::string why = "with " + name + " after it, its path is longer than the 4095 characters the system takes";
    if (path == 4095) {
      EXPECT_EQ(found, 1);
      EXPECT_EQ(std::string(msg), deep + "/orsek_zqlio.zip, " + deep + "/" + name);
      EXPECT_EQ(eng_romzip_missing("out", rows, ROWS), nullptr);
      EXPECT_EQ(log.find("not searched"), std::string::npos) << log;
    } else {
      EXPECT_EQ(found, 0);
      EXPECT_NE(log.find("[ROM] " + deep + " is not searched: " + why + "\n"), std::string::npos) << log;
      EXPECT_EQ(std::string(msg).rfind(
                    "still missing alpha.bin -- no file of that name in " + deep + "/orsek_zqlio.zip (", 0),
                0u)
          << msg;
      EXPECT_NE(eng_romzip_missing("out", rows, ROWS), nullptr);
    }
    fs::remove_all("out");
    fs::current_path(deep);
    fs::remove(name);
    fs::current_path(root);
  }
  fs::remove_all(root + "/" + std::string(200, 'd'));
}

// The folders given up on are named whole as far as the message holds each
// with the longest count of the others after it ("; 7 more folders not
// searched (the log names them)", 50 characters); the rest are counted.
// Here the AppImage's folder and its "roms" (a name in their path too long)
// and the start folder are given up on: one byte short of the room for the
// first with the count, the first two are counted and the start folder,
// shorter, is named; from that room on the first is named and the count of
// the other two follows it whole.
TEST_P(RomzipSearchTest, FoldersNotSearchedAreNamedAsFarAsTheCountStillFitsAfterThem) {
  const std::string app = "/" + std::string(300, 'd');
  setenv("APPIMAGE", (app + "/Game.AppImage").c_str(), 1);
  eng_romzip_start_err = ENAMETOOLONG;
  const std::string head =
      "still missing alpha.bin -- no vandrel2.zip found (looked in: /nowhere/game, /nowhere/game/roms; not "
      "searched: ";
  const std::string app_entry = app + " (a name in its path is longer than the system takes)";
  const std::string start_entry =
      "the folder the program was started from (its path is longer than the 4095 characters the system takes)";
  const std::string more = "; 2 more folders not searched (the log names them))";
  const std::string longest = "; 7 more folders not searched (the log names them)";
  ASSERT_EQ(longest.size(), 50u);
  const size_t room = (head + app_entry + longest + ")").size() + 1;
  static char msg[4096];
  for (const size_t size : {room - 1, room, room + 1}) {
    SCOPED_TRACE(size);
    testing::internal::CaptureStderr();
    EXPECT_EQ(setup(msg, size, "/nowhere/game"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(msg), head + (size < room ? start_entry : app_entry) + more);
  }
  eng_romzip_start_err = 0;
  unsetenv("APPIMAGE");
}

// Started in a folder deeper than a path the system takes, and kept there
// (its path could not be noted, and the program did not leave it): the
// working directory and its "roms" folder are searched by their paths from
// there, and the log and the message say so, never that the folders cannot
// be worked out.
TEST_P(RomzipSearchTest, AWorkingDirectoryDeeperThanThePathLimitIsSearchedFromWhereItIs) {
  const std::string part(200, 'd');
  for (int i = 0; i < 21; ++i) {
    fs::create_directory(part);
    fs::current_path(part);
  }
  char cwd[VDL_PATH_MAX];
  ASSERT_EQ(getcwd(cwd, sizeof cwd), nullptr);
  put_set("roms", "vandrel2.zip", "orsek_zqlio.zip");
  static char msg[2000];
  const std::string searched =
      " is searched by its path from the working directory, whose own path is longer than the 4095 characters the "
      "system takes\n";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int found = setup(msg, sizeof msg, ".");
  const std::string log = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(found, 1);
  EXPECT_EQ(std::string(msg), "./roms/vandrel2.zip, ./roms/orsek_zqlio.zip");
  EXPECT_EQ(eng_romzip_missing("out", rows, ROWS), nullptr);
  EXPECT_NE(log.find("[ROM] ." + searched + "[ROM] ./roms" + searched), std::string::npos) << log;
  EXPECT_EQ(log.find("cannot be worked out"), std::string::npos) << log;
  fs::remove_all("out");
  fs::remove_all("roms");
  testing::internal::CaptureStderr();
  EXPECT_EQ(setup(msg, sizeof msg, "."), 0);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::string(msg), "still missing alpha.bin -- no vandrel2.zip found (looked in: ., ./roms)");
  // Back up a folder at a time: the whole path is longer than the system
  // takes.
  for (int i = 0; i < 21; ++i) fs::current_path("..");
  ASSERT_EQ(std::system(("rm -rf " + root + "/" + part).c_str()), 0);
}

TEST_P(RomzipSearchTest, TheStartFolderIsSearchedInsteadOfTheWorkingDirectory) {
  // The program runs in its own folder ("game" here); the user started it
  // from "start", where the set stands in "roms".
  fs::create_directories("game");
  put_set("start/roms", "vandrel2.zip", "orsek_zqlio.zip");
  put_set(".", "vandrel2.zip", "orsek_zqlio.zip");  // never looked at
  std::snprintf(eng_romzip_start_dir, sizeof eng_romzip_start_dir, "%s/start", root.c_str());
  char msg[512];
  fs::current_path("game");
  testing::internal::CaptureStdout();
  const int ok = setup(msg, sizeof msg, (root + "/game").c_str());
  const std::string out = here(testing::internal::GetCapturedStdout());
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(out,
            "Unpacking ROMs from start/roms/vandrel2.zip into out ...\n"
            "Unpacking ROMs from start/roms/orsek_zqlio.zip into out ...\n"
            "ROMs unpacked.\n");
  EXPECT_EQ(here(msg), "start/roms/vandrel2.zip, start/roms/orsek_zqlio.zip");
  EXPECT_EQ(eng_romzip_missing("out", rows, ROWS), nullptr);
  fs::remove_all("out");
  fs::remove_all(root + "/start/roms");
  EXPECT_EQ(setup(msg, sizeof msg, (root + "/game").c_str()), 0);
  EXPECT_EQ(here(msg),
            "still missing alpha.bin -- no vandrel2.zip found (looked in: start, start/roms, game, "
            "game/roms)");
  eng_romzip_start_dir[0] = 0;
  fs::current_path(root);
}

TEST_P(RomzipSearchTest, RowWithAReasonNamesIt) {
  fs::create_directory("roms");
  write_file("roms/vandrel2.zip",
             zw::archive({zw::with(zw::stored("alpha.bin", A), [](zw::member& m) { m.method = 14; })}));
  char msg[512];
  testing::internal::CaptureStdout();
  EXPECT_EQ(setup(msg, sizeof msg), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string(msg),
            "alpha.bin cannot be used: \"alpha.bin\" in vandrel2.zip is compressed with method 14 "
            "(LZMA), which this program cannot read (re-zip it with ordinary Deflate or Store)");
}

TEST_P(RomzipSearchTest, RowWithoutAReasonIsStillMissing) {
  fs::create_directory("roms");
  write_file("roms/vandrel2.zip", zw::archive({zw::stored("alpha.bin", A)}));
  write_file("roms/orsek_zqlio.zip", zw::archive({zw::stored("beta.bin", B), zw::stored("gamma.bin", C)}));
  char msg[600];
  testing::internal::CaptureStdout();
  EXPECT_EQ(setup(msg, sizeof msg), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(here(msg),
            "still missing delta.bin -- no file of that name or checksum in roms/vandrel2.zip, roms/orsek_zqlio.zip "
            "(it belongs at the top level of the zip); if your ROM set keeps it in a separate zip (a split or "
            "non-merged set without devices), put that zip in the roms folder too (docs/ROM_CHECKSUMS.md lists the "
            "files this game uses)");
  write_file("out/delta.bin", D);
  write_file("out/epsilon.bin", E);
  write_file("out/zeta.bin", F);
  testing::internal::CaptureStdout();
  EXPECT_EQ(setup(msg, sizeof msg), 0);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(here(msg),
            "still missing eta.bin -- no file of that name in roms/vandrel2.zip, roms/orsek_zqlio.zip (it belongs at "
            "sub/eta-alt.bin, or anywhere else in the zip); if your ROM set keeps it in a separate zip (a split or "
            "non-merged set without devices), put that zip in the roms folder too (docs/ROM_CHECKSUMS.md lists the "
            "files this game uses)");
}

// What the user reads when archives are found but cannot be used: the final
// message, the console and the log, for damaged archives, one archive reached
// by several paths, and archives whose members cannot be read.
struct message_case {
  const char* what;
  std::function<void()> place;  // puts the archives into roms/
  bool base_here;               // the program's folder is the working directory
  std::string msg, out, log;
};

const std::string NOT_ZIP = "roms/vandrel2.zip is not a zip file (or is damaged)";
const std::string CUT = "roms/vandrel2.zip is damaged: the file is cut short (an incomplete download or copy?)";
const std::string UNPACKING = "Unpacking ROMs from roms/vandrel2.zip into out ...\n";
const std::string SPLIT_HINT =
    "; if your ROM set keeps it in a separate zip (a split or non-merged set without "
    "devices), put that zip in the roms folder too (docs/ROM_CHECKSUMS.md lists the files "
    "this game uses)";
const std::string SPLIT_PART =
    "roms/vandrel2.zip is one part of a split archive (made with zip -s): join the parts "
    "into one archive with \"zip -s 0 vandrel2.zip --out vandrel2-whole.zip\" in their "
    "folder";
const std::string ENCRYPTED = " in vandrel2.zip is encrypted (password-protected zip)";
const std::string PREFIXED =
    "roms/vandrel2.zip has 5120 bytes of other data before the zip archive (a self-extracting archive?), so its "
    "records cannot be found: take its files out with an archiver and zip them again";
const std::string DEEP =
    "sets.zip holds the archive \"deep.zip\", which is not opened (archives are opened one level deep only): put it "
    "in the roms folder itself";

// A member for every row of the private table, each changed as asked.
bytes every_row(const std::function<void(int, zw::member&)>& change, std::vector<zw::member> more = {}) {
  std::vector<zw::member> ms = {zw::stored("alpha.bin", A),     zw::deflated("beta.bin", B),
                                zw::deflated("gamma.bin", C),   zw::deflated("delta.bin", D),
                                zw::deflated("epsilon.bin", E), zw::stored("zeta.bin", F),
                                zw::stored("eta.bin", G)};
  for (int i = 0; i < ROWS; i++) change(i, ms[i]);
  ms.insert(ms.end(), more.begin(), more.end());
  return zw::archive(ms);
}

void put_vandrel(const bytes& b) {
  fs::create_directory("roms");
  write_file("roms/vandrel2.zip", b);
}

std::vector<message_case> message_cases() {
  const auto lock_all = [](int, zw::member& m) { m.flags = 1; };
  const size_t whole_size = every_row([](int, zw::member&) {}).size();
  const std::string PAST_END = "roms/vandrel2.zip is damaged: its end record places the central directory at byte " +
                               std::to_string(whole_size + 100) + ", past the end of the file (" +
                               std::to_string(whole_size) + " bytes)";
  return {
      {"an archive cut short",
       [] {
         const bytes whole = every_row([](int, zw::member&) {});
         put_vandrel(bytes(whole.begin(), whole.begin() + whole.size() * 3 / 5));
       },
       false, "still missing alpha.bin -- " + CUT, UNPACKING + "  (" + CUT + " -- skipped)\n",
       "[ROM] " + CUT + " -- skipped\n"},
      {"the first bytes of an archive only, fewer than an end record",
       [] {
         put_vandrel({'P', 'K', 3, 4, 20, 0, 0, 0, 8, 0});
       },
       false, "still missing alpha.bin -- " + CUT, UNPACKING + "  (" + CUT + " -- skipped)\n",
       "[ROM] " + CUT + " -- skipped\n"},
      {"a file that is no zip",
       [] {
         const std::string page = "<html>not found</html>\n";
         put_vandrel(bytes(page.begin(), page.end()));
       },
       false, "still missing alpha.bin -- " + NOT_ZIP, UNPACKING + "  (" + NOT_ZIP + " -- skipped)\n",
       "[ROM] " + NOT_ZIP + " -- skipped\n"},
      {"an empty file is named once, never opened as an archive", [] { put_vandrel({}); }, false,
       "still missing alpha.bin -- roms/vandrel2.zip is empty (an incomplete download or copy?)", "",
       "[ROM] roms/vandrel2.zip is empty (an incomplete download or copy?) -- skipped\n"},
      {"a damaged archive beside a sound one",
       [] {
         put_vandrel(pattern(400, 1));
         write_file("roms/orsek_zqlio.zip", zw::archive({zw::deflated("zeta.bin", F)}));
       },
       false,
       "still missing alpha.bin -- " + NOT_ZIP +
           "; no file of that name in roms/orsek_zqlio.zip (it belongs at the top level of the zip)" + SPLIT_HINT,
       UNPACKING + "  (" + NOT_ZIP + " -- skipped)\nUnpacking ROMs from roms/orsek_zqlio.zip into out ...\n",
       "[ROM] " + NOT_ZIP + " -- skipped\n[ROM] unpacked 1 file from roms/orsek_zqlio.zip into out/\n"},
      {"the last part of a split archive",
       [] {
         zw::writer w;
         w.add(zw::stored("alpha.bin", A));
         w.disk = 3;
         put_vandrel(w.finish());
       },
       false, "still missing alpha.bin -- " + SPLIT_PART, UNPACKING + "  (" + SPLIT_PART + " -- skipped)\n",
       "[ROM] " + SPLIT_PART + " -- skipped\n"},
      {"one archive reached by two paths and under a second name",
       [] {
         put_vandrel(zw::archive({zw::stored("alpha.bin", A)}));
         fs::create_hard_link("roms/vandrel2.zip", "roms/vandrel2-copy.zip");
       },
       true,
       "still missing beta.bin -- no file of that name in roms/vandrel2.zip (it belongs at the top level of "
       "the zip)" +
           SPLIT_HINT,
       UNPACKING, "[ROM] unpacked 1 file from roms/vandrel2.zip into out/\n"},
      {"every member encrypted", [=] { put_vandrel(every_row(lock_all)); }, false,
       "alpha.bin cannot be used: \"alpha.bin\"" + ENCRYPTED + "; the same holds for all 7 members", UNPACKING,
       "[ROM] unpacked 0 files from roms/vandrel2.zip into out/\n"},
      {"every member packed with LZMA", [] { put_vandrel(every_row([](int, zw::member& m) { m.method = 14; })); },
       false,
       "alpha.bin cannot be used: \"alpha.bin\" in vandrel2.zip is compressed with method 14 (LZMA)" + UNSUPPORTED +
           "; the same holds for all 7 members",
       UNPACKING, "[ROM] unpacked 0 files from roms/vandrel2.zip into out/\n"},
      {"every row's member encrypted, but not every member",
       [=] { put_vandrel(every_row(lock_all, {zw::stored("readme.txt", bytes(20, 'r'))})); }, false,
       "alpha.bin cannot be used: \"alpha.bin\"" + ENCRYPTED +
           "; the same holds for \"beta.bin\", \"gamma.bin\", \"delta.bin\", \"epsilon.bin\", \"zeta.bin\", "
           "\"eta.bin\"",
       UNPACKING, "[ROM] unpacked 0 files from roms/vandrel2.zip into out/\n"},
      {"some members encrypted, named as the archive names them",
       [] {
         put_vandrel(every_row([](int row, zw::member& m) {
           if (row == BETA) m.name = "set/beta.bin";
           if (row == ALPHA || row == BETA) m.flags = 1;
         }));
       },
       false, "alpha.bin cannot be used: \"alpha.bin\"" + ENCRYPTED + "; the same holds for \"set/beta.bin\"",
       UNPACKING, "[ROM] unpacked 5 files from roms/vandrel2.zip into out/\n"},
      {"members failing in different ways",
       [] {
         put_vandrel(every_row([](int row, zw::member& m) {
           if (row == ALPHA || row == GAMMA) m.flags = 1;
           if (row == BETA) m.method = 12;
         }));
       },
       false,
       "alpha.bin cannot be used: \"alpha.bin\"" + ENCRYPTED +
           "; the same holds for \"gamma.bin\"; \"beta.bin\" in "
           "vandrel2.zip is compressed with method 12 (BZip2)" +
           UNSUPPORTED,
       UNPACKING, "[ROM] unpacked 4 files from roms/vandrel2.zip into out/\n"},
      // Only regular files are opened: a named pipe is not waited on, a
      // device not read without end.
      {"a named pipe",
       [] {
         fs::create_directory("roms");
         mkfifo("roms/vandrel2.zip", 0644);
       },
       false, "still missing alpha.bin -- roms/vandrel2.zip is a named pipe (FIFO), not an archive file", "",
       "[ROM] roms/vandrel2.zip is a named pipe (FIFO), not an archive file -- skipped\n"},
      {"a link to an endless device",
       [] {
         fs::create_directory("roms");
         fs::create_symlink("/dev/zero", "roms/vandrel2.zip");
       },
       false, "still missing alpha.bin -- roms/vandrel2.zip is a character device, not an archive file", "",
       "[ROM] roms/vandrel2.zip is a character device, not an archive file -- skipped\n"},
      {"a folder", [] { fs::create_directories("roms/vandrel2.zip"); }, false,
       "still missing alpha.bin -- roms/vandrel2.zip is a folder, not an archive file", "",
       "[ROM] roms/vandrel2.zip is a folder, not an archive file -- skipped\n"},
      {"a link to itself",
       [] {
         fs::create_directory("roms");
         fs::create_symlink("vandrel2.zip", "roms/vandrel2.zip");
       },
       false,
       "still missing alpha.bin -- cannot open roms/vandrel2.zip (Too many levels of symbolic links): check the "
       "folder and the disk it is on",
       "",
       "[ROM] cannot open roms/vandrel2.zip (Too many levels of symbolic links): check the folder and the disk it "
       "is on -- skipped\n"},
      {"a link to nothing",
       [] {
         fs::create_directory("roms");
         fs::create_symlink("gone.zip", "roms/vandrel2.zip");
       },
       false, "still missing alpha.bin -- roms/vandrel2.zip is a link to a missing file", "",
       "[ROM] roms/vandrel2.zip is a link to a missing file -- skipped\n"},
      // Archives that cannot be read are named as damaged, not as lacking
      // the file.
      {"a central directory past the end of the archive",
       [] {
         const bytes whole = every_row([](int, zw::member&) {});
         put_vandrel(with_cd_offset(whole, u32(whole.size() + 100)));
       },
       false, "still missing alpha.bin -- " + PAST_END, UNPACKING + "  (" + PAST_END + " -- skipped)\n",
       "[ROM] " + PAST_END + " -- skipped\n"},
      {"5 KB of other data before the archive",
       [] {
         bytes b(5120, 0x20);
         const bytes whole = every_row([](int, zw::member&) {});
         b.insert(b.end(), whole.begin(), whole.end());
         put_vandrel(b);
       },
       false, "still missing alpha.bin -- " + PREFIXED, UNPACKING + "  (" + PREFIXED + " -- skipped)\n",
       "[ROM] " + PREFIXED + " -- skipped\n"},
      {"the set two levels deep",
       [] {
         put_vandrel(zw::archive(
             {zw::stored("sets.zip", zw::archive({zw::stored("deep.zip", every_row([](int, zw::member&) {}))}))}));
       },
       false,
       "still missing alpha.bin -- " + DEEP +
           "; no file of that name in roms/vandrel2.zip (it belongs at the top level of the zip)" + SPLIT_HINT,
       UNPACKING + "  reading sets.zip inside vandrel2.zip\n  (" + DEEP + ")\n",
       "[ROM] unpacked 0 files from roms/vandrel2.zip into out/\n[ROM] " + DEEP + "\n"},
  };
}

TEST_P(RomzipSearchTest, WhatTheUserReadsAboutUnusableArchives) {
  for (const message_case& c : message_cases()) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    fs::remove_all("roms", ec);
    fs::remove_all("out", ec);
    c.place();
    char msg[512] = "";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(setup(msg, sizeof msg, c.base_here ? root.c_str() : ""), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(here(testing::internal::GetCapturedStdout()), c.out);
    EXPECT_EQ(here(log), c.log);
    EXPECT_EQ(here(msg), c.msg);
  }
}

// Empty files are remembered, up to eight, so that the second pass does not
// name them again; past eight, the others are named in each pass.
TEST_P(RomzipSearchTest, EmptyFilesAreNamedOncePassingEightInEachPass) {
  setenv("APPIMAGE", (root + "/app/Game.AppImage").c_str(), 1);
  const struct {
    std::vector<std::string> folders;
    int named;
  } cases[] = {{{".", "roms", "b", "b/roms"}, 8}, {{".", "roms", "b", "b/roms", "app"}, 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    for (const std::string& d : c.folders) {
      fs::create_directories(d);
      write_file(d + "/vandrel2.zip", {});
      write_file(d + "/orsek_zqlio.zip", {});
    }
    char msg[512];
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(setup(msg, sizeof msg, "b"), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    int named = 0;
    for (size_t at = 0; (at = log.find(" is empty (", at)) != std::string::npos; at++) named++;
    EXPECT_EQ(named, c.named);
  }
  unsetenv("APPIMAGE");
}

// The reasons of skipped archives stand in the message whole when they fit,
// else as many whole as fit with 40 bytes to spare, and a count of the rest.
TEST_P(RomzipSearchTest, SkippedArchivesWholeOrCountedByTheMessageSize) {
  fs::create_directory("roms");
  write_file("roms/vandrel2.zip", pattern(300, 1));
  const std::string first = root + "/roms/vandrel2.zip is not a zip file (or is damaged)";
  const std::string head = "still missing alpha.bin -- ";
  auto run = [&](size_t msg_size) {
    std::vector<char> msg(msg_size);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(setup(msg.data(), msg_size), 0);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    return std::string(msg.data());
  };
  EXPECT_EQ(run(head.size() + first.size() + 1), head + first);
  EXPECT_EQ(run(head.size() + first.size()), head + "1 more archive skipped");
  write_file("roms/orsek_zqlio.zip", pattern(300, 2));
  EXPECT_EQ(run(head.size() + first.size() + 41), head + first + "; 1 more archive skipped");
  EXPECT_EQ(run(head.size() + first.size() + 40), head + "2 more archives skipped");
}

// Members that failed the same way are "all N members" only when they all
// come from one archive: two archives of the same name in two folders, the
// first of two files, the second of one, do not count as one.
TEST_P(RomzipSearchTest, SameReasonsFromTwoArchivesAreNamedOneByOne) {
  const auto locked = [](const char* name, const bytes& data) {
    return zw::with(zw::stored(name, data), [](zw::member& m) { m.flags = 1; });
  };
  write_file("vandrel2.zip", zw::archive({locked("alpha.bin", A), zw::stored("readme.txt", bytes(20, 'r'))}));
  fs::create_directory("roms");
  write_file("roms/vandrel2.zip", zw::archive({locked("beta.bin", B)}));
  char msg[512];
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_EQ(setup(msg, sizeof msg), 0);
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string(msg),
            "alpha.bin cannot be used: \"alpha.bin\"" + ENCRYPTED + "; the same holds for \"beta.bin\"");
}

TEST_P(RomzipSearchTest, BrokenArchivesAreSkippedAndTriedOnce) {
  put_set("roms", "vandrel2-b.zip", "orsek_zqlio.zip");
  write_file("roms/vandrel2.zip", pattern(100, 1));
  write_file("roms/empty-looking.zip", {});
  char msg[512];
  testing::internal::CaptureStdout();
  EXPECT_EQ(setup(msg, sizeof msg), 1);
  const std::string out = here(testing::internal::GetCapturedStdout());
  const std::string once =
      "Unpacking ROMs from roms/vandrel2.zip into out ...\n"
      "  (roms/vandrel2.zip is not a zip file (or is damaged) -- skipped)\n";
  ASSERT_NE(out.find(once), std::string::npos);
  EXPECT_EQ(out.find("roms/vandrel2.zip into", out.find(once) + once.size()), std::string::npos);
  EXPECT_NE(out.find("Unpacking ROMs from roms/vandrel2-b.zip into out ...\n"), std::string::npos);
}

TEST_P(RomzipSearchTest, AtMost24ArchivesAreTried) {
  fs::create_directory("roms");
  for (int i = 0; i < 30; i++) write_file("roms/vandrel2-" + std::to_string(i) + ".zip", pattern(100, i));
  char msg[512];
  testing::internal::CaptureStdout();
  EXPECT_EQ(setup(msg, sizeof msg), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  size_t n = 0;
  for (size_t at = 0; (at = out.find("Unpacking ROMs", at)) != std::string::npos; at++) n++;
  EXPECT_EQ(n, 24u);
  // The message names the damaged archives in whole entries only, and counts
  // those it has no room for.
  std::string rest = here(msg);
  const std::string head = "still missing alpha.bin -- ";
  ASSERT_EQ(rest.rfind(head, 0), 0u) << rest;
  rest.erase(0, head.size());
  size_t named = 0;
  for (size_t cut; (cut = rest.find("; ")) != std::string::npos; named++) {
    const std::string entry = rest.substr(0, cut);
    EXPECT_EQ(entry.rfind("roms/vandrel2-", 0), 0u) << entry;
    EXPECT_EQ(entry.substr(entry.find(".zip")), ".zip is not a zip file (or is damaged)") << entry;
    rest.erase(0, cut + 2);
  }
  EXPECT_GE(named, 5u);  // entries of full paths, each about 80 characters
  EXPECT_EQ(rest, std::to_string(24 - named) + " more archives skipped");
  EXPECT_LT(std::string(msg).size(), 512u);
}

TEST_P(RomzipSearchTest, WriteFailureStopsTheSearch) {
  put_set("roms", "vandrel2.zip", "orsek_zqlio.zip");
  write_file("out", bytes(1, 0));
  char msg[512];
  testing::internal::CaptureStdout();
  EXPECT_EQ(setup(msg, sizeof msg), 0);
  EXPECT_EQ(here(testing::internal::GetCapturedStdout()), "Unpacking ROMs from roms/vandrel2.zip into out ...\n");
  EXPECT_STREQ(msg, "cannot write out (Not a directory): check the folder \"out\" and the disk it is on");
}

// A file at the missing row's name that is not the row's file is named
// with what is wrong with it, before where the search looked; where an
// archive holds the file, what stood there is kept aside instead, and the
// named pipe is never waited on.
TEST_P(RomzipSearchTest, WhatStandsAtTheMissingFilesNameIsNamed) {
  const std::string looked = "no vandrel2.zip found (looked in: " + root + ", " + root + "/roms)";
  const std::string lacking =
      "no file of that name in roms/vandrel2.zip (it belongs at the top level of the zip)" + std::string(SPLIT_HINT);
  const struct {
    const char* what;
    std::function<void()> place;  // puts what stands at out/alpha.bin
    bool unreadable;              // the search runs as a user whom the permissions bind
    std::string words;
  } cases[] = {
      {"a named pipe", [] { mkfifo("out/alpha.bin", 0644); }, false, "is a named pipe (FIFO)"},
      {"another size", [] { write_file("out/alpha.bin", bytes(100, 3)); }, false, "is 100 bytes, 1000 expected"},
      {"no permission",
       [] {
         write_file("out/alpha.bin", bytes(1000, 3));
         fs::permissions("out/alpha.bin", fs::perms::none);
       },
       true, "cannot be read: Permission denied"},
  };
  // The search, and its result and message.
  const auto search = [&] {
    char msg[512] = "";
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int r = setup(msg, sizeof msg);
    testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    return std::to_string(r) + kPartEnd + msg + kPartEnd;
  };
  std::string not_run;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int archive : {0, 1, 2}) {  // none, one without the file, one with it
      SCOPED_TRACE(archive);
      std::error_code ec;
      fs::remove_all("out", ec);
      fs::remove_all("roms", ec);
      fs::create_directory("out");
      c.place();
      if (archive) put_vandrel(zw::archive({zw::stored(archive == 2 ? "alpha.bin" : "other.bin", A)}));
      std::string said, why;
      if (!c.unreadable) {
        said = search();
      } else {
        // The administrator reads any file.
        ASSERT_EQ(unprivileged_give(root), 1);
        if (!unprivileged_run(search, &said, &why)) {
          not_run = why;
          break;
        }
      }
      const std::vector<std::string> part = parts_of(said);
      ASSERT_EQ(part.size(), 2u) << said;
      const int r = std::atoi(part[0].c_str());
      const char* msg = part[1].c_str();
      if (archive == 2) {
        // Beta and the rest are still missing; alpha is the game's now.
        EXPECT_EQ(r, 0);
        EXPECT_EQ(read_file("out/alpha.bin"), A);
        EXPECT_TRUE(fs::exists(fs::symlink_status("out/alpha.bin.kept-1")));
        continue;
      }
      EXPECT_EQ(r, 0);
      EXPECT_EQ(here(msg),
                "still missing alpha.bin -- out/alpha.bin " + c.words + "; " + (archive ? lacking : here(looked)));
      EXPECT_FALSE(fs::exists(fs::symlink_status("out/alpha.bin.kept-1")));
    }
  }
  if (!not_run.empty())
    GTEST_SKIP() << "the unreadable file not searched for: no user whom the permissions bind: " << not_run;
}

INSTANTIATE_TEST_SUITE_P(Workers, RomzipTest, ::testing::Values(1, 4));
INSTANTIATE_TEST_SUITE_P(Workers, RomzipSearchTest, ::testing::Values(1, 4));

// ---- The game's own table ---------------------------------------------------

TEST(RomzipGameTable, UnpacksTheWholeSetFromTheTwoArchives) {
  char tmpl[] = "/tmp/romzip_game_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string home = fs::current_path().string();
  fs::current_path(tmpl);
  unsetenv("APPIMAGE");
  const game_descriptor& g = vdl_game;
  EXPECT_EQ(eng_romzip_missing("extracted", g.chips, g.chip_count), &g.chips[0]);
  {
    // Zero-filled stand-ins at the real sizes; the I/O-board program stands in
    // the set's second archive.
    zw::writer set, io;
    for (u32 i = 0; i < g.chip_count; i++) {
      zw::member m = zw::deflated(g.chips[i].name, bytes(size_t(g.chips[i].size), 0));
      m.level = 1;
      (i == 3 ? io : set).add(m);
    }
    fs::create_directory("roms");
    write_file("roms/vandrel2.zip", set.finish());
    write_file("orsek_zqlio.zip", io.finish());
  }
  char msg[512] = "";
  testing::internal::CaptureStdout();
  EXPECT_EQ(eng_romzip_autosetup("extracted", "", g.zips, g.zip_count, g.chips, g.chip_count, msg, sizeof msg), 1);
  EXPECT_EQ(rel(testing::internal::GetCapturedStdout(), tmpl),
            "Unpacking ROMs from orsek_zqlio.zip into extracted ...\n"
            "Unpacking ROMs from roms/vandrel2.zip into extracted ...\n"
            "ROMs unpacked.\n");
  EXPECT_EQ(eng_romzip_missing("extracted", g.chips, g.chip_count), nullptr);
  fs::current_path(home);
  fs::remove_all(tmpl);
}

}  // namespace

// A member that fails its checksum after its temporary file was made: the
// file goes, and so does nothing else of the program's: the descriptors
// open before the unpack (standard input among them) stay open on what
// they were.
TEST_P(RomzipTest, ADamagedMembersTemporaryFileGoesAndNoOtherDescriptorWithIt) {
  const bytes arc = zw::archive({zw::with(zw::deflated("alpha.bin", A), [](zw::member& m) {
    m.set_crc = true;
    m.crc_value = 5;
  })});
  write_file("held.txt", bytes(3, 'h'));
  const int saved_in = dup(0);
  ASSERT_GE(saved_in, 0);
  const int held = open("held.txt", O_RDONLY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(dup2(held, 0), 0);
  close(held);
  struct stat before;
  ASSERT_EQ(fstat(0, &before), 0);
  char msg[300] = "";
  testing::internal::CaptureStdout();
  const int got = extract(arc, msg, sizeof msg);
  testing::internal::GetCapturedStdout();
  struct stat after;
  const bool open_still = fstat(0, &after) == 0;
  dup2(saved_in, 0);
  close(saved_in);
  EXPECT_EQ(got, 0);
  EXPECT_NE(std::string(g_why[ALPHA]).find("fails its checksum"), std::string::npos) << g_why[ALPHA];
  ASSERT_TRUE(open_still);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(listing("out"), std::vector<std::string>{});
}
