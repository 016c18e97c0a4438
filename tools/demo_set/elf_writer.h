// A big-endian MIPS ELF executable of the image's pages: one loadable
// segment per run of written pages, at the program's entry.
#pragma once
#include <vector>

#include "tools/demo_set/guest_image.h"

namespace demo {

constexpr u32 kProgramEntry = 0x80000380u;  // where the boot loader enters the program

std::vector<u8> elf_write(const guest_image& img, u32 entry);

}  // namespace demo
