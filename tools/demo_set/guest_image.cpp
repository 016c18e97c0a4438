// The sparse RAM image the topic files write into.
#include "tools/demo_set/guest_image.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace demo {

namespace {
constexpr u32 kPage = 0x1000u;
// The generator's own records and strings go where the program keeps
// nothing: above its globals and below the monitor's work area. The image
// covers that whole room whether the set fills it or not, so the boot's
// copy of the image takes the same time however much a road adds, and no
// other run's frames move.
constexpr u32 kFreeFirst = 0x80390000u;
constexpr u32 kFreeEnd = 0x803C0000u;
}  // namespace

u8* guest_image::at(u32 addr) {
  const u32 p = phys(addr);
  auto& pg = pages_[p / kPage];
  if (pg.empty()) pg.assign(kPage, 0);
  return pg.data() + (p % kPage);
}

void guest_image::w8(u32 addr, u8 v) { *at(addr) = v; }
void guest_image::w16(u32 addr, u16 v) {
  w8(addr, u8(v >> 8));
  w8(addr + 1, u8(v));
}
void guest_image::w32(u32 addr, u32 v) {
  w16(addr, u16(v >> 16));
  w16(addr + 2, u16(v));
}
void guest_image::wf(u32 addr, float v) {
  u32 bits;
  std::memcpy(&bits, &v, 4);
  w32(addr, bits);
}
void guest_image::str(u32 addr, const char* text) {
  const u32 n = u32(std::strlen(text)) + 1;
  bytes(addr, text, n);
}
void guest_image::bytes(u32 addr, const void* data, u32 n) {
  const u8* b = static_cast<const u8*>(data);
  for (u32 i = 0; i < n; ++i) w8(addr + i, b[i]);
}

u8 guest_image::r8(u32 addr) const {
  const u32 p = phys(addr);
  auto it = pages_.find(p / kPage);
  return it == pages_.end() ? 0 : it->second[p % kPage];
}
u32 guest_image::r32(u32 addr) const {
  return u32(r8(addr)) << 24 | u32(r8(addr + 1)) << 16 | u32(r8(addr + 2)) << 8 | r8(addr + 3);
}

u32 guest_image::alloc(u32 n) {
  if (!next_free_) next_free_ = kFreeFirst;
  const u32 a = next_free_;
  const u32 size = (n + 15u) & ~15u;
  if (n > kFreeEnd - a || size > kFreeEnd - a) {
    std::fprintf(stderr, "the set's own data (%u bytes more at %08X) leaves the image's room, which ends at %08X\n", n,
                 a, kFreeEnd);
    std::abort();
  }
  next_free_ += size;
  return a;
}

void guest_image::cover_room() {
  for (u32 p = kFreeFirst; p < kFreeEnd; p += kPage) at(p);
}

void guest_image::claim(u32 addr, const char* what) {
  const auto [it, fresh] = claims_.emplace(phys(addr), what);
  if (!fresh) {
    std::fprintf(stderr, "the set's entry at %08X is claimed by %s and again by %s\n", addr, it->second.c_str(), what);
    std::abort();
  }
}

u32 guest_image::alloc_str(const char* text) {
  const u32 a = alloc(u32(std::strlen(text)) + 1);
  str(a, text);
  return a;
}

std::vector<guest_image::run> guest_image::runs() const {
  std::vector<run> out;
  for (const auto& [n, pg] : pages_) {
    const u32 first = n * kPage;
    if (!out.empty() && out.back().end == first)
      out.back().end = first + kPage;
    else
      out.push_back({first, first + kPage});
  }
  return out;
}

const u8* guest_image::page(u32 p) const {
  auto it = pages_.find(p / kPage);
  return it == pages_.end() ? nullptr : it->second.data();
}

}  // namespace demo
