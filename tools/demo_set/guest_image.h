// The program's RAM as the generator lays it out: a sparse, big-endian image
// of guest addresses (KSEG0/KSEG1 views of the same RAM), written by the
// topic files and cut into ELF segments at the end.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/types.h"

namespace demo {

class guest_image {
 public:
  void w8(u32 addr, u8 v);
  void w16(u32 addr, u16 v);
  void w32(u32 addr, u32 v);
  void wf(u32 addr, float v);            // single-precision, big-endian
  void str(u32 addr, const char* text);  // with its zero byte
  void bytes(u32 addr, const void* data, u32 n);
  u8 r8(u32 addr) const;
  u32 r32(u32 addr) const;
  // Room for `n` bytes (aligned to 16) in the generator's own free area of
  // the image, for strings and records that tables point at.
  // The generator stops with a message when the room is full.
  u32 alloc(u32 n);
  u32 alloc_str(const char* text);
  // Marks a table entry as one road's own: a second claim of the same
  // entry (two topic files that picked one object type) stops the
  // generator with a message naming both.
  void claim(u32 addr, const char* what);
  // Makes the whole free area part of the image, used or not.
  void cover_room();
  // Runs of written 4 KB pages: [first, last) physical offsets.
  struct run {
    u32 first, end;
  };
  std::vector<run> runs() const;
  const u8* page(u32 phys) const;

 private:
  std::map<u32, std::vector<u8>> pages_;  // by physical page number
  u32 next_free_ = 0;
  std::map<u32, std::string> claims_;
  u8* at(u32 addr);
};

// Physical RAM offset of a KSEG0/KSEG1 address.
inline u32 phys(u32 addr) { return addr & 0x1FFFFFFFu; }

}  // namespace demo
