// Fuzzes the ROM archive reader from memory: the end records, the central
// directory, the member table and archives inside archives. The input is
// either taken as an archive as it is, or (first byte odd) describes an
// archive that is built with real structure (members stored or deflated, data
// descriptors, Zip64 records, inner archives, faults) and then damaged at a few
// places, so that the fuzzer reaches the members without guessing signatures.
//
// After every run the folder may hold only files named after table rows, each
// at exactly its row's size: nothing half-written, nothing else.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "rom/romzip_internal.h"
#include "rom/tests/zip_writer.h"

namespace {

char folder[64];
void flip(u8* buf, u64 size) {
  for (u64 i = 0; i < size; i++) buf[i] ^= 0xFF;
}
rom_file rows[5] = {
    {"a.bin", 64, nullptr, nullptr, 0, 0, nullptr},
    {"b.bin", 200, "sub/b-alt.bin", "b2.bin", 0, 0, nullptr},
    {"c.bin", 1000, nullptr, nullptr, 0x060B1780u, 0, nullptr},  // CRC-32 of 1000 zero bytes
    // 33 zero bytes, and 33 bytes 0xFF as the alternative dump that flips back.
    {"d.bin", 33, nullptr, nullptr, 0x7A7C3A8Du, 0x682DB523u, flip},
    {"e.bin", 3000, nullptr, nullptr, 0, 0, nullptr},
};
constexpr u32 ROWS = sizeof rows / sizeof rows[0];
const char* const NAMES[] = {"a.bin", "B.BIN",   "dir/c.bin", "sub/b-alt.bin", "b2.bin", "x/b.bin", "../a.bin",
                             "d.bin", "folder/", "inner.zip", "deep.ZIP",      "other",  "e.bin",   "\\d.bin"};

zw::bytes build(FuzzedDataProvider& in, int depth);

zw::member member_from(FuzzedDataProvider& in, int depth) {
  zw::member m;
  m.name = NAMES[in.ConsumeIntegralInRange<size_t>(0, sizeof NAMES / sizeof NAMES[0] - 1)];
  if (depth < 2 && (m.name == "inner.zip" || m.name == "deep.ZIP")) {
    m.data = build(in, depth + 1);
  } else {
    const u32 row = in.ConsumeIntegralInRange<u32>(0, ROWS - 1);
    size_t size = size_t(rows[row].size);
    if (in.ConsumeBool()) size = in.ConsumeIntegralInRange<size_t>(0, 4000);
    const zw::bytes seed = in.ConsumeBytes<u8>(in.ConsumeIntegralInRange<size_t>(0, 16));
    m.data.resize(size);
    for (size_t i = 0; i < size; i++) m.data[i] = seed.empty() ? 0 : seed[i % seed.size()];
  }
  const u8 choice = in.ConsumeIntegral<u8>();
  m.method = (choice & 3) == 0 ? 0 : (choice & 3) == 3 ? in.ConsumeIntegral<u8>() : 8;
  m.flags = (choice & 4) ? 1 : 0;
  m.descriptor = choice & 8;
  m.zip64 = choice & 16;
  if (choice & 32) {
    m.set_crc = true;
    m.crc_value = in.ConsumeIntegral<u32>();
  }
  if (choice & 64) {
    m.set_usize = true;
    m.usize_value = in.ConsumeIntegral<u64>() >> in.ConsumeIntegralInRange<int>(0, 63);
  }
  if (choice & 128) {
    m.set_local_off = true;
    m.local_off_value = in.ConsumeIntegralInRange<u64>(0, 20000);
  }
  return m;
}

zw::bytes build(FuzzedDataProvider& in, int depth) {
  zw::writer w;
  const int n = in.ConsumeIntegralInRange<int>(0, 6);
  for (int i = 0; i < n && in.remaining_bytes(); i++) w.add(member_from(in, depth));
  const bool zip64 = in.ConsumeBool();
  zw::bytes arc = w.finish(zip64, std::string(in.ConsumeIntegralInRange<size_t>(0, 40), 'c'));
  // A few damaged bytes.
  const int hits = in.ConsumeIntegralInRange<int>(0, 3);
  for (int i = 0; i < hits && !arc.empty(); i++)
    arc[in.ConsumeIntegralInRange<size_t>(0, arc.size() - 1)] = in.ConsumeIntegral<u8>();
  if (in.ConsumeBool() && !arc.empty()) arc.resize(in.ConsumeIntegralInRange<size_t>(0, arc.size()));
  return arc;
}

void check_and_clear() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    const rom_file* row = nullptr;
    for (u32 i = 0; i < ROWS; i++)
      if (name == rows[i].name) row = &rows[i];
    if (!row || e.file_size() != row->size) {
      std::fprintf(stderr, "unexpected file %s\n", name.c_str());
      std::abort();
    }
  }
  for (u32 i = 0; i < ROWS; i++) {
    char path[128];
    std::snprintf(path, sizeof path, "%s/%s", folder, rows[i].name);
    std::remove(path);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::snprintf(folder, sizeof folder, "/tmp/fuzz_romzip_XXXXXX");
  if (!mkdtemp(folder)) std::abort();
  romzip_set_threads(1);
  std::atexit([] {
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (!size) return 0;
  zw::bytes arc;
  if (data[0] & 1) {
    FuzzedDataProvider in(data + 1, size - 1);
    arc = build(in, 0);
  } else {
    arc.assign(data + 1, data + size);
  }
  char msg[300];
  extract_mem(arc.data(), arc.size(), "dl/fuzz.zip", folder, rows, ROWS, msg, sizeof msg, 0);
  check_and_clear();
  return 0;
}
