// Fixed-width integer names and big-endian helpers shared by every module.
// Guest memories and the guest register file hold guest byte order (most
// significant byte first); the host is little-endian, so every multi-byte
// access swaps.
#pragma once
#include <cstdint>
#include <cstring>

typedef uint8_t u8;
typedef uint16_t u16;
typedef uint32_t u32;
typedef uint64_t u64;
typedef int8_t s8;
typedef int16_t s16;
typedef int32_t s32;
typedef int64_t s64;

inline u16 be16_load(const void* p) {
  u16 v;
  std::memcpy(&v, p, 2);
  return __builtin_bswap16(v);
}
inline u32 be32_load(const void* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}
inline u64 be64_load(const void* p) {
  u64 v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}
inline void be16_store(void* p, u16 v) {
  v = __builtin_bswap16(v);
  std::memcpy(p, &v, 2);
}
inline void be32_store(void* p, u32 v) {
  v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}
inline void be64_store(void* p, u64 v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

inline u32 f32_bits(float f) {
  u32 u;
  std::memcpy(&u, &f, 4);
  return u;
}
inline float bits_f32(u32 u) {
  float f;
  std::memcpy(&f, &u, 4);
  return f;
}
