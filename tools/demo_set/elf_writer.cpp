// Writes the ELF file the boot ROM's loader checks and copies into RAM.
#include "tools/demo_set/elf_writer.h"

#include <algorithm>
#include <cstring>

namespace demo {

// Fields not stored here, such as the flags and the section table's offset and count, stay zero
// from the memset.
void elf_header(u8* b, u32 entry, u32 segments) {
  std::memset(b, 0, kElfHeaderSize);
  be32_store(b + 0, 0x7F454C46u);
  b[4] = 1;               // 32-bit
  b[5] = 2;               // big-endian
  b[6] = 1;               // version
  be16_store(b + 16, 2);  // executable
  be16_store(b + 18, 8);  // MIPS
  be32_store(b + 20, 1);
  be32_store(b + 24, entry);
  be32_store(b + 28, kElfHeaderSize);  // program headers follow
  be16_store(b + 40, kElfHeaderSize);
  be16_store(b + 42, kElfProgramHeaderSize);
  be16_store(b + 44, u16(segments));
  be16_store(b + 46, 40);
}

// Leaves the alignment word at +28 zero; a caller that needs one must store it afterwards, because
// the memset clears the whole header.
void elf_segment(u8* h, u32 offset, u32 vaddr, u32 filesz, u32 memsz) {
  std::memset(h, 0, kElfProgramHeaderSize);
  be32_store(h + 0, 1);  // loadable
  be32_store(h + 4, offset);
  be32_store(h + 8, vaddr);
  be32_store(h + 12, vaddr);
  be32_store(h + 16, filesz);
  be32_store(h + 20, memsz);
  be32_store(h + 24, 7);  // read, write, execute
}

std::vector<u8> elf_write(const guest_image& img, u32 entry) {
  const auto runs = img.runs();
  const u32 n = u32(runs.size());
  // Rounds the end of the headers up to a page: one run gives 52 + 32 = 84, so 0x1000; 127 runs
  // give 4116, so 0x2000.
  const u32 data_at = (kElfHeaderSize + kElfProgramHeaderSize * n + 0xFFFu) & ~0xFFFu;
  u32 total = data_at;
  for (const auto& r : runs) total += r.end - r.first;
  std::vector<u8> b(total, 0);
  u8 head[kElfHeaderSize];
  elf_header(head, entry, n);
  std::copy(head, head + kElfHeaderSize, b.begin());
  u32 offset = data_at;
  for (u32 i = 0; i < n; ++i) {
    const u32 size = runs[i].end - runs[i].first;
    u8 h[kElfProgramHeaderSize];
    // The OR turns the run's address into a KSEG0 one; equal file and memory sizes leave no tail
    // to zero-fill.
    elf_segment(h, offset, 0x80000000u | runs[i].first, size, size);
    be32_store(h + 28, 0x1000);  // page alignment
    std::copy(h, h + kElfProgramHeaderSize, b.begin() + kElfHeaderSize + kElfProgramHeaderSize * i);
    // Copies whole pages, so a run's bounds must be page multiples, or the last copy would pass
    // the run's share of b.
    for (u32 p = runs[i].first; p < runs[i].end; p += 0x1000)
      std::memcpy(&b[offset + (p - runs[i].first)], img.page(p), 0x1000);
    // Advances in the order total was summed, keeping each offset page-aligned like its address.
    offset += size;
  }
  return b;
}

}  // namespace demo
