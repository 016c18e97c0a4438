// A big-endian MIPS ELF executable of the image's pages: one loadable
// segment per run of written pages, at the program's entry.
#pragma once
#include <vector>

#include "tools/demo_set/guest_image.h"

namespace demo {

constexpr u32 kProgramEntry = 0x80000380u;  // where the boot loader enters the program

std::vector<u8> elf_write(const guest_image& img, u32 entry);

// The pieces, for generators that lay out segments of their own: the file
// header at b (program headers right after it, `segments` of them), and one
// loadable segment's program header at h.
constexpr u32 kElfHeaderSize = 52, kElfProgramHeaderSize = 32;
void elf_header(u8* b, u32 entry, u32 segments);
void elf_segment(u8* h, u32 offset, u32 vaddr, u32 filesz, u32 memsz);

}  // namespace demo
