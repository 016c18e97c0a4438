// The script commands by which an object sets bits of its own script flags:
// the bits that a hit (the point enable bit) and the other cabinet's hit
// message (with the other-cabinet or both-cabinets bit) give an object, or
// that make it pass the sending test (the local bit cleared). A script
// reaches its own record only through the current object word, the record
// the pool's pass runs, so the commands write the flags' address into the
// load and the store that follow them.
#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {
constexpr u32 kCurrentObject = 0x802CEEA8u;  // the record the pool's pass runs
constexpr u32 kFlagsAt = 24;                 // the script flags' offset in a record
constexpr u32 kAddImmediate = 0x800B87E4u;   // register (bits 12-15) += word 1
constexpr u32 kAddress = 6, kFlags = 7;      // the registers the commands use
}  // namespace

u32 put_own_flags(guest_image& img, u32 at, u32 set, u32 clear) {
  const u32 load = at + 32, store = at + 56;
  const u32 w[16] = {command(img, kLoadWord, kAddress << 12),      kCurrentObject,
                     command(img, kAddImmediate, kAddress << 12),  kFlagsAt,
                     command(img, kStoreRegister, kAddress << 16), load + 4,
                     command(img, kStoreRegister, kAddress << 16), store + 4,
                     command(img, kLoadWord, kFlags << 12),        0,  // the flags' address, written above
                     command(img, kAndImmediate, kFlags << 12),    ~clear,
                     command(img, kOrImmediate, kFlags << 12),     set,
                     command(img, kStoreRegister, kFlags << 16),   0};  // the same address
  for (u32 i = 0; i < 16; ++i) img.w32(at + 4 * i, w[i]);
  return at + 64;
}

}  // namespace demo
