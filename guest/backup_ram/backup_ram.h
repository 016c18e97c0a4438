// Guest data of the backup-RAM block store: 60 blocks of 255 bytes, each kept
// twice (slot n + 1 and slot n + 61) with an 8-bit sum, behind ten copies of
// a signature in slot 0. A slot is 256 halfword cells of which only the low
// byte carries data; cell 255 holds the check.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace backup_ram {

// ---- routines ------------------------------------------------------------------------------
constexpr u32 kCompare = 0x800905F0u;  // (cells, bytes, count) -> 1 when equal
using prog::kClearAll;
constexpr u32 kSignature = 0x8009066Cu;  // -> 1 when a signature copy was intact
using prog::kBlockWrite;                 // (block, source) -> byte sum
using prog::kBlockRead;                  // (block, destination, count, defaults) -> 0 read, 1 both bad
constexpr u32 kFrameHook = 0x80090990u;  // does nothing

// ---- layout --------------------------------------------------------------------------------
using prog::kStartAddress;
constexpr u32 kSlotBytes = 512;
constexpr u32 kCells = 256;  // per slot; cell 255 is the check
constexpr u32 kDataCells = 255;
constexpr u32 kCheckCell = 255;
constexpr u32 kBlocks = 60;
constexpr u32 kCopyOffset = 60;  // the copy of block n is slot n + 61
constexpr u32 kFirstSlot = 1, kLastSlot = 120;
constexpr u32 kClearedCheck = 0x00AA;        // a cleared slot: zeros, check 0xAA (bad)
constexpr u32 kSignatureText = 0x802C32D0u;  // 10 bytes of program data
constexpr u32 kSignatureLength = 10;
constexpr u32 kSignatureCopies = 10;
using prog::kGameStateAux;  // s32: 1 after the store was formatted

inline u32 slot(u32 k) { return kStartAddress + kSlotBytes * k; }
inline u32 cell(u32 slot_addr, u32 i) { return slot_addr + 2u * i; }
inline u32 primary(u32 block) { return slot(block + 1); }
inline u32 copy(u32 block) { return slot(block + 1 + kCopyOffset); }

}  // namespace backup_ram
